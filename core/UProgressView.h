#pragma once
// The job window of backup, restore and restructure: a log, a list of
// errors, a progress bar, a cancel button and, on request, a power action
// (suspend or hibernate) once the job has ended. It is the job's progress
// sink; the progress also goes to the main window's status bar.

#include "core/MReboot.h"
#include "dbadmin/UMDBUtilsIntf.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>

#include <exception>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

// A read-only text view whose every line carries a colour: ColorNormal
// draws it in the view's own text colour, any other value (a colour as
// 0x00BBGGRR) in that colour.
class TMColorLineView : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int ColorNormal = 0x1FFFFFFF;
    static constexpr int ColorRed = 0x000000FF;

    explicit TMColorLineView(QWidget *AParent = nullptr);

    // Appends each line of AText (none for an empty text) in AColor; every
    // character 8 becomes eight blanks. The newest line comes into view.
    void AddLines(const QString &AText, int AColor);
    int LineCount() const { return FLineCount; }
    // The colour value the line was added with.
    int LineColor(int ALine) const;

    // The colour of a 0x00BBGGRR value.
    static QColor ColorFromColorRef(int AColor);

private:
    int FLineCount = 0;
};

class TFormProgressView : public QDialog, public TMDBProgressSink
{
    Q_OBJECT
public:
    // Made and freed by the operation it reports for; without a parent it
    // is a window of its own.
    explicit TFormProgressView(QWidget *AOwner = nullptr);

    bool IsAborted() override { return FAborted; }
    // Escape and the window's close request do nothing while the job runs.
    void reject() override;

    QLabel *lblProgress;
    QTabWidget *PageControl;
    TMColorLineView *SynEditLog;
    TMColorLineView *SynEditErrors;
    // Gone once the job has ended.
    QPointer<QProgressBar> cxPBProgress;
    QCheckBox *cxcbxPowerOff;
    QComboBox *cxcbPowerOff;
    QPushButton *btnClose;
    QAction *ActionAbort;

    TMWinReboot &MWinReboot1() { return FMWinReboot1; }

protected:
    void DoShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override;
    bool CanAbort() override { return FCanAbort; }

private:
    void ReportProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg);
    void AddLogLines(const QString &AText, int AColor);
    void AddErrorLines(const QString &AText, int AColor);
    void SetCanAbort(bool AValue);
    void JobDone(const QString &AMsg);
    void DoPowerAction();
    void HandleError(const std::exception &AError);

    bool FAborted = false;
    bool FCanAbort = false;
    bool FDone = false;
    TMWinReboot FMWinReboot1;
};
