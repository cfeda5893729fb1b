#pragma once
// The menu tree's state in its ini file (docs/formats/menu-tree-ini.md), apart from the holder's
// form so that the fuzz target reads files through the same code.

#include "platform/toolkit/TreeView.h"

class TCustomIniFile;
class TMemIniFile;

// The panel width of a file without one (or with one that is no positive number).
constexpr int kMenuTreeDefaultWidth = 300;

// A group is a node with children; leaves carry the action (or the item) as Data.
inline bool IsMenuGroup(const TTreeNode *node)
{
    return node->HasChildren();
}

// Loading expands the groups stored as expanded, selects the stored node (the last one of
// equal text) and answers the panel width, 300 unless the file holds a positive number. Saving
// replaces the ini's whole contents.
int LoadMenuTreeState(TCustomIniFile &ini, TCustomTreeView &tree);
void SaveMenuTreeState(TMemIniFile &ini, TCustomTreeView &tree, int width);
