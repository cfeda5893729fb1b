/*
 * Stores event log entries in the system database and reads them back by source. Registering
 * records the source name and returns a handle whose object carries that name; reporting looks the
 * name up through the handle and inserts one row. Reading goes by source name and needs no handle.
 * Each call opens its own database object, and the writing calls succeed only if their commit
 * does.
 */
#include "platform/system/EventLog.h"

#include "platform/system/HandleTable.h"
#include "platform/system/SystemDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Sys {

namespace {

class TEventSourceObject : public THandleObject
{
public:
    explicit TEventSourceObject(QString source)
        : Source(std::move(source))
    {}
    // Constant after construction, so threads that share the handle can read it without a lock.
    const QString Source;
};

bool IsKnownType(quint16 type)
{
    // Types are compared as whole values, not as flags: 1 | 2 = 3 is refused.
    return type == EVENTLOG_ERROR_TYPE || type == EVENTLOG_WARNING_TYPE ||
           type == EVENTLOG_INFORMATION_TYPE;
}

QString EncodeStrings(const QStringList &strings)
{
    // The strings share one column as a JSON array, so a, b is stored as ["a","b"] and separators
    // inside a string need no care of their own.
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(strings)).toJson(QJsonDocument::Compact));
}

QStringList DecodeStrings(const QString &text)
{
    QStringList strings;
    // Text that does not parse gives an empty list, so a damaged column does not stop the entry
    // from being read.
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &value : array)
        strings << value.toString();
    return strings;
}

} // namespace

HANDLE RegisterEventSource(const QString &sourceName)
{
    if (sourceName.trimmed().isEmpty()) {
        Fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    TSystemDb db;
    TSqlStatement insert(db, "INSERT OR IGNORE INTO event_sources(name) VALUES(?1)");
    if (!db.Ok() || !insert.Bind(1, sourceName).Exec() || !db.Commit())
        return 0;
    // The handle is made only after the commit, so a caller never holds one for a source that
    // failed to be stored.
    return RegisterHandle(std::make_shared<TEventSourceObject>(sourceName));
}

bool DeregisterEventSource(HANDLE eventLog)
{
    // Closes the handle only; the source's row and its entries stay in the database.
    return CloseHandleOf<TEventSourceObject>(eventLog);
}

bool ReportEvent(HANDLE eventLog, quint16 type, quint32 eventId, const QStringList &strings,
                 const QString &message)
{
    // The shared pointer keeps the source name alive to the end of the call, even if another
    // thread closes the handle meanwhile.
    const auto source = LookupHandle<TEventSourceObject>(eventLog);
    if (!source)
        return false;
    if (!IsKnownType(type))
        return Fail(ERROR_INVALID_PARAMETER);
    TSystemDb db;
    TSqlStatement insert(db, "INSERT INTO events(source, time_generated, type, event_id, strings, "
                             "message) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    return db.Ok() &&
           insert.Bind(1, source->Source)
               .Bind(2, QDateTime::currentMSecsSinceEpoch())
               .Bind(3, std::int64_t(type))
               .Bind(4, std::int64_t(eventId))
               .Bind(5, EncodeStrings(strings))
               .Bind(6, message)
               .Exec() &&
           db.Commit();
}

bool ReadEventLog(const QString &sourceName, int count, QList<TEventLogRecord> &records)
{
    records.clear();
    // SQLite takes a negative LIMIT as no limit, so a negative count would return the whole log.
    // Zero is accepted and gives an empty list.
    if (count < 0)
        return Fail(ERROR_INVALID_PARAMETER);
    TSystemDb db(TSystemDb::TMode::Read);
    TSqlStatement query(db, "SELECT source, time_generated, type, event_id, strings, message "
                            "FROM events WHERE source = ?1 ORDER BY id DESC LIMIT ?2");
    // The statement was already built from db, but nothing is bound or run until the database is
    // known to be usable.
    if (!db.Ok())
        return false;
    query.Bind(1, sourceName).Bind(2, std::int64_t(count));
    while (query.Next()) {
        TEventLogRecord record;
        record.Source = query.Text(0);
        record.TimeGenerated = QDateTime::fromMSecsSinceEpoch(query.Int(1));
        record.EventType = quint16(query.Int(2));
        record.EventId = quint32(query.Int(3));
        record.ReplacementStrings = DecodeStrings(query.Text(4));
        record.Message = query.Text(5);
        records << record;
    }
    // Next() ends the loop both after the last row and on an error, so the two are told apart
    // here. On failure the list may hold the rows read so far.
    return !query.Failed();
}

QString EventTypeName(quint16 type)
{
    switch (type) {
    case EVENTLOG_ERROR_TYPE:
        return QStringLiteral("Error");
    case EVENTLOG_WARNING_TYPE:
        return QStringLiteral("Warning");
    default:
        return QStringLiteral("Information");
    }
}

} // namespace Sys
