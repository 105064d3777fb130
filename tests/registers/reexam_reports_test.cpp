// The re-examination printouts over the selected terms: each template
// renders, with its page count and its text read back from the PDF.

#include "core/UDMPrintReportGrid.h"
#include "core/UMReportScriptFunctions.h"
#include "platform/report/ReportExport.h"
#include "registers/UDates705.h"
#include "registers/UDatesEN.h"
#include "registers/UDatesTNZ.h"
#include "reexam_pdf.h"
#include "registers_fixture.h"

#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Prints a term list and invitation letters for all three families and checks the page count and
// the text of the resulting PDF. The database holds one term per family with the same two welders
// invited. Print opens a window of the given type, selects the term, runs the report module and
// catches the pages meant for the preview; the two check methods then export them and search the
// text. No preview or print dialog opens along the way.
class ReexamReportsTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        TFunctions::Register();
        RegistersDBTest::SetUp();
        // A failed assertion in SetUp keeps the test body from running, so nothing is exported
        // into a missing directory.
        ASSERT_TRUE(Dir.isValid());
        Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (1, 1, 7, 'Jan', 'Technolog')"));
        // The welders differ where the letters do: 11 has setting D and a home address, 22 has P
        // and an employer. The second name is in Cyrillic, so the PDF must also carry that script.
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, POZVANKY, ADRESA) "
                            "values (11, '1970-01-01', 'A', 'NOVÁK', 'Jan', 'D', 'Dlouhá 1, Brno')"));
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, POZVANKY, ZAMESTNAVATEL) "
                            "values (22, '1971-01-01', 'B', 'ИВАНОВ', 'Пётр', 'P', 'Kovo s.r.o.')"));
        // The invitations of this family are inserted without an exam, so the exam text in its
        // letters has to come from this row.
        Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (11, 'ZK 111 1.1')"));
        // Each family has its own term table, so all three terms can use ID 1, which the
        // invitations below refer to.
        for (const char *t : {"TERMINYPERIODY", "TERMINYEN", "TERMINYTNZ"}) {
            const bool typ = QLatin1String(t) != QLatin1String("TERMINYPERIODY");
            Exec(QStringLiteral("insert into %1 (ID, %2ZO, DIVIZE, EVCISLO, DATUMZKOUSKY, CASZKOUSKY, MAXPOCET, ADRESA) "
                                "values (1, %3 1, 1, 7, '2030-05-06', '07:30', 5, 'Svářečská škola, Brno')")
                     .arg(QLatin1String(t), typ ? QStringLiteral("TYPODBER, ") : QString(),
                          typ ? QStringLiteral("'T',") : QString()));
        }
        for (int w : {11, 22}) {
            const QVariantMap id{{QStringLiteral("W"), w}};
            Exec(QStringLiteral("insert into POZVANKYPERIODY (IDTERMINU, IDSVARECE) values (1, :W)"), id);
            Exec(QStringLiteral("insert into POZVANKYEN (IDTERMINU, IDSVARECE, ZKOUSKA) "
                                "values (1, :W, 'EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb')"), id);
            Exec(QStringLiteral("insert into POZVANKYTNZ (IDTERMINU, IDSVARECE, ZKOUSKA, CISLOEN) values (1, :W, 'TNŽ Z1', 50715)"), id);
        }
    }

    // Runs the print of one kind for the window type T and returns the prepared pages. A new
    // window and a new module are made for each call, so no selection or template carries over.
    template <class T>
    report::PreparedPages Print(int AKind)
    {
        T form;
        form.FormCreate();
        form.InitForm();
        form.TermsGrid()->selectAll();
        // The table holds a single term, so selecting everything gives one ID.
        EXPECT_EQ(form.SelectedTermIDs().size(), 1);
        // Filled by the preview callback during Execute. If the preview were not reached it would
        // stay empty and the page counts would fail.
        report::PreparedPages shown;
        TDMPrintReportGrid module(*DM, nullptr, false);
        module.OnShowPreview = [&](const report::PreparedPages &APages, const QString &) { shown = APages; };
        // Answers the print dialog with false instead of showing it.
        module.OnPrintDialog = [](QPrinter &, int, QWidget *) { return false; };
        module.frxUserDataset1().SetRecords(fcrSelected);
        module.LoadReport(form.ReportName(AKind));
        module.InitReport2(*form.TermsGrid());
        // The validity range is passed as report variables; the window's own filter is not used
        // for it.
        module.Execute(true, nullptr, {{QStringLiteral("Platnost_od"), QDate(2030, 1, 1)},
                                       {QStringLiteral("Platnost_do"), QDate(2030, 6, 30)}});
        return shown;
    }

    QString PdfText(const report::PreparedPages &APages) { return ReportPdfText(APages, QDir(Dir.path())); }

    // Expects both welders and the term's details on a single page. The stored 2030-05-06 must be
    // printed as 06.05.2030. An empty AExam leaves out the check of the exam.
    void CheckList(const report::PreparedPages &APages, const QString &AExam)
    {
        EXPECT_EQ(APages.Pages.size(), 1u);
        const QString text = PdfText(APages);
        for (const QString &part : {QStringLiteral("06.05.2030"), QStringLiteral("07:30"), QStringLiteral("Technolog"),
                                    QStringLiteral("NOVÁK Jan"), QStringLiteral("ИВАНОВ Пётр"), QStringLiteral("Svářečská škola")})
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        if (!AExam.isEmpty()) {
            EXPECT_TRUE(text.contains(AExam)) << text.toStdString();
        }
    }

    void CheckLetters(const report::PreparedPages &APages, const QString &AExam)
    {
        EXPECT_EQ(APages.Pages.size(), 2u) << "a letter per invited welder";
        // This is the text of both pages together, so a part counts as found on either letter.
        const QString text = PdfText(APages);
        // The home address for 'D', the employer for 'P'.
        for (const QString &part : {QStringLiteral("Pozvánka na přezkoušení"), QStringLiteral("06.05.2030"),
                                    QStringLiteral("07:30"), QStringLiteral("Dlouhá 1, Brno"), QStringLiteral("Kovo s.r.o.")})
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(AExam)) << text.toStdString();
        // This date is in none of the inserted rows; it comes from the Platnost_do variable set in
        // Print.
        EXPECT_TRUE(text.contains(QStringLiteral("30.06.2030")));
    }

    // Removed together with the fixture. Every export uses the same file name, so the letters
    // overwrite the list printed before them.
    QTemporaryDir Dir;
};

TEST_F(ReexamReportsTest, Family705)
{
    CheckList(Print<TFormDates705>(TFormDatesBase::pkTerms), QString());
    // The letters show the exam although the invitation has none, while the list above is checked
    // without one.
    CheckLetters(Print<TFormDates705>(TFormDatesBase::pkInvitations), QStringLiteral("ZK 111 1.1"));
}

TEST_F(ReexamReportsTest, FamilyEN)
{
    CheckList(Print<TFormDatesEN>(TFormDatesBase::pkTerms), QStringLiteral("EN ISO 9606-1 135"));
    // Only the start of the designation is searched for, so a line break further on in the print
    // does not matter.
    CheckLetters(Print<TFormDatesEN>(TFormDatesBase::pkInvitations), QStringLiteral("EN ISO 9606-1 135"));
}

TEST_F(ReexamReportsTest, FamilyTNZ)
{
    CheckList(Print<TFormDatesTNZ>(TFormDatesBase::pkTerms), QStringLiteral("TNŽ Z1"));
    // Here the exam text comes from the invitation row itself.
    CheckLetters(Print<TFormDatesTNZ>(TFormDatesBase::pkInvitations), QStringLiteral("TNŽ Z1"));
}

} // namespace
