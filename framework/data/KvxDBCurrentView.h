#pragma once
// IKvxDBCurrentView: what a table needs of the data view whose current record it edits. The
// table reads the record code and the view's ends through it, refreshes the view's row after a
// save or a delete, and learns the view's form and package. The grid's TKvxDBDataViewProps
// implements it; declared here so that the data layer's tables do not include the grid.

#include "framework/data/KvxDBCtrl32Global.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class TForm;
class TKvxDBSQLTable;

class IKvxDBCurrentView
{
public:
    virtual ~IKvxDBCurrentView() = default;

    // The view's dataset.
    virtual TKvxDBSQLTable *View() const = 0;
    // The view's form identity (its Tag).
    virtual quint32 FormIdent() const = 0;
    // The edit form of the view's search form, when there is one.
    virtual TForm *EditForm() const = 0;
    // The package of the view's description; none without a description.
    virtual std::optional<QString> PackageName() const = 0;
    // What the user may do with the view's records.
    virtual TKvxDBEditMode EditMode() const = 0;
    // The code of the view's current record; 0 when there is none.
    virtual qint64 CrtRecCod() const = 0;
    virtual bool IsBof() const = 0;
    virtual bool IsEof() const = 0;
    // The view after its current record changed on the server; a code below 0 names none.
    virtual void RefreshCrtRecord(qint64 code, bool forceAppend = false) = 0;
    // The lookup caches built from the view are stale (a record was saved).
    virtual void MarkCachesStale() = 0;
};
