#pragma once
// The program's generators together with the columns they feed: whether a
// generator is safely ahead of the values already stored, so that the next
// insert cannot collide with an existing key. A generator advanced with a
// positive step must be at least the column's maximum; one advanced with a
// negative step (the local welder IDs count downwards) at most the column's
// minimum. The reads and the listing statement use the same direction.
//
// Generator, table and column names come from the program's code; they are
// checked to be plain Firebird identifiers (at most 31 characters) when an
// item is created, because names cannot travel as parameters.

#include "core/base/Exception.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

WENDLOR_DECLARE_EXCEPTION(EMIBDACTableGeneratorError, Exception)

enum TMIBDATTableGeneratorType { mtgTableField, mtgSQL };

class TMIBDACTableGenerator
{
public:
    TMIBDACTableGenerator(const QString &AGenName, const QString &ATableName, const QString &AFieldName,
                          int AGenStep);

    // Both cached values back to Null: the next reads go to the database.
    void ClearDBValues();
    // The generator's current value, read once.
    int64_t GetGenValue(db::Attachment &AConnection, db::Transaction *ATransaction = nullptr);
    // The column's extreme in the direction of the step (0 for an empty
    // table), read once.
    int64_t GetTableValue(db::Attachment &AConnection, db::Transaction *ATransaction = nullptr);
    // A positive step: generator >= column; a step of 0 or below:
    // generator <= column.
    bool IsGenOK(db::Attachment &AConnection, db::Transaction *ATransaction = nullptr);
    // The same comparison on given values.
    static bool IsAhead(int64_t AGenValue, int64_t ATableValue, int AGenStep);

    TMIBDATTableGeneratorType Gentype() const { return FGentype; }
    const QString &GenName() const { return FGenName; }
    int GenStep() const { return FGenStep; }
    const QString &TableName() const { return FTableName; }
    const QString &FieldName() const { return FFieldName; }
    const QString &Description() const { return FDescription; }
    void SetDescription(const QString &AValue) { FDescription = AValue; }
    // "Min" for a negative step, "Max" otherwise.
    QString ExtremeFunction() const;

private:
    QVariant FGenValue;
    QVariant FTableValue;
    TMIBDATTableGeneratorType FGentype = mtgTableField;
    QString FGenName;
    int FGenStep = 1;
    QString FTableName;
    QString FFieldName;
    QString FSQL;
    QString FDescription;
};

class TMIBDACTableGenerators
{
public:
    TMIBDACTableGenerators() = default;

    // Refuses a name already in the list before anything is added.
    TMIBDACTableGenerator *AddTableFieldGen(const QString &AGenName, const QString &ATableName,
                                            const QString &AFieldName, int AGenStep);
    // Exact, case-sensitive name; nullptr when absent.
    TMIBDACTableGenerator *FindGenName(const QString &AGenName) const;
    TMIBDACTableGenerator *GetGen(int AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).get(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    // Removes and frees the item (a row that could not be set up).
    void Remove(TMIBDACTableGenerator *AItem);

    // One EXECUTE BLOCK that reports every generator with its column's
    // extreme in the direction of its step.
    QString SelectSQL() const;

private:
    void CheckGenDoesntExists(const QString &AGenName) const;
    std::vector<std::unique_ptr<TMIBDACTableGenerator>> FItems;
};
