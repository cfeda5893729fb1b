// Edges of what the server answers, met by the layer one case each: names a result repeats,
// key words as column names, NULLs set by the user against column defaults, keys and
// procedures the catalogue cannot settle, refusals known by their SQLSTATE, and damaged
// date-time texts.

#include "SqlTestSupport.h"

#include "platform/db/PgDriver.h"

#include <cstring>
#include <functional>

namespace {

// Records whether a value arrived as a date-time or as plain text.
class TKindSink final : public TSQLRowSink
{
public:
    void Columns(const std::vector<TSQLColumn> &) override {}
    void BeginRow() override {}
    // Each value overwrites Kind, so it tells how the last one arrived.
    void Integer(int, qint64) override { Kind = "integer"; }
    // A decoded date-time is handed over as a double, whereas one that cannot be decoded comes
    // through Bytes as its text.
    void Float(int, double) override { Kind = "date-time"; }
    void Boolean(int, bool) override { Kind = "boolean"; }
    void Bytes(int, std::string_view) override { Kind = "text"; }
    void EndRow() override
    {
        // Runs inside the Execute that delivers the rows, so a hook can act while the result is
        // still arriving; without a hook nothing happens.
        if (OnRow)
            OnRow();
    }
    std::string Kind;
    std::function<void()> OnRow;
};

} // namespace

// The tables are created once, then the named cases run in order against them. They share state:
// the key-word case adds row 2 to kw_rows, and a later case opens that same table.
TEST_F(PgTest, EdgesOfWhatTheServerAnswers)
{
    // The constraint gets an explicit name so that the refusal can be checked for it, and the two
    // kw_twice forms differ only by the extra argument b.
    Connection->ExecDirect(QStringLiteral(
        "CREATE TABLE kw_rows (id int PRIMARY KEY, \"order\" int, \"user\" text);"
        "INSERT INTO kw_rows VALUES (1, 10, 'ana');"
        "CREATE TABLE kw_defaults (id int PRIMARY KEY, note text DEFAULT 'implicit', "
        "qty int DEFAULT 5);"
        "CREATE TABLE kw_parent (id int PRIMARY KEY);"
        "CREATE TABLE kw_child (id int CONSTRAINT fk_child_parent REFERENCES kw_parent);"
        "INSERT INTO kw_parent VALUES (1); INSERT INTO kw_child VALUES (1);"
        "CREATE FUNCTION kw_twice(a int) RETURNS int LANGUAGE sql AS 'SELECT a';"
        "CREATE FUNCTION kw_twice(a int, b int) RETURNS int LANGUAGE sql AS 'SELECT a + b';"));
    // An ASSERT inside a case returns from that lambda only, so the cases after it still run.
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"a result's repeated names open as name_1, name_2, like the local engine's",
         [&] {
             auto query = NewQuery(QStringLiteral("SELECT 1 AS id, 2 AS id, 3 AS \"ID\""));
             query->Open();
             // The fields are indexed below, so a wrong count has to end the case here.
             ASSERT_EQ(query->FieldCount(), 3);
             EXPECT_EQ(query->Fields()[1]->FieldName(), QStringLiteral("id_1"));
             // Repeats are found without regard to case but keep their own spelling: id, id, ID
             // open as id, id_1, ID_2.
             EXPECT_EQ(query->Fields()[2]->FieldName(), QStringLiteral("ID_2"));
             EXPECT_EQ(query->FieldByName(QStringLiteral("ID_2"))->AsInteger(), 3);
         }},
        {"columns named by key words are written by the platform's apply",
         [&] {
             auto query = NewQuery(QStringLiteral("SELECT * FROM kw_rows ORDER BY id"));
             query->Open();
             query->Edit();
             // "order" and "user" are reserved words in PostgreSQL, so the generated UPDATE and
             // INSERT succeed only if they quote these names.
             query->FieldByName(QStringLiteral("order"))->SetAsInteger(11);
             query->Post();
             query->Append();
             query->FieldByName(QStringLiteral("id"))->SetAsInteger(2);
             query->FieldByName(QStringLiteral("user"))->SetAsString(QStringLiteral("dan"));
             query->Post();
             EXPECT_EQ(query->ApplyUpdates(), 0);
             // Row 2 never had its "order" set, so the column is NULL there and coalesce shows it
             // as 0.
             EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(id || ':' || coalesce(\"order\", "
                                             "0) || ':' || \"user\", ' ' ORDER BY id) FROM "
                                             "kw_rows"))
                           .toString(),
                       QStringLiteral("1:11:ana 2:0:dan"));
         }},
        {"a NULL the user sets reaches the server, an untouched field takes its default",
         [&] {
             auto query = NewQuery(QStringLiteral("SELECT * FROM kw_defaults ORDER BY id"));
             query->Open();
             // Row 1: note cleared at the insert. Row 2: note set, then cleared by a later
             // edit of the still unsent row. Neither touches qty.
             query->Append();
             query->FieldByName(QStringLiteral("id"))->SetAsInteger(1);
             // Clearing counts as setting: the insert must name note with NULL, because leaving
             // the column out would let the server fill in 'implicit'.
             query->FieldByName(QStringLiteral("note"))->Clear();
             query->Post();
             query->Append();
             query->FieldByName(QStringLiteral("id"))->SetAsInteger(2);
             query->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("x"));
             query->Post();
             // Post leaves the appended row current, so this edit changes an insert that is still
             // waiting for ApplyUpdates.
             query->Edit();
             query->FieldByName(QStringLiteral("note"))->Clear();
             query->Post();
             query->Append();
             // The contrast to rows 1 and 2: note is never touched, so it takes the column
             // default.
             query->FieldByName(QStringLiteral("id"))->SetAsInteger(3);
             query->Post();
             EXPECT_EQ(query->ApplyUpdates(), 0);
             // The coalesce makes a stored NULL visible, as string_agg would otherwise skip the
             // whole row; qty is 5 throughout because no row set it.
             EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(id || ':' || coalesce(note, "
                                             "'NULL') || ':' || qty, ' ' ORDER BY id) FROM "
                                             "kw_defaults"))
                           .toString(),
                       QStringLiteral("1:NULL:5 2:NULL:5 3:implicit:5"));
         }},
        {"key fields naming a missing field are the layer's coded error naming it",
         [&] {
             auto query = NewQuery(QStringLiteral("SELECT * FROM kw_rows ORDER BY id"));
             // Key fields are separated by semicolons; id exists in the result and nope does not.
             // Open, Edit and Post still succeed, and the error appears only when the apply needs
             // the key.
             query->UpdateOptions().KeyFields = QStringLiteral("id;nope");
             query->Open();
             query->Edit();
             query->FieldByName(QStringLiteral("order"))->SetAsInteger(12);
             query->Post();
             QString message;
             // Starts at a code the check does not expect, so a handler that is never called fails
             // the case.
             TSQLErrorCode code = TSQLErrorCode::NoDriver;
             // The error reaches this handler instead of being thrown out of ApplyUpdates, which
             // returns the number of failed rows, here 1. The handler gets the base Exception, so
             // the cast is needed to read the code.
             query->OnReconcileError = [&](TDataSet *, const Exception &error,
                                           TMemTable::TUpdateKind, TMemTable::TReconcileAction &) {
                 message = error.Message();
                 if (const auto *layer = dynamic_cast<const ESQLError *>(&error))
                     code = layer->Code();
             };
             EXPECT_EQ(query->ApplyUpdates(), 1);
             EXPECT_EQ(code, TSQLErrorCode::UnknownField);
             EXPECT_TRUE(message.contains(QStringLiteral("'nope'"))) << message.toStdString();
         }},
        {"a function with two forms is an error naming both, never the shorter one",
         [&] {
             TSQLStoredProc proc(nullptr);
             proc.SetConnection(Connection.get());
             proc.SetStoredProcName(QStringLiteral("kw_twice"));
             QString message;
             try {
                 // Preparing is what looks the name up, so the ambiguity is told before any
                 // parameter is set or the function runs.
                 proc.PrepareProc();
                 ADD_FAILURE() << "a form was chosen";
             } catch (const ESQLError &error) {
                 EXPECT_EQ(error.Code(), TSQLErrorCode::AmbiguousProc);
                 message = error.Message();
             }
             // Both full signatures must appear, with argument names and with the type as the
             // server spells it, integer for the declared int.
             EXPECT_TRUE(message.contains(QStringLiteral("kw_twice(a integer)")) &&
                         message.contains(QStringLiteral("kw_twice(a integer, b integer)")))
                 << message.toStdString();
         }},
        {"a foreign-key refusal carries its SQLSTATE and the constraint's name",
         [&] {
             try {
                 // The kw_child row still references parent 1, so the server refuses the whole
                 // statement and the parent row stays.
                 Connection->ExecDirect(QStringLiteral("DELETE FROM kw_parent"));
                 ADD_FAILURE() << "the parent went";
             } catch (const EDBEngineError &error) {
                 EXPECT_EQ(error.SQLState(), QStringLiteral("23503"));
                 EXPECT_EQ(error.ConstraintName(), QStringLiteral("fk_child_parent"));
             }
         }},
        {"a date-time text with a digit run beyond any date's is read as text",
         [&] {
             const PgTypes::TDateStyle iso = PgTypes::DateStyleOf(QStringLiteral("ISO, MDY"));
             std::string scratch;
             // The first two hold a run of twenty nines, more than a 64-bit integer can take, once
             // in the hour and once in the year. The last is an ordinary value that shows the same
             // call does decode dates.
             const std::pair<const char *, const char *> values[] = {
                 {"2024-01-02 99999999999999999999:00:00", "text"},
                 {"99999999999999999999-01-02", "text"},
                 {"2024-01-02 03:04:05.678", "date-time"},
             };
             for (const auto &[text, kind] : values) {
                 // A new sink for each value, so that Kind cannot be left over from the one
                 // before.
                 TKindSink sink;
                 PgTypes::DecodeText(1114, text, static_cast<int>(std::strlen(text)), 0, sink, iso,
                                     scratch);
                 EXPECT_EQ(sink.Kind, kind) << text;
             }
         }},
        {"a command sent on a session still answering another is refused; the first ends whole",
         [&] {
             // Works on the driver itself, below the query, because only there does the test's own
             // sink see the rows while the command is running.
             TSQLDriver &driver = Connection->Driver();
             auto command =
                 driver.NewCommand(QStringLiteral("SELECT g FROM generate_series(1, 3000) g"), {});
             TKindSink sink;
             int rows = 0;
             QString refused;
             sink.OnRow = [&] {
                 // Every row is counted, but only the first one tries the second command.
                 if (++rows != 1)
                     return;
                 // Caught inside the hook, so the refusal does not travel up through the running
                 // Execute and end the first command.
                 try {
                     driver.ExecDirect(QStringLiteral("SELECT 1"));
                     refused = QStringLiteral("sent");
                 } catch (const ESQLError &error) {
                     // Three outcomes stay apart: "sent" if the command went through, "?" for
                     // another layer error, and the layer's message for Busy, the only one the
                     // check below accepts.
                     refused = error.Code() == TSQLErrorCode::Busy ? error.Message()
                                                                   : QStringLiteral("?");
                 }
             };
             TParams params;
             // The return value and the hook's own count agree on 3000, so the refused command
             // cost the first one no rows.
             EXPECT_EQ(command->Execute(params, &sink), 3000);
             EXPECT_EQ(rows, 3000);
             EXPECT_TRUE(refused.contains(QStringLiteral("still waits for the answer")))
                 << refused.toStdString();
             // With the first answer read to its end, the session takes commands again.
             EXPECT_EQ(Scalar(QStringLiteral("SELECT 7")).toInt(), 7);
         }},
    };
    for (const auto &[name, run] : cases) {
        // Puts the case's sentence into each failure message raised while it runs.
        SCOPED_TRACE(name);
        run();
    }
}
