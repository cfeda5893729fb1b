// The ":name" scanner: which colons are parameters.

#include "platform/db/SqlPreprocessor.h"

#include <gtest/gtest.h>

namespace {

// Keeps the scanner's order, spelling and repeats, so ":a, :A, :a" gives three names.
QStringList Names(const QString &sql)
{
    QStringList names;
    for (const TSQLParamRef &ref : FindSQLParams(sql))
        names << ref.Name;
    return names;
}

} // namespace

TEST(SqlPreprocessor, FindsMarkersOnlyOutsideQuotesCommentsBodiesAndCasts)
{
    struct Case
    {
        const char *Sql;
        QStringList Expected;
    };
    // In the E'' case the backslash escapes the quote after it, so the literal runs on over ":no"
    // to the next quote. In "a$b" the dollar belongs to the identifier and opens no quoted body,
    // and in "arr[1:2]" a digit after the colon starts no name.
    const Case cases[] = {
        {"SELECT * FROM t WHERE a = :a AND b = :B_2", {"a", "B_2"}},
        {"SELECT ':no' , :yes", {"yes"}},
        {"SELECT 'it''s :no', :yes", {"yes"}},
        {"SELECT E'\\' :no', :yes", {"yes"}},
        {"SELECT \"col:no\" FROM t WHERE x = :yes", {"yes"}},
        {"SELECT 1 -- :no\n, :yes", {"yes"}},
        {"SELECT /* :no /* nested :no */ still :no */ :yes", {"yes"}},
        {"SELECT $$ :no $$, :yes", {"yes"}},
        {"SELECT $body$ :no $$ :no $body$, :yes", {"yes"}},
        {"SELECT :v::integer, x::text", {"v"}},
        {"BEGIN :RESULT := f(:a); END;", {"RESULT", "a"}},
        {"SELECT a$b, :p$1 FROM t", {"p$1"}},
        {"SELECT arr[1:2]", {}},
        {"SELECT :a, :A, :a", {"a", "A", "a"}},
        // Unterminated: nothing after the opening counts, nothing is read past the end.
        {"SELECT :yes, 'open :no", {"yes"}},
        {"SELECT :yes /* open :no", {"yes"}},
        {"SELECT :yes, $$ open :no", {"yes"}},
        {"SELECT \"open :no", {}},
        {"SELECT :", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        // All cases share one check, so the trace tells which statement failed.
        SCOPED_TRACE(c.Sql);
        EXPECT_EQ(Names(QString::fromUtf8(c.Sql)), c.Expected);
    }
}

TEST(SqlPreprocessor, ReplacesEachDistinctNameByOneMarker)
{
    const QString sql = QStringLiteral("SELECT :a, ':a', :b, :A::int");
    const auto refs = FindSQLParams(sql);
    // Names are compared without case and the first spelling stays: a, b, A gives a, b.
    EXPECT_EQ(SQLParamNames(refs), QStringList({"a", "b"}));
    // The index is the zero-based place among the distinct names, hence the 1 added. ":A" shares
    // index 0 with ":a" and becomes "$1" again, while its "::int" cast stays in the text.
    const QString text = ReplaceSQLParams(
        sql, refs, [](const QString &, int index) { return QStringLiteral("$%1").arg(index + 1); });
    EXPECT_EQ(text, QStringLiteral("SELECT $1, ':a', $2, $1::int"));
}
