#pragma once
// The text side of the application's error handler: the database layer's prefixes stripped,
// Oracle's "ORA-nnnnn: text" numbered, and the known Oracle and PostgreSQL errors turned into
// sentences for the user. Pure functions of the message and the switches they are given, so
// that a fuzz target reaches them without a window or a database.

#include <QString>

namespace KvxErrorsText {

// What the formatting of a server error made of an exception's message.
struct TServerError
{
    // The exception's message with the layer's prefixes removed.
    QString Stripped;
    // The text to show: the numbered Oracle form, a sentence, or the stripped message.
    QString Text;
};

// Removes the first "[FireDAC]", then the first "[Phys]", then the first "[Ora] " (case as
// written). A message that then starts with "ORA-" (any case) becomes "Oracle Error: " + code
// + " - " + the text after the code's ":" (its leading blank kept); a code that is not a
// number, or a message without ":", reads as -1. Code 54 becomes the sentence for a locked
// record, the one for a save when savingRecord is set; code 20999 keeps what stands between
// the character after the first "|" and the next "|".
TServerError FormatServerError(const QString &message, bool savingRecord);

// PostgreSQL's primary message of a report ("ERROR:  text" followed by "DETAIL:  ",
// "HINT:  ", "CONTEXT:  " or "LINE n: " lines, in any language): the text after the severity,
// up to the first such line; a procedure's RAISE reads as its own words. msg itself when its
// first line is not such a report.
QString PgPrimaryMessage(const QString &msg);

// The user's sentence for a known error, else msg. PostgreSQL: a foreign-key refusal of an
// update or delete, with the "fk_" constraint's name upper-cased in parentheses on a line of
// its own; the refusal is known by its SQLSTATE 23503 and the constraint by the name the
// server gave, whatever language the server writes in (a message without a SQLSTATE, from a
// worker thread, is read by its words); a unique (23505) or check (23514) refusal as a sentence
// with the constraint's name upper-cased in parentheses; any other report as its primary
// message (PgPrimaryMessage), the full text being in the log. Oracle (the "Oracle Error: " form
// only): 2292 with the constraint in its parentheses, 60 and 20200.
QString TranslateDBError(const QString &msg, bool postgreSQL, const QString &sqlState = {},
                         const QString &constraint = {});

// A waiting time that ran out, by SQLSTATE: a statement the server stopped at the statement
// time-out or the program cancelled ("57014"), a lock wait that gave up ("55P03", the holder
// kept when the message already names it). Empty for any other state.
QString TimeOutText(const QString &msg, const QString &sqlState);

// A save whose commit's answer was lost, the server not able to say yet whether it kept it.
QString CommitUnknownText();
// A record lock whose commit's answer was lost: nothing was saved by it, and the server may
// hold the lock (its session's, which the server hands over once that session is gone).
QString LockCommitUnknownText();

// Whether a SQLSTATE tells of a server that went or cannot be reached: the connection
// exceptions (class "08") and the server's shutdowns and start-up ("57P01" to "57P03").
bool IsServerUnreachableState(const QString &sqlState);

// The code of an "Oracle Error: code - text" message: the text from its 14th character up to
// the first "-", trimmed; 0 when that is not a number or there is no "-".
int OracleErrorCode(const QString &msg);

} // namespace KvxErrorsText
