// Drawing a theory test: fixed seeds give repeatable draws without
// repeats, in the order drawn, two draws differ; too large a test is
// refused; the count dialog's limits and its remembered value.
#include "core/CoreTestApp.h"
#include "registers/UTests.h"
#include "registers/UTestsCreate.h"
#include "tests/support/ErrorOf.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

QList<qint64> Bank(int ACount)
{
    QList<qint64> ids;
    for (int i = 1; i <= ACount; ++i)
        ids.append(i * 10);
    return ids;
}

TEST(TestsDraw, SeededDrawsRepeatNeverRepeatAQuestionAndDiffer)
{
    const QList<qint64> bank = Bank(45);
    QRandomGenerator first(1234), again(1234);
    const QList<qint64> drawn = DrawTestQuestions(bank, 30, first);
    ASSERT_EQ(drawn.size(), 30);
    // The same seed draws the same questions in the same order.
    EXPECT_EQ(DrawTestQuestions(bank, 30, again), drawn);
    const QSet<qint64> unique(drawn.cbegin(), drawn.cend());
    EXPECT_EQ(unique.size(), 30);
    for (qint64 id : drawn)
        EXPECT_TRUE(bank.contains(id));
    // Not simply the bank's order, and a second test from the same
    // generator is another one.
    EXPECT_NE(drawn, bank.mid(0, 30));
    EXPECT_NE(DrawTestQuestions(bank, 30, first), drawn);
    // All of them: every question once.
    QRandomGenerator all(7);
    QList<qint64> whole = DrawTestQuestions(bank, 45, all);
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(whole, bank);
}

TEST(TestsDraw, EveryQuestionIsAsLikelyToComeFirst)
{
    const QList<qint64> bank = Bank(5);
    QRandomGenerator generator(99);
    QMap<qint64, int> firsts;
    for (int i = 0; i < 5000; ++i)
        ++firsts[DrawTestQuestions(bank, 2, generator).first()];
    for (qint64 id : bank)
        EXPECT_NEAR(firsts.value(id), 1000, 150) << id;
}

TEST(TestsDraw, TooLargeATestIsRefused)
{
    QRandomGenerator generator(1);
    EXPECT_EQ(testsupport::ErrorOf([&] { DrawTestQuestions(Bank(3), 4, generator); }),
              QStringLiteral("Nelze vytvořit test o 4 otázkách, k dispozici je pouze 3 otázek"));
    EXPECT_TRUE(DrawTestQuestions(Bank(3), 0, generator).isEmpty());
}

TEST(TestsDraw, CountDialogLimitsAndRemembersTheNumber)
{
    EnsureWidgetApp();
    const struct {
        int Available, Max;
    } cases[] = {{45, 45}, {80, 60}, {60, 60}, {1, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(TFormDlgCreateTest::MaxQuestions(c.Available), c.Max) << c.Available;
    QSettings().remove(QStringLiteral("Tests/PocetOtazek"));
    {
        TFormDlgCreateTest dialog(80);
        EXPECT_EQ(dialog.cxseCount->minimum(), 1);
        EXPECT_EQ(dialog.cxseCount->maximum(), 60);
        EXPECT_EQ(dialog.cxseCount->singleStep(), 10);
        EXPECT_EQ(dialog.Value(), 30);
        dialog.cxseCount->stepUp();
        dialog.OKExecute();
        EXPECT_EQ(dialog.ModalResult(), mrOk);
    }
    TFormDlgCreateTest next(80);
    EXPECT_EQ(next.Value(), 40);
    // Fewer questions than remembered: the most there are.
    TFormDlgCreateTest few(25);
    EXPECT_EQ(few.Value(), 25);
}

} // namespace
