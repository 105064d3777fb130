#pragma once
// Download of welders by ID: a list of welder IDs (national or local)
// fetched with their exams from the national body's server; afterwards each
// row shows the welder's current ID and name, or why he was not imported.

#include "core/UFormModalDialog.h"

#include <QVariant>

class QAction;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TFormDownloadWeldersFromANB : public TFormModalDialog
{
    Q_OBJECT
public:
    // Columns of dxmdIDs.
    enum TColumn { colOldID, colJmeno, colChyba };

    explicit TFormDownloadWeldersFromANB(QWidget *AParent = nullptr);

    // The check of a typed ID: "Hodnotu ID je nutno zadat" when empty, "ID
    // svářeče není platné" when it is no multiple of 11; answers the ID.
    static qint64 ValidateID(const QString &AText);
    // Appends a row (ActionInsertID) and answers its index.
    int InsertID();
    // Writes a typed ID into a row after the check (raises when refused;
    // the row keeps its value).
    void SetID(int ARow, const QString &AText);
    int RowCount() const;
    QVariant OldID(int ARow) const;
    QString Jmeno(int ARow) const;
    QString Chyba(int ARow) const;
    // Whether the row's ID cell is drawn as "the national body does not
    // know him yet" (empty or local ID).
    bool IsLocalIDCell(int ARow) const;

    // The local names of the rows' welders.
    void FillNames();
    // The download: options dialog, every welder by his ID, the rows
    // updated, the summary shown.
    void DownloadWelders();

    QStandardItemModel *dxmdIDs;
    QTableView *tvIDs;
    QAction *ActionInsertID;
    QAction *ActionDeleteID;
    QAction *ActionDownloadWelders;
    QPushButton *btnKonec;

private:
    // Posts a pending edit of the grid.
    void PostEdit();
    void SetOldID(int ARow, const QVariant &AID);
    void UpdateActions();
};

// The modal dialog that fetches welders by their IDs.
void ShowDownloadWeldersFromANB();
