/*
 * Tests a work-table dataset in three ways: the text functions that build names and SQL, the calls
 * sent to a scripted fake driver, and the rows that end up in a PostgreSQL session. The usual
 * database path is to seed a document or queue answers, open the table, edit through its fields,
 * apply the cached changes, then compare the client's change count with what the server holds.
 * Fake answers must be queued before the call that consumes them, and the recorded calls are
 * cleared just before the step under test so that only its traffic is compared. The dialect
 * switches are globals, so a fake test that needs another dialect sets it before opening.
 */
#include "KvxDBTableFixture.h"

#include "framework/grid/KvxDBDataViewInfo.h"

using KvxDBTables::FastApplySQL;

namespace {

// Names are upper-cased because PostgreSQL folds unquoted identifiers to lower case while the
// expectations are in upper case. They come in field order, so comparing the list also checks the
// order of the columns.
QStringList FieldNames(TDataSet &table)
{
    QStringList names;
    for (int i = 0; i < table.FieldCount(); ++i)
        names << table.Fields()[i]->FieldName().toUpper();
    return names;
}

} // namespace

// --- Names and statements -----------------------------------------------------------------------

TEST(KvxDBTableTexts, NumeTablaIsTheNameAfterSchemaAndTmp)
{
    // The prefix is matched without regard to case and the result is upper-cased:
    // "firma1.tmp_fact" loses "firma1." and "tmp_" and gives "FACT". A name without the prefix
    // gives an empty string, with or without a schema.
    const std::pair<const char *, const char *> cases[] = {
        {"TMP_FACT", "FACT"},
        {"firma1.tmp_fact", "FACT"},
        {"ARTICOLE", ""},
        {"FIRMA1.ARTICOLE", ""},
    };
    for (const auto &[tableName, expected] : cases) {
        TTestDocTable table;
        table.SetTableName(tableName);
        EXPECT_EQ(table.NumeTabla(), QString::fromLatin1(expected)) << tableName;
    }
}

TEST(KvxDBTableTexts, BatchedApplyStatementsPerKindDialectAndForm)
{
    struct Case
    {
        TMemTable::TUpdateKind Kind;
        bool PostgreSQL;
        // Changes the text for Oracle alone; the two PostgreSQL inserts below differ in this flag
        // and expect the same statement.
        bool Autonomous;
        QString Expected;
    };
    const QString declare = QStringLiteral("DECLARE PRAGMA AUTONOMOUS_TRANSACTION;\rBEGIN\r  ");
    // The texts are compared character by character, including the carriage returns and the
    // doubled spaces, so a change of layout in the builder fails here even when the SQL means the
    // same.
    const Case cases[] = {
        {TMemTable::ukInsert, true, false, "INSERT INTO TMP_L VALUES (:P0,:P1,:P2)"},
        {TMemTable::ukInsert, true, true, "INSERT INTO TMP_L VALUES (:P0,:P1,:P2)"},
        {TMemTable::ukInsert, false, false, "INSERT INTO S.TMP_L VALUES (:P0,:P1,:P2)"},
        {TMemTable::ukInsert, false, true,
         declare + "INSERT INTO S.TMP_L VALUES (:P0,:P1,:P2); \r  COMMIT;\rEND; "},
        {TMemTable::ukModify, true, false, "UPDATE TMP_L SET K=:P0,A=:P1,B=:P2\rWHERE \rK=:P3"},
        {TMemTable::ukModify, false, false,
         "UPDATE S.TMP_L SET   (  K,A,B) = (SELECT :P0,:P1,:P2 FROM DUAL)\rWHERE \rK=:P3"},
        {TMemTable::ukModify, false, true,
         declare +
             "UPDATE S.TMP_L SET   (  K,A,B) = (SELECT :P0,:P1,:P2 FROM DUAL)\r  WHERE \rK=:P3; "
             "\r COMMIT;\rEND; "},
        {TMemTable::ukDelete, true, false, "DELETE FROM TMP_L WHERE K = :P0"},
        {TMemTable::ukDelete, false, false, "DELETE FROM S.TMP_L WHERE K = :P0"},
        {TMemTable::ukDelete, false, true,
         declare + "DELETE FROM S.TMP_L WHERE K = :P0;\r  COMMIT;\rEND; "},
    };
    // The first field is the key. An update sets all three columns from :P0 to :P2, the key
    // included, so the key's old value needs a further parameter, :P3, in the WHERE. A delete
    // sends no new values and its key is :P0.
    const QStringList fields = {"K", "A", "B"};
    for (const Case &c : cases) {
        // Built anew for each case because the call may write to it; a shared variable would carry
        // the schema added by an Oracle update into the next statement.
        QString name = QStringLiteral("TMP_L");
        EXPECT_EQ(FastApplySQL(c.Kind, c.PostgreSQL, c.Autonomous, "S", name, fields), c.Expected)
            << int(c.Kind) << c.PostgreSQL << c.Autonomous;
        // Only Oracle's UPDATE keeps the schema on the name for the batches after it.
        EXPECT_EQ(name, c.Kind == TMemTable::ukModify && !c.PostgreSQL ? "S.TMP_L" : "TMP_L");
    }
    // Checked columns: their values as read follow the key's parameter, NULL matching NULL.
    const QStringList checked = {"A", "B"};
    // Numbering goes on from the key: the update uses :P3 for the key and :P4, :P5 for A and B,
    // the delete :P0 and then :P1, :P2. A plain "=" would not do, since comparing NULL with NULL
    // is not true in SQL and an unchanged row holding a NULL would not be found; Oracle's DECODE
    // treats two NULLs as equal.
    const std::tuple<TMemTable::TUpdateKind, bool, QString> checkedCases[] = {
        {TMemTable::ukModify, true,
         "UPDATE TMP_L SET K=:P0,A=:P1,B=:P2\rWHERE \rK=:P3 AND A IS NOT DISTINCT FROM :P4 AND B "
         "IS NOT DISTINCT FROM :P5"},
        {TMemTable::ukDelete, true,
         "DELETE FROM TMP_L WHERE K = :P0 AND A IS NOT DISTINCT FROM :P1 AND B IS NOT DISTINCT "
         "FROM :P2"},
        {TMemTable::ukDelete, false,
         "DELETE FROM S.TMP_L WHERE K = :P0 AND DECODE(A, :P1, 1, 0) = 1 AND DECODE(B, :P2, 1, "
         "0) = 1"},
    };
    for (const auto &[kind, postgreSQL, expected] : checkedCases) {
        QString name = QStringLiteral("TMP_L");
        EXPECT_EQ(FastApplySQL(kind, postgreSQL, false, "S", name, fields, checked), expected);
    }
}

// --- Opening ------------------------------------------------------------------------------------

TEST_F(KvxDBTableFakeTest, OracleOpenQualifiesTheWorkTableAndCloseTakesTheSchemaOff)
{
    Table = std::make_unique<TTestDocTable>();
    Table->SetConnection(Connection.get());
    Table->SetTableName(QStringLiteral("TMP_FACT"));
    Table->SetPackageName(QStringLiteral("PKG_FACT"));
    Table->Code = 12;
    // Both answers are queued before Open because that one call reads the rows twice.
    AnswerLines({{1, 12, 1}}); // the open
    AnswerLines({{1, 12, 1}}); // the read after the record's GOTO
    TNetEventLog events(*Table);
    Table->Open();

    EXPECT_EQ(Table->SQL()->Text().trimmed(), QStringLiteral("SELECT * FROM FIRMA1.TMP_FACT"));
    EXPECT_EQ(Table->TableName(), QStringLiteral("FIRMA1.TMP_FACT"));
    EXPECT_EQ(Table->UpdateOptions().UpdateTableName, QStringLiteral("FIRMA1.TMP_FACT"));
    EXPECT_EQ(Table->NumeTabla(), QStringLiteral("FACT"));
    // The post procedure belongs to the table's package, while the clear procedure sits directly
    // in the schema, so its name has no package part.
    EXPECT_EQ(Table->GetStoredProcName(tspPOST), QStringLiteral("FIRMA1.PKG_FACT.SP_POSTRECORDS"));
    EXPECT_EQ(Table->GetStoredProcName(tspCLEAR), QStringLiteral("FIRMA1.SP_CLEARTABLE"));
    EXPECT_EQ(Table->NetState(), dsNetBrowse);
    EXPECT_EQ(events.Refreshes, 1) << "the record is read through the server";
    EXPECT_EQ(Table->BeforeOpens, 1);
    // One Open counts a single BeforeOpen but two AfterOpens, so work attached to the latter has
    // to bear running twice.
    EXPECT_EQ(Table->AfterOpens, 2);
    EXPECT_FALSE(Table->ControlsDisabled());
    // Oracle starts no transaction of its own for the clear and the read.
    EXPECT_TRUE(
        Calls({TFakeSqlCall::Begin, TFakeSqlCall::Savepoint, TFakeSqlCall::Commit}).isEmpty());

    // Closing puts the bare name back, so the next open starts again from the name that was set
    // and not from one that already has a schema.
    Table->Close();
    EXPECT_EQ(Table->TableName(), QStringLiteral("TMP_FACT"));
    EXPECT_EQ(Table->NetState(), dsNetInactive);
    EXPECT_EQ(events.States, QStringList({"dsNetBrowse", "dsNetInactive"}));
}

TEST_F(KvxDBTablePgTest, OpenReadsTheRecordIntoTheWorkTable)
{
    // The two documents have different numbers of lines, so a table that read the wrong record
    // would show it in its row count.
    AddDocument(41, QStringLiteral("F41"), 2);
    AddDocument(42, QStringLiteral("F42"), 1);
    TTestDocTable *const head = DocTable(QStringLiteral("TMP_FACT"), 42);
    TTestDocTable *const lines = DocTable(QStringLiteral("TMP_FACTLIN"), 41);
    head->Open();
    lines->Open();

    EXPECT_EQ(head->SQL()->Text().trimmed(), QStringLiteral("SELECT * FROM TMP_FACT"));
    // PostgreSQL has no packages, so the package name is joined to the procedure name with an
    // underscore where Oracle has a dot.
    EXPECT_EQ(head->GetStoredProcName(tspGOTO), QStringLiteral("FIRMA1.PKG_FACT_SP_GOTORECORD"));
    ASSERT_EQ(head->RecordCount(), 1);
    EXPECT_EQ(head->FieldByName("NRDOC")->AsString(), QStringLiteral("F42"));
    // The lines' table read the other document: each open runs the GOTO of its own record.
    EXPECT_EQ(lines->RecordCount(), 2);
    EXPECT_EQ(lines->FieldByName("CODFACT")->AsLargeInt(), 41);
    EXPECT_EQ(head->NetState(), dsNetBrowse);

    // The record code takes effect at the next open: the same table moves to another document by
    // closing, changing Code and opening again.
    head->Close();
    head->Code = 41;
    head->Open();
    EXPECT_EQ(head->FieldByName("NRDOC")->AsString(), QStringLiteral("F41"));
}

TEST_F(KvxDBTablePgTest, BadOpensRaiseAndLeaveTheTableClosed)
{
    TTestDocTable unconnected;
    unconnected.SetTableName(QStringLiteral("TMP_FACT"));
    try {
        unconnected.Open();
        ADD_FAILURE() << "opened without a connection";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("DBConnection not initialized!"));
    }

    // The two failures differ in their cause: here the work table is a good one and the package is
    // not, further down it is the table name that is bad. After both the table must be inactive
    // with its controls enabled, or bound controls would stay frozen.
    TTestDocTable *const noPackage = DocTable(QStringLiteral("TMP_FACT"), 1);
    noPackage->SetPackageName(QStringLiteral("PKG_NONE"));
    EXPECT_THROW(noPackage->Open(), EDatabaseError);
    EXPECT_FALSE(noPackage->Active());
    EXPECT_EQ(noPackage->NetState(), dsNetInactive);
    EXPECT_FALSE(noPackage->ControlsDisabled());

    TTestDocTable *const noTable = DocTable(QStringLiteral("TMP_NONE"), 1);
    EXPECT_THROW(noTable->Open(), EDatabaseError);
    EXPECT_FALSE(noTable->Active());
    EXPECT_FALSE(noTable->ControlsDisabled()) << "a failed open gives the controls back";
    EXPECT_EQ(noTable->TableName(), QStringLiteral("TMP_NONE"));

    // The session is still usable for a good table afterwards.
    AddDocument(3, QStringLiteral("F3"));
    TTestDocTable *const good = DocTable(QStringLiteral("TMP_FACT"), 3);
    // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so
    // this open would fail as well if one of the failed opens had left such a transaction behind.
    good->Open();
    EXPECT_EQ(good->FieldByName("NRDOC")->AsString(), QStringLiteral("F3"));
}

TEST_F(KvxDBTablePgTest, AddedFieldsAreTheClientsAndAnEmptyListAddsNone)
{
    AddDocument(5, QStringLiteral("F5"), 2);
    TTestDocTable *const plain = DocTable(QStringLiteral("TMP_FACTLIN"), 5);
    // A handler that adds nothing must leave the table as if there were no handler: the six server
    // columns, all of kind fkData.
    plain->OnAddFields = [](TFieldDefList &) {};
    plain->Open();
    EXPECT_EQ(FieldNames(*plain),
              QStringList({"CODFACTLIN", "CODFACT", "NRCRT", "CODARTICOL", "CANTITATE", "PRET"}));
    for (int i = 0; i < plain->FieldCount(); ++i)
        EXPECT_EQ(plain->Fields()[i]->FieldKind(), fkData);

    // A session of its own gives this table a separate work table, so what it writes does not mix
    // with the rows of the first one.
    TTestDocTable *const extended = DocTable(QStringLiteral("TMP_FACTLIN"), 5, Session());
    // Naming a key field puts the later apply on the batched road, where the statement is built
    // from the table's fields and must leave the client's fields out.
    extended->UpdateOptions().KeyFields = QStringLiteral("CODFACTLIN");
    extended->OnAddFields = [](TFieldDefList &list) {
        list.AddField(QStringLiteral("DENARTICOL"), ftString, 40, 0);
        list.AddField(QStringLiteral("VALOARE"), ftFloat, 0, 0);
        list.AddField(QStringLiteral("IMAGINE"), ftBlob, 0, 0); // no field of that kind
    };
    extended->Open();
    // Six server columns plus DENARTICOL and VALOARE make eight; the blob definition is dropped
    // without an error.
    EXPECT_EQ(extended->FieldCount(), 8);
    TField *const name = extended->FieldByName(QStringLiteral("DENARTICOL"));
    EXPECT_EQ(name->FieldKind(), fkInternalCalc);
    EXPECT_EQ(extended->FindField(QStringLiteral("IMAGINE")), nullptr);
    // The application fills them; the row keeps the value and no server ever sees it.
    extended->Edit();
    name->SetAsString(QStringLiteral("Surub"));
    // A real column is changed in the same edit so that the apply has something to send. If
    // DENARTICOL went along, the server would refuse it as an unknown column.
    extended->FieldByName(QStringLiteral("NRCRT"))->SetAsInteger(9);
    extended->Post();
    extended->ApplyCachedChanges();
    EXPECT_EQ(name->AsString(), QStringLiteral("Surub"));
    // The value is read through the session made last, the one this table uses, because another
    // session would not see its work table.
    EXPECT_EQ(
        SessionValue(QStringLiteral("SELECT max(nrcrt) FROM tmp_factlin"), Sessions.back().get())
            .toInt(),
        9);
}

TEST_F(KvxDBTablePgTest, ViewExtensionsAndLevel)
{
    TTestDocTable *const head = DocTable(QStringLiteral("TMP_FACT"), 1);
    TTestDocTable *const lines = DocTable(QStringLiteral("TMP_FACTLIN"), 1);
    EXPECT_EQ(lines->Level(), -1);
    TDataSource source(nullptr);
    source.SetDataSet(head);
    lines->SetMasterSource(&source);
    // Without a level of its own a table takes its master's plus one: -1 gives 0, and 2 gives 3
    // below. A level set explicitly wins even while the master is attached, hence the 7.
    EXPECT_EQ(lines->Level(), 0) << "one below a master of level -1";
    head->SetLevel(2);
    EXPECT_EQ(lines->Level(), 3);
    lines->SetLevel(7);
    EXPECT_EQ(lines->Level(), 7);

    // Attaching a table as an extension marks it as custom, and replacing it with null must clear
    // the mark on the table that was attached.
    head->SetTblExtensie(lines);
    EXPECT_TRUE(lines->isCustomTable);
    head->SetTblExtensie(nullptr);
    EXPECT_FALSE(lines->isCustomTable);

    TKvxDBDataViewInfo info(nullptr);
    info.Package = QStringLiteral("PKG_VIEW");
    TKvxDBSQLTable viewData(&info);
    auto *const view = new TKvxDBDataViewProps(&viewData);
    view->SetTag(17);
    head->SetCurrentView(view);
    // Setting a view takes over the package of the view's info object and uses the view's tag, 17,
    // as the parent form's ident. Clearing the view below brings the ident back to 1.
    EXPECT_EQ(head->PackageName(), QStringLiteral("PKG_VIEW"));
    EXPECT_EQ(head->CurrentViewDataset(), &viewData);
    EXPECT_EQ(head->ParentFormIdent(), 17u);
    try {
        head->SetCurrentView(&source);
        ADD_FAILURE() << "a data source taken for a view";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dataset is not a TKvxDBDataViewProps!"));
    }
    EXPECT_EQ(head->CurrentView(), view) << "the old view stays";
    EXPECT_EQ(head->CurrentViewDataset(), nullptr);
    head->ClearCurrentView();
    EXPECT_EQ(head->ParentFormIdent(), 1u);
    // The source is a local and goes away before the table that points to it, so the link is cut
    // first.
    lines->SetMasterSource(nullptr);
}

// --- Cached changes -----------------------------------------------------------------------------

TEST_F(KvxDBTablePgTest, MaxCachedChangesWritesOnThePostThatReachesIt)
{
    AddDocument(8, QStringLiteral("F8"), 4);
    TTestDocTable *const lines = DocTable(QStringLiteral("TMP_FACTLIN"), 8);
    lines->UpdateOptions().KeyFields = QStringLiteral("CODFACTLIN");
    lines->SetMaxCachedChanges(3);
    lines->Open();
    // Counts in the work table, not in the client's rows, so it shows the moment at which the
    // cached edits are really sent.
    auto written = [&] {
        return SessionValue(QStringLiteral("SELECT count(*) FROM tmp_factlin WHERE pret = 9"))
            .toInt();
    };
    for (int row = 1; row <= 3; ++row) {
        lines->SetRecNo(row);
        lines->Edit();
        lines->FieldByName(QStringLiteral("PRET"))->SetAsFloat(9);
        lines->Post();
        // Posts one and two stay cached, with 0 rows written and change counts of 1 and 2. The
        // third reaches the limit of 3, so all three rows are written at once and the count falls
        // to 0.
        EXPECT_EQ(written(), row < 3 ? 0 : 3) << "after post " << row;
        EXPECT_EQ(lines->ChangeCount(), row < 3 ? row : 0);
    }
    // The apply started by a post has to finish its own transaction, since nobody calls
    // ApplyCachedChanges here.
    EXPECT_FALSE(Connection->InTransaction());
}

TEST_F(KvxDBTablePgTest, TwoThousandFiveHundredLinesReachTheWorkTable)
{
    AddDocument(9, QStringLiteral("F9"), 3);
    TTestDocTable *const lines = DocTable(QStringLiteral("TMP_FACTLIN"), 9);
    lines->UpdateOptions().KeyFields = QStringLiteral("CODFACTLIN");
    lines->Open();
    lines->First();
    lines->Delete(); // line 901
    lines->Edit();
    lines->FieldByName(QStringLiteral("CANTITATE"))->SetAsFloat(77);
    lines->Post(); // line 902
    for (int i = 1; i <= 2500; ++i) {
        lines->Append();
        // Negative keys cannot clash with those of the existing lines, which are positive.
        lines->FieldByName(QStringLiteral("CODFACTLIN"))->SetAsLargeInt(-i);
        lines->FieldByName(QStringLiteral("CODFACT"))->SetAsLargeInt(9);
        lines->FieldByName(QStringLiteral("NRCRT"))->SetAsInteger(10 + i);
        lines->Post();
    }
    lines->ApplyCachedChanges();
    EXPECT_EQ(lines->ChangeCount(), 0);
    // Three lines less the deleted one plus 2500 new ones make 2502.
    EXPECT_EQ(SessionValue(QStringLiteral("SELECT count(*) FROM tmp_factlin")).toInt(), 2502);
    EXPECT_EQ(
        SessionValue(QStringLiteral("SELECT count(*) FROM tmp_factlin WHERE codfactlin = 901"))
            .toInt(),
        0);
    EXPECT_EQ(SessionValue(QStringLiteral(
                               "SELECT cantitate::float8 FROM tmp_factlin WHERE codfactlin = 902"))
                  .toDouble(),
              77);
    EXPECT_FALSE(Connection->InTransaction());
}

TEST_F(KvxDBTableFakeTest, BatchedApplyRunsDeletesThenInsertsInThousandsThenUpdates)
{
    KvxDBRoutines::g_IsPostgreSQL = true;
    Connection->Open();
    OpenLines({{1, 5, 1}, {2, 5, 2}, {3, 5, 3}});
    // The filter hides row 1, so First lands on row 2 and Last on row 3. The update below must
    // therefore carry key 2, and the delete is for row 3.
    Table->SetFilter(QStringLiteral("NRCRT > 1"));
    Table->SetFiltered(true);
    Table->First();
    Table->Edit();
    Table->FieldByName(QStringLiteral("NRCRT"))->SetAsInteger(20);
    Table->Post();
    Table->Last();
    Table->Delete();
    for (int i = 1; i <= 2500; ++i) {
        Table->Append();
        Table->FieldByName(QStringLiteral("CODFACTLIN"))->SetAsLargeInt(-i);
        Table->FieldByName(QStringLiteral("NRCRT"))->SetAsInteger(100 + i);
        Table->Post();
    }
    Script->Calls.clear();
    Table->ApplyCachedChanges();

    // 2500 inserts go out as 1000, 1000 and 500, each batch within its own savepoint, while the
    // single delete and update run directly in the transaction. With deletes first, a new row may
    // take over a key that a deleted one held.
    EXPECT_EQ(Calls({TFakeSqlCall::ExecuteArray, TFakeSqlCall::Begin, TFakeSqlCall::Commit,
                     TFakeSqlCall::Savepoint, TFakeSqlCall::Release}),
              QStringList({"Begin", "Array DELETE (1)", "Savepoint", "Array INSERT (1000)",
                           "Release", "Savepoint", "Array INSERT (1000)", "Release", "Savepoint",
                           "Array INSERT (500)", "Release", "Array UPDATE (1)", "Commit"}));
    const auto update = std::find_if(Script->Calls.begin(), Script->Calls.end(), [](auto &call) {
        return call.Kind == TFakeSqlCall::ExecuteArray && call.Text.startsWith("UPDATE");
    });
    ASSERT_NE(update, Script->Calls.end());
    EXPECT_TRUE(update->Text.startsWith(QStringLiteral("UPDATE TMP_FACTLIN SET ")));
    // The row is found by its key and by the values it was read with, so that a row changed
    // meanwhile is not written over.
    EXPECT_TRUE(update->Text.endsWith(QStringLiteral(
        "CODFACTLIN=:P3 AND CODFACT IS NOT DISTINCT FROM :P4 AND NRCRT IS NOT DISTINCT FROM :P5")))
        << update->Text.toStdString();
    // Three new values, the key and the two checked columns make six: :P0 to :P2 are set, :P3 is
    // the key, :P4 and :P5 are CODFACT and NRCRT as read.
    ASSERT_EQ(update->Params.size(), 6u);
    EXPECT_EQ(update->Params[3].Value.toLongLong(), 2) << "the key of the changed row";
    EXPECT_EQ(update->Params[5].Value.toInt(), 2) << "its number as read, before the 20";
    EXPECT_EQ(Table->ChangeCount(), 0);
    EXPECT_FALSE(Table->Filtered()) << "the batched apply leaves the filter off";
}

TEST_F(KvxDBTableFakeTest, FailingDeletesStopTheApplyAndRollBack)
{
    KvxDBRoutines::g_IsPostgreSQL = true;
    Connection->Open();
    OpenLines({{1, 5, 1}, {2, 5, 2}});
    Table->Delete();
    // The insert is here to show that it is not sent: deletes run first, and when they fail the
    // apply stops before the inserts.
    Table->Append();
    Table->FieldByName(QStringLiteral("CODFACTLIN"))->SetAsLargeInt(-1);
    Table->Post();
    TFakeSqlAnswer refused;
    refused.Match = QStringLiteral("DELETE");
    // The server's text must come through unchanged after the "NetUpdateRecord error: " prefix,
    // and is looked for again in the console output.
    refused.ErrorText = QStringLiteral("ORA-02292: integrity constraint violated");
    refused.ErrorCode = 2292;
    Script->Answer(refused);
    Script->Calls.clear();
    try {
        Table->ApplyCachedChanges();
        ADD_FAILURE() << "a failed delete reported as applied";
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("NetUpdateRecord error: ORA-02292: integrity constraint violated"));
    }
    EXPECT_EQ(Calls({TFakeSqlCall::ExecuteArray, TFakeSqlCall::Begin, TFakeSqlCall::Rollback,
                     TFakeSqlCall::Commit}),
              QStringList({"Begin", "Array DELETE (1)", "Rollback"}));
    // One delete and one insert, both still pending although the delete was sent and refused.
    EXPECT_EQ(Table->ChangeCount(), 2) << "the changes stay for the next try";
    ASSERT_FALSE(Console.filter("Eroare Apply updates").isEmpty());
    EXPECT_TRUE(Console.filter("Eroare Apply updates")[0].contains("ORA-02292"));
}

TEST_F(KvxDBTableFakeTest, OracleKeepsTheChangeLogUnlessOldCommitUpdate)
{
    Connection->Open();
    for (const bool oldCommit : {false, true}) {
        KvxDBRoutines::g_OldCommitUpdate = oldCommit;
        OpenLines({{1, 5, 1}});
        Table->Edit();
        Table->FieldByName(QStringLiteral("NRCRT"))->SetAsInteger(3);
        Table->Post();
        Script->Calls.clear();
        Table->ApplyCachedChanges();
        EXPECT_EQ(Calls({TFakeSqlCall::ExecuteArray, TFakeSqlCall::Begin, TFakeSqlCall::Commit}),
                  QStringList({"Array UPDATE (1)"}))
            << "no transaction of the table's own on Oracle";
        // With the flag off the change still counts after a successful apply, so on Oracle a count
        // of 1 does not mean that the update was not sent. With the flag on, the apply empties the
        // log.
        EXPECT_EQ(Table->ChangeCount(), oldCommit ? 0 : 1) << oldCommit;
    }
}

// Five edited lines, the third refused: by a CHECK, or by the session ending under it. On both
// apply roads nothing reaches the work table, every typed value stays in the change log, and
// the error says what the server refused; once the value is mended the retry writes all five.
TEST_F(KvxDBTablePgTest, ARefusedRowKeepsEveryEditAndTheErrorSaysWhy)
{
    // KeyFields chooses the road: empty leaves the work to the platform's apply, a key name
    // selects the batched one. Each road meets both kinds of failure.
    const struct
    {
        const char *Road, *KeyFields;
        bool SessionEnds;
    } cases[] = {
        {"platform apply", "", false},
        {"batched apply", "CODFACTLIN", false},
        {"platform apply", "", true},
        {"batched apply", "CODFACTLIN", true},
    };
    qint64 code = 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Road) + (c.SessionEnds ? ", session ends" : ", CHECK"));
        // A new session for each case, because two of the cases end theirs and the constraint or
        // trigger added below must not reach the next case.
        TKvxSQLConnection *const session = Session();
        ++code;
        AddDocument(code, QStringLiteral("F%1").arg(code), 5);
        TTestDocTable *const lines = DocTable(QStringLiteral("TMP_FACTLIN"), code, session);
        lines->UpdateOptions().KeyFields = QString::fromLatin1(c.KeyFields);
        lines->Open();
        // Both variants react to a price of 13, which only the third row gets. The trigger
        // function is called with its pg_temp prefix because PostgreSQL does not search the
        // temporary schema for functions by bare name.
        session->ExecDirect(
            c.SessionEnds
                ? QStringLiteral(
                      "CREATE FUNCTION pg_temp.kx_end_session() RETURNS trigger LANGUAGE plpgsql "
                      "AS $$ BEGIN IF NEW.pret = 13 THEN PERFORM pg_terminate_backend("
                      "pg_backend_pid()); END IF; RETURN NEW; END $$; CREATE TRIGGER kx_end "
                      "BEFORE UPDATE ON tmp_factlin FOR EACH ROW EXECUTE FUNCTION "
                      "pg_temp.kx_end_session()")
                : QStringLiteral(
                      "ALTER TABLE tmp_factlin ADD CONSTRAINT ck_pret CHECK (pret <> 13)"));
        // Reads the client's rows, not the server's, and leaves the cursor at the end, so later
        // steps place it again with SetRecNo.
        auto prices = [&] {
            QList<int> values;
            for (lines->First(); !lines->Eof(); lines->Next())
                values << lines->FieldByName(QStringLiteral("PRET"))->AsInteger();
            return values;
        };
        for (int row = 1; row <= 5; ++row) {
            lines->SetRecNo(row);
            lines->Edit();
            // Rows one to five get 11 to 15, so two good rows come before the refused one and two
            // after it.
            lines->FieldByName(QStringLiteral("PRET"))->SetAsFloat(10 + row);
            lines->Post();
        }

        QString error;
        try {
            lines->ApplyCachedChanges();
        } catch (const Exception &e) {
            error = e.Message();
        }
        EXPECT_TRUE(error.startsWith(QStringLiteral("NetUpdateRecord error: ")))
            << error.toStdString();
        if (c.SessionEnds) {
            EXPECT_TRUE(error.contains(QStringLiteral("legatura cu serverul s-a pierdut")))
                << error.toStdString();
        } else {
            // 23514 is the SQLSTATE for a violated check; the constraint's name must be there too,
            // so that the message points to the rule that was broken.
            EXPECT_TRUE(error.contains(QStringLiteral("incalca o regula CHECK; SQLSTATE 23514; "
                                                      "constrangerea ck_pret")))
                << error.toStdString();
        }
        EXPECT_EQ(lines->ChangeCount(), 5) << "every edit stays for the retry";
        EXPECT_EQ(prices(), QList<int>({11, 12, 13, 14, 15})) << "the typed values stay";
        if (c.SessionEnds)
            continue; // the session's work table went with it
        EXPECT_FALSE(session->InTransaction());
        // Rows one and two were acceptable by themselves, so a count of 0 shows that a refusal
        // undoes the whole apply and not just the bad row.
        EXPECT_EQ(SessionValue(QStringLiteral("SELECT count(*) FROM tmp_factlin WHERE pret > 10"),
                               session)
                      .toInt(),
                  0);

        lines->SetRecNo(3);
        lines->Edit();
        // A price of 3 passes the check. The other four rows are not touched again, so their
        // values in the result below can only come from the kept change log.
        lines->FieldByName(QStringLiteral("PRET"))->SetAsFloat(3);
        lines->Post();
        lines->ApplyCachedChanges();
        EXPECT_EQ(lines->ChangeCount(), 0);
        EXPECT_EQ(SessionValue(QStringLiteral("SELECT string_agg(pret::int::text, ',' ORDER BY "
                                              "nrcrt) FROM tmp_factlin"),
                               session)
                      .toString(),
                  QStringLiteral("11,12,3,14,15"));
    }
}

TEST_F(KvxDBTablePgTest, ClonesShareTheRowsAndKeepTheirStateAcrossARealloc)
{
    AddDocument(12, QStringLiteral("F12"), 3);
    TTestDocTable *const lines = DocTable(QStringLiteral("TMP_FACTLIN"), 12);
    lines->Open();
    EXPECT_FALSE(lines->Changed());
    TMemTable *const clone = lines->Clone();
    EXPECT_EQ(lines->Clone(), clone) << "made once";
    EXPECT_EQ(clone->RecordCount(), 3);
    EXPECT_TRUE(clone->CachedUpdates());
    // The clone works on the same rows as the table, so this insert raises the table's count to 4
    // and marks it as changed.
    clone->Append();
    clone->FieldByName(QStringLiteral("CODFACTLIN"))->SetAsLargeInt(-1);
    clone->Post();
    EXPECT_EQ(lines->CloneInserts, 1) << "the clone's inserts reach the table's handler";
    EXPECT_EQ(lines->RecordCount(), 4);
    EXPECT_TRUE(lines->Changed());
    lines->Clone1()->Append();
    lines->Clone1()->Cancel();
    EXPECT_EQ(lines->CloneInserts, 1) << "the second clone has no handler";

    clone->SetFilter(QStringLiteral("NRCRT > 1"));
    clone->SetFiltered(true);
    // The order matters: the state is saved while the clones exist, then they are released, made
    // again and given their state back. The old clone pointer must not be used after the release,
    // so the checks below ask the table for its clone again.
    lines->SaveStateClone();
    EXPECT_TRUE(lines->FCloneAlocat);
    EXPECT_TRUE(lines->FClone1Alocat);
    lines->ReleaseClone();
    lines->RealocaClone();
    lines->RestoreStateClone();
    EXPECT_EQ(lines->Clone()->Filter(), QStringLiteral("NRCRT > 1"));
    EXPECT_TRUE(lines->Clone()->Filtered());
    // Of the four shared rows the filter passes the lines numbered 2 and 3; the appended row was
    // given no number.
    EXPECT_EQ(lines->Clone()->RecordCount(), 2);

    // A QPointer turns null when its object is destroyed, so the check can be made without
    // touching freed memory.
    const QPointer<TMemTable> closing = lines->Clone();
    lines->Close();
    EXPECT_TRUE(closing.isNull()) << "close frees the clones";
}

TEST_F(KvxDBTablePgTest, RenumberRowsWritesTheNaturalOrder)
{
    AddDocument(6, QStringLiteral("F6"), 3);
    TTestDocTable *const kept = DocTable(QStringLiteral("TMP_FACTLIN"), 6);
    // The two tables use the same work table name, so each has its own session. The first keeps
    // the default numbering field name and serves as the control.
    TTestDocTable *const lines = DocTable(QStringLiteral("TMP_FACTLIN"), 6, Session());
    lines->SetAutoNumberingFieldName(QStringLiteral("NRCRT"));
    for (TTestDocTable *table : {kept, lines}) {
        table->Open();
        for (table->First(); !table->Eof(); table->Next()) {
            table->Edit();
            // RecNo runs from 1 to 3 and gives 49, 48 and 47, the reverse of the natural order.
            // This is done before the index on NRCRT is active, since changing an indexed field
            // would move rows under the loop.
            table->FieldByName(QStringLiteral("NRCRT"))->SetAsInteger(50 - table->RecNo());
            table->Post();
        }
        table->AddIndex(QStringLiteral("ByNumber"), QStringLiteral("NRCRT"));
        table->SetIndexName(QStringLiteral("ByNumber"));
        table->First(); // line 603, number 47
        table->RenumberRows();
        EXPECT_EQ(table->FieldByName(QStringLiteral("CODFACTLIN"))->AsLargeInt(), 603)
            << "the cursor stays on its row";
        EXPECT_EQ(table->IndexName(), QStringLiteral("ByNumber"));
        // Without the index the rows are read in natural order again, which the lists below depend
        // on.
        table->SetIndexName(QString());
    }
    auto numbers = [](TDataSet *table) {
        QStringList values;
        for (table->First(); !table->Eof(); table->Next())
            values << table->FieldByName(QStringLiteral("NRCRT"))->AsString();
        return values;
    };
    EXPECT_EQ(numbers(kept), QStringList({"49", "48", "47"}))
        << "\"AutoNumbering\" never renumbers";
    EXPECT_EQ(numbers(lines), QStringList({"1", "2", "3"}));

    // The name is taken only while the table is closed, and never an empty one.
    lines->SetAutoNumberingFieldName(QStringLiteral("CODARTICOL"));
    EXPECT_EQ(lines->AutoNumberingFieldName(), QStringLiteral("NRCRT"));
    lines->Close();
    lines->SetAutoNumberingFieldName(QString());
    EXPECT_EQ(lines->AutoNumberingFieldName(), QStringLiteral("NRCRT"));
}
