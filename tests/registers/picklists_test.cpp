// The pick lists: positioning on the control's value, the WPS kinds and
// their most frequent layer method, the caller's dataset, Enter as OK, and
// a company added in the list reaching the control and the presets.
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UPresets.h"
#include "support/ErrorOf.h"
#include "tests/registers/registers_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using testsupport::ErrorOf;

// Exercises the selection grid with each source of rows it accepts: a preset list, a caller's
// dataset, or SQL it opens itself. The order of calls is the same throughout: the source is set
// first, then the view, then OpenPresets when SQL is used, and only then is a row located and its
// value read. The last test carries such a value on into a lookup combo and checks the shared
// presets as well. The class adds nothing to its base and only names the suite.
class PickListsTest : public RegistersDBTest
{
};

TEST_F(PickListsTest, StateNotInTheListOpensOnTheFirst)
{
    TFormSelectGrid dialog;
    dialog.SetPresetsList(Presets->List(QStringLiteral("dxmdStaty")));
    dialog.SetPresetsView(TFormSelectGrid::tvStaty);
    ASSERT_GT(dialog.RowCount(), 2);
    EXPECT_TRUE(dialog.LocatePresets(QStringLiteral("STAT"), QStringLiteral("SK")));
    EXPECT_EQ(dialog.CurrentValue(QStringLiteral("STAT")).toString(), QStringLiteral("SK"));
    // The cursor stands on SK at this point, so ending on row 0 shows that a failed search moves
    // it to the first row instead of leaving it where it was.
    EXPECT_FALSE(dialog.LocatePresets(QStringLiteral("STAT"), QStringLiteral("QQ")));
    // The first row of the list sorted by name.
    EXPECT_EQ(dialog.cxGridPresets->currentIndex().row(), 0);
    // The dialog is not shown here, so isVisible would be false for any child. isVisibleTo tells
    // whether the toolbar would appear together with the dialog.
    EXPECT_FALSE(dialog.dxBarPodniky->isVisibleTo(&dialog));

    // Enter on a row closes with OK.
    QTest::keyClick(dialog.cxGridPresets, Qt::Key_Return);
    // keyClick delivers the event before it returns, so the result can be read at once.
    EXPECT_EQ(dialog.ModalResult(), mrOk);
}

TEST_F(PickListsTest, UnknownDocumentKindRaisesBeforeAnyWindow)
{
    QComboBox combo;
    // Counted after the combo is made, as a widget without a parent is itself a top-level one. An
    // equal count afterwards means the kind was refused before a dialog was built.
    const int windows = static_cast<int>(QApplication::topLevelWidgets().size());
    EXPECT_EQ(ErrorOf([&] { SelectWPS(2, &combo, QString(), nullptr); }), QStringLiteral("Neznámý typ WPS"));
    EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windows);
}

TEST_F(PickListsTest, MostFrequentLayerMethodAndTheCallersColumns)
{
    Exec(QStringLiteral("insert into WPS (WPS, POLOHA) values ('W1', 'PA')"));
    Exec(QStringLiteral("insert into WPS (WPS) values ('W2')"));
    int layer = 0;
    // Layers 1 to 3 get 141, 111 and 111. The first layer and the most frequent method differ on
    // purpose: METODA1 has to be 111, with two layers against one. W2 has no layer and must still
    // be listed.
    for (int method : {141, 111, 111})
        Exec(QStringLiteral("insert into WPSVRSTVY (WPS, VRSTVA, METODA) values ('W1', %1, %2)").arg(++layer).arg(method));
    {
        TFormSelectGrid dialog;
        // With no dataset given, the rows come from the SQL passed to OpenPresets.
        dialog.SetPresetsDataSet(nullptr);
        dialog.SetPresetsView(TFormSelectGrid::tvWPS);
        dialog.OpenPresets(WPSPresetsSQL(QStringLiteral("WPS")), QString());
        EXPECT_EQ(dialog.RowCount(), 2);
        ASSERT_TRUE(dialog.LocatePresets(QStringLiteral("WPS"), QStringLiteral("W1")));
        EXPECT_EQ(dialog.CurrentValue(QStringLiteral("METODA1")).toInt(), 111);
        EXPECT_TRUE(dialog.IsColumnShown(QStringLiteral("POLOHA")));
        // A condition of the program narrows the documents.
        dialog.OpenPresets(WPSPresetsSQL(QStringLiteral("WPS")), QStringLiteral("WPS.POLOHA is null"));
        // W1 has POLOHA 'PA' and W2 has null, so only W2 is left.
        EXPECT_EQ(dialog.RowCount(), 1);
    }
    db::DataSet caller(&DM->Database());
    caller.SetSelectSQL(QStringLiteral("select WPS, TVAR from WPS"));
    caller.Open();
    TFormSelectGrid dialog;
    // Here the rows come from the caller's open dataset and OpenPresets is not called. Its select
    // lacks POLOHA, so that column of the view has to disappear while TVAR stays.
    dialog.SetPresetsDataSet(&caller);
    dialog.SetPresetsView(TFormSelectGrid::tvWPS);
    EXPECT_EQ(dialog.RowCount(), 2);
    EXPECT_FALSE(dialog.IsColumnShown(QStringLiteral("POLOHA")));
    EXPECT_TRUE(dialog.IsColumnShown(QStringLiteral("TVAR")));
    EXPECT_TRUE(dialog.LocatePresets(QStringLiteral("WPS"), QStringLiteral("W2")));
}

TEST_F(PickListsTest, CompanyAddedInTheListReachesTheControlAndThePresets)
{
    Exec(QStringLiteral("insert into PODNIKY (ID, NAZEV, MESTO) values (gen_id(GEN_PODNIKY_ID, 1), 'Kovo', 'Brno')"));
    // The insert above went straight to the database, so the list is opened after it to contain
    // Kovo.
    Presets->OpenDataset(Presets->List(QStringLiteral("dxmdPodniky")), true);
    QWidget *row = TMEditRepository::Create(TMEditRepository::cxerPodnik, nullptr);
    // Created without a parent, the row has no Qt owner and is freed here.
    std::unique_ptr<QWidget> owner(row);
    auto *combo = qobject_cast<TMLookupComboBox *>(TMEditRepository::LookupCombo(row));
    ASSERT_TRUE(combo);

    TFormSelectGrid dialog;
    dialog.SetPresetsDataSet(nullptr);
    dialog.SetPresetsView(TFormSelectGrid::tvPodniky);
    dialog.OpenPresets(QStringLiteral("select * from PODNIKY"), QString());
    dialog.LocatePresets(QStringLiteral("NAZEV"), PickerValue(combo));
    dialog.UpdateActions();
    EXPECT_TRUE(dialog.dxBarPodniky->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.ActionNewPodnik->isEnabled());
    // Stands in for the company dialog: it fills the row, posts it and commits while keeping the
    // transaction open. True reports that the company was saved.
    dialog.OnEditPodnik = [](db::DataSet &ADataSet) {
        ADataSet.SetValue(QStringLiteral("NAZEV"), QStringLiteral("Nová firma s.r.o."));
        ADataSet.SetValue(QStringLiteral("MESTO"), QStringLiteral("Tábor"));
        ADataSet.Post();
        ADataSet.UpdateTransaction()->CommitRetaining();
        return true;
    };
    dialog.ActionNewPodnikExecute();
    EXPECT_EQ(dialog.CurrentValue(QStringLiteral("NAZEV")).toString(), QStringLiteral("Nová firma s.r.o."));
    SetPickedValue(combo, dialog.CurrentValue(QStringLiteral("NAZEV")));
    EXPECT_EQ(combo->KeyValue().toString(), QStringLiteral("Nová firma s.r.o."));
    TMPresetList *list = Presets->List(QStringLiteral("dxmdPodniky"));
    // The new company's place in the list is not assumed, so every row is looked at and one match
    // is enough.
    bool inPresets = false;
    for (int r = 0; r < list->RowCount(); ++r)
        inPresets = inPresets || list->Value(r, QStringLiteral("NAZEV")).toString() == QStringLiteral("Nová firma s.r.o.");
    EXPECT_TRUE(inPresets);
}
