// Build step: the backup of the program's empty database, which the
// installer restores on the first start.
//
//   wendlor-empty-backup SCRIPTS-FOLDER BACKUP-FILE
//
// Creates the database from the scripts in a temp folder as ROVARODUD (so
// its objects belong to the login that owns every installed database) and
// backs it up through the embedded engine's service manager. The backup
// file appears only when it is whole.

#include "dbadmin/UMIBDACServiceThread.h"
#include "platform/db/EmbeddedEngine.h"
#include "platform/db/SqlScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "Použití: wendlor-empty-backup SLOŽKA-SKRIPTŮ SOUBOR-ZÁLOHY" << Qt::endl;
        return 2;
    }
    const QString scripts = arguments.at(1);
    const QString backup = arguments.at(2);
    db::UseUserEngineLockFolder();
    try {
        QTemporaryDir folder;
        if (!folder.isValid())
            throw Exception(QStringLiteral("Nelze vytvořit dočasnou složku: %1").arg(folder.errorString()));
        db::ConnectParams params;
        params.Database = folder.filePath(QStringLiteral("wendlor.fdb"));
        params.User = QStringLiteral("ROVARODUD");
        db::Attachment attachment;
        db::CreateDatabaseFromScripts(attachment, params, scripts);
        attachment.Detach();

        const QString staged = backup + QStringLiteral(".part");
        QFile::remove(staged);
        IBDACServiceBackup(attachment, staged, TIBCBackupOptions(), false, nullptr, nullptr);
        QFile::remove(backup);
        if (!QFile::rename(staged, backup))
            throw Exception(QStringLiteral("Zálohu nelze uložit jako %1").arg(backup));
        return 0;
    } catch (const Exception &error) {
        QTextStream(stderr) << error.Message() << Qt::endl;
        return 1;
    }
}
