/*
 * Tests the validation window and the shutdown window against real embedded databases, one
 * healthy, one deliberately damaged and several shut down. The fixture creates a fresh database
 * for each test, collects the errors that the windows' handlers report in FErrors, and brings the
 * database online again afterwards. Whether a shutdown took effect is judged from outside, by
 * trying to attach as an ordinary user, and not only by what the presenter says. Most tests first
 * close the fixture's own connection through ClosedAttachment, because validation and shutdown are
 * run on a database nobody else holds open.
 */
#include "DbAdminTestApp.h"

#include "core/base/UMEQuestions.h"
#include "dbadmin/UMFBDBCheckValidityDB.h"
#include "dbadmin/UMFBDBShutdownDialog.h"
#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

using testsupport::TempDatabase;

namespace {

// One log line of the validation window and whether it is red.
struct TLogLine
{
    QString Text;
    bool Red;
};

// Takes each text block of the document as one line and looks through its fragments, the runs of
// equally formatted text. One red fragment makes the whole line red. A QTextDocument has at least
// one block, so even an empty log gives one line with empty text.
QList<TLogLine> LogLines(const QTextEdit *ALog)
{
    QList<TLogLine> lines;
    for (QTextBlock block = ALog->document()->begin(); block.isValid(); block = block.next()) {
        bool red = false;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            red = red || it.fragment().charFormat().foreground().color() == QColor(Qt::red);
        lines.append({block.text(), red});
    }
    return lines;
}

// Keeps the order of the log, so a failed test can print the red lines as the user would have seen
// them.
QStringList RedLines(const QTextEdit *ALog)
{
    QStringList red;
    for (const TLogLine &line : LogLines(ALog))
        if (line.Red)
            red << line.Text;
    return red;
}

// Records the errors that the windows' handlers report, and answers every
// question with its cautious button.
class ValidityShutdownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DbAdminTestApp();
        // The handler captures the fixture, so it must be removed before the fixture goes. The
        // program's own Exception carries its text as a QString; other exceptions offer only
        // what(), which is read in the local encoding.
        SetMDBExceptionHandler([this](const std::exception &AError) {
            const auto *own = dynamic_cast<const Exception *>(&AError);
            FErrors << (own ? own->Message() : QString::fromLocal8Bit(AError.what()));
        });
        FDatabase = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
    }
    void TearDown() override
    {
        SetMDBExceptionHandler({});
        // A failed test must not leave the file shut down for the clean-up.
        if (FDatabase) {
            // The fixture's connection goes first, together with whatever transactions a failed
            // test left open, so that it cannot stand in the way of the change of state.
            FDatabase->Db().Detach(db::Attachment::OpenTransactions::RollBack);
            try {
                // Only given the login and never attached here: the maintenance object works from
                // the parameters, which matters when the database refuses connections. The
                // parameters come from the fixture, so a test that redirected its own attachment
                // does not mislead the clean-up.
                db::Attachment probe;
                probe.SetParams(FDatabase->Params());
                // After most tests the database is online already, and any error from this call is
                // swallowed so that the clean-up goes on.
                TFBDBMaintenance(probe).BringDatabaseOnline();
            } catch (const std::exception &) {
            }
        }
    }

    // The login of an ordinary user, whom every shutdown mode refuses.
    db::ConnectParams OrdinaryUser() const
    {
        // Only the user name differs from the administrator's login, so a refusal can be put down
        // to who is attaching and not to another path or setting.
        db::ConnectParams params = FDatabase->Params();
        params.User = QStringLiteral("OBYCEJNY");
        return params;
    }
    bool OrdinaryUserCanAttach() const
    {
        // Finds out by really attaching. The connection is closed at once, so that the probe does
        // not itself become an open connection that a later shutdown has to deal with.
        try {
            db::Attachment attachment(OrdinaryUser());
            attachment.Detach();
            return true;
        } catch (const db::EFbError &) {
            // Only a database error counts as a refusal; any other exception passes through and
            // fails the test.
            return false;
        }
    }
    // An attachment that holds the database's login but is not attached.
    std::unique_ptr<db::Attachment> ClosedAttachment(const QString &APath = QString())
    {
        // The fixture's connection is closed as well, otherwise it would still hold the database
        // that the returned attachment is meant to have to itself. The caller owns the result and
        // must keep it alive as long as the window or presenter that uses it.
        FDatabase->Db().Detach();
        auto attachment = std::make_unique<db::Attachment>();
        db::ConnectParams params = FDatabase->Params();
        if (!APath.isEmpty())
            params.Database = APath;
        attachment->SetParams(params);
        return attachment;
    }

    std::unique_ptr<TempDatabase> FDatabase;
    QStringList FErrors;
};

// ---- validation -------------------------------------------------------------

TEST(ValidityOptions, BoxesGiveTheOptionSetAndTheServicesRepairFlags)
{
    // The option set's value (validate 64, mend 16, full 128,
    // ignore-checksum 4, kill-shadows 8) and what the server is sent.
    struct TCase
    {
        // The first row adds up as 64 for validate, 128 for full and 8 for kill-shadows, which is
        // 200. Validate has no box of its own: it is included whenever mend is not chosen, even
        // with all boxes empty.
        bool IgnoreChecksum, KillShadows, ValidateFull, MendDB;
        uint64_t Options;
        unsigned Flags;
    } cases[] = {
        // the window's initial boxes
        {false, true, true, false, 200, isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_kill_shadows},
        // mend: the window clears the other boxes
        {false, false, false, true, 16, isc_spb_rpr_mend_db},
        {false, false, false, false, 64, isc_spb_rpr_validate_db},
        {true, false, true, false, 64 + 128 + 4, isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_ignore_checksum},
        {true, true, false, false, 64 + 8 + 4,
         isc_spb_rpr_validate_db | isc_spb_rpr_kill_shadows | isc_spb_rpr_ignore_checksum},
        {false, false, true, true, 16 + 128, isc_spb_rpr_mend_db | isc_spb_rpr_full},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.IgnoreChecksum << c.KillShadows << c.ValidateFull << c.MendDB);
        // In the last row mend and full come together, a pair the window does not allow. It shows
        // that mend takes the place of validate instead of joining it: 16 + 128 = 144, without the
        // 64.
        const TFIBValidateOptions options = ValidityOptions(c.IgnoreChecksum, c.KillShadows, c.ValidateFull, c.MendDB);
        EXPECT_EQ(options.Bits(), c.Options);
        EXPECT_EQ(ServiceRepairFlags(options), c.Flags);
    }
}

TEST_F(ValidityShutdownTest, MendBoxClearsAndLocksTheOtherBoxes)
{
    TFormFBDBCheckValidityDB form;
    EXPECT_EQ(form.Options().Bits(), 200u);
    const QList<QCheckBox *> others = {form.cbIgnoreChecksum, form.cbKillShadows, form.cbValidateFull};

    // A real mouse click, so that the handler behind the box runs and not only its checked state
    // changes.
    QTest::mouseClick(form.cbMendDB, Qt::LeftButton);
    EXPECT_EQ(form.Options().Bits(), 16u);
    for (QCheckBox *box : others) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    }

    // Unticking mend unlocks the other boxes but does not bring their old ticks back. Ticking full
    // afterwards therefore gives 64 + 128 = 192 and not the initial 200, because kill-shadows
    // stays off.
    QTest::mouseClick(form.cbMendDB, Qt::LeftButton);
    for (QCheckBox *box : others)
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    QTest::mouseClick(form.cbValidateFull, Qt::LeftButton);
    EXPECT_EQ(form.Options().Bits(), 64u + 128u);
}

TEST_F(ValidityShutdownTest, LogShowsMessagesAndErrorsInRedEachWithABlank)
{
    TFormFBDBCheckValidityDB form;
    // A true result lets the running job continue, and each kind of report has to give it as long
    // as nobody has aborted.
    EXPECT_TRUE(form.ShowProgress(pkMsg, 0, QStringLiteral("Zpráva")));
    EXPECT_TRUE(form.ShowProgress(pkProgress, 50, QStringLiteral("jen ukazatel")));
    EXPECT_TRUE(form.ShowProgress(pkMsgProgress, 10, QStringLiteral("Průběh")));
    EXPECT_TRUE(form.ShowProgress(pkError, 0, QStringLiteral("Chyba stránky")));
    EXPECT_TRUE(form.ShowProgress(pkDone, 0, QStringLiteral("konec")));
    const QList<TLogLine> lines = LogLines(form.cxreLog);
    // Five reports leave three lines: pure progress and the final done report write nothing to the
    // log, while a message that also carries progress does.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].Text, QStringLiteral("Zpráva "));
    EXPECT_FALSE(lines[0].Red);
    EXPECT_EQ(lines[1].Text, QStringLiteral("Průběh "));
    EXPECT_FALSE(lines[1].Red);
    EXPECT_EQ(lines[2].Text, QStringLiteral("Chyba stránky "));
    EXPECT_TRUE(lines[2].Red);
    EXPECT_FALSE(form.IsAborted());
}

TEST_F(ValidityShutdownTest, HealthyDatabaseValidatesWithoutErrorLines)
{
    TFormFBDBCheckValidityDB form;
    form.SetDatabase(&FDatabase->Db());
    // Text from an earlier run. The first line expected below is the start message, so the window
    // must have emptied the log before writing to it.
    form.cxreLog->setPlainText(QStringLiteral("z minulé kontroly"));
    form.ActionValidity->trigger();
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
    EXPECT_TRUE(RedLines(form.cxreLog).isEmpty()) << RedLines(form.cxreLog).join('\n').toStdString();
    const QList<TLogLine> lines = LogLines(form.cxreLog);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().Text, QStringLiteral("Spouštím kontrolu integrity databáze "));
    // The success message has to be the last line, written after everything the server reported.
    EXPECT_EQ(lines.last().Text, QStringLiteral("Kontrola integrity databáze nezjistila chyby "));
    // Both actions have to be available again once the check has ended, so that it can be repeated
    // or the window closed.
    EXPECT_TRUE(form.ActionValidity->isEnabled());
    EXPECT_TRUE(form.ActionClose->isEnabled());
    EXPECT_FALSE(FDatabase->Db().IsConnected()); // the check needs the file to itself
}

TEST_F(ValidityShutdownTest, DamagedCopyReportsTheDamage)
{
    // Enough rows of poorly compressible text that the middle of the file
    // holds their data pages.
    db::Statement::ExecuteSql(FDatabase->Db(), nullptr,
                              QStringLiteral("create table RADKY (ID integer not null primary key, TEXT varchar(400))"));
    db::Statement::ExecuteSql(
        FDatabase->Db(), nullptr,
        QStringLiteral("execute block as declare i integer = 0; begin while (i < 20000) do begin "
                       "insert into RADKY values (:i, uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid()) || "
                       "uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid())); "
                       "i = i + 1; end end"));
    // Asked while still connected. The connection is then closed before copying, so that the copy
    // is made from a file nobody is writing to.
    const int pageSize = FDatabase->Db().PageSize();
    FDatabase->Db().Detach();
    const QString copy = FDatabase->Folder() + QStringLiteral("/poskozena.fdb");
    ASSERT_TRUE(QFile::copy(FDatabase->FilePath(), copy));
    {
        // The block closes the file at its end, so the garbage is on disk before the server opens
        // the copy.
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 pages = file.size() / pageSize;
        // With more than a hundred pages the middle one lies well behind the first pages of the
        // file, which the server needs in order to open the database at all.
        ASSERT_GT(pages, 100);
        // The page keeps its header (type and flags), so the check reaches
        // its contents, which become garbage.
        constexpr int headerSize = 16;
        // Exactly the rest of one page, so the damage does not spill into the next. With a page of
        // 8192 bytes this is 8176 bytes.
        QByteArray garbage(pageSize - headerSize, '\0');
        // The fixed seed gives the same garbage in every run.
        QRandomGenerator random(4601);
        for (char &byte : garbage)
            byte = static_cast<char>(random.bounded(256));
        // The division comes first and yields a whole page number, so the product is the start of
        // a page. With 1001 pages of 8192 bytes it is page 500 at 4096000, and writing starts at
        // 4096016, behind the header.
        ASSERT_TRUE(file.seek(pages / 2 * pageSize + headerSize));
        ASSERT_EQ(file.write(garbage), garbage.size());
    }

    auto damaged = ClosedAttachment(copy);
    TFormFBDBCheckValidityDB form;
    form.SetDatabase(damaged.get());
    form.ActionValidity->trigger();
    // Taken only from red lines, so findings written in the ordinary colour would not satisfy the
    // test.
    const QStringList red = RedLines(form.cxreLog);
    // The server's findings in red (which counts it lists depends on the
    // kind of page the random rows put in the middle of the file; every
    // finding ends in its summary), and the job's error reported once.
    EXPECT_TRUE(red.join('\n').contains(QStringLiteral("validation errors"))) << red.join('\n').toStdString();
    EXPECT_EQ(FErrors.size(), 1) << FErrors.join('\n').toStdString();
    // Looks at every line and not just the last, since the success message must not appear
    // anywhere beside reported damage.
    for (const TLogLine &line : LogLines(form.cxreLog))
        EXPECT_NE(line.Text, QStringLiteral("Kontrola integrity databáze nezjistila chyby "));
    EXPECT_TRUE(form.ActionValidity->isEnabled());
    EXPECT_TRUE(form.ActionClose->isEnabled());

    // The healthy original is untouched by the copy's check.
    auto original = ClosedAttachment();
    TFormFBDBCheckValidityDB check;
    check.SetDatabase(original.get());
    // The list still holds the error of the damaged copy, which would otherwise be counted against
    // the original.
    FErrors.clear();
    check.ActionValidity->trigger();
    EXPECT_TRUE(RedLines(check.cxreLog).isEmpty());
    EXPECT_TRUE(FErrors.isEmpty());
}

// ---- shutdown ---------------------------------------------------------------

class ShutdownModes : public ValidityShutdownTest, public ::testing::WithParamInterface<int>
{
};

// Takes one shutdown mode through the whole circle: online, shut down, online again. The ordinary
// user's attempt is made at each station, so the test would notice a mode that is reported but not
// in force.
TEST_P(ShutdownModes, ShutdownRefusesNewAttachmentsUntilOnline)
{
    const int mode = GetParam();
    auto database = ClosedAttachment();
    TFBDBShutdownPresenter presenter(*database);
    // The presenter learns the state of the database here; what it says about modes is read only
    // after this call.
    presenter.RefreshShutdownState();
    ASSERT_EQ(presenter.CurrentShutdownMode(), fbsmOnline);
    ASSERT_TRUE(OrdinaryUserCanAttach());

    // True comes back for the full mode only. It is also the mode after which the window closes
    // itself, while after a multi-user shutdown it stays open.
    EXPECT_EQ(presenter.Shutdown(mode, 0, fbskForced), mode == fbsmFull);
    // Reads the state again, so the comparison below rests on the database and not on what
    // Shutdown remembered.
    presenter.RefreshShutdownState();
    EXPECT_EQ(presenter.CurrentShutdownMode(), mode);
    EXPECT_FALSE(database->IsConnected());
    EXPECT_FALSE(OrdinaryUserCanAttach());
    EXPECT_TRUE(presenter.CanOnline());
    // Online is not a target for a shutdown; the way back leads through Online() alone.
    EXPECT_FALSE(presenter.CanShutdown(fbsmOnline));

    presenter.Online();
    // No refresh in between: Online has to bring the presenter's own state up to date.
    EXPECT_EQ(presenter.CurrentShutdownMode(), fbsmOnline);
    EXPECT_TRUE(OrdinaryUserCanAttach());
    // The attachment was closed at the start, so neither operation may leave it connected.
    EXPECT_FALSE(database->IsConnected());
}

// Runs the test once for each mode, each time with a new fixture and so a new database.
INSTANTIATE_TEST_SUITE_P(Modes, ShutdownModes, ::testing::Values(int(fbsmMulti), int(fbsmSingle), int(fbsmFull)));

TEST_F(ValidityShutdownTest, OnlineOverAnOpenConnectionReallyBringsTheDatabaseOnline)
{
    // A multi-user shutdown still lets the administrator attach; bringing
    // the database online from that connection must open it to everyone.
    TFBDBMaintenance maintenance(FDatabase->Db());
    maintenance.SetShutdownMode(fbsmMulti, fbskForced, 0, nullptr);
    // Attached anew after the shutdown, so that an open administrator connection certainly exists
    // when Online is called.
    FDatabase->Db().Attach(FDatabase->Params());
    ASSERT_EQ(maintenance.GetShutdownMode(), fbsmMulti);
    // Establishes the starting point: without a refusal here, the success at the end would prove
    // nothing.
    ASSERT_FALSE(OrdinaryUserCanAttach());

    TFBDBShutdownPresenter presenter(FDatabase->Db());
    presenter.RefreshShutdownState();
    EXPECT_EQ(presenter.CurrentShutdownMode(), fbsmMulti);
    // The presenter works on the fixture's open connection, unlike in the other shutdown tests,
    // which hand it a closed one.
    presenter.Online();
    EXPECT_EQ(presenter.CurrentShutdownMode(), fbsmOnline);
    EXPECT_TRUE(OrdinaryUserCanAttach());
}

TEST_F(ValidityShutdownTest, WindowOnAnOnlineDatabaseOffersTheShutdownModes)
{
    auto database = ClosedAttachment();
    TFormFBDBShutdownDialog form(*database);
    form.RefreshShutdownState();
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    // The highlighted background marks the state the database is in, while the checked button is
    // the state proposed next. Here online is highlighted and the single-user shutdown is checked.
    EXPECT_EQ(form.cxrbOnline->palette().color(QPalette::Window), highlight);
    EXPECT_NE(form.cxrbSingleUserShutdown->palette().color(QPalette::Window), highlight);
    // The current state cannot be chosen again, so its button is disabled and only the three
    // shutdown modes can be picked.
    EXPECT_FALSE(form.cxrbOnline->isEnabled());
    for (QRadioButton *mode : {form.cxrbMultiUserShutdown, form.cxrbSingleUserShutdown, form.cxrbFullShutdown})
        EXPECT_TRUE(mode->isEnabled()) << mode->objectName().toStdString();
    EXPECT_TRUE(form.cxrbSingleUserShutdown->isChecked());
    EXPECT_EQ(form.SelectedMode(), int(fbsmSingle));
    EXPECT_TRUE(form.ActionShutdown->isEnabled());
    EXPECT_FALSE(form.ActionOnline->isEnabled());
    EXPECT_TRUE(form.cxgbShutdownOptions->isEnabled());
    // The initial waiting time and its upper limit; the tests that really shut down set it to 0.
    EXPECT_EQ(form.cxseWait->value(), 60);
    EXPECT_EQ(form.cxseWait->maximum(), 1000);

    // The kind buttons give the services API's kinds.
    const std::pair<QRadioButton *, int> kinds[] = {
        {form.cxrbNoAttachment, fbskAttachments}, {form.cxrbNoTransaction, fbskTransactions}, {form.cxrbForced, fbskForced}};
    EXPECT_TRUE(form.cxrbNoAttachment->isChecked());
    // The buttons exclude one another, so checking the next one is enough to change the kind that
    // SelectedKind returns.
    for (const auto &[button, kind] : kinds) {
        button->setChecked(true);
        EXPECT_EQ(form.SelectedKind(), kind) << button->objectName().toStdString();
    }
}

TEST_F(ValidityShutdownTest, WindowFullShutdownClosesAndReopensOnOnlineOnly)
{
    auto database = ClosedAttachment();
    {
        // This window lives only inside the block. The one below starts without any memory of the
        // shutdown and has to find the state in the database.
        TFormFBDBShutdownDialog form(*database);
        form.RefreshShutdownState();
        form.show();
        QTest::mouseClick(form.cxrbFullShutdown, Qt::LeftButton);
        // Forced with a waiting time of 0, so that the shutdown happens at once and the test does
        // not wait.
        form.cxrbForced->setChecked(true);
        form.cxseWait->setValue(0);
        QTest::mouseClick(form.btnShutdown, Qt::LeftButton);
        EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
        // After a full shutdown the window closes by itself; the error list is checked first, so
        // that a failure is not mistaken for this.
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_FALSE(OrdinaryUserCanAttach());

    TFormFBDBShutdownDialog form(*database);
    form.RefreshShutdownState();
    EXPECT_EQ(form.Presenter().CurrentShutdownMode(), int(fbsmFull));
    EXPECT_EQ(form.cxrbFullShutdown->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Highlight));
    // From a shut-down state the window offers one way only: online is checked and enabled, the
    // other modes and the shutdown options are locked.
    EXPECT_TRUE(form.cxrbOnline->isChecked());
    EXPECT_TRUE(form.cxrbOnline->isEnabled());
    for (QRadioButton *mode : {form.cxrbMultiUserShutdown, form.cxrbSingleUserShutdown, form.cxrbFullShutdown})
        EXPECT_FALSE(mode->isEnabled()) << mode->objectName().toStdString();
    EXPECT_FALSE(form.ActionShutdown->isEnabled());
    EXPECT_TRUE(form.ActionOnline->isEnabled());
    EXPECT_FALSE(form.cxgbShutdownOptions->isEnabled());

    form.show();
    QTest::mouseClick(form.btnOnline, Qt::LeftButton);
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
    EXPECT_EQ(form.Presenter().CurrentShutdownMode(), int(fbsmOnline));
    // Unlike a full shutdown, going online leaves the window open. It returns to the proposal for
    // an online database, with the single-user shutdown checked.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.cxrbSingleUserShutdown->isChecked());
    EXPECT_TRUE(form.ActionShutdown->isEnabled());
    EXPECT_FALSE(form.ActionOnline->isEnabled());
    EXPECT_TRUE(OrdinaryUserCanAttach());
}

TEST_F(ValidityShutdownTest, WindowMultiUserShutdownStaysOpenAndAFailureKeepsTheState)
{
    auto database = ClosedAttachment();
    TFormFBDBShutdownDialog form(*database);
    form.RefreshShutdownState();
    form.show();
    // Choosing the mode by a click replaces the single-user proposal before the shutdown button is
    // pressed.
    QTest::mouseClick(form.cxrbMultiUserShutdown, Qt::LeftButton);
    form.cxrbForced->setChecked(true);
    form.cxseWait->setValue(0);
    QTest::mouseClick(form.btnShutdown, Qt::LeftButton);
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Presenter().CurrentShutdownMode(), int(fbsmMulti));
    // The window has moved on to the next step by itself, with no refresh from the test: online is
    // now the proposal.
    EXPECT_TRUE(form.cxrbOnline->isChecked());
    EXPECT_TRUE(form.ActionOnline->isEnabled());

    // The file gone: the error reaches the handler, the window keeps its state.
    database->SetParams([&] {
        db::ConnectParams params = database->Params();
        // Only the path changes. The window was built on this attachment, so its next operation
        // uses the new path and fails, while the real database remains in multi-user shutdown
        // until TearDown brings it online.
        params.Database = FDatabase->Folder() + QStringLiteral("/neni.fdb");
        return params;
    }());
    QTest::mouseClick(form.btnOnline, Qt::LeftButton);
    // Exactly one report: the error must neither be lost nor be shown twice on its way to the
    // handler.
    EXPECT_EQ(FErrors.size(), 1);
    EXPECT_TRUE(form.isVisible());
    // The failed attempt must not count as done. The mode stays multi-user and the online action
    // stays enabled, so the user can try again.
    EXPECT_EQ(form.Presenter().CurrentShutdownMode(), int(fbsmMulti));
    EXPECT_TRUE(form.ActionOnline->isEnabled());
}

} // namespace
