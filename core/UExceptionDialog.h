#pragma once
// The error-report dialog: where every error that no code of the program
// handles ends. It shows the message, builds the technical report
// (TExceptionReport) after it has appeared, lets the user copy it (Ctrl+C)
// or send it by e-mail with a picture of the program's windows, and then
// writes the error into the event log. A validation error gets the data
// module's warning instead; a silent abort shows nothing; an error raised
// while the dialog is open gets the plain error box.

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <exception>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTemporaryDir;
class TMainForm;
class TMErrorReportMail;

class TExceptionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TExceptionDialog(QWidget *AParent = nullptr);
    ~TExceptionDialog() override;

    // The program's handling of an unhandled error (the main window's error
    // handling once installed).
    static void ExceptionHandler(const std::exception &E);
    // Shows the dialog for one error (a validation error: the warning).
    static void ShowException(const std::exception &E);
    // Whether a dialog is being shown now.
    static bool Showing();
    // Makes ExceptionHandler the main window's error handling; the reports
    // are mailed to ASupportAddress.
    static void Install(TMainForm &AMainForm, const QString &ASupportAddress);
    static QString SupportAddress();
    static void SetSupportAddress(const QString &AValue);

    bool DetailsVisible() const { return FDetailsVisible; }
    void SetDetailsVisible(bool AValue);
    QString ReportAsText() const;
    void CopyReportToClipboard();

    // Fills the message and the first report lines for E; the rest of the
    // report follows once the window is shown (CompleteReport).
    void Prepare(const std::exception &E, const QWidget *AActiveControl);
    void CompleteReport();
    bool ReportCompleted() const { return FReportCompleted; }

    // The picture offered with the mail, and whether it goes with it.
    void SetScreenshot(const QImage &AImage);
    QImage Screenshot() const { return FScreenshot; }
    // Sends the report (the "&Poslat" button).
    void SendReport();
    TMErrorReportMail &Mail() { return *FMail; }
    // The private folder of the last mail's attachment; empty before one.
    QString AttachmentFolder() const;

    QPlainTextEdit *TextLabel = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *SendBtn = nullptr;
    QPushButton *DetailsBtn = nullptr;
    QFrame *BevelDetails = nullptr;
    QPlainTextEdit *DetailsMemo = nullptr;
    QLabel *ScreenshotView = nullptr;
    QCheckBox *ScreenshotCheck = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    bool FDetailsVisible = true;
    QString FThreadID;
    QPointer<const QWidget> FLastActiveControl;
    int FNonDetailsHeight = 0;
    int FFullHeight = 0;
    const std::exception *FException = nullptr;
    bool FReportCompleted = false;
    QImage FScreenshot;
    QWidget *FDetailsPanel = nullptr;
    std::unique_ptr<TMErrorReportMail> FMail;
    std::unique_ptr<QTemporaryDir> FAttachmentFolder;
};
