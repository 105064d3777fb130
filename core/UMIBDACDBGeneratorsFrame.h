#pragma once
// The settings window's generator page: the program's ID generators, each
// with its column's extreme value and the generator's current value; a
// generator that is not ahead of its column is checked and drawn red.

#include "dbadmin/UMIBDACDBGenerators.h"

#include <QWidget>

class QTreeWidget;

// One generator the program checks: its table, column, step and caption.
struct TMProgramGenerator
{
    QString TableName;
    QString FieldName;
    int GenStep;
    QString Description;
};

// The program's generators in the order the page lists them.
const QList<TMProgramGenerator> &ProgramGenerators();

class TFrameGenerators : public QWidget
{
    Q_OBJECT
public:
    // Column indices of the list.
    enum { colDescription = 0, colTable = 1, colGenerator = 2 };

    explicit TFrameGenerators(db::Attachment &AConnection, QWidget *AParent = nullptr,
                              const QList<TMProgramGenerator> &AGenerators = ProgramGenerators());

    // Builds the list as far as it is not built yet, then reads every
    // generator and its column again. A missing generator or table stops
    // the building with an error (after the values of the rows built so far
    // are shown); a generator whose values cannot be read is marked and the
    // rest still read, with one warning naming the failures.
    void ShowGenerators();

    QTreeWidget *GeneratorList() const { return FGeneratorList; }
    TMIBDACTableGenerators &Generators() { return FGenerators; }
    // True when the row's generator was read and is not ahead, or could not
    // be read.
    bool RowMarked(int ARow) const;

private:
    void BuildList(db::Transaction &ATransaction);
    void RefreshValues(db::Transaction &ATransaction);

    db::Attachment &FConnection;
    QList<TMProgramGenerator> FProgramGenerators;
    TMIBDACTableGenerators FGenerators;
    bool FGeneratorsLoaded = false;
    QTreeWidget *FGeneratorList = nullptr;
};
