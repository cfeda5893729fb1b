#pragma once
// Shared by the editable table's tests: a table of the fixture's documents (head TMP_FACT,
// lines TMP_FACTLIN, package PKG_FACT), company sessions on the PostgreSQL test database and
// on the recording fake driver (Oracle), and documents written behind the tables' back.

#include "KvxConnectionFixture.h"
#include "framework/data/KvxDBTables.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "platform/toolkit/Application.h"

#include <QMetaEnum>

// The editable table with its two open hooks counted. Its record is Code, or the view's
// current record when it has a view, as a master table's is.
class TTestDocTable : public TKvxDBTable
{
public:
    explicit TTestDocTable(TComponent *owner = nullptr)
        : TKvxDBTable(owner)
    {}
    void BeforeTableOpen() override { ++BeforeOpens; }
    void AfterTableOpen() override { ++AfterOpens; }
    void CloneAfterInsert(TDataSet *) override { ++CloneInserts; }
    qint64 GetMasterRecord() override { return CurrentView() ? CurrentView()->CrtRecCod() : Code; }

    qint64 Code = -1;
    int BeforeOpens = 0;
    int AfterOpens = 0;
    int CloneInserts = 0;
};

// Counts what the table's events report.
struct TNetEventLog
{
    explicit TNetEventLog(TKvxDBTable &table)
    {
        table.AfterNetRefresh = [this](TDataSet *) { ++Refreshes; };
        table.AfterNetPost = [this](TDataSet *) { ++Posts; };
        table.BeforeNetEdit = [this](TDataSet *) { ++Edits; };
        table.OnNetStateChange = [this](QObject *, TKvxDBNetState, TKvxDBNetState state) {
            States << QString::fromLatin1(QMetaEnum::fromType<TKvxDBNetState>().valueToKey(state));
        };
    }
    int Refreshes = 0;
    int Posts = 0;
    int Edits = 0;
    QStringList States;
};

inline TSQLProcInfo FakeProcedure(const QString &name, const QStringList &args,
                                  TParamType lastType = ptInput)
{
    TSQLProcInfo proc;
    proc.Name = name;
    proc.IsProcedure = true;
    for (const QString &arg : args)
        proc.Args.push_back({arg, ftFMTBcd, ptInput, QStringLiteral("NUMBER")});
    if (!proc.Args.empty())
        proc.Args.back().ParamType = lastType;
    return proc;
}

// Company sessions "FIRMA1" on the test database; Admin writes and reads behind their back.
class KvxDBTablePgTest : public KvxPgConnectionTest
{
protected:
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        if (IsSkipped())
            return;
        Connection = Session();
    }

    void TearDown() override
    {
        Application->OnException = nullptr;
        KvxDBTables::g_CurrentUserID = 0;
        Tables.clear();
        Sessions.clear();
        Connection = nullptr;
        KvxPgConnectionTest::TearDown();
    }

    TKvxSQLConnection *Session()
    {
        Sessions.push_back(NewConnection(QStringLiteral("FIRMA1")));
        Sessions.back()->Open();
        return Sessions.back().get();
    }

    // A table of the package on a session (the first one by default), not yet open.
    TTestDocTable *DocTable(const QString &tableName, qint64 code,
                            TKvxSQLConnection *session = nullptr)
    {
        Tables.push_back(std::make_unique<TTestDocTable>());
        TTestDocTable *const table = Tables.back().get();
        table->SetName(QStringLiteral("Doc") + QString::number(Tables.size()));
        table->SetConnection(session ? session : Connection);
        table->SetTableName(tableName);
        table->SetPackageName(QStringLiteral("PKG_FACT"));
        table->Code = code;
        return table;
    }

    void Exec(const QString &sql)
    {
        TSQLQuery query(nullptr);
        query.SetConnection(Admin.get());
        query.SQL()->SetText(sql);
        query.ExecSQL();
    }

    // A saved document with `lines` lines (keys code * 100 + line, numbers 1, 2, ...).
    void AddDocument(qint64 code, const QString &number, int lines = 0)
    {
        Exec(QStringLiteral("INSERT INTO firma1.fact VALUES (%1, 7, '%2', DATE '2026-01-05', 0)")
                 .arg(code)
                 .arg(number));
        for (int line = 1; line <= lines; ++line)
            Exec(QStringLiteral("INSERT INTO firma1.factlin VALUES (%1, %2, %3, 1, %3, 2.5)")
                     .arg(code * 100 + line)
                     .arg(code)
                     .arg(line));
    }

    QVariant ServerValue(const QString &sql) { return Scalar(*Admin, sql); }
    QVariant SessionValue(const QString &sql, TKvxSQLConnection *session = nullptr)
    {
        return Scalar(session ? *session : *Connection, sql);
    }
    int HeldLocks(qint64 code)
    {
        return ServerValue(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks WHERE cod = %1")
                               .arg(code))
            .toInt();
    }

    // The name a lock refusal gives for the holder: the sessions' user.
    QString HolderName() { return ServerValue(QStringLiteral("SELECT session_user")).toString(); }

    TKvxSQLConnection *Connection = nullptr;
    std::vector<std::unique_ptr<TKvxSQLConnection>> Sessions;
    std::vector<std::unique_ptr<TTestDocTable>> Tables;
};

// A company session "FIRMA1" on the recording fake driver with the package's procedures in
// both dialects' names; each test chooses the dialect.
class KvxDBTableFakeTest : public KvxConnectionTest
{
protected:
    void SetUp() override
    {
        KvxConnectionTest::SetUp();
        Connection = FakeConnection(QStringLiteral("FIRMA1"));
        Connection->SkipGetDateSkema = true;
        Connection->SkipCreateTemps = true;
        const QString code = QStringLiteral("P_COD");
        for (const QString &separator : {QStringLiteral("."), QStringLiteral("_")}) {
            const QString package = QStringLiteral("FIRMA1.PKG_FACT") + separator;
            Script->Procedures.push_back(FakeProcedure(package + "SP_GOTORECORD", {code}));
            Script->Procedures.push_back(FakeProcedure(package + "SP_LOCKRECORD", {code}));
            Script->Procedures.push_back(FakeProcedure(package + "SP_DELETERECORD", {code}));
            Script->Procedures.push_back(FakeProcedure(package + "SP_INSERTRECORD", {}));
            Script->Procedures.push_back(
                FakeProcedure(package + "SP_POSTRECORDS",
                              {QStringLiteral("P_INSERT"), QStringLiteral("P_ID")}, ptInputOutput));
        }
        TSQLProcInfo clear = FakeProcedure(QStringLiteral("FIRMA1.SP_CLEARTABLE"), {});
        clear.Args.push_back({QStringLiteral("P_TABLE"), ftWideString, ptInput, "VARCHAR2"});
        Script->Procedures.push_back(clear);
    }

    void TearDown() override
    {
        KvxDBRoutines::g_OldCommitUpdate = false;
        Table.reset();
        Connection.reset();
        KvxConnectionTest::TearDown();
    }

    // The next open of a work table answers these lines (key, document, number).
    void AnswerLines(const std::vector<TRowValues> &rows)
    {
        TFakeSqlAnswer answer;
        answer.Match = QStringLiteral("SELECT * FROM");
        answer.Columns = {{QStringLiteral("CODFACTLIN"), ftLargeint},
                          {QStringLiteral("CODFACT"), ftLargeint},
                          {QStringLiteral("NRCRT"), ftInteger}};
        answer.Rows = rows;
        Script->Answer(answer);
    }

    // The lines' work table, opened without reading a record, keyed for the batched apply.
    void OpenLines(const std::vector<TRowValues> &rows)
    {
        Table = std::make_unique<TTestDocTable>();
        Table->SetName(QStringLiteral("Lines"));
        Table->SetConnection(Connection.get());
        Table->SetTableName(QStringLiteral("TMP_FACTLIN"));
        Table->SetPackageName(QStringLiteral("PKG_FACT"));
        Table->UpdateOptions().KeyFields = QStringLiteral("CODFACTLIN");
        AnswerLines(rows);
        Table->OpenForAppend();
    }

    // The recorded calls of some kinds as "Kind text (rows)" lines.
    QStringList Calls(std::initializer_list<TFakeSqlCall::TKind> kinds) const
    {
        static const char *const names[] = {"Connect",    "Disconnect",  "Direct",    "Prepare",
                                            "Describe",   "Execute",     "Array",     "Begin",
                                            "Commit",     "Rollback",    "Savepoint", "Release",
                                            "RollbackTo", "DescribeProc"};
        QStringList lines;
        for (const TFakeSqlCall &call : Script->Calls) {
            if (std::find(kinds.begin(), kinds.end(), call.Kind) == kinds.end())
                continue;
            QString line = QString::fromLatin1(names[call.Kind]);
            if (call.Kind == TFakeSqlCall::Execute || call.Kind == TFakeSqlCall::ExecuteArray)
                line += u' ' + call.Text.section(u' ', 0, 0);
            if (call.Kind == TFakeSqlCall::ExecuteArray)
                line += QStringLiteral(" (%1)").arg(call.Rows);
            lines << line;
        }
        return lines;
    }

    std::unique_ptr<TKvxSQLConnection> Connection;
    std::unique_ptr<TTestDocTable> Table;
};
