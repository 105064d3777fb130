// The message boxes of the desktop program, built but never shown: their
// caption and the Help button, which is there only when there is help to
// open.
#include "platform/ui/UMEWidgetQuestions.h"
#include "tests/core/CoreTestApp.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

class WidgetQuestionsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureWidgetApp(); }
};

TEST_F(WidgetQuestionsTest, BoxesAreCaptionedWithTheProgramsTitleUnlessTheCallerNamesOne)
{
    TMEWidgetQuestions questions;
    TMEQuestion question;
    question.Text = QStringLiteral("Uloženo");
    EXPECT_EQ(questions.CreateBox(question)->windowTitle(), QStringLiteral("Taru"));
    question.Caption = QStringLiteral("Připomenutí");
    EXPECT_EQ(questions.CreateBox(question)->windowTitle(), QStringLiteral("Připomenutí"));
}

TEST_F(WidgetQuestionsTest, HelpButtonOnlyWhereHelpCanBeOpened)
{
    TMEWidgetQuestions withoutHelp;
    TMEWidgetQuestions withHelp([](int) {});
    TMEQuestion question;
    question.Text = QStringLiteral("Databáze již nebyla více než 14 dní zálohována!");
    question.Flags = MEMsgFlags::mbYesNo | MEMsgFlags::mbIconQuestion | MEMsgFlags::mbHelp;
    question.HelpContext = 1570;

    auto plain = withoutHelp.CreateBox(question);
    EXPECT_EQ(plain->button(QMessageBox::Help), nullptr);
    EXPECT_EQ(plain->buttons().size(), 2);

    auto helped = withHelp.CreateBox(question);
    EXPECT_NE(helped->button(QMessageBox::Help), nullptr);
    EXPECT_EQ(helped->buttons().size(), 3);

    // A box that asks for no help has no Help button either.
    question.Flags &= ~MEMsgFlags::mbHelp;
    EXPECT_EQ(withHelp.CreateBox(question)->button(QMessageBox::Help), nullptr);
}

} // namespace
