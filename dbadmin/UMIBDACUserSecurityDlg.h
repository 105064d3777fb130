#pragma once
// The window "Správa uživateských účtů": the users of the server (or of the
// local version's own users table) with their access and administrator
// flags, and the toolbar that adds, edits and deletes them, grants access to
// the program and logs in as an administrator. What the actions do lives in
// TMUserSecurityPresenter; the window shows its rows and states.

#include "dbadmin/UMIBDACUserSecurityPresenter.h"
#include "platform/db/Attachment.h"

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QToolBar;

class TFormIBDACUserSecurity : public QDialog
{
    Q_OBJECT

public:
    // Grid columns.
    enum TColumn { colAccess, colUserName, colFullName, colSysAdmin, colDBAdmin, colActive, colCount };

    explicit TFormIBDACUserSecurity(IMDBUserSecurityBackend &ABackend, QWidget *AParent = nullptr);

    TMUserSecurityPresenter &Presenter() { return FPresenter; }
    bool IsEmbeddedServer() const { return FPresenter.IsEmbeddedServer(); }
    // The access icon (the role's, else the application's), the mode, the
    // list.
    void InitUserSecurity();

    QLabel *PanelUserCount() const { return FPanelUserCount; }
    QLabel *PanelLoginUsers() const { return FPanelLoginUsers; }

    QToolBar *dxbUsers;
    QAction *ActionNewUser;
    QAction *ActionEditUser;
    QAction *ActionDeleteUser;
    QAction *ActionAccess;
    QAction *ActionAdmin;
    QAction *ActionReload;
    QTableView *cxgUsers;
    QStandardItemModel *dxmdUsers;
    QPushButton *btnClose;
    QStatusBar *dxStatusBar;

private:
    // The rows, column visibility, action states and status texts from the
    // presenter.
    void RefreshView();
    void UpdateActions();
    void CurrentRowChanged();
    void Reload();

    TMUserSecurityPresenter FPresenter;
    QLabel *FPanelUserCount;
    QLabel *FPanelLoginUsers;
    QIcon FAccessIcon;
    bool FRefreshing = false;
};

// Opens the window modally on ADatabase (which must be connected). ARole,
// when given, is the role that grants access to the program (it must exist);
// AProtectedUsers, SYSDBA and the database owner can never be deleted;
// AEmbeddedOptions, when given, name the local version's own users table.
void ShowUserSecurityDialog(db::Attachment &ADatabase, const TMDBUserSecuritySQLRole *ARole,
                            const TMDBStringArray &AProtectedUsers,
                            const TMDBEmbeddedServerSecurityOptions *AEmbeddedOptions);
