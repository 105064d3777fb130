// The exports of hand-made pages, read back with outside tools: the PDF
// with poppler's pdftotext and pdfinfo, the spreadsheet by unpacking it
// and reading its sheet; and the e-mail's command line.

#include "platform/report/ReportError.h"
#include "platform/report/ReportExport.h"
#include "tests/platform_report/OutputTestSupport.h"
#include "tests/support/XlsxReadBack.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace report;
using output_test::Page;
using output_test::TextAt;

namespace {

// Each test gets an empty folder of its own, so the listing of that folder shows exactly what an
// export left behind.
class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout_test::EnsureApp();
        ASSERT_TRUE(FDir.isValid());
    }

    QString Path(const QString &AName) const { return FDir.filePath(AName); }
    // Hidden entries and folders are included, so temporary files and folders made on the way are
    // caught too.
    QStringList Files() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot); }

    // The folder is removed with its content when the test object is destroyed.
    QTemporaryDir FDir;
};

// pdfinfo's size of page ANo in points.
QSizeF PdfPageSize(const QString &AInfo, int ANo)
{
    // pdfinfo pads the columns with spaces, which the " +" parts allow for. The page number is
    // filled in by arg, counting from 1.
    const QRegularExpression line(QStringLiteral("Page +%1 size: +([0-9.]+) x ([0-9.]+) pts").arg(ANo));
    const QRegularExpressionMatch match = line.match(AInfo);
    // Without a matching line the size is the invalid QSizeF of -1 by -1, which is far from the
    // expected sizes and fails the check.
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

double Points(double AMm)
{
    // An inch is 25.4 mm or 72 points, so A4's 210 x 297 mm become about 595.3 x 841.9 points.
    return AMm / 25.4 * 72;
}

TEST_F(ExportTest, PdfHoldsTheCzechTextInOrderOnPagesOfTheirOwnSize)
{
    PreparedPages pages;
    PreparedPage first = Page();
    // The lower text, at 40 mm, is added before the upper one at 20 mm. The text read back still
    // has to give the upper one first, so it cannot simply follow the order of the items.
    first.Items.push_back(TextAt(20, 40, QStringLiteral("úpěl ďábelské ódy"), 120));
    first.Items.push_back(TextAt(20, 20, QStringLiteral("Příliš žluťoučký kůň"), 120));
    pages.Pages.push_back(first);
    PreparedPage second = Page(297, 210);
    second.Items.push_back(TextAt(20, 20, QStringLiteral("Svářečský průkaz"), 120));
    pages.Pages.push_back(second);
    const struct
    {
        // The last entry has no paper name and a fractional height, so its page size can come just
        // from the numbers.
        double Width, Height;
        const char *Paper;
    } envelopes[] = {{229, 162, "C5"}, {162, 114, "C6"}, {220, 110, "DL"}, {100, 62.5, ""}};
    for (const auto &e : envelopes)
        pages.Pages.push_back(Page(e.Width, e.Height, QString::fromLatin1(e.Paper)));

    const QString file = Path(QStringLiteral("sestava.pdf"));
    ExportToPdf(pages, file, QStringLiteral("EV$SEZNAM_FIREM"));

    const QString text = output_test::PdfText(file);
    const qsizetype first1 = text.indexOf(QStringLiteral("Příliš žluťoučký kůň"));
    const qsizetype first2 = text.indexOf(QStringLiteral("úpěl ďábelské ódy"));
    const qsizetype second1 = text.indexOf(QStringLiteral("Svářečský průkaz"));
    // This check has to come before the comparisons: indexOf gives -1 for a missing text, and the
    // later ones are each tested to lie behind the one before, so -1 fails there by itself.
    EXPECT_GE(first1, 0) << text.toStdString();
    EXPECT_GT(first2, first1);
    EXPECT_GT(second1, first2);
    // pdftotext ends each page with a form feed, so exactly one before this text means it is on
    // page 2.
    EXPECT_EQ(text.left(second1).count(QLatin1Char('\f')), 1) << "the third text on the second page";

    const QString info = output_test::PdfInfo(file);
    // Two pages with texts and four envelopes make six. The word boundary keeps 60 or more from
    // matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +6\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("EV$SEZNAM_FIREM"))) << "title";
    const QSizeF expected[] = {{Points(210), Points(297)}, {Points(297), Points(210)}, {Points(229), Points(162)},
                               {Points(162), Points(114)}, {Points(220), Points(110)}, {Points(100), Points(62.5)}};
    for (int i = 0; i < 6; ++i) {
        const QSizeF size = PdfPageSize(info, i + 1);
        // One point, about 0.35 mm, leaves room for the rounding of page sizes in the file and in
        // pdfinfo's output.
        EXPECT_NEAR(size.width(), expected[i].width(), 1.0) << "page " << i + 1;
        EXPECT_NEAR(size.height(), expected[i].height(), 1.0) << "page " << i + 1;
    }
}

TEST_F(ExportTest, AFailedExportLeavesNoFileAndKeepsTheOldOne)
{
    PreparedPages good;
    good.Pages.push_back(Page());
    PreparedPages badPaper = good;
    // The good page comes first, so the export already has output when it meets the page without a
    // size. A file written straight to its final name would be spoiled by then.
    badPaper.Pages.push_back(Page(0, 0, QString())); // fails on the second page
    const QString existing = Path(QStringLiteral("stara.pdf"));
    {
        // The block closes the file, and so flushes it, before an export tries to replace it.
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    const QString missingFolder = Path(QStringLiteral("neni/sestava.pdf"));
    struct Case
    {
        const char *Name;
        std::function<void()> Export;
        // The path the error message has to name, so the user learns which file was not written.
        QString File;
    };
    const Case cases[] = {
        {"pdf into a missing folder", [&] { ExportToPdf(good, missingFolder); }, missingFolder},
        {"xlsx into a missing folder", [&] { ExportToXlsx(good, missingFolder); }, missingFolder},
        {"pdf of no pages", [&] { ExportToPdf(PreparedPages(), existing); }, existing},
        {"xlsx of no pages", [&] { ExportToXlsx(PreparedPages(), existing); }, existing},
        {"pdf with a page of no size", [&] { ExportToPdf(badPaper, existing); }, existing},
    };
    // The cases share one folder without cleaning it between them; what one leaves behind would
    // show in its own check below.
    for (const Case &c : cases) {
        try {
            c.Export();
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EReportError &e) {
            // The message gives the path with the separators of the platform, so the expected path
            // is converted the same way.
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(c.File))) << c.Name << ": " << e.what();
        }
        // Neither a partial file nor the missing folder "neni" may appear, whichever way the
        // export failed.
        EXPECT_EQ(Files(), QStringList{QStringLiteral("stara.pdf")}) << c.Name;
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old content")) << c.Name;
    }
}

TEST_F(ExportTest, PdfReplacesAnExistingFileWhole)
{
    const QString file = Path(QStringLiteral("sestava.pdf"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old content is long and is no PDF, so the start of the file tells whether it was
        // really replaced.
        old.write(QByteArray(100000, 'x'));
    }
    PreparedPages pages;
    pages.Pages.push_back(Page());
    pages.Pages[0].Items.push_back(TextAt(10, 10, QStringLiteral("Nová")));
    ExportToPdf(pages, file);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));
    EXPECT_TRUE(output_test::PdfText(file).contains(QStringLiteral("Nová")));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("sestava.pdf")});
}

// ---------------------------------------------------------------- spreadsheet

TEST_F(ExportTest, XlsxPutsTextsInCellsByPositionAndNumbersAsNumbers)
{
    PreparedPages pages;
    PreparedPage first = Page();
    first.Items.push_back(TextAt(10, 10, QStringLiteral("Seznam svářečů")));
    // Added before the text to its left on the same row, so the cells have to come from the
    // positions and not from the order of the items.
    first.Items.push_back(TextAt(50, 20, QStringLiteral("1 234,50")));
    first.Items.push_back(TextAt(10, 20, QStringLiteral("Novák")));
    first.Items.push_back(TextAt(90, 20, QStringLiteral("007")));
    // 10.4 mm falls into the column at 10 mm and 25.3 mm into the row at 25 mm, so this becomes A3
    // beside the 12 in B3.
    first.Items.push_back(TextAt(10.4, 25.3, QStringLiteral("Dvořák"))); // within a millimetre of the column
    first.Items.push_back(TextAt(50, 25, QStringLiteral("12")));
    Primitive line;
    line.Kind = PrimitiveKind::Line;
    // The line starts left of and above all the texts. If it counted, it would take the first row
    // or column and shift the other cells.
    line.Rect = QRectF(5, 5, 100, 0);
    first.Items.push_back(line); // not a text: no cell, no column
    pages.Pages.push_back(first);
    PreparedPage second = Page(297, 210);
    // Rows go on below those of the page before: the first page fills rows 1 to 3, so 30 mm on
    // this page is row 4. The columns at 10, 50 and 90 mm are shared by both pages as A, B and C.
    second.Items.push_back(TextAt(10, 30, QStringLiteral("Svoboda")));
    second.Items.push_back(TextAt(50, 30, QStringLiteral("-7")));
    second.Items.push_back(TextAt(90, 30, QStringLiteral("první")));
    // Two texts at one position share a cell, joined by a line break in the order they were added.
    second.Items.push_back(TextAt(90, 30, QStringLiteral("druhý"))); // the same place
    pages.Pages.push_back(second);

    const QString file = Path(QStringLiteral("sestava.xlsx"));
    ExportToXlsx(pages, file);
    const QMap<QString, xlsx_test::TSheetCell> cells = xlsx_test::ReadSheet(xlsx_test::ReadZip(file));
    struct Expected
    {
        const char *Reference;
        bool IsNumber;
        QString Value;
    };
    const Expected expected[] = {
        {"A1", false, QStringLiteral("Seznam svářečů")},
        {"A2", false, QStringLiteral("Novák")},
        {"B2", true, QStringLiteral("1234.5")},
        {"C2", false, QStringLiteral("007")},
        {"A3", false, QStringLiteral("Dvořák")},
        {"B3", true, QStringLiteral("12")},
        {"A4", false, QStringLiteral("Svoboda")},
        {"B4", true, QStringLiteral("-7")},
        {"C4", false, QStringLiteral("první\ndruhý")},
    };
    // The same count, together with the lookups below, rules out extra cells.
    EXPECT_EQ(cells.size(), std::size(expected)) << QStringList(cells.keys()).join(QLatin1Char(' ')).toStdString();
    for (const Expected &e : expected) {
        const QString reference = QString::fromLatin1(e.Reference);
        ASSERT_TRUE(cells.contains(reference)) << e.Reference;
        // In a sheet a cell without a type attribute holds a number, so an empty Type is the sign
        // of one.
        EXPECT_EQ(cells[reference].Type.isEmpty(), e.IsNumber) << e.Reference;
        // The file keeps the bare number: "1 234,50" is stored as 1234.5, and the style alone
        // brings back the spaces and the second decimal.
        EXPECT_EQ(cells[reference].Value, e.Value) << e.Reference;
    }
    EXPECT_FALSE(cells[QStringLiteral("B2")].Style.isEmpty()) << "shown with two decimals and grouping";
    EXPECT_TRUE(cells[QStringLiteral("B3")].Style.isEmpty());
    EXPECT_EQ(Files(), QStringList{QStringLiteral("sestava.xlsx")});
}

// A number needs a decimal comma with digits behind it. Spaces, plain or non-breaking, have to
// separate full groups of three: "1 234,50" is 1234.5, but "1 23" is text. A leading zero before
// other digits marks a code, so "007" is text while "0" and "0,5" are numbers. Fifteen digits are
// the limit, beyond which a cell would lose some.
TEST(CzechNumbers, ReadOrLeftAsText)
{
    struct Case
    {
        QString Text;
        bool IsNumber;
        double Value;
        // Decimals counts the digits as written, so "1 234,50" gives 2 although the last one is a
        // zero; the cell's format can then show both.
        int Decimals;
        bool Grouped;
    };
    const Case cases[] = {
        {QStringLiteral("12"), true, 12, 0, false},
        {QStringLiteral(" 42 "), true, 42, 0, false},
        {QStringLiteral("0"), true, 0, 0, false},
        {QStringLiteral("0,5"), true, 0.5, 1, false},
        {QStringLiteral("-0,25"), true, -0.25, 2, false},
        {QStringLiteral("1 234,50"), true, 1234.5, 2, true},
        {QStringLiteral("12\u00A0345\u00A0678"), true, 12345678, 0, true},
        {QStringLiteral("123456789012345"), true, 123456789012345.0, 0, false},
        {QStringLiteral("1234567890123456"), false, 0, 0, false}, // more digits than a cell keeps
        {QStringLiteral("007"), false, 0, 0, false},
        {QStringLiteral("110 00"), false, 0, 0, false}, // a post code
        {QStringLiteral("1 23"), false, 0, 0, false},
        {QStringLiteral("1.5"), false, 0, 0, false},
        {QStringLiteral("1,2,3"), false, 0, 0, false},
        {QStringLiteral("12,"), false, 0, 0, false},
        {QStringLiteral(""), false, 0, 0, false},
        {QStringLiteral("850101/1234"), false, 0, 0, false},
        {QStringLiteral("\u0663"), false, 0, 0, false}, // a digit of another script
    };
    for (const Case &c : cases) {
        double value = -1;
        int decimals = -1;
        bool grouped = false;
        EXPECT_EQ(ReadCzechNumber(c.Text, &value, &decimals, &grouped), c.IsNumber) << c.Text.toStdString();
        // For a text that is not a number just the result is checked; the output values are left
        // open.
        if (!c.IsNumber)
            continue;
        EXPECT_DOUBLE_EQ(value, c.Value) << c.Text.toStdString();
        EXPECT_EQ(decimals, c.Decimals) << c.Text.toStdString();
        EXPECT_EQ(grouped, c.Grouped) << c.Text.toStdString();
    }
}

// ---------------------------------------------------------------- e-mail

struct RecordedRun
{
    QString Program;
    QStringList Args;
};

TEST_F(ExportTest, EMailHandsThePdfToTheMailProgramAsAnArgumentList)
{
    PreparedPages pages;
    pages.Pages.push_back(Page());
    pages.Pages[0].Items.push_back(TextAt(10, 10, QStringLiteral("Pozvánka")));
    struct Case
    {
        QString ReportName;
        QString FileName;
    };
    // Characters with a meaning for paths or shells become '_', while letters, digits, '-' and
    // inner dots stay. "../../etc/passwd" turns into "_.._etc_passwd": the slashes are replaced
    // and the leading dots dropped, so the name cannot lead out of the folder. A report without a
    // name is sent as "sestava.pdf".
    const Case cases[] = {
        {QStringLiteral("EV$POZVANKY_PREZKOUSENI_EN"), QStringLiteral("EV_POZVANKY_PREZKOUSENI_EN.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("_.._etc_passwd.pdf")},
        {QStringLiteral("a b; rm -rf ~"), QStringLiteral("a_b__rm_-rf__.pdf")},
        {QString(), QStringLiteral("sestava.pdf")},
    };
    for (const Case &c : cases) {
        ReportMailer mailer;
        // The folder does not exist yet; the mailer has to create it.
        mailer.SetTempDir(Path(QStringLiteral("temp")));
        std::vector<RecordedRun> runs;
        // Takes the place of starting a program: it records the call and reports success, so no
        // mail window opens during the test.
        mailer.OnRunProgram = [&runs](const QString &AProgram, const QStringList &AArgs, QString *) {
            runs.push_back({AProgram, AArgs});
            return true;
        };
        const QString file = mailer.Send(pages, c.ReportName);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].Program, QStringLiteral("xdg-email"));
        // The file is one entry of an argument list, so no shell splits or interprets its path.
        EXPECT_EQ(runs[0].Args, (QStringList{QStringLiteral("--attach"), file}));
        const QFileInfo info(file);
        EXPECT_EQ(info.fileName(), c.FileName);
        // For temp/x/file.pdf the folder is temp/x, and one step up gives temp. A folder for each
        // mail keeps reports of the same name from overwriting each other.
        EXPECT_EQ(QDir::cleanPath(info.dir().absolutePath() + QStringLiteral("/..")),
                  QDir(Path(QStringLiteral("temp"))).absolutePath())
            << "in a folder of its own under the temp folder";
        // The PDF must still exist after Send returns, since a mail program may read it later.
        EXPECT_TRUE(output_test::PdfText(file).contains(QStringLiteral("Pozvánka")));
    }
}

TEST_F(ExportTest, EMailStartsTheMailProgramFoundOnThePath)
{
    // A stand-in for the mail program that writes down its arguments.
    const QString bin = Path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString argsFile = Path(QStringLiteral("args.txt"));
    QFile script(bin + QStringLiteral("/xdg-email"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each argument goes on a line of its own, first into a ".part" file that is then renamed, so
    // args.txt never exists half-written. mv is called by its full path because the PATH set below
    // holds just this folder. arg fills all three %1 and leaves printf's %s alone.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.part\" && /bin/mv \"%1.part\" \"%1\"\n")
                     .arg(argsFile)
                     .toUtf8());
    // Closed before it is run: the content has to be on the disk, and Linux refuses to execute a
    // file that is open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin));
    PreparedPages pages;
    pages.Pages.push_back(Page());
    ReportMailer mailer;
    mailer.SetTempDir(Path(QStringLiteral("temp")));
    QString file;
    // An exception is caught here, so the line that restores PATH for the following tests is
    // reached in any case.
    EXPECT_NO_THROW(file = mailer.Send(pages, QStringLiteral("EV$TESTY")));
    qputenv("PATH", oldPath);
    // The program runs on its own; wait for what it wrote.
    for (int i = 0; i < 1000 && !QFile::exists(argsFile); ++i)
        QThread::msleep(10);
    // The wait gives up after 1000 rounds of 10 ms, about ten seconds; if the program never wrote
    // its file, opening it fails here.
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("--attach\n") + file + QLatin1Char('\n'));
}

TEST_F(ExportTest, EMailThatCannotStartIsAnErrorAndLeavesNothing)
{
    PreparedPages pages;
    pages.Pages.push_back(Page());
    const QString temp = Path(QStringLiteral("temp"));
    // This folder stays empty, so searching the path finds no mail program even on a machine that
    // has one.
    const QString emptyBin = Path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(emptyBin));
    struct Case
    {
        const char *Name;
        ReportMailer::TRunProgram Run; // none: the default, with no mail program on the path
        QString Reason;
    };
    const Case cases[] = {
        {"refused",
         [](const QString &, const QStringList &, QString *AError) {
             *AError = QStringLiteral("přístup odepřen");
             // False means the program did not start, and the text put into AError has to reach
             // the user in the exception.
             return false;
         },
         QStringLiteral("přístup odepřen")},
        {"not installed", nullptr, QStringLiteral("program xdg-email nebyl nalezen")},
    };
    for (const Case &c : cases) {
        // A new mailer for each case, so the runner set for the first one does not stay for the
        // second, which needs the default.
        ReportMailer mailer;
        mailer.SetTempDir(temp);
        if (c.Run)
            mailer.OnRunProgram = c.Run;
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(emptyBin));
        try {
            mailer.Send(pages, QStringLiteral("EV$TESTY"));
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EReportError &e) {
            EXPECT_TRUE(e.Message().contains(c.Reason)) << c.Name << ": " << e.what();
        }
        // Reached whether Send threw the expected error or returned, because ADD_FAILURE does not
        // leave the function. The next case and later tests need the real PATH.
        qputenv("PATH", oldPath);
        // The PDF and the folder made for the mail have to be gone again, as no program was
        // started that could still read them.
        EXPECT_TRUE(QDir(temp).isEmpty()) << c.Name;
    }
}

} // namespace
