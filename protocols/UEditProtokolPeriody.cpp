/*
 * Builds the header dialog for periodic exam protocols on top of the shared header base. The
 * constructor lays out the editors, the base's Prepare then calls BindEditors and, for a new row,
 * PrepareNewRow before it loads the editors. Numbering, saving and closing stay with the base,
 * which works from the table, customer type and procedure passed to it.
 */
#include "protocols/UEditProtokolPeriody.h"

#include "core/UMEditRepository.h"
#include "platform/db/DataSet.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormEditProtokolPeriody::TFormEditProtokolPeriody(QWidget *AParent)
    : TFormEditProtocolHeader({QStringLiteral("APROTOKOLYPERIODY"), QLatin1Char('T'),
                               QStringLiteral("PROC_UZAVRIPROTOKOLPERIODY")},
                              AParent)
{
    setObjectName(QStringLiteral("FormEditProtokolPeriody"));
    auto *form = new QFormLayout;
    // The number editor was created by the base constructor; it just gets its place in the form
    // here.
    form->addRow(QStringLiteral("Protokol číslo:"), cxDBteProtokol);
    cxDBdeDatumZkousky = new QDateEdit(this);
    cxDBdeDatumZkousky->setObjectName(QStringLiteral("cxDBdeDatumZkousky"));
    cxDBdeDatumZkousky->setCalendarPopup(true);
    TMEditRepository::ApplyNullableDate(*cxDBdeDatumZkousky);
    form->addRow(QStringLiteral("Datum:"), cxDBdeDatumZkousky);
    cxDBMemoPoznamka = new QPlainTextEdit(this);
    cxDBMemoPoznamka->setObjectName(QStringLiteral("cxDBMemoPoznamka"));
    cxDBMemoPoznamka->setMaximumHeight(80);
    form->addRow(QStringLiteral("Poznámka:"), cxDBMemoPoznamka);
    cxteTechnolog = new QLineEdit(this);
    cxteTechnolog->setObjectName(QStringLiteral("cxteTechnolog"));
    cxteTechnolog->setEnabled(false);
    form->addRow(QStringLiteral("Technolog:"), cxteTechnolog);
    cxDBteMistoZkousky = TMEditRepository::Create(TMEditRepository::cxerteOkres, this);
    cxDBteMistoZkousky->setObjectName(QStringLiteral("cxDBteMistoZkousky"));
    form->addRow(QStringLiteral("Místo zkoušky:"), cxDBteMistoZkousky);
    ContentLayout()->addLayout(form);
    // The base created the close box and the buttons before these editors, so by default they
    // would come first in the tab order; this puts the date right after the number.
    setTabOrder(cxDBteProtokol, cxDBdeDatumZkousky);
}

void TFormEditProtokolPeriody::BindEditors(db::DataSet &AProtocols)
{
    Bindings().Bind(cxDBdeDatumZkousky, &AProtocols, QStringLiteral("DATUMZKOUSKY"));
    Bindings().Bind(cxDBMemoPoznamka, &AProtocols, QStringLiteral("POZNAMKA"));
    Bindings().Bind(cxDBteMistoZkousky, &AProtocols, QStringLiteral("MISTOZKOUSKY"));
    // Display text, not a binding, so saving does not write it back. The second number is padded
    // to three digits and longer ones are kept whole: 5 and 7 give "5/007", 5 and 1234 give
    // "5/1234".
    cxteTechnolog->setText(QStringLiteral("%1/%2")
                               .arg(AProtocols.Value(QStringLiteral("ZO")).toInt())
                               .arg(AProtocols.Value(QStringLiteral("EVCISLO")).toInt(), 3, 10, QLatin1Char('0')));
}

void TFormEditProtokolPeriody::PrepareNewRow(db::DataSet &AProtocols)
{
    // Set in the dataset, not in the editor, because the base loads the editors from the dataset
    // afterwards.
    AProtocols.SetValue(QStringLiteral("DATUMZKOUSKY"), QDate::currentDate());
}

QString TFormEditProtokolPeriody::EditCaption() const
{
    const db::DataSet &row = *Dataset();
    // Unlike the technologist field, nothing is padded here: 5, 7 and 12 give "Protokol č.
    // 5/7/12".
    return QStringLiteral("Protokol č. %1/%2/%3")
        .arg(row.Value(QStringLiteral("ZO")).toInt())
        .arg(row.Value(QStringLiteral("EVCISLO")).toInt())
        .arg(row.Value(QStringLiteral("PROTOKOL")).toInt());
}

bool EditProtokolPeriody(db::DataSet &AProtocols)
{
    TFormEditProtokolPeriody dialog;
    return ExecuteProtocolHeader(dialog, AProtocols);
}
