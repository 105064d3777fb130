#pragma once
// The script of a report. Its names come in three layers: the script's own
// registrations (what the program adds: constants, variables, objects,
// functions; they stay from one run to the next), the names of one run
// (the template's objects, bands and datasets, "Report", the system
// variables Page, TotalPages and Line, the template's variables and the
// aggregates), and the report classes shared by all reports.
//
// Script classes (instances as the C++ side sees them):
//   TReportBand (ReportBand)        Name, Height, Visible
//   TReportView (ReportObject)      Name, Left, Top, Width, Height, Visible (mm)
//     TReportMemo                   Text, Color, Fill
//     TReportRichText               Text
//     TReportCheckBox               Checked
//     TReportShape (Rect, Ellipse)  Fill
//     TReportLine, TReportTable, TReportChart
//     TfrxPictureView               (the program loads pictures into it)
//   TfrxReport (Report)             Name, Terminated
//   TfrxDataset (ReportDataSet)     Value[Field] (default), FieldByName, First,
//                                   Next, Open, Close, Eof, RecNo, RecordCount, IsEmpty
//     TfrxFIBQuery (ReportQuery)    SQL, Params[Name]
//   TField (ReportField)            Value, AsString, AsInteger, AsFloat,
//                                   AsDateTime, AsBoolean, IsNull, FieldName, DisplayText
//
// Errors of the script, of its events and of expressions become
// EReportError naming the template file, the object and the line in the
// file; a stop requested by the host (EScriptAborted) passes unchanged.

#include "platform/report/ReportTemplate.h"
#include "platform/script/Script.h"

namespace report {

class Report;
class ReportDataSet;
struct ReportField;

// The report classes, registered once for the process.
const ScriptRegistry &ReportScriptClasses();

// The script values of the report's parts, and back. The From... functions
// answer nullptr for a value of another class. An object published under a
// class of the program derived from TfrxDataset (a dataset over a grid)
// must be a ReportDataSet pointer, as ScriptValueOf makes it; the classes
// are looked up in ANames (give a callback's script when the program
// registered classes of its own).
ScriptValue ScriptValueOf(ReportObject *AObject);
ScriptValue ScriptValueOf(ReportBand *ABand);
ScriptValue ScriptValueOf(ReportDataSet *ADataSet);
ScriptValue ScriptValueOf(Report *AReport);
PictureObject *PictureFromScript(const ScriptValue &AValue, const ScriptRegistry &ANames = ReportScriptClasses());
ReportField *FieldFromScript(const ScriptValue &AValue, const ScriptRegistry &ANames = ReportScriptClasses());
ReportDataSet *DataSetFromScript(const ScriptValue &AValue, const ScriptRegistry &ANames = ReportScriptClasses());
Report *ReportFromScript(const ScriptValue &AValue, const ScriptRegistry &ANames = ReportScriptClasses());

class ReportScript
{
public:
    ReportScript();
    ReportScript(const ReportScript &) = delete;
    ReportScript &operator=(const ReportScript &) = delete;

    ::Script &GetScript() { return FScript; }
    // The names of the current run.
    ScriptRegistry &RunNames() { return FRunNames; }

    // The template whose script runs (for the text and for messages).
    void SetTemplate(const ReportTemplate *ATemplate) { FTemplate = ATemplate; }

    // Starts a run: drops the compiled program and the last run's names
    // and adds the system variables.
    void BeginRun();
    // Compiles the template's script (after the run's names are added).
    void Compile();
    // Runs the script's main block.
    void RunMain();
    // Calls the procedure AProc (Sender: TObject) of the script.
    void CallEvent(const QString &AProc, const ScriptValue &ASender, const QString &AObject, const QString &AEvent);
    ScriptValue Evaluate(const QString &AExpression, const QString &AObject, SourcePos APos);

    void SetPage(int APage) { *FPage = ScriptValue(APage); }
    void SetTotalPages(int APages) { *FTotalPages = ScriptValue(APages); }
    void SetLine(int ALine) { *FLine = ScriptValue(ALine); }
    int Line() const { return static_cast<int>(FLine->RawInt()); }

private:
    SourcePos ScriptPosition(const EScriptError &AError) const;
    QString FileName() const { return FTemplate ? FTemplate->FileName : QString(); }
    std::shared_ptr<ScriptValue> AddSystemVariable(const QString &AName);

    ScriptRegistry FRunNames;
    ::Script FScript;
    const ReportTemplate *FTemplate = nullptr;
    bool FHasProgram = false;
    std::shared_ptr<ScriptValue> FPage, FTotalPages, FLine;
};

} // namespace report
