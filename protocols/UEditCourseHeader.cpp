/*
 * Builds and runs the header dialog of a course protocol on two tabs, one for the basic data and
 * one for the name, place and note. The constructor creates the editors, and BindEditors later
 * ties them to the columns of the protocol dataset, fills the board's proposals and remembers the
 * row's designation. From then on a changed designation makes ZkouskaChanged copy its presets into
 * the row. ValidateProtocol checks the editors, with the place of the exam required only when the
 * protocol is being closed.
 */
#include "protocols/UEditCourseHeader.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "examrules/UMEWeldersBaseExam.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "registers/UEditRecordBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The validator is a child of the edit and is deleted with it. It limits typing to whole numbers
// from 0 to 9999 but does not stop the field from being left empty.
QLineEdit *HoursEdit(QWidget *AParent)
{
    auto *edit = new QLineEdit(AParent);
    edit->setValidator(new QIntValidator(0, 9999, edit));
    return edit;
}

} // namespace

// The base is initialised before the member, so AKind.Header is read before AKind is moved from.
// The body has to use FCourseKind, not AKind.
TFormEditCourseHeader::TFormEditCourseHeader(TCourseHeaderKind AKind, QWidget *AParent)
    : TFormEditProtocolHeader(AKind.Header, AParent), FCourseKind(std::move(AKind))
{
    PageControl = new QTabWidget(this);
    auto *basic = new QWidget(PageControl);
    auto *other = new QWidget(PageControl);
    PageControl->addTab(basic, QStringLiteral("&Základní údaje"));
    PageControl->addTab(other, QStringLiteral("&Ostatní"));
    FBasic = new QFormLayout(basic);
    FOther = new QFormLayout(other);
    ContentLayout()->addWidget(PageControl);

    cxteCustomer = new QLineEdit(basic);
    // Display only: BindEditors fills it from CustomerText and it is not bound to a column.
    cxteCustomer->setEnabled(false);
    cxDBdeZacatek = TMEditRepository::CreateNullableDate(basic);
    cxDBdeKonec = TMEditRepository::CreateNullableDate(basic);
    cxDBteTeorie = HoursEdit(basic);
    cxDBtePraxe = HoursEdit(basic);
    cxDBlcbZkouska = CreatePresetTextCombo(FCourseKind.PresetList, basic);
    cxDBlcbZkouska->setObjectName(QStringLiteral("cxDBlcbZkouska"));
    // Picking from the list raises the first signal, typing and leaving the field the second. Both
    // can come for one choice; FAppliedZkouska makes the later one do nothing. The second
    // connection needs an editable combo, as lineEdit() is null otherwise.
    connect(cxDBlcbZkouska, &QComboBox::textActivated, this, [this] { MDBGuarded([this] { ZkouskaChanged(); }); });
    connect(cxDBlcbZkouska->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { MDBGuarded([this] { ZkouskaChanged(); }); });
    cxDBdeDatumZkousky = TMEditRepository::CreateNullableDate(basic);
    cxDBcbPredseda = ProposalCombo(basic);
    cxDBcbKomise1 = ProposalCombo(basic);
    cxDBcbKomise2 = ProposalCombo(basic);
    cxDBteKomise3 = new QLineEdit(basic);

    FBasic->addRow(FCourseKind.CustomerLabel, cxteCustomer);
    // This editor is not created here but comes from the base class; adding the row moves it onto
    // this tab.
    FBasic->addRow(QStringLiteral("Protokol:"), cxDBteProtokol);
    FBasic->addRow(QStringLiteral("Kurz od:"), cxDBdeZacatek);
    FBasic->addRow(QStringLiteral("Kurz do:"), cxDBdeKonec);
    FBasic->addRow(QStringLiteral("Hodin Teorie:"), cxDBteTeorie);
    FBasic->addRow(QStringLiteral("Hodin praxe:"), cxDBtePraxe);
    FBasic->addRow(QStringLiteral("Označení:"), cxDBlcbZkouska);
    FBasic->addRow(QStringLiteral("Datum zkoušky:"), cxDBdeDatumZkousky);
    FBasic->addRow(QStringLiteral("Předseda komise:"), cxDBcbPredseda);
    FBasic->addRow(QStringLiteral("1. člen komise:"), cxDBcbKomise1);
    FBasic->addRow(QStringLiteral("2. člen komise:"), cxDBcbKomise2);
    FBasic->addRow(QStringLiteral("3. člen komise:"), cxDBteKomise3);

    cxDBMemoNazev = new QPlainTextEdit(other);
    // The rest of the class needs a line edit here, so when the cast fails a plain one takes its
    // place and the pointer is never null.
    cxDBteMistoZkousky = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxerteOkres, other));
    if (!cxDBteMistoZkousky)
        cxDBteMistoZkousky = new QLineEdit(other);
    cxDBteMistoZkousky->setObjectName(QStringLiteral("cxDBteMistoZkousky"));
    cxDBMemoPoznamka = new QPlainTextEdit(other);
    FOther->addRow(QStringLiteral("Název kurzu:"), cxDBMemoNazev);
    auto *place = new QHBoxLayout;
    place->addWidget(new QLabel(QStringLiteral("V"), other));
    place->addWidget(cxDBteMistoZkousky, 1);
    place->addWidget(new QLabel(QStringLiteral("dne ..."), other));
    FOther->addRow(place);
    FOther->addRow(QStringLiteral("Poznámka:"), cxDBMemoPoznamka);
}

// Names outside the proposals can be typed, and NoInsert keeps them from being added to the list.
QComboBox *TFormEditCourseHeader::ProposalCombo(QWidget *AParent)
{
    auto *combo = new QComboBox(AParent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

void TFormEditCourseHeader::BindEditors(db::DataSet &AProtocols)
{
    const std::pair<QWidget *, const char *> bound[] = {
        {cxDBdeZacatek, "ZACATEK"},         {cxDBdeKonec, "KONEC"},         {cxDBteTeorie, "HODINTEORIE"},
        {cxDBtePraxe, "HODINPRAXE"},        {cxDBlcbZkouska, "ZKOUSKA"},    {cxDBdeDatumZkousky, "DATUMZKOUSKY"},
        {cxDBcbPredseda, "PREDSEDA"},       {cxDBcbKomise1, "KOMISE1"},     {cxDBcbKomise2, "KOMISE2"},
        {cxDBteKomise3, "KOMISE3"},         {cxDBMemoNazev, "NAZEV"},       {cxDBteMistoZkousky, "MISTOZKOUSKY"},
        {cxDBMemoPoznamka, "POZNAMKA"}};
    for (const auto &[editor, field] : bound)
        Bindings().Bind(editor, &AProtocols, QString::fromLatin1(field));
    // The board: the most frequent names of the kind's earlier protocols.
    const QString table = Kind().Table;
    const std::pair<QComboBox *, const char *> board[] = {
        {cxDBcbPredseda, "PREDSEDA"}, {cxDBcbKomise1, "KOMISE1"}, {cxDBcbKomise2, "KOMISE2"}};
    // Clearing first keeps the names from doubling when the editors are bound again. Qt selects
    // the first item when an empty combo is filled, so the index is reset to -1; otherwise the
    // first proposal would look like the row's own value.
    for (const auto &[combo, column] : board) {
        combo->clear();
        combo->addItems(TopProposals(*AProtocols.Database(), AProtocols.UpdateTransaction(), table,
                                     QString::fromLatin1(column)));
        combo->setCurrentIndex(-1);
    }
    cxteCustomer->setText(CustomerText());
    // The designation already in the row counts as applied, so merely leaving the editor does not
    // overwrite its name and hours with presets.
    FAppliedZkouska = AProtocols.Value(QStringLiteral("ZKOUSKA")).toString().trimmed();
}

QString TFormEditCourseHeader::CustomerText() const
{
    // CustomerFormat has to hold two place markers. The second number is padded to three digits: 7
    // becomes 007, while 1234 stays as it is, and a null gives 000.
    const db::DataSet &ds = *Dataset();
    return FCourseKind.CustomerFormat.arg(ds.Value(QStringLiteral("ZO")).toInt())
        .arg(ds.Value(QStringLiteral("EVCISLO")).toInt(), 3, 10, QLatin1Char('0'));
}

void TFormEditCourseHeader::PrepareNewRow(db::DataSet &AProtocols)
{
    // The customer's key (ZO, DIVIZE, EVCISLO) has to be in the new row before this runs. The
    // table name cannot be a query parameter, so it is put into the text from two fixed names; the
    // key values are bound.
    const QVariant place = db::Statement::QueryValue(
        *AProtocols.Database(), AProtocols.UpdateTransaction(),
        QStringLiteral("select MISTOZKOUSKY from %1 where ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO")
            .arg(Kind().CustType == QLatin1Char('S') ? QStringLiteral("SKOLY") : QStringLiteral("TECHNOLOGOVE")),
        {{QStringLiteral("P_ZO"), AProtocols.Value(QStringLiteral("ZO"))},
         {QStringLiteral("P_DIVIZE"), AProtocols.Value(QStringLiteral("DIVIZE"))},
         {QStringLiteral("P_EVCISLO"), AProtocols.Value(QStringLiteral("EVCISLO"))}});
    // A missing customer row or a blank place leaves MISTOZKOUSKY as it was.
    if (!place.isNull() && !place.toString().trimmed().isEmpty())
        AProtocols.SetValue(QStringLiteral("MISTOZKOUSKY"), place);
}

QString TFormEditCourseHeader::EditCaption() const
{
    const db::DataSet &ds = *Dataset();
    // Example: ZO 12, EVCISLO 7 and PROTOKOL 3 give "Protokol č. 12-007/3".
    return QStringLiteral("Protokol č. %1-%2/%3")
        .arg(ds.Value(QStringLiteral("ZO")).toInt())
        .arg(ds.Value(QStringLiteral("EVCISLO")).toInt(), 3, 10, QLatin1Char('0'))
        .arg(ds.Value(QStringLiteral("PROTOKOL")).toInt());
}

void TFormEditCourseHeader::ZkouskaChanged()
{
    db::DataSet *ds = Dataset();
    // Values can be written only while the row is being edited or inserted, and the signals may
    // also arrive outside that time.
    if (!ds || (ds->State() != db::DataSetState::Edit && ds->State() != db::DataSetState::Insert))
        return;
    const QString zkouska = cxDBlcbZkouska->currentText().trimmed();
    if (zkouska == FAppliedZkouska)
        return;
    // Remembered before the lookup, so a designation without presets is not looked up again when
    // the second signal arrives.
    FAppliedZkouska = zkouska;
    QVariantMap values;
    if (!DesignationPresets(*ds->Database(), ds->UpdateTransaction(), FCourseKind.Presets, zkouska, values)) {
        if (!FCourseKind.ClearWithoutPresets)
            return;
        // The nulls go through the same loop as real presets and empty the name and both hour
        // fields. Without ClearWithoutPresets the earlier values stay.
        for (const char *field : {"NAZEV", "HODINTEORIE", "HODINPRAXE"})
            values.insert(QString::fromLatin1(field), QVariant());
    }
    // The order matters: the editors' contents go into the row first, then the presets over them,
    // then the row back into the editors. Storing after the presets would put the old texts back
    // over them.
    Bindings().Store();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ds->SetValue(it.key(), it.value());
    Bindings().Load();
}

bool TFormEditCourseHeader::ValidateProtocol()
{
    // The result of CheckControlFilled is not used, so an empty control can stop the save only
    // through an exception.
    for (const auto &[control, message] : RequiredControls())
        CheckControlFilled(control, message);
    // An open protocol may be saved without the place; it is required when the closing box is both
    // available and ticked.
    if (cxcbxUzavrit->isEnabled() && cxcbxUzavrit->isChecked())
        CheckControlFilled(cxDBteMistoZkousky, QStringLiteral("Místo zkoušky je nutno zadat"));
    // The designation is tested last, trimmed as in ZkouskaChanged; a refusal moves the focus to
    // its editor and returns false.
    if (!ValidateBaseExamControl(cxDBlcbZkouska->currentText().trimmed(), FCourseKind.DesignationUse)) {
        EMEControlDataError::FocusErrorControl(cxDBlcbZkouska);
        return false;
    }
    return true;
}
