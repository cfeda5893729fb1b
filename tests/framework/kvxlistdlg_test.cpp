// The pick-list dialog answered through the scripted modal runner.

#include "framework/grid/KvxListDlg.h"

#include <gtest/gtest.h>

namespace {

class KvxListDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    void TearDown() override { SetModalRunner(nullptr); }

    void Add(const char *display)
    {
        auto item = std::make_unique<TKvxListDlgItem>();
        item->Display = QLatin1String(display);
        Dialog.Add(std::move(item));
    }
    // The next window gets this key on the given row.
    void Press(WORD key, int row = 0)
    {
        Runner->Answer([key, row](TCustomForm &form) {
            auto &list = static_cast<TKvxListDialogFrm &>(form);
            if (list.Dlg->Count() > 0)
                list.Grid->SetRow(row);
            WORD pressed = key;
            list.KeyDown(pressed, {});
        });
    }

    TKvxListDlg Dialog{nullptr};
    TScriptedModalRunner *Runner = nullptr;
};

} // namespace

TEST_F(KvxListDlgTest, KeepsItemsSortedAndPicksTheCurrentRow)
{
    for (const char *display : {"b", "C", "a", "b"})
        Add(display);
    QStringList order;
    for (int i = 0; i < Dialog.Count(); ++i)
        order << Dialog.GetItem(i)->Display;
    EXPECT_EQ(order, QStringList({"C", "a", "b", "b"})) << "ordinal, letter case counts";
    EXPECT_EQ(Dialog.GetItem(4), nullptr);
    EXPECT_EQ(Dialog.GetItem(-1), nullptr);

    Press(VK_RETURN, 2);
    EXPECT_EQ(Dialog.Execute(nullptr), 2);
    EXPECT_EQ(Dialog.SelectedIndex, 2);
    EXPECT_EQ(Dialog.DlgForm(), nullptr) << "the window is gone";

    Press(VK_ESCAPE, 1);
    EXPECT_EQ(Dialog.Execute(nullptr), -1);
    EXPECT_EQ(Dialog.SelectedIndex, 2);
    EXPECT_TRUE(Runner->Unanswered().isEmpty());
}

TEST_F(KvxListDlgTest, UnsortedItemsAreAppended)
{
    Dialog.Sorted = false;
    auto item = std::make_unique<TKvxListDlgItem>();
    item->Display = QStringLiteral("z");
    EXPECT_EQ(Dialog.Add(std::move(item)), 0);
    item = std::make_unique<TKvxListDlgItem>();
    item->Display = QStringLiteral("a");
    EXPECT_EQ(Dialog.Add(std::move(item)), 1);
}

TEST_F(KvxListDlgTest, AnEmptyListPicksNothing)
{
    EXPECT_EQ(Dialog.Execute(nullptr), -1) << "closes by itself";
    EXPECT_EQ(Runner->Pending(), 0u);

    Dialog.AutoCloseIfEmpty = false;
    Press(VK_RETURN);
    EXPECT_EQ(Dialog.Execute(nullptr), -1) << "Enter on no row";
    EXPECT_TRUE(Runner->Unanswered().isEmpty());
}

TEST_F(KvxListDlgTest, BeforeShowSeesTheFilledWindow)
{
    Add("one");
    QString seen;
    Dialog.OnBeforeShowDlg = [&](QObject *sender) {
        auto *dialog = qobject_cast<TKvxListDlg *>(sender);
        seen =
            dialog->DlgForm()->Grid->Cells(1, 0) + QLatin1Char('|') + dialog->DlgForm()->Caption();
    };
    Press(VK_ESCAPE);
    Dialog.Execute(nullptr);
    EXPECT_EQ(seen, "one|Alege");
}
