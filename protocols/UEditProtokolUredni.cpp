/*
 * Lets the user enter or correct the header of one course row and posts it. Prepare ties the
 * editors to the dataset, proposes number and place for a new row and remembers the number an
 * existing row had. Save then moves the editors' values to the row, checks them and posts. The
 * dataset given to Prepare is the shared state: Customer and CheckNumberUnused read the row, not
 * the editors, so Prepare must have run before them.
 */
#include "protocols/UEditProtokolUredni.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDM1NumberSeries.h"
#include "core/UMEditRepository.h"
#include "core/UMImages.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UEditProtocolHeader.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString KNumberField = QStringLiteral("PROTOKOL");

} // namespace

TFormEditProtokolUredni::TFormEditProtokolUredni(QWidget *AParent) : TFormModalDialog(AParent)
{
    lblOdber = new QLabel(this);
    cxteOdber = new QLineEdit(this);
    cxteOdber->setObjectName(QStringLiteral("cxteOdber"));
    cxteOdber->setReadOnly(true);
    cxDBteProtokol = new QLineEdit(this);
    cxDBteProtokol->setObjectName(QStringLiteral("cxDBteProtokol"));
    // At most nine digits, so the number still fits the int that toInt() gives in
    // CheckNumberUnused.
    cxDBteProtokol->setValidator(new QIntValidator(1, 999999999, cxDBteProtokol));
    cxDBdeZacatek = TMEditRepository::CreateNullableDate(this);
    cxDBdeDatumZkousky = TMEditRepository::CreateNullableDate(this);
    cxDBdeDatumZkousky->setObjectName(QStringLiteral("cxDBdeDatumZkousky"));
    cxDBtePredseda = new QLineEdit(this);
    cxDBteKomise1 = new QLineEdit(this);
    cxDBteKomise2 = new QLineEdit(this);
    cxDBteKomise3 = new QLineEdit(this);
    cxDBMemoPoznamka = new QPlainTextEdit(this);
    cxDBteAdresa = new QLineEdit(this);
    cxDBteAdresa->setObjectName(QStringLiteral("cxDBteAdresa"));

    auto *form = new QFormLayout;
    form->addRow(lblOdber, cxteOdber);
    form->addRow(QStringLiteral("Číslo kurzu:"), cxDBteProtokol);
    form->addRow(QStringLiteral("Začátek kurzu:"), cxDBdeZacatek);
    form->addRow(QStringLiteral("Datum zkoušky:"), cxDBdeDatumZkousky);
    form->addRow(QStringLiteral("Předseda komise:"), cxDBtePredseda);
    form->addRow(QStringLiteral("1. člen komise:"), cxDBteKomise1);
    form->addRow(QStringLiteral("2. člen komise:"), cxDBteKomise2);
    form->addRow(QStringLiteral("3. člen komise:"), cxDBteKomise3);
    form->addRow(QStringLiteral("Místo zkoušky:"), cxDBteAdresa);
    form->addRow(QStringLiteral("Poznámka:"), cxDBMemoPoznamka);

    ActionSave = new QAction(MainImage(32), QStringLiteral("&Uložit"), this);
    connect(ActionSave, &QAction::triggered, this, [this] { MDBGuarded([this] { Save(); }); });
    ActionCancel = new QAction(MainImage(33), QStringLiteral("&Storno"), this);
    connect(ActionCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction *action : {ActionSave, ActionCancel}) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
}

// Builds the customer from the row's key columns. The type is trimmed first, so a value padded
// with blanks, such as "S ", still matches.
TCustomer TFormEditProtokolUredni::Customer() const
{
    const db::DataSet &ds = *Dataset();
    const QString type = ds.Value(QStringLiteral("TYPODBER")).toString().trimmed();
    if (type != QLatin1String("S") && type != QLatin1String("T"))
        throw Exception(QStringLiteral("Chybný typ odběratele"));
    return TCustomer::Create(type, ds.Value(QStringLiteral("ZO")).toInt(), ds.Value(QStringLiteral("DIVIZE")).toInt(),
                             ds.Value(QStringLiteral("EVCISLO")).toInt());
}

// Only the table name is put into the text, because SQL takes no parameter in its place; the key
// values travel as parameters.
QVariant TFormEditProtokolUredni::CustomerAddress(const TCustomer &ACustomer) const
{
    // The table by the customer's type, the key as parameters.
    const QString sql = QStringLiteral("select cast(ADRESA as Varchar(1000)) from %1 "
                                       "where ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO")
                            .arg(CustomerTableName(ACustomer));
    return db::Statement::QueryValue(*Dataset()->Database(), nullptr, sql, CustomerKeyParams(ACustomer));
}

// The order matters: the dataset is set before Customer() reads it, and a new row gets its values
// before the bindings load them into the editors.
void TFormEditProtokolUredni::Prepare(db::DataSet &ACourses)
{
    SetDataset(&ACourses);
    const TCustomer customer = Customer();
    if (customer.CustType == QLatin1Char('S')) {
        lblOdber->setText(QStringLiteral("Škola:"));
        // "%.3d" pads the number to three digits and never cuts it: ZO 12 with number 7 gives
        // "12-007", with number 1234 "12-1234". A technologist's number is padded the same way
        // after a slash.
        cxteOdber->setText(QString::asprintf("%d-%.3d", customer.ZO, customer.EvCislo));
    } else {
        lblOdber->setText(QStringLiteral("Technolog:"));
        cxteOdber->setText(QString::asprintf("%d/%.3d", customer.ZO, customer.EvCislo));
    }
    const std::pair<QWidget *, const char *> bound[] = {
        {cxDBteProtokol, "PROTOKOL"}, {cxDBdeZacatek, "ZACATEK"}, {cxDBdeDatumZkousky, "DATUMZKOUSKY"},
        {cxDBtePredseda, "PREDSEDA"}, {cxDBteKomise1, "KOMISE1"}, {cxDBteKomise2, "KOMISE2"},
        {cxDBteKomise3, "KOMISE3"},   {cxDBMemoPoznamka, "POZNAMKA"}, {cxDBteAdresa, "ADRESA"}};
    for (const auto &[editor, field] : bound)
        Bindings().Bind(editor, &ACourses, QString::fromLatin1(field));
    AddNotEmptyControlValidator(cxDBteProtokol, QStringLiteral("Číslo protokolu je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(cxDBdeDatumZkousky, QStringLiteral("Datum zkoušky je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(cxDBteAdresa, QStringLiteral("Adresu zkoušek je nutno zadat"), vwAllways);
    if (IsNewRecord()) {
        setWindowTitle(QStringLiteral("Nový protokol"));
        ACourses.SetValue(QStringLiteral("ADRESA"), CustomerAddress(customer));
        // Only a proposal, read without locking the series: the number is
        // checked again under the lock when the header is saved.
        TDM1NumberSeries series(*ACourses.Database());
        // With 41 as the last number of the series the proposal is 42. The user may overwrite it.
        ACourses.SetValue(KNumberField, series.GetLastKurzUredni(customer) + 1);
        FOpenedNumber = QVariant();
    } else {
        setWindowTitle(QString::asprintf("Protokol č. %d", ACourses.Value(KNumberField).toInt()));
        FOpenedNumber = ACourses.Value(KNumberField);
    }
    if (TDM1 *dm = DM1())
        dm->SetChildrenFieldSize(*this);
    // Comes after the proposals are in the row; loaded earlier, the editors would show a new row
    // without its number and address.
    Bindings().Load();
    cxDBteProtokol->setFocus();
}

// Raises on the number's editor when the series already holds the number. A row opened with 15 and
// left at 15 is not looked up, since it would find itself; changed to 16 it is. A new row is
// looked up even when the proposal was kept.
void TFormEditProtokolUredni::CheckNumberUnused()
{
    db::DataSet &ds = *Dataset();
    const QVariant number = ds.Value(KNumberField);
    // A Null number is left to the required-value validator that Save runs before this check.
    if (number.isNull() || (!IsNewRecord() && number.toInt() == FOpenedNumber.toInt()))
        return;
    TDM1NumberSeries series(*ds.Database());
    // The lookup runs in the dataset's update transaction, the one the row itself is written in.
    if (series.IsKurzUredniUsed(Customer(), number.toInt(), ds.UpdateTransaction()))
        RaiseControlDataErrorFmt(cxDBteProtokol, QStringLiteral("Kurz číslo %1 již v číselné řadě existuje"), number.toInt());
}

void TFormEditProtokolUredni::Save()
{
    // Must be first: CheckNumberUnused reads the number from the row, and without storing it would
    // test the old one.
    Bindings().Store();
    ValidateControls(true);
    CheckNumberUnused();
    db::DataSet &ds = *Dataset();
    try {
        ds.Post();
    } catch (...) {
        // A failed post may leave the row outside edit state. It is put back there so that the
        // user can correct the values in the open dialog; the exception goes on, and the dialog
        // does not end with OK.
        if (ds.State() != db::DataSetState::Edit && ds.State() != db::DataSetState::Insert)
            ds.Edit();
        throw;
    }
    SetModalResult(mrOk);
}

bool EditProtokolUredni(db::DataSet &ACourses)
{
    TFormEditProtokolUredni dialog;
    // Prepare is passed as a callback, so it runs inside ExecuteRowDialog and anything it raises,
    // such as a wrong customer type, passes through there.
    return ExecuteRowDialog(dialog, ACourses, [&] { dialog.Prepare(ACourses); });
}
