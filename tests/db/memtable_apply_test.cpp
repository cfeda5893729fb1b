#include "tests/db/DbTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// A table whose writes go to a list: each applied row as "<kind> <Name>", refusing the names
// in Refuse. Deferred answers DeferApplied, as a dataset inside an open transaction does, and
// Level is that transaction's level.
class TWritingTable : public TMemTable
{
public:
    using TMemTable::TMemTable;
    QStringList Sent;
    QSet<QString> Refuse;
    bool Deferred = false;
    int Level = 1;

protected:
    void ApplyRow(TUpdateStatus status, const TRowValues &values,
                  const TRowValues *original) override
    {
        static const char *const kinds[] = {"unmodified", "modify", "insert", "delete"};
        QString line = QStringLiteral("%1 %2").arg(kinds[status], values[1].toString());
        if (original && (*original)[1] != values[1])
            line += QStringLiteral(" (was %1)").arg((*original)[1].toString());
        if (Refuse.contains(values[1].toString()))
            throw EDatabaseError(QStringLiteral("refused ") + values[1].toString());
        Sent << line;
    }
    bool DeferApplied() const override { return Deferred; }
    int DeferLevel() const override { return Level; }
};

class MemTableLogTest : public ::testing::Test
{
protected:
    // Rows A, B, C saved; then, with the log on: C edited, A deleted, D inserted, B edited,
    // C edited again (still one change, logged before the others).
    void SetUp() override
    {
        Table.FieldDefs().Add("Id", ftInteger);
        Table.FieldDefs().Add("Name", ftString, 20);
        Table.CreateDataSet();
        int id = 0;
        for (const char *name : {"A", "B", "C"})
            Table.AppendRecord({++id, name});
        Table.SetCachedUpdates(true);
        Rename("C", "C1");
        ASSERT_TRUE(Table.Locate("Name", "A"));
        Table.Delete();
        Table.AppendRecord({4, "D"});
        Rename("B", "B1");
        Rename("C1", "C2");
    }
    void Rename(const QString &from, const QString &to)
    {
        ASSERT_TRUE(Table.Locate("Name", from));
        Table.Edit();
        Table.FieldByName("Name")->SetAsString(to);
        Table.Post();
    }
    QStringList Names() { return Column(Table, "Name"); }
    // The outermost commit, then an apply outside any transaction, which sends the one change
    // the server never received.
    void CommitThenApplyTheRest(const QString &rest)
    {
        Table.CommitApplied();
        EXPECT_EQ(Table.AppliedCount(), 0);
        EXPECT_EQ(Table.ChangeCount(), 1);
        Table.Deferred = false;
        Table.Sent.clear();
        EXPECT_EQ(Table.ApplyUpdates(), 0);
        EXPECT_EQ(Table.Sent, QStringList({rest}));
    }
    TWritingTable Table{nullptr};
};

TEST_F(MemTableLogTest, ChangesGoOutInLoggedOrderAndOnlyFailedOnesStay)
{
    Table.Refuse = {"D"};
    EXPECT_EQ(Table.ApplyUpdates(), 1);
    EXPECT_EQ(Table.Sent, QStringList({"modify C2 (was C)", "delete A", "modify B1 (was B)"}));
    EXPECT_EQ(Table.ChangeCount(), 1);

    // The retry sends the one row that failed, and nothing twice.
    Table.Refuse.clear();
    Table.Sent.clear();
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_EQ(Table.Sent, QStringList({"insert D"}));
    EXPECT_EQ(Table.ChangeCount(), 0);
    EXPECT_EQ(Names(), QStringList({"B1", "C2", "D"}));

    // Once out of the log, a row is not sent again.
    Table.Sent.clear();
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_TRUE(Table.Sent.isEmpty());
}

TEST_F(MemTableLogTest, MaxErrorsStopsTheApplyAndKeepsTheRest)
{
    Table.Refuse = {"C2"};
    EXPECT_EQ(Table.ApplyUpdates(0), 1);
    EXPECT_TRUE(Table.Sent.isEmpty());
    EXPECT_EQ(Table.ChangeCount(), 4);
}

TEST_F(MemTableLogTest, DeferredRowsLeaveTheLogAtCommitAndComeBackAtRollback)
{
    Table.Deferred = true;
    Table.Refuse = {"B1"};
    EXPECT_EQ(Table.ApplyUpdates(), 1);
    EXPECT_EQ(Table.Sent, QStringList({"modify C2 (was C)", "delete A", "insert D"}));
    EXPECT_EQ(Table.AppliedCount(), 3);
    EXPECT_EQ(Table.ChangeCount(), 4);

    // A retry inside the same transaction sends only the row that failed.
    Table.Refuse.clear();
    Table.Sent.clear();
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_EQ(Table.Sent, QStringList({"modify B1 (was B)"}));
    Table.Sent.clear();
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_TRUE(Table.Sent.isEmpty());

    // The transaction is rolled back: every change is in play again, in its place.
    Table.RollbackApplied();
    EXPECT_EQ(Table.AppliedCount(), 0);
    EXPECT_EQ(Table.ChangeCount(), 4);
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_EQ(Table.Sent,
              QStringList({"modify C2 (was C)", "delete A", "insert D", "modify B1 (was B)"}));

    // This time it is committed.
    Table.CommitApplied();
    EXPECT_EQ(Table.AppliedCount(), 0);
    EXPECT_EQ(Table.ChangeCount(), 0);
    EXPECT_EQ(Names(), QStringList({"B1", "C2", "D"}));
}

// Rows changed again after a deferred apply go again, as changes from what was written: an
// inserted row as a change, never a second insert, a deleted one as a delete. A savepoint
// rolled back brings back what the level around it wrote, and the outer commit keeps in the
// log only the change the server never received.
TEST_F(MemTableLogTest, RowsChangedAfterADeferredApplyGoAgainAsChanges)
{
    Table.Deferred = true;
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    Rename("D", "D1");
    Rename("C2", "C3");
    ASSERT_TRUE(Table.Locate("Name", "B1"));
    Table.Delete();
    Table.Sent.clear();
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_EQ(Table.Sent, QStringList({"modify C3 (was C2)", "modify D1 (was D)", "delete B1"}));
    Table.Sent.clear();
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_TRUE(Table.Sent.isEmpty()) << "nothing changed since";

    // Level 2 writes C4 and is rolled back: the outer level's C3 is what the server holds.
    Table.Level = 2;
    Rename("C3", "C4");
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    Table.RollbackApplied(2);
    Table.Level = 1;
    Table.Sent.clear();
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_EQ(Table.Sent, QStringList({"modify C4 (was C3)"}));

    // Level 2 writes C5 and is released, then the whole transaction commits.
    Table.Level = 2;
    Rename("C4", "C5");
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    Table.CommitApplied(2);
    Rename("D1", "D2"); // after the last apply: stays in the log
    CommitThenApplyTheRest("modify D2 (was D1)");
    EXPECT_EQ(Names(), QStringList({"C5", "D2"}));
}

TEST_F(MemTableLogTest, DeferredRowsFollowTheLevelTheyWereAppliedAt)
{
    // C2 and A at the outer level, D in a savepoint, B1 in a savepoint inside it.
    Table.Deferred = true;
    Table.Refuse = {"D", "B1"};
    EXPECT_EQ(Table.ApplyUpdates(), 2);
    Table.Level = 2;
    Table.Refuse = {"B1"};
    EXPECT_EQ(Table.ApplyUpdates(), 1);
    Table.Level = 3;
    Table.Refuse.clear();
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_EQ(Table.AppliedCount(), 4);

    // Level 3 released: B1 now goes with level 2, which is rolled back; the outer rows stay.
    Table.CommitApplied(3);
    EXPECT_EQ(Table.AppliedCount(), 4);
    Table.RollbackApplied(2);
    EXPECT_EQ(Table.AppliedCount(), 2);

    // A new savepoint rolled back touches only its own row, not the outer ones.
    Table.Level = 2;
    Table.Sent.clear();
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_EQ(Table.Sent, QStringList({"insert D", "modify B1 (was B)"}));
    ASSERT_TRUE(Table.Locate("Name", "D"));
    Table.Delete(); // inserted and applied, then deleted: gone at the rollback
    Table.RollbackApplied(2);
    EXPECT_EQ(Table.AppliedCount(), 2);

    // The outer commit takes out only what the server kept.
    CommitThenApplyTheRest("modify B1 (was B)");
    EXPECT_EQ(Names(), QStringList({"B1", "C2"}));
}

TEST_F(MemTableLogTest, RowsChangedAfterADeferredApplyKeepTheirNewChange)
{
    Table.Deferred = true;
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    Rename("C2", "C3");
    ASSERT_TRUE(Table.Locate("Name", "D"));
    Table.Delete();

    // Committed: the server holds what was applied, so the new changes start from there.
    Table.CommitApplied();
    EXPECT_EQ(Table.ChangeCount(), 2);
    Table.Deferred = false;
    Table.Sent.clear();
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_EQ(Table.Sent, QStringList({"modify C3 (was C2)", "delete D"}));
}

TEST_F(MemTableLogTest, AnInsertedRowDeletedAfterADeferredApplyGoesAwayAtRollback)
{
    Table.Deferred = true;
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    ASSERT_TRUE(Table.Locate("Name", "D"));
    Table.Delete();
    Table.RollbackApplied();
    Table.Sent.clear();
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_EQ(Table.Sent, QStringList({"modify C2 (was C)", "delete A", "modify B1 (was B)"}));
}

TEST_F(MemTableLogTest, TheReconcileEventSeesTheFailingRowAndItsAnswerCounts)
{
    Table.Refuse = {"C2", "A", "D"};
    QStringList seen;
    Table.OnReconcileError = [&](TDataSet *dataSet, const Exception &error,
                                 TMemTable::TUpdateKind kind, TMemTable::TReconcileAction &action) {
        seen << QStringLiteral("%1 %2 %3")
                    .arg(kind)
                    .arg(dataSet->FieldByName("Name")->AsString(), error.Message());
        // C2 stays in the log; the deleted A and the inserted D are dropped.
        if (kind != TMemTable::ukModify)
            action = TMemTable::raCancel;
    };
    EXPECT_EQ(Table.ApplyUpdates(), 3);
    EXPECT_EQ(seen, QStringList({"0 C2 refused C2", "2 A refused A", "1 D refused D"}));
    EXPECT_EQ(Table.Sent, QStringList({"modify B1 (was B)"}));
    EXPECT_EQ(Table.ChangeCount(), 1);
    EXPECT_EQ(Names(), QStringList({"A", "B1", "C2"}));

    // Abort stops at the first failure.
    Table.Refuse = {"C2"};
    Table.Sent.clear();
    Table.AppendRecord({5, "E"});
    Table.OnReconcileError = [](TDataSet *, const Exception &, TMemTable::TUpdateKind,
                                TMemTable::TReconcileAction &action) {
        action = TMemTable::raAbort;
    };
    EXPECT_EQ(Table.ApplyUpdates(), 1);
    EXPECT_TRUE(Table.Sent.isEmpty());
    EXPECT_EQ(Table.ChangeCount(), 2);
}

} // namespace
