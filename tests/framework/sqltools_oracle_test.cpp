// The designer's Oracle commands as text on the recording fake driver: the view's column
// listing and the join tables' package block (single CRs, six blanks, the quote doubled).

#include "KvxConnectionFixture.h"
#include "framework/sqltools/FrmViewCols.h"
#include "framework/sqltools/SQLEditor.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <gtest/gtest.h>

namespace {

// Runs the view-columns designer against a scripted driver and compares the commands it sends,
// character for character. Rows packs a text to match, the columns and the rows into one scripted
// answer. Answers are queued ahead of the steps that ask for them, then the join rows are filled
// in, GetColsFromDB runs, and Directs gives back the commands that were sent.
TFakeSqlAnswer Rows(const QString &match, std::vector<TSQLColumn> columns,
                    std::vector<TRowValues> rows)
{
    TFakeSqlAnswer answer;
    answer.Match = match;
    answer.Columns = std::move(columns);
    answer.Rows = std::move(rows);
    return answer;
}

} // namespace

TEST_F(KvxConnectionTest, DesignerSendsTheOracleBlocksAsText)
{
    auto connection = FakeConnection(QStringLiteral("Firma1"));
    // Has to be queued before Open, so that the connection finds its FIRMA1 row.
    Script->Answer(Rows(QStringLiteral("FROM VUREVERO.FIRMA"),
                        {{QStringLiteral("CODFIRMA"), ftLargeint},
                         {QStringLiteral("SKEMAFIRMA"), ftWideString, 30}},
                        {{QVariant(7), QVariant(QStringLiteral("FIRMA1"))}}));
    connection->Open();
    KvxMent32Global::g_CurrentConnection = connection.get();
    // The two editors' table lists, then the view's and the joins' column lists.
    for (int i = 0; i < 2; ++i)
        Script->Answer(Rows(QStringLiteral("all_tables"), {{QStringLiteral("T"), ftWideString, 30}},
                            {{QVariant(QStringLiteral("ARTICOLE"))}}));
    // The column lists come back empty but with their fields defined; only the commands sent
    // matter here.
    for (int i = 0; i < 2; ++i)
        Script->Answer(Rows(QStringLiteral("TMP_LIST_COLS"),
                            {{QStringLiteral("TABLA"), ftWideString, 30},
                             {QStringLiteral("COLOANA"), ftWideString, 60},
                             {QStringLiteral("TIPCOL"), ftWideString, 30},
                             {QStringLiteral("LUNGIME"), ftInteger}},
                            {}));
    std::unique_ptr<TFrmViewCols> form(TForm::Create<TFrmViewCols>(nullptr));
    form->FViewName = QStringLiteral("VArt");
    form->FConnection = connection.get();
    // The second name carries a quote, to show it doubled inside the SQL literal.
    for (const char *table : {"JURNAL", "O'NEIL"}) {
        form->FDataSetJoin->Append();
        form->FDataSetJoin->FieldByName("Alias")->SetAsString(QStringLiteral("a"));
        form->FDataSetJoin->FieldByName("TableName")->SetAsString(QLatin1String(table));
        form->FDataSetJoin->Post();
    }
    // Forgets what opening the connection and building the form sent, so that only the two blocks
    // of GetColsFromDB are counted.
    Script->Calls.clear();
    form->GetColsFromDB();
    const QStringList directs = Directs();
    ASSERT_EQ(directs.size(), 2);
    EXPECT_EQ(directs[0].toStdString(),
              "BEGIN  pkg_list_Struct.adunaColoaneleXView('VArt'); COMMIT;END;");
    // Both joins travel in one literal, as table and alias pairs split by commas, with the alias a
    // turned into A. The view's name above keeps its case.
    EXPECT_EQ(directs[1].toStdString(),
              "BEGIN  Pkg_List_Struct.SetTableSpecRezerva('JURNAL A,O''NEIL A');\r"
              "       pkg_list_struct.AdunaColoanele();\r"
              "       pkg_list_struct.SetTableSpecFROMRezerva(); COMMIT;END;");
    form.reset();
    // The designer leaves this process-wide flag set, which would affect later tests.
    SQLEditor::g_NoSQLProposal = false;
}
