/*
 * Shows the event log in a modal window and lets the user filter, sort and reread it. Rows pass
 * from the query through the dataset model, a presentation proxy that changes only what is
 * displayed, and the filter model to the grid. Code that needs the stored value asks for the edit
 * role, which the presentation passes through untouched. The constructor only builds and connects
 * these parts; the query first runs in ActionExecQueryExecute(), which ShowDataEvents() calls
 * before showing the window.
 */
#include "core/UDataEvents.h"

#include "core/UDM1.h"
#include "core/UMImages.h"
#include "core/UMScopeGuards.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/base/UMEQuestions.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order of the fields must match TMEventColumn, because the models and the grid address
// columns by number: KOD is 0 and POPIS is 6.
const char *const EventsSQL = "select KOD, ID, DATUM, JMENOPC, IPADRESA, UZIVATEL, POPIS from UDALOSTI_UZIVATELE "
                              "order by ID DESCENDING";

// How the log's columns are shown: the code as its picture, a client
// address without a full stop (a local connection) marked as such.
class TMEventsPresentation : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &AIndex, int ARole) const override
    {
        if (AIndex.column() == TFormDataEvents::colKod) {
            if (ARole == Qt::DecorationRole) {
                const int image = TFormDataEvents::EventImageIndex(QIdentityProxyModel::data(AIndex, Qt::EditRole));
                return image < 0 ? QVariant() : QVariant(MainImage(image));
            }
            // The empty text keeps the number from being painted beside the picture. The code
            // stays readable through the edit role.
            if (ARole == Qt::DisplayRole)
                return {};
        }
        if (AIndex.column() == TFormDataEvents::colIPAdresa && ARole == Qt::DisplayRole) {
            const QVariant value = QIdentityProxyModel::data(AIndex, Qt::EditRole);
            // A stored "ABC" is shown as "Local: ABC". A null falls through and stays empty.
            if (!value.isNull() && !value.toString().contains(QLatin1Char('.')))
                return QStringLiteral("Local: ") + value.toString();
        }
        return QIdentityProxyModel::data(AIndex, ARole);
    }

    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole) {
            switch (ASection) {
            case TFormDataEvents::colKod:
            case TFormDataEvents::colID:
                return QString();
            case TFormDataEvents::colDatum:
                return QStringLiteral("Datum");
            case TFormDataEvents::colJmenoPC:
                return QStringLiteral("Počítač");
            case TFormDataEvents::colIPAdresa:
                return QStringLiteral("IP adresa");
            case TFormDataEvents::colUzivatel:
                return QStringLiteral("Uživatel");
            // The description column ends here and gets the source model's own heading, which is
            // why the filter list supplies its caption itself.
            default:
                break;
            }
        }
        return QIdentityProxyModel::headerData(ASection, AOrientation, ARole);
    }
};

} // namespace

int TFormDataEvents::EventImageIndex(const QVariant &ACode)
{
    // Tested before the conversion: a null converts to 0 and would show the error picture.
    if (ACode.isNull())
        return -1;
    switch (ACode.toInt()) {
    case 0:
        return imgError;
    case 1:
        return imgLoggingIn;
    case 2:
        return imgLogout;
    case 3:
        return imgBackup;
    case 5:
        return imgEvent5;
    case 6:
        return imgEvent6;
    case 7:
        return imgEvent7;
    // Codes without a picture, 4 among them, end here.
    default:
        return -1;
    }
}

TFormDataEvents::TFormDataEvents(db::Attachment &ADatabase, QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormDataEvents"));
    setWindowTitle(QStringLiteral("Seznam událostí"));
    resize(760, 480);

    // The window owns the query and the models; the attachment is only referred to and must
    // outlive the window.
    IBCQueryEvents = new db::DataSet(&ADatabase, this);
    IBCQueryEvents->setObjectName(QStringLiteral("IBCQueryEvents"));
    IBCQueryEvents->SetSelectSQL(QLatin1String(EventsSQL));
    IBCQueryEvents->SetReadOnly(true);
    FModel = new db::DataSetModel(IBCQueryEvents, this);
    auto *presentation = new TMEventsPresentation(this);
    presentation->setSourceModel(FModel);
    FFilter = new TMGridFilterModel(this);
    // The filter lies on top of the presentation, so the view's indexes belong to FFilter and its
    // row count is what the status bar reports.
    FFilter->setSourceModel(presentation);

    ActionExecQuery = new QAction(QStringLiteral("&Spustit dotaz"), this);
    connect(ActionExecQuery, &QAction::triggered, this, &TFormDataEvents::ActionExecQueryExecute);
    auto *run = new QToolButton(this);
    run->setDefaultAction(ActionExecQuery);
    run->setToolButtonStyle(Qt::ToolButtonTextOnly);

    cbFilterColumn = new QComboBox(this);
    cbFilterColumn->setObjectName(QStringLiteral("cbFilterColumn"));
    for (int column : {colDatum, colJmenoPC, colIPAdresa, colUzivatel, colPopis}) {
        const QString caption = column == colPopis ? QStringLiteral("Popis")
                                                   : presentation->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // The column number travels as the item's data, so ApplyFilter() does not depend on the
        // order of the list.
        cbFilterColumn->addItem(caption, column);
    }
    edFilter = new QLineEdit(this);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilter->setClearButtonEnabled(true);
    connect(edFilter, &QLineEdit::textChanged, this, &TFormDataEvents::ApplyFilter);
    // Connected only after the list is filled: adding the first item already changes the current
    // index, and ApplyFilter() would then use an edit field that does not exist yet.
    connect(cbFilterColumn, &QComboBox::currentIndexChanged, this, &TFormDataEvents::ApplyFilter);

    tvEvents = new QTableView(this);
    tvEvents->setObjectName(QStringLiteral("tvEvents"));
    tvEvents->setModel(FFilter);
    tvEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvEvents->setSelectionMode(QAbstractItemView::SingleSelection);
    tvEvents->setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's current column. Column -1 takes that back, so
    // the log starts in the query's order.
    tvEvents->sortByColumn(-1, Qt::AscendingOrder);
    tvEvents->verticalHeader()->hide();
    tvEvents->horizontalHeader()->setStretchLastSection(true);
    // The columns exist once the query is open.
    connect(FFilter, &QAbstractItemModel::modelReset, this, [this] {
        // Repeated after each reset, since the header builds its sections anew. The hidden text is
        // reached by double-clicking a row.
        tvEvents->setColumnHidden(colPopis, true);
        tvEvents->setColumnWidth(colKod, 28);
    });
    // The picture column is not sorted by.
    connect(tvEvents->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int AColumn, Qt::SortOrder) {
                // Clearing the indicator emits this signal again with column -1, which fails the
                // test, so the recursion ends after one step.
                if (AColumn == colKod)
                    tvEvents->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
            });
    connect(tvEvents, &QTableView::doubleClicked, this, &TFormDataEvents::ShowCurrentDescription);
    connect(FFilter, &TMGridFilterModel::FilterChanged, this, &TFormDataEvents::RefreshForm);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);

    auto *tools = new QHBoxLayout;
    tools->addWidget(run);
    tools->addStretch();
    tools->addWidget(new QLabel(QStringLiteral("Filtr:"), this));
    tools->addWidget(cbFilterColumn);
    tools->addWidget(edFilter);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(tvEvents);
    layout->addWidget(StatusBar);
}

TFormDataEvents::~TFormDataEvents() = default;

void TFormDataEvents::ActionExecQueryExecute()
{
    // Restores the cursor when it goes out of scope, also when the query raises.
    TMWaitCursor cursor;
    // Closing first makes Open() run the query anew, so events written since the last reading
    // appear.
    IBCQueryEvents->Close();
    IBCQueryEvents->Open();
    tvEvents->setFocus();
    RefreshForm();
}

void TFormDataEvents::RefreshForm()
{
    StatusBar->showMessage(QStringLiteral("Celkem %1 událostí").arg(FFilter->rowCount()));
}

void TFormDataEvents::ApplyFilter()
{
    const int column = cbFilterColumn->currentData().toInt();
    // One condition at a time: a new column replaces the last one.
    for (int c : {colDatum, colJmenoPC, colIPAdresa, colUzivatel, colPopis})
        FFilter->SetFilter(c, TMGridFilterOperator::Like, false, QString(), QVariant());
    // Blank text switches the condition off, and all events are shown.
    const QString text = edFilter->text().trimmed();
    // Example: " jan " typed for the user column is trimmed and becomes the pattern "%jan%", which
    // finds the text anywhere in the value.
    FFilter->SetFilter(column, TMGridFilterOperator::Like, !text.isEmpty(), text,
                       QLatin1Char('%') + text + QLatin1Char('%'));
    RefreshForm();
}

void TFormDataEvents::ShowCurrentDescription()
{
    if (!IBCQueryEvents->Active())
        return;
    const QModelIndex current = tvEvents->currentIndex();
    if (!current.isValid())
        return;
    // A null description turns the row into -1, and no box is shown.
    const int row = FFilter->index(current.row(), colPopis).data(Qt::EditRole).isNull() ? -1 : current.row();
    if (row < 0)
        return;
    TMEQuestion box;
    box.Text = FFilter->index(row, colPopis).data(Qt::EditRole).toString();
    box.Caption = QStringLiteral("Popis události");
    const QVariant code = FFilter->index(row, colKod).data(Qt::EditRole);
    // Code 0 gets the error icon. The null test is needed because a null code also converts to 0.
    box.Flags = MEMsgFlags::mbOK
                | (!code.isNull() && code.toInt() == 0 ? MEMsgFlags::mbIconError : MEMsgFlags::mbIconInformation);
    MEQuestions().Ask(box);
}

void ShowDataEvents()
{
    TDM1 *dataModule = DM1();
    if (!dataModule || !dataModule->GetConnected())
        throw Exception(QStringLiteral("Databáze není připojena"));
    TFormDataEvents form(dataModule->Database());
    form.FormCreate();
    // Runs before the window is shown: if the query raises, the form is destroyed and the error
    // goes to the caller.
    form.ActionExecQueryExecute();
    form.ShowModal();
}
