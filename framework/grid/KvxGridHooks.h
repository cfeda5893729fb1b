#pragma once
// The registry of the seams the grid folder declares (platform/rtl/Seams.h says the rule): what
// the grid's lower units (the columns, the list dialog, the data views) open in its higher ones
// without including them. Each answers neutrally until the start-up entry named for it installs
// it; its shut-down puts the neutral answer back.

#include "platform/rtl/Seams.h"

#include <QString>
#include <span>

class TComponent;
class TDataSet;
class TForm;
class TKvxListDialogFrm;

namespace KvxGridHooks {

// The pick-list's F4 (next false: the find dialog over its item texts) and F5 (the next match);
// nothing without the find dialog (FindText).
inline void NoFindInList(TKvxListDialogFrm &, bool) {}
inline THook<void(TKvxListDialogFrm &form, bool next)> FindInList{"KvxGridHooks::FindInList",
                                                                  NoFindInList};

// The two search forms of the framework made by kind: the plain search form and the extended
// browse form (KvxSearchFormExt), owned by owner; without them no form is made and a view shows
// no search.
enum class TSearchFormKind { Search, Browse };
inline TForm *NoSearchForm(TSearchFormKind, TComponent *)
{
    return nullptr;
}
inline THook<TForm *(TSearchFormKind kind, TComponent *owner)> CreateSearchForm{
    "KvxGridHooks::CreateSearchForm", NoSearchForm};

// The sort routines of the grid's datasets (KvxDBGridRoutines): (dataSet, fieldName, createIt,
// descending) true when the index exists or was made; (dataSet, fieldName, descending) switches
// the dataset to the field's index. Without them a sort finds no index and sorts nothing.
inline bool NoSortIndex(TDataSet *, const QString &, bool, bool)
{
    return false;
}
inline THook<bool(TDataSet *dataSet, const QString &fieldName, bool createIt, bool descending)>
    EnsureSortIndex{"KvxGridHooks::EnsureSortIndex", NoSortIndex};
inline void NoSortByField(TDataSet *, const QString &, bool) {}
inline THook<void(TDataSet *dataSet, const QString &fieldName, bool descending)> SortByField{
    "KvxGridHooks::SortByField", NoSortByField};

std::span<TSeam *const> Seams();

} // namespace KvxGridHooks
