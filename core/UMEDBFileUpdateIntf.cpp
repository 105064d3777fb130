/*
 * Keeps a usable folder for restart files and lets a refresh from the database pass without doing
 * anything.
 */
#include "core/UMEDBFileUpdateIntf.h"

#include "core/base/Exception.h"

#include <QDir>

void TMEDBFileUpdateNotBuilt::SetRestartFilesDir(const QString &AValue)
{
    QString dir = QDir::cleanPath(AValue);
    // An empty path just clears the folder. The member is assigned only after mkpath succeeds, so
    // a failure keeps the previous one.
    if (!dir.isEmpty() && !QDir().mkpath(dir))
        throw Exception(QStringLiteral("Adresář \"%1\" neexistuje ani nejde vytvořit").arg(dir));
    FRestartFilesDir = dir;
}

void TMEDBFileUpdateNotBuilt::CheckAndUpdateFilesFromDB(db::Attachment &ADatabase, const QString &AFolder, int AFlags,
                                                        const TBeforeLoadEvent &AOnBeforeLoad,
                                                        const TProgressEvent &AOnProgress)
{
    Q_UNUSED(ADatabase)
    Q_UNUSED(AFolder)
    Q_UNUSED(AFlags)
    Q_UNUSED(AOnBeforeLoad)
    Q_UNUSED(AOnProgress)
}
