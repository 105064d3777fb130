#pragma once
// "Tvorba testovacích otázek": the banks of theory-test questions sorted
// into groups, the tests drawn from a group (each stored as its prepared
// report, printed again unchanged) and the blank answer sheets.

#include "core/UMDIChild.h"

#include <QList>
#include <QRandomGenerator>

#include <functional>
#include <memory>

class QAbstractItemView;
class QAction;
class QListView;
class QMimeData;
class QSplitter;
class QTableView;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db
namespace report {
class PreparedPages;
}

// Draws ACount of the questions AQuestions (their IDs) without repetition,
// each draw uniform over the questions not drawn yet; answers them in the
// order drawn. More than there are raises "Nelze vytvořit test o %d
// otázkách, k dispozici je pouze %d otázek".
QList<qint64> DrawTestQuestions(const QList<qint64> &AQuestions, int ACount, QRandomGenerator &AGenerator);

class TFormTests : public TFormMDIChild
{
    Q_OBJECT
public:
    explicit TFormTests(QWidget *AParent = nullptr);
    ~TFormTests() override;

    void InitForm() override;
    void RefreshForm() override;
    QString StatusText() const;

    void ActionNewTestGroupExecute();
    void ActionEditTestGroupExecute();
    void ActionDeleteTestGroupExecute();
    void ActionNewTestQuestionExecute();
    void ActionEditTestQuestionExecute();
    void ActionDeleteTestQuestionExecute();
    // Asks the number, draws the questions, prints the test and stores its
    // pages under a new number; answers that number.
    qint64 CreateTest();
    void ActionDeleteTestExecute();
    // Shows the stored pages of the current test.
    void PrintPreparedTest();
    void UpdateActions();

    // A dragged question may be dropped on the group ATargetGroup: the data
    // is a question of another group.
    static bool CanDropQuestion(const QMimeData *AData, qint64 ATargetGroup);
    // Copies the dragged question into ATargetGroup (new key, no position)
    // with one statement, commits and refreshes the groups; answers the
    // copy's ID, 0 when the drop is refused.
    qint64 DropQuestion(const QMimeData *AData, qint64 ATargetGroup);

    // Makes the group AID the current one.
    bool FocusGroup(qint64 AID);
    int QuestionCount() const;

    // The dialogs and the preview (the program's own unless replaced).
    std::function<bool(db::DataSet &)> OnEditGroup;
    std::function<int(db::DataSet &, int)> OnEditQuestions;
    std::function<int(int)> OnAskQuestionCount;
    std::function<void(const report::PreparedPages &, const QString &)> OnShowPreview;
    // Seeded from the clock; tests give their own seed.
    QRandomGenerator FRandom;

    db::DataSet *pFIBdsGroups = nullptr;
    db::DataSet *pFIBdsQuestions = nullptr;
    db::DataSet *pFIBdsTests = nullptr;
    QTableView *tvGroups = nullptr;
    QTableView *tvTests = nullptr;
    QListView *lvQuestions = nullptr;
    QSplitter *FMainSplitter = nullptr;
    QSplitter *FLeftSplitter = nullptr;
    QAction *ActionNewTestGroup = nullptr;
    QAction *ActionEditTestGroup = nullptr;
    QAction *ActionDeleteTestGroup = nullptr;
    QAction *ActionNewTestQuestion = nullptr;
    QAction *ActionEditTestQuestion = nullptr;
    QAction *ActionDeleteTestQuestion = nullptr;
    QAction *ActionCreateRandomTest = nullptr;
    QAction *ActionNewTest = nullptr;
    QAction *ActionDeleteTest = nullptr;
    QAction *ActionPrintPreparedTest = nullptr;
    QAction *ActionPrintTestList = nullptr;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // The group under APos of the group grid's viewport (0 when none).
    qint64 GroupAt(const QPoint &APos) const;
    void GroupChanged();
    void RefreshGroups(const QVariant &AKeepID);
    // Deletes the rows AIDs of ATable (one of the window's own tables) and
    // commits keeping the context; a failure undoes them all.
    void DeleteRows(const QString &ATable, const QList<qint64> &AIDs);
    QList<qint64> SelectedIDs(QAbstractItemView &AView, db::DataSet &ADataSet) const;
    std::unique_ptr<db::Transaction> pFIBtrTests;
    db::DataSetModel *FGroupsModel = nullptr;
    db::DataSetModel *FQuestionsModel = nullptr;
    db::DataSetModel *FTestsModel = nullptr;
};

// Opens the window or brings it to the front.
void ShowTests();
