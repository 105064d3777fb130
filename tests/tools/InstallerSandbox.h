#pragma once
// The command-line installer run as a user runs it, in a sandbox of its
// own.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace installertest {

struct Result
{
    int ExitCode;
    QString Output;
};

inline QByteArray FileBytes(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline struct stat StatOf(const QString &APath)
{
    struct stat info {};
    EXPECT_EQ(lstat(QFile::encodeName(APath).constData(), &info), 0) << APath.toStdString();
    return info;
}

// An installer in a temp folder of its own: a copy of the program in
// "tools" with the setup library and the empty database's backup beside
// it, whose local database is then "data/wendlor.fdb", and both settings
// hives in the folder, never the computer's. With AMachineWritable false
// the machine's settings cannot be written, as for a user who is not root.
class TInstallerSandbox
{
public:
    explicit TInstallerSandbox(bool AMachineWritable = true)
    {
        EXPECT_TRUE(FDir.isValid());
        QDir().mkpath(Path(QStringLiteral("tools")));
        EXPECT_TRUE(QFile::copy(QStringLiteral(WENDLOR_INSTALLER), Program()));
        EXPECT_TRUE(QFile::copy(QStringLiteral(WENDLOR_KOLVRIN_LIBRARY), Path(QStringLiteral("tools/libKolvrin.so"))));
        EXPECT_TRUE(QFile::copy(QStringLiteral(WENDLOR_EMPTY_BACKUP), Path(QStringLiteral("tools/wendlor-empty.fbk"))));
        if (!AMachineWritable) {
            // Its folder would have to lie below a plain file.
            QFile plain(Path(QStringLiteral("plain")));
            EXPECT_TRUE(plain.open(QIODevice::WriteOnly));
            FMachine = Path(QStringLiteral("plain/machine"));
        } else {
            FMachine = Path(QStringLiteral("machine"));
        }
    }

    QString Path(const QString &ARelative) const { return FDir.filePath(ARelative); }
    QString Program() const { return Path(QStringLiteral("tools/wendlor-install")); }
    QString LocalDatabase() const { return Path(QStringLiteral("data/wendlor.fdb")); }
    QString MachineFile() const { return FMachine + QStringLiteral("/Vestrin/Wendlor.ini"); }
    QString UserFile() const { return Path(QStringLiteral("user/Vestrin/Wendlor.ini")); }
    // Both hives as they lie on disk.
    QByteArray Settings() const { return FileBytes(MachineFile()) + '\0' + FileBytes(UserFile()); }

    Result Run(const QStringList &AArguments, const QByteArray &AInput = {}) const
    {
        return RunProgram(Program(), AArguments, AInput);
    }

    // AProgram with the sandbox's settings; standard output and error
    // merged, or with AErrors the error stream there alone.
    Result RunProgram(const QString &AProgram, const QStringList &AArguments, const QByteArray &AInput = {},
                      QString *AErrors = nullptr) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), FMachine);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("user")));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(AErrors ? QProcess::SeparateChannels : QProcess::MergedChannels);
        process.start(AProgram, AArguments);
        process.write(AInput);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(120000));
        if (AErrors)
            *AErrors = QString::fromUtf8(process.readAllStandardError());
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    }

    // This process reads the sandbox's hives from now on.
    void UseHives() const
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, FMachine);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Path(QStringLiteral("user")));
    }

    void SetMachine(const QString &AName, const QString &AValue) const
    {
        QSettings machine(MachineFile(), QSettings::IniFormat);
        machine.setValue(QStringLiteral("Software/Vestrin/Wendlor/database/") + AName, AValue);
    }

private:
    QTemporaryDir FDir;
    QString FMachine;
};

} // namespace installertest
