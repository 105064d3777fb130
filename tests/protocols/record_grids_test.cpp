// The ČSN 05 0705 layer of the exam windows: the welder's basic exams and
// trainings with their validity from his last safety re-training, the
// validity colours, a hidden level never queried, records deleted at once
// in the welder's transaction; and the list of participants printed from
// the exam grid (its PDF text through pdftotext).
#include "core/UDMPrintReportGrid.h"
#include "core/UMReportScriptFunctions.h"
#include "exam_window_fixture.h"
#include "platform/report/ReportExport.h"

#include <QAction>
#include <QLineEdit>
#include "platform/db/DataSetModel.h"
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Drives the exam window with one welder who has one basic exam and one training. The usual path
// is to set the data, call OpenWindow, then LoadNovak, which fills the two D705 datasets; the
// tests then read these, the enabled state of the actions, and the database itself. Data changed
// by SQL after a load shows only after the next LoadNovak. The last test follows the exam grid
// instead, through the report module into a PDF and back to text.
class RecordGridsTest : public ExamWindowTest
{
protected:
    void SetUp() override
    {
        ExamWindowTest::SetUp();
        AddProtocol(1, QDate(2024, 2, 1));
        // The final 11 is the IDSVARECE that the two inserts below, SetSafetyDate and the search
        // text "ID 11" refer to.
        Welder = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
        Exec(QStringLiteral("insert into D705 (ID, IDSVARECE, ZKOUSKA) values (1, 11, 'ZK 111 1.1')"));
        Exec(QStringLiteral("insert into D705ZASKOLENI (ID, IDSVARECE, ZKOUSKA) values (1, 11, 'ZP 111-1 W01')"));
    }

    // Sets all five safety dates to one value, so the expected validity does not depend on which
    // of them a designation uses. A null variant clears them.
    void SetSafetyDate(const QVariant &ADate)
    {
        Exec(QStringLiteral("update OSOBNI set BEZP610 = :D, BEZP630 = :D, BEZP650 = :D, BEZPPLASTY = :D, "
                            "BEZPOSTATNI = :D where IDSVARECE = 11"),
             {{QStringLiteral("D"), ADate}});
    }

    // The ASSERT leaves only this helper, not the calling test, which runs on after a failed load.
    void LoadNovak()
    {
        Window->cxmeRC->setText(QStringLiteral("ID 11"));
        ASSERT_TRUE(Window->LoadWelder());
    }

    // What AddWelder returned, kept for AddExam.
    qint64 Welder = 0;
};

TEST_F(RecordGridsTest, TheValidityFollowsTheLastSafetyReTraining)
{
    OpenWindow();
    const QDate today = QDate::currentDate();
    // Counted back from the wanted end: on 2024-06-01 this is 2022-07-01, and 24 months later is
    // 2024-07-01, 30 days ahead. addMonths shortens a day the target month lacks, so the cases
    // repeat addMonths(24) on this date instead of expecting today plus 30 days.
    const QDate soon = today.addDays(30).addMonths(-24);
    const QDate ended = today.addDays(-1).addMonths(-24);
    // A validity with 30 days left has the same style as a missing one. Only a past end is an
    // error, and 24 months ahead has no style at all.
    const struct
    {
        const char *Name;
        QVariant Safety;
        QVariant Validity;
        TMGridStyle Style;
    } cases[] = {
        {"no date", QVariant(), QVariant(), TMGridStyle::DontKnow},
        {"a placeholder, not a date", QDate(1900, 1, 10), QVariant(), TMGridStyle::DontKnow},
        {"30 days left", soon, soon.addMonths(24), TMGridStyle::DontKnow},
        {"ended yesterday", ended, ended.addMonths(24), TMGridStyle::Error},
        {"long valid", today, today.addMonths(24), TMGridStyle::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        SetSafetyDate(c.Safety);
        LoadNovak();
        // The basic exam and the training have different designations but must come to the same
        // validity.
        for (db::DataSet *records : {Window->pFIBDataSetD705Zakladni, Window->pFIBDataSetD705Zaskoleni}) {
            ASSERT_TRUE(records->Active());
            ASSERT_EQ(records->RecordCount(), 1);
            const QVariant validity = records->Value(QStringLiteral("PLATNOST"));
            EXPECT_EQ(validity.isNull(), c.Validity.isNull());
            if (!c.Validity.isNull()) {
                EXPECT_EQ(validity.toDate(), c.Validity.toDate());
            }
            EXPECT_EQ(D705ValidityStyle(validity, QDateTime::currentDateTime()), c.Style);
        }
    }
    // A designation that cannot be read gives no validity and no error.
    EXPECT_TRUE(BaseExamValidity(QStringLiteral("nesmysl"), *Window->pFIBDataSetOsobni).isNull());
}

TEST_F(RecordGridsTest, AHiddenLevelIsNeverQueried)
{
    // The welder does have a row in D705, so the closed dataset and empty SQL come from the hidden
    // level, not from a lack of data.
    OpenWindow(false);
    LoadNovak();
    EXPECT_TRUE(Window->pFIBDataSetD705Zakladni->SelectSQL().isEmpty());
    EXPECT_FALSE(Window->pFIBDataSetD705Zakladni->Active());
    EXPECT_TRUE(Window->pFIBDataSetD705Zaskoleni->Active());
    EXPECT_FALSE(Window->ActionNewD705Zakladni->isEnabled());
    EXPECT_TRUE(Window->ActionNewD705Zaskoleni->isEnabled());
}

TEST_F(RecordGridsTest, RecordsFollowTheWelderBoxAndAreDeletedAtOnce)
{
    OpenWindow();
    EXPECT_FALSE(Window->ActionNewD705Zakladni->isEnabled()) << "no welder loaded";
    EXPECT_FALSE(Window->ActionNewD705Zaskoleni->isEnabled());
    LoadNovak();
    EXPECT_TRUE(Window->ActionNewD705Zakladni->isEnabled());
    EXPECT_TRUE(Window->ActionDeleteD705Zakladni->isEnabled());

    // The general question, declined: the row stays.
    Questions.Answers = {MEMsgResult::idNo};
    Window->ActionDeleteD705Zakladni->trigger();
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Opravdu chcete odstranit záznam?"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from D705")).toInt(), 1);
    // Confirmed: committed, seen by another attachment.
    Questions.Answers = {MEMsgResult::idYes};
    Window->ActionDeleteD705Zakladni->trigger();
    auto other = Db->OpenAnother();
    EXPECT_EQ(db::Statement::QueryValue(*other, nullptr, QStringLiteral("select count(*) from D705")).toInt(), 0);
    // The welder is still loaded; the action goes off because no record is left to delete.
    EXPECT_FALSE(Window->ActionDeleteD705Zakladni->isEnabled());

    // A new record whose dialog is left: nothing is added.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("TFormEditRecordBase"))
                w->close();
    });
    Window->ActionNewD705Zaskoleni->trigger();
    // The one row is the training from SetUp. The dataset must have left Insert too, or a later
    // post could still store the abandoned record.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from D705ZASKOLENI")).toInt(), 1);
    EXPECT_NE(Window->pFIBDataSetD705Zaskoleni->State(), db::DataSetState::Insert);

    Window->ClearWelder();
    EXPECT_FALSE(Window->pFIBDataSetD705Zakladni->Active());
    EXPECT_FALSE(Window->pFIBDataSetD705Zaskoleni->Active());
}

TEST_F(RecordGridsTest, TheListOfParticipantsPrintsTheExamGrid)
{
    TFunctions::Register();
    // Both exams are added before the window opens, so its first read finds them.
    AddExam(1, Welder);
    AddExam(1, AddWelder(QStringLiteral("8555120002"), QLatin1Char('6'), QStringLiteral("NOVÁKOVÁ")));
    OpenWindow();
    ASSERT_EQ(Window->DataSourceZkousky->rowCount(), 2);

    report::PreparedPages pages;
    TDMPrintReportGrid module(*DM, nullptr, false);
    // The callback takes the place of the preview window and copies the pages into a variable
    // declared before the module, so they outlast it.
    module.OnShowPreview = [&pages](const report::PreparedPages &APages, const QString &) { pages = APages; };
    module.LoadReportFromFile(QStringLiteral(WENDLOR_RESOURCES_DIR "/Reports/EV$SEZNAM_UCASTNIKU_KURZU.fr3"));
    module.InitReport2(*Window->tvWelder);
    module.Execute(true, nullptr, MakeReportParams({QStringLiteral("Datum_zkousky")}, {QDate(2024, 2, 1)}));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("seznam.pdf"));
    report::ExportToPdf(pages, pdf);
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also false when pdftotext cannot be started, so the test needs the tool on the path.
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Seznam účastníků kurzu"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Datum zkoušky: 01.02.2024"))) << text.toStdString();
    // One numbered line per participant, in the grid's order.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^\\s*1\\.\\s+NOVÁK Jan\\s*$"),
                                                 QRegularExpression::MultilineOption)))
        << text.toStdString();
    // The multiline option ties ^ and $ to single lines, so number and name must stand alone on
    // theirs. With the layout kept, swapped participants would fail both patterns.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^\\s*2\\.\\s+NOVÁKOVÁ Jan\\s*$"),
                                                 QRegularExpression::MultilineOption)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Počet účastníků: 2"))) << text.toStdString();
}

} // namespace
