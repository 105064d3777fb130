// The WPS and BPS list windows over a real database: the list query and
// its columns, the kind's captions, temporary numbers of copies, a copy
// cancelled or saved, and the delete question with the usage count.

#include "core/base/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "protocols/UWPS.h"
#include "registers/registers_fixture.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>

namespace {

// Opens the list windows over two documents, W-A with two layers and W-B with none, and compares
// what the window shows with what the tables hold. The wizard that a copy opens is replaced
// through OnEditDocument by a function that saves or cancels at once, so the whole path of a copy
// runs without a modal window. Rows that a test adds go in before Open, or are followed by
// RefreshDocuments, since the window reads its list when it opens.
class WPSListTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        Exec(QStringLiteral("insert into WPS (WPS, WPS_TYP, STUPENMECHANIZACE, TLOUSTKA, TLOUSTKA2, ZAKLMAT1) "
                            "values ('W-A', 'q', 'R', 10, 12, '1.1')"));
        // The marker stands three times in the statement and one arg call fills them all: layer 2
        // gets number 2 and beads 2 to 2.
        for (int layer = 1; layer <= 2; ++layer)
            Exec(QStringLiteral("insert into WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, HOUSENKADO, METODA, PRIDMAT) "
                                "values ('W-A', %1, %1, %1, 135, 'G3Si1')")
                     .arg(layer));
        Exec(QStringLiteral("insert into WPS (WPS, WPS_TYP) values ('W-B', 'p')"));
    }

    // Both windows come back as a TFormWPS pointer, so the tests handle either kind alike.
    // FormCreate runs before InitForm, and the window is returned ready to be queried.
    std::unique_ptr<TFormWPS> Open(TWPSType AType)
    {
        auto form = AType == wtBPS ? std::make_unique<TFormBPS>() : std::make_unique<TFormWPS>();
        form->FormCreate();
        form->InitForm();
        return form;
    }

    // A stand-in for the wizard that keeps its contract: OK posts and
    // commits, anything else cancels and rolls back.
    static std::function<bool(db::DataSet &)> Wizard(const QString &ANumber)
    {
        // The number is captured by value, so the function can be kept in OnEditDocument after
        // this call has returned. An empty number plays the user who cancels.
        return [ANumber](db::DataSet &AHeader) {
            // The transaction is taken from the data set that is passed in, so the commit or
            // rollback covers the work done through that set.
            db::Transaction *update = AHeader.UpdateTransaction();
            if (ANumber.isEmpty()) {
                AHeader.Cancel();
                // Cancel drops just the unposted edit; the rollback undoes what was posted in this
                // transaction since its last commit. The retaining form leaves the transaction
                // open for further use.
                update->RollbackRetaining();
                return false;
            }
            AHeader.SetValue(QStringLiteral("WPS"), ANumber);
            AHeader.Post();
            update->CommitRetaining();
            return true;
        };
    }

    int Count(const QString &ASQL) { return Value(ASQL).toInt(); }
};

} // namespace

// W-A and W-B differ in type, thickness and layers, so the computed columns have to give a
// different answer for each: type q is shown as WPS and p as pWPS, and the layer counts are 2 and
// 0.
TEST_F(WPSListTest, ListShowsTheKindsColumnsAndComputedValues)
{
    auto form = Open(wtWPS);
    db::DataSet &q = form->Query();
    ASSERT_EQ(q.RecordCount(), 2);
    ASSERT_TRUE(q.Locate(QStringLiteral("WPS"), {QStringLiteral("W-A")}));
    EXPECT_EQ(q.Value(QStringLiteral("C_WPS_TYP")).toString(), QStringLiteral("WPS"));
    EXPECT_EQ(q.Value(QStringLiteral("P_POCETVRSTEV")).toInt(), 2);
    // The two thicknesses 10 and 12 are joined into one text. Blanks are removed first, so padding
    // between the numbers does not matter.
    EXPECT_EQ(q.Value(QStringLiteral("C_TLOUSTKA")).toString().remove(QLatin1Char(' ')), QStringLiteral("10.00/12.00"));
    EXPECT_EQ(q.Value(QStringLiteral("C_TVARSPOJE")).toInt(), 0);
    ASSERT_TRUE(q.Locate(QStringLiteral("WPS"), {QStringLiteral("W-B")}));
    EXPECT_EQ(q.Value(QStringLiteral("C_WPS_TYP")).toString(), QStringLiteral("pWPS"));
    EXPECT_EQ(q.Value(QStringLiteral("P_POCETVRSTEV")).toInt(), 0);
    // The whole list is compared, so a column added, moved or renamed fails here.
    EXPECT_EQ(form->ColumnCaptions(),
              (QStringList{"Typ", "WPS", "Metoda", "Tvar", "Druh", "Zákl. mat.", "Příd. mat.", "Tloušťka", "Průměr",
                           "Poloha", "Vrstev", "Obrázky", "Tvar spoje", "Postup"}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Seznam WPS, celkem 2 záznamů"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Seznam WPS"));
    EXPECT_TRUE(form->EditAction()->isEnabled());
}

// The BPS window uses the same class interface and the same computed column name C_WPS_TYP, but
// its captions, tool tips and status text have to speak of BPS.
TEST_F(WPSListTest, BPSWindowSpeaksOfBPSAndHasNoPosition)
{
    Exec(QStringLiteral("insert into BPS (BPS, BPS_TYP) values ('B-1', 'q')"));
    auto form = Open(wtBPS);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Seznam BPS"));
    EXPECT_EQ(form->InsertAction()->text(), QStringLiteral("Nová BPS"));
    EXPECT_EQ(form->CloneAction()->text(), QStringLiteral("Klonovat BPS"));
    EXPECT_EQ(form->CloneAction()->toolTip(), QStringLiteral("Uloží kopii BPS a otevře pro úpravy"));
    EXPECT_EQ(form->RefreshAction()->toolTip(), QStringLiteral("Znovu načíst a zobrazit seznam BPS"));
    const QStringList captions = form->ColumnCaptions();
    EXPECT_FALSE(captions.contains(QStringLiteral("Poloha")));
    // The second column carries the document number and is named after the kind. The value call
    // gives an empty text for a short list, so a missing column fails the comparison instead of
    // reading out of range.
    EXPECT_EQ(captions.value(1), QStringLiteral("BPS"));
    EXPECT_EQ(form->Query().Value(QStringLiteral("C_WPS_TYP")).toString(), QStringLiteral("BPS"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Seznam BPS, celkem 1 záznamů"));
}

// The next temporary number is one above the highest numeric one in use: after $#7 it is $#8, and
// $#x is passed over because its tail is no number. With no such row at all the answer is $#2.
TEST_F(WPSListTest, TemporaryNumbersFollowTheHighestLeftOver)
{
    auto form = Open(wtWPS);
    EXPECT_EQ(form->TemporaryNumber(), QStringLiteral("$#2"));
    Exec(QStringLiteral("insert into WPS (WPS, WPS_TYP) values ('$#7', 'p')"));
    Exec(QStringLiteral("insert into WPS (WPS, WPS_TYP) values ('$#x', 'p')"));
    // The two rows were inserted past the window, so its list is reloaded before the number is
    // asked for again.
    form->RefreshDocuments();
    EXPECT_EQ(form->TemporaryNumber(), QStringLiteral("$#8"));
}

TEST_F(WPSListTest, CancelledCopyLeavesNothingAndReturnsToTheSource)
{
    auto form = Open(wtWPS);
    ASSERT_TRUE(form->Query().Locate(QStringLiteral("WPS"), {QStringLiteral("W-A")}));
    // The starting text is not empty, so the check below also fails when the wizard is never
    // called.
    QString numberInWizard = QStringLiteral("(not called)");
    form->OnEditDocument = [&numberInWizard](db::DataSet &AHeader) {
        numberInWizard = AHeader.Value(QStringLiteral("WPS")).toString();
        // Builds the cancelling wizard and calls it at once on the copy.
        return Wizard(QString())(AHeader);
    };
    form->CloneDocument();
    EXPECT_TRUE(numberInWizard.isEmpty()) << "the copy's number is cleared for the user to type";
    EXPECT_EQ(Count(QStringLiteral("select count(*) from WPS where WPS starting with '$#'")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from WPSVRSTVY where WPS starting with '$#'")), 0);
    // The two rows left are W-A and W-B, so the cancelled copy has also left no row under another
    // number.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from WPS")), 2);
    EXPECT_EQ(form->Query().Value(QStringLiteral("WPS")).toString(), QStringLiteral("W-A"));
}

TEST_F(WPSListTest, SavedCopyTakesTheNewNumberWithItsLayers)
{
    auto form = Open(wtWPS);
    ASSERT_TRUE(form->Query().Locate(QStringLiteral("WPS"), {QStringLiteral("W-A")}));
    form->OnEditDocument = Wizard(QStringLiteral("W-C"));
    form->CloneDocument();
    // The copy takes over the thickness 10 but not the type: the source is q and the copy starts
    // as p.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from WPS where WPS = 'W-C' and WPS_TYP = 'p' and TLOUSTKA = 10")), 1);
    // The layers have to follow the header from its temporary number to W-C; both layers of W-A
    // are expected there.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from WPSVRSTVY where WPS = 'W-C'")), 2);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from WPS where WPS starting with '$#'")), 0);
    EXPECT_EQ(form->Query().Value(QStringLiteral("WPS")).toString(), QStringLiteral("W-C"));
    EXPECT_EQ(form->Query().RecordCount(), 3);
}

// Builds five uses of W-A spread over several tables, then deletes it with No and with Yes. A BPS
// that carries the same number checks that the two kinds are counted apart.
TEST_F(WPSListTest, DeleteAsksWithTheUsageCountOverEveryExamTable)
{
    // The exam rows below refer to person 11 and to the course S, 1, 1, 1, so both are inserted
    // first.
    Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, PRIJMENI, JMENO) values (11, '1980-01-01', 'Novák', 'Jan')"));
    Exec(QStringLiteral("insert into AKURZYUREDNI (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) values ('S', 1, 1, 1, 1)"));
    int id = 1;
    // One table is named twice to give it two rows. These four and the row in APROTOKOLY710 make
    // the 5 that is expected; the running id also serves as the protocol number, so the rows stay
    // distinct.
    for (const char *table : {"APROTOKOLYEN287", "APROTOKOLYEN287", "APROTOKOLYEN1418", "APROTOKOLYEN17660"})
        Exec(QStringLiteral("insert into %1 (ID, TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, PROTOKOL, IDSVARECE, WPS) "
                            "values (%2, 'S', 1, 1, 1, 1, %2, 11, 'W-A')")
                 .arg(QString::fromLatin1(table))
                 .arg(id++));
    Exec(QStringLiteral("insert into APROTOKOLY710 (ID, IDSVARECE, WPS) values (1, 11, 'W-A')"));
    // A BPS used by no exam of its kind, even when a WPS of that number is.
    Exec(QStringLiteral("insert into BPS (BPS, BPS_TYP) values ('W-A', 'p')"));

    auto form = Open(wtWPS);
    EXPECT_EQ(form->UsageCount(QStringLiteral("W-A")), 5);
    EXPECT_EQ(form->UsageCount(QStringLiteral("W-A' or '1'='1")), 0) << "the number is a parameter";
    ASSERT_TRUE(form->Query().Locate(QStringLiteral("WPS"), {QStringLiteral("W-A")}));
    Questions.Answers = {MEMsgResult::idNo};
    // A No leaves DeleteDocument by an EAbort exception and not by a return, so a caller must be
    // ready for it.
    EXPECT_THROW(form->DeleteDocument(), EAbort);
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text,
              QStringLiteral("Opravdu chcete odstranit postup \"W-A\" ?\r\nPostup je použit v 5 protokolech"));
    EXPECT_TRUE(Questions.Asked[0].Flags & MEMsgFlags::mbDefButton2);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from WPS where WPS = 'W-A'")), 1);

    // Yes deletes it (its layers go with it) and commits, used or not.
    Questions.Answers = {MEMsgResult::idYes};
    form->DeleteDocument();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from WPS where WPS = 'W-A'")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from WPSVRSTVY where WPS = 'W-A'")), 0);

    // W-A was used five times as a WPS, but the BPS of that number has a count of 0.
    auto bps = Open(wtBPS);
    EXPECT_EQ(bps->UsageCount(QStringLiteral("W-A")), 0);
    Questions.Answers = {MEMsgResult::idYes};
    bps->DeleteDocument();
    // The second line with the number of protocols is missing when the count is 0. The last
    // question is read because the earlier ones stay in the list.
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Opravdu chcete odstranit postup \"W-A\" ?"));
}
