/*
 * Checks the designations of base exams and trainings: reading them into fields, composing them
 * again, validating them and asking the user about doubtful ones. SetZkouska clears the exam and
 * fills the fields from left to right, so a failure leaves what had been read up to that point.
 * Zkouska() builds the text from the fields and gives an empty one when a required field is
 * missing. CheckBaseExamDesignation grades a text as fine, not recommended or wrong, and
 * ValidateBaseExamControl turns that grade into a question.
 */
#include "examrules/UMEWeldersBaseExam.h"

#include "examrules/MEExamExceptions.h"

#include "ExamTestSupport.h"

#include <gtest/gtest.h>

TEST(TMEWeldersBaseExamTest, ParsesAndComposes)
{
    // Composed is the normal form of Text, and {} means that the field must be null. "ZP 111-2
    // 1.1" splits into prefix ZP, method 111, rider 2 and material 1.1, and is written with blanks
    // around the hyphen. For plastics, Form and BaseMat show the first pair: "ZK 11 P1;S2" gives P
    // and 1.
    const struct
    {
        const char *Text;
        const char *Composed;
        QVariant Prefix, Method1, Method2, Rider, Form, BaseMat;
    } cases[] = {
        {"zk 111 1.1", "ZK 111 1.1", "ZK", 111, {}, {}, {}, "1.1"},
        {"ZP 111-2 1.1", "ZP 111 - 2 1.1", "ZP", 111, {}, 2, {}, "1.1"},
        {"ZP 111 - 2 1.1", "ZP 111 - 2 1.1", "ZP", 111, {}, 2, {}, "1.1"},
        {"ZK 111/111 1.1", "ZK 111/111 1.1", "ZK", 111, 111, {}, {}, "1.1"},
        {"ZK 141/111 8", "ZK 141/111 8", "ZK", 141, 111, {}, {}, "8"},
        {"ZP 311/312-3 W01", "ZP 311/312 - 3 W01", "ZP", 311, 312, 3, {}, "W01"},
        {"  ZK   135   21  ", "ZK 135 21", "ZK", 135, {}, {}, {}, "21"},
        {"ZK 11 P1;S2", "ZK 11 P1; S2", "ZK", 11, {}, {}, "P", "1"},
        {"ZK 11 P 1 ; S 2", "ZK 11 P1; S2", "ZK", 11, {}, {}, "P", "1"},
        {"ZP 12 M7", "ZP 12 M7", "ZP", 12, {}, {}, "M", "7"},
        // A single trailing delimiter is ignored.
        {"ZK 111 1.1;", "ZK 111 1.1", "ZK", 111, {}, {}, {}, "1.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        TMEWeldersBaseExam e;
        e.SetZkouska(QString::fromUtf8(c.Text));
        EXPECT_EQ(e.BaseExamPrefix(), c.Prefix);
        EXPECT_EQ(e.Method1(), c.Method1);
        EXPECT_EQ(e.Method2(), c.Method2);
        EXPECT_EQ(e.Rider(), c.Rider);
        EXPECT_EQ(e.Form(), c.Form);
        EXPECT_EQ(e.BaseMat(), c.BaseMat);
        EXPECT_TRUE(e.Modified());
        EXPECT_EQ(e.Zkouska(), c.Composed);
        // The composed text reads back to the same text.
        TMEWeldersBaseExam again;
        again.SetZkouska(e.Zkouska());
        EXPECT_EQ(again.Zkouska(), c.Composed);
    }
}

TEST(TMEWeldersBaseExamTest, ParseErrors)
{
    // Where a number fails to parse, the message has two lines: the element being read, then the
    // cause. A leftover at the end is quoted alone, so "ZK 111 1.1 X" reports just "X".
    ExpectParseErrors<TMEWeldersBaseExam>({
        {"ZK 111", "Neočekávaný konec zkoušky \"ZK 111\""},
        {"", "Neočekávaný konec zkoušky \"\""},
        {"ZK 111 1.1 X", "Nedekódovaný konec zkoušky \"X\""},
        {"ZX 111 1.1", "Nelze dekódovat prefix zkoušky \"ZX 111 1.1\""},
        {"ZK abc 1.1", "Nelze dekódovat metodu svařování zkoušky \"ZK abc 1.1\":\r\n\"abc\" není platné celé číslo"},
        {"ZK", "Nelze dekódovat metodu svařování zkoušky \"ZK\":\r\nNeočekávaný konec zkoušky \"ZK\""},
        {"ZK 111/x 1.1",
         "Nelze dekódovat druhou metodu svařování zkoušky \"ZK 111/x 1.1\":\r\n\"x\" není platné celé číslo"},
        {"ZP 111-a 1.1",
         "Nelze dekódovat druhou metodu svařování zkoušky \"ZP 111-a 1.1\":\r\n\"a\" není platné celé číslo"},
        {"ZK 11 P1;X2", "Nelze dekódovat tvar materiálu pro plasty"},
        // A postfix not joined by ";" is not silently dropped.
        {"ZK 11 P1 S2", "Nedekódovaný konec zkoušky \"S2\""},
    });
}

TEST(TMEWeldersBaseExamTest, FieldsDecodedBeforeAnErrorStay)
{
    TMEWeldersBaseExam e;
    // The first text fills the material with 8, so that the failing second text can show it was
    // cleared.
    e.SetZkouska("ZK 141 8");
    EXPECT_ANY_THROW(e.SetZkouska("ZP 111"));
    EXPECT_EQ(e.BaseExamPrefix(), QVariant("ZP"));
    EXPECT_EQ(e.Method1(), QVariant(111));
    // "ZP 111" ends before the material. Prefix and method already come from the new text, and the
    // 8 of the previous one is gone.
    EXPECT_TRUE(e.BaseMat().isNull());
}

TEST(TMEWeldersBaseExamTest, PlasticPostfixes)
{
    TMEWeldersBaseExam e;
    e.SetZkouska("ZK 11 P1;S2");
    EXPECT_EQ(e.PlasticPostfixCount(), 2);
    // Postfixes are counted from 0, so index 1 is the S2 after the semicolon.
    EXPECT_EQ(e.PlasticPostfix(1).Form, QVariant("S"));
    EXPECT_EQ(e.PlasticPostfix(1).BaseMat, QVariant("2"));
    EXPECT_TRUE(e.IsPlasticExam());
    EXPECT_EQ(e.SafetyNorm(), QVariant(4));
    EXPECT_EQ(e.SafetyFieldName(), "BEZPPLASTY");

    // Eleven slots: the twelfth is refused.
    TMEWeldersBaseExam f;
    // The materials run through 1 to 5 again and again, and the result of each call is the index
    // of the slot it filled.
    for (int i = 0; i < TMEWeldersBaseExam::cPlasticPostfixSlots; ++i)
        EXPECT_EQ(f.AddPlasticPostfix(QString::number(i % 5 + 1), "P"), i);
    // A full exam answers -1 and keeps its eleven postfixes; it does not throw. Too many postfixes
    // in a text do throw.
    EXPECT_EQ(f.AddPlasticPostfix("1", "S"), -1);
    EXPECT_EQ(f.PlasticPostfixCount(), 11);
    // The exam's own form and material are those of the first postfix, here P and 1.
    EXPECT_EQ(f.Form(), QVariant("P"));
    EXPECT_EQ(f.BaseMat(), QVariant("1"));
}

TEST(TMEWeldersBaseExamTest, ATwelfthPostfixInTheTextIsAnError)
{
    // One pair here and eleven from the loop make twelve, one more than fits.
    QString text = "ZK 11 P1";
    for (int i = 0; i < 11; ++i)
        text += ";S2";
    TMEWeldersBaseExam e;
    EXPECT_EQ(ErrorOf([&] { e.SetZkouska(text); }),
              QString("Zkouška \"%1\" má více než 11 označení tvaru a materiálu plastů").arg(text));
    // Removes one ";S2", which leaves eleven pairs, the largest number allowed.
    text.chop(3);
    e.SetZkouska(text);
    EXPECT_EQ(e.PlasticPostfixCount(), 11);
}

TEST(TMEWeldersBaseExamTest, ComposingStoresFormAndBaseMatAsFirstPostfix)
{
    TMEWeldersBaseExam e;
    e.SetBaseExamPrefix("ZK");
    e.SetMethod1(11);
    e.SetForm("P");
    e.SetBaseMat("3");
    EXPECT_EQ(e.Zkouska(), "ZK 11 P3");
    // The pair set through SetForm and SetBaseMat counts as a postfix although AddPlasticPostfix
    // was not called.
    EXPECT_EQ(e.PlasticPostfixCount(), 1);
}

TEST(TMEWeldersBaseExamTest, ValidateNamesTheMissingField)
{
    // A rider is demanded for ZP, while the ZK row without one fails on its material alone. In the
    // last row both rider and material are missing, and the material is the one reported.
    const struct
    {
        const char *Prefix;
        QVariant Method1, Rider, Form, BaseMat;
        const char *Field;
        const char *Message;
    } cases[] = {
        {"", 111, {}, {}, "1.1", "BaseExamPrefix", "Prefix zkoušky je nutno zadat"},
        {"ZK", {}, {}, {}, "1.1", "Method1", "Metodu svařování je nutno zadat"},
        {"ZP", 111, {}, {}, "1.1", "Rider", "Označení zaškolení je nutno zadat"},
        {"ZK", 111, {}, {}, {}, "BaseMat", "Základní materiál je nutno zadat"},
        {"ZP", 11, {}, "P", {}, "BaseMat", "Základní materiál je nutno zadat"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message);
        TMEWeldersBaseExam e;
        e.SetBaseExamPrefix(QString::fromLatin1(c.Prefix));
        e.SetMethod1(c.Method1);
        e.SetRider(c.Rider);
        e.SetForm(c.Form);
        e.SetBaseMat(c.BaseMat);
        ExpectValidateError(e, c.Field, c.Message);
        // An incomplete exam composes to an empty text, not to a partial one.
        EXPECT_EQ(e.Zkouska(), "");
    }
}

TEST(TMEWeldersBaseExamTest, Questions)
{
    TMEWeldersBaseExam e;
    // The prefix decides the exam type: ZP gives tz050705Delnik and ZK gives tz050705Zakladni. The
    // material W01 is what makes this the old format.
    e.SetZkouska("ZP 111-1 W01");
    EXPECT_EQ(e.BaseExamType(), tz050705Delnik);
    EXPECT_TRUE(e.IsOldExamFormat());
    EXPECT_EQ(e.SafetyFieldName(), "BEZP630");
    e.SetZkouska("ZK 912 1.1");
    EXPECT_EQ(e.BaseExamType(), tz050705Zakladni);
    EXPECT_TRUE(e.IsBrazingExam());
    EXPECT_FALSE(e.IsSolderingExam());
    EXPECT_FALSE(e.IsOldExamFormat());
    EXPECT_TRUE(e.IsBaseMatValidForBaseExam());
    e.Clear();
    // Without a prefix the type is tzUnknown, and the questions about the method answer false.
    EXPECT_EQ(e.BaseExamType(), tzUnknown);
    EXPECT_FALSE(e.IsBrazingExam());

    EXPECT_TRUE(TMEWeldersBaseExam::GetMethodIsValidForBaseExamMetal(135));
    // The type of the variant matters: the integer 135 is accepted, the text "135" is not.
    EXPECT_FALSE(TMEWeldersBaseExam::GetMethodIsValidForBaseExamMetal("135"));
    EXPECT_FALSE(TMEWeldersBaseExam::GetMethodIsValidForBaseExamMetal(136));
    // The flag selects which methods count: 34 passes with true and fails with false.
    EXPECT_TRUE(TMEWeldersBaseExam::GetMethodIsValidForBaseExam(true, 34));
    EXPECT_FALSE(TMEWeldersBaseExam::GetMethodIsValidForBaseExam(false, 34));
    // The permitted numbers depend on the form: S takes 5 but not 6, while M takes 8. An unknown
    // form or a material that is no number gives false.
    EXPECT_TRUE(TMEWeldersBaseExam::GetPlasticBaseMatIsValidForBaseExam("S", "5"));
    EXPECT_FALSE(TMEWeldersBaseExam::GetPlasticBaseMatIsValidForBaseExam("S", "6"));
    EXPECT_TRUE(TMEWeldersBaseExam::GetPlasticBaseMatIsValidForBaseExam("M", "8"));
    EXPECT_FALSE(TMEWeldersBaseExam::GetPlasticBaseMatIsValidForBaseExam("X", "1"));
    EXPECT_FALSE(TMEWeldersBaseExam::GetPlasticBaseMatIsValidForBaseExam("P", "a"));
    // The letter alone is not an old material; "w11" is one, and lower case does not matter.
    EXPECT_FALSE(TMEWeldersBaseExam::GetMetalBaseMatIsOld("W"));
    EXPECT_TRUE(TMEWeldersBaseExam::GetMetalBaseMatIsOld("w11"));
}

TEST(TMEWeldersBaseExamTest, LoadFromDBReadsTheDesignationColumn)
{
    TMEWeldersBaseExam e;
    e.LoadFromDB(TMapRow({{"ZKOUSKA", "ZK 135 1.1"}}));
    EXPECT_EQ(e.Method1(), QVariant(135));
    // A row without a designation is an unreadable designation; the fields
    // were cleared first.
    EXPECT_EQ(ErrorOf([&] { e.LoadFromDB(TMapRow({{"ZKOUSKA", QVariant()}})); }),
              "Neočekávaný konec zkoušky \"\"");
    EXPECT_TRUE(e.Method1().isNull());
}

TEST(CheckBaseExamDesignationTest, ResultsAndMessages)
{
    // Flags says what is acceptable: 1 for a base exam, 2 for a training, 3 for either. Result is
    // 0 for a good text, 1 for one that is readable but not recommended, and 2 for one that cannot
    // be used. Several reasons are joined by line breaks, as for "ZK 136 2", and a method that
    // occurs twice, as in "ZK 136/136 1.1", is reported once.
    const struct
    {
        const char *Text;
        int Flags;
        int Result;
        const char *Msg;
    } cases[] = {
        {"ZK 111 1.1", 3, 0, ""},
        {"ZP 111-2 1.1", 3, 0, ""},
        {"ZK 11 P1;S2", 3, 0, ""},
        {"ZK 111 2", 3, 1, "Základní materiál \"2\" není doporučen pro základní zkoušku"},
        {"ZK 136 2", 3, 1,
         "Základní materiál \"2\" není doporučen pro základní zkoušku\r\n"
         "Metoda svařování \"136\" není doporučena základní zkoušku"},
        {"ZK 111/136 1.1", 3, 1, "Metoda svařování \"136\" není doporučena základní zkoušku"},
        {"ZK 136/136 1.1", 3, 1, "Metoda svařování \"136\" není doporučena základní zkoušku"},
        {"ZK 111 W01", 3, 2,
         "Základní materiál \"W01\" nelze použít pro základní zkoušku, protože toto značení není platné"},
        {"ZK 11 S6", 3, 2, "Základní materiál \"6\" nelze použít pro tvar \"S\" svařování plastů"},
        {"ZK 111 1.1", 2, 2, "\"ZK 111 1.1\" není označení zaškolení"},
        {"ZP 111-2 1.1", 1, 2, "\"ZP 111-2 1.1\" není označení základní zkoušky"},
        {"ZP 81-3 1.1", 3, 2, "Pro metodu svařování 81 musí být typ zaškolení 2"},
        {"ZP 81-2 1.1", 3, 0, ""},
        {"ZP 111 1.1", 3, 2, "Zaškolení \"ZP 111 1.1\" musí mít za metodou svařování typ zaškolení"},
        {"ZP 111-0 1.1", 3, 2, "Zkouška \"ZP 111-0 1.1\" má chybně typ zaškolení, musí být 1 až 9"},
        {"ZP 111-10 1.1", 3, 2, "Zkouška \"ZP 111-10 1.1\" má chybně typ zaškolení, musí být 1 až 9"},
        {"ZK 111", 3, 2, "Neočekávaný konec zkoušky \"ZK 111\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        // The old content proves that the message is overwritten even when the text is good and
        // the message must be empty.
        QString msg = "stale";
        EXPECT_EQ(CheckBaseExamDesignation(QString::fromUtf8(c.Text), c.Flags, msg), c.Result);
        EXPECT_EQ(msg, QString::fromUtf8(c.Msg));
    }
}

TEST(ValidateBaseExamControlTest, AsksOnlyAboutADesignationThatFailsTheCheck)
{
    {
        // The inner block ends the life of this recorder before the one that answers No is
        // created.
        TRecordingQuestions yes(MEMsgResult::idYes);
        EXPECT_TRUE(ValidateBaseExamControl("ZK 111 1.1", 3));
        EXPECT_TRUE(yes.Asked.isEmpty());
        // Yes: enter it again.
        EXPECT_FALSE(ValidateBaseExamControl("ZK 111 2", 3));
        ASSERT_EQ(yes.Asked.size(), 1);
        // The reason found by the check is added to the question on a line of its own.
        EXPECT_EQ(yes.Asked[0].Text, "Označení zkoušky \"ZK 111 2\" není platné, chcete ho zadat znovu?\r\n"
                                     "Základní materiál \"2\" není doporučen pro základní zkoušku");
        EXPECT_EQ(yes.Asked[0].Flags, MEMsgFlags::mbYesNo | MEMsgFlags::mbIconQuestion);
    }
    TRecordingQuestions no(MEMsgResult::idNo);
    // Answering No keeps the text, so the control accepts it although the check failed.
    EXPECT_TRUE(ValidateBaseExamControl("ZP 111 1.1", 1));
    EXPECT_EQ(no.Asked.size(), 1);
}

TEST(TMEWeldersBaseExamTest, PlasticMaterialReadsTheSameWithOrWithoutABlank)
{
    // A blank between the form and its material has no meaning and is dropped. A "/" or "-" after
    // the form belongs to the material, whereas the hyphen after the method in "ZP 11 - 2 P 1/"
    // introduces the rider.
    ExpectComposedTexts<TMEWeldersBaseExam>(
        {
            {"ZK 11 P 2/", "ZK 11 P2/"},
            {"ZK 11 P2/", "ZK 11 P2/"},
            {"ZK 11 P 2-", "ZK 11 P2-"},
            {"ZK 11 P-2", "ZK 11 P-2"},
            {"ZK 11/12 P2/3; S 4-", "ZK 11/12 P2/3; S4-"},
            {"ZP 11 - 2 P 1/", "ZP 11 - 2 P1/"},
        },
        [](TMEWeldersBaseExam &AExam) { return AExam.Zkouska(); });
    TMEWeldersBaseExam e;
    e.SetZkouska("ZK 11 P 2/");
    EXPECT_EQ(e.BaseMat(), QVariant("2/"));
}

TEST(TMEWeldersBaseExamTest, ControlCharactersAreBlanks)
{
    // A control character is trimmed from a field like a blank, so it
    // separates the elements like one: "\aP" is the plastic form P, whose
    // material is missing, not a metal base material written as "P".
    TMEWeldersBaseExam e;
    // The length 9 counts the NUL and the bell character, which would otherwise end or shorten the
    // text. The message must repeat them unchanged.
    const QString text = QString::fromLatin1("ZK 11 \0\aP", 9);
    EXPECT_EQ(ErrorOf([&] { e.SetZkouska(text); }), QString::fromUtf8("Neočekávaný konec zkoušky \"") + text + u'"');
    // The literal is split because "\01" would be read as one octal escape and not as a NUL
    // followed by the digit 1.
    e.SetZkouska(QString::fromLatin1("ZK\t111\0" "1.1", 10));
    EXPECT_EQ(e.Zkouska(), "ZK 111 1.1");
}
