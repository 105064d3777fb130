// The post-code window: the letters of the towns in Czech order, the rows
// and count of a letter, a letter without a town.
#include "core/UMain.h"
#include "registers/UPSC.h"
#include "registers/UPodniky.h"
#include "tests/registers/registers_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

#include <gtest/gtest.h>

// Fills the town and post-code tables with a small set chosen for Czech letters, then checks the
// window's letter filter and the functions that open windows in the main form. The filter test
// drives a form directly and compares its letters, row count and status text after each choice.
// The opener test needs a main form first, since the windows are placed in its MDI area.
class PSCWindowTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        const struct {
            const char *Obec, *Psc, *Okres;
        } towns[] = {{"Brno", "60200", "Brno-město"},  {"Bruntál", "79201", "Bruntál"}, {"Cheb", "35002", "Cheb"},
                     {"Čáslav", "28601", "Kutná Hora"}, {"Hlinsko", "53901", "Chrudim"},  {"Zlín", "76001", "Zlín"},
                     {"Železná Ruda", "34004", "Klatovy"}};
        for (const auto &t : towns) {
            const QVariantMap params{{QStringLiteral("O"), QString::fromUtf8(t.Obec)},
                                     {QStringLiteral("P"), QString::fromUtf8(t.Psc)},
                                     {QStringLiteral("K"), QString::fromUtf8(t.Okres)}};
            // Each town goes into both tables, because the window takes its letters from OBCE and
            // its rows from PSC.
            Exec(QStringLiteral("insert into OBCE (OBEC, OKRES) values (:O, :K)"),
                 {{QStringLiteral("O"), params[QStringLiteral("O")]}, {QStringLiteral("K"), params[QStringLiteral("K")]}});
            // The town's name is bound twice, as the town and as its post office.
            Exec(QStringLiteral("insert into PSC (ID, PSC, OBEC, POSTA, OKRES) values (gen_id(GEN_PSC_ID, 1), :P, :O, :O, :K)"),
                 params);
        }
        // A letter no town of the view starts with.
        Exec(QStringLiteral("insert into OBCE (OBEC) values ('Xaverov')"));
    }
};

TEST_F(PSCWindowTest, LettersInCzechOrderAndTheRowsOfALetter)
{
    TFormPSC form;
    form.FormCreate();
    form.InitForm();
    // Č and Ž follow C and Z directly; plain code-point order would put both after Z. Cheb is
    // listed under C, although Czech treats Ch as a letter of its own. X appears thanks to
    // Xaverov, which has no post code.
    EXPECT_EQ(form.Letters(), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("Č"),
                                           QStringLiteral("H"), QStringLiteral("X"), QStringLiteral("Z"),
                                           QStringLiteral("Ž")}));
    // Seven and not eight, as Xaverov has no row in PSC.
    EXPECT_EQ(form.RowCount(), 7);
    EXPECT_EQ(form.StatusText(), QStringLiteral("PSČ - všechny záznamy, 7 záznamů"));

    form.SelectFirstChar(QStringLiteral("B"));
    EXPECT_EQ(form.RowCount(), 2);
    EXPECT_EQ(form.StatusText(), QStringLiteral("PSČ - obce začínající na \"B\", 2 záznamů"));
    // Only Čáslav may match. A comparison that ignored accents would find Cheb as well and give 2.
    form.SelectFirstChar(QStringLiteral("Č"));
    EXPECT_EQ(form.RowCount(), 1);

    form.SelectFirstChar(QStringLiteral("X"));
    EXPECT_EQ(form.RowCount(), 0);
    EXPECT_EQ(form.StatusText(), QStringLiteral("PSČ - obce začínající na \"X\", 0 záznamů"));

    // An empty string lifts the filter and brings all the rows back.
    form.SelectFirstChar(QString());
    EXPECT_EQ(form.RowCount(), 7);
    EXPECT_EQ(form.FirstChar(), QString());
}

TEST_F(PSCWindowTest, OpenersKeepOneWindowAndTheAddressBookFocusesItsFirstCompany)
{
    // The company must exist before the window opens, otherwise there would be no first row to
    // focus.
    Exec(QStringLiteral("insert into PODNIKY (ID, NAZEV) values (gen_id(GEN_PODNIKY_ID, 1), 'Kovo')"));
    TMainForm main(QStringList{});
    // Each opener runs twice, so two windows instead of four prove that the second call reuses the
    // first window.
    ShowPSC();
    ShowPSC();
    ShowPodniky();
    ShowPodniky();
    ASSERT_EQ(main.MDIArea()->subWindowList().size(), 2);
    // Found by its type, so the test doesn't depend on the order of the windows in the area.
    TFormPodniky *podniky = nullptr;
    for (QMdiSubWindow *window : main.MDIArea()->subWindowList())
        if (auto *form = qobject_cast<TFormPodniky *>(window->widget()))
            podniky = form;
    ASSERT_TRUE(podniky);
    EXPECT_TRUE(podniky->tvPodnik->currentIndex().isValid());
    EXPECT_EQ(podniky->SelectedCount(), 1);
    // The address book was opened last, so the main form's panel shows its text and not that of
    // the post-code window.
    EXPECT_EQ(main.SBText(TMainForm::SBPanelMainInfo), QStringLiteral("Adresář firem, 1 záznamů, vybráno 1 záznamů"));
    // The list returned is a copy, so closing windows inside the loop doesn't disturb the
    // iteration.
    for (QMdiSubWindow *window : main.MDIArea()->subWindowList())
        window->close();
}
