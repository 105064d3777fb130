/*
 * Shows which shutdown mode a database is in and switches it to another. The presenter talks to
 * the database and keeps the last mode it read; the window turns that mode into highlighted,
 * enabled and preselected buttons. A click on an action runs the window's handler, which calls the
 * presenter and then either closes the window or draws the state anew. The window has to be
 * refreshed once before it is shown, since until then the presenter merely assumes an online
 * database.
 */
#include "dbadmin/UMFBDBShutdownDialog.h"

#include "dbadmin/UMDBUtilsFormRtn.h"
#include "platform/db/FbError.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The engine's "database shut down" refusal of an attachment.
constexpr ISC_STATUS DatabaseShutdownCode = 335544528;

// Builds a button that mirrors an action: a click triggers the action, and the action's enabled
// state is copied to the button.
QPushButton *ActionButton(QAction *AAction, QWidget *AParent)
{
    auto *button = new QPushButton(AAction->icon(), AAction->text(), AParent);
    // Dropping the first six characters removes "Action", so "ActionShutdown" gives "btnShutdown".
    button->setObjectName(QStringLiteral("btn") + AAction->objectName().mid(6));
    QObject::connect(button, &QPushButton::clicked, AAction, &QAction::trigger);
    // A QPushButton does not follow a QAction by itself; without this the button would stay
    // clickable while its action is disabled. The button is the context object, so the connection
    // ends with it.
    QObject::connect(AAction, &QAction::changed, button, [AAction, button] { button->setEnabled(AAction->isEnabled()); });
    return button;
}

} // namespace

// ---- presenter --------------------------------------------------------------

TFBDBShutdownPresenter::TFBDBShutdownPresenter(db::Attachment &ADatabase) : FDatabase(ADatabase)
{
}

// Leaves the connection as it was found: an open one stays open, a closed one is closed again on
// success and on failure. If an error escapes, FCurrentShutdownMode keeps its earlier value.
void TFBDBShutdownPresenter::RefreshShutdownState()
{
    if (FDatabase.IsConnected()) {
        FCurrentShutdownMode = TFBDBMaintenance(FDatabase).GetShutdownMode();
        return;
    }
    try {
        FDatabase.Attach(FDatabase.Params());
    } catch (const db::EFbError &e) {
        // Only the shutdown refusal counts as an answer about the mode; a wrong password or an
        // unreachable server, for instance, goes to the caller as an error.
        if (!e.HasCode(DatabaseShutdownCode))
            throw;
        FCurrentShutdownMode = fbsmFull;
        return;
    }
    try {
        FCurrentShutdownMode = TFBDBMaintenance(FDatabase).GetShutdownMode();
    } catch (...) {
        // Closes the temporary attachment before the error leaves, otherwise the database would
        // stay open behind a failed read.
        FDatabase.Detach(db::Attachment::OpenTransactions::RollBack);
        throw;
    }
    FDatabase.Detach(db::Attachment::OpenTransactions::RollBack);
}

bool TFBDBShutdownPresenter::Shutdown(int AMode, int AWait, int AKind)
{
    // The kind goes before the wait here, the reverse of this method's own parameters.
    TFBDBMaintenance(FDatabase).SetShutdownMode(AMode, AKind, AWait, nullptr);
    // After a full shutdown the mode is not read again, so CurrentShutdownMode still gives the old
    // value; the caller is expected to be done with the state.
    if (AMode == fbsmFull)
        return true;
    RefreshShutdownState();
    return false;
}

void TFBDBShutdownPresenter::Online()
{
    TFBDBMaintenance(FDatabase).BringDatabaseOnline();
    // The mode is read back from the database rather than assumed to be online.
    RefreshShutdownState();
}

// ---- window -----------------------------------------------------------------

TFormFBDBShutdownDialog::TFormFBDBShutdownDialog(db::Attachment &ADatabase, QWidget *AParent)
    : QDialog(AParent), FPresenter(ADatabase)
{
    setWindowTitle(QStringLiteral("Odpojení / připojení databáze"));

    const auto newRadio = [](QWidget *AOwner, const char *AName, const QString &ACaption) {
        auto *radio = new QRadioButton(ACaption, AOwner);
        radio->setObjectName(QLatin1String(AName));
        return radio;
    };

    cxgbShutdownMode = new QGroupBox(QStringLiteral("Požadovaný stav databáze"), this);
    cxgbShutdownMode->setObjectName(QStringLiteral("cxgbShutdownMode"));
    cxrbOnline = newRadio(cxgbShutdownMode, "cxrbOnline", GetShutdownModeName(fbsmOnline));
    cxrbMultiUserShutdown = newRadio(cxgbShutdownMode, "cxrbMultiUserShutdown", GetShutdownModeName(fbsmMulti));
    cxrbSingleUserShutdown = newRadio(cxgbShutdownMode, "cxrbSingleUserShutdown", GetShutdownModeName(fbsmSingle));
    cxrbFullShutdown = newRadio(cxgbShutdownMode, "cxrbFullShutdown", GetShutdownModeName(fbsmFull));
    FModeGroup = new QButtonGroup(this);
    auto *modeLayout = new QVBoxLayout(cxgbShutdownMode);
    const auto modes = ModeButtons();
    // The mode number serves as array index, button id and loop counter at once. The fbsm
    // constants must therefore stay consecutive from 0 to 3, in the order of ModeButtons.
    for (int mode = fbsmOnline; mode <= fbsmFull; ++mode) {
        FModeGroup->addButton(modes[mode], mode);
        // Lets the button paint its palette's Window colour, which ShowShutdownState uses to mark
        // the current mode.
        modes[mode]->setAutoFillBackground(true);
        modeLayout->addWidget(modes[mode]);
    }

    cxgbShutdownOptions = new QGroupBox(QStringLiteral("Nastavení odpojení"), this);
    cxgbShutdownOptions->setObjectName(QStringLiteral("cxgbShutdownOptions"));
    auto *waitLabel = new QLabel(QStringLiteral("Počkat vteřin:"), cxgbShutdownOptions);
    cxseWait = new QSpinBox(cxgbShutdownOptions);
    cxseWait->setObjectName(QStringLiteral("cxseWait"));
    // Whole seconds from 0 to 1000, with 60 offered at first.
    cxseWait->setRange(0, 1000);
    cxseWait->setValue(60);
    waitLabel->setBuddy(cxseWait);
    cxrbNoAttachment = newRadio(cxgbShutdownOptions, "cxrbNoAttachment", QStringLiteral("Žádné připojení"));
    cxrbNoTransaction = newRadio(cxgbShutdownOptions, "cxrbNoTransaction", QStringLiteral("Žádná transakce"));
    cxrbForced = newRadio(cxgbShutdownOptions, "cxrbForced", QStringLiteral("Násilné odpojení"));
    // One kind is selected from the start, so SelectedKind has a real choice behind its answer.
    cxrbNoAttachment->setChecked(true);
    auto *waitRow = new QHBoxLayout;
    waitRow->addWidget(waitLabel);
    waitRow->addWidget(cxseWait);
    waitRow->addStretch();
    auto *optionsLayout = new QVBoxLayout(cxgbShutdownOptions);
    optionsLayout->addLayout(waitRow);
    optionsLayout->addWidget(cxrbNoAttachment);
    optionsLayout->addWidget(cxrbNoTransaction);
    optionsLayout->addWidget(cxrbForced);

    QStyle *style = QApplication::style();
    ActionShutdown = new QAction(style->standardIcon(QStyle::SP_MediaStop), QStringLiteral("Odpojit"), this);
    ActionShutdown->setObjectName(QStringLiteral("ActionShutdown"));
    ActionOnline = new QAction(style->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("Připojit"), this);
    ActionOnline->setObjectName(QStringLiteral("ActionOnline"));
    ActionClose = new QAction(style->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Konec"), this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    btnShutdown = ActionButton(ActionShutdown, this);
    btnOnline = ActionButton(ActionOnline, this);
    btnClose = ActionButton(ActionClose, this);

    auto *groups = new QHBoxLayout;
    groups->addWidget(cxgbShutdownMode);
    groups->addWidget(cxgbShutdownOptions);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnShutdown);
    buttons->addWidget(btnOnline);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(groups);
    main->addLayout(buttons);

    // Every handler reports its error itself: none may leave the event loop.
    connect(ActionShutdown, &QAction::triggered, this, [this] { MDBGuarded([this] { Shutdown(); }); });
    connect(ActionOnline, &QAction::triggered, this, [this] { MDBGuarded([this] { Online(); }); });
    connect(ActionClose, &QAction::triggered, this, &QDialog::close);
    // idClicked comes only from a user's click, not from setChecked, so code that selects a mode
    // must call ModeClicked itself.
    connect(FModeGroup, &QButtonGroup::idClicked, this, [this] { ModeClicked(); });
    CreateMDBEnterAsTab(this);
    // No mode is selected yet and the presenter starts as online, so both "Odpojit" and "Připojit"
    // begin disabled.
    ActionList1Update();
}

std::array<QRadioButton *, 4> TFormFBDBShutdownDialog::ModeButtons() const
{
    // The order is that of the mode numbers: online 0, multi-user 1, single-user 2, full 3.
    return {cxrbOnline, cxrbMultiUserShutdown, cxrbSingleUserShutdown, cxrbFullShutdown};
}

int TFormFBDBShutdownDialog::SelectedMode() const
{
    // QButtonGroup answers -1 when nothing is checked, which CanShutdown takes as no selection.
    return FModeGroup->checkedId();
}

int TFormFBDBShutdownDialog::SelectedKind() const
{
    if (cxrbForced->isChecked())
        return fbskForced;
    if (cxrbNoTransaction->isChecked())
        return fbskTransactions;
    // Covers cxrbNoAttachment, the one button left once the other two are ruled out.
    return fbskAttachments;
}

void TFormFBDBShutdownDialog::RefreshShutdownState()
{
    FPresenter.RefreshShutdownState();
    ShowShutdownState();
}

// Draws what the presenter last read, without asking the database. With mode 2 current, the
// single-user button is highlighted, only "Online" is enabled and it gets selected; with mode 0
// current, modes 1 to 3 are enabled and single-user is selected.
void TFormFBDBShutdownDialog::ShowShutdownState()
{
    const int current = FPresenter.CurrentShutdownMode();
    const auto modes = ModeButtons();
    for (int mode = fbsmOnline; mode <= fbsmFull; ++mode) {
        QRadioButton *button = modes[mode];
        QPalette colours = button->palette();
        // The other buttons get the plain colour back, so a highlight from an earlier state does
        // not remain.
        colours.setColor(QPalette::Window, QApplication::palette().color(mode == current ? QPalette::Highlight
                                                                                         : QPalette::Button));
        button->setPalette(colours);
        button->setEnabled(FPresenter.ModeEnabled(mode));
    }
    modes[FPresenter.PreselectedMode()]->setChecked(true);
    // setChecked did not raise idClicked, so the options and actions are brought in line here.
    ModeClicked();
}

void TFormFBDBShutdownDialog::ModeClicked()
{
    cxgbShutdownOptions->setEnabled(SelectedMode() != fbsmOnline);
    ActionList1Update();
}

// Has to run after each change of the selection or of the presenter's mode, as both decide which
// actions are enabled.
void TFormFBDBShutdownDialog::ActionList1Update()
{
    ActionShutdown->setEnabled(FPresenter.CanShutdown(SelectedMode()));
    ActionOnline->setEnabled(FPresenter.CanOnline());
}

void TFormFBDBShutdownDialog::Shutdown()
{
    // If the presenter throws, the window neither closes nor redraws; the guard around the handler
    // deals with the error.
    if (FPresenter.Shutdown(SelectedMode(), cxseWait->value(), SelectedKind()))
        close();
    else
        ShowShutdownState();
}

void TFormFBDBShutdownDialog::Online()
{
    FPresenter.Online();
    ShowShutdownState();
}

void ShowShutdownDialog(db::Attachment &ADatabase)
{
    TFormFBDBShutdownDialog form(ADatabase);
    // Runs before exec and outside MDBGuarded, so a failure to read the state reaches the caller
    // and the window does not open.
    form.RefreshShutdownState();
    form.exec();
}
