// Ranges of qualification of an EN/ISO exam: positions, thickness, pipe
// diameter and overlap length.

#include "range_test_support.h"

#include <gtest/gtest.h>

namespace {

// Each row fills the fields of a new exam and fixes the text RangePosition must give, compared
// character for character, so the order of positions ("PH,PA,PF,PC") and the separators count as
// well. A field left out of a row is Null, which is not the same as false. An expected "" is a
// valid text that names no position, while nullptr stands for an invalid QVariant, the answer to
// input the rule can't rate. The thickness, diameter and overlap tables further down are read the
// same way.
TEST(ENRangePositionsTest, RangePosition)
{
    // DoplnkovySvar has three states: for 9606, T, BW, PF, false gives "PA,PF", true adds PB, and
    // Null gives Null; the integer 1 counts as true. For 14732 with "P" the field has no effect:
    // PE with true gives the same text as 9606 with false. The part after "; rot. T" appears only
    // in some plate (P, S) rows, with a diameter limit that depends on the standard: 75 for 9606
    // and 14732, 150 for 1 to 5, 26 for 24394. The part before it may be empty, as for 3, P, BW,
    // PG.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangePosition(); },
                 {
                     {{.CisloEN = 9606, .Tvar = "T", .Druh = "BW", .DoplnkovySvar = false, .Poloha = "PF"}, "PA,PF"},
                     {{.CisloEN = 9606, .Tvar = "T", .Druh = "BW", .DoplnkovySvar = true, .Poloha = "PF"}, "PA,PB,PF"},
                     {{.CisloEN = 9606, .Tvar = "P", .Druh = "BW", .DoplnkovySvar = true, .Poloha = "PF"},
                      "PA,PB,PF; rot. T D≥75: PA,PB"},
                     {{.CisloEN = 9606, .Tvar = "P", .Druh = "FW", .Poloha = "PB"}, "PA,PB; rot. T D≥75: PA,PB"},
                     {{.CisloEN = 1, .Tvar = "T", .Druh = "BW", .Poloha = "PF"}, "PA,PE,PF"},
                     {{.CisloEN = 2, .Tvar = "T", .Druh = "BW", .Poloha = "PF"}, "PA,PB,PD,PE,PF"},
                     {{.CisloEN = 3, .Tvar = "P", .Druh = "BW", .Poloha = "PG"}, "; rot. T D≥150: PG"},
                     {{.CisloEN = 14732, .Tvar = "P", .Druh = "FW", .Poloha = "PA", .StupenMechanizace = "A"}, "-"},
                     {{.CisloEN = 14732, .Tvar = "P", .Druh = "FW", .Poloha = "PA", .StupenMechanizace = "P"},
                      "PA; rot. T D≥75: PA"},
                     {{.CisloEN = 24394, .Tvar = "S", .Druh = "BW", .Poloha = "PA"}, "PA,; rot. T D≥26: PA"},
                     // EN ISO 9606-1: the rest of the butt and fillet tables.
                     {{.CisloEN = 9606, .Tvar = "P", .Druh = "BW", .DoplnkovySvar = false, .Poloha = "PE"},
                      "PA,PC,PE; rot. T D≥75: PA,PC"},
                     {{.CisloEN = 9606, .Tvar = "P", .Druh = "BW", .DoplnkovySvar = 1, .Poloha = "PE"},
                      "PA,PB,PC,PE; rot. T D≥75: PA,PB,PC"},
                     {{.CisloEN = 9606, .Tvar = "P", .Druh = "BW", .DoplnkovySvar = false, .Poloha = "PH"},
                      "PA,PE,PF,PH"},
                     {{.CisloEN = 9606, .Tvar = "T", .Druh = "BW", .DoplnkovySvar = true, .Poloha = "J-L045"},
                      "PA,PB,PC,PE,PG,PJ,J-L045"},
                     {{.CisloEN = 9606, .Tvar = "T", .Druh = "BW", .DoplnkovySvar = true, .Poloha = "PB"}, ""},
                     {{.CisloEN = 9606, .Tvar = "P", .Druh = "FW", .Poloha = "PD"},
                      "PA,PB,PC,PD,PE; rot. T D≥75: PA,PB,PC,PD"},
                     {{.CisloEN = 9606, .Tvar = "T", .Druh = "FW", .Poloha = "PD"}, "PA,PB,PC,PD,PE"},
                     {{.CisloEN = 9606, .Tvar = "P", .Druh = "FW", .Poloha = "PH"}, "PA,PB,PC,PD,PE,PF,PH"},
                     {{.CisloEN = 9606, .Tvar = "P", .Druh = "OW", .Poloha = "PX"}, "PX"},
                     // The butt-weld rule needs the additional fillet weld
                     // stated.
                     {{.CisloEN = 9606, .Tvar = "T", .Druh = "BW", .Poloha = "PF"}, nullptr},
                     // EN ISO 14732, mechanised: EN ISO 9606-1 without the
                     // additional fillet weld, or the position itself.
                     {{.CisloEN = 14732,
                       .Tvar = "P",
                       .Druh = "BW",
                       .DoplnkovySvar = true,
                       .Poloha = "PE",
                       .StupenMechanizace = "P"},
                      "PA,PC,PE; rot. T D≥75: PA,PC"},
                     {{.CisloEN = 14732, .Tvar = "T", .Druh = "BW", .Poloha = "PB", .StupenMechanizace = "P"}, "PB"},
                     {{.CisloEN = 14732, .Tvar = "T", .Druh = "BW", .Poloha = "PB"}, "-"},
                     // EN ISO 17660 and EN 287-6.
                     {{.CisloEN = 17660, .Tvar = "P", .Druh = "FW", .Poloha = "PD"}, "PA,PB,PC,PF,PD"},
                     {{.CisloEN = 17662, .Poloha = "PE"}, "PA,PC,PE,PF"},
                     {{.CisloEN = 17660, .Poloha = "PG"}, "PG"},
                     {{.CisloEN = 6, .Druh = "BW", .Poloha = "PC"}, "PA,PB,PC"},
                     {{.CisloEN = 6, .Druh = "BW", .Poloha = "PE"}, "PE"},
                     // ISO 24394.
                     {{.CisloEN = 24394, .Tvar = "S", .Druh = "FW", .Poloha = "PD"}, "PA,PB,PD"},
                     {{.CisloEN = 24394, .Tvar = "T", .Druh = "BW", .Poloha = "PH-L045"}, "PH,PA,PF,PC"},
                     {{.CisloEN = 24394, .Tvar = "T", .Druh = "FW", .Poloha = "PJ"}, "PA,PB,PJ"},
                     {{.CisloEN = 24394, .Tvar = "T", .Druh = "BW", .Poloha = "PB"}, nullptr},
                     {{.CisloEN = 24394, .Tvar = "P", .Druh = "BW", .Poloha = "PA"}, nullptr},
                     // The other standards: tube butt weld.
                     {{.CisloEN = 1, .Tvar = "T", .Druh = "BW", .DoplnkovySvar = true, .Poloha = "PF"},
                      "PA,PB,PD,PE,PF"},
                     {{.CisloEN = 1, .Tvar = "T", .Druh = "BW", .Poloha = "PG"}, "PA,PE,PG"},
                     {{.CisloEN = 3, .Tvar = "T", .Druh = "BW", .Poloha = "PG"}, ""},
                     {{.CisloEN = 5, .Tvar = "T", .Druh = "BW", .Poloha = "PG"}, "PG"},
                     {{.CisloEN = 4, .Tvar = "T", .Druh = "BW", .Poloha = "J-L045"}, "J-L045"},
                     {{.CisloEN = 2, .Tvar = "T", .Druh = "BW", .Poloha = "J-L045"}, ""},
                     {{.CisloEN = 1, .Tvar = "T", .Druh = "BW", .Poloha = "PH/PC"}, "PA,PC,PE,PF,PH"},
                     {{.CisloEN = 13585, .Tvar = "T", .Druh = "B", .Poloha = "PC"}, "PA,PB,PC"},
                     {{.CisloEN = 1418, .Tvar = "T", .Druh = "BW", .Poloha = "PX"}, "PX"},
                     // Tube fillet weld.
                     {{.CisloEN = 1, .Tvar = "T", .Druh = "FW", .Poloha = "PA"}, "PA,PB"},
                     {{.CisloEN = 2, .Tvar = "T", .Druh = "FW", .Poloha = "PA"}, "PA"},
                     {{.CisloEN = 3, .Tvar = "T", .Druh = "FW", .Poloha = "PD"}, ""},
                     {{.CisloEN = 5, .Tvar = "T", .Druh = "FW", .Poloha = "PH"}, "PA,PB,PD,PF,PH"},
                     {{.CisloEN = 2, .Tvar = "T", .Druh = "FW", .Poloha = "H-L045"}, "PA,PB,PC,PD,PE,PF,PH,H-L045"},
                     {{.CisloEN = 3, .Tvar = "T", .Druh = "FW", .Poloha = "H-L045"}, "H-L045"},
                     // Plate butt weld.
                     {{.CisloEN = 1, .Tvar = "P", .Druh = "BW", .Poloha = "PA"}, "PA; rot. T D≥150: PA"},
                     {{.CisloEN = 1, .Tvar = "P", .Druh = "BW", .DoplnkovySvar = true, .Poloha = "PE"},
                      "PA,PB,PC,PD,PE,PF,PH; rot. T D≥150: PA,PB,PC"},
                     {{.CisloEN = 1, .Tvar = "P", .Druh = "BW", .Poloha = "PG"}, "PG"},
                     {{.CisloEN = 5, .Tvar = "P", .Druh = "BW", .Poloha = "PF"}, "PA,PB,PF; rot. T D≥150: PF"},
                     {{.CisloEN = 4, .Tvar = "P", .Druh = "BW", .Poloha = "PB"}, "; rot. T D≥150: PB"},
                     // Plate fillet weld.
                     {{.CisloEN = 1, .Tvar = "P", .Druh = "FW", .Poloha = "PD"},
                      "PA,PB,PC,PD,PE,PF; rot. T D≥150: PA,PB,PC"},
                     {{.CisloEN = 3, .Tvar = "P", .Druh = "FW", .Poloha = "PD"}, "PA,PB,PD"},
                     {{.CisloEN = 4, .Tvar = "P", .Druh = "FW", .Poloha = "PD"}, "PA,PB,PF,PD"},
                     {{.CisloEN = 2, .Tvar = "P", .Druh = "FW", .Poloha = "PF"}, "PA,PB,PF; rot. T D≥150: PA,PB"},
                     {{.CisloEN = 2, .Tvar = "P", .Druh = "FW", .Poloha = "PC"}, "PC"},
                     {{.CisloEN = 3, .Tvar = "P", .Druh = "FW", .Poloha = "PG"}, ""},
                     // No standard.
                     {{.Tvar = "T", .Druh = "BW", .Poloha = "PA"}, nullptr},
                 });
}

// The table above shows both inputs only as Null, which can't tell one cause from the other. Here
// GetRangePositionEx is called directly, so the error itself can be caught and its message
// compared.
TEST(ENRangePositionsTest, ISO24394PositionErrors)
{
    // No field of this exam is set: the standard, joint and position all reach the call as
    // arguments, and the last one is a Null QVariant.
    TMEWeldersENExam exam;
    const TENNorm norm(24394);
    // T with BW is a combination 24394 accepts (PH-L045 has a range in the table), so the message
    // has to blame the position.
    EXPECT_EQ(ErrorOf([&] { exam.GetRangePositionEx(norm, "T", "BW", "PB", QVariant()); }),
              QStringLiteral("Chybná poloha \"PB\""));
    // PA is valid for S with BW under the same standard, so here the message has to blame the
    // combination "P BW" and not the position.
    EXPECT_EQ(ErrorOf([&] { exam.GetRangePositionEx(norm, "P", "BW", "PA", QVariant()); }),
              QStringLiteral("Chybná typ spoje \"P BW\""));
}

// The rows sit on both sides of the limits where a rule changes, and those limits differ by
// standard. With process 135 and BW, 12 already gives the open range "≥ 3" under 9606, but under 1
// it still gives "3 až 24", and only 12.5 gives "≥ 5". Keep such pairs together when changing a
// row, since one of them alone doesn't fix the limit. Numbers use a decimal comma and drop
// trailing zeros.
TEST(ENRangePositionsTest, RangeThickness)
{
    // Under 9606 process 135 doubles the thickness (10 gives 20), but the upper limit doesn't fall
    // below 3, so 1 gives "1 až 3"; process 311 takes 1.5 times, so 1 gives "1 až 1,5". A second
    // thickness is handled by rule: a 9606 fillet prints two ranges, but 10 and 10.005 count as
    // equal and print one; 13585 merges them, so 12 and 4 give 1.5 from the thinner and 24 from
    // the thicker; 1 with BW ignores it. An unsuitable standard (1418) gives an error text, a
    // missing one gives Null.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeThicknessMethod1(); },
                 {
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 135, .Tloustka = 2}, "2 až 4"},
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 135, .Tloustka = 1}, "1 až 3"},
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 135, .Tloustka = 10}, "3 až 20"},
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 135, .Tloustka = 12}, "≥ 3"},
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 311, .Tloustka = 10}, "3 až 15"},
                     {{.CisloEN = 1, .Druh = "BW", .Metoda1 = 135, .Tloustka = 12}, "3 až 24"},
                     {{.CisloEN = 1, .Druh = "BW", .Metoda1 = 135, .Tloustka = 12.5}, "≥ 5"},
                     {{.CisloEN = 9606, .Druh = "FW", .Metoda1 = 135, .Tloustka = 0.05}, "0,05 až 3"},
                     {{.CisloEN = 9606, .Druh = "FW", .Metoda1 = 135, .Tloustka = 10, .Tloustka2 = 5}, "≥ 3 / ≥ 3"},
                     {{.CisloEN = 9606, .Druh = "FW", .Metoda1 = 135, .Tloustka = 10, .Tloustka2 = 10.005}, "≥ 3"},
                     {{.CisloEN = 1418, .Druh = "BW", .Metoda1 = 12, .Tloustka = 10}, "Chyba v zadání EN!!!"},
                     // The rest of the table.
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 311, .Tloustka = 1}, "1 až 1,5"},
                     {{.CisloEN = 9606, .Druh = "FW", .Metoda1 = 135, .Tloustka = 2}, "2 až 4"},
                     {{.CisloEN = 9606, .Druh = "FW", .Metoda1 = 135, .Tloustka = 2, .Tloustka2 = 8}, "2 až 4 / ≥ 3"},
                     {{.CisloEN = 1, .Druh = "BW", .Metoda1 = 135, .Tloustka = 2.5}, "2,5 až 5"},
                     {{.CisloEN = 4, .Druh = "FW", .Metoda1 = 131, .Tloustka = 2}, "2 až 3"},
                     {{.CisloEN = 1, .Druh = "BW", .Metoda1 = 311, .Tloustka = 12}, "3 až 18"},
                     {{.CisloEN = 1, .Druh = "BW", .Metoda1 = 135, .Tloustka = 10, .Tloustka2 = 5}, "3 až 20"},
                     {{.CisloEN = 2, .Druh = "BW", .Metoda1 = 141, .Tloustka = 6}, "3 až 12"},
                     {{.CisloEN = 2, .Druh = "BW", .Metoda1 = 141, .Tloustka = 6.5}, "≥ 6"},
                     {{.CisloEN = 3, .Druh = "BW", .Metoda1 = 311, .Tloustka = 4}, "4"},
                     {{.CisloEN = 3, .Druh = "BW", .Metoda1 = 131, .Tloustka = 4}, "2 až 6"},
                     {{.CisloEN = 5, .Druh = "BW", .Metoda1 = 141, .Tloustka = 3}, "3 až 7,5"},
                     {{.CisloEN = 5, .Druh = "BW", .Metoda1 = 141, .Tloustka = 3.5}, "≥ 3"},
                     {{.CisloEN = 6, .Druh = "BW", .Metoda1 = 311, .Tloustka = 3}, ""},
                     {{.CisloEN = 13133, .Tvar = "P", .Metoda1 = 12, .Tloustka = 5}, "≤ 5"},
                     {{.CisloEN = 13133, .Tvar = "T", .Metoda1 = 12, .Tloustka = 5}, "2,5 až 7,5"},
                     {{.CisloEN = 13585, .Metoda1 = 912, .Tloustka = 2}, "1 až 4"},
                     {{.CisloEN = 13585, .Metoda1 = 912, .Tloustka = 10}, "1,5 až 20"},
                     {{.CisloEN = 13585, .Metoda1 = 912, .Tloustka = 12}, "5 až 24"},
                     {{.CisloEN = 13585, .Metoda1 = 912, .Tloustka = 2, .Tloustka2 = 12}, "1 až 24"},
                     {{.CisloEN = 13585, .Metoda1 = 912, .Tloustka = 12, .Tloustka2 = 4}, "1,5 až 24"},
                     {{.CisloEN = 17660, .Metoda1 = 111, .Tloustka = 8}, "8 až 16"},
                     {{.CisloEN = 17662, .Metoda1 = 111, .Tloustka = 25}, "12,5 až 50"},
                     {{.CisloEN = 17660, .Metoda1 = 111, .Tloustka = 12}, "10 až 24"},
                     {{.CisloEN = 17660, .Metoda1 = 111, .Tloustka = 9}, "9"},
                     {{.CisloEN = 24394, .Druh = "BW", .Metoda1 = 135, .Tloustka = 10}, "6,7 až 40"},
                     {{.CisloEN = 24394, .Druh = "BW", .Metoda1 = 135, .Tloustka = 30}, "≥ 20,1"},
                     // Two processes: the first one's part of the thickness.
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 141, .Metoda2 = 135, .Tloustka = 10,
                       .TloustkaMetodou1 = 4},
                      "3 až 8"},
                     // Errors: no thickness, a process that is no number
                     // where the 311 rule asks, no standard.
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 135}, nullptr},
                     {{.CisloEN = 9606, .Druh = "BW", .Tloustka = 10}, nullptr},
                     {{.Druh = "BW", .Metoda1 = 135, .Tloustka = 10}, nullptr},
                 });
    // The second process is rated on what the first leaves over: 10 - 4 = 6, doubled to "3 až 12",
    // while the first one's 4 gives "3 až 8" in the table above. Without a second process the text
    // is "", not Null. A butt weld with two processes but no TloustkaMetodou1 can't be split and
    // gives Null; the fillet row does without that field and rates both full thicknesses.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeThicknessMethod2(); },
                 {
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 141, .Tloustka = 10}, ""},
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 141, .Metoda2 = 135, .Tloustka = 10,
                       .TloustkaMetodou1 = 4},
                      "3 až 12"},
                     {{.CisloEN = 9606, .Druh = "FW", .Metoda1 = 141, .Metoda2 = 135, .Tloustka = 10, .Tloustka2 = 5},
                      "≥ 3 / ≥ 3"},
                     {{.CisloEN = 9606, .Druh = "BW", .Metoda1 = 141, .Metoda2 = 135, .Tloustka = 10}, nullptr},
                 });
}

// Diameters, unlike thicknesses, keep their trailing zeros, and the number of decimals grows as
// the value shrinks: 20 prints as "20,0", 0.5 as "0,50" and 0.05 as "0,0500". Both limits of a
// range use the same number of decimals.
TEST(ENRangePositionsTest, RangeDiameter)
{
    // Under 9606 a small tube covers one to two times its diameter (20 gives 20 to 40), a larger
    // one everything from half of it, but not from below 25: 60 gives 30, while 40 gives 25 and
    // not 20. With two processes the first is rated on the diameter reduced by the second one's
    // layer on both sides: 100 - 2 * (10 - 4) = 88, half of which is 44. A plate needs no
    // diameter; its fixed text is "≥500" or ">500", depending on the standard.
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeDiameterMethod1(); },
                 {
                     {{.CisloEN = 9606, .Tvar = "T", .Prumer = 20}, "20,0 až 40,0"},
                     {{.CisloEN = 9606, .Tvar = "T", .Prumer = 60}, "≥ 30,0"},
                     {{.CisloEN = 9606, .Tvar = "T", .Prumer = 40}, "≥ 25,0"},
                     {{.CisloEN = 9606, .Tvar = "T", .Prumer = 0.5}, "0,50 až 1,00"},
                     {{.CisloEN = 5, .Tvar = "T", .Prumer = 60}, "≥ 30,0"},
                     {{.CisloEN = 5, .Tvar = "T", .Prumer = 40}, "≥ 25,0"},
                     {{.CisloEN = 6, .Tvar = "T", .Prumer = 40}, "Chyba v zadání EN!!!"},
                     {{.CisloEN = 1418, .Tvar = "T", .Prumer = 40}, "Chyba v zadání EN!!!"},
                     {{.CisloEN = 9606, .Tvar = "P"}, "≥500"},
                     {{.CisloEN = 3, .Tvar = "P"}, ">500"},
                     // The rest of the table.
                     {{.CisloEN = 5, .Tvar = "T", .Prumer = 50}, "≥ 25,0"},
                     {{.CisloEN = 5, .Tvar = "T", .Prumer = 20}, "20,0 až 40,0"},
                     {{.CisloEN = 1, .Tvar = "T", .Prumer = 25}, "25,0 až 50,0"},
                     {{.CisloEN = 4, .Tvar = "T", .Prumer = 0.05}, "0,0500 až 0,1000"},
                     {{.CisloEN = 13133, .Tvar = "T", .Prumer = 20}, "10,0 až 30,0"},
                     {{.CisloEN = 13585, .Tvar = "T", .Prumer = 20}, "≤ 20,0"},
                     {{.CisloEN = 1, .Tvar = "T", .Prumer = 0}, "< 0,0000"},
                     {{.CisloEN = 2, .Tvar = "P"}, "≥500"},
                     {{.CisloEN = 1418, .Tvar = "P"}, ""},
                     {{.CisloEN = 9606, .Tvar = "T"}, ""},
                     // The first of two processes welds on the diameter
                     // inside the second one's part.
                     {{.CisloEN = 9606, .Tvar = "T", .Metoda1 = 141, .Metoda2 = 135, .Tloustka = 10,
                       .TloustkaMetodou1 = 4, .Prumer = 100},
                      "≥ 44,0"},
                     {{.CisloEN = 9606, .Tvar = "T", .Metoda1 = 141, .Tloustka = 10, .TloustkaMetodou1 = 4,
                       .Prumer = 100},
                      nullptr},
                     // A plate without a diameter and without a standard
                     // gives Null like every other error.
                     {{.Tvar = "P"}, nullptr},
                     {{.Tvar = "T", .Prumer = 20}, nullptr},
                 });
    // The second process is rated on the full outer diameter, so 100 gives "≥ 50,0", where the
    // first one gets "≥ 44,0" for the same exam. Without a second process the text is "".
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeDiameterMethod2(); },
                 {
                     {{.CisloEN = 9606, .Tvar = "T", .Prumer = 100}, ""},
                     {{.CisloEN = 9606, .Tvar = "T", .Metoda1 = 141, .Metoda2 = 135, .Tloustka = 10,
                       .TloustkaMetodou1 = 4, .Prumer = 100},
                      "≥ 50,0"},
                 });
}

// Only 13585 has a range for the overlap here, with the tested length as its upper limit. Another
// standard gives Null even though a length is set, and so does a missing length; neither gives "".
TEST(ENRangePositionsTest, RangeLengthOverlap)
{
    ExpectRanges([](TMEWeldersENExam &e) { return e.RangeLengthOverlap(); },
                 {
                     {{.CisloEN = 13585, .LengthOverlap = 5}, "≤ 5"},
                     {{.CisloEN = 13585, .LengthOverlap = 0.25}, "≤ 0,25"},
                     {{.CisloEN = 13585}, nullptr},
                     {{.CisloEN = 9606, .LengthOverlap = 5}, nullptr},
                     {{.LengthOverlap = 5}, nullptr},
                 });
}

// While a dimension is written the exam's precision suits the value; after
// it, also after an error, the exam has its own precision again.
TEST(ENRangePositionsTest, PrecisionIsSetForTheCallAndRestored)
{
    // The temporary precision can't be seen from outside once a getter has returned, so the
    // translation hook serves as a probe: it runs while the range text is being put together. The
    // starting value 3 differs from the 2 and the 4 the calls below are expected to use, so a
    // missing switch and a missing restore both show.
    TMEWeldersENExam exam;
    exam.SetThicknessPrecision(3);
    exam.SetDiameterPrecision(3);
    QList<int> seen;
    bool fail = false;
    // The hook hands the text back unchanged, so the expected ranges stay the ordinary ones. It
    // records the precisions before it may throw, always as a pair: thickness first, then
    // diameter.
    exam.OnTranslateStr = [&](QObject *, const QString &AId, QString &AStr) {
        AStr = AId;
        seen << exam.ThicknessPrecision() << exam.DiameterPrecision();
        if (fail)
            throw Exception(QStringLiteral("translation failed"));
    };
    SetRangeFields(exam, {.CisloEN = 9606, .Tvar = "T", .Druh = "BW", .Metoda1 = 135, .Tloustka = 0.5,
                          .Prumer = 0.05, .LengthOverlap = 2});
    EXPECT_EQ(exam.RangeThicknessMethod1().toString(), QStringLiteral("0,5 až 3"));
    // Exactly one pair means the hook ran once, for the " až " between the limits. Thickness was
    // at 2 during the call, and the diameter precision kept the exam's 3.
    EXPECT_EQ(seen, (QList<int>{2, 3}));
    // The list only grows, so it has to be emptied before the next call, or the comparison would
    // also see the old pair.
    seen.clear();
    EXPECT_EQ(exam.RangeDiameterMethod1().toString(), QStringLiteral("0,0500 až 0,1000"));
    // Now the roles are swapped: thickness stays at 3 and the diameter works with 4, which is what
    // lets 0.05 print as "0,0500".
    EXPECT_EQ(seen, (QList<int>{3, 4}));
    EXPECT_EQ(exam.ThicknessPrecision(), 3);
    EXPECT_EQ(exam.DiameterPrecision(), 3);

    // An error inside the call.
    fail = true;
    // The exception thrown in the hook must not leave the getter; it comes back as Null. At that
    // moment the temporary precision is in force, so the two checks that follow prove the restore
    // on the error path.
    EXPECT_FALSE(exam.RangeThicknessMethod1().isValid());
    EXPECT_FALSE(exam.RangeDiameterMethod1().isValid());
    EXPECT_EQ(exam.ThicknessPrecision(), 3);
    EXPECT_EQ(exam.DiameterPrecision(), 3);
    // The hook has to work again before the next case, so that its Null can only come from the
    // missing process and not from the translation.
    fail = false;
    // No process where the process 311 is asked for.
    exam.SetMetoda1(QVariant());
    EXPECT_FALSE(exam.RangeThicknessMethod1().isValid());
    EXPECT_EQ(exam.ThicknessPrecision(), 3);

    // ISO 24394 keeps the exam's own precision; the overlap length has 1.
    seen.clear();
    // SetRangeFields writes every field, those left out as Null, so nothing of the 9606 exam
    // remains. The hook and the precision of 3 belong to the exam itself and stay in force.
    SetRangeFields(exam, {.CisloEN = 24394, .Druh = "BW", .Metoda1 = 135, .Tloustka = 0.5});
    exam.RangeThicknessMethod1();
    // QList::value gives 0 for an index that doesn't exist, so if the hook was never reached this
    // check fails cleanly instead of reading outside the list.
    EXPECT_EQ(seen.value(0), 3);
    SetRangeFields(exam, {.CisloEN = 13585, .LengthOverlap = 2});
    EXPECT_EQ(exam.RangeLengthOverlap().toString(), QStringLiteral("≤ 2"));
    EXPECT_EQ(exam.ThicknessPrecision(), 3);
}

// The hook puts angle brackets around whatever it is given, so the result shows exactly which
// pieces go through translation: the word between the limits together with its spaces, the error
// text as a whole, and even the lone "-". Numbers stay outside the brackets.
TEST(ENRangePositionsTest, CzechWordsPassTheTranslationHook)
{
    TMEWeldersENExam exam;
    exam.OnTranslateStr = [](QObject *, const QString &AId, QString &AStr) { AStr = QStringLiteral("<%1>").arg(AId); };
    SetRangeFields(exam, {.CisloEN = 9606, .Tvar = "T", .Druh = "BW", .Metoda1 = 135, .Tloustka = 10, .Prumer = 20});
    EXPECT_EQ(exam.RangeThicknessMethod1().toString(), QStringLiteral("3< až >20"));
    EXPECT_EQ(exam.RangeDiameterMethod1().toString(), QStringLiteral("20,0< až >40,0"));
    // Only the standard changes; thickness, process and joint keep their values, so the error text
    // comes from the standard alone.
    exam.SetCisloEN(1418);
    EXPECT_EQ(exam.RangeThicknessMethod1().toString(), QStringLiteral("<Chyba v zadání EN!!!>"));
    // With "A" the answer is "-" although neither Tvar nor Druh is set, so the joint isn't needed
    // to reach that text.
    SetRangeFields(exam, {.CisloEN = 14732, .Poloha = "PA", .StupenMechanizace = "A"});
    EXPECT_EQ(exam.RangePosition().toString(), QStringLiteral("<->"));
}

} // namespace

// Every range of one exam read from its designation, as a certificate
// prints them.
TEST(ENRangePositionsTest, AllRangesOfAnExamReadFromItsDesignation)
{
    // ExpectRanges isn't used because it fills an exam field by field, while here the fields come
    // from reading the designation: "s10" leads to the thickness range "3 až 20", and "P" to the
    // plate text "≥500".
    TMEWeldersENExam exam;
    exam.SetZkouska(QStringLiteral("EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb"));
    // RangePosition needs this field for a 9606 butt weld; left Null, it would give Null instead
    // of a range. True is also what adds PB to "PA".
    exam.SetDoplnkovySvar(true);
    exam.SetMetalTransfer1(QStringLiteral("S"));
    // All getters run here, in the order written and on the same exam, before the first
    // comparison. A getter that left the exam changed would therefore show in the rows after it.
    // As in the tables above, nullptr marks a range that must be Null: soldering and overlap
    // length don't apply to this exam.
    const std::pair<QVariant, const char *> ranges[] = {
        {exam.RangeBaseMat(), "-"},
        {exam.RangeFillMat1(), "S, M"},
        {exam.RangeFillMat2(), ""},
        {exam.RangeFillMatGroup1(), "FM1,FM2"},
        {exam.RangeFillMatGroup2(), ""},
        {exam.RangeMethod1(), "135,138;-S"},
        {exam.RangeMethod2(), ""},
        {exam.RangeType(), "BW / FW (Pouze polohy PA,PB)"},
        {exam.RangeForm(), "P, T D≥500"},
        {exam.RangeDetailsMethod1(), "ss-nb,mb,gb,fb; bs"},
        {exam.RangeDetailsMethod2(), ""},
        {exam.RangeSolderApplyingMethod(), nullptr},
        {exam.RangeSolderApplyingDirection(), nullptr},
        {exam.RangePosition(), "PA,PB; rot. T D≥75: PA,PB"},
        {exam.RangeThicknessMethod1(), "3 až 20"},
        {exam.RangeThicknessMethod2(), ""},
        {exam.RangeDiameterMethod1(), "≥500"},
        {exam.RangeDiameterMethod2(), ""},
        {exam.RangeLengthOverlap(), nullptr},
    };
    int i = 0;
    for (const auto &[range, expected] : ranges) {
        // The rows carry no names, so the trace gives the index, counted from 0: a failure under
        // 13, for example, belongs to RangePosition.
        SCOPED_TRACE(i++);
        if (expected)
            EXPECT_EQ(range.toString(), QString::fromUtf8(expected));
        else
            EXPECT_FALSE(range.isValid());
    }
}
