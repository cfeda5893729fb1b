#pragma once
// TLocalSQL: SQL over datasets in memory. It owns an in-memory SQLite database in which each
// registered dataset is a table under its registered name. A memory table is read in place,
// through a virtual table over the rows its cursor shows (filter and range applied); any other
// dataset is copied into a memory table first, at each statement, and is read-only there. A
// command's INSERT, UPDATE and DELETE on a memory table go through the dataset as edits do
// (events, checks, change log); a failing row stops the statement, the rows before it stay
// changed. A command may also make and fill tables of its own, which live as long as the
// engine.
//
// Values cross as SQLite keeps them: integers and Booleans as integers, floats as reals,
// decimals as reals (as text beyond 15 digits), texts and memos as text, blobs as blobs, and
// dates and times as ISO text ("2024-03-01", "2024-03-01 10:15:00", "10:15:00", with ".zzz"
// when there are milliseconds), so that they compare in order and SQLite's date functions
// read them. The function nvl(a, b, ...) answers its first argument that is not null.

#include "platform/db/MemTable.h"

#include <QPointer>
#include <memory>

struct TLocalSqlDatabase;

class TLocalSQL : public TComponent
{
    Q_OBJECT
public:
    explicit TLocalSQL(TComponent *owner);
    ~TLocalSQL() override;

    // Makes `dataSet` the table `name` (found without regard to case) of the statements that
    // follow; the dataset stays its owner's, and a statement opens it when it is closed. A
    // name already registered is replaced.
    void AddDataSet(TDataSet *dataSet, const QString &name);
    void RemoveDataSet(const QString &name);
    void ClearDataSets();
    QStringList DataSetNames() const;

    // Runs a query; `result` is closed and made anew with a field for each column: the type
    // of the source field where the column is one, else the type the values show (integers,
    // floats, ISO dates and date-times, texts, blobs). The result is on its first row.
    void Open(const QString &sql, TMemTable &result);
    // Runs statements (separated by ";"); answers the rows the last one changed.
    int ExecSQL(const QString &sql);

private:
    std::unique_ptr<TLocalSqlDatabase> FImpl;
};
