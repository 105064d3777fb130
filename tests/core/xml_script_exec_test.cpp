// The window "Průběh skriptu" over the program's data module: the signed
// sample update script loaded, listed and applied to a real database, a
// failing item shown, a tampered file refused before the window opens.
#include "tests/core/dm1_fixture.h"

#include "core/UXMLDBScriptExec.h"
#include "dbadmin/XMLDBSignature.h"
#include "dbadmin/XMLDBVersions.h"
#include "tests/core/CoreTestApp.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace {

const QString SampleFile = QStringLiteral(WENDLOR_RESOURCES_DIR "/../tests/dbadmin/data/sample_update.xml");
// WriteScript signs with this key, so its files pass the signature check when the window loads
// them.
const QString Key = QString::fromLatin1(TWendlorRegistry::DefaultXMLDBScriptKey);

// A main window that keeps its document windows open when asked.
class TRefusingMainWindow : public IMDM1MainWindow
{
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    // Refuses to close the open windows and counts the call, so a test can show both that the
    // question was put and that the refusal was obeyed.
    bool QueryCloseAll() override
    {
        ++Asked;
        return false;
    }
    void BringToFront() override {}
    void SetSBText(int, const QString &, int) override {}
    void RefreshForm() override {}
    IMDBProgress *Progress() override { return nullptr; }
    void ShowException(const std::exception &) override {}
    int Asked = 0;
};

// Fixture for the window's tests. It publishes the data module through SetDM1 and logs in as the
// owner before each test. WriteScript makes signed script files and Cell reads the list. The tests
// also share the replaceable file dialog, a setting that outlives one test unless it is reset.
class XMLDBScriptExecTest : public DM1Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        DM1Test::SetUp();
        SetDM1(DM.get());
        // The installer creates the database as the owner login; this one
        // was made by SYSDBA, so the owner gets the rights to make objects.
        for (const char *kind : {"TABLE", "SEQUENCE", "PROCEDURE"})
            Exec(QStringLiteral("grant create %1 to user ROVARODUD").arg(QLatin1String(kind)));
        // The owner is logged in already, so the run asks for no password.
        Login(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"));
    }
    // Undoes the global settings before the base fixture cleans up. The dialog replacements
    // capture local variables of a test by reference, so one left in place would refer to
    // variables that are gone.
    void TearDown() override
    {
        SetXMLDBScriptFileDialog({});
        SetDM1(nullptr);
        DM1Test::TearDown();
    }

    // A signed script file of SQL items in the temp folder.
    QString WriteScript(const QStringList &AItems)
    {
        // The signature creator is set before SaveToFile, so that the saved file can carry a
        // signature.
        TXMLDBScript script;
        script.OnCreateSignature = TXMLDBSignature(Key).Creator();
        script.SetProjectName(QStringLiteral("Evidence"));
        for (const QString &text : AItems) {
            TXMLDBVersion &item = script.Versions().Add();
            // The first 20 characters serve as the description: "create table T_ONE (X integer);"
            // gives "create table T_ONE (".
            item.SetDescription(text.left(20));
            item.SetScriptText(text);
        }
        // The file name is fixed, so a second call in the same test would write to the same path.
        const QString path = SettingsDir.filePath(QStringLiteral("items.xdbs"));
        script.SaveToFile(path);
        return path;
    }

    // QTableWidget and QStandardItemModel both return null from item() for a cell that was not
    // filled, so the row count has to be checked before this is called.
    QString Cell(TFormXMLDBScriptExec &AForm, int ARow, int AColumn)
    {
        return AForm.tvScript->item(ARow, AColumn)->text();
    }
};

// Follows one window through its states: empty with the run action off, loaded with the action on
// and no row marked, then run with all three rows marked done.
TEST_F(XMLDBScriptExecTest, SampleIsListedAndApplied)
{
    TFormXMLDBScriptExec form(*DM);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Průběh skriptu"));
    EXPECT_FALSE(form.ActionPlayXMLScript->isEnabled()) << "no items yet";
    form.LoadScriptFile(SampleFile);

    const TXMLDBVersions &items = form.XMLDBScript1().Versions();
    ASSERT_EQ(form.tvScript->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Cell(form, row, TFormXMLDBScriptExec::colVersion), items[row].VersionString());
        EXPECT_EQ(Cell(form, row, TFormXMLDBScriptExec::colDesc), items[row].Description());
        // The hidden index column holds the zero-based position of the item in the script.
        EXPECT_EQ(Cell(form, row, TFormXMLDBScriptExec::colIndex).toInt(), row);
        // A state image of -1 means that the row has not been run yet.
        EXPECT_EQ(form.RowStateImage(row), -1);
    }
    EXPECT_TRUE(form.cxGridScript->isColumnHidden(TFormXMLDBScriptExec::colIndex));
    EXPECT_TRUE(form.ActionPlayXMLScript->isEnabled());

    form.RunAllItems();
    // LIST joins the values of all rows into one text, so equality with a single value also shows
    // that the script did not insert a second row with other text after it.
    EXPECT_EQ(Value(QStringLiteral("select list(POPIS) from XDBS_UKAZKA")).toString(), QStringLiteral("Ukázkový řádek"));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(form.RowStateImage(row), TFormXMLDBScriptExec::imgStateDone);
    const QString log = form.cxMemoMsg->toPlainText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Zapsán ukázkový řádek, databáze 4.4.0"))) << log.toStdString();
    // The closing block has to be the very end of the log, with no line break after it.
    EXPECT_TRUE(log.endsWith(QStringLiteral("\n***************************\n     hotovo\n***************************")))
        << log.toStdString();
    // The run leaves the owner logged in.
    EXPECT_EQ(DM->GetUserName(), QStringLiteral("ROVARODUD"));
}

// From the main window's entry: the file chosen in the (replaced) file
// dialog is applied by "Spustit"; "Konec" closes the window, which never
// ends with OK.
TEST_F(XMLDBScriptExecTest, EntryAppliesTheChosenFile)
{
    QString filter;
    SetXMLDBScriptFileDialog([&filter](QWidget *, const QString &AFilter) {
        filter = AFilter;
        return SampleFile;
    });
    // Queued before the call below, because that call does not return until the window is closed.
    // The timer fires from the event loop that runs while the window is open, and the visibility
    // test passes over other widgets.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<TFormXMLDBScriptExec *>(w);
            if (form && form->isVisible()) {
                // Run is clicked before Cancel, so the items are applied while the window is still
                // open.
                form->btnPlayXMLScript->click();
                form->btnCancel->click();
            }
        }
    });
    // The result is false even though the script was applied, so it cannot serve as a sign of
    // success; the row count below does.
    EXPECT_FALSE(ExecXMLDBScriptFile());
    EXPECT_EQ(filter, QStringLiteral("Skripty pro evidenci (*.xdbs)"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from XDBS_UKAZKA")).toInt(), 1);
}

// Covers the two early exits: no file chosen, and a main window that will not close its windows.
TEST_F(XMLDBScriptExecTest, EntryStopsWhenTheUserKeepsHisWindowsOrCancels)
{
    int dialogs = 0;
    SetXMLDBScriptFileDialog([&dialogs](QWidget *, const QString &) {
        ++dialogs;
        // An empty file name stands for a cancelled dialog.
        return QString();
    });
    EXPECT_FALSE(ExecXMLDBScriptFile());
    EXPECT_EQ(dialogs, 1);

    // The data module takes ownership of the window, so a plain pointer is kept to read the
    // counter afterwards.
    auto refusing = std::make_unique<TRefusingMainWindow>();
    TRefusingMainWindow *mainWindow = refusing.get();
    DM->SetMainWindow(std::move(refusing));
    EXPECT_FALSE(ExecXMLDBScriptFile());
    EXPECT_EQ(mainWindow->Asked, 1);
    // The count stays at 1 from the first part, which shows that the open windows are asked about
    // before the file dialog appears.
    EXPECT_EQ(dialogs, 1) << "no file is asked for";
}

TEST_F(XMLDBScriptExecTest, TamperedFileNeverOpensTheWindow)
{
    QFile sample(SampleFile);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray text = sample.readAll();
    // Without this text the replacement would change nothing, the signature would still fit and
    // the test would prove nothing.
    ASSERT_TRUE(text.contains("VARCHAR(100)"));
    // Both texts have the same length, so a change of content alone has to be noticed.
    text.replace("VARCHAR(100)", "VARCHAR(200)");
    const QString path = SettingsDir.filePath(QStringLiteral("tampered.xdbs"));
    QFile tampered(path);
    ASSERT_TRUE(tampered.open(QIODevice::WriteOnly));
    tampered.write(text);
    // Closing writes out the buffered bytes before the file is read again.
    tampered.close();

    bool shown = false;
    // Should the window open after all, this records it and closes it, so the test fails instead
    // of waiting for a user.
    QTimer::singleShot(0, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *form = qobject_cast<TFormXMLDBScriptExec *>(w); form && form->isVisible()) {
                shown = true;
                form->btnCancel->click();
            }
        }
    });
    EXPECT_THROW(RunXMLDBScriptFile(path), EXMLDBVersionsError);
    // When loading throws before an event loop has run, the timer is still waiting. It has to fire
    // here, while the captured flag exists and before it is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    // RDB$RELATIONS is Firebird's list of tables; a count of 0 shows that not even the first
    // object was created.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'XDBS_UKAZKA'")).toInt(), 0);
}

// The middle one of three items fails, so the test sees a finished row, a failed row and a row
// that was not reached.
TEST_F(XMLDBScriptExecTest, FailingItemIsMarkedAndTheRunStops)
{
    TFormXMLDBScriptExec form(*DM);
    form.LoadScriptFile(WriteScript({QStringLiteral("create table T_ONE (X integer);"),
                                     QStringLiteral("insert into NO_SUCH_TABLE values (1);"),
                                     QStringLiteral("create table T_THREE (X integer);")}));
    // The error is passed on to the caller after the row has been marked.
    EXPECT_THROW(form.RunAllItems(), Exception);
    EXPECT_EQ(form.RowStateImage(0), TFormXMLDBScriptExec::imgStateDone);
    EXPECT_EQ(form.RowStateImage(1), TFormXMLDBScriptExec::imgStateFailed);
    EXPECT_EQ(form.RowStateImage(2), -1);
    EXPECT_EQ(form.cxGridScript->currentIndex().row(), 1) << "the failing row is focused";
    EXPECT_FALSE(form.cxMemoMsg->toPlainText().contains(QStringLiteral("hotovo")));
    // The count is 1 because T_ONE outlives the failure of the next item, while T_THREE was not
    // created.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in ('T_ONE', 'T_THREE')")).toInt(), 1);
    EXPECT_TRUE(form.ActionPlayXMLScript->isEnabled()) << "a run may be started again";
}

} // namespace
