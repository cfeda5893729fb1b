#pragma once
// The Application event log of the platform root: services register an event source and report
// entries (type, event id, replacement strings, message); readers take the newest entries of
// one source. Entries are kept in the system database, so every process of the root sees them.

#include "platform/system/Handles.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace Sys {

constexpr quint16 EVENTLOG_ERROR_TYPE = 0x0001;
constexpr quint16 EVENTLOG_WARNING_TYPE = 0x0002;
constexpr quint16 EVENTLOG_INFORMATION_TYPE = 0x0004;

struct TEventLogRecord
{
    QString Source;
    QDateTime TimeGenerated; // local time
    quint16 EventType = EVENTLOG_INFORMATION_TYPE;
    quint32 EventId = 0;
    QStringList ReplacementStrings;
    QString Message;
};

// Registers the source (once; later calls find it) and opens it for reporting.
HANDLE RegisterEventSource(const QString &sourceName);
bool DeregisterEventSource(HANDLE eventLog);
// Types other than error, warning and information fail with 87.
bool ReportEvent(HANDLE eventLog, quint16 type, quint32 eventId, const QStringList &strings,
                 const QString &message = {});

// The newest `count` entries of the source (letter case ignored), newest first. A source that
// wrote nothing, or does not exist, gives an empty list.
bool ReadEventLog(const QString &sourceName, int count, QList<TEventLogRecord> &records);

// "Information", "Warning" or "Error".
QString EventTypeName(quint16 type);

} // namespace Sys
