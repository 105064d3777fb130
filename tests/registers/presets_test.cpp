// The preset editors on a real database: the course presets (sorted on
// opening, the four checks in their order, every change saved or dropped
// together, the delete action after the last row) and the pick lists of
// the exam designations (the standard required where the list has one, a
// duplicate refused with the central key message, gases without it).
#include "core/MEExceptions.h"
#include "core/UDM1DataSetEvents.h"
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"
#include "registers/UEditPresetEN.h"
#include "registers/UPresetZakladni.h"
#include "tests/registers/registers_fixture.h"
#include "tests/support/ErrorOf.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

namespace {

// Runs the preset editors without showing them: a test fills the public controls, calls the form's
// own actions and then compares two views of the data. One is what the grid shows, the other what
// separate SQL queries find in the table. The gap between them matters, because the forms post
// rows into their dataset first and the table keeps them only after a save. Deleting asks a
// question, so a test has to put its answer into Questions before it triggers the action.
class PresetsTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        // The designations go in as 311, 111, 135, neither ascending nor descending, so a list
        // that merely kept the insertion order would fail the sorting test.
        for (const char *zkouska : {"ZK 311 1.1", "ZK 111 1.1", "ZK 135 1.1"})
            Exec(QStringLiteral("insert into TEXTPROTOKOLYZAKLADNI (ZKOUSKA, NAZEV, HODINTEORIE, HODINPRAXE) "
                                "values (:Z, 'Kurz', 10, 20)"),
                 {{QStringLiteral("Z"), QString::fromLatin1(zkouska)}});
    }

    // Reads the cells through the view's model, so the result is the displayed text in the
    // displayed order, not the dataset's raw values.
    static QStringList Shown(const TFormPresetGridBase &AForm, const QString &AField)
    {
        QStringList values;
        // The dataset's field index is used as the model's column number. This holds only while
        // the grid's model keeps its columns in field order.
        const int column = AForm.pFIBDataSetPresets->FieldIndex(AField);
        for (int r = 0; r < AForm.RowCount(); ++r)
            values << AForm.cxGridPresets->model()->index(r, column).data().toString();
        return values;
    }

    QStringList Stored() { return StoredOf(QStringLiteral("TEXTPROTOKOLYZAKLADNI"), QStringLiteral("ZKOUSKA")); }

    // Fetches one value per query, stepping the offset from 0 to count - 1. The sort on the
    // selected column keeps the offsets consistent between queries. Table and field are pasted
    // into the text because SQL parameters cannot stand for identifiers, so pass only fixed names.
    // The trim removes padding, which would break the comparisons.
    QStringList StoredOf(const QString &ATable, const QString &AField)
    {
        QStringList values;
        const int count = Value(QStringLiteral("select count(*) from %1").arg(ATable)).toInt();
        for (int i = 0; i < count; ++i)
            values << Value(QStringLiteral("select %1 from %2 order by %1 offset %3 rows fetch next 1 rows only")
                                .arg(AField, ATable)
                                .arg(i))
                          .toString()
                          .trimmed();
        return values;
    }
};

TEST_F(PresetsTest, CoursePresetsAreListedByDesignationAndTheKindIsChecked)
{
    TFormPresetZakladni basic(*DM, 0);
    EXPECT_EQ(basic.windowTitle(), QStringLiteral("Předvolby základních zkoušek"));
    EXPECT_EQ(Shown(basic, QStringLiteral("ZKOUSKA")),
              (QStringList{QStringLiteral("ZK 111 1.1"), QStringLiteral("ZK 135 1.1"), QStringLiteral("ZK 311 1.1")}));
    // The edit boxes follow the focused row, and right after opening that is the first one in
    // sorted order, not the first inserted.
    EXPECT_EQ(basic.edZKOUSKA->text(), QStringLiteral("ZK 111 1.1"));
    TFormPresetZakladni trained(*DM, 1);
    EXPECT_EQ(trained.windowTitle(), QStringLiteral("Předvolby zaškolených pracovníků"));
    // The three rows from SetUp belong to kind 0, so kind 1 opens empty.
    EXPECT_EQ(trained.RowCount(), 0);
    // The kind is checked during construction, so a wrong one leaves no form behind.
    EXPECT_EQ(testsupport::ErrorOf([&] { TFormPresetZakladni wrong(*DM, 2); }), QStringLiteral("Chybný typ zkoušky"));
}

TEST_F(PresetsTest, ACourseRowIsCheckedInOrderBeforeItIsPosted)
{
    // Each case fills one field more than the one before, so the message shows which check comes
    // next. The two blanks in the fourth case prove that a name of spaces counts as missing. An
    // empty error marks the case that must save.
    const struct {
        const char *Zkouska, *Teorie, *Praxe, *Nazev, *Error;
    } cases[] = {{"", "", "", "", "Zkoušku je nutno zadat"},
                 {"ZK 141 1.1", "", "", "", "Počet hodin teorie je nutno zadat"},
                 {"ZK 141 1.1", "8", "", "", "Počet hodin praxe je nutno zadat"},
                 {"ZK 141 1.1", "8", "16", "  ", "Název kurz svařování je nutno zadat"},
                 {"ZK 141 1.1", "8", "16", "Kurz TIG", ""}};
    for (const auto &c : cases) {
        // A new form for each case keeps a refused row from reaching the next one.
        TFormPresetZakladni form(*DM, 0);
        form.InsertRow();
        form.edZKOUSKA->setText(QString::fromUtf8(c.Zkouska));
        form.edHODINTEORIE->setText(QString::fromUtf8(c.Teorie));
        form.edHODINPRAXE->setText(QString::fromUtf8(c.Praxe));
        form.edNAZEV->setPlainText(QString::fromUtf8(c.Nazev));
        EXPECT_EQ(testsupport::ErrorOf<EMEControlDataError>([&] { form.SaveAll(); }), QString::fromUtf8(c.Error))
            << c.Zkouska << "/" << c.Teorie << "/" << c.Praxe;
        // The first character of the expected error decides: for "" it is the terminating zero, so
        // the save must end in mrOk. A refused save must leave mrNone, which keeps the dialog
        // open.
        EXPECT_EQ(form.ModalResult(), *c.Error ? mrNone : mrOk);
    }
    // Five attempts add one row only; the four refused ones must leave no trace in the table.
    EXPECT_EQ(Stored(), (QStringList{QStringLiteral("ZK 111 1.1"), QStringLiteral("ZK 135 1.1"), QStringLiteral("ZK 141 1.1"),
                                     QStringLiteral("ZK 311 1.1")}));
    EXPECT_EQ(Value(QStringLiteral("select HODINPRAXE from TEXTPROTOKOLYZAKLADNI where ZKOUSKA = 'ZK 141 1.1'")).toInt(), 16);
}

TEST_F(PresetsTest, NotSavingDropsAnInsertAnEditAndADelete)
{
    // The dropping pass has to come first. It leaves the table as SetUp made it, so the saving
    // pass starts from the same three rows; the other way round, ZK 311 would already be gone.
    for (const bool save : {false, true}) {
        TFormPresetZakladni form(*DM, 0);
        // Edit the first row by typing, as the user does.
        ASSERT_TRUE(form.FocusRow(0));
        // Without the clearing, the typed digits would join the old value 10 instead of replacing
        // it. Key clicks also raise Qt's signal for user edits, which setText does not.
        form.edHODINTEORIE->clear();
        QTest::keyClicks(form.edHODINTEORIE, QStringLiteral("99"));
        // Moving on posts it; then the last row is deleted and a new one added.
        ASSERT_TRUE(form.FocusRow(2));
        // The answer must be waiting before the trigger, since the delete action asks at once.
        Questions.Answers = {MEMsgResult::idYes};
        form.ActionDelete->trigger();
        form.ActionInsert->trigger();
        form.edZKOUSKA->setText(save ? QStringLiteral("ZK 15 1.1") : QStringLiteral("ZK 14 1.1"));
        form.edHODINTEORIE->setText(QStringLiteral("1"));
        form.edHODINPRAXE->setText(QStringLiteral("2"));
        form.edNAZEV->setPlainText(QStringLiteral("Nový"));
        // Posts the new row into the dataset without ending the dialog, so that the drop below has
        // to undo posted changes too.
        form.PostPending();
        // Three rows less the deleted one plus the new one gives 3 again, whether the pass saves
        // or not.
        EXPECT_EQ(form.RowCount(), 3);
        if (save) {
            form.SaveAll();
            // The order is that of text, not numbers: "ZK 15" follows "ZK 135" because 5 sorts
            // after 3 at the first differing character.
            EXPECT_EQ(Stored(),
                      (QStringList{QStringLiteral("ZK 111 1.1"), QStringLiteral("ZK 135 1.1"), QStringLiteral("ZK 15 1.1")}));
            EXPECT_EQ(Value(QStringLiteral("select HODINTEORIE from TEXTPROTOKOLYZAKLADNI where ZKOUSKA = 'ZK 111 1.1'"))
                          .toInt(),
                      99);
        } else {
            // The edit, the delete and the insert were all posted by now, yet the table must still
            // hold 311 and the old 10 hours.
            form.DropAll();
            EXPECT_EQ(form.ModalResult(), mrCancel);
            EXPECT_EQ(Stored(), (QStringList{QStringLiteral("ZK 111 1.1"), QStringLiteral("ZK 135 1.1"),
                                             QStringLiteral("ZK 311 1.1")}));
            EXPECT_EQ(Value(QStringLiteral("select HODINTEORIE from TEXTPROTOKOLYZAKLADNI where ZKOUSKA = 'ZK 111 1.1'"))
                          .toInt(),
                      10);
        }
    }
}

TEST_F(PresetsTest, DeletingTheLastRowDisablesTheDelete)
{
    TFormPresetZakladni form(*DM, 0);
    EXPECT_TRUE(form.ActionDelete->isEnabled());
    // The central question's No keeps the row.
    Questions.Answers = {MEMsgResult::idNo};
    form.ActionDelete->trigger();
    EXPECT_EQ(form.RowCount(), 3);
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Opravdu chcete odstranit záznam?"));
    // Every deletion asks again, so the answer is supplied anew for each of the three rows.
    for (int i = 0; i < 3; ++i) {
        Questions.Answers = {MEMsgResult::idYes};
        form.ActionDelete->trigger();
    }
    EXPECT_EQ(form.RowCount(), 0);
    EXPECT_FALSE(form.ActionDelete->isEnabled());
    // With no row left, the edit box must not go on showing the deleted record.
    EXPECT_TRUE(form.edZKOUSKA->text().isEmpty());
}

TEST_F(PresetsTest, PickListsNeedTheirStandardAndRefuseDuplicates)
{
    TFormEditExamPreset metody(*DM, TExamPresetTable::Metody);
    EXPECT_EQ(metody.windowTitle(), QStringLiteral("Metody svařování"));
    EXPECT_EQ(metody.FTable, QStringLiteral("METODY"));
    ASSERT_TRUE(metody.cxlcbNorma);
    // The table may already hold rows, so the test compares with this count instead of a fixed
    // number.
    const int before = Value(QStringLiteral("select count(*) from METODY")).toInt();

    metody.InsertRow();
    metody.edValue->setText(QStringLiteral("777"));
    // The refused row stays pending: choosing a standard and posting again below completes the
    // same row, with no second insert.
    EXPECT_EQ(testsupport::ErrorOf<EMEControlDataError>([&] { metody.PostPending(); }),
              QStringLiteral("Normu je nutno zadat"));
    // On an empty list, index 0 would select nothing and the next post would fail for a misleading
    // reason.
    ASSERT_GT(metody.cxlcbNorma->count(), 0);
    metody.cxlcbNorma->setCurrentIndex(0);
    // Kept so that the second row can be given exactly the same key, which makes it a duplicate.
    const QVariant norma = metody.cxlcbNorma->KeyValue();
    metody.PostPending();
    // The posted row carries the standard's visible text for the grid as well as its key.
    EXPECT_EQ(metody.pFIBDataSetPresets->Value(QStringLiteral("C_NORMA")).toString(), metody.cxlcbNorma->currentText());

    // The same process and standard again: the central key message.
    metody.InsertRow();
    metody.edValue->setText(QStringLiteral("777"));
    metody.cxlcbNorma->SetKeyValue(norma);
    QString error;
    // The message is kept for the central recogniser instead of being compared with a fixed text.
    // If nothing is thrown, it stays empty.
    try {
        metody.PostPending();
    } catch (const Exception &e) {
        error = e.Message();
    }
    EXPECT_TRUE(TDM1DataSetsContainer::IsKeyViolationMessage(error)) << error.toStdString();
    // The duplicate is still in the form after the refusal. It has to go before SaveAll, which
    // would otherwise try to post it again.
    metody.DeleteRow();
    metody.SaveAll();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from METODY")).toInt(), before + 1);

    TFormEditExamPreset plyny(*DM, TExamPresetTable::OchrPlyny);
    EXPECT_EQ(plyny.windowTitle(), QStringLiteral("Ochranné plyny"));
    // Without a standard the combo box is not created at all, so code shared by the lists must
    // test the pointer before using it.
    EXPECT_FALSE(plyny.cxlcbNorma);
    EXPECT_FALSE(plyny.HasNorma());
    EXPECT_FALSE(plyny.pFIBDataSetPresets->FindField(QStringLiteral("C_NORMA")));
    plyny.InsertRow();
    plyny.edValue->setText(QStringLiteral("X99"));
    plyny.edPOPIS->setText(QStringLiteral("Ar + CO2"));
    // No PostPending comes first here: SaveAll posts the pending row itself.
    plyny.SaveAll();
    EXPECT_EQ(Value(QStringLiteral("select POPIS from OCHRPLYNY where OCHRPLYN = 'X99'")).toString(), QStringLiteral("Ar + CO2"));
}

} // namespace
