#pragma once
// The script that lists an event source's newest Application log entries, as the monitor's
// event-log viewer sends it, and the line format its output has. The PowerShell stand-in runs
// exactly this script and nothing else.

#include "platform/system/EventLog.h"

#include <QString>

namespace EventLogScript {

// The script for a source and a count: lines joined by CR LF, no line break after the last.
QString Build(const QString &source, int count);

// Takes the source (quotes undoubled) and the count out of a script; false when the text is
// not exactly a script that Build makes.
bool Parse(const QString &script, QString &source, int &count);

// One output line: "yyyy-MM-dd HH:mm:ss  [Type]  (Id N)  message".
QString FormatEntry(const Sys::TEventLogRecord &record);

} // namespace EventLogScript
