// The WPS layer dialog over a real WPS row: required values, the checks by
// welding process, mechanisation and base material, the filler-group
// question, and the editors that follow the process.

#include "core/MEExceptions.h"
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"
#include "protocols/UWPSVrstva.h"
#include "registers/registers_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Drives the layer dialog against a header and a layer row in a real database, so that a refusal,
// a stop and a save show both in the dialog and in the table. NewLayer inserts the header and
// leaves an appended, unposted layer; a test then creates a dialog, calls FormCreate and Prepare,
// types values and reads the outcome from SaveError. The dialog saves through the same Layers set
// that the test holds, so the state of that set after a save is part of what is tested.
class WPSLayerTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        // Both sets are only configured here and stay closed until NewLayer has inserted the
        // header row they are to find.
        Header = std::make_unique<db::DataSet>(&Db->Db());
        Header->SetSelectSQL(QStringLiteral("select * from WPS where WPS = :WPS"));
        Header->SetParam(QStringLiteral("WPS"), QStringLiteral("W-1"));
        Layers = std::make_unique<db::DataSet>(&Db->Db());
        Layers->SetSelectSQL(QStringLiteral("select * from WPSVRSTVY where WPS = :WPS order by VRSTVA"));
        Layers->SetParam(QStringLiteral("WPS"), QStringLiteral("W-1"));
    }
    void TearDown() override
    {
        // Both sets were built on the base fixture's database, so they are destroyed before its
        // TearDown runs.
        Layers.reset();
        Header.reset();
        RegistersDBTest::TearDown();
    }

    // A header of the mechanisation and base material, and a new layer.
    void NewLayer(const QString &AMechanisation, const QString &ABaseMaterial)
    {
        // The row has to exist before Header opens, because the select reads W-1 at that moment. A
        // test that calls NewLayer twice must first delete the old row and close both sets, as the
        // loop over the cases does.
        Exec(QStringLiteral("insert into WPS (WPS, STUPENMECHANIZACE, ZAKLMAT1) values ('W-1', :M, :Z)"),
             {{QStringLiteral("M"), AMechanisation}, {QStringLiteral("Z"), ABaseMaterial}});
        Header->Open();
        Layers->Open();
        // The new row stays in the Insert state, so the table holds no layer until the dialog
        // saves it. The document number and the layer number are set here because Fill does not
        // type them.
        Layers->Append();
        Layers->SetValue(QStringLiteral("WPS"), QStringLiteral("W-1"));
        Layers->SetValue(QStringLiteral("VRSTVA"), 1);
    }

    // One set of typed values. An empty process, transfer, gas, polarity or group leaves that
    // editor as Prepare set it, whereas the first bead, the filler and its specification are
    // written even when empty.
    struct TLayerInput
    {
        int Process = 0;             // 0: none
        QString Transfer;
        QString Gas;
        QString Polarity;
        QString Filler = QStringLiteral("A");
        QString Group;
        QString FillerSpec;
        QString BeadFrom = QStringLiteral("1");
    };

    // Builds the input of one case on a single line. The order is process, transfer, gas,
    // polarity, filler, group, specification, first bead; the last two have defaults, so a row
    // names them just when it tests them. L(111, "", "", "AC", "A", "FM-") is process 111 on AC
    // with group FM- and no specification.
    static TLayerInput L(int AProcess, const char *ATransfer, const char *AGas, const char *APolarity,
                         const char *AFiller, const char *AGroup, const char *ASpec = "", const char *ABead = "1")
    {
        TLayerInput in;
        in.Process = AProcess;
        in.Transfer = QString::fromUtf8(ATransfer);
        in.Gas = QString::fromUtf8(AGas);
        in.Polarity = QString::fromUtf8(APolarity);
        in.Filler = QString::fromUtf8(AFiller);
        in.Group = QString::fromUtf8(AGroup);
        in.FillerSpec = QString::fromUtf8(ASpec);
        in.BeadFrom = QString::fromUtf8(ABead);
        return in;
    }

    // The process goes in before the metal transfer, because choosing a process can disable and
    // clear that editor; in the other order a typed transfer could be lost. A failed ASSERT_TRUE
    // ends this helper alone, and the calling test runs on with a half-filled dialog.
    void Fill(TFormEditWPSVrstva &ADialog, const TLayerInput &AIn)
    {
        ADialog.HousenkaOdEdit()->setText(AIn.BeadFrom);
        ADialog.HousenkaDoEdit()->setText(QStringLiteral("2"));
        if (AIn.Process) {
            ASSERT_TRUE(ADialog.MetodaEdit()->SetKeyValue(AIn.Process)) << AIn.Process;
        }
        if (!AIn.Transfer.isEmpty()) {
            ASSERT_TRUE(ADialog.PrenosKovuEdit()->SetKeyValue(AIn.Transfer));
        }
        if (!AIn.Gas.isEmpty()) {
            ASSERT_TRUE(ADialog.OchrPlynEdit()->SetKeyValue(AIn.Gas));
        }
        // The polarity is chosen by its visible text, such as DC/+, while the lookup editors are
        // chosen by key.
        if (!AIn.Polarity.isEmpty())
            ADialog.PolaritaEdit()->setCurrentIndex(ADialog.PolaritaEdit()->findText(AIn.Polarity));
        ASSERT_TRUE(ADialog.PridmatEdit()->SetKeyValue(AIn.Filler)) << qPrintable(AIn.Filler);
        if (!AIn.Group.isEmpty()) {
            ASSERT_TRUE(ADialog.PridmatSkupinaEdit()->SetKeyValue(AIn.Group));
        }
        ADialog.PridmatSpecEdit()->setText(AIn.FillerSpec);
    }

    // The save's error message, or empty when it closed with OK.
    QString SaveError(TFormEditWPSVrstva &ADialog)
    {
        // Only a failed check of the entered values becomes text here; another kind of exception
        // passes on and fails the test.
        try {
            ADialog.Save();
        } catch (const EMEControlDataError &E) {
            return E.Message();
        }
        // Save can also return without an exception and without closing the dialog, as it does
        // after a No to the filler-group question. The marker keeps that outcome apart from a
        // success, which gives an empty string.
        return ADialog.ModalResult() == mrOk ? QString() : QStringLiteral("(stopped)");
    }

    std::unique_ptr<db::DataSet> Header;
    std::unique_ptr<db::DataSet> Layers;
};

} // namespace

// Runs the cases one by one, each with its own header, layer and dialog. Some rows lack several
// values at once to show where the checks end: with mechanisation A, process 135 has no transfer,
// polarity or group and still saves, while mechanisation P with process 141 is still refused for
// the missing gas.
TEST_F(WPSLayerTest, ChecksFollowTheProcessMechanisationAndBaseMaterial)
{
    const struct
    {
        const char *Name;
        const char *Mechanisation;
        const char *BaseMaterial;
        TLayerInput Input;
        const char *Error; // empty: saved
    } cases[] = {
        {"no first bead", "R", "1.1", L(135, "S", "I1", "DC/+", "A", "FM1", "", ""), "Počáteční housenku je nutno zadat"},
        {"no process", "R", "1.1", L(0, "", "", "", "A", "FM1"), "Metodu svařování je nutno zadat"},
        {"141 without gas", "R", "1.1", L(141, "", "", "DC/-", "A", "FM1"), "Ochranný plyn je nutno zadat"},
        {"135 without transfer", "R", "1.1", L(135, "", "I1", "DC/+", "A", "FM1"),
         "Přenos kovu v oblouku je nutno zadat"},
        {"135 without polarity", "R", "1.1", L(135, "S", "I1", "", "A", "FM1"),
         "Druh proudu a polaritu je nutno zadat"},
        {"135 complete", "R", "1.1", L(135, "S", "I1", "DC/+", "A", "FM1"), ""},
        {"automatic stops after the gas", "A", "1.1", L(135, "", "I1", "", "A", ""), ""},
        {"automatic still needs the gas", "P", "1.1", L(141, "", "", "", "A", ""), "Ochranný plyn je nutno zadat"},
        {"111 without polarity", "C", "1.1", L(111, "", "", "", "A", "FM1"), "Druh proudu a polaritu je nutno zadat"},
        {"311 needs no polarity", "R", "1.1", L(311, "", "", "", "A", "FM1"), ""},
        {"FM- needs the filler designation", "R", "1.1", L(111, "", "", "AC", "A", "FM-"),
         "Specifikaci přídavného materiálu je nutno zadat"},
        {"FM- with the filler designation", "R", "1.1", L(111, "", "", "AC", "A", "FM-", "E 42 0 RR 12"), ""},
        {"nm needs no group", "R", "1.1", L(111, "", "", "AC", "nm", ""), ""},
        {"other standard's material needs no group", "R", "21", L(111, "", "", "AC", "A", ""), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Only the header is deleted, yet the count at the end of the loop expects 1 and not a
        // running total, so the layers have to go with their header.
        Exec(QStringLiteral("delete from WPS"));
        Header->Close();
        Layers->Close();
        NewLayer(QString::fromUtf8(c.Mechanisation), QString::fromUtf8(c.BaseMaterial));
        TFormEditWPSVrstva dialog;
        dialog.FormCreate();
        dialog.Prepare(*Layers, *Header);
        Fill(dialog, c.Input);
        EXPECT_EQ(SaveError(dialog), QString::fromUtf8(c.Error));
        const bool saved = QString::fromUtf8(c.Error).isEmpty();
        // A save posts the row and brings the set back to Browse; a refusal leaves it in Insert
        // with the typed row pending.
        EXPECT_EQ(Layers->State() == db::DataSetState::Browse, saved);
        // Drops the row of a refused case, so that the next case does not start with it pending.
        if (!saved)
            Layers->Cancel();
        EXPECT_EQ(Value(QStringLiteral("select count(*) from WPSVRSTVY")).toInt(), saved ? 1 : 0);
    }
    // Four rows have an empty group: mechanisation A, mechanisation P, filler nm and base material
    // 21. None of them may raise the question, which is left to the next test.
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("bez specifikace skupiny")), 0);
}

// Manual welding on material 1.1 with filler A and no group passes the checks that throw and
// reaches the question. The same dialog is then saved twice, first with No and then with Yes.
TEST_F(WPSLayerTest, MissingFillerGroupAsksAndNoStopsTheSave)
{
    NewLayer(QStringLiteral("R"), QStringLiteral("1.1"));
    TFormEditWPSVrstva dialog;
    dialog.FormCreate();
    dialog.Prepare(*Layers, *Header);
    Fill(dialog, L(111, "", "", "DC/+", "A", ""));
    // The answer has to be in place before the save, because the question is asked inside it.
    Questions.Answers = {MEMsgResult::idNo};
    EXPECT_EQ(SaveError(dialog), QStringLiteral("(stopped)"));
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_TRUE(Questions.Asked[0].Text.startsWith(
        QStringLiteral("Pokud uložíte vrstvu bez specifikace skupiny přídavného materiálu")));
    // The second button is the default, so a bare Enter does not choose the first.
    EXPECT_TRUE(Questions.Asked[0].Flags & MEMsgFlags::mbDefButton2);
    // After No the layer is still a pending insert, so the user can go on editing and save again
    // without typing it anew.
    EXPECT_EQ(Layers->State(), db::DataSetState::Insert);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from WPSVRSTVY")).toInt(), 0);

    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_EQ(SaveError(dialog), QString());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from WPSVRSTVY")).toInt(), 1);
}

TEST_F(WPSLayerTest, ProcessDecidesDirectionAndMetalTransfer)
{
    NewLayer(QStringLiteral("R"), QStringLiteral("1.1"));
    // Set before Prepare, which fills the dialog from the row. The direction lw survives the
    // loading because process 311 leaves that editor enabled.
    Layers->SetValue(QStringLiteral("METODA"), 311);
    Layers->SetValue(QStringLiteral("SMERSVAROVANI"), QStringLiteral("lw"));
    TFormEditWPSVrstva dialog;
    dialog.FormCreate();
    dialog.Prepare(*Layers, *Header);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("WPS \"W-1\" - nová vrstva"));
    EXPECT_TRUE(dialog.SmerSvarovaniEdit()->isEnabled());
    EXPECT_EQ(dialog.SmerSvarovaniEdit()->KeyValue().toString(), QStringLiteral("lw"));
    EXPECT_TRUE(dialog.SmerSvarovaniLabel()->isEnabled());
    EXPECT_FALSE(dialog.PrenosKovuEdit()->isEnabled());

    // Going from 311 to 135 turns both editors round: the direction is disabled and emptied, the
    // transfer becomes available.
    ASSERT_TRUE(dialog.MetodaEdit()->SetKeyValue(135));
    EXPECT_FALSE(dialog.SmerSvarovaniEdit()->isEnabled());
    EXPECT_TRUE(dialog.SmerSvarovaniEdit()->KeyValue().isNull()) << "a disabled direction is cleared";
    EXPECT_TRUE(dialog.PrenosKovuEdit()->isEnabled());
    // Gives the transfer a value, so that the check after the change to 141 proves a clearing and
    // not an editor that was empty all along.
    ASSERT_TRUE(dialog.PrenosKovuEdit()->SetKeyValue(QStringLiteral("P")));

    ASSERT_TRUE(dialog.MetodaEdit()->SetKeyValue(141));
    EXPECT_FALSE(dialog.PrenosKovuEdit()->isEnabled());
    EXPECT_TRUE(dialog.PrenosKovuEdit()->KeyValue().isNull()) << "a disabled transfer is cleared";
}

TEST_F(WPSLayerTest, NumbersTakeADecimalCommaAndTheCaptionNamesTheLayer)
{
    NewLayer(QStringLiteral("R"), QStringLiteral("1.1"));
    {
        // The inner block destroys the first dialog before a second one is prepared on the same
        // row.
        TFormEditWPSVrstva dialog;
        dialog.FormCreate();
        dialog.Prepare(*Layers, *Header);
        Fill(dialog, L(135, "S", "I1", "DC/+", "A", "FM1"));
        // The editor is found by its object name, which is the same as the name of the column it
        // fills.
        auto *current = dialog.findChild<QLineEdit *>(QStringLiteral("PROUDOD"));
        ASSERT_TRUE(current);
        current->setText(QStringLiteral("120,5"));
        EXPECT_EQ(SaveError(dialog), QString());
    }
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("select PROUDOD from WPSVRSTVY")).toDouble(), 120.5);

    // The saved layer opened again: its caption and its number as stored.
    Layers->Edit();
    TFormEditWPSVrstva dialog;
    dialog.FormCreate();
    dialog.Prepare(*Layers, *Header);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("WPS \"W-1\" - vrstva č. 1"));
    // The text typed with a comma comes back with a point: 120,5 was stored as the number 120.5
    // and is shown from that number.
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("PROUDOD"))->text(), QStringLiteral("120.5"));
}
