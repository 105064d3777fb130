/*
 * Gives the program a data module without a database: a login raises an error, but the temp folder
 * is real.
 */
#include "core/UMDataModuleIntf.h"

#include "core/UMNotBuiltYet.h"

#include <QCoreApplication>
#include <QDir>

void TMNotConnectedDataModule::DBConnect(const QString &AUserName, const QString &APassword,
                                         TMConnectChecks AChecks)
{
    Q_UNUSED(AUserName)
    Q_UNUSED(APassword)
    Q_UNUSED(AChecks)
    RaiseNotBuiltYet();
}

QString TMNotConnectedDataModule::GetTempDir()
{
    // A program in C:/App/Bin gets C:/App/Temp, as cleanPath resolves the "..".
    const QString dir = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Temp"));
    QDir().mkpath(dir);
    return dir;
}
