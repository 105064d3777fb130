/*
 * Builds the dialog for one DTNZ row around two combo boxes of its own: the norm, whose code goes
 * to CISLOEN, and the designation, whose list depends on that norm. Prepare fills the norms and
 * connects the change to NormChanged, which reloads the designations. CheckRecord measures the
 * validity date by the designation's years, StoreRecord writes the norm's code, and
 * CheckDuplicates asks the database whether the welder already has the exam.
 */
#include "registers/UEditDTNZ.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "examrules/UMEWeldersTNZExam.h"
#include "platform/db/DataSet.h"

#include <QComboBox>

namespace {

// These codes are the values kept in CISLOEN and the keys for the norm's name and its table of
// designations.
constexpr int cTNZ = 50715;
constexpr int cMHD = 50716;

TRecordDialogDef DTNZDef()
{
    using K = TRecordEditorKind;
    const QString caption = QStringLiteral("Zkouška podle TNŽ");
    TRecordDialogDef def;
    def.NewCaption = caption;
    def.EditCaption = caption;
    // The norm's definition has an empty column name, which is how CreateOwnEditor tells it from
    // the designation. No ZkouskyTable is set here; duplicates are looked for by CheckDuplicates.
    def.Fields = {
        {QStringLiteral("Zkušební norma:"), {}, K::Own, {}, QStringLiteral("Zkušební normu je nutno zadat")},
        {QStringLiteral("Označení zkoušky:"), QStringLiteral("ZKOUSKA"), K::Own, {},
         QStringLiteral("Označení zkoušky je nutno zadat")},
        {QStringLiteral("Číslo ZO:"), QStringLiteral("ZO"), K::Text, TMEditRepository::cxermeZO,
         QStringLiteral("Číslo zkušební organizace je nutno zadat")},
        {QStringLiteral("Číslo divize ZO:"), QStringLiteral("DIVIZE"), K::Lookup, TMEditRepository::cxerlcbDivize,
         QStringLiteral("Číslo divize zkušební organizace je nutno zadat")},
        {QStringLiteral("Číslo vysvědčení:"), QStringLiteral("VYSVEDCENI"), K::Text, {},
         QStringLiteral("Číslo vydaného osvědčení je nutno zadat")},
        {QStringLiteral("Datum zkoušky:"), QStringLiteral("DATUMZKOUSKY"), K::Date, {},
         QStringLiteral("Datum zkoušky je nutno zadat")},
        {QStringLiteral("Datum platnosti zkoušky:"), QStringLiteral("DATUMPLATNOSTI"), K::Date, {},
         QStringLiteral("Datum ukončení platnosti zkoušky je nutno zadat")},
    };
    return def;
}

} // namespace

TFormEditDTNZ::TFormEditDTNZ(QWidget *AParent) : TFormEditRecordBase(DTNZDef(), AParent)
{
    setObjectName(QStringLiteral("FormEditDTNZ"));
}

QWidget *TFormEditDTNZ::CreateOwnEditor(const TRecordFieldDef &AField)
{
    auto *combo = new QComboBox(this);
    if (AField.Field.isEmpty()) {
        combo->setObjectName(QStringLiteral("cxcbNorma"));
        cxcbNorma = combo;
    } else {
        // Editable, so a designation missing from the norm's table can still be entered; NoInsert
        // keeps typed text from joining the list.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        cxcbZkouska = combo;
    }
    return combo;
}

void TFormEditDTNZ::Prepare()
{
    // The code travels as item data, which NormCode and findData read; the text is only for
    // display.
    for (const int code : {cTNZ, cMHD})
        cxcbNorma->addItem(GetTNZNormName(code, 0), code);
    const QVariant cisloEN = Dataset()->Value(QStringLiteral("CISLOEN"));
    // Both a Null and a code that isn't in the list give -1, so no norm is chosen and the user has
    // to pick one.
    cxcbNorma->setCurrentIndex(cisloEN.isNull() ? -1 : cxcbNorma->findData(cisloEN.toInt()));
    // TYPODBER is looked up first because the dataset passed in need not contain that column.
    if (IsNewRecord() && Dataset()->FindField(QStringLiteral("TYPODBER")))
        Dataset()->SetValue(QStringLiteral("TYPODBER"), QStringLiteral("S"));
    // Connected last, so that filling the box and choosing the row's norm don't run NormChanged.
    connect(cxcbNorma, &QComboBox::currentIndexChanged, this, [this] { NormChanged(); });
}

QVariant TFormEditDTNZ::NormCode() const
{
    return cxcbNorma->currentIndex() < 0 ? QVariant() : cxcbNorma->currentData();
}

void TFormEditDTNZ::NormChanged()
{
    const QVariant code = NormCode();
    // Saved first, because clear() empties the edit text along with the items.
    const QString zkouska = cxcbZkouska->currentText();
    cxcbZkouska->clear();
    if (code.isNull()) {
        cxcbZkouska->setEditText(QString());
        return;
    }
    for (const TTNZExamRec &rec : TMEWeldersTNZExam::GetTNZExamRecs(code.toInt()))
        cxcbZkouska->addItem(rec.Exam);
    // The first item added to an empty combo box becomes the current one, which would replace the
    // designation. Deselecting it and putting the text back keeps what the user had, even when the
    // new norm doesn't list it.
    cxcbZkouska->setCurrentIndex(-1);
    cxcbZkouska->setEditText(zkouska);
}

QString TFormEditDTNZ::ValidityQuestion(const QDate &AExamDate, int AYears, const QDate &AValidity)
{
    // Both limits are themselves accepted. For an exam on 31 August and 2 years, the range starts
    // 24 months later, on 31 August, and ends 30 months later, on the last day of February, since
    // addMonths falls back to the end of a shorter month.
    if (AValidity < AExamDate.addMonths(12 * AYears))
        return QStringLiteral("Datum platnosti je příliš nízké! Opravdu chcete pokračovat?");
    if (AValidity > AExamDate.addMonths(12 * AYears + 6))
        return QStringLiteral("Datum platnosti je příliš vysoké! Opravdu chcete pokračovat?");
    return {};
}

void TFormEditDTNZ::CheckRecord()
{
    // A designation outside the norm's table has no years of validity to
    // measure the date by.
    const TTNZExamRec rec = TMEWeldersTNZExam::GetTNZExamRec(NormCode().toInt(), ZkouskaText());
    if (rec.YearsValidity <= 0)
        return;
    // The dates come from the row, not from the editors, so the editors must be stored before this
    // runs.
    const QString question =
        ValidityQuestion(Dataset()->Value(QStringLiteral("DATUMZKOUSKY")).toDate(), rec.YearsValidity,
                         Dataset()->Value(QStringLiteral("DATUMPLATNOSTI")).toDate());
    if (question.isEmpty())
        return;
    TMEQuestion ask;
    ask.Text = question;
    // The second button, No, is the default, so a hasty Enter doesn't accept the odd date.
    ask.Flags = MEMsgFlags::mbYesNo | MEMsgFlags::mbIconWarning | MEMsgFlags::mbDefButton2;
    if (MEQuestions().Ask(ask) != MEMsgResult::idYes)
        Reenter(Editor(QStringLiteral("DATUMPLATNOSTI")));
}

void TFormEditDTNZ::StoreRecord()
{
    // The norm's definition names no column, so its code reaches the row only here.
    Dataset()->SetValue(QStringLiteral("CISLOEN"), NormCode());
}

void TFormEditDTNZ::CheckDuplicates()
{
    // Edits too, the row itself left out by its key.
    const QString zkouska = ZkouskaText();
    // "is distinct from" also works with Null: for a new row without an ID every stored row
    // counts, whereas "<>" would give unknown and count none. The column is trimmed to match
    // padded values.
    const QVariant count = DM1()->QueryValue(
        QStringLiteral("select count(*) from DTNZ where IDSVARECE = :IDSVARECE and CISLOEN = :CISLOEN "
                       "and trim(ZKOUSKA) = :ZKOUSKA and ID is distinct from :ID"),
        {{QStringLiteral("IDSVARECE"), Dataset()->Value(QStringLiteral("IDSVARECE"))},
         {QStringLiteral("CISLOEN"), NormCode()},
         {QStringLiteral("ZKOUSKA"), zkouska},
         {QStringLiteral("ID"), Dataset()->Value(QStringLiteral("ID"))}});
    // The error is tied to the designation box, the value the user has to change.
    if (count.toInt() > 0)
        RaiseControlDataErrorFmt(cxcbZkouska, QStringLiteral("Svářeč již zkoušku \"%1\" vlastní"), zkouska);
}

bool EditDTNZRecord(db::DataSet &ADataset)
{
    TFormEditDTNZ dialog;
    return dialog.Execute(ADataset);
}
