#pragma once
// The program's settings outside the database: where the database is and
// how to reach it, the remembered login, the proxy, the look of the windows,
// the print offsets of the certificate cards, per-report options and the
// application's folders. Keys lie under "Software/Vestrin/Wendlor": the root
// and "database" in the machine hive (QSettings system scope), the other
// sub-keys in the user hive (user scope). The main program, the setup
// library and the launcher share this layout.

#include "core/base/Exception.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

class QSettings;

// A setting that could not be stored (for example the machine hive without
// the right to write there).
WENDLOR_DECLARE_EXCEPTION(EWendlorRegistryError, Exception)

enum class TMEHive { Machine, User };

// The settings file of a hive; keys are full paths from "Software/".
std::unique_ptr<QSettings> MEOpenHive(TMEHive AHive);

class TWendlorRegistry
{
public:
    // Connection protocols of a server database.
    enum TProtocol : uint8_t { TCP, SPX, NamedPipe, Local };
    // The look of the windows (kept as its ordinal).
    enum TLookAndFeelKind : uint8_t { lfFlat, lfStandard, lfUltraFlat, lfOffice11 };

    static constexpr const char *KeyRoot = "Software/Vestrin/Wendlor";
    // Default of the key text of the enciphered values (setting CipherKey).
    static constexpr const char *DefaultCipherKey = "!#*QwN^%&zRk";
    // Default of the update feed's address (setting UpdateHost).
    static constexpr const char *DefaultUpdateHost = "https://www.vestrin.cz";
    // Default of the business register's address (setting AresHost).
    static constexpr const char *DefaultAresHost = "https://wwwinfo.mfcr.cz";
    // Default of the password of the backup archives (setting
    // ArchivePassword).
    static constexpr const char *DefaultArchivePassword = "%k47w&bQz";
    // Default of the key text of the update-script item signatures (setting
    // XMLDBScriptKey, 13 characters).
    static constexpr const char *DefaultXMLDBScriptKey = "v9#Rq2!Lm@Xe4";

    // Loads the settings.
    TWendlorRegistry();
    // Stores the settings; a failure there is written to the log only.
    ~TWendlorRegistry();
    TWendlorRegistry(const TWendlorRegistry &) = delete;
    TWendlorRegistry &operator=(const TWendlorRegistry &) = delete;

    void LoadProperties();
    // Writes every group it can and raises EWendlorRegistryError naming the
    // ones it could not. Only values that changed are written: a settings
    // file in which nothing changed is left as it is.
    void StoreProperties();

    // machine root (written by the installer)
    QString AppDir() const { return FAppDir; }
    QString CipherKey() const { return FCipherKey; }
    QString UpdateHost() const { return FUpdateHost; }
    // The business register's scheme and host, without a trailing slash.
    QString AresHost() const { return FAresHost; }
    QString ArchivePassword() const { return FArchivePassword; }
    QString XMLDBScriptKey() const { return FXMLDBScriptKey; }
    // The maker's support (setting SupportMail, a mailto: address): the
    // main window's mail command and the mailed backups.
    QString SupportMail() const { return FSupportMail; }
    // The same without "mailto:".
    QString SupportMailAddress() const { return FSupportMailAddress; }
    QString SupportMailName() const { return FSupportMailName; }
    // The national body's database server: its address (setting ANBServer),
    // the database on it (ANBDatabase: the alias, or a path; "OABILLGVFR"
    // when unset) and the password of the program's login there
    // (ANBPassword). No address or password is built in; the program only
    // reads them and never writes, logs or shows the password.
    QString ANBServer() const { return FANBServer; }
    QString ANBDatabase() const { return FANBDatabase; }
    QString ANBPassword() const { return FANBPassword; }

    // database (machine); the first three write at once
    bool DBIsEmbedded() const { return FDBIsEmbedded; }
    void SetDBIsEmbedded(bool AValue);
    TProtocol DBProtocol() const { return FDBProtocol; }
    void SetDBProtocol(TProtocol AValue);
    // Empty for an embedded database.
    QString DBServerName() const { return FDBIsEmbedded ? QString() : FDBServerName; }
    void SetDBServerName(const QString &AValue);
    QString LastUser() const { return FLastUser; }
    void SetLastUser(const QString &AValue) { FLastUser = AValue; }
    QString BackupDir() const { return FBackupDir; }
    void SetBackupDir(const QString &AValue) { FBackupDir = AValue; }
    QString ExportDir() const { return FExportDir; }
    void SetExportDir(const QString &AValue) { FExportDir = AValue; }
    QString BackupFileExt() const { return FBackupFileExt; }
    void SetBackupFileExt(const QString &AValue) { FBackupFileExt = AValue; }
    bool CheckLastBackupDate() const { return FCheckLastBackupDate; }
    void SetCheckLastBackupDate(bool AValue) { FCheckLastBackupDate = AValue; }
    int CheckLastBackupAfter() const { return FCheckLastBackupAfter; }
    void SetCheckLastBackupAfter(int AValue) { FCheckLastBackupAfter = AValue; }
    bool PrintCardsPeriodyA4() const { return FPrintCardsPeriodyA4; }
    void SetPrintCardsPeriodyA4(bool AValue) { FPrintCardsPeriodyA4 = AValue; }
    bool PrintCardsDelniciA4() const { return FPrintCardsDelniciA4; }
    void SetPrintCardsDelniciA4(bool AValue) { FPrintCardsDelniciA4 = AValue; }
    bool PrintCardsDelniciRotated() const { return FPrintCardsDelniciRotated; }
    void SetPrintCardsDelniciRotated(bool AValue) { FPrintCardsDelniciRotated = AValue; }

    // cards (user)
    int PrintCardsPeriodyLeft() const { return FPrintCardsPeriodyLeft; }
    void SetPrintCardsPeriodyLeft(int AValue) { FPrintCardsPeriodyLeft = AValue; }
    int PrintCardsPeriodyTop() const { return FPrintCardsPeriodyTop; }
    void SetPrintCardsPeriodyTop(int AValue) { FPrintCardsPeriodyTop = AValue; }
    int PrintCardsDelniciLeft() const { return FPrintCardsDelniciLeft; }
    void SetPrintCardsDelniciLeft(int AValue) { FPrintCardsDelniciLeft = AValue; }
    int PrintCardsDelniciTop() const { return FPrintCardsDelniciTop; }
    void SetPrintCardsDelniciTop(int AValue) { FPrintCardsDelniciTop = AValue; }

    // internet (user)
    QString InternetProxy() const { return FInternetProxy; }
    void SetInternetProxy(const QString &AValue) { FInternetProxy = AValue; }
    QString InternetProxyUserName() const { return FInternetProxyUserName; }
    void SetInternetProxyUserName(const QString &AValue) { FInternetProxyUserName = AValue; }
    QString InternetProxyPassword() const { return FInternetProxyPassword; }
    void SetInternetProxyPassword(const QString &AValue) { FInternetProxyPassword = AValue; }

    // login (user); the setters write at once
    bool RememberLogin() const { return FRememberLogin; }
    void SetRememberLogin(bool AValue);
    QString RememberUserName() const { return FRememberUserName; }
    void SetRememberUserName(const QString &AValue);
    QString RememberPassword() const { return FRememberPassword; }
    void SetRememberPassword(const QString &AValue);

    // visual (user)
    TLookAndFeelKind LookAndFeelKind() const { return FLookAndFeelKind; }
    void SetLookAndFeelKind(TLookAndFeelKind AValue) { FLookAndFeelKind = AValue; }
    bool LookAndFeelNativeStyle() const { return FLookAndFeelNativeStyle; }
    void SetLookAndFeelNativeStyle(bool AValue) { FLookAndFeelNativeStyle = AValue; }
    bool ShowNIRAVELLogo() const { return FShowNIRAVELLogo; }
    void SetShowNIRAVELLogo(bool AValue) { FShowNIRAVELLogo = AValue; }

    // Kept for the run only.
    bool DBDataIsReadOnly() const { return FDBDataIsReadOnly; }
    void SetDBDataIsReadOnly(bool AValue) { FDBDataIsReadOnly = AValue; }

    // computed
    QString DBFilename() const;
    QString DatabaseName() const;
    QString DBClientLibraryName() const;
    QString ReplaceDir() const;
    QString ReportDir() const;
    QString TempDir() const;

    // Options of one report, under reports/<report name> (user).
    bool ReadReportBoolean(const QString &AReportName, const QString &APropName, bool ADefault) const;
    int ReadReportInteger(const QString &AReportName, const QString &APropName, int ADefault) const;
    QString ReadReportstring(const QString &AReportName, const QString &APropName, const QString &ADefault) const;
    void WriteReportBoolean(const QString &AReportName, const QString &APropName, bool AValue);
    void WriteReportInteger(const QString &AReportName, const QString &APropName, int AValue);
    void WriteReportString(const QString &AReportName, const QString &APropName, const QString &AValue);

    // The local version of a user who may not write the machine's settings:
    // the command-line installer keeps DBIsEmbedded and LastUser under
    // "database" in his own hive, where they count while the machine's
    // settings have none.
    //
    // The machine's own DBIsEmbedded; none when it has not been set.
    static std::optional<bool> MachineDBIsEmbedded();
    // Writes DBIsEmbedded True and LastUser under "database" of AHive at
    // once; raises EWendlorRegistryError when they cannot be stored.
    static void StoreLocalVersion(TMEHive AHive, const QString &ALastUser);
    // The local database: the programs' folder + "../data/wendlor.fdb".
    static QString LocalDBFilename();

    static QString EncodeDatabaseName(TProtocol aProtocol, const QString &sServer, const QString &sDatabase);
    static QString ProtocolName(TProtocol AValue);
    // The four parts of the file's version, empty when it carries none; a
    // missing file raises "Soubor \"%s\" neexistuje".
    static QString GetFileVersion(const QString &sFileName);

    // The installer's record of the installation.
    static QString GetTARUAppID();
    static QString GetTARUInnoSetupKey();
    // One "name=value" line per value of that key; false when it is missing.
    static bool GetTARUInnoSetupValues(QStringList &AList);

private:
    QString Cipher(const QString &AText, bool AEncrypt) const;

    QString FANBServer, FANBDatabase, FANBPassword;
    QString FAppDir, FCipherKey, FUpdateHost, FAresHost, FArchivePassword, FXMLDBScriptKey, FSupportMail, FSupportMailAddress,
        FSupportMailName;
    bool FDBIsEmbedded = false;
    TProtocol FDBProtocol = TCP;
    QString FDBServerName, FLastUser, FBackupDir, FExportDir;
    QString FBackupFileExt = QStringLiteral(".7z");
    bool FCheckLastBackupDate = true;
    int FCheckLastBackupAfter = 14;
    bool FPrintCardsPeriodyA4 = false, FPrintCardsDelniciA4 = false, FPrintCardsDelniciRotated = false;
    int FPrintCardsPeriodyLeft = 52, FPrintCardsPeriodyTop = 0, FPrintCardsDelniciLeft = 31,
        FPrintCardsDelniciTop = 0;
    QString FInternetProxy, FInternetProxyUserName, FInternetProxyPassword;
    bool FRememberLogin = false;
    QString FRememberUserName, FRememberPassword;
    TLookAndFeelKind FLookAndFeelKind = lfUltraFlat;
    bool FLookAndFeelNativeStyle = true, FShowNIRAVELLogo = true;
    bool FDBDataIsReadOnly = false;
};

// The process's one instance, created on first use.
TWendlorRegistry &WendlorRegistry();
// Stores and frees it (at shutdown; errors are logged). A later use creates
// and loads a new one.
void FreeWendlorRegistry();
