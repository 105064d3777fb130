#pragma once
// The editor of one server user: user name (only for a new user), first and
// last name, password with its confirmation, the administrator flag and the
// roles the user holds.

#include "dbadmin/UMFBDBUserSecurity.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

class TFormIBDACEditUser : public QDialog
{
    Q_OBJECT

public:
    explicit TFormIBDACEditUser(QWidget *AParent = nullptr);

    // Fills the editor from the record. A record with a user name is
    // edited (its name fixed); otherwise it is cleared for a new user.
    // AUser stays the caller's and receives the values on OK.
    void Prepare(pMDBServerUser AUser, const QStringList &AAllExistingUsers);
    // One check item per role; the roles page shows only with some roles.
    // A grant this login may not change cannot be toggled.
    void SetRoles(const TMDBServerUserGrantedRoles &ARoles);
    // The check states copied back into the roles.
    void GetRoles(TMDBServerUserGrantedRoles &ARoles) const;
    QString Password() const;

    // "OK": checks the input (every complaint is a warning box, and the
    // focus goes to the field at fault), then stores it and accepts.
    void btnOKClick();

    QTabWidget *cxpcPages;
    QWidget *cxtsUser;
    QWidget *cxtsRoles;
    QLineEdit *cxteUserName;
    QLineEdit *cxteFirstName;
    QLineEdit *cxteLastName;
    QLineEdit *cxtePassword;
    QLineEdit *cxtePasswordConfirm;
    QCheckBox *cxcbAdmin;
    QListWidget *cxclbRoles;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    // OK only while the user name, the password and its confirmation all
    // hold more than blanks.
    void ActionListUpdate();
    // The user name always in upper case.
    void UserNameEdited(const QString &AText);
    bool CheckInput();

    pMDBServerUser FServerUser = nullptr;
    QStringList FAllExistingUsers;
};

// Edits AUser with the roles in the editor. On OK: the record holds the
// new values, APassword the password, and each role's RoleGranted its check
// state; answers whether OK was chosen.
bool ShowEditUserDialog(pMDBServerUser AUser, QString &APassword, const QStringList &AAllExistingUsers,
                        TMDBServerUserGrantedRoles &ARoles);
