/*
 * Builds the user-accounts window and ties it to its presenter. Toolbar and grid events call the
 * presenter, whose change callback runs RefreshView to refill the grid, the status texts and the
 * action states. Grid rows stand in the order of the presenter's rows, so a row number serves as
 * the index on both sides, and FRefreshing keeps selection changes made by a refill from going
 * back. ShowUserSecurityDialog checks its input, creates the backend and the form, and must call
 * Setup before InitUserSecurity.
 */
#include "dbadmin/UMIBDACUserSecurityDlg.h"

#include "dbadmin/UMIBDACDBLoginDlg.h"
#include "dbadmin/UMIBDACEditUser.h"
#include "dbadmin/UMIBDACUserSecurityBackend.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QAction *NewAction(QWidget *AOwner, const QString &AName, const QString &ACaption, const QString &AHint,
                   QStyle::StandardPixmap AIcon)
{
    auto *action = new QAction(QApplication::style()->standardIcon(AIcon), ACaption, AOwner);
    action->setObjectName(AName);
    action->setToolTip(AHint);
    action->setStatusTip(AHint);
    return action;
}

// Not checkable, so a click cannot change it; the box is still drawn because the item has data in
// the check-state role.
QStandardItem *CheckItem(bool AValue)
{
    auto *item = new QStandardItem;
    item->setCheckable(false);
    item->setData(AValue ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    return item;
}

// The hourglass while something long runs; restored on every path.
struct TBusyCursor
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Copying this
    // object would add a restore without a set.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TFormIBDACUserSecurity::TFormIBDACUserSecurity(IMDBUserSecurityBackend &ABackend, QWidget *AParent)
    : QDialog(AParent), FPresenter(ABackend)
{
    setWindowTitle(QStringLiteral("Správa uživateských účtů"));
    resize(720, 420);

    // Widgets, actions and the model get the window as their parent, which deletes them; the raw
    // pointers in the class are not freed by hand.
    dxbUsers = new QToolBar(QStringLiteral("Uživatelské účty"), this);
    dxbUsers->setObjectName(QStringLiteral("dxbUsers"));
    dxbUsers->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ActionNewUser = NewAction(this, QStringLiteral("ActionNewUser"), QStringLiteral("Nový uživatel"),
                              QStringLiteral("Přidat nového uživatele"), QStyle::SP_FileIcon);
    ActionEditUser = NewAction(this, QStringLiteral("ActionEditUser"), QStringLiteral("Upravit"),
                               QStringLiteral("Upravit nastavení uživatele"), QStyle::SP_FileDialogDetailedView);
    ActionDeleteUser = NewAction(this, QStringLiteral("ActionDeleteUser"), QStringLiteral("Odstranit"),
                                 QStringLiteral("Odstranit uživatelský účet"), QStyle::SP_TrashIcon);
    ActionAccess = NewAction(this, QStringLiteral("ActionAccess"), QStringLiteral("Přístup"),
                             QStringLiteral("Umožnit přístup k aplikaci"), QStyle::SP_DialogApplyButton);
    // Qt flips a checkable action on a click before it emits triggered, so the handler below has
    // to set the check state again from the presenter.
    ActionAccess->setCheckable(true);
    ActionAdmin = NewAction(this, QStringLiteral("ActionAdmin"), QStringLiteral("Administrátor"),
                            QStringLiteral("Přihlásit se k serveru i databázi jako administrátor"),
                            QStyle::SP_VistaShield);
    ActionReload = NewAction(this, QStringLiteral("ActionReload"), QStringLiteral("Znovu načíst"),
                             QStringLiteral("Znovu načíst seznam uživatelů"), QStyle::SP_BrowserReload);
    dxbUsers->addAction(ActionNewUser);
    dxbUsers->addAction(ActionEditUser);
    dxbUsers->addAction(ActionDeleteUser);
    dxbUsers->addSeparator();
    dxbUsers->addAction(ActionAccess);
    dxbUsers->addAction(ActionAdmin);
    dxbUsers->addSeparator();
    dxbUsers->addAction(ActionReload);

    // The labels follow TColumn, from colAccess at 0 to colActive at 5; a new column needs its
    // place in the enum, here and in the row built by RefreshView.
    dxmdUsers = new QStandardItemModel(0, colCount, this);
    dxmdUsers->setHorizontalHeaderLabels({QStringLiteral("Přístup"), QStringLiteral("Uživatelské jméno"),
                                          QStringLiteral("Popis uživatele"), QStringLiteral("Sys Admin"),
                                          QStringLiteral("DB Admin"), QStringLiteral("Aktivní")});
    cxgUsers = new QTableView(this);
    cxgUsers->setObjectName(QStringLiteral("cxgUsers"));
    // The model must be set before the code below uses the header sections and the selection
    // model: setModel creates a new selection model, and a connection to an earlier one would no
    // longer report row changes.
    cxgUsers->setModel(dxmdUsers);
    cxgUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxgUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxgUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting would break the match between grid rows and presenter rows: the row number passed to
    // SetCurrentIndex would then mean another user.
    cxgUsers->setSortingEnabled(false);
    cxgUsers->verticalHeader()->hide();
    cxgUsers->horizontalHeader()->setStretchLastSection(false);
    cxgUsers->horizontalHeader()->setSectionResizeMode(colFullName, QHeaderView::Stretch);

    btnClose = new QPushButton(QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton),
                               QStringLiteral("Konec"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    dxStatusBar = new QStatusBar(this);
    dxStatusBar->setSizeGripEnabled(false);
    FPanelUserCount = new QLabel(this);
    FPanelUserCount->setFixedWidth(150);
    FPanelLoginUsers = new QLabel(this);
    dxStatusBar->addWidget(FPanelUserCount);
    dxStatusBar->addWidget(FPanelLoginUsers, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(dxbUsers);
    main->addWidget(cxgUsers, 1);
    main->addLayout(buttons);
    main->addWidget(dxStatusBar);

    // Every handler reports its error itself: none may leave the event loop.
    const auto guarded = [](std::function<void()> AWork) { return [AWork] { MDBGuarded(AWork); }; };
    // Each closure holds its own copy of the work, so the connections do not depend on the local
    // helper after the constructor ends.
    connect(ActionNewUser, &QAction::triggered, this, guarded([this] { FPresenter.NewUser(); }));
    connect(ActionEditUser, &QAction::triggered, this, guarded([this] { FPresenter.EditUser(); }));
    // A double click arrives even when the edit action is disabled, so the condition is asked
    // again here.
    connect(cxgUsers, &QTableView::doubleClicked, this, guarded([this] {
                if (FPresenter.CanEdit())
                    FPresenter.EditUser();
            }));
    connect(ActionDeleteUser, &QAction::triggered, this, guarded([this] { FPresenter.DeleteUser(); }));
    connect(ActionAccess, &QAction::triggered, this, guarded([this] {
                FPresenter.ToggleAccess();
                UpdateActions(); // the check state follows the row, not the click
            }));
    connect(ActionAdmin, &QAction::triggered, this, guarded([this] { FPresenter.AdminLogin(); }));
    connect(ActionReload, &QAction::triggered, this, guarded([this] { Reload(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cxgUsers->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this] { CurrentRowChanged(); }));

    // The callback captures this; that works because the presenter is a member and ends with the
    // form.
    FPresenter.SetOnChanged([this] { RefreshView(); });
    // The dialog gets a copy of the user name, so a name changed there does not reach the
    // presenter; the password and the result do.
    FPresenter.SetOnAskLogin([](const QString &AUserName, QString &APassword) {
        QString userName = AUserName;
        return ShowDBLoginDialog(userName, APassword);
    });
    FPresenter.SetOnEditUser([](TMDBServerUser &AUser, QString &APassword, const QStringList &AExistingUsers,
                                TMDBServerUserGrantedRoles &ARoles) {
        return ShowEditUserDialog(&AUser, APassword, AExistingUsers, ARoles);
    });
    // Gives the actions their states before any user list has been loaded.
    UpdateActions();
}

// Needs the presenter's Setup first, because the role's icon is read here. The icon must be chosen
// before Reload, since RefreshView puts it into the rows.
void TFormIBDACUserSecurity::InitUserSecurity()
{
    FAccessIcon = FPresenter.MainAppRole().IconHandle.isNull() ? QApplication::windowIcon()
                                                               : FPresenter.MainAppRole().IconHandle;
    SetActionIcon(ActionAccess, FAccessIcon);
    Reload();
}

// While the administration mode is still unknown, the presenter is initialised instead of
// reloaded, so the reload button can also repeat a start that did not find the mode. Filling the
// grid is left to the change callback.
void TFormIBDACUserSecurity::Reload()
{
    TBusyCursor busy;
    if (FPresenter.SecOpType() == sotUnknown)
        FPresenter.InitUserSecurity();
    else
        FPresenter.ReloadUsers();
}

void TFormIBDACUserSecurity::RefreshView()
{
    // Filling the model moves the view's current row; that must not reach
    // the presenter.
    FRefreshing = true;
    // Painting is held back until the refill is done, so the emptied grid does not flicker.
    cxgUsers->setUpdatesEnabled(false);
    // Removes the rows but keeps the column headers, which the model's clear would drop as well.
    dxmdUsers->removeRows(0, dxmdUsers->rowCount());
    for (const TMUserSecurityRow &row : FPresenter.Rows()) {
        auto *access = new QStandardItem;
        if (row.AppGranted)
            access->setIcon(FAccessIcon);
        // Keeps the flag as data, because an icon cannot be read back as yes or no.
        access->setData(row.AppGranted, Qt::UserRole);
        // The items must stand in the order of TColumn; the model takes ownership of them.
        dxmdUsers->appendRow({access, new QStandardItem(row.User.UserName), new QStandardItem(row.FullName()),
                              CheckItem(row.User.SystemAdmin), CheckItem(row.User.DBAdmin),
                              CheckItem(row.User.Active)});
    }
    // Hidden columns stay in the model, so the column numbers do not shift.
    cxgUsers->setColumnHidden(colAccess, !FPresenter.AccessVisible());
    cxgUsers->setColumnHidden(colDBAdmin, !FPresenter.DBAdminColumnVisible());
    cxgUsers->setColumnHidden(colActive, !FPresenter.ActiveColumnVisible());
    // The refill lost the grid's selection, so it is taken from the presenter again: index 2
    // selects the third row, a negative index none. The user name column is used because it is not
    // among those hidden above.
    const int current = FPresenter.CurrentIndex();
    if (current >= 0)
        cxgUsers->setCurrentIndex(dxmdUsers->index(current, colUserName));
    else
        cxgUsers->selectionModel()->clearCurrentIndex();
    cxgUsers->setUpdatesEnabled(true);
    // Cleared after the current row is set; any earlier and that step would call the presenter
    // back.
    FRefreshing = false;
    FPanelUserCount->setText(FPresenter.PanelUserCount());
    FPanelLoginUsers->setText(FPresenter.PanelLoginUsers());
    UpdateActions();
}

// Without a current row the index is invalid and its row is -1, which is passed on as "no user".
void TFormIBDACUserSecurity::CurrentRowChanged()
{
    if (FRefreshing)
        return;
    FPresenter.SetCurrentIndex(cxgUsers->currentIndex().row());
    UpdateActions();
}

void TFormIBDACUserSecurity::UpdateActions()
{
    ActionEditUser->setEnabled(FPresenter.CanEdit());
    ActionDeleteUser->setEnabled(FPresenter.CanDelete());
    ActionAccess->setVisible(FPresenter.AccessVisible());
    ActionAccess->setEnabled(FPresenter.CanToggleAccess());
    // setChecked emits toggled but not triggered, so this does not start ToggleAccess again.
    ActionAccess->setChecked(FPresenter.AccessChecked());
    ActionAdmin->setEnabled(FPresenter.AdminLoginEnabled());
}

void ShowUserSecurityDialog(db::Attachment &ADatabase, const TMDBUserSecuritySQLRole *ARole,
                            const TMDBStringArray &AProtectedUsers,
                            const TMDBEmbeddedServerSecurityOptions *AEmbeddedOptions)
{
    // Both checks come before the private connection is opened, so a closed database or a missing
    // role raises without a window. Without ARole the role check is skipped.
    TFIBDatabaseHelper helper(ADatabase, TMDBBuild::IBDAC);
    helper.CheckConnected();
    if (ARole)
        helper.CheckObjectExists(obj_sql_role, ARole->RoleName);
    // Declared before the form, so it outlives the form and the presenter that use it. Its
    // destructor then rolls back role changes left uncommitted.
    TMIBDACUserSecurityBackend backend(ADatabase, AEmbeddedOptions);
    TFormIBDACUserSecurity form(backend, QApplication::activeWindow());
    form.Presenter().Setup(ARole, AProtectedUsers, AEmbeddedOptions);
    // Runs outside the guarded handlers, so an error raised here goes to the caller and the window
    // is not shown.
    form.InitUserSecurity();
    form.exec();
}
