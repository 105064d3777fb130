/*
 * Adds to the exam window two tabs with the D705 and D705ZASKOLENI rows of the welder now loaded,
 * each row with a validity date computed on the fly. The current row of pFIBDataSetOsobni drives
 * everything: its IDSVARECE selects the rows, keys new ones and enables the add actions, and its
 * columns feed the validity. WelderLoaded reopens the two datasets whenever that row changes
 * hands, and the actions pass a row to an edit dialog or delete it. Reads and writes of both
 * datasets share pFIBTransactionOsobni. The visibility of a kind has to be settled before
 * InitForm, which gives SQL only to the visible ones.
 */
#include "protocols/UZkouska705.h"

#include "core/UMDataSetHelpers.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWeldersBaseExam.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Transaction.h"
#include "registers/UEditD705.h"
#include "registers/UEditD705Zaskoleni.h"
#include "registers/UWelderCardRules.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QTabWidget>
#include <QTableView>

namespace {

const QString cIDSVARECE = QStringLiteral("IDSVARECE");
// This name ties together the calculated field, the grid caption and the column that gets the
// validity delegate, so all three have to use it.
const QString cPLATNOST = QStringLiteral("PLATNOST");

} // namespace

// ===================================================================== model

void TProtocol705::Refresh(bool ARefreshDataset)
{
    // The inherited read comes first, so that the columns read below override its values. A column
    // the query lacks keeps what the base left there.
    TProtocol::Refresh(ARefreshDataset);
    QVariant value;
    if (ReadField(QStringLiteral("PROTOKOL"), value))
        FProtocolNumber = value.toInt();
    // GetYear takes the year from this date.
    if (ReadField(QStringLiteral("DATUMZKOUSKY"), value))
        FDate = ToDateTime(value);
    if (ReadField(QStringLiteral("POCETZKOUSEK"), value))
        FRecordCount = value.toInt();
    // Any non-zero number counts as closed, and a closed protocol can be neither edited nor
    // deleted under the base's rules.
    if (ReadField(QStringLiteral("UZAVRENO"), value))
        FClosed = value.toInt() != 0;
}

// ================================================================== validity

QVariant BaseExamValidity(const QString &AZkouska, const db::DataSet &AWelder)
{
    // Without a welder row there is nothing to judge by; the null answer later gets the DontKnow
    // style.
    if (!AWelder.Active() || AWelder.IsEmpty())
        return {};
    TMEWeldersBaseExam exam;
    // The same rule as the welder card's.
    return WelderCardRules::BaseExamValidity(exam, AZkouska, [&AWelder](const QString &AField) {
        // A column missing from the welder query is passed to the rule as null.
        return AWelder.FindField(AField) ? AWelder.Value(AField) : QVariant();
    });
}

TMGridStyle D705ValidityStyle(const QVariant &AValue, const QDateTime &ANow)
{
    // Null is caught here, so the date rule below receives only real values.
    if (AValue.isNull())
        return TMGridStyle::DontKnow;
    return cxGetStyleForPlatnost(AValue, ANow);
}

void TD705ValidityDelegate::initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const
{
    // The inherited call fills the option from the model, background included, so the validity
    // colour has to be set after it. With NoBrush the model's own background stays.
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    const QBrush brush = GridStyleBrush(D705ValidityStyle(AIndex.data(Qt::EditRole), Now()));
    if (brush.style() != Qt::NoBrush)
        AOption->backgroundBrush = brush;
}

// ==================================================================== window

TFormZkouska705::TFormZkouska705(QWidget *AParent) : TFormZkouska(AParent)
{
    auto *owner = this;
    // The base constructor must already have made the welder dataset and its transaction, since
    // both new datasets borrow from them.
    pFIBDataSetD705Zakladni = new db::DataSet(pFIBDataSetOsobni->Database(), owner);
    pFIBDataSetD705Zakladni->setObjectName(QStringLiteral("pFIBDataSetD705Zakladni"));
    pFIBDataSetD705Zaskoleni = new db::DataSet(pFIBDataSetOsobni->Database(), owner);
    pFIBDataSetD705Zaskoleni->setObjectName(QStringLiteral("pFIBDataSetD705Zaskoleni"));
    for (db::DataSet *dataSet : {pFIBDataSetD705Zakladni, pFIBDataSetD705Zaskoleni}) {
        dataSet->SetTransaction(pFIBTransactionOsobni.get());
        dataSet->SetUpdateTransaction(pFIBTransactionOsobni.get());
    }

    auto action = [this](const QString &ACaption, const QString &AHint, int AImage, void (TFormZkouska705::*ASlot)()) {
        auto *a = new QAction(ACaption, this);
        a->setToolTip(AHint.isEmpty() ? ACaption : AHint);
        Q_UNUSED(AImage)
        connect(a, &QAction::triggered, this, [this, ASlot] {
            MDBGuarded([this, ASlot] {
                (this->*ASlot)();
                // The rules are worked out again after the slot, because adding the first row or
                // deleting the last one changes whether edit and delete are possible.
                UpdateD705Actions();
            });
        });
        return a;
    };
    ActionNewD705Zakladni = action(QStringLiteral("Přidat základní zkoušku"),
                                   QStringLiteral("Přidat svářeči chybějící základní zkoušku podle ČSN 050705"), 0,
                                   &TFormZkouska705::NewD705Zakladni);
    ActionEditD705Zakladni = action(QStringLiteral("Upravit základní zkoušku"),
                                    QStringLiteral("Upravit chybně zapsanou základní zkoušku svářeče"), 19,
                                    &TFormZkouska705::EditD705Zakladni);
    ActionDeleteD705Zakladni = action(QStringLiteral("Odstranit zkoušku"),
                                      QStringLiteral("Odstranit nesprávnou základní zkoušku"), 3,
                                      &TFormZkouska705::DeleteD705Zakladni);
    ActionNewD705Zaskoleni = action(QStringLiteral("Přidat zaškolení"),
                                    QStringLiteral("Přidat chybějící zaškolení podle ČSN 050705"), 0,
                                    &TFormZkouska705::NewD705Zaskoleni);
    ActionEditD705Zaskoleni = action(QStringLiteral("Upravit zaškolení"), QStringLiteral("Upravit chybně zadané zaškolení"),
                                     19, &TFormZkouska705::EditD705Zaskoleni);
    ActionDeleteD705Zaskoleni = action(QStringLiteral("Odstranit nesprávné zaškolení"), QString(), 3,
                                       &TFormZkouska705::DeleteD705Zaskoleni);

    cxGridD705 = new QTabWidget(gbZkouska);
    cxGridD705->setObjectName(QStringLiteral("cxGridD705"));
    auto view = [this](db::DataSet *ADataSet, const QString &AName, TD705ValidityDelegate *&ADelegate,
                       std::initializer_list<QAction *> AActions) {
        auto *v = new QTableView(cxGridD705);
        v->setObjectName(AName);
        auto *model = new db::DataSetModel(ADataSet, v);
        model->SetCaption(QStringLiteral("ZKOUSKA"), QStringLiteral("Zkouška"));
        model->SetCaption(cPLATNOST, QStringLiteral("Platnost"));
        v->setModel(model);
        // Rows change only through the dialogs, never by typing in the grid.
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setContextMenuPolicy(Qt::ActionsContextMenu);
        for (QAction *a : AActions)
            v->addAction(a);
        // Has to be set before the connect below: the lambda copies the pointer's value at that
        // moment.
        ADelegate = new TD705ValidityDelegate(v);
        // Only the designation and the validity are shown.
        connect(model, &QAbstractItemModel::modelReset, v, [v, ADataSet, ADelegate] {
            // The columns are known only once the dataset has them, so hiding, delegate and width
            // are applied again after each model reset.
            for (int column = 0; column < ADataSet->FieldCount(); ++column) {
                const QString name = ADataSet->Field(column).Name;
                v->setColumnHidden(column, name != QLatin1String("ZKOUSKA") && name != cPLATNOST);
                if (name == cPLATNOST) {
                    v->setItemDelegateForColumn(column, ADelegate);
                    // At least 80 pixels: a width of 60 becomes 80, while 120 stays.
                    v->setColumnWidth(column, qMax(80, v->columnWidth(column)));
                }
            }
        });
        return v;
    };
    tvD705Zakladni = view(pFIBDataSetD705Zakladni, QStringLiteral("tvD705Zakladni"), ValidityZakladni,
                          {ActionNewD705Zakladni, ActionEditD705Zakladni, ActionDeleteD705Zakladni});
    tvD705Zaskoleni = view(pFIBDataSetD705Zaskoleni, QStringLiteral("tvD705Zaskoleni"), ValidityZaskoleni,
                           {ActionNewD705Zaskoleni, ActionEditD705Zaskoleni, ActionDeleteD705Zaskoleni});
    cxGridD705->addTab(tvD705Zakladni, QStringLiteral("Základní zkoušky"));
    cxGridD705->addTab(tvD705Zaskoleni, QStringLiteral("Zaškolení"));
    // Above the Save button.
    if (auto *layout = qobject_cast<QBoxLayout *>(gbZkouska->layout()))
        layout->insertWidget(0, cxGridD705);
    // Needs the six actions and both datasets to exist, hence its place at the end.
    UpdateD705Actions();
}

TFormZkouska705::~TFormZkouska705() = default;

void TFormZkouska705::SetZakladniVisible(bool AValue)
{
    // InitForm, WelderLoaded and UpdateD705Actions read this flag; the setter itself only switches
    // the tab.
    FZakladniVisible = AValue;
    cxGridD705->setTabVisible(cxGridD705->indexOf(tvD705Zakladni), AValue);
}

void TFormZkouska705::SetZaskoleniVisible(bool AValue)
{
    FZaskoleniVisible = AValue;
    cxGridD705->setTabVisible(cxGridD705->indexOf(tvD705Zaskoleni), AValue);
}

void TFormZkouska705::SetupDataset(db::DataSet &ADataSet, const QString &ATable)
{
    // Both %1 marks take the table name, so D705 gives "SELECT D705.* FROM D705" with the welder's
    // key as the parameter.
    ADataSet.SetSelectSQL(QStringLiteral("SELECT %1.*\nFROM %1\nWHERE IDSVARECE = :IDSVARECE").arg(ATable));
    ADataSet.SetUpdateTable(ATable);
    // Created only when absent, so a repeated setup does not add the field twice.
    if (!ADataSet.FindField(cPLATNOST))
        CreateCalculatedField(ADataSet, cPLATNOST, TMCalcFieldKind::Date, 0);
    // The validity depends on the welder dataset's current row as well as on this row's ZKOUSKA,
    // so that dataset must stay on the same welder while rows are calculated.
    ADataSet.OnCalcFields = [this](db::DataSet &ARow) {
        ARow.SetValue(cPLATNOST, BaseExamValidity(ARow.Value(QStringLiteral("ZKOUSKA")).toString(), *pFIBDataSetOsobni));
    };
}

void TFormZkouska705::InitForm()
{
    TFormZkouska::InitForm();
    // A hidden kind gets no SQL here; WelderLoaded tests the same flag and does not open it.
    if (FZakladniVisible)
        SetupDataset(*pFIBDataSetD705Zakladni, QStringLiteral("D705"));
    if (FZaskoleniVisible)
        SetupDataset(*pFIBDataSetD705Zaskoleni, QStringLiteral("D705ZASKOLENI"));
}

void TFormZkouska705::OpenRecords(db::DataSet &ADataSet)
{
    // Closed first, so that Open runs the query with the new key. The caller has made sure that a
    // welder row exists.
    ADataSet.Close();
    ADataSet.SetParam(cIDSVARECE, pFIBDataSetOsobni->Value(cIDSVARECE));
    ADataSet.Open();
}

// Both datasets are closed before anything is tested, so a failed load leaves no rows of the
// previous welder on screen.
void TFormZkouska705::WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState)
{
    Q_UNUSED(AForeigner)
    Q_UNUSED(AState)
    pFIBDataSetD705Zakladni->Close();
    pFIBDataSetD705Zaskoleni->Close();
    if (ALoaded && pFIBDataSetOsobni->Active() && !pFIBDataSetOsobni->IsEmpty()) {
        if (FZakladniVisible)
            OpenRecords(*pFIBDataSetD705Zakladni);
        if (FZaskoleniVisible)
            OpenRecords(*pFIBDataSetD705Zaskoleni);
    }
    UpdateD705Actions();
}

void TFormZkouska705::UpdateD705Actions()
{
    // Adding needs a welder and a visible kind, but no rows; editing and deleting need an open
    // dataset with a row, which a closed one fails.
    const bool welder = pFIBDataSetOsobni->Active() && !pFIBDataSetOsobni->IsEmpty();
    auto rows = [](const db::DataSet *ADataSet) { return ADataSet->Active() && !ADataSet->IsEmpty(); };
    ActionNewD705Zakladni->setEnabled(welder && FZakladniVisible);
    ActionEditD705Zakladni->setEnabled(rows(pFIBDataSetD705Zakladni));
    ActionDeleteD705Zakladni->setEnabled(rows(pFIBDataSetD705Zakladni));
    ActionNewD705Zaskoleni->setEnabled(welder && FZaskoleniVisible);
    ActionEditD705Zaskoleni->setEnabled(rows(pFIBDataSetD705Zaskoleni));
    ActionDeleteD705Zaskoleni->setEnabled(rows(pFIBDataSetD705Zaskoleni));
}

void TFormZkouska705::NewRecord(db::DataSet &ADataSet, bool (*AEdit)(db::DataSet &))
{
    if (!pFIBDataSetOsobni->Active() || pFIBDataSetOsobni->IsEmpty() || !ADataSet.Active())
        return;
    ADataSet.Append();
    // The key is set before the dialog opens, so the new row belongs to the loaded welder.
    ADataSet.SetValue(cIDSVARECE, pFIBDataSetOsobni->Value(cIDSVARECE));
    AEdit(ADataSet); // saves and commits, or cancels the row
}

void TFormZkouska705::EditRecord(db::DataSet &ADataSet, bool (*AEdit)(db::DataSet &))
{
    // Repeats the rule of the action's enabled state, so a call from elsewhere on an empty dataset
    // does nothing.
    if (!ADataSet.Active() || ADataSet.IsEmpty())
        return;
    ADataSet.Edit();
    AEdit(ADataSet);
}

void TFormZkouska705::DeleteRecord(db::DataSet &ADataSet)
{
    if (!ADataSet.Active() || ADataSet.IsEmpty())
        return;
    ADataSet.Delete(); // the general question first
    // Commits whatever else is pending in the shared transaction too, and keeps its context. An
    // exception from Delete skips this step.
    pFIBTransactionOsobni->CommitRetaining();
}

void TFormZkouska705::NewD705Zakladni()
{
    NewRecord(*pFIBDataSetD705Zakladni, &EditD705Record);
}

void TFormZkouska705::EditD705Zakladni()
{
    EditRecord(*pFIBDataSetD705Zakladni, &EditD705Record);
}

void TFormZkouska705::DeleteD705Zakladni()
{
    DeleteRecord(*pFIBDataSetD705Zakladni);
}

void TFormZkouska705::NewD705Zaskoleni()
{
    // Dataset and dialog go together as a pair: the dialog receives the row just appended to this
    // dataset.
    NewRecord(*pFIBDataSetD705Zaskoleni, &EditD705ZaskoleniRecord);
}

void TFormZkouska705::EditD705Zaskoleni()
{
    EditRecord(*pFIBDataSetD705Zaskoleni, &EditD705ZaskoleniRecord);
}

void TFormZkouska705::DeleteD705Zaskoleni()
{
    DeleteRecord(*pFIBDataSetD705Zaskoleni);
}
