/*
 * Carries one pass from a template to prepared pages. The constructor copies the template and
 * creates its queries without opening them; Execute then publishes the names, compiles and runs
 * the script and starts the layout. The layout calls back here for expressions and data sets.
 * Opening a query leads back once more, since its parameters are asked from ParamValue, which may
 * open a master query first.
 */
#include "platform/report/ReportRun.h"

#include "platform/report/ReportData.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportQuery.h"

namespace report {

namespace {

// Visits the band itself, then its child, group headers and footers and details, each with
// whatever hangs from it, so bands at any depth are reached.
void ForEachBand(ReportBand &ABand, const std::function<void(ReportBand &)> &AVisit)
{
    AVisit(ABand);
    if (ABand.Child)
        ForEachBand(*ABand.Child, AVisit);
    for (ReportGroup &group : ABand.Groups) {
        if (group.Header)
            ForEachBand(*group.Header, AVisit);
        if (group.Footer)
            ForEachBand(*group.Footer, AVisit);
    }
    for (auto &detail : ABand.Details)
        ForEachBand(*detail, AVisit);
}

void ForEachBand(ReportTemplate &ATemplate, const std::function<void(ReportBand &)> &AVisit)
{
    for (ReportPage &page : ATemplate.Pages) {
        for (ClonePtr<ReportBand> *band : {&page.Title, &page.Header, &page.Footer, &page.Summary}) {
            if (*band)
                ForEachBand(**band, AVisit);
        }
        for (auto &band : page.Data)
            ForEachBand(*band, AVisit);
    }
}

} // namespace

// FAggregates is built from FTemplate and FScript, and members are initialised in the order of
// their declaration, so it must stay declared after both.
ReportRun::ReportRun(Report &AReport, db::Transaction *ATransaction, int ATotalPages)
    : FReport(AReport), FTemplate(AReport.Template()), FScript(AReport.Scripts()), FAggregates(FTemplate, FScript),
      FTotalPages(ATotalPages)
{
    CreateQueries(ATransaction);
}

ReportRun::~ReportRun()
{
    // The pass's names point into this run: the script forgets them.
    try {
        // A destructor must not let an exception out, as that would end the program.
        FScript.BeginRun();
    } catch (const std::exception &) { // the script still runs: it goes with the report
    }
}

void ReportRun::CreateQueries(db::Transaction *ATransaction)
{
    // Keys are lower-case, so a query "Orders" collides with a program's data set "ORDERS" and is
    // refused below.
    for (const auto &[name, dataSet] : FReport.DataSets())
        FDataSets[name.toLower()] = dataSet;
    for (const QueryDef &def : FTemplate.Queries) {
        if (FDataSets.count(def.Name.toLower()))
            throw TemplateError(FileName(), def.Name, def.Pos, QStringLiteral("Jméno \"%1\" má už datová sada programu").arg(def.Name));
        auto query = std::make_unique<ReportQuery>(def.Name);
        query->SetSql(def.Sql);
        query->SetMaster(def.Master);
        query->SetDatabase(FReport.Database(), ATransaction);
        // The callback keeps a pointer to this run, which therefore cannot be copied. FQueries
        // owns the query; FDataSets holds a plain pointer that stays good when the vector grows.
        query->OnParamValue = [this](ReportQuery &AQuery, const QString &AParam) { return ParamValue(AQuery, AParam); };
        FDataSets[def.Name.toLower()] = query.get();
        FQueries.push_back(std::move(query));
    }
}

ReportDataSet *ReportRun::FindDataSet(const QString &AName) const
{
    const auto it = FDataSets.find(AName.toLower());
    return it == FDataSets.end() ? nullptr : it->second;
}

void ReportRun::AddName(const QString &AName, const ScriptValue &AValue)
{
    // BeginRun has already registered Page, TotalPages and Line, so a band or object named "page"
    // is refused here too.
    if (FScript.RunNames().FindOwn(AName.toLower()))
        throw TemplateError(FileName(), AName, {}, QStringLiteral("Jméno \"%1\" je v sestavě použito dvakrát").arg(AName));
    FScript.RunNames().AddObject(AName, AValue);
}

void ReportRun::PublishNames()
{
    AddName(QStringLiteral("Report"), ScriptValueOf(&FReport));
    for (const auto &[name, dataSet] : FReport.DataSets())
        AddName(name, ScriptValueOf(dataSet));
    for (const auto &query : FQueries)
        AddName(query->UserName(), ScriptValueOf(query.get()));
    // The addresses handed to the script are those of the bands and objects in FTemplate, this
    // pass's copy. They must stay where they are until the names are cleared.
    ForEachBand(FTemplate, [this](ReportBand &ABand) {
        if (!ABand.Name.isEmpty())
            AddName(ABand.Name, ScriptValueOf(&ABand));
        for (auto &object : ABand.Objects) {
            if (!object->Name.isEmpty())
                AddName(object->Name, ScriptValueOf(object.get()));
            // Table cells carry memos with names of their own. The cast below holds only for this
            // kind.
            if (object->Kind != ObjectKind::Table)
                continue;
            for (TableRow &row : static_cast<TableObject &>(*object).Rows) {
                for (TableCell &cell : row.Cells) {
                    if (!cell.Memo.Name.isEmpty())
                        AddName(cell.Memo.Name, ScriptValueOf(&cell.Memo));
                }
            }
        }
    });
    FAggregates.Register(FScript.RunNames());
}

void ReportRun::AddTemplateVariables()
{
    // A variable the program set keeps the program's value.
    for (const VariableDef &variable : FTemplate.Variables) {
        // A skipped variable gets no entry among the run's names, and that is how Execute knows
        // not to evaluate its expression. The others start as Null.
        if (!FReport.GetScript().FindOwn(variable.Name.toLower()))
            FScript.RunNames().AddVariable(variable.Name, QStringLiteral("Variant"), ScriptValue::Null());
    }
}

// The order matters: BeginRun replaces TotalPages with a fresh 0, so the value is set after it,
// and the names must exist before the script that uses them is compiled.
PreparedPages ReportRun::Execute()
{
    FScript.BeginRun();
    FScript.SetTotalPages(FTotalPages);
    PublishNames();
    AddTemplateVariables();
    FScript.Compile();
    // Variables are evaluated in template order, before the main script. With A = 2 followed by B
    // = A * 3, B becomes 6; declared the other way round, B would still see A as Null.
    for (const VariableDef &variable : FTemplate.Variables) {
        if (const ScriptRegistry::Entry *entry = FScript.RunNames().FindOwn(variable.Name.toLower()))
            *entry->cell = FScript.Evaluate(variable.Value, variable.Name, variable.Pos);
    }
    FAggregates.ResetAll();
    FScript.RunMain();
    ReportLayout layout(*this);
    return layout.Run(FTemplate);
}

ScriptValue ReportRun::Evaluate(const QString &AExpression, const ReportObject &AObject)
{
    return FScript.Evaluate(AExpression, ObjectLabel(AObject), AObject.Pos);
}

ReportDataSet &ReportRun::DataSet(const QString &AName, const ReportObject &AObject)
{
    ReportDataSet *dataSet = FindDataSet(AName);
    if (!dataSet)
        throw TemplateError(FileName(), ObjectLabel(AObject), AObject.Pos, QStringLiteral("Datová sada \"%1\" neexistuje").arg(AName));
    // A query is opened here at first use and then left alone, so an expression does not disturb
    // the record a band stands on. Other data sets are returned as they are.
    if (auto *query = dynamic_cast<ReportQuery *>(dataSet))
        AtPlace(FileName(), ObjectLabel(AObject), AObject.Pos, [query] { query->EnsureOpen(); });
    return *dataSet;
}

const QString &ReportRun::FileName() const
{
    return FReport.FileName();
}

const QString &ReportRun::ReportDir() const
{
    return FReport.ReportDir();
}

ReportDataSet &ReportRun::BandDataSet(const ReportBand &ABand, ReportDataSet *AMaster)
{
    const QString label = ABand.Name.isEmpty() ? QStringLiteral("DetailData") : ABand.Name;
    ReportDataSet *dataSet = FindDataSet(ABand.DataSet);
    if (!dataSet)
        throw TemplateError(FileName(), label, ABand.Pos, QStringLiteral("Datová sada \"%1\" neexistuje").arg(ABand.DataSet));
    return AtPlace(FileName(), label, ABand.Pos, [&]() -> ReportDataSet & {
        auto *query = dynamic_cast<ReportQuery *>(dataSet);
        if (query) {
            // A query reads its rows anew for every master record.
            ReportDataSet *savedMaster = FOpeningMaster;
            // Open asks ParamValue for the parameters before it returns, and ParamValue reads the
            // master from this field. The former value is put back on both ways out, so a later
            // opening cannot see this band's master.
            FOpeningMaster = AMaster;
            try {
                query->Open();
            } catch (...) {
                FOpeningMaster = savedMaster;
                throw;
            }
            FOpeningMaster = savedMaster;
        } else {
            // A program's data set is opened once and then rewound, so a detail band under three
            // master records starts from its first row three times.
            if (!dataSet->Active())
                dataSet->Open();
            dataSet->First();
        }
        if (ABand.LinkDetail.isEmpty())
            return *dataSet;
        if (!AMaster)
            throw EReportError(QStringLiteral("Pás s vazbou Link musí ležet v datovém pásu"));
        // The caller gets a reference, so the view is kept here under the band's Id. The next call
        // for the same band replaces it, and the reference from the previous call is then no
        // longer valid.
        auto &view = FLinks[ABand.Id];
        view = std::make_unique<ReportLinkedDataSet>(*dataSet, ABand.LinkDetail, *AMaster, ABand.LinkMaster);
        view->Open();
        return *view;
    });
}

// Reached when no script has set the value. The template's own expression comes first, then the
// field of the same name in the master: with the master on a record whose ID is 7, parameter ID
// becomes 7.
QVariant ReportRun::ParamValue(ReportQuery &AQuery, const QString &AParam)
{
    for (const QueryDef &def : FTemplate.Queries) {
        if (def.Name.compare(AQuery.UserName(), Qt::CaseInsensitive) != 0)
            continue;
        for (const QueryParamDef &param : def.Params) {
            if (param.Name.compare(AParam, Qt::CaseInsensitive) == 0)
                return FScript.Evaluate(param.Value, def.Name, param.Pos).ToQVariant();
        }
    }
    // A master named by the query takes precedence over that of the band being opened. Outside a
    // band's opening there may be none, and the parameter then ends in the error below.
    ReportDataSet *master = FOpeningMaster;
    if (!AQuery.Master().isEmpty()) {
        master = FindDataSet(AQuery.Master());
        if (!master)
            throw EReportError(QStringLiteral("Nadřízená datová sada \"%1\" dotazu \"%2\" neexistuje").arg(AQuery.Master(), AQuery.UserName()));
        // Opened only when closed: running the master again would discard the rows its band is
        // going through.
        if (auto *masterQuery = dynamic_cast<ReportQuery *>(master))
            masterQuery->EnsureOpen();
    }
    if (master && master->HasField(AParam))
        return master->Value(AParam);
    throw EReportError(QStringLiteral("Parametr \"%1\" dotazu \"%2\" nemá hodnotu").arg(AParam, AQuery.UserName()));
}

bool ReportRun::Terminated()
{
    return FReport.Terminated();
}

void ReportRun::Progress(int APage)
{
    // The program need not set OnProgress.
    if (FReport.OnProgress)
        FReport.OnProgress(FReport, APage);
}

} // namespace report
