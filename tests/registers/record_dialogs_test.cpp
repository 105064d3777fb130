// The six certificate-record dialogs on a real database, driven through
// their entry routines the way the welder card calls them: the caller's
// dataset in insert or edit state, its update transaction committed by the
// dialog. Required values are refused in their order, duplicates per table,
// the training's customer type survives an untouched edit, the EN renewal
// box follows the standard, the railway validity date is questioned outside
// its window, Storno leaves nothing behind, and a save whose commit fails
// leaves nothing half-saved and can be repeated.
#include "core/MEExceptions.h"
#include "core/UDMPresets.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "registers/UEditD705.h"
#include "registers/UEditD705Zaskoleni.h"
#include "registers/UEditDEN.h"
#include "registers/UEditDTNZ.h"
#include "registers/UEditDTPG927.h"
#include "registers/UEditRazidlo.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

using TEntry = bool (*)(db::DataSet &);

// What a save attempt ended with.
struct TSaveResult
{
    // At most one of Saved and Aborted becomes true; a refusal or another error leaves both false
    // and shows up in Message.
    bool Saved = false;
    bool Aborted = false;
    QString Message;
    // Set for a refusal tied to an editor; a null here with a message means the error named no
    // control.
    QWidget *Control = nullptr;
};

// Turns the exceptions Save uses to stop into a value the tests can compare. The first matching
// handler wins, so the general Exception handler has to stay last, or it could swallow the control
// or the silent abort.
TSaveResult TrySave(TFormEditRecordBase &ADialog)
{
    TSaveResult r;
    try {
        ADialog.Save();
        r.Saved = true;
    } catch (const EMEControlDataError &e) {
        r.Message = e.Message();
        r.Control = e.Control();
    } catch (const EAbort &) {
        // An abort is silent: Message stays empty, which tells it apart from a refusal with a
        // text.
        r.Aborted = true;
    } catch (const Exception &e) {
        r.Message = e.Message();
    }
    return r;
}

// Finds the dialog from outside, because the entry routines create it themselves and hand back
// only a bool. It returns the first visible match, so it relies on one record dialog being open at
// a time.
TFormEditRecordBase *ShownDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<TFormEditRecordBase *>(w); dialog && w->isVisible())
            return dialog;
    return nullptr;
}

// The validity dates in the tests are counted from this day: 2022-03-01 is exactly two years
// later, 2022-09-01 two and a half. Moving it shifts the railway window and breaks those cases.
const QDate cExamDate(2020, 3, 1);

} // namespace

// Fixture for the dialog tests: one welder, one transaction shared by the datasets, and a database
// trigger that can make a commit fail on demand.
class RecordDialogsTest : public DM1Test
{
protected:
    // Several SQL texts in the tests spell this key out as -11, so changing it here means changing
    // them as well.
    static constexpr qint64 cWelder = -11;

    void SetUp() override
    {
        EnsureWidgetApp();
        DM1Test::SetUp();
        // A commit of a transaction that sees a basic exam with this
        // certificate number fails while the session asks for it.
        Exec(QStringLiteral("create exception TEST_COMMIT_REFUSED 'commit refused'"));
        // The exception has to exist before the trigger that names it. Until a test sets
        // FAIL_COMMIT the context variable is Null, the comparison is not true, and commits go
        // through as usual.
        Exec(QStringLiteral(
            "create trigger TEST_FAIL_COMMIT on transaction commit as begin "
            "if (rdb$get_context('USER_SESSION', 'FAIL_COMMIT') = '1' and "
            "exists(select 1 from D705 where VYSVEDCENI = 'FAIL-COMMIT')) then exception TEST_COMMIT_REFUSED; end"));
        Login();
        SetDM1(DM.get());
        Presets = std::make_unique<TDMPresets>(*DM);
        // The resolver reads Presets through this at the time a list is asked for, so it must be
        // removed before Presets goes away.
        TMEditRepository::SetListResolver([this](const QString &AName) -> QAbstractItemModel * {
            return Presets->List(AName);
        });
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) "
                            "values (:ID, '1980-01-01', 'A1', 'NOVÁK', 'Jan')"),
             {{QStringLiteral("ID"), cWelder}});
        // Open gives this one transaction to the datasets both for reading and for writing.
        Tr = std::make_unique<db::Transaction>(DM->Database());
    }

    void TearDown() override
    {
        // Taken down from the users to the used: the datasets hold a raw pointer to Tr, Tr belongs
        // to the database of DM, and the list resolver reaches into Presets. Resetting in another
        // order would leave one of them pointing at a destroyed object.
        Sets.clear();
        Tr.reset();
        TMEditRepository::SetListResolver({});
        Presets.reset();
        SetDM1(nullptr);
        DM1Test::TearDown();
    }

    // The welder's rows of a table, as the welder card holds them.
    db::DataSet &Open(const QString &ATable)
    {
        auto ds = std::make_unique<db::DataSet>(&DM->Database());
        // Reading and updating share the transaction, so the commit a dialog makes covers the very
        // transaction the rows were read in.
        ds->SetTransaction(Tr.get());
        ds->SetUpdateTransaction(Tr.get());
        // A table name cannot be a bound parameter, so it is formatted into the text, while the
        // welder's key is bound. The order by ID keeps the row order fixed.
        ds->SetSelectSQL(QStringLiteral("select * from %1 where IDSVARECE = :IDSVARECE order by ID").arg(ATable));
        ds->SetParam(QStringLiteral("IDSVARECE"), cWelder);
        ds->Open();
        Sets.push_back(std::move(ds));
        // The reference stays valid when later calls make the vector grow, because only the
        // unique_ptr moves and not the dataset. Tests depend on this when they hold one dataset
        // and open another.
        return *Sets.back();
    }

    // A new row with its key filled, as the caller prepares it.
    void Append(db::DataSet &ADs, const QString &ATable)
    {
        // Puts the dataset in insert state first, since the values below belong to the new row.
        ADs.Append();
        // The generator is named after the table, for instance GEN_DTNZ_ID for DTNZ. Generators
        // stand outside transaction control, so a number drawn for a row that is then cancelled is
        // not given back.
        ADs.SetValue(QStringLiteral("ID"), Value(QStringLiteral("select gen_id(GEN_%1_ID, 1) from RDB$DATABASE").arg(ATable)));
        ADs.SetValue(QStringLiteral("IDSVARECE"), cWelder);
    }

    // Goes through the fixture's Value and not through Tr, so it does not count a row that Tr
    // holds uncommitted.
    int Count(const QString &ASQL) { return Value(ASQL).toInt(); }

    // Runs the entry routine; AWork acts on the shown dialog, which is
    // closed afterwards when AWork left it open.
    bool Run(TEntry AEntry, db::DataSet &ADs, const std::function<void(TFormEditRecordBase &)> &AWork)
    {
        bool shown = false;
        // AEntry blocks while the dialog is open, so the work is queued beforehand and runs from
        // the dialog's own event loop. The lambda may take the locals by reference because Run is
        // still waiting in AEntry at that moment.
        QTimer::singleShot(0, [&] {
            TFormEditRecordBase *dialog = ShownDialog();
            // Without a dialog, shown stays false and the expectation after AEntry reports it,
            // instead of AWork getting a null pointer.
            if (!dialog)
                return;
            shown = true;
            AWork(*dialog);
            // A failed ASSERT inside AWork returns from AWork only, so control still gets here.
            // Closing a dialog that has no modal result lets AEntry return; otherwise the test
            // would hang in the modal loop.
            if (dialog->ModalResult() == mrNone)
                dialog->close();
        });
        const bool result = AEntry(ADs);
        // Guards against a test that passes without its checks having run: an entry routine that
        // returns at once would skip AWork altogether.
        EXPECT_TRUE(shown);
        return result;
    }

    std::unique_ptr<TDMPresets> Presets;
    std::unique_ptr<db::Transaction> Tr;
    std::vector<std::unique_ptr<db::DataSet>> Sets;
};

// ------------------------------------------------------- required values

struct TRequired
{
    QString Editor;  // column, or label of an unbound editor
    QString Message; // "" for an optional value filled on the way
    QVariant Value;
};

// One dialog with the values it insists on. The test walks Required from front to back, so the
// order of the list is itself part of what is checked.
struct TDialogCase
{
    const char *Name;
    TEntry Entry;
    QString Table;
    QList<TRequired> Required; // in the order they are checked
};

// Proves the order of the checks, not just their presence: before each value is entered a save
// must name exactly that value, so the next refusal can only come from the next entry in the list.
// After the last one the same dialog must save.
TEST_F(RecordDialogsTest, EachDialogRefusesItsMissingValuesInOrderAndThenSavesTheRow)
{
    const QString zkouskaMsg = QStringLiteral("Označení zkoušky je nutno zadat");
    // The values are picked so that no further check steps in. Standard 1 of the EN exam needs no
    // renewal choice, and the railway validity of 2022-03-01 lies two years after the exam, where
    // no question is asked. The railway norm is found by its label because its editor is not bound
    // to a column.
    const QList<TDialogCase> cases = {
        {"basic exam", EditD705Record, QStringLiteral("D705"), {{QStringLiteral("ZKOUSKA"), zkouskaMsg, QStringLiteral("ZK 111 W01")}}},
        {"training", EditD705ZaskoleniRecord, QStringLiteral("D705ZASKOLENI"),
         {{QStringLiteral("ZKOUSKA"), zkouskaMsg, QStringLiteral("ZP 111 1.1")}}},
        {"EN exam", EditDENRecord, QStringLiteral("DEN"),
         {{QStringLiteral("ZKOUSKA"), QStringLiteral("Zkoušku je nutno zadat"), QStringLiteral("EN 287-1 111 P BW 1.1 B")},
          {QStringLiteral("CISLOEN"), QStringLiteral("EN normu je nutno zadat"), 1},
          {QStringLiteral("TYPODBER"), QStringLiteral("Typ odběratele je nutno zadat"), QStringLiteral("S")},
          {QStringLiteral("ZO"), QStringLiteral("Číslo ZO je nutno zadat"), QStringLiteral("12")},
          {QStringLiteral("DIVIZE"), QStringLiteral("Číslo divize je nutno zadat"), 1},
          {QStringLiteral("VYSVEDCENI"), QStringLiteral("Číslo vysvědčení je nutno zadat"), QStringLiteral("V-1")},
          {QStringLiteral("DATUMZKOUSKY"), QStringLiteral("Datum zkoušky je nutno zadat"), cExamDate}}},
        {"TPG exam", EditDTPG927Record, QStringLiteral("DTPG927"),
         {{QStringLiteral("ZKOUSKA"), zkouskaMsg, QStringLiteral("C-U/P.t")}}},
        {"railway exam", EditDTNZRecord, QStringLiteral("DTNZ"),
         {{QStringLiteral("Zkušební norma:"), QStringLiteral("Zkušební normu je nutno zadat"), 50715},
          {QStringLiteral("ZKOUSKA"), zkouskaMsg, QStringLiteral("C-I K/2")},
          {QStringLiteral("ZO"), QStringLiteral("Číslo zkušební organizace je nutno zadat"), QStringLiteral("12")},
          {QStringLiteral("DIVIZE"), QStringLiteral("Číslo divize zkušební organizace je nutno zadat"), 2},
          {QStringLiteral("VYSVEDCENI"), QStringLiteral("Číslo vydaného osvědčení je nutno zadat"), QStringLiteral("V-2")},
          {QStringLiteral("DATUMZKOUSKY"), QStringLiteral("Datum zkoušky je nutno zadat"), cExamDate},
          {QStringLiteral("DATUMPLATNOSTI"), QStringLiteral("Datum ukončení platnosti zkoušky je nutno zadat"),
           QDate(2022, 3, 1)}}},
        {"stamp", EditRazidloRecord, QStringLiteral("RAZIDLA"),
         {{QStringLiteral("RAZIDLO"), QStringLiteral("Číslo razidla je nutno zadat"), QStringLiteral("R 17")},
          {QStringLiteral("DATUMVYDANI"), QStringLiteral("Datum vydání razidla je nutno zadat"), cExamDate}}},
    };
    for (const TDialogCase &c : cases) {
        SCOPED_TRACE(c.Name);
        db::DataSet &ds = Open(c.Table);
        Append(ds, c.Table);
        const bool saved = Run(c.Entry, ds, [&](TFormEditRecordBase &ADialog) {
            for (const TRequired &r : c.Required) {
                QWidget *editor = ADialog.Editor(r.Editor);
                // The later steps need the editor, so a wrong name ends this dialog's work here;
                // Run then closes the dialog and the expectation on saved fails too.
                ASSERT_NE(editor, nullptr) << r.Editor.toStdString();
                const TSaveResult refused = TrySave(ADialog);
                EXPECT_EQ(refused.Message, r.Message);
                EXPECT_EQ(refused.Control, editor);
                // A refusal must not post or cancel the row, or the next attempt would work on
                // nothing.
                EXPECT_EQ(ds.State(), db::DataSetState::Insert);
                // Entered through the editor and not with ds.SetValue, so the way from the control
                // to the row is tested along with the save.
                TMDataBindings::SetEditorValue(editor, r.Value);
            }
            EXPECT_TRUE(TrySave(ADialog).Saved);
        });
        EXPECT_TRUE(saved);
        EXPECT_EQ(ds.State(), db::DataSetState::Browse);
        // Committed: another attachment sees the row.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1 where IDSVARECE = -11").arg(c.Table)), 1);
    }
    // The norm's editor is unbound, so this shows that the save carries its choice into CISLOEN.
    EXPECT_EQ(Value(QStringLiteral("select CISLOEN from DTNZ")).toInt(), 50715);
    EXPECT_EQ(Value(QStringLiteral("select ZKOUSKA from DEN")).toString(), QStringLiteral("EN 287-1 111 P BW 1.1 B"));
}

// ------------------------------------------------------------- duplicates

TEST_F(RecordDialogsTest, ADesignationTheWelderHoldsIsRefusedInItsOwnTableOnly)
{
    // Inserted before Open so that the dataset already holds both rows when the dialog collects
    // the welder's designations.
    Exec(QStringLiteral("insert into D705 (ID, IDSVARECE, ZKOUSKA) values (101, -11, 'ZK 111 W01')"));
    Exec(QStringLiteral("insert into D705 (ID, IDSVARECE, ZKOUSKA) values (102, -11, 'ZK 135 W01')"));
    db::DataSet &d705 = Open(QStringLiteral("D705"));

    // A second basic exam with the same designation.
    Append(d705, QStringLiteral("D705"));
    d705.SetValue(QStringLiteral("ZKOUSKA"), QStringLiteral("ZK 111 W01"));
    EXPECT_FALSE(Run(EditD705Record, d705, [&](TFormEditRecordBase &ADialog) {
        // Zkousky lists the designations the new one must differ from. For a new row these are
        // both existing ones; the row being inserted, though it already carries ZK 111 W01, adds
        // no entry of its own.
        EXPECT_EQ(ADialog.Zkousky(), QStringList({QStringLiteral("ZK 111 W01"), QStringLiteral("ZK 135 W01")}));
        const TSaveResult r = TrySave(ADialog);
        EXPECT_EQ(r.Message, QStringLiteral("Svářeč již zkoušku \"ZK 111 W01\" vlastní"));
        EXPECT_EQ(r.Control, ADialog.Editor(QStringLiteral("ZKOUSKA")));
        EXPECT_EQ(d705.State(), db::DataSetState::Insert);
    }));
    // The refused dialog was closed by Run, so the two rows inserted at the start are still the
    // only ones.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from D705")), 2);

    // Editing a row without changing its designation; changing it to the
    // other row's designation is refused.
    ASSERT_TRUE(d705.Locate(QStringLiteral("ID"), {101}));
    d705.Edit();
    EXPECT_TRUE(Run(EditD705Record, d705, [&](TFormEditRecordBase &ADialog) {
        // On an edit the row's own designation is left out: row 101 holds ZK 111 W01, so ZK 135
        // W01 alone remains. That is why setting ZK 111 W01 back below saves.
        EXPECT_EQ(ADialog.Zkousky(), QStringList({QStringLiteral("ZK 135 W01")}));
        TMDataBindings::SetEditorValue(ADialog.Editor(QStringLiteral("ZKOUSKA")), QStringLiteral("ZK 135 W01"));
        EXPECT_EQ(TrySave(ADialog).Message, QStringLiteral("Svářeč již zkoušku \"ZK 135 W01\" vlastní"));
        TMDataBindings::SetEditorValue(ADialog.Editor(QStringLiteral("ZKOUSKA")), QStringLiteral("ZK 111 W01"));
        EXPECT_TRUE(TrySave(ADialog).Saved);
    }));

    // The same designation as a training is another table's.
    db::DataSet &training = Open(QStringLiteral("D705ZASKOLENI"));
    Append(training, QStringLiteral("D705ZASKOLENI"));
    training.SetValue(QStringLiteral("ZKOUSKA"), QStringLiteral("ZK 111 W01"));
    EXPECT_TRUE(Run(EditD705ZaskoleniRecord, training,
                    [&](TFormEditRecordBase &ADialog) { EXPECT_TRUE(TrySave(ADialog).Saved); }));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from D705ZASKOLENI where ZKOUSKA = 'ZK 111 W01'")), 1);
}

TEST_F(RecordDialogsTest, TheRailwayDuplicateCheckRunsOnEditsLeavingTheRowItselfOut)
{
    // Both rows are complete and share the norm 50715, so the edit below can only be refused for
    // its designation.
    Exec(QStringLiteral("insert into DTNZ (ID, IDSVARECE, ZKOUSKA, CISLOEN, ZO, DIVIZE, VYSVEDCENI, DATUMZKOUSKY, "
                        "DATUMPLATNOSTI) values (101, -11, 'C-I K/2', 50715, 1, 1, 'A', '2020-03-01', '2022-03-01')"));
    Exec(QStringLiteral("insert into DTNZ (ID, IDSVARECE, ZKOUSKA, CISLOEN, ZO, DIVIZE, VYSVEDCENI, DATUMZKOUSKY, "
                        "DATUMPLATNOSTI) values (102, -11, 'C-R K/2', 50715, 1, 1, 'B', '2020-03-01', '2022-03-01')"));
    db::DataSet &ds = Open(QStringLiteral("DTNZ"));

    ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), {102}));
    ds.Edit();
    EXPECT_TRUE(Run(EditDTNZRecord, ds, [&](TFormEditRecordBase &ADialog) {
        // Run hands over the base class; the cast holds because EditDTNZRecord opens this dialog
        // type.
        auto &dialog = static_cast<TFormEditDTNZ &>(ADialog);
        EXPECT_EQ(dialog.cxcbNorma->currentData().toInt(), 50715);
        EXPECT_EQ(dialog.cxcbZkouska->count(), 0); // until a norm is chosen again
        // The blanks around the text are deliberate: the message quotes C-I K/2 without them, so
        // the text is trimmed before it is compared.
        dialog.cxcbZkouska->setEditText(QStringLiteral(" C-I K/2 "));
        const TSaveResult r = TrySave(dialog);
        EXPECT_EQ(r.Message, QStringLiteral("Svářeč již zkoušku \"C-I K/2\" vlastní"));
        EXPECT_EQ(r.Control, dialog.cxcbZkouska);
        // The row's own designation is no duplicate of itself.
        dialog.cxcbZkouska->setEditText(QStringLiteral("C-R K/2"));
        EXPECT_TRUE(TrySave(dialog).Saved);
    }));

    // A new row: the designation is the welder's under the other norm only.
    Append(ds, QStringLiteral("DTNZ"));
    EXPECT_TRUE(Run(EditDTNZRecord, ds, [&](TFormEditRecordBase &ADialog) {
        auto &dialog = static_cast<TFormEditDTNZ &>(ADialog);
        dialog.cxcbNorma->setCurrentIndex(dialog.cxcbNorma->findData(50715));
        // Choosing a norm fills the list of designations: 7 entries for 50715, and 12 after the
        // switch to 50716 below.
        EXPECT_EQ(dialog.cxcbZkouska->count(), 7);
        dialog.cxcbZkouska->setEditText(QStringLiteral("C-I K/2"));
        for (const char *field : {"ZO", "VYSVEDCENI"})
            TMDataBindings::SetEditorValue(dialog.Editor(QString::fromLatin1(field)), QStringLiteral("3"));
        TMDataBindings::SetEditorValue(dialog.Editor(QStringLiteral("DIVIZE")), 1);
        TMDataBindings::SetEditorValue(dialog.Editor(QStringLiteral("DATUMZKOUSKY")), cExamDate);
        TMDataBindings::SetEditorValue(dialog.Editor(QStringLiteral("DATUMPLATNOSTI")), QDate(2022, 3, 1));
        EXPECT_EQ(TrySave(dialog).Message, QStringLiteral("Svářeč již zkoušku \"C-I K/2\" vlastní"));
        // The typed designation outlives the change of norm, as the save below succeeds without
        // entering it again. A duplicate is therefore the pair of norm and designation: C-I K/2 is
        // taken under 50715 by row 101 but free under 50716.
        dialog.cxcbNorma->setCurrentIndex(dialog.cxcbNorma->findData(50716));
        EXPECT_EQ(dialog.cxcbZkouska->count(), 12);
        EXPECT_TRUE(TrySave(dialog).Saved);
        // No norm: no designations, and the designation is cleared.
        dialog.cxcbNorma->setCurrentIndex(-1);
        EXPECT_EQ(dialog.cxcbZkouska->count(), 0);
        EXPECT_EQ(dialog.cxcbZkouska->currentText(), QString());
    }));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from DTNZ where CISLOEN = 50716 and ZKOUSKA = 'C-I K/2'")), 1);
}

// ------------------------------------------------------ the dialogs' rules

TEST_F(RecordDialogsTest, AnUntouchedTrainingKeepsItsCustomerType)
{
    // S checks the first button, T the second, and Null neither. The Null case matters most: a
    // save that falls back to one of the buttons would turn an unknown type into a definite one.
    const struct
    {
        int ID;
        const char *TypOdber; // nullptr: Null
        bool Skola, Technolog;
    } cases[] = {{101, "S", true, false}, {102, "T", false, true}, {103, nullptr, false, false}};
    // Each row gets its own designation, ZP 101 to ZP 103, because the dialog refuses one the
    // welder already holds.
    for (const auto &c : cases)
        Exec(QStringLiteral("insert into D705ZASKOLENI (ID, IDSVARECE, ZKOUSKA, TYPODBER) values (:ID, -11, :Z, :T)"),
             {{QStringLiteral("ID"), c.ID},
              {QStringLiteral("Z"), QStringLiteral("ZP %1").arg(c.ID)},
              {QStringLiteral("T"), c.TypOdber ? QVariant(QString::fromLatin1(c.TypOdber)) : QVariant()}});
    db::DataSet &ds = Open(QStringLiteral("D705ZASKOLENI"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ID);
        ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), {c.ID}));
        ds.Edit();
        EXPECT_TRUE(Run(EditD705ZaskoleniRecord, ds, [&](TFormEditRecordBase &ADialog) {
            auto &dialog = static_cast<TFormEditD705Zaskoleni &>(ADialog);
            EXPECT_EQ(dialog.rbSkola->isChecked(), c.Skola);
            EXPECT_EQ(dialog.rbTechnolog->isChecked(), c.Technolog);
            // Saved without touching a button, so the value read back next shows what the dialog
            // writes by itself.
            EXPECT_TRUE(TrySave(dialog).Saved);
        }));
        EXPECT_EQ(Value(QStringLiteral("select TYPODBER from D705ZASKOLENI where ID = :ID"), {{QStringLiteral("ID"), c.ID}}),
                  c.TypOdber ? QVariant(QString::fromLatin1(c.TypOdber)) : QVariant());
    }
    // A choice is stored.
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), {103}));
    // Row 103 still has Null after the loop, so a stored T can only come from the button set here.
    ds.Edit();
    EXPECT_TRUE(Run(EditD705ZaskoleniRecord, ds, [&](TFormEditRecordBase &ADialog) {
        static_cast<TFormEditD705Zaskoleni &>(ADialog).rbTechnolog->setChecked(true);
        EXPECT_TRUE(TrySave(ADialog).Saved);
    }));
    EXPECT_EQ(Value(QStringLiteral("select TYPODBER from D705ZASKOLENI where ID = 103")).toString(), QStringLiteral("T"));
}

TEST_F(RecordDialogsTest, TheRenewalBoxFollowsTheStandard)
{
    db::DataSet &ds = Open(QStringLiteral("DEN"));
    Append(ds, QStringLiteral("DEN"));
    // Reads the displayed texts, since the keys stay a and b while the wording changes with the
    // standard.
    const auto rows = [](TMLookupComboBox *ABox) {
        QStringList texts;
        for (int i = 0; i < ABox->count(); ++i)
            texts.append(ABox->itemText(i));
        return texts;
    };
    EXPECT_TRUE(Run(EditDENRecord, ds, [&](TFormEditRecordBase &ADialog) {
        auto &dialog = static_cast<TFormEditDEN &>(ADialog);
        TMLookupComboBox *renewal = dialog.cxlcbZpusobObnoveni;
        // No standard is chosen yet, so there is nothing to renew by and the box is hidden.
        EXPECT_FALSE(renewal->isVisible());
        const QList<std::pair<const char *, QVariant>> values = {
            {"ZKOUSKA", QStringLiteral("ISO 9606-1 135 P FW 1.1")}, {"TYPODBER", QStringLiteral("T")},
            {"ZO", QStringLiteral("5")}, {"DIVIZE", 1}, {"VYSVEDCENI", QStringLiteral("77")}, {"DATUMZKOUSKY", cExamDate}};
        // Fills the other required values first, so that the refusal below can only be about the
        // renewal.
        for (const auto &[field, value] : values)
            TMDataBindings::SetEditorValue(dialog.Editor(QString::fromLatin1(field)), value);
        auto *standard = static_cast<TMLookupComboBox *>(dialog.Editor(QStringLiteral("CISLOEN")));

        standard->SetKeyValue(9606);
        EXPECT_TRUE(renewal->isVisible());
        EXPECT_EQ(rows(renewal), QStringList({QStringLiteral("a) každé tři roky"), QStringLiteral("b) každé dva roky")}));
        // The renewal is required as soon as the box is shown; the refusal points at the box
        // itself.
        const TSaveResult r = TrySave(dialog);
        EXPECT_EQ(r.Message, QStringLiteral("Způsob obnovení je nutno zadat"));
        EXPECT_EQ(r.Control, renewal);

        renewal->SetKeyValue(QStringLiteral("a"));
        // Changing between two standards that both know renewals swaps the texts, from three years
        // to six for a, but keeps the chosen key.
        standard->SetKeyValue(14732);
        EXPECT_EQ(rows(renewal), QStringList({QStringLiteral("a) každých šest let"), QStringLiteral("b) každé dva roky")}));
        EXPECT_EQ(renewal->KeyValue().toString(), QStringLiteral("a"));

        // A standard without renewals hides the box and also drops the key a chosen before. Were
        // it only hidden, the old choice would be saved unseen; the Null read back at the end
        // checks this.
        standard->SetKeyValue(1); // EN 287-1
        EXPECT_FALSE(renewal->isVisible());
        EXPECT_TRUE(renewal->KeyValue().isNull());
        EXPECT_TRUE(TrySave(dialog).Saved);
    }));
    EXPECT_TRUE(Value(QStringLiteral("select ZPUSOBOBNOVENI from DEN")).isNull());
    EXPECT_EQ(Value(QStringLiteral("select CISLOEN from DEN")).toInt(), 1);
}

TEST_F(RecordDialogsTest, TheTPGTestSystemsAreThoseOfItsCourses)
{
    db::DataSet &ds = Open(QStringLiteral("DTPG927"));
    Append(ds, QStringLiteral("DTPG927"));
    EXPECT_FALSE(Run(EditDTPG927Record, ds, [&](TFormEditRecordBase &ADialog) {
        auto *systems = static_cast<TMLookupComboBox *>(ADialog.Editor(QStringLiteral("TYPSYSTEMU")));
        QVariantList keys;
        for (int i = 0; i < systems->count(); ++i) {
            // KeyValue gives the key of the current entry only, so each entry is selected in turn
            // to collect them. The changes this makes to the row do not matter, as it is never
            // saved.
            systems->setCurrentIndex(i);
            keys.append(systems->KeyValue());
        }
        // The system with key 2 is not offered, and the last entry is an empty choice with a Null
        // key.
        EXPECT_EQ(keys, QVariantList({0, 1, 3, QVariant()}));
        // An invalid designation: the user wants to enter it again.
        TMDataBindings::SetEditorValue(ADialog.Editor(QStringLiteral("ZKOUSKA")), QStringLiteral("C-U/X"));
        Questions.Answers = {MEMsgResult::idYes};
        // Yes means going back to the designation, so the save ends as a silent abort and not as
        // an error with a message.
        EXPECT_TRUE(TrySave(ADialog).Aborted);
        EXPECT_EQ(Questions.CountContaining(QStringLiteral("Označení zkoušky \"C-U/X\" není platné")), 1);
        EXPECT_EQ(ds.State(), db::DataSetState::Insert);
    }));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from DTPG927")), 0);
}

// The exam is on 2020-03-01 and the designations run two years, so the window goes from 2022-03-01
// to 2022-09-01, six months more, with both ends included. The cases sit on the two ends and one
// day outside them: 2022-02-28 is too low, 2022-09-02 too high.
TEST_F(RecordDialogsTest, TheRailwayValidityDateIsQuestionedOutsideItsWindow)
{
    // Designations of ČD TNŽ 05 0715 valid for two years (one each: the
    // welder may hold a designation once).
    const struct
    {
        QString Zkouska;
        QDate Validity;
        // Empty when the date is to be accepted without a question.
        QString Question;
    } cases[] = {
        {QStringLiteral("C-I K/2"), QDate(2022, 2, 28),
         QStringLiteral("Datum platnosti je příliš nízké! Opravdu chcete pokračovat?")},
        {QStringLiteral("C-R K/2"), QDate(2022, 3, 1), {}},
        {QStringLiteral("C-E 2/K"), QDate(2022, 9, 1), {}},
        {QStringLiteral("C-M 2/K"), QDate(2022, 9, 2),
         QStringLiteral("Datum platnosti je příliš vysoké! Opravdu chcete pokračovat?")},
    };
    db::DataSet &ds = Open(QStringLiteral("DTNZ"));
    // Serves twice: as the certificate number of each row and as the count of rows that must exist
    // after each case.
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Validity.toString(Qt::ISODate).toStdString());
        Append(ds, QStringLiteral("DTNZ"));
        // Drops the questions of earlier cases, so the size checks below see this case alone.
        Questions.Asked.clear();
        Run(EditDTNZRecord, ds, [&](TFormEditRecordBase &ADialog) {
            auto &dialog = static_cast<TFormEditDTNZ &>(ADialog);
            dialog.cxcbNorma->setCurrentIndex(dialog.cxcbNorma->findData(50715));
            dialog.cxcbZkouska->setEditText(c.Zkouska);
            const QList<std::pair<const char *, QVariant>> values = {
                {"ZO", QStringLiteral("1")}, {"DIVIZE", 1}, {"VYSVEDCENI", QStringLiteral("%1").arg(++id)},
                {"DATUMZKOUSKY", cExamDate}, {"DATUMPLATNOSTI", c.Validity}};
            for (const auto &[field, value] : values)
                TMDataBindings::SetEditorValue(dialog.Editor(QString::fromLatin1(field)), value);
            if (c.Question.isEmpty()) {
                EXPECT_TRUE(TrySave(dialog).Saved);
                EXPECT_TRUE(Questions.Asked.empty());
                // Leaves the lambda only; the row count after Run is still checked for this case.
                return;
            }
            // No (the default answer): the date is to be corrected.
            EXPECT_TRUE(TrySave(dialog).Aborted);
            // Has to be an ASSERT, since the next lines index the first question and would read
            // past the end of an empty list.
            ASSERT_EQ(Questions.Asked.size(), 1U);
            EXPECT_EQ(Questions.Asked[0].Text, c.Question);
            // The second button, No, is the default, so confirming by habit does not let an
            // unusual date through.
            EXPECT_EQ(Questions.Asked[0].Flags, MEMsgFlags::mbYesNo | MEMsgFlags::mbIconWarning | MEMsgFlags::mbDefButton2);
            EXPECT_EQ(ds.State(), db::DataSetState::Insert);
            // Yes: the date is meant.
            Questions.Answers = {MEMsgResult::idYes};
            EXPECT_TRUE(TrySave(dialog).Saved);
        });
        // Saved once, with or without the question.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from DTNZ")), id);
    }
}

// ---------------------------------------------------- Storno and failures

TEST_F(RecordDialogsTest, StornoOfANewRowLeavesNoRowAndTheStampIsLeftToItsCaller)
{
    db::DataSet &d705 = Open(QStringLiteral("D705"));
    Append(d705, QStringLiteral("D705"));
    EXPECT_FALSE(Run(EditD705Record, d705, [&](TFormEditRecordBase &ADialog) {
        TMDataBindings::SetEditorValue(ADialog.Editor(QStringLiteral("ZKOUSKA")), QStringLiteral("ZK 111 W01"));
        // Cancel sets a modal result itself, so Run finds nothing left to close. The typed
        // designation must vanish with the row.
        ADialog.ActionCancel->trigger();
    }));
    EXPECT_EQ(d705.State(), db::DataSetState::Browse);
    EXPECT_EQ(d705.RecordCount(), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from D705")), 0);

    // Closed with the window button: the exam dialog cancels the row, the
    // stamp dialog leaves it to its caller.
    Append(d705, QStringLiteral("D705"));
    // The empty work leaves the dialog without a result, so Run closes it as the window button
    // would.
    EXPECT_FALSE(Run(EditD705Record, d705, [](TFormEditRecordBase &) {}));
    EXPECT_EQ(d705.State(), db::DataSetState::Browse);
    db::DataSet &stamps = Open(QStringLiteral("RAZIDLA"));
    Append(stamps, QStringLiteral("RAZIDLA"));
    EXPECT_FALSE(Run(EditRazidloRecord, stamps, [](TFormEditRecordBase &) {}));
    // The new row is still pending here, unlike in the exam dialog: whoever calls the stamp dialog
    // has to cancel or post it.
    EXPECT_EQ(stamps.State(), db::DataSetState::Insert);
}

// Plays a refused commit through for a new row and for an edit. In both the dataset must return to
// the state it had before the save, so the user can try again or cancel.
TEST_F(RecordDialogsTest, AFailedCommitLeavesNothingHalfSavedAndARetrySavesTheRowOnce)
{
    // Session variables belong to one connection, so the flag is set through Tr, the transaction
    // the dialog commits. The trigger then finds it in the same session.
    const auto failCommits = [this](bool AFail) {
        db::Statement::QueryValue(DM->Database(), Tr.get(),
                                  QStringLiteral("select rdb$set_context('USER_SESSION', 'FAIL_COMMIT', :F) from RDB$DATABASE"),
                                  {{QStringLiteral("F"), AFail ? QStringLiteral("1") : QStringLiteral("0")}});
    };
    db::DataSet &ds = Open(QStringLiteral("D705"));
    Append(ds, QStringLiteral("D705"));
    // Kept to show that the failed save gives back the same new row and does not draw another key.
    const QVariant id = ds.Value(QStringLiteral("ID"));
    failCommits(true);
    EXPECT_TRUE(Run(EditD705Record, ds, [&](TFormEditRecordBase &ADialog) {
        TMDataBindings::SetEditorValue(ADialog.Editor(QStringLiteral("ZKOUSKA")), QStringLiteral("ZK 111 W01"));
        TMDataBindings::SetEditorValue(ADialog.Editor(QStringLiteral("VYSVEDCENI")), QStringLiteral("FAIL-COMMIT"));
        const TSaveResult failed = TrySave(ADialog);
        EXPECT_FALSE(failed.Saved);
        EXPECT_TRUE(failed.Message.contains(QStringLiteral("commit refused"))) << failed.Message.toStdString();
        // Back in insert state with the values typed; no row in the buffer
        // or the transaction.
        EXPECT_EQ(ds.State(), db::DataSetState::Insert);
        EXPECT_EQ(ds.RecordCount(), 0);
        EXPECT_EQ(ds.Value(QStringLiteral("ID")), id);
        EXPECT_EQ(ds.Value(QStringLiteral("ZKOUSKA")).toString(), QStringLiteral("ZK 111 W01"));
        // Asked through Tr itself, which would see its own uncommitted row; a count of zero shows
        // the insert was undone and that a retry cannot add it twice.
        EXPECT_EQ(db::Statement::QueryValue(DM->Database(), Tr.get(), QStringLiteral("select count(*) from D705")).toInt(), 0);
        // The retry once the commit goes through.
        failCommits(false);
        // The certificate number is still FAIL-COMMIT; the cleared flag alone lets this commit
        // pass.
        EXPECT_TRUE(TrySave(ADialog).Saved);
    }));
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from D705")), 1);

    // An edit whose commit fails keeps the old row in the database and the
    // typed values in the edit.
    Exec(QStringLiteral("update D705 set VYSVEDCENI = 'V-1'"));
    // The update above went past the dataset, so its buffer must be read again. It also replaced
    // FAIL-COMMIT with V-1, so from now on the trigger can only be set off by the edit that
    // follows.
    ds.Refresh();
    ds.Edit();
    failCommits(true);
    EXPECT_FALSE(Run(EditD705Record, ds, [&](TFormEditRecordBase &ADialog) {
        TMDataBindings::SetEditorValue(ADialog.Editor(QStringLiteral("ZKOUSKA")), QStringLiteral("ZK 135 W01"));
        TMDataBindings::SetEditorValue(ADialog.Editor(QStringLiteral("VYSVEDCENI")), QStringLiteral("FAIL-COMMIT"));
        EXPECT_FALSE(TrySave(ADialog).Saved);
        EXPECT_EQ(ds.State(), db::DataSetState::Edit);
        EXPECT_EQ(ds.Value(QStringLiteral("ZKOUSKA")).toString(), QStringLiteral("ZK 135 W01"));
        // Cancelling after the failed save must bring the old values back in the dataset as well,
        // which is checked after Run.
        ADialog.ActionCancel->trigger();
    }));
    failCommits(false);
    EXPECT_EQ(ds.Value(QStringLiteral("ZKOUSKA")).toString(), QStringLiteral("ZK 111 W01"));
    // Joins both columns, so one comparison shows that neither of the typed values reached the
    // database.
    EXPECT_EQ(Value(QStringLiteral("select ZKOUSKA || '/' || VYSVEDCENI from D705")).toString(),
              QStringLiteral("ZK 111 W01/V-1"));
}
