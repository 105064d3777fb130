#pragma once
// Throw-away Firebird databases for tests: embedded files in a temp folder,
// or files on the local Firebird server, built from resources/db.

#include "platform/db/Attachment.h"

#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// The folder of the database scripts (resources/db of the source tree).
QString DatabaseScriptsDir();

class TempDatabase
{
public:
    enum class Schema { None, Full };

    // An embedded database in a new temp folder.
    static std::unique_ptr<TempDatabase> CreateEmbedded(Schema schema = Schema::Full);
    // A database on the local server (localhost, SYSDBA with the password in
    // WENDLOR_FB_SERVER_PASSWORD). Answers nullptr when no server is set up.
    static std::unique_ptr<TempDatabase> CreateOnServer(Schema schema = Schema::None);
    // An empty database on the local server with the default character set
    // ACharset, where the scripts of AScriptsDir (when given) then run.
    static std::unique_ptr<TempDatabase> CreateOnServer(const QString &ACharset, const QString &AScriptsDir);
    // True when the server settings are present.
    static bool ServerConfigured();
    static db::ConnectParams ServerParams(const QString &path);

    ~TempDatabase();

    db::Attachment &Db() { return *m_attachment; }
    const db::ConnectParams &Params() const { return m_params; }
    // The database file's path (on this machine in both cases).
    QString FilePath() const;
    QString Folder() const { return m_dir.path(); }
    // A second attachment to the same database.
    std::unique_ptr<db::Attachment> OpenAnother() const;

private:
    TempDatabase() = default;
    QTemporaryDir m_dir;
    db::ConnectParams m_params;
    std::unique_ptr<db::Attachment> m_attachment;
};

} // namespace testsupport

// Skips the current test when no Firebird server is configured.
#define WENDLOR_REQUIRE_SERVER()                                                   \
    do {                                                                         \
        if (!testsupport::TempDatabase::ServerConfigured())                      \
            GTEST_SKIP() << "no Firebird server configured (WENDLOR_FB_SERVER_PASSWORD)"; \
    } while (0)
