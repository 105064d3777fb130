/*
 * Describes the D705 dialog as a table of field definitions and leaves building the editors,
 * storing and saving to the base class. D705CourseFields supplies the five fields in the middle,
 * between the exam's name and its school and certificate. EditD705Record runs the dialog on the
 * caller's dataset, and CheckRecord judges the designation before the row is accepted.
 */
#include "registers/UEditD705.h"

#include "core/UMEditRepository.h"
#include "examrules/UMEWeldersBaseExam.h"

namespace {

TRecordDialogDef D705Def()
{
    using K = TRecordEditorKind;
    using R = TMEditRepository;
    TRecordDialogDef def;
    def.NewCaption = QStringLiteral("Nový záznam");
    def.ZkouskyTable = QStringLiteral("D705");
    def.Fields = {{QStringLiteral("Název zkoušky:"), QStringLiteral("ZKOUSKA"), K::PresetText,
                   QStringLiteral("dsProtokolyZakladni"), QStringLiteral("Označení zkoušky je nutno zadat")}};
    // The returned vector is a temporary that lives until the loop ends, so its definitions can be
    // moved out instead of copied.
    for (TRecordFieldDef &field : D705CourseFields(QStringLiteral("Ev. číslo školy / technika:")))
        def.Fields.push_back(std::move(field));
    def.Fields.push_back({QStringLiteral("Škola / technik:"), QStringLiteral("TYPODBER"), K::Lookup, R::cxerlcbTypOdber, {}});
    def.Fields.push_back({QStringLiteral("Číslo osvědčení:"), QStringLiteral("VYSVEDCENI"), K::Text, {}, {}});
    return def;
}

} // namespace

std::vector<TRecordFieldDef> D705CourseFields(const QString &AEvCisloLabel)
{
    using K = TRecordEditorKind;
    using R = TMEditRepository;
    return {
        {QStringLiteral("ZO:"), QStringLiteral("ZO"), K::Text, R::cxermeZO, {}},
        {QStringLiteral("Číslo divize ZO:"), QStringLiteral("DIVIZE"), K::Lookup, R::cxerlcbDivize, {}},
        {AEvCisloLabel, QStringLiteral("EVCISLO"), K::Text, R::cxermeEvCislo, {}},
        {QStringLiteral("Číslo zkoušky:"), QStringLiteral("CISLOZKOUSKY"), K::Text, R::cxermeCisloZkousky, {}},
        {QStringLiteral("Datum zkoušky:"), QStringLiteral("DATUMZKOUSKY"), K::Date, {}, {}},
    };
}

TFormEditD705::TFormEditD705(QWidget *AParent) : TFormEditRecordBase(D705Def(), AParent)
{
    setObjectName(QStringLiteral("FormEditD705"));
}

void TFormEditD705::CheckRecord()
{
    using namespace MEBaseExamFlags;
    // Either flag is enough: the designation may be that of a basic exam or of a training. A
    // refusal sends the user back to ZKOUSKA.
    if (!ValidateBaseExamControl(ZkouskaText(), cAllowBasicExam | cAllowTraining))
        Reenter(Editor(QStringLiteral("ZKOUSKA")));
}

bool EditD705Record(db::DataSet &ADataset)
{
    TFormEditD705 dialog;
    return dialog.Execute(ADataset);
}
