/*
 * Edits one welding layer of a WPS in a modal dialog. The constructor builds the editors and
 * collects the plain ones in a list with their columns; Prepare binds them to the layer row, loads
 * them and sets which ones the process allows. Save runs the other way: it stores the editors into
 * the row, checks the required values, then lets CheckLayer read the stored row together with the
 * document header, and only then posts. The header row is read but not written here. A check that
 * fails leaves the row unposted and the dialog open.
 */
#include "protocols/UWPSVrstva.h"

#include "core/MEExceptions.h"
#include "core/UCharMap.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "examrules/UMEISO4063Methods.h"
#include "platform/db/DataSet.h"
#include "protocols/UWizardDocument.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString cWPS = QStringLiteral("WPS");
const QString cVRSTVA = QStringLiteral("VRSTVA");
const QString cMETODA = QStringLiteral("METODA");
const QString cPRENOS = QStringLiteral("PRENOS_KOVU_OBLOUK");
const QString cSMER = QStringLiteral("SMERSVAROVANI");

// AItem must name a repository editor that has a lookup combo, since the result goes straight into
// layouts, bindings and a signal connection.
TMLookupComboBox *Lookup(const QString &AItem, QWidget *AParent)
{
    auto *box = qobject_cast<TMLookupComboBox *>(TMEditRepository::LookupCombo(TMEditRepository::Create(AItem, AParent)));
    Q_ASSERT(box);
    return box;
}

// "1 - 3" beside each other.
QWidget *Range(QWidget *AFrom, QWidget *ATo, QWidget *AParent)
{
    // The layout makes both editors children of this row widget, replacing the parent they were
    // created with.
    auto *row = new QWidget(AParent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AFrom);
    layout->addWidget(new QLabel(QStringLiteral("až"), row));
    layout->addWidget(ATo);
    return row;
}

} // namespace

TFormEditWPSVrstva::TFormEditWPSVrstva(QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormEditWPSVrstva"));
    auto *form = new QFormLayout;

    // Up to four digits. Empty text matches as well, so a value that must be present needs its own
    // not-empty check.
    auto *intValidator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), this);
    // An optional minus, up to nine digits and at most two decimals after a comma or a point:
    // "12,5" and "12.50" pass, "1.234" does not. Empty text passes too, as these values are
    // optional.
    auto *numberValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}([.,]\\d{0,2})?")), this);
    auto lineEdit = [this](const QString &AName) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(AName);
        return edit;
    };
    // Besides setting the validator this registers the editor in FNumberEdits, the list that
    // Prepare and Save hand to the number routines. A decimal field made with plain lineEdit would
    // be left out of both.
    auto number = [&](const QString &AName) {
        QLineEdit *edit = lineEdit(AName);
        edit->setValidator(numberValidator);
        FNumberEdits.append(edit);
        return edit;
    };

    FHousenkaOd = lineEdit(QStringLiteral("HOUSENKAOD"));
    FHousenkaOd->setValidator(intValidator);
    FHousenkaDo = lineEdit(QStringLiteral("HOUSENKADO"));
    FHousenkaDo->setValidator(intValidator);
    form->addRow(QStringLiteral("Housenka č.:"), Range(FHousenkaOd, FHousenkaDo, this));

    FMetoda = Lookup(TMEditRepository::cxerlcbMetoda, this);
    FPrenosKovu = Lookup(TMEditRepository::cxerlcbPrenosKovu, this);
    auto *metodaRow = new QWidget(this);
    auto *metodaLayout = new QHBoxLayout(metodaRow);
    metodaLayout->setContentsMargins(0, 0, 0, 0);
    metodaLayout->addWidget(FMetoda, 2);
    metodaLayout->addWidget(FPrenosKovu, 1);
    form->addRow(QStringLiteral("Metoda a přenos kovu:"), metodaRow);

    FPridmat = Lookup(TMEditRepository::cxerlcbPridmat, this);
    FPridmatSkupina = Lookup(TMEditRepository::cxerlcbPridmatSkupina, this);
    auto *pridmatRow = new QWidget(this);
    auto *pridmatLayout = new QHBoxLayout(pridmatRow);
    pridmatLayout->setContentsMargins(0, 0, 0, 0);
    pridmatLayout->addWidget(FPridmatSkupina, 1);
    pridmatLayout->addWidget(FPridmat, 2);
    form->addRow(QStringLiteral("Přídavný materiál:"), pridmatRow);
    FPridmatSpec = lineEdit(QStringLiteral("PRIDMATSPEC"));
    form->addRow(QStringLiteral("Specifikace příd. mat.:"), FPridmatSpec);
    QLineEdit *prumerDratu = number(QStringLiteral("PRUMERDRATU"));
    form->addRow(QStringLiteral("Průměr drátu (mm):"), prumerDratu);
    QLineEdit *suseni = lineEdit(QStringLiteral("PRIDMATSUSENI"));
    form->addRow(QStringLiteral("Předpis pro sušení:"), suseni);
    FOchrPlyn = Lookup(TMEditRepository::cxerlcbOchrPlyn, this);
    form->addRow(QStringLiteral("Ochranný plyn nebo tavidlo:"), FOchrPlyn);
    QLineEdit *plynSpec = lineEdit(QStringLiteral("OCHRPLYNSPEC"));
    form->addRow(QStringLiteral("Spec. plynu nebo tavidla:"), plynSpec);

    struct TRangeRow
    {
        const char *Caption;
        const char *From;
        const char *To;
    };
    const TRangeRow ranges[] = {
        {"Průtok plynu l/min.:", "PRUTOKPLYNUOD", "PRUTOKPLYNUDO"},
        {"Svařovací proud (A):", "PROUDOD", "PROUDDO"},
        {"Svařovací napětí (V):", "NAPETIOD", "NAPETIDO"},
    };
    // Pairs of editor and column are only collected here, because the dataset to bind them to
    // arrives later, in Prepare. An editor missing from this list and from the explicit binds in
    // Prepare would be neither loaded nor stored.
    QList<QPair<QLineEdit *, QString>> plainBindings{{prumerDratu, QStringLiteral("PRUMERDRATU")},
                                                     {suseni, QStringLiteral("PRIDMATSUSENI")},
                                                     {plynSpec, QStringLiteral("OCHRPLYNSPEC")}};
    for (const TRangeRow &r : ranges) {
        // Each name serves both as the object name of the editor and as its column. Names are
        // plain ASCII, so fromLatin1 is enough, while the captions hold Czech letters and need
        // fromUtf8.
        QLineEdit *from = number(QString::fromLatin1(r.From));
        QLineEdit *to = number(QString::fromLatin1(r.To));
        form->addRow(QString::fromUtf8(r.Caption), Range(from, to, this));
        plainBindings << qMakePair(from, QString::fromLatin1(r.From)) << qMakePair(to, QString::fromLatin1(r.To));
    }
    FPolarita = qobject_cast<QComboBox *>(TMEditRepository::Create(TMEditRepository::cxerPolarita, this));
    form->addRow(QStringLiteral("Druh proudu / polarita:"), FPolarita);
    QLineEdit *podavaniOd = number(QStringLiteral("PODAVANIOD"));
    QLineEdit *podavaniDo = number(QStringLiteral("PODAVANIDO"));
    form->addRow(QStringLiteral("Rychlost podávání (m/min):"), Range(podavaniOd, podavaniDo, this));
    plainBindings << qMakePair(podavaniOd, QStringLiteral("PODAVANIOD")) << qMakePair(podavaniDo, QStringLiteral("PODAVANIDO"));
    // These rows have one column each, so To stays null and the loop below must not read it.
    const TRangeRow singles[] = {
        {"Rychlost posuvu (m/min):", "POSUV", nullptr},
        {"Úhel hořáku (°):", "UHELHORAKU", nullptr},
        {"Amplituda rozkyvu (mm):", "ROZKYVAMPLITUDA", nullptr},
        {"Frekvence rozkyvu (Hz):", "ROZKYVFREKVENCE", nullptr},
        {"Prodleva rozkyvu (s):", "ROZKYVPRODLEVA", nullptr},
        {"Tepelný příkon (W):", "TEPELNYPRIKON", nullptr},
    };
    for (const TRangeRow &r : singles) {
        QLineEdit *edit = number(QString::fromLatin1(r.From));
        form->addRow(QString::fromUtf8(r.Caption), edit);
        plainBindings << qMakePair(edit, QString::fromLatin1(r.From));
    }
    FSmerSvarovani = Lookup(TMEditRepository::cxerlcbSmerSvarovani, this);
    FSmerLabel = new QLabel(QStringLiteral("Směr svařování:"), this);
    form->addRow(FSmerLabel, FSmerSvarovani);
    // A whole number: it takes the digit validator and stays out of FNumberEdits, so it goes
    // through the ordinary binding alone.
    QLineEdit *pocetDratu = lineEdit(QStringLiteral("POCETDRATU"));
    pocetDratu->setValidator(intValidator);
    form->addRow(QStringLiteral("Počet svař. drátů:"), pocetDratu);
    plainBindings << qMakePair(pocetDratu, QStringLiteral("POCETDRATU"));
    FPlainBindings = plainBindings;

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(LayerDialogButtons(*this, [this] { Save(); }));

    // These four are required whatever the process is. Requirements that depend on the process,
    // the mechanisation or the base material belong in CheckLayer.
    AddNotEmptyControlValidator(FHousenkaOd, QStringLiteral("Počáteční housenku je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(FHousenkaDo, QStringLiteral("Koncovou housenku je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(FMetoda, QStringLiteral("Metodu svařování je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(FPridmat, QStringLiteral("Přídavný materiál je nutno zadat"), vwAllways);

    // A change of method re-evaluates the dependent editors at once. Changes made while Prepare
    // loads are skipped, because the editors then hold a half-loaded row and could be cleared
    // wrongly; Prepare makes the call itself once loading is done. Without a row in insert or edit
    // state there is nothing to adjust either.
    connect(FMetoda, &TMLookupComboBox::KeyValueChanged, this, [this] {
        if (!FPreparing && Dataset() && Dataset()->State() != db::DataSetState::Browse)
            UpdateProcessEditors();
    });
}

// Keeps pointers to both rows, so they must outlive the dialog. FDatasetWPS is needed only later,
// by CheckLayer.
void TFormEditWPSVrstva::Prepare(db::DataSet &ALayer, db::DataSet &AHeader)
{
    SetDataset(&ALayer);
    FDatasetWPS = &AHeader;
    TMDataBindings &b = Bindings();
    b.Bind(FHousenkaOd, &ALayer, QStringLiteral("HOUSENKAOD"));
    b.Bind(FHousenkaDo, &ALayer, QStringLiteral("HOUSENKADO"));
    b.Bind(FMetoda, &ALayer, cMETODA);
    b.Bind(FPrenosKovu, &ALayer, cPRENOS);
    b.Bind(FPridmat, &ALayer, QStringLiteral("PRIDMAT"));
    b.Bind(FPridmatSkupina, &ALayer, QStringLiteral("PRIDMAT_SKUPINA"));
    b.Bind(FPridmatSpec, &ALayer, QStringLiteral("PRIDMATSPEC"));
    b.Bind(FOchrPlyn, &ALayer, QStringLiteral("OCHRPLYN"));
    b.Bind(FPolarita, &ALayer, QStringLiteral("POLARITA"));
    b.Bind(FSmerSvarovani, &ALayer, cSMER);
    for (const auto &[edit, field] : std::as_const(FPlainBindings))
        b.Bind(edit, &ALayer, field);
    FPreparing = true;
    b.Load();
    FPreparing = false;
    // Numbers show as typed, without trailing zeros of the column's scale.
    LoadNumberEditors(b, FNumberEdits);
    const QString number = ALayer.Value(cWPS).toString();
    // A new layer shows no number; an existing one reads, for WPS "12" and layer 3, as WPS "12" -
    // vrstva č. 3.
    setWindowTitle(IsNewRecord() ? QStringLiteral("WPS \"%1\" - nová vrstva").arg(number)
                                 : QStringLiteral("WPS \"%1\" - vrstva č. %2").arg(number).arg(ALayer.Value(cVRSTVA).toInt()));
    // Runs for existing layers too, so a direction or metal transfer that does not fit the loaded
    // method is already cleared when the dialog opens.
    UpdateProcessEditors();
}

// Takes the method from the editor and not from the row, which need not hold the new choice before
// Save stores it. For 311 the direction is open and the metal transfer cleared, for 135 the
// reverse, and for 141 both are cleared.
void TFormEditWPSVrstva::UpdateProcessEditors()
{
    const QString process = FMetoda->KeyValue().toString().trimmed();
    const bool direction = process == QLatin1String("311");
    FSmerSvarovani->setEnabled(direction);
    FSmerLabel->setEnabled(direction);
    if (!direction)
        FSmerSvarovani->SetKeyValue(QVariant());
    const bool transfer = CanUseMetalTransfer(process);
    FPrenosKovu->setEnabled(transfer);
    if (!transfer)
        FPrenosKovu->SetKeyValue(QVariant());
}

// Reads the row, not the editors, so Save must store them first. A missing value leaves through
// RaiseControlDataError at its control; false comes back only from the declined question.
bool TFormEditWPSVrstva::CheckLayer()
{
    db::DataSet &row = *Dataset();
    const QString process = row.Value(cMETODA).toString().trimmed();
    // Stands before the mechanisation test, so the gas is demanded for every degree of
    // mechanisation.
    if (CanUseCurrentType(process) && row.IsNull(QStringLiteral("OCHRPLYN")))
        RaiseControlDataError(FOchrPlyn, QStringLiteral("Ochranný plyn je nutno zadat"));
    // Without a header row the text is empty, and the layer goes through the stricter checks
    // below.
    const QString mechanisation = FDatasetWPS ? FDatasetWPS->Value(QStringLiteral("STUPENMECHANIZACE")).toString().trimmed()
                                              : QString();
    // For these two degrees the remaining checks do not apply.
    if (mechanisation == QLatin1String("P") || mechanisation == QLatin1String("A"))
        return true;
    if (CanUseMetalTransfer(process) && row.IsNull(cPRENOS))
        RaiseControlDataError(FPrenosKovu, QStringLiteral("Přenos kovu v oblouku je nutno zadat"));
    // A different test from CanUseCurrentType above, which decides about the gas; the two are not
    // interchangeable.
    if (TENMethod::CanUseCurrentTypeWithMethod(process) && row.IsNull(QStringLiteral("POLARITA")))
        RaiseControlDataError(FPolarita, QStringLiteral("Druh proudu a polaritu je nutno zadat"));
    // The norm follows from the first base material. Without a norm, or with a code other than 1
    // and 9606, the filler group does not matter and the layer passes.
    const QVariant norm = TENNorm::GetENCodeFromBaseMat(FDatasetWPS ? FDatasetWPS->Value(QStringLiteral("ZAKLMAT1"))
                                                                    : QVariant());
    if (norm.isNull() || (norm.toInt() != 1 && norm.toInt() != 9606))
        return true;
    // With this filler value no group is asked for.
    if (row.Value(QStringLiteral("PRIDMAT")).toString().trimmed() == QLatin1String("nm"))
        return true;
    const QVariant group = row.Value(QStringLiteral("PRIDMAT_SKUPINA"));
    // A missing group is a warning, not an error. Declining moves the focus to the group and stops
    // the save; agreeing ends the checks, as the specification below matters only with a group.
    if (group.isNull()) {
        if (!AskYesNo(QStringLiteral("Pokud uložíte vrstvu bez specifikace skupiny přídavného materiálu, nelze tuto WPS "
                                     "použít pro zadání zkoušky svářeče podle ISO 9606-1. Opravdu chcete pokračovat?"),
                      MEMsgFlags::mbDefButton2)) {
            FPridmatSkupina->setFocus();
            return false;
        }
        return true;
    }
    // The whole text is compared, ignoring case: "fm-" demands a specification, "FM5" does not.
    if (group.toString().trimmed().compare(QLatin1String("FM-"), Qt::CaseInsensitive) == 0
        && row.IsNull(QStringLiteral("PRIDMATSPEC")))
        RaiseControlDataError(FPridmatSpec, QStringLiteral("Specifikaci přídavného materiálu je nutno zadat"));
    return true;
}

// The order matters: the bindings and then the number editors fill the row, and the checks follow.
// After a failed check the row keeps the entered values, unposted, and the user can correct them
// and save again.
void TFormEditWPSVrstva::Save()
{
    CloseCharMap();
    Bindings().Store();
    StoreNumberEditors(Bindings(), *Dataset(), FNumberEdits);
    ValidateControls(true);
    if (!CheckLayer())
        return;
    // Posting comes before the result, so a post that throws does not close the dialog with OK.
    Dataset()->Post();
    SetModalResult(mrOk);
}

bool EditWPSVrstva(db::DataSet &ALayer, db::DataSet &AHeader)
{
    // The dialog lives on the stack, so its bindings to both rows end with this call. Prepare must
    // come before the run, since it supplies the row that Save posts.
    TFormEditWPSVrstva dialog;
    dialog.FormCreate();
    dialog.Prepare(ALayer, AHeader);
    return RunLayerDialog(dialog, ALayer);
}
