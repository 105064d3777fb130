/*
 * Edits the presets of one of two tables that share four required columns, the table being chosen
 * by a kind number. The constructor opens the table through the base class, then builds and binds
 * the editors, and only then loads them. The base calls CheckRow before each post, and
 * EditPresetZakladni runs the dialog and reports whether it was saved.
 */
#include "registers/UPresetZakladni.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "registers/URegisterForms.h"

#include <QAction>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

// Any kind but 0 and 1 throws, so the name put into the query text is one of these two constants.
QString TFormPresetZakladni::TableOf(int AKind)
{
    switch (AKind) {
    case 0:
        return QStringLiteral("TEXTPROTOKOLYZAKLADNI");
    case 1:
        return QStringLiteral("TEXTPROTOKOLYDELNICI");
    default:
        throw Exception(QStringLiteral("Chybný typ zkoušky"));
    }
}

TFormPresetZakladni::TFormPresetZakladni(TDM1 &ADM, int AKind, QWidget *AParent)
    : TFormPresetGridBase(ADM, AParent), FTypZk(AKind)
{
    // Called before the table is opened, so a wrong kind ends the constructor early; below, a kind
    // other than 0 can only be 1.
    const QString table = TableOf(AKind);
    setObjectName(QStringLiteral("FormPresetZakladni"));
    setWindowTitle(AKind == 0 ? QStringLiteral("Předvolby základních zkoušek")
                              : QStringLiteral("Předvolby zaškolených pracovníků"));
    ActionInsert->setText(QStringLiteral("Nová předvolba"));
    ActionDelete->setText(QStringLiteral("Odstranit předvolbu"));

    // ZKOUSKA is the key and, being the first shown column, also the one the list is sorted by.
    OpenPresets(QStringLiteral("select * from %1 order by ZKOUSKA").arg(table), table, {QStringLiteral("ZKOUSKA")},
                {{QStringLiteral("ZKOUSKA"), QStringLiteral("Zkouška")},
                 {QStringLiteral("HODINTEORIE"), QStringLiteral("Hodin teorie")},
                 {QStringLiteral("HODINPRAXE"), QStringLiteral("Hodin praxe")},
                 {QStringLiteral("NAZEV"), QStringLiteral("Název kurzu")}});

    auto *form = new QFormLayout;
    edZKOUSKA = AddBoundLine(*this, form, QStringLiteral("Zkouška:"), *pFIBDataSetPresets, QStringLiteral("ZKOUSKA"));
    edHODINTEORIE = AddBoundLine(*this, form, QStringLiteral("Hodin teorie:"), *pFIBDataSetPresets,
                                 QStringLiteral("HODINTEORIE"));
    edHODINPRAXE = AddBoundLine(*this, form, QStringLiteral("Hodin praxe:"), *pFIBDataSetPresets,
                                QStringLiteral("HODINPRAXE"));
    // An empty field is still possible with the validator, so missing hours are left to CheckRow.
    // Each validator is owned by its line edit, as setValidator takes no ownership.
    for (QLineEdit *hours : {edHODINTEORIE, edHODINPRAXE})
        hours->setValidator(new QIntValidator(0, 32767, hours));
    edNAZEV = new QPlainTextEdit(this);
    edNAZEV->setObjectName(QStringLiteral("edNAZEV"));
    form->addRow(QStringLiteral("Název kurzu:"), edNAZEV);
    Bindings().Bind(edNAZEV, pFIBDataSetPresets, QStringLiteral("NAZEV"));
    // The list type is spelled out because the editors have different pointer types, from which
    // none could be deduced.
    for (QWidget *editor : std::initializer_list<QWidget *>{edZKOUSKA, edHODINTEORIE, edHODINPRAXE, edNAZEV})
        WatchEditor(editor);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BarPresets);
    layout->addWidget(cxGridPresets, 1);
    layout->addLayout(form);
    // Saving is guarded since a failed check or commit throws; dropping posts nothing and so runs
    // no checks.
    layout->addLayout(DialogButtons(
        this, QStringLiteral("&Uložit"), [this] { MDBGuarded([this] { SaveAll(); }); }, [this] { DropAll(); }));
    // Found by object name, so it must follow DialogButtons and match the name given there.
    findChild<QPushButton *>(QStringLiteral("btnCancel"))->setText(QStringLiteral("&Neukládat"));
    // The load within OpenPresets came before any editor was bound; this one fills them with the
    // first row.
    LoadEditors();
}

// Runs after the editors' values were stored in the row. The first empty field in the order below
// throws: with both hour counts missing, only the theory message appears.
void TFormPresetZakladni::CheckRow(db::DataSet &ARow)
{
    static const struct {
        const char *Field, *Message;
    } checks[] = {{"ZKOUSKA", "Zkoušku je nutno zadat"},
                  {"HODINTEORIE", "Počet hodin teorie je nutno zadat"},
                  {"HODINPRAXE", "Počet hodin praxe je nutno zadat"},
                  {"NAZEV", "Název kurz svařování je nutno zadat"}};
    for (const auto &check : checks)
        if (IsEmptyValue(ARow.Value(QString::fromLatin1(check.Field))))
            throw EMEControlDataError(cxGridPresets, QString::fromUtf8(check.Message));
}

bool EditPresetZakladni(int AKind)
{
    TDM1 *dataModule = DM1();
    if (!dataModule)
        throw Exception(QStringLiteral("Databáze není připojena"));
    // Lives for this call only; its destructor rolls back whatever is still uncommitted, so false
    // means nothing was saved.
    TFormPresetZakladni dialog(*dataModule, AKind);
    return dialog.ShowModal() == mrOk;
}
