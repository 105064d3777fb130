// The EN 13067 record dialog: the groups shown and stored in subgroup
// order, the group slots, the five-group limit, EWF 581 modules, the TPG
// 927 04 variant (also after a group was deleted) and the manual
// designation. The group dialog is answered by the test.

#include "core/MEExceptions.h"
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"
#include "protocols/UEditZkouskaEN13067.h"
#include "registers/registers_fixture.h"
#include "tests/protocols/en_record_rows.h"
#include "tests/support/ErrorOf.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <deque>

namespace {

// Drives the EN 13067 record dialog on a row held in insert state and reads back the fields the
// dialog writes. SetUp opens the dataset, appends the row and replaces the dialog's group editor
// with a callback that takes its answers from a queue. Prepare then binds dialog and row, so a
// test that needs stored values sets them before calling it. AddGroup queues one answer and
// triggers the insert action; SaveError runs the save and turns a failure into its message. The
// rules and the group controller are also tested on plain values, without the fixture.
class EN13067RecordTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        Exams = std::make_unique<db::DataSet>(&Db->Db());
        // The condition is meant to match no stored exam: the query supplies the columns, and the
        // row appended below is the one under test.
        Exams->SetSelectSQL(QStringLiteral("select * from APROTOKOLYEN13067 where ID = -1"));
        Exams->Open();
        Exams->Append();
        Dialog = std::make_unique<TFormZkouskaEN13067>();
        // The group dialog: the next answer of the test, stored and posted.
        Dialog->OnEditGroup = [this](TEN13067GroupController &AGroups, bool AEWF581, bool) {
            // Noted before the queue is looked at, so the flag is recorded even when the answer is
            // a refusal.
            EWFSeen = AEWF581;
            // An empty queue plays a cancelled group dialog: nothing is set or posted and the
            // caller gets false.
            if (Answers.empty())
                return false;
            // A copy, because pop_front destroys the element and a reference to it would dangle.
            const TEN13067Group g = Answers.front();
            Answers.pop_front();
            // The module goes under its grid column name, the other three values under plain field
            // names. A name the controller does not know raises an error, as
            // UnknownColumnIsReported shows.
            AGroups.SetValue(QStringLiteral("tvExamsMODUL"), g.Modul);
            AGroups.SetValue(QStringLiteral("WPS"), g.WPS);
            AGroups.SetValue(QStringLiteral("ZAKLMAT"), g.ZaklMat);
            AGroups.SetValue(QStringLiteral("SKUPINA"), g.Skupina);
            AGroups.Post();
            return true;
        };
    }
    void TearDown() override
    {
        // The dialog was prepared on a reference to the dataset, and the dataset on the fixture's
        // database, so they go in that order before the base class tears down.
        Dialog.reset();
        Exams.reset();
        RegistersDBTest::TearDown();
    }

    // Kept out of SetUp because preparing reads the groups already stored in the row; fields set
    // after it would not be loaded as groups.
    void Prepare() { PrepareEN13067ExamDialog(*Dialog, *Exams); }
    void AddGroup(const char *ASkupina, const QVariant &AModul = QVariant())
    {
        // The order follows the fields of TEN13067Group: module, WPS, base material, subgroup.
        // AddGroup("3.4") queues a null module, "W-3.4", "PE" and "3.4". The answer must be queued
        // before the trigger, which runs the callback before it returns.
        Answers.push_back({AModul, QStringLiteral("W-%1").arg(QString::fromLatin1(ASkupina)), QStringLiteral("PE"),
                           QString::fromLatin1(ASkupina)});
        Dialog->ActionInsertExam->trigger();
    }
    QVariant Field(const QString &AName) const { return Exams->Value(AName); }
    QString SaveError()
    {
        // An empty result means the save passed. Exceptions of other types are not caught here and
        // end the test as failures.
        try {
            Dialog->SaveRecord();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    // Declared before Dialog, so the members' reverse destruction also removes the dialog before
    // its dataset.
    std::unique_ptr<db::DataSet> Exams;
    std::unique_ptr<TFormZkouskaEN13067> Dialog;
    // First in, first out; an answer that no group dialog took stays for the next one.
    std::deque<TEN13067Group> Answers;
    bool EWFSeen = false;
};

} // namespace

// Subgroups compare by number, not as text: 3.10 comes after 3.8, while a text sort would put it
// before 3.4. DisplayOrder gives positions in the input list, so 3.8, 3.4, 3.10 yields 1, 0, 2,
// and the slots are numbered from 1 in that order.
TEST(EN13067RulesTest, SlotsFollowTheSubgroupOrder)
{
    const TEN13067Groups groups = {{QVariant(), QStringLiteral("A"), QStringLiteral("PE"), QStringLiteral("3.8")},
                                   {QStringLiteral("M1"), QStringLiteral("B"), QStringLiteral("PE"), QStringLiteral("3.4")},
                                   {QVariant(), QStringLiteral("C"), QStringLiteral("PP"), QStringLiteral("3.10")}};
    EXPECT_EQ(EN13067Rules::DisplayOrder(groups), (QList<int>{1, 0, 2}));
    const QVariantMap slotValues = EN13067Rules::SlotValues(groups);
    EXPECT_EQ(slotValues.value("SKUPINA1"), QStringLiteral("3.4"));
    EXPECT_EQ(slotValues.value("MODUL1"), QStringLiteral("M1"));
    // The whole group moves with its subgroup: "A" was entered first but belongs to 3.8, which
    // sorts second.
    EXPECT_EQ(slotValues.value("WPS2"), QStringLiteral("A"));
    EXPECT_EQ(slotValues.value("SKUPINA3"), QStringLiteral("3.10"));
    EXPECT_EQ(slotValues.value("ZAKLMAT3"), QStringLiteral("PP"));
    // Unused slots have to be in the map as nulls, so that writing the map clears what a longer
    // list left in the row. The contains check is needed because value() also gives a null for a
    // missing key.
    for (const char *cleared : {"WPS4", "MODUL4", "ZAKLMAT4", "SKUPINA4", "SKUPINA5"}) {
        EXPECT_TRUE(slotValues.contains(cleared)) << cleared;
        EXPECT_TRUE(slotValues.value(cleared).isNull()) << cleared;
    }
    // A gap among the stored slots is closed when read.
    const TEN13067Groups read = EN13067Rules::GroupsFromRow(
        TValuesRow({{"SKUPINA1", "3.4"}, {"ZAKLMAT1", "PE"}, {"SKUPINA2", " "}, {"SKUPINA3", "3.6"}, {"WPS3", "W3"}}));
    // Slot 2 holds just a blank as its subgroup and counts as empty, so slot 3 becomes the second
    // group. The assertion also guards the at(1) below.
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(1).WPS, QStringLiteral("W3"));
}

TEST(EN13067RulesTest, TPGState)
{
    // Module and WPS stay null, as these cases differ in the subgroup and the tick alone.
    const auto group = [](const char *ASkupina) {
        return TEN13067Group{QVariant(), QVariant(), QStringLiteral("PE"), QString::fromLatin1(ASkupina)};
    };
    auto s = EN13067Rules::TPGState({group("3.4"), group("3.5")}, true);
    EXPECT_TRUE(s.Allowed);
    EXPECT_EQ(s.Designation, QStringLiteral("C-U/P.t.o"));
    // The same groups without the tick: the designation is null although the combination allows
    // one.
    s = EN13067Rules::TPGState({group("3.4"), group("3.5")}, false);
    EXPECT_TRUE(s.Designation.isNull());
    // The tick is passed as true and comes back false: a combination without an equivalent
    // overrides the user's choice.
    s = EN13067Rules::TPGState({group("3.4"), group("3.7")}, true);
    EXPECT_FALSE(s.Allowed);
    EXPECT_FALSE(s.Ticked);
    EXPECT_TRUE(s.Designation.isNull());
}

TEST_F(EN13067RecordTest, NewRowStartsUntickedAsFirstExam)
{
    Prepare();
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Nová zkouška podle EN"));
    EXPECT_EQ(Field("CISLOEN").toInt(), 13067);
    EXPECT_FALSE(Field("EWF581").toBool());
    EXPECT_FALSE(Field("TPG92704").toBool());
    // The exam type is stored as a number: 0 goes with the first exam, and the approval exam
    // chosen below stores 2.
    EXPECT_EQ(Field("TPG92704_TYPZKOUSKY").toInt(), 0);
    EXPECT_TRUE(Dialog->FrbFirstExam->isChecked());
    EXPECT_FALSE(Dialog->cxDBcbxTPG92704->isEnabled());
    // A record without groups cannot be saved. The refusal leaves the dialog usable, since the
    // radio button below still writes to the row.
    EXPECT_EQ(SaveError(), QStringLiteral("Je třeba zadat alespoň jednu zkoušku"));
    Dialog->FrbApprovalExam->setChecked(true);
    EXPECT_EQ(Field("TPG92704_TYPZKOUSKY").toInt(), 2);
}

TEST_F(EN13067RecordTest, GroupsAreStoredInSubgroupOrderAndFiveDisableAdding)
{
    Prepare();
    // Entered out of order on purpose, so that entry order and subgroup order give different
    // results.
    for (const char *s : {"3.8", "3.4", "3.6", "3.5"})
        AddGroup(s);
    // The designation is already composed in subgroup order while groups are being added, before
    // any save.
    EXPECT_EQ(Field("ZKOUSKA"), QStringLiteral("EN 13067 3.4/3.5/3.6/3.8"));
    EXPECT_TRUE(Dialog->ActionInsertExam->isEnabled());
    AddGroup("3.7");
    EXPECT_FALSE(Dialog->ActionInsertExam->isEnabled());
    // The grid shows them sorted.
    EXPECT_EQ(Dialog->Groups().DisplayModel()->index(0, 3).data().toString(), QStringLiteral("3.4"));
    EXPECT_EQ(SaveError(), QString());
    const char *expected[] = {"3.4", "3.5", "3.6", "3.7", "3.8"};
    // Slot n must hold the n-th subgroup together with its own WPS. For n = 2 that is 3.5 with
    // "W-3.5", although 3.5 was entered fourth.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(Field(QStringLiteral("SKUPINA%1").arg(n)), QString::fromLatin1(expected[n - 1])) << n;
        EXPECT_EQ(Field(QStringLiteral("WPS%1").arg(n)), QStringLiteral("W-") + QString::fromLatin1(expected[n - 1]));
    }
    // Saving fills the row but does not post it; that is left to the caller.
    EXPECT_EQ(Exams->State(), db::DataSetState::Insert);
}

TEST_F(EN13067RecordTest, RowWithAGapLoadsTwoGroupsAndSavesThemIntoTheFirstSlots)
{
    // Slots 1 and 3 are filled and slot 2 is left empty, with the subgroups in descending order,
    // so loading has to skip the gap and saving has to sort.
    Exams->SetValue(QStringLiteral("ZAKLMAT1"), QStringLiteral("PE"));
    Exams->SetValue(QStringLiteral("SKUPINA1"), QStringLiteral("3.6"));
    Exams->SetValue(QStringLiteral("ZAKLMAT3"), QStringLiteral("PE"));
    Exams->SetValue(QStringLiteral("SKUPINA3"), QStringLiteral("3.4"));
    Exams->SetValue(QStringLiteral("WPS3"), QStringLiteral("W3"));
    Prepare();
    EXPECT_EQ(Dialog->Groups().RecordCount(), 2);
    EXPECT_EQ(SaveError(), QString());
    EXPECT_EQ(Field("SKUPINA1"), QStringLiteral("3.4"));
    EXPECT_EQ(Field("WPS1"), QStringLiteral("W3"));
    EXPECT_EQ(Field("SKUPINA2"), QStringLiteral("3.6"));
    // The 3.4 group moved from slot 3 to slot 1, so its old slot must be nulled or the group would
    // be stored twice.
    EXPECT_TRUE(Field("SKUPINA3").isNull());
    EXPECT_TRUE(Field("WPS3").isNull());
    EXPECT_EQ(Field("ZKOUSKA"), QStringLiteral("EN 13067 3.4/3.6"));
}

TEST_F(EN13067RecordTest, EWF581NeedsAModuleInEveryGroup)
{
    Prepare();
    // Ticked before the first group, because the group dialog receives the flag as it opens.
    Dialog->cxDBcbxEWF581->setChecked(true);
    EXPECT_TRUE(Field("EWF581").toBool());
    AddGroup("3.4", QStringLiteral("M1"));
    EXPECT_TRUE(EWFSeen);
    AddGroup("3.6");
    // The first group has module M1, so one group without a module is enough to stop the save.
    EXPECT_EQ(SaveError(), QStringLiteral("Pokud je zkouška podle doc. EWF 581, musí být u všech zkoušek zadán modul"));
    // The group without a module is focused.
    EXPECT_EQ(Dialog->Groups().Record(Dialog->Groups().FocusedRecord()).Skupina, QStringLiteral("3.6"));
}

TEST_F(EN13067RecordTest, TPGBoxFollowsTheGroups)
{
    Prepare();
    AddGroup("3.4");
    EXPECT_TRUE(Dialog->cxDBcbxTPG92704->isEnabled());
    Dialog->cxDBcbxTPG92704->setChecked(true);
    // Ticking the box composes the designation at once, without a save: 3.4 alone gives "C-U/P.t".
    EXPECT_EQ(Field("TPG92704_ZKOUSKA"), QStringLiteral("C-U/P.t"));
    EXPECT_TRUE(Dialog->cxDBteTPG92704Zkouska->isEnabled());
    // 3.7 with 3.4 has no TPG equivalent: unticked, disabled, cleared.
    AddGroup("3.7");
    EXPECT_FALSE(Field("TPG92704").toBool());
    EXPECT_FALSE(Dialog->cxDBcbxTPG92704->isEnabled());
    EXPECT_TRUE(Field("TPG92704_ZKOUSKA").isNull());
    EXPECT_FALSE(Dialog->cxDBteTPG92704Zkouska->isEnabled());
}

TEST_F(EN13067RecordTest, SaveAfterADeleteLeavesNoStaleTPGDesignation)
{
    Prepare();
    AddGroup("3.4");
    AddGroup("3.5");
    Dialog->cxDBcbxTPG92704->setChecked(true);
    // The starting point has to be the two-group designation, otherwise the shorter one expected
    // after the delete would prove nothing.
    ASSERT_EQ(Field("TPG92704_ZKOUSKA"), QStringLiteral("C-U/P.t.o"));
    // Delete 3.5 (asked, Yes).
    Questions.Answers.push_back(MEMsgResult::idYes);
    // The record is looked up by its subgroup, so the test does not depend on the order in which
    // the controller keeps its records.
    for (int r = 0; r < Dialog->Groups().RecordCount(); ++r)
        if (Dialog->Groups().Record(r).Skupina == QStringLiteral("3.5"))
            Dialog->Groups().SetFocusedRecord(r);
    Dialog->ActionDeleteExam->trigger();
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("Opravdu chcete odstranit záznam?")), 1);
    ASSERT_EQ(Dialog->Groups().RecordCount(), 1);
    EXPECT_EQ(SaveError(), QString());
    EXPECT_EQ(Field("ZKOUSKA"), QStringLiteral("EN 13067 3.4"));
    // Recomputed from the remaining 3.4: the ".o" that 3.5 had added is gone.
    EXPECT_EQ(Field("TPG92704_ZKOUSKA"), QStringLiteral("C-U/P.t"));
    EXPECT_TRUE(Field("SKUPINA2").isNull());
    // Deleting the last group that allows TPG unticks it at the save.
    AddGroup("3.7");
    // The delete asks its question while the action is being triggered, so the answer has to be
    // waiting beforehand.
    Questions.Answers.push_back(MEMsgResult::idYes);
    for (int r = 0; r < Dialog->Groups().RecordCount(); ++r)
        if (Dialog->Groups().Record(r).Skupina == QStringLiteral("3.4"))
            Dialog->Groups().SetFocusedRecord(r);
    Dialog->ActionDeleteExam->trigger();
    EXPECT_EQ(SaveError(), QString());
    // 3.7 is the one group left, so the row must carry neither the tick nor a designation.
    EXPECT_FALSE(Field("TPG92704").toBool());
    EXPECT_TRUE(Field("TPG92704_ZKOUSKA").isNull());
}

TEST_F(EN13067RecordTest, ManualDesignationWorksAsInTheOtherRecordDialogs)
{
    Prepare();
    AddGroup("3.4");
    Dialog->cxcbZkouska->setChecked(true);
    EXPECT_TRUE(Dialog->cxDBteZkouska->isEnabled());
    // The typed text must survive both the adding of 3.6 and the save; composing again at either
    // point would overwrite it.
    Dialog->cxDBteZkouska->setText(QStringLiteral("EN 13067 ručně"));
    AddGroup("3.6");
    EXPECT_EQ(SaveError(), QString());
    EXPECT_EQ(Field("ZKOUSKA"), QStringLiteral("EN 13067 ručně"));
    Dialog->cxcbZkouska->setChecked(false);
    // Unticking composes from the current groups, so 3.6, added while the text was manual, is
    // included.
    EXPECT_EQ(Field("ZKOUSKA"), QStringLiteral("EN 13067 3.4/3.6"));
}

TEST(EN13067GroupControllerTest, UnknownColumnIsReported)
{
    TEN13067GroupController groups;
    groups.Append();
    EXPECT_EQ(testsupport::ErrorOf([&] { groups.SetValue(QStringLiteral("tvExamsNIC"), 1); }),
              QStringLiteral("Sloupec tvExamsNIC neexistuje"));
    // The failed SetValue leaves the appended record pending; cancelling drops it, so no
    // half-filled group remains.
    groups.Cancel();
    EXPECT_EQ(groups.RecordCount(), 0);
}

TEST_F(EN13067RecordTest, GroupDialogOffersThePlasticsListsAndChecksItsValues)
{
    // The schema brings the materials of the metal standards (1.1 of 9606).
    Exec(QStringLiteral("insert into ZAKLMAT (ZAKLMAT, CISLOEN) values ('PE', 13067)"));
    Exec(QStringLiteral("insert into ZAKLMAT (ZAKLMAT, CISLOEN) values ('PP', 13067)"));
    Exec(QStringLiteral("insert into PLASTYSKUPINY (SKUPINA, ZAKLMAT) values ('3.4', 'PE')"));
    Exec(QStringLiteral("insert into PLASTYSKUPINY (SKUPINA, ZAKLMAT) values ('3.6', 'PE')"));
    Exec(QStringLiteral("insert into PLASTYSKUPINY (SKUPINA, ZAKLMAT) values ('4.1', 'PP')"));
    Exec(QStringLiteral("insert into PLASTYMODULY (MODUL) values ('M1')"));
    // Opened after the inserts, so that the lookup lists contain the new rows.
    Presets->OpenDatasets(true);

    TEN13067GroupController groups;
    groups.Append();
    TFormEditEN13067OneGroup dialog;
    // Called by hand, before InitDialog fills the form from the group record.
    dialog.FormCreate();
    dialog.InitDialog(groups, true, false);
    EXPECT_TRUE(dialog.cxcbEWF581->isChecked());
    // Only the base materials of EN 13067, and the subgroups of the one chosen.
    EXPECT_FALSE(dialog.cxlcbZaklMat->SetKeyValue(QStringLiteral("1.1")));
    ASSERT_TRUE(dialog.cxlcbZaklMat->SetKeyValue(QStringLiteral("PE")));
    // 4.1 is in the table but belongs to PP, so it is not offered while PE is chosen.
    EXPECT_FALSE(dialog.cxlcbSkupina->SetKeyValue(QStringLiteral("4.1")));
    ASSERT_TRUE(dialog.cxlcbSkupina->SetKeyValue(QStringLiteral("3.6")));
    // Each call saves again and reports the first value still missing: the WPS, then the module,
    // then nothing.
    const auto saveError = [&] { return testsupport::ErrorOf([&] { dialog.SaveGroup(); }); };
    EXPECT_EQ(saveError(), QStringLiteral("Označení WPS je nutno zadat"));
    dialog.cxteWPS->setText(QStringLiteral(" W-7 "));
    EXPECT_EQ(saveError(), QStringLiteral("Modul podle doc. EWF 581 je nutno zadat"));
    ASSERT_TRUE(dialog.cxlcbModul->SetKeyValue(QStringLiteral("M1")));
    EXPECT_EQ(saveError(), QString());
    ASSERT_EQ(groups.RecordCount(), 1);
    // The blanks typed around W-7 are trimmed before the group is stored.
    EXPECT_EQ(groups.Record(0).WPS, QStringLiteral("W-7"));
    EXPECT_EQ(groups.Record(0).Skupina, QStringLiteral("3.6"));
    EXPECT_EQ(groups.Record(0).Modul, QStringLiteral("M1"));
    // Another material drops a subgroup it does not have.
    ASSERT_TRUE(dialog.cxlcbZaklMat->SetKeyValue(QStringLiteral("PP")));
    EXPECT_TRUE(dialog.cxlcbSkupina->KeyValue().isNull());
}
