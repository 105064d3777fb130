/*
 * Drives a modal dialog over one protocol row that is already in insert or edit state.
 * ExecuteRowDialog runs the setup, shows the dialog and ends the update transaction according to
 * the result. In between, Prepare binds the editors and fills a new row, and Save moves the edited
 * values into the dataset, checks them and posts. These steps share the dataset and its update
 * transaction, so a post and a close take effect together at the commit. A kind's dialog plugs in
 * through virtual methods called from Prepare and Save, once it is fully constructed.
 */
#include "protocols/UEditProtocolHeader.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDM1NumberSeries.h"
#include "core/UMImages.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString KNumberField = QStringLiteral("PROTOKOL");

} // namespace

TFormEditProtocolHeader::TFormEditProtocolHeader(TProtocolHeaderKind AKind, QWidget *AParent)
    : TFormModalDialog(AParent), FKind(std::move(AKind))
{
    cxDBteProtokol = new QLineEdit(this);
    cxDBteProtokol->setObjectName(QStringLiteral("cxDBteProtokol"));
    cxDBteProtokol->setValidator(new QIntValidator(1, 999999999, cxDBteProtokol));
    // RefreshForm uses ActionSave, which is assigned further down, so nothing may change this
    // editor's text before the frame is built.
    connect(cxDBteProtokol, &QLineEdit::textChanged, this, [this] { RefreshForm(); });

    // Still empty here: the kind's constructor runs later and adds its editors. The layout gets
    // its owner when the frame adds it to the dialog's layout.
    FContent = new QVBoxLayout;
    const THeaderFrame frame = BuildHeaderFrame(*this, FContent, [this] { Save(); });
    cxcbxUzavrit = frame.CloseBox;
    cxcbxUzavrit->setObjectName(QStringLiteral("cxcbxUzavrit"));
    ActionSave = frame.Save;
    ActionCancel = frame.Cancel;
    ActionCloseProtocol = new QAction(QStringLiteral("U&zavřít"), this);
    ActionCloseProtocol->setObjectName(QStringLiteral("ActionCloseProtocol"));
    connect(ActionCloseProtocol, &QAction::triggered, this, [this] { MDBGuarded([this] { CloseProtocol(); }); });
    addAction(ActionCloseProtocol);
}

THeaderFrame BuildHeaderFrame(TFormModalDialog &ADialog, QLayout *AContent, const std::function<void()> &ASave)
{
    THeaderFrame frame;
    frame.CloseBox = new QCheckBox(QStringLiteral("Uzavřít protokol:"), &ADialog);
    frame.CloseBox->setLayoutDirection(Qt::RightToLeft);
    frame.Save = new QAction(MainImage(32), QStringLiteral("&OK"), &ADialog);
    frame.Save->setObjectName(QStringLiteral("ActionSave"));
    // ASave is captured by copy, because the action fires after this call has returned and the
    // caller's function object may be gone.
    QObject::connect(frame.Save, &QAction::triggered, &ADialog, [ASave] { MDBGuarded(ASave); });
    frame.Cancel = new QAction(MainImage(33), QStringLiteral("&Storno"), &ADialog);
    frame.Cancel->setObjectName(QStringLiteral("ActionCancel"));
    QObject::connect(frame.Cancel, &QAction::triggered, &ADialog, [&ADialog] { ADialog.SetModalResult(mrCancel); });
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(frame.CloseBox);
    bottom->addStretch();
    for (QAction *action : {frame.Save, frame.Cancel}) {
        auto *button = new QToolButton(&ADialog);
        // The button follows its action, so disabling ActionSave in RefreshForm greys out the
        // button too.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bottom->addWidget(button);
    }
    auto *layout = new QVBoxLayout(&ADialog);
    layout->addLayout(AContent, 1);
    layout->addLayout(bottom);
    return frame;
}

TCustomer TFormEditProtocolHeader::Customer() const
{
    const db::DataSet &ds = *Dataset();
    // A kind without a customer type takes it from the row; trimming keeps padding blanks out of
    // the type.
    const QString type = FKind.CustType.isNull() ? ds.Value(QStringLiteral("TYPODBER")).toString().trimmed()
                                                 : QString(FKind.CustType);
    return TCustomer::Create(type, ds.Value(QStringLiteral("ZO")).toInt(),
                             ds.Value(QStringLiteral("DIVIZE")).toInt(), ds.Value(QStringLiteral("EVCISLO")).toInt());
}

// The order matters: the dataset is set first because Customer() and the number series read it,
// new values then go into the dataset, and Load() finally shows them in the editors. With 41 as
// the highest number, a new row proposes 42.
void TFormEditProtocolHeader::Prepare(db::DataSet &AProtocols)
{
    SetDataset(&AProtocols);
    Bindings().Bind(cxDBteProtokol, &AProtocols, KNumberField);
    BindEditors(AProtocols);
    if (IsNewRecord()) {
        setWindowTitle(QStringLiteral("Nový protokol"));
        // Only a proposal, read without locking the series: a lock taken
        // here would keep every partner of a shared series waiting as long
        // as this dialog is open. The number is checked again under the
        // lock when the header is saved.
        AProtocols.SetValue(KNumberField, LastNumber() + 1);
        PrepareNewRow(AProtocols);
        cxcbxUzavrit->setEnabled(false);
        FOpenedNumber = QVariant();
    } else {
        setWindowTitle(EditCaption());
        cxcbxUzavrit->setEnabled(AProtocols.Value(QStringLiteral("UZAVRENO")).toInt() == 0);
        FOpenedNumber = AProtocols.Value(KNumberField);
    }
    // The tick requests a close with this save and does not show the stored state: a protocol
    // already closed has the box disabled and unticked.
    cxcbxUzavrit->setChecked(false);
    if (TDM1 *dm = DM1())
        dm->SetChildrenFieldSize(*this);
    Bindings().Load();
    cxDBteProtokol->setFocus();
    RefreshForm();
}

void TFormEditProtocolHeader::RefreshForm()
{
    ActionSave->setEnabled(!TMDataBindings::EditorValue(cxDBteProtokol).isNull());
    TFormModalDialog::RefreshForm();
}

void TFormEditProtocolHeader::CheckNumberUnused()
{
    db::DataSet &ds = *Dataset();
    const QVariant number = ds.Value(KNumberField);
    // A row opened as 12 and still numbered 12 is skipped, since the number found could be its
    // own; changed to 15, it is looked up.
    if (number.isNull() || (!IsNewRecord() && number.toInt() == FOpenedNumber.toInt()))
        return;
    if (IsNumberUsed(number.toInt(), ds.UpdateTransaction()))
        RaiseControlDataErrorFmt(cxDBteProtokol, QStringLiteral("Protokol číslo %1 již v číselné řadě existuje"),
                                 number.toInt());
}

int TFormEditProtocolHeader::LastNumber()
{
    TDM1NumberSeries series(*Dataset()->Database());
    return series.GetLast705Protocol(FKind.Table, Customer());
}

bool TFormEditProtocolHeader::IsNumberUsed(int ANumber, db::Transaction *ATransaction)
{
    TDM1NumberSeries series(*Dataset()->Database());
    return series.Is705ProtocolUsed(FKind.Table, Customer(), ANumber, ATransaction);
}

void TFormEditProtocolHeader::Save()
{
    // The number check reads the dataset, not the editors, so the values are stored first. If a
    // check or the post raises, mrOk is not reached and the dialog stays open.
    Bindings().Store();
    if (!ValidateProtocol())
        return;
    CheckNumberUnused();
    Dataset()->Post();
    if (cxcbxUzavrit->isEnabled() && cxcbxUzavrit->isChecked()) {
        // The header stays saved whatever happens to the close.
        try {
            // A No to the question arrives as EAbort and is swallowed, other errors are shown;
            // either way mrOk follows and the posted header is committed.
            CloseProtocol();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            MDBHandleException(e);
        }
    }
    SetModalResult(mrOk);
}

void TFormEditProtocolHeader::CloseProtocol()
{
    db::DataSet &ds = *Dataset();
    if (!AskYesNoFmt(QStringLiteral("Po uzavření nebude možno protokol upravit!\r\nOpravdu chcete uzavřít protokol %1?"),
                     MEMsgFlags::mbDefButton2, ds.Value(KNumberField).toInt()))
        Abort();
    // The procedure runs in the transaction that carries the posted row, so both are committed or
    // rolled back together.
    db::Transaction *transaction = ds.UpdateTransaction();
    if (transaction)
        transaction->EnsureStarted();
    // The procedure's name is the kind's, never the data's.
    db::Statement procedure(*ds.Database(), transaction,
                            QStringLiteral("execute procedure %1(:P_ZO, :P_DIVIZE, :P_EVCISLO, :P_PROTOKOL)")
                                .arg(FKind.CloseProcedure));
    // Parameter names are built from field names and must match the placeholders above: ZO fills
    // P_ZO.
    for (const QString &field : {QStringLiteral("ZO"), QStringLiteral("DIVIZE"), QStringLiteral("EVCISLO"), KNumberField})
        procedure.SetParam(QStringLiteral("P_") + field, ds.Value(field));
    ds.Edit();
    ds.Post();
    procedure.Execute();
    procedure.Close();
    ds.Refresh();
}

bool ExecuteProtocolHeader(TFormEditProtocolHeader &ADialog, db::DataSet &AProtocols)
{
    return ExecuteRowDialog(ADialog, AProtocols, [&] { ADialog.Prepare(AProtocols); });
}

bool ExecuteRowDialog(TFormModalDialog &ADialog, db::DataSet &ARows, const std::function<void()> &APrepare)
{
    db::Transaction *transaction = ARows.UpdateTransaction();
    try {
        APrepare();
    } catch (...) {
        // A failed setup must not leave the caller's dataset in insert or edit state.
        ARows.Cancel();
        if (transaction && transaction->Active())
            transaction->RollbackRetaining();
        throw;
    }
    if (ADialog.ShowModal() == mrOk) {
        if (transaction && transaction->Active()) {
            try {
                transaction->CommitRetaining();
            } catch (...) {
                // The Save methods post before they set mrOk, so no pending edit is left to
                // cancel, just the transaction to undo.
                transaction->RollbackRetaining();
                throw;
            }
        }
        return true;
    }
    ARows.Cancel();
    if (transaction && transaction->Active())
        transaction->RollbackRetaining();
    return false;
}
