// The WPS and BPS report templates, rendered over a real database to PDF
// and read back with pdftotext: a document over the rows of its list
// (header, layers, pictures), and the list of either kind by TableName.

#include "core/UDMPrintReport.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMReportScriptFunctions.h"
#include "core/UPicture.h"
#include "platform/report/ReportExport.h"
#include "platform/db/Statement.h"
#include "protocols/UWPS.h"
#include "registers/registers_fixture.h"

#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Prints the reports and reads the result back as text. A print helper loads a template, and Hook
// has the finished pages handed to Shown in place of a preview; PdfText then exports them and has
// pdftotext turn the file into a string. Shown holds the pages of the last print, so checks on
// pages or pictures must come before the next one.
class WPSReportsTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        RegistersDBTest::SetUp();
        TFunctions::Register();
        // Only the WPS document gets a picture, made in memory. The BPS document has none, so the
        // two reports can be told apart by HasPicture.
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        Exec(QStringLiteral("insert into WPS (WPS, WPS_TYP, VYROBCE, ZAKLMAT1, TVARSPOJE) values "
                            "('W-TISK', 'q', 'Svařovna Brno', '1.1', :P)"),
             {{QStringLiteral("P"), PictureSaveToData(picture, QStringLiteral("jpg"), false, nullptr)}});
        Exec(QStringLiteral("insert into WPSVRSTVY (WPS, VRSTVA, HOUSENKAOD, HOUSENKADO, METODA, PRIDMAT) "
                            "values ('W-TISK', 1, 1, 2, 135, 'G3Si1')"));
        Exec(QStringLiteral("insert into BPS (BPS, BPS_TYP, VYROBCE) values ('B-TISK', 'p', 'Pájírna Olomouc')"));
        Exec(QStringLiteral("insert into BPSVRSTVY (BPS, VRSTVA, HOUSENKAOD, HOUSENKADO, METODA, PRIDMAT) "
                            "values ('B-TISK', 1, 1, 1, 912, 'Ag155')"));
    }

    // Written as a template because the document and the list reports use different module
    // classes. It has to be called before Execute, which delivers the pages; the callback keeps a
    // pointer to the fixture, which outlives the module.
    template <class TModule>
    void Hook(TModule &AModule)
    {
        AModule.OnShowPreview = [this](const report::PreparedPages &APages, const QString &) { Shown = APages; };
    }

    QString PdfText(const QString &AName)
    {
        const QString file = Dir.filePath(AName + QStringLiteral(".pdf"));
        report::ExportToPdf(Shown, file);
        QProcess process;
        // The layout option keeps the text in its place on the page, and the final dash sends it
        // to standard output. The program has to be found on the search path.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        // This is an EXPECT because the function returns a value, and a fatal assertion can be
        // used only in a void function.
        EXPECT_TRUE(process.waitForFinished(60000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The document report of the kind over every row of its list.
    QString PrintDocuments(TWPSType AType)
    {
        std::unique_ptr<TFormWPS> form = AType == wtBPS ? std::make_unique<TFormBPS>() : std::make_unique<TFormWPS>();
        form->FormCreate();
        form->InitForm();
        // Emptied first, so that a print that delivers nothing cannot pass with the pages of the
        // one before.
        Shown = {};
        TDMPrintReportGrid module(*DM, nullptr, false);
        Hook(module);
        module.frxUserDataset1().SetRecords(fcrAll);
        // The template name is put together from the prefix and the window's own word, so one
        // helper serves both kinds.
        module.LoadReport(QStringLiteral("EV$") + form->Word());
        module.InitReport2(*form->Grid());
        module.Execute(true, nullptr, {});
        return PdfText(form->Word());
    }

    // Needs no list window: the template runs its own query on the database, and the TableName
    // parameter decides which one. The same template is loaded for either kind.
    QString PrintList(const QString &ATableName)
    {
        Shown = {};
        TDMPrintReport module(*DM, nullptr, false);
        Hook(module);
        module.LoadReport(QStringLiteral("EV$SEZNAM_WPS"));
        module.InitReportDB();
        module.Execute(true, nullptr, MakeReportParams({QStringLiteral("TableName")}, {ATableName}));
        return PdfText(QStringLiteral("SEZNAM_") + ATableName);
    }

    // Holds the PDF files and removes them when the fixture is destroyed.
    QTemporaryDir Dir;
    report::PreparedPages Shown;
};

// Looks through the drawn items of the pages and stops at the first that carries image data, so it
// tells whether a picture was printed but not which one.
bool HasPicture(const report::PreparedPages &APages)
{
    for (const report::PreparedPage &page : APages.Pages)
        for (const report::Primitive &item : page.Items)
            if (!item.ImageData.isEmpty())
                return true;
    return false;
}

} // namespace

TEST_F(WPSReportsTest, DocumentReportsReadHeaderLayersAndPictures)
{
    const QString wps = PrintDocuments(wtWPS);
    for (const char *part : {"postupu WPS č. W-TISK", "Svařovna Brno", "G3Si1", "Tvar spoje:",
                             "Postup svařování:"})
        EXPECT_TRUE(wps.contains(QString::fromUtf8(part))) << part << "\n" << wps.toStdString();
    // Read here, while Shown still holds the WPS pages; the BPS print below replaces them.
    EXPECT_TRUE(HasPicture(Shown)) << "the joint shape is printed";
    EXPECT_EQ(Shown.Count(), 1) << "one document, one sheet";

    const QString bps = PrintDocuments(wtBPS);
    for (const char *part : {"postupu BPS č. B-TISK", "Pájírna Olomouc", "Ag155", "Postup pájení:"})
        EXPECT_TRUE(bps.contains(QString::fromUtf8(part))) << part << "\n" << bps.toStdString();
    EXPECT_FALSE(HasPicture(Shown)) << "no picture prints nothing";
}

// W-TISK and B-TISK are in different tables, so finding one and missing the other shows which
// query ran, apart from the heading.
TEST_F(WPSReportsTest, ListReportChoosesItsQueryByTableName)
{
    const QString wps = PrintList(QStringLiteral("WPS"));
    EXPECT_TRUE(wps.contains(QStringLiteral("Seznam WPS"))) << wps.toStdString();
    EXPECT_TRUE(wps.contains(QStringLiteral("W-TISK")));
    EXPECT_FALSE(wps.contains(QStringLiteral("B-TISK")));
    const QString bps = PrintList(QStringLiteral("BPS"));
    EXPECT_TRUE(bps.contains(QStringLiteral("Seznam BPS"))) << bps.toStdString();
    EXPECT_TRUE(bps.contains(QStringLiteral("B-TISK")));
    EXPECT_FALSE(bps.contains(QStringLiteral("W-TISK")));
    // Any other name lists the WPS: it only chooses, it is never SQL.
    const QString other = PrintList(QStringLiteral("BPS; drop table WPS"));
    EXPECT_TRUE(other.contains(QStringLiteral("W-TISK")));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from WPS")).toInt(), 1);
}
