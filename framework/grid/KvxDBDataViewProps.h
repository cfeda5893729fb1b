#pragma once
// TKvxDBDataViewProps: the run-time side of a data view, a component owned by the view's
// dataset. So far it holds what the editable tables read of it: the view's dataset, its
// description (whose package holds the table's procedures), the current record code, the
// view's ends and the refresh after a save.

#include "framework/data/KvxDBSQLTable.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "platform/rtl/Component.h"

#include <QPointer>

class TDataSet;
class TForm;
class TKvxDBTable;

class TKvxDBDataViewProps : public TComponent
{
    Q_OBJECT
public:
    // The owner is the view's dataset; a description owning that dataset becomes Info.
    Q_INVOKABLE explicit TKvxDBDataViewProps(TComponent *owner);
    ~TKvxDBDataViewProps() override;

    // The owning dataset.
    TKvxDBSQLTable *View() const { return FXView; }
    TKvxDBDataViewInfo *Info() const { return FInfo; }
    void SetInfo(TKvxDBDataViewInfo *value) { FInfo = value; }
    // The component's Tag.
    quint32 FormIdent() const;
    // The search form's edit form; none yet.
    TForm *EditForm() const { return nullptr; }

    // The code (first field) of the view's current record; 0 while the table edits a new
    // record, when the view has no record, and on any failure.
    qint64 CrtRecCod() const;
    // True without a view, at the beginning or on record 1.
    bool IsBof() const;
    // True without a view, at the end or on the last record.
    bool IsEof() const;
    // The view after its current record changed on the server (code 0: the record went).
    virtual void RefreshCrtRecord(qint64 code, bool forceAppend = false);

    // The table that edits the view's records.
    TKvxDBTable *Table() const;
    void SetTable(TKvxDBTable *value);

    // Lookup caches built from the view are stale.
    bool MustResetCache = false;

private:
    QPointer<TKvxDBSQLTable> FXView;
    QPointer<TKvxDBDataViewInfo> FInfo;
    QPointer<TKvxDBTable> FTable;
};
