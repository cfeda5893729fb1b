#pragma once
// TFakeSqlDriver: a recording fake for the SQL layer, for the database that has no client on
// this platform (Oracle). It speaks Oracle's forms (":name" markers, BEGIN ... END; calls) and
// records, in order, every text, parameter (name, type, value), prepare, execute and
// transaction step it is given; it answers from a script: rows with their columns, output
// values, procedure parameter lists, or errors with a native code and a text.

#include "platform/db/SqlDriver.h"

#include <QVariantMap>
#include <deque>
#include <memory>

struct TFakeSqlCall
{
    enum TKind {
        Connect,
        Disconnect,
        Direct,
        Prepare,
        Describe,
        Execute,
        ExecuteArray,
        Begin,
        Commit,
        Rollback,
        Savepoint,
        Release,
        RollbackTo,
        DescribeProc
    };
    TKind Kind;
    QString Text; // the statement, the savepoint or the procedure name
    struct Param
    {
        QString Name;
        TFieldType DataType;
        QVariant Value;
    };
    std::vector<Param> Params; // values sent with an execution (row 0)
    int Rows = 1;              // rows of an array execution
};

// One scripted answer, taken by the next execution (or direct text) whose text contains Match
// (an empty Match takes any).
struct TFakeSqlAnswer
{
    QString Match;
    std::vector<TSQLColumn> Columns;
    std::vector<TRowValues> Rows;
    QVariantMap Outputs;      // output parameter values by name
    qint64 RowsAffected = -1; // -1: the number of rows, or 1 without rows
    QString ErrorText;        // non-empty: the execution fails with it
    int ErrorCode = 0;        // native code of the error
    int ErrorRow = -1;        // the failing row of an array execution
};

// What the fake driver of one connection shares with the test that scripts it.
struct TFakeSqlScript
{
    std::vector<TFakeSqlCall> Calls;
    std::deque<TFakeSqlAnswer> Answers;
    std::vector<TSQLProcInfo> Procedures;   // what DescribeProc finds, by name
    QMap<QString, QStringList> PrimaryKeys; // upper-case table -> key columns
    QString ConnectError;                   // non-empty: Connect fails with it

    void Answer(TFakeSqlAnswer answer) { Answers.push_back(std::move(answer)); }
    // The recorded texts of one kind of call, in order.
    QStringList Texts(TFakeSqlCall::TKind kind) const;
};

class TFakeSqlDriver final : public TSQLDriver
{
public:
    explicit TFakeSqlDriver(std::shared_ptr<TFakeSqlScript> script);

    void Connect(const TSQLConnectParams &params) override;
    void Disconnect() override;
    bool Connected() const override { return FConnected; }
    void ExecDirect(const QString &sql) override;
    QString ParamMarker(const QString &name, int index) const override;
    std::unique_ptr<TSQLDriverCommand> NewCommand(const QString &sql,
                                                  const QStringList &paramNames) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    void Savepoint(const QString &name) override;
    void ReleaseSavepoint(const QString &name) override;
    void RollbackToSavepoint(const QString &name) override;
    TSQLProcInfo DescribeProc(const QString &name) override;
    QString ProcCallText(const TSQLProcInfo &proc, bool open) const override;
    QStringList PrimaryKey(const QString &table) override;
    QString TableName(quint32 tableId) override;

    TFakeSqlScript &Script() { return *FScript; }
    // The scripted answer for a text; a default empty answer when none is scripted.
    TFakeSqlAnswer TakeAnswer(const QString &text);
    void Record(TFakeSqlCall call) { FScript->Calls.push_back(std::move(call)); }

private:
    std::shared_ptr<TFakeSqlScript> FScript;
    bool FConnected = false;
};

// Registers DriverID "FakeOra": every connection made with it records into `script`.
void RegisterFakeSqlDriver(const std::shared_ptr<TFakeSqlScript> &script);
