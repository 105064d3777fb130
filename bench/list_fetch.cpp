// Opening a list of 100,000 rows: the statement's fetch, the dataset's open
// and the walk over every cell's display text through the table model, each
// against the floor of a plain C API fetch of the same rows (every value
// read out of the fetch buffer, nothing kept). Each benchmark prints its
// ratio to the floor as the counter "x_floor"; the goal is at most 1.5.
//
// The rows live in an embedded database generated in a temp folder.

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int RowCount = 100000;
const char *const ListSql =
    "SELECT ID, JMENO, PRIJMENI, NAROZEN, ZAPSANO, MZDA, STAV, POZNAMKA FROM OSOBA ORDER BY ID";

struct Fixture
{
    QTemporaryDir dir;
    db::Attachment attachment;

    Fixture()
    {
        db::ConnectParams params;
        params.Database = dir.filePath(QStringLiteral("list.fdb"));
        attachment.Create(params);
        db::Statement::ExecuteSql(attachment, nullptr, QStringLiteral(
            "CREATE TABLE OSOBA (ID INTEGER NOT NULL PRIMARY KEY, JMENO VARCHAR(40), PRIJMENI VARCHAR(60), "
            "NAROZEN DATE, ZAPSANO TIMESTAMP, MZDA NUMERIC(9,2), STAV SMALLINT, POZNAMKA CHAR(20))"));
        db::Statement::ExecuteSql(attachment, nullptr, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO OSOBA VALUES (:I, 'Jiří ' || :I, 'Novák-Dvořák ' || MOD(:I, 977), "
            "DATEADD(MOD(:I, 20000) DAY TO DATE '1950-01-01'), TIMESTAMP '2024-03-15 10:20:30', "
            ":I / 7.0, MOD(:I, 5), 'poznámka'); I = I + 1; END END").arg(RowCount));
    }
};

Fixture &Data()
{
    static Fixture fixture;
    return fixture;
}

// The floor: the C API's own fetch loop, each value touched in the buffer,
// in a transaction of the kind the program's statements use.
long long RawFetch(db::Attachment &attachment)
{
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
    isc_start_transaction(status, &tr, 1, attachment.Handle(), static_cast<short>(sizeof tpb), tpb);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, attachment.Handle(), &stmt);
    std::vector<char> area(XSQLDA_LENGTH(8));
    auto *out = reinterpret_cast<XSQLDA *>(area.data());
    out->version = SQLDA_VERSION1;
    out->sqln = 8;
    isc_dsql_prepare(status, &tr, &stmt, 0, ListSql, 3, out);
    std::vector<std::vector<char>> buffers(static_cast<size_t>(out->sqld));
    std::vector<short> nulls(static_cast<size_t>(out->sqld));
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        buffers[static_cast<size_t>(i)].resize(static_cast<size_t>(var.sqllen) + 2);
        var.sqldata = buffers[static_cast<size_t>(i)].data();
        var.sqlind = &nulls[static_cast<size_t>(i)];
    }
    isc_dsql_execute(status, &tr, &stmt, 3, nullptr);
    long long sum = 0;
    while (isc_dsql_fetch(status, &stmt, 3, out) == 0)
        for (int i = 0; i < out->sqld; ++i)
            sum += out->sqlvar[i].sqldata[0] + nulls[static_cast<size_t>(i)];
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_commit_transaction(status, &tr);
    return sum;
}

double FloorSeconds()
{
    static const double floor = [] {
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(RawFetch(Data().attachment));
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }();
    return floor;
}

// Runs `body` per iteration and reports its time as a multiple of the floor.
template <typename Body>
void Measure(benchmark::State &state, Body body)
{
    const double floor = FloorSeconds();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["x_floor"] = total / static_cast<double>(state.iterations()) / floor;
}

void BM_RawFetchFloor(benchmark::State &state)
{
    Measure(state, [] { benchmark::DoNotOptimize(RawFetch(Data().attachment)); });
}
BENCHMARK(BM_RawFetchFloor)->Unit(benchmark::kMillisecond);

void BM_StatementFetch(benchmark::State &state)
{
    Measure(state, [] {
        db::Statement statement(Data().attachment, nullptr, QString::fromLatin1(ListSql));
        statement.Execute();
        int rows = 0;
        while (statement.Fetch())
            ++rows;
        benchmark::DoNotOptimize(rows);
    });
}
BENCHMARK(BM_StatementFetch)->Unit(benchmark::kMillisecond);

void BM_DataSetOpen(benchmark::State &state)
{
    Measure(state, [] {
        db::DataSet dataSet(&Data().attachment);
        dataSet.SetSelectSQL(QString::fromLatin1(ListSql));
        dataSet.Open();
        benchmark::DoNotOptimize(dataSet.RecordCount());
    });
}
BENCHMARK(BM_DataSetOpen)->Unit(benchmark::kMillisecond);

void BM_ModelWalk(benchmark::State &state)
{
    db::DataSet dataSet(&Data().attachment);
    dataSet.SetSelectSQL(QString::fromLatin1(ListSql));
    dataSet.Open();
    db::DataSetModel model(&dataSet);
    Measure(state, [&] {
        qsizetype chars = 0;
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                chars += model.data(model.index(row, column), Qt::DisplayRole).toString().size();
        benchmark::DoNotOptimize(chars);
    });
}
BENCHMARK(BM_ModelWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
