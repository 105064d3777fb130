#pragma once
// The web updater's link to the maker's server: the update manifest (a JSON
// object naming the newest version and its installer), the comparison with
// the caller's version, the time of the last check and the last version
// found (kept in the user's settings under RegKey), and the download of a
// file with progress events that can cancel it.
//
// Every address is https (the manifest, the download and every redirect):
// the manifest's authenticity rests on the server's certificate, checked
// with TLS 1.2 or later, and no certificate error is ever ignored. Calls are
// synchronous to their caller (a local event loop runs meanwhile). A
// download is written beside its target and renamed over it only when
// complete.

#include "core/base/Exception.h"
#include "core/base/UMDBVersionUtils.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QSettings;

// The manifest's values.
class TMUpdateJSONObject
{
public:
    TMUpdateJSONObject() { Clear(); }

    QString Copyright() const { return FCopyright; }
    void SetCopyright(const QString &AValue) { FCopyright = AValue; }
    QString Author() const { return FAuthor; }
    void SetAuthor(const QString &AValue) { FAuthor = AValue; }
    QString InstallURL() const { return FInstallURL; }
    void SetInstallURL(const QString &AValue) { FInstallURL = AValue; }
    QString ClientFileName() const { return FClientFileName; }
    void SetClientFileName(const QString &AValue) { FClientFileName = AValue; }
    QString AuthorEmail() const { return FAuthorEmail; }
    void SetAuthorEmail(const QString &AValue) { FAuthorEmail = AValue; }
    QString ProductName() const { return FProductName; }
    void SetProductName(const QString &AValue) { FProductName = AValue; }
    TMDBVersion Version() const { return FVersion; }
    void SetVersion(const TMDBVersion &AValue) { FVersion = AValue; }
    TMDBVersion VersionDb() const { return FVersionDb; }
    void SetVersionDb(const TMDBVersion &AValue) { FVersionDb = AValue; }
    // The installer's SHA-256 as 64 lower-case hexadecimal digits; empty
    // when the manifest names none.
    QString SHA256() const { return FSHA256; }
    void SetSHA256(const QString &AValue) { FSHA256 = AValue.toLower(); }

    void Clear();
    // Reads the eight required keys (in their order; the first missing one
    // raises "Položka JSON \"%s\" nenalezena") and "mxSHA256" when present
    // (64 hexadecimal digits, else "Položka JSON \"mxSHA256\" nemá tvar
    // SHA-256").
    void LoadFromJSON(const QJsonObject &AObject);
    // "Zadaná hodnota nemá formát JSON" unless AText is a JSON object.
    void LoadFromJSONStr(const QString &AText);
    void SaveToJSON(QJsonObject &AObject) const;
    // The object with CR LF after each comma between two pairs.
    QString SaveToJSONStr() const;
    void SaveToStrings(QStringList &AList) const;

private:
    QString FCopyright, FAuthor, FInstallURL, FClientFileName, FAuthorEmail, FProductName, FSHA256;
    TMDBVersion FVersion, FVersionDb;
};

class TMWebUpdateJSON : public QObject
{
    Q_OBJECT
public:
    using TMWebUpdateJSONOnDownloadEvent = std::function<void(const QString &AURL, const QString &ADstFileName,
                                                              qint64 AWorkCountTotal, qint64 AWorkCount, bool &ACancel)>;
    using TMWebUpdateJSONOnRedirectEvent =
        std::function<void(const QString &AOrigURL, QString &ANewURL, bool &Handled)>;

    explicit TMWebUpdateJSON(QObject *AOwner = nullptr);
    ~TMWebUpdateJSON() override;

    QString WebJSONFilename() const { return FWebJSONFilename; }
    // A different address clears UpdateInfo and is checked (ParseURL).
    void SetWebJSONFilename(const QString &AValue);
    QString WebUserName() const { return FWebUserName; }
    void SetWebUserName(const QString &AValue);
    QString WebPassword() const { return FWebPassword; }
    void SetWebPassword(const QString &AValue);
    QString RegKey() const { return FRegKey; }
    void SetRegKey(const QString &AValue);

    std::function<void(TMWebUpdateJSON *Sender)> OnAfterGetUpdateInfo;
    TMWebUpdateJSONOnDownloadEvent OnDownloadStart;
    TMWebUpdateJSONOnDownloadEvent OnDownloadProgress;
    TMWebUpdateJSONOnDownloadEvent OnDownloadEnd;
    // Called for each redirect with the address asked for and the new one;
    // clearing Handled refuses it.
    TMWebUpdateJSONOnRedirectEvent OnRedirect;

    // "lastcheck" and "lastupdateversionfound" under RegKey; with a blank
    // RegKey the time reads as invalid (the earliest) and the version empty.
    QDateTime LastUpdateCheckDateTime();
    void SetLastUpdateCheckDateTime(const QDateTime &AValue);
    QString LastUpdateVersion();
    void SetLastUpdateVersion(const QString &AValue);

    TMUpdateJSONObject &UpdateInfo() { return FUpdateInfo; }

    // Loads the manifest (errors raised) and answers whether its version is
    // greater than ACurVersion; then stores the time and the version found.
    bool CheckUpdateAvailable(const TMDBVersion &ACurVersion);
    bool LoadUpdateJSONFromWeb(bool ARaiseError);
    // Fetches AURL into ADestFilename (replaced only when the transfer is
    // complete) and answers its size. A handler's cancel raises
    // "Stornováno uživatelem".
    qint64 DownloadFileName(const QString &AURL, const QString &ADestFilename);

    // The address must begin with "https://" (lower case) and hold a "/"
    // after the host: "Nesprávná adresa URL: \"%s\"".
    static void ParseURL(const QString &AURL, QString &AHostName, QString &AFileName);

private:
    // Runs a GET of AURL to its end, following redirects; ASink receives
    // the body piece by piece. Answers the final address.
    void Get(const QString &AURL, const std::function<void(QNetworkReply *, const QByteArray &)> &ASink,
             const std::function<void(QNetworkReply *)> &AOnHeaders);
    QNetworkRequest MakeRequest(const QString &AURL) const;
    QSettings *State();

    QString FWebJSONFilename, FWebUserName, FWebPassword, FRegKey;
    TMUpdateJSONObject FUpdateInfo;
    bool FDownloadEventsOn = true;
    QString FDestFileName;
    std::unique_ptr<QNetworkAccessManager> FHttp;
    std::unique_ptr<QSettings> FState;
    QNetworkReply *FReply = nullptr;
};
