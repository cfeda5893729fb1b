#pragma once
// What the forms ask of the parts the grid folder builds for them: the search form that opened
// an edit form, the grids a form holds, the data-aware combo whose pick list is translated and
// the list dialog a right click answers. The grid's classes implement these faces; the forms
// find them with dynamic_cast and never include a grid header, so the grid stays above them.

#include "framework/data/KvxDBTables.h"

#include <QString>

class QObject;
class TKvxDBEditForm;
class TKvxDBModule;

// The search (browse) form an edit form was opened from, and the search form of a
// multi-document set.
class IKvxEditFormSearch
{
public:
    // dsNetInactive without a description or a table in it; else the description table's.
    virtual TKvxDBNetState NetState() const = 0;
    // The edit form went by other means: the search form drops its link to it.
    virtual void EditFormGone(TKvxDBEditForm *form) = 0;
    // The view's module takes the dataset's Tag and the table the view as current.
    virtual void ReloadModule() = 0;
    // The data module that holds the view's description; nullptr when none does.
    virtual TKvxDBModule *ViewModule() const = 0;
    // With the set's documents gone: its main connection and module variables come back.
    virtual void ReloadMulti() = 0;

protected:
    ~IKvxEditFormSearch() = default;
};

// A data grid on a form: what the form's closing and configuration dialog need of it.
class IKvxFormGrid
{
public:
    // Empties the multi-selection.
    virtual void ClearSelection() = 0;
    // Writes the layout when editing is on (the form closes).
    virtual void StopConfig() = 0;
    // The name of the grid's layout file.
    virtual QString LayoutSaveName() const = 0;

protected:
    ~IKvxFormGrid() = default;
};

// A combo whose pick list holds full item lines apart from what it shows: the translation reads
// and writes the full lines, and the combo shows its field's value again afterwards.
class IKvxTranslatedPickList
{
public:
    virtual QString PickListText() const = 0;
    virtual void SetPickListText(const QString &text) = 0;

protected:
    ~IKvxTranslatedPickList() = default;
};

// A dialog that a right click anywhere answers as Escape would, unless it asked not to be.
class IKvxRightClickDialog
{
public:
    virtual bool ClosesOnRightClick() const = 0;

protected:
    ~IKvxRightClickDialog() = default;
};

// The face object offers, or nullptr (also for nullptr).
template<class Face>
Face *KvxFaceOf(QObject *object)
{
    return dynamic_cast<Face *>(object);
}
template<class Face>
const Face *KvxFaceOf(const QObject *object)
{
    return dynamic_cast<const Face *>(object);
}
