/*
 * Checks the SQL dialect fragments, text helpers and marker-file flags of KvxDBRoutines without a
 * database. The dialect and marker tests work through process-wide state, the g_ flags and the
 * program folder, so each sets what it needs first and puts it back at its end. The text tests
 * only pass values in and compare what comes back.
 */
#include "framework/data/KvxDBRoutines.h"

#include "platform/rtl/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace KvxDBRoutines;

TEST(KvxDBRoutines, DialectFragmentsInBothDialects)
{
    struct Case
    {
        bool PostgreSQL;
        QString CurrentTime, Address, Cast, ToTimestamp;
    };
    const Case cases[] = {
        {false, "SysDate", "S.GetAdresa (a,b)", "", "TO_DATE"},
        {true, "CURRENT_TIMESTAMP", "(Select GetAdresa.KXQ_Result from  S.GetAdresa (Null,a,b))",
         "::varchar", "TO_TIMESTAMP"},
    };
    for (const Case &c : cases) {
        g_IsPostgreSQL = c.PostgreSQL;
        EXPECT_EQ(GetSQLCurrentTime(), c.CurrentTime);
        EXPECT_EQ(GetSQLAddressCall(QStringLiteral("a,b"), QStringLiteral("S")), c.Address);
        EXPECT_EQ(QStringLiteral("x") + GetSQLVarcharCast(), QStringLiteral("x") + c.Cast);
        EXPECT_EQ(GetSQLToTimestamp(), c.ToTimestamp);
    }
    // The flag outlives this test, so it goes back to false for whatever runs next in the process.
    g_IsPostgreSQL = false;
}

TEST(KvxDBRoutines, ExtractBetweenCases)
{
    struct Case
    {
        QString Text, Start, End, Part, Rest;
    };
    // An empty start marker means from the beginning of the text, an empty end marker up to its
    // end. When a marker that was asked for is missing the text stays whole, except in "a<bc",
    // where both part and rest become "bc".
    const Case cases[] = {
        {"a<b>c", "<", ">", "b", "ac"},
        {"a<bc", "<", ">", "bc", "bc"},
        {"abc", "<", ">", "", "abc"},
        {"key=value", "", "=", "key", "value"},
        {"key=value", "=", "", "value", "key"},
        {"keyvalue", "", "=", "", "keyvalue"},
        {"keyvalue", "=", "", "", "keyvalue"},
        {"x<<f>>y<<g>>", "<<", ">>", "f", "xy<<g>>"},
        {"abc", "", "", "", "abc"},
    };
    for (const Case &c : cases) {
        QString text = c.Text;
        // The preset value shows that a call that finds nothing empties the part instead of
        // leaving the old one.
        QString part = QStringLiteral("stale");
        ExtractBetween(text, c.Start, c.End, part);
        EXPECT_EQ(part, c.Part) << c.Text.toStdString();
        EXPECT_EQ(text, c.Rest) << c.Text.toStdString();
    }

    // Repeated calls walk through every marker and stop on an empty part.
    QString text = QStringLiteral("<A>1<B>2<C>");
    QStringList parts;
    QString part;
    // The text shrinks to "1<B>2<C>", "12<C>" and then "12"; the fourth call finds no marker and
    // ends the loop.
    for (ExtractBetween(text, "<", ">", part); !part.isEmpty();
         ExtractBetween(text, "<", ">", part))
        parts << part;
    EXPECT_EQ(parts, QStringList({"A", "B", "C"}));
    EXPECT_EQ(text, QStringLiteral("12"));
}

TEST(KvxDBRoutines, TextRoutines)
{
    EXPECT_EQ(TrimText(QStringLiteral("\t \x01 a b\r\n ")), QStringLiteral("a b"));
    EXPECT_EQ(TrimText(QStringLiteral(" \x1f ")), QString());
    EXPECT_EQ(PadLeftNumber(7, 3, u'0'), QStringLiteral("007"));
    EXPECT_EQ(PadLeftNumber(1234, 3, u'0'), QStringLiteral("1234"));
    // The sign counts towards the width: "-5" takes two places of four, so two blanks are added.
    EXPECT_EQ(PadLeftNumber(-5, 4, u' '), QStringLiteral("  -5"));
    const QString long300 = QString(QStringLiteral("ab ")).repeated(100);
    EXPECT_EQ(RemoveChar(u' ', long300), QString(QStringLiteral("ab")).repeated(100));
}

TEST(KvxDBRoutines, MarkerFilesBesideTheProgramInAnyCase)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetProgramFolder(folder.path() + u'/');

    InitMarkerFiles();
    EXPECT_FALSE(g_OldCommitUpdate);
    EXPECT_TRUE(g_FastApplyUpdates);
    EXPECT_FALSE(g_TestNetPost);

    for (const char *name :
         {"oldcommitupdate.DAT", "SKIPFASTAPPLYUPDATES.dat", "TestNetPost.dat"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        // Opening for writing creates an empty file, so its presence alone sets the flag.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    InitMarkerFiles();
    EXPECT_TRUE(g_OldCommitUpdate);
    EXPECT_FALSE(g_FastApplyUpdates);
    EXPECT_TRUE(g_TestNetPost);

    SetProgramFolder(QString());
    InitMarkerFiles();
}
