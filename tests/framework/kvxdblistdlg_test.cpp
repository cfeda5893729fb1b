/*
 * Checks the data-bound list dialog over an in-memory table: executing it turns the records into
 * items that carry a 64-bit key and a display text, and returns the index of the chosen item. No
 * window waits for a user, because the fixture installs a scripted modal runner; a test must queue
 * its answer before it executes the dialog. The remaining tests cover an execution that fills
 * nothing, and how the dialog listens to its lookup source.
 */
#include "framework/grid/KvxDBListDlg.h"

#include "WideCodes.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Forms.h"

#include <gtest/gtest.h>

namespace {

class KvxDBListDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Table.FieldDefs().Add(QStringLiteral("COD"), ftLargeint);
        Table.FieldDefs().Add(QStringLiteral("DEN"), ftString, 30);
        Table.CreateDataSet();
        Table.AppendRecord({12, QStringLiteral("Doisprezece")});
        Table.AppendRecord({Code32, QStringLiteral("Peste 2^32")});
        Table.AppendRecord({3, QStringLiteral("Trei")});
        Source.SetDataSet(&Table);
        Dialog.SetLookupSource(&Source);
        Dialog.LookupField = QStringLiteral("COD");
        Dialog.LookupDisplay = QStringLiteral("DEN");
        auto runner = std::make_unique<TScriptedModalRunner>();
        // Ownership passes to SetModalRunner, so the raw pointer is kept first; it is good until
        // TearDown takes the runner away.
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    void TearDown() override { SetModalRunner(nullptr); }

    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < Dialog.Count(); ++i)
            items << QStringLiteral("%1=%2")
                         .arg(Dialog.DBItem(i)->Cod)
                         .arg(Dialog.DBItem(i)->Display);
        return items;
    }
    // The next window chooses the row of code.
    void Choose(qint64 code)
    {
        // The answer runs only when the window opens, after the items are filled, so the code is
        // searched among the current ones. Without a match the row stays where it is.
        Runner->Answer([this, code](TCustomForm &form) {
            auto &list = static_cast<TKvxListDialogFrm &>(form);
            for (int i = 0; i < Dialog.Count(); ++i)
                if (Dialog.DBItem(i)->Cod == code)
                    list.Grid->SetRow(i);
            list.ChooseCurrentRow();
        });
    }

    TMemTable Table{nullptr};
    TDataSource Source{nullptr};
    TKvxDBListDlg Dialog{nullptr};
    TScriptedModalRunner *Runner = nullptr;
};

} // namespace

TEST_F(KvxDBListDlgTest, ExecuteFillsOneSortedItemPerRecordWithItsWholeKey)
{
    Table.SetRecNo(2);
    Choose(Code32);
    const int chosen = Dialog.Execute(nullptr);
    // Alphabetical by text; by key, 3 would lead. 4294967303 is 2^32 + 7, so a cut key would read
    // 7.
    EXPECT_EQ(Items(), (QStringList{"12=Doisprezece", "4294967303=Peste 2^32", "3=Trei"}));
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(Dialog.DBItem(chosen)->Cod, Code32);
    EXPECT_EQ(Table.RecNo(), 2) << "the source's dataset stays where it stood";

    // Executed again, the items are those of the records now: none twice.
    Table.AppendRecord({5, QStringLiteral("Cinci")});
    Choose(5);
    EXPECT_EQ(Dialog.DBItem(Dialog.ExecutePoint(QPoint(0, 0)))->Cod, 5);
    // Three old records and one new: adding to the earlier items would give 3 + 4 = 7.
    EXPECT_EQ(Dialog.Count(), 4);
}

TEST_F(KvxDBListDlgTest, WithoutKeyFieldOrDatasetTheItemsStay)
{
    Dialog.Add(QStringLiteral("Manual"), nullptr);
    Dialog.LookupField.clear();
    Runner->AnswerWith(mrCancel);
    Dialog.Execute(nullptr);
    EXPECT_EQ(Dialog.Count(), 1);
    EXPECT_EQ(Dialog.DBItem(0), nullptr) << "not an item of the data-bound kind";
}

TEST_F(KvxDBListDlgTest, TheFirstRowIsSelectedWhenTheSourceOpens)
{
    Dialog.SetSelectedIndex(2);
    Table.Close();
    EXPECT_EQ(Dialog.SelectedIndex(), 2);
    Table.Open();
    EXPECT_EQ(Dialog.SelectedIndex(), 0);

    TDataSource other(nullptr);
    Dialog.SetLookupSource(&other);
    EXPECT_EQ(Dialog.LookupSource(), &other);
    Dialog.SetSelectedIndex(2);
    Table.Close();
    Table.Open();
    EXPECT_EQ(Dialog.SelectedIndex(), 2) << "the old source is no longer heard";
    // other is destroyed before the dialog, so the dialog must let go of it here.
    Dialog.SetLookupSource(nullptr);
}

TEST_F(KvxDBListDlgTest, TheDialogIsRegistered)
{
    RegisterKvxListDlgClasses();
    ASSERT_NE(GetClass(QStringLiteral("TKvxDBListDlg")), nullptr);
}
