/*
 * Extends the basic results dialog with an evaluation date, a certificate number, a completeness
 * check before closing and an online import. The close button is rewired to CheckAndClose, which
 * lets the inherited SaveAndClose run only after CheckRows has passed every row. UpdateOnline
 * collects the welders from the same dataset the grid shows, runs AssignOnlineHook and reopens the
 * dataset so that the grid shows fresh rows.
 */
#include "protocols/UCloseProtocolTNZ.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/DataSet.h"
#include "registers/UWelderIDsOnline.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// The evaluation date of a row: a date that may be cleared.
class TDateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QDateEdit(AParent);
        TMEditRepository::ApplyNullableDate(*edit);
        return edit;
    }
    void setEditorData(QWidget *AEditor, const QModelIndex &AIndex) const override
    {
        // A row without a date is passed on as a null variant, so that the editor opens empty;
        // converting it to a date first would lose the difference between no value and a value.
        const QVariant value = AIndex.data(Qt::EditRole);
        TMEditRepository::SetDateValue(*static_cast<QDateEdit *>(AEditor),
                                       value.isNull() ? QVariant() : QVariant(value.toDate()));
    }
    void setModelData(QWidget *AEditor, QAbstractItemModel *AModel, const QModelIndex &AIndex) const override
    {
        // DateValue reads back what SetDateValue and ApplyNullableDate set up, so a cleared editor
        // has to be read through it and not through QDateEdit::date(), which cannot express an
        // empty date.
        AModel->setData(AIndex, TMEditRepository::DateValue(*static_cast<QDateEdit *>(AEditor)), Qt::EditRole);
    }
};

const QString cJMENO = QStringLiteral("C_JMENO");

} // namespace

// The import sits behind a replaceable function so that UpdateOnline can run without the server. A
// replacement has to return the number of updated welders and put the number of failures into
// AErrors.
std::function<int(TMEWeldersPersonData &, int &)> TFormCloseProtocolTNZ::AssignOnlineHook =
    [](TMEWeldersPersonData &AList, int &AErrors) {
        return AssignWelderIDsOnline(AList, AErrors, TMOnlineImportKinds::AllKinds);
    };

TFormCloseProtocolTNZ::TFormCloseProtocolTNZ(db::DataSet &AExams, QWidget *AParent)
    : TFormCloseProtocolZakladni(AExams,
                                 {{QStringLiteral("IDSVARECE"), QStringLiteral("ID svářeče"), false, false},
                                  {QStringLiteral("PROTOKOL"), QStringLiteral("Číslo zk."), false, false},
                                  {cJMENO, QStringLiteral("Jméno"), false, false},
                                  {QStringLiteral("DATUMVYHODNOCENI"), QStringLiteral("Vyhodnoceno"), false, true},
                                  {QStringLiteral("TEORIE"), QStringLiteral("Teorie"), true, false},
                                  {QStringLiteral("PRAXE"), QStringLiteral("Praxe"), true, false},
                                  {QStringLiteral("VYSVEDCENI"), QStringLiteral("Č. osvědčení"), false, true}},
                                 AParent),
      FExams(AExams)
{
    setObjectName(QStringLiteral("FormCloseProtocolTNZ"));
    // Column 3 is DATUMVYHODNOCENI in the list above; moving a column there means changing this
    // index too.
    cxGrid->setItemDelegateForColumn(3, new TDateDelegate(cxGrid));
    ActionProspel->setToolTip(QStringLiteral("Nastavit výsledek teoretické i praktické zkoušky na \"prospěl\""));
    btnUzavrit->setToolTip(QStringLiteral("Uložit změny a uzavřít protokol"));
    btnUlozit->setToolTip(QStringLiteral("Uloží změny, ale neuzavře protokol"));
    btnNeukladat->setToolTip(QStringLiteral("Nekládat žádné změny"));
    // The close checks the rows before anything is saved.
    QObject::disconnect(btnUzavrit, &QPushButton::clicked, this, nullptr);
    // The base class has already connected this button to SaveAndClose. Were that connection left
    // in place, the save would run before the checks.
    connect(btnUzavrit, &QPushButton::clicked, this, [this] { MDBGuarded([this] { CheckAndClose(); }); });
    btnOnline = new QPushButton(QStringLiteral("Online"), this);
    btnOnline->setToolTip(QStringLiteral("Získat čísla vysvědčení online z CWS ANB"));
    connect(btnOnline, &QPushButton::clicked, this, [this] { MDBGuarded([this] { UpdateOnline(); }); });
    // The button row is the dialog's one horizontal layout.
    if (auto *buttons = findChild<QHBoxLayout *>())
        buttons->insertWidget(0, btnOnline);
}

void TFormCloseProtocolTNZ::CheckRows() const
{
    auto value = [this](int ARow, const QString &AField) {
        // The row being changed counts with its pending values.
        return ARow == FExams.RecNo() ? FExams.Value(AField) : FExams.RowValue(ARow, FExams.FieldIndex(AField));
    };
    // The first incomplete row ends the loop by an exception, and a dataset without rows passes.
    // Within a row the date is checked first, then theory, then practice, then the certificate.
    for (int row = 0; row < FExams.RecordCount(); ++row) {
        const QString name = value(row, cJMENO).toString().trimmed();
        const QVariant teorie = value(row, QStringLiteral("TEORIE"));
        const QVariant praxe = value(row, QStringLiteral("PRAXE"));
        if (value(row, QStringLiteral("DATUMVYHODNOCENI")).isNull())
            throw Exception(MEFormat(
                QStringLiteral("Nelze uzavřít protokol, svářeč %1 nemá zadáno datum vyhodnocení zkoušky"), name));
        if (teorie.isNull())
            throw Exception(MEFormat(
                QStringLiteral("Nelze uzavřít protokol, svářeč %1 nemá zadán výsledek teoretické zkoušky"), name));
        if (praxe.isNull())
            throw Exception(MEFormat(
                QStringLiteral("Nelze uzavřít protokol, svářeč %1 nemá zadán výsledek praktické zkoušky"), name));
        // A certificate number is demanded only from a welder who passed both parts: theory 1 and
        // practice 1 without a number is refused, while theory 1 and practice 0 goes through. Both
        // results are known not to be null here, so toInt() does not mistake a missing result for
        // a failed one.
        if (teorie.toInt() != 0 && praxe.toInt() != 0 && IsEmptyValue(value(row, QStringLiteral("VYSVEDCENI"))))
            throw Exception(MEFormat(
                QStringLiteral("Nelze uzavřít protokol, svářeč %1, který vyhověl, nemá zadáno číslo osvědčení"), name));
    }
}

void TFormCloseProtocolTNZ::CheckAndClose()
{
    // An exception from here skips the save, so the pending edit is neither posted nor committed
    // and the dialog stays open.
    CheckRows();
    SaveAndClose();
}

void TFormCloseProtocolTNZ::UpdateOnline()
{
    // The list is filled before the pending row is posted; that is enough, because the welder ID
    // column is not editable in this grid.
    TMEWeldersPersonData welders(nullptr);
    const int field = FExams.FieldIndex(QStringLiteral("IDSVARECE"));
    for (int row = 0; row < FExams.RecordCount(); ++row)
        welders.Add(TMEWelderIDRec(FExams.RowValue(row, field).toLongLong()));
    // A pending result reaches the row first, so that reading the rows
    // again keeps it.
    Model->PostPending();
    int errors = 0;
    int updated = 0;
    {
        hide();
        // The inner block ends the guard's life before the message, so the dialog is visible again
        // when the counts appear. The guard also shows it when the import throws; the message and
        // the reopening are then skipped.
        const auto back = qScopeGuard([this] { show(); });
        updated = AssignOnlineHook(welders, errors);
    }
    ShowInfoFmt(QStringLiteral("Aktualizováno %1 svářečů, %2 chyb"), updated, errors);
    FExams.Close();
    FExams.Open();
}

bool CloseProtocolTNZ(db::DataSet &AExams)
{
    TFormCloseProtocolTNZ dialog(AExams);
    return dialog.ShowModal() == mrOk;
}
