/*
 * Runs one grid dialog for four pick lists, with a static description per list supplying captions,
 * table, value field and print action. The constructor configures the inherited preset grid from
 * that description, opens the table and binds the editors below the grid to its current row. Lists
 * tied to a standard also get a calculated name column and a combo box for CISLOEN. CheckRow()
 * refuses incomplete rows, while OK and Cancel go to the inherited SaveAll() and DropAll(). The
 * EditPreset functions at the end each open the dialog for one list.
 */
#include "registers/UEditPresetEN.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDMPresets.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMLookupComboBox.h"
#include "core/UMain.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "registers/URegisterForms.h"

#include <QAction>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// What differs between the lists. Caption and ValueCaption hold UTF-8 text with Czech letters,
// hence fromUtf8() in the constructor; the other strings are plain ASCII names. Norma tells
// whether rows carry a CISLOEN.
struct TExamPresetDescription
{
    const char *Caption;
    const char *ValueCaption;
    const char *Table;
    const char *ValueField;
    const char *PrintAction;
    bool Norma;
};

const TExamPresetDescription &Description(TExamPresetTable ATable)
{
    static const TExamPresetDescription metody{"Metody svařování", "Metoda", "METODY", "METODA", "ActionPrintMethodList", true};
    static const TExamPresetDescription zaklmat{"Základní materiály", "Zákl. mat.", "ZAKLMAT", "ZAKLMAT",
                                                "ActionPrintBaseMatList", true};
    static const TExamPresetDescription pridmat{"Přídavné materiály", "Příd. mat.", "PRIDMAT", "PRIDMAT",
                                                "ActionPrintFillerMatList", true};
    static const TExamPresetDescription plyny{"Ochranné plyny", "Ochr. plyn", "OCHRPLYNY", "OCHRPLYN",
                                              "ActionPrintShieldGasList", false};
    // OchrPlyny leaves the switch and takes the return below it, which also gives the function a
    // result on every path.
    switch (ATable) {
    case TExamPresetTable::Metody:
        return metody;
    case TExamPresetTable::Zaklmat:
        return zaklmat;
    case TExamPresetTable::Pridmat:
        return pridmat;
    case TExamPresetTable::OchrPlyny:
        break;
    }
    return plyny;
}

const QString cNormaList = QStringLiteral("dxmdENNormy");
const QString cNorma = QStringLiteral("C_NORMA");

} // namespace

TFormEditExamPreset::TFormEditExamPreset(TDM1 &ADM, TExamPresetTable ATable, QWidget *AParent)
    : TFormPresetGridBase(ADM, AParent), FTableKind(ATable)
{
    const TExamPresetDescription &d = Description(ATable);
    setObjectName(QStringLiteral("FormEditExamPreset"));
    setWindowTitle(QString::fromUtf8(d.Caption));
    FTable = QString::fromLatin1(d.Table);
    FPrintAction = QString::fromLatin1(d.PrintAction);
    FValueField = QString::fromLatin1(d.ValueField);
    FValueCaption = QString::fromUtf8(d.ValueCaption);
    ActionInsert->setText(QStringLiteral("&Nový záznam"));
    ActionInsert->setShortcut(QKeySequence(Qt::Key_Insert));
    ActionDelete->setText(QStringLiteral("O&dstranit"));
    ActionDelete->setShortcut(QKeySequence(Qt::Key_Delete));

    QList<std::pair<QString, QString>> shown;
    // The key columns: value alone for shielding gases, value plus CISLOEN for the rest, so the
    // same value may appear under two standards.
    QStringList keys{FValueField};
    // The calculated field and its handler are set up before OpenPresets() opens the query, so the
    // first rows read already have them.
    if (d.Norma) {
        // The standard's name from the presets' list of standards.
        CreateCalculatedField(*pFIBDataSetPresets, cNorma, TMCalcFieldKind::String, 200);
        pFIBDataSetPresets->OnCalcFields = [](db::DataSet &ARow) {
            // The list is looked up at each calculation rather than captured, so the handler holds
            // no pointer to it; without the module or the list the name simply stays null.
            TDMPresets *presets = DMPresets();
            TMPresetList *norms = presets ? presets->List(cNormaList) : nullptr;
            QVariant name;
            const QVariant code = ARow.Value(QStringLiteral("CISLOEN"));
            // A null code is skipped because toInt() would turn it into 0 and could match a
            // standard numbered 0. The loop does not stop at a match, so with duplicate codes the
            // last row's name wins.
            for (int r = 0; norms && !code.isNull() && r < norms->RowCount(); ++r)
                if (norms->Value(r, QStringLiteral("CISLOEN")).toInt() == code.toInt())
                    name = norms->Value(r, QStringLiteral("NORMA"));
            ARow.SetValue(cNorma, name);
        };
        shown.append({cNorma, QStringLiteral("Norma")});
        keys.append(QStringLiteral("CISLOEN"));
    }
    shown.append({FValueField, FValueCaption});
    shown.append({QStringLiteral("POPIS"), QStringLiteral("Popis")});
    // The table name is joined into the SQL as text, which relies on it coming from the fixed
    // descriptions above.
    OpenPresets(QStringLiteral("select * from %1").arg(FTable), FTable, keys, shown);

    auto *form = new QFormLayout;
    if (d.Norma) {
        // Created only for lists with a standard; for shielding gases cxlcbNorma stays null, so
        // any use of it must be preceded by a HasNorma() or null check.
        cxlcbNorma = new TMLookupComboBox(this);
        cxlcbNorma->setObjectName(QStringLiteral("cxlcbNorma"));
        TDMPresets *presets = DMPresets();
        cxlcbNorma->SetListSource(presets ? presets->List(cNormaList) : nullptr);
        cxlcbNorma->SetKeyFieldNames(QStringLiteral("CISLOEN"));
        cxlcbNorma->SetListFieldName(QStringLiteral("NORMA"));
        form->addRow(QStringLiteral("Norma:"), cxlcbNorma);
        Bindings().Bind(cxlcbNorma, pFIBDataSetPresets, QStringLiteral("CISLOEN"));
        WatchEditor(cxlcbNorma);
    }
    edValue = AddBoundLine(*this, form, FValueCaption + QLatin1Char(':'), *pFIBDataSetPresets, FValueField);
    // Process numbers are whole numbers, so "135" can be typed and "13a" cannot. An empty editor
    // is still possible and is left to CheckRow().
    if (ATable == TExamPresetTable::Metody)
        edValue->setValidator(new QIntValidator(0, 99999, edValue));
    edPOPIS = AddBoundLine(*this, form, QStringLiteral("Popis:"), *pFIBDataSetPresets, QStringLiteral("POPIS"));
    WatchEditor(edValue);
    WatchEditor(edPOPIS);

    auto *print = new QPushButton(QStringLiteral("&Tisk"), this);
    print->setObjectName(QStringLiteral("btnPrint"));
    connect(print, &QPushButton::clicked, this, [this] { MDBGuarded([this] { PrintExecute(); }); });
    QHBoxLayout *buttons = DialogButtons(
        this, QStringLiteral("&OK"), [this] { MDBGuarded([this] { SaveAll(); }); }, [this] { DropAll(); });
    // Index 0 puts the print button ahead of those made by DialogButtons().
    buttons->insertWidget(0, print);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BarPresets);
    layout->addWidget(cxGridPresets, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Comes last, once the editors exist and are bound.
    LoadEditors();
}

bool TFormEditExamPreset::HasNorma() const
{
    return Description(FTableKind).Norma;
}

// Throws at the first missing value, naming the editor concerned; the standard is tested before
// the value. HasNorma() stands first in the condition so that shielding gases neither read CISLOEN
// nor reach the null combo box.
void TFormEditExamPreset::CheckRow(db::DataSet &ARow)
{
    // The table keys a row by its value and standard: missing either, the
    // user learns it here rather than from the database's refusal.
    if (HasNorma() && ARow.Value(QStringLiteral("CISLOEN")).isNull())
        throw EMEControlDataError(cxlcbNorma, QStringLiteral("Normu je nutno zadat"));
    if (IsEmptyValue(ARow.Value(FValueField)))
        throw EMEControlDataError(edValue, QStringLiteral("Hodnotu \"%1\" je nutno zadat").arg(FValueCaption));
}

// Finds the main window's action by name at the moment of the click and triggers it. With no main
// window, no such action or a disabled one, nothing happens and no message appears.
void TFormEditExamPreset::PrintExecute()
{
    TMainForm *mainForm = MainForm();
    QAction *action = mainForm ? mainForm->Action(FPrintAction) : nullptr;
    if (action && action->isEnabled())
        action->trigger();
}

namespace {

// The form takes the data module by reference, so a missing one is reported by an exception before
// the dialog is built. Returns true only for mrOk.
bool EditExamPreset(TExamPresetTable ATable)
{
    TDM1 *dataModule = DM1();
    if (!dataModule)
        throw Exception(QStringLiteral("Databáze není připojena"));
    TFormEditExamPreset dialog(*dataModule, ATable);
    return dialog.ShowModal() == mrOk;
}

} // namespace

bool EditPresetMetody()
{
    return EditExamPreset(TExamPresetTable::Metody);
}

bool EditPresetZaklmat()
{
    return EditExamPreset(TExamPresetTable::Zaklmat);
}

bool EditPresetPridmat()
{
    return EditExamPreset(TExamPresetTable::Pridmat);
}

bool EditPresetOchrPlyny()
{
    return EditExamPreset(TExamPresetTable::OchrPlyny);
}
