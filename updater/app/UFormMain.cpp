/*
 * Runs one update check from command-line arguments and, if a newer version exists and the user
 * agrees, downloads its installer, checks its SHA-256 and starts it. The constructor parses the
 * arguments, sets up FWeb and hooks its callbacks; CheckForUpdates then drives the work through
 * RunDownload to StartInstaller. FWeb reports back through the callbacks, which write the log,
 * message the calling application and move the progress bar. The outcome is kept in FExitCode, and
 * Finish must be called at the end to save the log.
 */
#include "updater/app/UFormMain.h"

#include "core/base/UMEQuestions.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Minimum time between two repaints of the progress display, in milliseconds.
constexpr int ProgressEveryMs = 150;

QString BoolText(bool AValue)
{
    return AValue ? QStringLiteral("true") : QStringLiteral("false");
}

// Returns lowercase hex digits, or an empty array when the file can't be opened, so a caller must
// treat empty as a failure and not as a hash.
QByteArray FileSHA256(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

} // namespace

TFormMain::TFormMain(const QStringList &AArgs, const QString &AProgram, QWidget *AParent)
    : QDialog(AParent), FProgram(AProgram)
{
    setWindowTitle(QStringLiteral("Stažení aktualizace"));
    // CustomizeWindowHint drops the default title bar buttons, which leaves a title without a
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    cxreInfo = new QTextEdit(this);
    cxreInfo->setReadOnly(true);
    cxreInfo->setFrameShape(QFrame::NoFrame);
    lblProgress = new QLabel(QStringLiteral("Průběh stahování:"), this);
    cxpgProgress = new QProgressBar(this);
    cxpgProgress->setRange(0, 100);
    btnCancel = new QPushButton(QStringLiteral("Storno"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxreInfo);
    layout->addWidget(lblProgress);
    layout->addWidget(cxpgProgress);
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    // The button is disabled first, so one download can't get a second abort request from it.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        btnCancel->setEnabled(false);
        ActionAbortDownload();
    });

    FArgs = ParseUpdaterArgs(AArgs);
    FLogFileName = TMUpdaterLog::FileNameFor(FProgram);
    FLog.Load(FLogFileName);
    FLog.AddLine(TMUpdaterLog::Separator());
    FLog.Info(QStringLiteral("Application start"));
    // The message is registered only when a receiver handle was given; Send looks it up later
    // under the same name.
    if (FArgs.AppRecHandle != 0)
        FMessages.Messages().Add(QLatin1String(MessageName), true);
    try {
        FWeb.SetRegKey(FArgs.RegKey);
        FVersion = UpdaterVersionText(FArgs.Version);
        FWeb.SetWebJSONFilename(FArgs.URL);
        // Reached only if none of the calls above threw. CheckForUpdates refuses to work without
        // this flag.
        FCreated = true;
    } catch (const std::exception &e) {
        // Shown also in silent mode; the check then fails and is logged.
        MEQuestions().Ask({QString::fromUtf8(e.what()), ProgramTitle(), MEMsgFlags::mbOK | MEMsgFlags::mbIconError});
    }
    FLog.Info(QStringLiteral("URL=") + FArgs.URL);
    FLog.Info(QStringLiteral("Old version=") + FArgs.Version);
    FLog.Info(QStringLiteral("Reg key=") + FArgs.RegKey);
    FLog.Info(QStringLiteral("Download dir=") + FArgs.DownloadDir);
    FLog.Info(QStringLiteral("Silent=") + BoolText(FArgs.Silent));
    FLog.Info(QStringLiteral("Force Check=") + BoolText(FArgs.Force));
    FLog.Info(QStringLiteral("Timeout=%1").arg(FArgs.Timeout));
    FLog.Info(QStringLiteral("LastCheck=") + FWeb.LastUpdateCheckDateTime().toString(Qt::ISODate));
    FLog.Info(QStringLiteral("LastUpdateVersionFound=") + FWeb.LastUpdateVersion());
    if (FArgs.AppRecHandle != 0)
        FLog.Info(QStringLiteral("AppRecHandle=%1").arg(FArgs.AppRecHandle));

    // The callbacks capture this and read FWeb, so they have to be in place before CheckForUpdates
    // makes its first request.
    FWeb.OnAfterGetUpdateInfo = [this](TMWebUpdateJSON *) {
        FLog.Info(QStringLiteral("Info downloaded"));
        FLog.Info(QStringLiteral("Product Name: ") + FWeb.UpdateInfo().ProductName());
        FLog.Info(QStringLiteral("New version: ") + FWeb.UpdateInfo().Version().ToString());
    };
    FWeb.OnDownloadStart = [this](const QString &AURL, const QString &ADst, qint64, qint64, bool &) {
        FLog.Info(QStringLiteral("Starting download \"%1\" to \"%2\"").arg(AURL, ADst));
        Send(4);
    };
    FWeb.OnDownloadProgress = [this](const QString &, const QString &, qint64 ATotal, qint64 ACount, bool &ACancel) {
        DownloadProgress(ATotal, ACount, ACancel);
    };
    FWeb.OnDownloadEnd = [this](const QString &AURL, const QString &ADst, qint64 ATotal, qint64 ACount, bool &) {
        FLog.Info(QStringLiteral("TFormMain.MWebUpdateJSON1DownloadEnd: AURL=%1 ; ADstFileName=%2 ; AWorkCountTotal=%3 ; "
                                 "AWorkCount = %4")
                      .arg(AURL, ADst)
                      .arg(ATotal)
                      .arg(ACount));
        Send(5);
    };
}

TFormMain::~TFormMain() = default;

// The destructor doesn't save the log, so the owner has to call this. The quit line is added
// before Save because later entries would miss the file.
void TFormMain::Finish()
{
    FLog.Info(QStringLiteral("Application quit"));
    FLog.AddLine(TMUpdaterLog::Separator());
    FLog.Save(FLogFileName);
}

// Notifies the calling application of a stage: 1 update found, 2 none found, 4 download starting,
// 5 download ended. It does nothing without a receiver handle or when the message has no number.
void TFormMain::Send(int AWParam)
{
    if (FArgs.AppRecHandle == 0)
        return;
    const TMMessage *message = FMessages.Messages().MsgByName(QLatin1String(MessageName));
    if (!message || message->MsgNumber() == 0)
        return;
    FLog.Info(QStringLiteral("SendMessage(%1, %2, %3, %4)")
                  .arg(FArgs.AppRecHandle)
                  .arg(message->MsgNumber())
                  .arg(AWParam)
                  .arg(0));
    FMessages.PostMsg(QLatin1String(MessageName), FArgs.AppRecHandle, AWParam, 0);
}

// FExitCode becomes 1 once an update is found and stays 1 if the user declines or the download
// fails; 2 means no update. When the check is skipped or throws early, the code is left untouched
// and no message is sent.
void TFormMain::CheckForUpdates()
{
    try {
        if (!FCreated)
            throw Exception(QStringLiteral("Updater is not set up"));
        // Force bypasses the decision based on the last check time, the last version found and the
        // timeout.
        if (!FArgs.Force) {
            const bool needed = CheckNeeded(FWeb.LastUpdateCheckDateTime(), FWeb.LastUpdateVersion(), FVersion,
                                            FArgs.Timeout, QDateTime::currentDateTime());
            FLog.Info(QStringLiteral("Check needed: ") + BoolText(needed));
            if (!needed)
                return;
        }
        if (FWeb.CheckUpdateAvailable(TMDBVersion::Create(FVersion))) {
            FExitCode = 1;
            const TMUpdateJSONObject &info = FWeb.UpdateInfo();
            FLog.Info(QStringLiteral("Update version %1 found").arg(info.Version().ToString()));
            Send(1);
            const QString question = QStringLiteral("Nová verze software \"%1\" je k dispozici\n\n   verze:\t%2\n   soubor:\t%3\n\n"
                                                    "Chcete stáhnout a instalovat novou verzi?")
                                         .arg(info.ProductName(), info.Version().ToString(), info.ClientFileName());
            if (MEQuestions().Ask({question, QStringLiteral("Nová verze je k dispozici"),
                                   MEMsgFlags::mbOKCancel | MEMsgFlags::mbIconQuestion})
                != MEMsgResult::idOK)
                return;
            cxreInfo->setPlainText(QStringLiteral("Stahování aktualizace \"%1\"\n\n   stávající verze: %2\n   nová verze: %3\n"
                                                  "   soubor: %4\n")
                                       .arg(info.ProductName(), FVersion, info.Version().ToString(), info.ClientFileName()));
            // show() returns at once, unlike exec(), so the window stays visible while RunDownload
            // works below.
            show();
            Send(4);
            RunDownload();
        } else {
            FExitCode = 2;
            FLog.Info(QStringLiteral("No update found"));
            Send(2);
            // In silent mode the result is left to the log, the message and the exit code.
            if (!FArgs.Silent)
                MEQuestions().Ask({QStringLiteral("Žádná aktualizace nebyla nalezena"), ProgramTitle(),
                                   MEMsgFlags::mbOK | MEMsgFlags::mbIconInformation});
        }
    } catch (const std::exception &e) {
        // Exceptions from RunDownload end up here too, so they are logged without a message box.
        FLog.Error(QString::fromUtf8(e.what()));
    }
}

// An explicit directory wins, then "temp" beside the program if the program's own directory is
// writable, then the user's cache.
QString TFormMain::DownloadDir() const
{
    if (!FArgs.DownloadDir.isEmpty())
        return FArgs.DownloadDir;
    const QString beside = QFileInfo(FProgram).absolutePath();
    if (QFileInfo(beside).isWritable())
        return beside + QStringLiteral("/temp");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Quillan3");
}

// The file is hashed as soon as DownloadFileName returns, so that call must not return before the
// transfer is over.
void TFormMain::RunDownload()
{
    const QString folder = DownloadDir();
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Adresář \"%1\" nelze vytvořit").arg(folder));
    // Access is narrowed to the owner only for a folder chosen here; a directory given by the
    // caller keeps its permissions.
    if (FArgs.DownloadDir.isEmpty())
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString clientName = FWeb.UpdateInfo().ClientFileName();
    // Keeps only the last path component, so the target stays inside folder: "a\b/setup.exe"
    // becomes "setup.exe". Without a slash lastIndexOf gives -1 and the whole name is kept; "dir/"
    // gives an empty name and is rejected below.
    clientName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    clientName = clientName.mid(clientName.lastIndexOf(QLatin1Char('/')) + 1);
    if (clientName.isEmpty() || clientName == QLatin1String(".") || clientName == QLatin1String(".."))
        throw Exception(QStringLiteral("Chybný název souboru: \"%1\"").arg(FWeb.UpdateInfo().ClientFileName()));
    const QString target = folder + QLatin1Char('/') + clientName;
    FLog.Info(QStringLiteral("Client filename = \"%1\"").arg(target));
    // Makes the first progress call of this download repaint immediately.
    FLastProgress.invalidate();
    FWeb.DownloadFileName(FWeb.UpdateInfo().InstallURL(), target);

    // Only the installer the manifest names runs.
    const QString expected = FWeb.UpdateInfo().SHA256();
    const QString actual = QString::fromLatin1(FileSHA256(target));
    // An empty expected value is tested on its own, because an unreadable file also hashes to
    // empty and the two would compare equal. The comparison is case-sensitive.
    if (expected.isEmpty() || actual != expected) {
        QFile::remove(target);
        FLog.Error(expected.isEmpty() ? QStringLiteral("The manifest gives no SHA-256 of the installer; \"%1\" deleted").arg(target)
                                      : QStringLiteral("SHA-256 of \"%1\" is %2, expected %3; file deleted")
                                            .arg(target, actual, expected));
        return;
    }
    StartInstaller(target);
}

void TFormMain::StartInstaller(const QString &AFileName)
{
    // On Unix systems a downloaded file has no execute permission by default, and starting it
    // would fail.
    QFile::setPermissions(AFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qint64 pid = 0;
    // A detached process keeps running after the updater exits.
    if (QProcess::startDetached(AFileName, {}, QFileInfo(AFileName).absolutePath(), &pid))
        FLog.Info(QStringLiteral("Installer \"%1\" started (process %2)").arg(AFileName).arg(pid));
    else
        FLog.Error(QStringLiteral("Installer \"%1\" could not be started").arg(AFileName));
}

void TFormMain::DownloadProgress(qint64 ATotal, qint64 ACount, bool &ACancel)
{
    // With calls at 0, 100 and 160 ms, the first and third repaint and the second is skipped. The
    // abort check below still runs on every call.
    if (!FLastProgress.isValid() || FLastProgress.elapsed() >= ProgressEveryMs) {
        FLastProgress.start();
        // For totals under 100 the division ATotal / 100 would give 0 and then be used as a
        // divisor. The clamp also covers rounding: 1050 of 1050 bytes gives 1050 / 10 = 105, shown
        // as 100.
        if (ATotal > 100) {
            // A server may send more than it announced.
            const int percent = int(qMin<qint64>(100, ACount / (ATotal / 100)));
            cxpgProgress->setValue(percent);
            QApplication::setApplicationDisplayName(QStringLiteral("Stahování %1%").arg(percent));
        }
        lblProgress->setText(QStringLiteral("Staženo %1 kB z %2 kB").arg(ACount / 1024).arg(ATotal / 1024));
        // Lets the window repaint and handle a click on the cancel button during the download. It
        // comes before the FAborted test so that an abort made here takes effect in the same call.
        QCoreApplication::processEvents();
    }
    if (FAborted) {
        FLog.Error(QStringLiteral("Download aborted by user"));
        ACancel = true;
    }
}
