/*
 * Tests the key handling that CreateMDBEnterAsTab installs on a dialog, where Enter moves the
 * focus on as Tab does. The fixture shows a real dialog with two line edits, a memo and a button,
 * and the tests send key presses to them and check focus, text and clicks. The optional handler
 * can claim a key press for a control.
 */
#include "DbAdminTestApp.h"

#include "dbadmin/UMDBUtilsFormRtn.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

class EnterAsTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Widgets are added in the order of the expected focus moves: First, Memo, Second, Button.
        // The layout also makes Form their parent, which then deletes them.
        auto *layout = new QVBoxLayout(&Form);
        for (QWidget *w : {static_cast<QWidget *>(First), static_cast<QWidget *>(Memo), static_cast<QWidget *>(Second),
                           static_cast<QWidget *>(Button)})
            layout->addWidget(w);
        QObject::connect(Button, &QPushButton::clicked, [this] { ++Clicks; });
        Form.show();
        Form.activateWindow();
        // Focus checks need an active window, as QApplication::focusWidget reports nothing
        // otherwise.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    }

    void Enter(QWidget *AControl)
    {
        AControl->setFocus();
        QTest::keyClick(AControl, Qt::Key_Return);
    }

    // Members are initialised in declaration order, and Qt needs the application object before the
    // first widget, so this must stay first.
    bool AppReady = (DbAdminTestApp(), true); // before the widgets
    QDialog Form;
    QLineEdit *First = new QLineEdit;
    QPlainTextEdit *Memo = new QPlainTextEdit;
    QLineEdit *Second = new QLineEdit;
    QPushButton *Button = new QPushButton(QStringLiteral("OK"));
    int Clicks = 0;
};

TEST_F(EnterAsTabTest, EnterMovesTheFocusAndStillPressesAButton)
{
    CreateMDBEnterAsTab(&Form);
    Enter(First);
    EXPECT_EQ(QApplication::focusWidget(), Memo);
    Enter(Second);
    EXPECT_EQ(QApplication::focusWidget(), Button);
    EXPECT_EQ(Form.result(), 0);
    Enter(Button);
    // Exactly one click also shows that the two earlier Enters did not trigger the dialog's
    // default button.
    EXPECT_EQ(Clicks, 1);
}

TEST_F(EnterAsTabTest, HandlerKeepsEnterInTheMemo)
{
    CreateMDBEnterAsTab(&Form, [this](QObject *, QWidget *AControl, bool &AHandled) {
        // Only the memo is claimed, so Enter in First still moves the focus.
        if (AControl == Memo)
            AHandled = true;
    });
    Memo->setPlainText(QStringLiteral("a"));
    Memo->moveCursor(QTextCursor::End);
    Enter(Memo);
    EXPECT_EQ(QApplication::focusWidget(), Memo);
    EXPECT_EQ(Memo->toPlainText(), QStringLiteral("a\n"));
    Enter(First);
    EXPECT_EQ(QApplication::focusWidget(), Memo);
}

TEST_F(EnterAsTabTest, OtherKeysGoOn)
{
    CreateMDBEnterAsTab(&Form);
    First->setFocus();
    QTest::keyClicks(First, QStringLiteral("ab"));
    EXPECT_EQ(First->text(), QStringLiteral("ab"));
    EXPECT_EQ(QApplication::focusWidget(), First);
}

} // namespace
