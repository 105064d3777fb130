/*
 * Adapts the common course header dialog to basic-course protocols. ZakladniKind describes the
 * variant to the base class, and the overrides add the fourth board member's binding and the list
 * of values that must be filled in. The rest of the dialog's work is left to
 * TFormEditCourseHeader.
 */
#include "protocols/UEditProtokolZakladni.h"

#include "examrules/UMEWeldersBaseExam.h"
#include "platform/db/DataSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// A free function, because its result is an argument of the base constructor and is needed before
// any member of the derived class exists.
TCourseHeaderKind ZakladniKind()
{
    TCourseHeaderKind kind;
    kind.Header = {QStringLiteral("APROTOKOLYZAKLADNI"), QLatin1Char('S'), QStringLiteral("PROC_UZAVRIPROTOKOLZAKLADNI")};
    kind.Presets = {QStringLiteral("TEXTPROTOKOLYZAKLADNI"), QStringLiteral("APROTOKOLYZAKLADNI"), false};
    kind.PresetList = QStringLiteral("dsProtokolyZakladni");
    kind.CustomerLabel = QStringLiteral("Škola:");
    kind.CustomerFormat = QStringLiteral("%1-%2");
    kind.DesignationUse = MEBaseExamFlags::cAllowBasicExam;
    kind.ClearWithoutPresets = true;
    return kind;
}

} // namespace

TFormEditProtokolZakladni::TFormEditProtokolZakladni(QWidget *AParent) : TFormEditCourseHeader(ZakladniKind(), AParent)
{
    cxDBteKomise4 = new QLineEdit(this);
    // The base constructor has already built the page, so the row lands below the rows it added.
    BasicPage()->addRow(QStringLiteral("4. člen komise:"), cxDBteKomise4);
}

void TFormEditProtokolZakladni::BindEditors(db::DataSet &AProtocols)
{
    // The base binds the common editors; without this call only the fourth member would be bound.
    TFormEditCourseHeader::BindEditors(AProtocols);
    Bindings().Bind(cxDBteKomise4, &AProtocols, QStringLiteral("KOMISE4"));
}

// Pairs each editor with the message shown when it is empty. The board members are not in the
// list, so they may stay blank.
std::vector<std::pair<QWidget *, QString>> TFormEditProtokolZakladni::RequiredControls() const
{
    return {{cxDBteProtokol, QStringLiteral("Číslo protokolu je nutno zadat")},
            {cxDBlcbZkouska, QStringLiteral("Označení zkoušky je nutno zadat")},
            {cxDBteTeorie, QStringLiteral("Počet hodin teorie je nutno zadat")},
            {cxDBtePraxe, QStringLiteral("Počet hodin praxe je nutno zadast")},
            {cxDBdeZacatek, QStringLiteral("Datum zahájení kurzu je nutno zadat")},
            {cxDBdeKonec, QStringLiteral("Datum ukončení kurzu je nutno zadat")},
            {cxDBdeDatumZkousky, QStringLiteral("Datum zkoušek je nutno zadat")},
            {cxDBMemoNazev, QStringLiteral("Název zkoušky je nutno zadat")}};
}

bool EditProtokolZakladni(db::DataSet &AProtocols)
{
    TFormEditProtokolZakladni dialog;
    return ExecuteProtocolHeader(dialog, AProtocols);
}
