/*
 * Shows the documents of one table in a filtered grid and lets the user add, edit, clone, delete
 * and print them. One window class serves two kinds: Word() supplies the table, its key column,
 * the procedure names and the captions. The constructor builds the model, view and actions without
 * a database; InitForm must then start the transaction and open the query before the list can be
 * used. Reading, editing and the direct statements share that one transaction, so they see each
 * other's uncommitted changes. Editing goes through OnEditDocument, and the list is usually read
 * again afterwards with the same document found by its number.
 */
#include "protocols/UWPS.h"

#include "core/UDM1.h"
#include "core/UDMPrintReport.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMGridStyles.h"
#include "core/UMImages.h"
#include "core/UMScopeGuards.h"
#include "core/UMain.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/base/Exception.h"
#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UWizardBPS.h"
#include "protocols/UWizardWPS.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <ibase.h>

namespace {

// Not a column of the select: InitForm adds it as a calculated field. It exists to give the grid a
// cell in which the delegate can draw its marks.
const QString cObrazky = QStringLiteral("OBRAZKY");
const QString cVrstev = QStringLiteral("P_POCETVRSTEV");

// Paints the layer count of a document without layers in the error style,
// and the two picture marks of the "Obrázky" cell: image 43 for a stored
// picture, 33 for none, with three equal gaps around them.
class TWPSGridDelegate : public QStyledItemDelegate
{
public:
    // The delegate reads values straight from the query, so it keeps a reference and must not
    // paint after the query is gone.
    TWPSGridDelegate(db::DataSet &AQuery, QObject *AParent) : QStyledItemDelegate(AParent), FQuery(AQuery) {}

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        const int row = SourceRow(AIndex);
        const QString field = FieldName(AIndex);
        if (field == cObrazky && row >= 0) {
            QStyleOptionViewItem option(AOption);
            initStyleOption(&option, AIndex);
            // With its text removed, the item is drawn by the style as background and selection
            // only, and the marks go on top.
            option.text.clear();
            option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &option, APainter, option.widget);
            const int size = 16;
            // A cell 80 pixels wide leaves 80 - 32 = 48 for three gaps of 16, so the marks start
            // at 16 and 48. In a cell narrower than both marks the gap stays 0 instead of going
            // negative.
            const int gap = std::max(0, (AOption.rect.width() - 2 * size) / 3);
            const int top = AOption.rect.top() + (AOption.rect.height() - size) / 2;
            int left = AOption.rect.left() + gap;
            for (const char *picture : {"C_TVARSPOJE", "C_POSTUPSVAROVANI"}) {
                const bool stored = FQuery.RowValue(row, FQuery.FieldIndex(QString::fromLatin1(picture))).toInt() == 1;
                MainImage(stored ? 43 : 33).paint(APainter, QRect(left, top, size, size));
                left += size + gap;
            }
            return;
        }
        // A null count also converts to 0 and gets the error colour. The background is filled
        // first because the normal painting then puts the text over it.
        if (field == cVrstev && row >= 0 && FQuery.RowValue(row, FQuery.FieldIndex(cVrstev)).toInt() == 0)
            APainter->fillRect(AOption.rect, GridStyleBrush(TMGridStyle::Error));
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
    }

private:
    // The filter changes row positions: the third visible row may be the tenth of the query.
    // Reading the query with the view's row would show another document's marks.
    int SourceRow(const QModelIndex &AIndex) const
    {
        const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(AIndex.model());
        return proxy ? proxy->mapToSource(AIndex).row() : AIndex.row();
    }
    // A model column is used directly as the field's position. This holds because BuildColumns
    // moves the header's sections, which changes their visual order and not the column numbers.
    QString FieldName(const QModelIndex &AIndex) const
    {
        return AIndex.column() < FQuery.FieldCount() ? FQuery.Field(AIndex.column()).Name : QString();
    }

    db::DataSet &FQuery;
};

} // namespace

TFormWPS::TFormWPS(TWPSType AType, QWidget *AParent) : TFormMDIChild(AParent), FWPSType(AType)
{
    setObjectName(AType == wtWPS ? QStringLiteral("FormWPS") : QStringLiteral("FormBPS"));
    setWindowTitle(QStringLiteral("Seznam %1").arg(Word()));
    // The query gets no database here; InitForm supplies it. Until then the query is closed, and
    // UpdateActions leaves only the refresh enabled.
    IBCQueryWPS = new db::DataSet(nullptr, this);
    IBCQueryWPS->setObjectName(QStringLiteral("IBCQueryWPS"));
    FModel = new db::DataSetModel(IBCQueryWPS, this);
    FFilter = new TMGridFilterModel(this);
    FFilter->setSourceModel(FModel);
    tvWPS = new QTableView(this);
    tvWPS->setObjectName(QStringLiteral("tvWPS"));
    tvWPS->setModel(FFilter);
    tvWPS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvWPS->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvWPS->verticalHeader()->hide();
    tvWPS->setItemDelegate(new TWPSGridDelegate(*IBCQueryWPS, this));
    TMcxGridDBTableViewHelper::FollowCurrentRow(*tvWPS);

    // Every "WPS" of the captions and hints reads as the kind's word.
    auto action = [this](const QString &ACaption, const QString &AHint, int AImage) {
        auto *a = new QAction(MainImage(AImage), QString(ACaption).replace(QLatin1String("WPS"), Word()), this);
        a->setToolTip(QString(AHint).replace(QLatin1String("WPS"), Word()));
        a->setStatusTip(a->toolTip());
        return a;
    };
    ActionInsertWPS = action(QStringLiteral("Nová WPS"), QStringLiteral("Vložit novou WPS"), 0);
    ActionEditWPS = action(QStringLiteral("Upravit WPS"), QStringLiteral("Upravit stávající WPS"), 19);
    ActionDeleteWPS = action(QStringLiteral("Odstranit WPS"), QStringLiteral("Odstranit WPS"), 3);
    ActionCloneWPS = action(QStringLiteral("Klonovat WPS"), QStringLiteral("Uloží kopii WPS a otevře pro úpravy"), 11);
    ActionPrintWPS = action(QStringLiteral("&Tisk WPS"), QStringLiteral("Náhled WPS"), 10);
    ActionPrintWPSList = action(QStringLiteral("Tisk seznamu WPS"), QStringLiteral("Tisknout seznam WPS"), 10);
    ActionRefreshWPS = action(QStringLiteral("Refresh"), QStringLiteral("Znovu načíst a zobrazit seznam WPS"), 4);

    auto *toolbar = new QToolBar(this);
    toolbar->addActions({ActionInsertWPS, ActionEditWPS, ActionCloneWPS, ActionDeleteWPS});
    auto *printMenu = new QMenu(QStringLiteral("Tisk"), this);
    printMenu->addActions({ActionPrintWPS, ActionPrintWPSList});
    auto *printButton = new QToolButton(toolbar);
    printButton->setText(QStringLiteral("Tisk"));
    printButton->setMenu(printMenu);
    printButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(printButton);
    toolbar->addAction(ActionRefreshWPS);

    // The context menu holds the same action objects as the toolbar, so enabling or disabling an
    // action affects both.
    auto *popup = new QMenu(this);
    popup->addSection(QStringLiteral("Postupy"));
    popup->addActions({ActionInsertWPS, ActionEditWPS, ActionCloneWPS, ActionDeleteWPS});
    popup->addSection(QStringLiteral("Tisk"));
    popup->addActions({ActionPrintWPS, ActionPrintWPSList});
    popup->addSection(QStringLiteral("Jiné"));
    popup->addAction(ActionRefreshWPS);
    tvWPS->setContextMenuPolicy(Qt::CustomContextMenu);
    // The table reports the position in the coordinates of its viewport, below the header, so it
    // has to be mapped from there.
    connect(tvWPS, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &APos) { popup->popup(tvWPS->viewport()->mapToGlobal(APos)); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(tvWPS, 1);

    connect(ActionInsertWPS, &QAction::triggered, this, &TFormWPS::InsertDocument);
    connect(ActionEditWPS, &QAction::triggered, this, &TFormWPS::EditDocument);
    connect(ActionDeleteWPS, &QAction::triggered, this, &TFormWPS::DeleteDocument);
    connect(ActionCloneWPS, &QAction::triggered, this, &TFormWPS::CloneDocument);
    connect(ActionPrintWPS, &QAction::triggered, this, [this] { PrintReport(0, true); });
    connect(ActionPrintWPSList, &QAction::triggered, this, [this] { PrintReport(1, true); });
    connect(ActionRefreshWPS, &QAction::triggered, this, &TFormWPS::RefreshDocuments);
    connect(tvWPS, &QTableView::doubleClicked, this, [this](const QModelIndex &AIndex) {
        if (AIndex.isValid())
            EditDocument();
    });
    // The status text counts the filtered rows, so a changed filter has to refresh it as well as
    // the actions.
    connect(FFilter, &TMGridFilterModel::FilterChanged, this, &TFormWPS::RefreshForm);
    connect(IBCQueryWPS, &db::DataSet::Reset, this, &TFormWPS::UpdateActions);
    connect(IBCQueryWPS, &db::DataSet::StateChanged, this, &TFormWPS::UpdateActions);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would watch the old one.
    connect(tvWPS->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFormWPS::UpdateActions);

    // The editor for this kind of document. Insert, edit and clone hand it the query with the
    // record already being edited, and it answers whether the document was saved.
    OnEditDocument = AType == wtWPS ? std::function<bool(db::DataSet &)>(EditWPS) : std::function<bool(db::DataSet &)>(EditBPS);

    // Deleting counts the protocols that use the document and asks.
    IBCQueryWPS->BeforeDelete = [this](db::DataSet &AQuery) {
        const QString number = AQuery.Value(Word()).toString();
        QString question = QStringLiteral("Opravdu chcete odstranit postup \"%1\" ?").arg(number);
        // Being used does not forbid the deletion. It adds a second line to the question, and the
        // user's answer decides.
        const int count = UsageCount(number);
        if (count > 0)
            question += QStringLiteral("\r\nPostup je použit v %1 protokolech").arg(count);
        if (!AskYesNo(question, MEMsgFlags::mbDefButton2))
            Abort();
    };
    UpdateActions();
}

TFormWPS::~TFormWPS() = default;

// The word is used as table name, key column and part of procedure names, so it must match the
// database exactly. It can be put into SQL text because it is one of two constants and not user
// input.
QString TFormWPS::Word() const
{
    return FWPSType == wtBPS ? QStringLiteral("BPS") : QStringLiteral("WPS");
}

// Builds the list's select. The type column joins a prefix with the word: 'p' gives "pWPS", 'q'
// gives "WPS", and any other type gives null, because joining with null is null. Paired columns
// work the same way: 10 and 12 become "10/12", and a null second value leaves "10". The procedure
// is called with each document's number, and the outer join on 1 = 1 keeps a document for which it
// returns no row.
QString TFormWPS::ListSQL(const QString &AWord)
{
    return QStringLiteral("select %1.*,P.*,\r\n"
                          "case %1_TYP when 'p' then 'p' when 'q' then '' else null end || '%1' as C_WPS_TYP,\r\n"
                          "TLOUSTKA || coalesce('/' || TLOUSTKA2,'') as C_TLOUSTKA,\r\n"
                          "iif(TVARSPOJE is null,0,1) as C_TVARSPOJE,\r\n"
                          "iif(POSTUPSVAROVANI is null,0,1) as C_POSTUPSVAROVANI,\r\n"
                          "P_METODA1 || coalesce('/' || P_METODA2, '') as C_METODA,\r\n"
                          "ZAKLMAT1 || coalesce('/' || ZAKLMAT2, '') as C_ZAKLMAT,\r\n"
                          "P_PRIDMAT1 || coalesce('/' || P_PRIDMAT2, '') as C_PRIDMAT \r\n"
                          "from %1 \r\n"
                          "left outer join \r\n"
                          "PROC_GET%1PARAMS(%1.%1) as P \r\n"
                          "on 1 = 1 \r\n"
                          " order by %1.%1")
        .arg(AWord);
}

// Connects the query to the database and fills the window. The calculated field is added before
// the query opens, and the check keeps a repeated call from adding it twice. The columns are
// arranged after opening, when the fields are known.
void TFormWPS::InitForm()
{
    TMWaitCursor cursor;
    TDM1 *dataModule = DM1();
    if (!dataModule || !dataModule->GetConnected())
        throw Exception(QStringLiteral("Databáze není připojena"));
    IBCTrWPS = std::make_unique<db::Transaction>(dataModule->Database());
    IBCTrWPS->Start();
    IBCQueryWPS->SetDatabase(&dataModule->Database());
    IBCQueryWPS->SetTransaction(IBCTrWPS.get());
    // Reading and writing use the same transaction, so one CommitRetaining or RollbackRetaining
    // settles the changes of the grid together with those of the direct statements.
    IBCQueryWPS->SetUpdateTransaction(IBCTrWPS.get());
    IBCQueryWPS->SetUpdateTable(Word());
    IBCQueryWPS->SetKeyFields({Word()});
    IBCQueryWPS->SetSelectSQL(ListSQL(Word()));
    if (!IBCQueryWPS->FindField(cObrazky))
        IBCQueryWPS->AddCalculatedField(cObrazky, SQL_SHORT, 0);
    IBCQueryWPS->Open();
    BuildColumns();
    TMcxGridTableViewHelper::SelectFirstRow(*tvWPS);
    UpdateActions();
    RefreshForm();
}

void TFormWPS::BuildColumns()
{
    // Field and caption in the order shown. The removal for the other kind goes by position,
    // counted from 0, where POLOHA is 9; a column inserted before it means changing that number.
    QList<QPair<QString, QString>> columns{{QStringLiteral("C_WPS_TYP"), QStringLiteral("Typ")},
                                           {Word(), Word()},
                                           {QStringLiteral("C_METODA"), QStringLiteral("Metoda")},
                                           {QStringLiteral("TVAR"), QStringLiteral("Tvar")},
                                           {QStringLiteral("DRUH"), QStringLiteral("Druh")},
                                           {QStringLiteral("C_ZAKLMAT"), QStringLiteral("Zákl. mat.")},
                                           {QStringLiteral("C_PRIDMAT"), QStringLiteral("Příd. mat.")},
                                           {QStringLiteral("C_TLOUSTKA"), QStringLiteral("Tloušťka")},
                                           {QStringLiteral("PRUMER"), QStringLiteral("Průměr")},
                                           {QStringLiteral("POLOHA"), QStringLiteral("Poloha")},
                                           {cVrstev, QStringLiteral("Vrstev")},
                                           {cObrazky, QStringLiteral("Obrázky")},
                                           {QStringLiteral("C_TVARSPOJE"), QStringLiteral("Tvar spoje")},
                                           {QStringLiteral("C_POSTUPSVAROVANI"), QStringLiteral("Postup")}};
    // The BPS has no position.
    if (FWPSType == wtBPS)
        columns.removeAt(9);
    QHeaderView *header = tvWPS->horizontalHeader();
    // Everything is hidden first, so the key parts and helper fields of the select stay out of
    // sight unless the list above names them.
    for (int i = 0; i < IBCQueryWPS->FieldCount(); ++i)
        header->setSectionHidden(i, true);
    int position = 0;
    for (const auto &[field, caption] : columns) {
        // A field the query does not have is skipped without using up a position, so the remaining
        // columns close up.
        const int index = IBCQueryWPS->FieldIndex(field);
        if (index < 0)
            continue;
        FModel->SetCaption(field, caption);
        header->setSectionHidden(index, false);
        // moveSection expects visual positions, and earlier moves have already shifted the
        // sections, so the current one is asked for each time.
        header->moveSection(header->visualIndex(index), position++);
    }
}

// Walks the header in its visual order, so the captions come as the user sees them, including
// columns the user has moved, and without the hidden ones.
QStringList TFormWPS::ColumnCaptions() const
{
    QStringList captions;
    QHeaderView *header = tvWPS->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            captions << FFilter->headerData(logical, Qt::Horizontal).toString();
    }
    return captions;
}

QString TFormWPS::StatusText() const
{
    if (!IBCQueryWPS->Active())
        return QStringLiteral("Seznam %1, neaktivní").arg(Word());
    // Counts the rows that pass the filter, not the records of the query.
    return QStringLiteral("Seznam %1, celkem %2 záznamů").arg(Word()).arg(FFilter->rowCount());
}

void TFormWPS::RefreshForm()
{
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(StatusText());
    UpdateActions();
}

// Printing a document needs a selected row because the report prints the selection; printing the
// list needs only records. Refresh stays enabled even with a closed query, since RefreshDocuments
// can open it again.
void TFormWPS::UpdateActions()
{
    const bool open = IBCQueryWPS->Active();
    const bool rows = open && !IBCQueryWPS->IsEmpty();
    ActionInsertWPS->setEnabled(open);
    ActionEditWPS->setEnabled(rows);
    ActionCloneWPS->setEnabled(rows);
    ActionDeleteWPS->setEnabled(rows);
    ActionPrintWPS->setEnabled(rows && tvWPS->selectionModel() && tvWPS->selectionModel()->hasSelection());
    ActionPrintWPSList->setEnabled(rows);
    ActionRefreshWPS->setEnabled(true);
}

// Moves the query to the given number and selects its row in the grid. An empty number keeps the
// query's current record. If the filter hides the record, the mapped index is invalid and the
// selection stays as it is.
void TFormWPS::Locate(const QString &ANumber)
{
    if (!ANumber.isEmpty())
        IBCQueryWPS->Locate(Word(), {ANumber});
    const QModelIndex index = FFilter->mapFromSource(FModel->index(IBCQueryWPS->RecNo(), 0));
    if (index.isValid()) {
        tvWPS->selectionModel()->clear();
        tvWPS->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TFormWPS::RefreshDocuments()
{
    // The number is remembered instead of the row position, because added, deleted or renumbered
    // documents shift the rows of the reopened list. A closed query or one without a current
    // record gives an empty number.
    const QString number = IBCQueryWPS->Active() && IBCQueryWPS->RecNo() >= 0
                               ? IBCQueryWPS->Value(Word()).toString()
                               : QString();
    IBCQueryWPS->Close();
    IBCQueryWPS->Open();
    Locate(number);
    RefreshForm();
}

void TFormWPS::InsertDocument()
{
    // The position before Append, to which a cancelled insert returns. The refresh at the end then
    // picks that record's number and finds it again; after a saved insert it finds the new one. An
    // empty list has no position to return to.
    const int remembered = IBCQueryWPS->RecNo();
    try {
        IBCQueryWPS->Append();
        if (!OnEditDocument(*IBCQueryWPS) && remembered >= 0 && remembered < IBCQueryWPS->RecordCount())
            IBCQueryWPS->SetRecNo(remembered);
    } catch (...) {
        // An exception must not leave the query in the middle of an insert, so the unfinished
        // record is dropped before the error goes on to the caller.
        if (IBCQueryWPS->State() != db::DataSetState::Browse)
            IBCQueryWPS->Cancel();
        throw;
    }
    RefreshDocuments();
}

void TFormWPS::EditDocument()
{
    // Needed although the action is disabled for an empty list, because a double click in the grid
    // calls this method directly.
    if (!IBCQueryWPS->Active() || IBCQueryWPS->IsEmpty())
        return;
    bool saved = false;
    try {
        IBCQueryWPS->Edit();
        saved = OnEditDocument(*IBCQueryWPS);
    } catch (...) {
        if (IBCQueryWPS->State() != db::DataSetState::Browse)
            IBCQueryWPS->Cancel();
        throw;
    }
    // Without a save nothing has changed, so the list is not read again.
    if (saved)
        RefreshDocuments();
}

// Answers a free number for an unfinished copy: "$#" and one more than the highest in use. With
// "$#2" and "$#10" present it is "$#11", as the digits are compared as numbers; with none it is
// "$#2". The pattern in the condition lets through only rows whose rest is digits, which the cast
// to integer requires.
QString TFormWPS::TemporaryNumber() const
{
    // The table and column are the kind's word, never data.
    return db::Statement::QueryValue(*IBCQueryWPS->Database(), IBCTrWPS.get(),
                                     QStringLiteral("select '$#' || (coalesce(max(cast(substring(%1 from 3) as "
                                                    "integer)),1) + 1) from %1 where %1 similar to '$#[[:DIGIT:]]+'")
                                         .arg(Word()))
        .toString();
}

// Stores a copy under a temporary number, lets the procedure copy the dependent rows, then opens
// the copy for editing. A saved copy ends with a refreshed list. A cancelled one is removed and
// the list returns to the source document.
void TFormWPS::CloneDocument()
{
    if (!IBCQueryWPS->Active() || IBCQueryWPS->IsEmpty())
        return;
    // Read before the copy is made, because afterwards the query's current record is the new one.
    const QString source = IBCQueryWPS->Value(Word()).toString();
    const int remembered = IBCQueryWPS->RecNo();
    db::Attachment &database = *IBCQueryWPS->Database();
    try {
        CopyCurrentRecord(*IBCQueryWPS, {Word(), Word() + QStringLiteral("_TYP")});
        const QString temporary = TemporaryNumber();
        IBCQueryWPS->SetValue(Word(), temporary);
        IBCQueryWPS->SetValue(Word() + QStringLiteral("_TYP"), QStringLiteral("p"));
        // The copy must be in the database before the procedure runs, as the procedure is given
        // the temporary number as its target. Both run in the same transaction, so the uncommitted
        // row is visible to it.
        IBCQueryWPS->Post();
        db::Statement::ExecuteSql(database, IBCTrWPS.get(),
                                  QStringLiteral("execute procedure PROC_KLONUJVRSTVY%1(:SOURCE, :TARGET)").arg(Word()),
                                  {{QStringLiteral("SOURCE"), source}, {QStringLiteral("TARGET"), temporary}});
        IBCQueryWPS->Edit();
        // The editor starts with an empty number, so the temporary one is not offered to the user.
        // The stored row still carries it until the record is posted again.
        IBCQueryWPS->SetValue(Word(), QVariant());
        if (!OnEditDocument(*IBCQueryWPS)) {
            if (IBCQueryWPS->State() != db::DataSetState::Browse)
                IBCQueryWPS->Cancel();
            // The rollback undoes what has not been committed. The delete that follows finds the
            // temporary row only if it was committed in the meantime; otherwise it removes
            // nothing, which is no error.
            IBCTrWPS->RollbackRetaining();
            // Nothing of the copy stays: the header row of the temporary
            // number (its layers go with it) is deleted and committed.
            db::Statement::ExecuteSql(database, IBCTrWPS.get(),
                                      QStringLiteral("delete from %1 where %1 = :NUMBER").arg(Word()),
                                      {{QStringLiteral("NUMBER"), temporary}});
            IBCTrWPS->CommitRetaining();
            // The rollback and the delete went past the query, which still holds the copied row,
            // so it is read again.
            IBCQueryWPS->Close();
            IBCQueryWPS->Open();
            Locate(source);
            RefreshForm();
            Q_UNUSED(remembered)
            return;
        }
    } catch (...) {
        if (IBCQueryWPS->State() != db::DataSetState::Browse)
            IBCQueryWPS->Cancel();
        IBCTrWPS->RollbackRetaining();
        throw;
    }
    RefreshDocuments();
}

// Counts the protocols that name the document by its number. RDB$DATABASE has exactly one row, so
// the four subqueries are added into a single value: 1 + 0 + 2 + 0 gives 3.
int TFormWPS::UsageCount(const QString &ANumber) const
{
    // The EN exams of 287, 1418 and 17660 and the 710 exams name a WPS;
    // the EN 13133 exams a BPS (in their column WPS).
    const QString sql = FWPSType == wtWPS
                            ? QStringLiteral("select (select count(*) from APROTOKOLYEN287 where WPS = :NUMBER)"
                                             " + (select count(*) from APROTOKOLYEN1418 where WPS = :NUMBER)"
                                             " + (select count(*) from APROTOKOLYEN17660 where WPS = :NUMBER)"
                                             " + (select count(*) from APROTOKOLY710 where WPS = :NUMBER)"
                                             " from RDB$DATABASE")
                            : QStringLiteral("select count(*) from APROTOKOLYEN13133 where WPS = :NUMBER");
    return db::Statement::QueryValue(*IBCQueryWPS->Database(), IBCTrWPS.get(), sql, {{QStringLiteral("NUMBER"), ANumber}})
        .toInt();
}

void TFormWPS::DeleteDocument()
{
    if (!IBCQueryWPS->Active() || IBCQueryWPS->IsEmpty())
        return;
    // BeforeDelete asks the user first. The commit makes the deletion permanent, along with
    // anything else pending in the shared transaction, and as a retaining one it keeps the
    // transaction usable for the open list.
    IBCQueryWPS->Delete();
    IBCTrWPS->CommitRetaining();
    RefreshForm();
}

// The number is the one the print actions pass to PrintReport: 0 prints the selected documents
// with the kind's own report, "EV$WPS" or "EV$BPS"; 1 prints the whole list with one report for
// both kinds, which gets the table's name as a parameter. Other numbers print nothing.
void TFormWPS::DoPrint(const QVariant &AParams, bool APreview)
{
    switch (AParams.toInt()) {
    case 0:
        PrintReportGrid(MainForm(), QStringLiteral("EV$") + Word(), *tvWPS, APreview, nullptr, fcrSelected, {});
        break;
    case 1:
        PrintReportFIB(MainForm(), QStringLiteral("EV$SEZNAM_WPS"),
                       MakeReportParams({QStringLiteral("TableName")}, {Word()}), APreview);
        break;
    default:
        break;
    }
}

// Any kind other than wtBPS opens the WPS window. The wait cursor stays until the function
// returns, so it covers the creation of the form.
void ShowWPS(int AKind)
{
    TMWaitCursor cursor;
    if (AKind == wtBPS)
        TFormMDIChild::CreateForm<TFormBPS>(false);
    else
        TFormMDIChild::CreateForm<TFormWPS>(false);
}
