/*
 * Adapts the general exam-record dialog to EN 1418 and EN ISO 14732 exams, with one welding
 * process and a choice of qualification method. The constructor adds the editors, while the radio
 * buttons for the method are created later from the items that the rule state delivers. A click
 * writes the code of the chosen item to the row, and each rule pass through ApplyRuleState
 * rebuilds the buttons if needed and shows the stored code again. The position of an item in
 * FQualificationItems doubles as its button id, which ties these steps together. InitDialog and
 * CopyDocumentValues also depend on the current time, taken from ServerNow.
 */
#include "protocols/UEditZkouskaEN1418.h"

#include "core/UDM1.h"
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Shared by the click handler, the control registration and ShowQualification, so that they work
// on the same field.
const QString cZpusobKvalifikace = QStringLiteral("ZPUSOBKVALIFIKACE");

} // namespace

TFormEditZkouskaEN1418::TFormEditZkouskaEN1418(QWidget *AParent) : TFormEditZkouskaENStd(AParent)
{
    // The rules need to know whether the row is new. The lambda asks at each evaluation, since the
    // constructor has no row to ask about yet.
    SetRules([this](const QVariantMap &ARow) { return EN1418Rules(ARow, IsNewRecord()); }, EN1418Check);
    FWPSType = wtWPS;
    // Uses the clock of the workstation when there is no data module. As a replaceable function it
    // is evaluated on each call, not once here.
    ServerNow = [] { return DM1() ? DM1()->GetDBServerDateTime() : QDateTime::currentDateTime(); };
    // One process only: no second process and no thickness by the first;
    // the total thickness is not required.
    RemoveControls({cxDBceTloustkaMetodou1, lblTloustkaMetodou1, cxDBteMetoda2, lblMetoda2});
    DeleteNotEmptyControlValidator(cxDBteTloustka);
    SetAllowedENCodes({1418, 14732});
    QWidget *p = tsMain;

    cxDBteWPAR = NewEdit(QStringLiteral("Zkušební protokol WPQR"), true);
    AddRow(QStringLiteral("WPQR (zk. prot.):"), {cxDBteWPAR});
    cxDBteOchrPlyn = NewEdit(QStringLiteral("Ochranný plyn"), false);
    cxDBteOchrPlynSpec = NewEdit(QStringLiteral("Specifikace ochranného plynu"), false);
    AddRow(QStringLiteral("Ochranný plyn:"), {cxDBteOchrPlyn, cxDBteOchrPlynSpec});
    cxDBteSvarJednotka = NewEdit(QStringLiteral("Označení svařovací jednotky"), true);
    AddRow(QStringLiteral("Svařovací jednotka:"), {cxDBteSvarJednotka});
    cxDBmeRobot = NewEdit(QString(), true);
    AddRow(QStringLiteral("Typ robotu:"), {cxDBmeRobot});
    cxDBmeRidiciJednotka = NewEdit(QStringLiteral("Označení řídící jednotky"), true);
    AddRow(QStringLiteral("Řídící jednotka:"), {cxDBmeRidiciJednotka});
    cxDBlcbKoren2 = PresetLookup(QStringLiteral("dsKoren2"), QStringLiteral("KOREN"), QStringLiteral("KOREN"), p);
    AddRow(QStringLiteral("Podložení:"), {cxDBlcbKoren2});
    cxDBlcbVicevrstvy =
        PresetLookup(QStringLiteral("dsVicevrstvy"), QStringLiteral("VICEVRSTVY"), QStringLiteral("POPIS"), p);
    cxDBlcbVicevrstvy->setToolTip(QStringLiteral("Jedno / vícevrstvý svar"));
    AddRow(QStringLiteral("Vícevrstvý svar:"), {cxDBlcbVicevrstvy});
    cxDBlcbStupenMechanizace =
        PresetLookup(QStringLiteral("dsStupenMechanizace"), QStringLiteral("ZKRATKA"), QStringLiteral("POPIS"), p);
    AddRow(QStringLiteral("Stupeň mechanizace:"), {cxDBlcbStupenMechanizace});
    cxDBlcbZpusobObnoveni = CodeLookup({{QStringLiteral("a"), QStringLiteral("a) každých šest let")},
                                        {QStringLiteral("b"), QStringLiteral("b) každé tři roky")}},
                                       p);
    // The label is kept so that it can be registered with its lookup under ZPUSOBOBNOVENI below;
    // the two then belong to the same field.
    lblZpusobObnoveni = AddRow(QStringLiteral("Způsob obnovení:"), {cxDBlcbZpusobObnoveni});
    const QString sensorHint = QStringLiteral("Zaškrtněte, pokud bylo svařováno se snímačem svaru");
    cxDBcbxSnimacSpoje = NewCheckBox(QStringLiteral("Snímač spoje"), sensorHint);
    cxDBcbSnimacOblouku = NewCheckBox(QStringLiteral("Snímač oblouku"), sensorHint);
    cxDBcbPrimaVT = NewCheckBox(QStringLiteral("Přímá VT kontrola"), sensorHint);
    cxDBcbxTlakovaZarizeni = NewCheckBox(QStringLiteral("PED 2014/68/EU"), QString());
    AddRow(QString(), {cxDBcbxSnimacSpoje, cxDBcbSnimacOblouku, cxDBcbPrimaVT});
    AddRow(QString(), {cxDBcbxTlakovaZarizeni});
    cxDBrgZpusobKvalifikace = new QGroupBox(QStringLiteral("Způsob kvalifikace:"), p);
    // BuildQualificationGroup casts this layout to QGridLayout without a check, so the type must
    // stay the same in both places.
    new QGridLayout(cxDBrgZpusobKvalifikace);
    FQualification = new QButtonGroup(this);
    // idClicked fires on a click but not on setChecked, so showing a stored value does not write
    // it back to the row. The id is an index into FQualificationItems and is checked against the
    // current list before use.
    connect(FQualification, &QButtonGroup::idClicked, this, [this](int AIndex) {
        if (AIndex >= 0 && AIndex < FQualificationItems.size() && Dataset())
            SetFieldValue(cZpusobKvalifikace, FQualificationItems.at(AIndex).first);
    });
    AddRow(QString(), {cxDBrgZpusobKvalifikace});

    AddFieldControls(QStringLiteral("OCHRPLYNSPEC"), {cxDBteOchrPlynSpec});
    AddFieldControls(QStringLiteral("STUPENMECHANIZACE"), {cxDBlcbStupenMechanizace});
    AddFieldControls(QStringLiteral("SVARJEDNOTKA"), {cxDBteSvarJednotka});
    AddFieldControls(QStringLiteral("RIDICIJEDNOTKA"), {cxDBmeRidiciJednotka});
    AddFieldControls(QStringLiteral("ROBOT"), {cxDBmeRobot});
    AddFieldControls(QStringLiteral("KOREN2"), {cxDBlcbKoren2});
    AddFieldControls(QStringLiteral("VICEVRSTVY"), {cxDBlcbVicevrstvy});
    AddFieldControls(QStringLiteral("ZPUSOBOBNOVENI"), {cxDBlcbZpusobObnoveni, lblZpusobObnoveni});
    AddFieldControls(cZpusobKvalifikace, {cxDBrgZpusobKvalifikace});
    AddFieldList(QStringLiteral("KOREN2"), cxDBlcbKoren2, QStringLiteral("KOREN"));
    AddFieldList(QStringLiteral("STUPENMECHANIZACE"), cxDBlcbStupenMechanizace, QStringLiteral("ZKRATKA"));
    AddFieldList(QStringLiteral("ZPUSOBOBNOVENI"), cxDBlcbZpusobObnoveni, QStringLiteral("ZKRATKA"));
}

// ZPUSOBKVALIFIKACE is not bound here: its radio buttons write the field in the click handler and
// are set by ShowQualification.
void TFormEditZkouskaEN1418::BindEditors()
{
    TFormEditZkouskaENStd::BindEditors();
    BindField(cxDBteWPAR, QStringLiteral("WPAR"));
    BindField(cxDBteOchrPlyn, QStringLiteral("OCHRPLYN"));
    BindField(cxDBteOchrPlynSpec, QStringLiteral("OCHRPLYNSPEC"));
    BindField(cxDBteSvarJednotka, QStringLiteral("SVARJEDNOTKA"));
    BindField(cxDBmeRobot, QStringLiteral("ROBOT"));
    BindField(cxDBmeRidiciJednotka, QStringLiteral("RIDICIJEDNOTKA"));
    BindField(cxDBlcbKoren2, QStringLiteral("KOREN2"));
    BindField(cxDBlcbVicevrstvy, QStringLiteral("VICEVRSTVY"));
    BindField(cxDBlcbStupenMechanizace, QStringLiteral("STUPENMECHANIZACE"));
    BindField(cxDBlcbZpusobObnoveni, QStringLiteral("ZPUSOBOBNOVENI"));
    BindField(cxDBcbxSnimacSpoje, QStringLiteral("SNIMACSPOJE"));
    BindField(cxDBcbSnimacOblouku, QStringLiteral("SNIMACOBLOUKU"));
    BindField(cxDBcbPrimaVT, QStringLiteral("PRIMAVT"));
    BindField(cxDBcbxTlakovaZarizeni, QStringLiteral("TLAKOVAZARIZENI"));
}

void TFormEditZkouskaEN1418::HookEditors()
{
    TFormEditZkouskaENStd::HookEditors();
    for (QWidget *editor : {static_cast<QWidget *>(cxDBlcbCisloEN), static_cast<QWidget *>(cxDBteOchrPlyn),
                            static_cast<QWidget *>(cxDBlcbKoren2), static_cast<QWidget *>(cxDBlcbVicevrstvy)})
        HookEditor(editor, true);
}

void TFormEditZkouskaEN1418::InitDialog()
{
    TFormEditZkouskaENStd::InitDialog();
    // The second closing parenthesis has no partner in this fragment; it pairs with the text that
    // WPSDocumentSQL puts around it, so keep it when changing the filter.
    OpenDocuments(WPSDocumentSQL(QStringLiteral("where STUPENMECHANIZACE in ('A','P'))")));
    // The cut-over to EN ISO 14732 is read once, from the server's clock.
    const QDateTime now = ServerNow();
    // The defaults and the allowed codes below get the same time, so they cannot end up on
    // different sides of the cut-over.
    if (IsNewRecord())
        SetValues(EN1418NewRowValues(now));
    SetAllowedENCodes(EN1418Codes(IsNewRecord(), now));
    ApplyRules();
}

// The values derived from the document are set after the general WPS parameters and so prevail on
// a shared field. The time is read afresh, so a dialog left open does not reuse the one from
// InitDialog.
void TFormEditZkouskaEN1418::CopyDocumentValues()
{
    CopyWPSParams();
    SetValues(EN1418WPSValues(DocumentValues(), ServerNow()));
}

// Keeps the order of the items, so a position in the result is also the id of the matching button.
QStringList TFormEditZkouskaEN1418::QualificationCodes() const
{
    QStringList r;
    for (const auto &item : FQualificationItems)
        r << item.first;
    return r;
}

// Clicks the button instead of checking it, so that the handler runs and the field is written. An
// unknown code gives index -1, for which no button exists, and nothing happens.
void TFormEditZkouskaEN1418::ChooseQualification(const QString &ACode)
{
    const int index = QualificationCodes().indexOf(ACode);
    if (QAbstractButton *button = FQualification->button(index))
        button->click();
}

void TFormEditZkouskaEN1418::BuildQualificationGroup(const QString &ACaption,
                                                     const QList<QPair<QString, QString>> &AItems)
{
    cxDBrgZpusobKvalifikace->setTitle(ACaption);
    // With unchanged items the buttons stay alive and keep their ids; only the caption, set above,
    // may differ.
    if (AItems == FQualificationItems)
        return;
    FQualificationItems = AItems;
    // buttons() returns a copy of the list, so removing and deleting inside the loop does not
    // disturb the iteration.
    for (QAbstractButton *button : FQualification->buttons()) {
        FQualification->removeButton(button);
        delete button;
    }
    auto *grid = static_cast<QGridLayout *>(cxDBrgZpusobKvalifikace->layout());
    for (int i = 0; i < AItems.size(); ++i) {
        auto *button = new QRadioButton(AItems.at(i).second, cxDBrgZpusobKvalifikace);
        FQualification->addButton(button, i);
        // Two columns, filled row by row.
        grid->addWidget(button, i / 2, i % 2);
    }
}

// Spaces around the stored code are ignored. An empty or unknown code normally gives index -1,
// which matches no id, so every button ends up unchecked.
void TFormEditZkouskaEN1418::ShowQualification()
{
    const int index = QualificationCodes().indexOf(FieldValue(cZpusobKvalifikace).toString().trimmed());
    // An exclusive group does not let its checked button be unchecked, so the old choice would
    // remain when no item matches.
    FQualification->setExclusive(false);
    for (QAbstractButton *button : FQualification->buttons())
        button->setChecked(FQualification->id(button) == index);
    FQualification->setExclusive(true);
}

// The buttons must exist before the stored code can be shown, and newly built ones start
// unchecked, hence the order. The result is that of the base class; the button group does not
// affect it.
bool TFormEditZkouskaEN1418::ApplyRuleState(const TENRecordState &AState)
{
    const bool changed = TFormEditZkouskaENStd::ApplyRuleState(AState);
    // The group stands for the field only while it has items.
    BuildQualificationGroup(AState.GroupCaption, AState.GroupItems);
    ShowQualification();
    return changed;
}
