// The command-line installer run as a user runs it.
#include "dbadmin/UMFBDBLoginCheck.h"
#include "dbadmin/UMDBHash.h"
#include "platform/db/Statement.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Result
{
    int ExitCode;
    QString Output;
};

Result RunInstaller(const QStringList &AArguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(WENDLOR_INSTALLER));
    process.setArguments(AArguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

TEST(Installer, CreatesTheDatabaseWithItsFirstUser)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data/wendlor.fdb"));
    const Result result = RunInstaller({QStringLiteral("--database"), file, QStringLiteral("--user"), QStringLiteral("správce"),
                                        QStringLiteral("--password"), QStringLiteral("Tajné heslo")});
    ASSERT_EQ(result.ExitCode, 0) << result.Output.toStdString();

    db::ConnectParams params;
    params.Database = file;
    db::Attachment attachment(params);
    EXPECT_EQ(db::Statement::QueryValue(attachment, nullptr, QStringLiteral("select MAJORVERSION from POPISDB")).toInt(), 4);
    TMDBDCPsha512HashStr hash;
    TMDBServerUser names;
    IBDACCheckUserPassword(attachment, QStringLiteral("SPRÁVCE"), QStringLiteral("Tajné heslo"), mehtBytes, &names, hash);
    EXPECT_EQ(names.UserName, QStringLiteral("SPRÁVCE"));
    EXPECT_THROW(IBDACCheckUserPassword(attachment, QStringLiteral("SPRÁVCE"), QStringLiteral("jiné"), mehtBytes, nullptr, hash),
                 EMFBDBLoginError);
}

TEST(Installer, NeverOverwritesAnExistingDatabase)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wendlor.fdb"));
    const QStringList create{QStringLiteral("--database"), file, QStringLiteral("--user"), QStringLiteral("A"),
                             QStringLiteral("--password"), QStringLiteral("b")};
    ASSERT_EQ(RunInstaller(create).ExitCode, 0);
    const qint64 size = QFileInfo(file).size();

    const Result again = RunInstaller(create);
    EXPECT_EQ(again.ExitCode, 1);
    EXPECT_TRUE(again.Output.contains(QStringLiteral("již existuje"))) << again.Output.toStdString();

    const Result ifMissing = RunInstaller({QStringLiteral("--if-missing"), QStringLiteral("--database"), file});
    EXPECT_EQ(ifMissing.ExitCode, 0);
    EXPECT_EQ(QFileInfo(file).size(), size);
}

} // namespace
