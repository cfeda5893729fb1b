// The PostgreSQL side of the SQL layer against its peers, on the server named by KX_PG_DSN:
// opening a 100,000-row, 10-column query through a TSQLQuery against libpq alone reading the
// same rows into memory and touching every value (the floor, libpq receiving the rows without
// reading a value, runs too), and an array insert of 100,000 rows against psql's \copy of the same
// rows from a file. KX_BENCH_ROWS overrides the row count.

#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"
#include "platform/rtl/Strings.h"
#include "support/PgFixture.h"

#include "../support/PeerRatios.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

int Rows()
{
    const int rows = qEnvironmentVariableIntValue("KX_BENCH_ROWS");
    return rows > 0 ? rows : 100000;
}

const char *const SelectAll = "SELECT * FROM bench_rows";

struct TSetup
{
    std::unique_ptr<TSQLConnection> Connection;
    QTemporaryDir Folder;
    QString CsvFile;

    TSetup()
    {
        Connection = std::make_unique<TSQLConnection>(nullptr);
        Connection->SetDriverName(QStringLiteral("PG"));
        const QMap<QString, QString> params = PgFixture::ConnectionParams();
        for (auto it = params.begin(); it != params.end(); ++it)
            Connection->Params()->SetValues(it.key(), it.value());
        Connection->ExecDirect(
            QStringLiteral(
                "DROP TABLE IF EXISTS bench_rows; "
                "CREATE TABLE bench_rows AS SELECT g AS id, g::bigint * 1000003 AS big, g / "
                "7.0::float8 AS real, "
                "(g % 100000) / 100.0::numeric(12,2) AS amount, DATE '2020-01-01' + g % 3000 AS "
                "day, "
                "TIMESTAMP '2020-01-01 08:00' + g * INTERVAL '1 second' AS moment, 'name ' || g AS "
                "name, "
                "md5(g::text) AS code, g % 2 = 0 AS flag, repeat('x', g % 50) AS note "
                "FROM generate_series(1, %1) g; "
                "DROP TABLE IF EXISTS bench_insert; "
                "CREATE TABLE bench_insert (id integer PRIMARY KEY, name varchar(40) NOT NULL, "
                "amount numeric(12,2), moment timestamp(3))")
                .arg(Rows()));
        CsvFile = Folder.filePath(QStringLiteral("rows.csv"));
        QFile csv(CsvFile);
        csv.open(QIODevice::WriteOnly);
        for (int i = 0; i < Rows(); ++i)
            csv.write(QStringLiteral("%1,name %1,%2.25,2024-05-06 07:08:09.123\n")
                          .arg(i)
                          .arg(i % 1000)
                          .toUtf8());
    }
};

TSetup &Setup()
{
    static TSetup setup;
    return setup;
}

void BM_OpenQuery_Ours(benchmark::State &state)
{
    TSetup &setup = Setup();
    TSQLQuery query(nullptr);
    query.SetConnection(setup.Connection.get());
    query.SQL()->SetText(QString::fromLatin1(SelectAll));
    for (auto _ : state) {
        query.Open();
        benchmark::DoNotOptimize(query.RecordCount());
        query.Close();
    }
}
BENCHMARK(BM_OpenQuery_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenQuery_Libpq(benchmark::State &state)
{
    Setup();
    PGconn *const conn = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
    for (auto _ : state) {
        PGresult *const result = PQexec(conn, SelectAll);
        benchmark::DoNotOptimize(PQntuples(result));
        PQclear(result);
    }
    PQfinish(conn);
}
BENCHMARK(BM_OpenQuery_Libpq)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same, reading every value as an application does: its bytes and its length.
void BM_OpenQuery_LibpqReadAll(benchmark::State &state)
{
    Setup();
    PGconn *const conn = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
    for (auto _ : state) {
        PGresult *const result = PQexec(conn, SelectAll);
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        qint64 sum = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (!PQgetisnull(result, r, c))
                    sum += PQgetvalue(result, r, c)[0] + PQgetlength(result, r, c);
        benchmark::DoNotOptimize(sum);
        PQclear(result);
    }
    PQfinish(conn);
}
BENCHMARK(BM_OpenQuery_LibpqReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ArrayInsert_Ours(benchmark::State &state)
{
    TSetup &setup = Setup();
    const int rows = Rows();
    TSQLQuery insert(nullptr);
    insert.SetConnection(setup.Connection.get());
    insert.SQL()->SetText(
        QStringLiteral("INSERT INTO bench_insert VALUES (:id, :name, :amount, :moment)"));
    TParams &params = insert.Params();
    params.SetArraySize(rows);
    params[0].SetDataType(ftInteger);
    params[1].SetDataType(ftWideString);
    params[2].SetDataType(ftFMTBcd);
    params[3].SetDataType(ftDateTime);
    for (int i = 0; i < rows; ++i) {
        params[0].SetValues(i, i);
        params[1].SetValues(i, QStringLiteral("name %1").arg(i));
        params[2].SetValues(i, QStringLiteral("%1.25").arg(i % 1000));
        params[3].SetValues(i, 45418.29663333);
    }
    for (auto _ : state) {
        state.PauseTiming();
        setup.Connection->ExecDirect(QStringLiteral("TRUNCATE bench_insert"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(insert.Execute(rows));
    }
}
BENCHMARK(BM_ArrayInsert_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ArrayInsert_PsqlCopy(benchmark::State &state)
{
    TSetup &setup = Setup();
    for (auto _ : state) {
        state.PauseTiming();
        setup.Connection->ExecDirect(QStringLiteral("TRUNCATE bench_insert"));
        state.ResumeTiming();
        QProcess psql;
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    PgFixture::DatabaseDsn(), QStringLiteral("-c"),
                    QStringLiteral("\\copy bench_insert FROM '%1' CSV").arg(setup.CsvFile)});
        if (!psql.waitForFinished(120000) || psql.exitCode() != 0) {
            state.SkipWithError(psql.readAllStandardError().constData());
            break;
        }
    }
}
BENCHMARK(BM_ArrayInsert_PsqlCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both sides wait on the server, so real time is compared.
const bench::TPeer peers[] = {
    {"BM_OpenQuery_Ours", "BM_OpenQuery_LibpqReadAll",
     "query open, 100 K rows, vs PQexec + reading every value", true},
    {"BM_OpenQuery_Ours", "BM_OpenQuery_Libpq", "query open vs PQexec alone (floor)", true},
    {"BM_ArrayInsert_Ours", "BM_ArrayInsert_PsqlCopy", "array insert vs psql \\copy", true},
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KX_SOURCE_DIR"))
        qputenv("KX_SOURCE_DIR", KX_DEFAULT_SOURCE_DIR);
    if (PgFixture::ServerDsn().isEmpty()) {
        fprintf(stderr, "KX_PG_DSN is not set: source scripts/pg-start first\n");
        return 1;
    }
    bench::RunBenchmarks(argc, argv);
    return 0;
}
