// The update manifest and the download component against loopback servers:
// the manifest's keys, the address rules, the download's events, cancel,
// redirects and the stored state.
#include "updater/TestHttpServer.h"
#include "updater/WidgetTestApp.h"
#include "updater/app/UMWebUpdateJSON.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Turns an exception into its text, so that errors can be compared like values. An empty result
// stands for no error; exceptions not derived from std::exception pass through and fail the test.
QString MessageOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// A complete manifest from which the tests remove or change single keys. The digest merely has the
// right shape, 64 hex digits, and belongs to no real content, so this manifest suits loading but
// not the check of an installer.
QJsonObject FullManifest()
{
    return QJsonObject{
        {"copyright", "(c) Vestrin"},
        {"mxAuthor", "Vestrin"},
        {"mxDownload", "https://localhost/setup.bin"},
        {"mxClientSideName", "setup/TaruSetup.bin"},
        {"mxEmail", "info@example.cz"},
        {"mxProduct", "Taru"},
        {"mxVersion", "4.2.1.7"},
        {"mxVersionDB", "4.2"},
        {"mxSHA256", QString(64, QLatin1Char('a'))},
    };
}

QString Text(const QJsonObject &AObject)
{
    return QString::fromUtf8(QJsonDocument(AObject).toJson());
}

TEST(UpdateManifestTest, KeysAreRequiredAndTheDigestChecked)
{
    // mxSHA256 is left out on purpose: a manifest without it still loads, as shown further down.
    const QStringList required{"copyright", "mxAuthor",  "mxDownload", "mxClientSideName",
                               "mxEmail",   "mxProduct", "mxVersion",  "mxVersionDB"};
    // One key is missing at a time, so the error must name exactly that key.
    for (const QString &key : required) {
        QJsonObject manifest = FullManifest();
        manifest.remove(key);
        TMUpdateJSONObject info;
        EXPECT_EQ(MessageOf([&] { info.LoadFromJSONStr(Text(manifest)); }),
                  QStringLiteral("Položka JSON \"%1\" nenalezena").arg(key));
    }
    struct Case
    {
        QString Text;
        QString Error;
    };
    QJsonObject badDigest = FullManifest();
    // Two ways to break the shape: "abc" is too short, while 64 times "g" has the right length but
    // no hex digits.
    badDigest["mxSHA256"] = "abc";
    QJsonObject nonHexDigest = FullManifest();
    nonHexDigest["mxSHA256"] = QString(64, QLatin1Char('g'));
    // An array is valid JSON, but the manifest has to be an object, so it gets the same error as
    // text that is no JSON.
    const Case cases[] = {
        {"not json", "Zadaná hodnota nemá formát JSON"},
        {"[1, 2]", "Zadaná hodnota nemá formát JSON"},
        {Text(badDigest), "Položka JSON \"mxSHA256\" nemá tvar SHA-256"},
        {Text(nonHexDigest), "Položka JSON \"mxSHA256\" nemá tvar SHA-256"},
    };
    for (const Case &c : cases) {
        TMUpdateJSONObject info;
        EXPECT_EQ(MessageOf([&] { info.LoadFromJSONStr(c.Text); }), c.Error) << c.Text.toStdString();
    }

    QJsonObject noDigest = FullManifest();
    noDigest.remove("mxSHA256");
    TMUpdateJSONObject info;
    info.LoadFromJSONStr(Text(noDigest));
    // A missing digest is passed on as an empty string and raises no error here; refusing such an
    // installer is left to the code that would start it.
    EXPECT_TRUE(info.SHA256().isEmpty());
    EXPECT_EQ(info.Version().ToString(), QStringLiteral("4.2.1.7"));
    // The manifest says "4.2"; the missing parts are filled with zeros.
    EXPECT_EQ(info.VersionDb().ToString(), QStringLiteral("4.2.0.0"));

    // Written and read back, with the digest.
    info.LoadFromJSONStr(Text(FullManifest()));
    const QString written = info.SaveToJSONStr();
    // The saved text puts a comma and a Windows line break between the members, and this format is
    // part of what is tested.
    EXPECT_TRUE(written.contains(QStringLiteral(",\r\n\"mxAuthor\"")));
    TMUpdateJSONObject again;
    // Reading the written text back goes through the same checks as a manifest from the web, so a
    // key lost in writing would raise an error.
    again.LoadFromJSONStr(written);
    EXPECT_EQ(again.SHA256(), QString(64, QLatin1Char('a')));
    EXPECT_EQ(again.ClientFileName(), QStringLiteral("setup/TaruSetup.bin"));
}

TEST(UpdateManifestTest, OnlyHttpsAddressesWithAPathAreTaken)
{
    struct Case
    {
        QString URL;
        QString Error;
    };
    const Case cases[] = {
        {"https://host/a.json", ""},
        {"http://host/a.json", "Nesprávná adresa URL: \"http://host/a.json\""},
        {"HTTPS://host/a.json", "Nesprávná adresa URL: \"HTTPS://host/a.json\""},
        {"https://host", "Nesprávná adresa URL: \"host\""},
        {"ftp://host/a", "Nesprávná adresa URL: \"ftp://host/a\""},
    };
    for (const Case &c : cases) {
        QString host;
        QString file;
        EXPECT_EQ(MessageOf([&] { TMWebUpdateJSON::ParseURL(c.URL, host, file); }), c.Error) << c.URL.toStdString();
    }
    QString host;
    QString file;
    TMWebUpdateJSON::ParseURL(QStringLiteral("https://www.example.cz/sw/taru/update.json"), host, file);
    EXPECT_EQ(host, QStringLiteral("www.example.cz"));
    // The file part keeps its leading slash, so host and file put together give the address back
    // without the scheme.
    EXPECT_EQ(file, QStringLiteral("/sw/taru/update.json"));
}

class WebUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object must exist before the server, which needs its event loop.
        EnsureWidgetTestApp();
        Server = std::make_unique<TTestHttpServer>(true);
    }

    QTemporaryDir Folder;
    std::unique_ptr<TTestHttpServer> Server;
};

TEST_F(WebUpdateTest, ManifestIsLoadedAndTheCheckStoresItsState)
{
    Server->Route("/update.json", {200, QJsonDocument(FullManifest()).toJson(), {}});
    TMWebUpdateJSON web;
    // The key says where the time and version of the last check are stored; it is set before the
    // check that writes them.
    web.SetRegKey(QStringLiteral("Software\\niravel\\Quillan3"));
    web.SetWebJSONFilename(Server->Url("/update.json"));
    int infoEvents = 0;
    web.OnAfterGetUpdateInfo = [&](TMWebUpdateJSON *) { ++infoEvents; };
    EXPECT_TRUE(web.CheckUpdateAvailable(TMDBVersion::Create(QStringLiteral("4.2.1.6"))));
    EXPECT_EQ(infoEvents, 1);
    EXPECT_EQ(web.UpdateInfo().ProductName(), QStringLiteral("Taru"));
    EXPECT_EQ(web.LastUpdateVersion(), QStringLiteral("4.2.1.7"));
    // The stored time is compared with a margin of 5 seconds for the time the check itself takes.
    EXPECT_LE(qAbs(web.LastUpdateCheckDateTime().secsTo(QDateTime::currentDateTime())), 5);
    // The same version is no update.
    EXPECT_FALSE(web.CheckUpdateAvailable(TMDBVersion::Create(QStringLiteral("4.2.1.7"))));

    // An empty download address: read, no event, answer False.
    QJsonObject empty = FullManifest();
    empty["mxDownload"] = "";
    Server->Route("/empty.json", {200, QJsonDocument(empty).toJson(), {}});
    web.SetWebJSONFilename(Server->Url("/empty.json"));
    EXPECT_FALSE(web.LoadUpdateJSONFromWeb(true));
    // The two checks above raised one event each; the manifest without a download address adds
    // none, so the count stays at 2.
    EXPECT_EQ(infoEvents, 2);

    // An object without a key has no stored state and answers with an invalid time and an empty
    // version.
    TMWebUpdateJSON blank;
    EXPECT_FALSE(blank.LastUpdateCheckDateTime().isValid());
    EXPECT_TRUE(blank.LastUpdateVersion().isEmpty());
}

TEST_F(WebUpdateTest, FailedCheckLeavesTheStoredStateAndPlainHttpIsRefused)
{
    TMWebUpdateJSON web;
    web.SetRegKey(QStringLiteral("Software\\niravel\\Quillan3\\failed"));
    // The one key present is the first that is looked for, so the error names the next one,
    // mxAuthor. The number in place of a text is not what is complained about.
    Server->Route("/bad.json", {200, "{\"copyright\": 1}", {}});
    web.SetWebJSONFilename(Server->Url("/bad.json"));
    EXPECT_EQ(MessageOf([&] { web.CheckUpdateAvailable(TMDBVersion()); }),
              QStringLiteral("Položka JSON \"mxAuthor\" nenalezena"));
    // The state is stored only after a manifest was read successfully. Otherwise a broken answer
    // would count as a check and put off the next one.
    EXPECT_FALSE(web.LastUpdateCheckDateTime().isValid());
    // With false the same broken manifest is reported by the result instead of an exception.
    EXPECT_FALSE(web.LoadUpdateJSONFromWeb(false));

    TTestHttpServer plain(false);
    // The manifest behind the plain address is complete, so the scheme is the one reason left for
    // a refusal.
    plain.Route("/update.json", {200, QJsonDocument(FullManifest()).toJson(), {}});
    EXPECT_EQ(MessageOf([&] { web.SetWebJSONFilename(plain.Url("/update.json")); }),
              QStringLiteral("Nesprávná adresa URL: \"%1\"").arg(plain.Url("/update.json")));
    // The address is refused as soon as it is set, before a connection is made.
    EXPECT_TRUE(plain.Requested.isEmpty());
}

TEST_F(WebUpdateTest, DownloadReportsInOrderAndReplacesTheTargetWhenComplete)
{
    const QByteArray content(300000, 'q');
    Server->Route("/setup.bin", {200, content, {}});
    const QString target = Folder.filePath(QStringLiteral("setup.bin"));
    TMWebUpdateJSON web;
    QStringList events;
    // Starts below zero, so that even a first report of 0 bytes counts as growth.
    qint64 lastCount = -1;
    web.OnDownloadStart = [&](const QString &AURL, const QString &ADst, qint64 ATotal, qint64 ACount, bool &) {
        // The total is already known at the start, from the length the server announced, while the
        // count is still 0.
        events << QStringLiteral("start %1 %2").arg(ATotal).arg(ACount);
        EXPECT_EQ(AURL, Server->Url("/setup.bin"));
        EXPECT_EQ(ADst, target);
    };
    web.OnDownloadProgress = [&](const QString &, const QString &, qint64 ATotal, qint64 ACount, bool &) {
        // Reports in a row are folded into one entry, because their number depends on the pieces
        // in which the data arrive. The order stays visible: a progress after the end would add
        // another entry.
        if (events.isEmpty() || !events.last().startsWith(QLatin1String("progress")))
            events << QStringLiteral("progress");
        EXPECT_EQ(ATotal, content.size());
        // The count must grow strictly, so the same amount may not be reported twice.
        EXPECT_GT(ACount, lastCount);
        lastCount = ACount;
    };
    web.OnDownloadEnd = [&](const QString &, const QString &, qint64 ATotal, qint64 ACount, bool &) {
        events << QStringLiteral("end %1 %2").arg(ATotal).arg(ACount);
        // Not yet under the target name while the end is reported.
        EXPECT_FALSE(QFileInfo::exists(target));
    };
    // The result is the number of bytes received, here 300000. Only after the end event does the
    // file get its final name, so whoever sees the target sees a complete file.
    EXPECT_EQ(web.DownloadFileName(Server->Url("/setup.bin"), target), content.size());
    const QString size = QString::number(content.size());
    EXPECT_EQ(events, (QStringList{"start " + size + " 0", "progress", "end " + size + " " + size}));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
}

TEST_F(WebUpdateTest, CancelledOrFailedDownloadLeavesNothingUnderTheTarget)
{
    Server->Route("/setup.bin", {200, QByteArray(300000, 'q'), {}});
    const QString target = Folder.filePath(QStringLiteral("setup.bin"));
    TMWebUpdateJSON web;
    // Cancels at the first report. The flag does not end the download silently: the caller gets an
    // exception with the text for a cancelled download.
    web.OnDownloadProgress = [](const QString &, const QString &, qint64, qint64, bool &ACancel) { ACancel = true; };
    EXPECT_EQ(MessageOf([&] { web.DownloadFileName(Server->Url("/setup.bin"), target); }),
              QStringLiteral("Stornováno uživatelem"));
    EXPECT_FALSE(QFileInfo::exists(target));
    // The handler is removed so that the next failure comes from the server's 404 and not from
    // another cancel.
    web.OnDownloadProgress = {};
    EXPECT_FALSE(MessageOf([&] { web.DownloadFileName(Server->Url("/missing.bin"), target); }).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    // Looks at the whole folder and not just the target, so that a partial file under another name
    // would be found too.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList());
}

TEST_F(WebUpdateTest, RedirectsAreCheckedEachTime)
{
    Server->Route("/setup.bin", {200, "payload", {}});
    Server->Redirect("/to-https", Server->Url("/setup.bin"));
    TTestHttpServer plain(false);
    plain.Route("/setup.bin", {200, "payload", {}});
    // The target on the plain server exists and would deliver the same content, so a redirect
    // followed by mistake would succeed and be noticed.
    Server->Redirect("/to-http", plain.Url("/setup.bin"));
    const QString target = Folder.filePath(QStringLiteral("setup.bin"));

    TMWebUpdateJSON web;
    QStringList seen;
    // The handler leaves its last argument alone, and the redirect is then followed.
    web.OnRedirect = [&](const QString &AOrig, QString &ANew, bool &) { seen << AOrig << ANew; };
    // "payload" has 7 bytes: the result counts the final content, not the empty body of the
    // redirect.
    EXPECT_EQ(web.DownloadFileName(Server->Url("/to-https"), target), 7);
    EXPECT_EQ(seen, (QStringList{Server->Url("/to-https"), Server->Url("/setup.bin")}));

    // An address that comes from a redirect has to pass the same https rule as one given directly.
    // The separate target name keeps the file of the first download out of the way.
    EXPECT_EQ(MessageOf([&] { web.DownloadFileName(Server->Url("/to-http"), target + "2"); }),
              QStringLiteral("Nesprávná adresa URL: \"%1\"").arg(plain.Url("/setup.bin")));
    EXPECT_TRUE(plain.Requested.isEmpty());

    // Setting the flag to false rejects a redirect that would otherwise be allowed. The download
    // then fails with an error, and no target file appears.
    web.OnRedirect = [](const QString &, QString &, bool &Handled) { Handled = false; };
    EXPECT_FALSE(MessageOf([&] { web.DownloadFileName(Server->Url("/to-https"), target + "3"); }).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target + "3"));
}

} // namespace
