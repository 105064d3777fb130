/*
 * Runs the window that keeps groups of test questions, the questions of a group and the tests
 * generated from them. Three datasets share one transaction, and the current group drives the
 * other two: its ID is bound to their ID parameter and they are reopened. The constructor only
 * builds the window; InitForm must attach the database and the transaction before the actions can
 * work. Writing actions commit while keeping the transaction open, then refresh the lists. A new
 * test is drawn at random, printed into memory and stored as finished pages, which are later
 * previewed without being built again.
 */
#include "registers/UTests.h"

#include "core/UDM1.h"
#include "core/UDMPrintReport.h"
#include "core/UMScopeGuards.h"
#include "core/UMain.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportData.h"
#include "registers/URegisterForms.h"
#include "registers/UTaruDragDrop.h"
#include "registers/UTestsCreate.h"
#include "registers/UTestsGroup.h"
#include "registers/UTestsQuestion.h"

#include <QAction>
#include <QBuffer>
#include <QDateTime>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The subquery counts questions group by group, so a group without any is still listed with 0. The
// count is a loaded value: it changes on screen only when the groups are opened again.
const char *const GroupsSQL = "select TESTYOKRUHY.*,\n"
                              "       (select count(*) from TESTYOTAZKY \n"
                              "        where IDOKRUHU = TESTYOKRUHY.ID) as C_POCET\n"
                              "from TESTYOKRUHY order by JMENO";
// Copies have no position: they follow the placed questions by their key.
const char *const QuestionsSQL = "select * from TESTYOTAZKY\nwhere IDOKRUHU = :ID\norder by PORADI, ID";
// The stored pages in TEST are left out, so listing the tests does not fetch them;
// PrintPreparedTest reads them for one test. C_TYP joins the two counts, for example "10/4" for
// ten questions with four answers each.
const char *const TestsSQL = "select ID, IDOKRUHU, POCETOTAZEK, POCETODPOVEDI, VYTVORENO,\n"
                             "       POCETOTAZEK || '/' || POCETODPOVEDI as C_TYP, cast(VYTVORENO as date) as C_DATUM\n"
                             "from TESTY where IDOKRUHU = :ID order by ID";

// The kind travels through PrintReport as a plain number in a QVariant. An empty QVariant converts
// to 0, which is pkTest, and DoPrint prints nothing for it.
enum TPrintKind { pkTest = 0, pkTestList = 1 };

const QString SplitterKey = QStringLiteral("Tests/Splitter");
const QString LeftSplitterKey = QStringLiteral("Tests/LeftSplitter");

// The answers of a question as the card and the printed test show them:
// "a) …" to the group's count, a mark after the correct ones.
QString AnswersText(const std::function<QVariant(const QString &)> &AValue, int AAnswers, bool AMarks)
{
    QStringList lines;
    for (int i = 1; i <= AAnswers; ++i) {
        // The letter comes from the position: 1 gives "a", 3 gives "c". The answer text is put in
        // last, so a "%1" typed into an answer is not taken for a placeholder.
        QString line = QStringLiteral("%1) %2").arg(QChar(u'a' + i - 1)).arg(AValue(QStringLiteral("ODPOVED%1").arg(i)).toString());
        // A null mark converts to 0 and counts as not correct.
        if (AMarks && AValue(QStringLiteral("ODPOVED%1SPRAVNE").arg(i)).toInt() != 0)
            line += QStringLiteral("  ✔");
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// A question card: the question, then its answers with their marks.
class TQuestionCardDelegate : public QStyledItemDelegate
{
public:
    // The number of answers is asked through a function because it belongs to the current group
    // and changes while the delegate lives. The dataset is held by reference and must exist as
    // long as cards are drawn.
    TQuestionCardDelegate(db::DataSet &AQuestions, std::function<int()> AAnswers, QObject *AParent)
        : QStyledItemDelegate(AParent), FQuestions(AQuestions), FAnswers(std::move(AAnswers))
    {
    }

protected:
    // Both painting and the size hint of the base class go through this method, so the height of a
    // card follows its whole text. The row of the index is used directly as the row of the
    // dataset; a sorting or filtering model in between would show the wrong questions.
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        const int row = AIndex.row();
        const auto value = [&](const QString &AField) {
            return FQuestions.RowValue(row, FQuestions.FieldIndex(AField));
        };
        AOption->text = value(QStringLiteral("OTAZKA")).toString() + QLatin1Char('\n')
            + AnswersText(value, FAnswers(), true);
    }

private:
    db::DataSet &FQuestions;
    std::function<int()> FAnswers;
};

// The question cards: a drag carries the card's question and group.
class TQuestionCardsView : public QListView
{
public:
    TQuestionCardsView(db::DataSet &AQuestions, QWidget *AParent) : QListView(AParent), FQuestions(AQuestions) {}

protected:
    // Only the current card is dragged, even when more are selected. The actions offered by the
    // view are ignored, since a drop on a group makes a copy and leaves the original where it is.
    void startDrag(Qt::DropActions) override
    {
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return;
        const TTARUDragTestQuestion question(
            this, FQuestions.RowValue(current.row(), FQuestions.FieldIndex(QStringLiteral("ID"))).toLongLong(),
            FQuestions.RowValue(current.row(), FQuestions.FieldIndex(QStringLiteral("IDOKRUHU"))).toLongLong(), -1);
        auto *drag = new QDrag(this);
        drag->setMimeData(question.CreateMimeData());
        drag->exec(Qt::CopyAction);
    }

private:
    db::DataSet &FQuestions;
};

// The dataset starts without a database or a transaction; InitForm supplies both before the first
// Open. AOwner deletes it.
db::DataSet *NewDataSet(QObject *AOwner, const QString &AName, const char *ASQL, const QString &ATable)
{
    auto *dataSet = new db::DataSet(nullptr, AOwner);
    dataSet->setObjectName(AName);
    dataSet->SetSelectSQL(QString::fromUtf8(ASQL));
    dataSet->SetUpdateTable(ATable);
    dataSet->SetKeyFields({QStringLiteral("ID")});
    // Out of the central rules: no audit columns, no general delete question.
    dataSet->BeforePost = [](db::DataSet &) {};
    dataSet->BeforeDelete = [](db::DataSet &) {};
    return dataSet;
}

// With the ActionsContextMenu policy the right-click menu consists of the actions added to the
// view, which the bar helper in the constructor does together with the toolbar.
QTableView *NewGrid(QWidget *AOwner, QAbstractItemModel *AModel, const QString &AName)
{
    auto *view = new QTableView(AOwner);
    view->setObjectName(AName);
    view->setModel(AModel);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    return view;
}

} // namespace

// Draws without repetition: each drawn ID is taken out of a working copy, so the range shrinks by
// one every turn. From 7, 9, 12 with a count of 2, a random 1 takes 9 and leaves 7, 12; another 1
// takes 12, and the result is 9, 12. The generator comes from the caller, so a fixed seed gives a
// repeatable draw.
QList<qint64> DrawTestQuestions(const QList<qint64> &AQuestions, int ACount, QRandomGenerator &AGenerator)
{
    // Checked before drawing, because the loop would otherwise run out of questions to take.
    if (ACount > AQuestions.size())
        throw Exception(QStringLiteral("Nelze vytvořit test o %1 otázkách, k dispozici je pouze %2 otázek")
                            .arg(ACount)
                            .arg(AQuestions.size()));
    QList<qint64> left = AQuestions;
    QList<qint64> drawn;
    for (int i = 0; i < ACount; ++i)
        drawn.append(left.takeAt(static_cast<int>(AGenerator.bounded(static_cast<quint32>(left.size())))));
    return drawn;
}

TFormTests::TFormTests(QWidget *AParent)
    : TFormMDIChild(AParent), FRandom(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()))
{
    setObjectName(QStringLiteral("FormTests"));
    setWindowTitle(QStringLiteral("Tvorba testovacích otázek"));
    // The dialogs are called through replaceable functions, so the actions can be run with other
    // answers than those of the real windows.
    OnEditGroup = EditTestsGroupRecord;
    OnEditQuestions = EditTestQuestions;
    OnAskQuestionCount = AskTestQuestionCount;

    pFIBdsGroups = NewDataSet(this, QStringLiteral("pFIBdsGroups"), GroupsSQL, QStringLiteral("TESTYOKRUHY"));
    pFIBdsQuestions = NewDataSet(this, QStringLiteral("pFIBdsQuestions"), QuestionsSQL, QStringLiteral("TESTYOTAZKY"));
    pFIBdsTests = NewDataSet(this, QStringLiteral("pFIBdsTests"), TestsSQL, QStringLiteral("TESTY"));
    // Rows of this list are added and removed by separate statements in CreateTest and DeleteRows,
    // not through the dataset.
    pFIBdsTests->SetReadOnly(true);
    FGroupsModel = new db::DataSetModel(pFIBdsGroups, this);
    FQuestionsModel = new db::DataSetModel(pFIBdsQuestions, this);
    FTestsModel = new db::DataSetModel(pFIBdsTests, this);

    tvGroups = NewGrid(this, FGroupsModel, QStringLiteral("tvGroups"));
    tvGroups->setSelectionMode(QAbstractItemView::SingleSelection);
    TMcxGridDBTableViewHelper::FollowCurrentRow(*tvGroups);
    tvGroups->setAcceptDrops(true);
    tvGroups->viewport()->setAcceptDrops(true);
    // Drag and drop events of a scrolling view arrive at its viewport, so the viewport must accept
    // drops and is the object that eventFilter watches.
    tvGroups->viewport()->installEventFilter(this);
    tvTests = NewGrid(this, FTestsModel, QStringLiteral("tvTests"));
    tvTests->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TMcxGridDBTableViewHelper::FollowCurrentRow(*tvTests);
    lvQuestions = new TQuestionCardsView(*pFIBdsQuestions, this);
    lvQuestions->setDragEnabled(true);
    lvQuestions->setDragDropMode(QAbstractItemView::DragOnly);
    lvQuestions->setObjectName(QStringLiteral("lvQuestions"));
    lvQuestions->setModel(FQuestionsModel);
    lvQuestions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvQuestions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvQuestions->setWordWrap(true);
    lvQuestions->setUniformItemSizes(false);
    lvQuestions->setSpacing(4);
    // Without an open, non-empty groups dataset the count is 0 and a card shows its question
    // without answers.
    lvQuestions->setItemDelegate(new TQuestionCardDelegate(
        *pFIBdsQuestions,
        [this] {
            return pFIBdsGroups->Active() && !pFIBdsGroups->IsEmpty()
                ? pFIBdsGroups->Value(QStringLiteral("POCETODPOVEDI")).toInt()
                : 0;
        },
        lvQuestions));

    // Makes an action whose work runs inside MDBGuarded and is followed by a refresh of the button
    // states and the status text, so the work functions need not end with that themselves. AWork
    // is captured by value because the connection outlives this constructor.
    const auto action = [this](const QString &ACaption, const QString &AHint, const std::function<void()> &AWork) {
        auto *a = new QAction(ACaption, this);
        a->setToolTip(AHint);
        connect(a, &QAction::triggered, this, [this, AWork] {
            MDBGuarded(AWork);
            UpdateActions();
            RefreshForm();
        });
        return a;
    };
    ActionNewTestGroup = action(QStringLiteral("Nový okruh"), QStringLiteral("Vytvořit nový okruh testovacích otázek"),
                                [this] { ActionNewTestGroupExecute(); });
    ActionEditTestGroup = action(QStringLiteral("Upravit"), QStringLiteral("Upravit okruh testovacích otázek"),
                                 [this] { ActionEditTestGroupExecute(); });
    ActionDeleteTestGroup = action(QStringLiteral("Odstranit"), QStringLiteral("Odstranit okruh testovacích otázek"),
                                   [this] { ActionDeleteTestGroupExecute(); });
    ActionNewTestQuestion = action(QStringLiteral("Nová otázka"), QStringLiteral("Vytvořit novou testovací otázku"),
                                   [this] { ActionNewTestQuestionExecute(); });
    ActionEditTestQuestion = action(QStringLiteral("Upravit"), QStringLiteral("Upravit testovací otázku"),
                                    [this] { ActionEditTestQuestionExecute(); });
    ActionDeleteTestQuestion = action(QStringLiteral("Odstranit"), QStringLiteral("Odstranit testovací otázku"),
                                      [this] { ActionDeleteTestQuestionExecute(); });
    ActionCreateRandomTest = action(QStringLiteral("Vytvořit test"), QStringLiteral("Automaticky vygenerovat test"),
                                    [this] { CreateTest(); });
    // Does the same work as ActionCreateRandomTest; one sits above the tests, the other above the
    // questions.
    ActionNewTest = action(QStringLiteral("Nový test"), QStringLiteral("Automaticky vygenerovat test"), [this] { CreateTest(); });
    ActionDeleteTest = action(QStringLiteral("Odstranit"), QStringLiteral("Odstranit vybrané testy z databáze"),
                              [this] { ActionDeleteTestExecute(); });
    ActionPrintPreparedTest = action(QStringLiteral("Tisk testu"), QStringLiteral("Vytisknout test"),
                                     [this] { PrintPreparedTest(); });
    ActionPrintTestList = action(QStringLiteral("Tisk testovacích listů"), QStringLiteral("Tisk prázdných testovacích listů"),
                                 [this] { PrintReport(pkTestList, true); });
    // The double click goes through the action and not straight to the method, so it has no effect
    // while the action is disabled.
    connect(tvGroups, &QTableView::doubleClicked, ActionEditTestGroup, &QAction::trigger);
    connect(lvQuestions, &QListView::doubleClicked, ActionEditTestQuestion, &QAction::trigger);

    // Puts the same actions on a toolbar and on the view below it. For the two grids this also
    // fills the context menu.
    const auto bar = [this](const QString &ACaption, QAbstractItemView *AView, const QList<QAction *> &AActions) {
        auto *toolBar = new QToolBar(ACaption, this);
        for (QAction *a : AActions) {
            toolBar->addAction(a);
            AView->addAction(a);
        }
        return toolBar;
    };
    auto *groupsPanel = new QWidget(this);
    auto *groupsLayout = new QVBoxLayout(groupsPanel);
    groupsLayout->addWidget(bar(QStringLiteral("Okruhy"), tvGroups,
                                {ActionNewTestGroup, ActionEditTestGroup, ActionDeleteTestGroup}));
    groupsLayout->addWidget(tvGroups);
    auto *testsPanel = new QWidget(this);
    auto *testsLayout = new QVBoxLayout(testsPanel);
    QToolBar *testsBar = bar(QStringLiteral("Testy"), tvTests, {ActionNewTest, ActionDeleteTest});
    auto *printButton = new QToolButton(this);
    printButton->setText(QStringLiteral("Tisk"));
    printButton->setPopupMode(QToolButton::InstantPopup);
    auto *printMenu = new QMenu(printButton);
    printMenu->addAction(ActionPrintPreparedTest);
    printMenu->addAction(ActionPrintTestList);
    printButton->setMenu(printMenu);
    testsBar->addWidget(printButton);
    testsLayout->addWidget(testsBar);
    testsLayout->addWidget(tvTests);
    auto *questionsPanel = new QWidget(this);
    auto *questionsLayout = new QVBoxLayout(questionsPanel);
    questionsLayout->addWidget(bar(QStringLiteral("Otázky"), lvQuestions,
                                   {ActionNewTestQuestion, ActionEditTestQuestion, ActionDeleteTestQuestion,
                                    ActionCreateRandomTest}));
    questionsLayout->addWidget(lvQuestions);

    FLeftSplitter = new QSplitter(Qt::Vertical, this);
    FLeftSplitter->addWidget(groupsPanel);
    FLeftSplitter->addWidget(testsPanel);
    FMainSplitter = new QSplitter(Qt::Horizontal, this);
    FMainSplitter->addWidget(FLeftSplitter);
    FMainSplitter->addWidget(questionsPanel);
    // Extra width goes to the questions, the panel at index 1.
    FMainSplitter->setStretchFactor(1, 1);
    QSettings settings;
    // The state is restored after the panels are added, since it describes their sizes. With
    // nothing saved yet the array is empty, restoreState fails and the default layout stays.
    FMainSplitter->restoreState(settings.value(SplitterKey).toByteArray());
    FLeftSplitter->restoreState(settings.value(LeftSplitterKey).toByteArray());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FMainSplitter);

    // Moving to another group reloads its questions and tests. While a group is being added or
    // edited the dataset is not in the Browse state, and the details are left alone until the
    // editing is over.
    connect(pFIBdsGroups, &db::DataSet::CurrentRowChanged, this, [this] {
        if (pFIBdsGroups->State() == db::DataSetState::Browse)
            MDBGuarded([this] { GroupChanged(); });
    });
    // The button states depend on whether these datasets hold rows, so loading, removing and
    // inserting update them.
    for (db::DataSet *dataSet : {pFIBdsGroups, pFIBdsQuestions, pFIBdsTests}) {
        connect(dataSet, &db::DataSet::Reset, this, &TFormTests::UpdateActions);
        connect(dataSet, &db::DataSet::RowRemoved, this, &TFormTests::UpdateActions);
        connect(dataSet, &db::DataSet::RowInserted, this, &TFormTests::UpdateActions);
    }
    // These connections belong to the present selection models. A later setModel on either view
    // would create a new one and they would have to be made again.
    connect(lvQuestions->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFormTests::UpdateActions);
    connect(tvTests->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFormTests::UpdateActions);
    // The datasets are still closed here, so this disables everything except creating a group and
    // printing the blank sheets.
    UpdateActions();
}

// The datasets are closed here and not left to their owner: the transaction is a member and is
// destroyed before the QObject base deletes its children, which still point to it. The details are
// closed before the groups, and the commit comes last. The transaction is null when InitForm
// failed early.
TFormTests::~TFormTests()
{
    QSettings settings;
    settings.setValue(SplitterKey, FMainSplitter->saveState());
    settings.setValue(LeftSplitterKey, FLeftSplitter->saveState());
    for (db::DataSet *dataSet : {pFIBdsTests, pFIBdsQuestions, pFIBdsGroups})
        dataSet->Close();
    if (pFIBtrTests && pFIBtrTests->Active())
        pFIBtrTests->Commit();
}

// Throws before the transaction is created when there is no connection. All three datasets read
// and write in the same transaction, so a reopened list sees what the separate statements have
// just written.
void TFormTests::InitForm()
{
    TDM1 *dataModule = DM1();
    if (!dataModule || !dataModule->GetConnected())
        throw Exception(QStringLiteral("Databáze není připojena"));
    pFIBtrTests = std::make_unique<db::Transaction>(dataModule->Database());
    for (db::DataSet *dataSet : {pFIBdsGroups, pFIBdsQuestions, pFIBdsTests}) {
        dataSet->SetDatabase(&dataModule->Database());
        dataSet->SetTransaction(pFIBtrTests.get());
        dataSet->SetUpdateTransaction(pFIBtrTests.get());
    }
    RefreshGroups(QVariant());
}

// Loads the groups again, which also brings the question counts up to date, and returns to the
// group AKeepID. A null ID, or one no longer listed, leads to the first row.
void TFormTests::RefreshGroups(const QVariant &AKeepID)
{
    pFIBdsGroups->Close();
    pFIBtrTests->EnsureStarted();
    pFIBdsGroups->Open();
    FGroupsModel->SetCaption(QStringLiteral("JMENO"), QStringLiteral("Jméno okruhu"));
    FGroupsModel->SetCaption(QStringLiteral("C_POCET"), QStringLiteral("Počet"));
    // Only the name and the count stay visible; the other columns are needed by the code, such as
    // ID and POCETODPOVEDI.
    for (int c = 0; c < pFIBdsGroups->FieldCount(); ++c) {
        const QString name = pFIBdsGroups->Field(c).Name;
        tvGroups->setColumnHidden(c, name != QLatin1String("JMENO") && name != QLatin1String("C_POCET"));
    }
    if (AKeepID.isNull() || !FocusGroup(AKeepID.toLongLong()))
        TMcxGridTableViewHelper::SelectFirstRow(*tvGroups);
    // FocusGroup may have called this already. The repeat is cheap, because details that already
    // show the group are skipped.
    GroupChanged();
}

// Searches the loaded rows for the ID and moves both the grid and the dataset to it, as the
// actions read the group from the dataset. Answers false and moves nothing when the ID is not
// found.
bool TFormTests::FocusGroup(qint64 AID)
{
    const int idField = pFIBdsGroups->FieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < pFIBdsGroups->RecordCount(); ++row)
        if (pFIBdsGroups->RowValue(row, idField).toLongLong() == AID) {
            tvGroups->selectionModel()->setCurrentIndex(
                FGroupsModel->index(row, pFIBdsGroups->FieldIndex(QStringLiteral("JMENO"))),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            pFIBdsGroups->SetRecNo(row);
            GroupChanged();
            return true;
        }
    return false;
}

// Brings the questions and tests in line with the current group. Without a group the value -1 is
// bound: the details still open, so their fields exist for the captions and columns set below, but
// no group is expected to match.
void TFormTests::GroupChanged()
{
    const QVariant group = pFIBdsGroups->Active() && !pFIBdsGroups->IsEmpty() ? pFIBdsGroups->Value(QStringLiteral("ID"))
                                                                              : QVariant(-1);
    for (db::DataSet *detail : {pFIBdsQuestions, pFIBdsTests}) {
        // A detail that is open for this group keeps its rows, so repeated calls for group 5 run
        // its queries once.
        if (detail->Active() && detail->Param(QStringLiteral("ID")) == group)
            continue;
        detail->Close();
        detail->SetParam(QStringLiteral("ID"), group);
        detail->Open();
    }
    // The list view shows a single column, whose index is known from the opened dataset.
    lvQuestions->setModelColumn(pFIBdsQuestions->FieldIndex(QStringLiteral("OTAZKA")));
    FTestsModel->SetCaption(QStringLiteral("ID"), QStringLiteral("Číslo testu"));
    FTestsModel->SetCaption(QStringLiteral("C_TYP"), QStringLiteral("Typ"));
    FTestsModel->SetCaption(QStringLiteral("C_DATUM"), QStringLiteral("Vytvořeno"));
    static const QStringList shownTests{QStringLiteral("ID"), QStringLiteral("C_TYP"), QStringLiteral("C_DATUM")};
    for (int c = 0; c < pFIBdsTests->FieldCount(); ++c)
        tvTests->setColumnHidden(c, !shownTests.contains(pFIBdsTests->Field(c).Name));
    // The height of a card depends on the number of answers set in the group, a change the
    // questions model does not report, so the layout is asked for explicitly.
    lvQuestions->doItemsLayout();
    UpdateActions();
    RefreshForm();
}

// Answers 0 for a closed dataset, so callers need not test for that.
int TFormTests::QuestionCount() const
{
    return pFIBdsQuestions->Active() ? pFIBdsQuestions->RecordCount() : 0;
}

QString TFormTests::StatusText() const
{
    const int count = QuestionCount();
    return count > 0 ? QStringLiteral("%1, %2 otázek").arg(windowTitle()).arg(count)
                     : QStringLiteral("%1, žádné otázky").arg(windowTitle());
}

void TFormTests::RefreshForm()
{
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(StatusText());
}

// Editing and deleting questions or tests needs a selection, while creating a test needs only a
// question in the group, because the draw takes from all of them. The selection models are tested
// for null before use.
void TFormTests::UpdateActions()
{
    const bool group = pFIBdsGroups->Active() && !pFIBdsGroups->IsEmpty();
    const bool question = QuestionCount() > 0 && lvQuestions->selectionModel()
        && !lvQuestions->selectionModel()->selectedIndexes().isEmpty();
    const bool test = pFIBdsTests->Active() && !pFIBdsTests->IsEmpty() && tvTests->selectionModel()
        && !tvTests->selectionModel()->selectedRows().isEmpty();
    ActionEditTestGroup->setEnabled(group);
    ActionDeleteTestGroup->setEnabled(group);
    ActionNewTestQuestion->setEnabled(group);
    ActionEditTestQuestion->setEnabled(question);
    ActionDeleteTestQuestion->setEnabled(question);
    ActionCreateRandomTest->setEnabled(QuestionCount() > 0);
    ActionNewTest->setEnabled(QuestionCount() > 0);
    ActionDeleteTest->setEnabled(test);
    ActionPrintPreparedTest->setEnabled(test);
}

// Appends an empty row and lets the editor fill it. After a confirmed edit the groups are loaded
// again with the new one current; otherwise the appended row is given up by CancelEditing.
void TFormTests::ActionNewTestGroupExecute()
{
    pFIBdsGroups->Append();
    if (OnEditGroup(*pFIBdsGroups))
        RefreshGroups(pFIBdsGroups->Value(QStringLiteral("ID")));
    else
        CancelEditing(*pFIBdsGroups);
}

void TFormTests::ActionEditTestGroupExecute()
{
    if (!pFIBdsGroups->Active() || pFIBdsGroups->IsEmpty())
        return;
    pFIBdsGroups->Edit();
    if (OnEditGroup(*pFIBdsGroups))
        RefreshGroups(pFIBdsGroups->Value(QStringLiteral("ID")));
    else
        CancelEditing(*pFIBdsGroups);
}

void TFormTests::ActionDeleteTestGroupExecute()
{
    if (!pFIBdsGroups->Active() || pFIBdsGroups->IsEmpty())
        return;
    // The second button is the default, so pressing Enter by mistake does not delete the group.
    if (!AskYesNoFmt(QStringLiteral("Opravdu chcete odstrani okruh \"%1\" a všechny otázky okruhu ?"),
                     MEMsgFlags::mbDefButton2, pFIBdsGroups->Value(QStringLiteral("JMENO")).toString()))
        return;
    // The table's rule takes the group's questions and stored tests with it.
    pFIBdsGroups->Delete();
    pFIBtrTests->CommitRetaining();
    // The deleted group cannot be returned to, so a null ID selects the first one.
    RefreshGroups(QVariant());
}

// The group's ID is read first and serves twice: as the link of the new question and as the group
// to return to. The editor also gets the group's number of answers and reports how many questions
// it saved; with 0 the groups are not loaded again.
void TFormTests::ActionNewTestQuestionExecute()
{
    if (!pFIBdsGroups->Active() || pFIBdsGroups->IsEmpty())
        return;
    const QVariant group = pFIBdsGroups->Value(QStringLiteral("ID"));
    pFIBdsQuestions->Append();
    pFIBdsQuestions->SetValue(QStringLiteral("IDOKRUHU"), group);
    const int saved = OnEditQuestions(*pFIBdsQuestions, pFIBdsGroups->Value(QStringLiteral("POCETODPOVEDI")).toInt());
    // Called whatever the editor answered, before the groups are refreshed.
    CancelEditing(*pFIBdsQuestions);
    if (saved > 0)
        RefreshGroups(group);
}

void TFormTests::ActionEditTestQuestionExecute()
{
    const QModelIndex current = lvQuestions->currentIndex();
    if (!current.isValid())
        return;
    const QVariant group = pFIBdsGroups->Value(QStringLiteral("ID"));
    // The card view and the dataset keep separate positions, so the dataset must be moved to the
    // current card before Edit or another question would be opened. The current card counts here,
    // not the selection.
    pFIBdsQuestions->SetRecNo(current.row());
    pFIBdsQuestions->Edit();
    const int saved = OnEditQuestions(*pFIBdsQuestions, pFIBdsGroups->Value(QStringLiteral("POCETODPOVEDI")).toInt());
    CancelEditing(*pFIBdsQuestions);
    if (saved > 0)
        RefreshGroups(group);
}

// A selected table row yields an index for each column, so the indexes are first reduced to
// distinct rows: two tests in the seven-column list give 14 indexes but two IDs. The card list
// goes through the same steps.
QList<qint64> TFormTests::SelectedIDs(QAbstractItemView &AView, db::DataSet &ADataSet) const
{
    QList<qint64> ids;
    const int idField = ADataSet.FieldIndex(QStringLiteral("ID"));
    QList<int> rows;
    for (const QModelIndex &index : AView.selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    for (int row : rows)
        ids << ADataSet.RowValue(row, idField).toLongLong();
    return ids;
}

// Deletes all the given rows or none: when the third of five fails, the first two are rolled back
// and the error goes on to the caller. ATable becomes part of the statement text, so it must be a
// fixed table name from the code; the IDs are bound as values.
void TFormTests::DeleteRows(const QString &ATable, const QList<qint64> &AIDs)
{
    TDM1 *dataModule = DM1();
    try {
        for (qint64 id : AIDs)
            db::Statement::ExecuteSql(dataModule->Database(), pFIBtrTests.get(),
                                      QStringLiteral("delete from %1 where ID = :ID").arg(ATable), {{QStringLiteral("ID"), id}});
        pFIBtrTests->CommitRetaining();
    } catch (...) {
        pFIBtrTests->RollbackRetaining();
        throw;
    }
}

void TFormTests::ActionDeleteTestQuestionExecute()
{
    const QList<qint64> ids = SelectedIDs(*lvQuestions, *pFIBdsQuestions);
    if (ids.isEmpty() || !AskYesNo(QStringLiteral("Opravdu chcete odstranit vybrané otázky ?"), MEMsgFlags::mbDefButton2))
        return;
    DeleteRows(QStringLiteral("TESTYOTAZKY"), ids);
    // Loads the groups again for the count of the current one, and stays on it.
    RefreshGroups(pFIBdsGroups->Value(QStringLiteral("ID")));
}

void TFormTests::ActionDeleteTestExecute()
{
    const QList<qint64> ids = SelectedIDs(*tvTests, *pFIBdsTests);
    if (ids.isEmpty()
        || !AskYesNoFmt(QStringLiteral("Opravdu chcete odstranit %1 vybraných testů ?"), MEMsgFlags::mbDefButton2,
                        static_cast<int>(ids.size())))
        return;
    DeleteRows(QStringLiteral("TESTY"), ids);
    // The rows were deleted by separate statements, so the list is read again.
    pFIBdsTests->Close();
    pFIBdsTests->Open();
}

// Draws the questions, prints them into memory and stores the pages as a new test. Answers the
// number of the test, or 0 when the group has no questions.
qint64 TFormTests::CreateTest()
{
    if (QuestionCount() == 0)
        return 0;
    const int count = OnAskQuestionCount(QuestionCount());
    // The IDs are collected in row order, so the position of an ID in this list is also its row in
    // the dataset. The loop over the drawn questions relies on that.
    QList<qint64> ids;
    const int idField = pFIBdsQuestions->FieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < pFIBdsQuestions->RecordCount(); ++row)
        ids << pFIBdsQuestions->RowValue(row, idField).toLongLong();
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(QStringLiteral("Připravuji testovací otázky"));
    const QList<qint64> drawn = DrawTestQuestions(ids, count, FRandom);

    // The drawn questions in the order drawn, with the answers as printed.
    report::ReportMemoryDataSet printTest;
    printTest.SetUserName(QStringLiteral("Dataset"));
    const int answers = pFIBdsGroups->Value(QStringLiteral("POCETODPOVEDI")).toInt();
    // The fields are declared in the order in which the values are added below: the columns of the
    // question first, C_ODPOVEDI last. Both loops must change together.
    for (int c = 0; c < pFIBdsQuestions->FieldCount(); ++c)
        printTest.AddField(pFIBdsQuestions->Field(c).Name);
    printTest.AddField(QStringLiteral("C_ODPOVEDI"));
    for (qint64 id : drawn) {
        // Turns a drawn ID back into its row: with 7, 9, 12 loaded, 12 is found at row 2.
        const int row = static_cast<int>(ids.indexOf(id));
        QVariantList values;
        for (int c = 0; c < pFIBdsQuestions->FieldCount(); ++c)
            values << pFIBdsQuestions->RowValue(row, c);
        // The marks are switched off, so the printed answers do not show which ones are correct.
        values << AnswersText([&](const QString &AField) { return pFIBdsQuestions->RowValue(row, pFIBdsQuestions->FieldIndex(AField)); },
                              answers, false);
        printTest.AddRow(values);
    }

    TDM1 &dataModule = *DM1();
    pFIBtrTests->EnsureStarted();
    // The number is taken before printing because it appears on the pages and is then used as the
    // key of the stored row. A Firebird generator is not rolled back, so a test that fails later
    // leaves a gap in the numbers.
    const qint64 number = db::Statement::QueryValue(dataModule.Database(), pFIBtrTests.get(),
                                                    QStringLiteral("select gen_id(GEN_TESTY_ID, 1) from RDB$DATABASE"))
                              .toLongLong();
    QBuffer pages;
    pages.open(QIODevice::ReadWrite);
    {
        TMWaitCursor cursor;
        TDMPrintReport module(dataModule, nullptr, false);
        if (OnShowPreview)
            module.OnShowPreview = OnShowPreview;
        module.LoadReport(QStringLiteral("EV$TESTY"));
        module.InitReportDB();
        module.Report().AddDataSet(&printTest, QStringLiteral("Dataset"));
        // The prepared pages go into the buffer, whose content is inserted as TEST below, so this
        // must come before the insert.
        module.Execute(true, &pages, {{QStringLiteral("ID_testu"), number}});
    }
    // The test as printed, stored under its number; a failure leaves no row.
    try {
        db::Statement::ExecuteSql(dataModule.Database(), pFIBtrTests.get(),
                                  QStringLiteral("insert into TESTY (ID, IDOKRUHU, POCETOTAZEK, POCETODPOVEDI, TEST) "
                                                 "values (:ID, :G, :Q, :A, :T)"),
                                  {{QStringLiteral("ID"), number},
                                   {QStringLiteral("G"), pFIBdsGroups->Value(QStringLiteral("ID"))},
                                   {QStringLiteral("Q"), static_cast<int>(drawn.size())},
                                   {QStringLiteral("A"), answers},
                                   {QStringLiteral("T"), pages.data()}});
        pFIBtrTests->CommitRetaining();
    } catch (...) {
        pFIBtrTests->RollbackRetaining();
        throw;
    }
    // The insert did not go through the dataset, so the list is opened again to show the new test.
    pFIBdsTests->Close();
    pFIBdsTests->Open();
    return number;
}

// Shows the pages stored by CreateTest, so questions edited or deleted since then do not alter an
// existing test. It takes the current row, even when several tests are selected.
void TFormTests::PrintPreparedTest()
{
    const QModelIndex current = tvTests->currentIndex();
    if (!current.isValid())
        return;
    const QVariant id = pFIBdsTests->RowValue(current.row(), pFIBdsTests->FieldIndex(QStringLiteral("ID")));
    TDM1 &dataModule = *DM1();
    pFIBtrTests->EnsureStarted();
    QByteArray stored = db::Statement::QueryValue(dataModule.Database(), pFIBtrTests.get(),
                                                  QStringLiteral("select TEST from TESTY where ID = :ID"),
                                                  {{QStringLiteral("ID"), id}})
                            .toByteArray();
    // The buffer reads directly from the local array, which must therefore live until the preview
    // returns.
    QBuffer pages(&stored);
    pages.open(QIODevice::ReadOnly);
    TDMPrintReport module(dataModule, nullptr, false);
    if (OnShowPreview)
        module.OnShowPreview = OnShowPreview;
    module.PreviewPreparedReport(pages);
}

// Expects a position in viewport coordinates, as the drag events carry it. Answers 0 for a point
// outside the rows, and CanDropQuestion refuses that value.
qint64 TFormTests::GroupAt(const QPoint &APos) const
{
    const QModelIndex index = tvGroups->indexAt(APos);
    if (!index.isValid())
        return 0;
    return pFIBdsGroups->RowValue(index.row(), pFIBdsGroups->FieldIndex(QStringLiteral("ID"))).toLongLong();
}

// Refuses data that does not hold a question, a place without a group, and the question's own
// group, where a drop would only duplicate it.
bool TFormTests::CanDropQuestion(const QMimeData *AData, qint64 ATargetGroup)
{
    const std::unique_ptr<TTARUDragTestQuestion> question = TTARUDragTestQuestion::FromMimeData(AData);
    return question && ATargetGroup > 0 && question->GroupID() != ATargetGroup;
}

// Copies the dragged question into another group and answers the ID of the copy, or 0 when the
// drop is not allowed. The database copies the row itself, so the question need not be among the
// loaded ones, and the original is not touched.
qint64 TFormTests::DropQuestion(const QMimeData *AData, qint64 ATargetGroup)
{
    if (!CanDropQuestion(AData, ATargetGroup))
        return 0;
    const std::unique_ptr<TTARUDragTestQuestion> question = TTARUDragTestQuestion::FromMimeData(AData);
    TDM1 &dataModule = *DM1();
    pFIBtrTests->EnsureStarted();
    qint64 copy = 0;
    try {
        // PORADI is not among the copied columns, so the copy does not take over the place of the
        // original. The cast gives the parameter a type, which Firebird cannot work out for a bare
        // parameter in a select list.
        copy = db::Statement::QueryValue(
                   dataModule.Database(), pFIBtrTests.get(),
                   QStringLiteral("insert into TESTYOTAZKY (IDOKRUHU, OTAZKA, ODPOVED1, ODPOVED2, ODPOVED3, ODPOVED4, "
                                  "ODPOVED5, ODPOVED6, ODPOVED1SPRAVNE, ODPOVED2SPRAVNE, ODPOVED3SPRAVNE, ODPOVED4SPRAVNE, "
                                  "ODPOVED5SPRAVNE, ODPOVED6SPRAVNE, POZNAMKA) "
                                  "select cast(:G as integer), OTAZKA, ODPOVED1, ODPOVED2, ODPOVED3, ODPOVED4, ODPOVED5, "
                                  "ODPOVED6, ODPOVED1SPRAVNE, ODPOVED2SPRAVNE, ODPOVED3SPRAVNE, ODPOVED4SPRAVNE, "
                                  "ODPOVED5SPRAVNE, ODPOVED6SPRAVNE, POZNAMKA from TESTYOTAZKY where ID = :Q returning ID"),
                   {{QStringLiteral("G"), ATargetGroup}, {QStringLiteral("Q"), question->QuestionID()}})
                   .toLongLong();
        pFIBtrTests->CommitRetaining();
    } catch (...) {
        pFIBtrTests->RollbackRetaining();
        throw;
    }
    // The window stays on the group that was current before the drop; the reload shows the raised
    // count of the target.
    RefreshGroups(pFIBdsGroups->Active() && !pFIBdsGroups->IsEmpty() ? pFIBdsGroups->Value(QStringLiteral("ID"))
                                                                      : QVariant());
    return copy;
}

// Handles drags over the groups grid itself and passes other events to the base class. Answering
// true keeps the view's own drag handling from deciding as well.
bool TFormTests::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == tvGroups->viewport()) {
        switch (AEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // One cast serves both events, because QDragEnterEvent is derived from QDragMoveEvent.
            // The group is looked up at each move, so the cursor shows whether the row under it
            // would take the question.
            auto *event = static_cast<QDragMoveEvent *>(AEvent);
            if (CanDropQuestion(event->mimeData(), GroupAt(event->position().toPoint())))
                event->acceptProposedAction();
            else
                event->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *event = static_cast<QDropEvent *>(AEvent);
            const qint64 group = GroupAt(event->position().toPoint());
            MDBGuarded([&] {
                // The drop is accepted only once a copy has been stored.
                if (DropQuestion(event->mimeData(), group) != 0)
                    event->acceptProposedAction();
            });
            return true;
        }
        default:
            break;
        }
    }
    return TFormMDIChild::eventFilter(AWatched, AEvent);
}

// Handles only the blank test sheets, which need no data from the window. A stored test is printed
// by PrintPreparedTest, so its kind is passed over here.
void TFormTests::DoPrint(const QVariant &AParams, bool APreview)
{
    if (AParams.toInt() == pkTestList)
        PrintReportFIB(MainForm(), QStringLiteral("EV$TESTOVACI_LIST"), {}, APreview);
}

void ShowTests()
{
    TFormMDIChild::CreateForm<TFormTests>(false);
}
