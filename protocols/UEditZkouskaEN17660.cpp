/*
 * Builds the exam dialog for reinforcing-steel welding on top of the shared EN dialog. The
 * constructor picks the rules and the check, drops the base controls this kind does without and
 * registers its own editors under their field names, so that the rules can switch them. InitDialog
 * then opens the documents and runs the rules over the row. Choosing a document ends in
 * CopyDocumentValues, which writes the document's values into the row.
 */
#include "protocols/UEditZkouskaEN17660.h"

#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"

#include <QLabel>
#include <QLineEdit>

TFormEditZkouskaEN17660::TFormEditZkouskaEN17660(QWidget *AParent) : TFormEditZkouskaENStd(AParent)
{
    SetRules(EN17660Rules, EN17660Check);
    FWPSType = wtWPS;
    RemoveControls({cxDBteTvar, lblTvar, cxDBceTloustkaMetodou1, lblTloustkaMetodou1, cxDBtePrumer, lblPrumer});
    SetAllowedENCodes(EN17660Codes());
    QWidget *p = tsMain;

    cxDBteOchrPlyn = NewEdit(QStringLiteral("Ochranný plyn"), false);
    cxDBteOchrPlynSpec = NewEdit(QStringLiteral("Specifikace ochranného plynu"), false);
    AddRow(QStringLiteral("Ochranný plyn:"), {cxDBteOchrPlyn, cxDBteOchrPlynSpec});
    cxDBlcbKoren1 = PresetLookup(QStringLiteral("dsKoren1"), QStringLiteral("KOREN"), QStringLiteral("KOREN"), p);
    cxDBlcbKoren2 = PresetLookup(QStringLiteral("dsKoren2"), QStringLiteral("KOREN"), QStringLiteral("KOREN"), p);
    // Both backing lookups start disabled; the rules enable them through the KOREN1 and KOREN2
    // entries below.
    cxDBlcbKoren1->setEnabled(false);
    cxDBlcbKoren2->setEnabled(false);
    lblKoren = AddRow(QStringLiteral("Úprava kořenu:"), {cxDBlcbKoren1, cxDBlcbKoren2});
    cxDBlcbVicevrstvy =
        PresetLookup(QStringLiteral("dsVicevrstvy"), QStringLiteral("VICEVRSTVY"), QStringLiteral("POPIS"), p);
    cxDBlcbVicevrstvy->setToolTip(QStringLiteral("Jedno / vícevrstvý svar"));
    AddRow(QStringLiteral("Vícevrstvý svar:"), {cxDBlcbVicevrstvy});

    // OCHRPLYN gets no entry here, so a rule state for it would find no control and its edit stays
    // disabled as created.
    AddFieldControls(QStringLiteral("OCHRPLYNSPEC"), {cxDBteOchrPlynSpec});
    AddFieldControls(QStringLiteral("KOREN1"), {cxDBlcbKoren1, lblKoren});
    AddFieldControls(QStringLiteral("KOREN2"), {cxDBlcbKoren2});
    AddFieldControls(QStringLiteral("VICEVRSTVY"), {cxDBlcbVicevrstvy});
}

void TFormEditZkouskaEN17660::BindEditors()
{
    TFormEditZkouskaENStd::BindEditors();
    BindField(cxDBteOchrPlyn, QStringLiteral("OCHRPLYN"));
    BindField(cxDBteOchrPlynSpec, QStringLiteral("OCHRPLYNSPEC"));
    BindField(cxDBlcbKoren1, QStringLiteral("KOREN1"));
    BindField(cxDBlcbKoren2, QStringLiteral("KOREN2"));
    BindField(cxDBlcbVicevrstvy, QStringLiteral("VICEVRSTVY"));
}

void TFormEditZkouskaEN17660::HookEditors()
{
    TFormEditZkouskaENStd::HookEditors();
    for (QWidget *editor : {static_cast<QWidget *>(cxDBlcbCisloEN), static_cast<QWidget *>(cxDBteOchrPlyn),
                            static_cast<QWidget *>(cxDBlcbKoren1), static_cast<QWidget *>(cxDBlcbKoren2),
                            static_cast<QWidget *>(cxDBlcbVicevrstvy)})
        HookEditor(editor, true);
}

void TFormEditZkouskaEN17660::InitDialog()
{
    TFormEditZkouskaENStd::InitDialog();
    // The closing parenthesis ends the subquery that WPSDocumentSQL opens.
    OpenDocuments(WPSDocumentSQL(QStringLiteral("where BETONARSKA = 1)")));
    // A stored row keeps its values; defaults go to a new one, before the rules, so that the rules
    // judge the filled row.
    if (IsNewRecord())
        SetValues(EN17660NewRowValues());
    ApplyRules();
}

void TFormEditZkouskaEN17660::CopyDocumentValues()
{
    SetValues(EN17660WPSValues(DocumentValues()));
    CopyWPSParams();
}
