/*
 * Loads the program's settings from two INI files, the machine's and the user's, into one shared
 * object and writes them back. WendlorRegistry() creates the object on first use; its constructor
 * loads and its destructor stores, so FreeWendlorRegistry() also saves. The database and login
 * setters do not wait for that: they write through WriteNow and change their field only
 * afterwards. TRegKey gives typed access to one subkey of a hive, and the proxy and login texts
 * pass through Cipher on their way in and out.
 */
#include "core/base/UWendlorRegistry.h"

#include "core/base/UMDBVersionUtils.h"
#include "core/base/UMECipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtDebug>

#include <functional>

namespace {

// Whether this user can write the machine settings file (or create it).
bool MachineSettingsWritable()
{
    const QFileInfo file(MEOpenHive(TMEHive::Machine)->fileName());
    if (file.exists())
        return file.isFile() && file.isWritable();
    // A missing file is created in its folder, and missing folders in the
    // nearest one that exists.
    QFileInfo folder(file.path());
    // Climbs to the nearest existing folder: for /a/b/c/file with only /a present, the answer
    // depends on whether /a is writable. The isRoot() test ends the climb at the top.
    while (!folder.exists() && !folder.isRoot())
        folder.setFile(folder.path());
    return folder.isDir() && folder.isWritable();
}

const QString Database = QStringLiteral("database");
const QString Cards = QStringLiteral("cards");
const QString Internet = QStringLiteral("internet");
const QString Login = QStringLiteral("login");
const QString Reports = QStringLiteral("reports");
const QString Visual = QStringLiteral("visual");

// Indexed by TProtocol when writing and searched by index when loading, so the order must match
// the enumeration. The names themselves are stored in the file; after renaming one, a saved value
// would no longer be recognised.
const char *const ProtocolNames[] = {"TCP", "SPX", "NamedPipe", "Local"};

QString BoolText(bool AValue)
{
    return AValue ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// One key of a hive, opened for reading and writing typed values the way
// the settings have always been kept: Booleans as TRUE/FALSE, integers as
// numbers, enumerations by name.
class TRegKey
{
public:
    // The group stays open as long as the object lives, so the names given to the other methods
    // are relative to FPath. An empty subkey addresses KeyRoot itself.
    TRegKey(TMEHive AHive, const QString &ASubKey) : FHive(AHive), FSettings(MEOpenHive(AHive))
    {
        FPath = QLatin1String(TWendlorRegistry::KeyRoot);
        if (!ASubKey.isEmpty())
            FPath += QLatin1Char('/') + ASubKey;
        FSettings->beginGroup(FPath);
    }

    bool Exists(const QString &AName) const { return FSettings->contains(AName); }

    QString ReadString(const QString &AName, const QString &ADefault) const
    {
        return Exists(AName) ? FSettings->value(AName).toString() : ADefault;
    }

    // A missing value and one that is not a number both fail the conversion and give the default.
    int ReadInteger(const QString &AName, int ADefault) const
    {
        bool ok = false;
        const int v = FSettings->value(AName).toInt(&ok);
        return ok ? v : ADefault;
    }

    // Text is compared without regard to case or surrounding blanks, so " yes " counts as true.
    // Anything unrecognised, a missing value and "1" included, gives the default.
    bool ReadBoolean(const QString &AName, bool ADefault) const
    {
        const QVariant v = FSettings->value(AName);
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        const QString s = v.toString().trimmed().toUpper();
        if (s == QLatin1String("TRUE") || s == QLatin1String("YES") || s == QLatin1String("Y"))
            return true;
        if (s == QLatin1String("FALSE") || s == QLatin1String("NO") || s == QLatin1String("N"))
            return false;
        return ADefault;
    }

    // A missing value gives an empty array, so the caller has to check the size before taking a
    // byte.
    QByteArray ReadBinary(const QString &AName) const { return FSettings->value(AName).toByteArray(); }

    // With OnlyChanges a value the key holds already is not written again,
    // so that a settings file in which nothing changed is not rewritten.
    void Write(const QString &AName, const QVariant &AValue)
    {
        if (!OnlyChanges || !IsStored(AName, AValue))
            FSettings->setValue(AName, AValue);
    }
    // Off unless the caller sets it: WriteNow passes its value on unconditionally, while
    // StoreProperties switches this on for its sections.
    bool OnlyChanges = false;
    void WriteBoolean(const QString &AName, bool AValue) { Write(AName, BoolText(AValue)); }

    // Makes the writes durable; raises when they could not be stored.
    void Commit()
    {
        // setValue only changes the settings in memory. The status tells whether they reached the
        // file only after sync().
        FSettings->sync();
        if (FSettings->status() == QSettings::NoError)
            return;
        QString msg = QStringLiteral("Nastavení \"%1\" nelze uložit do souboru \"%2\".")
                          .arg(FPath, QDir::toNativeSeparators(FSettings->fileName()));
        if (FHive == TMEHive::Machine)
            msg += QStringLiteral(" Nastavení počítače může měnit jen správce.");
        throw EWendlorRegistryError(msg);
    }

    QSettings &Settings() { return *FSettings; }

private:
    // Whether the key holds AValue already (the file keeps numbers as text).
    bool IsStored(const QString &AName, const QVariant &AValue) const
    {
        if (!Exists(AName))
            return false;
        // Text read from the file is converted to the type of the new value before comparing, so a
        // stored "14" equals the integer 14. Text that cannot be converted counts as different and
        // is overwritten.
        QVariant stored = FSettings->value(AName);
        if (stored.metaType() != AValue.metaType() && !stored.convert(AValue.metaType()))
            return false;
        return stored == AValue;
    }

    TMEHive FHive;
    std::unique_ptr<QSettings> FSettings;
    QString FPath;
};

// Writes one value at once; raises when it cannot be stored.
void WriteNow(TMEHive AHive, const QString &ASubKey, const QString &AName, const QVariant &AValue)
{
    // The object is opened for this one value, so the error raised by Commit concerns this write
    // and not changes still pending elsewhere.
    TRegKey k(AHive, ASubKey);
    k.Write(AName, AValue);
    k.Commit();
}

QString ProgramDir()
{
    // applicationDirPath() needs an application object; without one the current folder stands in.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

// The separator is added only when missing, so "/opt/app" and "/opt/app/" both give
// "/opt/app/reports" for "reports".
QString SubDir(const QString &ADir, const char *AName)
{
    QString dir = ADir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QLatin1String(AName);
}

// Holds the one owner of the shared object. WendlorRegistry() fills it and FreeWendlorRegistry()
// empties it.
std::unique_ptr<TWendlorRegistry> &Instance()
{
    static std::unique_ptr<TWendlorRegistry> instance;
    return instance;
}

} // namespace

std::unique_ptr<QSettings> MEOpenHive(TMEHive AHive)
{
    // Each hive is its own file and nothing else. Settings opened by scope
    // would also carry the machine's files inside the user hive and write
    // them back on every save: after one failed save to the machine file its
    // unsaved values made every later save of the user's settings fail too.
    // The user hive never shows the machine's values either.
    const QString fileName =
        QSettings(QSettings::IniFormat, AHive == TMEHive::Machine ? QSettings::SystemScope : QSettings::UserScope,
                  QStringLiteral("Vestrin"), QStringLiteral("Wendlor"))
            .fileName();
    return std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

TWendlorRegistry::TWendlorRegistry()
{
    LoadProperties();
}

TWendlorRegistry::~TWendlorRegistry()
{
    // An exception leaving a destructor would end the program, so a failed save is only logged
    // here. Code that must know the outcome has to call StoreProperties itself.
    try {
        StoreProperties();
    } catch (const std::exception &e) {
        qWarning().noquote() << QString::fromUtf8(e.what());
    }
}

// Most database values pass their own field as the default, so a value missing from the file
// leaves the field as it was. The sections after them use fixed defaults, so a missing value there
// resets the field.
void TWendlorRegistry::LoadProperties()
{
    const TRegKey db(TMEHive::Machine, Database);
    // The user's own values where the machine has none (StoreLocalVersion).
    const TRegKey own(TMEHive::User, Database);
    // Presence decides here, not the value: a machine entry of FALSE is not overridden by TRUE in
    // the user's settings.
    FDBIsEmbedded = db.Exists(QStringLiteral("DBIsEmbedded")) ? db.ReadBoolean(QStringLiteral("DBIsEmbedded"), FDBIsEmbedded)
                                                              : own.ReadBoolean(QStringLiteral("DBIsEmbedded"), FDBIsEmbedded);
    const QString protocol = db.ReadString(QStringLiteral("DBProtocol"), QString());
    // An unknown or missing name matches no entry and leaves FDBProtocol unchanged.
    for (int i = 0; i < 4; ++i)
        if (protocol == QLatin1String(ProtocolNames[i]))
            FDBProtocol = TProtocol(i);
    FDBServerName = db.ReadString(QStringLiteral("DBServerName"), FDBServerName);
    FLastUser = db.ReadString(QStringLiteral("LastUser"), FLastUser);
    // Here an empty machine value also falls back to the user's own, unlike DBIsEmbedded, where
    // the entry only has to exist.
    if (FLastUser.isEmpty())
        FLastUser = own.ReadString(QStringLiteral("LastUser"), FLastUser);
    FBackupDir = db.ReadString(QStringLiteral("BackupDir"), FBackupDir);
    FExportDir = db.ReadString(QStringLiteral("ExportDir"), FExportDir);
    FPrintCardsPeriodyA4 = db.ReadBoolean(QStringLiteral("PrintCardsPeriodyA4"), FPrintCardsPeriodyA4);
    FPrintCardsDelniciA4 = db.ReadBoolean(QStringLiteral("PrintCardsDelniciA4"), FPrintCardsDelniciA4);
    FPrintCardsDelniciRotated = db.ReadBoolean(QStringLiteral("PrintCardsDelniciRotated"), FPrintCardsDelniciRotated);
    // The backup reminder and the backup extension as the settings window
    // saved them; on a fresh machine on after 14 days and ".7z".
    FCheckLastBackupDate = db.ReadBoolean(QStringLiteral("CheckLastBackupDate"), FCheckLastBackupDate);
    FCheckLastBackupAfter = db.ReadInteger(QStringLiteral("CheckLastBackupAfter"), FCheckLastBackupAfter);
    // Off together with 0 days is taken as never set and becomes on after 14 days. Off with 30
    // days is kept, so a reminder switched off stays off only while its number of days is not 0.
    if (!FCheckLastBackupDate && FCheckLastBackupAfter == 0) {
        FCheckLastBackupDate = true;
        FCheckLastBackupAfter = 14;
    }
    FBackupFileExt = db.ReadString(QStringLiteral("BackupFileExt"), FBackupFileExt);
    // ReadString uses its default only for a missing entry, so one that exists but is empty needs
    // this second test. The same holds for the similar tests below.
    if (FBackupFileExt.isEmpty())
        FBackupFileExt = QStringLiteral(".7z");

    const TRegKey root(TMEHive::Machine, QString());
    FAppDir = root.ReadString(QStringLiteral("AppDir"), QString());
    // Must be read before the internet and login sections, whose values are deciphered with this
    // key.
    FCipherKey = root.ReadString(QStringLiteral("CipherKey"), QLatin1String(DefaultCipherKey));
    FUpdateHost = root.ReadString(QStringLiteral("UpdateHost"), QLatin1String(DefaultUpdateHost));
    FAresHost = root.ReadString(QStringLiteral("AresHost"), QLatin1String(DefaultAresHost));
    if (FAresHost.isEmpty())
        FAresHost = QLatin1String(DefaultAresHost);
    // Cuts every trailing slash, so a path beginning with a slash can be appended without doubling
    // it.
    while (FAresHost.endsWith(QLatin1Char('/')))
        FAresHost.chop(1);
    FArchivePassword = root.ReadString(QStringLiteral("ArchivePassword"), QLatin1String(DefaultArchivePassword));
    if (FArchivePassword.isEmpty())
        FArchivePassword = QLatin1String(DefaultArchivePassword);
    FXMLDBScriptKey = root.ReadString(QStringLiteral("XMLDBScriptKey"), QLatin1String(DefaultXMLDBScriptKey));
    if (FXMLDBScriptKey.isEmpty())
        FXMLDBScriptKey = QLatin1String(DefaultXMLDBScriptKey);
    // The main window's "mail to support" and the mailed backups share one
    // setting, kept as a mailto: address.
    FSupportMail = root.ReadString(QStringLiteral("SupportMail"), QStringLiteral("mailto:podpora@vestrin.cz"));
    FSupportMailAddress = FSupportMail;
    // The prefix is 7 characters long; an address stored without it is taken as it is.
    if (FSupportMailAddress.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        FSupportMailAddress = FSupportMailAddress.mid(7);
    FSupportMailName = root.ReadString(QStringLiteral("SupportMailName"), QStringLiteral("Podpora Vestrin"));
    FANBServer = root.ReadString(QStringLiteral("ANBServer"), QString());
    FANBDatabase = root.ReadString(QStringLiteral("ANBDatabase"), QString());
    if (FANBDatabase.isEmpty())
        FANBDatabase = QStringLiteral("OABILLGVFR");
    FANBPassword = root.ReadString(QStringLiteral("ANBPassword"), QString());

    const TRegKey cards(TMEHive::User, Cards);
    FPrintCardsPeriodyLeft = cards.ReadInteger(QStringLiteral("PrintPeriodyLeft"), 52);
    FPrintCardsPeriodyTop = cards.ReadInteger(QStringLiteral("PrintPeriodyTop"), 0);
    FPrintCardsDelniciLeft = cards.ReadInteger(QStringLiteral("PrintDelniciLeft"), 31);
    FPrintCardsDelniciTop = cards.ReadInteger(QStringLiteral("PrintDelniciTop"), 0);

    const TRegKey internet(TMEHive::User, Internet);
    FInternetProxy = internet.ReadString(QStringLiteral("proxy"), QString());
    // A missing entry deciphers to empty text, because empty input passes through the cipher as no
    // bytes at all.
    FInternetProxyUserName = Cipher(internet.ReadString(QStringLiteral("user"), QString()), false);
    FInternetProxyPassword = Cipher(internet.ReadString(QStringLiteral("password"), QString()), false);

    const TRegKey login(TMEHive::User, Login);
    FRememberLogin = login.Exists(QStringLiteral("RememberLogin"))
                         ? login.ReadBoolean(QStringLiteral("RememberLogin"), false)
                         : false;
    FRememberUserName = Cipher(login.ReadString(QStringLiteral("username"), QString()), false);
    FRememberPassword = Cipher(login.ReadString(QStringLiteral("password"), QString()), false);

    const TRegKey visual(TMEHive::User, Visual);
    const QByteArray kind = visual.ReadBinary(QStringLiteral("lookandfeelkind"));
    // Accepts exactly one byte no greater than lfOffice11. An empty array, a longer one or a
    // higher number gives lfUltraFlat, so the cast never makes a value above that limit.
    FLookAndFeelKind = kind.size() == 1 && uint8_t(kind[0]) <= lfOffice11 ? TLookAndFeelKind(kind[0]) : lfUltraFlat;
    FLookAndFeelNativeStyle = visual.ReadBoolean(QStringLiteral("lookandfeelnativestyle"), true);
    FShowNIRAVELLogo = visual.ReadBoolean(QStringLiteral("showniravellogo"), true);
}

void TWendlorRegistry::StoreProperties()
{
    QStringList errors;
    // Runs one section with a TRegKey of its own and collects its error instead of passing it on.
    // If the machine file cannot be written, the user's proxy and appearance are still saved.
    auto store = [&errors](TMEHive AHive, const QString &ASubKey, const std::function<void(TRegKey &)> &AWrite) {
        try {
            TRegKey key(AHive, ASubKey);
            key.OnlyChanges = true;
            AWrite(key);
            key.Commit();
        } catch (const Exception &e) {
            errors << e.Message();
        }
    };
    // The last user is the machine's where the machine settings can be
    // written; a user who may not write them keeps it in his own settings,
    // where it is read from when the machine has none.
    const bool machineLastUser = MachineSettingsWritable();
    if (!machineLastUser)
        store(TMEHive::User, Database, [this](TRegKey &k) { k.Write(QStringLiteral("LastUser"), FLastUser); });
    // Tried even when the machine file is not writable: values it already holds are skipped
    // through OnlyChanges, and a new or changed one shows up as an error from Commit.
    store(TMEHive::Machine, Database, [this, machineLastUser](TRegKey &k) {
        if (machineLastUser)
            k.Write(QStringLiteral("LastUser"), FLastUser);
        k.Write(QStringLiteral("BackupDir"), FBackupDir);
        k.Write(QStringLiteral("ExportDir"), FExportDir);
        k.WriteBoolean(QStringLiteral("PrintCardsPeriodyA4"), FPrintCardsPeriodyA4);
        k.WriteBoolean(QStringLiteral("PrintCardsDelniciA4"), FPrintCardsDelniciA4);
        k.WriteBoolean(QStringLiteral("PrintCardsDelniciRotated"), FPrintCardsDelniciRotated);
        k.Write(QStringLiteral("PrintCardsPeriodyLeft"), FPrintCardsPeriodyLeft);
        k.Write(QStringLiteral("PrintCardsPeriodyTop"), FPrintCardsPeriodyTop);
        k.Write(QStringLiteral("PrintCardsDelniciLeft"), FPrintCardsDelniciLeft);
        k.Write(QStringLiteral("PrintCardsDelniciTop"), FPrintCardsDelniciTop);
        k.Write(QStringLiteral("BackupFileExt"), FBackupFileExt);
        k.WriteBoolean(QStringLiteral("CheckLastBackupDate"), FCheckLastBackupDate);
        k.Write(QStringLiteral("CheckLastBackupAfter"), FCheckLastBackupAfter);
    });
    // LoadProperties reads the four offsets back from these user entries, so the names must stay
    // the same in both places.
    store(TMEHive::User, Cards, [this](TRegKey &k) {
        k.Write(QStringLiteral("PrintPeriodyLeft"), FPrintCardsPeriodyLeft);
        k.Write(QStringLiteral("PrintPeriodyTop"), FPrintCardsPeriodyTop);
        k.Write(QStringLiteral("PrintDelniciLeft"), FPrintCardsDelniciLeft);
        k.Write(QStringLiteral("PrintDelniciTop"), FPrintCardsDelniciTop);
    });
    store(TMEHive::User, Internet, [this](TRegKey &k) {
        k.Write(QStringLiteral("proxy"), FInternetProxy);
        // Cipher raises an Exception for text that the code page cannot hold. It is collected like
        // a failed write, and the sections after this one still run.
        k.Write(QStringLiteral("user"), Cipher(FInternetProxyUserName, true));
        k.Write(QStringLiteral("password"), Cipher(FInternetProxyPassword, true));
    });
    store(TMEHive::User, Visual, [this](TRegKey &k) {
        // Stored as a single raw byte, the only form that LoadProperties accepts.
        k.Write(QStringLiteral("lookandfeelkind"), QByteArray(1, char(FLookAndFeelKind)));
        k.WriteBoolean(QStringLiteral("lookandfeelnativestyle"), FLookAndFeelNativeStyle);
        k.WriteBoolean(QStringLiteral("showniravellogo"), FShowNIRAVELLogo);
    });
    // Raised only after all sections have been tried, with one message for each section that
    // failed.
    if (!errors.isEmpty())
        throw EWendlorRegistryError(errors.join(QLatin1Char('\n')));
}

void TWendlorRegistry::SetDBIsEmbedded(bool AValue)
{
    // Written before the field changes: if WriteNow raises, the object still shows the value that
    // was in force. The other setters keep the same order.
    WriteNow(TMEHive::Machine, Database, QStringLiteral("DBIsEmbedded"), BoolText(AValue));
    FDBIsEmbedded = AValue;
}

void TWendlorRegistry::SetDBProtocol(TProtocol AValue)
{
    WriteNow(TMEHive::Machine, Database, QStringLiteral("DBProtocol"), ProtocolName(AValue));
    FDBProtocol = AValue;
}

void TWendlorRegistry::SetDBServerName(const QString &AValue)
{
    WriteNow(TMEHive::Machine, Database, QStringLiteral("DBServerName"), AValue);
    FDBServerName = AValue;
}

void TWendlorRegistry::SetRememberLogin(bool AValue)
{
    // An unchanged value returns before any file is opened, so setting false again does not clear
    // the name and password a second time.
    if (AValue == FRememberLogin)
        return;
    WriteNow(TMEHive::User, Login, QStringLiteral("RememberLogin"), BoolText(AValue));
    FRememberLogin = AValue;
    // Turning the option off also replaces the stored name and password with empty text. Both
    // setters return early when their field is empty already.
    if (!AValue) {
        SetRememberUserName(QString());
        SetRememberPassword(QString());
    }
}

void TWendlorRegistry::SetRememberUserName(const QString &AValue)
{
    // The comparison uses the plain text held in the field; only the file holds the enciphered
    // form.
    if (AValue == FRememberUserName)
        return;
    WriteNow(TMEHive::User, Login, QStringLiteral("username"), Cipher(AValue, true));
    FRememberUserName = AValue;
}

void TWendlorRegistry::SetRememberPassword(const QString &AValue)
{
    if (AValue == FRememberPassword)
        return;
    WriteNow(TMEHive::User, Login, QStringLiteral("password"), Cipher(AValue, true));
    FRememberPassword = AValue;
}

// Works with FCipherKey as loaded, so texts stored under another key do not come back as they
// were. Encrypting raises an Exception for characters outside the code page.
QString TWendlorRegistry::Cipher(const QString &AText, bool AEncrypt) const
{
    // Each value is enciphered from a freshly keyed cipher.
    const TMEStringCipher cipher(FCipherKey);
    return AEncrypt ? cipher.EncryptString(AText) : cipher.DecryptString(AText);
}

// The embedded engine gets the path of the database file, a server a fixed database name.
QString TWendlorRegistry::DBFilename() const
{
    if (FDBIsEmbedded)
        return LocalDBFilename();
    return QStringLiteral("WENDLOR");
}

// An embedded database is named by its path alone, without protocol or server. Otherwise TCP with
// the server "db1" gives "db1:WENDLOR".
QString TWendlorRegistry::DatabaseName() const
{
    if (FDBIsEmbedded)
        return DBFilename();
    return EncodeDatabaseName(FDBProtocol, DBServerName(), DBFilename());
}

QString TWendlorRegistry::DBClientLibraryName() const
{
    // Firebird 3 runs the embedded engine through the same client library.
    return QStringLiteral("libfbclient.so.2");
}

// Like ReportDir and TempDir, this only builds the path from the AppDir setting; it does not
// create the folder or check that it exists.
QString TWendlorRegistry::ReplaceDir() const
{
    return SubDir(FAppDir, "replace");
}

QString TWendlorRegistry::ReportDir() const
{
    return SubDir(FAppDir, "reports");
}

QString TWendlorRegistry::TempDir() const
{
    return SubDir(FAppDir, "Temp");
}

// The report readers open the user hive anew on every call and keep nothing in fields, so they
// return what the last report write stored. The values lie under "reports/<report name>", and a
// slash in the name would start a further level.
bool TWendlorRegistry::ReadReportBoolean(const QString &AReportName, const QString &APropName, bool ADefault) const
{
    return TRegKey(TMEHive::User, Reports + QLatin1Char('/') + AReportName).ReadBoolean(APropName, ADefault);
}

int TWendlorRegistry::ReadReportInteger(const QString &AReportName, const QString &APropName, int ADefault) const
{
    return TRegKey(TMEHive::User, Reports + QLatin1Char('/') + AReportName).ReadInteger(APropName, ADefault);
}

QString TWendlorRegistry::ReadReportstring(const QString &AReportName, const QString &APropName,
                                           const QString &ADefault) const
{
    return TRegKey(TMEHive::User, Reports + QLatin1Char('/') + AReportName).ReadString(APropName, ADefault);
}

// The report writers store at once and raise when that fails; StoreProperties does not handle
// these values.
void TWendlorRegistry::WriteReportBoolean(const QString &AReportName, const QString &APropName, bool AValue)
{
    WriteNow(TMEHive::User, Reports + QLatin1Char('/') + AReportName, APropName, BoolText(AValue));
}

void TWendlorRegistry::WriteReportInteger(const QString &AReportName, const QString &APropName, int AValue)
{
    WriteNow(TMEHive::User, Reports + QLatin1Char('/') + AReportName, APropName, AValue);
}

void TWendlorRegistry::WriteReportString(const QString &AReportName, const QString &APropName,
                                         const QString &AValue)
{
    WriteNow(TMEHive::User, Reports + QLatin1Char('/') + AReportName, APropName, AValue);
}

// Three answers: no value when the machine settings lack the entry, otherwise true or false. An
// entry with unrecognisable text counts as false.
std::optional<bool> TWendlorRegistry::MachineDBIsEmbedded()
{
    const TRegKey db(TMEHive::Machine, Database);
    if (!db.Exists(QStringLiteral("DBIsEmbedded")))
        return std::nullopt;
    return db.ReadBoolean(QStringLiteral("DBIsEmbedded"), false);
}

// Both values go out in one Commit to the hive given. In the user hive they take effect through
// LoadProperties, and only where the machine has no DBIsEmbedded entry or no last user. An object
// already loaded does not see them.
void TWendlorRegistry::StoreLocalVersion(TMEHive AHive, const QString &ALastUser)
{
    TRegKey k(AHive, Database);
    k.WriteBoolean(QStringLiteral("DBIsEmbedded"), true);
    k.Write(QStringLiteral("LastUser"), ALastUser);
    k.Commit();
}

QString TWendlorRegistry::LocalDBFilename()
{
    // cleanPath resolves the "..": a program in /opt/app/bin uses /opt/app/data/wendlor.fdb.
    return QDir::cleanPath(ProgramDir() + QStringLiteral("/../data/wendlor.fdb"));
}

// For the server "db1" and the database "X" the results are "db1:X" for TCP, "db1@X" for SPX and
// "\\db1\X" for NamedPipe. Local ignores the server and gives "X".
QString TWendlorRegistry::EncodeDatabaseName(TProtocol aProtocol, const QString &sServer, const QString &sDatabase)
{
    switch (aProtocol) {
    case TCP:
        return sServer + QLatin1Char(':') + sDatabase;
    case SPX:
        return sServer + QLatin1Char('@') + sDatabase;
    case NamedPipe:
        return QStringLiteral("\\\\") + sServer + QLatin1Char('\\') + sDatabase;
    case Local:
        break;
    }
    return sDatabase;
}

QString TWendlorRegistry::ProtocolName(TProtocol AValue)
{
    // The bound keeps a value above Local from reading past the end of the table; such a value
    // gives empty text.
    return AValue <= Local ? QLatin1String(ProtocolNames[AValue]) : QString();
}

// Empty text means that no version could be read from the file.
QString TWendlorRegistry::GetFileVersion(const QString &sFileName)
{
    TMDBVersion v;
    return TryGetFileVersionRec(sFileName, v) ? v.ToString() : QString();
}

QString TWendlorRegistry::GetTARUAppID()
{
    return QStringLiteral("{4F6A2C1E-93B7-4D58-A0E2-7C5B18D3F96A}}");
}

QString TWendlorRegistry::GetTARUInnoSetupKey()
{
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%1_is1").arg(GetTARUAppID());
}

// Fills AList with "name=value" lines from the machine hive. When the key holds neither values nor
// subkeys it returns false and leaves AList untouched; with subkeys alone it returns true and an
// empty list.
bool TWendlorRegistry::GetTARUInnoSetupValues(QStringList &AList)
{
    auto hive = MEOpenHive(TMEHive::Machine);
    // QSettings separates levels with a slash, so the backslashes of the key are turned into
    // slashes to open the nested group.
    hive->beginGroup(GetTARUInnoSetupKey().replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QStringList names = hive->childKeys();
    if (names.isEmpty() && hive->childGroups().isEmpty())
        return false;
    AList.clear();
    for (const QString &name : names) {
        const QVariant v = hive->value(name);
        QString text;
        switch (v.typeId()) {
        case QMetaType::QString:
            text = v.toString();
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            text = QString::number(v.toLongLong());
            break;
        default:
            text = QStringLiteral("???");
        }
        AList << name + QLatin1Char('=') + text;
    }
    return true;
}

// Created on the first call, which reads both files. The reference is valid until
// FreeWendlorRegistry(), and a call after that builds a new object from the files.
TWendlorRegistry &WendlorRegistry()
{
    auto &instance = Instance();
    if (!instance)
        instance = std::make_unique<TWendlorRegistry>();
    return *instance;
}

void FreeWendlorRegistry()
{
    // Destroying the object runs StoreProperties, so this has to happen while saving is still
    // possible. Without an object it does nothing.
    Instance().reset();
}
