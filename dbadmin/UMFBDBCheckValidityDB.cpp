/*
 * Builds the dialog for checking or mending a database and starts the job from it. The start
 * action calls Validity, which turns the check boxes into an option set and passes it to
 * FIBValidateDatabase with the window itself as the progress sink. Reports arrive in
 * DoShowProgress and are appended to the log, coloured by kind. While the job runs, a guard object
 * keeps both actions disabled, and the buttons follow their actions. SetDatabase has to be called
 * before Validity, as ShowCheckValidityDB does.
 */
#include "dbadmin/UMFBDBCheckValidityDB.h"

#include "dbadmin/UMDBUtilsFormRtn.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// While it lives: the hourglass and both actions disabled; everything is
// restored on every path, an error included.
class TValidityRunGuard
{
public:
    // The guard only points at the actions, so both must outlive it.
    TValidityRunGuard(QAction *AValidity, QAction *AClose) : FValidity(AValidity), FClose(AClose)
    {
        // Validity processes events while the guard lives; an enabled action could start a second
        // check inside the first or close the window.
        FValidity->setEnabled(false);
        FClose->setEnabled(false);
        // Qt keeps override cursors on a stack, so this push needs exactly one
        // restoreOverrideCursor, the one in the destructor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TValidityRunGuard()
    {
        QApplication::restoreOverrideCursor();
        FValidity->setEnabled(true);
        FClose->setEnabled(true);
    }
    // A copy would pop the cursor twice and enable the actions too early.
    TValidityRunGuard(const TValidityRunGuard &) = delete;
    TValidityRunGuard &operator=(const TValidityRunGuard &) = delete;

private:
    QAction *FValidity;
    QAction *FClose;
};

QPushButton *ActionButton(QAction *AAction, QWidget *AParent)
{
    auto *button = new QPushButton(AAction->icon(), AAction->text(), AParent);
    // Cuts off the six letters of "Action": "ActionValidity" gives "btnValidity". The action
    // therefore needs its object name before it gets here.
    button->setObjectName(QStringLiteral("btn") + AAction->objectName().mid(6));
    QObject::connect(button, &QPushButton::clicked, AAction, &QAction::trigger);
    // Only changes are signalled; the button starts out right because a new action and a new
    // button are both enabled.
    QObject::connect(AAction, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    return button;
}

} // namespace

// Either MendDB or ValidateDB goes in, while the other three are added independently. The window's
// initial boxes (false, true, true, false) give ValidateDB, ValidateFull and KillShadows.
TFIBValidateOptions ValidityOptions(bool AIgnoreChecksum, bool AKillShadows, bool AValidateFull, bool AMendDB)
{
    TFIBValidateOptions options;
    options.Include(AMendDB ? MendDB : ValidateDB);
    if (AValidateFull)
        options.Include(ValidateFull);
    if (AIgnoreChecksum)
        options.Include(IgnoreChecksum);
    if (AKillShadows)
        options.Include(KillShadows);
    return options;
}

TFormFBDBCheckValidityDB::TFormFBDBCheckValidityDB(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Kontrola a oprava databází Firebird"));
    resize(560, 420);

    const auto newBox = [this](const char *AName, const QString &ACaption, bool AChecked) {
        auto *box = new QCheckBox(ACaption, this);
        box->setObjectName(QLatin1String(AName));
        box->setChecked(AChecked);
        return box;
    };
    cbIgnoreChecksum = newBox("cbIgnoreChecksum", QStringLiteral("Ignorovat kontrolní součty"), false);
    cbKillShadows = newBox("cbKillShadows", QStringLiteral("Odpojit nedostupné stíny"), true);
    cbValidateFull = newBox("cbValidateFull", QStringLiteral("Úplná kontrola stránek a řádků"), true);
    cbMendDB = newBox("cbMendDB", QStringLiteral("Označit poškozené záznamy"), false);

    ActionValidity = new QAction(QApplication::style()->standardIcon(QStyle::SP_MediaPlay),
                                 QStringLiteral("&Kontrola"), this);
    ActionValidity->setObjectName(QStringLiteral("ActionValidity"));
    ActionClose = new QAction(QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton),
                              QStringLiteral("&Konec"), this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    // Icon, text and object name are read from the action at this moment, so the actions must be
    // complete before their buttons are made.
    btnValidity = ActionButton(ActionValidity, this);
    btnClose = ActionButton(ActionClose, this);

    cxreLog = new QTextEdit(this);
    cxreLog->setObjectName(QStringLiteral("cxreLog"));
    cxreLog->setReadOnly(true);
    cxreLog->setLineWrapMode(QTextEdit::NoWrap);

    auto *boxes = new QVBoxLayout;
    boxes->addWidget(cbIgnoreChecksum);
    boxes->addWidget(cbKillShadows);
    boxes->addWidget(cbValidateFull);
    boxes->addWidget(cbMendDB);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnValidity);
    buttons->addWidget(btnClose);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(boxes, 1);
    top->addLayout(buttons);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(cxreLog, 1);

    // Validity can throw, and an exception must not escape from a slot into Qt's event loop, hence
    // the MDBGuarded wrapper.
    connect(ActionValidity, &QAction::triggered, this, [this] { MDBGuarded([this] { Validity(); }); });
    connect(ActionClose, &QAction::triggered, this, &QDialog::close);
    // The clicked signal comes from a click, not from setChecked, so code that sets cbMendDB
    // directly leaves the other boxes untouched.
    connect(cbMendDB, &QCheckBox::clicked, this, [this] { MendDBClicked(); });
    CreateMDBEnterAsTab(this);
}

TFIBValidateOptions TFormFBDBCheckValidityDB::Options() const
{
    return ValidityOptions(cbIgnoreChecksum->isChecked(), cbKillShadows->isChecked(), cbValidateFull->isChecked(),
                           cbMendDB->isChecked());
}

void TFormFBDBCheckValidityDB::Validity()
{
    if (!FDatabase)
        throw Exception(QStringLiteral("Není zadána databáze ke kontrole"));
    TValidityRunGuard guard(ActionValidity, ActionClose);
    cxreLog->clear();
    // Lets the emptied log and the disabled buttons be painted before the job begins.
    QCoreApplication::processEvents();
    FIBValidateDatabase(*FDatabase, Options(), this);
}

// Unchecking the mend box makes the others usable again but does not bring back their former
// ticks: after mend on and off, all three are clear and Options gives ValidateDB alone.
void TFormFBDBCheckValidityDB::MendDBClicked()
{
    const bool mend = cbMendDB->isChecked();
    for (QCheckBox *box : {cbIgnoreChecksum, cbKillShadows, cbValidateFull}) {
        if (mend)
            box->setChecked(false);
        box->setEnabled(!mend);
    }
}

void TFormFBDBCheckValidityDB::AppendLog(const QString &AMsg, const QColor &AColor)
{
    // A separate cursor placed at the end keeps the insertion independent of where the user has
    // clicked or selected.
    QTextCursor cursor(cxreLog->document());
    cursor.movePosition(QTextCursor::End);
    // The first message goes into the block an empty document already has; otherwise the log would
    // begin with a blank line.
    if (!cxreLog->document()->isEmpty())
        cursor.insertBlock();
    // The colour is given with each insertion, so text after a red error does not inherit the red.
    QTextCharFormat format;
    format.setForeground(AColor);
    cursor.insertText(AMsg + QLatin1Char(' '), format);
    cxreLog->setTextCursor(cursor);
    cxreLog->ensureCursorVisible();
}

// Kinds other than pkMsg and pkError, such as plain progress values, leave no trace in the log.
void TFormFBDBCheckValidityDB::DoShowProgress(TMDBProgressKind AKind, const QVariant &, const QString &AMsg)
{
    if (AKind == pkMsg)
        AppendLog(AMsg, palette().color(QPalette::WindowText));
    else if (AKind == pkError)
        AppendLog(AMsg, QColor(Qt::red));
}

void ShowCheckValidityDB(db::Attachment &ADatabase)
{
    // The window keeps just a pointer to ADatabase; exec blocks until the window is closed, so the
    // reference has to stay valid that long.
    TFormFBDBCheckValidityDB form;
    form.SetDatabase(&ADatabase);
    form.exec();
}
