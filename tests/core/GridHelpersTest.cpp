// The grid helpers (edit tests, selection, filter conditions), the export
// of a grid to an .xlsx workbook and the reopening of detail data sets.
#include "core/McxGridActions.h"
#include "core/McxGridExport.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/cxFIBAdapters.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "tests/core/CoreTestApp.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/XlsxReadBack.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

// Readable texts in the failure messages.
static void PrintTo(const QString &AText, std::ostream *AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}

namespace {

using Op = TMGridFilterOperator;

// ------------------------------------------------------------ reading back

using namespace xlsx_test;

// Excel's day number of a date after February 1900.
double ExcelSerial(const QDateTime &AValue)
{
    // Day 0 is 30 December 1899, because Excel counts a 29 February 1900 that never was. 4 March
    // 2023 10:30 is 44989 whole days plus 37800000 / 86400000, so 44989.4375.
    return QDate(1899, 12, 30).daysTo(AValue.date()) + AValue.time().msecsSinceStartOfDay() / 86400000.0;
}

// The widget application, made before the fixture's widgets.
struct TWidgetApp
{
    TWidgetApp() { EnsureWidgetApp(); }
};

// ------------------------------------------------------ a list in memory

// Four people: name, number, date and a note; Dvořák and Černý have no
// note, Šťastný no date.
class GridListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Source.setHorizontalHeaderLabels({QStringLiteral("Příjmení"), QStringLiteral("Číslo"), QStringLiteral("Datum"),
                                          QStringLiteral("Poznámka")});
        // Tests that do not sort expect this order; by name or by number the rows would stand
        // otherwise.
        AddRow(QStringLiteral("Novák"), 10, QDate(2020, 1, 15), QStringLiteral("a"));
        AddRow(QStringLiteral("Dvořák"), 20, QDate(2021, 6, 30), QVariant());
        AddRow(QStringLiteral("Šťastný"), 30, QVariant(), QStringLiteral("b"));
        AddRow(QStringLiteral("Černý"), 5, QDate(2019, 12, 31), QVariant());
        Filter.setSourceModel(&Source);
        View.setModel(&Filter);
        View.setSelectionBehavior(QAbstractItemView::SelectRows);
        View.setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    void AddRow(const QVariant &AName, const QVariant &ANumber, const QVariant &ADate, const QVariant &ANote)
    {
        QList<QStandardItem *> items;
        for (const QVariant &value : {AName, ANumber, ADate, ANote}) {
            auto *item = new QStandardItem;
            // A null value leaves the item without data, so the model returns an invalid QVariant;
            // the Null, NotNull and missing date cases rest on this.
            if (!value.isNull())
                item->setData(value, Qt::EditRole);
            items << item;
        }
        Source.appendRow(items);
    }

    // The names the view shows, in its order.
    QStringList Shown() const
    {
        QStringList names;
        for (int row = 0; row < Filter.rowCount(); ++row)
            names << Filter.index(row, 0).data().toString();
        return names;
    }

    // Rows are numbered as in the filter model and come out ascending, whatever the order of
    // selecting. A row counts only when the whole of it is selected.
    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < Filter.rowCount(); ++row)
            if (View.selectionModel()->isRowSelected(row))
                rows << row;
        return rows;
    }

    // Each select call adds to the selection, so the old one is cleared first. The Rows flag
    // widens the cell in column 0 to the full row that SelectedRows looks for.
    void SelectRows(const QList<int> &ARows)
    {
        View.clearSelection();
        for (int row : ARows)
            View.selectionModel()->select(Filter.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Construction follows this order and destruction reverses it: the application exists before
    // the view, and the view goes before the filter model and its source.
    TWidgetApp App;
    QStandardItemModel Source;
    TMGridFilterModel Filter;
    QTableView View;
};

struct TFilterCase
{
    const char *Name;
    int Column;
    Op Operator;
    QVariant Value;
    QStringList Expected;
};

TEST_F(GridListTest, EachOperatorKeepsTheRowsItShould)
{
    const QString novak = QStringLiteral("Novák"), dvorak = QStringLiteral("Dvořák"), stastny = QStringLiteral("Šťastný"),
                  cerny = QStringLiteral("Černý");
    // Less 20 over the numbers 10, 20, 30, 5 keeps 10 and 5, hence Novák and Černý. A null passes
    // NotEqual but not Greater or GreaterEqual, and a null in a list matches the empty cells.
    const TFilterCase cases[] = {
        {"text equal ignores case", 0, Op::Equal, QStringLiteral("NOVÁK"), {novak}},
        {"number equal", 1, Op::Equal, 20, {dvorak}},
        {"number typed as text", 1, Op::Equal, QStringLiteral("20"), {dvorak}},
        {"not equal keeps empty values", 3, Op::NotEqual, QStringLiteral("a"), {dvorak, stastny, cerny}},
        {"less", 1, Op::Less, 20, {novak, cerny}},
        {"less or equal", 1, Op::LessEqual, 20, {novak, dvorak, cerny}},
        {"greater skips a missing date", 2, Op::Greater, QDate(2020, 1, 15), {dvorak}},
        {"greater or equal", 2, Op::GreaterEqual, QDate(2020, 1, 15), {novak, dvorak}},
        {"like with %", 0, Op::Like, QStringLiteral("%ák"), {novak, dvorak}},
        {"like with _ and case", 0, Op::Like, QStringLiteral("_ERN%"), {cerny}},
        {"like takes regex characters literally", 0, Op::Like, QStringLiteral(".*"), {}},
        {"in list", 1, Op::InList, QVariantList{10, 30}, {novak, stastny}},
        {"in list with null", 3, Op::InList, QVariantList{QVariant(), QStringLiteral("b")}, {dvorak, stastny, cerny}},
        {"null", 2, Op::Null, QVariant(), {stastny}},
        {"not null", 3, Op::NotNull, QVariant(), {novak, stastny}},
    };
    for (const TFilterCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(Filter.SetFilter(c.Column, c.Operator, true, QString(), c.Value), nullptr);
        EXPECT_EQ(Shown(), c.Expected);
        // Column and operator are enough to find the condition to remove, so the value may be
        // empty. If a row stayed hidden here, the next case would be judged wrongly.
        Filter.SetFilter(c.Column, c.Operator, false, QString(), QVariant());
        EXPECT_EQ(Shown().size(), 4);
    }
}

TEST_F(GridListTest, SetFilterReplacesDisablesAndNotifiesWithTheNewCount)
{
    QList<int> countsAtSignal;
    // The count is read inside the signal, so the signal has to come after the rows were filtered
    // anew; a listener would otherwise see the old number.
    QObject::connect(&Filter, &TMGridFilterModel::FilterChanged, [&] { countsAtSignal << Filter.rowCount(); });

    TMGridFilterCondition *first = Filter.SetFilter(1, Op::Equal, true, QStringLiteral("Číslo = 20"), 20);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Filter.FilterActive());
    EXPECT_EQ(first->DisplayText, QStringLiteral("Číslo = 20"));
    // The same column and operator again: the condition is replaced, not
    // added (two equal conditions would hide every row).
    TMGridFilterCondition *second = Filter.SetFilter(1, Op::Equal, true, QString(), 10);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Novák")});
    EXPECT_EQ(Filter.FindFilterItem(1, Op::Equal), second);
    // Another operator on the same column is a condition of its own.
    Filter.SetFilter(1, Op::Less, true, QString(), 30);
    EXPECT_EQ(Filter.FindFilterItem(1, Op::Less)->Value, QVariant(30));

    // Disabling removes the condition and adds none.
    EXPECT_EQ(Filter.SetFilter(1, Op::Equal, false, QString(), 10), nullptr);
    EXPECT_EQ(Filter.FindFilterItem(1, Op::Equal), nullptr);
    EXPECT_EQ(Shown().size(), 3);
    // Removing what FindFilterItem found (as the WPS and BPS lists drop
    // their in-list condition).
    EXPECT_TRUE(Filter.RemoveFilterItem(Filter.FindFilterItem(1, Op::Less)));
    EXPECT_FALSE(Filter.RemoveFilterItem(nullptr));
    EXPECT_EQ(Shown().size(), 4);
    // Disabling what is not there changes nothing and tells nobody.
    EXPECT_EQ(Filter.SetFilter(2, Op::Null, false, QString(), QVariant()), nullptr);

    // Equal 20 leaves 1 row, Equal 10 in its place 1, Less 30 beside it still 1; dropping Equal
    // gives 3 (10, 20 and 5), dropping Less 4. Removing nullptr and disabling the absent Null
    // condition add no entry.
    EXPECT_EQ(countsAtSignal, (QList<int>{1, 1, 1, 3, 4}));
}

TEST_F(GridListTest, FilterOffShowsEveryRowAndKeepsItsConditions)
{
    Filter.SetFilter(0, Op::Like, true, QString(), QStringLiteral("N%"));
    ASSERT_EQ(Shown().size(), 1);
    // Switching off differs from disabling a condition: the condition stays stored and applies
    // again without another SetFilter.
    Filter.SetFilterActive(false);
    EXPECT_EQ(Shown().size(), 4);
    Filter.SetFilterActive(true);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Novák")});
}

TEST_F(GridListTest, TextSortsInTheCzechOrderAndDatesByValue)
{
    // A default-constructed QLocale copies the current default. That default is shared by the
    // whole process, so it is put back at the end; the check between is EXPECT, not ASSERT, and
    // cannot skip the restoring.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    // By plain character codes Č and Š come after Z, which would give Dvořák, Novák, Černý,
    // Šťastný. Czech order puts Č between C and D.
    Filter.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Černý"), QStringLiteral("Dvořák"), QStringLiteral("Novák"),
                                     QStringLiteral("Šťastný")}));
    QLocale::setDefault(previous);
}

TEST_F(GridListTest, EditTestsFollowTheFilteredRowsAndTheFocus)
{
    using namespace TMcxGridTableViewHelper;
    EXPECT_TRUE(CanInsertRecord(View));
    EXPECT_FALSE(CanEditRecord(View)) << "no focused row yet";
    View.setCurrentIndex(Filter.index(1, 0));
    EXPECT_TRUE(CanEditRecord(View));
    EXPECT_TRUE(CanDeleteRecord(View));

    // Nobody has this name, so all four rows go and the current index with them. Editing and
    // deleting need a focused row; inserting does not.
    Filter.SetFilter(0, Op::Equal, true, QString(), QStringLiteral("Nikdo"));
    EXPECT_TRUE(IsEmpty(View));
    EXPECT_FALSE(HasFocusedRow(View));
    EXPECT_FALSE(CanEditRecord(View));
    EXPECT_FALSE(CanDeleteRecord(View));
    EXPECT_TRUE(CanInsertRecord(View));
    // No data set behind the view.
    EXPECT_EQ(TMcxGridDBTableViewHelper::DataSet(View), nullptr);
    EXPECT_FALSE(TMcxGridDBTableViewHelper::CanInsertDataset(View));
}

TEST_F(GridListTest, SelectFirstRowFollowsTheSortAndChangesNothingWhenEmpty)
{
    View.setColumnHidden(0, true);
    // Descending numbers are 30, 20, 10, 5, so Šťastný, third in the source, is shown first.
    // Column 0 is hidden, so the current cell has to land in column 1.
    Filter.sort(1, Qt::DescendingOrder);
    SelectRows({2, 3});
    ASSERT_TRUE(TMcxGridTableViewHelper::SelectFirstRow(View));
    EXPECT_EQ(View.currentIndex().row(), 0);
    EXPECT_EQ(View.currentIndex().column(), 1) << "the first visible column";
    EXPECT_EQ(View.currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("Šťastný"));
    EXPECT_EQ(SelectedRows(), QList<int>{0});

    Filter.SetFilter(0, Op::Equal, true, QString(), QStringLiteral("Nikdo"));
    // The spies are made only now because hiding the current row changes the current index and the
    // selection by itself, and those signals must not be counted.
    QSignalSpy currentSpy(View.selectionModel(), &QItemSelectionModel::currentChanged);
    QSignalSpy selectionSpy(View.selectionModel(), &QItemSelectionModel::selectionChanged);
    EXPECT_FALSE(TMcxGridTableViewHelper::SelectFirstRow(View));
    EXPECT_EQ(currentSpy.count(), 0);
    EXPECT_EQ(selectionSpy.count(), 0);

    // A view without a model has no selection model either, so the helper must return before using
    // one.
    QTableView withoutModel;
    EXPECT_FALSE(TMcxGridTableViewHelper::SelectFirstRow(withoutModel));
}

TEST_F(GridListTest, InvertAndFocusedRowSelection)
{
    SelectRows({0, 2});
    TMcxGridDBTableViewHelper::InvertSelection(View);
    EXPECT_EQ(SelectedRows(), (QList<int>{1, 3}));
    SelectRows({0, 1, 2, 3});
    TMcxGridDBTableViewHelper::InvertSelection(View);
    EXPECT_EQ(SelectedRows(), QList<int>{});
    TMcxGridDBTableViewHelper::InvertSelection(View);
    EXPECT_EQ(SelectedRows(), (QList<int>{0, 1, 2, 3}));

    // NoUpdate moves the current cell and leaves all four rows selected, so the one row found
    // afterwards is the work of SelectFocusedRow.
    View.selectionModel()->setCurrentIndex(Filter.index(1, 2), QItemSelectionModel::NoUpdate);
    TMcxDataControllerHelper::SelectFocusedRow(View);
    EXPECT_EQ(SelectedRows(), QList<int>{1});
    EXPECT_EQ(View.currentIndex().row(), 1);
}

// ------------------------------------------------------- the export action

class GridExportTest : public GridListTest
{
protected:
    // The dialog and the opening of the file are replaced by recorders, so a test needs no user
    // and starts no other program. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        GridListTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        View.setObjectName(QStringLiteral("cxGridWelders"));
        Action.SetGrid(&View);
        // The lambda reads Answer through this at each call, so a test can set another path after
        // SetUp.
        Action.SaveDialog = [this](QWidget *, const QString &ACaption, const QString &AFileName, const QString &AFilter,
                                   const QString &ADefaultSuffix) {
            DialogArgs = {ACaption, AFileName, AFilter, ADefaultSuffix};
            return Answer;
        };
        Action.OpenFile = [this](const QString &AFileName) {
            Opened << AFileName;
            return true;
        };
        Action.OnExportProgress = [this](QObject *ASender, int APercent) {
            EXPECT_EQ(ASender, &Action);
            Progress << APercent;
        };
        Answer = Dir.filePath(QStringLiteral("seznam.xlsx"));
    }

    // These members are destroyed before those of the base fixture, so the action goes while its
    // View still exists.
    QTemporaryDir Dir;
    TcxGridExportToExcelAction Action;
    QStringList DialogArgs;
    QString Answer;
    QStringList Opened;
    QList<int> Progress;
};

TEST_F(GridExportTest, DialogProposesTheGridsNameAndCancelDoesNothing)
{
    // An empty path is what the dialog returns on Cancel. The proposed name is the view's object
    // name with .xlsx added.
    Answer.clear();
    Action.trigger();
    EXPECT_EQ(DialogArgs, (QStringList{QStringLiteral("Export do excelu"), QStringLiteral("cxGridWelders.xlsx"),
                                       QStringLiteral("Soubory MS Excel (*.xlsx)"), QStringLiteral("xlsx")}));
    EXPECT_TRUE(QDir(Dir.path()).isEmpty());
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(Progress.isEmpty());
}

TEST_F(GridExportTest, OldFormatIsRefusedBeforeAnyDialog)
{
    Action.SetExportType(getXLS);
    try {
        // DialogArgs staying empty shows that the format is checked before the dialog, so nobody
        // picks a name in vain. FAIL ends the test if nothing is thrown.
        Action.Execute();
        FAIL() << "no error";
    } catch (const EcxGridExportError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Formát .xls není podporován, použijte .xlsx"));
    }
    EXPECT_TRUE(DialogArgs.isEmpty());
    EXPECT_EQ(TcxGridExportToExcelAction().ExportType(), getXLSX);
}

TEST_F(GridExportTest, OpensTheFileOnlyWhenAsked)
{
    EXPECT_TRUE(TcxGridExportToExcelAction().OpenAfterExport());
    Action.Execute();
    EXPECT_EQ(Opened, QStringList{Answer});
    EXPECT_EQ(Progress.constLast(), 100);
    // Emptied so that the second run, which writes over the same file, is judged alone.
    Opened.clear();
    Action.SetOpenAfterExport(false);
    Action.Execute();
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(GridExportTest, SpecialValuesBecomeValidCells)
{
    // This drops columns and headers too, so the header is set anew. It takes sheet row 1, and the
    // six values go to A2 to A7 in their order.
    Source.clear();
    Source.setHorizontalHeaderLabels({QStringLiteral("Hodnota")});
    // Excel holds at most 32767 characters in a cell, so 7233 of these must be cut.
    const QString longText(40000, QLatin1Char('x'));
    for (const QVariant &value : {QVariant(true), QVariant(QTime(6, 0)), QVariant(QDate(1850, 3, 1)),
                                  QVariant(std::numeric_limits<double>::quiet_NaN()), QVariant(longText),
                                  QVariant(QByteArray("\x01\x02", 2))}) {
        auto *item = new QStandardItem;
        item->setData(value, Qt::EditRole);
        Source.appendRow(item);
    }
    Action.SetOpenAfterExport(false);
    Action.Execute();
    const auto cells = ReadSheet(ReadZip(Answer));
    EXPECT_EQ(cells.value(QStringLiteral("A2")).Type, QStringLiteral("b"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")).Value, QStringLiteral("1"));
    // A time is a fraction of a day: 6 of 24 hours.
    EXPECT_DOUBLE_EQ(cells.value(QStringLiteral("A3")).Value.toDouble(), 0.25);
    // Before 1900 Excel has no dates: the text shown.
    EXPECT_TRUE(IsTextCell(cells.value(QStringLiteral("A4"))));
    EXPECT_EQ(cells.value(QStringLiteral("A4")).Value, Source.index(2, 0).data().toString());
    EXPECT_FALSE(cells.contains(QStringLiteral("A5"))) << "an undefined number has no cell";
    EXPECT_EQ(cells.value(QStringLiteral("A6")).Value.size(), 32767);
    EXPECT_FALSE(cells.contains(QStringLiteral("A7")));
}

TEST_F(GridExportTest, WriteErrorsNameTheFileAndLeaveNothingBehind)
{
    // The directory neni does not exist, so the file cannot be created.
    Answer = Dir.filePath(QStringLiteral("neni/seznam.xlsx"));
    try {
        Action.Execute();
        FAIL() << "no error";
    } catch (const EcxGridExportError &e) {
        EXPECT_TRUE(e.Message().contains(Answer)) << e.what();
    }
    EXPECT_TRUE(Opened.isEmpty());

    // An export stopped half-way keeps the file it would have replaced.
    Answer = Dir.filePath(QStringLiteral("seznam.xlsx"));
    {
        // The block's end closes the file, so its text is on disk before the export starts.
        QFile old(Answer);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("puvodni");
    }
    // Abort throws EAbort from inside the callback and Execute has to let it through. Testing for
    // 50 or more makes the check independent of the exact steps reported.
    Action.OnExportProgress = [](QObject *, int APercent) {
        if (APercent >= 50)
            Abort();
    };
    EXPECT_THROW(Action.Execute(), EAbort);
    QFile old(Answer);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("puvodni"));
    // Hidden files are listed too, so a temporary file left by the stopped export would show.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("seznam.xlsx")});
}

TEST(GridActionTest, EnabledExactlyWhileItHasAGrid)
{
    EnsureWidgetApp();
    TcxGridExportToExcelAction action;
    int dialogs = 0;
    action.SaveDialog = [&](QWidget *, const QString &, const QString &, const QString &, const QString &) {
        ++dialogs;
        return QString();
    };
    EXPECT_FALSE(action.isEnabled());
    // A unique_ptr lets the grid be destroyed while the action still refers to it; the action must
    // then forget it and disable itself.
    auto grid = std::make_unique<QTableView>();
    action.SetGrid(grid.get());
    EXPECT_TRUE(action.isEnabled());
    grid.reset();
    EXPECT_EQ(action.Grid(), nullptr);
    EXPECT_FALSE(action.isEnabled());
    // A direct call gets past the disabled state, so Execute itself has to return without a dialog
    // when there is no grid.
    action.Execute();
    EXPECT_EQ(dialogs, 0);

    // A grid replaced by another: the first one's end no longer matters.
    QTableView first, second;
    auto third = std::make_unique<QTableView>();
    action.SetGrid(third.get());
    action.SetGrid(&first);
    third.reset();
    EXPECT_EQ(action.Grid(), &first);
    EXPECT_TRUE(action.isEnabled());
    action.SetGrid(nullptr);
    EXPECT_FALSE(action.isEnabled());
}

// ------------------------------------------------------- over a data set

class GridDataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Db = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::Full);
        AddWelder(11, QDate(1980, 5, 17), QStringLiteral("Žluťoučký"), QStringLiteral("Kůň"), 12,
                  QDateTime(QDate(2023, 3, 4), QTime(10, 30)));
        AddWelder(22, QDate(1975, 1, 2), QStringLiteral("Novák"), QStringLiteral("Jan"), QVariant(), QVariant());
        AddWelder(33, QDate(1990, 1, 1), QStringLiteral("Dvořák"), QStringLiteral("Petr"), 7,
                  QDateTime(QDate(2024, 12, 31), QTime(23, 59, 30)));
        Welders = std::make_unique<db::DataSet>(&Db->Db());
        // The tests use these positions as column numbers: 0 IDSVARECE, 1 PRIJMENI, 2 JMENO, 3
        // DATUMNAR, 4 PRUKAZ1, 5 AKTUALIZACEANB. The data set is left closed, as some tests change
        // the SQL before opening it.
        Welders->SetSelectSQL(QStringLiteral("SELECT O.IDSVARECE, O.PRIJMENI, O.JMENO, O.DATUMNAR, O.PRUKAZ1, "
                                             "O.AKTUALIZACEANB FROM OSOBNI O ORDER BY O.IDSVARECE"));
        Model = std::make_unique<db::DataSetModel>(Welders.get());
        // The fields without a caption show their names, which the export test expects in the
        // header row.
        Model->SetCaption(QStringLiteral("PRIJMENI"), QStringLiteral("Příjmení"));
        Model->SetCaption(QStringLiteral("DATUMNAR"), QStringLiteral("Datum narození"));
        Filter.setSourceModel(Model.get());
        View.setModel(&Filter);
        View.setObjectName(QStringLiteral("cxGridWelders"));
    }

    void AddWelder(qint64 AId, const QDate &ABorn, const QString &ALast, const QString &AFirst, const QVariant &ACard,
                   const QVariant &AUpdated)
    {
        db::Statement::ExecuteSql(Db->Db(), nullptr,
                                  QStringLiteral("INSERT INTO OSOBNI (IDSVARECE, DATUMNAR, PRIJMENI, JMENO, PRUKAZ1, "
                                                 "AKTUALIZACEANB) VALUES (:ID, :D, :P, :J, :K, :A)"),
                                  {{QStringLiteral("ID"), AId}, {QStringLiteral("D"), ABorn}, {QStringLiteral("P"), ALast},
                                   {QStringLiteral("J"), AFirst}, {QStringLiteral("K"), ACard},
                                   {QStringLiteral("A"), AUpdated}});
    }

    TWidgetApp App;
    // Each member uses the one before it: data set, model, filter model, view. Destruction in
    // reverse keeps a user from outliving what it uses.
    std::unique_ptr<testsupport::TempDatabase> Db;
    std::unique_ptr<db::DataSet> Welders;
    std::unique_ptr<db::DataSetModel> Model;
    TMGridFilterModel Filter;
    QTableView View;
};

TEST_F(GridDataSetTest, FilterHidingEveryRecordForbidsEditingAnOpenDataSet)
{
    using namespace TMcxGridDBTableViewHelper;
    Welders->Open();
    View.setCurrentIndex(Filter.index(0, 1));
    EXPECT_EQ(DataSet(View), Welders.get());
    EXPECT_TRUE(CanEditDataset(View));
    EXPECT_TRUE(CanDeleteDataset(View));
    EXPECT_TRUE(TMcxGridTableViewHelper::CanEditRecord(View));

    // By field name, in any case.
    ASSERT_NE(Filter.SetFilter(QStringLiteral("prijmeni"), Op::Equal, true, QString(), QStringLiteral("Nikdo")), nullptr);
    // The data set is still open and holds its three records; only the view is empty. Asking the
    // data set alone would allow the editing of a record nobody sees.
    ASSERT_TRUE(Welders->Active());
    EXPECT_FALSE(TMcxGridTableViewHelper::CanEditRecord(View));
    EXPECT_FALSE(CanEditDataset(View));
    EXPECT_FALSE(CanDeleteDataset(View));
    EXPECT_TRUE(CanInsertDataset(View));

    // Inserting needs no visible row, but it needs a data set that is open and writable; the two
    // are taken away in turn.
    Welders->SetReadOnly(true);
    EXPECT_FALSE(CanInsertDataset(View));
    Welders->SetReadOnly(false);
    Welders->Close();
    EXPECT_FALSE(CanInsertDataset(View));
}

TEST_F(GridDataSetTest, UnknownFieldIsTheCzechError)
{
    Welders->Open();
    // The field is looked up before the flag matters: disabling on an unknown field is an error
    // too, while a known field without a condition is passed over silently.
    for (const bool enable : {true, false}) {
        try {
            Filter.SetFilter(QStringLiteral("NEEXISTUJE"), Op::Equal, enable, QString(), 1);
            FAIL() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Nelze nastavit filtr pro atribut \"NEEXISTUJE\", objekt nenalezen"));
        }
    }
    EXPECT_THROW(Filter.FindFilterItem(QStringLiteral("NEEXISTUJE"), Op::InList), Exception);
    EXPECT_FALSE(Filter.FilterActive());
    // A known field without a condition gives nullptr, so a caller can tell it from the wrong
    // name, which throws.
    EXPECT_EQ(Filter.FindFilterItem(QStringLiteral("PRUKAZ1"), Op::InList), nullptr);
}

TEST_F(GridDataSetTest, ExportWritesTheVisibleColumnsOfTheFilteredSortedRows)
{
    Welders->Open();
    // Shown: Příjmení first, no first name; Novák filtered out; the newest
    // birth date first.
    View.setColumnHidden(2, true);
    // Moving a section changes the visual order only, so column 3 in the sort below is still
    // DATUMNAR. The sheet must follow the visual order without the hidden JMENO: columns 1, 0, 3,
    // 4, 5.
    View.horizontalHeader()->moveSection(1, 0);
    Filter.SetFilter(QStringLiteral("IDSVARECE"), Op::NotEqual, true, QString(), 22);
    Filter.sort(3, Qt::DescendingOrder);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("svářeči.xlsx"));
    QList<int> progress;
    ExportGridToXlsx(View, path, [&](int APercent) { progress << APercent; });
    // Two rows are exported, so the steps are 0, 50 and 100.
    EXPECT_EQ(progress, (QList<int>{0, 50, 100}));

    const auto zip = ReadZip(path);
    const auto cells = ReadSheet(zip);
    const QStringList headers{QStringLiteral("Příjmení"), QStringLiteral("IDSVARECE"), QStringLiteral("Datum narození"),
                              QStringLiteral("PRUKAZ1"), QStringLiteral("AKTUALIZACEANB")};
    for (int i = 0; i < headers.size(); ++i) {
        const TSheetCell cell = cells.value(QString(QChar('A' + i)) + QLatin1Char('1'));
        EXPECT_TRUE(IsTextCell(cell));
        EXPECT_EQ(cell.Value, headers[i]);
    }
    EXPECT_FALSE(cells.contains(QStringLiteral("F1")));

    struct TRow
    {
        QString Name;
        int Id;
        QDate Born;
        int Card;
        QDateTime Updated;
    };
    const TRow rows[] = {
        {QStringLiteral("Dvořák"), 33, QDate(1990, 1, 1), 7, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 30))},
        {QStringLiteral("Žluťoučký"), 11, QDate(1980, 5, 17), 12, QDateTime(QDate(2023, 3, 4), QTime(10, 30))},
    };
    for (int i = 0; i < 2; ++i) {
        // Sheet row 1 is the header, so record 0 is in row 2.
        const QString r = QString::number(i + 2);
        SCOPED_TRACE(r.toStdString());
        const TSheetCell name = cells.value(QStringLiteral("A") + r);
        EXPECT_TRUE(IsTextCell(name));
        EXPECT_EQ(name.Value, rows[i].Name);
        const TSheetCell id = cells.value(QStringLiteral("B") + r);
        // In the sheet format a cell without a type is a number, so either spelling passes.
        EXPECT_TRUE(id.Type.isEmpty() || id.Type == QLatin1String("n")) << "a number";
        EXPECT_EQ(id.Value, QString::number(rows[i].Id));
        const TSheetCell born = cells.value(QStringLiteral("C") + r);
        EXPECT_TRUE(born.Type.isEmpty());
        EXPECT_FALSE(born.Style.isEmpty()) << "a date has a date format";
        // Midnight adds no fraction: 1 January 1990 is 32874. Only the style makes the program
        // show it as a date.
        EXPECT_DOUBLE_EQ(born.Value.toDouble(), ExcelSerial(rows[i].Born.startOfDay()));
        EXPECT_EQ(cells.value(QStringLiteral("D") + r).Value, QString::number(rows[i].Card));
        const TSheetCell updated = cells.value(QStringLiteral("E") + r);
        // 23:59:30 is 86370 / 86400 of a day, which has no exact decimal form; the tolerance is
        // under a tenth of a millisecond.
        EXPECT_NEAR(updated.Value.toDouble(), ExcelSerial(rows[i].Updated), 1e-9);
        EXPECT_FALSE(updated.Style.isEmpty());
    }
    EXPECT_FALSE(cells.contains(QStringLiteral("A4")));
    for (const TSheetCell &cell : cells)
        EXPECT_NE(cell.Value, QStringLiteral("Novák"));
    EXPECT_TRUE(zip.value(QStringLiteral("xl/styles.xml")).contains("dd.mm.yyyy"));
}

TEST_F(GridDataSetTest, ReopenOnlyForChangedParameters)
{
    using namespace TcxFIBProviderDetailFilterAdapter;
    Welders->SetSelectSQL(QStringLiteral("SELECT O.IDSVARECE, O.JMENO FROM OSOBNI O "
                                         "WHERE O.IDSVARECE BETWEEN :P_OD AND :P_DO ORDER BY O.IDSVARECE"));
    int opens = 0;
    Welders->AfterOpen = [&](db::DataSet &) { ++opens; };
    const QString names = QStringLiteral("P_OD;P_DO");

    bool reopened = false;
    EXPECT_FALSE(IsCurrentQuery(*Welders, names, QVariantList{11, 22})) << "closed";
    ReopenSQL(*Welders, names, QVariantList{11, 22}, reopened);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(Welders->RecordCount(), 2);
    EXPECT_TRUE(IsCurrentQuery(*Welders, names, QVariantList{11, 22}));

    // Moves off the first record to show that ReopenSQL with unchanged parameters runs no query
    // but still returns to record 0.
    Welders->SetRecNo(1);
    ReopenSQL(*Welders, names, QVariantList{11, 22}, reopened);
    EXPECT_FALSE(reopened);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(Welders->RecNo(), 0);

    // A pending edit is written before the data set is read again.
    Welders->Edit();
    // The current record is 11, which the new range 22 to 33 no longer holds. A separate query
    // therefore reads the name back and proves that the edit reached the table.
    Welders->SetValue(QStringLiteral("JMENO"), QStringLiteral("Zdeněk"));
    ReopenSQL(*Welders, names, QVariantList{22, 33}, reopened);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(Welders->Value(QStringLiteral("IDSVARECE")).toLongLong(), 22);
    EXPECT_EQ(db::Statement::QueryValue(Db->Db(), nullptr, QStringLiteral("SELECT JMENO FROM OSOBNI WHERE IDSVARECE = 11"))
                  .toString(),
              QStringLiteral("Zdeněk"));

    // Two names need a list of two values: a bare value and a list of one are both errors.
    EXPECT_THROW(ReopenSQL(*Welders, names, 22, reopened), Exception);
    EXPECT_THROW(IsCurrentQuery(*Welders, names, QVariantList{22}), Exception);
}

TEST_F(GridDataSetTest, ReopenWithOneParameterAndOneValue)
{
    using namespace TcxFIBProviderDetailFilterAdapter;
    Welders->SetSelectSQL(QStringLiteral("SELECT O.IDSVARECE FROM OSOBNI O WHERE O.IDSVARECE = :ID"));
    bool reopened = false;
    // With a single name the value may be given bare, without a list.
    ReopenSQL(*Welders, QStringLiteral("ID"), 33, reopened);
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(IsCurrentQuery(*Welders, QStringLiteral("ID"), qlonglong(33))) << "the same number of another type";
    EXPECT_FALSE(IsCurrentQuery(*Welders, QStringLiteral("ID"), QVariant())) << "null is not 33";
    ReopenSQL(*Welders, QStringLiteral("ID"), 33, reopened);
    EXPECT_FALSE(reopened);
    ReopenSQL(*Welders, QStringLiteral("ID"), 11, reopened);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(Welders->Value(QStringLiteral("IDSVARECE")).toLongLong(), 11);
    // A closed data set is opened even with the parameters it had.
    Welders->Close();
    ReopenSQL(*Welders, QStringLiteral("ID"), 11, reopened);
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(Welders->Active());
}

} // namespace

namespace {

// The row the user sees current is the data set's current record, also
// when the list is sorted and filtered.
TEST_F(GridDataSetTest, DataSetFollowsTheViewsCurrentRowThroughSortAndFilter)
{
    Welders->Open();
    TMcxGridDBTableViewHelper::FollowCurrentRow(View);
    Filter.sort(1, Qt::AscendingOrder); // Dvořák, Novák, Žluťoučký
    Filter.SetFilter(QStringLiteral("IDSVARECE"), TMGridFilterOperator::NotEqual, true, QString(), 22);
    // Row 1 of the filtered list is record 0 of the data set. Taking the row number as the record
    // number would give Novák, so the row has to be mapped back through the sort and the filter.
    View.setCurrentIndex(Filter.index(1, 0));
    EXPECT_EQ(Welders->Value(QStringLiteral("PRIJMENI")).toString(), QStringLiteral("Žluťoučký"));
    View.setCurrentIndex(Filter.index(0, 2));
    EXPECT_EQ(Welders->Value(QStringLiteral("PRIJMENI")).toString(), QStringLiteral("Dvořák"));
    // A record being edited is not moved away from.
    Welders->Edit();
    View.setCurrentIndex(Filter.index(1, 0));
    EXPECT_EQ(Welders->Value(QStringLiteral("PRIJMENI")).toString(), QStringLiteral("Dvořák"));
    // Ends the edit without writing it, so the fixture is not taken down with an edit pending.
    Welders->Cancel();
}

} // namespace
