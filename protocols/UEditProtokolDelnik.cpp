/*
 * Specialises the course header dialog for trained-worker protocols. A kind record supplies the
 * table, customer type, close procedure and presets, and the class adds an organisation lookup and
 * a text for the scope of the authorisation. EditProtokolDelnik passes the finished dialog to
 * ExecuteProtocolHeader, whose Prepare step calls BindEditors before the dialog is shown.
 */
#include "protocols/UEditProtokolDelnik.h"

#include "core/UMEditRepository.h"
#include "examrules/UMEWeldersBaseExam.h"
#include "platform/db/DataSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

TCourseHeaderKind DelnikKind()
{
    TCourseHeaderKind kind;
    // The customer type is fixed to 'T' here, so Customer() does not read TYPODBER from the row.
    kind.Header = {QStringLiteral("APROTOKOLYDELNICI"), QLatin1Char('T'), QStringLiteral("PROC_UZAVRIPROTOKOLDELNICI")};
    kind.Presets = {QStringLiteral("TEXTPROTOKOLYDELNICI"), QStringLiteral("APROTOKOLYDELNICI"), true};
    kind.PresetList = QStringLiteral("dsProtokolyDelnici");
    kind.CustomerLabel = QStringLiteral("Technolog:");
    kind.CustomerFormat = QStringLiteral("%1/%2");
    kind.DesignationUse = MEBaseExamFlags::cAllowTraining;
    // A designation of neither table keeps what was typed.
    kind.ClearWithoutPresets = false;
    return kind;
}

} // namespace

TFormEditProtokolDelnik::TFormEditProtokolDelnik(QWidget *AParent) : TFormEditCourseHeader(DelnikKind(), AParent)
{
    // Six characters limit the number to 999999, tighter than the 999999999 of the base validator.
    cxDBteProtokol->setMaxLength(6);
    QWidget *organizace = TMEditRepository::Create(TMEditRepository::cxerPodnik, this);
    // The repository returns a widget for the form row; the combo inside it is what gets bound and
    // checked, so both pointers are needed.
    cxDBlcbOrganizace = TMEditRepository::LookupCombo(organizace);
    cxDBlcbOrganizace->setObjectName(QStringLiteral("cxDBlcbOrganizace"));
    BasicPage()->addRow(QStringLiteral("Pro organizaci:"), organizace);
    cxDBMemoOpravneni = new QPlainTextEdit(this);
    // Rows count from 0, so this becomes the second row of a page the base constructor has already
    // filled.
    OtherPage()->insertRow(1, QStringLiteral("Rozsah oprávnění:"), cxDBMemoOpravneni);
}

void TFormEditProtokolDelnik::BindEditors(db::DataSet &AProtocols)
{
    // The base binds the editors shared by courses; leaving this call out would leave them
    // unbound.
    TFormEditCourseHeader::BindEditors(AProtocols);
    Bindings().Bind(cxDBlcbOrganizace, &AProtocols, QStringLiteral("ORGANIZACE"));
    Bindings().Bind(cxDBMemoOpravneni, &AProtocols, QStringLiteral("OPRAVNENI"));
}

std::vector<std::pair<QWidget *, QString>> TFormEditProtokolDelnik::RequiredControls() const
{
    // Pairs each editor that must be filled with the message for it; the organisation and the
    // authorisation are the two this class adds itself.
    return {{cxDBteProtokol, QStringLiteral("Protokol je nutno zadat")},
            {cxDBlcbOrganizace, QStringLiteral("Organizaci je nutno zadat")},
            {cxDBlcbZkouska, QStringLiteral("Zkoušku je nutno zadat")},
            {cxDBteTeorie, QStringLiteral("Počet hodin teorie je nutno zadat")},
            {cxDBtePraxe, QStringLiteral("Počet hodin praxe je nutno zadat")},
            {cxDBdeZacatek, QStringLiteral("Začátek kurzu je nutno zadat")},
            {cxDBdeKonec, QStringLiteral("Konec kurzu je nutno zadat")},
            {cxDBdeDatumZkousky, QStringLiteral("Datum zkoušky je nutno zadat")},
            {cxDBcbPredseda, QStringLiteral("Předesedu zkušební komise je nutno zadat")},
            {cxDBMemoNazev, QStringLiteral("Název kurzu je nutno zadat")},
            {cxDBMemoOpravneni, QStringLiteral("Oprávnění v kurzu svařování je nutno zadat")}};
}

bool EditProtokolDelnik(db::DataSet &AProtocols)
{
    TFormEditProtokolDelnik dialog;
    return ExecuteProtocolHeader(dialog, AProtocols);
}
