// The central dataset rules: audit columns, CURRENT_USER defaults, delete
// confirmation, key-violation messages.
#include "tests/core/dm1_fixture.h"

#include "tests/core/CoreTestApp.h"

#include "platform/db/DataSet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>
#include <limits>

// Works on two school rows, the first with empty audit columns and the second with filled ones.
// The dataset is opened on the module's database, so the central handlers of the module act on it,
// while Exec and Value use the fixture's separate attachment and see only what was committed.
class DM1DataSetTest : public DM1Test
{
protected:
    void SetUp() override
    {
        DM1Test::SetUp();
        Login();
        // The NULLs are written out on purpose: a column left out of the insert would take its
        // default, and the row would not start with empty audit columns.
        Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, ZAPSAL, ZAPSALDNE) values (1, 0, 1, NULL, NULL)"));
        Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, ZAPSAL, ZAPSALDNE) values "
                            "(1, 0, 2, 'AUTO_IMPORT', '2020-01-02 03:04:05')"));
        Schools = std::make_unique<db::DataSet>(&DM->Database());
        // The order fixes the positions the tests use: record 0 is EVCISLO 1, record 1 is EVCISLO
        // 2.
        Schools->SetSelectSQL(QStringLiteral("select ZO, DIVIZE, EVCISLO, ADRESA, ZAPSAL, ZAPSALDNE from SKOLY order by EVCISLO"));
        Schools->Open();
    }

    // Changes the address of the school row ARow and posts it.
    void EditAddress(int ARow)
    {
        Schools->SetRecNo(ARow);
        Schools->Edit();
        Schools->SetValue(QStringLiteral("ADRESA"), QStringLiteral("Brno"));
        Schools->Post();
    }

    void TearDown() override
    {
        // The dataset points to the database inside the module, so it has to go before the base
        // class destroys the module.
        Schools.reset();
        DM1Test::TearDown();
    }

    std::unique_ptr<db::DataSet> Schools;
};

TEST_F(DM1DataSetTest, PostStampsEmptyAuditColumnsAndKeepsFilledOnes)
{
    // Taken from the server's clock and moved back one second, so that a rounded fraction of a
    // second cannot make the stamp look older than this moment.
    const QDateTime before = DM->GetDBServerDateTime().addSecs(-1);
    EditAddress(0);
    EXPECT_EQ(Schools->Value(QStringLiteral("ZAPSAL")).toString(), QStringLiteral("NOVAK"));
    EXPECT_GE(Schools->Value(QStringLiteral("ZAPSALDNE")).toDateTime(), before);
    // Read through the other attachment, which shows that the stamp reached the table and not just
    // the dataset's buffer.
    EXPECT_EQ(Value(QStringLiteral("select ZAPSAL from SKOLY where EVCISLO = 1")).toString(), QStringLiteral("NOVAK"));

    EditAddress(1);
    // The row was edited by the logged-in user, yet the stamp from the import stays: only empty
    // audit columns are filled.
    EXPECT_EQ(Value(QStringLiteral("select ZAPSAL from SKOLY where EVCISLO = 2")).toString(), QStringLiteral("AUTO_IMPORT"));
    EXPECT_EQ(Value(QStringLiteral("select ZAPSALDNE from SKOLY where EVCISLO = 2")).toDateTime(),
              QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
}

TEST_F(DM1DataSetTest, DataSetWithItsOwnBeforePostIsLeftAlone)
{
    bool ownHandlerRan = false;
    // A handler of the dataset's own takes the place of the central one entirely, so nobody stamps
    // the row and both columns stay NULL.
    Schools->BeforePost = [&](db::DataSet &) { ownHandlerRan = true; };
    EditAddress(0);
    EXPECT_TRUE(ownHandlerRan);
    EXPECT_TRUE(Value(QStringLiteral("select ZAPSAL from SKOLY where EVCISLO = 1")).isNull());
    EXPECT_TRUE(Value(QStringLiteral("select ZAPSALDNE from SKOLY where EVCISLO = 1")).isNull());
}

TEST_F(DM1DataSetTest, CurrentUserDefaultIsTheLoginName)
{
    // The default is resolved on Insert, before any Post. Cancel then drops the row unwritten.
    Schools->Insert();
    EXPECT_EQ(Schools->Value(QStringLiteral("ZAPSAL")).toString(), QStringLiteral("NOVAK"));
    Schools->Cancel();
}

TEST_F(DM1DataSetTest, DeleteAsksFirst)
{
    Schools->SetRecNo(0);
    // No answer is queued, so the question stub says No to this Yes/No box. The refusal comes out
    // as EAbort and the row stays.
    EXPECT_THROW(Schools->Delete(), EAbort);
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Opravdu chcete odstranit záznam?"));
    // Masked to the default-button bits, because the flags also carry the buttons and possibly an
    // icon.
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbDefButtonMask, MEMsgFlags::mbDefButton2);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from SKOLY")).toInt(), 2);

    Questions.Answers = {MEMsgResult::idYes};
    Schools->Delete();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from SKOLY")).toInt(), 1);

    // A dataset that confirms deletes itself is not asked again.
    Schools->BeforeDelete = [](db::DataSet &) {};
    Schools->Delete();
    EXPECT_EQ(Questions.Asked.size(), 2u);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from SKOLY")).toInt(), 0);
}

TEST_F(DM1DataSetTest, KeyViolationGetsACzechMessage)
{
    Schools->Append();
    Schools->SetValue(QStringLiteral("ZO"), 1);
    Schools->SetValue(QStringLiteral("DIVIZE"), 0);
    // The key 1, 0, 2 repeats the second row from SetUp, so the server rejects the Post.
    Schools->SetValue(QStringLiteral("EVCISLO"), 2);
    try {
        Schools->Post();
        FAIL();
    } catch (const db::EFbError &e) {
        const QString prefix =
            QStringLiteral("Zadaná hodnota klíče již existuje, chyba primárního nebo unikátního klíče \"PK_SKOLY\":\r\n\r\n");
        // The Czech text with the name of the constraint comes first, then a blank line and the
        // server's own message, which must not be lost.
        EXPECT_TRUE(e.Message().startsWith(prefix)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint"))) << e.what();
    }
}

// Checks when a required field counts as filled: text needs more than blanks, a combo box a chosen
// item, a group box a checked radio button among its children. A null control is not filled.
TEST(DM1RequiredEditorTest, FilledControls)
{
    EnsureWidgetApp();
    QLineEdit blank(QStringLiteral("   ")), filled(QStringLiteral("x"));
    QComboBox combo;
    QSpinBox spin;
    QGroupBox group;
    auto *a = new QRadioButton(&group);
    new QRadioButton(&group);
    EXPECT_FALSE(IsControlFilled(&blank));
    EXPECT_TRUE(IsControlFilled(&filled));
    EXPECT_FALSE(IsControlFilled(&combo));
    // Qt makes the first item added to an empty combo box the current one, so no explicit
    // selection is needed.
    combo.addItem(QStringLiteral("S"));
    EXPECT_TRUE(IsControlFilled(&combo));
    spin.setValue(5);
    EXPECT_TRUE(IsControlFilled(&spin));
    EXPECT_FALSE(IsControlFilled(&group));
    a->setChecked(true);
    EXPECT_TRUE(IsControlFilled(&group));
    EXPECT_FALSE(IsControlFilled(nullptr));
    EXPECT_TRUE(IsEmptyValue(QVariant()));
    EXPECT_TRUE(IsEmptyValue(QStringLiteral("  ")));
    // Zero is a value; just null and blank text are empty.
    EXPECT_FALSE(IsEmptyValue(0));
}

TEST(DM1Routines, VarToInt64DefTakesWholeNumbersAndDefaultsTheRest)
{
    // Text is trimmed before it is read, so " 42 " gives 42, and the smallest 64-bit number must
    // survive its minus sign. A fraction is rounded, 2.6 to 3. A number outside the range, such as
    // 1e300, and NaN give the default instead of an undefined conversion.
    const struct
    {
        QVariant Value;
        qint64 Expected;
    } cases[] = {
        {QVariant(), -1},
        {QStringLiteral(" "), -1},
        {QStringLiteral("abc"), -1},
        {QStringLiteral(" 42 "), 42},
        {QStringLiteral("-9223372036854775808"), std::numeric_limits<qint64>::min()},
        {QVariant(qint64(7000000000)), 7000000000},
        {QVariant(2.6), 3},
        {QVariant(1e300), -1},
        {QVariant(std::nan("")), -1},
        {QVariant(true), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VarToInt64Def(c.Value, -1), c.Expected) << c.Value.toString().toStdString();
}

TEST_F(DM1DataSetTest, LostConnectionLogsOut)
{
    // The error is made by hand with the status code of a failed network read; the real attachment
    // is still alive. It shows that the handler logs out on the error alone.
    db::EFbError lost(QStringLiteral("Error reading data from the connection."), {isc_net_read_err});
    DM->DataSetsContainer().DatabaseError(*Schools, lost);
    EXPECT_FALSE(DM->IsConnected());
    EXPECT_TRUE(DM->GetUserName().isEmpty());
    // A key violation gets a new text, but this error must keep the one it came with.
    EXPECT_EQ(lost.Message(), QStringLiteral("Error reading data from the connection."));
}

TEST_F(DM1DataSetTest, FormDataSetsGetTheDatabase)
{
    QObject form;
    QObject panel(&form);
    // Sits two levels below the form, so the search has to go through nested parents. It has no
    // database and gets the module's.
    auto *inner = new db::DataSet(nullptr, &panel);
    db::Attachment other;
    auto *own = new db::DataSet(&other, &form);
    DM->AssignDatabaseToForm(&form);
    EXPECT_EQ(inner->Database(), &DM->Database());
    // A dataset that already has a database keeps it.
    EXPECT_EQ(own->Database(), &other);
}

TEST_F(DM1DataSetTest, AttachmentShutDownByTheServerLogsOut)
{
    // RDB$DATABASE has exactly one row, so the query returns the number of the module's own
    // attachment.
    const QVariant mine = DM->QueryValue(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"));
    // In Firebird, deleting a row of MON$ATTACHMENTS closes that attachment. The statement runs on
    // the fixture's attachment, which stays open.
    Exec(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :I"), {{QStringLiteral("I"), mine}});
    try {
        // The module notices the loss only with its next query, and this call makes one. It has to
        // report the error and log out.
        DM->GetConnectedUserCount();
        FAIL() << "a lost connection must be reported";
    } catch (const db::EFbError &e) {
        EXPECT_TRUE(e.IsConnectionLost()) << e.what();
    }
    EXPECT_FALSE(DM->IsConnected());
    // Once logged out, the same call returns 0 instead of throwing.
    EXPECT_EQ(DM->GetConnectedUserCount(), 0);
    EXPECT_TRUE(Questions.Asked.empty()) << "no failed logout is shown";
}
