// Backup, restore and restructure of the program's database through the
// main data module, on a real embedded database of the program's schema.
#include "core/UDM1Backup.h"
#include "dbadmin/UMIBDACDBLoginDlg.h"
#include "platform/db/Service.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The expected name is the folder, "SB", the ISO date, one dot and the extension. Dots around the
// extension passed in are dropped before that one dot is set, so "..fxc." ends as ".fxc" and "zip"
// gives the same name as ".zip".
TEST(DM1BackupNames, FileNameByDateAndExtension)
{
    const QDate date(2024, 3, 7);
    const std::pair<const char *, const char *> cases[] = {
        {".zip", "/zalohy/SB2024-03-07.zip"}, {"zip", "/zalohy/SB2024-03-07.zip"},
        {".7z", "/zalohy/SB2024-03-07.7z"},   {"..fxc.", "/zalohy/SB2024-03-07.fxc"},
    };
    for (const auto &[ext, expected] : cases) {
        EXPECT_EQ(TDM1Backup::BackupFileName(QStringLiteral("/zalohy"), date, QString::fromLatin1(ext)),
                  QString::fromLatin1(expected));
        // A folder that already ends with a slash must not get a second one.
        EXPECT_EQ(TDM1Backup::BackupFileName(QStringLiteral("/zalohy/"), date, QString::fromLatin1(ext)),
                  QString::fromLatin1(expected));
    }
    // The year is padded to four digits, 987 to 0987, so all parts of the name keep their width.
    EXPECT_EQ(TDM1Backup::BackupFileName(QStringLiteral("/z"), QDate(987, 12, 1), QStringLiteral(".7z")),
              QStringLiteral("/z/SB0987-12-01.7z"));
}

// The extension alone picks the compressor, in upper or lower case. The files named here are not
// created by the test.
TEST(DM1BackupNames, CompressorByExtension)
{
    EXPECT_EQ(TDM1Backup::CreateBackupCompressor(QStringLiteral("/z/SB2024-03-07.fbk"), QStringLiteral("p")), nullptr);
    EXPECT_EQ(TDM1Backup::CreateBackupCompressor(QStringLiteral("/z/SB2024-03-07.FBK"), QStringLiteral("p")), nullptr);
    const auto zip = TDM1Backup::CreateBackupCompressor(QStringLiteral("/z/SB2024-03-07.ZIP"), QStringLiteral("p"));
    ASSERT_NE(zip, nullptr);
    try {
        // Null is already the answer for a plain .fbk, which needs no compressor, so an unknown
        // extension has to throw to be told apart from it.
        TDM1Backup::CreateBackupCompressor(QStringLiteral("/z/SB2024-03-07.rar"), QStringLiteral("p"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Neregistrovaný kompresor pro soubor \"/z/SB2024-03-07.rar\""));
    }
}

// Replaces the folder choice, the file choice and the mail client of the backup by callbacks that
// record what they get. The login dialog stays the real one and is answered from a timer by
// AnswerLogin. Checks go through short attachments of their own, because the fixture's attachment
// is closed in SetUp.
class DM1BackupTest : public DM1Test
{
protected:
    void SetUp() override
    {
        // The login dialog is a real widget and AnswerLogin hangs its timer on qApp, so the
        // application has to exist first.
        EnsureWidgetApp();
        DM1Test::SetUp();
        ASSERT_TRUE(BackupDir.isValid());
        Registry->SetBackupFileExt(QStringLiteral(".zip"));
        Registry->SetBackupDir(BackupDir.path());
        TDM1Backup &backup = DM->Backup();
        // Hands out the prepared folders one by one. Once the list is used up the empty result
        // stands for Cancel, so a test without further folders ends the job instead of looping.
        backup.OnSelectDirectory = [this](const QString &ACaption, const QString &) {
            DirectoryCaptions << ACaption;
            return Folders.isEmpty() ? QString() : Folders.takeFirst();
        };
        backup.OnSelectBackupFile = [this](const QString &, const QString &AFilter) {
            Filters << AFilter;
            return RestoreFile;
        };
        // Each mail adds three strings to Mailed: address, subject and attached file.
        backup.OnSendMail = [this](const QString &AAddress, const QString &, const QString &ASubject,
                                   const QString &AFile) { Mailed << AAddress << ASubject << AFile; };
        // The fixture's own attachment would count as another user; the
        // database is made the owner's, as the installer makes it, by a
        // restore as the owner.
        Db->Db().Detach();
        const QString fbk = QDir(Db->Folder()).filePath(QStringLiteral("owner.fbk"));
        db::Service(db::ServiceParams{}).Backup(Db->FilePath(), fbk, false);
        db::ServiceParams owner;
        owner.User = TDM1::GetDBOwner();
        // Until the restore has run, the .fbk is the only copy of the data, so the database file
        // may go only after the backup has finished.
        QFile::remove(Db->FilePath());
        db::Service(owner).Restore(fbk, Db->FilePath(), false, 0, false);
        // A leftover would fail the restore test, which expects the database to be the only file
        // in its folder.
        QFile::remove(fbk);
    }

    // The attachment lives just for this one query. One left open would count as another user and
    // block a restore or a rebuild.
    QVariant Query(const QString &ASQL)
    {
        db::Attachment a(Db->Params());
        return db::Statement::QueryValue(a, nullptr, ASQL);
    }

    // Answers the next login dialog with APassword (the user is fixed) as
    // soon as it is on screen; the work before it may turn the event loop.
    static void AnswerLogin(const QString &APassword)
    {
        // A repeating timer looks every 10 ms for the login dialog. A single shot could fire
        // before the dialog is shown and would then be lost, and the test would hang in the modal
        // loop.
        auto *timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, [timer, APassword] {
            auto *dialog = qobject_cast<TFormDBLoginDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the click, so one call answers exactly one dialog. The timer is
            // deleted later because this code still runs inside its own signal.
            timer->stop();
            timer->deleteLater();
            dialog->cxtePassword->setText(APassword);
            dialog->btnOK->click();
        });
        timer->start(10);
    }

    // Takes the name from the tested function itself, so its users check where the file lands; the
    // spelling is covered by DM1BackupNames.
    QString Today(const QString &AExt) const
    {
        return TDM1Backup::BackupFileName(BackupDir.path(), QDate::currentDate(), AExt);
    }

    int Welders() { return Query(QStringLiteral("select count(*) from OSOBNI")).toInt(); }

    // Key and birth date follow from the rows already there: the first row gets -11 and
    // 1980-01-01, the second -22 and 1980-01-02, and a later call goes on from there without a
    // collision. Welders reads through another attachment, so each insert has to be committed
    // before the next one.
    void AddWelders(int ACount)
    {
        db::Attachment a(Db->Params());
        for (int i = 1; i <= ACount; ++i)
            db::Statement::ExecuteSql(a, nullptr,
                                      QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, PRIJMENI, JMENO) "
                                                     "values (:ID, :NAR, 'Dvořák', 'Antonín')"),
                                      {{QStringLiteral("ID"), -11 * (Welders() + 1)},
                                       {QStringLiteral("NAR"), QDate(1980, 1, 1).addDays(Welders())}});
    }

    QTemporaryDir BackupDir;
    QStringList Folders;
    QStringList DirectoryCaptions;
    QStringList Filters;
    QString RestoreFile;
    QStringList Mailed;
};

// An ordinary user needs the owner's password for the backup and is logged in again afterwards.
// Only one dialog is answered, so the way back must not ask for a password.
TEST_F(DM1BackupTest, BackupAsTheOwnerThenBackAsTheUser)
{
    AddWelders(3);
    Login();
    Folders = {BackupDir.path()};
    AnswerLogin(QStringLiteral("vlastnik"));
    DM->BackupDB(false);

    EXPECT_EQ(DirectoryCaptions, QStringList{QStringLiteral("Adresář pro zálohování")});
    EXPECT_TRUE(QFileInfo(Today(QStringLiteral("zip"))).size() > 0);
    EXPECT_TRUE(DM->IsConnected());
    EXPECT_EQ(DM->GetUserName(), QStringLiteral("NOVAK"));
    // The event is written after the work as the owner, and code 3 is also what the backup
    // reminder looks for.
    EXPECT_EQ(Query(QStringLiteral("select count(*) from UDALOSTI where KOD = 3 and POPIS = 'Zálohování databáze'")).toInt(), 1);
    EXPECT_TRUE(Mailed.isEmpty());
}

TEST_F(DM1BackupTest, FolderWithoutSpaceIsAskedAgainAndCancelEndsSilently)
{
    Login(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"));
    // /proc is a virtual file system that offers no room for a backup. The first choice is refused
    // with a box, the second gets the empty answer and cancels, which makes two captions and one
    // question.
    Folders = {QStringLiteral("/proc")};
    DM->BackupDB(false);
    EXPECT_EQ(DirectoryCaptions.size(), 2);
    ASSERT_EQ(Questions.Asked.size(), 1u);
    // Either refusal passes: one gives sizes in kB, the other speaks of a CD-ROM.
    EXPECT_TRUE(Questions.Asked[0].Text.contains(QStringLiteral("kB")) || Questions.Asked[0].Text.contains(QStringLiteral("CD-ROM")))
        << Questions.Asked[0].Text.toStdString();
    EXPECT_TRUE(QDir(BackupDir.path()).isEmpty());
    EXPECT_EQ(Query(QStringLiteral("select count(*) from UDALOSTI where KOD = 3")).toInt(), 0);
    EXPECT_EQ(DM->GetUserName(), QStringLiteral("ROVARODUD"));
}

TEST_F(DM1BackupTest, MailingAsksFirstAndNamesTheFile)
{
    Login(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"));
    Folders = {BackupDir.path(), BackupDir.path()};
    // The single answer goes to the mail question. The backup itself is finished by then, and No
    // only keeps it from being mailed.
    Questions.Answers = {MEMsgResult::idNo};
    DM->BackupDB(true);
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_TRUE(Questions.Asked[0].Text.contains(QDir::toNativeSeparators(Today(QStringLiteral("zip")))));
    EXPECT_TRUE(Questions.Asked[0].Text.contains(QStringLiteral("rodných čísel")));
    // The second button, No, has to be the default, so that a quick Enter does not send personal
    // data.
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbDefButton2, MEMsgFlags::mbDefButton2);
    EXPECT_TRUE(Mailed.isEmpty());

    // The second backup of the day asks before it overwrites the first.
    Questions.Answers = {MEMsgResult::idYes, MEMsgResult::idYes};
    // The first Yes allows the overwriting, the second the mailing.
    DM->BackupDB(true);
    EXPECT_EQ(Mailed, (QStringList{QStringLiteral("podpora@vestrin.cz"), QStringLiteral("TARU"), Today(QStringLiteral("zip"))}));
    // The setting holds the address with its mailto: scheme, while the mail callback gets the bare
    // address.
    EXPECT_EQ(Registry->SupportMail(), QStringLiteral("mailto:podpora@vestrin.cz"));
}

TEST_F(DM1BackupTest, RestoreReplacesTheDataOnlyWithTheOwnersLoginAndConsent)
{
    // Four rows go into the backup and two are added after it, so a count of 6 means the data was
    // left alone and 4 means it was restored.
    AddWelders(4);
    Login(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"));
    Folders = {BackupDir.path()};
    DM->BackupDB(false);
    DM->DBDisconnect(true);
    AddWelders(2);
    ASSERT_EQ(Welders(), 6);
    RestoreFile = Today(QStringLiteral("zip"));

    // A wrong password of the owner: refused, nothing restored.
    AnswerLogin(QStringLiteral("spatne"));
    EXPECT_ANY_THROW(DM->RestoreDB());
    EXPECT_EQ(Welders(), 6);

    // The right one, but No to the question.
    AnswerLogin(QStringLiteral("vlastnik"));
    Questions.Answers = {MEMsgResult::idNo};
    DM->RestoreDB();
    EXPECT_EQ(Welders(), 6);
    // Earlier steps may have shown boxes too, so only the last one is examined.
    ASSERT_FALSE(Questions.Asked.empty());
    EXPECT_TRUE(Questions.Asked.back().Text.contains(QStringLiteral("budou nahrazena")));

    // The previous timer ended with its dialog, so each attempt needs a new one.
    AnswerLogin(QStringLiteral("vlastnik"));
    Questions.Answers = {MEMsgResult::idYes};
    DM->RestoreDB();
    EXPECT_EQ(Welders(), 4);
    EXPECT_EQ(Filters.first(), TDM1Backup::RestoreFileFilter());
    // Unlike a rebuild, a restore leaves the user logged out.
    EXPECT_FALSE(DM->IsConnected());
    // Nothing of the job is left beside the database.
    EXPECT_EQ(QDir(Db->Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(Db->FilePath()).fileName()});
}

TEST_F(DM1BackupTest, RestructureKeepsTheDataAndLogsTheUserInAgain)
{
    AddWelders(5);
    // Logged in as an ordinary user, so the rebuild has to ask for the owner's login and then
    // return to this user without a second dialog.
    Login();
    AnswerLogin(QStringLiteral("vlastnik"));
    DM->RestructureDB();
    EXPECT_EQ(DM->GetUserName(), QStringLiteral("NOVAK"));
    EXPECT_TRUE(DM->IsConnected());
    EXPECT_EQ(Welders(), 5);
    // The rebuild goes through this intermediate backup in the temp folder, which must be gone
    // once it has succeeded.
    EXPECT_FALSE(QFileInfo::exists(QDir(DM->GetTempDir()).filePath(QStringLiteral("rebuild.fbk"))));
}

TEST_F(DM1BackupTest, RestructureRefusedWhileOthersWorkLeavesNoBackupFile)
{
    Login(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"));
    // This attachment stays open to the end of the test and is the other user that the rebuild
    // must detect.
    db::Attachment other(Db->Params());
    try {
        DM->RestructureDB();
        FAIL() << "rebuilt with another user attached";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Nelze pokračovat, k databázi jsou připojeni jiní uživatelé"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(DM->GetTempDir()).filePath(QStringLiteral("rebuild.fbk"))));
    // The refusal must not cost the user the connection: the module ends up logged in as before.
    EXPECT_TRUE(DM->IsConnected());
    EXPECT_EQ(DM->GetUserName(), QStringLiteral("ROVARODUD"));
}

} // namespace
