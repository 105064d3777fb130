#pragma once
// A report: a template loaded from its file (or from text), the datasets,
// database and variables the program gives it, and the pages it prepares.
//
//   report::Report report;
//   report.GetScript().AddConst("Nahled", "boolean", ScriptValue(true));
//   report.LoadFromFile(dir + "/EV$SEZNAM_FIREM.fr3");
//   report.AddDataSet(&firms);               // bound by firms.UserName()
//   report.SetDatabase(&attachment, &transaction);
//   if (report.Prepare()) show(report.Pages());
//
// Loading keeps what the program registered in the script; Clear() drops
// everything. The template's queries run on the database given here, in
// the transaction given (or in a read-only one of their own); a
// transaction that Prepare() had to start is rolled back at its end.
// Prepare() answers false when it was cancelled (Terminate(), or a
// progress callback or script setting Terminated) and then holds no pages;
// errors raise EReportError naming the template file, the object and the
// line. When the template uses TotalPages it is prepared twice, the second
// time (FinalPass) with the page count of the first.
//
// Preparing needs a QGuiApplication (text measuring); charts need a
// QApplication.

#include "platform/report/PreparedPages.h"
#include "platform/report/ReportScript.h"

#include <atomic>
#include <functional>

namespace db {
class Attachment;
class Transaction;
} // namespace db

namespace report {

class ReportDataSet;

class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Drops the template, the pages, the datasets, the database and what
    // the program registered in the script.
    void Clear();
    // The report folder becomes the file's folder.
    void LoadFromFile(const QString &AFileName);
    // AFileName names the template in messages and gives the report folder
    // (may be empty).
    void LoadFromString(const QString &AText, const QString &AFileName = QString());
    bool IsLoaded() const { return FLoaded; }
    const ReportTemplate &Template() const { return FTemplate; }
    const QString &FileName() const { return FTemplate.FileName; }
    // The template's name, else the file's name without extension.
    QString Name() const;
    // Pictures and other files of the template come from this folder only.
    const QString &ReportDir() const { return FReportDir; }
    void SetReportDir(const QString &ADir) { FReportDir = ADir; }

    // A dataset of the program under AName (its UserName when empty), for
    // the data bands and the scripts; not owned.
    void AddDataSet(ReportDataSet *ADataSet, const QString &AName = QString());
    ReportDataSet *FindDataSet(const QString &AName) const;
    const std::vector<std::pair<QString, ReportDataSet *>> &DataSets() const { return FDataSets; }
    void SetDatabase(db::Attachment *ADatabase, db::Transaction *ATransaction = nullptr)
    {
        FDatabase = ADatabase;
        FTransaction = ATransaction;
    }
    db::Attachment *Database() const { return FDatabase; }
    db::Transaction *GetTransaction() const { return FTransaction; }

    // The report's script: the program adds its constants, variables,
    // objects and functions here.
    ::Script &GetScript() { return FScript.GetScript(); }
    ReportScript &Scripts() { return FScript; }

    bool Prepare();
    const PreparedPages &Pages() const { return FPages; }
    PreparedPages &Pages() { return FPages; }

    bool Terminated() const { return FTerminated.load(); }
    // Setting it stops the preparation at the next record, page or script step.
    void SetTerminated(bool ATerminated);
    void Terminate() { SetTerminated(true); }
    bool FinalPass() const { return FFinalPass; }
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool AShow) { FShowProgress = AShow; }

    // Progress of Prepare(): start, every record and page (with the number
    // of the page being filled), stop (also after an error).
    std::function<void(Report &)> OnProgressStart;
    std::function<void(Report &, int APage)> OnProgress;
    std::function<void(Report &)> OnProgressStop;

private:
    void Install(const std::function<ReportTemplate()> &ARead, const QString &AFileName);
    void PrepareAll(db::Transaction *ATransaction);

    ReportTemplate FTemplate;
    bool FLoaded = false;
    QString FReportDir;
    ReportScript FScript;
    std::vector<std::pair<QString, ReportDataSet *>> FDataSets;
    db::Attachment *FDatabase = nullptr;
    db::Transaction *FTransaction = nullptr;
    PreparedPages FPages;
    std::atomic<bool> FTerminated{false};
    bool FFinalPass = true;
    bool FShowProgress = true;
};

} // namespace report
