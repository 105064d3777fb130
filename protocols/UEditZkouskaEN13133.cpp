/*
 * Adapts the general exam-record dialog to brazing exams. The constructor picks the rules, adds
 * the brazing editors to the main tab and registers some of them under their field names;
 * BindEditors and HookEditors then extend the base versions with the same editors. InitDialog
 * loads the BPS documents, fills a new row and applies the rules last. CopyDocumentValues carries
 * the values of a BPS document into the row.
 */
#include "protocols/UEditZkouskaEN13133.h"

#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Makes a combo box that offers fixed suggestions but also accepts typed text, because it is
// editable. AParent owns the result.
QComboBox *NewTextCombo(const QStringList &AItems, QWidget *AParent)
{
    auto *combo = new QComboBox(AParent);
    combo->setEditable(true);
    combo->addItems(AItems);
    // Adding items to an empty combo box selects the first one, so without this reset the flux
    // editor would start out showing "FH 10". It has to come after addItems.
    combo->setCurrentIndex(-1);
    return combo;
}

} // namespace

TFormEditZkouskaEN13133::TFormEditZkouskaEN13133(QWidget *AParent) : TFormEditZkouskaENStd(AParent)
{
    SetRules(EN13133Rules, EN13133Check);
    FWPSType = wtBPS;
    RemoveControls({cxDBceTloustkaMetodou1, lblTloustkaMetodou1});
    // Both standards are accepted while the form is being built; InitDialog replaces this list
    // once it can ask whether the row is new.
    SetAllowedENCodes({13133, 13585});
    QWidget *p = tsMain;

    cxDBcbxTavidlo = NewTextCombo({QStringLiteral("FH 10"), QStringLiteral("FH 11"), QStringLiteral("FH 12"),
                                   QStringLiteral("FH 20"), QStringLiteral("FH 21"), QStringLiteral("FH 30"),
                                   QStringLiteral("FH 40"), QStringLiteral("FL 10"), QStringLiteral("FL 20")},
                                  p);
    cxDBteTavidloSpec = NewEdit(QString(), false);
    AddRow(QStringLiteral("Tavidlo:"), {cxDBcbxTavidlo, cxDBteTavidloSpec});
    cxDBtePreplatovani = NewEdit(QString(), false);
    AddRow(QStringLiteral("Délka přeplátování:"), {cxDBtePreplatovani});
    cxDBcbxOhrev = NewTextCombo({QStringLiteral("acetylen / kyslík"), QStringLiteral("acetylen / vzduch"),
                                 QStringLiteral("zemní plyn / vzduch"), QStringLiteral("zemní plyn / kyslík"),
                                 QStringLiteral("propan / vzduch"), QStringLiteral("propan / kyslík")},
                                p);
    cxDBcbxOhrev->setToolTip(QStringLiteral("Plyny použité pro ohřev při pájení"));
    AddRow(QStringLiteral("Ohřev / plyny:"), {cxDBcbxOhrev});
    cxDBteHorak = NewEdit(QStringLiteral("Velikost použitého hořáku"), true);
    AddRow(QStringLiteral("Velikost a č. hořáku:"), {cxDBteHorak});
    cxDBlcbStupenMechanizace =
        PresetLookup(QStringLiteral("dsStupenMechanizace"), QStringLiteral("ZKRATKA"), QStringLiteral("POPIS"), p);
    AddRow(QStringLiteral("Stupeň mechanizace:"), {cxDBlcbStupenMechanizace});
    cxDBteZpusobNanaseniPajky = NewEdit(QString(), false);
    AddRow(QStringLiteral("Způsob nanášení pájky:"), {cxDBteZpusobNanaseniPajky});
    cxDBteSmerNanaseniPajky = NewEdit(QString(), false);
    AddRow(QStringLiteral("Směr nanášení pájky:"), {cxDBteSmerNanaseniPajky});
    cxDBmeZarizeni = NewEdit(QStringLiteral("Označení BPAR"), true);
    AddRow(QStringLiteral("Zařízení při mech. pájení:"), {cxDBmeZarizeni});
    cxDBcbxTlakovaZarizeni = NewCheckBox(QStringLiteral("Tlaková zařízení dle PED 2014/68/EU"), QString());
    AddRow(QString(), {cxDBcbxTlakovaZarizeni});

    // The names have to match the ones used in BindEditors. TAVIDLO, OHREVPLYNY, HORAK, ZARIZENI
    // and TLAKOVAZARIZENI are bound there but not registered here.
    AddFieldControls(QStringLiteral("TAVIDLOSPEC"), {cxDBteTavidloSpec});
    AddFieldControls(QStringLiteral("STUPENMECHANIZACE"), {cxDBlcbStupenMechanizace});
    AddFieldControls(QStringLiteral("PREPLATOVANI"), {cxDBtePreplatovani});
    AddFieldControls(QStringLiteral("ZPUSOBNANASENIPAJKY"), {cxDBteZpusobNanaseniPajky});
    AddFieldControls(QStringLiteral("SMERNANASENIPAJKY"), {cxDBteSmerNanaseniPajky});
    AddFieldList(QStringLiteral("STUPENMECHANIZACE"), cxDBlcbStupenMechanizace, QStringLiteral("ZKRATKA"));
}

void TFormEditZkouskaEN13133::BindEditors()
{
    TFormEditZkouskaENStd::BindEditors();
    BindField(cxDBcbxTavidlo, QStringLiteral("TAVIDLO"));
    BindField(cxDBteTavidloSpec, QStringLiteral("TAVIDLOSPEC"));
    BindField(cxDBtePreplatovani, QStringLiteral("PREPLATOVANI"));
    BindField(cxDBcbxOhrev, QStringLiteral("OHREVPLYNY"));
    BindField(cxDBteHorak, QStringLiteral("HORAK"));
    BindField(cxDBcbxTlakovaZarizeni, QStringLiteral("TLAKOVAZARIZENI"));
    BindField(cxDBlcbStupenMechanizace, QStringLiteral("STUPENMECHANIZACE"));
    BindField(cxDBteZpusobNanaseniPajky, QStringLiteral("ZPUSOBNANASENIPAJKY"));
    BindField(cxDBteSmerNanaseniPajky, QStringLiteral("SMERNANASENIPAJKY"));
    BindField(cxDBmeZarizeni, QStringLiteral("ZARIZENI"));
}

// The members are QPointers to different classes, so each is cast to QWidget * to give the list
// one element type. The casts need the complete widget classes, not just forward declarations.
void TFormEditZkouskaEN13133::HookEditors()
{
    TFormEditZkouskaENStd::HookEditors();
    for (QWidget *editor : {static_cast<QWidget *>(cxDBlcbCisloEN), static_cast<QWidget *>(cxDBcbxTavidlo),
                            static_cast<QWidget *>(cxDBtePrumer)})
        HookEditor(editor, true);
}

void TFormEditZkouskaEN13133::InitDialog()
{
    TFormEditZkouskaENStd::InitDialog();
    // The procedure is joined per document with its BPS as argument. A document for which it
    // returns no row gets a null POCETVRSTEV and drops out at the outer condition, as does one
    // with 0. The subquery is needed because a where clause cannot refer to aliases of its own
    // select list.
    OpenDocuments(QStringLiteral("select * from (\n"
                                 "select BPS.*, BPS.BPS as WPS, P.*, P.P_POCETVRSTEV as POCETVRSTEV,\n"
                                 "P.P_POCETHOUSENEK as POCETHOUSENEK,\n"
                                 "P.P_ZPUSOBNANASENIPAJKY as ZPUSOBNANASENIPAJKY,\n"
                                 "P.P_SMERNANASENIPAJKY as SMERNANASENIPAJKY\n"
                                 "from BPS\n"
                                 "left outer join\n"
                                 "PROC_GETBPSPARAMS(BPS.BPS) as p\n"
                                 "on 1 = 1)\n"
                                 "where POCETVRSTEV > 0\n"
                                 "order by BPS"));
    // An existing row keeps its stored values. The defaults of a new row are set before
    // ApplyRules, so that the rules work on the filled row.
    if (IsNewRecord())
        SetValues(EN13133NewRowValues(RowValues()));
    SetAllowedENCodes(EN13133Codes(IsNewRecord()));
    ApplyRules();
}

// The parameters are copied after the document values, so they have the last word on a field that
// both set. TFormEditZkouskaEN1418 uses the reverse order.
void TFormEditZkouskaEN13133::CopyDocumentValues()
{
    SetValues(EN13133BPSValues(DocumentValues()));
    CopyBPSParams();
}
