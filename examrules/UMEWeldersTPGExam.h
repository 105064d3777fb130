#pragma once
// Gas-pipeline plastics welder exams under TPG 927 04: the designation
// pattern, the exam kinds and the test systems they are held in.

#include "core/base/METypes.h"
#include "examrules/UMECodeList.h"

#include <QString>
#include <QVariant>

// An exam kind: 0 first, 1 periodic, 2 approval exam.
struct TTPG927ExamTypeRec
{
    quint8 Code = 0;
    QString Text;

    // The text is "" for a code outside 0 to 2.
    static TTPG927ExamTypeRec Create(int ACode);
    // The kind proposed for the next exam: 0 -> 1, 1 -> 2, 2 -> 1, else 0.
    int GetNextExamType() const;
};

class TMEWeldersTPG927Exam
{
public:
    TMEWeldersTPG927Exam() = delete;

    // The whole text matches C-U/, P or V, then one to four of ".e", ".t",
    // ".x", ".o" (C-U/P.t, C-U/V.e.x.o).
    static bool IsValidExam(const QString &AExam);
    // The test systems 0 to 3, each "Systém " and its name.
    static TMECodeList AddTestSystemsToDataset(bool AAddEndNullRecord);
    // The exam kinds 0 to 2 with their texts.
    static TMECodeList AddTPG927ExamTypesToDataset(bool AAddEndNullRecord);
    // The test systems allowed for TPG 927 04 courses: 0, 1, 3 (and Null).
    static QVariantList GetTPG927TestSystems(bool AAddNull);
    // The name under which the registers know the list above.
    static QVariantList GetTPG927ExamTypes(bool AAddNull) { return GetTPG927TestSystems(AAddNull); }
};

// The check of a TPG 927 04 designation control: when the text does not
// match the pattern, asks whether to enter it again. Answers false when the
// user wants to (the form puts the user back on the control and stops the
// save silently), true when the text is accepted.
bool ValidateTPG927ExamControl(const QString &AExam);
