// The data module linked to the main window: the status bar after login
// and logout, and the errors the window shows written to the event log.
#include "tests/core/dm1_fixture.h"

#include "core/UDM1MainFormLink.h"
#include "core/UMain.h"
#include "tests/core/CoreTestApp.h"

class DM1MainFormTest : public DM1Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        DM1Test::SetUp();
        Form = std::make_unique<TMainForm>(QStringList{QStringLiteral("connect=false")});
        DM = CreateDM1(*Form, Registry.get());
        DM->SetDatabaseName(Db->FilePath());
    }
    void TearDown() override
    {
        DM.reset();
        Form.reset();
        DM1Test::TearDown();
    }
    std::unique_ptr<TMainForm> Form;
};

TEST_F(DM1MainFormTest, StatusBarShowsTheUserAndTheDatabaseVersion)
{
    Login();
    EXPECT_TRUE(Form->DataModule()->IsConnected());
    EXPECT_EQ(Form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Přihlášen uživatel \"Jan Novák\""));
    EXPECT_EQ(Form->SBText(TMainForm::SBPanelDBVersion), QStringLiteral("4.4.0u"));
    EXPECT_FALSE(Form->IsUpdateLocked());

    DM->DBDisconnect(true);
    EXPECT_EQ(Form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Databáze není aktivní"));
    EXPECT_TRUE(Form->SBText(TMainForm::SBPanelDBVersion).isEmpty());
}

TEST_F(DM1MainFormTest, FailedLoginReleasesTheBusyLock)
{
    EXPECT_THROW(Login(QStringLiteral("NOVAK"), QStringLiteral("spatne")), Exception);
    EXPECT_FALSE(Form->IsUpdateLocked());
    EXPECT_EQ(Form->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Databáze není aktivní"));
}

TEST_F(DM1MainFormTest, ErrorsTheWindowShowsAreLogged)
{
    Login();
    Form->HandleException(Exception(QStringLiteral("Něco se nepovedlo")));
    Form->HandleException(EAbort(QStringLiteral("tiše")));
    EXPECT_EQ(Value(QStringLiteral("select list(POPIS, '|') from UDALOSTI where KOD = 0")).toString(),
              QStringLiteral("Exception\r\nNěco se nepovedlo"));
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("Něco se nepovedlo"));
    EXPECT_EQ(Questions.Asked[0].Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconError);
}
