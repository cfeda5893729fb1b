#pragma once
// Finds the ":name" parameter markers of a SQL text. A marker counts only outside string
// literals ('...', E'...'), double-quoted identifiers, "--" and "/* */" comments (nested, as
// PostgreSQL nests them), dollar-quoted bodies ("$$ ... $$", "$tag$ ... $tag$"), and is never
// the second colon of a "::" cast or the colon of ":=". An unterminated literal or comment
// runs to the end of the text: nothing after it is a marker, and the text is left for the
// server to refuse.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct TSQLParamRef
{
    QString Name;
    qsizetype Start = 0;  // position of the colon
    qsizetype Length = 0; // colon and name
};

std::vector<TSQLParamRef> FindSQLParams(const QString &sql);

// The distinct names of the markers, in the order they first appear.
QStringList SQLParamNames(const std::vector<TSQLParamRef> &refs);

// The text with every marker replaced by what `marker` answers for its name and the position
// of that name in SQLParamNames (0-based).
QString ReplaceSQLParams(const QString &sql, const std::vector<TSQLParamRef> &refs,
                         const std::function<QString(const QString &name, int index)> &marker);
