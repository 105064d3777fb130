#include "tests/support/TempDatabase.h"

#include "platform/db/EmbeddedEngine.h"
#include "platform/db/SqlScript.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <unistd.h>

namespace testsupport {

namespace {

// The test programs give the embedded engine the lock folder the programs
// use, before any test starts the engine.
const QString EngineLockFolder = db::UseUserEngineLockFolder();
// A test that cancels a backup must not crash the test program's exit.
const bool EngineShutdownAtExit = [] {
    db::ShutdownClientAtExit();
    return true;
}();

// Building the full schema takes a few seconds, and every test runs in a
// process of its own: the database built from the scripts is kept in the
// temp folder under the scripts' digest and copied for each test. Processes
// that build it at the same time each rename their own copy into place; the
// first one wins.
QString FullSchemaTemplate()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QCryptographicHash digest(QCryptographicHash::Sha1);
    const QDir scripts(DatabaseScriptsDir());
    for (const QString &name : scripts.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(scripts.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            digest.addData(name.toUtf8() + file.readAll());
    }
    // One per user: another user's copy is for its owner only.
    const QString path = QDir(QDir::tempPath()).filePath(
        QStringLiteral("wendlor-test-schema-%1-%2.fdb").arg(geteuid()).arg(QString::fromLatin1(digest.result().toHex().left(16))));
    if (QFileInfo::exists(path))
        return path;
    QTemporaryDir folder;
    const QString built = folder.filePath(QStringLiteral("template.fdb"));
    db::ConnectParams params;
    params.Database = built;
    db::Attachment attachment;
    db::CreateDatabaseFromScripts(attachment, params, DatabaseScriptsDir());
    attachment.Detach();
    const QString staged = path + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QFile::copy(built, staged);
    if (!QFile::rename(staged, path))
        QFile::remove(staged);
    return path;
}

} // namespace

QString DatabaseScriptsDir()
{
    return QStringLiteral(WENDLOR_RESOURCES_DIR "/db");
}

std::unique_ptr<TempDatabase> TempDatabase::CreateEmbedded(Schema schema)
{
    std::unique_ptr<TempDatabase> database(new TempDatabase);
    database->m_params.Database = database->m_dir.filePath(QStringLiteral("test.fdb"));
    database->m_attachment = std::make_unique<db::Attachment>();
    if (schema == Schema::Full) {
        QFile::copy(FullSchemaTemplate(), database->m_params.Database);
        QFile::setPermissions(database->m_params.Database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        database->m_attachment->Attach(database->m_params);
    } else {
        database->m_attachment->Create(database->m_params);
    }
    return database;
}

bool TempDatabase::ServerConfigured()
{
    return !qEnvironmentVariableIsEmpty("WENDLOR_FB_SERVER_PASSWORD");
}

db::ConnectParams TempDatabase::ServerParams(const QString &path)
{
    db::ConnectParams params;
    const QString host = qEnvironmentVariableIsEmpty("WENDLOR_FB_SERVER") ? QStringLiteral("localhost")
                                                                          : qEnvironmentVariable("WENDLOR_FB_SERVER");
    params.Database = host + QLatin1Char(':') + path;
    params.User = qEnvironmentVariableIsEmpty("WENDLOR_FB_SERVER_USER") ? QStringLiteral("SYSDBA")
                                                                        : qEnvironmentVariable("WENDLOR_FB_SERVER_USER");
    params.Password = qEnvironmentVariable("WENDLOR_FB_SERVER_PASSWORD");
    return params;
}

namespace {

// Opens the folder to the server and gives the login of a database in it.
void NewServerDatabase(QTemporaryDir &ADir, db::ConnectParams &AParams)
{
    // The server runs as its own user and must be able to write here.
    QFile::setPermissions(ADir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                           | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    AParams = TempDatabase::ServerParams(ADir.filePath(QStringLiteral("test.fdb")));
}

} // namespace

std::unique_ptr<TempDatabase> TempDatabase::CreateOnServer(const QString &ACharset, const QString &AScriptsDir)
{
    if (!ServerConfigured())
        return nullptr;
    std::unique_ptr<TempDatabase> database(new TempDatabase);
    NewServerDatabase(database->m_dir, database->m_params);
    database->m_attachment = std::make_unique<db::Attachment>();
    database->m_attachment->Create(database->m_params, 8192, ACharset);
    if (!AScriptsDir.isEmpty())
        db::SqlScriptRunner(*database->m_attachment).RunFolder(AScriptsDir);
    return database;
}

std::unique_ptr<TempDatabase> TempDatabase::CreateOnServer(Schema schema)
{
    if (!ServerConfigured())
        return nullptr;
    std::unique_ptr<TempDatabase> database(new TempDatabase);
    NewServerDatabase(database->m_dir, database->m_params);
    database->m_attachment = std::make_unique<db::Attachment>();
    if (schema == Schema::Full)
        db::CreateDatabaseFromScripts(*database->m_attachment, database->m_params, DatabaseScriptsDir());
    else
        database->m_attachment->Create(database->m_params);
    return database;
}

TempDatabase::~TempDatabase()
{
    try {
        if (m_attachment && m_attachment->IsConnected())
            m_attachment->Drop();
    } catch (...) {
        // Another attachment may still be open; the folder goes anyway.
    }
}

QString TempDatabase::FilePath() const
{
    return m_dir.filePath(QStringLiteral("test.fdb"));
}

std::unique_ptr<db::Attachment> TempDatabase::OpenAnother() const
{
    return std::make_unique<db::Attachment>(m_params);
}

} // namespace testsupport
