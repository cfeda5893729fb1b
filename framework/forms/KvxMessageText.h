#pragma once
// The text rules of the message box, apart from any window so that they can be fuzzed alone:
// what counts as nothing to say, how database error details are cut, how a text's line breaks
// and back-quotes are prepared, and how a "<UNIC" key "UNIC>" marker gives the key under which
// an answer is remembered.

#include <QString>

namespace KvxMessageText {

// Empty once blanks and control characters are trimmed from both ends.
bool IsBlankMessage(const QString &text);

// Cuts a database error down to its kind: on PostgreSQL a text holding "[PG][libpq] ERROR:"
// becomes "PG Error"; otherwise everything from the colon of "Oracle Error:" and then from
// "ORA-" is cut.
QString CutErrorDetails(const QString &text, bool postgres);

// The text as the box shows it: trimmed, each CR LF a "#", "##" folded to "#", back-quotes
// removed, and (unless the text holds a CR) "#" turned into CR; no leading or trailing CR.
QString PrepareMessageText(const QString &text);

struct TMessageKey
{
    QString Key;
    QString Shown;
};

// The key is the text itself, or the part between "<UNIC" and a later "UNIC>"; the marker then
// leaves the text shown, with at most 255 characters after it.
TMessageKey SplitMessageKey(const QString &text);

} // namespace KvxMessageText
