#pragma once
// What the data-bound edit form reaches in parts built later: the macro player's step panel
// and the SQL tools' grid of a form action. Each entry answers neutrally until its part
// installs it: no panel, no grid.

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

namespace KvxDBEditFormHooks {

// Makes the macro player's step panel, owned by the form; nullptr while there is none.
inline std::function<TKvxTitleForm *(TKvxDBEditForm *form)> MakeAccelPanel;

} // namespace KvxDBEditFormHooks
