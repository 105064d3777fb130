// Editors bound to a data set's fields: the row shown, the user's values
// written back (blank as Null), and the required-field check of an editor
// that has no text of its own reading the bound field.
#include "core/MEExceptions.h"
#include "core/UFormModalDialog.h"
#include "core/UMLookupComboBox.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "tests/core/CoreTestApp.h"
#include "tests/support/TempDatabase.h"

#include <QLineEdit>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// Checks editors bound to fields of a db::DataSet over a temporary embedded database. SetUp opens
// a data set on one PSC row and fills a one-column district list; each test then binds editors to
// that data set through the dialog's Bindings(). Values travel from the row into the editors with
// Load and back into the row buffer with Store, and reach the table only with Post. The second
// test checks the required-field validator against the field itself.
class DataBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        Db = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::Full);
        for (const char *obec : {"Brno", "Blansko"})
            db::Statement::ExecuteSql(Db->Db(), nullptr, QStringLiteral("insert into OBCE (OBEC) values (:O)"),
                                      {{QStringLiteral("O"), QString::fromUtf8(obec)}});
        // The only row in the table, so the data set stands on it after Open and the later selects
        // need no where clause.
        db::Statement::ExecuteSql(Db->Db(), nullptr,
                                  QStringLiteral("insert into PSC (ID, PSC, OBEC, POSTA, OKRES) values "
                                                 "(1, '60200', 'Brno', 'Brno 2', 'Brno-město')"));
        Psc = std::make_unique<db::DataSet>(&Db->Db());
        Psc->SetSelectSQL(QStringLiteral("select ID, PSC, OBEC, POSTA, OKRES from PSC order by ID"));
        Psc->Open();
        // The header carries the field name that the combo boxes are given as both key field and
        // list field.
        Districts.setHorizontalHeaderLabels({QStringLiteral("OKRES")});
        for (const char *name : {"Brno-město", "Blansko"})
            Districts.appendRow(new QStandardItem(QString::fromUtf8(name)));
    }

    std::unique_ptr<testsupport::TempDatabase> Db;
    // Declared after Db, so it is destroyed first, while the connection it was given a pointer to
    // still exists.
    std::unique_ptr<db::DataSet> Psc;
    QStandardItemModel Districts{0, 1};
};

TEST_F(DataBindingsTest, RowShownAndTheUsersValuesWrittenBack)
{
    TFormModalDialog dialog;
    // The editors are children of the dialog, which deletes them, so plain pointers are enough.
    auto *obec = new QLineEdit(&dialog);
    auto *posta = new QLineEdit(&dialog);
    auto *okres = new TMLookupComboBox(&dialog);
    okres->SetKeyFieldNames(QStringLiteral("OKRES"));
    okres->SetListFieldName(QStringLiteral("OKRES"));
    okres->SetListSource(&Districts);
    dialog.Bindings().Bind(obec, Psc.get(), QStringLiteral("OBEC"));
    dialog.Bindings().Bind(posta, Psc.get(), QStringLiteral("POSTA"));
    dialog.Bindings().Bind(okres, Psc.get(), QStringLiteral("OKRES"));
    dialog.Bindings().Load();
    EXPECT_EQ(obec->text(), QStringLiteral("Brno"));
    EXPECT_EQ(okres->currentText(), QStringLiteral("Brno-město"));

    obec->setText(QStringLiteral("Blansko"));
    // Three spaces, not an empty string: text of blanks alone must also end as Null.
    posta->setText(QStringLiteral("   "));
    okres->SetKeyValue(QStringLiteral("Blansko"));
    dialog.Bindings().Store();
    // Store moves the data set from browsing to Edit but posts nothing; without the Post below the
    // queries would still find the old row.
    EXPECT_EQ(Psc->State(), db::DataSetState::Edit);
    Psc->Post();
    EXPECT_EQ(db::Statement::QueryValue(Db->Db(), nullptr, QStringLiteral("select OBEC || '|' || OKRES from PSC")).toString(),
              QStringLiteral("Blansko|Blansko"));
    EXPECT_TRUE(db::Statement::QueryValue(Db->Db(), nullptr, QStringLiteral("select POSTA from PSC")).isNull())
        << "a blank text is stored as Null";
}

TEST_F(DataBindingsTest, RequiredLookupReadsItsBoundField)
{
    TFormModalDialog dialog;
    auto *okres = new TMLookupComboBox(&dialog);
    okres->SetKeyFieldNames(QStringLiteral("OKRES"));
    okres->SetListFieldName(QStringLiteral("OKRES"));
    okres->SetListSource(&Districts);
    dialog.Bindings().Bind(okres, Psc.get(), QStringLiteral("OKRES"));
    dialog.AddNotEmptyControlValidator(okres, QStringLiteral("Zadejte okres"), vwAllways);
    // The row holds Brno-město, so the check passes although the test has put no value into the
    // combo box.
    EXPECT_TRUE(dialog.ValidateControls(true));

    Psc->Edit();
    // The Null goes into the row buffer, not through the editor, so only a check that reads the
    // field can notice it.
    Psc->SetValue(QStringLiteral("OKRES"), QVariant());
    try {
        dialog.ValidateControls(true);
        // FAIL returns from the test at once, so reaching this line means that no exception came.
        FAIL() << "an empty bound field must raise";
    } catch (const EMEControlDataError &e) {
        EXPECT_EQ(e.Control(), okres);
        EXPECT_EQ(e.Message(), QStringLiteral("Zadejte okres"));
    }
    // Drops the Null, so the row is never posted without a district.
    Psc->Cancel();
}

} // namespace
