/*
 * Fetches the update manifest and the installer over https and remembers the last check in the
 * user's settings. CheckUpdateAvailable loads the manifest through Get into FUpdateInfo, compares
 * versions and then stores the result; DownloadFileName sends its body through the same Get into a
 * file. Get turns Qt's asynchronous replies into blocking calls with a local event loop and checks
 * each address before asking for it. Errors travel as exceptions, and those raised inside a signal
 * handler are carried out of the event loop first.
 */
#include "updater/app/UMWebUpdateJSON.h"

#include "core/base/UWendlorRegistry.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSslConfiguration>
#include <QUrl>

namespace {

const QString BadURLText = QStringLiteral("Nesprávná adresa URL: \"%1\"");
const QString CancelledText = QStringLiteral("Stornováno uživatelem");
// Redirects followed for one request at most.
constexpr int MaxRedirects = 10;

// Gives any simple JSON value as text. A missing key raises an error, while null, an array or an
// object reads as an empty string.
QString ReadKey(const QJsonObject &AObject, const QString &AKey)
{
    const auto it = AObject.constFind(AKey);
    if (it == AObject.constEnd())
        throw Exception(QStringLiteral("Položka JSON \"%1\" nenalezena").arg(AKey));
    const QJsonValue value = it.value();
    if (value.isString())
        return value.toString();
    // Seventeen significant digits are enough to restore the same double; a whole number such as 3
    // still reads "3".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// An https address, else the address error.
void CheckHttps(const QString &AURL)
{
    QString host;
    QString file;
    TMWebUpdateJSON::ParseURL(AURL, host, file);
}

} // namespace

// --- manifest --------------------------------------------------------------------

void TMUpdateJSONObject::Clear()
{
    FProductName.clear();
    FInstallURL.clear();
    FClientFileName.clear();
    FSHA256.clear();
    FVersion.Clear();
    FVersionDb.Clear();
    FCopyright = QStringLiteral("Copyright © výrobce programu");
    FAuthor = QStringLiteral("Výrobce programu");
    FAuthorEmail = QString();
}

void TMUpdateJSONObject::LoadFromJSON(const QJsonObject &AObject)
{
    // The digest is optional, so without this a digest from an earlier manifest would stay beside
    // the new installer address. When a later key fails, the values read before it remain set.
    Clear();
    FCopyright = ReadKey(AObject, QStringLiteral("copyright"));
    FAuthor = ReadKey(AObject, QStringLiteral("mxAuthor"));
    FInstallURL = ReadKey(AObject, QStringLiteral("mxDownload"));
    FClientFileName = ReadKey(AObject, QStringLiteral("mxClientSideName"));
    FAuthorEmail = ReadKey(AObject, QStringLiteral("mxEmail"));
    FProductName = ReadKey(AObject, QStringLiteral("mxProduct"));
    FVersion = TMDBVersion::Create(ReadKey(AObject, QStringLiteral("mxVersion")));
    FVersionDb = TMDBVersion::Create(ReadKey(AObject, QStringLiteral("mxVersionDB")));
    if (AObject.contains(QStringLiteral("mxSHA256"))) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        const QString digest = ReadKey(AObject, QStringLiteral("mxSHA256"));
        if (!hex.match(digest).hasMatch())
            throw Exception(QStringLiteral("Položka JSON \"mxSHA256\" nemá tvar SHA-256"));
        // SetSHA256 lowers the case too, so the stored digest has one form whichever way it came.
        FSHA256 = digest.toLower();
    }
}

void TMUpdateJSONObject::LoadFromJSONStr(const QString &AText)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(AText.toUtf8(), &error);
    // Valid JSON whose top level is an array is refused here as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Exception(QStringLiteral("Zadaná hodnota nemá formát JSON"));
    LoadFromJSON(document.object());
}

namespace {

// The one table of keys behind all three Save methods; a new key added here reaches each of them,
// but LoadFromJSON needs its own line.
QList<QPair<QString, QString>> Pairs(const TMUpdateJSONObject &AObject)
{
    QList<QPair<QString, QString>> pairs{
        {QStringLiteral("copyright"), AObject.Copyright()},
        {QStringLiteral("mxAuthor"), AObject.Author()},
        {QStringLiteral("mxDownload"), AObject.InstallURL()},
        {QStringLiteral("mxClientSideName"), AObject.ClientFileName()},
        {QStringLiteral("mxEmail"), AObject.AuthorEmail()},
        {QStringLiteral("mxProduct"), AObject.ProductName()},
        {QStringLiteral("mxVersion"), AObject.Version().ToString()},
        {QStringLiteral("mxVersionDB"), AObject.VersionDb().ToString()},
    };
    // An empty digest is left out because LoadFromJSON would reject it as not being 64 digits.
    if (!AObject.SHA256().isEmpty())
        pairs.append({QStringLiteral("mxSHA256"), AObject.SHA256()});
    return pairs;
}

} // namespace

void TMUpdateJSONObject::SaveToJSON(QJsonObject &AObject) const
{
    // QJsonObject sorts its keys itself, so the table's order is not kept here.
    for (const auto &pair : Pairs(*this))
        AObject.insert(pair.first, pair.second);
}

QString TMUpdateJSONObject::SaveToJSONStr() const
{
    // Written pair by pair to keep the order of the table.
    QStringList parts;
    for (const auto &pair : Pairs(*this)) {
        QJsonObject one;
        one.insert(pair.first, pair.second);
        QByteArray text = QJsonDocument(one).toJson(QJsonDocument::Compact);
        // Cuts the braces off a one-pair object: {"mxProduct":"A"} becomes "mxProduct":"A". Qt has
        // already done the escaping.
        parts << QString::fromUtf8(text.mid(1, text.size() - 2));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(",\r\n")) + QLatin1Char('}');
}

void TMUpdateJSONObject::SaveToStrings(QStringList &AList) const
{
    for (const auto &pair : Pairs(*this))
        AList << pair.first + QLatin1Char('=') + pair.second;
}

// --- component -------------------------------------------------------------------

TMWebUpdateJSON::TMWebUpdateJSON(QObject *AOwner)
    : QObject(AOwner), FHttp(std::make_unique<QNetworkAccessManager>())
{
}

// Defined here because the unique_ptr members need the complete Qt types, which the header only
// declares.
TMWebUpdateJSON::~TMWebUpdateJSON() = default;

void TMWebUpdateJSON::ParseURL(const QString &AURL, QString &AHostName, QString &AFileName)
{
    static const QString scheme = QStringLiteral("https://");
    if (!AURL.startsWith(scheme))
        throw Exception(BadURLText.arg(AURL));
    const QString rest = AURL.mid(scheme.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        throw Exception(BadURLText.arg(rest));
    // The first slash divides: "host/dir/f.json" gives "host" and "/dir/f.json". A port stays with
    // the host name.
    AHostName = rest.left(slash);
    AFileName = rest.mid(slash);
}

void TMWebUpdateJSON::SetWebJSONFilename(const QString &AValue)
{
    if (AValue == FWebJSONFilename)
        return;
    // The old manifest values go even if ParseURL then raises; the address itself changes only
    // once it has passed.
    FUpdateInfo.Clear();
    QString host;
    QString file;
    ParseURL(AValue, host, file);
    FWebJSONFilename = AValue;
}

void TMWebUpdateJSON::SetWebUserName(const QString &AValue)
{
    FWebUserName = AValue;
    if (FWebUserName.trimmed().isEmpty()) {
        FWebUserName.clear();
        FWebPassword.clear();
    }
}

void TMWebUpdateJSON::SetWebPassword(const QString &AValue)
{
    // A password is kept only while a user name is set, so SetWebUserName has to be called first.
    FWebPassword = FWebUserName.trimmed().isEmpty() ? QString() : AValue;
}

void TMWebUpdateJSON::SetRegKey(const QString &AValue)
{
    if (AValue == FRegKey)
        return;
    FRegKey = AValue;
    // Drops the settings opened for the old key; State opens them again under the new one at the
    // next use.
    FState.reset();
}

// Opens the settings at first use and keeps them. The object stays owned by FState, and null means
// there is no key, in which case the readers give empty values and the setters do nothing.
QSettings *TMWebUpdateJSON::State()
{
    if (FRegKey.trimmed().isEmpty())
        return nullptr;
    if (!FState) {
        FState = MEOpenHive(TMEHive::User);
        QString group = FRegKey.trimmed();
        // QSettings separates groups with "/", so "Software\A" has to become "Software/A" to open
        // nested groups.
        group.replace(QLatin1Char('\\'), QLatin1Char('/'));
        FState->beginGroup(group);
    }
    return FState.get();
}

QDateTime TMWebUpdateJSON::LastUpdateCheckDateTime()
{
    QSettings *state = State();
    // A value that is absent or unreadable yields an invalid time, which CheckNeeded takes as due.
    return state ? QDateTime::fromString(state->value(QStringLiteral("lastcheck")).toString(), Qt::ISODate) : QDateTime();
}

void TMWebUpdateJSON::SetLastUpdateCheckDateTime(const QDateTime &AValue)
{
    if (QSettings *state = State()) {
        state->setValue(QStringLiteral("lastcheck"), AValue.toString(Qt::ISODate));
        // Writes the value out at once instead of leaving it to a later automatic sync.
        state->sync();
    }
}

QString TMWebUpdateJSON::LastUpdateVersion()
{
    QSettings *state = State();
    return state ? state->value(QStringLiteral("lastupdateversionfound")).toString() : QString();
}

void TMWebUpdateJSON::SetLastUpdateVersion(const QString &AValue)
{
    if (QSettings *state = State()) {
        state->setValue(QStringLiteral("lastupdateversionfound"), AValue);
        state->sync();
    }
}

QNetworkRequest TMWebUpdateJSON::MakeRequest(const QString &AURL) const
{
    QNetworkRequest request{QUrl(AURL)};
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);
    // Redirects are followed here, each one checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The name and password go out with the request itself, without waiting for the server to ask
    // for them.
    if (!FWebUserName.isEmpty())
        request.setRawHeader("Authorization",
                             "Basic " + (FWebUserName + QLatin1Char(':') + FWebPassword).toUtf8().toBase64());
    return request;
}

// Each pass of the loop asks one address and ends in a return, an exception or the next address.
// AOnHeaders and ASink see only answers with a status from 200 to 299.
void TMWebUpdateJSON::Get(const QString &AURL, const std::function<void(QNetworkReply *, const QByteArray &)> &ASink,
                          const std::function<void(QNetworkReply *)> &AOnHeaders)
{
    QString url = AURL;
    for (int redirects = 0;; ++redirects) {
        CheckHttps(url);
        std::unique_ptr<QNetworkReply> reply(FHttp->get(MakeRequest(url)));
        FReply = reply.get();
        // Declared after reply and so destroyed before it; as the context of the connections below
        // it cuts them off before the reply goes.
        QEventLoop loop;
        bool redirected = false;
        // Only a successful answer's body is the content asked for.
        bool success = false;
        // An exception must not pass through Qt's signal delivery, so the handlers park it here
        // and it is raised again after the loop.
        std::exception_ptr failure;
        connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A 3xx answer without a Location header is neither a redirect nor a success and ends
            // as an error.
            redirected = status >= 300 && status < 400 && reply->hasRawHeader("Location");
            success = status >= 200 && status < 300;
            if (success && AOnHeaders) {
                try {
                    AOnHeaders(reply.get());
                } catch (...) {
                    failure = std::current_exception();
                    // Aborting makes the reply emit finished, which ends the event loop.
                    reply->abort();
                }
            }
        });
        connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
            // Keeps the body of a redirect or an error page out of the result, and takes nothing
            // more once a handler has failed.
            if (!success || failure)
                return;
            try {
                ASink(reply.get(), reply->readAll());
            } catch (...) {
                failure = std::current_exception();
                reply->abort();
            }
        });
        connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // If the reply has already finished, its signal will not come again and the loop would
        // wait forever.
        if (!reply->isFinished())
            loop.exec();
        FReply = nullptr;
        // Comes before the reply's own error, because the abort sets one too and would hide the
        // real cause.
        if (failure)
            std::rethrow_exception(failure);
        if (reply->error() != QNetworkReply::NoError && !redirected)
            throw Exception(reply->errorString());
        if (!redirected) {
            if (!success)
                throw Exception(QStringLiteral("HTTP %1: \"%2\"")
                                    .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                                    .arg(url));
            // Picks up bytes that were still buffered when the reply finished.
            if (reply->bytesAvailable() > 0)
                ASink(reply.get(), reply->readAll());
            return;
        }
        // The counter starts at 0, so ten redirects are followed and the eleventh raises the
        // error.
        if (redirects >= MaxRedirects)
            throw Exception(QStringLiteral("Příliš mnoho přesměrování: \"%1\"").arg(AURL));
        // Location may be relative, so it is resolved against the address that answered.
        QString newURL = reply->url().resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location")))).toString();
        bool handled = true;
        // The handler may change newURL; the changed address gets the https check in the next
        // pass.
        if (OnRedirect)
            OnRedirect(url, newURL, handled);
        if (!handled)
            throw Exception(QStringLiteral("Přesměrování na \"%1\" bylo odmítnuto").arg(newURL));
        url = newURL;
    }
}

// ARaiseError governs only transfer and parsing errors; a manifest with an empty installer address
// gives false either way.
bool TMWebUpdateJSON::LoadUpdateJSONFromWeb(bool ARaiseError)
{
    FUpdateInfo.Clear();
    try {
        QByteArray body;
        // Download events stay off during the manifest's transfer. The destructor of eventsOn
        // turns them on again however the block is left, also by an exception.
        FDownloadEventsOn = false;
        struct TEventsOn
        {
            bool &Flag;
            ~TEventsOn() { Flag = true; }
        } eventsOn{FDownloadEventsOn};
        Get(FWebJSONFilename, [&body](QNetworkReply *, const QByteArray &APiece) { body += APiece; }, {});
        FUpdateInfo.LoadFromJSONStr(QString::fromUtf8(body).trimmed());
    } catch (const std::exception &) {
        if (ARaiseError)
            throw;
        return false;
    }
    if (FUpdateInfo.InstallURL().isEmpty())
        return false;
    if (OnAfterGetUpdateInfo)
        OnAfterGetUpdateInfo(this);
    return true;
}

bool TMWebUpdateJSON::CheckUpdateAvailable(const TMDBVersion &ACurVersion)
{
    // If this raises, neither the time nor the version is stored, so a failed check does not count
    // as the last one.
    LoadUpdateJSONFromWeb(true);
    const bool newer = FUpdateInfo.Version() > ACurVersion;
    SetLastUpdateCheckDateTime(QDateTime::currentDateTime());
    SetLastUpdateVersion(FUpdateInfo.Version().ToString());
    return newer;
}

qint64 TMWebUpdateJSON::DownloadFileName(const QString &AURL, const QString &ADestFilename)
{
    // Done before the file is opened, so a bad address leaves the disk untouched.
    CheckHttps(AURL);
    QSaveFile target(ADestFilename);
    if (!target.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Soubor \"%1\" nelze vytvořit: %2").arg(ADestFilename, target.errorString()));
    FDestFileName = ADestFilename;
    qint64 total = 0;
    qint64 count = 0;
    // Passes the current counters to a handler and turns its cancel into an exception, which Get
    // carries out of the event loop.
    const auto fire = [&](const TMWebUpdateJSONOnDownloadEvent &AEvent) {
        bool cancel = false;
        if (FDownloadEventsOn && AEvent)
            AEvent(AURL, ADestFilename, total, count, cancel);
        if (cancel)
            throw Exception(CancelledText);
    };
    try {
        Get(
            AURL,
            [&](QNetworkReply *, const QByteArray &APiece) {
                // A short write, as on a full disk, stops the transfer.
                if (target.write(APiece) != APiece.size())
                    throw Exception(QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(ADestFilename, target.errorString()));
                count += APiece.size();
                fire(OnDownloadProgress);
            },
            [&](QNetworkReply *AReply) {
                // Without a length header this gives 0, so handlers must read a total of 0 as
                // unknown.
                total = qMax<qint64>(0, AReply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
                fire(OnDownloadStart);
            });
        total = qMax(total, qint64(0));
        bool cancel = false;
        // Runs before the commit, so the target still has its former content while the handler
        // works.
        if (FDownloadEventsOn && OnDownloadEnd)
            OnDownloadEnd(AURL, ADestFilename, total, count, cancel);
        if (!target.commit())
            throw Exception(QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(ADestFilename, target.errorString()));
    } catch (...) {
        // Discards the partial data; a file already at the target stays as it was.
        target.cancelWriting();
        FDestFileName.clear();
        throw;
    }
    FDestFileName.clear();
    return count;
}
