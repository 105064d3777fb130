#pragma once
// The window "Seznam připojených uživatelů": the users attached to a
// database with their number of attachments, refreshed every two seconds
// by a worker (one per connection) that owns the window and ends when the
// window is closed or the connection goes away.
//
// The server shows an ordinary user only his own attachments; the window
// says so instead of presenting that partial list as everybody.

#include "dbadmin/UMFBDBBaseThread.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QStandardItemModel;
class QTableView;

class TFormFBDBConnectedUserList : public QWidget
{
    Q_OBJECT

public:
    // AOwnOnly: the list can hold only the current user's own attachments.
    explicit TFormFBDBConnectedUserList(bool AOwnOnly, QWidget *AParent = nullptr);

    QTableView *Grid = nullptr;
    QStandardItemModel *dxmdUsers = nullptr; // USER_NAME, CONNECT_COUNT
    QLabel *LabelOwnOnly = nullptr;

    // Lists the users attached to ADatabase (nothing when it is closed).
    void RefreshUsers(db::Attachment &ADatabase);

private:
    QStringList FUserList;
};

class TFBDBConnectedUserListThread : public TFBDBDatabaseThread
{
    Q_OBJECT

public:
    // Raises "Thread je již spuštěn" when a list already runs for ADatabase.
    TFBDBConnectedUserListThread(TMDBBuild ABuild, db::Attachment *ADatabase);

    // The window, while it exists (GUI thread).
    TFormFBDBConnectedUserList *Form() const { return FForm; }

    static constexpr int RefreshInterval = 2000; // ms

protected:
    void Execute() override;

private:
    // GUI thread: refreshes the list, or asks the worker to stop when the
    // window is closed or the connection is gone.
    void RefreshOrStop();
    void FreeForm();

    QPointer<TFormFBDBConnectedUserList> FForm;
};

// Opens the list for ADatabase (raises when it is not connected) and
// answers at once; the worker frees itself and its window when it ends.
TFBDBConnectedUserListThread *ShowConnectedUsers(db::Attachment &ADatabase, TMDBBuild ABuild = TMDBBuild::FIBPlus);
