/*
 * Runs the maintenance class against a temporary embedded database: shutdown modes, blob transfers
 * with and without compression, and a new login, together with the free space and progress
 * helpers. Each MaintenanceTest gets a database without schema and a started transaction; each
 * ReloginTest gets the full schema with one user in it. Progress goes to TRecordingSink, which
 * keeps the reports for comparison and can ask for a stop, and the transfers answer a stop with an
 * exception. Login answers are queued on a timer before the blocking call, as the dialog runs its
 * own event loop.
 */
#include "dbadmin/UMFBDBMaintenance.h"

#include "dbadmin/UMDBCompressor.h"
#include "dbadmin/UMDBHash.h"
#include "dbadmin/UMFBDBLoginCheck.h"
#include "dbadmin/UMIBDACDBLoginDlg.h"
#include "platform/db/Blob.h"
#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "tests/dbadmin/DbAdminTestApp.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>

using testsupport::TempDatabase;

namespace {

// The blob transfers and CheckShowProgress are both expected to raise with this same text.
const QString Canceled = QStringLiteral("Stornováno uživatelem");

struct TReport
{
    TMDBProgressKind Kind;
    // Held as int because the sink converts the reported QVariant with toInt.
    int Data;
    QString Msg;
    bool operator==(const TReport &o) const { return Kind == o.Kind && Data == o.Data && Msg == o.Msg; }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a report in a failure
// message, so it must stay in the namespace of TReport.
void PrintTo(const TReport &AReport, std::ostream *AOut)
{
    *AOut << int(AReport.Kind) << ' ' << AReport.Data << " \"" << AReport.Msg.toStdString() << '"';
}

// Records every report; answers "stop" from the report number StopAt on.
class TRecordingSink : public IMDBProgress
{
public:
    QList<TReport> Reports;
    // A negative value never stops. Reports are counted from 0, so 1 lets the first one pass and
    // stops at the second.
    int StopAt = -1;
    bool Aborted = false;

    bool IsAborted() override { return Aborted; }
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override
    {
        Reports.append({AKind, AData.toInt(), AMsg});
        // The report is already in the list here. With StopAt 1 the first call compares 1 > 1 and
        // goes on, the second compares 2 > 1 and stops. Aborted is never set back here, so later
        // reports are still recorded but answered with false.
        if (StopAt >= 0 && Reports.size() > StopAt)
            Aborted = true;
        return !Aborted;
    }
};

QByteArray Pattern(int ASize)
{
    // i * 7 alone would repeat every 256 bytes; adding i / 251 shifts the sequence, so misplaced
    // or swapped pieces show up. Byte 0 is 0, for example, while byte 256 is (1792 + 1) & 0xff =
    // 1.
    QByteArray data(ASize, '\0');
    for (int i = 0; i < ASize; ++i)
        data[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return data;
}

// The segment lengths of a stored blob.
QList<int> SegmentSizes(db::Attachment &ADb, db::Transaction &ATransaction, const ISC_QUAD &AId)
{
    db::Blob blob(ADb, ATransaction);
    blob.Open(AId);
    QList<int> sizes;
    // The buffer takes the longest segment there can be, so one read returns one whole segment.
    // With a smaller buffer a long segment would come in parts and the sizes would be wrong.
    QByteArray buffer(db::Blob::MaxSegment, '\0');
    for (;;) {
        int read = 0;
        if (blob.ReadSegment(buffer.data(), buffer.size(), read) == db::Blob::SegmentResult::End)
            break;
        sizes << read;
    }
    return sizes;
}

// Runs ATransfer and expects the cancel error of the helpers.
template <typename Fn>
void ExpectCanceled(Fn &&ATransfer)
{
    // An exception of another type is not caught here and fails the calling test.
    try {
        ATransfer();
        FAIL() << "no error";
    } catch (const EMFIBPlusClassHelperError &e) {
        EXPECT_EQ(e.Message(), Canceled);
    }
}

class MaintenanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Database = TempDatabase::CreateEmbedded(TempDatabase::Schema::None);
        Transaction = std::make_unique<db::Transaction>(Database->Db());
        Transaction->Start();
    }
    void TearDown() override
    {
        // The transaction works on the database's attachment, so it has to go first.
        Transaction.reset();
        Database.reset();
    }

    std::unique_ptr<TempDatabase> Database;
    std::unique_ptr<db::Transaction> Transaction;
};

TEST(ShutdownModeNames, ByMode)
{
    // -1 and 4 lie just outside the known modes on either side.
    const QList<std::pair<int, QString>> cases = {{-1, "Unknown"},
                                                  {0, "Online"},
                                                  {1, "Multi-user shutdown"},
                                                  {2, "Single-User shutdown"},
                                                  {3, "Full shutdown"},
                                                  {4, "Unknown"}};
    for (const auto &[mode, name] : cases)
        EXPECT_EQ(GetShutdownModeName(mode), name) << mode;
}

TEST_F(MaintenanceTest, ShutdownToTheCurrentModeDoesNothing)
{
    // Changing the mode closes the connection, so the fixture's open transaction has to end first.
    // TearDown then resets an empty pointer, which does nothing.
    Transaction.reset();
    TFBDBMaintenance maintenance(Database->Db());
    TRecordingSink sink;
    // A new database is already online, so neither a message nor a disconnect may follow; a real
    // change of mode brings both.
    maintenance.SetShutdownMode(fbsmOnline, fbskForced, 0, &sink);
    EXPECT_TRUE(sink.Reports.isEmpty());
    EXPECT_TRUE(Database->Db().IsConnected());

    // Multi-user shutdown still lets the administrator in.
    maintenance.SetShutdownMode(fbsmMulti, fbskForced, 0, &sink);
    EXPECT_FALSE(Database->Db().IsConnected());
    // The shutdown closed the connection, and reading the mode needs it again.
    Database->Db().Attach(Database->Params());
    ASSERT_EQ(maintenance.GetShutdownMode(), fbsmMulti);
    // Drops the message of the real change above, so that the repeated call is judged alone.
    sink.Reports.clear();
    maintenance.SetShutdownMode(fbsmMulti, fbskForced, 0, &sink);
    EXPECT_TRUE(sink.Reports.isEmpty());
    EXPECT_TRUE(Database->Db().IsConnected());

    maintenance.SetShutdownMode(fbsmOnline, fbskForced, 0, &sink);
    EXPECT_EQ(maintenance.GetShutdownMode(), fbsmOnline);
}

// Adds an int parameter, the shutdown mode, to the fixture; the TEST_P body runs once for each
// value given at the instantiation.
class ShutdownTest : public MaintenanceTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ShutdownTest, ShutdownThenOnlineLetsAttachmentsInAgain)
{
    Transaction.reset();
    TFBDBMaintenance maintenance(Database->Db());
    TRecordingSink sink;
    maintenance.SetShutdownMode(GetParam(), fbskForced, 0, &sink);
    ASSERT_EQ(sink.Reports.size(), 1);
    EXPECT_EQ(sink.Reports[0],
              (TReport{pkMsg, 0, QStringLiteral("Převádím databázi do režimu %1").arg(GetShutdownModeName(GetParam()))}));
    EXPECT_FALSE(Database->Db().IsConnected());
    // Only the full shutdown is expected to refuse a second attachment; for single-user mode
    // nothing is claimed here.
    if (GetParam() == fbsmFull) {
        EXPECT_THROW(Database->OpenAnother(), db::EFbError);
    }

    // Called while the maintenance object's own connection is closed, so bringing the database
    // online must not depend on it.
    maintenance.BringDatabaseOnline();
    auto other = Database->OpenAnother();
    EXPECT_EQ(TFBDBMaintenance(*other).GetShutdownMode(), fbsmOnline);
}

// Multi-user mode is left out because the test above goes through it. The casts turn the mode
// constants into the int the fixture takes.
INSTANTIATE_TEST_SUITE_P(Modes, ShutdownTest, ::testing::Values(int(fbsmSingle), int(fbsmFull)));

TEST_F(MaintenanceTest, ReadSmallBlobReportsStartSegmentAndClose)
{
    const QByteArray data = Pattern(50);
    const ISC_QUAD id = db::Blob::WriteAll(Database->Db(), *Transaction, data);
    TFBDBMaintenance maintenance(Database->Db());
    TRecordingSink sink;
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // This leaves 29 bytes and the position at their end. Appending the blob would give 79 bytes
    // instead of the 50 expected below.
    stream.write("previous content that must go");
    EXPECT_EQ(maintenance.ReadBlobToStream(*Transaction, id, &stream, &sink, nullptr), 50);
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.data(), data);
    // The only segment of so small a blob is reported at 0%; the 100% comes with the closing
    // report.
    const QList<TReport> expected = {{pkProgress, 0, QStringLiteral("Zahajuji načítání BLOBu z databáze")},
                                     {pkProgress, 0, QStringLiteral("Načítám data, 0% hotovo")},
                                     {pkProgress, 100, QStringLiteral("Načítám data, 100% hotovo")}};
    EXPECT_EQ(sink.Reports, expected);
}

TEST_F(MaintenanceTest, EmptyBlobsReadAndWriteNothing)
{
    TFBDBMaintenance maintenance(Database->Db());
    QBuffer empty;
    empty.open(QIODevice::ReadWrite);
    ISC_QUAD id{};
    // The arguments stand in a different order in the two transfers: writing takes the compressor,
    // the sink and then the stream, reading takes the stream, the sink and then the compressor.
    // The null sink and compressor are both allowed.
    EXPECT_EQ(maintenance.WriteStreamToBlob(id, *Transaction, nullptr, nullptr, &empty), 0);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Reads back through the identifier that the empty write has just filled in.
    EXPECT_EQ(maintenance.ReadBlobToStream(*Transaction, id, &stream, nullptr, nullptr), 0);
    EXPECT_TRUE(stream.data().isEmpty());
}

TEST_F(MaintenanceTest, WriteSplitsIntoSegmentsOfAtMost65535Bytes)
{
    const QByteArray data = Pattern(70000);
    QBuffer source;
    source.setData(data);
    source.open(QIODevice::ReadOnly);
    source.seek(1234); // written from its start all the same
    TFBDBMaintenance maintenance(Database->Db());
    TRecordingSink sink;
    ISC_QUAD id{};
    EXPECT_EQ(maintenance.WriteStreamToBlob(id, *Transaction, nullptr, &sink, &source), 70000);
    // 65535 + 4465 = 70000: the first segment is filled to the limit and the rest goes into the
    // second.
    EXPECT_EQ(SegmentSizes(Database->Db(), *Transaction, id), (QList<int>{65535, 4465}));
    EXPECT_EQ(db::Blob::ReadAll(Database->Db(), *Transaction, id), data);
    // 65535 of 70000 bytes is 93.6%, cut to 93. The second segment reaches 100, and closing
    // reports 100 once more, hence the doubled last entry.
    const QList<TReport> expected = {{pkProgress, 0, QStringLiteral("Zahajuji zápis do BLOBu")},
                                     {pkProgress, 93, QStringLiteral("Zapisuji data, 93% hotovo")},
                                     {pkProgress, 100, QStringLiteral("Zapisuji data, 100% hotovo")},
                                     {pkProgress, 100, QStringLiteral("Zapisuji data, 100% hotovo")}};
    EXPECT_EQ(sink.Reports, expected);
}

TEST_F(MaintenanceTest, SmallWriteReportsZeroPercentForItsOnlySegment)
{
    QBuffer source;
    source.setData(Pattern(50));
    source.open(QIODevice::ReadOnly);
    TFBDBMaintenance maintenance(Database->Db());
    TRecordingSink sink;
    ISC_QUAD id{};
    maintenance.WriteStreamToBlob(id, *Transaction, nullptr, &sink, &source);
    // The start, the one segment and the close.
    ASSERT_EQ(sink.Reports.size(), 3);
    EXPECT_EQ(sink.Reports[1], (TReport{pkProgress, 0, QStringLiteral("Zapisuji data, 0% hotovo")}));
}

TEST_F(MaintenanceTest, CompressedRoundTripGivesTheSameBytes)
{
    const QByteArray data = Pattern(200000);
    // The transfers get only a plain pointer; the compressor stays owned here and serves both
    // directions.
    std::unique_ptr<TMDBCompressor> compressor(TMDBCompressor::CreateCompressorForExt(QStringLiteral(".fxc"), false));
    QBuffer source;
    source.setData(data);
    source.open(QIODevice::ReadOnly);
    TFBDBMaintenance maintenance(Database->Db());
    ISC_QUAD id{};
    const qint64 written = maintenance.WriteStreamToBlob(id, *Transaction, compressor.get(), nullptr, &source);
    const QByteArray stored = db::Blob::ReadAll(Database->Db(), *Transaction, id);
    // The result counts the bytes stored in the blob, after compression, and not the 200000 read
    // from the source.
    EXPECT_EQ(written, stored.size());
    // Shows that the compressor was really used; without it a plain copy would pass the round trip
    // as well.
    EXPECT_NE(stored, data);

    QBuffer back;
    back.open(QIODevice::ReadWrite);
    // Reading counts stored bytes too, so it returns the same number as the write although 200000
    // bytes come out.
    EXPECT_EQ(maintenance.ReadBlobToStream(*Transaction, id, &back, nullptr, compressor.get()), written);
    EXPECT_EQ(back.pos(), 0);
    EXPECT_EQ(back.data(), data);
}

TEST_F(MaintenanceTest, CancelledWriteRaisesAndLeavesTheClosedPartialBlob)
{
    QBuffer source;
    source.setData(Pattern(200000));
    source.open(QIODevice::ReadOnly);
    TFBDBMaintenance maintenance(Database->Db());
    TRecordingSink sink;
    sink.StopAt = 1; // the start report goes on, the first segment's stops
    ISC_QUAD id{};
    ExpectCanceled([&] { maintenance.WriteStreamToBlob(id, *Transaction, nullptr, &sink, &source); });
    // Only a closed blob can be opened by its identifier.
    EXPECT_EQ(SegmentSizes(Database->Db(), *Transaction, id), QList<int>{65535});
    // The first segment is only 32% of 200000 bytes, so this 100% is the closing report, which is
    // made even after the stop.
    EXPECT_EQ(sink.Reports.last(), (TReport{pkProgress, 100, QStringLiteral("Zapisuji data, 100% hotovo")}));
}

TEST_F(MaintenanceTest, CancelledReadRaisesAndClosesTheBlob)
{
    const ISC_QUAD id = db::Blob::WriteAll(Database->Db(), *Transaction, Pattern(200000));
    TFBDBMaintenance maintenance(Database->Db());
    TRecordingSink sink;
    // The start report passes and the next one stops the reading.
    sink.StopAt = 1;
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    ExpectCanceled([&] { maintenance.ReadBlobToStream(*Transaction, id, &stream, &sink, nullptr); });
    // The segment that was being reported when the stop came must not be left in the stream.
    EXPECT_TRUE(stream.data().isEmpty());
    // An open blob would keep the transaction from committing.
    EXPECT_NO_THROW(Transaction->Commit());
}

TEST(CheckDiskFreeSpace, NothingRequiredNeverFails)
{
    QTemporaryDir dir;
    EXPECT_NO_THROW(CheckDiskFreeSpace(dir.path(), 0));
    // A folder still to be made is measured on the volume it would be on.
    EXPECT_NO_THROW(CheckDiskFreeSpace(dir.filePath(QStringLiteral("new/sub")), 0));
}

TEST(CheckDiskFreeSpace, TooLittleSpaceGivesTheAmountsInKB)
{
    QTemporaryDir dir;
    // 2^62 bytes are 2^52 kB, which is the 4503599627370496 in the expected message, and more than
    // a disk has free.
    const qint64 required = qint64(1) << 62;
    try {
        CheckDiskFreeSpace(dir.path(), required);
        FAIL() << "no error";
    } catch (const Exception &e) {
        const QChar nbsp(0x00A0);
        // The message groups digits with no-break spaces, so the plain spaces of the literal are
        // exchanged before comparing.
        const QString amount = QStringLiteral("4 503 599 627 370 496").replace(QLatin1Char(' '), nbsp);
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("K provedení operace je požadováno %1 kB místa, dostupných je pouze ").arg(amount)))
            << e.Message().toStdString();
        // The free amount is in kB too, not in bytes.
        const QString free = e.Message().section(QStringLiteral("pouze "), 1);
        // The Czech locale reads the grouped digits back into a number.
        const qint64 freeKB = QLocale(QLocale::Czech).toLongLong(free);
        const qint64 freeBytes = QStorageInfo(dir.path()).bytesAvailable();
        // Free space can change between the two measurements, so a difference of 1024 * 1024 kB,
        // which is 1 GB, is let through.
        EXPECT_NEAR(double(freeKB), freeBytes / 1024.0, 1024.0 * 1024.0) << free.toStdString();
    }
}

TEST(ProgressChecks, AnswersAndStopRequests)
{
    // Without a sink nobody can ask for a stop, so the answer is to go on even though raising is
    // requested.
    EXPECT_TRUE(CheckShowProgress(nullptr, pkMsg, 0, QStringLiteral("x"), true));
    TRecordingSink sink;
    EXPECT_TRUE(CheckShowProgressFmt(&sink, pkProgress, 5, QStringLiteral("%1 z %2"), {3, QStringLiteral("sedmi")}, true));
    EXPECT_EQ(sink.Reports.last(), (TReport{pkProgress, 5, QStringLiteral("3 z sedmi")}));

    sink.Aborted = true;
    // The last argument decides how a stop comes back: false returns it as the result, true raises
    // the cancel error.
    EXPECT_FALSE(CheckShowProgress(&sink, pkMsg, 0, QString(), false));
    try {
        CheckShowProgress(&sink, pkMsg, 0, QString(), true);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), Canceled);
    }
    // The argument is the answer of a progress call, so true means go on and false raises.
    EXPECT_NO_THROW(CheckNotAborted(true));
    EXPECT_THROW(CheckNotAborted(false), EMFIBPlusClassHelperError);
}

// The local version checks a new login against the users table.
class ReloginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DbAdminTestApp();
        Database = TempDatabase::CreateEmbedded(TempDatabase::Schema::Full);
        // The stored hash is made with the same hash object and field format that Security gets
        // below. If the two differed, even the right password would be refused.
        db::Statement::ExecuteSql(Database->Db(), nullptr,
                                  QStringLiteral("insert into USERS (USER_NAME, PASSWD) values ('ROVARODUD', :P)"),
                                  {{QStringLiteral("P"), Hash.SaveHashToField(Hash.HashString(QStringLiteral("tajné")), mehtBytes)}});
        // Security holds only a pointer, so Hash must outlive it; being declared earlier, it is
        // destroyed later.
        Security.HashStr = &Hash;
        Security.HashType = mehtBytes;
    }

    // Answers the next login dialog with APassword.
    static void AnswerLogin(const QString &APassword)
    {
        // Must be queued before ReloginAsUser, which blocks in the dialog; the timer fires in the
        // dialog's loop. The password is copied into the lambda because the caller's temporary is
        // gone by then.
        QTimer::singleShot(0, [APassword] {
            auto *dialog = qobject_cast<TFormDBLoginDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // The user to log in is given by the caller, so only the password can be typed.
            EXPECT_FALSE(dialog->cxmeUserName->isEnabled());
            dialog->cxtePassword->setText(APassword);
            dialog->accept();
        });
    }

    std::unique_ptr<TempDatabase> Database;
    TMDBDCPsha512HashStr Hash;
    TMDBEmbeddedServerSecurityOptions Security;
};

TEST_F(ReloginTest, RightPasswordSetsTheLogin)
{
    TFBDBMaintenance maintenance(Database->Db());
    AnswerLogin(QStringLiteral("tajné"));
    EXPECT_TRUE(maintenance.ReloginAsUser(QStringLiteral("ROVARODUD"), false, Security));
    EXPECT_EQ(maintenance.LoginParams().User, QStringLiteral("ROVARODUD"));
    EXPECT_EQ(maintenance.LoginParams().Password, QStringLiteral("tajné"));
    // Only the user and the password change; the new login still points to the same database.
    EXPECT_EQ(maintenance.LoginParams().Database, Database->Params().Database);
}

TEST_F(ReloginTest, CancelWithoutAPasswordIsAnAnswerNotAnError)
{
    TFBDBMaintenance maintenance(Database->Db());
    // The parameters are copied, changed and set back, so that no password is at hand when the
    // dialog is cancelled.
    db::ConnectParams cleared = maintenance.LoginParams();
    cleared.Password.clear();
    maintenance.SetLoginParams(cleared);
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TFormDBLoginDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->reject();
    });
    // A cancel comes back as false, while a wrong password raises.
    EXPECT_FALSE(maintenance.ReloginAsUser(QStringLiteral("ROVARODUD"), false, Security));
}

TEST_F(ReloginTest, WrongPasswordRaises)
{
    TFBDBMaintenance maintenance(Database->Db());
    AnswerLogin(QStringLiteral("jiné"));
    EXPECT_THROW(maintenance.ReloginAsUser(QStringLiteral("ROVARODUD"), true, Security), EMFBDBLoginError);
    // A refused login must leave the existing connection open.
    EXPECT_TRUE(Database->Db().IsConnected());
}

} // namespace
