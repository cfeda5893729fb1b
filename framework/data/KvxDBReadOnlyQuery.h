#pragma once
// A query that only reads: on PostgreSQL its open and its refresh run in a read-only
// transaction (a savepoint inside the caller's), rolled back once every row is fetched. Nothing
// its text calls can change data, and the caller's transaction is left as it was: only a
// rollback takes the read-only mode off a savepoint again. The server takes the text as one
// statement (the driver prepares it). With a StatementTimeOut the server ends a statement of the
// level that runs longer (SET LOCAL, undone by the level's rollback); the open or refresh then
// fails with a message that says so.
//
// A view's design (the columns, joins and filter a user added to its select) is judged here,
// before anything of it runs: with a DesignBase, the select without the design, whatever the
// text calls or reads beyond what the base does must be on the allowlist (AddedObjectRefused).
// CopyInto fills a view's temporary copy through the same level and the same check.

#include "framework/data/KvxDBSQLTable.h"

class TKvxDBReadOnlyQuery : public TKvxDBSQLTable
{
    Q_OBJECT
    Q_PROPERTY(int StatementTimeOut READ StatementTimeOut WRITE SetStatementTimeOut)
public:
    Q_INVOKABLE explicit TKvxDBReadOnlyQuery(TComponent *owner);

    // Milliseconds a statement of the level may run; 0, the default, leaves the session's.
    int StatementTimeOut() const { return FStatementTimeOut; }
    void SetStatementTimeOut(int milliseconds);

    // The select without its design; a null text (the default) judges nothing.
    QString DesignBase() const { return FDesignBase; }
    void SetDesignBase(const QString &select) { FDesignBase = select; }

    // PostgreSQL: (re)makes the temporary table of select's columns and fills it with its rows,
    // read under the level (read only, the time-out) and committed. The table is made empty
    // first, which runs nothing of the select. False, with nothing done, inside a caller's
    // transaction: the copy would go with it, and a committed level would leave it read-only.
    bool CopyInto(const QString &table, const QString &select);

protected:
    void InternalOpen() override;
    void DoAfterOpen() override;
    void InternalRefresh() override;

private:
    // Starts the read-only level on the query's connection.
    void BeginReading();
    // Rolls it back, when one is open (commits it with keep).
    void EndReading(bool keep = false);
    // Raises the refusal when text calls or reads beyond the design base what is not allowed.
    void CheckDesign(const QString &text);
    // Runs step inside the level's error handling: the level ends when it raises, and the
    // server's end of a statement at the time-out is told as such.
    template<class F>
    void Reading(F step);

    bool FReading = false;
    int FStatementTimeOut = 0;
    QString FDesignBase;
    // The driver's wait for an answer before the level widened it; 0 when it did not.
    int FSessionAnswerTimeOut = 0;
};

namespace KvxDBReadOnly {

// What select calls or reads that base (when not null) does not and that is not known to be
// harmless, as "functia nepermisa pg_sleep(double precision)"; empty when everything is. Known
// harmless: the catalogue's functions marked IMMUTABLE, those marked STABLE that are casts,
// operators' functions or on a list of computing ones (to_char, now, format...); functions of
// the session's own schemas (its search path, without the catalogue) that the server marks
// IMMUTABLE or STABLE and the user may run (an aggregate's steps too); operators whose function
// is such; tables and views of the own schemas and the session's temporary ones; types other
// than domains outside the catalogue. The server reads both texts as views it never runs (in a
// level rolled back) and the check walks their stored trees, so a name, a cast or an operator
// counts as what it resolves to. A text the server cannot read raises its error. PostgreSQL
// only: empty on Oracle.
QString AddedObjectRefused(TSQLConnection &connection, const QString &select, const QString &base);

} // namespace KvxDBReadOnly
