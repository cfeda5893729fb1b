// Changes of a query written back as generated SQL on the real server.

#include "SqlTestSupport.h"

namespace {

// Edits, appends and deletes made on an open query collect in its change log, and ApplyUpdates
// turns them into SQL against the test database. The tests compare three views of each apply: its
// return value, which counts the rows that failed, the changes still in the log, and what the
// server holds when asked through a separate query. OnReconcileError sees each failing row and may
// decide its fate. Inside a transaction an applied change stays in the log until the outermost
// commit, so the order of apply, commit and rollback matters.
class ApplyTest : public PgTest
{
protected:
    QString Customers()
    {
        // A null operand makes the whole || result null, and string_agg skips nulls, so without
        // coalesce a customer with no city would vanish from the text instead of showing as
        // "20:Nou:-".
        return Scalar(QStringLiteral(
                          "SELECT string_agg(id || ':' || name || ':' || coalesce(city, '-'), ' ' "
                          "ORDER BY id) FROM customers"))
            .toString();
    }
};

} // namespace

TEST_F(ApplyTest, RowsAreFoundByKeyFieldsOrByThePrimaryKey)
{
    // Both passes share one database, so each must start with row 3 present and row 20 absent.
    for (const bool keyFields : {true, false}) {
        SCOPED_TRACE(keyFields ? "key fields" : "primary key");
        // Removes the row 20 that the first pass inserted; otherwise the second insert would break
        // the key.
        Connection->ExecDirect(QStringLiteral("DELETE FROM customers WHERE id >= 20"));
        auto query = NewQuery(QStringLiteral("SELECT id, name, city FROM customers ORDER BY id"));
        if (keyFields)
            query->UpdateOptions().KeyFields = QStringLiteral("id");
        query->Open();
        query->Locate(QStringLiteral("id"), 2);
        query->Edit();
        // The city differs per pass because row 2 keeps "Arad" from the first one; writing the
        // same value again would not prove that the second update arrived.
        query->FieldByName("city")->SetAsString(keyFields ? "Arad" : "Brasov");
        query->Post();
        query->Append();
        query->FieldByName("id")->SetAsInteger(20);
        query->FieldByName("name")->SetAsString("Nou");
        query->Post();
        query->Locate(QStringLiteral("id"), 3);
        query->Delete();
        EXPECT_EQ(query->ApplyUpdates(), 0);
        EXPECT_EQ(query->ChangeCount(), 0);
        EXPECT_EQ(
            Customers(),
            QStringLiteral("1:Alfa:Iasi 2:Beta:%1 20:Nou:-").arg(keyFields ? "Arad" : "Brasov"));
        // Puts back the row just deleted, so that the next pass can locate id 3 again.
        Connection->ExecDirect(
            QStringLiteral("INSERT INTO customers VALUES (3, 'Gama', NULL, NULL)"));
    }
}

TEST_F(ApplyTest, WithoutKeyEveryOriginalValueFindsTheRowNullsToo)
{
    // The first two rows agree in a and b and differ in c alone, where one is null. Since "c =
    // NULL" is never true in SQL, the generated condition has to test nulls in another way to hit
    // exactly one row.
    Connection->ExecDirect(QStringLiteral("INSERT INTO loose_rows VALUES (1, 'same', NULL), (1, "
                                          "'same', '2024-01-02'), (2, NULL, NULL)"));
    auto query =
        NewQuery(QStringLiteral("SELECT a, b, c FROM loose_rows ORDER BY a, c NULLS FIRST"));
    query->Open();
    query->Edit(); // (1, 'same', NULL): the other row differs only in c
    query->FieldByName("b")->SetAsString("changed");
    query->Post();
    query->Last(); // (2, NULL, NULL)
    query->Delete();
    EXPECT_EQ(query->ApplyUpdates(), 0);
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT string_agg(a || ':' || coalesce(b, '-') || ':' || "
                         "coalesce(c::text, '-'), ' ' ORDER BY a, c NULLS FIRST) FROM loose_rows"))
                  .toString(),
              QStringLiteral("1:changed:- 1:same:2024-01-02"));

    // A row changed on the server meanwhile is not found: the apply reports it, nothing is lost.
    query->First();
    // After the first apply the row's original value of b is "changed", so that is what the next
    // update searches for.
    query->Edit();
    query->FieldByName("b")->SetAsString("again");
    query->Post();
    // Has to run between the fetch and the apply: the query still holds "changed" while the server
    // now has "other", so no row matches.
    Connection->ExecDirect(QStringLiteral("UPDATE loose_rows SET b = 'other' WHERE b = 'changed'"));
    // Starts at a code the test does not expect, so a handler that is never called fails the check
    // below.
    TSQLErrorCode code = TSQLErrorCode::NoDriver;
    // The action is left untouched, which keeps the failed change in the log; the count of 1 below
    // relies on it.
    query->OnReconcileError = [&](TDataSet *, const Exception &error, TMemTable::TUpdateKind,
                                  TMemTable::TReconcileAction &) {
        if (const auto *layer = dynamic_cast<const ESQLError *>(&error))
            code = layer->Code();
    };
    EXPECT_EQ(query->ApplyUpdates(), 1);
    EXPECT_EQ(code, TSQLErrorCode::RowNotFound);
    EXPECT_EQ(query->ChangeCount(), 1);
}

TEST_F(ApplyTest, InternalCalculatedFieldsNeverReachTheServer)
{
    auto query = NewQuery(QStringLiteral("SELECT id, name FROM customers ORDER BY id"));
    TStringField mark(nullptr);
    mark.SetFieldName("mark"); // no such column: any SQL naming it would fail
    mark.SetSize(10);
    mark.SetFieldKind(fkInternalCalc);
    // The fields are built by hand and attached before Open, so the query uses these objects and
    // the test can set values through them directly.
    mark.SetDataSet(query.get());
    TIntegerField id(nullptr);
    id.SetFieldName("id");
    id.SetDataSet(query.get());
    TStringField name(nullptr);
    name.SetFieldName("name");
    name.SetSize(60);
    name.SetDataSet(query.get());
    query->Open();
    query->Edit();
    mark.SetAsString("seen");
    name.SetAsString("Alfa2");
    query->Post();
    query->Append();
    id.SetAsInteger(30);
    name.SetAsString("Delta");
    mark.SetAsString("new");
    query->Post();
    EXPECT_EQ(query->ApplyUpdates(), 0);
    EXPECT_EQ(
        Scalar(QStringLiteral(
                   "SELECT string_agg(name, ',' ORDER BY id) FROM customers WHERE id IN (1, 30)"))
            .toString(),
        QStringLiteral("Alfa2,Delta"));
    // The value set on the first row outlives the apply although it was never sent: it lives in
    // the query's own row.
    query->First();
    EXPECT_EQ(mark.AsString(), QStringLiteral("seen"));
}

TEST_F(ApplyTest, ARetryAfterAPartialFailureSendsNothingTwiceAndCancelDropsAChange)
{
    auto query = NewQuery(QStringLiteral("SELECT id, name FROM customers ORDER BY id"));
    query->Open();
    // Row 61 fails between two good rows, so the apply must carry on past an error to reach 62.
    for (const auto &[id, name] : {std::pair{60, "Sase"}, {61, "Sase"}, {62, "Sapte"}}) {
        query->Append();
        query->FieldByName("id")->SetAsInteger(id);
        query->FieldByName("name")->SetAsString(name); // the second "Sase": unique violation
        query->Post();
    }
    QStringList failures;
    query->OnReconcileError = [&](TDataSet *dataSet, const Exception &error,
                                  TMemTable::TUpdateKind kind, TMemTable::TReconcileAction &) {
        EXPECT_EQ(kind, TMemTable::ukInsert);
        EXPECT_EQ(dataSet->FieldByName("id")->AsInteger(), 61);
        // The message also carries detail lines after the first line feed; the first line is
        // enough here.
        failures << error.Message().section(u'\n', 0, 0);
    };
    EXPECT_EQ(query->ApplyUpdates(), 1);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith("ERROR:  duplicate key")) << failures[0].toStdString();
    EXPECT_EQ(query->ChangeCount(), 1);

    // The retry sends only the failed row: the applied ones would be duplicates now.
    query->Locate("id", 61);
    // The insert of row 61 is still pending, so this edit must go out as part of that insert: the
    // server has no row 61 that an UPDATE could find.
    query->Edit();
    query->FieldByName("name")->SetAsString("Opt");
    query->Post();
    EXPECT_EQ(query->ApplyUpdates(), 0);
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT string_agg(name, ',' ORDER BY id) FROM customers WHERE id >= 60"))
                  .toString(),
              QStringLiteral("Sase,Opt,Sapte"));

    // "Cancel" drops the failing row's change.
    query->Append();
    query->FieldByName("id")->SetAsInteger(63);
    query->FieldByName("name")->SetAsString("Sase");
    query->Post();
    // Replaces the earlier handler, whose checks accept row 61 alone.
    query->OnReconcileError = [](TDataSet *, const Exception &, TMemTable::TUpdateKind,
                                 TMemTable::TReconcileAction &action) {
        action = TMemTable::raCancel;
    };
    // A cancelled row still counts as failed in the result, though its change leaves the log and
    // the appended row leaves the query.
    EXPECT_EQ(query->ApplyUpdates(), 1);
    EXPECT_EQ(query->ChangeCount(), 0);
    EXPECT_FALSE(query->Locate("id", 63));
}

TEST_F(ApplyTest, InATransactionRowsLeaveTheLogAtCommitAndStayAtRollback)
{
    auto query = NewQuery(QStringLiteral("SELECT id, name, city FROM customers ORDER BY id"));
    query->Open();
    query->Edit();
    query->FieldByName("city")->SetAsString("Sibiu");
    query->Post();
    query->Append();
    query->FieldByName("id")->SetAsInteger(70);
    query->FieldByName("name")->SetAsString("Zece");
    query->Post();

    Connection->StartTransaction();
    EXPECT_EQ(query->ApplyUpdates(), 0);
    EXPECT_EQ(query->ChangeCount(), 2); // until the commit
    Connection->Rollback();
    // The rollback undid both rows on the server, so both changes must be pending again, or they
    // would be lost.
    EXPECT_EQ(query->ChangeCount(), 2);
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT count(*) FROM customers WHERE id = 70 OR city = 'Sibiu'"))
            .toInt(),
        0);

    // A failing row in the transaction: the others still apply, and only they leave at commit.
    query->Append();
    // Three changes are now pending: the city of row 1 and the inserts of 70 and 71. Row 71
    // clashes with the name that 70 brings in the same apply.
    query->FieldByName("id")->SetAsInteger(71);
    query->FieldByName("name")->SetAsString("Zece"); // duplicate
    query->Post();
    Connection->StartTransaction();
    Connection->StartTransaction(); // the apply inside a savepoint that is released
    // PostgreSQL refuses further commands in a transaction after an error until something is
    // rolled back, so the failed insert must be undone on its own for the other two rows to
    // survive both commits.
    EXPECT_EQ(query->ApplyUpdates(), 1);
    Connection->Commit();
    Connection->Commit();
    EXPECT_EQ(query->ChangeCount(), 1);
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT count(*) FROM customers WHERE id = 70 OR city = 'Sibiu'"))
            .toInt(),
        2);

    // Work undone by a savepoint's rollback is sent again.
    query->Locate("id", 71);
    query->Edit();
    query->FieldByName("name")->SetAsString("Unic");
    query->Post();
    Connection->StartTransaction();
    Connection->StartTransaction();
    EXPECT_EQ(query->ApplyUpdates(), 0);
    // Undoes the insert of 71 while the outer transaction goes on; the commit that follows has
    // nothing of this row to keep, so it must not clear the change.
    Connection->Rollback();
    Connection->Commit();
    EXPECT_EQ(query->ChangeCount(), 1);
    // With no transaction open, an applied change leaves the log at once.
    EXPECT_EQ(query->ApplyUpdates(), 0);
    EXPECT_EQ(query->ChangeCount(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT name FROM customers WHERE id = 71")).toString(),
              QStringLiteral("Unic"));
}

TEST_F(ApplyTest, ASavepointUndoesOnlyTheRowsAppliedInsideIt)
{
    auto query = NewQuery(QStringLiteral("SELECT id, name FROM customers ORDER BY id"));
    query->Open();
    const auto append = [&](int id, const char *name) {
        query->Append();
        query->FieldByName("id")->SetAsInteger(id);
        query->FieldByName("name")->SetAsString(name);
        query->Post();
    };
    const auto rename = [&](int id, const char *name) {
        // A failed ASSERT leaves just this lambda, not the test, so the later checks still run.
        ASSERT_TRUE(query->Locate("id", id));
        query->Edit();
        query->FieldByName("name")->SetAsString(name);
        query->Post();
    };
    const auto server = [&] {
        return Scalar(QStringLiteral(
                          "SELECT string_agg(id || ':' || name, ' ' ORDER BY id) FROM customers "
                          "WHERE id >= 80"))
            .toString();
    };

    // A in the transaction, B in a savepoint that is rolled back: B stays in the log past the
    // outer commit, and the next apply sends it alone (A again would be a duplicate key).
    append(80, "Opt");
    Connection->StartTransaction();
    EXPECT_EQ(query->ApplyUpdates(), 0);
    append(81, "Noua");
    Connection->StartTransaction();
    // Row 80 is still in the log but marked as applied, so this sends 81 alone; sending 80 again
    // would fail on its key.
    EXPECT_EQ(query->ApplyUpdates(), 0);
    Connection->Rollback();
    // AppliedCount covers changes sent in the open transaction and not yet committed: 80 remains,
    // 81 went back to pending.
    EXPECT_EQ(query->AppliedCount(), 1);
    Connection->Commit();
    EXPECT_EQ(query->ChangeCount(), 1);
    EXPECT_EQ(server(), QStringLiteral("80:Opt"));
    EXPECT_EQ(query->ApplyUpdates(), 0);
    EXPECT_EQ(query->ChangeCount(), 0);
    EXPECT_EQ(server(), QStringLiteral("80:Opt 81:Noua"));

    // A released savepoint's rows belong to the outer level: a later savepoint's rollback
    // leaves them applied, the outer rollback puts them back in play.
    rename(80, "Zece");
    Connection->StartTransaction();
    Connection->StartTransaction();
    EXPECT_EQ(query->ApplyUpdates(), 0);
    Connection->Commit();
    rename(81, "Unsprezece");
    // This savepoint opens at the same depth as the one just released. Rolling it back must undo
    // 81 and not 80, so depth at the time of the apply is not enough to tell whose rows they are.
    Connection->StartTransaction();
    EXPECT_EQ(query->ApplyUpdates(), 0);
    Connection->Rollback();
    EXPECT_EQ(query->AppliedCount(), 1);
    // Both renames are still in the log: 80 as applied but uncommitted, 81 as pending.
    EXPECT_EQ(query->ChangeCount(), 2);
    Connection->Rollback();
    EXPECT_EQ(query->AppliedCount(), 0);
    EXPECT_EQ(query->ChangeCount(), 2);
    EXPECT_EQ(server(), QStringLiteral("80:Opt 81:Noua"));
    // Outside a transaction again, both renames are sent afresh and leave the log.
    EXPECT_EQ(query->ApplyUpdates(), 0);
    EXPECT_EQ(query->ChangeCount(), 0);
    EXPECT_EQ(server(), QStringLiteral("80:Zece 81:Unsprezece"));
}
