/*
 * Packs four 16-bit version parts into one 64-bit number, so that versions compare as plain
 * integers, and starts the web updater with the version to report. Texts enter through
 * StrToVersion, which range-checks the parts, and leave through FormatVersionStr. A program
 * carries its version as a tagged text: GetProgramVersion reads the constant in memory, while
 * TryGetFileVersionRec searches the bytes of a file for it. RunWebUpdateClient joins these pieces,
 * builds the arguments, hands them to RunWebUpdateProcess and turns a raised error into a callback
 * or a log line.
 */
#include "core/base/UMDBVersionUtils.h"

#include "core/base/UMDetachedProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QtDebug>

#include <cctype>

#ifndef WENDLOR_VERSION_TEXT
// Used when the build defines no version; the program then reports 0.0.0.0.
#define WENDLOR_VERSION_TEXT "0.0.0.0"
#endif

namespace {

// Every program that links this unit carries its version as this text; the
// version of a program file is read back from it.
#define WENDLOR_VERSION_TAG "WENDLOR-FILE-VERSION:"
// The attribute keeps the constant in the object file even if it looks unreferenced. Tag and
// version must stay adjacent, because the reader takes the digits that directly follow the tag.
[[gnu::used]] const char FileVersionMarker[] = WENDLOR_VERSION_TAG WENDLOR_VERSION_TEXT;

constexpr int64_t MaxPart = 0xFFFF;

uint16_t CheckPart(int64_t AValue)
{
    // Checked while the value is still 64 bits wide, because the cast below would wrap 65536 to 0.
    if (AValue < 0 || AValue > MaxPart)
        throw EMDBVersionError(QStringLiteral("Část čísla verze %1 není v rozsahu 0 až 65535").arg(AValue));
    return uint16_t(AValue);
}

} // namespace

TMDBVersion TMDBVersion::Create(int64_t AMajor, int64_t AMinor, int64_t ARelease, int64_t ABuild)
{
    return {EncodeVersion(CheckPart(AMajor), CheckPart(AMinor), CheckPart(ARelease), CheckPart(ABuild))};
}

TMDBVersion TMDBVersion::Create(const QString &AVersion)
{
    return {StrToVersion(AVersion)};
}

QString TMDBVersion::GetAsString(int APrecision) const
{
    return FormatVersionStr(Version, APrecision);
}

uint64_t StrToVersion(const QString &AValue)
{
    // Splitting an empty text yields one empty part, which the loop below treats as an empty rest,
    // so all four parts stay 0.
    const QStringList parts = AValue.trimmed().split(QLatin1Char('.'));
    if (parts.size() > 4)
        throw EMDBVersionError(QStringLiteral("\"%1\" není platné číslo verze").arg(AValue));
    uint16_t p[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        // An empty rest ("4." or "") counts as 0; an empty part in between does not.
        if (part.isEmpty() && i == parts.size() - 1)
            break;
        bool ok = false;
        const qlonglong value = part.toLongLong(&ok);
        if (!ok)
            throw EMDBVersionError(QStringLiteral("\"%1\" není platné číslo verze").arg(AValue));
        p[i] = CheckPart(value);
    }
    return EncodeVersion(p[0], p[1], p[2], p[3]);
}

uint32_t StrToVersion(const QString &AValue, uint32_t &AVersionLS)
{
    // Major and Minor come back as the result, Release and Build through AVersionLS.
    return DecodeVersion(StrToVersion(AValue), AVersionLS);
}

uint64_t EncodeVersion(uint32_t MS, uint32_t LS)
{
    // The cast comes before the shift, since shifting a 32-bit value by 32 is undefined.
    return (uint64_t(MS) << 32) | LS;
}

uint64_t EncodeVersion(uint16_t verMajor, uint16_t verMinor, uint16_t verRelease, uint16_t verBuild)
{
    return (uint64_t(verMajor) << 48) | (uint64_t(verMinor) << 32) | (uint64_t(verRelease) << 16) | verBuild;
}

void DecodeVersion(uint64_t Value, uint16_t &verMajor, uint16_t &verMinor, uint16_t &verRelease,
                   uint16_t &verBuild)
{
    const TMDBVersion v{Value};
    verMajor = v.Major();
    verMinor = v.Minor();
    verRelease = v.Release();
    verBuild = v.Build();
}

uint32_t DecodeVersion(uint64_t Value, uint32_t &LS)
{
    LS = uint32_t(Value);
    return uint32_t(Value >> 32);
}

QString FormatVersionStr(uint16_t AMajor, uint16_t AMinor, uint16_t ARelease, uint16_t ABuild, int APrecision)
{
    if (APrecision < 1 || APrecision > 4)
        throw Exception(QStringLiteral("Neplatný počet číslic \"%1\" pro řetězec verze").arg(APrecision));
    const uint16_t parts[4] = {AMajor, AMinor, ARelease, ABuild};
    QStringList out;
    for (int i = 0; i < APrecision; ++i)
        out << QString::number(parts[i]);
    return out.join(QLatin1Char('.'));
}

QString FormatVersionStr(uint64_t AVersion, int APrecision)
{
    const TMDBVersion v{AVersion};
    return FormatVersionStr(v.Major(), v.Minor(), v.Release(), v.Build(), APrecision);
}

QString FormatVersionStr(const QString &AVersion, int APrecision)
{
    return FormatVersionStr(StrToVersion(AVersion), APrecision);
}

int64_t CompareVersions(uint64_t AFirst, uint64_t ASecond)
{
    // Compared instead of subtracted, because an unsigned difference would wrap and lose its sign.
    return AFirst > ASecond ? 1 : AFirst < ASecond ? -1 : 0;
}

int64_t CompareVersions(const QString &AFirst, const QString &ASecond)
{
    return CompareVersions(StrToVersion(AFirst), StrToVersion(ASecond));
}

bool TryGetFileVersionRec(const QString &AFileName, TMDBVersion &AVersion)
{
    // Cleared first, so that a false result or a raised error leaves an empty version and not the
    // caller's old one.
    AVersion.Clear();
    QFile file(AFileName);
    if (!QFileInfo(AFileName).isFile())
        throw Exception(QStringLiteral("Soubor \"%1\" neexistuje").arg(AFileName));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(AFileName, file.errorString()));
    const QByteArray data = file.readAll();
    const QByteArray tag(WENDLOR_VERSION_TAG);
    // A file can hold the tag more than once, so the search moves on until a hit is followed by a
    // digit. The first such text decides: if StrToVersion refuses it, for example for a fifth
    // part, the error is raised and no later hit is tried.
    for (qsizetype at = data.indexOf(tag); at >= 0; at = data.indexOf(tag, at + 1)) {
        qsizetype end = at + tag.size();
        // The uchar cast keeps bytes above 127 from reaching isdigit as negative values, which is
        // undefined.
        while (end < data.size() && (std::isdigit(uchar(data[end])) || data[end] == '.'))
            ++end;
        const QByteArray text = data.mid(at + tag.size(), end - at - tag.size());
        // The reader's own copy of the tag has no digits after it.
        if (text.isEmpty() || !std::isdigit(uchar(text[0])))
            continue;
        AVersion = TMDBVersion::Create(QString::fromLatin1(text));
        return true;
    }
    return false;
}

TMDBVersion GetFileVersionRec(const QString &AFileName)
{
    TMDBVersion v;
    if (!TryGetFileVersionRec(AFileName, v))
        throw EMDBVersionError(QStringLiteral("Soubor \"%1\" neobsahuje informace o verzi").arg(AFileName));
    return v;
}

TMDBVersion GetProgramVersion()
{
    // sizeof counts the terminating zero, hence the - 1: the pointer then lands on the first
    // character of the version.
    return TMDBVersion::Create(QString::fromLatin1(FileVersionMarker + sizeof(WENDLOR_VERSION_TAG) - 1));
}

QStringList BuildWebUpdateParams(const QString &AURL, const QString &AVersion, const QString &ARegKey,
                                 const QString &ADownloadDir, bool ASilent, bool AForce, int ATimeout,
                                 qint64 AAppRecHandle, const QString &AMutexName)
{
    QString dir = ADownloadDir;
    // The size test keeps a lone "/" intact; "/tmp//" becomes "/tmp".
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    QStringList args{
        QStringLiteral("url=") + AURL,
        QStringLiteral("version=") + FormatVersionStr(AVersion, 4),
        QStringLiteral("regkey=") + ARegKey,
        QStringLiteral("downloaddir=") + dir,
        QStringLiteral("timeout=%1").arg(ATimeout),
        QStringLiteral("mutexname=") + AMutexName,
    };
    if (ASilent)
        args << QStringLiteral("silent");
    if (AForce)
        args << QStringLiteral("force");
    if (AAppRecHandle != 0)
        args << QStringLiteral("apprechandle=%1").arg(AAppRecHandle);
    return args;
}

int RunWebUpdateProcess(const QString &AProgram, const QStringList &AParams, bool AWait)
{
    const QString workDir = QFileInfo(AProgram).absolutePath();
    if (!AWait) {
        QString error;
        if (!StartDetachedProcess(AProgram, AParams, workDir, &error))
            throw Exception(QStringLiteral("Program \"%1\" nelze spustit: %2").arg(AProgram, error));
        return 0;
    }

    // The process object outlives this call when the application quits while
    // waiting, so that the updater is not killed with it.
    auto *process = new QProcess;
    process->setProgram(AProgram);
    process->setArguments(AParams);
    process->setWorkingDirectory(workDir);
    process->start();
    // Nothing else owns the process object, so it is deleted before the raise, after its error
    // text has been copied.
    if (!process->waitForStarted()) {
        const QString error = process->errorString();
        delete process;
        throw Exception(QStringLiteral("Program \"%1\" nelze spustit: %2").arg(AProgram, error));
    }
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    // If the program has already ended, its finished signal will not come again, and entering the
    // loop would wait for nothing.
    if (process->state() != QProcess::NotRunning)
        loop.exec();
    // Still running here means the loop was left for another reason, such as the application
    // quitting. The object must not be deleted now, so its deletion is tied to the end of the
    // program.
    if (process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return 0;
    }
    // The exit code has a meaning only after a normal exit; a crash is answered with 0.
    const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : 0;
    delete process;
    return code;
}

int RunWebUpdateClient(bool AForceCheck, const TWebUpdateClientContext &AContext)
{
    try {
        // The feed file and the regkey value both depend on DBIsEmbedded and must be chosen alike.
        const QString path = AContext.DBIsEmbedded ? QStringLiteral("/sw/taru/downloads/update_embed.json")
                                                   : QStringLiteral("/sw/taru/downloads/update_client.json");
        const QString regKey = AContext.DBIsEmbedded ? QStringLiteral("taru_embed") : QStringLiteral("taru_client");
        QString host = AContext.FeedHost;
        // The path starts with a slash, so the host must not end with one: "host/" would otherwise
        // give "host//sw".
        while (host.endsWith(QLatin1Char('/')))
            host.chop(1);

        // This program's own version is the one it was built with; only
        // another program's file is read for its version.
        const QString version =
            (AContext.ProgramFile.isEmpty() ? GetProgramVersion() : GetFileVersionRec(AContext.ProgramFile)).ToString();

        // mkpath also succeeds when the folder already exists, so only a real failure raises.
        if (!QDir().mkpath(AContext.DownloadDir))
            throw Exception(QStringLiteral("Složku \"%1\" nelze vytvořit").arg(AContext.DownloadDir));
        // AForceCheck decides three things together: a forced check passes "force", not "silent",
        // and is waited for; otherwise it is "silent" and not waited for. The handle 0 leaves
        // apprechandle out.
        const QStringList params = BuildWebUpdateParams(host + path, version, regKey, AContext.DownloadDir,
                                                        !AForceCheck, AForceCheck, 3600, 0,
                                                        QStringLiteral("NIRAVEL-TARU-MUTEX"));
        const QString programDir =
            AContext.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : AContext.ProgramDir;
        return RunWebUpdateProcess(QDir(programDir).filePath(QLatin1String(WebUpdaterProgramName)), params,
                                   AForceCheck);
    } catch (const std::exception &e) {
        // Errors from reading the version, creating the folder and starting the updater all end
        // here. The result 0 alone does not tell them from a normal end; OnError or the log does.
        if (AContext.OnError)
            AContext.OnError(e);
        else
            qWarning().noquote() << QString::fromUtf8(e.what());
        return 0;
    }
}
