#pragma once
// The national body's link under test: the program's data module over a
// fresh embedded database (TDM1 logged in, DM1() set, the shared module
// registered) and, when a Firebird server is configured, the national
// body's database made from resources/anb on it, with the login TARU and
// the machine settings pointing at it.

#include "tests/core/CoreTestApp.h"
#include "core/UFormModalDialog.h"
#include "core/UMDMANBIntf.h"
#include "core/base/UWendlorRegistry.h"
#include "registers/UDMANB.h"
#include "tests/core/dm1_fixture.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTimer>

#include <functional>

#include <ostream>

// Texts in the tests' messages as text.
inline void PrintTo(const QString &AText, std::ostream *AStream)
{
    *AStream << AText.toStdString();
}

class ANBTest : public DM1Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        DM1Test::SetUp();
        Login();
        SetDM1(DM.get());
        RegisterDMANB();
    }

    void TearDown() override
    {
        while (FreeDMANB() > 0) {
        }
        SetDM1(nullptr);
        Server.reset();
        DM1Test::TearDown();
    }

    // The password of the test login TARU: WENDLOR_ANB_PASSWORD, else one
    // derived from the server's SYSDBA password (the same in every test
    // process, so that processes running side by side agree on it).
    static QString TaruPassword()
    {
        if (!qEnvironmentVariableIsEmpty("WENDLOR_ANB_PASSWORD"))
            return qEnvironmentVariable("WENDLOR_ANB_PASSWORD");
        const QByteArray seed = "wendlor-anb-test:" + qgetenv("WENDLOR_FB_SERVER_PASSWORD");
        return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(20));
    }

    // Writes the machine settings of the national body's server and
    // reloads the program's settings.
    static void SetANBSettings(const QString &AServer, const QString &ADatabase, const QString &APassword)
    {
        auto machine = MEOpenHive(TMEHive::Machine);
        const QString root = QLatin1String(TWendlorRegistry::KeyRoot) + QLatin1Char('/');
        machine->setValue(root + QStringLiteral("ANBServer"), AServer);
        machine->setValue(root + QStringLiteral("ANBDatabase"), ADatabase);
        machine->setValue(root + QStringLiteral("ANBPassword"), APassword);
        machine->sync();
        WendlorRegistry().LoadProperties();
    }

    // The national body's database on the server, and the settings that
    // point the module at it. False (the test skips) without a server.
    bool MakeANBServer()
    {
        if (!testsupport::TempDatabase::ServerConfigured())
            return false;
        Server = testsupport::TempDatabase::CreateOnServer(QStringLiteral("WIN1250"),
                                                           QStringLiteral(WENDLOR_RESOURCES_DIR "/anb"));
        EnsureTaruLogin();
        const QString host = qEnvironmentVariableIsEmpty("WENDLOR_FB_SERVER") ? QStringLiteral("localhost")
                                                                              : qEnvironmentVariable("WENDLOR_FB_SERVER");
        SetANBSettings(host, Server->FilePath(), TaruPassword());
        return true;
    }

    // The login TARU with the test password, made or corrected through
    // SYSDBA only when it cannot log in yet.
    void EnsureTaruLogin()
    {
        db::ConnectParams params = Server->Params();
        params.User = QStringLiteral("TARU");
        params.Password = TaruPassword();
        for (int attempt = 0;; ++attempt) {
            try {
                db::Attachment probe(params);
                probe.Detach();
                return;
            } catch (const Exception &) {
                if (attempt >= 5)
                    throw;
            }
            try {
                ServerExec(QStringLiteral("create or alter user TARU password '%1' using plugin Srp").arg(TaruPassword()));
            } catch (const Exception &) {
                // Another test process may be making it at the same time.
            }
        }
    }

    // Statements on the server database as SYSDBA.
    void ServerExec(const QString &ASQL, const QVariantMap &AParams = {})
    {
        db::Statement::ExecuteSql(Server->Db(), nullptr, ASQL, AParams);
    }
    QVariant ServerValue(const QString &ASQL, const QVariantMap &AParams = {})
    {
        return db::Statement::QueryValue(Server->Db(), nullptr, ASQL, AParams);
    }

    // A local welder.
    void AddLocalWelder(qint64 AID, const QString &ADatumNar, const QString &ADatumNar1, const QString &APrijmeni)
    {
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) "
                            "values (:ID, :DN, :DN1, :P, 'Test')"),
             {{QStringLiteral("ID"), AID},
              {QStringLiteral("DN"), QDate::fromString(ADatumNar, Qt::ISODate)},
              {QStringLiteral("DN1"), ADatumNar1},
              {QStringLiteral("P"), APrijmeni}});
    }

    // Presses OK in the next dialog of class T that opens modally (the
    // options dialog of an import), polling until it appears.
    template <class T>
    static void AcceptNextDialog(const std::function<void(T &)> &ABeforeOK = {})
    {
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, ABeforeOK] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<T *>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                timer->stop();
                timer->deleteLater();
                if (ABeforeOK)
                    ABeforeOK(*dialog);
                dialog->SetModalResult(mrOk);
                return;
            }
        });
        timer->start();
    }

    std::unique_ptr<testsupport::TempDatabase> Server;
};

#define ANB_REQUIRE_SERVER()                                                                     \
    do {                                                                                         \
        if (!MakeANBServer())                                                                    \
            GTEST_SKIP() << "no Firebird server configured (WENDLOR_FB_SERVER_PASSWORD)";          \
    } while (0)
