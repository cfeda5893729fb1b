/*
 * Takes instance rows through a whole sweep and back. MakeSweepItems turns the table's rows and
 * the failure counts into items, RunSweep probes those, and WriteSweepResults puts what was found
 * into the rows, the counts and the log. The same counts go into each sweep, which is how failures
 * add up until an instance is killed and restarted. The table may change between making the items
 * and writing them back, so an item can find its row gone.
 */
#include "InstanceTableFixture.h"
#include "MonitorFixture.h"

#include "monitor/SvcCtrl.h"

#include <QFile>

using namespace MonitorThread;

using SweepThroughTable = MonitorFixture;

// Covers only the reading side: no service runs, the rows are made up, and each value of an item
// is traced to the field or count it came from.
TEST_F(SweepThroughTable, ItemsFromTheRows)
{
    TInstanceTable instances;
    TFailCounts counts;
    EXPECT_TRUE(MakeSweepItems(&instances.Table, counts).empty());
    // The suffix is padded with blanks on purpose; the item's service must still come out as
    // KXQService_7.
    instances.Add(QStringLiteral("/a"), QStringLiteral(" 7 "), QStringLiteral("parolă"), 81);
    instances.Table.Edit();
    instances.Table.FieldByName(QStringLiteral("AuthUser"))->SetAsString(QStringLiteral("ana"));
    instances.Table.FieldByName(QStringLiteral("HTTPS"))->SetAsInteger(1);
    // HTTPS of 1 reads as true but AUTH of 2 reads as false, so a nonzero value alone does not
    // switch authentication on.
    instances.Table.FieldByName(QStringLiteral("AUTH"))->SetAsInteger(2);
    instances.Table.Post();
    instances.Add(QStringLiteral("/b"), {});
    instances.Table.Edit();
    instances.Table.FieldByName(QStringLiteral("Service"))->SetAsString(QStringLiteral("Altul"));
    instances.Table.Post();
    counts.insert(QStringLiteral("/a"), 2);
    // Differs from the row's folder "/b" only in case, so the lookup misses it and FailIn stays 0
    // instead of 5.
    counts.insert(QStringLiteral("/B"), 5);

    const std::vector<TSweepItem> items = MakeSweepItems(&instances.Table, counts);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Svc, "KXQService_7");
    EXPECT_EQ(items[0].User, "ana");
    EXPECT_EQ(items[0].Pass, "parolă");
    EXPECT_EQ(items[0].Port, 81);
    EXPECT_TRUE(items[0].Https);
    EXPECT_FALSE(items[0].Auth);
    EXPECT_EQ(items[0].FailIn, 2);
    EXPECT_EQ(items[1].Svc, "Altul");
    EXPECT_EQ(items[1].FailIn, 0) << "counts are kept per folder exactly as written";
    // The walk does not move the grid's row.
    EXPECT_EQ(instances.Value("Folder"), "/b");
}

// One instance hangs, one answers and one loses its row, so a single run shows a failure growing
// to the restart beside a healthy neighbour.
TEST_F(SweepThroughTable, ThreeSweepsWithResultsWrittenBack)
{
    const int hungPort = FreePort();
    const QString hung = MakeInstance(QStringLiteral("hung"), hungPort, QStringLiteral("Hang=1"),
                                      QStringLiteral("Protocol=0\nAutentificare=N"));
    InstallAndStart(hung, QStringLiteral("h"));
    const int okPort = FreePort();
    const QString ok = MakeInstance(QStringLiteral("ok"), okPort);
    InstallAndStart(ok, QStringLiteral("ok"));
    QFile::remove(ok + QStringLiteral("/KXRuviDudadu.ini"));
    const QString vanishing = MakeInstance(QStringLiteral("vanishing"), FreePort());
    InstallAndStart(vanishing, QStringLiteral("v"));

    TInstanceTable instances;
    // Added without its port, unlike the next row: the hungPort found in this row later must have
    // been brought in by the sweep.
    instances.Add(hung, QStringLiteral("h"));
    instances.Add(ok, QStringLiteral("ok"), {}, okPort);
    instances.Add(vanishing, QStringLiteral("v"));
    instances.Table.First();
    TFailCounts counts;

    // Sweep 1; the third instance leaves the list while the sweep runs.
    std::vector<TSweepItem> items =
        RunSweep(MakeSweepItems(&instances.Table, counts), true, false, true, 400);
    // The items still number three while the table is down to two rows. Writing back must skip the
    // orphan without adding a row for it, hence the record count of 2 below.
    instances.Table.Last();
    instances.Table.Delete();
    instances.Table.First();
    QStringList log;
    EXPECT_TRUE(WriteSweepResults(&instances.Table, items, counts, log))
        << "the hung port was read";
    // The default of -1 tells a stored 0 from a missing entry: the vanished instance still has its
    // count written.
    EXPECT_EQ(counts.value(vanishing, -1), 0);
    EXPECT_EQ(counts.value(hung), 1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith("(esec 1/3)")) << qPrintable(log[0]);
    EXPECT_EQ(instances.Table.RecordCount(), 2);
    EXPECT_EQ(instances.Value("Stare"), "NERESPONSIV");
    EXPECT_EQ(instances.Table.FieldByName(QStringLiteral("Port"))->AsInteger(), hungPort);
    EXPECT_EQ(instances.Table.FieldByName(QStringLiteral("HTTPS"))->AsInteger(), 0);
    const TSweepItem *current = ItemOfCurrentRow(&instances.Table, items);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Folder, hung);
    instances.Table.Next();
    // Its settings file is gone: the row keeps its port, which the probe used.
    EXPECT_EQ(instances.Value("Stare"), "Pornit (OK)");
    EXPECT_EQ(instances.Table.FieldByName(QStringLiteral("Port"))->AsInteger(), okPort);

    QStringList allLines = log;
    // Each round takes the counts the last one left. Sweep 1 logged one line and sweep 2 adds one;
    // sweep 3 adds three, for the third failure, the kill and the restart, which makes five.
    for (int sweep = 2; sweep <= 3; ++sweep) {
        items = RunSweep(MakeSweepItems(&instances.Table, counts), true, false, true, 400);
        log.clear();
        // False even though Stare ends up different after the restart, so the result does not
        // stand for a change of state.
        EXPECT_FALSE(WriteSweepResults(&instances.Table, items, counts, log)) << "nothing changed";
        allLines += log;
    }
    ASSERT_EQ(allLines.size(), 5) << qPrintable(allLines.join('\n'));
    EXPECT_TRUE(allLines[1].endsWith("(esec 2/3)"));
    EXPECT_TRUE(allLines[2].endsWith("(esec 3/3)"));
    EXPECT_TRUE(allLines[3].startsWith("[KXQService_h] NERESPONSIV -> kill PID "));
    EXPECT_EQ(allLines[4], "[KXQService_h] restart dupa kill: OK");
    // The restart sets the count back, so the instance has three failures ahead of it again before
    // another kill.
    EXPECT_EQ(counts.value(hung), 0);
    instances.Table.First();
    EXPECT_EQ(instances.Value("Stare"), "Pornit (restartat)");
}
