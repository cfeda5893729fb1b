#pragma once
// Whether a fragment of a view design file (KvxDBDataViewInfoText) may go into the view's
// select: pure, so the fuzz target compiles it alone.

#include <QString>

namespace KvxDBDataViewInfo {

// Why a fragment of the file may not go into the view's select, or empty when it may: it
// must stay one piece of the one statement, so its parentheses, quotes and comments balance
// (as the dialect reads them: PostgreSQL's E'' and dollar quotes, Oracle's q'' quotes; a block
// comment inside a block comment, which the two read differently, counts as unbalanced) and it
// holds no statement separator. endsLine: the view's text breaks the line right after the
// fragment, which ends a line comment at its end; otherwise a line comment must end inside it.
QString FragmentFault(const QString &fragment, bool postgreSQL, bool endsLine);

} // namespace KvxDBDataViewInfo
