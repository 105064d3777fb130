#pragma once
// The window "Odpojení / připojení databáze": shows the shutdown state of a
// database and takes it to one of the shutdown modes or back online. What
// the actions do lives in TFBDBShutdownPresenter; the window shows its state.

#include "dbadmin/UMFBDBMaintenance.h"
#include "platform/db/Attachment.h"

#include <QDialog>

#include <array>

class QAction;
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TFBDBShutdownPresenter
{
public:
    // ADatabase is not owned; it may be closed (its login parameters are
    // then used to look at the database).
    explicit TFBDBShutdownPresenter(db::Attachment &ADatabase);

    db::Attachment &Database() { return FDatabase; }
    // 0 online, 1 multi-user, 2 single-user, 3 full shutdown.
    int CurrentShutdownMode() const { return FCurrentShutdownMode; }

    // Reads the mode: from the open connection, else through a short
    // attachment of its own; a database that refuses the attachment because
    // it is shut down is in full shutdown.
    void RefreshShutdownState();
    // The mode offered after a refresh: "Online" for a shut-down database,
    // "Single-User shutdown" for an online one.
    int PreselectedMode() const { return FCurrentShutdownMode != fbsmOnline ? fbsmOnline : fbsmSingle; }
    // An online database offers only the shutdown modes, a shut-down one
    // only "Online".
    bool ModeEnabled(int AMode) const { return (FCurrentShutdownMode == fbsmOnline) != (AMode == fbsmOnline); }
    // "Odpojit" with ASelectedMode selected (-1: none).
    bool CanShutdown(int ASelectedMode) const { return FCurrentShutdownMode == fbsmOnline && ASelectedMode >= 0; }
    // "Připojit".
    bool CanOnline() const { return FCurrentShutdownMode != fbsmOnline; }

    // Shuts the database down to AMode, waiting at most AWait seconds as
    // AKind (TFBDBShutdownKind) says. The answer is true after a full
    // shutdown (the window then closes); otherwise the state is read again.
    bool Shutdown(int AMode, int AWait, int AKind);
    // Brings the database online and reads the state again.
    void Online();

private:
    db::Attachment &FDatabase;
    int FCurrentShutdownMode = fbsmOnline;
};

class TFormFBDBShutdownDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TFormFBDBShutdownDialog(db::Attachment &ADatabase, QWidget *AParent = nullptr);

    TFBDBShutdownPresenter &Presenter() { return FPresenter; }
    // Reads the state and shows it.
    void RefreshShutdownState();
    // The selected mode, -1 when none.
    int SelectedMode() const;
    // The selected kind (TFBDBShutdownKind).
    int SelectedKind() const;
    // "Odpojit" and "Připojit".
    void Shutdown();
    void Online();

    QGroupBox *cxgbShutdownMode;
    QRadioButton *cxrbOnline;
    QRadioButton *cxrbMultiUserShutdown;
    QRadioButton *cxrbSingleUserShutdown;
    QRadioButton *cxrbFullShutdown;
    QGroupBox *cxgbShutdownOptions;
    QSpinBox *cxseWait;
    QRadioButton *cxrbNoAttachment;
    QRadioButton *cxrbNoTransaction;
    QRadioButton *cxrbForced;
    QAction *ActionShutdown;
    QAction *ActionOnline;
    QAction *ActionClose;
    QPushButton *btnShutdown;
    QPushButton *btnOnline;
    QPushButton *btnClose;

private:
    // The current mode highlighted, the buttons it allows enabled, the
    // offered mode selected.
    void ShowShutdownState();
    // The options are usable exactly while a shutdown mode is selected.
    void ModeClicked();
    void ActionList1Update();
    // The mode buttons, indexed by mode.
    std::array<QRadioButton *, 4> ModeButtons() const;

    TFBDBShutdownPresenter FPresenter;
    QButtonGroup *FModeGroup;
};

// Opens the window modally on ADatabase.
void ShowShutdownDialog(db::Attachment &ADatabase);
