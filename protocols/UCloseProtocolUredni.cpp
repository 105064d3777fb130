/*
 * Extends the basic results dialog with a typed certificate number, a marked welder ID column and
 * an online import. The button triggers ActionGetOnline, which runs GetOnline: it posts the
 * pending row, passes the welders of all rows to the import and reopens the dataset behind the
 * grid. Saving and closing stay as the base class does them.
 */
#include "protocols/UCloseProtocolUredni.h"

#include "core/UMEditRepository.h"
#include "core/UMGridStyles.h"
#include "core/UMScopeGuards.h"
#include "core/UMain.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/DataSet.h"
#include "registers/UWelderIDsOnline.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

const QString cIDSVARECE = QStringLiteral("IDSVARECE");

// The certificate number typed with the certificate-number editor item.
class TCertificateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Only the editor is replaced; moving the value in and out is left to QStyledItemDelegate,
        // which uses the editor's user property. The plain line edit keeps the column editable
        // when the repository gives no editor.
        QWidget *editor = TMEditRepository::Create(TMEditRepository::cxermeCisloVysvedceni, AParent);
        return editor ? editor : new QLineEdit(AParent);
    }
};

} // namespace

TFormCloseProtocolUredni::TFormCloseProtocolUredni(db::DataSet &AExams, QWidget *AParent)
    : TFormCloseProtocolZakladni(AExams,
                                 {{cIDSVARECE, QStringLiteral("ID svářeče"), false, false},
                                  {QStringLiteral("PROTOKOL"), QStringLiteral("Číslo zk."), false, false},
                                  {QStringLiteral("C_JMENO"), QStringLiteral("Jméno"), false, false},
                                  {QStringLiteral("TEORIE"), QStringLiteral("Teorie"), true, false},
                                  {QStringLiteral("PRAXE"), QStringLiteral("Praxe"), true, false},
                                  {QStringLiteral("VYSVEDCENI"), QStringLiteral("Osvědčení"), false, true}},
                                 AParent),
      FExams(AExams)
{
    btnUlozit->setToolTip(QStringLiteral("Uloží změny, ale neuzavře protokol"));
    btnUzavrit->setToolTip(QStringLiteral("Uložit změny a uzavřít protokol"));
    btnNeukladat->setToolTip(QStringLiteral("Nekládat žádné změny"));
    // A welder the national body has not numbered yet.
    SetGridColumnStyle(*cxGrid, 0, TMGridStyleRule::LocalWelderID);
    cxGrid->setItemDelegateForColumn(5, new TCertificateDelegate(cxGrid));

    ActionGetOnline = new QAction(QStringLiteral("Online"), this);
    ActionGetOnline->setToolTip(QStringLiteral("Získat čísla vysvědčení online z CWS ANB"));
    connect(ActionGetOnline, &QAction::triggered, this, [this] { MDBGuarded([this] { GetOnline(); }); });
    btnOnline = new QPushButton(ActionGetOnline->text(), this);
    btnOnline->setToolTip(ActionGetOnline->toolTip());
    connect(btnOnline, &QPushButton::clicked, ActionGetOnline, &QAction::trigger);
    // The row starts with a stretch at index 0, so index 1 places the button right before the save
    // button and keeps it in the right-hand group.
    if (auto *buttons = btnUlozit->parentWidget()->findChild<QHBoxLayout *>())
        buttons->insertWidget(1, btnOnline);
}

void TFormCloseProtocolUredni::GetOnline()
{
    // Posting first keeps a result that is still being edited from being lost when the dataset is
    // closed and opened again below.
    Model->PostPending();
    TMEWeldersPersonData list(nullptr);
    const int field = FExams.FieldIndex(cIDSVARECE);
    for (int row = 0; row < FExams.RecordCount(); ++row)
        list.Add()->SetIDSvarece(FExams.RowValue(row, field));
    const bool wasVisible = isVisible();
    hide();
    // Remembering the visibility keeps a dialog that was not on screen from being shown by this
    // call. The guard lives until the method returns, so the message and the reopening happen
    // while the dialog is still hidden, and it also runs when the import throws.
    const auto showAgain = qScopeGuard([this, wasVisible] {
        if (wasVisible)
            show();
    });
    int errors = 0;
    const int updated = AssignWelderIDsOnline(list, errors);
    ShowInfoFmt(QStringLiteral("Aktualizováno %1 svářečů, %2 chyb"), updated, errors);
    FExams.Close();
    FExams.Open();
}

bool ExecuteCloseProtocolUredni(db::DataSet &AExams)
{
    // Declared before the dialog, so it is released only after the dialog has been destroyed.
    TMUpdateLock<TMainForm> busy(MainForm());
    TFormCloseProtocolUredni dialog(AExams);
    return dialog.ShowModal() == mrOk;
}
