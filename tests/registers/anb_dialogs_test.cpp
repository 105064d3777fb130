// The dialogs of the national body's link, offscreen: the import options,
// the PIN entry and the ID list of the download.

#include "registers/UDownloadWeldersFromANB.h"
#include "registers/UInputPIN.h"
#include "registers/USelectOnlineExamsImport.h"
#include "tests/core/CoreTestApp.h"
#include "tests/support/ErrorOf.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sends ini-format QSettings of both scopes into a temporary directory. gtest builds a new fixture
// object for each test, so a choice saved by one test is not found by the next, and the files go
// when the fixture is destroyed.
class ANBDialogsTest : public ::testing::Test
{
protected:
    // setPath acts on the whole process and only on QSettings objects created later, so it has to
    // run before a test builds its first dialog. The application object comes first because no
    // widget can exist without it.
    void SetUp() override
    {
        EnsureWidgetApp();
        ASSERT_TRUE(Settings.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Settings.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Settings.filePath(QStringLiteral("machine")));
    }
    QTemporaryDir Settings;
};

TEST_F(ANBDialogsTest, FourExamBoxesAreRememberedTheTNZBoxIsNot)
{
    {
        // This dialog gets its own block and is gone before the second one is built, so the second
        // can know the choices only from what SaveChecks stored.
        TFormSelectOnlineExamsImport dialog;
        EXPECT_TRUE(dialog.cxcbOsobni->isChecked());
        EXPECT_FALSE(dialog.cxcbOsobni->isEnabled());
        for (QCheckBox *box : {dialog.cxcbD705Zakladni, dialog.cxcbD705Zaskoleni, dialog.cxcbDEN, dialog.cxcbD710, dialog.cxcbDTNZ})
            EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
        dialog.cxcbD705Zaskoleni->setChecked(false);
        dialog.cxcbD710->setChecked(false);
        // Switched off together with two remembered boxes, so that finding it checked again shows
        // it was not stored.
        dialog.cxcbDTNZ->setChecked(false);
        dialog.SaveChecks();
    }
    TFormSelectOnlineExamsImport again;
    EXPECT_TRUE(again.cxcbD705Zakladni->isChecked());
    EXPECT_FALSE(again.cxcbD705Zaskoleni->isChecked());
    EXPECT_TRUE(again.cxcbDEN->isChecked());
    EXPECT_FALSE(again.cxcbD710->isChecked());
    EXPECT_TRUE(again.cxcbDTNZ->isChecked()) << "TNŽ starts checked every time";
}

TEST_F(ANBDialogsTest, TheDateRule)
{
    TFormSelectOnlineExamsImport dialog;
    EXPECT_FALSE(dialog.cxcbDateFrom->isEnabled());
    EXPECT_TRUE(dialog.DateFrom().isNull());
    // 1680 hours are 70 days: at noon on 11 March 2024 the limit would be 1 January 2024.
    dialog.EnableDateFrom();
    EXPECT_TRUE(dialog.cxcbDateFrom->isChecked());
    EXPECT_TRUE(dialog.cxdeDateFrom->isEnabled());
    // Now - 1680 hours, the date only.
    EXPECT_EQ(dialog.DateFrom(), QVariant(QDateTime::currentDateTime().addSecs(-1680LL * 3600).date()));

    // Clicked off: the edit is disabled and there is no limit.
    QTest::mouseClick(dialog.cxcbDateFrom, Qt::LeftButton, {}, QPoint(4, dialog.cxcbDateFrom->height() / 2));
    EXPECT_FALSE(dialog.cxcbDateFrom->isChecked());
    EXPECT_FALSE(dialog.cxdeDateFrom->isEnabled());
    EXPECT_TRUE(dialog.DateFrom().isNull());

    // Checked with the date cleared by the user: no limit either.
    dialog.cxcbDateFrom->setChecked(true);
    // QDateEdit has no empty value, so its minimum date stands for a cleared one and DateFrom
    // turns it into null.
    dialog.cxdeDateFrom->setDate(dialog.cxdeDateFrom->minimumDate());
    EXPECT_TRUE(dialog.DateFrom().isNull());
    // Clicking it on again fills the empty date.
    dialog.cxcbDateFrom->setChecked(false);
    // A mouse click emits clicked, which setChecked does not. It is aimed near the left edge, at
    // the indicator, since the middle of a wide box may lie outside the part that reacts.
    QTest::mouseClick(dialog.cxcbDateFrom, Qt::LeftButton, {}, QPoint(4, dialog.cxcbDateFrom->height() / 2));
    EXPECT_FALSE(dialog.DateFrom().isNull());
}

TEST_F(ANBDialogsTest, ThePINIsHiddenDigitsAtMostTheLengthAndOnlyOK)
{
    TFormInputPIN dialog;
    dialog.SetPINLength(5);
    EXPECT_EQ(dialog.cxmePIN->echoMode(), QLineEdit::Password);
    dialog.show();
    dialog.cxmePIN->setFocus();
    // The letters are dropped before the length is applied: 1a2b3456789 leaves 123456789, cut to
    // five digits 12345. If letters used up places, only 123 would remain.
    QTest::keyClicks(dialog.cxmePIN, QStringLiteral("1a2b3456789"));
    EXPECT_EQ(dialog.PIN(), QStringLiteral("12345"));
    // Sent to the dialog itself, where a plain QDialog would answer Escape by rejecting.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.ModalResult(), mrNone) << "Escape does not leave the dialog";
    dialog.close();
    EXPECT_EQ(dialog.ModalResult(), mrNone) << "nor does closing the window";
    dialog.btnOK->click();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
}

TEST_F(ANBDialogsTest, TypedIDsAreCheckedAndLocalOnesMarked)
{
    struct TCase
    {
        QString Text;
        QString Error; // empty: accepted
        bool Local;
    };
    // A missing ID and an invalid one have different messages. The sign alone separates the
    // accepted pair: 11 is a national ID, -11 a local one.
    const TCase cases[] = {
        {QStringLiteral("12"), QStringLiteral("ID svářeče není platné"), false},
        {QString(), QStringLiteral("Hodnotu ID je nutno zadat"), false},
        {QStringLiteral("11"), QString(), false},
        {QStringLiteral("-11"), QString(), true},
    };
    TFormDownloadWeldersFromANB dialog;
    EXPECT_FALSE(dialog.ActionDownloadWelders->isEnabled()) << "nothing to fetch without rows";
    for (const TCase &c : cases) {
        const int row = dialog.InsertID();
        EXPECT_TRUE(dialog.IsLocalIDCell(row)) << "an empty ID is not known yet";
        const QString error = testsupport::ErrorOf([&] { dialog.SetID(row, c.Text); });
        EXPECT_EQ(error, c.Error) << c.Text.toStdString();
        if (c.Error.isEmpty()) {
            EXPECT_EQ(dialog.OldID(row).toLongLong(), c.Text.toLongLong());
            EXPECT_EQ(dialog.IsLocalIDCell(row), c.Local) << c.Text.toStdString();
        } else {
            EXPECT_TRUE(dialog.OldID(row).isNull()) << "a refused ID is not written";
        }
    }
    // Four rows exist by now, two of them still without an ID after the refusals, and these do not
    // keep the action disabled.
    EXPECT_TRUE(dialog.ActionDownloadWelders->isEnabled());
}

} // namespace
