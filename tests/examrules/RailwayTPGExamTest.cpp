/*
 * Checks two families of exam designations, TNŽ and TPG 927, together with their code tables.
 * Setting a TNŽ designation looks the text up in a table, and the record found supplies the
 * standard's code, the validity in years and the base-exam flag. Loading from a row takes the code
 * from its own column instead, which lets the validation cases make text and code disagree. TPG
 * 927 designations are matched against a pattern, and the texts derived from the plastics groups
 * must fit that same pattern.
 */
#include "examrules/UMEEN13067Plastic.h"
#include "examrules/UMEWeldersTNZExam.h"
#include "examrules/UMEWeldersTPGExam.h"

#include "ExamTestSupport.h"

#include <gtest/gtest.h>

TEST(TMEWeldersTNZExamTest, DesignationsAndTheirStandard)
{
    const struct
    {
        const char *Text;
        int Code;
        int Years;
        bool Base;
    } cases[] = {
        {"C-I K/2", 50715, 2, false},
        {"  C-E K/1 ", 50715, 1, false},
        {"Z-I/1", 50715, 2, true},
        {"TN MHD 05 0715 C-M K/6", 50716, 2, false},
        {"TNŽ 05 0715 Z\u2013I/1", 50716, 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        TMEWeldersTNZExam e;
        e.SetZkouska(QString::fromUtf8(c.Text));
        EXPECT_EQ(e.CisloEN(), QVariant(c.Code));
        // Blanks at the ends are dropped and the rest is kept as typed, so "  C-E K/1 " reads back
        // as "C-E K/1".
        EXPECT_EQ(e.Zkouska(), QString::fromUtf8(c.Text).trimmed());
        EXPECT_EQ(e.YearsValidity(), c.Years);
        EXPECT_EQ(e.TNZExamRec().BaseExam, c.Base);
        // Reading a designation is a change of the exam.
        EXPECT_TRUE(e.Modified());
        EXPECT_NO_THROW(e.Validate());
        EXPECT_FALSE(e.SafetyNorm().isValid());
    }
    // The lookup is exact in the order of the parts and in letter case. "C-I 2/K" fails although
    // "C-I K/2" is known.
    ExpectParseErrors<TMEWeldersTNZExam>({
        {"C-I 2/K", "Nelze dekódovat zkoušku TNŽ \"C-I 2/K\""},
        // A hyphen where the table has an en dash.
        {"TNŽ 05 0715 Z-I/1", "Nelze dekódovat zkoušku TNŽ \"TNŽ 05 0715 Z-I/1\""},
        {"c-i k/2", "Nelze dekódovat zkoušku TNŽ \"c-i k/2\""},
    });
    // Without a designation there is no record, so the validity is zero years instead of an error.
    EXPECT_EQ(TMEWeldersTNZExam().YearsValidity(), 0);
}

TEST(TMEWeldersTNZExamTest, TablesAndNames)
{
    EXPECT_EQ(TMEWeldersTNZExam::GetTNZExamRecs(50715).size(), 7);
    EXPECT_EQ(TMEWeldersTNZExam::GetTNZExamRecs(50716).size(), 12);
    EXPECT_EQ(TMEWeldersTNZExam::GetTNZExamRec(50715, "C-M K/2").YearsValidity, 1);
    // The same text is known under 50715 but not here. A missing designation gives an empty
    // record, while an unknown standard code throws.
    EXPECT_EQ(TMEWeldersTNZExam::GetTNZExamRec(50716, "C-M K/2"), TTNZExamRec());
    EXPECT_EQ(ErrorOf([] { TMEWeldersTNZExam::GetTNZExamRec(1, "C-M K/2"); }), "Neznámý kód TNŽ normy");
    EXPECT_EQ(GetTNZNormName(50715, 2002), "ČD TNŽ 05 0715:2002");
    EXPECT_EQ(GetTNZNormName(50716, 0), "TN MHD 05 0715");
    EXPECT_EQ(GetTNZNormName(1, 2002), "");
    TTNZExamRec rec;
    // The record is filled beforehand to prove that a failed search empties it and does not leave
    // the caller's old values behind.
    rec.Exam = "x";
    EXPECT_EQ(FindTNZExam("nic", rec), 0);
    EXPECT_EQ(rec, TTNZExamRec());

    TMEWeldersTNZExam e;
    e.SetZkouska("C-I K/2");
    // The year is appended according to the date passed in: 1 January 2003 gives ":2002", 1
    // January 2002 gives the bare name.
    EXPECT_EQ(e.GetExamNormStr(QDate(2003, 1, 1)), "ČD TNŽ 05 0715:2002");
    EXPECT_EQ(e.GetExamNormStr(QDate(2002, 1, 1)), "ČD TNŽ 05 0715");
    e.Clear();
    EXPECT_ANY_THROW(e.GetExamNormStr(QDate(2003, 1, 1)));
}

TEST(TMEWeldersTNZExamTest, ValidateAndLoad)
{
    TMEWeldersTNZExam e;
    ExpectValidateError(e, "Exam", "Označení zkoušky TNŽ je nutno zadat");
    // Loading accepts a null or contradictory code without complaint; it is Validate that reports
    // it.
    e.LoadFromDB(TMapRow({{"ZKOUSKA", "C-I K/2"}, {"CISLOEN", QVariant()}}));
    ExpectValidateError(e, "CisloEN", "Kód norm TNŽ je nutno zadat");
    e.LoadFromDB(TMapRow({{"ZKOUSKA", "C-I K/2"}, {"CISLOEN", 50716}}));
    ExpectValidateError(e, "CisloEN", "Neodpovídá kód TNŽ normy");
    e.LoadFromDB(TMapRow({{"ZKOUSKA", "TN MHD 05 0715 C-R 2/K"}, {"CISLOEN", 50716}}));
    EXPECT_NO_THROW(e.Validate());
    EXPECT_EQ(e.TNZExamRec().Desc, "Zkouška svářeče žlábkových kolejnic odtavovacím stykovým svařováním");
}

TEST(TMEWeldersTPG927ExamTest, Pattern)
{
    const struct
    {
        const char *Exam;
        bool Valid;
    } cases[] = {
        {"C-U/P.t", true},       {"C-U/V.e.x.o", true}, {"C-U/P", false},     {"C-U/P.e.t.x.o.o", false},
        {"C-U/P.a", false},      {" C-U/P.t", false},   {"C-U/P.tX", false},  {"c-u/p.t", false},
    };
    // The whole text must match: a trailing "X", a leading blank or lower-case letters are enough
    // to refuse it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Exam);
        EXPECT_EQ(TMEWeldersTPG927Exam::IsValidExam(c.Exam), c.Valid);
    }
}

TEST(TMEWeldersTPG927ExamTest, EveryTPGEquivalentOfThePlasticsGroupsIsValid)
{
    const char *const subgroups[] = {"3.4", "3.5", "3.6", "3.7", "3.8"};
    // Masks 1 to 31 cover the non-empty choices of five subgroups. Mask 5, for example, picks 3.4
    // and 3.6, and pos puts them into groups 1 and 2 without a gap.
    for (int mask = 1; mask < 32; ++mask) {
        TEN13067Subgroups g;
        int pos = 1;
        for (int i = 0; i < 5; ++i)
            if (mask & (1 << i))
                g.SetGroup(pos++, TEN13067Subgroup("PE", subgroups[i]));
        for (bool crossLinked : {true, false}) {
            const QString tpg = g.GetTPG92704(crossLinked);
            SCOPED_TRACE(tpg.toStdString());
            // An empty text stands for a choice with no TPG equivalent and is allowed.
            EXPECT_TRUE(tpg.isEmpty() || TMEWeldersTPG927Exam::IsValidExam(tpg));
        }
    }
}

TEST(TMEWeldersTPG927ExamTest, KindsAndTestSystems)
{
    EXPECT_EQ(TTPG927ExamTypeRec::Create(1).Text, "Periodická zkouška");
    EXPECT_EQ(TTPG927ExamTypeRec::Create(5).Text, "");
    // Pairs of a kind and the kind that follows it: 1 and 2 alternate, 0 leads to 1, and the
    // unknown 7 gives 0.
    const int next[][2] = {{0, 1}, {1, 2}, {2, 1}, {7, 0}};
    for (const auto &n : next)
        EXPECT_EQ(TTPG927ExamTypeRec::Create(n[0]).GetNextExamType(), n[1]) << n[0];

    EXPECT_EQ(TMEWeldersTPG927Exam::GetTPG927TestSystems(false), QVariantList({0, 1, 3}));
    const QVariantList withNull = TMEWeldersTPG927Exam::GetTPG927ExamTypes(true);
    // The size is asserted, not just expected, because last() must not be called on an empty list.
    ASSERT_EQ(withNull.size(), 4);
    EXPECT_TRUE(withNull.last().isNull());

    const TMECodeList systems = TMEWeldersTPG927Exam::AddTestSystemsToDataset(true);
    ASSERT_EQ(systems.size(), 5);
    EXPECT_EQ(systems[1].Description, QVariant("Systém ČSSP"));
    EXPECT_EQ(systems[3].Code, QVariant(3));
    const TMECodeList kinds = TMEWeldersTPG927Exam::AddTPG927ExamTypesToDataset(false);
    ASSERT_EQ(kinds.size(), 3);
    EXPECT_EQ(kinds[2].Description, QVariant("Schvalovací zkouška"));
}

TEST(TMEWeldersTPG927ExamTest, ControlCheckAsksAboutAnInvalidDesignation)
{
    TRecordingQuestions yes(MEMsgResult::idYes);
    EXPECT_TRUE(ValidateTPG927ExamControl("C-U/P.t"));
    EXPECT_FALSE(ValidateTPG927ExamControl("C-U/P"));
    // Two checks but one question: the valid text passes without asking. Answering Yes means
    // entering the text again, so the second check returned false.
    ASSERT_EQ(yes.Asked.size(), 1);
    EXPECT_EQ(yes.Asked[0].Text, "Označení zkoušky \"C-U/P\" není platné, chcete ho zadat znovu?");
}
