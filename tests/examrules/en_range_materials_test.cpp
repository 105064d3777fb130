// Ranges of qualification of an EN/ISO exam: parent material, filler and
// filler group, process, weld type, product form, weld details and the
// brazing variables of EN ISO 13585.

#include "range_test_support.h"

#include <gtest/gtest.h>

namespace {

// The answer turns on the standard as much as on the material: 1.1 alone gives "1.1" for standard
// 13133 and an empty text for 14732. The lists are written out by hand, so a changed entry in the
// loader of ranges needs its row here changed too.
TEST(ENRangeMaterialsTest, RangeBaseMat)
{
    // A second material counts in its own way per standard. Standard 1 echoes a differing pair as
    // "1.1 / 8", but 1.1 given twice reads like a single material: "1.1, 1.2, 1.4". For 9606 the
    // filler decides: "nm" names the materials, "S" or "M" gives "-". For 13585 materials become
    // letters, so 1.1 with 8 gives "A-A,A-B", and 1.1 with 2 falls together into "A-A". Unlisted
    // materials differ as well: 72.9 under standard 6 comes back as itself, X1 under standard 1
    // gives an empty text, and 1.1234 expects nullptr.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeBaseMat(); },
                 {
                     {{.CisloEN = 1, .Zaklmat1 = "1.3"}, "1, 2, 3, 9.1, 11"},
                     {{.CisloEN = 1, .Zaklmat1 = "1.5"}, ""},
                     {{.CisloEN = 1, .Zaklmat1 = "W03"}, "W03, W02, W01"},
                     {{.CisloEN = 9606, .Zaklmat1 = "1.1", .Zaklmat2 = "8", .Pridmat1 = "nm"}, "1.1 / 8"},
                     {{.CisloEN = 9606, .Zaklmat1 = "1.1", .Zaklmat2 = "8", .Pridmat1 = "S"}, "-"},
                     {{.CisloEN = 13585, .Zaklmat1 = "1.1", .Zaklmat2 = "8"}, "A-A,A-B"},
                     {{.CisloEN = 13585, .Zaklmat1 = "8"}, "A-A,B-B,A-B"},
                     {{.CisloEN = 1, .Zaklmat1 = "1.1234"}, nullptr},
                     // The rest of the tables.
                     {{.CisloEN = 1, .Zaklmat1 = "1.4"}, "1.1, 1.2, 1.4"},
                     {{.CisloEN = 2, .Zaklmat1 = "9.2"}, "1.1, 1.2, 1.4, 9.2, 9.3"},
                     {{.CisloEN = 2, .Zaklmat1 = "9.4"}, ""},
                     {{.CisloEN = 1, .Zaklmat1 = "6.1"}, "1, 2, 3, 4, 5, 6, 7, 9.1, 11"},
                     {{.CisloEN = 1, .Zaklmat1 = "23"}, "21, 22, 23"},
                     {{.CisloEN = 1, .Zaklmat1 = "1"}, ""},
                     {{.CisloEN = 1, .Zaklmat1 = "X1"}, ""},
                     {{.CisloEN = 1, .Zaklmat1 = "W44"}, "W42, W43, W44, W45, W46, W47, W11"},
                     {{.CisloEN = 6, .Zaklmat1 = "72.3"}, "72.1, 72.2, 72.3, 73"},
                     {{.CisloEN = 6, .Zaklmat1 = "73.2"}, "72, 73.1, 73.2"},
                     {{.CisloEN = 6, .Zaklmat1 = "72.9"}, "72.9"},
                     {{.CisloEN = 6, .Zaklmat1 = "76"}, "76"},
                     {{.CisloEN = 9606, .Zaklmat1 = "1.2"}, "1"},
                     {{.CisloEN = 9606, .Zaklmat1 = "11", .Pridmat1 = "nm"}, "11"},
                     // No main group: no range (not "0").
                     {{.CisloEN = 9606, .Pridmat1 = "nm", .FillMatGroup1 = "FM1"}, ""},
                     {{.CisloEN = 9606, .Zaklmat1 = "W11", .Pridmat1 = "nm"}, ""},
                     {{.CisloEN = 9606, .Zaklmat1 = "8", .Pridmat1 = "M"}, "-"},
                     {{.CisloEN = 13133, .Zaklmat1 = "1.1"}, "1.1"},
                     {{.CisloEN = 13585, .Zaklmat1 = "D"}, "D-D"},
                     {{.CisloEN = 13585, .Zaklmat1 = "60"}, ""},
                     {{.CisloEN = 13585, .Zaklmat1 = "41", .Zaklmat2 = "8"}, "E-A,E-B"},
                     {{.CisloEN = 13585, .Zaklmat1 = "1.1", .Zaklmat2 = "2"}, "A-A"},
                     {{.CisloEN = 17660, .Zaklmat1 = "1.2"}, "1.1, 1.2"},
                     {{.CisloEN = 17662, .Zaklmat1 = "2.1"}, "2, 1.2, 1.1"},
                     {{.CisloEN = 17660, .Zaklmat1 = "1.3"}, "1.3"},
                     {{.CisloEN = 3, .Zaklmat1 = "W22"}, "W22, W21, W22+W21"},
                     {{.CisloEN = 14732, .Zaklmat1 = "52"}, "51, 52, 53, 54, 61, 62"},
                     {{.CisloEN = 14732, .Zaklmat1 = "1.1"}, ""},
                     {{.CisloEN = 1, .Zaklmat1 = "1.1", .Zaklmat2 = "8"}, "1.1 / 8"},
                     {{.CisloEN = 1, .Zaklmat1 = "1.1", .Zaklmat2 = "1.1"}, "1.1, 1.2, 1.4"},
                     // No standard.
                     {{.Zaklmat1 = "1.1"}, nullptr},
                 });
}

// The filler range is looked up by standard, process and filler together, so the same letter can
// give different lists. The first table fixes that lookup, the second the conditions under which a
// second process has a range at all.
TEST(ENRangeMaterialsTest, RangeFillMat)
{
    // With filler S under 9606, process 135 gives "S, M", 138 gives "S" and 141 gives "S, nm". The
    // standard matters equally: 141 with S loses "nm" under standard 4, and RB covers B under
    // standard 5 but not under standard 1. The brazing filler "cup279" is recognised in lower case
    // and widens to "CuP". Separators belong to the expected text: standard 5 joins with a bare
    // comma, standard 1 with a comma and a space.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeFillMat1(); },
                 {
                     {{.CisloEN = 9606, .Metoda1 = 135, .Pridmat1 = "M"}, "M"},
                     {{.CisloEN = 9606, .Metoda1 = 135, .Pridmat1 = "S"}, "S, M"},
                     {{.CisloEN = 1, .Metoda1 = 111, .Pridmat1 = "RB"}, "A, RA, RB, RC, RR, R"},
                     {{.CisloEN = 1, .Metoda1 = 111, .Pridmat1 = "B"}, "B, A, RA, RB, RC, RR, R"},
                     {{.CisloEN = 1, .Metoda1 = 111, .Pridmat1 = "C"}, "C"},
                     {{.CisloEN = 1, .Metoda1 = 111, .Pridmat1 = "S"}, "S"},
                     {{.CisloEN = 1, .Metoda1 = 114, .Pridmat1 = "Y"}, "R, P, V, W, Y, Z"},
                     {{.CisloEN = 9606, .Metoda1 = 136, .Pridmat1 = "M"}, "S, M"},
                     {{.CisloEN = 9606, .Metoda1 = 142, .Pridmat1 = "W"}, "nm"},
                     {{.CisloEN = 9606, .Metoda1 = 145, .Pridmat1 = "M"}, "S, M, nm"},
                     {{.CisloEN = 9606, .Metoda1 = 141, .Pridmat1 = "S"}, "S, nm"},
                     // A process of the table keeps to its own rows; any
                     // other process takes the rows for any other process.
                     {{.CisloEN = 9606, .Metoda1 = 138, .Pridmat1 = "S"}, "S"},
                     {{.CisloEN = 9606, .Metoda1 = 121, .Pridmat1 = "S"}, "S, nm"},
                     {{.CisloEN = 9606, .Metoda1 = 311, .Pridmat1 = "nm"}, "nm"},
                     {{.CisloEN = 3, .Metoda1 = 141, .Pridmat1 = "S"}, "S, nm"},
                     {{.CisloEN = 3, .Metoda1 = 131, .Pridmat1 = "S"}, "S"},
                     {{.CisloEN = 4, .Metoda1 = 141, .Pridmat1 = "S"}, "S"},
                     {{.CisloEN = 6, .Metoda1 = 311, .Pridmat1 = "S"}, ""},
                     {{.CisloEN = 13585, .Metoda1 = 912, .Pridmat1 = "cup279"}, "CuP"},
                     {{.CisloEN = 17660, .Metoda1 = 136, .Pridmat1 = "B"}, "B, R, P, V, W, Y"},
                     {{.CisloEN = 17662, .Metoda1 = 111, .Pridmat1 = "RR"}, "A, R, RA, RB, RR"},
                     {{.CisloEN = 5, .Metoda1 = 111, .Pridmat1 = "RB"}, "A,RA,R,RR,RB,RC,B"},
                     {{.CisloEN = 1418, .Metoda1 = 12, .Pridmat1 = "RA"}, "A, RA"},
                     // A process that is no number; no standard.
                     {{.CisloEN = 9606, .Metoda1 = "abc", .Pridmat1 = "S"}, nullptr},
                     {{.Metoda1 = 135, .Pridmat1 = "S"}, nullptr},
                 });
    // The rows add one field at a time. Neither the first process alone nor a second process
    // without its own filler gives a range; Pridmat1 does not stand in for Pridmat2. With both
    // set, the answer is "S, M", which belongs to 135, and not the "S, nm" of 141.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeFillMat2(); },
                 {
                     {{.CisloEN = 9606, .Metoda1 = 141, .Pridmat1 = "S"}, ""},
                     {{.CisloEN = 9606, .Metoda1 = 141, .Metoda2 = 135, .Pridmat1 = "S"}, ""},
                     {{.CisloEN = 9606, .Metoda1 = 141, .Metoda2 = 135, .Pridmat1 = "S", .Pridmat2 = "S"}, "S, M"},
                 });
}

// A filler group has a range only when the standard is 9606 and the filler is something other than
// "nm".
TEST(ENRangeMaterialsTest, RangeFillMatGroup)
{
    // FM1 to FM4 build on each other, so FM4 also covers the three below it. FM5 starts a new
    // series: it covers itself alone, and FM6 covers FM5 but none of FM1 to FM4. The last rows
    // break one condition each: an unknown group, filler "nm", another standard, no group.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeFillMatGroup1(); },
                 {
                     {{.CisloEN = 9606, .Pridmat1 = "S", .FillMatGroup1 = "FM2"}, "FM1,FM2"},
                     {{.CisloEN = 9606, .Pridmat1 = "S", .FillMatGroup1 = "FM4"}, "FM1,FM2,FM3,FM4"},
                     {{.CisloEN = 9606, .Pridmat1 = "S", .FillMatGroup1 = "FM5"}, "FM5"},
                     {{.CisloEN = 9606, .Pridmat1 = "S", .FillMatGroup1 = "FM6"}, "FM5,FM6"},
                     {{.CisloEN = 9606, .Pridmat1 = "S", .FillMatGroup1 = "FM-"}, ""},
                     {{.CisloEN = 9606, .Pridmat1 = "nm", .FillMatGroup1 = "FM1"}, ""},
                     {{.CisloEN = 1, .Pridmat1 = "S", .FillMatGroup1 = "FM1"}, ""},
                     {{.CisloEN = 9606, .Pridmat1 = "S"}, ""},
                 });
    // The first filler is "nm", which would empty the range if it were consulted, so a full list
    // here shows that the second group is judged by Pridmat2.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeFillMatGroup2(); },
                 {
                     {{.CisloEN = 9606, .Pridmat1 = "nm", .Pridmat2 = "S", .FillMatGroup2 = "FM3"}, "FM1,FM2,FM3"},
                 });
    // An error passes to the caller.
    TMEWeldersENExam exam;
    // The standard is the one thing left out, so the error comes from its absence and not from the
    // filler or the group.
    SetRangeFields(exam, {.Pridmat1 = "S", .FillMatGroup1 = "FM1"});
    // The call is made directly on the exam, because the point is that the exception leaves the
    // method instead of turning into an empty range.
    EXPECT_THROW(exam.RangeFillMatGroup1(), Exception);
}

// The process range may carry the metal transfer as a suffix, and under some standards it also
// depends on the filler.
TEST(ENRangeMaterialsTest, RangeMethod)
{
    // Under 9606 transfer D covers D, G, S and P, while S and P cover only themselves. The suffix
    // follows a single process directly, "131-D,G,S,P", but a list of processes gets a semicolon
    // first, "135,138;-S". Process 141 drops the transfer altogether. Under standard 1 the filler
    // decides whether 138 joins 135: it does for S and not for M. Under 14732, 135 shrinks to
    // "13", yet 141 stays whole.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeMethod1(); },
                 {
                     {{.CisloEN = 9606, .Metoda1 = 135, .MetalTransfer1 = "S"}, "135,138;-S"},
                     {{.CisloEN = 9606, .Metoda1 = 131}, "131"},
                     {{.CisloEN = 14732, .Metoda1 = 135}, "13"},
                     {{.CisloEN = 14732, .Metoda1 = 141}, "141"},
                     {{.CisloEN = 9606, .Metoda1 = 131, .MetalTransfer1 = "D"}, "131-D,G,S,P"},
                     {{.CisloEN = 9606, .Metoda1 = 135, .MetalTransfer1 = "D"}, "135,138;-D,G,S,P"},
                     {{.CisloEN = 9606, .Metoda1 = 138, .MetalTransfer1 = "P"}, "135,138;-P"},
                     {{.CisloEN = 9606, .Metoda1 = 141, .MetalTransfer1 = "P"}, "141,142,143,145"},
                     {{.CisloEN = 9606, .Metoda1 = 125}, "121,125"},
                     {{.CisloEN = 1, .Metoda1 = 135, .Pridmat1 = "S"}, "135, 138"},
                     {{.CisloEN = 1, .Metoda1 = 135, .Pridmat1 = "M"}, "135"},
                     {{.CisloEN = 1, .Metoda1 = 133}, "131, 133"},
                     {{.CisloEN = 1, .Metoda1 = 145}, "141,142,143,145"},
                     {{.CisloEN = 2, .Metoda1 = 143}, "143,142"},
                     {{.CisloEN = 2, .Metoda1 = 131}, "131"},
                     {{.CisloEN = 5, .Metoda1 = 135}, "135"},
                     {{.CisloEN = 9606, .Metoda1 = 1351}, nullptr},
                     {{.Metoda1 = 135}, nullptr},
                 });
    // The last row gives the two processes different transfers: "-G" shows that MetalTransfer2 is
    // used, since the D of the first process would have given "-D,G,S,P".
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeMethod2(); },
                 {
                     {{.CisloEN = 1, .Metoda1 = 141, .Pridmat1 = "S"}, ""},
                     // The filler of the first process when the second has
                     // none.
                     {{.CisloEN = 1, .Metoda1 = 141, .Metoda2 = 135, .Pridmat1 = "S"}, "135, 138"},
                     {{.CisloEN = 9606, .Metoda1 = 141, .Metoda2 = 135, .MetalTransfer1 = "D", .MetalTransfer2 = "G"},
                      "135,138;-G"},
                 });
}

// A butt weld may also qualify fillet welds, and the supplementary-weld flag, the standard and the
// product form decide whether and how that is written.
TEST(ENRangeMaterialsTest, RangeType)
{
    // Under 9606 the flag adds FW with limited positions, but only the rows with a product form
    // show it; without Tvar the butt weld stands alone. Standard 1 adds a plain "FW" when the flag
    // is set, and standard 3 adds it without any flag. Under 17660 the joint kind is part of the
    // result: CJ covers itself, LJ covers six kinds. The flag is given as true and as 1 because
    // both must count as set.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeType(); },
                 {
                     {{.CisloEN = 9606, .Tvar = "P", .Druh = "BW", .DoplnkovySvar = true},
                      "BW / FW (Pouze polohy PA,PB)"},
                     {{.CisloEN = 9606, .Tvar = "P", .Druh = "BW", .DoplnkovySvar = false}, "BW"},
                     {{.CisloEN = 9606, .Tvar = "T", .Druh = "BW", .DoplnkovySvar = 1}, "BW / FW (Pouze polohy PA,PB)"},
                     {{.CisloEN = 9606, .Druh = "BW"}, "BW"},
                     // The flag left on a fillet weld adds no positions.
                     {{.CisloEN = 9606, .Tvar = "P", .Druh = "FW", .DoplnkovySvar = true}, "FW"},
                     {{.CisloEN = 1, .Druh = "BW", .DoplnkovySvar = true}, "BW / FW"},
                     {{.CisloEN = 1, .Druh = "BW", .DoplnkovySvar = 0}, "BW"},
                     {{.CisloEN = 3, .Druh = "BW"}, "BW / FW"},
                     {{.CisloEN = 3, .Druh = "FW"}, "FW"},
                     {{.CisloEN = 17660, .Druh = "FW", .DruhSpoje = "CJ"}, "FW-CJ"},
                     {{.CisloEN = 17660, .Druh = "FW", .DruhSpoje = "LJ"}, "FW-LJ,FW-SJ,FW-SLJ,FW-STB,FW-SIB,FW-SOB"},
                     {{.CisloEN = 17662, .Druh = "BW", .DruhSpoje = "CJ"}, "BW-B"},
                     {{.CisloEN = 17660, .Druh = "OW"}, ""},
                     {{.CisloEN = 6, .Druh = "CPC"}, "CPC, CPH"},
                     {{.CisloEN = 6, .Druh = "BW"}, "BW, FW, CPH"},
                     {{.CisloEN = 6, .Druh = "OW"}, "OW"},
                     {{.CisloEN = 13585, .Druh = "O"}, "O"},
                 });
    // Errors pass to the caller: no standard, a flag that is no number.
    TMEWeldersENExam exam;
    // With no standard there is no rule to choose, and this method reports that by throwing.
    SetRangeFields(exam, {.Druh = "BW"});
    EXPECT_THROW(exam.RangeType(), Exception);
    // The standard is present this time, which leaves the unreadable flag as the cause of the
    // error.
    SetRangeFields(exam, {.CisloEN = 9606, .Druh = "BW", .DoplnkovySvar = "x"});
    EXPECT_THROW(exam.RangeType(), Exception);
}

// For a tube under 9606 the diameter decides whether plates are covered as well, so the table
// tests both sides of the limit.
TEST(ENRangeMaterialsTest, RangeForm)
{
    // The limit is exclusive: a diameter of exactly 25 gives "T", 25.1 gives "T / P". Under 14732
    // a tube covers plates with no diameter given, while under standard 1 it does not. A missing
    // standard or an unreadable diameter expects an empty text here, where the tables for
    // material, filler and process expect nullptr for a missing standard.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeForm(); },
                 {
                     {{.CisloEN = 9606, .Tvar = "T", .Prumer = 25}, "T"},
                     {{.CisloEN = 9606, .Tvar = "T", .Prumer = 25.1}, "T / P"},
                     {{.CisloEN = 9606, .Tvar = "P"}, "P, T D≥500"},
                     {{.CisloEN = 1, .Tvar = "T"}, "T"},
                     {{.CisloEN = 3, .Tvar = "P", .Poloha = "PE"}, "P / T D > 500"},
                     {{.CisloEN = 5, .Tvar = "P", .Poloha = "PA"}, "P"},
                     {{.CisloEN = 5, .Tvar = "T", .Prumer = 30}, "T / P"},
                     {{.CisloEN = 13585, .Tvar = "T"}, "T"},
                     {{.CisloEN = 1418, .Tvar = "P"}, "P"},
                     {{.CisloEN = 14732, .Tvar = "T"}, "T / P"},
                     // Errors keep the text reached so far: none.
                     {{.Tvar = "P"}, ""},
                     {{.CisloEN = 9606, .Tvar = "T", .Prumer = "x"}, ""},
                 });
}

// The details are built from up to four parts, in the order root, layers, welding direction or
// weld metal, and each absent part must vanish together with its separator.
TEST(ENRangeMaterialsTest, RangeDetails)
{
    // In the first row ss with nb becomes "ss-nb,mb,gb,fb; bs", multi-layer becomes "sl,ml" and
    // the direction stays "lw". Single-layer covers only "sl". Without a root the text starts at
    // the layers, as in "sl; rw". The same root detail can be valid in one standard and not in
    // another: ss with gg is empty under 9606 but gives "ss-mb; bs-gg" under standard 3.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeDetailsMethod1(); },
                 {
                     {{.CisloEN = 9606, .Koren1 = "ss", .Koren2 = "nb", .Vicevrstvy = true, .SmerSvarovani = "lw"},
                      "ss-nb,mb,gb,fb; bs; sl,ml; lw"},
                     {{.CisloEN = 9606, .Koren1 = "ss", .Koren2 = "gb"}, "ss-mb,gb; bs"},
                     {{.CisloEN = 9606, .Koren1 = "ss", .Koren2 = "gg"}, ""},
                     {{.CisloEN = 9606, .Koren1 = "bs"}, "ss-mb; bs"},
                     {{.CisloEN = 9606, .Koren1 = "ci", .Vicevrstvy = false}, "ci; sl"},
                     {{.CisloEN = 1, .Koren1 = "ss", .Koren2 = "mb"}, "ss-mb; bs"},
                     {{.CisloEN = 3, .Koren1 = "ss", .Koren2 = "gg"}, "ss-mb; bs-gg"},
                     {{.CisloEN = 3, .Koren1 = "ss", .Koren2 = "nb"}, "ss-nb,mb; bs-ng,gg"},
                     {{.CisloEN = 17662, .Koren1 = "ss", .Koren2 = "nb"}, "ss-nb,mb; bs"},
                     {{.CisloEN = 4, .Koren1 = "bs", .Koren2 = "ng"}, "ss-mb; bs-ng,gg"},
                     {{.CisloEN = 4, .Koren1 = "bs"}, "bs"},
                     {{.CisloEN = 6, .Koren1 = "ss", .Koren2 = "nb", .WeldMetal = "hw"}, "ss-nb,mb; bs-ng,gg; hw"},
                     {{.CisloEN = 9606, .Vicevrstvy = false, .SmerSvarovani = "rw"}, "sl; rw"},
                     {{.Koren1 = "ss"}, nullptr},
                 });
    // Without Metoda2 the result is empty even though a root is set. With it, the nb root gives
    // the second process only "ss-mb; bs", less than the "ss-nb,mb,gb,fb; bs" that the first
    // process gets from the same root. The layers still widen to "sl,ml". The fillet weld under
    // standard 3 has no second range despite its second process.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeDetailsMethod2(); },
                 {
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 141, .Koren1 = "ss", .Koren2 = "nb"}, ""},
                     {{.CisloEN = 9606,
                       .Druh = "BW",
                       .Metoda1 = 141,
                       .Metoda2 = 135,
                       .Koren1 = "ss",
                       .Koren2 = "nb",
                       .Vicevrstvy = true},
                      "ss-mb; bs; sl,ml"},
                     {{.CisloEN = 3, .Druh = "FW", .Metoda1 = 141, .Metoda2 = 135, .Koren1 = "ss", .Koren2 = "nb"}, ""},
                 });
    // A layer text other than sl, ml or "" is an error.
    EXPECT_THROW(TMEWeldersENExam::GetRangeDetailsEx(TENNorm(9606), QVariant(), QVariant(), QStringLiteral("xl"),
                                                     QVariant(), QVariant()),
                 Exception);
    // The layer is passed as the text "ml" and gives the same "sl,ml" as the flag true does in the
    // table above. With the other details null, no separator may surround it.
    EXPECT_EQ(TMEWeldersENExam::GetRangeDetailsEx(TENNorm(9606), QVariant(), QVariant(), QStringLiteral("ml"),
                                                  QVariant(), QVariant()),
              QStringLiteral("sl,ml"));
}

// Both brazing ranges are plain lookups by one field, and a value they do not know expects
// nullptr, not an empty text.
TEST(ENRangeMaterialsTest, RangeSolderVariables)
{
    // Coverage runs one way: FF includes PP, but PP does not include FF. A missing method is
    // treated like an unknown one.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeSolderApplyingMethod(); },
                 {
                     {{.CisloEN = 13585, .SolderApplyingMethod = "FF"}, "FF,PP"},
                     {{.CisloEN = 13585, .SolderApplyingMethod = "PP"}, "PP"},
                     {{.CisloEN = 13585, .SolderApplyingMethod = "XX"}, nullptr},
                     {{.CisloEN = 13585}, nullptr},
                 });
    // No row sets a standard, so the direction must be enough by itself. VD is the narrowest and
    // VU covers all three. The codes are case-sensitive: "vu" is not found.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeSolderApplyingDirection(); },
                 {
                     {{.SolderApplyingDirection = "H"}, "H,VD"},
                     {{.SolderApplyingDirection = "VD"}, "VD"},
                     {{.SolderApplyingDirection = "VU"}, "H,VD,VU"},
                     {{.SolderApplyingDirection = "vu"}, nullptr},
                 });
}

// "-" and the Czech words go through the owner's translation.
TEST(ENRangeMaterialsTest, TextsPassTheTranslationHook)
{
    TMEWeldersENExam exam;
    // The hook replaces the text through its reference argument and wraps the identifier in angle
    // brackets, so the expected strings show exactly which pieces went through it.
    exam.OnTranslateStr = [](QObject *, const QString &AId, QString &AStr) { AStr = QStringLiteral("<%1>").arg(AId); };
    // The fields are picked to reach both translated texts at once: filler S makes the material
    // range "-", and a plate butt weld with the flag set brings in the Czech words about
    // positions.
    SetRangeFields(exam, {.CisloEN = 9606, .Tvar = "P", .Druh = "BW", .DoplnkovySvar = true, .Zaklmat1 = "1.1",
                          .Zaklmat2 = "8", .Pridmat1 = "S"});
    EXPECT_EQ(exam.RangeBaseMat().toString(), QStringLiteral("<->"));
    // Only the Czech words are bracketed; the weld types and the position codes stay outside the
    // translation.
    EXPECT_EQ(exam.RangeType().toString(), QStringLiteral("BW / FW (<Pouze polohy> PA,PB)"));
    // Removing the second material leaves the filler S as the reason for "-", so the
    // single-material path has to call the hook too.
    exam.SetZaklmat2(QVariant());
    EXPECT_EQ(exam.RangeBaseMat().toString(), QStringLiteral("<->"));
}

// A range reads the fields and changes none of them.
TEST(ENRangeMaterialsTest, RangesLeaveTheExamUnchanged)
{
    TMEWeldersENExam exam;
    // The designation has two processes with a filler each, so the ranges of the second process
    // have data to work on instead of stopping at a missing Metoda2.
    exam.SetZkouska(QStringLiteral("EN ISO 9606-1 135/141 T BW FM1 S/S s10 D60,3 PF ss nb ml lw"));
    // The text is composed before the flag is cleared, so that nothing done while composing it can
    // be mistaken for an effect of the ranges.
    const QString before = exam.CalcZkouska(false);
    // Filling the exam may have marked it as modified; from here on the flag can only tell about
    // the calls that follow.
    exam.SetModified(false);
    // The braced list evaluates every range, left to right, before the loop body runs. The loop
    // itself has no work to do; the cast keeps the unused variable from raising a warning.
    for (const QVariant &range :
         {exam.RangeBaseMat(), exam.RangeFillMat1(), exam.RangeFillMat2(), exam.RangeFillMatGroup1(),
          exam.RangeFillMatGroup2(), exam.RangeMethod1(), exam.RangeMethod2(), exam.RangeType(), exam.RangeForm(),
          exam.RangeDetailsMethod1(), exam.RangeDetailsMethod2(), exam.RangeSolderApplyingMethod(),
          exam.RangeSolderApplyingDirection()})
        (void)range;
    // The flag is checked before the text is composed again, for then only the ranges can have set
    // it.
    EXPECT_FALSE(exam.Modified());
    // Comparing the text also catches a field that was changed without the flag being set, as far
    // as that field shows in the designation.
    EXPECT_EQ(exam.CalcZkouska(false), before);
}

} // namespace
