#pragma once
// The framework's tables. TKvxDBMemTable is the in-memory table with one lazily made second
// cursor over the same rows (Clone), so that a whole-table walk never moves the main cursor
// (and the grid bound to it), and a way to take over the rows of another dataset.

#include "platform/db/MemTable.h"

#include <QPointer>

class TKvxDBMemTable : public TMemTable
{
    Q_OBJECT
public:
    explicit TKvxDBMemTable(TComponent *owner);
    ~TKvxDBMemTable() override;

    // The second cursor, made on first use while the table is open; a new one after a close.
    TMemTable *Clone();
    // Replaces this table's structure and rows by a copy of source's (opened when closed).
    void SetProvider(TDataSet *source);

protected:
    // Drops the index definitions and the clone; does not fire AfterClose.
    void DoAfterClose() override;

private:
    QPointer<TMemTable> FClone;
};
