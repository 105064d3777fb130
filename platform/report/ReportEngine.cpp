/*
 * Turns a loaded template into prepared pages. Both load methods go through Install, which has to
 * succeed before Prepare accepts the report. Prepare sets up progress, transaction and datasets as
 * scope objects, undone in reverse order however it ends, and PrepareAll runs ReportRun once or
 * twice inside them. Cancelling rests on two flags, the report's and the script's: SetTerminated
 * raises both, Prepare clears both at its start.
 */
#include "platform/report/ReportEngine.h"

#include "platform/db/Transaction.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportRun.h"
#include "platform/report/ReportTemplateReader.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <optional>

namespace report {

namespace {

// Calls the stop event however Prepare() ends.
class ProgressScope
{
public:
    explicit ProgressScope(Report &AReport) : FReport(AReport)
    {
        if (FReport.OnProgressStart)
            FReport.OnProgressStart(FReport);
    }
    ~ProgressScope()
    {
        if (FReport.OnProgressStop)
            FReport.OnProgressStop(FReport);
    }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

private:
    Report &FReport;
};

// The program's datasets while a report walks them: controls disabled,
// and closed (back on their record) at the end.
class DataSetsScope
{
public:
    explicit DataSetsScope(const std::vector<std::pair<QString, ReportDataSet *>> &ADataSets)
    {
        for (const auto &[name, dataSet] : ADataSets) {
            if (std::find(FDataSets.begin(), FDataSets.end(), dataSet) != FDataSets.end())
                continue; // published under two names
            dataSet->DisableControls();
            FDataSets.push_back(dataSet);
        }
    }
    ~DataSetsScope()
    {
        for (ReportDataSet *dataSet : FDataSets) {
            // An exception leaving a destructor would end the program. Catching it here also lets
            // the controls be enabled again and the remaining datasets be closed.
            try {
                dataSet->Close();
            } catch (const std::exception &) { // a lost connection: the report's own error comes first
            }
            dataSet->EnableControls();
        }
    }
    DataSetsScope(const DataSetsScope &) = delete;
    DataSetsScope &operator=(const DataSetsScope &) = delete;

private:
    std::vector<ReportDataSet *> FDataSets;
};

} // namespace

Report::Report()
{
    // Passed once, by address: Clear and Install assign into this same member, so the address
    // stays valid as long as the report.
    FScript.SetTemplate(&FTemplate);
}

Report::~Report() = default;

void Report::Clear()
{
    FTemplate = ReportTemplate();
    FLoaded = false;
    FReportDir.clear();
    FDataSets.clear();
    FDatabase = nullptr;
    FTransaction = nullptr;
    FPages.Clear();
    FScript.GetScript().Clear();
    FScript.BeginRun();
}

void Report::LoadFromFile(const QString &AFileName)
{
    Install([&AFileName] { return ReportTemplateReader::ReadFile(AFileName); }, AFileName);
}

void Report::LoadFromString(const QString &AText, const QString &AFileName)
{
    Install([&] { return ReportTemplateReader::Read(AText, AFileName); }, AFileName);
}

void Report::Install(const std::function<ReportTemplate()> &ARead, const QString &AFileName)
{
    // A template that does not read leaves the report without one.
    FLoaded = false;
    FTemplate = ReportTemplate();
    FPages.Clear();
    FTemplate = ARead();
    // Replaces a folder given by SetReportDir, with an empty one when there is no file name, so
    // SetReportDir has to come after loading.
    FReportDir = AFileName.isEmpty() ? QString() : QFileInfo(AFileName).absolutePath();
    FLoaded = true;
    FScript.BeginRun();
}

QString Report::Name() const
{
    // Only the last extension goes: "a.b.fr3" gives "a.b".
    return FTemplate.Name.isEmpty() ? QFileInfo(FTemplate.FileName).completeBaseName() : FTemplate.Name;
}

void Report::AddDataSet(ReportDataSet *ADataSet, const QString &AName)
{
    const QString name = AName.isEmpty() ? ADataSet->UserName() : AName;
    if (name.isEmpty())
        throw EReportError(QStringLiteral("Datová sada sestavy musí mít jméno"));
    // Names are compared without regard to case, so "Firms" and "firms" clash; one dataset under
    // two different names is accepted.
    if (FindDataSet(name))
        throw EReportError(QStringLiteral("Datová sada \"%1\" už je v sestavě").arg(name));
    FDataSets.emplace_back(name, ADataSet);
}

ReportDataSet *Report::FindDataSet(const QString &AName) const
{
    for (const auto &[name, dataSet] : FDataSets) {
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return dataSet;
    }
    return nullptr;
}

void Report::SetTerminated(bool ATerminated)
{
    // Stored before the script is stopped, so that Prepare, catching the script's abort, already
    // sees a cancel.
    FTerminated.store(ATerminated);
    if (ATerminated)
        GetScript().Terminate(); // a script in a loop stops too
}

bool Report::Prepare()
{
    if (!FLoaded)
        throw EReportError(QStringLiteral("Sestava není načtena"));
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw EReportError(QStringLiteral("Sestavu lze připravit jen v programu s grafickým rozhraním"));
    FPages.Clear();
    // Both flags are cleared before the start event, so a cancel made in that event still counts,
    // while one made before Prepare is forgotten.
    FTerminated.store(false);
    GetScript().TerminatedFlag().store(false);
    ProgressScope progress(*this);

    // Without a transaction of the program the queries read in a
    // read-only one of their own; one that had to be started here is
    // rolled back at the end (nothing was written in it).
    std::unique_ptr<db::Transaction> own;
    db::Transaction *transaction = FTransaction;
    if (FDatabase && !transaction) {
        own = std::make_unique<db::Transaction>(*FDatabase, db::TransactionOptions::ReadOnlyCommitted());
        transaction = own.get();
    }
    // Declared after own, so the guard is gone before the transaction it refers to.
    std::optional<db::TransactionGuard> started;
    if (transaction)
        started.emplace(*transaction);

    try {
        // Inside the try block, so the datasets are closed before a handler runs and before the
        // transaction guard ends.
        DataSetsScope dataSets(FDataSets);
        PrepareAll(transaction);
    } catch (const EAbort &) {
        // The same exceptions can come from a cancel or from elsewhere; only the flag tells them
        // apart.
        if (!Terminated())
            throw;
    } catch (const EScriptAborted &e) {
        if (!Terminated()) // the script's step limit
            throw TemplateError(FTemplate.FileName, QStringLiteral("Script"), {}, e.Message());
    }
    // Also reached when the run ended normally although a cancel was requested; its pages are
    // dropped too.
    if (Terminated()) {
        FPages.Clear();
        return false;
    }
    return true;
}

void Report::PrepareAll(db::Transaction *ATransaction)
{
    const int passes = FTemplate.UsesTotalPages ? 2 : 1;
    int totalPages = 0;
    for (int pass = 0; pass < passes; ++pass) {
        // With TotalPages the first pass runs with 0 as the count; if it makes 12 pages, the
        // second, final pass gets 12. A single pass is final at once.
        FFinalPass = pass + 1 == passes;
        PreparedPages pages = ReportRun(*this, ATransaction, totalPages).Execute();
        totalPages = pages.Count();
        // FPages stays empty until the final pass succeeds, so an error leaves no partial pages.
        if (FFinalPass)
            FPages = std::move(pages);
    }
}

} // namespace report
