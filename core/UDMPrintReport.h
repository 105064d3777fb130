#pragma once
// Printing through report templates: one TDMPrintReport per print job. The
// job loads a template by its name from the report folder, gives it the
// program's database (its queries read in a read-only transaction of their
// own), publishes the program's constants and variables to its script,
// prepares the pages and prints them, shows them in the preview or, in
// template-design mode, opens the template in the designer.
//
//   PrintReportFIB(mainForm, QStringLiteral("EV$SEZNAM_FIREM"),
//                  MakeReportParams({"Platnost_od"}, {QDate(2024, 1, 1)}), true);
//
// A cancel (the print dialog, the Cancel button of the progress window, a
// template that terminates itself) ends the job with the silent EAbort.
// Report names are "EV$" and upper-case letters, digits and underscores,
// and the template file must lie inside the report folder: a name that
// comes from data reaches no other file.

#include "examrules/UMEWeldersBaseExam.h"
#include "examrules/UMEWeldersENExam.h"
#include "core/base/Exception.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPrint.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class IMDBProgress;
class QIODevice;
class QWidget;
class TDM1;
class TFormSimpleProgress;

WENDLOR_DECLARE_EXCEPTION(EMEPrintReportError, Exception)

// The report parameters: (name, value) pairs that become script variables.
using TReportParams = std::vector<std::pair<QString, QVariant>>;

// Pairs ANames with AValues; raises "Neodpovídá počet parametrů a hodnot pro
// tisk" when the counts differ.
TReportParams MakeReportParams(const QStringList &ANames, const QVariantList &AValues);

class TDMPrintReport
{
public:
    // The design flag of the command line counts only for an administrator
    // of the database (its owner or a member of RDB$ADMIN); for anybody
    // else it is ignored with a warning in the event log.
    explicit TDMPrintReport(TDM1 &ADataModule, IMDBProgress *AProgress = nullptr);
    TDMPrintReport(TDM1 &ADataModule, IMDBProgress *AProgress, bool ADesignFlag);
    virtual ~TDMPrintReport();
    TDMPrintReport(const TDMPrintReport &) = delete;
    TDMPrintReport &operator=(const TDMPrintReport &) = delete;

    // Whether the main window's command line holds the bare flag
    // "DesignReports".
    static bool CommandLineDesignFlag();

    bool DesignReports() const { return FDesignReports; }
    // The report folder of this program (see ReportDirOf).
    QString ReportDir() const;
    // The report folder for a program in AProgramDir: "../Reports" beside
    // it, in design mode "../src/reports"; when that folder does not exist
    // (a program run from the build tree) the templates of the source tree.
    static QString ReportDirOf(const QString &AProgramDir, bool ADesign);
    // The template file of AReportName in ADir; raises for a name that is
    // not a report name or whose file would lie outside ADir.
    static QString ReportFileName(const QString &ADir, const QString &AReportName);

    report::Report &Report() { return FReport; }
    TDM1 &DataModule() const { return FDataModule; }

    // Clears the report, adds "TARUReportName" and loads the template.
    void LoadReport(const QString &AReportName);
    void LoadReportFromFile(const QString &AFileName);
    // The database the template's queries read (the main one), then
    // InitReport.
    void InitReportDB();
    // Publishes the program's objects, variables and constants.
    virtual void InitReport();

    void AddConst(const QString &AName, const QString &ADataType, const QString &ADescription,
                  const QVariant &AValue);
    // The type from the value: "string" for text, "Variant" otherwise.
    void AddVariable(const QString &AName, const QString &ADescription, const QVariant &AValue);
    // Every pair as a variable; answers the number of pairs.
    int AddVariables(const TReportParams &AValues);

    // The rest of a print job once the template is loaded and initialised:
    // the constant "Nahled", the variables, then the preview or the print.
    void Execute(bool APreview, QIODevice *AOutStream, const TReportParams &AValues);

    // Prepares the pages (into AOutStream too, when given); a cancel raises
    // EAbort.
    void PrepareReport(QIODevice *AOutStream = nullptr);
    // Prepares and prints; a cancelled print dialog raises EAbort.
    void PrintReport(QIODevice *AOutStream = nullptr);
    // Prepares and shows the preview; in design mode opens the designer.
    void PreviewReport(QIODevice *AOutStream = nullptr);
    // Shows pages prepared earlier (no template, no script).
    void PreviewPreparedReport(QIODevice &AStream);

    // "Vytištěno <server date> v TARU verze <program> unicode, sestava
    // "<file>" verze a.b.c.d" and the maker's address.
    QString GetReportVersionFooter() const { return GetReportVersionFooter2(FReport); }
    QString GetReportVersionFooter2(const report::Report &AReport) const;

    // What the job shows; replaceable (tests). The print dialog answers
    // whether to print; the preview gets the pages and the report's name;
    // the designer gets the template file and answers whether it was saved.
    report::ReportPrinter::TPrintDialog OnPrintDialog;
    std::function<void(const report::PreparedPages &APages, const QString &AName)> OnShowPreview;
    std::function<bool(report::Report &AReport, const QString &AFileName)> OnShowDesigner;

protected:
    // The progress window's position while pages are built (the grid job
    // counts its rows instead).
    virtual int BuildProgress(int APage) const;
    IMDBProgress *Progress() const { return FProgress; }
    void ReportProgress(const QString &AMsg);

private:
    void BindProgressEvents();
    // Shows the progress window with AMsg and APosition and lets the user
    // press Cancel; false once he has.
    bool UpdateProgressDialog(const QString &AMsg, int APosition);
    void HideProgressDialog();
    [[noreturn]] void RaiseCancelled();
    QWidget *ParentWindow() const;

    TDM1 &FDataModule;
    IMDBProgress *FProgress = nullptr;
    bool FDesignReports = false;
    // The exam designations a template's script reads a row's exam with.
    TMEWeldersBaseExam FMEWeldersBaseExam1;
    TMEWeldersENExam FMEWeldersENExam1;
    report::Report FReport;
    std::unique_ptr<TFormSimpleProgress> FProgressDlg;
    bool FCancelled = false;
};

// The program's data module for a print job; raises when there is none.
TDM1 &PrintDataModule();

// The print job over the program's database: AValues become variables,
// "Nahled" tells the template whether it is previewed. AOutStream (when
// given) receives the prepared pages.
void PrintReportFIB(IMDBProgress *AProgress, const QString &AReportName, const TReportParams &AValues, bool APreview,
                    QIODevice *AOutStream = nullptr);
// The same job: the program has one database layer, so the second name of
// the job is the same routine.
inline void PrintReportIBDAC(IMDBProgress *AProgress, const QString &AReportName, const TReportParams &AValues,
                             bool APreview, QIODevice *AOutStream = nullptr)
{
    PrintReportFIB(AProgress, AReportName, AValues, APreview, AOutStream);
}
void PreviewPreparedReport(IMDBProgress *AProgress, QIODevice &AStream);
