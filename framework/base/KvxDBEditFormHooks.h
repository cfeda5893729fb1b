#pragma once
// What the data-bound edit form reaches in parts built later: the macro player's step panel,
// the SQL tools' grid of a form action and the bound lookups of the line import. Each entry
// answers neutrally until its part installs it: no panel, no grid, no lookup (the import writes
// the field itself).

#include <QString>
#include <functional>
#include <memory>

class TDataSet;
class TKvxDBEditForm;
class TKvxTitleForm;

// Shows on a grid form, modally, the rows that form action actionId gives for the master
// table; nothing is shown without the SQL tools.
inline std::function<void(TDataSet *masterTable, int actionId)> ShowSQLOnGridHook;
inline void ShowSQLOnGrid(TDataSet *masterTable, int actionId)
{
    if (ShowSQLOnGridHook)
        ShowSQLOnGridHook(masterTable, actionId);
}

// A lookup button bound to a field of the form's main data source, as the line import drives
// it: the handler the user attached, the key before the last change, the key, its own click
// (which opens the lookup search) and that search's modal result.
class IKvxImportLookup
{
public:
    virtual ~IKvxImportLookup() = default;
    virtual bool HasOnClick() const = 0;
    virtual void CallOnClick() = 0;
    virtual bool HasLookupSource() const = 0;
    virtual qint64 OldCode() const = 0;
    virtual void SetKeyValue(qint64 value) = 0;
    // The lookup's own click, with its OnClick handler detached meanwhile (put back also when
    // the click raises).
    virtual void ClickWithoutHandler() = 0;
    virtual int ViewResult() const = 0;
};

namespace KvxDBEditFormHooks {

// Makes the macro player's step panel, owned by the form; nullptr while there is none.
inline std::function<TKvxTitleForm *(TKvxDBEditForm *form)> MakeAccelPanel;
// The form's lookup bound to its main data source and to the field (upper-cased name);
// nullptr when there is none.
inline std::function<std::unique_ptr<IKvxImportLookup>(TKvxDBEditForm *form,
                                                       const QString &fieldName)>
    FindImportLookup;

} // namespace KvxDBEditFormHooks
