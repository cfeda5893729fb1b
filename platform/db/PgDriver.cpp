// The PostgreSQL driver on libpq. Results come in binary form, so values never depend on the
// session's DateStyle or number formats; parameters go as text (bytea in binary), typed from
// their field types, or left for the server to infer.

#include "platform/db/PgDriver.h"

#include "platform/db/DBFormat.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlErrors.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtEndian>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <libpq-fe.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace {

// Server type oids the driver knows.
enum : quint32 {
    oidBool = 16,
    oidBytea = 17,
    oidChar = 18,
    oidName = 19,
    oidInt8 = 20,
    oidInt2 = 21,
    oidInt4 = 23,
    oidText = 25,
    oidOid = 26,
    oidJson = 114,
    oidXml = 142,
    oidFloat4 = 700,
    oidFloat8 = 701,
    oidUnknown = 705,
    oidBpchar = 1042,
    oidVarchar = 1043,
    oidDate = 1082,
    oidTime = 1083,
    oidTimestamp = 1114,
    oidTimestampTz = 1184,
    oidNumeric = 1700,
    oidUuid = 2950,
    oidJsonb = 3802,
    oidVoid = 2278,
};

// Day count of 2000-01-01, the server's epoch, in TDateTime.
constexpr double PgEpochDays = 36526.0;
constexpr double MicrosPerDay = 86400000000.0;
constexpr qint64 MicrosInDay = 86400000000LL;

// A TDateTime from whole days since 30.12.1899 and microseconds into that day (any number,
// carried into the days). The day and its time are added once, so that a value the server
// keeps to the microsecond reads back to the same microsecond.
double DaysOf(qint64 days, qint64 micros)
{
    qint64 carry = micros / MicrosInDay;
    micros %= MicrosInDay;
    if (micros < 0) {
        micros += MicrosInDay;
        --carry;
    }
    return static_cast<double>(days + carry) + static_cast<double>(micros) / MicrosPerDay;
}

constexpr qint64 MaxZonedDays = 365243000;

// The offset from UTC, in seconds, of the program's zone at an instant given as UTC days since
// 30.12.1899 and microseconds into that day.
int LocalOffsetAt(qint64 days, qint64 micros)
{
    // Beyond a million years either way (a year of a text the server never writes) the
    // milliseconds would overflow: the offset in force now stands.
    if (std::abs(days) > MaxZonedDays)
        return QDateTime::currentDateTime().offsetFromUtc();
    const qint64 unixMs = (days - 25569) * 86400000LL + micros / 1000;
    return QDateTime::fromMSecsSinceEpoch(unixMs, Qt::UTC).toLocalTime().offsetFromUtc();
}

// The program's local time of an instant given in UTC days and microseconds, as a TDateTime.
double LocalDaysOf(qint64 days, qint64 micros)
{
    return DaysOf(days, micros + LocalOffsetAt(days, micros) * 1000000LL);
}

template<typename T>
T Big(const char *data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return qFromBigEndian(value);
}

QString Utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The server's reserved key words (those that cannot stand as a column's name unquoted).
bool IsReservedWord(const QString &name)
{
    static const QSet<QString> words = [] {
        const QStringList list =
            QString::fromLatin1(
                "all analyse analyze and any array as asc asymmetric authorization binary both "
                "case cast check collate collation column concurrently constraint create cross "
                "current_catalog current_date current_role current_schema current_time "
                "current_timestamp current_user default deferrable desc distinct do else end "
                "except false fetch for foreign freeze from full grant group having ilike in "
                "initially inner intersect into is isnull join lateral leading left like limit "
                "localtime localtimestamp natural not notnull null offset on only or order "
                "outer overlaps placing primary references returning right select session_user "
                "similar some symmetric system_user table tablesample then to trailing true "
                "union unique user using variadic verbose when where window with")
                .split(u' ');
        return QSet<QString>(list.begin(), list.end());
    }();
    return words.contains(name);
}

// libpq's full text of a failed result: "ERROR:  ..." then DETAIL, HINT and CONTEXT lines.
[[noreturn]] void RaiseResult(PGconn *conn, const PGresult *result, int rowIndex = -1)
{
    QString message = result ? Utf8(PQresultErrorMessage(result)) : QString();
    if (message.isEmpty())
        message = Utf8(PQerrorMessage(conn));
    while (message.endsWith(u'\n'))
        message.chop(1);
    QString state = result ? Utf8(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    // libpq's own report of a session that ended carries no SQLSTATE: it is a connection
    // failure, and callers recognise it by its class 08.
    if (state.isEmpty() && PQstatus(conn) == CONNECTION_BAD)
        state = QStringLiteral("08006");
    EDBEngineError error(message, 0, state, rowIndex);
    if (result)
        error.SetConstraintName(Utf8(PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME)));
    throw error;
}

struct TResult
{
    PGresult *Handle = nullptr;
    explicit TResult(PGresult *handle)
        : Handle(handle)
    {}
    TResult(const TResult &) = delete;
    TResult &operator=(const TResult &) = delete;
    ~TResult() { PQclear(Handle); }
    ExecStatusType Status() const { return PQresultStatus(Handle); }
    bool Ok() const
    {
        const ExecStatusType status = Status();
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ||
               status == PGRES_SINGLE_TUPLE || status == PGRES_PIPELINE_SYNC;
    }
};

// Waits for the answer to what was sent last. Inside a user's action the wait goes, in slices,
// to the program's waiter, which keeps the windows drawn; elsewhere this returns at once and
// the libpq call after it waits as it always did. A session that ends meanwhile is reported by
// that call.
void AwaitAnswer(PGconn *conn)
{
    TServerWaiter *const waiter = ServerWait::ForThisCall();
    if (!waiter || !PQisBusy(conn))
        return;
    const THandedWait handed;
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    while (PQisBusy(conn)) {
        pollfd socket{PQsocket(conn), POLLIN, 0};
        if (socket.fd < 0)
            break;
        const int ready = ::poll(&socket, 1, 100);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && !PQconsumeInput(conn))
            break;
        waiter->Waiting(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start));
        told = true;
    }
    if (told)
        waiter->Answered();
}

PGresult *NextResult(PGconn *conn)
{
    AwaitAnswer(conn);
    return PQgetResult(conn);
}

// What libpq's blocking call would answer: block() itself outside a user's action; inside one,
// the same sent by send(), its wait handed over, and the answer's last result (its first
// failure, if any).
template<typename TSend, typename TBlock>
PGresult *Answer(PGconn *conn, TSend send, TBlock block)
{
    if (!ServerWait::ForThisCall())
        return block();
    if (!send())
        return nullptr;
    PGresult *last = nullptr;
    while (PGresult *next = NextResult(conn)) {
        if (last && PQresultStatus(last) == PGRES_FATAL_ERROR) {
            PQclear(next);
            continue;
        }
        PQclear(last);
        last = next;
    }
    return last;
}

PGresult *Exec(PGconn *conn, const char *sql)
{
    return Answer(
        conn, [&] { return PQsendQuery(conn, sql); }, [&] { return PQexec(conn, sql); });
}

// Parameter values of one row in the form PQexecParams takes.
struct TBoundRow
{
    std::vector<QByteArray> Buffers;
    std::vector<const char *> Values;
    std::vector<int> Lengths;
    std::vector<int> Formats;
};

// The ISO text of a TDateTime day count, which the server reads under any DateStyle, to the
// microsecond the server keeps. Pure arithmetic for the zoneless kinds: going through local
// time would read the time zone files for every value. A time stamp with time zone (ftTimeStamp)
// holds the program's local time and goes with that time's offset, so that the server keeps
// the instant whatever the session's TimeZone.
QByteArray DateText(double value, TFieldType type)
{
    double whole = std::floor(value);
    qint64 micros = std::llround((value - whole) * MicrosPerDay);
    if (micros >= static_cast<qint64>(MicrosPerDay)) {
        whole += 1;
        micros -= static_cast<qint64>(MicrosPerDay);
    }
    const QDate date = QDate::fromJulianDay(2415019 + static_cast<qint64>(whole)); // 30.12.1899
    char text[48];
    const int seconds = static_cast<int>(micros / 1000000);
    const int fraction = static_cast<int>(micros % 1000000);
    int length;
    if (type == ftDate)
        length = std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(),
                               date.day());
    else if (type == ftTime)
        length = std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06d", seconds / 3600,
                               seconds / 60 % 60, seconds % 60, fraction);
    else
        length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06d", date.year(),
                               date.month(), date.day(), seconds / 3600, seconds / 60 % 60,
                               seconds % 60, fraction);
    if (type == ftTimeStamp) {
        const int offset =
            QDateTime(date, QTime::fromMSecsSinceStartOfDay(seconds * 1000)).offsetFromUtc();
        const int size = std::abs(offset);
        length += std::snprintf(text + length, sizeof text - size_t(length), "%c%02d:%02d:%02d",
                                offset < 0 ? '-' : '+', size / 3600, size / 60 % 60, size % 60);
    }
    return QByteArray(text, length);
}

// The parameters of the markers, in marker order.
std::vector<const TParam *> MarkerParams(const TParams &params, const QStringList &names)
{
    std::vector<const TParam *> found;
    for (const QString &name : names)
        found.push_back(&params.ParamByName(name));
    return found;
}

void BindRow(const std::vector<const TParam *> &params, int row, TBoundRow &out)
{
    const size_t count = params.size();
    out.Buffers.resize(count);
    out.Values.assign(count, nullptr);
    out.Lengths.assign(count, 0);
    out.Formats.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const TParam &param = *params[i];
        if (param.ParamType() == ptOutput || param.ParamType() == ptResult)
            continue; // sent as null
        const QVariant value = CheckedParamValue(param, row);
        if (value.isNull())
            continue;
        QByteArray &buffer = out.Buffers[i];
        switch (param.DataType()) {
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            buffer = DateText(value.toDouble(), param.DataType());
            break;
        case ftBlob:
            buffer = value.toByteArray();
            out.Formats[i] = 1;
            break;
        case ftBoolean:
            buffer = value.toBool() ? "t" : "f";
            break;
        default:
            if (value.userType() == qMetaTypeId<TBcd>())
                buffer = value.value<TBcd>().ToString().toUtf8();
            else if (value.typeId() == QMetaType::Double)
                buffer = QByteArray::number(value.toDouble(), 'g', 17);
            else if (value.typeId() == QMetaType::Bool)
                buffer = value.toBool() ? "t" : "f";
            else if (value.typeId() == QMetaType::QByteArray)
                buffer = value.toByteArray();
            else
                buffer = value.toString().toUtf8();
        }
        out.Values[i] = buffer.constData();
        out.Lengths[i] = static_cast<int>(buffer.size());
    }
}

// Collects the first row of an answer as values, for output parameters.
class TFirstRowSink final : public TSQLRowSink
{
public:
    std::vector<TSQLColumn> Cols;
    TRowValues Row;
    bool HasRow = false;
    void Columns(const std::vector<TSQLColumn> &columns) override { Cols = columns; }
    void BeginRow() override
    {
        if (!HasRow)
            Row.assign(Cols.size(), QVariant());
    }
    void Integer(int c, qint64 v) override { Set(c, QVariant::fromValue<qlonglong>(v)); }
    void Float(int c, double v) override { Set(c, v); }
    void Boolean(int c, bool v) override { Set(c, v); }
    void Bytes(int c, std::string_view v) override
    {
        const TFieldType type = Cols[static_cast<size_t>(c)].DataType;
        if (type == ftBlob)
            Set(c, QByteArray(v.data(), static_cast<qsizetype>(v.size())));
        else if (type == ftBCD || type == ftFMTBcd) {
            TBcd bcd;
            TBcd::TryParse(QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())), bcd);
            Set(c, QVariant::fromValue(bcd));
        } else
            Set(c, QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())));
    }
    void EndRow() override { HasRow = true; }

private:
    void Set(int c, const QVariant &v)
    {
        if (!HasRow)
            Row[static_cast<size_t>(c)] = v;
    }
};

void ReadOutputs(TParams &params, const TFirstRowSink &sink)
{
    if (!sink.HasRow)
        return;
    for (int i = 0; i < params.Count(); ++i) {
        TParam &param = params[i];
        if (param.ParamType() != ptOutput && param.ParamType() != ptInputOutput &&
            param.ParamType() != ptResult)
            continue;
        for (size_t c = 0; c < sink.Cols.size(); ++c) {
            if (sink.Cols[c].Name.compare(param.Name(), Qt::CaseInsensitive) == 0) {
                param.SetValue(sink.Row[c]);
                break;
            }
        }
    }
}

class TPgDriver;

// Bounds the program's wait for the server's answer. A call not answered within the statement
// time-out and one second more (the server's own time-out stops a statement it still runs)
// is cancelled; when the cancel brings no answer within two seconds more (a server that
// stopped, a network that went), the session's socket is shut, so that the waiting call
// returns with the session lost instead of holding the program without end. Calls nest: the
// outermost one is bounded.
class TAnswerWatch
{
public:
    TAnswerWatch() = default;
    TAnswerWatch(const TAnswerWatch &) = delete;
    TAnswerWatch &operator=(const TAnswerWatch &) = delete;
    ~TAnswerWatch()
    {
        {
            const std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
        FreeCancel();
    }

    // Milliseconds; 0 waits without end.
    void SetTimeOut(int milliseconds) { FTimeOut = std::max(milliseconds, 0); }
    int TimeOut() const { return FTimeOut; }

    void Begin(PGconn *conn)
    {
        if (FDepth++ > 0 || FTimeOut == 0 || !conn)
            return;
        const std::lock_guard lock(FMutex);
        FreeCancel();
        FCancel = PQgetCancel(conn);
        FSocket = PQsocket(conn);
        FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FTimeOut + 1000);
        FArmed = true;
        ++FCall;
        if (!FThread.joinable())
            FThread = std::thread([this] { Run(); });
        FWake.notify_all();
    }

    void End()
    {
        if (FDepth == 0 || --FDepth > 0)
            return;
        const std::lock_guard lock(FMutex);
        FArmed = false;
        FWake.notify_all();
    }

private:
    void FreeCancel()
    {
        if (FCancel)
            PQfreeCancel(FCancel);
        FCancel = nullptr;
    }

    void Run()
    {
        std::unique_lock lock(FMutex);
        while (!FStop) {
            FWake.wait(lock, [this] { return FStop || FArmed; });
            const quint64 call = FCall;
            const auto same = [&] { return FStop || !FArmed || FCall != call; };
            if (FWake.wait_until(lock, FDeadline, same))
                continue;
            char reason[256];
            if (FCancel)
                PQcancel(FCancel, reason, sizeof reason);
            if (FWake.wait_until(lock, FDeadline + std::chrono::seconds(2), same))
                continue;
            if (FSocket >= 0)
                ::shutdown(FSocket, SHUT_RDWR);
            FWake.wait(lock, same);
        }
    }

    int FTimeOut = 0;
    int FDepth = 0; // the calling thread's nesting
    std::mutex FMutex;
    std::condition_variable FWake;
    std::thread FThread;
    PGcancel *FCancel = nullptr;
    int FSocket = -1;
    std::chrono::steady_clock::time_point FDeadline;
    bool FArmed = false;
    bool FStop = false;
    quint64 FCall = 0;
};

// One bounded call, for its lifetime.
class TBoundedCall
{
public:
    TBoundedCall(TAnswerWatch &watch, PGconn *conn)
        : FWatch(watch)
    {
        FWatch.Begin(conn);
    }
    ~TBoundedCall() { FWatch.End(); }
    TBoundedCall(const TBoundedCall &) = delete;
    TBoundedCall &operator=(const TBoundedCall &) = delete;

private:
    TAnswerWatch &FWatch;
};

class TPgCommand final : public TSQLDriverCommand
{
public:
    TPgCommand(TPgDriver &driver, const QString &sql, const QStringList &names)
        : FDriver(driver)
        , FSql(sql.toUtf8())
        , FNames(names)
    {}
    ~TPgCommand() override;
    void Prepare() override;
    std::vector<TSQLColumn> Describe() override;
    qint64 Execute(TParams &params, TSQLRowSink *sink) override;
    qint64 ExecuteArray(TParams &params, int count) override;

private:
    void PrepareFor(TParams *params);
    std::vector<quint32> ParamOids(TParams *params) const;
    PGconn *Conn() const;

    TPgDriver &FDriver;
    QByteArray FSql;
    QStringList FNames;
    QByteArray FStatement; // empty until prepared
    // The parameter types of the prepared statement, or of the last described run of the
    // unprepared text.
    std::vector<quint32> FTypes;
    // The form of the rows for FTypes: 1 binary, 0 text, -1 not yet known.
    int FResultFormat = -1;
};

class TPgDriver final : public TSQLDriver
{
public:
    ~TPgDriver() override { Disconnect(); }

    void Connect(const TSQLConnectParams &params) override
    {
        Disconnect();
        std::vector<QByteArray> keys, values;
        auto add = [&](const char *key, const QString &value) {
            if (!value.isEmpty()) {
                keys.emplace_back(key);
                values.push_back(value.toUtf8());
            }
        };
        add("host", params.Value(QStringLiteral("Server")));
        add("port", params.Value(QStringLiteral("Port")));
        add("dbname", params.Value(QStringLiteral("Database")));
        add("user", params.Value(QStringLiteral("User_Name")));
        add("password", params.Value(QStringLiteral("Password")));
        const QString charset = params.Value(QStringLiteral("CharacterSet"));
        add("client_encoding", charset.isEmpty() ? QStringLiteral("UTF8") : charset);
        add("application_name", params.Value(QStringLiteral("ApplicationName")));
        // A session whose server or network went is found out, also while it stands idle.
        const auto setting = [&](const char *key, const char *name, const char *standard) {
            const QString value = params.Value(QString::fromLatin1(name));
            add(key, value.isEmpty() ? QString::fromLatin1(standard) : value);
        };
        add("keepalives", QStringLiteral("1"));
        setting("keepalives_idle", "KeepAliveIdle", "30");
        setting("keepalives_interval", "KeepAliveInterval", "10");
        setting("keepalives_count", "KeepAliveCount", "3");
        setting("connect_timeout", "ConnectTimeOut", "10");
        FWatch.SetTimeOut(params.Value(QStringLiteral("StatementTimeOut")).toInt());
        std::vector<const char *> keyPtrs, valuePtrs;
        for (size_t i = 0; i < keys.size(); ++i) {
            keyPtrs.push_back(keys[i].constData());
            valuePtrs.push_back(values[i].constData());
        }
        keyPtrs.push_back(nullptr);
        valuePtrs.push_back(nullptr);
        PGconn *const conn = PQconnectdbParams(keyPtrs.data(), valuePtrs.data(), 0);
        if (!conn)
            throw EDBEngineError(QStringLiteral("Out of memory connecting to PostgreSQL"), 0, {});
        if (PQstatus(conn) != CONNECTION_OK) {
            QString message = Utf8(PQerrorMessage(conn)).trimmed();
            PQfinish(conn);
            throw EDBEngineError(message, 0, QStringLiteral("08001"));
        }
        // Notices (a skipped DROP ... IF EXISTS) are no errors; nothing reads them.
        PQsetNoticeProcessor(
            conn, [](void *, const char *) {}, nullptr);
        RequireStandardStrings(conn);
        FConn = conn;
    }

    // Literals are written with "'" doubled and nothing else: a backslash must be an ordinary
    // character in them whatever the server's or the role's setting, or a stored "\'" ends
    // the literal early and the rest of a value runs as SQL.
    static void RequireStandardStrings(PGconn *conn)
    {
        const TResult result(PQexec(conn, "SET standard_conforming_strings = on"));
        const char *const setting = PQparameterStatus(conn, "standard_conforming_strings");
        if (result.Ok() && setting && std::strcmp(setting, "on") == 0)
            return;
        QString message = result.Ok() ? QString() : Utf8(PQresultErrorMessage(result.Handle));
        if (message.trimmed().isEmpty())
            message = QStringLiteral("The session refuses standard_conforming_strings = on");
        PQfinish(conn);
        throw EDBEngineError(message.trimmed(), 0, QStringLiteral("08001"));
    }

    void Disconnect() override
    {
        if (FConn)
            PQfinish(FConn);
        FConn = nullptr;
    }

    bool Connected() const override { return FConn && PQstatus(FConn) == CONNECTION_OK; }

    void Probe() override
    {
        // Only an idle session: a command still answering owns what arrives.
        if (!Connected() || PQtransactionStatus(FConn) == PQTRANS_ACTIVE || PQisBusy(FConn))
            return;
        // An ending server sends its farewell and closes: the first read takes the message
        // (parsed by PQisBusy), the second meets the closed socket.
        for (int read = 0; read < 2 && PQstatus(FConn) == CONNECTION_OK; ++read) {
            if (!PQconsumeInput(FConn))
                break;
            PQisBusy(FConn);
        }
    }

    void ExecDirect(const QString &sql) override
    {
        const TBoundedCall bounded(FWatch, Conn());
        const TResult result(Exec(Conn(), sql.toUtf8().constData()));
        if (!result.Ok())
            RaiseResult(FConn, result.Handle);
    }

    // A COMMIT in a transaction that a failed statement aborted succeeds with the tag
    // ROLLBACK: the server kept nothing, and the caller must hear it as a failure.
    void Commit() override
    {
        const TBoundedCall bounded(FWatch, Conn());
        const TResult result(Exec(Conn(), "COMMIT"));
        if (!result.Ok())
            RaiseResult(FConn, result.Handle);
        if (std::strcmp(PQcmdStatus(result.Handle), "ROLLBACK") == 0)
            SQLError(TSQLErrorCode::RolledBack,
                     QStringLiteral("The server rolled the transaction back instead of "
                                    "committing it: a statement in it had failed"));
    }

    // The transaction's id, when it has one (it wrote something).
    QString TransactionMark() override
    {
        const auto rows = QueryText("SELECT txid_current_if_assigned()::text", {});
        return rows.empty() ? QString() : rows[0][0];
    }

    int MarkCommitted(const QString &mark) override
    {
        const auto rows = QueryText("SELECT txid_status($1::bigint)", {mark});
        const QString status = rows.empty() ? QString() : rows[0][0];
        if (status == QLatin1String("committed"))
            return 1;
        return status == QLatin1String("aborted") ? 0 : -1;
    }

    QString ParamMarker(const QString &, int index) const override
    {
        return u'$' + QString::number(index + 1);
    }

    std::unique_ptr<TSQLDriverCommand> NewCommand(const QString &sql,
                                                  const QStringList &paramNames) override
    {
        return std::make_unique<TPgCommand>(*this, sql, paramNames);
    }

    TSQLProcInfo DescribeProc(const QString &name) override;
    QString ProcCallText(const TSQLProcInfo &proc, bool open) const override;

    QStringList PrimaryKey(const QString &table) override
    {
        const auto rows = QueryText(
            "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
            "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = $1::regclass AND i.indisprimary "
            "ORDER BY array_position(i.indkey::int2[], a.attnum)",
            {table});
        QStringList names;
        for (const QStringList &row : rows)
            names << row[0];
        return names;
    }

    QString TableName(quint32 tableId) override
    {
        const auto rows = QueryText("SELECT $1::oid::regclass::text", {QString::number(tableId)});
        return rows.empty() ? QString() : rows[0][0];
    }

    QString QuoteName(const QString &name) const override
    {
        for (const QChar c : name) {
            if (!(c.isLower() || c.isDigit() || c == u'_') || c.unicode() > 127)
                return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
        }
        return name.isEmpty() || name[0].isDigit() || IsReservedWord(name) ? u'"' + name + u'"'
                                                                           : name;
    }

    PGconn *Conn() const
    {
        if (!FConn)
            SQLError(TSQLErrorCode::NotConnected, QStringLiteral("Not connected"));
        // A call made while another one waits for its answer (from code run in the middle of
        // it) would take that answer as its own, or have its own taken.
        if (!Idle())
            SQLError(TSQLErrorCode::Busy,
                     QStringLiteral("The connection still waits for the answer to another "
                                    "command; nothing else can be sent on it until it comes"));
        return FConn;
    }

    // No command of this session waits for (or still holds) an answer.
    bool Idle() const { return !FConn || PQtransactionStatus(FConn) != PQTRANS_ACTIVE; }

    QByteArray NextStatementName() { return "kx_s" + QByteArray::number(++FStatementCount); }

    // A catalogue query in text form.
    std::vector<QStringList> QueryText(const char *sql, const QStringList &args)
    {
        std::vector<QByteArray> buffers;
        std::vector<const char *> values;
        for (const QString &arg : args) {
            buffers.push_back(arg.toUtf8());
            values.push_back(buffers.back().constData());
        }
        const TBoundedCall bounded(FWatch, Conn());
        PGconn *const conn = Conn();
        const int count = static_cast<int>(values.size());
        const TResult result(Answer(
            conn,
            [&] {
                return PQsendQueryParams(conn, sql, count, nullptr, values.data(), nullptr, nullptr,
                                         0);
            },
            [&] {
                return PQexecParams(conn, sql, count, nullptr, values.data(), nullptr, nullptr, 0);
            }));
        if (!result.Ok())
            RaiseResult(FConn, result.Handle);
        std::vector<QStringList> rows;
        for (int r = 0; r < PQntuples(result.Handle); ++r) {
            QStringList row;
            for (int c = 0; c < PQnfields(result.Handle); ++c)
                row << Utf8(PQgetvalue(result.Handle, r, c));
            rows.push_back(row);
        }
        return rows;
    }

    void SetAnswerTimeOut(int milliseconds) override { FWatch.SetTimeOut(milliseconds); }
    int AnswerTimeOut() const override { return FWatch.TimeOut(); }
    TAnswerWatch &Watch() { return FWatch; }

private:
    PGconn *FConn = nullptr;
    quint64 FStatementCount = 0;
    TAnswerWatch FWatch;
};

PGconn *TPgCommand::Conn() const
{
    return FDriver.Conn();
}

TPgCommand::~TPgCommand()
{
    if (!FStatement.isEmpty() && FDriver.Connected() && FDriver.Idle() &&
        PQtransactionStatus(FDriver.Conn()) == PQTRANS_IDLE)
        PQclear(PQexec(FDriver.Conn(), ("DEALLOCATE " + FStatement).constData()));
    // Inside a transaction the statement stays until the session ends: a DEALLOCATE there
    // would be one more statement that can fail in an aborted transaction.
}

std::vector<quint32> TPgCommand::ParamOids(TParams *params) const
{
    std::vector<quint32> oids;
    for (const QString &name : FNames) {
        const TParam *const param = params ? params->FindParam(name) : nullptr;
        oids.push_back(param ? PgTypes::ParamOid(param->DataType()) : 0);
    }
    return oids;
}

void TPgCommand::PrepareFor(TParams *params)
{
    std::vector<quint32> oids = ParamOids(params);
    if (!FStatement.isEmpty() && oids == FTypes)
        return;
    const QByteArray name = FDriver.NextStatementName();
    const TBoundedCall bounded(FDriver.Watch(), Conn());
    PGconn *const conn = Conn();
    const int count = static_cast<int>(oids.size());
    const auto *const types = reinterpret_cast<const Oid *>(oids.data());
    const TResult result(Answer(
        conn, [&] { return PQsendPrepare(conn, name.constData(), FSql.constData(), count, types); },
        [&] { return PQprepare(conn, name.constData(), FSql.constData(), count, types); }));
    if (!result.Ok())
        RaiseResult(Conn(), result.Handle);
    FStatement = name;
    FTypes = std::move(oids);
    FResultFormat = -1;
}

void TPgCommand::Prepare()
{
    PrepareFor(nullptr);
}

std::vector<TSQLColumn> TPgCommand::Describe()
{
    if (FStatement.isEmpty())
        Prepare();
    const TBoundedCall bounded(FDriver.Watch(), Conn());
    PGconn *const conn = Conn();
    const TResult result(Answer(
        conn, [&] { return PQsendDescribePrepared(conn, FStatement.constData()); },
        [&] { return PQdescribePrepared(conn, FStatement.constData()); }));
    if (!result.Ok())
        RaiseResult(Conn(), result.Handle);
    std::vector<TSQLColumn> columns;
    for (int c = 0; c < PQnfields(result.Handle); ++c) {
        TSQLColumn column = PgTypes::Column(Utf8(PQfname(result.Handle, c)),
                                            PQftype(result.Handle, c), PQfmod(result.Handle, c));
        column.TableId = PQftable(result.Handle, c);
        column.TableColumn = PQftablecol(result.Handle, c);
        columns.push_back(column);
    }
    return columns;
}

namespace {

bool BinaryReadable(const PGresult *result)
{
    for (int c = 0; c < PQnfields(result); ++c)
        if (!PgTypes::BinaryKnown(PQftype(result, c)))
            return false;
    return true;
}

// Asks libpq to hand over the rows of the command just sent as they arrive: in chunks where
// the library has them, else one at a time. libpq then never holds the whole result, which a
// large query would otherwise have twice, there and in the table it fills. One row at a time costs
// libpq a small result of its own for each row. A cursor fetched in blocks measured slower: the
// server computes a whole block before sending its first row, so it and the reader take turns,
// each block is a round trip, and it would need a transaction around commands that run in none.
void StreamRows(PGconn *conn)
{
#ifdef LIBPQ_HAS_CHUNK_MODE
    if (PQsetChunkedRowsMode(conn, 256) == 1)
        return;
#endif
    // Refused only when nothing waits for an answer; the rows then come in one result.
    PQsetSingleRowMode(conn);
}

// Reads the answer of the command sent last to its very end, however it goes, so that the
// session is ready for its next command: rows go to the target as libpq hands them over; the
// server's failure (or else the first one of the target) is raised once the answer is read.
// Rows already handed over stay with the target, which drops them when the failure reaches it.
class TAnswerReader
{
public:
    TAnswerReader(PGconn *conn, int format, TSQLRowSink *target)
        : FConn(conn)
        , FFormat(format)
        , FTarget(target)
    {}

    // Runs on the first result that describes the rows, before the target hears of them; what
    // it raises fails the command.
    std::function<void(const PGresult *)> OnColumns;

    // The rows the command changed, or answered.
    qint64 Read()
    {
        using TOwned = std::unique_ptr<PGresult, decltype(&PQclear)>;
        TOwned failed(nullptr, &PQclear);
        std::exception_ptr raised;
        bool copying = false;
        while (PGresult *handle = NextResult(FConn)) {
            TOwned result(handle, &PQclear);
            if (EndCopy(PQresultStatus(handle))) {
                copying = true;
                continue;
            }
            if (failed)
                continue;
            if (!Ok(PQresultStatus(handle))) {
                failed = std::move(result);
                continue;
            }
            if (raised)
                continue;
            try {
                Take(handle);
            } catch (...) {
                raised = std::current_exception();
            }
        }
        if (failed)
            RaiseResult(FConn, failed.get());
        if (raised)
            std::rethrow_exception(raised);
        if (copying)
            throw EDBEngineError(QStringLiteral("COPY to or from the client is not supported "
                                                "through a command"),
                                 0, QStringLiteral("0A000"));
        return FAffected >= 0 ? FAffected : FRows;
    }

private:
    // A COPY to or from the client would hold the session until it ends: its data is read and
    // dropped, or it is refused, so that the answer comes to its end.
    bool EndCopy(ExecStatusType status)
    {
        if (status == PGRES_COPY_IN) {
            PQputCopyEnd(FConn, "COPY from the client is not supported through a command");
            return true;
        }
        if (status != PGRES_COPY_OUT && status != PGRES_COPY_BOTH)
            return false;
        char *data = nullptr;
        while (PQgetCopyData(FConn, &data, 0) > 0) {
            PQfreemem(data);
            data = nullptr;
        }
        return true;
    }

    static bool HasRows(ExecStatusType status)
    {
#ifdef LIBPQ_HAS_CHUNK_MODE
        if (status == PGRES_TUPLES_CHUNK)
            return true;
#endif
        return status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK;
    }
    static bool Ok(ExecStatusType status)
    {
        return HasRows(status) || status == PGRES_COMMAND_OK;
    }

    void Take(const PGresult *result)
    {
        const ExecStatusType status = PQresultStatus(result);
        if (HasRows(status)) {
            if (FTarget) {
                if (!FColumnsGiven)
                    Columns(result);
                Rows(result);
            }
            FRows += PQntuples(result);
        }
        // The last result of an answer carries the command's tag ("SELECT 12", "UPDATE 3").
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            const char *const tuples = PQcmdTuples(const_cast<PGresult *>(result));
            if (tuples && *tuples)
                FAffected = QByteArray(tuples).toLongLong();
        }
    }

    void Columns(const PGresult *result)
    {
        if (OnColumns)
            OnColumns(result);
        const int fields = PQnfields(result);
        std::vector<TSQLColumn> columns;
        for (int c = 0; c < fields; ++c) {
            TSQLColumn column =
                PgTypes::Column(Utf8(PQfname(result, c)), PQftype(result, c), PQfmod(result, c));
            column.TableId = PQftable(result, c);
            column.TableColumn = PQftablecol(result, c);
            columns.push_back(column);
            FTypes.push_back(PQftype(result, c));
        }
        if (FFormat == 0)
            FStyle = PgTypes::DateStyleOf(Utf8(PQparameterStatus(FConn, "DateStyle")),
                                          PQparameterStatus(FConn, "TimeZone"));
        FColumnsGiven = true;
        FTarget->Columns(columns);
    }

    void Rows(const PGresult *result)
    {
        const int rows = PQntuples(result);
        const int fields = static_cast<int>(FTypes.size());
        for (int r = 0; r < rows; ++r) {
            FTarget->BeginRow();
            for (int c = 0; c < fields; ++c) {
                // A null has length -1 in binary results (an empty value has 0).
                const int length = PQgetlength(result, r, c);
                if (length == 0 && PQgetisnull(result, r, c))
                    continue;
                const quint32 type = FTypes[static_cast<size_t>(c)];
                const char *const data = PQgetvalue(result, r, c);
                if (FFormat == 1)
                    PgTypes::Decode(type, data, length, c, *FTarget, FScratch);
                else
                    PgTypes::DecodeText(type, data, length, c, *FTarget, FStyle, FScratch);
            }
            FTarget->EndRow();
        }
    }

    PGconn *FConn;
    int FFormat;
    TSQLRowSink *FTarget;
    bool FColumnsGiven = false;
    std::vector<quint32> FTypes;
    PgTypes::TDateStyle FStyle;
    std::string FScratch;
    qint64 FRows = 0;
    qint64 FAffected = -1;
};

} // namespace

qint64 TPgCommand::Execute(TParams &params, TSQLRowSink *sink)
{
    const TBoundedCall bounded(FDriver.Watch(), Conn());
    TBoundRow row;
    BindRow(MarkerParams(params, FNames), 0, row);
    const int count = static_cast<int>(FNames.size());
    bool wantRows = sink != nullptr;
    for (int i = 0; i < params.Count(); ++i)
        wantRows |= params[i].ParamType() == ptOutput || params[i].ParamType() == ptInputOutput ||
                    params[i].ParamType() == ptResult;
    PGconn *const conn = Conn();
    int sent;
    int format = 1;
    const std::vector<quint32> oids =
        FStatement.isEmpty() ? ParamOids(&params) : std::vector<quint32>();
    // An unprepared text runs in one round trip once the form of its rows is known: always
    // when it answers none, else after its first described run with the same parameter types.
    const bool direct =
        FStatement.isEmpty() && (!wantRows || (FResultFormat >= 0 && oids == FTypes));
    if (direct) {
        format = wantRows ? FResultFormat : 1;
        sent = PQsendQueryParams(conn, FSql.constData(), count,
                                 reinterpret_cast<const Oid *>(oids.data()), row.Values.data(),
                                 row.Lengths.data(), row.Formats.data(), format);
    } else {
        // Rows come in binary when the driver reads every column's binary form, else as
        // text; the statement's description tells before it runs. Running it first in binary
        // and again in text would run a statement with side effects twice.
        QByteArray statement = FStatement;
        if (statement.isEmpty()) {
            const auto *const types = reinterpret_cast<const Oid *>(oids.data());
            const TResult prepared(Answer(
                conn, [&] { return PQsendPrepare(conn, "", FSql.constData(), count, types); },
                [&] { return PQprepare(conn, "", FSql.constData(), count, types); }));
            if (!prepared.Ok())
                RaiseResult(conn, prepared.Handle);
        }
        if (statement.isEmpty() || FResultFormat < 0) {
            const TResult described(Answer(
                conn, [&] { return PQsendDescribePrepared(conn, statement.constData()); },
                [&] { return PQdescribePrepared(conn, statement.constData()); }));
            if (!described.Ok())
                RaiseResult(conn, described.Handle);
            format = BinaryReadable(described.Handle) ? 1 : 0;
            FResultFormat = format;
            if (statement.isEmpty())
                FTypes = oids;
        } else {
            format = FResultFormat;
        }
        sent = PQsendQueryPrepared(conn, statement.constData(), count, row.Values.data(),
                                   row.Lengths.data(), row.Formats.data(), format);
    }
    if (!sent)
        RaiseResult(conn, nullptr);
    StreamRows(conn);
    TFirstRowSink outputs;
    TSQLRowSink *const target = sink ? sink : wantRows ? &outputs : nullptr;
    TAnswerReader reader(conn, format, target);
    // The columns changed type since the text was described (a table altered between two
    // opens): these rows cannot be read, and running the text again could repeat its side
    // effects. The next run describes it anew.
    if (direct && format == 1 && wantRows)
        reader.OnColumns = [this](const PGresult *result) {
            if (BinaryReadable(result))
                return;
            FResultFormat = -1;
            SQLError(TSQLErrorCode::ResultChanged,
                     QStringLiteral("The types of the command's columns changed since it last "
                                    "ran; run it again"));
        };
    const qint64 rows = reader.Read();
    if (target == &outputs)
        ReadOutputs(params, outputs);
    return rows;
}

qint64 TPgCommand::ExecuteArray(TParams &params, int count)
{
    const TBoundedCall bounded(FDriver.Watch(), Conn());
    if (count <= 0)
        return 0;
    PrepareFor(&params);
    const std::vector<const TParam *> markerParams = MarkerParams(params, FNames);
    PGconn *const conn = Conn();
    const bool inTransaction = PQtransactionStatus(conn) != PQTRANS_IDLE;
    // All rows or none: inside the caller's transaction under a savepoint, else in our own.
    FDriver.ExecDirect(inTransaction ? QStringLiteral("SAVEPOINT kx_array")
                                     : QStringLiteral("BEGIN"));
    if (PQenterPipelineMode(conn) != 1) {
        FDriver.ExecDirect(inTransaction ? QStringLiteral("ROLLBACK TO SAVEPOINT kx_array")
                                         : QStringLiteral("ROLLBACK"));
        RaiseResult(conn, nullptr);
    }
    constexpr int Batch = 1000; // results of one batch are read before the next is sent
    const int fields = static_cast<int>(FNames.size());
    qint64 affected = 0;
    int failedRow = -1;
    QString failure;
    QString failureState;
    QString failureConstraint;
    TBoundRow row;
    for (int start = 0; start < count && failedRow < 0; start += Batch) {
        const int end = std::min(count, start + Batch);
        int sent = 0;
        try {
            for (int r = start; r < end; ++r) {
                BindRow(markerParams, r, row);
                if (!PQsendQueryPrepared(conn, FStatement.constData(), fields, row.Values.data(),
                                         row.Lengths.data(), row.Formats.data(), 0))
                    break;
                ++sent;
            }
        } catch (...) {
            // A parameter that cannot be sent: finish the pipeline, then undo and raise.
            PQpipelineSync(conn);
            for (int r = 0; r < sent; ++r)
                while (PGresult *result = NextResult(conn))
                    PQclear(result);
            while (PGresult *result = NextResult(conn)) {
                const bool sync = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
                PQclear(result);
                if (sync)
                    break;
            }
            PQexitPipelineMode(conn);
            FDriver.ExecDirect(inTransaction ? QStringLiteral("ROLLBACK TO SAVEPOINT kx_array")
                                             : QStringLiteral("ROLLBACK"));
            throw;
        }
        PQpipelineSync(conn);
        for (int r = 0; r < sent; ++r) {
            while (PGresult *handle = NextResult(conn)) {
                const TResult result(handle);
                const ExecStatusType status = result.Status();
                if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                    affected += QByteArray(PQcmdTuples(handle)).toLongLong();
                } else if (status != PGRES_PIPELINE_ABORTED && failedRow < 0) {
                    failedRow = start + r;
                    failure = Utf8(PQresultErrorMessage(handle)).trimmed();
                    failureState = Utf8(PQresultErrorField(handle, PG_DIAG_SQLSTATE));
                    failureConstraint = Utf8(PQresultErrorField(handle, PG_DIAG_CONSTRAINT_NAME));
                }
            }
        }
        if (sent < end - start && failedRow < 0) {
            failedRow = start + sent;
            failure = Utf8(PQerrorMessage(conn)).trimmed();
        }
        while (PGresult *handle = NextResult(conn)) {
            const bool sync = PQresultStatus(handle) == PGRES_PIPELINE_SYNC;
            PQclear(handle);
            if (sync)
                break;
        }
    }
    PQexitPipelineMode(conn);
    if (failedRow >= 0) {
        FDriver.ExecDirect(inTransaction ? QStringLiteral("ROLLBACK TO SAVEPOINT kx_array")
                                         : QStringLiteral("ROLLBACK"));
        if (inTransaction)
            FDriver.ExecDirect(QStringLiteral("RELEASE SAVEPOINT kx_array"));
        EDBEngineError error(failure, 0, failureState, failedRow);
        error.SetConstraintName(failureConstraint);
        throw error;
    }
    FDriver.ExecDirect(inTransaction ? QStringLiteral("RELEASE SAVEPOINT kx_array")
                                     : QStringLiteral("COMMIT"));
    return affected;
}

TFieldType ArgType(quint32 oid)
{
    return PgTypes::Column(QString(), oid, -1).DataType;
}

TSQLProcInfo TPgDriver::DescribeProc(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString schema = dot < 0 ? QString() : name.left(dot).trimmed();
    const QString proc = name.mid(dot + 1).trimmed();
    // The schema a call would reach: the named one, else the first of the search path that
    // has the name. Overloads there cannot be told apart by a name alone: calling the one with
    // the fewest arguments would run a procedure the caller never meant.
    const auto found = QueryText(
        "SELECT p.oid, n.nspname, p.proname, p.prokind, p.proretset, p.prorettype, "
        "n.nspname || '.' || p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')' "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE upper(p.proname) = upper($2) AND ($1 = '' OR upper(n.nspname) = upper($1)) "
        "AND ($1 <> '' OR n.nspname = ANY(current_schemas(true))) "
        "ORDER BY n.nspname = current_schema() DESC, "
        "array_position(current_schemas(true), n.nspname), n.nspname, p.pronargs, p.oid",
        {schema, proc});
    if (found.empty())
        SQLError(TSQLErrorCode::UnknownProc,
                 QStringLiteral("Procedure \"%1\" not found").arg(name));
    const QStringList &row = found[0];
    QStringList candidates;
    for (const QStringList &other : found) {
        if (other[1] == row[1])
            candidates << other[6];
    }
    if (candidates.size() > 1)
        SQLError(TSQLErrorCode::AmbiguousProc,
                 QStringLiteral("Procedure \"%1\" has several forms: %2")
                     .arg(name, candidates.join(QStringLiteral(", "))));
    TSQLProcInfo info;
    info.Schema = row[1];
    info.Name = row[2];
    info.IsProcedure = row[3] == u"p";
    info.ReturnsSet = row[4] == u"t";
    const quint32 returnType = row[5].toUInt();
    const auto args = QueryText(
        "SELECT coalesce(p.proargnames[a.ord], ''), coalesce(p.proargmodes[a.ord]::text, 'i'), "
        "a.typ, format_type(a.typ, NULL) FROM pg_proc p, "
        "unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY a(typ, ord) "
        "WHERE p.oid = $1::oid ORDER BY a.ord",
        {row[0]});
    bool outputs = false;
    int position = 0;
    for (const QStringList &arg : args) {
        ++position;
        const QString mode = arg[1];
        if (mode == u"t")
            continue; // a column of RETURNS TABLE
        TSQLProcInfo::Arg item;
        item.Name = arg[0].isEmpty() ? QStringLiteral("P%1").arg(position) : arg[0];
        item.DataType = ArgType(arg[2].toUInt());
        item.TypeName = arg[3];
        item.ParamType = mode == u"o" ? ptOutput : mode == u"b" ? ptInputOutput : ptInput;
        outputs |= item.ParamType != ptInput;
        info.Args.push_back(item);
    }
    info.HasResult = !info.IsProcedure && !outputs && !info.ReturnsSet && returnType != oidVoid;
    if (info.HasResult)
        info.ResultType = ArgType(returnType);
    return info;
}

QString TPgDriver::ProcCallText(const TSQLProcInfo &proc, bool open) const
{
    QStringList args;
    bool outputs = false;
    for (const TSQLProcInfo::Arg &arg : proc.Args) {
        if (arg.ParamType == ptOutput) {
            outputs = true;
            if (proc.IsProcedure)
                args << QStringLiteral("NULL::") + arg.TypeName;
            continue; // a function's OUT arguments are columns of its answer
        }
        outputs |= arg.ParamType == ptInputOutput;
        args << u':' + arg.Name;
    }
    const QString call = QuoteName(proc.Schema) + u'.' + QuoteName(proc.Name) + u'(' +
                         args.join(QStringLiteral(", ")) + u')';
    if (proc.IsProcedure)
        return QStringLiteral("CALL ") + call;
    if (open || outputs || proc.ReturnsSet)
        return QStringLiteral("SELECT * FROM ") + call;
    if (proc.HasResult)
        return QStringLiteral("SELECT ") + call + QStringLiteral(" AS \"RESULT\"");
    return QStringLiteral("SELECT ") + call;
}

} // namespace

TSQLColumn PgTypes::Column(const QString &name, quint32 typeOid, int typeModifier)
{
    TSQLColumn column;
    column.Name = name;
    column.ServerType = typeOid;
    switch (typeOid) {
    case oidBool:
        column.DataType = ftBoolean;
        break;
    case oidInt2:
        column.DataType = ftSmallint;
        break;
    case oidInt4:
        column.DataType = ftInteger;
        break;
    case oidInt8:
    case oidOid:
        column.DataType = ftLargeint;
        break;
    case oidFloat4:
    case oidFloat8:
        column.DataType = ftFloat;
        break;
    case oidNumeric:
        column.DataType = ftFMTBcd;
        if (typeModifier >= 4) {
            column.Precision = ((typeModifier - 4) >> 16) & 0xffff;
            column.Size = (typeModifier - 4) & 0xffff;
        } else {
            column.Precision = 38;
            column.Size = 18;
        }
        break;
    case oidDate:
        column.DataType = ftDate;
        break;
    case oidTime:
        column.DataType = ftTime;
        break;
    case oidTimestamp:
        column.DataType = ftDateTime;
        break;
    case oidTimestampTz: // shown in the program's zone, written back with its offset
        column.DataType = ftTimeStamp;
        break;
    case oidBytea:
        column.DataType = ftBlob;
        break;
    case oidVarchar:
    case oidBpchar:
        if (typeModifier > 4) {
            column.DataType = ftWideString;
            column.Size = typeModifier - 4;
        } else {
            column.DataType = ftWideMemo;
        }
        break;
    case oidName:
        column.DataType = ftWideString;
        column.Size = 63;
        break;
    case oidChar:
        column.DataType = ftWideString;
        column.Size = 1;
        break;
    case oidUuid:
        column.DataType = ftWideString;
        column.Size = 36;
        break;
    default: // text, json, xml and every other type read as text
        column.DataType = ftWideMemo;
        break;
    }
    return column;
}

quint32 PgTypes::ParamOid(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftByte:
        return oidInt2;
    case ftInteger:
        return oidInt4;
    case ftLargeint:
        return oidInt8;
    case ftFloat:
        return oidFloat8;
    case ftBCD:
    case ftFMTBcd:
        return oidNumeric;
    case ftBoolean:
        return oidBool;
    case ftDate:
        return oidDate;
    case ftTime:
        return oidTime;
    case ftDateTime:
        return oidTimestamp;
    case ftTimeStamp:
        return oidTimestampTz;
    case ftBlob:
        return oidBytea;
    default:
        return 0;
    }
}

void PgTypes::NumericText(const char *data, int length, std::string &text)
{
    text.clear();
    if (length < 8)
        return;
    const int digits = Big<qint16>(data);
    const int weight = Big<qint16>(data + 2);
    const quint16 sign = Big<quint16>(data + 4);
    const int scale = Big<qint16>(data + 6);
    if (sign == 0xC000) {
        text = "NaN";
        return;
    }
    if (digits < 0 || length < 8 + 2 * digits)
        return;
    auto digit = [&](int i) { return i >= 0 && i < digits ? Big<qint16>(data + 8 + 2 * i) : 0; };
    // Written in place into room for the longest text, with no append per group: every row of
    // a result decodes its values here.
    const size_t wholeRoom = weight < 0 ? 1 : 4 * static_cast<size_t>(weight + 1);
    const size_t fractionRoom = scale > 0 ? static_cast<size_t>(scale) + 4 : 0;
    text.resize(1 + wholeRoom + fractionRoom);
    char *const begin = text.data();
    char *out = begin;
    // Four decimal digits per group of base 10000; the first group without its leading zeros,
    // counted rather than skipped one by one.
    auto putGroup = [&out](int group, bool leading) {
        const char four[4] = {
            static_cast<char>('0' + group / 1000 % 10), static_cast<char>('0' + group / 100 % 10),
            static_cast<char>('0' + group / 10 % 10), static_cast<char>('0' + group % 10)};
        const int width = leading ? 1 + (group >= 10) + (group >= 100) + (group >= 1000) : 4;
        std::memcpy(out, four + 4 - width, static_cast<size_t>(width));
        out += width;
    };
    if (sign == 0x4000)
        *out++ = '-';
    if (weight < 0) {
        *out++ = '0';
    } else {
        for (int i = 0; i <= weight; ++i)
            putGroup(digit(i), i == 0);
    }
    if (scale > 0) {
        *out++ = '.';
        char *const fraction = out;
        for (int i = weight + 1; out - fraction < scale; ++i)
            putGroup(digit(i), false);
        out = fraction + scale;
    }
    text.resize(static_cast<size_t>(out - begin));
}

void PgTypes::Decode(quint32 typeOid, const char *data, int length, int column, TSQLRowSink &sink,
                     std::string &scratch)
{
    // A fixed-size value shorter than its type is no value of it: its bytes go as they are.
    const int needed =
        typeOid == oidInt2                                                                      ? 2
        : typeOid == oidInt4 || typeOid == oidOid || typeOid == oidFloat4 || typeOid == oidDate ? 4
        : typeOid == oidInt8 || typeOid == oidFloat8 || typeOid == oidTime ||
                typeOid == oidTimestamp || typeOid == oidTimestampTz
            ? 8
            : 0;
    if (length < needed) {
        sink.Bytes(column, std::string_view(data, static_cast<size_t>(std::max(length, 0))));
        return;
    }
    switch (typeOid) {
    case oidBool:
        sink.Boolean(column, length > 0 && data[0] != 0);
        return;
    case oidInt2:
        sink.Integer(column, Big<qint16>(data));
        return;
    case oidInt4:
        sink.Integer(column, Big<qint32>(data));
        return;
    case oidOid:
        sink.Integer(column, Big<quint32>(data));
        return;
    case oidInt8:
        sink.Integer(column, Big<qint64>(data));
        return;
    case oidFloat4: {
        const quint32 bits = Big<quint32>(data);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        sink.Float(column, value);
        return;
    }
    case oidFloat8: {
        const quint64 bits = Big<quint64>(data);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        sink.Float(column, value);
        return;
    }
    case oidNumeric:
        NumericText(data, length, scratch);
        sink.Bytes(column, scratch);
        return;
    case oidDate:
        sink.Float(column, PgEpochDays + Big<qint32>(data));
        return;
    case oidTime:
        sink.Float(column, static_cast<double>(Big<qint64>(data)) / MicrosPerDay);
        return;
    case oidTimestamp:
    case oidTimestampTz: {
        const qint64 micros = Big<qint64>(data);
        qint64 days = micros / MicrosInDay;
        qint64 rest = micros % MicrosInDay;
        if (rest < 0) {
            rest += MicrosInDay;
            --days;
        }
        days += static_cast<qint64>(PgEpochDays);
        // An instant is shown in the program's zone, to the microsecond.
        sink.Float(column,
                   typeOid == oidTimestampTz ? LocalDaysOf(days, rest) : DaysOf(days, rest));
        return;
    }
    case oidUuid: {
        if (length != 16)
            break;
        const QByteArray hex = QByteArray(data, 16).toHex();
        scratch = (hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) +
                   '-' + hex.mid(20))
                      .toStdString();
        sink.Bytes(column, scratch);
        return;
    }
    case oidJsonb:
        if (length > 0) {
            sink.Bytes(column, std::string_view(data + 1, static_cast<size_t>(length - 1)));
            return;
        }
        break;
    default:
        break;
    }
    sink.Bytes(column, std::string_view(data, static_cast<size_t>(length)));
}

PgTypes::TAsReadCheck PgTypes::AsReadCheck(const TSQLColumn &column)
{
    const TFieldType type = column.DataType;
    if (type == ftBlob)
        return TAsReadCheck::None;
    if (type != ftMemo && type != ftWideMemo)
        return TAsReadCheck::Value;
    switch (column.ServerType) {
    case oidJson:
    case 199: // json[]
    case oidXml:
    case 143: // xml[]
        return TAsReadCheck::Text;
    case oidText:
    case oidVarchar:
    case oidBpchar:
    case 1009: // text[]
    case 1015: // varchar[]
    case oidJsonb:
    case 1186: // interval
    case 1000: // boolean[]
    case 1005: // smallint[]
    case 1007: // integer[]
    case 1016: // bigint[]
    case 1021: // real[]
    case 1022: // double precision[]
    case 1231: // numeric[]
    case 1182: // date[]
    case 1183: // time[]
    case 1115: // timestamp[]
    case 1185: // timestamptz[]
    case 1187: // interval[]
    case 2951: // uuid[]
    case 3807: // jsonb[]
        return TAsReadCheck::Value;
    default:
        return TAsReadCheck::None;
    }
}

bool PgTypes::BinaryKnown(quint32 typeOid)
{
    switch (typeOid) {
    case oidBool:
    case oidBytea:
    case oidChar:
    case oidName:
    case oidInt8:
    case oidInt2:
    case oidInt4:
    case oidText:
    case oidOid:
    case oidJson:
    case oidXml:
    case oidFloat4:
    case oidFloat8:
    case oidUnknown:
    case oidBpchar:
    case oidVarchar:
    case oidDate:
    case oidTime:
    case oidTimestamp:
    case oidTimestampTz:
    case oidNumeric:
    case oidUuid:
    case oidJsonb:
    case oidVoid:
        return true;
    default:
        return false;
    }
}

PgTypes::TDateStyle PgTypes::DateStyleOf(const QString &setting, const QByteArray &timeZone)
{
    TDateStyle style;
    // The zone is read from the system's data once for each setting the thread meets.
    thread_local QByteArray zoneName;
    thread_local QTimeZone zone;
    if (timeZone != zoneName) {
        zoneName = timeZone;
        zone = QTimeZone(timeZone);
        // A POSIX offset ("-02:30", hours west of Greenwich) is the only one the server writes
        // no zone after; its sign is the other way round.
        static const QRegularExpression posix(
            QStringLiteral("^([+-]?)(\\d{1,2})(?::(\\d{2}))?(?::(\\d{2}))?$"));
        const QRegularExpressionMatch match = posix.match(QString::fromLatin1(timeZone));
        if (match.hasMatch())
            zone = QTimeZone((match.captured(1) == QLatin1String("-") ? 1 : -1) *
                             (match.captured(2).toInt() * 3600 + match.captured(3).toInt() * 60 +
                              match.captured(4).toInt()));
    }
    style.Zone = zone;
    const QString upper = setting.toUpper();
    style.Format = upper.startsWith(QStringLiteral("GERMAN"))     ? TDateStyle::German
                   : upper.startsWith(QStringLiteral("SQL"))      ? TDateStyle::Sql
                   : upper.startsWith(QStringLiteral("POSTGRES")) ? TDateStyle::Postgres
                                                                  : TDateStyle::Iso;
    style.DayFirst = upper.contains(QStringLiteral("DMY"));
    return style;
}

namespace {

const char *const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A date-time text the server wrote: days since 30.12.1899, microseconds into the day, and the
// offset from UTC in seconds when the text carries a numeric one (a time stamp with time zone
// in the ISO style).
struct TDateTimeParts
{
    qint64 Days = 0;
    qint64 Micros = 0;
    bool Zoned = false;
    int Offset = 0;
    std::string_view Abbreviation; // of the zone, where a word names it ("NDT", "EEST")
};

const char *const DayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Reads a date-time text the server wrote under a DateStyle; false when it is none
// ("infinity" and the like).
bool ParseDateTimeText(std::string_view text, quint32 typeOid, const PgTypes::TDateStyle &style,
                       TDateTimeParts &parts)
{
    std::vector<long long> numbers;
    std::vector<size_t> starts;
    int month = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            long long number = 0;
            starts.push_back(i);
            const size_t start = i;
            for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
                if (i - start < 10)
                    number = number * 10 + (text[i] - '0');
            }
            // No part of a date or time the server writes is longer (a year has at most six
            // digits, a fraction six); a longer run is no date-time and would overflow.
            if (i - start > 9)
                return false;
            numbers.push_back(number);
        } else if (std::isalpha(static_cast<unsigned char>(text[i]))) {
            const size_t start = i;
            while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
                ++i;
            const std::string_view word = text.substr(start, i - start);
            bool named = word == "BC" || word == "AD";
            for (int m = 0; m < 12; ++m)
                if (word == MonthNames[m]) {
                    month = m + 1;
                    named = true;
                }
            for (const char *day : DayNames)
                named = named || word == day;
            if (!named)
                parts.Abbreviation = word;
        } else {
            ++i;
        }
    }
    int year = 0, mon = 0, day = 0;
    size_t next = 0;
    if (typeOid != 1083) { // not a plain time: the date comes first
        if (style.Format == PgTypes::TDateStyle::Postgres && month != 0) {
            // "Thu Feb 29 13:14:15.678 2024": the day, the time, then the year (a date alone
            // is written "02-29-2024", as the SQL style writes it).
            if (numbers.size() < 5)
                return false;
            day = static_cast<int>(numbers[0]);
            mon = month;
            // The year follows the time's seconds and fraction; a bare offset ("+0545") may
            // follow the year.
            size_t at = 4;
            if (numbers.size() > 5 && starts[4] > 0 && text[starts[4] - 1] == '.')
                at = 5;
            year = static_cast<int>(numbers[at]);
            numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(at));
            starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(at));
            next = 1;
        } else {
            if (numbers.size() < 3)
                return false;
            const int a = static_cast<int>(numbers[0]), b = static_cast<int>(numbers[1]),
                      c = static_cast<int>(numbers[2]);
            if (style.Format == PgTypes::TDateStyle::Iso)
                year = a, mon = b, day = c;
            else if (style.Format == PgTypes::TDateStyle::German || style.DayFirst)
                day = a, mon = b, year = c;
            else
                mon = a, day = b, year = c;
            next = 3;
        }
    }
    qint64 micros = 0;
    if (numbers.size() >= next + 3) {
        micros = (numbers[next] * 3600 + numbers[next + 1] * 60 + numbers[next + 2]) * 1000000LL;
        if (numbers.size() > next + 3 && starts[next + 3] > 0 &&
            text[starts[next + 3] - 1] == '.') {
            qint64 part = 0;
            int digits = 0;
            for (size_t k = starts[next + 3];
                 digits < 6 && k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]));
                 ++k, ++digits)
                part = part * 10 + (text[k] - '0');
            for (; digits < 6; ++digits)
                part *= 10;
            micros += part;
        }
        // A numeric offset follows the seconds: "+02", "-03:30", "+05:45:10".
        const size_t sign = text.find_first_of("+-", starts[next + 2]);
        if (sign != std::string_view::npos) {
            int fields[3] = {0, 0, 0};
            int field = 0;
            size_t k = sign + 1;
            for (; k < text.size() && field < 3; ++k) {
                if (std::isdigit(static_cast<unsigned char>(text[k])))
                    fields[field] = fields[field] * 10 + (text[k] - '0');
                else if (text[k] == ':')
                    ++field;
                else
                    break;
            }
            // The styles but ISO write a zone without an abbreviation as "+0545" ("+HHMMSS").
            if (field == 0 && k - sign - 1 > 4) {
                fields[2] = fields[0] % 100;
                fields[0] /= 100;
            }
            if (field == 0 && k - sign - 1 > 2) {
                fields[1] = fields[0] % 100;
                fields[0] /= 100;
            }
            parts.Zoned = k > sign + 1;
            parts.Offset =
                (text[sign] == '-' ? -1 : 1) * (fields[0] * 3600 + fields[1] * 60 + fields[2]);
        }
    }
    parts.Micros = micros;
    if (typeOid == 1083)
        return true;
    const QDate date(year, mon, day);
    if (!date.isValid())
        return false;
    parts.Days = date.toJulianDay() - 2415019;
    return true;
}

// The offset from UTC, in seconds, of a wall time of the zone; of the two a repeated hour has,
// the one whose abbreviation the server wrote.
int OffsetOfWallTime(const QTimeZone &zone, const TDateTimeParts &parts)
{
    if (std::abs(parts.Days) > MaxZonedDays) // as the program's zone's offset
        return zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
    const qint64 wall = (parts.Days - 25569) * 86400000LL + parts.Micros / 1000;
    const QString abbreviation = QString::fromLatin1(parts.Abbreviation);
    std::optional<int> found;
    // The offsets in force half a day either side hold every offset the wall time can have.
    for (const qint64 around : {-43200000LL, 0LL, 43200000LL}) {
        const int offset =
            zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wall + around, Qt::UTC));
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(wall - offset * 1000LL, Qt::UTC);
        if (zone.offsetFromUtc(instant) != offset)
            continue;
        if (!found || zone.abbreviation(instant) == abbreviation)
            found = offset;
    }
    return found.value_or(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wall, Qt::UTC)));
}

} // namespace

void PgTypes::DecodeText(quint32 typeOid, const char *data, int length, int column,
                         TSQLRowSink &sink, const TDateStyle &style, std::string &scratch)
{
    const std::string_view text(data, static_cast<size_t>(length));
    switch (typeOid) {
    case oidBool:
        sink.Boolean(column, length > 0 && data[0] == 't');
        return;
    case oidInt2:
    case oidInt4:
    case oidInt8:
    case oidOid:
        sink.Integer(column, std::strtoll(data, nullptr, 10));
        return;
    case oidFloat4:
        // Read as the single the server holds, so that it compares equal to it again.
        sink.Float(column, std::strtof(data, nullptr));
        return;
    case oidFloat8:
        sink.Float(column, std::strtod(data, nullptr));
        return;
    case oidBytea:
        if (length >= 2 && data[0] == '\\' && data[1] == 'x') {
            scratch = QByteArray::fromHex(QByteArray(data + 2, length - 2)).toStdString();
            sink.Bytes(column, scratch);
            return;
        }
        break;
    case oidDate:
    case oidTime:
    case oidTimestamp:
    case oidTimestampTz: {
        TDateTimeParts parts;
        if (!ParseDateTimeText(text, typeOid, style, parts))
            break;
        if (typeOid == oidTime)
            sink.Float(column, static_cast<double>(parts.Micros) / MicrosPerDay);
        else if (typeOid == oidDate)
            sink.Float(column, static_cast<double>(parts.Days));
        else if (typeOid == oidTimestampTz && (parts.Zoned || style.Zone.isValid())) {
            const int offset = parts.Zoned ? parts.Offset : OffsetOfWallTime(style.Zone, parts);
            sink.Float(column, LocalDaysOf(parts.Days, parts.Micros - offset * 1000000LL));
        } else
            sink.Float(column, DaysOf(parts.Days, parts.Micros));
        return;
    }
    default:
        break;
    }
    sink.Bytes(column, text);
}

std::unique_ptr<TSQLDriver> NewPgDriver()
{
    return std::make_unique<TPgDriver>();
}
