/*
 * Checks TPG 927 04 exam designations and builds the code lists and next-exam proposals that go
 * with them. One table of texts, indexed by exam kind, feeds both the single record and the
 * offered list, so the two cannot disagree. ValidateTPG927ExamControl puts a question to the user
 * on top of the plain pattern check.
 */
#include "examrules/UMEWeldersTPGExam.h"

#include "core/base/MEUtils.h"

#include <QRegularExpression>

namespace {

const char *const cExamTypes[] = {"První zkouška", "Periodická zkouška", "Schvalovací zkouška"};

} // namespace

TTPG927ExamTypeRec TTPG927ExamTypeRec::Create(int ACode)
{
    TTPG927ExamTypeRec r;
    r.Code = quint8(ACode);
    if (ACode >= 0 && ACode < int(std::size(cExamTypes)))
        r.Text = QString::fromUtf8(cExamTypes[ACode]);
    return r;
}

int TTPG927ExamTypeRec::GetNextExamType() const
{
    switch (Code) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

bool TMEWeldersTPG927Exam::IsValidExam(const QString &AExam)
{
    // Suffixes may repeat and come in any order: C-U/P.e.e passes, while C-U/P fails because at
    // least one is required. Anchoring rejects extra text around the designation.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("C\\-U\\/[PV](\\.[etxo]){1,4}")));
    return pattern.match(AExam).hasMatch();
}

TMECodeList TMEWeldersTPG927Exam::AddTestSystemsToDataset(bool AAddEndNullRecord)
{
    TMECodeList r;
    for (TTestSystem ts : {tsCWSANB, tsCSSP, tsSTAVCERT, tsGAS})
        r.append(TMECodeListItem{int(ts), QStringLiteral("Systém ") + TestSystemToStr(ts), {}});
    if (AAddEndNullRecord)
        r.append(TMECodeListItem{});
    return r;
}

TMECodeList TMEWeldersTPG927Exam::AddTPG927ExamTypesToDataset(bool AAddEndNullRecord)
{
    TMECodeList r;
    for (int code = 0; code < int(std::size(cExamTypes)); ++code)
        r.append(TMECodeListItem{code, TTPG927ExamTypeRec::Create(code).Text, {}});
    if (AAddEndNullRecord)
        r.append(TMECodeListItem{});
    return r;
}

QVariantList TMEWeldersTPG927Exam::GetTPG927TestSystems(bool AAddNull)
{
    // tsSTAVCERT is left out here, although AddTestSystemsToDataset lists it.
    QVariantList r = {int(tsCWSANB), int(tsCSSP), int(tsGAS)};
    if (AAddNull)
        r.append(QVariant());
    return r;
}

bool ValidateTPG927ExamControl(const QString &AExam)
{
    if (TMEWeldersTPG927Exam::IsValidExam(AExam))
        return true;
    // The question asks about entering the text again, hence the negation: Yes gives false, No
    // keeps the text and gives true.
    return !AskYesNo(QStringLiteral("Označení zkoušky \"") + AExam +
                                      QStringLiteral("\" není platné, chcete ho zadat znovu?"));
}
