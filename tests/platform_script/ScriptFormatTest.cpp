// Format, FormatDateTime and the float conversions with the Czech settings.

#include "ScriptTestSupport.h"

#include "platform/script/ScriptDateTime.h"
#include "platform/script/ScriptFormat.h"

namespace {

// The thousands separator of the Czech settings is a no-break space.
QString Blanks(const char *text)
{
    // A no-break space looks like an ordinary one in source text, so expected values write it as
    // an underscore: 1_234 stands for 1234 with its separator. An expected text therefore cannot
    // hold a real underscore.
    return QString::fromUtf8(text).replace(QLatin1Char('_'), QChar(0x00A0));
}

// A format, its arguments in order and the text they must give. The arguments keep their script
// types, since a code may accept an integer and refuse a float.
struct FormatCase
{
    const char *format;
    ScriptArray args;
    QString expected;
};

class FormatTable : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatTable, Formats)
{
    // Compared as UTF-8 strings, so a failure prints readable text.
    EXPECT_EQ(GetParam().expected.toStdString(),
              ScriptFormat::Format(QString::fromUtf8(GetParam().format), GetParam().args).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Script, FormatTable,
    ::testing::Values(FormatCase{"%d|%5d|%-5d|%.3d|%d", {I(5), I(42), I(42), I(7), I(-12)}, QStringLiteral("5|   42|42   |007|-12")},
                      FormatCase{"%x %.4x %u", {I(255), I(26), I(7)}, QStringLiteral("FF 001A 7")},
                      FormatCase{"%s-%.2s-%6s", {S("abc"), S("abc"), S("ab")}, QStringLiteral("abc-ab-    ab")},
                      FormatCase{"%f %.1f %.0f", {ScriptValue(1.5), ScriptValue(2.25), I(3)}, QStringLiteral("1,50 2,3 3")},
                      FormatCase{"%n", {ScriptValue(1234567.891)}, Blanks("1_234_567,89")},
                      FormatCase{"%.0n", {I(-1234)}, Blanks("-1_234")},
                      FormatCase{"%e", {ScriptValue(1234.5)}, QStringLiteral("1,23450000000000E+003")},
                      FormatCase{"%g %g", {ScriptValue(0.5), ScriptValue(1e20)}, QStringLiteral("0,5 1E20")},
                      FormatCase{"%m", {ScriptValue(1234.5)}, Blanks("1_234,50 Kč")},
                      FormatCase{"100%% %1:s %0:s %s", {S("a"), S("b")}, QStringLiteral("100% b a b")},
                      FormatCase{"%*d|%.*f", {I(4), I(7), I(1), ScriptValue(0.25)}, QStringLiteral("   7|0,3")},
                      FormatCase{"Verze %s", {I(4)}, QStringLiteral("Verze 4")}));

// Nothing is converted or left blank on a mismatch: a text or 1.5 for %d, an argument short, Null
// for %s and an unknown code all raise.
TEST(ScriptFormat, CodeThatDoesNotFitItsArgumentRaises)
{
    EXPECT_THROW(ScriptFormat::Format(QStringLiteral("%d"), {S("x")}), EScriptRuntimeError);
    EXPECT_THROW(ScriptFormat::Format(QStringLiteral("%d"), {ScriptValue(1.5)}), EScriptRuntimeError);
    EXPECT_THROW(ScriptFormat::Format(QStringLiteral("%s %s"), {S("x")}), EScriptRuntimeError);
    EXPECT_THROW(ScriptFormat::Format(QStringLiteral("%s"), {ScriptValue::Null()}), EScriptRuntimeError);
    EXPECT_THROW(ScriptFormat::Format(QStringLiteral("%q"), {I(1)}), EScriptRuntimeError);
}

// Plain UTF-8 texts, as the moment being formatted is the same for the whole table.
struct DateCase
{
    const char *format;
    const char *expected;
};

class FormatDateTimeTable : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(FormatDateTimeTable, Formats)
{
    // Wednesday 5 May 2021, 14:03:07.045
    const double value = ScriptDateTime::EncodeDate(2021, 5, 5) + ScriptDateTime::EncodeTime(14, 3, 7, 45);
    // The value is a day number plus a fraction of a day, so the date and the time are simply
    // added.
    EXPECT_EQ(std::string(GetParam().expected),
              ScriptFormat::FormatDateTime(QString::fromUtf8(GetParam().format), value).toStdString());
}

// The code mm depends on its place: after hours it means minutes, so hh:mm gives 14:03, elsewhere
// the month. A slash stands for the date separator and prints as a dot. With am/pm or a/p the
// hours go over to the 12-hour clock, 14 becoming 02 or 2. Quoted text of either kind is copied
// without its quotes.
INSTANTIATE_TEST_SUITE_P(Script, FormatDateTimeTable,
                         ::testing::Values(DateCase{"d.m.yyyy", "5.5.2021"}, DateCase{"dd.mm.yy", "05.05.21"},
                                           DateCase{"h:n:s", "14:3:7"}, DateCase{"hh:nn:ss.zzz", "14:03:07.045"},
                                           DateCase{"hh:mm", "14:03"}, DateCase{"mm/dd", "05.05"},
                                           DateCase{"c", "05.05.2021 14:03:07"}, DateCase{"ddddd t", "05.05.2021 14:03"},
                                           DateCase{"tt", "14:03:07"}, DateCase{"ddd dddd", "st středa"},
                                           DateCase{"mmm mmmm", "kvě květen"}, DateCase{"hh:nn am/pm", "02:03 pm"},
                                           DateCase{"h a/p", "2 p"}, DateCase{"\"rok\" yyyy 'a' d", "rok 2021 a 5"},
                                           DateCase{"", "05.05.2021 14:03:07"}));

// The code c leaves out the time when the value has no fraction; the same date with a time prints
// both in the table above.
TEST(ScriptFormat, DateOnlyValueShowsNoTimeForC)
{
    EXPECT_EQ(QStringLiteral("05.05.2021"), ScriptFormat::FormatDateTime(QStringLiteral("c"), ScriptDateTime::EncodeDate(2021, 5, 5)));
}

// Small numbers stay in plain notation down to 0,00001 and turn to an exponent at 1E-6. Digits
// past the fifteenth are rounded away, so 123456789012345678 ends in 346E17 and two thirds in a 7.
TEST(ScriptFormat, FloatToStrUsesFifteenDigitsAndTheDecimalComma)
{
    const std::pair<double, const char *> cases[] = {
        {0, "0"}, {-1.5, "-1,5"}, {0.1, "0,1"}, {1e-5, "0,00001"}, {1e-6, "1E-6"}, {123456789012345678.0, "1,23456789012346E17"},
        {100, "100"}, {2.0 / 3.0, "0,666666666666667"}};
    for (const auto &c : cases)
        EXPECT_EQ(std::string(c.second), ScriptFormat::FloatToStr(c.first).toStdString()) << c.first;
}

// Blanks around an integer are ignored and $ marks hexadecimal, so " $FF " is 255, but trailing
// letters raise. A float may use a comma or a point, though not both.
TEST(ScriptFormat, StrToIntAndStrToFloat)
{
    EXPECT_EQ(255, ScriptFormat::StrToInt(QStringLiteral(" $FF ")));
    EXPECT_EQ(-12, ScriptFormat::StrToInt(QStringLiteral("-12")));
    EXPECT_THROW(ScriptFormat::StrToInt(QStringLiteral("12a")), EScriptRuntimeError);
    EXPECT_THROW(ScriptFormat::StrToInt(QString()), EScriptRuntimeError);
    EXPECT_DOUBLE_EQ(1.25, ScriptFormat::StrToFloat(QStringLiteral("1,25")));
    EXPECT_DOUBLE_EQ(1.25, ScriptFormat::StrToFloat(QStringLiteral("1.25")));
    EXPECT_THROW(ScriptFormat::StrToFloat(QStringLiteral("1,2.5")), EScriptRuntimeError);
}

// Days are counted from 30 December 1899, which is 0. Dates must exist: 29 February is refused in
// 2021 and accepted in the leap year 2024, and hour 24 is out of range.
TEST(ScriptDateTime, EncodingChecksTheCalendar)
{
    EXPECT_DOUBLE_EQ(0, ScriptDateTime::EncodeDate(1899, 12, 30));
    EXPECT_DOUBLE_EQ(44197, ScriptDateTime::EncodeDate(2021, 1, 1));
    EXPECT_THROW(ScriptDateTime::EncodeDate(2021, 2, 29), EScriptRuntimeError);
    EXPECT_THROW(ScriptDateTime::EncodeTime(24, 0, 0, 0), EScriptRuntimeError);
    int y = 0, m = 0, d = 0;
    ScriptDateTime::DecodeDate(ScriptDateTime::EncodeDate(2024, 2, 29), y, m, d);
    EXPECT_EQ(2024, y);
    EXPECT_EQ(2, m);
    EXPECT_EQ(29, d);
    const QDateTime dt(QDate(2021, 5, 5), QTime(14, 30));
    // 14:30 is 14.5/24 of a day, which has no exact binary form, so the way back has to round to
    // get the same moment.
    EXPECT_EQ(dt, ScriptDateTime::ToQDateTime(ScriptDateTime::FromQDateTime(dt)));
    // Before 30 December 1899 the time still counts forward from midnight.
    EXPECT_DOUBLE_EQ(0.25, ScriptDateTime::TimeOf(-1.25));
    // The date part is cut towards zero, not down: -1.25 is day -1, 29 December 1899, at a quarter
    // of a day, which is 6:00. Rounding down would give -2.
    EXPECT_DOUBLE_EQ(-1, ScriptDateTime::DateOf(-1.25));
}

} // namespace
