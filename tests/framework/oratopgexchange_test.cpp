// The exchange with the real parser agent: files, replies and the waits.

#include "ParserAgentFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

TStringList *Source(TStringList &list, const QString &text)
{
    list.SetText(text);
    return &list;
}

void Touch(const QString &fileName)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stale");
}

} // namespace

using OraToPGExchange = ParserAgentFixture;

TEST_F(OraToPGExchange, WithoutAnAgentNothingIsWritten)
{
    ASSERT_TRUE(QDir().mkpath(Folder()));
    TOracleToPostGre t(nullptr);
    TStringList source;
    EXPECT_FALSE(t.OracleToXmlByClipBoard(Source(source, QStringLiteral("NULL;")), false));
    EXPECT_EQ(Dialogs->Messages, QStringList({QStringLiteral("Server TO_XML inactiv")}));
    EXPECT_TRUE(QDir(Folder()).isEmpty());
}

TEST_F(OraToPGExchange, ReplyBecomesTheTreeAndStaleFilesGo)
{
    StartAgent();
    Touch(Stem() + QStringLiteral(".SQLPG"));
    Touch(Stem() + QStringLiteral(".XML"));
    TOracleToPostGre t(nullptr);
    TStringList source;
    // Error words after the first line are the source's own.
    ASSERT_TRUE(t.OracleToXmlByClipBoard(
        Source(source, QStringLiteral("BEGIN\n  LOG_ERROR('Error');\n  NULL;\nEND;")), false));
    EXPECT_FALSE(QFile::exists(Stem() + QStringLiteral(".SQLPG")));
    EXPECT_TRUE(QFile::exists(Stem() + QStringLiteral(".SQL")));
    EXPECT_TRUE(t.FXmlDoc->Xml.startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(t.FXmlDoc->Xml.contains(QStringLiteral("LOG_ERROR")));
    t.XmlToPostgres();
    // LOG_ERROR is a routine nothing records: the call is written and reported.
    EXPECT_EQ(t.FPGOutput->Text(),
              u"BEGIN \r\n-- netradus, linia 2: LOG_ERROR (rutina necunoscuta)\r\nPERFORM "
              u"LOG_ERROR('Error');\r\n--<sst_nullstmt>\r\nEND; \r\n");

    // The PostgreSQL variant is the input then; the agent refuses it and the tree stays.
    const auto before = t.FXmlDoc;
    EXPECT_FALSE(t.OracleToXmlByClipBoard(Source(source, QStringLiteral("SELECT 1;")), true));
    EXPECT_FALSE(QFile::exists(Stem() + QStringLiteral(".SQL")));
    EXPECT_TRUE(QFile::exists(Stem() + QStringLiteral(".SQLPG")));
    EXPECT_EQ(t.FXmlDoc, before);
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
}

TEST_F(OraToPGExchange, ErrorOnTheFirstLineInAnyCaseFails)
{
    StartAgent(QStringLiteral("error"));
    TOracleToPostGre t(nullptr);
    const auto before = t.FXmlDoc;
    TStringList source;
    EXPECT_FALSE(t.OracleToXmlByClipBoard(Source(source, QStringLiteral("NULL;")), false));
    EXPECT_EQ(t.FXmlDoc, before);
}

TEST_F(OraToPGExchange, AnEmptyReplySucceedsAndTheWalkRaises)
{
    StartAgent(QStringLiteral("empty"));
    TOracleToPostGre t(nullptr);
    TStringList source;
    ASSERT_TRUE(t.OracleToXmlByClipBoard(Source(source, QStringLiteral("NULL;")), false));
    EXPECT_EQ(t.FXmlDoc->Xml, u"");
    EXPECT_THROW(t.XmlToPostgres(), EXmlError);
}

TEST_F(OraToPGExchange, AnAgentThatNeverAnswersGivesUpAfterTenSeconds)
{
    for (const char *mode : {"silent", "late"}) {
        StartAgent(QString::fromLatin1(mode));
        // Ticks that would read as 23:59:55 on a clock of the day: a monotonic count goes on.
        UseTestClock(86'395'000, 250);
        TOracleToPostGre t(nullptr);
        TStringList source;
        EXPECT_FALSE(t.OracleToXmlByClipBoard(Source(source, QStringLiteral("NULL;")), false))
            << mode;
        EXPECT_EQ(t.FXmlDoc->Xml, u"") << mode;
        ResetOraToPGClock();
        StopAgent();
    }
}

// The command-line program prints the translation, and what it left untranslated to standard
// error with exit status 3.
TEST_F(OraToPGExchange, CommandLineProgramReportsWhatItLeftUntranslated)
{
    StartAgent();
    const QString root = QFileInfo(Folder()).path();
    QFile source(root + QStringLiteral("/body.sql"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("BEGIN\n  FORALL i IN 1..2\n    DELETE FROM t WHERE id = i;\nEND;\n");
    source.close();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KX_PLATFORM_ROOT"), root);
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/kxq-ora2pg"),
                  {source.fileName()});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 3);
    EXPECT_TRUE(program.readAllStandardError().contains("kxq-ora2pg: netradus, linia 2: FORALL\n"));
    EXPECT_TRUE(program.readAllStandardOutput().contains("-- netradus, linia 2: FORALL"));
}

// With --package the program converts a header and a body; a rejected one is reported
// with the translator's notice and exit status 1.
TEST_F(OraToPGExchange, CommandLineProgramConvertsAPackage)
{
    StartAgent();
    const QString root = QFileInfo(Folder()).path();
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile file(root + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    const QString body =
        write(QStringLiteral("body.sql"),
              "PACKAGE BODY pkg_d IS\n  PROCEDURE p IS BEGIN x := 1; END;\nEND;\n");
    const struct
    {
        QByteArray Header;
        int ExitCode;
        const char *Output;
        const char *Error;
    } cases[] = {
        {"PACKAGE pkg_d IS\n  x NUMBER := 0;\nEND;\n", 0,
         "perform set_config('PKG_D.x',ax::varchar,false);", ""},
        {"PACKAGE pkg_d IS\n  x NUMBER := ;\nEND;\n", 1, "",
         "kxq-ora2pg: Eroare Oracle_To_XML la conversie pachet PKG_D\n"},
    };
    for (const auto &c : cases) {
        const QString header = write(QStringLiteral("header.sql"), c.Header);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KX_PLATFORM_ROOT"), root);
        program.setProcessEnvironment(environment);
        program.start(qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/kxq-ora2pg"),
                      {QStringLiteral("--package"), QStringLiteral("pkg_d"), header, body});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), c.ExitCode) << c.Header.constData();
        EXPECT_TRUE(program.readAllStandardOutput().contains(c.Output)) << c.Header.constData();
        EXPECT_TRUE(program.readAllStandardError().contains(c.Error)) << c.Header.constData();
    }
}
