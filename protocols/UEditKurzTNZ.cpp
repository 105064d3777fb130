/*
 * Builds the header dialog of a railway course protocol and ties it to a row of AKURZYTNZ. The
 * customer's type decides the details: TNZCustomerTable turns its code into the table that holds
 * the customer, and BindEditors picks the label and number format by it. EditProtokolTNZ creates
 * the dialog and hands it to ExecuteProtocolHeader, while the overrides supply binding, presets
 * for a new row, checks and course numbers.
 */
#include "protocols/UEditKurzTNZ.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDM1NumberSeries.h"
#include "core/UMEditRepository.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The code is trimmed but case matters: "S " is a school, while "s" raises. PrepareNewRow puts the
// result into SQL text, so it must stay one of the fixed table names.
QString TNZCustomerTable(const QString &ACustType)
{
    const QString type = ACustType.trimmed();
    if (type == QLatin1String("S"))
        return QStringLiteral("SKOLY");
    if (type == QLatin1String("T"))
        return QStringLiteral("TECHNOLOGOVE");
    throw Exception(QStringLiteral("Chybný typ odběratele"));
}

TFormEditProtokolTNZ::TFormEditProtokolTNZ(QWidget *AParent)
    // The customer's type is the row's: courses are shared by both codes.
    : TFormEditProtocolHeader({QStringLiteral("AKURZYTNZ"), QChar(), QString()}, AParent)
{
    setObjectName(QStringLiteral("FormEditProtokolTNZ"));
    // Railway courses are closed in the window, after their results.
    cxcbxUzavrit->setVisible(false);
    ActionSave->setText(QStringLiteral("&Uložit"));

    cxteCustomer = new QLineEdit(this);
    cxteCustomer->setReadOnly(true);
    cxteCustomer->setProperty("Tag", 1);
    // The label has no text yet, because BindEditors is the first to see the row's customer type.
    lblCustomer = new QLabel(this);
    cxDBdeZacatek = TMEditRepository::CreateNullableDate(this);
    cxDBdeDatumZkousky = TMEditRepository::CreateNullableDate(this);
    cxDBMemoAdresa = new QPlainTextEdit(this);
    cxDBMemoAdresa->setObjectName(QStringLiteral("cxDBMemoAdresa"));
    // Tab moves on to the next editor instead of putting a tab into the address.
    cxDBMemoAdresa->setTabChangesFocus(true);
    cxDBtePredseda = new QLineEdit(this);
    cxDBteKomise1 = new QLineEdit(this);
    cxDBteKomise2 = new QLineEdit(this);
    cxDBteKomise3 = new QLineEdit(this);
    cxDBMemoPoznamka = new QPlainTextEdit(this);
    cxDBMemoPoznamka->setTabChangesFocus(true);

    auto *form = new QFormLayout;
    form->addRow(lblCustomer, cxteCustomer);
    form->addRow(QStringLiteral("Číslo kurzu:"), cxDBteProtokol);
    form->addRow(QStringLiteral("Začátek kurzu:"), cxDBdeZacatek);
    form->addRow(QStringLiteral("Datum zkoušky:"), cxDBdeDatumZkousky);
    form->addRow(QStringLiteral("Místo zkoušky:"), cxDBMemoAdresa);
    form->addRow(QStringLiteral("Předseda komise:"), cxDBtePredseda);
    form->addRow(QStringLiteral("1. člen komise:"), cxDBteKomise1);
    form->addRow(QStringLiteral("2. člen komise:"), cxDBteKomise2);
    form->addRow(QStringLiteral("3. člen komise:"), cxDBteKomise3);
    form->addRow(QStringLiteral("Poznámka:"), cxDBMemoPoznamka);
    ContentLayout()->addLayout(form);
}

void TFormEditProtokolTNZ::BindEditors(db::DataSet &AProtocols)
{
    const QString type = AProtocols.Value(QStringLiteral("TYPODBER")).toString().trimmed();
    TNZCustomerTable(type); // a wrong type stops here, before the dialog is shown
    // The customer's number is not among the bound editors, as it is put together from two columns
    // and is read-only.
    const std::pair<QWidget *, const char *> bound[] = {
        {cxDBdeZacatek, "ZACATEK"},   {cxDBdeDatumZkousky, "DATUMZKOUSKY"}, {cxDBMemoAdresa, "ADRESA"},
        {cxDBtePredseda, "PREDSEDA"}, {cxDBteKomise1, "KOMISE1"},           {cxDBteKomise2, "KOMISE2"},
        {cxDBteKomise3, "KOMISE3"},   {cxDBMemoPoznamka, "POZNAMKA"}};
    for (const auto &[editor, field] : bound)
        Bindings().Bind(editor, &AProtocols, QString::fromLatin1(field));
    const bool school = type == QLatin1String("S");
    lblCustomer->setText(school ? QStringLiteral("Škola:") : QStringLiteral("Technolog:"));
    // ZO 12 with EVCISLO 7 gives 12-007 for a school and 12/007 for a technologist. EVCISLO is
    // padded to three digits but not cut, so 1234 stays 1234.
    cxteCustomer->setText(QStringLiteral("%1%2%3")
                              .arg(AProtocols.Value(QStringLiteral("ZO")).toInt())
                              .arg(school ? QLatin1Char('-') : QLatin1Char('/'))
                              .arg(AProtocols.Value(QStringLiteral("EVCISLO")).toInt(), 3, 10, QLatin1Char('0')));
}

void TFormEditProtokolTNZ::PrepareNewRow(db::DataSet &AProtocols)
{
    const TCustomer customer = Customer();
    // The address comes from the customer's own record, found by its three key parts and read in
    // the dataset's update transaction. It is a preset that the user can still change in the
    // dialog.
    const QVariant address = db::Statement::QueryValue(
        *AProtocols.Database(), AProtocols.UpdateTransaction(),
        QStringLiteral("select cast(ADRESA as varchar(1000)) from %1 where ZO = :P_ZO and DIVIZE = :P_DIVIZE and "
                       "EVCISLO = :P_EVCISLO")
            .arg(TNZCustomerTable(QString(customer.CustType))),
        CustomerKeyParams(customer));
    AProtocols.SetValue(QStringLiteral("ADRESA"), address);
}

QString TFormEditProtokolTNZ::EditCaption() const
{
    // A PROTOKOL that is still Null shows as 0.
    return QStringLiteral("Protokol č. %1").arg(Dataset()->Value(QStringLiteral("PROTOKOL")).toInt());
}

bool TFormEditProtokolTNZ::ValidateProtocol()
{
    // The results of these checks are not used, so stopping the save is up to CheckControlFilled
    // itself. Start date, board and note are not checked here.
    CheckControlFilled(cxDBteProtokol, QStringLiteral("Číslo protokolu je nutno zadat"));
    CheckControlFilled(cxDBdeDatumZkousky, QStringLiteral("Datum zkoušky je nutno zadat"));
    CheckControlFilled(cxDBMemoAdresa, QStringLiteral("Adresu zkoušek je nutno zadat"));
    return true;
}

int TFormEditProtokolTNZ::LastNumber()
{
    // The last number is asked for this customer, not for the course table as a whole.
    TDM1NumberSeries series(*Dataset()->Database());
    return series.GetLastTNZCourse(Customer());
}

bool TFormEditProtokolTNZ::IsNumberUsed(int ANumber, db::Transaction *ATransaction)
{
    TDM1NumberSeries series(*Dataset()->Database());
    return series.IsTNZCourseUsed(Customer(), ANumber, ATransaction);
}

bool EditProtokolTNZ(db::DataSet &AProtocols)
{
    // The dialog lives on the stack and is gone when this function returns, so nothing may keep a
    // pointer to it.
    TFormEditProtokolTNZ dialog;
    return ExecuteProtocolHeader(dialog, AProtocols);
}
