/*
 * Carries a menu tree's selection, panel width and open groups to and from an ini. Nodes are
 * identified by their text, so groups of equal text share one entry. Loading changes a tree that
 * is already filled and ignores entries that match no node.
 */
#include "framework/shell/KvxTreeHolderIni.h"
#include "platform/rtl/IniFiles.h"

namespace {

const QString kMenuTreeSection = QStringLiteral("MenuTree");
const QString kVisibleNodesSection = QStringLiteral("VisibleNodes");
const QString kSelected = QStringLiteral("Selected");
const QString kWidth = QStringLiteral("Width");

} // namespace

int LoadMenuTreeState(TCustomIniFile &ini, TCustomTreeView &tree)
{
    const QString selected = ini.ReadString(kMenuTreeSection, kSelected, QString());
    const int width = ini.ReadInteger(kMenuTreeSection, kWidth, kMenuTreeDefaultWidth);
    TTreeNodes &items = *tree.Items();
    for (int i = 0; i < items.Count(); ++i) {
        TTreeNode *node = items[i];
        // The ini is consulted only for groups not already open in view. MakeVisible opens the
        // ancestors as well, so a stored group shows even if its parent was closed.
        if (IsMenuGroup(node) && !(node->IsVisible() && node->Expanded()) &&
            ini.ReadString(kVisibleNodesSection, node->Text(), QStringLiteral("0")) ==
                QStringLiteral("1")) {
            node->MakeVisible();
            node->Expand(false);
        }
        // Every equal text is selected in turn, so the last one in tree order stays selected.
        if (!selected.isEmpty() && node->Text() == selected) {
            node->MakeVisible();
            tree.SetSelected(node);
        }
    }
    // A width that is no positive number is a damaged file's: the default serves instead.
    return width > 0 ? width : kMenuTreeDefaultWidth;
}

void SaveMenuTreeState(TMemIniFile &ini, TCustomTreeView &tree, int width)
{
    // Without this, groups closed since the last save would keep their "1" and open again.
    ini.Clear();
    if (TTreeNode *selected = tree.Selected())
        ini.WriteString(kMenuTreeSection, kSelected, selected->Text());
    ini.WriteInteger(kMenuTreeSection, kWidth, width);
    TTreeNodes &items = *tree.Items();
    for (int i = 0; i < items.Count(); ++i) {
        TTreeNode *node = items[i];
        // A group left open inside a closed parent is not stored.
        if (IsMenuGroup(node) && node->IsVisible() && node->Expanded())
            ini.WriteString(kVisibleNodesSection, node->Text(), QStringLiteral("1"));
    }
}
