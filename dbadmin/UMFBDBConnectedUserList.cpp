/*
 * Shows the users attached to a database and keeps the list fresh from a background worker.
 * Execute leaves database and widget work to the GUI thread through Synchronize: first the window
 * is created, then the list is refreshed after each wait. Both sides share the thread's
 * interruption flag, which RefreshOrStop sets once the window or the connection is no longer
 * usable and which ends the loop. The worker deletes the window on its way out, after an error
 * too.
 */
#include "dbadmin/UMFBDBConnectedUserList.h"

#include "dbadmin/UMFIBDatabaseClassHelpers.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TFormFBDBConnectedUserList::TFormFBDBConnectedUserList(bool AOwnOnly, QWidget *AParent) : QWidget(AParent, Qt::Window)
{
    setObjectName(QStringLiteral("FormFBDBConnectedUserList"));
    setWindowTitle(QStringLiteral("Seznam připojených uživatelů"));

    dxmdUsers = new QStandardItemModel(0, 2, this);
    dxmdUsers->setObjectName(QStringLiteral("dxmdUsers"));
    dxmdUsers->setHorizontalHeaderLabels({QStringLiteral("Uživatel"), QStringLiteral("Počet připojení")});
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(dxmdUsers);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);

    LabelOwnOnly = new QLabel(
        QStringLiteral("Bez práv správce databáze ukazuje server jen vaše vlastní připojení; ostatní uživatelé nejsou vidět."),
        this);
    LabelOwnOnly->setObjectName(QStringLiteral("LabelOwnOnly"));
    LabelOwnOnly->setWordWrap(true);
    LabelOwnOnly->setVisible(AOwnOnly);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelOwnOnly);
    layout->addWidget(Grid, 1);
    resize(360, 300);
}

void TFormFBDBConnectedUserList::RefreshUsers(db::Attachment &ADatabase)
{
    // Painting is held back while the rows are rebuilt, so the grid does not flicker through an
    // empty state.
    Grid->setUpdatesEnabled(false);
    dxmdUsers->removeRows(0, dxmdUsers->rowCount());
    FUserList = ADatabase.IsConnected() ? ADatabase.AttachedUserNames() : QStringList();
    // Remembers the row of each name, so one pass counts the repeats: the names A, B, A give row A
    // with 2 and row B with 1, in order of first appearance.
    QHash<QString, int> rowOf;
    for (const QString &name : std::as_const(FUserList)) {
        const auto found = rowOf.constFind(name);
        if (found == rowOf.constEnd()) {
            // The row count is read before appendRow and is therefore the index the new row will
            // get.
            rowOf.insert(name, dxmdUsers->rowCount());
            auto *count = new QStandardItem;
            count->setData(1, Qt::DisplayRole);
            dxmdUsers->appendRow({new QStandardItem(name), count});
        } else {
            QStandardItem *count = dxmdUsers->item(*found, 1);
            count->setData(count->data(Qt::DisplayRole).toInt() + 1, Qt::DisplayRole);
        }
    }
    Grid->setUpdatesEnabled(true);
}

TFBDBConnectedUserListThread::TFBDBConnectedUserListThread(TMDBBuild ABuild, db::Attachment *ADatabase)
    : TFBDBDatabaseThread(ABuild, ADatabase, nullptr)
{
    // Checked in the constructor, so a duplicate is refused before any thread is started.
    CheckThreadDoesntExists(ADatabase);
}

void TFBDBConnectedUserListThread::RefreshOrStop()
{
    db::Attachment *database = Database();
    // FForm is a QPointer and turns null if the window is destroyed elsewhere, so it is tested
    // before use. A closed window is merely hidden and is recognised by isVisible; a minimised one
    // still counts as visible.
    if (!Terminated() && FForm && FForm->isVisible() && database && database->IsConnected())
        FForm->RefreshUsers(*database);
    else
        Terminate();
}

void TFBDBConnectedUserListThread::Execute()
{
    SetFreeOnTerminate(true);
    try {
        Synchronize([this] {
            db::Attachment *database = Database();
            if (!database || !database->IsConnected()) {
                // The flag makes the RefreshOrStop below do nothing but stop, and the loop is
                // skipped; FForm stays null, which FreeForm tolerates.
                Terminate();
                return;
            }
            // Determined once, when the window opens; later refreshes do not update the notice.
            const bool ownOnly = !TFIBDatabaseHelper(*database, Build()).IsAdmin();
            FForm = new TFormFBDBConnectedUserList(ownOnly);
            FForm->show();
            FForm->raise();
            FForm->activateWindow();
        });
        Synchronize([this] { RefreshOrStop(); });
        // One interval is 40 sleeps of 50 ms, and the flag is tested before each of them.
        while (!Terminated()) {
            // Sleeps in short steps, so that a stop request is not kept
            // waiting for the whole interval.
            for (int slept = 0; slept < RefreshInterval && !Terminated(); slept += 50)
                QThread::msleep(50);
            Synchronize([this] { RefreshOrStop(); });
        }
    } catch (...) {
        FreeForm();
        throw;
    }
    FreeForm();
}

void TFBDBConnectedUserListThread::FreeForm()
{
    // The window lives on the GUI thread and only this worker frees it.
    Synchronize([this] { delete FForm.data(); });
}

TFBDBConnectedUserListThread *ShowConnectedUsers(db::Attachment &ADatabase, TMDBBuild ABuild)
{
    // Done before the worker exists, so a failure here leaves nothing to free.
    TFIBDatabaseHelper(ADatabase, ABuild).CheckConnected();
    auto *worker = new TFBDBConnectedUserListThread(ABuild, &ADatabase);
    worker->start();
    // The worker deletes itself when it ends, so the caller must not delete it nor rely on the
    // pointer after that.
    return worker;
}
