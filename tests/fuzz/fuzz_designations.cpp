// libFuzzer target: the input is a designation text, given to every reader
// of the exam-designation rules (ČSN 05 0705 basic exams and trainings, the
// EN/ISO families, EN 13067 plastics subgroups, railway TNŽ, TPG 927 04,
// standard names, welding processes, layer codes, materials, solders, card
// numbers, welder IDs, the number readers). The library's own errors
// (Exception and its descendants) are the expected answer to a bad text.
//
// Where a reader accepts the text, the value is composed again and the
// composed text must read back to the same composed text (compose, read,
// compose gives the same text): the program must be able to read every
// designation it writes. A mismatch aborts, so that it is a finding like a
// crash, a sanitizer report or another exception escaping.

#include "examrules/UMEEN13067Plastic.h"
#include "examrules/UMEENCodeLists.h"
#include "examrules/UMEExamConvert.h"
#include "examrules/UMEISO17672Solders.h"
#include "examrules/UMEISO4063Methods.h"
#include "examrules/UMEWelderPersonData.h"
#include "examrules/UMEWeldersBaseExam.h"
#include "examrules/UMEWeldersENExam.h"
#include "examrules/UMEWeldersTNZExam.h"
#include "examrules/UMEWeldersTPGExam.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

[[noreturn]] void Finding(const char *AWhat, const QString &AComposed, const QString &AAgain)
{
    std::fprintf(stderr, "%s: composed \"%s\", read back and composed \"%s\"\n", AWhat,
                 AComposed.toUtf8().constData(), AAgain.toUtf8().constData());
    std::abort();
}

// Runs AStep; false when it raised one of the library's errors.
bool Accepted(const std::function<void()> &AStep)
{
    try {
        AStep();
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// AComposed was composed from an accepted text: reading it must succeed and
// compose the same text again.
void ExpectReadsBack(const char *AWhat, const QString &AComposed, const std::function<QString(const QString &)> &ARead)
{
    QString again;
    try {
        again = ARead(AComposed);
    } catch (const Exception &e) {
        Finding(AWhat, AComposed, QStringLiteral("<error> ") + e.Message());
    }
    if (again != AComposed)
        Finding(AWhat, AComposed, again);
}

// Reads AText with ARead (which answers the composed text); when it is
// accepted and composes a text, that text must read back to itself.
void RoundTrip(const char *AWhat, const QString &AText, const std::function<QString(const QString &)> &ARead)
{
    QString composed;
    if (!Accepted([&] { composed = ARead(AText); }) || composed.isEmpty())
        return;
    ExpectReadsBack(AWhat, composed, ARead);
}

// ---------------------------------------------------------------------------
// Exams

void ReadBaseExam(const QString &AText)
{
    // GetZkouska answers "" for fields that do not validate (a training
    // without its type, say): such a read composes nothing to check.
    RoundTrip("ČSN 05 0705", AText, [](const QString &S) {
        TMEWeldersBaseExam exam;
        exam.SetZkouska(S);
        return exam.Zkouska();
    });
    TMEWeldersBaseExam exam;
    if (Accepted([&] { exam.SetZkouska(AText); })) {
        exam.BaseExamType();
        exam.IsOldExamFormat();
        exam.IsBaseMatValidForBaseExam();
        exam.SafetyFieldName();
    }
    QString msg;
    CheckBaseExamDesignation(AText, MEBaseExamFlags::cAllowBasicExam | MEBaseExamFlags::cAllowTraining, msg);
}

void ReadENExam(const QString &AText)
{
    for (const bool csn : {false, true}) {
        // Composed without validation: CalcZkouska(false) is a designation
        // the program writes as well, and CalcZkouska(true) writes the same
        // text for the fields that validate.
        RoundTrip(csn ? "EN/ISO (ČSN)" : "EN/ISO", AText, [csn](const QString &S) {
            TMEWeldersENExam exam;
            exam.SetEnableCSNPrefix(csn);
            exam.SetZkouska(S);
            return exam.CalcZkouska(false);
        });
    }
    TMEWeldersENExam exam;
    if (Accepted([&] { exam.SetZkouska(AText); })) {
        exam.Zkouska();
        exam.Details();
        exam.TloustkaMetodou2();
        exam.SafetyNorm();
        Accepted([&] { exam.GetExamNormStr(QDate(2020, 1, 1)); });
    }
}

void ReadTNZExam(const QString &AText)
{
    RoundTrip("TNŽ", AText, [](const QString &S) {
        TMEWeldersTNZExam exam;
        exam.SetZkouska(S);
        exam.Validate();
        exam.YearsValidity();
        exam.GetExamNormStr(QDate(2020, 1, 1));
        return exam.Zkouska();
    });
}

// The EN 13067 subgroups written with "/" ("3.4/3.6"), up to five; the
// order after sorting must be one that Compare agrees with, and a TPG 927 04
// equivalent must be a valid TPG designation.
void ReadPlasticSubgroups(const QString &AText)
{
    TEN13067Subgroups groups;
    const QStringList parts = AText.split(u'/');
    for (int i = 0; i < 5 && i < parts.size(); ++i)
        groups.SetGroup(i + 1, TEN13067Subgroup(QString(), parts.at(i)));
    for (int i = 1; i <= 5; ++i) {
        const TEN13067Subgroup &a = groups.Group(i);
        a.SortValue();
        for (int j = 1; j <= 5; ++j) {
            const int ab = TEN13067Subgroup::Compare(a, groups.Group(j));
            const int ba = TEN13067Subgroup::Compare(groups.Group(j), a);
            if ((ab > 0) != (ba < 0) || (ab == 0) != (ba == 0))
                Finding("EN 13067 Compare", a.Subgroup(), groups.Group(j).Subgroup());
        }
    }
    groups.Sort();
    for (int i = 1; i < 5; ++i)
        if (TEN13067Subgroup::Compare(groups.Group(i), groups.Group(i + 1)) > 0)
            Finding("EN 13067 Sort", groups.Group(i).Subgroup(), groups.Group(i + 1).Subgroup());
    groups.GetAsString(QStringLiteral("/"));
    groups.CanTPG92704();
    for (const bool crossLinked : {false, true}) {
        const QString tpg = groups.GetTPG92704(crossLinked);
        if (!tpg.isEmpty() && !TMEWeldersTPG927Exam::IsValidExam(tpg))
            Finding("TPG 927 04 of EN 13067", groups.GetAsString(QStringLiteral("/")), tpg);
    }
    TMEWeldersTPG927Exam::IsValidExam(AText);
}

// ---------------------------------------------------------------------------
// Parts of designations

void ReadStandards(const QString &AText)
{
    RoundTrip("standard", AText, [](const QString &S) { return TENNorm::FromString(S).NormStr(); });
    RoundTrip("standard words", AText, [](const QString &S) {
        QString csn, en, iso, n1, n2, year;
        TENNorm::DecodeNormStr(S, csn, en, iso, n1, n2, year);
        return TENNorm::EncodeNormStr(csn, en, iso, n1, n2, year);
    });
    TENNorm::GetENCodeFromBaseMat(AText);
}

void ReadProcessesAndCodes(const QString &AText)
{
    RoundTrip("process", AText, [](const QString &S) {
        const TENMethod m = TENMethod::FromString(S);
        Accepted([&] { m.SafetyGroup(); });
        return m.MetalTransfer().isEmpty() ? m.Value() : m.Value() + u'-' + m.MetalTransfer();
    });
    TENMethod::GetISO13585VariablesNeeded(AText);
    TENMethod::CanUseMetalTransferWithMethod(AText);
    Accepted([&] { TENMethod::CanUseCurrentTypeWithMethod(AText); });
    RoundTrip("layer code", AText, [](const QString &S) { return TENMultiRunWeld::FromString(S).Value(); });
    RoundTrip("parent material", AText, [](const QString &S) { return TENZaklmat::FromString(S).Value(); });
    TENZaklmat::GetISO13585Group(AText);
    RoundTrip("solder", AText, [](const QString &S) { return TENSolderRec::FromVariant(S).Value(); });
    TENSolderRec::GetSolderGroup(AText);
    QString error;
    TENSolderRec::ValidateForISO13585(AText, error);
    TENFillMatGroup::FromString(AText);
    GetWeldDetailBackings(TENNorm(9606), AText);
}

void ReadIdentities(const QString &AText)
{
    RoundTrip("card number", AText, [](const QString &S) {
        int p1 = 0;
        QString p2;
        QString p3;
        TPrukazRec::DecodePrukaz(S, p1, p2, p3, true);
        return TPrukazRec::EncodePrukaz(p1, p2, p3);
    });
    QVariant v1, v2, v3;
    TPrukazRec::DecodePrukaz(AText, v1, v2, v3);
    // The parts of an accepted number through the setters, and the next one.
    Accepted([&] {
        TPrukazRec card;
        card.SetPrukaz1(v1.toInt());
        card.SetPrukaz2(v2.toString());
        card.SetPrukaz3(v3.toString());
        card.Next();
    });
    RoundTrip("welder ID", AText, [](const QString &S) { return TMEWelderIDRec::FromString(S).GetAsString(); });
}

void ReadNumbers(const QString &AText)
{
    using namespace examrules;
    RoundTrip("whole number", AText, [](const QString &S) { return QString::number(StrToInt(S)); });
    RoundTrip("64-bit number", AText, [](const QString &S) { return QString::number(StrToInt64(S)); });
    RoundTrip("decimal number", AText, [](const QString &S) { return FormatFloatGeneral(StrToFloat(S), 10); });
    Accepted([&] { VarToInt64(AText); });
    Accepted([&] { VarToFloat(AText); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ReadBaseExam(text);
    ReadENExam(text);
    ReadTNZExam(text);
    ReadPlasticSubgroups(text);
    ReadStandards(text);
    ReadProcessesAndCodes(text);
    ReadIdentities(text);
    ReadNumbers(text);
    return 0;
}
