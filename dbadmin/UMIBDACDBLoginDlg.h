#pragma once
// The dialog "Přihlášení k databázi" that asks for database credentials,
// optionally with a role, and its entry routines.

#include "dbadmin/UMFBDBUserSecurity.h"
#include "platform/db/Attachment.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormDBLoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDBLoginDialog(QWidget *AParent = nullptr);

    // The roles offered; an empty array hides the role box and its label.
    void SetRoles(const TMDBUserSecuritySQLRoleArray &ARoles);
    // The chosen role name, empty when none.
    QString RoleValue() const;
    // Chooses the role of that name; unknown names choose none.
    void SetRoleValue(const QString &ARoleName);
    // A fixed user name: put into the disabled edit, the focus to the
    // password. Otherwise a non-blank default name is offered.
    void SetUserName(const QString &AUserName, bool AFixed);
    QString UserName() const;
    QString Password() const;

    QLabel *Image1;
    QLabel *lblUserName;
    QLineEdit *cxmeUserName;
    QLabel *lblPassword;
    QLineEdit *cxtePassword;
    QLabel *lblRole;
    QComboBox *cxlcbRole;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    // OK only while both the user name and the password hold more than
    // blanks.
    void ActionList1Update();

    TMDBUserSecuritySQLRoleArray FRoles;
};

// The user names the dialog lets through: 1 to 32 letters A-Z without
// diacritics, digits, "/" and ".".
bool IsDBLoginUserName(const QString &AUserName);

// Asks for a user name and a password. A non-empty incoming user name is
// fixed. On OK both are handed back and the answer is true; on cancel
// nothing changes.
bool ShowDBLoginDialog(QString &AUserName, QString &APassword);

// Asks for the login of AConnection. On OK its user, password and role are
// set (a role to force wins over the chosen one); on cancel it is left
// untouched and the answer is false.
bool IBDACLoginDialogWithRoles(db::ConnectParams &AConnection, const TMDBUserSecuritySQLRoleArray &ARoles,
                               const QString &ADefaultUserName, const QString &AForceRole, const QString &ASelectRole,
                               const QString &AFixedUserName);
bool IBDACLoginDialog(db::ConnectParams &AConnection, const QString &ADefaultUserName, const QString &AFixedUserName,
                      const QString &AForceRole);

inline constexpr auto &FIBLoginDialogWithRoles = IBDACLoginDialogWithRoles;
inline constexpr auto &FIBLoginDialog = IBDACLoginDialog;
