// Printing through a stand-in for the print dialog that sends the job to
// a PDF file, so what went to the printer can be read back; and the
// preview: navigation, zoom, its buttons and whether the report was
// printed from it.

#include "core/base/UMEQuestions.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrint.h"
#include "tests/platform_report/OutputTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace report;
using output_test::Page;
using output_test::TextAt;

namespace {

// Pages with "Strana 1"... on them; the second one landscape.
PreparedPages NumberedPages(int ACount)
{
    PreparedPages pages;
    for (int i = 1; i <= ACount; ++i) {
        // The turned page makes a job with mixed paper sizes, and it is also the widest page when
        // the preview fits its width. A job of one page has no such page.
        PreparedPage page = i == 2 ? Page(297, 210) : Page();
        page.Items.push_back(TextAt(20, 20, QStringLiteral("Strana %1").arg(i)));
        pages.Pages.push_back(page);
    }
    return pages;
}

// The numbers of the pages in a printed PDF, in order.
QList<int> PrintedPageNumbers(const QString &AFileName)
{
    // A page that is missing, doubled or out of place changes this list, so comparing it with the
    // expected one checks all three at once.
    QList<int> numbers;
    const QRegularExpression number(QStringLiteral("Strana (\\d+)"));
    for (const QRegularExpressionMatch &match : number.globalMatch(output_test::PdfText(AFileName)))
        numbers << match.captured(1).toInt();
    return numbers;
}

// Each test gets a fixture of its own, and with it a new temporary directory. The checks that no
// file was printed rely on starting without one.
class PrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout_test::EnsureApp();
        ASSERT_TRUE(FDir.isValid());
    }

    // A dialog that answers AAccept, after pointing the printer at a PDF
    // file and choosing pages AFrom to ATo (0: all).
    ReportPrinter::TPrintDialog FakeDialog(bool AAccept, int AFrom = 0, int ATo = 0)
    {
        // The printer is set up even when the answer is no, so a job that ignored the refusal
        // would leave a file behind. The function keeps a pointer to the fixture and must not be
        // called after it is gone.
        return [this, AAccept, AFrom, ATo](QPrinter &APrinter, int APageCount, QWidget *) {
            DialogPageCount = APageCount;
            APrinter.setOutputFormat(QPrinter::PdfFormat);
            APrinter.setOutputFileName(PrintedFile());
            // Without a range the printer stays at its default of printing all pages. Page numbers
            // count from 1 and include both ends.
            if (AFrom > 0) {
                APrinter.setPrintRange(QPrinter::PageRange);
                APrinter.setFromTo(AFrom, ATo);
            }
            return AAccept;
        };
    }

    QString PrintedFile() const { return FDir.filePath(QStringLiteral("printed.pdf")); }

    int DialogPageCount = 0;
    QTemporaryDir FDir;
};

TEST_F(PrintTest, PrintsEveryPageOnItsPaperWhenTheDialogIsConfirmed)
{
    ReportPrinter printer;
    printer.OnPrintDialog = FakeDialog(true);
    EXPECT_TRUE(printer.Print(NumberedPages(3), QStringLiteral("EV$TESTY")));
    EXPECT_EQ(DialogPageCount, 3);
    EXPECT_EQ(PrintedPageNumbers(PrintedFile()), (QList<int>{1, 2, 3}));
    const QString info = output_test::PdfInfo(PrintedFile());
    // A4 is 595.3 x 841.9 points, so both 841 and 842 are accepted, depending on rounding. Page 2
    // must have the two sides swapped, which shows that the paper is set for each page.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +1 size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +2 size: +84[12](\\.\\d+)? x 595(\\.\\d+)? pts")))) << info.toStdString();
}

TEST_F(PrintTest, PrintsOnlyTheChosenPages)
{
    ReportPrinter printer;
    // Pages 2 to 3 of 4 leave out one page at either end, so an off-by-one at the start or the end
    // shows in the list.
    printer.OnPrintDialog = FakeDialog(true, 2, 3);
    EXPECT_TRUE(printer.Print(NumberedPages(4), QString()));
    EXPECT_EQ(PrintedPageNumbers(PrintedFile()), (QList<int>{2, 3}));
}

TEST_F(PrintTest, ACancelledDialogPrintsNothingAndIsNoError)
{
    ReportPrinter printer;
    printer.OnPrintDialog = FakeDialog(false);
    EXPECT_FALSE(printer.Print(NumberedPages(2), QString()));
    // The fake dialog has already named the output file before it refuses, so a missing file means
    // that no printing was begun.
    EXPECT_FALSE(QFile::exists(PrintedFile()));
}

TEST_F(PrintTest, ProgressCanStopPrinting)
{
    ReportPrinter printer;
    printer.OnPrintDialog = FakeDialog(true);
    QList<QPair<int, int>> progress;
    // Called with the page number from 1 and the total. It returns true for page 1 and false for
    // page 2, so there must be no call for page 3, and Print answers false without throwing.
    printer.OnPrintProgress = [&progress](int APage, int ACount) {
        progress.append({APage, ACount});
        return APage < 2;
    };
    EXPECT_FALSE(printer.Print(NumberedPages(3), QString()));
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{1, 3}, {2, 3}}));
}

TEST_F(PrintTest, NoPagesAPaperOfNoSizeOrNoPrinterAreErrors)
{
    ReportPrinter printer;
    printer.OnPrintDialog = FakeDialog(true);
    EXPECT_THROW(printer.Print(PreparedPages(), QString()), EReportError);
    PreparedPages badPaper = NumberedPages(3);
    // The bad paper is on the last page. As no file may exist afterwards, all papers have to be
    // checked before the first page is printed.
    badPaper.Pages[2].PaperSize = QSizeF(210, 0);
    EXPECT_THROW(printer.Print(badPaper, QString()), EReportError);
    EXPECT_FALSE(QFile::exists(PrintedFile())) << "nothing printed before the bad page";
    printer.OnPrintDialog = [this](QPrinter &APrinter, int, QWidget *) {
        APrinter.setOutputFormat(QPrinter::PdfFormat);
        // The folder neni is never created, so the file cannot be opened. Unlike a cancelled
        // dialog, this has to throw.
        APrinter.setOutputFileName(FDir.filePath(QStringLiteral("neni/printed.pdf")));
        return true;
    };
    EXPECT_THROW(printer.Print(NumberedPages(1), QString()), EReportError);
}

// ---------------------------------------------------------------- preview

// Records the message boxes.
class RecordedBoxes : public IMEQuestions
{
public:
    // Registers itself for as long as it lives. The destructor clears the registration, so no
    // pointer to a dead object remains; it does not bring back an earlier object, so two of these
    // must not overlap.
    RecordedBoxes() { SetMEQuestions(this); }
    ~RecordedBoxes() override { SetMEQuestions(nullptr); }
    int Ask(const TMEQuestion &AQuestion) override
    {
        // Answers at once, so a test does not hang on a message box that nobody closes.
        Texts << AQuestion.Text;
        return MEMsgResult::idOK;
    }
    QStringList Texts;
};

class PreviewTest : public PrintTest
{
protected:
    void SetUp() override
    {
        // Must come first: Qt needs the application object before any widget is created.
        PrintTest::SetUp();
        FPreview = std::make_unique<ReportPreview>();
        FPreview->resize(800, 600);
        FPreview->show();
        FPreview->SetReportName(QStringLiteral("EV$SEZNAM_WPS"));
        FPreview->SetPages(NumberedPages(5));
        FPreview->Printer().OnPrintDialog = FakeDialog(true);
        // ChosenFile is read when the preview asks, so a test sets it just before it triggers an
        // export. Left empty, it stands for a cancelled choice.
        FPreview->OnGetSaveFileName = [this](const QString &, const QString &, const QString &AFileName) {
            SuggestedNames << AFileName;
            return ChosenFile;
        };
    }

    std::unique_ptr<ReportPreview> FPreview;
    QStringList SuggestedNames;
    QString ChosenFile;
};

TEST_F(PreviewTest, TellsWhetherTheReportWasPrintedFromIt)
{
    QSignalSpy printed(FPreview.get(), &ReportPreview::ReportPrinted);
    FPreview->Printer().OnPrintDialog = FakeDialog(false);
    // trigger() runs the connected slots directly, so the outcome can be checked on the next line
    // without an event loop.
    FPreview->ActionPrint()->trigger();
    EXPECT_FALSE(FPreview->Printed()) << "dialog cancelled";
    EXPECT_EQ(printed.count(), 0);
    FPreview->Printer().OnPrintDialog = FakeDialog(true);
    FPreview->ActionPrint()->trigger();
    EXPECT_TRUE(FPreview->Printed());
    EXPECT_EQ(printed.count(), 1);
    EXPECT_EQ(PrintedPageNumbers(PrintedFile()), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(PreviewTest, TheDialogAnswersWhetherItsReportWasPrinted)
{
    for (const bool print : {false, true}) {
        ReportPreviewDialog dialog;
        dialog.Preview()->Printer().OnPrintDialog = FakeDialog(true);
        // Execute blocks until the dialog is closed, so the steps are queued beforehand and run
        // once its event loop starts. Both rounds end with accept(), so the answer can only depend
        // on whether something was printed.
        QTimer::singleShot(0, &dialog, [&dialog, print] {
            if (print)
                dialog.Preview()->ActionPrint()->trigger();
            dialog.accept();
        });
        EXPECT_EQ(dialog.Execute(NumberedPages(2), QStringLiteral("EV$TESTY")), print);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Náhled - EV$TESTY"));
    }
}

TEST_F(PreviewTest, NavigatesThroughThePages)
{
    auto *pageBox = FPreview->findChild<QSpinBox *>(QStringLiteral("PageBox"));
    ASSERT_NE(pageBox, nullptr);
    QSignalSpy changed(FPreview.get(), &ReportPreview::PageIndexChanged);
    EXPECT_EQ(FPreview->PageIndex(), 0);
    FPreview->NextPage();
    EXPECT_EQ(FPreview->PageIndex(), 1);
    // The spin box counts pages from 1, while PageIndex counts from 0.
    EXPECT_EQ(pageBox->value(), 2);
    FPreview->LastPage();
    EXPECT_EQ(FPreview->PageIndex(), 4);
    EXPECT_EQ(pageBox->value(), 5);
    FPreview->NextPage();
    EXPECT_EQ(FPreview->PageIndex(), 4) << "stays on the last page";
    // Typing a number works in the other direction too: page 3 in the box moves the preview to
    // index 2.
    pageBox->setValue(3);
    EXPECT_EQ(FPreview->PageIndex(), 2);
    FPreview->FirstPage();
    EXPECT_EQ(FPreview->PageIndex(), 0);
    FPreview->PriorPage();
    EXPECT_EQ(FPreview->PageIndex(), 0);
    // The four moves are to index 1, 4, 2 and 0. NextPage on the last page and PriorPage on the
    // first one change nothing and must not send the signal.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(PreviewTest, ZoomFitsTheWidthAndStepsFromThere)
{
    auto *scrollArea = FPreview->findChild<QScrollArea *>(QStringLiteral("ScrollArea"));
    ASSERT_NE(scrollArea, nullptr);
    FPreview->SetZoomMode(ReportPreview::ZoomMode::PageWidth);
    const int canvasWidth = scrollArea->widget()->width();
    // A canvas wider than the viewport would need sideways scrolling; the 2 pixels below allow for
    // rounding.
    EXPECT_LE(canvasWidth, scrollArea->viewport()->width());
    EXPECT_GE(canvasWidth, scrollArea->viewport()->width() - 2) << "the widest page fills the width";
    FPreview->resize(1200, 600);
    EXPECT_GT(scrollArea->widget()->width(), canvasWidth) << "follows the window";

    // Setting a number leaves the page width mode, so the later resize must not change the zoom.
    FPreview->SetZoom(1.0);
    const int natural = scrollArea->widget()->width();
    FPreview->ZoomIn();
    // The zoom moves through fixed steps: up from 1.0 is 1.5, then two steps down go back through
    // 1.0 to 0.75.
    EXPECT_DOUBLE_EQ(FPreview->Zoom(), 1.5);
    EXPECT_GT(scrollArea->widget()->width(), natural);
    FPreview->ZoomOut();
    FPreview->ZoomOut();
    EXPECT_DOUBLE_EQ(FPreview->Zoom(), 0.75);
    FPreview->resize(800, 600);
    EXPECT_DOUBLE_EQ(FPreview->Zoom(), 0.75) << "a fixed zoom stays";
    EXPECT_EQ(FPreview->findChild<QComboBox *>(QStringLiteral("ZoomBox"))->currentText(), QStringLiteral("75 %"));
}

// Inside a shown window the page width follows the visible area the layout
// gives it, also when the window grows after the pages were set.
TEST_F(PreviewTest, PageWidthFollowsTheVisibleAreaOfAShownWindow)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The preview is a child of the window and is deleted with it.
    auto *preview = new ReportPreview(&window);
    layout->addWidget(preview);
    window.resize(300, 300);
    window.show();
    preview->SetPages(FPreview->Pages());
    // Lets the layout settle at the small size first, so that the next resize really makes the
    // visible area grow. The second call does the same for the large size before it is measured.
    QCoreApplication::processEvents();
    window.resize(1100, 900);
    QCoreApplication::processEvents();
    auto *scrollArea = preview->findChild<QScrollArea *>(QStringLiteral("ScrollArea"));
    ASSERT_NE(scrollArea, nullptr);
    EXPECT_GE(scrollArea->widget()->width(), scrollArea->viewport()->width() - 2);
}

TEST_F(PreviewTest, ExportsToTheChosenFiles)
{
    ChosenFile = FDir.filePath(QStringLiteral("seznam")); // no extension typed
    FPreview->ActionExportPdf()->trigger();
    // The extension is added to the name handed to the export; ChosenFile itself stays as it was,
    // so the same name serves both formats.
    EXPECT_EQ(PrintedPageNumbers(ChosenFile + QStringLiteral(".pdf")), (QList<int>{1, 2, 3, 4, 5}));
    FPreview->ActionExportXlsx()->trigger();
    EXPECT_TRUE(QFile::exists(ChosenFile + QStringLiteral(".xlsx")));
    // The suggestion is made from the report name, with the dollar sign replaced by an underscore
    // and the extension of the chosen format.
    EXPECT_EQ(SuggestedNames, (QStringList{QStringLiteral("EV_SEZNAM_WPS.pdf"), QStringLiteral("EV_SEZNAM_WPS.xlsx")}));
    EXPECT_FALSE(FPreview->Printed()) << "an export is no print";
}

TEST_F(PreviewTest, ACancelledFileChoiceDoesNothingAndAnErrorIsShown)
{
    // Has to exist before the action is triggered, because the error is reported while trigger()
    // runs.
    RecordedBoxes boxes;
    ChosenFile.clear();
    FPreview->ActionExportPdf()->trigger();
    EXPECT_TRUE(boxes.Texts.isEmpty());

    ChosenFile = FDir.filePath(QStringLiteral("neni/seznam.pdf"));
    FPreview->ActionExportPdf()->trigger();
    // Stops the test here if no box was shown, since the next line reads the first text.
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].contains(ChosenFile)) << boxes.Texts[0].toStdString();
}

TEST_F(PreviewTest, SendsTheReportByEMail)
{
    FPreview->Mailer().SetTempDir(FDir.filePath(QStringLiteral("temp")));
    QStringList args;
    // Takes the place of starting the mail program and reports success. It writes to a local list,
    // so it must not be called after this test ends.
    FPreview->Mailer().OnRunProgram = [&args](const QString &, const QStringList &AArgs, QString *) {
        args = AArgs;
        return true;
    };
    FPreview->ActionEMail()->trigger();
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], QStringLiteral("--attach"));
    // The attachment is read after the action has finished, so it must not be deleted as soon as
    // the program has been started.
    EXPECT_EQ(PrintedPageNumbers(args[1]), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(PreviewTest, WithoutPagesNothingCanBePrintedOrExported)
{
    // The fixture has already loaded five pages, so this checks that the actions are switched off
    // again, not just that they start out disabled.
    FPreview->SetPages(PreparedPages());
    for (QAction *action : {FPreview->ActionPrint(), FPreview->ActionExportPdf(), FPreview->ActionExportXlsx(),
                            FPreview->ActionEMail()})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    FPreview->SetPages(NumberedPages(1));
    EXPECT_TRUE(FPreview->ActionPrint()->isEnabled());
}

} // namespace
