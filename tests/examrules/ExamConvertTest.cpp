/*
 * Checks how strictly text is read as whole and decimal numbers. Rejected texts go through both
 * forms of a conversion: the Try form must return false and leave its target alone, the other must
 * raise EConvertError. Decimal values are also formatted and read back.
 */
#include "examrules/UMEExamConvert.h"

#include "ExamTestSupport.h"

#include <gtest/gtest.h>

using namespace examrules;

TEST(ExamConvertTest, WholeNumbers)
{
    EXPECT_EQ(StrToInt(" 12 "), 12);
    EXPECT_EQ(StrToInt("+12"), 12);
    EXPECT_EQ(StrToInt("-12"), -12);
    EXPECT_EQ(StrToInt64("1100000000011"), 1100000000011LL);
    // Texts with an embedded null character are built with an explicit length, because a plain
    // literal would end at the first null. 2147483648 is one past the int range.
    for (const QString &text :
         {QString(""), QString(" "), QString("+"), QString("-"), QString("1 2"), QString("12a"), QString("0x12"),
          QString("1.0"), QString("2147483648"), QString::fromLatin1("5\0x", 3), QString::fromLatin1("3\0\0\0c1", 7),
          QString::fromLatin1("1\0" "2", 3), QString("+-1"), QString::fromUtf8("\u0663")}) {
        SCOPED_TRACE(text.toStdString());
        // None of the texts could yield 77, so finding it afterwards proves that the failed call
        // wrote nothing.
        int v = 77;
        EXPECT_FALSE(TryStrToInt(text, v));
        EXPECT_EQ(v, 77);
        EXPECT_THROW(StrToInt(text), EConvertError);
    }
    EXPECT_THROW(StrToInt64(QString::fromLatin1("5\0x", 3)), EConvertError);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(VarToInt64(QStringLiteral(" 42 ")), 42);
    EXPECT_THROW(VarToInt64(QString::fromLatin1("42\0" "1", 4)), EConvertError);
    // Control characters around the number are trimmed like blanks.
    EXPECT_EQ(StrToInt(QString::fromLatin1("\0" "5\0", 3)), 5);
}

TEST(ExamConvertTest, DecimalNumbers)
{
    const struct
    {
        const char *Text;
        double Value;
    } good[] = {
        {"2,5", 2.5}, {"2.5", 2.5}, {" 10 ", 10}, {"-1,5", -1.5}, {"+3", 3}, {",5", 0.5}, {"5,", 5}, {"1E+20", 1e20},
        {"1e-05", 1e-5},
    };
    for (const auto &c : good) {
        SCOPED_TRACE(c.Text);
        EXPECT_DOUBLE_EQ(StrToFloat(QString::fromLatin1(c.Text)), c.Value);
    }
    // Comma and point are both decimal signs, but grouping is refused, as in "1,000.5". The size
    // limit lies below the largest double: -1E+308 is read further down, -1,0000001E+308 is not.
    for (const QString &text : {QString(""), QString(","), QString("1,2,3"), QString("1 000"), QString("1e"),
                                QString("inf"), QString("nan"), QString("1e400"), QString("2,5x"),
                                QString::fromLatin1("2,5\0x", 5), QString::fromLatin1("1\0" "5", 3), QString("1,000.5"),
                                QString("1.7976931348623157e308"), QString("-1,0000001E+308")}) {
        SCOPED_TRACE(text.toStdString());
        double v = 77;
        EXPECT_FALSE(TryStrToFloat(text, v));
        EXPECT_EQ(v, 77);
        EXPECT_THROW(StrToFloat(text), EConvertError);
    }
    // A number formatted for a designation reads back.
    EXPECT_DOUBLE_EQ(StrToFloat("1E+308"), 1e308);
    EXPECT_DOUBLE_EQ(StrToFloat("-1E+308"), -1e308);
    // Texts are compared instead of doubles, so digits dropped by the formatting do not count as a
    // failure.
    for (double v : {2.5, 1e20, 1e-5, 123456789012.0, 0.1, 1e308, 9.9999999999e307, 4.9e-324}) {
        SCOPED_TRACE(v);
        const QString text = FormatFloatGeneral(v, 10);
        EXPECT_EQ(FormatFloatGeneral(StrToFloat(text), 10), text);
    }
}
