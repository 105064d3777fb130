/*
 * Checks the customer value, the names of test systems and the set of exam kinds.
 * TCustomer::Create checks the type code and raises on a bad one; the type then picks the
 * separator when the customer is turned into text. Each test builds its own values.
 */
#include "core/base/Exception.h"
#include "core/base/METypes.h"

#include <gtest/gtest.h>

TEST(TCustomerTest, CreateWithEmptyTypeHasNoCustomerAndSchoolSeparator)
{
    // An empty type is stored as character 0. The record counts as empty, yet its numbers are
    // still printed.
    const TCustomer c = TCustomer::Create(QString(), 5, 1, 7);
    EXPECT_EQ(c.CustType.unicode(), 0);
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(QString(c), QStringLiteral("5-007"));
}

TEST(TCustomerTest, TextDependsOnTypeAndOmitsDivision)
{
    EXPECT_EQ(TCustomer::Create("S", 12, 9, 5).ToString(), QStringLiteral("12-005"));
    EXPECT_EQ(TCustomer::Create("T", 12, 9, 5).ToString(), QStringLiteral("12/005"));
    // Three digits are a minimum width, so a longer number is not cut.
    EXPECT_EQ(TCustomer::Create("S", 3, 1, 12345).ToString(), QStringLiteral("3-12345"));
}

TEST(TCustomerTest, CheckCustTypeAcceptsOnlyExactCodes)
{
    EXPECT_NO_THROW(TCustomer::CheckCustType("S"));
    EXPECT_NO_THROW(TCustomer::CheckCustType("T"));
    // Character 0 is accepted, but the empty text in the list below is not.
    EXPECT_NO_THROW(TCustomer::CheckCustType(QString(QChar(0))));
    for (const char *bad : {"s", "ST", "", "X"}) {
        try {
            TCustomer::CheckCustType(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Chybný typ uživatele \"%1\"").arg(QString::fromUtf8(bad)));
        }
    }
}

TEST(TCustomerTest, FailedCreateRaisesAndClearEmpties)
{
    EXPECT_THROW(TCustomer::Create("X", 5, 1, 7), Exception);
    TCustomer c = TCustomer::Create("T", 1, 2, 3);
    c.Clear();
    EXPECT_EQ(c, TCustomer());
}

TEST(METypesTest, TestSystemNames)
{
    EXPECT_EQ(TestSystemToStr(tsCWSANB), QStringLiteral("CWS ANB"));
    EXPECT_EQ(TestSystemToStr(tsCSSP), QStringLiteral("ČSSP"));
    EXPECT_EQ(TestSystemToStr(tsSTAVCERT), QStringLiteral("STAVCERT"));
    EXPECT_EQ(TestSystemToStr(tsGAS), QStringLiteral("GAS"));
    // A value outside the enumeration gives an empty text, not an error.
    EXPECT_EQ(TestSystemToStr(static_cast<TTestSystem>(9)), QString());
}

TEST(METypesTest, ExamKindSet)
{
    TTypyZkousek s{tzEN287, tzUnknown};
    EXPECT_TRUE(s.Contains(tzEN287));
    EXPECT_TRUE(s.Contains(tzUnknown));
    EXPECT_FALSE(s.Contains(tz050705Zakladni));
    s.Exclude(tzEN287);
    EXPECT_EQ(s, TTypyZkousek{tzUnknown});
    // The * operator gives the members common to both sets.
    EXPECT_EQ((TTypyZkousek{tzEN287, tzEN1418} * TTypyZkousek{tzEN1418}), TTypyZkousek{tzEN1418});
}
