/*
 * Gives each test its own settings, database and main data module, so that nothing carries over
 * between tests. Two attachments work side by side: the module opens its own at login, while the
 * fixture prepares rows and checks results through the one held by the temporary database. Message
 * boxes end in a stub that is registered globally for the time of the test, and a test scripts its
 * answers before the step that asks.
 */
#pragma once
// A main data module over a fresh embedded database with the full schema,
// settings in a temp folder and a question stub that records every box.

#include "core/UDM1.h"
#include "core/base/UMEQuestions.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBHash.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

// Answers come from a queue. With the queue empty the stub takes the cautious way, so a test must
// ask for a Yes explicitly.
class TDM1TestQuestions : public IMEQuestions
{
public:
    int Ask(const TMEQuestion &AQuestion) override
    {
        Asked.push_back(AQuestion);
        if (!Answers.empty()) {
            // The answer is given whatever buttons the box has, so the queue must follow the order
            // of the questions exactly.
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        }
        // A plain Yes/No box gets No; a box with other buttons gets OK.
        return (AQuestion.Flags & MEMsgFlags::mbButtonsMask) == MEMsgFlags::mbYesNo ? MEMsgResult::idNo
                                                                                    : MEMsgResult::idOK;
    }
    // The boxes whose text contains APart.
    int CountContaining(const QString &APart) const
    {
        int n = 0;
        for (const TMEQuestion &q : Asked)
            n += q.Text.contains(APart) ? 1 : 0;
        return n;
    }

    std::vector<TMEQuestion> Asked;
    std::deque<int> Answers;
};

class DM1Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SettingsDir.isValid());
        // QSettings applies a path only to objects created later, so both paths have to be set
        // before the registry object exists.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, SettingsDir.filePath(QStringLiteral("machine")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, SettingsDir.filePath(QStringLiteral("user")));
        Registry = std::make_unique<TWendlorRegistry>();
        Registry->SetDBIsEmbedded(true);
        SetMEQuestions(&Questions);
        Db = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::Full);
        DM = std::make_unique<TDM1>(Registry.get());
        // Test processes run side by side: each empties only its own temp
        // folder.
        DM->SetTempDir(SettingsDir.filePath(QStringLiteral("Temp")));
        DM->SetDatabaseName(Db->FilePath());
        // An ordinary user with a full name, then the owner and the administrator, whom the login
        // treats differently.
        AddUser(QStringLiteral("NOVAK"), QStringLiteral("heslo"), QStringLiteral("Jan"), QStringLiteral("Novák"));
        AddUser(QStringLiteral("ROVARODUD"), QStringLiteral("vlastnik"), QString(), QString());
        AddUser(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString(), QString());
    }

    void TearDown() override
    {
        // The module logs out when it is destroyed and may still ask something then, so the stub
        // is taken away after it.
        DM.reset();
        SetMEQuestions(nullptr);
    }

    void AddUser(const QString &AName, const QString &APassword, const QString &AFirst, const QString &ALast)
    {
        TMDBDCPsha512HashStr hash;
        Exec(QStringLiteral("insert into USERS (USER_NAME, PASSWD, FIRST_NAME, LAST_NAME) values (:U, :P, :F, :L)"),
             {{QStringLiteral("U"), AName},
              {QStringLiteral("P"), hash.SaveHashToField(hash.HashString(APassword), mehtBytes)},
              {QStringLiteral("F"), AFirst.isEmpty() ? QVariant() : QVariant(AFirst)},
              {QStringLiteral("L"), ALast.isEmpty() ? QVariant() : QVariant(ALast)}});
    }

    // Runs on the fixture's attachment, so it works whether or not the module is logged in.
    void Exec(const QString &ASQL, const QVariantMap &AParams = {})
    {
        db::Statement::ExecuteSql(Db->Db(), nullptr, ASQL, AParams);
    }

    QVariant Value(const QString &ASQL, const QVariantMap &AParams = {})
    {
        return db::Statement::QueryValue(Db->Db(), nullptr, ASQL, AParams);
    }

    // The login checks that do not concern a test: no structure check, no
    // backup reminder.
    void Login(const QString &AUser = QStringLiteral("NOVAK"), const QString &APassword = QStringLiteral("heslo"),
               TDBConnectChecks AChecks = {})
    {
        DM->DBConnect(AUser, APassword, AChecks);
    }

    QTemporaryDir SettingsDir;
    std::unique_ptr<TWendlorRegistry> Registry;
    TDM1TestQuestions Questions;
    std::unique_ptr<testsupport::TempDatabase> Db;
    // Declared last and so destroyed first: the module uses the registry and the database file,
    // which have to outlive it.
    std::unique_ptr<TDM1> DM;
};
