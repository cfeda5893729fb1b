#pragma once
// The driver interface under TSQLConnection: one driver object is one session with one
// server. A driver runs commands whose ":name" markers the layer has already replaced by the
// driver's own markers, hands fetched rows to a row sink as typed values, and runs the
// transaction steps the connection asks for. Drivers are found by DriverID in a registry.

#include "platform/db/Bcd.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Params.h"

#include <QMap>
#include <functional>
#include <memory>
#include <string_view>

// One column of a result, as the driver describes it.
struct TSQLColumn
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;           // characters of a string, decimals of a BCD
    int Precision = 0;      // total digits of a BCD
    quint32 TableId = 0;    // the table the column comes from (0: an expression)
    int TableColumn = 0;    // its number in that table
    quint32 ServerType = 0; // the server's type (PostgreSQL: its oid; 0: not told)
};

// Receives a result: its columns once, then the rows value by value, each value as the type
// its column has (dates as TDateTime day counts; decimals as text; blobs and texts as bytes,
// texts in UTF-8). A column not given a value in a row stays null.
// The names of a result's columns made unique ignoring case, as a join's "Id" and "Id" become
// "Id" and "Id_1"; an empty name becomes "Column" and its position from 1.
QStringList UniqueColumnNames(const QStringList &names);

class TSQLRowSink
{
public:
    virtual ~TSQLRowSink() = default;
    virtual void Columns(const std::vector<TSQLColumn> &columns) = 0;
    virtual void BeginRow() = 0;
    virtual void Integer(int column, qint64 value) = 0;
    virtual void Float(int column, double value) = 0; // floats, dates and times
    virtual void Boolean(int column, bool value) = 0;
    virtual void Bytes(int column, std::string_view value) = 0; // texts, decimals, blobs
    virtual void EndRow() = 0;
};

// A procedure or function as the catalogue describes it.
struct TSQLProcInfo
{
    QString Schema;
    QString Name;
    bool IsProcedure = false; // run with CALL
    bool ReturnsSet = false;
    bool HasResult = false; // a function value, seen as parameter "RESULT"
    TFieldType ResultType = ftUnknown;
    struct Arg
    {
        QString Name;
        TFieldType DataType = ftUnknown;
        TParamType ParamType = ptInput;
        QString TypeName;
    };
    std::vector<Arg> Args; // in call order, without the result
};

// A command prepared on one session.
class TSQLDriverCommand
{
public:
    virtual ~TSQLDriverCommand() = default;
    // Makes the server parse the text once; executions reuse it.
    virtual void Prepare() = 0;
    // The columns the command answers, without running it.
    virtual std::vector<TSQLColumn> Describe() = 0;
    // Runs the command once with the first value of each parameter (in the order of the
    // markers' names), handing rows to `sink` when there is one. Output and in-out parameters
    // get their values from the first row of the answer. Returns the rows affected.
    virtual qint64 Execute(TParams &params, TSQLRowSink *sink) = 0;
    // Runs the command for rows 0 .. count-1 of the parameters' values as one unit: all rows
    // or, when one fails, none; the error names the failing row (EDBEngineError::RowIndex).
    virtual qint64 ExecuteArray(TParams &params, int count) = 0;
};

// Connection parameters by name ("DriverID", "Server", "Port", "Database", "User_Name",
// "Password", "CharacterSet", "ApplicationName"), names compared without regard to case.
class TSQLConnectParams
{
public:
    QString Value(const QString &name) const;
    void SetValue(const QString &name, const QString &value);
    QStringList Names() const;
    void Clear() { FValues.clear(); }

private:
    QMap<QString, std::pair<QString, QString>> FValues; // lower-case name -> (name, value)
};

class TSQLDriver
{
public:
    virtual ~TSQLDriver() = default;
    virtual void Connect(const TSQLConnectParams &params) = 0;
    virtual void Disconnect() = 0;
    virtual bool Connected() const = 0;
    // Reads what the server sent while the session was idle, without waiting: a session the
    // server ended meanwhile (a restart, an administrator) reads as not connected afterwards.
    virtual void Probe() {}
    // Runs the text exactly as it stands: no markers replaced, any number of statements.
    virtual void ExecDirect(const QString &sql) = 0;
    // The marker that replaces ":name" (0-based index among the distinct names).
    virtual QString ParamMarker(const QString &name, int index) const = 0;
    virtual std::unique_ptr<TSQLDriverCommand> NewCommand(const QString &sql,
                                                          const QStringList &paramNames) = 0;

    // Transaction steps; the connection counts the nesting.
    virtual void StartTransaction() { ExecDirect(QStringLiteral("BEGIN")); }
    virtual void Commit() { ExecDirect(QStringLiteral("COMMIT")); }
    virtual void Rollback() { ExecDirect(QStringLiteral("ROLLBACK")); }
    virtual void Savepoint(const QString &name) { ExecDirect(QStringLiteral("SAVEPOINT ") + name); }
    virtual void ReleaseSavepoint(const QString &name)
    {
        ExecDirect(QStringLiteral("RELEASE SAVEPOINT ") + name);
    }
    virtual void RollbackToSavepoint(const QString &name)
    {
        ExecDirect(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    }

    // Catalogue: a procedure by "schema.name" or "name", found without regard to case; raises
    // the unknown-procedure error when there is none.
    virtual TSQLProcInfo DescribeProc(const QString &name) = 0;
    // The text that runs the procedure with its arguments as ":name" markers (the result,
    // when there is one, as ":RESULT"); `open` for a set of rows.
    virtual QString ProcCallText(const TSQLProcInfo &proc, bool open) const = 0;
    // The primary key columns of a table, in key order; empty when it has none.
    virtual QStringList PrimaryKey(const QString &table) = 0;
    // The name of the table a result column came from (TSQLColumn::TableId).
    virtual QString TableName(quint32 tableId) = 0;
    // Quotes an identifier when it needs it.
    virtual QString QuoteName(const QString &name) const { return name; }

    // Asked right before the outermost COMMIT: a mark of the transaction's work by which
    // another session can tell afterwards whether the server kept it; empty when the
    // transaction wrote nothing or the server cannot tell.
    virtual QString TransactionMark() { return {}; }
    // Asked on another session: 1 the transaction of the mark was committed, 0 it was not,
    // -1 the server cannot tell (yet).
    virtual int MarkCommitted(const QString &) { return -1; }
    // The longest the driver waits for an answer to one statement before it gives the session
    // up, in milliseconds (0: without end); see the connection's StatementTimeOut.
    virtual void SetAnswerTimeOut(int) {}
    virtual int AnswerTimeOut() const { return 0; }
};

using TSQLDriverFactory = std::function<std::unique_ptr<TSQLDriver>()>;

// DriverID -> factory; "PG", "SQLite" and "Ora" are there from the start.
namespace SQLDrivers {
void Register(const QString &driverId, TSQLDriverFactory factory);
bool Registered(const QString &driverId);
// Raises the no-driver error for an unknown DriverID.
std::unique_ptr<TSQLDriver> Create(const QString &driverId);
} // namespace SQLDrivers
