/*
 * Stands in for a database driver by logging each call into a shared script object and answering
 * from the queue of answers held there. Commands made by NewCommand go back to their driver both
 * to record and to fetch an answer. A call is recorded before its scripted error is thrown, so
 * failed attempts show up in the log too. Answers are used up as they are taken, so a test has to
 * queue one for each call that needs a particular result.
 */
#include "testbed/FakeSqlDriver.h"

#include "platform/db/OraDialect.h"
#include "platform/db/SqlErrors.h"

QStringList TFakeSqlScript::Texts(TFakeSqlCall::TKind kind) const
{
    QStringList texts;
    for (const TFakeSqlCall &call : Calls) {
        if (call.Kind == kind)
            texts << call.Text;
    }
    return texts;
}

namespace {

// A row of -1 means that the error belongs to no particular row; only array executions pass
// another one.
[[noreturn]] void Fail(const TFakeSqlAnswer &answer, int row = -1)
{
    throw EDBEngineError(answer.ErrorText, answer.ErrorCode, QString(), row);
}

// Holds a reference to its driver, so it must not outlive it.
class TFakeCommand final : public TSQLDriverCommand
{
public:
    TFakeCommand(TFakeSqlDriver &driver, const QString &sql, const QStringList &names)
        : FDriver(driver)
        , FSql(sql)
        , FNames(names)
    {}

    void Prepare() override { FDriver.Record({TFakeSqlCall::Prepare, FSql, {}, 1}); }

    std::vector<TSQLColumn> Describe() override
    {
        FDriver.Record({TFakeSqlCall::Describe, FSql, {}, 1});
        // This uses up an answer, of which only the columns count. A test that describes a
        // statement and then executes it needs two matching answers.
        return FDriver.TakeAnswer(FSql).Columns;
    }

    qint64 Execute(TParams &params, TSQLRowSink *sink) override
    {
        // The parameters are bound before the call is recorded, so if binding throws, the log has
        // no entry for this execution.
        TFakeSqlCall call{TFakeSqlCall::Execute, FSql, Bound(params, 0), 1};
        FDriver.Record(call);
        const TFakeSqlAnswer answer = FDriver.TakeAnswer(FSql);
        if (!answer.ErrorText.isEmpty())
            Fail(answer);
        for (auto it = answer.Outputs.begin(); it != answer.Outputs.end(); ++it) {
            // Scripted outputs that name no parameter of the statement are skipped.
            if (TParam *const param = params.FindParam(it.key()))
                param->SetValue(it.value());
        }
        if (sink && !answer.Columns.empty()) {
            sink->Columns(answer.Columns);
            for (const TRowValues &row : answer.Rows) {
                sink->BeginRow();
                // A row shorter than the column list leaves its last columns without a value;
                // surplus values are ignored.
                for (size_t c = 0; c < row.size() && c < answer.Columns.size(); ++c)
                    Put(*sink, static_cast<int>(c), answer.Columns[c].DataType, row[c]);
                sink->EndRow();
            }
        }
        // A scripted count wins, even 0. Otherwise an answer without columns reports 1, and one
        // with columns reports its rows: 3 rows give 3, whether or not there was a sink to take
        // them.
        if (answer.RowsAffected >= 0)
            return answer.RowsAffected;
        return answer.Columns.empty() ? 1 : static_cast<qint64>(answer.Rows.size());
    }

    qint64 ExecuteArray(TParams &params, int count) override
    {
        // Only row 0 is recorded. With a count of 3, the loop below binds rows 1 and 2 merely for
        // the checks and discards the values.
        TFakeSqlCall call{TFakeSqlCall::ExecuteArray, FSql, Bound(params, 0), count};
        FDriver.Record(call);
        // Every row's values are checked as a real driver would before sending them.
        for (int row = 1; row < count; ++row)
            Bound(params, row);
        const TFakeSqlAnswer answer = FDriver.TakeAnswer(FSql);
        if (!answer.ErrorText.isEmpty())
            Fail(answer, answer.ErrorRow);
        return answer.RowsAffected >= 0 ? answer.RowsAffected : count;
    }

private:
    std::vector<TFakeSqlCall::Param> Bound(TParams &params, int row) const
    {
        std::vector<TFakeSqlCall::Param> bound;
        for (const QString &name : FNames) {
            const TParam &param = params.ParamByName(name);
            // Output and result parameters have nothing to send, so they are recorded with an
            // empty value and skip the check.
            const QVariant value = param.ParamType() == ptOutput || param.ParamType() == ptResult
                                       ? QVariant()
                                       : CheckedParamValue(param, row);
            bound.push_back({param.Name(), param.DataType(), value});
        }
        return bound;
    }

    static void Put(TSQLRowSink &sink, int column, TFieldType type, const QVariant &value)
    {
        // A null makes no call on the sink; the column is simply left out between BeginRow and
        // EndRow.
        if (value.isNull())
            return;
        switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
        case ftByte:
            sink.Integer(column, value.toLongLong());
            return;
        case ftBoolean:
            sink.Boolean(column, value.toBool());
            return;
        case ftFloat:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            // Dates and times travel as doubles here, so a script must give them as numbers.
            sink.Float(column, value.toDouble());
            return;
        case ftBlob: {
            const QByteArray bytes = value.toByteArray();
            // The view points into a local array, so the sink can rely on it only during this
            // call.
            sink.Bytes(column,
                       std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
            return;
        }
        default: {
            // A TBcd is turned into text by its own ToString; other values go through QVariant's
            // conversion. Both are sent as UTF-8.
            const QByteArray text = value.userType() == qMetaTypeId<TBcd>()
                                        ? value.value<TBcd>().ToString().toUtf8()
                                        : value.toString().toUtf8();
            sink.Bytes(column,
                       std::string_view(text.constData(), static_cast<size_t>(text.size())));
        }
        }
    }

    TFakeSqlDriver &FDriver;
    QString FSql;
    QStringList FNames;
};

} // namespace

TFakeSqlDriver::TFakeSqlDriver(std::shared_ptr<TFakeSqlScript> script)
    : FScript(std::move(script))
{}

void TFakeSqlDriver::Connect(const TSQLConnectParams &params)
{
    // The database as the text; every connection parameter as a parameter of the call.
    TFakeSqlCall call{TFakeSqlCall::Connect, params.Value(QStringLiteral("Database")), {}, 1};
    for (const QString &name : params.Names())
        call.Params.push_back({name, ftString, params.Value(name)});
    // Recorded ahead of the check for a scripted error, so a refused connection is logged while
    // FConnected stays false.
    Record(std::move(call));
    if (!FScript->ConnectError.isEmpty())
        throw EDBEngineError(FScript->ConnectError, 12541, QString());
    FConnected = true;
}

void TFakeSqlDriver::Disconnect()
{
    // A repeated disconnect, or one without a connection, leaves no trace in the log.
    if (!FConnected)
        return;
    Record({TFakeSqlCall::Disconnect, {}, {}, 1});
    FConnected = false;
}

void TFakeSqlDriver::ExecDirect(const QString &sql)
{
    Record({TFakeSqlCall::Direct, sql, {}, 1});
    // Only the answer's error matters here; its rows, outputs and row count are dropped.
    const TFakeSqlAnswer answer = TakeAnswer(sql);
    if (!answer.ErrorText.isEmpty())
        Fail(answer);
}

QString TFakeSqlDriver::ParamMarker(const QString &name, int) const
{
    // Markers go by name, so the index is unused: "id" gives ":id".
    return u':' + name;
}

std::unique_ptr<TSQLDriverCommand> TFakeSqlDriver::NewCommand(const QString &sql,
                                                              const QStringList &paramNames)
{
    return std::make_unique<TFakeCommand>(*this, sql, paramNames);
}

void TFakeSqlDriver::StartTransaction()
{
    Record({TFakeSqlCall::Begin, {}, {}, 1});
}

void TFakeSqlDriver::Commit()
{
    Record({TFakeSqlCall::Commit, {}, {}, 1});
}

void TFakeSqlDriver::Rollback()
{
    Record({TFakeSqlCall::Rollback, {}, {}, 1});
}

void TFakeSqlDriver::Savepoint(const QString &name)
{
    Record({TFakeSqlCall::Savepoint, name, {}, 1});
}

void TFakeSqlDriver::ReleaseSavepoint(const QString &name)
{
    // Oracle has no release: a savepoint simply stays until the transaction ends.
    Record({TFakeSqlCall::Release, name, {}, 1});
}

void TFakeSqlDriver::RollbackToSavepoint(const QString &name)
{
    Record({TFakeSqlCall::RollbackTo, name, {}, 1});
}

TSQLProcInfo TFakeSqlDriver::DescribeProc(const QString &name)
{
    Record({TFakeSqlCall::DescribeProc, name, {}, 1});
    for (const TSQLProcInfo &proc : FScript->Procedures) {
        // A procedure P in schema S is found as "s.p" or just "p". If two schemas both have a P,
        // the bare name finds the one scripted first.
        const QString full = proc.Schema.isEmpty() ? proc.Name : proc.Schema + u'.' + proc.Name;
        if (full.compare(name, Qt::CaseInsensitive) == 0 ||
            proc.Name.compare(name, Qt::CaseInsensitive) == 0)
            return proc;
    }
    SQLError(TSQLErrorCode::UnknownProc, QStringLiteral("Procedure \"%1\" not found").arg(name));
}

QString TFakeSqlDriver::ProcCallText(const TSQLProcInfo &proc, bool open) const
{
    return OraDialect::ProcCallText(proc, open);
}

QStringList TFakeSqlDriver::PrimaryKey(const QString &table)
{
    // The lookup folds only the requested name to upper case, so keys must be scripted in upper
    // case. An unknown table gives an empty list.
    return FScript->PrimaryKeys.value(table.toUpper());
}

QString TFakeSqlDriver::TableName(quint32)
{
    return {};
}

// Searches from the front and takes the first match, which need not be the front answer. An empty
// Match takes any text, so specific answers have to be queued ahead of it.
TFakeSqlAnswer TFakeSqlDriver::TakeAnswer(const QString &text)
{
    for (auto it = FScript->Answers.begin(); it != FScript->Answers.end(); ++it) {
        if (it->Match.isEmpty() || text.contains(it->Match, Qt::CaseInsensitive)) {
            // Moved out before the erase, which destroys the element and invalidates the iterator.
            TFakeSqlAnswer answer = std::move(*it);
            FScript->Answers.erase(it);
            return answer;
        }
    }
    // The default answer has no error and no columns, so an unscripted Execute succeeds and
    // reports 1 row.
    return {};
}

void RegisterFakeSqlDriver(const std::shared_ptr<TFakeSqlScript> &script)
{
    // The factory keeps its own share of the script, so the script lives as long as the
    // registration. Connections made through it write to one log and draw on one queue of answers.
    SQLDrivers::Register(QStringLiteral("FakeOra"),
                         [script] { return std::make_unique<TFakeSqlDriver>(script); });
}
