/*
 * Builds the dialog for one DTPG927 row wholly from ready editors, with two points of its own.
 * Prepare narrows the list of test systems to the codes of this exam, and CheckRecord has the
 * designation checked before the row is accepted. EditDTPG927Record runs the dialog on the
 * caller's dataset.
 */
#include "registers/UEditDTPG927.h"

#include "core/UMEditRepository.h"
#include "core/UMcxEditorsClassHelpers.h"
#include "core/UMLookupComboBox.h"
#include "examrules/UMEWeldersTPGExam.h"

namespace {

TRecordDialogDef DTPG927Def()
{
    using K = TRecordEditorKind;
    using R = TMEditRepository;
    TRecordDialogDef def;
    def.NewCaption = QStringLiteral("Nový záznam");
    // Only the designation carries a message for an empty value; the other fields have none.
    // TYPSYSTEMU must remain a Lookup, since Prepare filters its list.
    def.Fields = {
        {QStringLiteral("Označení zkoušky:"), QStringLiteral("ZKOUSKA"), K::Text, {},
         QStringLiteral("Označení zkoušky je nutno zadat")},
        {QStringLiteral("Evidenční číslo ATB:"), QStringLiteral("ATB"), K::Text, R::cxermeATBPlasty, {}},
        {QStringLiteral("Číslo zkoušky:"), QStringLiteral("CISLOZKOUSKY"), K::Text, R::cxermeCisloZkousky, {}},
        {QStringLiteral("Datum zkoušky:"), QStringLiteral("DATUMZKOUSKY"), K::Date, {}, {}},
        {QStringLiteral("Číslo osvědčení:"), QStringLiteral("VYSVEDCENI"), K::Text, {}, {}},
        {QStringLiteral("Zkouška v systému:"), QStringLiteral("TYPSYSTEMU"), K::Lookup, R::cxerlcbTestSystem, {}},
        {QStringLiteral("Typ zkoušky:"), QStringLiteral("TYPZKOUSKY"), K::Lookup, R::cxerlcbTPGExamType, {}},
    };
    return def;
}

} // namespace

TFormEditDTPG927::TFormEditDTPG927(QWidget *AParent) : TFormEditRecordBase(DTPG927Def(), AParent)
{
    setObjectName(QStringLiteral("FormEditDTPG927"));
}

void TFormEditDTPG927::Prepare()
{
    // The filter compares the list's KOD column with a set of codes and leaves the full list alone
    // if the editor is no lookup box.
    if (auto *systems = qobject_cast<TMLookupComboBox *>(Editor(QStringLiteral("TYPSYSTEMU"))))
        TMcxLookupComboBoxHelper::SetListFilter(*systems, QStringLiteral("KOD"), TMcxLookupComboBoxHelper::foInList,
                                                TMEWeldersTPG927Exam::GetTPG927ExamTypes(true));
}

void TFormEditDTPG927::CheckRecord()
{
    // A false answer means the designation was not accepted, so the user returns to its editor.
    if (!ValidateTPG927ExamControl(ZkouskaText()))
        Reenter(Editor(QStringLiteral("ZKOUSKA")));
}

bool EditDTPG927Record(db::DataSet &ADataset)
{
    TFormEditDTPG927 dialog;
    return dialog.Execute(ADataset);
}
