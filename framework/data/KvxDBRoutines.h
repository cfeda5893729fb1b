#pragma once
// Small routines the data layer shares: the SQL fragments that differ between Oracle and
// PostgreSQL, a few text routines, reopening a dataset on its record, and the marker files
// beside the program that switch options of the data layer.

#include <QString>

class TDataSet;

namespace KvxDBRoutines {

// The dialect of every SQL text the framework writes: false Oracle, true PostgreSQL. A host
// application sets it; nothing in this program does.
inline bool g_IsPostgreSQL = false;

// Marker files beside the program, read by the module's start-up (see InitMarkerFiles).
// "OldCommitUpdate.dat" exists: a successful apply clears the change log on Oracle.
inline bool g_OldCommitUpdate = false;
// "SkipFastApplyUpdates.dat" does NOT exist: tables with keys write by the batched apply.
inline bool g_FastApplyUpdates = true;
// "TestNetPost.dat" exists: master tables journal and compare every save.
inline bool g_TestNetPost = false;

// "CURRENT_TIMESTAMP" / "SysDate".
QString GetSQLCurrentTime();
// The call of the address function of schema with the argument list args.
QString GetSQLAddressCall(const QString &args, const QString &schema);
// "::varchar" on PostgreSQL, appended to an expression to make it text; empty on Oracle.
QString GetSQLVarcharCast();
// The name of the text-to-date function: "TO_TIMESTAMP" / "TO_DATE".
QString GetSQLToTimestamp();

// Cuts a delimited part out of text. An empty start delimiter takes what lies before the end
// delimiter (text keeps what follows it); an empty end delimiter takes what follows the start
// delimiter (text keeps what lies before it); with both, the delimited piece is cut out and
// text keeps what lies around it, or, without an end delimiter, text and part both become
// what follows the start delimiter. A missing delimiter leaves text as it is and part empty.
void ExtractBetween(QString &text, const QString &startDelim, const QString &endDelim,
                    QString &part);
// s without leading and trailing characters of code 32 or below. Inline, so that a program
// built from the files that read design texts alone (the view design fuzzer) has it too.
inline QString TrimText(const QString &s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s[first].unicode() <= 32)
        ++first;
    while (last > first && s[last - 1].unicode() <= 32)
        --last;
    return s.mid(first, last - first);
}
// The decimal text of value, padChar in front until it is width characters long (never cut).
QString PadLeftNumber(int value, int width, QChar padChar);
// text without any occurrence of ch.
QString RemoveChar(QChar ch, const QString &text);

// Closes and reopens the dataset and goes back to the record number it was on.
void ReopenDataSet(TDataSet *dataSet);

// Starts or stops the process timing holder's timing of name; nothing without a holder.
void StartProcTiming(const QString &name);
void StopProcTiming(const QString &name);

// Reads the marker files beside the program (any letter case), in the order of the flags
// above. The module's start-up; for the framework's start-up list.
void InitMarkerFiles();
void DoneMarkerFiles();

} // namespace KvxDBRoutines
