/*
 * Serves the SQL connection's driver interface from a local engine that lives in the process. A
 * command keeps its text with the ":name" markers; at each execution it writes the parameter
 * values in as literals, runs the finished text on the driver's engine and, for a query, passes
 * the rows to a sink. Engine failures are turned into EDBEngineError on the way, so callers handle
 * them like those of a server. The engine exists from Connect to Disconnect, and Local() refuses
 * to work outside that time.
 */
#include "platform/db/SqliteDriver.h"

#include "platform/db/DBFormat.h"
#include "platform/db/SqlErrors.h"
#include "platform/db/SqlPreprocessor.h"

namespace {

// A value as a SQLite literal; dates as the ISO text the engine keeps them in.
QString Literal(const TParam &param, const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    // The parameter's type goes first, because date and time values are held as doubles and would
    // otherwise be written as plain numbers.
    switch (param.DataType()) {
    case ftDate:
        return u'\'' +
               DBFormat::FromDateTime(value.toDouble()).toString(QStringLiteral("yyyy-MM-dd")) +
               u'\'';
    case ftTime:
        return u'\'' +
               DBFormat::FromDateTime(value.toDouble()).toString(QStringLiteral("HH:mm:ss.zzz")) +
               u'\'';
    case ftDateTime:
    case ftTimeStamp:
        return u'\'' +
               DBFormat::FromDateTime(value.toDouble())
                   .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
               u'\'';
    default:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // 17 significant digits are enough to read the same double back.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        // The bytes 0A FF become X'0aff'.
        return QStringLiteral("X'") + QString::fromLatin1(value.toByteArray().toHex()) + u'\'';
    default:
        // TBcd is a registered type with no constant to use as a case label. It is written without
        // quotes, so that it stays a number.
        if (value.userType() == qMetaTypeId<TBcd>())
            return value.value<TBcd>().ToString();
        // Quotes are doubled to keep the text inside its literal: O'Brien becomes 'O''Brien'.
        return u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    }
}

// Runs a call of the engine, its failures as the server's refusals are.
template<typename TRun>
auto Engine(TRun &&run)
{
    try {
        // The first two kinds pass unchanged and keep their own details; any other database error
        // becomes an EDBEngineError with code 0 and no SQL state.
        return run();
    } catch (const ESQLError &) {
        throw;
    } catch (const EDBEngineError &) {
        throw;
    } catch (const EDatabaseError &error) {
        throw EDBEngineError(error.Message(), 0, QString());
    }
}

class TSqliteDriver;

// Holds a reference to its driver, which must outlive it. Nothing is prepared ahead, since the
// text differs with each set of values.
class TSqliteCommand final : public TSQLDriverCommand
{
public:
    TSqliteCommand(TSqliteDriver &driver, const QString &sql)
        : FDriver(driver)
        , FSql(sql)
    {}
    void Prepare() override {}
    std::vector<TSQLColumn> Describe() override;
    qint64 Execute(TParams &params, TSQLRowSink *sink) override;
    qint64 ExecuteArray(TParams &params, int count) override;

private:
    QString Text(TParams &params, int row) const
    {
        // `row` picks the value from an array parameter. The markers are searched anew for each
        // row, and a name used twice is written out at both places.
        return ReplaceSQLParams(FSql, FindSQLParams(FSql), [&](const QString &name, int) {
            const TParam &param = params.ParamByName(name);
            return Literal(param, CheckedParamValue(param, row));
        });
    }
    qint64 Run(const QString &text, TSQLRowSink *sink);

    TSqliteDriver &FDriver;
    QString FSql;
};

class TSqliteDriver final : public TSQLDriver
{
public:
    void Connect(const TSQLConnectParams &) override
    {
        // A new engine each time: datasets registered on an earlier one have to be registered
        // again after reconnecting.
        FEngine = std::make_unique<TLocalSQL>(nullptr);
    }
    void Disconnect() override { FEngine.reset(); }
    bool Connected() const override { return FEngine != nullptr; }
    void ExecDirect(const QString &sql) override
    {
        Engine([&] { return Local().ExecSQL(sql); });
    }
    // Keeps the ":name" form, which TSqliteCommand::Text looks for when it writes the values in.
    QString ParamMarker(const QString &name, int) const override { return u':' + name; }
    std::unique_ptr<TSQLDriverCommand> NewCommand(const QString &sql, const QStringList &) override
    {
        return std::make_unique<TSqliteCommand>(*this, sql);
    }
    TSQLProcInfo DescribeProc(const QString &name) override
    {
        // SQLError throws, so no description is returned.
        SQLError(TSQLErrorCode::UnknownProc,
                 QStringLiteral("Local SQL has no procedure \"%1\"").arg(name));
    }
    QString ProcCallText(const TSQLProcInfo &, bool) const override { return {}; }
    QStringList PrimaryKey(const QString &) override { return {}; }
    QString TableName(quint32) override { return {}; }

    TLocalSQL &Local()
    {
        if (!FEngine)
            SQLError(TSQLErrorCode::NotConnected, QStringLiteral("Not connected"));
        return *FEngine;
    }

private:
    std::unique_ptr<TLocalSQL> FEngine;
};

std::vector<TSQLColumn> TSqliteCommand::Describe()
{
    TMemTable result(nullptr);
    Engine([&] {
        // The text is wrapped as a subquery, so it must be a query; LIMIT 0 then gives the column
        // definitions without any rows.
        FDriver.Local().Open(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(FSql), result);
        return 0;
    });
    std::vector<TSQLColumn> columns;
    for (int i = 0; i < result.FieldDefs().Count(); ++i) {
        const TFieldDef &def = result.FieldDefs()[i];
        columns.push_back({def.Name, def.DataType, def.Size, def.Precision, 0, 0});
    }
    return columns;
}

qint64 TSqliteCommand::Run(const QString &text, TSQLRowSink *sink)
{
    // Without a sink the statement is run for its effect and the engine's count is answered; with
    // one the result is the number of rows passed on.
    if (!sink)
        return Engine([&] { return FDriver.Local().ExecSQL(text); });
    TMemTable result(nullptr);
    Engine([&] {
        FDriver.Local().Open(text, result);
        return 0;
    });
    std::vector<TSQLColumn> columns;
    for (int i = 0; i < result.FieldDefs().Count(); ++i) {
        const TFieldDef &def = result.FieldDefs()[i];
        columns.push_back({def.Name, def.DataType, def.Size, def.Precision, 0, 0});
    }
    // The sink gets the columns once, before the first row, even when the result is empty.
    sink->Columns(columns);
    qint64 rows = 0;
    for (result.First(); !result.Eof(); result.Next()) {
        sink->BeginRow();
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            const TField *const field = result.FieldByName(columns[static_cast<size_t>(c)].Name);
            // Nothing is sent for a null, so the sink has to take a column left out between
            // BeginRow and EndRow as null.
            if (field->IsNull())
                continue;
            switch (columns[static_cast<size_t>(c)].DataType) {
            case ftSmallint:
            case ftInteger:
            case ftLargeint:
            case ftByte:
                sink->Integer(c, field->AsLargeInt());
                break;
            case ftBoolean:
                sink->Boolean(c, field->AsBoolean());
                break;
            // Dates and times travel as the doubles they are stored as.
            case ftFloat:
            case ftDate:
            case ftTime:
            case ftDateTime:
            case ftTimeStamp:
                sink->Float(c, field->AsFloat());
                break;
            case ftBlob: {
                const QByteArray bytes = field->AsVariant().toByteArray();
                // The view points into a local array and is valid just for this call; a sink that
                // keeps the bytes must copy them.
                sink->Bytes(c,
                            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
                break;
            }
            // All other types go as UTF-8 text, a TBcd through its own ToString.
            default: {
                const QVariant value = field->AsVariant();
                const QByteArray text = value.userType() == qMetaTypeId<TBcd>()
                                            ? value.value<TBcd>().ToString().toUtf8()
                                            : value.toString().toUtf8();
                sink->Bytes(c,
                            std::string_view(text.constData(), static_cast<size_t>(text.size())));
            }
            }
        }
        sink->EndRow();
        ++rows;
    }
    return rows;
}

qint64 TSqliteCommand::Execute(TParams &params, TSQLRowSink *sink)
{
    // A single execution uses the values of row 0.
    return Run(Text(params, 0), sink);
}

qint64 TSqliteCommand::ExecuteArray(TParams &params, int count)
{
    // Every row or none, as on a server.
    FDriver.ExecDirect(QStringLiteral("SAVEPOINT kx_array"));
    qint64 affected = 0;
    for (int row = 0; row < count; ++row) {
        try {
            affected += Run(Text(params, row), nullptr);
        } catch (const Exception &error) {
            // ROLLBACK TO undoes the rows but leaves the savepoint open, so it has to be released
            // as well.
            FDriver.ExecDirect(QStringLiteral("ROLLBACK TO SAVEPOINT kx_array"));
            FDriver.ExecDirect(QStringLiteral("RELEASE SAVEPOINT kx_array"));
            // Adds the 0-based row to the error: when the second of three rows fails, row 0 is
            // undone, row 2 is not tried and the error carries 1.
            if (const auto *engine = dynamic_cast<const EDBEngineError *>(&error))
                throw EDBEngineError(engine->Message(), engine->NativeCode(), engine->SQLState(),
                                     row);
            throw;
        }
    }
    FDriver.ExecDirect(QStringLiteral("RELEASE SAVEPOINT kx_array"));
    return affected;
}

} // namespace

std::unique_ptr<TSQLDriver> NewSqliteDriver()
{
    return std::make_unique<TSqliteDriver>();
}

TLocalSQL *LocalSqlOf(TSQLConnection &connection)
{
    // The cast tells this driver from the others. Local() throws when the driver has no engine.
    auto *const driver = dynamic_cast<TSqliteDriver *>(&connection.Driver());
    return driver ? &driver->Local() : nullptr;
}
