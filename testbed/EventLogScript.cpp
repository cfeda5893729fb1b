/*
 * Builds the PowerShell script for an event source and a count, and recognises such a script again
 * by taking both values out, rebuilding it and comparing the texts. Build is thus the single
 * definition of what Parse accepts. FormatEntry does in C++ what the script's loop does to each
 * entry, so a change to one calls for the same change to the other.
 */
#include "testbed/EventLogScript.h"

#include <QRegularExpression>
#include <QStringList>

namespace EventLogScript {

namespace {

// Parse's pattern spells this text out again, so the two must change together.
const QString kSourceLinePrefix =
    QStringLiteral("$ev = Get-EventLog -LogName Application -Source '");

// PowerShell ends a single-quoted string at the plain quote and at the four typographic ones;
// a doubled one of any of them stands for itself.
const QString kQuotes = QStringLiteral("'\u2018\u2019\u201A\u201B");

} // namespace

QString Build(const QString &source, int count)
{
    QString quoted;
    // O'Brien becomes O''Brien, so a quote in the source cannot end the string early.
    for (const QChar ch : source)
        quoted += kQuotes.contains(ch) ? QString(2, ch) : QString(ch);
    // Parse relies on there being nine lines with the source line fourth.
    const QStringList lines{
        QStringLiteral("$ProgressPreference='SilentlyContinue'"),
        QStringLiteral("$ErrorActionPreference='SilentlyContinue'"),
        QStringLiteral("[Console]::OutputEncoding=[Text.Encoding]::UTF8"),
        kSourceLinePrefix + quoted + QStringLiteral("' -Newest ") + QString::number(count),
        QStringLiteral("foreach($e in $ev){"),
        QStringLiteral("  $m = if($e.ReplacementStrings -and $e.ReplacementStrings.Length -gt 0)"
                       "{ $e.ReplacementStrings -join ' ' } else { $e.Message }"),
        QStringLiteral("  $m = ($m -replace '\\s*\\r?\\n\\s*',' ').Trim()"),
        QStringLiteral("  '{0:yyyy-MM-dd HH:mm:ss}  [{1}]  (Id {2})  {3}' -f "
                       "$e.TimeGenerated,$e.EntryType,$e.EventID,$m"),
        QStringLiteral("}"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

bool Parse(const QString &script, QString &source, int &count)
{
    static const QString quote = QLatin1Char('[') + kQuotes + QLatin1Char(']');
    // Group 1 is the source with quotes still doubled, group 2 a quote that must be followed by
    // its twin, and group 3 the count. Nine digits at most keep the count within an int.
    static const QRegularExpression sourceLine(
        QStringLiteral("^\\$ev = Get-EventLog -LogName Application -Source '((?:[^%1]|(%2)\\2)*)' "
                       "-Newest (\\d{1,9})$")
            .arg(kQuotes, quote));
    const QStringList lines = script.split(QStringLiteral("\r\n"));
    if (lines.size() != 9)
        return false;
    const QRegularExpressionMatch match = sourceLine.match(lines[3]);
    if (!match.hasMatch())
        return false;
    static const QRegularExpression doubled(QStringLiteral("(%1)\\1").arg(quote));
    // Both outputs are written before the final comparison, so they mean something only when the
    // result is true.
    source = match.captured(1).replace(doubled, QStringLiteral("\\1"));
    count = match.captured(3).toInt();
    // Anything but the exact script is refused, so the stand-in never runs what it was not
    // made for.
    return Build(source, count) == script;
}

QString FormatEntry(const Sys::TEventLogRecord &record)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*\\r?\\n\\s*"));
    QString message = record.ReplacementStrings.isEmpty()
                          ? record.Message
                          : record.ReplacementStrings.join(QLatin1Char(' '));
    message = message.replace(lineBreaks, QStringLiteral(" ")).trimmed();
    // One arg call with all four values fills the places in a single pass, so a "%1" inside the
    // message stays as it is.
    return QStringLiteral("%1  [%2]  (Id %3)  %4")
        .arg(record.TimeGenerated.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             Sys::EventTypeName(record.EventType), QString::number(record.EventId), message);
}

} // namespace EventLogScript
