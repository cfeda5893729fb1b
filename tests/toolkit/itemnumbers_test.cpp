#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/StdLists.h"
#include "platform/toolkit/TreeView.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The lines with their numbers, as "text=number".
QStringList Numbered(const TStrings *strings)
{
    QStringList lines;
    for (int i = 0; i < strings->Count(); ++i)
        lines << QStringLiteral("%1=%2").arg(strings->Strings(i)).arg(strings->Numbers(i));
    return lines;
}

} // namespace

TEST(ItemNumbers, TravelWithTheirItemsInControlLists)
{
    const qint64 big = qint64(1) << 40;
    TComboBox combo(nullptr);
    combo.Items()->AddNumber(QStringLiteral("beta"), 2);
    combo.Items()->AddNumber(QStringLiteral("alpha"), big);
    combo.Items()->AddNumber(QStringLiteral("gamma"), -3);
    combo.Items()->Exchange(0, 2);
    combo.Items()->Move(0, 1);
    EXPECT_EQ(Numbered(combo.Items()), (QStringList{"alpha=1099511627776", "gamma=-3", "beta=2"}));
    combo.SetSorted(true);
    EXPECT_EQ(Numbered(combo.Items()), (QStringList{"alpha=1099511627776", "beta=2", "gamma=-3"}));
    combo.Items()->AddNumber(QStringLiteral("delta"), 4);
    EXPECT_EQ(combo.Items()->Numbers(combo.Items()->IndexOf(QStringLiteral("delta"))), 4);

    TListBox list(nullptr);
    list.SetItems(combo.Items());
    EXPECT_EQ(Numbered(list.Items()), Numbered(combo.Items()));

    TRadioGroup group(nullptr);
    group.Items()->AddStrings(list.Items());
    group.Items()->Move(3, 0);
    EXPECT_EQ(Numbered(group.Items()),
              (QStringList{"gamma=-3", "alpha=1099511627776", "beta=2", "delta=4"}));

    TComboBox copy(nullptr);
    copy.Items()->Assign(group.Items());
    EXPECT_EQ(Numbered(copy.Items()), Numbered(group.Items()));
}

TEST(ItemNumbers, TreeNodesKeepANumberBesideTheirData)
{
    TTreeView tree(nullptr);
    TTreeNode *root = tree.Items()->Add(nullptr, QStringLiteral("root"));
    TTreeNode *child = tree.Items()->AddChild(root, QStringLiteral("child"));
    QObject data;
    child->SetData(&data);
    child->SetNumber(qint64(7) << 33);
    root->SetNumber(-1);
    tree.Items()->AddChild(root, QStringLiteral("sibling"))->SetNumber(5);
    root->Item(1)->Delete();
    EXPECT_EQ(root->Item(0)->Number(), qint64(7) << 33);
    EXPECT_EQ(root->Item(0)->Data(), &data);
    EXPECT_EQ(root->Number(), -1);
    EXPECT_EQ(tree.Items()->Add(nullptr, QStringLiteral("new"))->Number(), 0);
}
