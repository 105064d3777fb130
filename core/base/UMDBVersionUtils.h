#pragma once
// Version numbers (four 16-bit parts in one 64-bit value), the version of a
// program file, and the start of the web updater.

#include "core/base/Exception.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>

// A version text or part that cannot be read.
WENDLOR_DECLARE_EXCEPTION(EMDBVersionError, Exception)

// Major.Minor.Release.Build, most significant first.
struct TMDBVersion
{
    uint64_t Version = 0;

    uint32_t LS() const { return uint32_t(Version); }
    uint32_t MS() const { return uint32_t(Version >> 32); }
    uint16_t Build() const { return uint16_t(Version); }
    uint16_t Release() const { return uint16_t(Version >> 16); }
    uint16_t Minor() const { return uint16_t(Version >> 32); }
    uint16_t Major() const { return uint16_t(Version >> 48); }

    void Clear() { Version = 0; }
    // Each part must lie in 0..65535.
    static TMDBVersion Create(int64_t AMajor, int64_t AMinor, int64_t ARelease, int64_t ABuild);
    static TMDBVersion Create(const QString &AVersion);
    static TMDBVersion FromValue(uint64_t AVersion) { return TMDBVersion{AVersion}; }

    // 1 to 4 parts.
    QString GetAsString(int APrecision) const;
    QString ToString() const { return GetAsString(4); }

    friend auto operator<=>(const TMDBVersion &, const TMDBVersion &) = default;
};

// Reads "a.b.c.d": missing trailing parts are 0 ("4.0" is 4.0.0.0, "" is
// 0.0.0.0); a part that is not a number in 0..65535, or a fifth part, raises
// EMDBVersionError.
uint64_t StrToVersion(const QString &AValue);
uint32_t StrToVersion(const QString &AValue, uint32_t &AVersionLS);

uint64_t EncodeVersion(uint32_t MS, uint32_t LS);
uint64_t EncodeVersion(uint16_t verMajor, uint16_t verMinor, uint16_t verRelease, uint16_t verBuild);
void DecodeVersion(uint64_t Value, uint16_t &verMajor, uint16_t &verMinor, uint16_t &verRelease,
                   uint16_t &verBuild);
uint32_t DecodeVersion(uint64_t Value, uint32_t &LS);

// "%d", "%d.%d", "%d.%d.%d" or "%d.%d.%d.%d"; another precision raises.
QString FormatVersionStr(uint16_t AMajor, uint16_t AMinor, uint16_t ARelease, uint16_t ABuild, int APrecision);
QString FormatVersionStr(uint64_t AVersion, int APrecision);
QString FormatVersionStr(const QString &AVersion, int APrecision);

// Positive when the first is newer, 0 when equal, negative when older.
int64_t CompareVersions(uint64_t AFirst, uint64_t ASecond);
int64_t CompareVersions(const QString &AFirst, const QString &ASecond);

// The version built into one of the system's program files. A missing file
// raises "Soubor \"%s\" neexistuje"; a file that carries no version raises
// EMDBVersionError.
TMDBVersion GetFileVersionRec(const QString &AFileName);
// The same, or an empty version when the file carries none.
bool TryGetFileVersionRec(const QString &AFileName, TMDBVersion &AVersion);
// The version this program was built with.
TMDBVersion GetProgramVersion();

// The updater's arguments: url=, version= (four parts), regkey=,
// downloaddir= (no trailing separator), timeout=, mutexname=, then "silent",
// "force" and apprechandle= as given.
QStringList BuildWebUpdateParams(const QString &AURL, const QString &AVersion, const QString &ARegKey,
                                 const QString &ADownloadDir, bool ASilent, bool AForce, int ATimeout,
                                 qint64 AAppRecHandle, const QString &AMutexName);

// Starts AProgram with the arguments in its own folder. Without AWait it
// returns 0 at once; with AWait it runs the caller's event loop until the
// program ends and answers its exit code (0 when the application quits
// meanwhile; the updater then runs on). A program that cannot be started
// raises an Exception.
int RunWebUpdateProcess(const QString &AProgram, const QStringList &AParams, bool AWait);

// What the updater start needs of the running program.
struct TWebUpdateClientContext
{
    bool DBIsEmbedded = false; // local version: embedded channel
    QString FeedHost;          // the maker's update address, e.g. https://host
    QString DownloadDir;       // the program's temp folder (created when missing)
    QString ProgramDir;        // folder of the updater; empty: this program's folder
    QString ProgramFile;       // file whose version is reported; empty: this program's built-in version
    // Shows an error of the start; without it the error is written to the log.
    std::function<void(const std::exception &)> OnError;
};

// The updater's program name in the program folder.
inline constexpr const char *WebUpdaterProgramName = "Quillan3";

// Checks for updates: silently and without waiting, or forced and waited for.
// Answers the updater's exit code, or 0; errors go to AContext.OnError.
int RunWebUpdateClient(bool AForceCheck, const TWebUpdateClientContext &AContext);
