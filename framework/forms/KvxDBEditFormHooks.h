#pragma once
// What the edit form asks of the grid folder above it by a single routine. Each hook answers
// neutrally until the grid's part installs it at start.

#include <QString>

#include <functional>

class TField;
class TKvxDBEditForm;

namespace KvxDBEditFormHooks {

// The line import writes a header field through the form's lookup bound to its main data source
// and to that field (fieldName upper-cased): the lookup's click handler runs first, then a lookup
// with a lookup source writes value's code through its own search. True when a lookup wrote the
// field; false (the import writes value itself) without such a lookup, and until the lookup
// picker installs it (KvxDBLookup::Initialize; its Finalize puts NoLookupImport back).
inline bool NoLookupImport(TKvxDBEditForm &, const QString &, TField &)
{
    return false;
}
inline std::function<bool(TKvxDBEditForm &form, const QString &fieldName, TField &value)>
    ImportThroughLookup = NoLookupImport;

} // namespace KvxDBEditFormHooks
