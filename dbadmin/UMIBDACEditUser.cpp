/*
 * Edits one server user in a modal dialog: names, password, administrator flag and role grants.
 * ShowEditUserDialog drives it: SetRoles and Prepare load the widgets, exec waits for the user,
 * and after acceptance Password and GetRoles return what the record does not receive. The entered
 * values reach the caller's record in btnOKClick alone, once CheckInput has passed. The enabled
 * state of cxteUserName marks a new user: Prepare sets it, and CheckInput and btnOKClick read it
 * to decide whether the name is tested and stored.
 */
#include "dbadmin/UMIBDACEditUser.h"

#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsFormRtn.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLineEdit *NewEdit(QWidget *AParent, const QString &AName)
{
    auto *edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    return edit;
}

} // namespace

TFormIBDACEditUser::TFormIBDACEditUser(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Úprava uživatele"));
    QStyle *style = QApplication::style();

    cxpcPages = new QTabWidget(this);
    cxtsUser = new QWidget;
    cxtsRoles = new QWidget;

    cxteUserName = NewEdit(cxtsUser, QStringLiteral("cxteUserName"));
    // At most 32 letters, digits, slashes or dots can be typed. Lower case must pass here, since
    // UserNameEdited raises it only after the keystroke has been accepted.
    cxteUserName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9/.]{0,32}")), cxteUserName));
    cxteFirstName = NewEdit(cxtsUser, QStringLiteral("cxteFirstName"));
    cxteLastName = NewEdit(cxtsUser, QStringLiteral("cxteLastName"));
    cxtePassword = NewEdit(cxtsUser, QStringLiteral("cxtePassword"));
    cxtePassword->setEchoMode(QLineEdit::Password);
    cxtePasswordConfirm = NewEdit(cxtsUser, QStringLiteral("cxtePasswordConfirm"));
    cxtePasswordConfirm->setEchoMode(QLineEdit::Password);
    cxcbAdmin = new QCheckBox(QStringLiteral("Administrátor uživatelských účtů"), cxtsUser);
    cxcbAdmin->setObjectName(QStringLiteral("cxcbAdmin"));

    auto *form = new QFormLayout(cxtsUser);
    form->addRow(QStringLiteral("Uživatelské jméno:"), cxteUserName);
    form->addRow(QStringLiteral("Křestní jméno:"), cxteFirstName);
    form->addRow(QStringLiteral("Příjmení:"), cxteLastName);
    form->addRow(QStringLiteral("Heslo:"), cxtePassword);
    form->addRow(QStringLiteral("Potvrzení hesla:"), cxtePasswordConfirm);
    form->addRow(cxcbAdmin);

    cxclbRoles = new QListWidget(cxtsRoles);
    cxclbRoles->setObjectName(QStringLiteral("cxclbRoles"));
    auto *rolesLayout = new QVBoxLayout(cxtsRoles);
    rolesLayout->addWidget(cxclbRoles);

    cxpcPages->addTab(cxtsUser, QStringLiteral("Uživatel"));
    cxpcPages->addTab(cxtsRoles, QStringLiteral("Uživatelské role"));

    btnOK = new QPushButton(style->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Uložit nastavení"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(style->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Storno"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Neukládat nastavení"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(cxpcPages);
    main->addLayout(buttons);

    CreateMDBEnterAsTab(this);
    connect(btnOK, &QPushButton::clicked, this, &TFormIBDACEditUser::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires for typing but not for setText, so the setText inside UserNameEdited does
    // not call it again. textChanged fires for both, so OK is re-evaluated after either.
    connect(cxteUserName, &QLineEdit::textEdited, this, &TFormIBDACEditUser::UserNameEdited);
    for (QLineEdit *edit : {cxteUserName, cxtePassword, cxtePasswordConfirm})
        connect(edit, &QLineEdit::textChanged, this, &TFormIBDACEditUser::ActionListUpdate);
    ActionListUpdate();
}

void TFormIBDACEditUser::UserNameEdited(const QString &AText)
{
    const QString upper = AText.toUpper();
    if (upper == AText)
        return;
    // setText moves the cursor to the end. Typing x between A and B leaves the cursor at 2;
    // putting it back there lets the next letter follow the X.
    const int cursor = cxteUserName->cursorPosition();
    cxteUserName->setText(upper);
    cxteUserName->setCursorPosition(cursor);
}

void TFormIBDACEditUser::ActionListUpdate()
{
    btnOK->setEnabled(!cxteUserName->text().trimmed().isEmpty() && !cxtePassword->text().trimmed().isEmpty()
                      && !cxtePasswordConfirm->text().trimmed().isEmpty());
}

void TFormIBDACEditUser::Prepare(pMDBServerUser AUser, const QStringList &AAllExistingUsers)
{
    FServerUser = AUser;
    FAllExistingUsers = AAllExistingUsers;
    if (!FServerUser->UserName.isEmpty()) {
        setWindowTitle(QStringLiteral("Editace uživatele"));
        cxteUserName->setText(FServerUser->UserName);
        // A disabled name is neither tested against AAllExistingUsers, where an edited user may
        // well stand, nor written back.
        cxteUserName->setEnabled(false);
        cxteFirstName->setText(FServerUser->FirstName);
        cxteLastName->setText(FServerUser->LastName);
        cxcbAdmin->setChecked(FServerUser->SystemAdmin);
        cxteFirstName->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Nový uživatel"));
        // The caller's record is cleared at once, so it stays cleared even if the dialog is then
        // cancelled.
        FServerUser->Clear();
        cxteUserName->setEnabled(true);
        cxteUserName->setFocus();
    }
}

void TFormIBDACEditUser::SetRoles(const TMDBServerUserGrantedRoles &ARoles)
{
    cxclbRoles->clear();
    for (int i = 0; i < ARoles.Count(); ++i) {
        const TMDBServerUserGrantedRole role = ARoles.GetRole(i);
        auto *item = new QListWidgetItem(role.RoleName, cxclbRoles);
        // Without flags the item cannot be toggled but keeps its check state, so GetRoles returns
        // such a role with its grant unchanged.
        item->setFlags(role.RoleGranCanBeChanged ? (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable) : Qt::NoItemFlags);
        item->setCheckState(role.RoleGranted ? Qt::Checked : Qt::Unchecked);
    }
    cxpcPages->setTabVisible(cxpcPages->indexOf(cxtsRoles), ARoles.Count() > 0);
}

void TFormIBDACEditUser::GetRoles(TMDBServerUserGrantedRoles &ARoles) const
{
    // Item i stands for role i, so ARoles must keep the order it had in SetRoles. The loop ends at
    // the shorter side: with 5 roles and 3 items the last 2 roles stay as they were.
    for (int i = 0; i < ARoles.Count() && i < cxclbRoles->count(); ++i) {
        TMDBServerUserGrantedRole role = ARoles.GetRole(i);
        role.RoleGranted = cxclbRoles->item(i)->checkState() == Qt::Checked;
        ARoles.SetRole(i, role);
    }
}

QString TFormIBDACEditUser::Password() const
{
    return cxtePassword->text();
}

bool TFormIBDACEditUser::CheckInput()
{
    // Returns false so that CheckInput can return the complaint directly. The page is switched
    // first because the roles page may be in front, and the focus is set after the warning so that
    // it ends in the field.
    const auto complain = [this](QLineEdit *AEdit, const QString &AText) {
        cxpcPages->setCurrentWidget(cxtsUser);
        ShowWarning(AText);
        AEdit->setFocus();
        return false;
    };
    // Trimmed and raised just as btnOKClick stores it, so the name tested is the name kept.
    const QString userName = cxteUserName->text().trimmed().toUpper();
    if (cxteUserName->isEnabled()) {
        if (userName.isEmpty())
            return complain(cxteUserName, QStringLiteral("Uživatelské jméno je nutno zadat"));
        // Case does not count: an existing Novak blocks NOVAK.
        for (const QString &existing : FAllExistingUsers)
            if (existing.compare(userName, Qt::CaseInsensitive) == 0)
                return complain(cxteUserName, QStringLiteral("Uživatel %1 již existuje").arg(userName));
    }
    if (cxtePassword->text().trimmed().isEmpty())
        return complain(cxtePassword, QStringLiteral("Heslo je nutno zadat"));
    // Blanks count here, unlike in the test above: "abc" and "abc " do not match. Password returns
    // the text untrimmed too.
    if (cxtePassword->text() != cxtePasswordConfirm->text())
        return complain(cxtePasswordConfirm, QStringLiteral("Chybné potvrzení hesla"));
    return true;
}

void TFormIBDACEditUser::btnOKClick()
{
    // A failed check leaves the record untouched and the dialog open for correction.
    if (!CheckInput())
        return;
    if (FServerUser) {
        if (cxteUserName->isEnabled())
            FServerUser->UserName = cxteUserName->text().trimmed().toUpper();
        FServerUser->FirstName = cxteFirstName->text();
        FServerUser->LastName = cxteLastName->text();
        FServerUser->SystemAdmin = cxcbAdmin->isChecked();
    }
    accept();
}

bool ShowEditUserDialog(pMDBServerUser AUser, QString &APassword, const QStringList &AAllExistingUsers,
                        TMDBServerUserGrantedRoles &ARoles)
{
    TFormIBDACEditUser dialog(QApplication::activeWindow());
    dialog.SetRoles(ARoles);
    dialog.Prepare(AUser, AAllExistingUsers);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only after OK; a cancel leaves APassword and ARoles as the caller passed them.
    APassword = dialog.Password();
    dialog.GetRoles(ARoles);
    return true;
}
