#pragma once
// The window "Kontrola a oprava databází Firebird": runs the server's
// validation (or repair) of a database file on a worker and shows what the
// server reports, errors in red. The window is the job's progress sink.

#include "dbadmin/UMDBUtilsIntf.h"
#include "dbadmin/UMFBDBServiceThread.h"
#include "platform/db/Attachment.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QPushButton;
class QTextEdit;

// The check's option set from the window's boxes: mend or validate, plus
// full, ignore-checksum and kill-shadows as checked.
TFIBValidateOptions ValidityOptions(bool AIgnoreChecksum, bool AKillShadows, bool AValidateFull, bool AMendDB);

class TFormFBDBCheckValidityDB : public QDialog, public TMDBProgressSink
{
    Q_OBJECT

public:
    explicit TFormFBDBCheckValidityDB(QWidget *AParent = nullptr);

    // The database checked (not owned).
    db::Attachment *Database() const { return FDatabase; }
    void SetDatabase(db::Attachment *AValue) { FDatabase = AValue; }

    // The options the boxes give now.
    TFIBValidateOptions Options() const;
    // "&Kontrola": runs the check; the job's error is raised after the
    // controls are usable again.
    void Validity();

    // IMDBProgress
    bool IsAborted() override { return FAborted; }

    QCheckBox *cbIgnoreChecksum;
    QCheckBox *cbKillShadows;
    QCheckBox *cbValidateFull;
    QCheckBox *cbMendDB;
    QAction *ActionValidity;
    QAction *ActionClose;
    QPushButton *btnValidity;
    QPushButton *btnClose;
    QTextEdit *cxreLog;

protected:
    void DoShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override;
    bool CanAbort() override { return false; }

private:
    // Checking the mend box clears the other three; they are usable only
    // while it is unchecked.
    void MendDBClicked();
    void AppendLog(const QString &AMsg, const QColor &AColor);

    db::Attachment *FDatabase = nullptr;
    // The window offers no cancel: the job is never asked to stop.
    bool FAborted = false;
};

// Opens the window modally on ADatabase.
void ShowCheckValidityDB(db::Attachment &ADatabase);
