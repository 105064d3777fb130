// The data form base, the list-window and dialog bases: busy lock, one
// window per class, a failing fill, printing state, validators, the
// remembered customer, delete confirmation, modal results.
#include "core/MEExceptions.h"
#include "core/UFormModalDialog.h"
#include "core/UMDIChild.h"
#include "core/UMLookupComboBox.h"
#include "core/UMNotBuiltYet.h"
#include "core/UMain.h"
#include "core/base/UWendlorRegistry.h"
#include "platform/db/DataSet.h"
#include "tests/core/CoreTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A list window that counts its fills and prints as it is told.
class TTestListForm : public TFormMDIChild
{
    Q_OBJECT
public:
    // Static, so the count covers fills made inside CreateForm and is shared with TOtherListForm,
    // which inherits this same variable. SetUp puts it back to 0.
    static inline int Fills = 0;
    // Static because CreateForm builds and fills the window in one call, so a test has no instance
    // on which to set the flag beforehand.
    static inline bool FailFill = false;
    int Refreshes = 0;
    std::function<void(bool)> OnPrint;
    // A copy taken during DoPrint. PrintReport is expected to have put the live state back to
    // psReady by the time it returns, so a test could not read it afterwards.
    TPrintState StateWhilePrinting = psReady;

    void RefreshForm() override { ++Refreshes; }

protected:
    // The count goes up before the throw, so a failed fill is counted too: one failure followed by
    // one success gives 2.
    void InitForm() override
    {
        ++Fills;
        if (FailFill)
            throw Exception(QStringLiteral("nelze naplnit"));
    }
    // The state is stored before the callback runs, so it is recorded even when the callback
    // throws.
    void DoPrint(const QVariant &, bool APreview) override
    {
        StateWhilePrinting = PrintState();
        if (OnPrint)
            OnPrint(APreview);
    }
};

// A list window without a printout of its own.
class TNoPrintForm : public TFormMDIChild
{
    Q_OBJECT
public:
    void RefreshForm() override {}

protected:
    // DoPrint is deliberately not overridden, so a print request reaches the base class behaviour.
    void InitForm() override {}
};

// A second class of the same kind: its windows count apart.
class TOtherListForm : public TTestListForm
{
    Q_OBJECT
};

// Gives each test a fresh main window and a recorder for the questions the code asks. Questions is
// declared before Main and therefore outlives it on destruction.
class FormBasesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt needs the application object before the first widget, so this comes before the main
        // window is built.
        EnsureWidgetApp();
        TTestListForm::Fills = 0;
        TTestListForm::FailFill = false;
        Main = std::make_unique<TMainForm>(QStringList{});
    }
    void TearDown() override
    {
        Main.reset();
        // Override cursors form a stack held by the application, not by a window. Popping until it
        // is empty keeps a cursor left by one failed test from upsetting the next.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // A window whose deletion is still queued may be counted, so tests deliver the deferred
    // deletes before they call this.
    int OpenWindows() const { return int(Main->MDIArea()->subWindowList().size()); }

    TRecordingQuestions Questions;
    std::unique_ptr<TMainForm> Main;
};

TEST_F(FormBasesTest, BusyLockNestsAndEndWithoutBeginChangesNothing)
{
    TTestListForm form;
    // An unmatched end must not push the depth below zero. At -1, the two begins and one end that
    // follow would give 0, and the lock check after them would fail.
    form.EndUpdate();
    EXPECT_FALSE(form.IsUpdateLocked());
    EXPECT_TRUE(form.isEnabled());
    form.BeginUpdate();
    form.BeginUpdate();
    form.EndUpdate();
    // Two begins and one end leave a depth of 1, so the form is still locked and disabled.
    EXPECT_TRUE(form.IsUpdateLocked());
    EXPECT_FALSE(form.isEnabled());
    form.EndUpdate();
    EXPECT_TRUE(form.isEnabled());
    form.EndUpdate();
    EXPECT_FALSE(form.IsUpdateLocked());
}

TEST_F(FormBasesTest, OneWindowPerClassAndTheWarningOnlyWhenAsked)
{
    TTestListForm *first = TFormMDIChild::CreateForm<TTestListForm>(false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TFormMDIChild::CreateForm<TTestListForm>(false), first);
    EXPECT_TRUE(Questions.Asked.isEmpty());
    // Same window as before, but the true argument adds the message. The two calls with false
    // asked nothing, so the list holds exactly one entry.
    EXPECT_EQ(TFormMDIChild::CreateForm<TTestListForm>(true), first);
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Tento typ formuláře smí být otevřen pouze jednou!"));
    EXPECT_EQ(TTestListForm::Fills, 1) << "the open window is not filled again";

    // TOtherListForm derives from TTestListForm, so a search that accepted derived types could
    // confuse the two. The match has to be on the exact class.
    TOtherListForm *other = TFormMDIChild::CreateForm<TOtherListForm>(false);
    EXPECT_NE(static_cast<TTestListForm *>(other), first);
    EXPECT_EQ(OpenWindows(), 2);
    EXPECT_FALSE(Main->IsUpdateLocked());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A closed window is destroyed: the next opening builds a new one.
    QMdiSubWindow *window = Main->MDIArea()->subWindowList().first();
    window->close();
    // Deferred deletes normally wait for an event loop, and none runs here. A null receiver
    // delivers them for all objects; the window left is the other form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenWindows(), 1);
}

TEST_F(FormBasesTest, FailingFillLeavesNoWindowNoLockAndTheCursor)
{
    TTestListForm::FailFill = true;
    // The exception from InitForm must reach the caller, with the half-made window, the lock and
    // the busy cursor all cleared on the way out.
    EXPECT_THROW(TFormMDIChild::CreateForm<TTestListForm>(false), Exception);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_FALSE(Main->IsUpdateLocked());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    TTestListForm::FailFill = false;
    TTestListForm *form = TFormMDIChild::CreateForm<TTestListForm>(false);
    ASSERT_NE(form, nullptr);
    // Counts the failed attempt and the good one. It also shows that the failed window was not
    // kept and handed back as the open one.
    EXPECT_EQ(TTestListForm::Fills, 2);
    EXPECT_EQ(OpenWindows(), 1);
}

TEST_F(FormBasesTest, PrintingSetsTheStateAndRestoresItOnEveryPath)
{
    TTestListForm *form = TFormMDIChild::CreateForm<TTestListForm>(false);
    // A baseline, so the checks do not depend on whether opening the window already refreshed it.
    const int refreshes = form->Refreshes;
    // Runs in the middle of PrintReport, the only moment when the lock and the busy cursor can be
    // observed.
    form->OnPrint = [&](bool) {
        EXPECT_TRUE(form->IsUpdateLocked());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    };
    form->PrintReport(QVariant(), true);
    EXPECT_EQ(form->StateWhilePrinting, psPreview);
    EXPECT_EQ(Main->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Probíhá náhled"));
    EXPECT_EQ(form->Refreshes, refreshes + 1);

    form->OnPrint = [](bool) { throw Exception(QStringLiteral("tiskárna chybí")); };
    // False asks for a real print, hence psPrinting below instead of psPreview. The state, lock
    // and cursor must be restored while the exception passes through.
    EXPECT_THROW(form->PrintReport(QVariant(), false), Exception);
    EXPECT_EQ(form->StateWhilePrinting, psPrinting);
    EXPECT_EQ(form->PrintState(), psReady);
    EXPECT_FALSE(form->IsUpdateLocked());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form->Refreshes, refreshes + 1) << "no refresh after a failed print";
}

TEST_F(FormBasesTest, AWindowWithoutAPrintoutSaysSoAndStaysReady)
{
    TNoPrintForm *form = TFormMDIChild::CreateForm<TNoPrintForm>(false);
    // The error comes out of PrintReport itself, and the state and lock must be back to normal
    // just as after any other failed print.
    EXPECT_THROW(form->PrintReport(QVariant(), false), EMNotBuiltYet);
    EXPECT_EQ(form->PrintState(), psReady);
    EXPECT_FALSE(form->IsUpdateLocked());
}

TEST_F(FormBasesTest, ValidatorsStopAtTheFirstEmptyField)
{
    TFormModalDialog dialog;
    auto *name = new QLineEdit(&dialog);
    auto *city = new QLineEdit(&dialog);
    // Gets no validator, so its being empty does not matter to ValidateControls.
    auto *kind = new QComboBox(&dialog);
    dialog.AddNotEmptyControlValidator(name, QStringLiteral("Zadejte název"), vwAllways);
    dialog.AddNotEmptyControlValidator(city, QStringLiteral("Zadejte město"), vwAllways);

    try {
        // Both fields are empty, and the one registered first is reported. With true a failure
        // raises; with false, as used further down, it only returns false.
        dialog.ValidateControls(true);
        FAIL() << "an empty field must raise";
    } catch (const EMEControlDataError &e) {
        EXPECT_EQ(e.Control(), name);
        EXPECT_EQ(e.Message(), QStringLiteral("Zadejte název"));
    }
    name->setText(QStringLiteral("Ocel a.s."));
    EXPECT_FALSE(dialog.ValidateControls(false));
    city->setText(QStringLiteral("Brno"));
    EXPECT_TRUE(dialog.ValidateControls(true));

    // A control without a validator gets a temporary one for the check.
    try {
        dialog.ValidateControl(kind, QStringLiteral("Vyberte druh"), vwAllways);
        FAIL() << "an empty combo must raise";
    } catch (const EMEControlDataError &e) {
        EXPECT_EQ(e.Control(), kind);
        EXPECT_EQ(e.Message(), QStringLiteral("Vyberte druh"));
    }
    // The combo is still empty, so this call would raise if its validator had stayed registered.
    EXPECT_TRUE(dialog.ValidateControls(true)) << "the temporary validator is gone";
    // The result tells whether there was a validator to remove, so the second call for the same
    // control gives false.
    EXPECT_TRUE(dialog.DeleteNotEmptyControlValidator(name));
    EXPECT_FALSE(dialog.DeleteNotEmptyControlValidator(name));
}

// The customer last chosen in a combo, per window class, combo and user.
TEST_F(FormBasesTest, RememberedCustomerPerUserAndForgottenWhenCleared)
{
    // The fixed object name lets combos on different forms share one remembered entry. Adding the
    // first item makes Qt select it, so the index is set back to -1; a later index of 1 can then
    // only come from loading.
    const auto makeCombo = [](QWidget *AParent) {
        auto *combo = new QComboBox(AParent);
        combo->setObjectName(QStringLiteral("cxlcbOdber"));
        combo->addItem(QStringLiteral("Škola 1"), QVariantList{QStringLiteral("S"), 1, 1, 5});
        combo->addItem(QStringLiteral("Technolog 2"), QVariantList{QStringLiteral("T"), 2, 1, 7});
        combo->setCurrentIndex(-1);
        return combo;
    };
    // Holds path separators on purpose: used raw in a key, the name could lead to a different
    // place in the storage.
    const QString user = QStringLiteral("NOVAK/../X");
    {
        // The form dies at the end of this block, so the next one can get the value only from what
        // was stored.
        TTestListForm form;
        QComboBox *combo = makeCombo(&form);
        combo->setCurrentIndex(1);
        form.SaveCustomerSelection(combo, user);
        EXPECT_FALSE(form.CustomerSelectionKey(combo, user).contains(QStringLiteral("NOVAK/")))
            << "a separator in the user name stays inside one key element";
    }
    {
        TTestListForm form;
        QComboBox *combo = makeCombo(&form);
        EXPECT_EQ(form.LoadCustomerSelection(combo, user), (QVariant(QVariantList{QStringLiteral("T"), 2, 1, 7})));
        EXPECT_EQ(combo->currentIndex(), 1);
        // Same form and same object name, so only the user differs. Nothing is stored for this
        // one, and the combo stays unselected.
        QComboBox *otherUser = makeCombo(&form);
        EXPECT_TRUE(form.LoadCustomerSelection(otherUser, QStringLiteral("SVOBODA")).isNull());
        EXPECT_EQ(otherUser->currentIndex(), -1);
        // Saving with no selection must remove the stored entry, not leave the old one; the third
        // form then loads null.
        combo->setCurrentIndex(-1);
        form.SaveCustomerSelection(combo, user);
    }
    TTestListForm form;
    QComboBox *combo = makeCombo(&form);
    EXPECT_TRUE(form.LoadCustomerSelection(combo, user).isNull());
    EXPECT_EQ(combo->currentIndex(), -1);
}

// The same with the program's lookup box over a customer list.
TEST_F(FormBasesTest, RememberedCustomerInALookupBox)
{
    // Declared before the forms so that it outlives the boxes that use it as their list. The
    // header labels are the field names the box looks up.
    QStandardItemModel customers(0, 5);
    customers.setHorizontalHeaderLabels({QStringLiteral("TYPODBER"), QStringLiteral("ZO"), QStringLiteral("DIVIZE"),
                                         QStringLiteral("EVCISLO"), QStringLiteral("C_EVCISLO")});
    for (const QVariantList &row : {QVariantList{QStringLiteral("S"), 1, 1, 5, QStringLiteral("Škola 1-1-5")},
                                    QVariantList{QStringLiteral("T"), 2, 1, 7, QStringLiteral("Technolog 2-1-7")}}) {
        QList<QStandardItem *> items;
        for (const QVariant &value : row) {
            auto *item = new QStandardItem;
            // Setting the variant keeps the numbers as integers, whereas building the item from
            // text would turn them into strings.
            item->setData(value, Qt::EditRole);
            items << item;
        }
        customers.appendRow(items);
    }
    const auto makeBox = [&](QWidget *AParent) {
        auto *box = new TMLookupComboBox(AParent);
        box->setObjectName(QStringLiteral("cxlcbSkoly"));
        // The order of these names fixes the order of the values in the key list: T, 2, 1, 7 is
        // type, ZO, DIVIZE and EVCISLO.
        box->SetKeyFieldNames(QStringLiteral("TYPODBER;ZO;DIVIZE;EVCISLO"));
        box->SetListFieldName(QStringLiteral("C_EVCISLO"));
        box->SetListSource(&customers);
        return box;
    };
    {
        TTestListForm form;
        TMLookupComboBox *box = makeBox(&form);
        ASSERT_TRUE(box->SetKeyValue(QVariantList{QStringLiteral("T"), 2, 1, 7}));
        form.SaveCustomerSelection(box, QStringLiteral("NOVAK"));
    }
    TTestListForm form;
    TMLookupComboBox *box = makeBox(&form);
    EXPECT_EQ(form.LoadCustomerSelection(box, QStringLiteral("NOVAK")),
              (QVariant(QVariantList{QStringLiteral("T"), 2, 1, 7})));
    // The key is made of the first four columns, while the text shown comes from the fifth, so
    // this proves that the row itself was found.
    EXPECT_EQ(box->currentText(), QStringLiteral("Technolog 2-1-7"));
}

TEST_F(FormBasesTest, DeleteGoesOnOnlyAfterYes)
{
    db::DataSet dataSet;
    Questions.Answer = MEMsgResult::idNo;
    // Refusal is signalled by EAbort, which stops the caller's delete without a return value to
    // check.
    EXPECT_THROW(TFormZuvuBase::ConfirmDelete(dataSet), EAbort);
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Opravdu chcete odstranit záznam?"));
    // The second button is the default, so pressing Enter without reading does not confirm the
    // deletion.
    EXPECT_TRUE(Questions.Asked[0].Flags & MEMsgFlags::mbDefButton2);
    Questions.Answer = MEMsgResult::idYes;
    EXPECT_NO_THROW(TFormZuvuBase::ConfirmDelete(dataSet));
}

TEST_F(FormBasesTest, ModalResultEndsTheDialogAndADoubleClickOnARowIsOK)
{
    TFormModalDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Výběr firmy"));
    auto *view = new QTableView(&dialog);
    QStandardItemModel model(2, 1);
    view->setModel(&model);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(view);
    dialog.ConnectGridDoubleClick(view);

    // ShowModal blocks until the dialog ends, so the action is queued beforehand and fires once
    // the dialog's event loop runs.
    QTimer::singleShot(0, &dialog, [&] { dialog.SetModalResult(mrCancel); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(Main->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Výběr firmy"));

    // The cell position is read here because the layout is settled only once the dialog is shown.
    // If the click fails to end the dialog, the fallback cancels it, so the test fails instead of
    // hanging.
    QTimer::singleShot(0, &dialog, [&] {
        const QRect cell = view->visualRect(model.index(1, 0));
        // visualRect gives viewport coordinates, so the click is sent to the viewport and not to
        // the view.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // Outside the rows a double-click does nothing.
        if (dialog.ModalResult() == mrNone)
            dialog.SetModalResult(mrCancel);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);

    QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

TEST_F(FormBasesTest, EnterOpensAnEmptyDropDownAndMovesOnFromAFilledOne)
{
    TFormModalDialog dialog;
    auto *combo = new QComboBox(&dialog);
    combo->addItems({QStringLiteral("P"), QStringLiteral("T")});
    // addItems has selected the first entry, so the combo is emptied again for the first half of
    // the test.
    combo->setCurrentIndex(-1);
    auto *next = new QLineEdit(&dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(combo);
    layout->addWidget(next);
    dialog.FormCreate();
    dialog.show();
    // Qt reports a focus widget only within the active window, so the focus checks below depend on
    // this.
    QApplication::setActiveWindow(&dialog);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_NE(QApplication::focusWidget(), next) << "the list opens instead of moving on";
    // Closed by hand, so that the later visibility check shows whether the second Return opened
    // the list again.
    combo->hidePopup();
    combo->setCurrentIndex(1);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), next);
}

} // namespace

#include "FormBasesTest.moc"
