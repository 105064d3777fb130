// The address book's printouts over the selected companies: each template
// renders, with its page count and its text read back from the PDF.
#include "core/UDMPrintReportGrid.h"
#include "core/UMReportScriptFunctions.h"
#include "platform/report/ReportExport.h"
#include "registers/UPodniky.h"
#include "registers/UPrintLabelsDialog.h"
#include "tests/registers/registers_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Prints the address book's templates for a fixed selection and checks the outcome both as
// prepared pages and as text taken from an exported PDF. SetUp inserts three companies and one
// contact, opens the form and selects its first two rows. Print runs the report module over that
// grid and catches the pages in the preview hook; PdfText then needs the pdftotext program to be
// installed. The expectations depend on the grid's order, which puts Dřevo and Kovo s.r.o. first
// and leaves Plast a.s. unselected.
class PodnikyReportsTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        TFunctions::Register();
        RegistersDBTest::SetUp();
        // A fatal failure ends SetUp and skips the test body, but TearDown still runs; Form is
        // empty then and resetting it does nothing.
        ASSERT_TRUE(Dir.isValid());
        const struct {
            const char *Nazev, *Adresa;
        } firms[] = {{"Kovo s.r.o.", "Kovo s.r.o.\r\nDlouhá 1\r\n602 00 Brno"},
                     {"Plast a.s.", "Plast a.s.\r\nKrátká 2\r\n530 02 Pardubice"},
                     {"Dřevo", "Dřevo\r\nLesní 3\r\n390 01 Tábor"}};
        for (const auto &f : firms)
            Exec(QStringLiteral("insert into PODNIKY (ID, NAZEV, MESTO, ADRESA, EMAIL1) values "
                                "(gen_id(GEN_PODNIKY_ID, 1), :N, 'Brno', :A, 'info@firma.cz')"),
                 {{QStringLiteral("N"), QString::fromUtf8(f.Nazev)}, {QStringLiteral("A"), QString::fromUtf8(f.Adresa)}});
        // The company's ID came from the generator, so the contact picks it up by name. Only Kovo
        // s.r.o. gets a contact.
        Exec(QStringLiteral("insert into KONTAKTY (IDPODNIKU, JMENO, PRIJMENI, POZICE) "
                            "select ID, 'Jan', 'Zedník', 'Mistr' from PODNIKY where NAZEV = 'Kovo s.r.o.'"));
        Form = std::make_unique<TFormPodniky>();
        Form->FormCreate();
        Form->InitForm();
        // Two of the three companies chosen.
        Form->tvPodnik->selectRow(0);
        // selectRow replaces the selection, so the second row is added with Select, which keeps
        // the first.
        Form->tvPodnik->selectionModel()->select(Form->tvPodnik->model()->index(1, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ASSERT_EQ(Form->SelectedCount(), 2);
    }
    void TearDown() override
    {
        Form.reset();
        RegistersDBTest::TearDown();
    }

    report::PreparedPages Print(const QString &AReport, const TReportParams &AParams = {})
    {
        report::PreparedPages shown;
        TDMPrintReportGrid module(*DM, nullptr, false);
        // The lambda writes into a local by reference. That works because the preview is called
        // within Execute, while shown still exists.
        module.OnShowPreview = [&](const report::PreparedPages &APages, const QString &) { shown = APages; };
        // Answers the print dialog with a refusal, so nothing is sent to a printer.
        module.OnPrintDialog = [](QPrinter &, int, QWidget *) { return false; };
        // Limits the report to the selected rows; the third company must not be printed.
        module.frxUserDataset1().SetRecords(fcrSelected);
        module.LoadReport(AReport);
        module.InitReport2(*Form->tvPodnik);
        module.Execute(true, nullptr, AParams);
        return shown;
    }

    QString PdfText(const report::PreparedPages &APages)
    {
        // The same file is overwritten by each call, and the temporary directory removes it at the
        // end.
        const QString file = Dir.filePath(QStringLiteral("tisk.pdf"));
        report::ExportToPdf(APages, file);
        QProcess process;
        // The last "-" sends the text to standard output, where it is read below. -layout keeps
        // the text placed as on the page.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        // Also false when the program could not be started, so a missing pdftotext fails the test
        // here.
        EXPECT_TRUE(process.waitForFinished(60000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir Dir;
    std::unique_ptr<TFormPodniky> Form;
};

TEST_F(PodnikyReportsTest, EnvelopesGiveOnePagePerCompany)
{
    for (const char *name : {"EV$OBALKA_C5", "EV$OBALKA_C6", "EV$OBALKA_DL"}) {
        const report::PreparedPages pages = Print(QString::fromLatin1(name));
        EXPECT_EQ(pages.Pages.size(), 2u) << name;
        const QString text = PdfText(pages);
        EXPECT_TRUE(text.contains(QStringLiteral("Lesní 3"))) << name << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Dlouhá 1"))) << name;
        EXPECT_FALSE(text.contains(QStringLiteral("Krátká 2"))) << name;
    }
}

TEST_F(PodnikyReportsTest, LabelsFollowTheirSettings)
{
    TPrintLabelsValues values;
    values.PocetRadku = 2;
    values.VynechatRadku = 1;
    values.TisknoutOkraje = true;
    // One label skipped and two a sheet: the second company goes on sheet 2.
    report::PreparedPages pages = Print(QStringLiteral("EV$STITKY_NA_OBALKU"), values.ReportParams());
    EXPECT_EQ(pages.Pages.size(), 2u);
    EXPECT_TRUE(PdfText(pages).contains(QStringLiteral("Dřevo")));
    // Without the skipped label both companies fit on the two places of the first sheet.
    values.VynechatRadku = 0;
    pages = Print(QStringLiteral("EV$STITKY_NA_OBALKU"), values.ReportParams());
    EXPECT_EQ(pages.Pages.size(), 1u);
}

TEST_F(PodnikyReportsTest, ListOfCompaniesWithTheirContacts)
{
    const report::PreparedPages pages = Print(QStringLiteral("EV$SEZNAM_FIREM"));
    EXPECT_EQ(pages.Pages.size(), 1u);
    const QString text = PdfText(pages);
    // (pdftotext gives "fi" as its ligature)
    EXPECT_TRUE(text.contains(QStringLiteral("Kovo s.r.o."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Jan Zedník")));
    // \S+ leaves the word open because of that ligature. The count is of the selected companies,
    // 2, not of the three in the table.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Počet \\S+: 2"))));
    EXPECT_FALSE(text.contains(QStringLiteral("Plast a.s.")));
}
