/*
 * Checks the rules by which input fields count as filled and the way a data error brings the user
 * to the faulty control. Validators take their value from a bound field, from the editor itself or
 * from a named property, and keep the outcome in Valid until the next Validate; a list runs them
 * together and marks the controls that failed. The focus tests put an editor on hidden pages and
 * expect every container around it to switch to the right page before the editor gets the focus.
 */
#include "core/MEExceptions.h"
#include "core/UMDataValidators.h"
#include "core/CoreTestApp.h"
#include "core_base/TestPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>
#include <QVBoxLayout>

namespace {

class ValidatorsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureWidgetApp(); }
};

// Stands in for a data binding: the lookup answers with AField for this control and with nothing
// for others. An empty QVariant means a field holding null, while nullopt means that there is no
// field at all.
template <typename V>
std::unique_ptr<V> DataAware(QWidget *AControl, std::optional<QVariant> AField)
{
    auto v = std::make_unique<V>();
    v->SetControlToValidate(AControl);
    v->SetFieldLookup([AControl, AField](const QWidget *c) { return c == AControl ? AField : std::nullopt; });
    return v;
}

// The two kinds differ only on blanks. Null fails both, zero passes both because it is a value,
// and a missing field cannot fail.
TEST_F(ValidatorsTest, DataAwareFieldRules)
{
    QLineEdit edit;
    const struct
    {
        std::optional<QVariant> Field;
        bool JvValid, CxValid;
    } cases[] = {
        {QVariant("  "), true, false},  // blanks: only the editor kind rejects them
        {QVariant("Novák"), true, true},
        {QVariant(), false, false},     // null
        {QVariant(0), true, true},
        {std::nullopt, true, true},     // no binding or field: valid
    };
    for (const auto &c : cases) {
        auto jv = DataAware<TJvDataAwareValidator>(&edit, c.Field);
        auto cx = DataAware<TcxDataAwareValidator>(&edit, c.Field);
        jv->Validate();
        cx->Validate();
        EXPECT_EQ(jv->Valid(), c.JvValid) << (c.Field ? c.Field->toString().toStdString() : "none");
        EXPECT_EQ(cx->Valid(), c.CxValid) << (c.Field ? c.Field->toString().toStdString() : "none");
    }
}

TEST_F(ValidatorsTest, ValidateWhenLeavesOutDisabledAndHiddenControls)
{
    // A child counts as visible only while its window is shown, so the window is opened before the
    // cases switch the editor on and off.
    QWidget window;
    auto *edit = new QLineEdit(&window);
    window.show();
    const struct
    {
        // The field is null throughout, so a validator that runs must fail. Valid = true therefore
        // means that the control's state made it skip the check.
        TMValidateWhen When;
        bool Enabled, Shown, Valid;
    } cases[] = {
        {vwAllways, false, false, false},         {vwEnabled, false, true, true},
        {vwEnabled, true, false, false},          {vwVisible, true, false, true},
        {vwEnableAndVisible, true, false, true},  {vwEnableAndVisible, false, true, true},
        {vwEnableAndVisible, true, true, false},
    };
    for (const auto &c : cases) {
        edit->setEnabled(c.Enabled);
        edit->setVisible(c.Shown);
        auto v = DataAware<TcxDataAwareValidator>(edit, QVariant());
        v->SetValidateWhen(c.When);
        v->Validate();
        EXPECT_EQ(v->Valid(), c.Valid) << c.When << c.Enabled << c.Shown;
    }
}

TEST_F(ValidatorsTest, EditValueOfEditors)
{
    QLineEdit edit;
    QSpinBox spin;
    QDateEdit date;
    TcxCustomEditValidator v;
    v.SetControlToValidate(&edit);
    edit.setText("   ");
    v.Validate();
    EXPECT_FALSE(v.Valid());
    edit.setText("Brno");
    v.Validate();
    EXPECT_TRUE(v.Valid());
    // A spin box and a date editor hold a value from the start, so they pass untouched, unlike the
    // text of blanks above.
    v.SetControlToValidate(&spin);
    v.Validate();
    EXPECT_TRUE(v.Valid());
    v.SetControlToValidate(&date);
    v.Validate();
    EXPECT_TRUE(v.Valid());
    // A named property holding Null.
    edit.setProperty("EditValue", QVariant());
    v.SetControlToValidate(&edit);
    v.SetPropertyToValidate("EditValue");
    v.Validate();
    EXPECT_FALSE(v.Valid());
}

TEST_F(ValidatorsTest, RequiredTextJudgesByValueType)
{
    QLineEdit edit;
    QSpinBox spin;
    TMRequiredTextValidator v;
    v.SetControlToValidate(&edit);
    v.SetPropertyToValidate("text");
    v.Validate();
    EXPECT_FALSE(v.Valid());
    edit.setText(" x ");
    v.Validate();
    EXPECT_TRUE(v.Valid());
    // Sets the flag back to false, so that the number judged next has a failed state to leave
    // unchanged.
    edit.clear();
    v.Validate();
    // A number is not judged: the flag keeps its last value.
    v.SetControlToValidate(&spin);
    v.SetPropertyToValidate("value");
    v.Validate();
    EXPECT_FALSE(v.Valid());
    // A new validator starts as valid, and the number leaves that as it is: the same input as
    // above with the opposite outcome.
    TMRequiredTextValidator fresh;
    fresh.SetControlToValidate(&spin);
    fresh.SetPropertyToValidate("value");
    fresh.Validate();
    EXPECT_TRUE(fresh.Valid());
    // A property the control does not have counts as valid.
    fresh.SetPropertyToValidate("noSuchProperty");
    fresh.Validate();
    EXPECT_TRUE(fresh.Valid());
}

TEST_F(ValidatorsTest, ListMarksFailedControls)
{
    QLineEdit name, town;
    TMValidators list;
    // The list takes ownership and returns a plain pointer for further settings, usable as long as
    // the list lives.
    auto *n = list.Add(DataAware<TcxDataAwareValidator>(&name, QVariant("")));
    n->SetErrorMessage("Jméno je nutno zadat");
    list.Add(DataAware<TcxDataAwareValidator>(&town, QVariant("Brno")));
    auto *off = list.Add(DataAware<TJvDataAwareValidator>(&town, QVariant()));
    // This validator would fail on its null field. Switched off it does not count, so town stays
    // unmarked and passes ValidateControl.
    off->SetEnabled(false);
    EXPECT_FALSE(list.Validate());
    EXPECT_EQ(list.FirstInvalid(), n);
    EXPECT_TRUE(name.property("invalid").toBool());
    EXPECT_FALSE(town.property("invalid").toBool());
    EXPECT_TRUE(list.ValidateControl(&town));
    EXPECT_EQ(MValidatorKinds().size(), 3);
    EXPECT_EQ(MValidatorKinds().at(0).DisplayName, QStringLiteral("Data Aware Required Field Validator"));
}

class FocusTest : public ValidatorsTest
{
protected:
    void Show()
    {
        Window.resize(400, 300);
        Window.show();
        QApplication::setActiveWindow(&Window);
        // A widget reports focus only in an active window, so the tests wait for the activation
        // before they check hasFocus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    }
    QWidget Window;
};

TEST_F(FocusTest, NestedTabsOpenFromTheInsideOut)
{
    auto *layout = new QVBoxLayout(&Window);
    auto *outer = new QTabWidget;
    layout->addWidget(outer);
    outer->addTab(new QLabel("1"), "1");
    outer->addTab(new QLabel("2"), "2");
    auto *inner = new QTabWidget;
    outer->addTab(inner, "3");
    inner->addTab(new QLabel("a"), "a");
    // The editor sits two levels deep, on the second inner page inside the third outer page, and
    // both tab controls start on their first page.
    auto *page = new QWidget;
    auto *edit = new QLineEdit(page);
    inner->addTab(page, "b");
    Show();
    ASSERT_EQ(outer->currentIndex(), 0);

    try {
        // Fills the text into the message and throws; the exception carries the control along, and
        // the handler moves the focus.
        RaiseControlDataErrorFmt(edit, "%1 je nutno zadat", QStringLiteral("Jméno"));
    } catch (const EMEControlDataError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Jméno je nutno zadat"));
        EXPECT_EQ(e.Control(), edit);
        EXPECT_EQ(e.ClassName(), QStringLiteral("EMEControlDataError"));
        e.FocusErrorControl();
    }
    EXPECT_EQ(outer->currentIndex(), 2);
    EXPECT_EQ(inner->currentIndex(), 1);
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(FocusTest, StackedPagesAndToolBoxes)
{
    auto *layout = new QVBoxLayout(&Window);
    auto *stack = new QStackedWidget;
    layout->addWidget(stack);
    stack->addWidget(new QLabel("x"));
    auto *box = new QToolBox;
    stack->addWidget(box);
    box->addItem(new QLabel("p"), "p");
    auto *edit = new QLineEdit;
    box->addItem(edit, "q");
    Show();
    // The static form needs no exception. Starting from the editor, both the tool box and the
    // stack around it must turn to index 1.
    EMEControlDataError::FocusErrorControl(edit);
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(FocusTest, WithoutControlNothingChanges)
{
    auto *layout = new QVBoxLayout(&Window);
    auto *tabs = new QTabWidget;
    layout->addWidget(tabs);
    auto *first = new QLineEdit;
    tabs->addTab(first, "1");
    tabs->addTab(new QLineEdit, "2");
    Show();
    first->setFocus();
    // Without a control the call must do nothing.
    EMEControlDataError(nullptr, "x").FocusErrorControl();
    auto *gone = new QLineEdit;
    EMEControlDataError e(gone, "y");
    // The control dies before the exception is used. The exception has to notice this, since
    // following a plain pointer here would reach freed memory.
    delete gone;
    e.FocusErrorControl();
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(first->hasFocus());
}

} // namespace
