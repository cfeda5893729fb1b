#pragma once
// Whether a fragment of a view design file (KvxDBDataViewInfoText) may go into the view's
// select: pure, so the fuzz target compiles it alone.

#include <QString>

namespace KvxDBDataViewInfo {

// Why a fragment of the file may not go into the view's select, or empty when it may: it
// must stay one piece of the one statement, so its parentheses (and brackets), quotes and
// comments balance and it holds no statement separator. The fragment is read as the server of
// the dialect reads it: PostgreSQL's E'' texts (also when a later text continues one across a
// line break), dollar quotes whose tags may hold any character beyond ASCII, names that may
// too, comments inside comments; Oracle's q'' quotes, where a comment inside a comment counts
// as unbalanced. A NUL is refused: the client library would end the statement there.
// endsLine: the view's text breaks the line right after the fragment, which ends a line
// comment at its end; otherwise a line comment must end inside it.
QString FragmentFault(const QString &fragment, bool postgreSQL, bool endsLine);

// Where a fragment goes in the view's select.
enum class TFragmentPlace {
    Columns, // after the select list, before FROM
    Joins,   // after the from clause
    Filter,  // inside the condition's parentheses, a line break after it
};

// FragmentFault, then what a fragment that balances may still not do in its place: no set
// operation (UNION, INTERSECT, EXCEPT, Oracle's MINUS) outside its parentheses, which would add
// rows of its own; in the columns no FROM outside them. What the fragment calls and reads is
// judged by the server's catalogue, on an allowlist (KvxDBReadOnly::AddedObjectRefused).
QString DesignFragmentFault(const QString &fragment, bool postgreSQL, TFragmentPlace place);

} // namespace KvxDBDataViewInfo
