/*
 * Lets the user type a list of welder IDs and fetches those welders from the online server. Each
 * typed ID is validated before it reaches the grid's model, which is the only store of the list. A
 * download first commits any open editor and looks up the names, then sends the non-empty IDs as
 * one batch and writes each result back to its row. Rows that succeed take the ID the import
 * assigned, and the others show the import log in the error column.
 */
#include "registers/UDownloadWeldersFromANB.h"

#include "core/UDM1.h"
#include "core/UMGridStyles.h"
#include "core/base/Exception.h"
#include "core/base/MEUtils.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/Statement.h"
#include "registers/UWelderIDsOnline.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

WENDLOR_DECLARE_EXCEPTION(EDownloadWeldersError, Exception)

namespace {

// The ID column's editor: an optional minus and up to 12 digits; a value
// the check refuses is reported and not written.
class TIDDelegate : public QStyledItemDelegate
{
public:
    explicit TIDDelegate(TFormDownloadWeldersFromANB *AForm) : QStyledItemDelegate(AForm), FForm(AForm) {}

    QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The validator only limits what can be typed; an empty text or a lone minus still gets
        // through and is refused later by ValidateID.
        auto *editor = new QLineEdit(AParent);
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,12}")), editor));
        return editor;
    }
    void setEditorData(QWidget *AEditor, const QModelIndex &AIndex) const override
    {
        static_cast<QLineEdit *>(AEditor)->setText(AIndex.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *AEditor, QAbstractItemModel *, const QModelIndex &AIndex) const override
    {
        // SetID validates before it writes, so after a refused entry the cell keeps its previous
        // value. The exception is caught here so that it does not escape into Qt's event handling.
        try {
            FForm->SetID(AIndex.row(), static_cast<QLineEdit *>(AEditor)->text());
        } catch (const Exception &E) {
            ShowError(E.Message());
        }
    }

private:
    TFormDownloadWeldersFromANB *FForm;
};

} // namespace

TFormDownloadWeldersFromANB::TFormDownloadWeldersFromANB(QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormDownloadWeldersFromANB"));
    setWindowTitle(QStringLiteral("Získání svářečů ze serveru CWS ANB"));
    dxmdIDs = new QStandardItemModel(0, 3, this);
    dxmdIDs->setObjectName(QStringLiteral("dxmdIDs"));
    dxmdIDs->setHorizontalHeaderLabels(
        {QStringLiteral("ID svářeče"), QStringLiteral("Jméno svářeče"), QStringLiteral("Chyba")});
    tvIDs = new QTableView(this);
    tvIDs->setObjectName(QStringLiteral("tvIDs"));
    tvIDs->setModel(dxmdIDs);
    tvIDs->setItemDelegateForColumn(colOldID, new TIDDelegate(this));
    tvIDs->horizontalHeader()->setStretchLastSection(true);
    tvIDs->setContextMenuPolicy(Qt::ActionsContextMenu);

    ActionInsertID = new QAction(QStringLiteral("Přidat ID"), this);
    ActionInsertID->setToolTip(QStringLiteral("Přidat ID svářeče"));
    ActionDeleteID = new QAction(QStringLiteral("Odstranit ID"), this);
    ActionDeleteID->setToolTip(QStringLiteral("Odstranit ID svářeče ze seznamu"));
    ActionDownloadWelders = new QAction(QStringLiteral("Získat svářeče"), this);
    ActionDownloadWelders->setToolTip(QStringLiteral("Získat svářeče ze serveru ANB"));
    // The new row opens for typing at once. InsertID has already committed an editor left open in
    // another row, so that entry is not lost.
    connect(ActionInsertID, &QAction::triggered, this, [this] {
        const int row = InsertID();
        tvIDs->setCurrentIndex(dxmdIDs->index(row, colOldID));
        tvIDs->edit(dxmdIDs->index(row, colOldID));
    });
    connect(ActionDeleteID, &QAction::triggered, this, [this] {
        if (tvIDs->currentIndex().isValid())
            dxmdIDs->removeRow(tvIDs->currentIndex().row());
    });
    connect(ActionDownloadWelders, &QAction::triggered, this, [this] { DownloadWelders(); });
    tvIDs->addActions({ActionInsertID, ActionDeleteID, ActionDownloadWelders});

    auto *toolBar = new QToolBar(QStringLiteral("ID svářečů"), this);
    toolBar->addActions({ActionInsertID, ActionDeleteID, ActionDownloadWelders});
    btnKonec = new QPushButton(QStringLiteral("Konec"), this);
    connect(btnKonec, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(tvIDs);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnKonec);
    layout->addLayout(buttons);

    // The buttons depend on the row count and on the current cell, so both kinds of change must
    // refresh them. The direct call below sets the state for the initially empty list.
    connect(dxmdIDs, &QAbstractItemModel::rowsInserted, this, [this] { UpdateActions(); });
    connect(dxmdIDs, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateActions(); });
    connect(tvIDs->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });
    UpdateActions();
    resize(560, 360);
}

void TFormDownloadWeldersFromANB::PostEdit()
{
    // Leaving the current cell hands an open editor's text to the model.
    const QModelIndex current = tvIDs->currentIndex();
    tvIDs->setCurrentIndex(QModelIndex());
    // Going back to the same cell keeps the user's position, and row-based actions still find
    // their row.
    tvIDs->setCurrentIndex(current);
}

void TFormDownloadWeldersFromANB::UpdateActions()
{
    ActionDeleteID->setEnabled(tvIDs->currentIndex().isValid());
    ActionDownloadWelders->setEnabled(dxmdIDs->rowCount() > 0);
}

qint64 TFormDownloadWeldersFromANB::ValidateID(const QString &AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        throw EDownloadWeldersError(QStringLiteral("Hodnotu ID je nutno zadat"));
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    // An ID must be divisible by 11: 1100 passes, 1101 leaves 1 and is refused. The remainder of a
    // negative multiple such as -22 is also 0, so negative IDs pass the same test. Text that is
    // not a number fails through ok.
    if (!ok || id % 11 != 0)
        throw EDownloadWeldersError(QStringLiteral("ID svářeče není platné"));
    return id;
}

int TFormDownloadWeldersFromANB::InsertID()
{
    PostEdit();
    QList<QStandardItem *> items;
    for (int column = 0; column < 3; ++column) {
        auto *item = new QStandardItem;
        // Only the ID can be typed; the name and the error are filled in by the code.
        if (column != colOldID)
            item->setEditable(false);
        items.append(item);
    }
    dxmdIDs->appendRow(items);
    const int row = dxmdIDs->rowCount() - 1;
    // Writing a null ID through SetOldID also gives the blank row its background colour.
    SetOldID(row, QVariant());
    return row;
}

void TFormDownloadWeldersFromANB::SetID(int ARow, const QString &AText)
{
    SetOldID(ARow, ValidateID(AText));
}

// Writes the ID without validation and keeps the cell's colour in step with it, so ID changes
// should go through here. Null and negative IDs get the DontKnow brush; zero or a positive ID
// clears it.
void TFormDownloadWeldersFromANB::SetOldID(int ARow, const QVariant &AID)
{
    QStandardItem *item = dxmdIDs->item(ARow, colOldID);
    item->setData(AID, Qt::EditRole);
    const bool local = AID.isNull() || AID.toLongLong() < 0;
    item->setData(local ? GridStyleBrush(TMGridStyle::DontKnow) : QVariant(), Qt::BackgroundRole);
}

int TFormDownloadWeldersFromANB::RowCount() const
{
    return dxmdIDs->rowCount();
}

QVariant TFormDownloadWeldersFromANB::OldID(int ARow) const
{
    return dxmdIDs->item(ARow, colOldID)->data(Qt::EditRole);
}

QString TFormDownloadWeldersFromANB::Jmeno(int ARow) const
{
    return dxmdIDs->item(ARow, colJmeno)->text();
}

QString TFormDownloadWeldersFromANB::Chyba(int ARow) const
{
    return dxmdIDs->item(ARow, colChyba)->text();
}

bool TFormDownloadWeldersFromANB::IsLocalIDCell(int ARow) const
{
    // The background doubles as the flag: SetOldID sets a brush just for null or negative IDs, so
    // a valid brush means such an ID.
    return dxmdIDs->item(ARow, colOldID)->data(Qt::BackgroundRole).isValid();
}

void TFormDownloadWeldersFromANB::FillNames()
{
    PostEdit();
    TDM1 *dataModule = DM1();
    if (!dataModule)
        return;
    // One statement serves all rows, with a new parameter each time; it is closed after every row
    // before it runs again.
    db::Statement query(dataModule->Database(), nullptr,
                        QStringLiteral("select C_JMENO from OSOBNI where IDSVARECE = :P_IDSVARECE"));
    tvIDs->setUpdatesEnabled(false);
    for (int row = 0; row < dxmdIDs->rowCount(); ++row) {
        QString name;
        const QVariant id = OldID(row);
        if (!id.isNull()) {
            query.SetParam(QStringLiteral("P_IDSVARECE"), id.toLongLong());
            query.Execute();
            if (query.Fetch())
                name = query.Value(0).toString();
            query.Close();
        }
        // Written even when nothing was found, so a name left from an earlier ID is cleared.
        dxmdIDs->item(row, colJmeno)->setText(name);
    }
    tvIDs->setUpdatesEnabled(true);
}

void TFormDownloadWeldersFromANB::DownloadWelders()
{
    const QModelIndex current = tvIDs->currentIndex();
    // Must come before the IDs are collected, because it also commits an ID still being typed.
    FillNames();
    TMEWeldersPersonData list;
    for (int row = 0; row < dxmdIDs->rowCount(); ++row)
        if (!OldID(row).isNull())
            list.Add(TMEWelderIDRec(OldID(row).toLongLong()));
    int errors = 0;
    const int imported = AssignWelderIDsOnline(list, errors);
    for (int row = 0; row < dxmdIDs->rowCount(); ++row) {
        // Results are matched by the ID that was sent, not by position, since skipped blank rows
        // shift the numbering. The lookup has to precede SetOldID, which overwrites that ID.
        const TMEWelderPersonData *item = list.FindItemByIDSvareceOld(OldID(row));
        if (!item)
            continue;
        if (item->ImportOK) {
            // For example, a row sent as -22 now holds the ID the import returned, and its colour
            // goes away if that ID is not negative.
            SetOldID(row, item->IDSvarece());
            dxmdIDs->item(row, colChyba)->setText(QString());
        } else {
            dxmdIDs->item(row, colChyba)->setText(const_cast<TMEWelderPersonData *>(item)->ImportLog().join(QLatin1Char('\n')));
        }
    }
    tvIDs->setCurrentIndex(current);
    // Names are read again because the rows may now carry new IDs, under which the local table can
    // hold the imported welders.
    FillNames();
    ShowInfo(QStringLiteral("Bylo získáno %1 svářečů, zjištěno %2 chyb").arg(imported).arg(errors));
}

void ShowDownloadWeldersFromANB()
{
    TFormDownloadWeldersFromANB dialog;
    dialog.ShowModal();
}
