#pragma once
// Database-update scripts (".xdbs"): one XML file with an ordered list of
// version items, each holding an SQL script or a Pascal-script program, an
// optional condition, a description and a signature. TXMLDBScript is the
// script with its reader and writer, TXMLDBVersions its items, TXMLDBVersion
// one item. The file layout is described in dbadmin/README.md.
//
// Dates in the files are always "dd.MM.yyyy H:mm:ss" (local time), whatever
// the locale; reading accepts one- or two-digit day, month and hour.

#include "core/base/Exception.h"
#include "core/base/UMDBVersionUtils.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

// Every format error of a script file, and a refused signature.
WENDLOR_DECLARE_EXCEPTION(EXMLDBVersionsError, Exception)

class TXMLDBScript;
class TXMLDBVersions;
class TXMLDBVersion;

// File dialogs: the filter "Skripty pro evidenci (*.xdbs)" and the extension.
inline constexpr const char *XMLDBScriptFileFilter = "Skripty pro evidenci (*.xdbs)";
inline constexpr const char *XMLDBScriptFileExt = "xdbs";

// The script languages of an item.
inline constexpr const char *XMLDBLanguageSQL = "SQL";
inline constexpr const char *XMLDBLanguagePascal = "PASCALSCRIPT";

enum TXMLDBVersionsState { xvsLoading, xvsSaving, xvsReady };

// An item changed (not fired while the script is update-locked).
using TXMLDBVersionItemEvent = std::function<void(TXMLDBScript &AScript, TXMLDBVersion &AItem)>;
// Sets AIsValid (preset false) to whether ASignature is the item's signature.
using TXMLDBVersionCheckSignatureEvent =
    std::function<void(const TXMLDBVersion &AItem, const QString &ASignature, bool &AIsValid)>;
// Fills ASignature with the item's signature; true when one was made.
using TXMLDBVersionCreateSignatureEvent = std::function<bool(const TXMLDBVersion &AItem, QString &ASignature)>;

// The fixed date-time text of the files: "21.06.2022 10:36:36".
QString XMLDBDateTimeToStr(const QDateTime &AValue);
// Reads that text; anything else raises EXMLDBVersionsError.
QDateTime XMLDBStrToDateTime(const QString &AText);
// "true"/"false" in any case, or a number (0 false, other true); anything
// else raises EXMLDBVersionsError.
bool XMLDBStrToBool(const QString &AText);

class TXMLDBVersion
{
public:
    ~TXMLDBVersion();
    TXMLDBVersion(const TXMLDBVersion &) = delete;
    TXMLDBVersion &operator=(const TXMLDBVersion &) = delete;

    // Setting a version another item has raises "Version %s allready exists";
    // a new version re-sorts the collection.
    TMDBVersion Version() const { return FVersion; }
    void SetVersion(const TMDBVersion &AValue);
    QString VersionString() const { return FVersion.ToString(); }
    // Parses the text (EMDBVersionError when malformed).
    void SetVersionString(const QString &AValue);
    int VersionMajor() const { return FVersion.Major(); }
    int VersionMinor() const { return FVersion.Minor(); }
    int VersionRelease() const { return FVersion.Release(); }
    int VersionBuild() const { return FVersion.Build(); }
    void SetVersionMajor(int AValue);
    void SetVersionMinor(int AValue);
    void SetVersionRelease(int AValue);
    void SetVersionBuild(int AValue);

    // A Pascal-script expression; empty means always true.
    QString Condition() const { return FCondition; }
    void SetCondition(const QString &AValue);
    // "SQL" or "PASCALSCRIPT".
    QString ScriptLanguage() const { return FScriptLanguage; }
    void SetScriptLanguage(const QString &AValue);
    QStringList Script() const { return FScript; }
    void SetScript(const QStringList &AValue);
    // The script's lines, each ended by CR LF.
    QString ScriptText() const;
    // Splits at CR LF, LF or CR; a final line break ends the last line.
    void SetScriptText(const QString &AValue);

    // 128 upper-case hexadecimal digits, or empty.
    QString Signature() const { return FSignature; }
    QDateTime CreateTime() const { return FCreateTime; }
    QDateTime ModifiedTime() const { return FModifiedTime; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &AValue);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    bool Modified() const { return FModified; }
    void SetModified(bool AValue) { FModified = AValue; }

    // Empty or a version text; the setters trim, and a text that is not a
    // version raises EMDBVersionError.
    QString MinServerVersion() const { return FMinServerVersion; }
    void SetMinServerVersion(const QString &AValue);
    QString MinDBVersion() const { return FMinDBVersion; }
    void SetMinDBVersion(const QString &AValue);

    TXMLDBVersions &Collection() const { return FCollection; }
    // The owning script, or nullptr.
    TXMLDBScript *XMLDBScript() const;
    // Position in the collection.
    int Index() const;
    // "Version 1.2.0.0".
    QString GetDisplayName() const;

    // Asks the script's OnCheckSignature; without a script or a handler the
    // item is refused (false).
    bool CheckSignature() const;
    // Asks the script's OnCreateSignature for a new signature; false (and
    // the signature kept) without a handler.
    bool CreateSignature();
    // Copies every field of ASource (version, condition, language, script,
    // signature, times, description, enabled, minimal versions), clears
    // Modified, then CreateSignature.
    void Assign(const TXMLDBVersion &ASource);

    // Fills the item from the VERSION_ITEM element at which AReader stands
    // (reads up to its end) of a file of format AFormat.
    void ReadFromNode(QXmlStreamReader &AReader, const TMDBVersion &AFormat);
    // Writes the item as a VERSION_ITEM element of format AFormat.
    void WriteToNode(QXmlStreamWriter &AWriter, const TMDBVersion &AFormat);

private:
    friend class TXMLDBVersions;
    // Numbered after the highest item of the collection (minor part plus
    // one; 1.0.0.0 for the first).
    explicit TXMLDBVersion(TXMLDBVersions &ACollection);
    void Changed();
    void StoreVersion(const TMDBVersion &AValue);
    static QString CheckedVersionText(const QString &AValue);

    TXMLDBVersions &FCollection;
    TMDBVersion FVersion;
    QString FCondition;
    QString FScriptLanguage;
    QStringList FScript;
    QString FSignature;
    QDateTime FCreateTime, FModifiedTime;
    QString FDescription;
    bool FEnabled = true;
    bool FModified = false;
    QString FMinServerVersion, FMinDBVersion;
};

class TXMLDBVersions
{
public:
    explicit TXMLDBVersions(TXMLDBScript *AXMLDBScript = nullptr);
    ~TXMLDBVersions();
    TXMLDBVersions(const TXMLDBVersions &) = delete;
    TXMLDBVersions &operator=(const TXMLDBVersions &) = delete;

    int Count() const { return int(FItems.size()); }
    TXMLDBVersion &Items(int AIndex) const;
    TXMLDBVersion &operator[](int AIndex) const { return Items(AIndex); }
    // A new item, numbered after the highest one.
    TXMLDBVersion &Add();
    // A new item read from the VERSION_ITEM element at which AReader stands;
    // when reading fails the item is removed again and the error passed on.
    TXMLDBVersion &Add(QXmlStreamReader &AReader, const TMDBVersion &AFormat);
    void Delete(int AIndex);
    void Clear();
    // The first item with exactly that version, or nullptr.
    TXMLDBVersion *FindVersion(const TMDBVersion &AVersion) const;
    // Ascending by version.
    void Sort();

    // Lowest, highest, highest enabled item (each sorts first), or nullptr.
    TXMLDBVersion *FirstVersion();
    TXMLDBVersion *LastVersion();
    TXMLDBVersion *LastEnabledVersion();
    // "1.0.0.0" when empty; else the highest item's major and minor, its
    // release plus one and build 0.
    QString FirstUniqueVersionStr();
    // Any item modified.
    bool Modified() const;
    TXMLDBVersionsState XMLState() const { return FXMLState; }
    TXMLDBScript *XMLDBScript() const { return FXMLDBScript; }

private:
    friend class TXMLDBScript;
    friend class TXMLDBVersion;
    void SetXMLState(TXMLDBVersionsState AValue) { FXMLState = AValue; }
    int IndexOf(const TXMLDBVersion *AItem) const;

    TXMLDBScript *FXMLDBScript;
    TXMLDBVersionsState FXMLState = xvsReady;
    std::vector<std::unique_ptr<TXMLDBVersion>> FItems;
};

class TXMLDBScript : public QObject
{
public:
    // The owner frees the script with itself; the object name is the one
    // the signature error names.
    explicit TXMLDBScript(QObject *AOwner = nullptr);
    ~TXMLDBScript() override;

    // Format 3.0.0.0, no project, no description, times now, no items,
    // not modified.
    void NewScript();

    // Reads a file (see DecodeFileText) and parses it; afterwards nothing is
    // modified. Errors of reading, format and signatures propagate.
    void LoadFromFile(const QString &AFileName);
    // Writes the script as UTF-8 with a byte-order mark, replacing the file
    // only when it is complete.
    void SaveToFile(const QString &AFileName);
    // The file's text: a UTF-8, UTF-16LE or UTF-16BE byte-order mark selects
    // that encoding; without one the bytes are read as UTF-8 when they are
    // valid UTF-8 and in the Windows-1250 code page otherwise.
    static QString DecodeFileText(const QByteArray &AData);

    // Writes the whole script as XML text (format 3.0.0.0, items sorted).
    QString SaveToXML();
    // Reads the script from XML text: the items are replaced, format 2.0 and
    // later items have their signatures checked.
    void LoadFromXML(const QString &AText);
    // The same as lines.
    QStringList XML();
    void SetXML(const QStringList &AValue);

    // The format version of the script (read from the file, 3.0.0.0 after
    // writing).
    TMDBVersion ScriptVersion() const { return FScriptVersion; }
    QString ScriptVersionStr() const { return FScriptVersion.ToString(); }
    QString ProjectName() const { return FProjectName; }
    void SetProjectName(const QString &AValue);
    QString Description() const { return FDescription; }
    void SetDescription(const QString &AValue);
    QDateTime CreateTime() const { return FCreateTime; }
    // Also raises ModifiedTime to the value when it is earlier.
    void SetCreateTime(const QDateTime &AValue);
    QDateTime ModifiedTime() const { return FModifiedTime; }
    void SetModifiedTime(const QDateTime &AValue) { FModifiedTime = AValue; }
    TXMLDBVersions &Versions() { return *FVersions; }
    const TXMLDBVersions &Versions() const { return *FVersions; }

    // The script or any item modified. True stamps ModifiedTime with now;
    // false clears the flag of the script and of every item.
    bool Modified() const;
    void SetModified(bool AValue);

    // While locked, OnVersionItemChanged is not fired.
    void BeginUpdate() { ++FUpdateLockCount; }
    void EndUpdate();
    bool IsUpdateLocked() const { return FUpdateLockCount > 0; }

    TXMLDBVersionItemEvent OnVersionItemChanged;
    TXMLDBVersionCheckSignatureEvent OnCheckSignature;
    TXMLDBVersionCreateSignatureEvent OnCreateSignature;

private:
    void ReadItems(QXmlStreamReader &AReader);
    void WriteItems(QXmlStreamWriter &AWriter);

    TMDBVersion FScriptVersion;
    QString FProjectName, FDescription;
    QDateTime FCreateTime, FModifiedTime;
    std::unique_ptr<TXMLDBVersions> FVersions;
    bool FModified = false;
    int FUpdateLockCount = 0;
    QStringList FXML;
};
