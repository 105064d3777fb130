/*
 * Points both settings hives of this process at copies in a temp folder and back again on
 * destruction. The constructor notes where each hive lives and copies its file, then switches the
 * paths and writes the database name through the newly opened machine hive. FSaved is filled in
 * the order machine, user, and the restoring code relies on those indexes.
 */
#include "tools/PrivateSettings.h"

#include "core/base/UWendlorRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

void Use(TMEHive AHive, const QString &AFolder)
{
    QSettings::setPath(QSettings::IniFormat, AHive == TMEHive::Machine ? QSettings::SystemScope : QSettings::UserScope,
                       AFolder);
}

} // namespace

TPrivateSettings::TPrivateSettings(const QString &ADatabase)
{
    if (!FDir.isValid())
        throw Exception(QStringLiteral("Nelze vytvořit dočasnou složku pro nastavení: %1").arg(FDir.errorString()));
    const TMEHive hives[] = {TMEHive::Machine, TMEHive::User};
    QStringList own;
    for (TMEHive hive : hives) {
        // "<folder>/Vestrin/Wendlor.ini"
        const QFileInfo file(MEOpenHive(hive)->fileName());
        own.append(FDir.filePath(hive == TMEHive::Machine ? QStringLiteral("machine") : QStringLiteral("user")));
        // Two levels up, because setPath takes the folder above "Vestrin": /a/Vestrin/Wendlor.ini
        // gives /a.
        FSaved.append(QFileInfo(file.path()).path());
        QDir().mkpath(own.last() + QStringLiteral("/Vestrin"));
        // A hive without a file is no error; its copy starts empty.
        if (file.isFile() && !QFile::copy(file.filePath(), own.last() + QStringLiteral("/Vestrin/") + file.fileName()))
            throw Exception(QStringLiteral("Nastavení %1 nelze přečíst.").arg(file.filePath()));
    }
    // The computer's settings count until the copies are whole.
    Use(TMEHive::Machine, own.at(0));
    Use(TMEHive::User, own.at(1));
    auto machine = MEOpenHive(TMEHive::Machine);
    machine->setValue(QLatin1String(TWendlorRegistry::KeyRoot) + QStringLiteral("/database/DBFilename"), ADatabase);
    // Forces the write now, so that status() can report a failure.
    machine->sync();
    if (machine->status() != QSettings::NoError) {
        const QString name = machine->fileName();
        // The destructor does not run when the constructor throws, so the paths are put back here.
        Use(TMEHive::Machine, FSaved.at(0));
        Use(TMEHive::User, FSaved.at(1));
        throw Exception(QStringLiteral("Nelze zapsat nastavení do %1").arg(name));
    }
}

TPrivateSettings::~TPrivateSettings()
{
    Use(TMEHive::Machine, FSaved.value(0));
    Use(TMEHive::User, FSaved.value(1));
}
