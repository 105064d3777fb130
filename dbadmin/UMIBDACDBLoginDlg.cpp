/*
 * Asks the user for a database login in a modal dialog and hands it back to the caller. The entry
 * routines build the dialog, fill in the offered or fixed name and the roles, run it with exec,
 * and copy the input out only after OK. Roles must be set before one is chosen, because setting
 * them clears the choice. The name mask is shared by the edit's validator and the separate name
 * test.
 */
#include "dbadmin/UMIBDACDBLoginDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace {

// What the user-name edit accepts.
QRegularExpression UserNameMask()
{
    // The lower bound 0 lets the edit be emptied while typing. The pattern carries no anchors: the
    // validator matches the whole text by itself, and IsDBLoginUserName adds them.
    return QRegularExpression(QStringLiteral("[A-Za-z0-9/.]{0,32}"));
}

} // namespace

TFormDBLoginDialog::TFormDBLoginDialog(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Přihlášení k databázi"));
    QStyle *style = QApplication::style();

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));

    lblUserName = new QLabel(QStringLiteral("Uživatelské jméno:"), this);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    cxmeUserName = new QLineEdit(this);
    cxmeUserName->setObjectName(QStringLiteral("cxmeUserName"));
    cxmeUserName->setToolTip(QStringLiteral("Vaše přihlašovací uživatelské jméno"));
    cxmeUserName->setValidator(new QRegularExpressionValidator(UserNameMask(), cxmeUserName));
    lblUserName->setBuddy(cxmeUserName);

    lblPassword = new QLabel(QStringLiteral("Heslo:"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    cxtePassword = new QLineEdit(this);
    cxtePassword->setObjectName(QStringLiteral("cxtePassword"));
    cxtePassword->setEchoMode(QLineEdit::Password);
    cxtePassword->setToolTip(QStringLiteral("Vaše heslo pro přihlášení k databázi"));
    lblPassword->setBuddy(cxtePassword);

    lblRole = new QLabel(QStringLiteral("Uživatelská role:"), this);
    lblRole->setObjectName(QStringLiteral("lblRole"));
    cxlcbRole = new QComboBox(this);
    cxlcbRole->setObjectName(QStringLiteral("cxlcbRole"));
    lblRole->setBuddy(cxlcbRole);

    btnOK = new QPushButton(style->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter in one of the edits presses this button, but only while it is enabled.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(style->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Storno"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(lblUserName, 0, 0);
    grid->addWidget(cxmeUserName, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(cxtePassword, 1, 1);
    grid->addWidget(lblRole, 2, 0);
    grid->addWidget(cxlcbRole, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *right = new QVBoxLayout;
    right->addLayout(grid);
    right->addLayout(buttons);
    auto *main = new QHBoxLayout(this);
    main->addWidget(Image1, 0, Qt::AlignTop);
    main->addLayout(right);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxmeUserName, &QLineEdit::textChanged, this, &TFormDBLoginDialog::ActionList1Update);
    connect(cxtePassword, &QLineEdit::textChanged, this, &TFormDBLoginDialog::ActionList1Update);
    // Neither edit has changed yet, so no signal has set the button: this call disables OK for the
    // empty edits.
    ActionList1Update();
    SetRoles({});
}

void TFormDBLoginDialog::ActionList1Update()
{
    // Blanks are trimmed for this test only; a password with a leading or trailing blank is handed
    // over with it.
    btnOK->setEnabled(!cxmeUserName->text().trimmed().isEmpty() && !cxtePassword->text().trimmed().isEmpty());
}

void TFormDBLoginDialog::SetRoles(const TMDBUserSecuritySQLRoleArray &ARoles)
{
    FRoles = ARoles;
    cxlcbRole->clear();
    const bool any = !FRoles.isEmpty();
    // Hiding the row lets the layout move the buttons right under the
    // password edit.
    lblRole->setVisible(any);
    cxlcbRole->setVisible(any);
    for (const TMDBUserSecuritySQLRole &role : FRoles) {
        // The user sees the description, or the name when there is none; RoleValue and
        // SetRoleValue work with the name kept as item data.
        const QString text = role.RoleDescription.isEmpty() ? role.RoleName : role.RoleDescription;
        cxlcbRole->addItem(role.IconHandle, text, role.RoleName);
    }
    // Adding the first item to an empty combo box selects it, so the choice is taken back here;
    // otherwise the first role would count as chosen.
    cxlcbRole->setCurrentIndex(-1);
}

QString TFormDBLoginDialog::RoleValue() const
{
    return cxlcbRole->currentIndex() < 0 ? QString() : cxlcbRole->currentData().toString();
}

void TFormDBLoginDialog::SetRoleValue(const QString &ARoleName)
{
    cxlcbRole->setCurrentIndex(cxlcbRole->findData(ARoleName));
}

void TFormDBLoginDialog::SetUserName(const QString &AUserName, bool AFixed)
{
    // A fixed name goes in untrimmed, so UserName later hands back exactly what the caller gave.
    cxmeUserName->setText(AFixed ? AUserName : AUserName.trimmed());
    cxmeUserName->setEnabled(!AFixed);
    if (AFixed || !AUserName.trimmed().isEmpty())
        cxtePassword->setFocus();
    else
        cxmeUserName->setFocus();
}

QString TFormDBLoginDialog::UserName() const
{
    return cxmeUserName->text();
}

QString TFormDBLoginDialog::Password() const
{
    return cxtePassword->text();
}

bool IsDBLoginUserName(const QString &AUserName)
{
    // Without anchors the pattern would find an empty match in any text and let every non-empty
    // name through. With them WELD/1 passes and WELD 1 fails on the blank.
    const QRegularExpression mask(QRegularExpression::anchoredPattern(UserNameMask().pattern()));
    return !AUserName.isEmpty() && mask.match(AUserName).hasMatch();
}

bool ShowDBLoginDialog(QString &AUserName, QString &APassword)
{
    TFormDBLoginDialog dialog(QApplication::activeWindow());
    dialog.SetUserName(AUserName, !AUserName.isEmpty());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AUserName = dialog.UserName();
    APassword = dialog.Password();
    return true;
}

bool IBDACLoginDialogWithRoles(db::ConnectParams &AConnection, const TMDBUserSecuritySQLRoleArray &ARoles,
                               const QString &ADefaultUserName, const QString &AForceRole, const QString &ASelectRole,
                               const QString &AFixedUserName)
{
    TFormDBLoginDialog dialog(QApplication::activeWindow());
    dialog.SetRoles(ARoles);
    if (!ASelectRole.isEmpty())
        dialog.SetRoleValue(ASelectRole);
    if (!AFixedUserName.isEmpty())
        dialog.SetUserName(AFixedUserName, true);
    else
        dialog.SetUserName(ADefaultUserName, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AConnection.User = dialog.UserName();
    AConnection.Password = dialog.Password();
    // Without a choice the role already in AConnection stays, unless a forced one follows. With
    // WELDER chosen and ADMIN forced, Role is first WELDER and ends as ADMIN.
    if (!dialog.RoleValue().isEmpty())
        AConnection.Role = dialog.RoleValue();
    if (!AForceRole.isEmpty())
        AConnection.Role = AForceRole;
    return true;
}

bool IBDACLoginDialog(db::ConnectParams &AConnection, const QString &ADefaultUserName, const QString &AFixedUserName,
                      const QString &AForceRole)
{
    // The empty role list hides the role row, so Role changes only when AForceRole is given. The
    // forced role and the fixed name stand in a different order in the two routines, and both are
    // QString, so a mix-up would still compile.
    return IBDACLoginDialogWithRoles(AConnection, {}, ADefaultUserName, AForceRole, QString(), AFixedUserName);
}
