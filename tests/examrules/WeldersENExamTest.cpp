/*
 * Checks the exam designations of the EN and ISO welding standards by composing them from fields,
 * reading them back and composing them again. The code in CisloEN decides which elements a text
 * has, in which order they stand and which of them are required. CalcZkouska(true) validates the
 * exam first, while CalcZkouska(false) writes whatever the fields hold. Reading clears the exam
 * before it fills the fields, and loading from a database row reads the columns that belong to the
 * standard. The table of sample exams is shared by several tests, which pick their rows by index.
 */
#include "examrules/UMEWeldersENExam.h"

#include "examrules/MEExamExceptions.h"

#include "ExamTestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <map>

namespace {

using TGetter = const QVariant &(TMEWeldersENExam::*)() const;
using TSetter = void (TMEWeldersENExam::*)(const QVariant &);

// Builds one map entry from a field name: FIELD(Druh) becomes the key "Druh" with the pointers to
// Druh and SetDruh. It works just for fields whose setter is the getter's name with Set in front.
// Both must have the exact signatures of TGetter and TSetter, because the address of an overloaded
// function is chosen by that type.
#define FIELD(Name) {#Name, {&TMEWeldersENExam::Name, &TMEWeldersENExam::Set##Name}}
// The fields that a designation text carries, by name.
const std::map<std::string, std::pair<TGetter, TSetter>> cFields = {
    FIELD(CisloEN),       FIELD(Tvar),           FIELD(Druh),         FIELD(DruhSpoje),
    FIELD(Zaklmat1),      FIELD(Zaklmat2),       FIELD(Metoda1),      FIELD(Metoda2),
    FIELD(Pridmat1),      FIELD(Pridmat2),       FIELD(FillMatGroup1), FIELD(FillMatGroup2),
    FIELD(Tloustka),      FIELD(Tloustka2),      FIELD(Prumer),       FIELD(Poloha),
    FIELD(Koren1),        FIELD(Koren2),         FIELD(SmerSvarovani), FIELD(WeldMetal),
    FIELD(LengthOverlap), FIELD(SolderApplyingMethod), FIELD(SolderApplyingDirection),
    FIELD(PlastyModul1),  FIELD(PlastySkupina1), FIELD(PlastySkupina2), FIELD(PlastySkupina3),
    {"Vicevrstvy", {&TMEWeldersENExam::Vicevrstvy, &TMEWeldersENExam::SetVicevrstvy}},
};
#undef FIELD

using TFieldValues = std::map<std::string, QVariant>;

// Sets the given fields and leaves the others alone. The map runs in alphabetical order and not in
// the order written in the table, so CisloEN comes before the other fields. A misspelled name
// makes at() throw and is not silently skipped.
void SetFields(TMEWeldersENExam &AExam, const TFieldValues &AValues)
{
    for (const auto &[name, value] : AValues)
        (AExam.*cFields.at(name).second)(value);
}

// Numbers compare by value (a thickness set as 10 reads back as 10.0).
bool SameValue(const QVariant &a, const QVariant &b)
{
    // The numeric comparison applies when both sides convert to a number and neither is a string.
    // The strings "1.1" and "1.10" therefore stay different, while the integer 10 equals 10.0. Two
    // null variants do not convert and end in the plain comparison, which finds them equal.
    bool okA = false;
    bool okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    if (okA && okB && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return qFuzzyCompare(da, db);
    return a == b;
}

struct TRoundTrip
{
    // What the text must yield when it is read. A field that is not listed here has to come back
    // null, so a row must name everything its text carries.
    TFieldValues Fields;
    // The expected text without the "ČSN " prefix, which the round-trip test adds itself.
    const char *Text;
};

// Other tests refer to rows of this table by index, for example 0, 1, 10, 14 and 16, so new rows
// belong at the end. The rows also show how the notation depends on the standard: EN ISO 9606-1
// writes a butt weld thickness as s10 and a fillet weld as t10, and EN ISO 17660 writes d12,0.
// Decimals use a comma, and a diameter keeps one decimal place, as in D12,0.
const TRoundTrip cRoundTrips[] = {
    {{{"CisloEN", 9606}, {"Metoda1", 135}, {"Tvar", "P"}, {"Druh", "BW"}, {"FillMatGroup1", "FM1"}, {"Pridmat1", "S"},
      {"Tloustka", 10}, {"Poloha", "PA"}, {"Koren1", "ss"}, {"Koren2", "nb"}},
     "EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb"},
    {{{"CisloEN", 9606}, {"Metoda1", 141}, {"Metoda2", 135}, {"Tvar", "T"}, {"Druh", "FW"}, {"Zaklmat1", "8"},
      {"Zaklmat2", "1.1"}, {"Pridmat1", "W"}, {"Pridmat2", "M"}, {"Tloustka", 10}, {"Tloustka2", 5},
      {"Prumer", 60.3}, {"Poloha", "PH"}, {"Vicevrstvy", true}},
     "EN ISO 9606-1 141/135 T FW 8/1.1 W/M t10/5 D60,3 PH ml"},
    {{{"CisloEN", 9606}, {"Metoda1", 111}, {"Tvar", "P"}, {"Druh", "FW"}, {"FillMatGroup1", "FM1"},
      {"FillMatGroup2", "FM5"}, {"Pridmat1", "B"}, {"Tloustka", 12.5}, {"Poloha", "PB"}, {"Koren1", "ci"},
      {"Koren2", "gb"}, {"Vicevrstvy", false}},
     "EN ISO 9606-1 111 P FW FM1/FM5 B t12,5 PB ci gb sl"},
    {{{"CisloEN", 1}, {"Metoda1", 311}, {"Tvar", "P"}, {"Druh", "BW"}, {"Zaklmat1", "1.1"}, {"Pridmat1", "G"},
      {"Tloustka", 3}, {"Poloha", "PF"}, {"Koren1", "ss"}, {"Koren2", "nb"}, {"SmerSvarovani", "lw"}},
     "EN 287-1 311 P BW 1.1 G t3 PF ss nb lw"},
    {{{"CisloEN", 2}, {"Metoda1", 141}, {"Tvar", "T"}, {"Druh", "BW"}, {"Zaklmat1", "23"}, {"Pridmat1", "W"},
      {"Tloustka", 2.5}, {"Prumer", 33.7}, {"Poloha", "H-L045"}, {"Koren1", "ss"}, {"Koren2", "mb"}},
     "EN ISO 9606-2 141 T BW 23 W t2,5 D33,7 H-L045 ss mb"},
    {{{"CisloEN", 3}, {"Metoda1", 131}, {"Tvar", "P"}, {"Druh", "BW"}, {"Zaklmat1", "31"}, {"Pridmat1", "S"},
      {"Tloustka", 8}, {"Poloha", "PC"}, {"Koren1", "bs"}, {"Koren2", "gg"}},
     "EN ISO 9606-3 131 P BW 31 S t8 PC bs gg"},
    {{{"CisloEN", 1418}, {"Metoda1", 12}, {"Tvar", "P"}, {"Druh", "BW"}, {"Zaklmat1", "1.1"}, {"Pridmat1", "S"},
      {"Poloha", "PA"}, {"Koren1", "ss"}, {"Koren2", "nb"}},
     "EN 1418 12 P BW 1.1 S PA ss nb"},
    {{{"CisloEN", 1418}, {"Metoda1", 12}, {"Tvar", "P"}, {"Druh", "FW"}, {"Zaklmat1", "1.1"}, {"Pridmat1", "S"},
      {"Vicevrstvy", true}},
     "EN 1418 12 P FW 1.1 S ml"},
    {{{"CisloEN", 14732}, {"Metoda1", 131}, {"Tvar", "P"}, {"Druh", "FW"}, {"Zaklmat1", "1.1"}, {"Pridmat1", "S"},
      {"Tloustka", 6}, {"Prumer", 100}, {"Poloha", "PB"}, {"Vicevrstvy", true}},
     "EN ISO 14732 131 P FW 1.1 S t6 D100,0 PB ml"},
    {{{"CisloEN", 13133}, {"Metoda1", 912}, {"Tvar", "P"}, {"Zaklmat1", "1.1"}, {"Pridmat1", "Ag134"},
      {"Tloustka", 2}},
     "EN 13133 912 P 1.1 Ag134 t2"},
    {{{"CisloEN", 13585}, {"Metoda1", 912}, {"Tvar", "T"}, {"Druh", "O"}, {"Zaklmat1", "A"}, {"Zaklmat2", "B"},
      {"Pridmat1", "Ag134"}, {"SolderApplyingMethod", "FF"}, {"Tloustka", 1.5}, {"Prumer", 12}, {"LengthOverlap", 6},
      {"SolderApplyingDirection", "H"}},
     "EN ISO 13585 912 T O A-B Ag134 FF t1,5 D12,0 L6 H"},
    {{{"CisloEN", 13585}, {"Metoda1", 916}, {"Tvar", "P"}, {"Druh", "B"}, {"Zaklmat1", "C"}, {"Pridmat1", "CuP279"},
      {"Tloustka", 3}},
     "EN ISO 13585 916 P B C CuP279 t3"},
    {{{"CisloEN", 13585}, {"Metoda1", 913}}, "EN ISO 13585 913"},
    {{{"CisloEN", 13067}, {"Zaklmat1", "PE"}, {"PlastySkupina1", "3.4"}, {"PlastySkupina2", "3.6"}},
     "EN 13067 3.4/3.6"},
    {{{"CisloEN", 17660}, {"Metoda1", 111}, {"Druh", "FW"}, {"DruhSpoje", "CJ"}, {"Zaklmat1", "B500"},
      {"Pridmat1", "E"}, {"Tloustka", 12}, {"Poloha", "PB"}, {"Vicevrstvy", true}},
     "EN ISO 17660-1 111 FW-CJ B500 E d12,0 PB ml"},
    {{{"CisloEN", 17662}, {"Metoda1", 135}, {"Druh", "BW"}, {"DruhSpoje", "DJ"}, {"Zaklmat1", "B500"},
      {"Pridmat1", "M"}, {"Tloustka", 16}, {"Poloha", "PA"}, {"Koren1", "ss"}, {"Koren2", "nb"}},
     "EN ISO 17660-2 135 BW-DJ B500 M d16,0 PA ss nb"},
    {{{"CisloEN", 6}, {"Metoda1", 111}, {"Druh", "BW"}, {"Zaklmat1", "1.1"}, {"Zaklmat2", "8"}, {"WeldMetal", "hw"},
      {"Poloha", "PA"}, {"Koren1", "ss"}, {"Koren2", "mb"}},
     "EN 287-6 111 BW 1.1/8 hw PA ss mb"},
    {{{"CisloEN", 24394}, {"Metoda1", 141}, {"Tvar", "S"}, {"Druh", "BW"}, {"Zaklmat1", "1.1"}, {"Pridmat1", "W"},
      {"Tloustka", 3}, {"Poloha", "PA"}, {"Koren1", "ss"}},
     "ISO 24394 141 S BW 1.1 W t3 PA ss"},
    {{{"CisloEN", 24394}, {"Metoda1", 141}, {"Tvar", "S"}, {"Druh", "FW"}, {"Zaklmat1", "1.1"}, {"Pridmat1", "W"},
      {"Tloustka", 3}},
     "ISO 24394 141 S FW 1.1 W t3"},
};

} // namespace

TEST(TMEWeldersENExamTest, ComposeParseComposeForEveryStandardFamily)
{
    // Remembers the default locale, which is global to the process and is put back at the end of
    // the test. The checks in between use EXPECT, so a failed one still gets as far as the
    // restore; an early return would leave the US locale to later tests.
    const QLocale saved;
    // Reading and writing must not depend on the process locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Both passes use the same table. With the switch on, the composer writes "ČSN " in front and
    // the reader has to accept it.
    for (bool csn : {false, true}) {
        for (const TRoundTrip &c : cRoundTrips) {
            const QString expected = (csn ? QStringLiteral("ČSN ") : QString()) + QString::fromUtf8(c.Text);
            SCOPED_TRACE(expected.toStdString());
            TMEWeldersENExam exam;
            exam.SetEnableCSNPrefix(csn);
            SetFields(exam, c.Fields);
            // Composed with validation, so this also proves that each row is a complete exam.
            EXPECT_EQ(exam.CalcZkouska(true), expected);
            EXPECT_EQ(exam.Zkouska(), expected);

            // A new exam makes sure that the values compared below come from the text and not from
            // the exam that wrote it.
            TMEWeldersENExam back;
            back.SetEnableCSNPrefix(csn);
            back.SetZkouska(expected);
            EXPECT_TRUE(back.Modified());
            // Runs through all known fields, not just those of the row, to catch a value that was
            // read into the wrong place.
            for (const auto &[name, access] : cFields) {
                // Parent materials of EN 13067 are not part of the text.
                if (c.Fields.count("PlastySkupina1") && name == "Zaklmat1")
                    continue;
                const auto it = c.Fields.find(name);
                // A field that the row does not mention must be null after reading.
                const QVariant want = it == c.Fields.end() ? QVariant() : it->second;
                EXPECT_TRUE(SameValue((back.*access.first)(), want))
                    << name << ": " << (back.*access.first)().toString().toStdString() << " != "
                    << want.toString().toStdString();
            }
            // Composed without validation, because the text of an EN 13067 exam does not bring
            // back the parent material that its row had set.
            EXPECT_EQ(back.CalcZkouska(false), expected);
        }
    }
    // Has to follow the last use of the changed default.
    QLocale::setDefault(saved);
}

TEST(TMEWeldersENExamTest, PairsAreWrittenOnlyWhenTheyDiffer)
{
    TMEWeldersENExam e;
    SetFields(e, cRoundTrips[1].Fields);
    // From here both halves of three pairs are equal: methods 141 and 141, thicknesses 10 and 10,
    // materials 8 and 8. Each pair shrinks to one value, while the different fillers stay as W/M.
    e.SetMetoda2(141);
    e.SetTloustka2(10);
    e.SetZaklmat2("8");
    EXPECT_EQ(e.CalcZkouska(false), "EN ISO 9606-1 141 T FW 8 W/M t10 D60,3 PH ml");
    // Changing the weld to BW changes more than one element: the thickness prefix turns from t
    // into s, and the root detail ss is now written.
    e.SetDruh("BW");
    e.SetKoren1("ss");
    // The thicknesses differ again, yet the butt weld is written as s10 without the 5. The second
    // thickness showed up just in the fillet weld, as t10/5.
    e.SetTloustka2(5);
    EXPECT_EQ(e.CalcZkouska(true), "EN ISO 9606-1 141 T BW 8 W/M s10 D60,3 PH ss ml");
}

TEST(TMEWeldersENExamTest, ISO13585GroupsFromParentMaterials)
{
    TMEWeldersENExam e;
    SetFields(e, cRoundTrips[10].Fields);
    // The row holds the groups A and B themselves. Replacing them with materials 1.1 and 8 must
    // give the same text, since the composer turns 1.1 into A and 8 into B.
    e.SetZaklmat1("1.1");
    e.SetZaklmat2("8");
    EXPECT_EQ(e.CalcZkouska(true), "EN ISO 13585 912 T O A-B Ag134 FF t1,5 D12,0 L6 H");
    // With method 913 the text ends after the method, although the remaining fields are still set.
    e.SetMetoda1(913);
    EXPECT_EQ(e.CalcZkouska(true), "EN ISO 13585 913");
    EXPECT_EQ(TENZaklmat::GetISO13585Group("38"), "D");
    EXPECT_EQ(TENZaklmat::GetISO13585Group("54.1"), "F");
    // A material without a group and a text that is no number both give an empty group, not an
    // error.
    EXPECT_EQ(TENZaklmat::GetISO13585Group("12"), "");
    EXPECT_EQ(TENZaklmat::GetISO13585Group("x"), "");
    // The blanks are removed before the length is checked: "W0101X" has six characters, one too
    // many.
    EXPECT_EQ(ErrorOf([] { TENZaklmat::FromString(" W0101X "); }),
              "Označení základního materiálu smí mít max. 5 znaků \"W0101X\"");
}

TEST(TMEWeldersENExamTest, ReadingNumbersAndDetails)
{
    // The thickness may have a point or a comma and a small or capital T. Root details are
    // assigned by what they are and not by position: "nb ss" gives Koren1 ss and Koren2 nb. Of two
    // details for the same field the later one wins, so "bs ss" ends as ss, and the unknown "xx"
    // is passed over. Vicevrstvy stays null unless sl or ml occurs.
    const struct
    {
        const char *Text;
        double Tloustka;
        QVariant Koren1, Koren2, Vicevrstvy;
    } cases[] = {
        {"EN 287-1 111 P BW 1.1 B t10.5 PA ss", 10.5, "ss", {}, {}},
        {"EN 287-1 111 P BW 1.1 B T10,5 PA ss", 10.5, "ss", {}, {}},
        {"EN 287-1 111 P FW 1.1 B t10 PA nb ss ml", 10, "ss", "nb", true},
        {"EN 287-1 111 P BW 1.1 B t10 PA bs ss", 10, "ss", {}, {}},
        {"EN 287-1 111 P BW 1.1 B t10 PA bs xx gg", 10, "bs", "gg", {}},
        {"EN ISO 9606-1 111 P FW 1.1 B t10 PA gb ci sl", 10, "ci", "gb", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        TMEWeldersENExam e;
        e.SetZkouska(c.Text);
        EXPECT_DOUBLE_EQ(e.Tloustka().toDouble(), c.Tloustka);
        EXPECT_EQ(e.Koren1(), c.Koren1);
        EXPECT_EQ(e.Koren2(), c.Koren2);
        EXPECT_EQ(e.Vicevrstvy(), c.Vicevrstvy);
    }
}

TEST(TMEWeldersENExamTest, ReadingErrors)
{
    // The elements expected depend on those already read. After the thickness, Tvar T calls for a
    // diameter, and Druh O under EN ISO 13585 calls for an overlap starting with L. The message
    // names the element and then the cause, for example that "L" was expected and "H" was found.
    // Where the text simply ends, it may consist of the cause alone.
    ExpectParseErrors<TMEWeldersENExam>({
        {"", "Nočekávaný konec zkoušky \"\""},
        {"EN ISO", "Nočekávaný konec zkoušky \"EN ISO\""},
        {"EN 9999 111", "Neznámé označení normy \"EN 9999\""},
        {"EN 287-1 abc P", "Nelze dekódovat metodu svařování zkoušky \"EN 287-1 abc P\":\r\n\"abc\" není platné celé číslo"},
        {"EN 287-1 111 P BW 1.1 B x10 PA ss",
         "Nelze dekódovat tloušťku zkoušky \"EN 287-1 111 P BW 1.1 B x10 PA ss\":\r\nOčekává se \"t\", nalezeno \"x10\""},
        {"EN 287-1 111 P BW 1.1 B", "Nočekávaný konec zkoušky \"EN 287-1 111 P BW 1.1 B\""},
        {"EN 287-1 111 T BW 1.1 B t3",
         "Nelze dekódovat průměr trubky zkoušky \"EN 287-1 111 T BW 1.1 B t3\":\r\n"
         "Nočekávaný konec zkoušky \"EN 287-1 111 T BW 1.1 B t3\""},
        {"EN ISO 13585 912 P O A Ag134 t2 H",
         "Nelze dekódovat délku přeplátování zkoušky \"EN ISO 13585 912 P O A Ag134 t2 H\":\r\n"
         "Očekává se \"L\", nalezeno \"H\""},
        {"EN 287-1 111 P BW 1.1 B t10", "Nočekávaný konec zkoušky \"EN 287-1 111 P BW 1.1 B t10\""},
    });
}

TEST(TMEWeldersENExamTest, EN13067ReadsModuleAndAllGroups)
{
    TMEWeldersENExam e;
    e.SetZkouska("EN 13067 M1/M2 3.4/3.6/3.8");
    // Of the two modules in the text, the first one is what PlastyModul1 returns.
    EXPECT_EQ(e.PlastyModul1(), QVariant("M1"));
    EXPECT_EQ(e.PlastySkupina1(), QVariant("3.4"));
    EXPECT_EQ(e.PlastySkupina3(), QVariant("3.8"));
    EXPECT_TRUE(e.PlastySkupina4().isNull());
    // Group 2 now repeats group 1 and is written once, so 3.4, 3.4 and 3.8 become "3.4/3.8". The
    // module is still stored, but the composer does not write it.
    e.SetPlastySkupina2("3.4");
    EXPECT_EQ(e.CalcZkouska(false), "EN 13067 3.4/3.8");
}

TEST(TMEWeldersENExamTest, ValidationRules)
{
    const TFieldValues bw9606 = cRoundTrips[0].Fields;
    // Makes a variant of a table row. The fields are passed by value, so the shared row stays as
    // it is, and a value of {} empties a field.
    const auto with = [](TFieldValues AFields, std::initializer_list<std::pair<const std::string, QVariant>> AChanges) {
        for (const auto &[k, v] : AChanges)
            AFields[k] = v;
        return AFields;
    };
    // Most rows take a complete exam and spoil one field. Some rules depend on the exam date: a
    // fillet weld without a layer code passes on 31 December 2004 and fails on 1 January 2005, and
    // method 311 needs a welding direction in 2010 but not in 2004. The missing root detail is
    // reported in 2003 just as it is without a date. EN ISO 9606-1 is content with either a filler
    // group or a parent material.
    const struct
    {
        TFieldValues Fields;
        // An invalid date stands for an exam whose date is not set.
        QDate Date;
        const char *Field; // "" when the exam validates
        const char *Message;
    } cases[] = {
        {{}, {}, "CisloEN", "EN normu je nutno zadat"},
        {{{"CisloEN", 7}}, {}, "", "Neznámý kód EN normy 7"},
        {{{"CisloEN", 13067}, {"Zaklmat1", "PE"}}, {}, "PlastySkupina1", "1. skupinu svařování plastů je nutno zadat"},
        {{{"CisloEN", 13585}, {"Metoda1", 913}}, {}, "", ""},
        {{{"CisloEN", 13585}, {"Metoda1", 912}}, {}, "Tvar", "Tvar zkušebního vzorku je nutno zadat"},
        {with(bw9606, {{"FillMatGroup1", {}}}), {}, "Zaklmat1", "Skupinu FM nebo základní materiál je nutno zadat"},
        {with(bw9606, {{"FillMatGroup1", {}}, {"Zaklmat1", "1.1"}}), {}, "", ""},
        {with(bw9606, {{"Koren1", {}}}), {}, "Koren1", "Úpravu kořenu je nutno zadat"},
        {with(bw9606, {{"Koren1", {}}}), QDate(2003, 1, 1), "Koren1", "Úpravu kořenu je nutno zadat"},
        {with(bw9606, {{"Druh", "FW"}}), QDate(2005, 1, 1), "Vicevrstvy", "Jedno / vícevrstvý svar je nutno zadat"},
        {with(bw9606, {{"Druh", "FW"}}), QDate(2004, 12, 31), "", ""},
        {with(bw9606, {{"Metoda1", 311}}), QDate(2010, 5, 5), "SmerSvarovani", "Směr svařování je nutno zadat"},
        {with(bw9606, {{"Metoda1", 311}}), QDate(2004, 5, 5), "", ""},
        {with(bw9606, {{"Tvar", "T"}}), {}, "Prumer", "Vnější průměr trubky je nutno zadat"},
        {with(bw9606, {{"Poloha", {}}}), {}, "Poloha", "Polohu svařování je nutno zadat"},
        {with(bw9606, {{"Tloustka", {}}}), {}, "Tloustka", "Tloušťku zkušebního kusu je nutno zadat"},
        {with(bw9606, {{"Pridmat1", {}}}), {}, "Pridmat1", "Přídavný materiál je nutno zadat"},
        {with(bw9606, {{"Druh", {}}}), {}, "Druh", "Druh svaru je nutno zadat"},
        {with(bw9606, {{"Metoda1", {}}}), {}, "Metoda1", "Metodu svařování je nutno zadat"},
        {with(cRoundTrips[8].Fields, {{"Tloustka", {}}}), {}, "", ""},
        {with(cRoundTrips[6].Fields, {{"Tloustka", {}}}), {}, "", ""},
        {with(cRoundTrips[16].Fields, {{"WeldMetal", {}}}), {}, "WeldMetal", "svarový kov je nutno zadat"},
        {with(cRoundTrips[16].Fields, {{"Druh", "FW"}, {"Koren1", {}}}), QDate(2010, 1, 1), "", ""},
        {with(cRoundTrips[14].Fields, {{"Metoda1", 311}, {"Tvar", "T"}}), QDate(2010, 1, 1), "", ""},
        {with(cRoundTrips[14].Fields, {{"DruhSpoje", {}}}), {}, "DruhSpoje", "Druh svarového spoje je nutno zadat"},
        {with(cRoundTrips[9].Fields, {{"Zaklmat1", {}}}), {}, "Zaklmat1", "Základní materiál je nutno zadat"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message);
        TMEWeldersENExam e;
        SetFields(e, c.Fields);
        // The time of day has no part in these cases; the rules are tried on the date. Without a
        // valid date the exam gets a null date and time.
        e.SetDatumZkousky(c.Date.isValid() ? QDateTime(c.Date, QTime(8, 0)) : QDateTime());
        // The message decides whether the exam should validate, not the field. The unknown code 7
        // expects a message although its field name is empty.
        if (!*c.Message) {
            EXPECT_NO_THROW(e.Validate());
            continue;
        }
        ExpectValidateError(e, c.Field, c.Message);
        // A failed validation also keeps Zkouska() from returning a half-finished text.
        EXPECT_EQ(e.Zkouska(), "");
    }
}

TEST(TMEWeldersENExamTest, ClearEmptiesEveryField)
{
    TMEWeldersENExam e;
    // These four fields are not part of a designation text. They can come back empty just because
    // SetZkouska clears the exam before reading.
    e.SetDoplnkovySvar(1);
    e.SetZaklmat3("PE");
    e.SetZaklmat5("PP");
    e.SetDatumZkousky(QDateTime(QDate(2020, 1, 1), QTime()));
    // Resets the flag that the setters above have raised, so that the last check shows the effect
    // of SetZkouska alone.
    e.SetModified(false);
    e.SetZkouska(cRoundTrips[0].Text);
    EXPECT_TRUE(e.DoplnkovySvar().isNull());
    EXPECT_TRUE(e.Zaklmat3().isNull());
    EXPECT_TRUE(e.Zaklmat5().isNull());
    EXPECT_FALSE(e.DatumZkousky().isValid());
    EXPECT_TRUE(e.Modified());
}

TEST(TMEWeldersENExamTest, TextOperations)
{
    TMEWeldersENExam e;
    e.SetZkouska(cRoundTrips[2].Text);
    // The details are the root codes followed by the layer code, joined with commas.
    EXPECT_EQ(e.Details(), QVariant("ci, gb, sl"));
    EXPECT_EQ(e.GetExamNormStr(), "EN ISO 9606-1");
    // The exam date decides whether a year is added: 2015 gives ":2014", while 2010 or no date
    // leaves the bare name.
    EXPECT_EQ(e.GetExamNormStr(QDate(2015, 6, 1)), "EN ISO 9606-1:2014");
    EXPECT_EQ(e.GetExamNormStr(QDate(2010, 6, 1)), "EN ISO 9606-1");
    e.SetEnableCSNPrefix(true);
    // The ČSN switch changes the name looked up by standard number, but not the result of
    // GetExamNormStr.
    EXPECT_EQ(e.ENNameFromENNumber(TENNorm(1418)), "ČSN EN 1418");
    EXPECT_EQ(e.GetExamNormStr(), "EN ISO 9606-1");
    EXPECT_EQ(e.GetThicknessPrefix(), "t");
    // The letter depends on both the standard and the weld type: a butt weld is s under 9606, d
    // under 17662 and t under code 1. The member without arguments uses the exam's own values,
    // here 9606 with FW, hence t.
    EXPECT_EQ(TMEWeldersENExam::GetThicknessPrefix(9606, "BW"), "s");
    EXPECT_EQ(TMEWeldersENExam::GetThicknessPrefix(17662, "BW"), "d");
    EXPECT_EQ(TMEWeldersENExam::GetThicknessPrefix(1, "BW"), "t");
    // Smaller values get more decimal places: 0.05 gets four, 0.5 gets two and 5 gets one.
    EXPECT_EQ(TMEWeldersENExam::GetIdealFloatPrecision(0.05), 4);
    EXPECT_EQ(TMEWeldersENExam::GetIdealFloatPrecision(0.5), 2);
    EXPECT_EQ(TMEWeldersENExam::GetIdealFloatPrecision(5), 1);
    EXPECT_EQ(e.ISO4063NormStr(), "EN ISO 4063:2009");
    EXPECT_EQ(e.SafetyFieldName(), "BEZP630");

    e.SetZkouska(cRoundTrips[1].Text);
    // The share of the second method is calculated and not stored. It is null until the first
    // share is known; then the thickness 10 minus 4 leaves 6. Removing the second method makes it
    // null again.
    EXPECT_TRUE(e.TloustkaMetodou2().isNull());
    e.SetTloustkaMetodou1(4);
    EXPECT_DOUBLE_EQ(e.TloustkaMetodou2().toDouble(), 6);
    e.SetMetoda2(QVariant());
    EXPECT_TRUE(e.TloustkaMetodou2().isNull());

    e.SetCisloEN(14732);
    // Under EN ISO 14732 the letter P marks mechanized welding, and the two questions must not
    // both be true.
    e.SetStupenMechanizace("P");
    EXPECT_TRUE(e.IsISO14732MechanizedWelding());
    EXPECT_FALSE(e.IsISO14732AutomaticWelding());
    EXPECT_EQ(ErrorOf([&] { e.SetVicevrstvy("xl"); }), "Chybný kód vícevrstvého svařování \"xl\"");
    // Layer codes are accepted with surrounding blanks and in capitals.
    e.SetVicevrstvy(" ML ");
    EXPECT_EQ(e.Vicevrstvy(), QVariant(true));
}

TEST(TMEWeldersENExamTest, LoadFromDBByStandard)
{
    TMEWeldersENExam e;
    // The columns are named even where they are null, since a missing required column is an error.
    e.LoadFromDB(TMapRow({{"CISLOEN", 1},          {"TVAR", "P"},     {"DRUH", "BW"},        {"ZAKLMAT1", "1.1"},
                          {"ZAKLMAT2", QVariant()}, {"PRIDMAT1", "B"}, {"PRIDMAT2", QVariant()}, {"METODA1", 111},
                          {"METODA2", QVariant()}, {"TLOUSTKA", 10.0}, {"TLOUSTKAMETODOU1", QVariant()},
                          {"PRUMER", QVariant()},  {"POLOHA", "PA"},  {"KOREN1", "ss"},      {"KOREN2", "nb"},
                          {"VICEVRSTVY", 1},       {"SMERSVAROVANI", QVariant()}}));
    // A butt weld ignores the layer column; a table without DOPLNKOVYSVAR loads.
    EXPECT_TRUE(e.Vicevrstvy().isNull());
    EXPECT_TRUE(e.DoplnkovySvar().isNull());
    // The text is composed from the loaded fields. The layer code is absent although the column
    // held 1, and the thickness 10.0 is written as t10.
    EXPECT_EQ(e.Zkouska(), "EN 287-1 111 P BW 1.1 B t10 PA ss nb");

    e.LoadFromDB(TMapRow({{"CISLOEN", 13067}, {"MODUL1", " "}, {"ZAKLMAT1", "PE"}, {"SKUPINA1", "3.4"},
                          {"ZAKLMAT2", "PE"}, {"SKUPINA2", "3.6"}, {"ZAKLMAT3", QVariant()}, {"SKUPINA3", QVariant()},
                          {"ZAKLMAT4", QVariant()}, {"SKUPINA4", QVariant()}, {"ZAKLMAT5", QVariant()},
                          {"SKUPINA5", QVariant()}}));
    // A module column holding a single blank counts as empty.
    EXPECT_TRUE(e.PlastyModul1().isNull());
    // The parent materials are loaded into their fields, but the text shows just the groups.
    EXPECT_EQ(e.Zaklmat2(), QVariant("PE"));
    EXPECT_EQ(e.Zkouska(), "EN 13067 3.4/3.6");

    // TVAR is there and the columns after it are missing. That raises a column error, whereas a
    // null column loads quietly and is left to validation.
    EXPECT_THROW(e.LoadFromDB(TMapRow({{"CISLOEN", 1}, {"TVAR", "P"}})), EMEExamColumnError);
}

namespace {

// The columns of an EN ISO 9606-1 exam row, with the values given.
QVariantMap Row9606(std::initializer_list<std::pair<const QString, QVariant>> AValues)
{
    // Starts with a full set of null columns so that the loader finds each one it asks for. The
    // given values are inserted afterwards and replace the nulls; in the opposite order the nulls
    // would wipe them out.
    QVariantMap row;
    for (const char *column :
         {"CISLOEN", "TVAR", "DRUH", "ZAKLMAT1", "ZAKLMAT2", "PRIDMAT1", "PRIDMAT2", "TLOUSTKA2", "PRIDMAT_SKUPINA1",
          "PRIDMAT_SKUPINA2", "PRENOS_KOVU_OBLOUK1", "PRENOS_KOVU_OBLOUK2", "ZPUSOBOBNOVENI", "METODA1", "METODA2",
          "TLOUSTKA", "TLOUSTKAMETODOU1", "PRUMER", "POLOHA", "KOREN1", "KOREN2", "VICEVRSTVY", "SMERSVAROVANI"})
        row.insert(QString::fromLatin1(column), QVariant());
    for (const auto &[column, value] : AValues)
        row.insert(column, value);
    return row;
}

// Gives the composing call the form of a plain function, so that it can be handed to
// ExpectComposedTexts. Leaving validation out lets incomplete exams be compared as well.
QString ComposeUnvalidated(TMEWeldersENExam &AExam) { return AExam.CalcZkouska(false); }

// Composes, reads the text back and composes again: both texts must be the
// same. Answers the composed text.
QString ExpectReadsBack(TMEWeldersENExam &AExam)
{
    // Validation is skipped on both sides, so an exam that lacks required fields can still be
    // checked for losing or moving an element.
    const QString text = AExam.CalcZkouska(false);
    TMEWeldersENExam back;
    back.SetZkouska(text);
    EXPECT_EQ(back.CalcZkouska(false), text);
    return text;
}

} // namespace

TEST(TMEWeldersENExamTest, LayerColumnIsReadAsALayerCode)
{
    // The column may hold a text code, an integer or a boolean, and these must lead to the same
    // result: "ml", 1 and true are written as ml. A null column leaves the field null, and the
    // text then ends after the position.
    const struct
    {
        QVariant Column;
        QVariant Vicevrstvy;
        const char *Text;
    } cases[] = {
        {"sl", false, "EN ISO 9606-1 135 P FW FM1 S t10 PB sl"},
        {"ml", true, "EN ISO 9606-1 135 P FW FM1 S t10 PB ml"},
        {" ML ", true, "EN ISO 9606-1 135 P FW FM1 S t10 PB ml"},
        {0, false, "EN ISO 9606-1 135 P FW FM1 S t10 PB sl"},
        {1, true, "EN ISO 9606-1 135 P FW FM1 S t10 PB ml"},
        {true, true, "EN ISO 9606-1 135 P FW FM1 S t10 PB ml"},
        {QVariant(), QVariant(), "EN ISO 9606-1 135 P FW FM1 S t10 PB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        TMEWeldersENExam e;
        // The weld is FW because a butt weld ignores the layer column and the cases would then
        // prove nothing.
        e.LoadFromDB(TMapRow(Row9606({{"CISLOEN", 9606},
                                      {"TVAR", "P"},
                                      {"DRUH", "FW"},
                                      {"PRIDMAT_SKUPINA1", "FM1"},
                                      {"PRIDMAT1", "S"},
                                      {"METODA1", 135},
                                      {"TLOUSTKA", 10.0},
                                      {"POLOHA", "PB"},
                                      {"VICEVRSTVY", c.Column}})));
        EXPECT_EQ(e.Vicevrstvy(), c.Vicevrstvy);
        // Compares the composed text and at the same time checks that it reads back to itself.
        EXPECT_EQ(ExpectReadsBack(e), c.Text);
    }

    // EN ISO 17660 reads the column the same way.
    TMEWeldersENExam e;
    e.LoadFromDB(TMapRow({{"CISLOEN", 17660}, {"METODA1", 111}, {"DRUH", "FW"}, {"DRUHSPOJE", "CJ"},
                          {"ZAKLMAT1", "B500"}, {"PRIDMAT1", "E"}, {"TLOUSTKA", 12}, {"PRUMER", QVariant()},
                          {"POLOHA", "PB"}, {"VICEVRSTVY", "sl"}}));
    EXPECT_EQ(e.Vicevrstvy(), QVariant(false));
    EXPECT_EQ(ExpectReadsBack(e), "EN ISO 17660-1 111 FW-CJ B500 E d12,0 PB sl");

    // A column that holds no layer code is an error, not a multi-layer weld.
    EXPECT_EQ(ErrorOf([&] {
                  e.LoadFromDB(TMapRow(Row9606({{"CISLOEN", 9606}, {"DRUH", "FW"}, {"VICEVRSTVY", "xx"}})));
              }),
              "Chybný kód vícevrstvého svařování \"xx\"");
}

TEST(TMEWeldersENExamTest, IntegerLayerValues)
{
    TMEWeldersENExam e;
    e.SetVicevrstvy(0);
    EXPECT_EQ(e.Vicevrstvy(), QVariant(false));
    e.SetVicevrstvy(1);
    EXPECT_EQ(e.Vicevrstvy(), QVariant(true));
    // The integer types are treated alike, so a 64-bit zero also means a single layer.
    e.SetVicevrstvy(qint64(0));
    EXPECT_EQ(e.Vicevrstvy(), QVariant(false));
    // 2 is no layer code. It is refused with an error, not taken as true, and the field keeps the
    // false set just before.
    EXPECT_EQ(ErrorOf([&] { e.SetVicevrstvy(2); }), "Chybný kód vícevrstvého svařování \"2\"");
    EXPECT_EQ(e.Vicevrstvy(), QVariant(false));
}

TEST(TMEWeldersENExamTest, ISO13585MaterialWithoutAGroupIsWrittenAsGiven)
{
    // Materials that have no group, such as 24 and 46, stay in the text as they are, and letters
    // that already are groups pass through unchanged. A pair is handled one half at a time, so
    // "A-46" can mix a group with a material.
    ExpectComposedTexts<TMEWeldersENExam>(
        {
            {"EN ISO 13585 912 P BW 24 F t1", "EN ISO 13585 912 P BW 24 F t1"},
            {"EN ISO 13585 912 P BW 46 F t1", "EN ISO 13585 912 P BW 46 F t1"},
            {"EN ISO 13585 912 P B A-46 Ag134 t2", "EN ISO 13585 912 P B A-46 Ag134 t2"},
            {"EN ISO 13585 916 T O 24-E Ag134 FF t1,5 D12,0 L6 H", "EN ISO 13585 916 T O 24-E Ag134 FF t1,5 D12,0 L6 H"},
            // A material with a group is still written as its group.
            {"EN ISO 13585 912 P B 1.1-46 Ag134 t2", "EN ISO 13585 912 P B A-46 Ag134 t2"},
        },
        ComposeUnvalidated);
    // The reader keeps the materials as they stand in the text.
    TMEWeldersENExam e;
    // The change from 1.1 to A happens while composing, so the exam itself still knows the exact
    // material.
    e.SetZkouska("EN ISO 13585 912 P B 1.1-46 Ag134 t2");
    EXPECT_EQ(e.Zaklmat1(), QVariant("1.1"));
    EXPECT_EQ(e.Zaklmat2(), QVariant("46"));
}

TEST(TMEWeldersENExamTest, NumbersWithCharactersAfterThemAreRefused)
{
    TMEWeldersENExam e;
    // A no-break space does not end the number as a blank would. The element "t10" followed by it
    // and "x" is refused as a whole and not cut down to 10; the method in the next text fares the
    // same.
    EXPECT_ANY_THROW(e.SetZkouska(QString::fromUtf8("EN 287-1 111 P BW 1.1 B t10\u00a0x PA ss")));
    EXPECT_ANY_THROW(e.SetZkouska(QString::fromUtf8("EN 287-1 111\u00a0x P BW 1.1 B t10 PA ss")));
    e.SetZkouska(QString::fromUtf8("EN 287-1 111 P BW 1.1 B t10 PA ss"));
    // The same exam then reads a correct text, so the two failures left nothing behind that
    // disturbs it.
    EXPECT_DOUBLE_EQ(e.Tloustka().toDouble(), 10);
}

TEST(TMEWeldersENExamTest, RunsOfBlanksAndControlCharactersSeparateElements)
{
    // The fields trim control characters like blanks, so they separate the
    // elements like blanks; a run of them is one separator.
    for (const QString &text : {QString::fromLatin1("EN 287-1  111 P   BW 1.1 B t10 PA ss"),
                                QString::fromLatin1("EN 287-1 111\0P BW\t1.1 B t10\0\0PA ss", 35)}) {
        // The second text has NUL characters and a tab between its elements, which is why it was
        // built with an explicit length.
        SCOPED_TRACE(text.toStdString());
        TMEWeldersENExam e;
        e.SetZkouska(text);
        // Both spellings come out as one text with a single blank between the elements.
        EXPECT_EQ(e.Zkouska(), "EN 287-1 111 P BW 1.1 B t10 PA ss");
    }
    // An element that gives no value is refused: the composer would leave
    // it out and every element after it would move.
    ExpectParseErrors<TMEWeldersENExam>({
        {"EN 287-1 111 P BW / B t10 PA ss",
         "Nelze dekódovat zkoušku \"EN 287-1 111 P BW / B t10 PA ss\": prvek \"/\" nic neoznačuje"},
        {"ISO 24394 15 P BW 55 /// t5 PA",
         "Nelze dekódovat zkoušku \"ISO 24394 15 P BW 55 /// t5 PA\": prvek \"///\" nic neoznačuje"},
        {"EN ISO 9606-1 135 P BW /FM5 S s10 PA ss",
         "Nelze dekódovat zkoušku \"EN ISO 9606-1 135 P BW /FM5 S s10 PA ss\": prvek \"/FM5\" nic neoznačuje"},
        {"EN ISO 17660-1 111 - B500 E d12,0 PB ml",
         "Nelze dekódovat zkoušku \"EN ISO 17660-1 111 - B500 E d12,0 PB ml\": prvek \"-\" nic neoznačuje"},
        {"EN ISO 13585 912 P B - Ag134 t2",
         "Nelze dekódovat zkoušku \"EN ISO 13585 912 P B - Ag134 t2\": prvek \"-\" nic neoznačuje"},
        {"EN 287-6 111 BW / hw PA ss mb",
         "Nelze dekódovat zkoušku \"EN 287-6 111 BW / hw PA ss mb\": prvek \"/\" nic neoznačuje"},
        {"EN 13067 /", "Nelze dekódovat skupiny svařování plastů zkoušky \"EN 13067 /\""},
    });
    // A second value alone is written after its separator and reads back.
    TMEWeldersENExam e;
    // Here the missing first filler is accepted, unlike the lone "/" among the refused texts,
    // because the second half does give a value. The slash has to be written: without it M would
    // be read back as the first filler and Pridmat2 would be lost.
    e.SetZkouska("EN 287-1 111 P BW 1.1 /M t10 PA ss");
    EXPECT_TRUE(e.Pridmat1().isNull());
    EXPECT_EQ(ExpectReadsBack(e), "EN 287-1 111 P BW 1.1 /M t10 PA ss");
}

TEST(TMEWeldersENExamTest, EN13067GroupsReadBackWhateverTheyBeginWith)
{
    // Modules begin with M, but so may a group, so position decides and not the letter. The reader
    // takes the last element as the groups, and a module may stand before it. Since the composer
    // leaves the module out, "EN 13067 M1 M(/3.8" comes back without M1.
    ExpectComposedTexts<TMEWeldersENExam>(
        {
            // The last token is the groups, also when it begins with M.
            {"EN 13067 M(/3.8", "EN 13067 M(/3.8"},
            {"EN 13067 M1 M(/3.8", "EN 13067 M(/3.8"},
            // Empty items are skipped, not read as a missing group.
            {"EN 13067 /3.6", "EN 13067 3.6"},
            {"EN 13067 3.4//3.8", "EN 13067 3.4/3.8"},
        },
        ComposeUnvalidated);
}
