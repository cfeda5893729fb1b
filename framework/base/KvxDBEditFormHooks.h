#pragma once
// What the data-bound edit form reaches in parts built later: the SQL tools' grid of a form
// action, which answers neutrally (no grid) until its part installs it.

#include <QString>
#include <functional>

class TDataSet;

// Shows on a grid form, modally, the rows that form action actionId gives for the master
// table; nothing is shown without the SQL tools.
inline std::function<void(TDataSet *masterTable, int actionId)> ShowSQLOnGridHook;
inline void ShowSQLOnGrid(TDataSet *masterTable, int actionId)
{
    if (ShowSQLOnGridHook)
        ShowSQLOnGridHook(masterTable, actionId);
}
