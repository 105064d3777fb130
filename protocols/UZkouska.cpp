/*
 * Runs a window that keeps welders' exams grouped by protocol, with a second page that searches
 * exams. A protocol row becomes a TProtocol snapshot owned by a tree item. Selecting a node leads
 * to ResyncProtocol, which puts the protocol dataset on that row and opens its exams as a detail.
 * RefreshForm and UpdateActions then derive status text and enabled states from the snapshot and
 * the open datasets. Protocols and exams share one transaction, so a retaining commit covers both,
 * while searches use another. Snapshots go stale, so code that changes a protocol first locates
 * its row and then refreshes the snapshot.
 */
#include "protocols/UZkouska.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDMPresets.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMEditRepository.h"
#include "core/UMGridStyles.h"
#include "core/UMImages.h"
#include "core/UMLookupComboBox.h"
#include "core/UMPresetList.h"
#include "core/UMScopeGuards.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/base/MERC.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/SqlParams.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "registers/UTaruDragDrop.h"
#include "registers/UDMANB.h"
#include "registers/UOpravaSvarece.h"
#include "registers/UPersonalAgreement.h"
#include "registers/UWelder.h"
#include "registers/UWelderChanged.h"
#include "registers/UWelderLookup.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString cIDSVARECE = QStringLiteral("IDSVARECE");

// The tree keeps whether a year node is open, for its icon.
constexpr int cExpandedRole = Qt::UserRole + 1;

// The select of a dataset narrowed by one fixed condition: the base select
// becomes a derived table, so that its own WHERE and ORDER BY stay intact.
QString WithCondition(const QString &ASelect, const QString &ACondition)
{
    // An empty condition hands the select back unwrapped, which is how fcNone restores the plain
    // search.
    if (ACondition.isEmpty())
        return ASelect;
    // The two-argument arg() fills both markers in one pass, so a percent sign followed by a digit
    // inside the base select is not taken for a marker. With the condition "PRIJMENI =
    // :P_PRIJMENI" the result reads "select * from (...) R where PRIJMENI = :P_PRIJMENI". The
    // condition can name only columns that the base select returns.
    return QStringLiteral("select * from (%1) R where %2").arg(ASelect, ACondition);
}

// A detail dataset opened for its master's current row: every parameter of
// the detail's select named like a master column takes that column's value.
void OpenDetail(db::DataSet &AMaster, db::DataSet &ADetail)
{
    // The detail has to be closed before its parameters change and opened again afterwards,
    // because rows already fetched belong to the previous master. The caller makes sure that the
    // master is open and stands on a row.
    ADetail.Close();
    // Names come from the detail's own select, so a new parameter needs no code here as long as a
    // master column has the same name. A parameter without such a column is passed over and must
    // be set elsewhere.
    for (const QString &name : db::ParseNamedParams(ADetail.SelectSQL()).Names) {
        if (!name.isEmpty() && AMaster.FindField(name))
            ADetail.SetParam(name, AMaster.Value(name));
    }
    ADetail.Open();
}

// Derives the supplement digit for a number typed without one. For text starting "8556" the
// character at index 2 is '5', which gives '6'; for "8506" it is '0', which gives '1'. Text
// shorter than four characters also gives '1'.
QChar RCSupplementFromText(const QString &AUnformatted)
{
    // The month's first digit tells a woman (5 or more); the number must be
    // read without its separators.
    if (AUnformatted.size() >= 4 && AUnformatted.at(2) >= QLatin1Char('5'))
        return QLatin1Char('6');
    return QLatin1Char('1');
}

// The result column of the exam grid: its text and its pass-fail colour.
class TProspelDelegate : public TMGridStyleDelegate
{
public:
    // The base class does the colouring through the Vyhovel rule; only the text is replaced here,
    // so that the grid and other users of ProspelText word a result alike.
    explicit TProspelDelegate(QObject *AParent) : TMGridStyleDelegate(TMGridStyleRule::Vyhovel, AParent) {}
    QString displayText(const QVariant &AValue, const QLocale &) const override { return ProspelText(AValue); }
};

} // namespace

// Turns a stored result into its Czech wording. Only "0" and "false", in upper or lower case and
// with blanks around them ignored, count as failed; every other value that is not null reads as
// passed. Null stays apart as "not entered", so a missing result is never shown as a failure.
QString ProspelText(const QVariant &AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return QStringLiteral("nezadáno");
    const QString text = AValue.toString().trimmed();
    const bool failed = text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    return failed ? QStringLiteral("nevyhověl") : QStringLiteral("vyhověl");
}

// ===================================================================== model

TProtocol::TProtocol(TNodeType ANodeType, db::DataSet *ADataset)
{
    // Construction and the later Init share one path, so an object made with or without arguments
    // ends up with the same snapshot.
    Init(ANodeType, ADataset);
}

// Binds the object to a dataset and reads the snapshot from the row the dataset stands on at this
// moment. It is separate from the constructor because a TProtocolClass factory takes no arguments:
// AddProtocolNode creates the object first and calls this second.
void TProtocol::Init(TNodeType ANodeType, db::DataSet *ADataset)
{
    FNodeType = ANodeType;
    FDataset = ADataset;
    Refresh(false);
}

// Copies the snapshot values and the dataset pointer. The dataset itself is shared and not owned,
// so the copy must not be refreshed after the dataset is gone.
void TProtocol::Assign(const TProtocol &ASource)
{
    FNodeType = ASource.FNodeType;
    FDataset = ASource.FDataset;
    FDate = ASource.FDate;
    FCustomer = ASource.FCustomer;
    FClosed = ASource.FClosed;
    FProtocolNumber = ASource.FProtocolNumber;
    FRecordCount = ASource.FRecordCount;
}

// NewInstance supplies the object and Assign fills it. The result no longer depends on the tree
// item, which is why RefreshProtocols can keep it while the items are destroyed.
std::unique_ptr<TProtocol> TProtocol::Clone() const
{
    std::unique_ptr<TProtocol> copy = NewInstance();
    copy->Assign(*this); // a failure frees the copy on the way out
    return copy;
}

// Answers whether the current row has the column at all, not whether it holds a value: a null
// column still gives true. On false the output argument is left untouched, so callers keep their
// earlier or default value.
bool TProtocol::ReadField(const QString &AField, QVariant &AValue) const
{
    if (!FDataset || !FDataset->Active() || FDataset->IsEmpty() || !FDataset->FindField(AField))
        return false;
    AValue = FDataset->Value(AField);
    return true;
}

// A pure date becomes midnight of that day, so dates from DATE and TIMESTAMP columns compare equal
// in CompareData when they mean the same day at midnight. Null gives an invalid date and time.
QDateTime TProtocol::ToDateTime(const QVariant &AValue)
{
    if (AValue.isNull())
        return {};
    if (AValue.typeId() == QMetaType::QDate)
        return QDateTime(AValue.toDate(), QTime(0, 0));
    return AValue.toDateTime();
}

// Fills the snapshot from the dataset's current row, so the dataset must already stand on this
// protocol's row; otherwise the values of another protocol are taken over. A column missing from
// the select leaves its member as it was.
void TProtocol::Refresh(bool ARefreshDataset)
{
    if (!FDataset)
        return;
    if (ARefreshDataset && FDataset->Active())
        FDataset->Refresh(); // read again, back on the same record
    QVariant value;
    // The first name found in the select wins, even when its value is null, because ReadField
    // reports the existence of the column. The same holds for the pair PROTOKOL and CISLOKURZU
    // below.
    if (ReadField(QStringLiteral("DATUM"), value) || ReadField(QStringLiteral("DATUMZKOUSKY"), value))
        FDate = ToDateTime(value);
    // The customer is rebuilt only when TYPODBER is selected. The other three parts are optional:
    // a column that is missing leaves its variant empty, and toInt() then gives 0. Only the first
    // character of the trimmed kind is used.
    if (ReadField(QStringLiteral("TYPODBER"), value)) {
        QVariant zo, divize, evcislo;
        ReadField(QStringLiteral("ZO"), zo);
        ReadField(QStringLiteral("DIVIZE"), divize);
        ReadField(QStringLiteral("EVCISLO"), evcislo);
        FCustomer = TCustomer::Create(value.toString().trimmed().left(1), zo.toInt(), divize.toInt(), evcislo.toInt());
    }
    if (ReadField(QStringLiteral("PROTOKOL"), value) || ReadField(QStringLiteral("CISLOKURZU"), value))
        FProtocolNumber = value.toInt();
    if (ReadField(QStringLiteral("UZAVRENO"), value))
        FClosed = value.toInt() != 0;
    if (ReadField(QStringLiteral("POCETZKOUSEK"), value))
        FRecordCount = value.toInt();
}

// Compares by value and ignores the dataset, because after a reload the old and the new object are
// different instances. A difference in just one of the six values, the exam count included, makes
// them unequal.
bool TProtocol::CompareData(const IProtocol &AData) const
{
    return AData.GetNodeType() == GetNodeType() && AData.GetDate() == GetDate()
           && AData.GetCustomer() == GetCustomer() && AData.GetClosed() == GetClosed()
           && AData.GetProtocolNumber() == GetProtocolNumber() && AData.GetRecordCount() == GetRecordCount();
}

QString TProtocol::GetCaption() const
{
    switch (FNodeType) {
    case ntYear:
        return QString::number(GetYear());
    case ntProtocol:
        return QString::number(FProtocolNumber);
    }
    return QStringLiteral("Chybný typ protokolu");
}

QString TProtocol::GetHint() const
{
    switch (FNodeType) {
    case ntYear:
        return QStringLiteral("Protokoly z roku ") + QString::number(GetYear());
    case ntProtocol:
        return GetCaption();
    }
    return {};
}

// The closed state takes precedence over the exam count: a closed protocol shows 18 even when it
// is empty. Open ones show 28 with exams and 55 without.
int TProtocol::GetImageIndex() const
{
    if (FClosed)
        return 18;
    return FRecordCount != 0 ? 28 : 55;
}

// Names and values are paired by position, so both lists must be changed together. An empty
// customer passes an empty kind instead of a null character.
TReportParams TProtocol::GetCustomerReportParams() const
{
    const QString type = FCustomer.IsEmpty() ? QString() : QString(FCustomer.CustType);
    return MakeReportParams({QStringLiteral("TypOdber"), QStringLiteral("ZO"), QStringLiteral("Divize"),
                             QStringLiteral("EvCislo")},
                            {type, FCustomer.ZO, FCustomer.Divize, FCustomer.EvCislo});
}

TReportParams TProtocol::GetProtocolReportParams() const
{
    TReportParams params = GetCustomerReportParams();
    params.emplace_back(QStringLiteral("Protokol"), FProtocolNumber);
    return params;
}

// ================================================================ tree items

TProtocolItem::TProtocolItem(std::unique_ptr<TProtocol> AProtocol) : FProtocol(std::move(AProtocol))
{
    setEditable(false);
    // The caption is stored once, as the item's text, while the icon and the tooltip are computed
    // from the snapshot whenever data() is asked. A later change of the number would need a new
    // setText.
    if (FProtocol)
        setText(FProtocol->GetCaption());
}

// Compares numbers instead of captions, so protocol 9 sorts before 10 although the text "10" would
// come first. Years are compared by year and protocols by number; siblings in this tree are of one
// kind. Items without a protocol answer false, which leaves them unordered.
bool TProtocolItem::operator<(const QStandardItem &AOther) const
{
    const auto *other = dynamic_cast<const TProtocolItem *>(&AOther);
    if (!FProtocol || !other || !other->Protocol())
        return false;
    if (FProtocol->GetNodeType() == ntYear)
        return FProtocol->GetYear() < other->Protocol()->GetYear();
    return FProtocol->GetProtocolNumber() < other->Protocol()->GetProtocolNumber();
}

QVariant TProtocolItem::data(int ARole) const
{
    if (!FProtocol)
        return QStandardItem::data(ARole);
    switch (ARole) {
    case Qt::DecorationRole:
        // The expanded flag is read through the base class because it is stored as ordinary item
        // data by the handlers of the tree view. A year that was never opened has no flag, which
        // counts as closed.
        if (FProtocol->GetNodeType() == ntYear)
            return MainImage(QStandardItem::data(cExpandedRole).toBool() ? 7 : 8);
        return MainImage(FProtocol->GetImageIndex());
    case Qt::ToolTipRole: {
        const QString hint = FProtocol->GetHint();
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    default:
        return QStandardItem::data(ARole);
    }
}

// ==================================================================== window

std::function<void(db::DataSet &ADataSet, const db::DataSet &AMaster)> TFormZkouska::ShowPersonalAgreementHook =
    [](db::DataSet &ADataSet, const db::DataSet &AMaster) { ShowPersonalAgreement(ADataSet, AMaster); };

// Builds the window in a fixed order: transactions, datasets bound to them, actions, widgets that
// use the actions, and last the welder lookup, which needs the two number fields made by
// BuildWidgets. Without a data module it throws before anything is created.
TFormZkouska::TFormZkouska(QWidget *AParent) : TFormMDIChild(AParent)
{
    TDM1 *dm = DM1();
    if (!dm)
        throw Exception(QStringLiteral("Připojení k databázi není aktivní"));
    pFIBTransactionProtokoly = std::make_unique<db::Transaction>(dm->Database());
    pFIBTransactionFindZkouska = std::make_unique<db::Transaction>(dm->Database());
    pFIBTransactionOsobni = std::make_unique<db::Transaction>(dm->Database());

    // Reading and writing go through the same transaction, so a dataset sees its own posted rows
    // before they are committed. The window is the parent and frees the dataset.
    auto makeDataSet = [this, dm](const QString &AName, db::Transaction *ATransaction) {
        auto *dataSet = new db::DataSet(&dm->Database(), this);
        dataSet->setObjectName(AName);
        dataSet->SetTransaction(ATransaction);
        dataSet->SetUpdateTransaction(ATransaction);
        return dataSet;
    };
    pFIBDataSetProtokoly = makeDataSet(QStringLiteral("pFIBDataSetProtokoly"), pFIBTransactionProtokoly.get());
    // Exams share the transaction of the protocols. The retaining commits in the exam and protocol
    // actions therefore cover pending changes of both datasets.
    pFIBDataSetZkousky = makeDataSet(QStringLiteral("pFIBDataSetZkousky"), pFIBTransactionProtokoly.get());
    pFIBDataSetOsobni = makeDataSet(QStringLiteral("pFIBDataSetOsobni"), pFIBTransactionFindZkouska.get());
    pFIBDataSetOsobni->SetReadOnly(true);
    pFIBDataSetFindZkouska = makeDataSet(QStringLiteral("pFIBDataSetFindZkouska"), pFIBTransactionFindZkouska.get());
    pFIBDataSetFindZkouska->SetReadOnly(true);
    pFIBDataSetAccept = makeDataSet(QStringLiteral("pFIBDataSetAccept"), pFIBTransactionProtokoly.get());
    pFIBDataSetAccept->SetReadOnly(true);
    // The exam row's own question before it is deleted.
    pFIBDataSetZkousky->BeforeDelete = [](db::DataSet &ADataSet) {
        // Declining raises the abort exception inside Delete, before the row is removed.
        // DeleteZkouskaAction catches it and stops silently, so this question must stay in the
        // dataset's event and not move behind the delete.
        if (!AskYesNoFmt(QStringLiteral("Opravdu chcete odstranit zkoušku svářeče \"%1\"?"), MEMsgFlags::mbDefButton2,
                         ADataSet.Value(QStringLiteral("C_JMENO")).toString()))
            Abort();
    };

    dxmdOdber = new TMPresetList(QStringLiteral("dxmdOdber"), {}, this);
    BuildActions();
    BuildWidgets();

    FLookup = std::make_unique<TWelderLookup>(*this, *pFIBDataSetOsobni, *cxmeRC, *cxmeRC1);
    FLookup->setParent(nullptr); // owned here, not by the window's children
    // The lookup finds out what to search by, and this callback does the query. The condition is
    // chosen first, then the dataset is closed, given the parameters and reopened, so the
    // parameters always go with the condition in force.
    FLookup->OpenWelders = [this](TWelderLookup::TBy ABy, const QVariantMap &AParams) {
        SetWelderCondition(ABy == TWelderLookup::TBy::RC ? TWelderCondition::wcRC : TWelderCondition::wcIDSvarece);
        pFIBDataSetOsobni->Close();
        for (auto it = AParams.cbegin(); it != AParams.cend(); ++it)
            pFIBDataSetOsobni->SetParam(it.key(), it.value());
        pFIBDataSetOsobni->Open();
        ShowWelderData();
    };
    FLookup->OnLeave = [this] { PostWelderLookup(); };
}

TFormZkouska::~TFormZkouska()
{
    // The tree's items free their objects, which point at the datasets.
    if (FTreeModel)
        FTreeModel->clear();
}

void TFormZkouska::closeEvent(QCloseEvent *AEvent)
{
    // Stored while the window is still of its own class: the choice is kept
    // under the class name of the window.
    try {
        SaveCustomer();
    } catch (const std::exception &) {
        // Closing never fails for a setting that could not be written.
    }
    TFormMDIChild::closeEvent(AEvent);
}

// Creates an action whose handler runs guarded and is followed by UpdateActions; when the handler
// throws, that update is skipped. A null slot creates a bare action, for which the caller connects
// its own handler. The tooltip falls back to the caption, while the status tip stays empty without
// a hint.
QAction *TFormZkouska::MakeAction(const QString &ACaption, const QString &AHint, void (TFormZkouska::*ASlot)())
{
    auto *action = new QAction(ACaption, this);
    action->setToolTip(AHint.isEmpty() ? ACaption : AHint);
    action->setStatusTip(AHint);
    if (ASlot)
        connect(action, &QAction::triggered, this, [this, ASlot] {
            MDBGuarded([this, ASlot] {
                (this->*ASlot)();
                UpdateActions();
            });
        });
    return action;
}

// Must run before BuildWidgets, which puts these actions into toolbars, menus and context menus
// and copies their captions onto buttons.
void TFormZkouska::BuildActions()
{
    ActionNewProtocol = MakeAction(QStringLiteral("Nový kurz"), QStringLiteral("Přidat nový kurz"),
                                   &TFormZkouska::NewProtocolAction);
    ActionEditProtocol = MakeAction(QStringLiteral("Upravit protokol"), QString(), &TFormZkouska::EditProtocolAction);
    ActionDeleteProtocol = MakeAction(QStringLiteral("Odstranit protokol"), QStringLiteral("Odstranit prázdný protokol"),
                                      &TFormZkouska::DeleteProtocolAction);
    ActionCloseProtocol = MakeAction(QStringLiteral("Uzavřít protokol"), QString(), &TFormZkouska::CloseProtocolAction);
    ActionUnlockProtocol = MakeAction(QStringLiteral("Odemknout protokol"), QStringLiteral("Odmknout uyav5en7 protokol"),
                                      &TFormZkouska::UnlockProtocolAction);
    ActionFilterProtocols = MakeAction(QStringLiteral("Zapnout filtr protokolů"),
                                       QStringLiteral("Filtrovat pouze poslední protokoly"),
                                       &TFormZkouska::FilterProtocolsAction);
    ActionRefreshProtocols = MakeAction(QStringLiteral("Refresh"), QStringLiteral("Znovu načíst protokoly"),
                                        &TFormZkouska::RefreshProtocols);
    // Print actions differ only in the number they hand to PrintReport. DoPrint in this class acts
    // on 5 and 6 and does nothing for the other numbers.
    auto print = [this](const QString &ACaption, const QString &AHint, int AKind) {
        QAction *action = MakeAction(ACaption, AHint, nullptr);
        connect(action, &QAction::triggered, this, [this, AKind] {
            MDBGuarded([this, AKind] { PrintReport(AKind, true); });
        });
        return action;
    };
    ActionPreviewProtocol = print(QStringLiteral("Protokol"), QStringLiteral("Tisk protokolu"), 0);
    ActionPreviewCertificate = print(QStringLiteral("Osvědčení"), QStringLiteral("Tisk osvědčení"), 1);
    ActionPreviewCards = print(QStringLiteral("Kartičky"), QStringLiteral("Tisk osvědčení - kartiček"), 2);
    ActionPreviewCards->setVisible(false);
    ActionPrintClassBook = print(QStringLiteral("Třídní kniha"), QStringLiteral("Tisk třídní knihy"), 4);
    ActionPreviewAccept = print(QStringLiteral("Souhlas s použitím osobních údajů"),
                                QStringLiteral("Tisk souhlasu s použitím osobních údajů"), 5);
    ActionPreviewWeldersList = print(QStringLiteral("Seznam účastníků"), QStringLiteral("Tisk seznamu účastníků kurzu"), 6);
    ActionSaveZkouska = MakeAction(QStringLiteral("Uložit"), QString(), &TFormZkouska::SaveZkouskaAction);
    ActionInsertNewWelder = MakeAction(QStringLiteral("Nový"), QStringLiteral("Přidat nového svářeče"),
                                       &TFormZkouska::InsertNewWelderAction);
    ActionEditWelder = MakeAction(QStringLiteral("Upravit"), QString(), &TFormZkouska::EditWelderAction);
    ActionEditZkouska = MakeAction(QStringLiteral("Op&ravit"), QStringLiteral("Opravit záznam o zkoušce"),
                                   &TFormZkouska::EditZkouskaAction);
    ActionDeleteZkouska = MakeAction(QStringLiteral("O&dstranit"), QStringLiteral("Odstranit zkoušky svářeče"),
                                     &TFormZkouska::DeleteZkouskaAction);
    ActionOpenWelderEx = MakeAction(QStringLiteral("&Svářeč"), QStringLiteral("Zobrazí údaje svářeče"), nullptr);
    connect(ActionOpenWelderEx, &QAction::triggered, this, [this] {
        MDBGuarded([this] { ShowWelder(pFIBDataSetZkousky->Value(cIDSVARECE).toLongLong()); });
    });
    ActionEditWelderEx = MakeAction(QStringLiteral("Op&ravit svářeče"), QStringLiteral("Opravit osobní údaje svářeče"),
                                    nullptr);
    connect(ActionEditWelderEx, &QAction::triggered, this, [this] {
        MDBGuarded([this] {
            // The exam row is read again only when the welder was really changed, because the grid
            // shows data of the welder, such as the name, through the exam select.
            if (EditWelderByID(pFIBDataSetZkousky->Value(cIDSVARECE).toLongLong()))
                pFIBDataSetZkousky->Refresh();
        });
    });
    ActionSelectPrintAllZk = MakeAction(QStringLiteral("Označit &vše pro tisk"),
                                        QStringLiteral("Označí všechny zkoušky pro tisk protokolů"), nullptr);
    ActionSelectPrintAllZk->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    ActionUnselectPrintAllZk = MakeAction(QStringLiteral("&Zrušit výběr pro tisk"), QString(), nullptr);
    ActionRefreshExams = MakeAction(QStringLiteral("Znovu načíst zkoušky"), QStringLiteral("Znovu načíst seznam zkoušek"),
                                    nullptr);
    connect(ActionRefreshExams, &QAction::triggered, this, [this] {
        MDBGuarded([this] {
            ExamControlsEnabled(false);
            // The guard turns painting back on even when reopening the exams throws; otherwise the
            // grid would stay frozen after an error.
            const auto enable = qScopeGuard([this] { ExamControlsEnabled(true); });
            if (pFIBDataSetProtokoly->Active() && !pFIBDataSetProtokoly->IsEmpty())
                OpenDetail(*pFIBDataSetProtokoly, *pFIBDataSetZkousky);
        });
    });
    ActionFindRC = MakeAction(QStringLiteral("&Rodné číslo"), QStringLiteral("Hledat podle rodného čísla"),
                              &TFormZkouska::FindRC);
    ActionFindPrijmeni = MakeAction(QStringLiteral("&Příjmení"), QStringLiteral("Hledat podle příjmení"),
                                    &TFormZkouska::FindPrijmeni);
    // A checkable action flips its state before it emits triggered, so ApplyFilter can read
    // isChecked() as the new wish.
    ActionFilterProtocols->setCheckable(true);
}

// Creates both pages and ties views to datasets and actions. Each connection to a selection model
// has to come after setModel, because a view gets a new selection model with each model it is
// given.
void TFormZkouska::BuildWidgets()
{
    PageControl1 = new QTabWidget(this);
    tsZkousky = new QWidget(PageControl1);
    tsFind = new QWidget(PageControl1);
    PageControl1->addTab(tsZkousky, QStringLiteral("&Zkoušky"));
    PageControl1->addTab(tsFind, QStringLiteral("&Vyhledávání"));
    // Connected only after both pages were added: adding the first page already changes the
    // current page, and RefreshForm would then reach for widgets that do not exist yet.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { MDBGuarded([this] { RefreshForm(); }); });

    // The left side: customer, protocol tree, status.
    auto *left = new QWidget(tsZkousky);
    auto *leftLayout = new QVBoxLayout(left);
    cbxOdber = new TMLookupComboBox(left);
    cbxOdber->setObjectName(QStringLiteral("cbxOdber"));
    // The key is a list of four values in this order. GetSelectedCustomer reads them by position,
    // so the order here and the indexes there belong together.
    cbxOdber->SetKeyFieldNames(QStringLiteral("TYPODBER;ZO;DIVIZE;EVCISLO"));
    cbxOdber->SetListFieldName(QStringLiteral("C_FULLEVCISLO"));
    cbxOdber->setToolTip(QStringLiteral("Evidenční číslo"));
    leftLayout->addWidget(cbxOdber);
    dxBarProtocols = new QToolBar(QStringLiteral("Protokoly"), left);
    dxBarProtocols->addAction(ActionNewProtocol);
    dxBarProtocols->addAction(ActionEditProtocol);
    dxBarProtocols->addAction(ActionDeleteProtocol);
    dxBarProtocols->addAction(ActionCloseProtocol);
    auto *printMenu = new QMenu(QStringLiteral("Tisk"), left);
    for (QAction *a : {ActionPreviewProtocol, ActionPreviewCertificate, ActionPreviewCards, ActionPrintClassBook,
                       ActionPreviewAccept, ActionPreviewWeldersList})
        printMenu->addAction(a);
    dxBarProtocols->addAction(printMenu->menuAction());
    dxBarProtocols->addAction(ActionFilterProtocols);
    dxBarProtocols->addAction(ActionRefreshProtocols);
    leftLayout->addWidget(dxBarProtocols);
    cxtvProtocols = new QTreeView(left);
    cxtvProtocols->setObjectName(QStringLiteral("cxtvProtocols"));
    FTreeModel = new QStandardItemModel(this);
    FTreeModel->setHorizontalHeaderLabels({QStringLiteral("Protokol"), QStringLiteral("Datum")});
    cxtvProtocols->setModel(FTreeModel);
    cxtvProtocols->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxtvProtocols->setSelectionMode(QAbstractItemView::SingleSelection);
    cxtvProtocols->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxtvProtocols->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *a : {ActionNewProtocol, ActionEditProtocol, ActionDeleteProtocol, ActionPreviewProtocol,
                       ActionPreviewCertificate, ActionCloseProtocol, ActionUnlockProtocol, ActionFilterProtocols})
        cxtvProtocols->addAction(a);
    // Fires for selections made by the user and for those made by code alike. SelectNode relies on
    // this and calls ResyncProtocol itself only when the row was already selected and no signal
    // would come.
    connect(cxtvProtocols->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { MDBGuarded([this] { ResyncProtocol(); }); });
    connect(cxtvProtocols, &QTreeView::doubleClicked, this, [this] { ActionEditProtocol->trigger(); });
    // One year open at a time.
    connect(cxtvProtocols, &QTreeView::expanded, this, [this](const QModelIndex &AIndex) {
        // The flag goes to column 0 because the icon is drawn there, whichever column the index
        // came from. Setting it also notifies the view, so the icon changes at once.
        FTreeModel->setData(AIndex.siblingAtColumn(0), true, cExpandedRole);
        const QModelIndex parent = AIndex.parent();
        // Collapsing a sibling fires the collapsed handler below, which clears that sibling's
        // flag; the loop need not do it.
        for (int row = 0; row < FTreeModel->rowCount(parent); ++row) {
            const QModelIndex sibling = FTreeModel->index(row, 0, parent);
            if (sibling != AIndex.siblingAtColumn(0))
                cxtvProtocols->collapse(sibling);
        }
    });
    connect(cxtvProtocols, &QTreeView::collapsed, this, [this](const QModelIndex &AIndex) {
        FTreeModel->setData(AIndex.siblingAtColumn(0), false, cExpandedRole);
    });
    leftLayout->addWidget(cxtvProtocols, 1);
    sbProtocol = new QLabel(left);
    sbProtocol->setObjectName(QStringLiteral("sbProtocol"));
    leftLayout->addWidget(sbProtocol);

    // The right side: exams, welder box, exam box.
    auto *right = new QWidget(tsZkousky);
    auto *rightLayout = new QVBoxLayout(right);
    tvWelder = new QTableView(right);
    tvWelder->setObjectName(QStringLiteral("tvWelder"));
    DataSourceZkousky = new db::DataSetModel(pFIBDataSetZkousky, this);
    DataSourceZkousky->SetCaption(QStringLiteral("C_JMENO"), QStringLiteral("Jméno"));
    DataSourceZkousky->SetCaption(QStringLiteral("C_PROSPEL"), QStringLiteral("Výsl."));
    tvWelder->setModel(DataSourceZkousky);
    tvWelder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvWelder->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvWelder->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvWelder->setToolTip(QStringLiteral("Pro označení více záznamů stiskněte Ctrl+levé tlačítko myši na každém "
                                        "záznamu. Pro označení všech stiskněte Ctrl+A"));
    tvWelder->setVerticalHeader(new TMSelectedIndicatorHeader(tvWelder));
    tvWelder->verticalHeader()->setFixedWidth(20);
    tvWelder->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *a : {ActionEditZkouska, ActionDeleteZkouska, ActionOpenWelderEx, ActionEditWelderEx,
                       ActionSelectPrintAllZk, ActionUnselectPrintAllZk, ActionRefreshExams})
        tvWelder->addAction(a);
    tvWelder->setDragEnabled(true);
    tvWelder->viewport()->installEventFilter(this);
    connect(tvWelder, &QTableView::doubleClicked, this, [this] { ActionEditZkouska->trigger(); });
    connect(tvWelder->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    connect(ActionSelectPrintAllZk, &QAction::triggered, tvWelder, &QTableView::selectAll);
    connect(ActionUnselectPrintAllZk, &QAction::triggered, tvWelder, &QTableView::clearSelection);
    auto *prospel = new TProspelDelegate(tvWelder);
    // The columns belong to the select and can change whenever the dataset is reopened, so
    // visibility and delegates are assigned again after each reset instead of once.
    connect(DataSourceZkousky, &QAbstractItemModel::modelReset, this, [this, prospel] {
        for (int column = 0; column < DataSourceZkousky->columnCount(); ++column) {
            // While the dataset is closed the name is empty, and the column is hidden.
            const QString name = pFIBDataSetZkousky->Active() ? pFIBDataSetZkousky->Field(column).Name : QString();
            // The grid shows the columns the window names (by a caption).
            tvWelder->setColumnHidden(column, name.isEmpty() || !DataSourceZkousky->HasCaption(name));
            // A null delegate matters as well: it takes the result delegate off a column number
            // that held C_PROSPEL in an earlier layout.
            tvWelder->setItemDelegateForColumn(column, name == QLatin1String("C_PROSPEL") ? prospel : nullptr);
        }
    });
    rightLayout->addWidget(tvWelder, 1);

    gbWelder = new QGroupBox(QStringLiteral("Svářeč"), right);
    gbWelder->setObjectName(QStringLiteral("gbWelder"));
    gbWelder->setAcceptDrops(true);
    gbWelder->installEventFilter(this);
    auto *welderLayout = new QGridLayout(gbWelder);
    cxmeRC = static_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeFindRCIDSvarece, gbWelder));
    cxmeRC->setObjectName(QStringLiteral("cxmeRC"));
    // The supplement starts as "1", the same digit that RCSupplementFromText falls back to. The
    // mask and the length limit admit one digit only.
    cxmeRC1 = new QLineEdit(QStringLiteral("1"), gbWelder);
    cxmeRC1->setObjectName(QStringLiteral("cxmeRC1"));
    TMEditRepository::ApplyMask(*cxmeRC1, QStringLiteral("\\d"), false);
    cxmeRC1->setMaxLength(1);
    cxmeRC1->setMaximumWidth(40);
    auto dataEdit = [this](const QString &AName) {
        auto *edit = new QLineEdit(gbWelder);
        edit->setObjectName(AName);
        edit->setReadOnly(true);
        edit->setEnabled(false);
        // A Tag other than 0 keeps the control out of the loop in SetCanInsertZkouska. Without it,
        // these display fields would be enabled together with the box.
        edit->setProperty("Tag", 10);
        return edit;
    };
    cxDBbeIDSvarece = dataEdit(QStringLiteral("cxDBbeIDSvarece"));
    cxDBbeIDSvarece->setEnabled(true);
    // The identification field goes the other way: Tag 0 lets it follow the box. It remains
    // read-only for typing, and UpdateActions reads its text to learn whether a welder is chosen.
    cxDBbeIDSvarece->setProperty("Tag", 0);
    cxDBteC_Jmeno = dataEdit(QStringLiteral("cxDBteC_Jmeno"));
    cxDBteZamestnavatel = dataEdit(QStringLiteral("cxDBteZamestnavatel"));
    cxDBteC_Prukaz = dataEdit(QStringLiteral("cxDBteC_Prukaz"));
    btnFindWelder = new QPushButton(QStringLiteral("…"), gbWelder);
    btnFindWelder->setToolTip(QStringLiteral("Vyhledat svářeče"));
    connect(btnFindWelder, &QPushButton::clicked, this, [this] { MDBGuarded([this] { FindWelderButton(); }); });
    btnNewWelder = new QPushButton(ActionInsertNewWelder->text(), gbWelder);
    connect(btnNewWelder, &QPushButton::clicked, ActionInsertNewWelder, &QAction::trigger);
    btnEditWelder = new QPushButton(ActionEditWelder->text(), gbWelder);
    // Excluded from the common switching because UpdateActions sets it from ActionEditWelder,
    // which also asks for a chosen welder.
    btnEditWelder->setProperty("Tag", 10);
    connect(btnEditWelder, &QPushButton::clicked, ActionEditWelder, &QAction::trigger);
    welderLayout->addWidget(new QLabel(QStringLiteral("Rodné číslo:"), gbWelder), 0, 0);
    welderLayout->addWidget(cxmeRC, 0, 1);
    welderLayout->addWidget(cxmeRC1, 0, 2);
    welderLayout->addWidget(new QLabel(QStringLiteral("ID svářeče:"), gbWelder), 1, 0);
    welderLayout->addWidget(cxDBbeIDSvarece, 1, 1);
    welderLayout->addWidget(btnFindWelder, 1, 2);
    welderLayout->addWidget(new QLabel(QStringLiteral("Jméno:"), gbWelder), 2, 0);
    welderLayout->addWidget(cxDBteC_Jmeno, 2, 1, 1, 2);
    welderLayout->addWidget(new QLabel(QStringLiteral("Zaměstnavatel:"), gbWelder), 3, 0);
    welderLayout->addWidget(cxDBteZamestnavatel, 3, 1, 1, 2);
    welderLayout->addWidget(new QLabel(QStringLiteral("Průkaz:"), gbWelder), 4, 0);
    welderLayout->addWidget(cxDBteC_Prukaz, 4, 1, 1, 2);
    auto *welderButtons = new QHBoxLayout;
    welderButtons->addWidget(btnNewWelder);
    welderButtons->addWidget(btnEditWelder);
    welderLayout->addLayout(welderButtons, 5, 0, 1, 3);
    // Every child takes part in drops and in this window's event filter, labels included, so the
    // whole area of the box responds and not only its frame. A control added to the box after this
    // loop would be left out.
    for (QWidget *w : gbWelder->findChildren<QWidget *>()) {
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
    rightLayout->addWidget(gbWelder);

    gbZkouska = new QGroupBox(QStringLiteral("Údaje o zkoušce"), right);
    gbZkouska->setObjectName(QStringLiteral("gbZkouska"));
    auto *examLayout = new QVBoxLayout(gbZkouska);
    auto *examButtons = new QHBoxLayout;
    btnSave = new QPushButton(ActionSaveZkouska->text(), gbZkouska);
    connect(btnSave, &QPushButton::clicked, ActionSaveZkouska, &QAction::trigger);
    btnNewProtocol = new QPushButton(ActionNewProtocol->text(), gbZkouska);
    btnNewProtocol->setProperty("Tag", 10);
    connect(btnNewProtocol, &QPushButton::clicked, ActionNewProtocol, &QAction::trigger);
    examButtons->addStretch(1);
    examButtons->addWidget(btnNewProtocol);
    examButtons->addWidget(btnSave);
    examLayout->addLayout(examButtons);
    rightLayout->addWidget(gbZkouska);

    auto *splitter = new QSplitter(tsZkousky);
    splitter->addWidget(left);
    splitter->addWidget(right);
    auto *pageLayout = new QVBoxLayout(tsZkousky);
    pageLayout->addWidget(splitter);

    // The search page.
    auto *findLayout = new QVBoxLayout(tsFind);
    auto *findRow = new QHBoxLayout;
    cxmeFindRC = static_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeFindRC, tsFind));
    cxmeFindRC->setObjectName(QStringLiteral("cxmeFindRC"));
    cxteFindPrijmeni = new QLineEdit(tsFind);
    cxteFindPrijmeni->setObjectName(QStringLiteral("cxteFindPrijmeni"));
    // textEdited comes only from typing, so the setText inside does not call the handler again.
    // setText moves the cursor to the end; putting the saved position back lets the user correct
    // letters in the middle of the name.
    connect(cxteFindPrijmeni, &QLineEdit::textEdited, this, [this](const QString &AText) {
        const int pos = cxteFindPrijmeni->cursorPosition();
        cxteFindPrijmeni->setText(AText.toUpper());
        cxteFindPrijmeni->setCursorPosition(pos);
    });
    auto *btnRC = new QPushButton(ActionFindRC->text(), tsFind);
    connect(btnRC, &QPushButton::clicked, ActionFindRC, &QAction::trigger);
    auto *btnPrijmeni = new QPushButton(ActionFindPrijmeni->text(), tsFind);
    connect(btnPrijmeni, &QPushButton::clicked, ActionFindPrijmeni, &QAction::trigger);
    // textChanged also covers text set by code, so the two search actions follow the content
    // however it got there.
    for (QLineEdit *e : {cxmeFindRC, cxteFindPrijmeni})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
    findRow->addWidget(cxmeFindRC);
    findRow->addWidget(btnRC);
    findRow->addWidget(cxteFindPrijmeni);
    findRow->addWidget(btnPrijmeni);
    findLayout->addLayout(findRow);
    tvFindZkouska = new QTableView(tsFind);
    tvFindZkouska->setObjectName(QStringLiteral("tvFindZkouska"));
    DataSourceFindZkouska = new db::DataSetModel(pFIBDataSetFindZkouska, this);
    for (const auto &[field, caption] : std::initializer_list<std::pair<const char *, const char *>>{
             {"C_PROTOKOL", "Protokol"}, {"DATUMZKOUSKY", "Datum"}, {"C_JMENO", "Jméno"},
             {"C_DATUMNARMNAR", "Datum a místo narození"}, {"ZKOUSKA", "Zkouška"}, {"C_PROSPEL", "Prospěl"}})
        DataSourceFindZkouska->SetCaption(QString::fromLatin1(field), QString::fromUtf8(caption));
    tvFindZkouska->setModel(DataSourceFindZkouska);
    tvFindZkouska->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *pass = new TMGridStyleDelegate(TMGridStyleRule::Pass, tvFindZkouska);
    connect(DataSourceFindZkouska, &QAbstractItemModel::modelReset, this, [this, pass] {
        for (int column = 0; column < DataSourceFindZkouska->columnCount(); ++column) {
            const bool result = pFIBDataSetFindZkouska->Active()
                                && pFIBDataSetFindZkouska->Field(column).Name == QLatin1String("C_PROSPEL");
            // Only the result column gets the pass colouring. The others are reset to the default
            // delegate, since an earlier select may have had the result at that position.
            tvFindZkouska->setItemDelegateForColumn(column, result ? pass : nullptr);
        }
    });
    findLayout->addWidget(tvFindZkouska, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
}

// ------------------------------------------------------------- initialising

void TFormZkouska::InitForm()
{
    LoadCustomers();
    SetWelderCondition(TWelderCondition::wcRC);
    TDM1 *dm = DM1();
    // The length limit comes from the database column, so a search text cannot be longer than a
    // stored surname. With no data module the size is 0 and the field keeps its own limit.
    const int size = dm ? dm->GetFieldSize(QStringLiteral("OSOBNI"), QStringLiteral("PRIJMENI")) : 0;
    if (size > 0)
        cxteFindPrijmeni->setMaxLength(size);
}

void TFormZkouska::LoadCustomers()
{
    LoadCustomerList();
}

void TFormZkouska::LoadCustomerList()
{
    // Two or more fields mean that the list was loaded before. The early return keeps repeated
    // calls, such as the one in each LoadProtocols, from doubling the rows, resetting the user's
    // choice or connecting the change signal a second time.
    if (dxmdOdber->FieldCount() >= 2)
        return;
    TDMPresets *presets = DMPresets();
    TMPresetList *source = presets ? presets->List(QStringLiteral("dxmdOdber")) : nullptr;
    try {
        if (!source)
            throw Exception(QStringLiteral("Seznam odběratelů není k dispozici"));
        // The window's own copy: only the customer kinds it serves.
        dxmdOdber->SetFields(source->Fields());
        const int type = source->FieldIndex(QStringLiteral("TYPODBER"));
        for (int row = 0; row < source->RowCount(); ++row) {
            const QString kind = source->Value(row, type).toString().trimmed();
            // A row is taken over only when its kind is "T" or "S" and the matching permission of
            // the window is set; rows of other kinds are dropped.
            if ((kind == QLatin1String("T") && FAllowTechnologist) || (kind == QLatin1String("S") && FAllowSchool)) {
                QVariantList values;
                for (int field = 0; field < source->FieldCount(); ++field)
                    values << source->Value(row, field);
                dxmdOdber->AppendRow(values);
            }
        }
        cbxOdber->SetListSource(dxmdOdber);
        TDM1 *dm = DM1();
        // The stored choice of this user has priority. When it gives no key, the first customer is
        // taken, and only an empty list leads to the error.
        LoadCustomerSelection(cbxOdber, dm ? dm->GetUserName() : QString());
        if (cbxOdber->KeyValue().isNull() && cbxOdber->count() > 0)
            cbxOdber->setCurrentIndex(0);
        if (cbxOdber->KeyValue().isNull())
            throw Exception(QStringLiteral("Není vybrán odběratel"));
        // Connected after the initial selection, so filling the list does not start a reload; only
        // later changes reach cbxOdberChange.
        connect(cbxOdber, &TMLookupComboBox::KeyValueChanged, this, [this] { MDBGuarded([this] { cbxOdberChange(); }); });
    } catch (const Exception &) {
        // The window's opener destroys it when its initialisation fails.
        close();
        throw Exception(
            QStringLiteral("Pro zadávání zkoušek svářečů je třeba nejprve zadat školu nebo technika v nastavení aplikace"));
    }
}

// Does nothing when the list was never loaded, because then there is no choice worth storing and
// the previous one should stay.
void TFormZkouska::SaveCustomer()
{
    if (!cbxOdber || dxmdOdber->FieldCount() < 2)
        return;
    TDM1 *dm = DM1();
    SaveCustomerSelection(cbxOdber, dm ? dm->GetUserName() : QString());
}

// Gives an empty customer when nothing is selected, so callers must be ready for one. A key of
// "S", 12, 3, 45 becomes kind S, ZO 12, Divize 3 and EvCislo 45. Positions missing from the list
// give 0 or an empty kind.
TCustomer TFormZkouska::GetSelectedCustomer() const
{
    const QVariant value = cbxOdber->KeyValue();
    if (value.isNull() || !value.isValid())
        return TCustomer();
    if (value.typeId() != QMetaType::QVariantList)
        throw Exception(QStringLiteral("Hodnota není pole"));
    const QVariantList key = value.toList();
    return TCustomer::Create(key.value(0).toString().trimmed().left(1), key.value(1).toInt(), key.value(2).toInt(),
                             key.value(3).toInt());
}

// PINs are kept per customer for the life of the window. The kind is part of the key, so a school
// and a technologist with otherwise the same text do not share one. A customer without an entry
// gives an invalid variant.
QVariant TFormZkouska::GetCustomerPIN() const
{
    return FCustomerPINs.value(GetSelectedCustomer().ToString() + GetSelectedCustomer().CustType);
}

void TFormZkouska::SetCustomerPIN(const QVariant &AValue)
{
    FCustomerPINs.insert(GetSelectedCustomer().ToString() + GetSelectedCustomer().CustType, AValue);
}

void TFormZkouska::cbxOdberChange()
{
    // The label is cleared before the reload so that it does not describe a protocol of the
    // previous customer meanwhile.
    sbProtocol->clear();
    RefreshProtocols();
}

// ----------------------------------------------------------------- the tree

QStandardItem *TFormZkouska::AddYearNode(int AYear, db::DataSet *ADataset)
{
    // An existing year is reused, so the rows may come in any order and each year still appears
    // once. A new node reads its snapshot from the dataset's current row, which must therefore be
    // a row of that year.
    for (int row = 0; row < FTreeModel->rowCount(); ++row) {
        QStandardItem *node = FTreeModel->item(row);
        if (IsYearNode(node) && GetNodeProtocol(node)->GetYear() == AYear)
            return node;
    }
    auto protocol = std::make_unique<TProtocol>(ntYear, ADataset);
    auto *node = new TProtocolItem(std::move(protocol));
    // The empty second item fills the date column, because each row of the tree has two columns.
    // The model takes ownership of both items.
    FTreeModel->appendRow({node, new QStandardItem});
    return node;
}

// Adds one protocol under its year. Init must run before the item is built, since the item takes
// its caption from the snapshot, and the dataset must stand on the protocol's row at that time. A
// missing class is an error, because no plain TProtocol is used in its place.
QStandardItem *TFormZkouska::AddProtocolNode(QStandardItem *AYearNode, const TProtocolClass &AProtClass,
                                             db::DataSet *ADataset)
{
    if (!AProtClass)
        throw Exception(QStringLiteral("Nebyla zadána žádná třída pro vytvoření protokolu"));
    std::unique_ptr<TProtocol> protocol = AProtClass();
    protocol->Init(ntProtocol, ADataset);
    const QString date = protocol->GetDate().isValid() ? QLocale().toString(protocol->GetDate().date(), QLocale::ShortFormat)
                                                       : QString();
    auto *node = new TProtocolItem(std::move(protocol));
    auto *dateItem = new QStandardItem(date);
    dateItem->setEditable(false);
    AYearNode->appendRow({node, dateItem});
    return node;
}

// For a protocol that was just saved: the dataset still stands on it, and the refresh fetches the
// values as the database now holds them, including the year that decides the parent node. The tree
// is not sorted here; NewProtocolAction does that.
QStandardItem *TFormZkouska::AddSavedProtocolNode(const TProtocolClass &AProtClass)
{
    pFIBDataSetProtokoly->Refresh();
    QStandardItem *year = AddYearNode(pFIBDataSetProtokoly->Value(QStringLiteral("C_ROK")).toInt(), pFIBDataSetProtokoly);
    return AddProtocolNode(year, AProtClass, pFIBDataSetProtokoly);
}

// Deletes the current protocol row and commits at once. On failure the rollback withdraws the
// uncommitted work in the transaction and the exception goes on to the caller. Both use the
// retaining form, so the transaction stays open for the datasets.
bool TFormZkouska::DeleteProtocolRow()
{
    try {
        pFIBDataSetProtokoly->Delete();
        pFIBTransactionProtokoly->CommitRetaining();
        return true;
    } catch (...) {
        if (pFIBTransactionProtokoly->Active())
            pFIBTransactionProtokoly->RollbackRetaining();
        throw;
    }
}

// The cast gives null for a null node and for the plain items of the date column, so the node
// tests and getters built on it accept either without a check of their own.
TProtocol *TFormZkouska::GetNodeProtocol(const QStandardItem *ANode)
{
    const auto *item = dynamic_cast<const TProtocolItem *>(ANode);
    return item ? item->Protocol() : nullptr;
}

bool TFormZkouska::IsProtocolNode(const QStandardItem *ANode)
{
    const TProtocol *p = GetNodeProtocol(ANode);
    return p && p->GetNodeType() == ntProtocol;
}

bool TFormZkouska::IsYearNode(const QStandardItem *ANode)
{
    const TProtocol *p = GetNodeProtocol(ANode);
    return p && p->GetNodeType() == ntYear;
}

QStandardItem *TFormZkouska::GetSelectedNode() const
{
    // selectedRows lists only rows selected over all their columns, which the SelectRows behaviour
    // of the tree provides.
    const QModelIndexList rows = cxtvProtocols->selectionModel()->selectedRows(0);
    return rows.isEmpty() ? nullptr : FTreeModel->itemFromIndex(rows.first());
}

QStandardItem *TFormZkouska::GetSelectedProtocolNode() const
{
    QStandardItem *node = GetSelectedNode();
    return IsProtocolNode(node) ? node : nullptr;
}

TProtocol *TFormZkouska::GetSelectedProtocol() const
{
    return GetNodeProtocol(GetSelectedProtocolNode());
}

namespace {

// Every node of the tree in tree order (a year, then its protocols).
QList<QStandardItem *> TreeOrder(QStandardItemModel &AModel)
{
    // Reads exactly two levels, which is the depth that AddYearNode and AddProtocolNode build.
    QList<QStandardItem *> nodes;
    for (int row = 0; row < AModel.rowCount(); ++row) {
        QStandardItem *year = AModel.item(row);
        nodes << year;
        for (int child = 0; child < year->rowCount(); ++child)
            nodes << year->child(child);
    }
    return nodes;
}

} // namespace

// Walks backwards through the tree order, so years without protocols at the end are skipped. In a
// sorted tree the result is the highest number of the latest year that has a protocol.
QStandardItem *TFormZkouska::LastProtocolNode() const
{
    const QList<QStandardItem *> nodes = TreeOrder(*FTreeModel);
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        if (IsProtocolNode(*it))
            return *it;
    }
    return nullptr;
}

// Sorting goes through TProtocolItem's comparison at both levels. Nodes are appended in load
// order, so code that depends on "last" must sort first.
void TFormZkouska::SortTree()
{
    FTreeModel->sort(0);
}

bool TFormZkouska::IsNodeHidden(const QStandardItem *ANode) const
{
    const QModelIndex index = ANode->index();
    return cxtvProtocols->isRowHidden(index.row(), index.parent());
}

// Hides older protocols while the filter is on and shows everything while it is off. It sorts
// first, because "older" is decided purely by position in the tree. The guard turns painting on
// again on each way out.
void TFormZkouska::ApplyFilter()
{
    const int limit = ActionFilterProtocols->isChecked() ? 5 : 0;
    ActionFilterProtocols->setText(ActionFilterProtocols->isChecked() ? QStringLiteral("Vypnout filtr protokolů")
                                                                      : QStringLiteral("Zapnout filtr protokolů"));
    cxtvProtocols->setUpdatesEnabled(false);
    const auto restore = qScopeGuard([this] { cxtvProtocols->setUpdatesEnabled(true); });
    SortTree();
    const QList<QStandardItem *> nodes = TreeOrder(*FTreeModel);
    auto setHidden = [this](QStandardItem *ANode, bool AHidden) {
        const QModelIndex index = ANode->index();
        cxtvProtocols->setRowHidden(index.row(), index.parent(), AHidden);
    };
    // Everything is made visible first, so rows hidden by an earlier run do not stay hidden and do
    // not mislead the test for visible children.
    for (QStandardItem *node : nodes)
        setHidden(node, false);
    if (limit > 0) {
        QStandardItem *last = LastProtocolNode();
        int counter = 0;
        bool started = false;
        // Going backwards visits the protocols of a year before the year itself, so their
        // visibility is settled when the year is judged. Years that follow the last protocol are
        // skipped and stay visible.
        for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
            QStandardItem *node = *it;
            started = started || node == last;
            if (!started)
                continue;
            // The test comes before the count: protocols met while the counter is 0 to 5 stay, and
            // the sixth raises it to 6. From the next node on, rows can be hidden.
            if (counter <= limit) {
                if (IsProtocolNode(node))
                    ++counter;
                continue;
            }
            // A protocol has no children, so it is always hidden at this point. A year is hidden
            // only when none of its protocols is still visible; the year that holds the sixth kept
            // protocol therefore remains.
            bool visibleChild = false;
            for (int child = 0; child < node->rowCount(); ++child)
                visibleChild = visibleChild || !IsNodeHidden(node->child(child));
            if (!visibleChild)
                setHidden(node, true);
        }
    }
    // Selecting the same node again brings the dataset, the exams and the scroll position back in
    // line. Without a selection this only refreshes the status.
    SelectNode(GetSelectedNode());
}

// Makes a node current and its data loaded. The year is expanded first so that the row can be
// scrolled to. A null node is allowed and only refreshes the form.
void TFormZkouska::SelectNode(QStandardItem *ANode)
{
    if (ANode) {
        if (ANode->parent())
            cxtvProtocols->expand(ANode->parent()->index());
        const QModelIndex index = ANode->index();
        // Selecting an already selected row emits no signal, so the resync is called directly in
        // that case. In the other case the selection handler makes the call; doing both would load
        // the exams twice.
        if (cxtvProtocols->selectionModel()->isRowSelected(index.row(), index.parent()))
            ResyncProtocol();
        else
            cxtvProtocols->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect
                                                               | QItemSelectionModel::Rows);
        cxtvProtocols->setCurrentIndex(index);
        cxtvProtocols->scrollTo(index);
    }
    RefreshForm();
}

// Only suspends painting of the exam grid; it does not grey it out. The switch is not counted, so
// an inner call with true ends the suspension for an outer caller too.
void TFormZkouska::ExamControlsEnabled(bool AEnabled)
{
    tvWelder->setUpdatesEnabled(AEnabled);
}

// Brings datasets and selection together: it locates the selected protocol's row, opens its exams
// and takes a new snapshot from that row. When no protocol can be located, for instance with
// nothing selected, the exams are closed so the grid does not keep rows of another protocol.
void TFormZkouska::ResyncProtocol()
{
    ExamControlsEnabled(false);
    const auto enable = qScopeGuard([this] { ExamControlsEnabled(true); });
    if (pFIBDataSetProtokoly->Active() && !pFIBDataSetProtokoly->IsEmpty())
        pFIBDataSetProtokoly->First();
    QStandardItem *node = GetSelectedNode();
    if (IsYearNode(node))
        cxtvProtocols->expand(node->index());
    if (LocateProtocol(node)) {
        OpenDetail(*pFIBDataSetProtokoly, *pFIBDataSetZkousky);
        // The row has just been located, so the snapshot is taken without asking the database
        // again. Callers that need the latest state use Refresh(true).
        GetNodeProtocol(node)->Refresh(false);
        // Every exam of a newly chosen protocol is marked for printing.
        tvWelder->selectAll();
    } else {
        pFIBDataSetZkousky->Close();
    }
    RefreshForm();
}

void TFormZkouska::LoadProtocols()
{
    // Loads just the customer list. The tree is filled by FillProtocolTree, which needs to be told
    // the protocol class.
    LoadCustomers();
}

// Reloads all protocols of the selected customer in a new transaction and rebuilds the tree with
// objects of the given class. The nodes come in the order of the select; sorting and selecting are
// left to the caller, as in RefreshProtocols.
void TFormZkouska::FillProtocolTree(const TProtocolClass &AProtClass)
{
    TMWaitCursor hourglass;
    ShowFormProgress(true, false, true);
    const auto restore = qScopeGuard([this] {
        cxtvProtocols->setUpdatesEnabled(true);
        ShowFormProgress(true, false, false);
    });
    // The old transaction is committed and a new one started, so the reload also sees what other
    // users have committed in the meantime. Work still pending in the old one is made permanent
    // here.
    if (pFIBTransactionProtokoly->Active())
        pFIBTransactionProtokoly->Commit();
    pFIBTransactionProtokoly->Start();
    cxtvProtocols->setUpdatesEnabled(false);
    pFIBDataSetZkousky->Close();
    pFIBDataSetProtokoly->Close();
    // The selection is dropped while the old items still exist, because the selection handler runs
    // at this point and works with the selected node.
    cxtvProtocols->selectionModel()->clearSelection();
    FTreeModel->removeRows(0, FTreeModel->rowCount()); // the items free their objects
    const TCustomer customer = GetSelectedCustomer();
    const QStringList params = db::ParseNamedParams(pFIBDataSetProtokoly->SelectSQL()).Names;
    // Not every select filters by customer kind, so this parameter is set only when the select
    // names it. The other three are set without asking, so the select must have them.
    if (params.contains(QStringLiteral("P_TYPODBER"), Qt::CaseInsensitive))
        pFIBDataSetProtokoly->SetParam(QStringLiteral("P_TYPODBER"), QString(customer.CustType));
    pFIBDataSetProtokoly->SetParam(QStringLiteral("P_ZO"), customer.ZO);
    pFIBDataSetProtokoly->SetParam(QStringLiteral("P_DIVIZE"), customer.Divize);
    pFIBDataSetProtokoly->SetParam(QStringLiteral("P_EVCISLO"), customer.EvCislo);
    pFIBDataSetProtokoly->Open();
    const int count = pFIBDataSetProtokoly->RecordCount();
    for (int row = 0; row < count; ++row) {
        pFIBDataSetProtokoly->SetRecNo(row);
        // Integer arithmetic: row 50 of 200 shows 25 and row 199 shows 99. With no rows the loop
        // does not run, so there is no division by zero.
        if (row > 0)
            SetProgressPosition(row * 100 / count, QStringLiteral("načítám data"));
        // Both nodes copy what they need from the row the dataset stands on now, which is why the
        // loop moves the dataset and does not read values by index.
        QStandardItem *year =
            AddYearNode(pFIBDataSetProtokoly->Value(QStringLiteral("C_ROK")).toInt(), pFIBDataSetProtokoly);
        AddProtocolNode(year, AProtClass, pFIBDataSetProtokoly);
    }
    RefreshForm();
}

// Reloads the tree and returns to the protocol chosen before, as far as it can still be
// recognised. The exams are closed first, and the customer box is disabled so the user cannot
// choose another customer while the reload runs.
void TFormZkouska::RefreshProtocols()
{
    pFIBDataSetZkousky->Close();
    ExamControlsEnabled(false);
    cbxOdber->setEnabled(false);
    cxtvProtocols->setUpdatesEnabled(false);
    TMWaitCursor hourglass;
    const auto restore = qScopeGuard([this] {
        cbxOdber->setEnabled(true);
        cxtvProtocols->setUpdatesEnabled(true);
        ExamControlsEnabled(true);
    });
    std::unique_ptr<TProtocol> snapshot;
    // A copy is needed because the reload destroys the items together with their protocols; a
    // pointer to the selected one would be left dangling.
    if (TProtocol *selected = GetSelectedProtocol())
        snapshot = selected->Clone();
    cxtvProtocols->selectionModel()->clearSelection();
    LoadProtocols();
    if (snapshot) {
        for (QStandardItem *node : TreeOrder(*FTreeModel)) {
            TProtocol *protocol = GetNodeProtocol(node);
            // The first node equal in all compared values is selected. If a value changed, for
            // example the exam count, no node matches and the last protocol is chosen below.
            if (protocol && snapshot->CompareData(*protocol)) {
                SelectNode(node);
                break;
            }
        }
        snapshot.reset();
    }
    // Filtering also sorts the tree, so LastProtocolNode can be relied on from here.
    ApplyFilter();
    if (QStandardItem *node = GetSelectedNode())
        cxtvProtocols->scrollTo(node->index());
    else
        SelectNode(LastProtocolNode());
    cxtvProtocols->setFocus();
}

// --------------------------------------------------------- protocol actions

void TFormZkouska::NewProtocolAction()
{
    // The dataset has to be open before a row can be inserted. NewProtocol then works on that new
    // row and answers its tree node, or null when there is no node to show.
    if (!pFIBDataSetProtokoly->Active())
        pFIBDataSetProtokoly->Open();
    pFIBDataSetProtokoly->Insert();
    QStandardItem *node = NewProtocol();
    if (node) {
        // The new node was appended at the end of its year, so the tree is sorted before the node
        // is selected and scrolled to.
        SortTree();
        SelectNode(node);
        LocateProtocol(node);
    }
}

void TFormZkouska::EditProtocolAction()
{
    // The resync puts the dataset on the selected protocol and renews the snapshot, so the
    // permission check and the edit below concern the same row.
    ResyncProtocol();
    if (!GetSelectedProtocol() || !GetSelectedProtocol()->GetCanEdit())
        return;
    pFIBDataSetProtokoly->Edit();
    if (EditProtocol())
        RefreshProtocols();
}

// Deletes the selected protocol after a row of checks. The cheap one on the snapshot comes first;
// then the row is located and read again, and the exam count and the permission are judged on
// current data. The question comes last, so the user is not asked about something that would be
// refused.
void TFormZkouska::DeleteProtocolAction()
{
    QStandardItem *node = GetSelectedProtocolNode();
    TProtocol *protocol = GetNodeProtocol(node);
    if (!protocol)
        return;
    if (protocol->GetClosed())
        throw Exception(QStringLiteral("Nelze odstranit již uzavřený protokol"));
    ResyncProtocol();
    if (!LocateProtocol(node))
        throw Exception(QStringLiteral("Protokol neexistuje"));
    protocol->Refresh(true);
    if (protocol->GetRecordCount() > 0)
        throw Exception(MEFormat(QStringLiteral("Protokol %1 nelze odstranit, protože je na něj vázáno %2 zkoušek. Před "
                                                "odstraněním protokolu je nutno odstranit všechny zkoušky"),
                                 protocol->GetCaption(), protocol->GetRecordCount()));
    // The row may have been closed meanwhile by someone else.
    if (!protocol->GetCanDelete())
        throw Exception(QStringLiteral("Nelze odstranit již uzavřený protokol"));
    if (!AskYesNo(QStringLiteral("Opravdu chcete odstranit protokol ?"), MEMsgFlags::mbDefButton2))
        return;
    if (DeleteProtocol()) {
        // The year is fetched first, because removeRow destroys the node and its protocol object;
        // neither may be used afterwards. The selection is cleared while the node still exists.
        // The year node stays, even without protocols.
        QStandardItem *parent = node->parent();
        pFIBDataSetZkousky->Close();
        cxtvProtocols->selectionModel()->clearSelection();
        parent->removeRow(node->row());
        RefreshForm();
    }
}

// Reads the input parameters of the closing procedure from the Firebird catalogue. An empty list
// comes back when the procedure does not exist, which CloseProtocolAction reports as an error.
QStringList TFormZkouska::CloseProcedureParams() const
{
    TDM1 *dm = DM1();
    QStringList names;
    // Parameter type 0 selects inputs, leaving out returned values. The order by number matters
    // because the call passes values by position. Names are trimmed because the catalogue pads
    // them with blanks, and the procedure name is upper-cased to match how Firebird stores
    // unquoted names.
    db::Statement query(dm->Database(), pFIBTransactionProtokoly.get(),
                        QStringLiteral("select trim(RDB$PARAMETER_NAME) from RDB$PROCEDURE_PARAMETERS "
                                       "where RDB$PROCEDURE_NAME = :P_NAME and RDB$PARAMETER_TYPE = 0 "
                                       "order by RDB$PARAMETER_NUMBER"));
    query.SetParam(QStringLiteral("P_NAME"), UzavriProtokolProcedure.toUpper());
    query.Execute();
    while (query.Fetch())
        names << query.Value(0).toString();
    query.Close();
    return names;
}

void TFormZkouska::SetCloseProtocolParams(const TProtocol &AProtocol)
{
    const TCustomer customer = AProtocol.GetCustomer();
    UzavriProtokolParams.clear();
    // Some closing procedures take the customer kind and others do not, so the catalogue decides.
    // The remaining values can be supplied regardless, since CloseProtocolAction binds only the
    // names the procedure has.
    if (CloseProcedureParams().contains(QStringLiteral("P_TYPODBER")))
        UzavriProtokolParams.insert(QStringLiteral("P_TYPODBER"), QString(customer.CustType));
    UzavriProtokolParams.insert(QStringLiteral("P_ZO"), customer.ZO);
    UzavriProtokolParams.insert(QStringLiteral("P_DIVIZE"), customer.Divize);
    UzavriProtokolParams.insert(QStringLiteral("P_EVCISLO"), customer.EvCislo);
    UzavriProtokolParams.insert(QStringLiteral("P_PROTOKOL"), AProtocol.GetProtocolNumber());
}

// Closes the selected protocol through a stored procedure after a confirmation. The procedure runs
// in the protocols' transaction and is committed at once; then the row is read again, so the
// snapshot shows the closed state the database really holds.
void TFormZkouska::CloseProtocolAction()
{
    QStandardItem *node = GetSelectedProtocolNode();
    TProtocol *protocol = GetNodeProtocol(node);
    if (!protocol)
        return;
    if (!AskYesNoFmt(QStringLiteral("Po uzavření nebude možno protokol upravit!\r\nOpravdu chcete uzavřít protokol %1?"),
                     MEMsgFlags::mbDefButton2, protocol->GetProtocolNumber()))
        return;
    SetCloseProtocolParams(*protocol);
    // The procedure's name comes from the window's code; its parameters
    // from the catalogue, the values as parameters.
    const QStringList params = CloseProcedureParams();
    if (params.isEmpty())
        throw Exception(MEFormat(QStringLiteral("Procedura %1 neexistuje"), UzavriProtokolProcedure));
    // Parameters P_ZO and P_DIVIZE become ":P_ZO, :P_DIVIZE" between the brackets of the call.
    // Only names go into the text; the values are bound separately. A name without an entry in
    // UzavriProtokolParams is bound as an empty variant.
    QStringList markers;
    for (const QString &name : params)
        markers << QLatin1Char(':') + name;
    db::Statement procedure(DM1()->Database(), pFIBTransactionProtokoly.get(),
                            QStringLiteral("execute procedure %1(%2)")
                                .arg(UzavriProtokolProcedure.toUpper(), markers.join(QStringLiteral(", "))));
    for (const QString &name : params)
        procedure.SetParam(name, UzavriProtokolParams.value(name));
    pFIBTransactionProtokoly->EnsureStarted();
    procedure.Execute();
    procedure.Close();
    pFIBTransactionProtokoly->CommitRetaining();
    LocateProtocol(node);
    protocol->Refresh(true);
    // The icon is computed from the snapshot when it is drawn, and changing the snapshot tells the
    // model nothing. Without this repaint the tree would keep the old icon until something else
    // redraws it.
    cxtvProtocols->viewport()->update();
    RefreshForm();
}

// Reopens a closed protocol by setting UZAVRENO to 0. UpdateActions offers the action for each
// closed protocol; whether unlocking is allowed is decided here, on freshly read data.
void TFormZkouska::UnlockProtocolAction()
{
    QStandardItem *node = GetSelectedProtocolNode();
    if (!node || !LocateProtocol(node))
        throw Exception(QStringLiteral("Protokol neexistuje"));
    TProtocol *protocol = GetNodeProtocol(node);
    try {
        // The snapshot may be old: another user may have sent the protocol
        // meanwhile, so the row is read again before the check.
        protocol->Refresh(true);
        if (!protocol->GetCanUnlock())
            throw Exception(MEFormat(QStringLiteral("Protokol %1 nelze odemknout, protože již byl odeslán na zkušební org."),
                                     protocol->GetProtocolNumber()));
        pFIBDataSetProtokoly->Edit();
        pFIBDataSetProtokoly->SetValue(QStringLiteral("UZAVRENO"), 0);
        pFIBDataSetProtokoly->Post();
        pFIBTransactionProtokoly->CommitRetaining();
        // A second refresh after the commit, so that GetClosed answers false before the tree and
        // the actions are updated.
        protocol->Refresh(true);
    } catch (...) {
        // Only a row still being edited is cancelled; the check can also throw before Edit was
        // called. The exception goes on to the caller in either case.
        if (pFIBDataSetProtokoly->State() == db::DataSetState::Edit)
            pFIBDataSetProtokoly->Cancel();
        throw;
    }
    cxtvProtocols->viewport()->update();
    RefreshForm();
}

void TFormZkouska::FilterProtocolsAction()
{
    // The action toggles its own check before this runs.
    ApplyFilter();
}

// ------------------------------------------------------------- exam actions

void TFormZkouska::SaveZkouskaAction()
{
    // RaiseControlDataError leaves by an exception tied to the number field, so nothing below runs
    // without a chosen welder.
    if (!pFIBDataSetOsobni->Active() || pFIBDataSetOsobni->IsEmpty())
        RaiseControlDataError(cxmeRC, QStringLiteral("Je nutno vybrat svářeče"));
    SaveZkouska();
    // Reopening reads the exams again with the one just saved, and the last row is made current.
    // The welder box is then emptied for the next person.
    if (pFIBDataSetProtokoly->Active() && !pFIBDataSetProtokoly->IsEmpty())
        OpenDetail(*pFIBDataSetProtokoly, *pFIBDataSetZkousky);
    if (pFIBDataSetZkousky->Active() && !pFIBDataSetZkousky->IsEmpty())
        pFIBDataSetZkousky->Last();
    ClearWelder();
    RefreshForm();
}

// Decides whether the exam in edit state may be kept: false without a protocol, an exception for a
// closed one, otherwise true. The caller posts or cancels according to the answer.
bool TFormZkouska::EditZkouska()
{
    TProtocol *protocol = GetSelectedProtocol();
    if (!protocol)
        return false;
    if (protocol->GetClosed())
        throw Exception(QStringLiteral("Nelze upravovat uzavřený protokool"));
    return true;
}

// Keeps the exam dataset from staying in edit state: true posts and commits, false cancels, and an
// exception cancels and is passed on.
void TFormZkouska::EditZkouskaAction()
{
    if (!pFIBDataSetZkousky->Active() || pFIBDataSetZkousky->IsEmpty())
        return;
    try {
        pFIBDataSetZkousky->Edit();
        if (EditZkouska()) {
            // EditZkouska may have posted the row already, so Post is called only while the row is
            // still being edited. The commit is needed in both cases.
            if (pFIBDataSetZkousky->State() == db::DataSetState::Edit)
                pFIBDataSetZkousky->Post();
            pFIBTransactionProtokoly->CommitRetaining();
        } else if (pFIBDataSetZkousky->State() == db::DataSetState::Edit) {
            pFIBDataSetZkousky->Cancel();
        }
    } catch (...) {
        // Cancel is called just for a row in insert or edit state; in browse or inactive state
        // there is nothing to cancel.
        if (pFIBDataSetZkousky->State() != db::DataSetState::Browse
            && pFIBDataSetZkousky->State() != db::DataSetState::Inactive)
            pFIBDataSetZkousky->Cancel();
        throw;
    }
}

void TFormZkouska::DeleteZkouskaAction()
{
    TProtocol *protocol = GetSelectedProtocol();
    if (!protocol || !pFIBDataSetZkousky->Active() || pFIBDataSetZkousky->IsEmpty())
        return;
    if (protocol->GetClosed())
        throw Exception(QStringLiteral("Nelze upravovat uzavřený protokool"));
    try {
        pFIBDataSetZkousky->Delete(); // asks first
    } catch (const EAbort &) {
        return; // declined: nothing more happens
    }
    pFIBTransactionProtokoly->CommitRetaining();
    RefreshForm();
}

// ------------------------------------------------------------------- search

void TFormZkouska::SetFindCondition(TFindCondition ACondition)
{
    // The original select is remembered on the first call, and each condition is wrapped around
    // that one. Wrapping the current select would nest the searches, so a search by number after
    // one by surname would still ask for P_PRIJMENI and narrow the old result.
    if (FFindSelectSQL.isEmpty())
        FFindSelectSQL = pFIBDataSetFindZkouska->SelectSQL();
    pFIBDataSetFindZkouska->Close();
    QString condition;
    switch (ACondition) {
    case TFindCondition::fcRC:
        // The second part uses LIKE because FindRC puts a wildcard into the code.
        condition = QStringLiteral("DATUMNAR = :P_DATUMNAR and DATUMNAR1 like :P_DATUMNAR1");
        break;
    case TFindCondition::fcPrijmeni:
        condition = QStringLiteral("PRIJMENI = :P_PRIJMENI");
        break;
    case TFindCondition::fcNone:
        break;
    }
    pFIBDataSetFindZkouska->SetSelectSQL(WithCondition(FFindSelectSQL, condition));
    FFindCondition = ACondition;
}

// Searches by birth number. The typed text is stripped of separators, given a supplement and coded
// into the two stored parts, which are then compared in the query. Text that cannot be coded
// raises an error tied to the search field, before the previous result is touched.
void TFormZkouska::FindRC()
{
    const QString text = TMERCRec::UnFormatRC(cxmeFindRC->text());
    TMEDatumNarRec coded;
    try {
        coded = TMEDatumNarRec::FromRC(TMERCRec::Create(text, RCSupplementFromText(text)));
    } catch (const Exception &e) {
        RaiseControlDataError(cxmeFindRC, e.Message());
    }
    QByteArray code = coded.DatumNar1;
    // Any supplement the welder was entered with.
    if (code.size() >= 2)
        code[1] = '_';
    SetFindCondition(TFindCondition::fcRC);
    pFIBDataSetFindZkouska->SetParam(QStringLiteral("P_DATUMNAR"), coded.DatumNar);
    pFIBDataSetFindZkouska->SetParam(QStringLiteral("P_DATUMNAR1"), QString::fromLatin1(code));
    TMWaitCursor hourglass;
    pFIBDataSetFindZkouska->Open();
    if (!pFIBDataSetFindZkouska->IsEmpty())
        tvFindZkouska->setFocus();
    RefreshForm();
}

// An exact comparison with the trimmed text, so part of a surname finds nothing. The field turns
// typed letters into capitals, and the query compares them as they are.
void TFormZkouska::FindPrijmeni()
{
    TMWaitCursor hourglass;
    SetFindCondition(TFindCondition::fcPrijmeni);
    pFIBDataSetFindZkouska->SetParam(QStringLiteral("P_PRIJMENI"), cxteFindPrijmeni->text().trimmed());
    pFIBDataSetFindZkouska->Open();
    if (!pFIBDataSetFindZkouska->IsEmpty())
        tvFindZkouska->setFocus();
    RefreshForm();
}

void TFormZkouska::DoEnterAsTab(QObject *ASender, QWidget *AControl, bool &AHandled)
{
    // The base class goes first and may claim the key. Otherwise Enter in a search field starts
    // that field's search instead of moving to the next control.
    TFormMDIChild::DoEnterAsTab(ASender, AControl, AHandled);
    if (AHandled)
        return;
    if (AControl == cxmeFindRC) {
        ActionFindRC->trigger();
        AHandled = true;
    } else if (AControl == cxteFindPrijmeni) {
        ActionFindPrijmeni->trigger();
        AHandled = true;
    }
}

// ------------------------------------------------------------ status, rules

void TFormZkouska::RefreshForm()
{
    // Brings status text and enabled states up to date for the page in front. The edit boxes are
    // switched only on the exam page; the search page leaves them as they were.
    QString text;
    if (PageControl1->currentWidget() == tsFind) {
        text = MEFormat(QStringLiteral("Nalezeno %1 zkoušek"),
                        pFIBDataSetFindZkouska->Active() ? pFIBDataSetFindZkouska->RecordCount() : 0);
    } else {
        TProtocol *protocol = GetSelectedProtocol();
        // Has to come before UpdateActions, which asks GetCanInsertZkouska and so reads the state
        // set here. Exams can be added only to a selected protocol that is not closed.
        SetCanInsertZkouska(protocol && !protocol->GetClosed());
        text = protocol ? MEFormat(QStringLiteral("protokol %1, %2 zkoušek"), protocol->GetCaption(),
                                   protocol->GetRecordCount())
                        : QStringLiteral("Není\u00AD vybrán žádný protokol");
    }
    setProperty("StatusText", text);
    if (TDM1 *dm = DM1(); dm && dm->MainWindow())
        dm->MainWindow()->SetSBText(TDM1::SBPanelMainInfo, text, -1);
    UpdateActions();
}

// The enabled flag of the exam box is the only store of this state. isEnabledTo stops at the
// window, so the answer stays the same while the window itself is disabled, where isEnabled()
// would say false.
bool TFormZkouska::GetCanInsertZkouska() const
{
    return gbZkouska->isEnabledTo(this);
}

void TFormZkouska::SetCanInsertZkouska(bool AValue)
{
    // Controls with their own state (Tag not 0) keep it.
    for (QGroupBox *box : {gbWelder, gbZkouska}) {
        box->setEnabled(AValue);
        for (QWidget *w : box->findChildren<QWidget *>()) {
            if (w->property("Tag").toInt() == 0)
                w->setEnabled(AValue);
        }
    }
}

bool TFormZkouska::HasSelectedExams() const
{
    return tvWelder->selectionModel() && !tvWelder->selectionModel()->selectedRows().isEmpty();
}

// Recomputes every action from the selected snapshot, the exam dataset and the grid selection. It
// changes no data and may be called at any time after the widgets exist. The protocol pointer can
// be null, so each use tests it first.
void TFormZkouska::UpdateActions()
{
    TProtocol *protocol = GetSelectedProtocol();
    const bool examsOpen = pFIBDataSetZkousky->Active();
    const bool examsRows = examsOpen && !pFIBDataSetZkousky->IsEmpty();
    const bool canInsert = GetCanInsertZkouska();
    ActionEditProtocol->setEnabled(protocol && protocol->GetCanEdit());
    ActionDeleteProtocol->setEnabled(protocol && protocol->GetCanDelete());
    ActionCloseProtocol->setEnabled(protocol && !protocol->GetClosed());
    ActionUnlockProtocol->setEnabled(protocol && protocol->GetClosed());
    ActionPreviewProtocol->setEnabled(protocol && protocol->GetCanPrint());
    ActionPreviewCertificate->setEnabled(HasSelectedExams());
    ActionPreviewCards->setEnabled(HasSelectedExams());
    ActionPrintClassBook->setEnabled(examsRows);
    ActionPreviewAccept->setEnabled(examsRows);
    ActionPreviewWeldersList->setEnabled(DataSourceZkousky->rowCount() > 0);
    ActionSaveZkouska->setEnabled(canInsert);
    ActionInsertNewWelder->setEnabled(canInsert);
    // Editing needs a welder in the box, recognised by a filled identification field. The button
    // copies the state by hand, because it is only wired to the action by its click.
    ActionEditWelder->setEnabled(canInsert && !cxDBbeIDSvarece->text().trimmed().isEmpty());
    btnEditWelder->setEnabled(ActionEditWelder->isEnabled());
    ActionEditZkouska->setEnabled(examsRows && !pFIBDataSetZkousky->ReadOnly());
    ActionDeleteZkouska->setEnabled(examsRows && !pFIBDataSetZkousky->ReadOnly());
    ActionOpenWelderEx->setEnabled(examsRows);
    ActionEditWelderEx->setEnabled(examsRows);
    ActionSelectPrintAllZk->setEnabled(examsRows);
    ActionUnselectPrintAllZk->setEnabled(HasSelectedExams());
    ActionRefreshExams->setEnabled(examsOpen);
    // The search is offered from nine characters up, counted without separators, so a partly typed
    // number cannot be sent to the coding in FindRC.
    ActionFindRC->setEnabled(TMERCRec::UnFormatRC(cxmeFindRC->text()).size() > 8);
    ActionFindPrijmeni->setEnabled(!cxteFindPrijmeni->text().trimmed().isEmpty());
}

// ----------------------------------------------------------------- printing

void TFormZkouska::DoPrint(const QVariant &AParams, bool APreview)
{
    // Does the printing for kinds 5 and 6; other kinds do nothing here. Kind 5 hands a dataset to
    // the consent report, kind 6 prints the exam grid itself.
    switch (AParams.toInt()) {
    case 5: {
        if (pFIBDataSetProtokoly->Active() && !pFIBDataSetProtokoly->IsEmpty())
            OpenDetail(*pFIBDataSetProtokoly, *pFIBDataSetAccept);
        // The consent dataset is needed only during the report. The guard closes it even when the
        // report throws.
        const auto close = qScopeGuard([this] { pFIBDataSetAccept->Close(); });
        ShowPersonalAgreementHook(*pFIBDataSetAccept, *pFIBDataSetProtokoly);
        break;
    }
    case 6: {
        TProtocol *protocol = GetSelectedProtocol();
        TDM1 *dm = DM1();
        // Without a main window the report runs without a progress display, and without a selected
        // protocol the date goes in as an empty value.
        PrintReportGrid(dm && dm->MainWindow() ? dm->MainWindow()->Progress() : nullptr,
                        QStringLiteral("EV$SEZNAM_UCASTNIKU_KURZU"), *tvWelder, APreview, nullptr, fcrAll,
                        MakeReportParams({QStringLiteral("Datum_zkousky")},
                                         {protocol ? QVariant(protocol->GetDate().date()) : QVariant()}));
        break;
    }
    default:
        break;
    }
}

// ------------------------------------------------------ national body, card

int TFormZkouska::UpdateWelderIDsFromANB()
{
    // Collects the welder of each exam row, asks for their identifications in one call and returns
    // how many were updated. The exams are read again only when at least one changed.
    TMEWeldersPersonData list(nullptr);
    for (int row = 0; row < pFIBDataSetZkousky->RecordCount(); ++row) {
        const QVariant id = pFIBDataSetZkousky->RowValue(row, pFIBDataSetZkousky->FieldIndex(cIDSVARECE));
        list.Add()->SetIDSvarece(id);
    }
    // Use and release of the module form a pair, and the guard keeps them paired on an exception.
    // When the module is not available the result is 0.
    UseDMANB(true);
    const auto release = qScopeGuard([this] { ReleaseDMANB(); });
    int errors = 0;
    const int updated = DMANB() ? DMANB()->GetWelderIDsFromANB(list, errors) : 0;
    if (updated > 0)
        pFIBDataSetZkousky->Refresh();
    return updated;
}

// The exam and the booked card belong to one commit, so neither is stored without the other. The
// exam dataset must work in the transaction passed in. On an exception nothing is committed, and
// UndoExamSave can clear the state.
void TFormZkouska::PostExamWithCard(db::DataSet &AExams, db::Transaction &ATransaction)
{
    AExams.Post();
    TPrukazRec card;
    BookWelderCard(ATransaction, card);
    ATransaction.CommitRetaining();
}

// Returns dataset and transaction to the last commit after a failed save. The pending row is
// cancelled first, then the transaction is rolled back but kept open. The dataset is reopened
// last, because it could still show rows the rollback has withdrawn.
void TFormZkouska::UndoExamSave(db::DataSet &AExams, db::Transaction &ATransaction)
{
    if (AExams.State() == db::DataSetState::Insert || AExams.State() == db::DataSetState::Edit)
        AExams.Cancel();
    if (ATransaction.Active())
        ATransaction.RollbackRetaining();
    if (AExams.Active()) {
        AExams.Close();
        AExams.Open();
    }
}

// Replaces the closing action by one that first lets the caller deal with the exam results. AClose
// gets the exam dataset and answers whether to go on; only then does CloseProtocolAction ask its
// question and close. The function is copied into the handler, so it must remain usable as long as
// the window lives.
void TFormZkouska::CloseThroughResults(const std::function<bool(db::DataSet &)> &AClose)
{
    // Drops every receiver of the signal. If the handler from BuildActions stayed connected, one
    // click would run the plain closing as well and skip the results.
    QObject::disconnect(ActionCloseProtocol, &QAction::triggered, nullptr, nullptr);
    connect(ActionCloseProtocol, &QAction::triggered, this, [this, AClose] {
        MDBGuarded([this, &AClose] {
            TProtocol *protocol = GetSelectedProtocol();
            if (protocol && !protocol->GetClosed()) {
                // Clicking the action does not guarantee open exams, so they are loaded for the
                // selected protocol before AClose receives them.
                if (!pFIBDataSetZkousky->Active())
                    ResyncProtocol();
                const bool close = AClose(*pFIBDataSetZkousky);
                // AClose may have changed the exams, so the form is refreshed even when closing is
                // declined.
                RefreshForm();
                if (close)
                    CloseProtocolAction();
            }
            UpdateActions();
        });
    });
}

// Books a new card only when the customer is of kind S and a welder is loaded; otherwise ACard
// comes back empty. The booking uses the caller's transaction, so a rollback there takes the card
// back together with the exam.
void TFormZkouska::BookWelderCard(db::Transaction &ATransaction, TPrukazRec &ACard)
{
    ACard.Clear();
    const TCustomer customer = GetSelectedCustomer();
    if (customer.CustType == QLatin1Char('S') && pFIBDataSetOsobni->Active() && !pFIBDataSetOsobni->IsEmpty())
        ACard = DM1()->BookNewCard(pFIBDataSetOsobni->Value(cIDSVARECE).toLongLong(), customer, &ATransaction);
}
