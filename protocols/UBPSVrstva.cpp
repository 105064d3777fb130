/*
 * Builds and runs the modal editor for one layer row of a brazing specification. The constructor
 * creates the inputs and names them after dataset fields, and Prepare uses those names to bind
 * them to the row, so it has to run before the dialog is shown. Save goes the other way: it stores
 * the inputs into the row, checks them and posts. FMetody is a second dataset that feeds only the
 * process list.
 */
#include "protocols/UBPSVrstva.h"

#include "core/MEExceptions.h"
#include "core/UCharMap.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "examrules/UMEISO17672Solders.h"
#include "platform/db/DataSet.h"
#include "protocols/UWizardDocument.h"
#include "platform/db/DataSetModel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// An item passed here has to be one whose editor is a TMLookupComboBox, because the cast answers
// null for another class and the constructor uses the result at once.
TMLookupComboBox *Lookup(const QString &AItem, QWidget *AParent)
{
    return qobject_cast<TMLookupComboBox *>(TMEditRepository::LookupCombo(TMEditRepository::Create(AItem, AParent)));
}

} // namespace

TFormEditBPSVrstva::TFormEditBPSVrstva(QWidget *AParent)
    : TFormModalDialog(AParent), FMetody(std::make_unique<db::DataSet>())
{
    setObjectName(QStringLiteral("FormEditBPSVrstva"));
    auto *form = new QFormLayout;
    // The object name has to equal the dataset field: Prepare looks the field up by it, and an
    // input whose name matches no field is left unbound without a message.
    auto line = [this](const QString &AField) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(AField);
        return edit;
    };
    // Accepts nothing or up to four digits, so a bead number can stay empty or go up to 9999; a
    // fifth digit cannot be typed.
    auto *beadValidator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), this);
    QLineEdit *od = line(QStringLiteral("HOUSENKAOD"));
    QLineEdit *doo = line(QStringLiteral("HOUSENKADO"));
    od->setValidator(beadValidator);
    doo->setValidator(beadValidator);
    auto *beads = new QWidget(this);
    auto *beadsLayout = new QHBoxLayout(beads);
    beadsLayout->setContentsMargins(0, 0, 0, 0);
    // Adding the two inputs to this layout makes them children of beads, no longer direct children
    // of the dialog. Prepare still finds them because findChildren searches recursively.
    beadsLayout->addWidget(od);
    beadsLayout->addWidget(new QLabel(QStringLiteral("až"), beads));
    beadsLayout->addWidget(doo);
    form->addRow(QStringLiteral("Housenka č.:"), beads);

    FMetoda = new TMLookupComboBox(this);
    FMetoda->setObjectName(QStringLiteral("METODA"));
    FMetoda->SetKeyFieldNames(QStringLiteral("METODA"));
    FMetoda->SetListFieldName(QStringLiteral("METODA"));
    // The model is attached while FMetody has no SQL yet; the processes come only when Prepare
    // opens it.
    FMetoda->SetListSource(new db::DataSetModel(FMetody.get(), this));
    form->addRow(QStringLiteral("Metoda pájení:"), FMetoda);
    FPridmat = line(QStringLiteral("PRIDMAT"));
    form->addRow(QStringLiteral("Pájka:"), FPridmat);
    const struct
    {
        const char *Caption;
        const char *Field;
    } texts[] = {{"Specifikace pájky:", "PRIDMATSPEC"}, {"Forma pájky:", "FORMAPAJKY"},
                 {"Tavidlo:", "TAVIDLO"},             {"Specifikace tavidla:", "TAVIDLOSPEC"},
                 {"Forma tavidla:", "FORMATAVIDLA"},  {"Hořák:", "HORAK"},
                 {"Tlak plynu:", "TLAKPLYNU"}};
    for (const auto &t : texts)
        form->addRow(QString::fromUtf8(t.Caption), line(QString::fromLatin1(t.Field)));
    FZpusob = Lookup(TMEditRepository::cxerlcbZpusobNanaseniPejky, this);
    FZpusob->setObjectName(QStringLiteral("ZPUSOBNANASENIPAJKY"));
    form->addRow(QStringLiteral("Způsob nanášení pájky:"), FZpusob);
    FSmer = Lookup(TMEditRepository::cxerlcbSmerNanaseniPajky, this);
    FSmer->setObjectName(QStringLiteral("SMERNANASENIPAJKY"));
    form->addRow(QStringLiteral("Směr nanášení pájky:"), FSmer);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(LayerDialogButtons(*this, [this] { Save(); }));

    // These checks run when Save calls ValidateControls. The bead numbers, flux, torch and gas
    // pressure have no such check here and may stay empty.
    AddNotEmptyControlValidator(FMetoda, QStringLiteral("Metodu pájení je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(FPridmat, QStringLiteral("Pájku je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(FZpusob, QStringLiteral("Způsob nanášení pájky je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(FSmer, QStringLiteral("Směr nanášení pájky je nutno zadat"), vwAllways);

}

TFormEditBPSVrstva::~TFormEditBPSVrstva() = default;

void TFormEditBPSVrstva::Prepare(db::DataSet &ALayer)
{
    SetDataset(&ALayer);
    // The processes of EN 13133, in the layer's (the header's) transaction.
    FMetody->SetDatabase(ALayer.Database());
    FMetody->SetTransaction(ALayer.GetTransaction() ? ALayer.GetTransaction() : ALayer.UpdateTransaction());
    // With exists, a process is listed once even if several METODY rows match it, where a join
    // would repeat it.
    FMetody->SetSelectSQL(QStringLiteral("select * from METODY_POPIS MP\n"
                                         "where exists(select * from METODY ZM\n"
                                         "where METODA = MP.METODA and CISLOEN = 13133)"));
    FMetody->Open();
    // Labels, containers and unnamed children are passed over; only line edits and lookup combos
    // named after a field of the layer get bound.
    for (QWidget *w : findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && ALayer.FindField(w->objectName())
            && (qobject_cast<QLineEdit *>(w) || qobject_cast<TMLookupComboBox *>(w)))
            Bindings().Bind(w, &ALayer, w->objectName());
    Bindings().Load();
    const QString number = ALayer.Value(QStringLiteral("BPS")).toString();
    setWindowTitle(IsNewRecord() ? QStringLiteral("BPS \"%1\" - nová vrstva").arg(number)
                                 : QStringLiteral("BPS \"%1\" - vrstva č. %2")
                                       .arg(number)
                                       .arg(ALayer.Value(QStringLiteral("VRSTVA")).toInt()));
}

// The inputs are stored before validation, so when the user declines the filler question the row
// already holds the typed values. It stays unposted and the dialog stays open for correction.
void TFormEditBPSVrstva::Save()
{
    CloseCharMap();
    Bindings().Store();
    ValidateControls(true);
    QString error;
    // The question is asked only when the designation fails the check, because a successful check
    // ends the condition first.
    if (!TENSolderRec::ValidateForISO13585(FPridmat->text(), error)
        && !AskYesNo(error + QStringLiteral("\r\nOpravdu chcete pokračovat?"), MEMsgFlags::mbDefButton2)) {
        FPridmat->setFocus();
        return;
    }
    Dataset()->Post();
    SetModalResult(mrOk);
}

bool EditBPSVrstva(db::DataSet &ALayer)
{
    TFormEditBPSVrstva dialog;
    dialog.FormCreate();
    dialog.Prepare(ALayer);
    return RunLayerDialog(dialog, ALayer);
}
