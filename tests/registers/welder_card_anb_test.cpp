// "Stáhnout z ANB" on the welder card against the national body's
// stand-in on the Firebird server: a local welder the national body knows
// is reloaded under his national ID; one it does not know stays on the
// card with the message "Svářeč nebyl v ANB nalezen".
#include "core/UMain.h"
#include "registers/UWelder.h"
#include "registers/UWelderIDsOnline.h"
#include "tests/registers/anb_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

class WelderCardANBTest : public ANBTest
{
protected:
    void SetUp() override
    {
        ANBTest::SetUp();
        Main = std::make_unique<TMainForm>(QStringList{});
    }
    void TearDown() override
    {
        Main.reset();
        ANBTest::TearDown();
    }
    TFormWelder *Card() const
    {
        for (QMdiSubWindow *w : Main->MDIArea()->subWindowList())
            if (auto *card = qobject_cast<TFormWelder *>(w->widget()))
                return card;
        return nullptr;
    }
    std::unique_ptr<TMainForm> Main;
};

TEST_F(WelderCardANBTest, ALocalWelderIsReloadedUnderHisNationalID)
{
    ANB_REQUIRE_SERVER();
    const TMEDatumNarRec known = TMEDatumNarRec::FromRC(TMERCRec::Create(QStringLiteral("800512/1234"), QLatin1Char('1')));
    ServerExec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) values (1100, :D, :D1, 'NOVÁK', 'Jan')"),
               {{QStringLiteral("D"), known.DatumNar}, {QStringLiteral("D1"), QString::fromLatin1(known.DatumNar1)}});
    AddLocalWelder(-11, known.DatumNar.toString(Qt::ISODate), QString::fromLatin1(known.DatumNar1), QStringLiteral("NOVAK"));
    AddLocalWelder(-22, QStringLiteral("1975-03-03"), QStringLiteral("B1"), QStringLiteral("NEZNÁMÝ"));
    Exec(QStringLiteral("insert into RAZIDLA (IDSVARECE, RAZIDLO, DATUMVYDANI) values (-11, 'R-1', '2020-01-01')"));

    ShowWelder(-11);
    TFormWelder *card = Card();
    ASSERT_NE(card, nullptr);
    card->RefreshFromANB();
    EXPECT_EQ(card->WelderID(), 1100);
    EXPECT_EQ(card->cxdbteIDSvarece->text(), QStringLiteral("1100"));
    EXPECT_EQ(card->cxdbteJmeno->text(), QStringLiteral("NOVÁK Jan"));
    EXPECT_EQ(card->pFIBdsRazidla->RecordCount(), 1) << "his records came with him";

    // Unknown to the national body: the card keeps him.
    card->LoadWelder(-22);
    try {
        card->RefreshFromANB();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Svářeč nebyl v ANB nalezen"));
    }
    EXPECT_EQ(card->WelderID(), -22);
    EXPECT_EQ(card->cxdbteJmeno->text(), QStringLiteral("NEZNÁMÝ Test"));
}
