// The report templates of the periodic safety window, rendered over a real
// database to PDF and read back with pdftotext: the protocol, the list of
// participants and the cards (placed on the sheet by the card settings,
// passed exams only).
#include "periody_test_fixture.h"

#include "core/UDMPrintReport.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMReportScriptFunctions.h"
#include "core/base/UWendlorRegistry.h"
#include "platform/report/ReportExport.h"
#include "report_capture.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// Protocol 12 of technologist 7 with one passed and one failed exam. The texts the tests look for
// come from these rows, so a changed value here has to be changed there too.
class PeriodyReportsTest : public PeriodyTest
{
protected:
    void SetUp() override
    {
        PeriodyTest::SetUp();
        TFunctions::Register();
        // Differs on purpose from the protocol's own place, Žďár nad Sázavou. The protocol report
        // is checked for the latter, so it cannot pass by printing the technologist's place.
        Exec(QStringLiteral("update TECHNOLOGOVE set MISTOZKOUSKY = 'Třebíč' where EVCISLO = 7"));
        const qint64 passed = AddWelder(QStringLiteral("8005120003"), QLatin1Char('1'), QStringLiteral("DVOŘÁK"));
        const qint64 failed = AddWelder(QStringLiteral("7505120002"), QLatin1Char('1'), QStringLiteral("ŠŤASTNÝ"));
        Exec(QStringLiteral("insert into APROTOKOLYPERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, DATUMZKOUSKY, MISTOZKOUSKY) "
                            "values (1, 0, 7, 12, '2025-02-03', 'Žďár nad Sázavou')"));
        // Of the norms only BEZP630 and BEZPPLASTY are set. The card must therefore name ČSN 05
        // 0630 and plasty but not ČSN 05 0610.
        Exec(QStringLiteral("insert into APERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE, BEZP630, BEZPPLASTY, PROSPEL, "
                            "OSVEDCENI, ZAMESTNAVATEL) values (1, 0, 7, 12, :I, 1, 1, 1, 'A000042', 'Kovárna Jihlava')"),
             {{QStringLiteral("I"), passed}});
        // The failed exam has no norm, certificate or employer, so those texts in a report can
        // only come from the passed one.
        Exec(QStringLiteral("insert into APERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE, PROSPEL) values "
                            "(1, 0, 7, 12, :I, 0)"),
             {{QStringLiteral("I"), failed}});
        // Opened after the inserts, so that the window finds the protocol and its exams. A failed
        // assertion in SetUp keeps the test body from running without a chosen protocol.
        OpenPeriody();
        ASSERT_NE(Periody->GetSelectedProtocol(), nullptr);
    }

    QString PdfText(const report::PreparedPages &APages, const QString &AName)
    {
        // The file lives in the fixture's temporary directory until the test ends. A second call
        // with the same name in one test would overwrite it.
        const QString file = Dir.filePath(AName + QStringLiteral(".pdf"));
        report::ExportToPdf(APages, file);
        QProcess process;
        // The program must be on the path; "-" sends the text to standard output. If it cannot
        // start, the wait fails and the returned text is empty. The check is an EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        EXPECT_TRUE(process.waitForFinished(60000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    static QString Template(const QString &AName)
    {
        return QStringLiteral(WENDLOR_RESOURCES_DIR "/Reports/") + AName + QStringLiteral(".fr3");
    }

    report::PreparedPages PrintProtocolReport(const QString &AName)
    {
        report::PreparedPages pages;
        TDMPrintReport module(*DM, nullptr, false);
        // The preview handler takes the pages instead of showing them. It writes to a local by
        // reference, which holds because the module is declared later and is destroyed first.
        // Without a preview the result stays empty.
        module.OnShowPreview = [&pages](const report::PreparedPages &APages, const QString &) { pages = APages; };
        module.LoadReportFromFile(Template(AName));
        module.InitReportDB();
        module.Execute(true, nullptr, Periody->GetSelectedProtocol()->GetProtocolReportParams());
        return pages;
    }

    report::PreparedPages PrintCards(bool AA4, int ALeft, int ATop)
    {
        report::PreparedPages pages;
        TDMPrintReportGrid module(*DM, nullptr, false);
        module.OnShowPreview = [&pages](const report::PreparedPages &APages, const QString &) { pages = APages; };
        // Restricts the cards to the rows selected in the grid, so the caller has to select them
        // before calling this.
        module.frxUserDataset1().SetRecords(fcrSelected);
        module.LoadReportFromFile(Template(QStringLiteral("EV$KARTICKY_PERIODICKE_ZKOUSKY")));
        module.InitReport2(*Periody->tvWelder);
        // Names and values are paired by position: KartaLeft gets ALeft, KartaTop gets ATop and
        // KartaA4 gets AA4.
        module.Execute(true, nullptr,
                       MakeReportParams({QStringLiteral("KartaLeft"), QStringLiteral("KartaTop"), QStringLiteral("KartaA4")},
                                        {ALeft, ATop, AA4}));
        return pages;
    }

    // The top-left corner of what the card prints on the first sheet.
    static QPointF CardCorner(const report::PreparedPages &APages)
    {
        // Starts far beyond the sheet, so the first item replaces it. The two minima are taken
        // apart: items at (10, 40) and (30, 5) give (10, 5). There must be at least one page.
        QPointF corner(1e9, 1e9);
        for (const report::Primitive &item : APages.Pages.at(0).Items) {
            corner.setX(qMin(corner.x(), item.Rect.left()));
            corner.setY(qMin(corner.y(), item.Rect.top()));
        }
        return corner;
    }

    QTemporaryDir Dir;
};

TEST_F(PeriodyReportsTest, TheProtocolListsEveryExamWithItsNormsAndResult)
{
    const QString text = PdfText(PrintProtocolReport(QStringLiteral("EV$PROTOKOL_PERIODICKE_ZKOUSKY")),
                                 QStringLiteral("protokol"));
    // The failed exam belongs in the protocol as well, hence "neprospěl" and a count of 2.
    for (const char *part : {"Protokol o doškolení a přezkoušení z bezpečnosti při svařování", "Protokol č.: 12",
                             "03.02.2025", "Žďár nad Sázavou", "Jan Svoboda", "DVOŘÁK", "ŠŤASTNÝ", "Kovárna Jihlava",
                             "A000042", "neprospěl", "Počet přezkoušených svářečů: 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
}

TEST_F(PeriodyReportsTest, TheListOfParticipantsNamesTheProtocolsWelders)
{
    const QString text = PdfText(PrintProtocolReport(QStringLiteral("EV$SEZNAM_UCASTNIKU_KURZU_PERIODICKE")),
                                 QStringLiteral("seznam"));
    for (const char *part : {"Seznam účastníků doškolení a přezkoušení z bezpečnosti", "Protokol č.: 12",
                             "Datum: 03.02.2025", "1.", "DVOŘÁK", "2.", "ŠŤASTNÝ", "Počet účastníků: 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
}

TEST_F(PeriodyReportsTest, CardsArePrintedForPassedExamsWhereTheSettingsPlaceThem)
{
    Periody->tvWelder->selectAll(); // the failed row refuses selection
    const report::PreparedPages corner = PrintCards(false, 52, 30);
    ASSERT_EQ(corner.Count(), 1) << "one card, for the passed exam";
    const QString text = PdfText(corner, QStringLiteral("karticky"));
    // The second date is two years after the exam: 03.02.2025 gives 03.02.2027.
    for (const char *part : {"Osvědčení o doškolení a přezkoušení", "A000042", "DVOŘÁK", "ČSN 05 0630", "plasty",
                             "03.02.2025", "03.02.2027", "Kovárna Jihlava"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ČSN 05 0610"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ŠŤASTNÝ")));

    // On an A4 sheet the card moves by the settings' offsets.
    const QPointF origin = CardCorner(corner);
    // The first print got the same offsets with A4 off, where they must not move the card. The
    // difference between the two corners is therefore the offsets themselves, 52 and 30.
    const QPointF placed = CardCorner(PrintCards(true, 52, 30));
    EXPECT_NEAR(placed.x() - origin.x(), 52, 0.5);
    EXPECT_NEAR(placed.y() - origin.y(), 30, 0.5);
}

TEST_F(PeriodyReportsTest, TheWindowPrintsItsFourKindsFromTheChosenProtocol)
{
    // Parts holds the expected texts separated by "|". Pages is the exact page count, and -1
    // leaves it open.
    struct Case
    {
        int Kind;
        const char *Parts;
        int Pages;
    };
    const Case cases[] = {
        {0, "Protokol o doškolení a přezkoušení z bezpečnosti při svařování|ŠŤASTNÝ|A000042", 1},
        {2, "A000042|DVOŘÁK|ČSN 05 0630", 1},
        {4, "Doškolení a přezkoušení z bezpečnosti při svařování|DVOŘÁK|ŠŤASTNÝ", -1},
        {6, "Seznam účastníků doškolení a přezkoušení z bezpečnosti|DVOŘÁK|ŠŤASTNÝ", 1},
    };
    // The card lies on an A4 sheet where the settings put it.
    TWendlorRegistry &settings = WendlorRegistry();
    // The old values are read here, before the setters below change them. The guard puts them back
    // however the test ends, also when an ASSERT returns early.
    const auto restore = qScopeGuard([&settings, a4 = settings.PrintCardsPeriodyA4(),
                                      left = settings.PrintCardsPeriodyLeft(), top = settings.PrintCardsPeriodyTop()] {
        settings.SetPrintCardsPeriodyA4(a4);
        settings.SetPrintCardsPeriodyLeft(left);
        settings.SetPrintCardsPeriodyTop(top);
    });
    WendlorRegistry().SetPrintCardsPeriodyA4(true);
    WendlorRegistry().SetPrintCardsPeriodyLeft(60);
    WendlorRegistry().SetPrintCardsPeriodyTop(20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        // Here the offsets are not passed in as in PrintCards: the window has to take them from
        // the settings. The test selects no rows itself either, so the card of kind 2 depends on
        // what the window picks.
        const report::PreparedPages pages = reporttest::CapturePreview([&] { Periody->PrintReport(c.Kind, true); });
        ASSERT_GT(pages.Count(), 0);
        if (c.Pages > 0) {
            EXPECT_EQ(pages.Count(), c.Pages);
        }
        const QString text = reporttest::PdfText(pages);
        for (const QString &part : QString::fromUtf8(c.Parts).split(QLatin1Char('|')))
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        if (c.Kind == 2) {
            const QPointF corner = CardCorner(pages);
            // The printed corner falls on the offsets themselves, 60 and 20, so the card's
            // contents begin right at its edge.
            EXPECT_NEAR(corner.x(), 60, 0.5);
            EXPECT_NEAR(corner.y(), 20, 0.5);
        }
    }
}

} // namespace
