// The class book over an exam window's protocol: the template runs the
// two selects it receives, read-only; a course title with an apostrophe
// reaches the page intact through the one quoting routine.
#include "exam_window_fixture.h"
#include "report_capture.h"

#include "core/UMReportScriptFunctions.h"
#include "dbadmin/UMDBSqlText.h"
#include "protocols/UClassBook.h"

#include <QTableView>

namespace {

// Stands in for a course window by overriding a single method, GetCourseName, so the class book
// can be printed with a chosen title while the protocol tree and selection come from
// TFormTestZkouska.
class TClassBookWindow : public TFormTestZkouska
{
public:
    QString GetCourseName() const override { return CourseName; }
    // The title holds double quotes and one apostrophe. The apostrophe would end an SQL string
    // literal early if ExamsSQL pasted it in without quoting.
    QString CourseName = QStringLiteral("Zaškolení pracovníků \"O'Brien 111 W01\"");
};

// %1 is the system type and %2 to %5 are the protocol's key, filled by ClassBookProtocolSQL. For
// the protocol made in SetUp they become 0, then 1, 0, 7 and 3.
const QString cProtocolSQL = QStringLiteral(
    "select APP.*,%1 as TYPSYSTEMU,DATUMZKOUSKY as KURZOD,DATUMZKOUSKY as KURZDO,\r\n"
    "       null as HODINTEORIE, null as HODINPRAXE,\r\n"
    "       T.ADRESA, 'T' as TYPODBER\r\n"
    "from APROTOKOLYPERIODY as APP\r\n"
    "inner join TECHNOLOGOVE T\r\n"
    "on T.ZO = APP.ZO and T.DIVIZE = APP.DIVIZE and T.EVCISLO = APP.EVCISLO\r\n"
    "where APP.ZO = %2 and APP.DIVIZE = %3 and APP.EVCISLO = %4 and APP.PROTOKOL = %5");

} // namespace

class ClassBookTest : public ExamWindowTest
{
protected:
    void SetUp() override
    {
        ExamWindowTest::SetUp();
        TFunctions::Register();
        const qint64 novak = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"));
        const qint64 dvorak = AddWelder(QStringLiteral("7001010009"), QLatin1Char('1'), QStringLiteral("DVOŘÁK"));
        // The rows go in before the window is built, because SetUp picks a tree node right after
        // InitForm without a reload.
        AddProtocol(3, QDate(2025, 4, 2));
        AddExam(3, novak);
        AddExam(3, dvorak);
        BookWindow = std::make_unique<TClassBookWindow>();
        BookWindow->FormCreate();
        BookWindow->InitForm();
        auto *model = static_cast<QStandardItemModel *>(Book().cxtvProtocols->model());
        // With a single protocol in the database, the first child of the first group is that
        // protocol. Selecting it gives the tests a GetSelectedProtocol result, which they
        // dereference without a check.
        Book().SelectNode(model->item(0)->child(0));
    }

    void TearDown() override
    {
        // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
        BookWindow.reset();
        ExamWindowTest::TearDown();
    }

    TClassBookWindow &Book() const { return *BookWindow; }

    // The title becomes a quoted literal in the ZKOUSKA column, while the key stays as the named
    // parameters :ZO to :PROTOKOL. IDSVARECE breaks ties between equal surnames, which keeps the
    // order stable.
    QString ExamsSQL() const
    {
        return QStringLiteral("select AP.*, O.C_JMENO,\r\n") + MDBQuotedStr(Book().GetCourseName()) +
               QStringLiteral(" as ZKOUSKA\r\nfrom APERIODY as AP\r\ninner join OSOBNI O\r\non O.IDSVARECE = AP.IDSVARECE\r\n"
                              "where ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL\r\n"
                              "order by O.PRIJMENI, AP.IDSVARECE");
    }

    // Returns the text of the captured preview, so a test can look for words on the printed pages.
    // A protocol must be selected first.
    QString Print(const QString &AExamsSQL)
    {
        const report::PreparedPages pages = reporttest::CapturePreview([&] {
            PrintClassBook(Book(), ClassBookProtocolSQL(cProtocolSQL, *Book().GetSelectedProtocol()), AExamsSQL, true);
        });
        return reporttest::PdfText(pages);
    }

    std::unique_ptr<TClassBookWindow> BookWindow;
};

TEST_F(ClassBookTest, PrintsTheProtocolAndItsParticipantsWithAnApostropheInTheTitle)
{
    const QString text = Print(ExamsSQL());
    // The expected 1/007 is ZO 1 with EVCISLO 7 padded to three digits, and 02.04.2025 is the
    // protocol date with the day first. NOVÁK was inserted before DVOŘÁK, so insertion order would
    // fail the surname check below.
    for (const QString &part : {QStringLiteral("Třídní kniha"), QStringLiteral("O'Brien 111 W01"),
                                QStringLiteral("1/007"), QStringLiteral("02.04.2025"), QStringLiteral("DVOŘÁK"),
                                QStringLiteral("NOVÁK")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    // Ordered by surname.
    EXPECT_LT(text.indexOf(QStringLiteral("DVOŘÁK")), text.indexOf(QStringLiteral("NOVÁK")));
}

TEST_F(ClassBookTest, TheProtocolTextHoldsOnlyIntegers)
{
    const QString sql = ClassBookProtocolSQL(cProtocolSQL, *Book().GetSelectedProtocol());
    // The four key values appear as bare numbers without quotes, in the order ZO, DIVIZE, EVCISLO,
    // PROTOKOL.
    EXPECT_TRUE(sql.endsWith(QStringLiteral("where APP.ZO = 1 and APP.DIVIZE = 0 and APP.EVCISLO = 7 and APP.PROTOKOL = 3")))
        << sql.toStdString();
    EXPECT_TRUE(sql.startsWith(QStringLiteral("select APP.*,0 as TYPSYSTEMU")));
}

TEST_F(ClassBookTest, AStatementThatIsNotASelectIsRefusedAndChangesNothing)
{
    const QString error = Run([&] {
        PrintClassBook(Book(), ClassBookProtocolSQL(cProtocolSQL, *Book().GetSelectedProtocol()),
                       QStringLiteral("delete from APERIODY"), true);
    });
    EXPECT_FALSE(error.isEmpty());
    // Both exams inserted by SetUp must still be there, which shows the delete did not run before
    // it was refused.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APERIODY")).toInt(), 2);
}
