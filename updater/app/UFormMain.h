#pragma once
// The web updater's window and flow: reads the orders, decides whether a
// check is due, loads the manifest, asks whether to install a newer version,
// downloads the installer with a progress display, checks its SHA-256
// against the manifest and starts it. The caller learns the outcome from
// the exit code (1 newer version found, 2 none, 0 no check or a failed one)
// and, when it gave its process id, from the message "QUILLAN3M_GET_HANDLE"
// (wParam 1 found, 2 none, 4 download accepted and started, 5 ended).

#include "updater/app/UMUpdaterArgs.h"
#include "updater/app/UMUpdaterLog.h"
#include "updater/app/UMWebUpdateJSON.h"
#include "updater/common/UMUserWindowMessage.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

class TFormMain : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *MessageName = "QUILLAN3M_GET_HANDLE";

    // AProgram: the updater's own path (its log and default download
    // folder lie beside it).
    TFormMain(const QStringList &AArgs, const QString &AProgram, QWidget *AParent = nullptr);
    ~TFormMain() override;

    const TMUpdaterArgs &Args() const { return FArgs; }
    int ExitCode() const { return FExitCode; }
    const TMUpdaterLog &Log() const { return FLog; }
    QString LogFileName() const { return FLogFileName; }
    TMWebUpdateJSON &MWebUpdateJSON1() { return FWeb; }

    // The check (the timer's one tick); errors are logged, never raised.
    void CheckForUpdates();
    // "Application quit", the separator, and the log saved.
    void Finish();
    // The download folder in use: the given one, else "temp" beside the
    // updater, else the user's cache (owner only).
    QString DownloadDir() const;

    // The button "Storno" of the download.
    void ActionAbortDownload() { FAborted = true; }

    QTextEdit *cxreInfo;
    QLabel *lblProgress;
    QProgressBar *cxpgProgress;
    QPushButton *btnCancel;

private:
    void Send(int AWParam);
    void RunDownload();
    void DownloadProgress(qint64 ATotal, qint64 ACount, bool &ACancel);
    // Starts the verified installer directly; the start is logged.
    void StartInstaller(const QString &AFileName);

    QString FProgram;
    TMUpdaterArgs FArgs;
    QString FVersion; // four parts; empty when the argument was no version
    bool FCreated = false;
    TMUpdaterLog FLog;
    QString FLogFileName;
    TMWebUpdateJSON FWeb;
    TMUserWindowMessage FMessages;
    int FExitCode = 0;
    bool FAborted = false;
    QElapsedTimer FLastProgress;
};
