// The exchange with the real parser agent: files, replies and the waits.

#include "ParserAgentFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
    EXPECT_TRUE(QString::fromUtf8(t.FXmlDoc->Text()).startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(QString::fromUtf8(t.FXmlDoc->Text()).contains(QStringLiteral("LOG_ERROR")));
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

// A reply is read into the memory the reply before it gave back; a reply still in use keeps
// its own, and its tree stays whole.
TEST_F(OraToPGExchange, AReplyReusesTheMemoryOfTheOneBefore)
{
    StartAgent();
    TStringList source;
    Source(source, QStringLiteral("BEGIN\n  NULL;\nEND;"));
    const char *first = nullptr;
    {
        TOracleToPostGre t(nullptr);
        ASSERT_TRUE(t.OracleToXmlByClipBoard(&source, false));
        first = t.FXmlDoc->Xml.constData();
    }
    TOracleToPostGre t(nullptr);
    ASSERT_TRUE(t.OracleToXmlByClipBoard(&source, false));
    EXPECT_EQ(t.FXmlDoc->Xml.constData(), first);
    TOracleToPostGre other(nullptr);
    ASSERT_TRUE(other.OracleToXmlByClipBoard(&source, false));
    EXPECT_NE(other.FXmlDoc->Xml.constData(), first);
    t.XmlToPostgres();
    EXPECT_EQ(t.FPGOutput->Text(), u"BEGIN \r\n--<sst_nullstmt>\r\nEND; \r\n");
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
    EXPECT_TRUE(t.FXmlDoc->Text().isEmpty());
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
        EXPECT_TRUE(t.FXmlDoc->Text().isEmpty()) << mode;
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
         "perform set_config('PKG_D.x',coalesce((ax)::varchar, chr(1)),false);", ""},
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

namespace {

uid_t NobodyUid()
{
    const passwd *entry = ::getpwnam("nobody");
    return entry ? entry->pw_uid : 65534;
}

QByteArray Contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A folder that is not the user's own is not used: the translator says why and writes nothing
// into it, and the agent refuses to serve in it.
TEST_F(OraToPGExchange, AFolderNotOfTheUsersOwnIsRefused)
{
    const QString elsewhere = QFileInfo(Folder()).path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const struct
    {
        const char *Name;
        bool NeedsRoot;
        std::function<void()> Make;
        QString Reason;
        QString Inside;
    } cases[] = {
        {"a link in its place", false, [&] { ASSERT_TRUE(QFile::link(elsewhere, Folder())); },
         QStringLiteral("is not a folder"), elsewhere},
        {"another user's folder", true,
         [&] {
             ASSERT_TRUE(QDir().mkpath(Folder()));
             ASSERT_EQ(::chown(QFile::encodeName(Folder()).constData(), NobodyUid(), NobodyUid()),
                       0);
         },
         QStringLiteral("belongs to another user"), Folder()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && ::geteuid() != 0)
            continue;
        QFile::remove(Folder());
        QDir(Folder()).removeRecursively();
        c.Make();
        Dialogs->Messages.clear();
        TOracleToPostGre t(nullptr);
        TStringList source;
        EXPECT_FALSE(
            t.OracleToXmlByClipBoard(Source(source, QStringLiteral("SELECT 1 FROM dual;")), false));
        ASSERT_EQ(Dialogs->Messages.size(), 1);
        EXPECT_TRUE(Dialogs->Messages[0].startsWith(QStringLiteral("Schimbul cu analizorul SQL "
                                                                   "refuzat: ")));
        EXPECT_TRUE(Dialogs->Messages[0].contains(c.Reason)) << Dialogs->Messages[0].toStdString();
        EXPECT_TRUE(QDir(c.Inside).isEmpty());

        QProcess agent;
        agent.start(qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/kxq-parser-agent"),
                    {QStringLiteral("--folder"), Folder()});
        ASSERT_TRUE(agent.waitForFinished(30000));
        EXPECT_EQ(agent.exitCode(), 1);
        EXPECT_TRUE(agent.readAllStandardError().contains(c.Reason.toUtf8()));
        EXPECT_TRUE(QDir(c.Inside).isEmpty());
    }
}

// Links planted under every name of the exchange are taken away, never written or read
// through; the folder, opened to others meanwhile, is closed again; the request is the user's
// alone.
TEST_F(OraToPGExchange, PlantedLinksAreNotFollowed)
{
    StartAgent();
    const QString secret = QFileInfo(Folder()).path() + QStringLiteral("/secret");
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("private");
    }
    for (const char *suffix : {".SQL", ".SQLPG", ".XML", ".XML.part"})
        ASSERT_TRUE(QFile::link(secret, Stem() + QLatin1String(suffix)));
    ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0777), 0);

    TOracleToPostGre t(nullptr);
    TStringList source;
    ASSERT_TRUE(
        t.OracleToXmlByClipBoard(Source(source, QStringLiteral("SELECT 1 FROM dual;")), false));
    EXPECT_TRUE(
        QString::fromUtf8(t.FXmlDoc->Text()).contains(QStringLiteral("DUAL"), Qt::CaseInsensitive));
    EXPECT_EQ(Contents(secret), "private");
    const QFileInfo request(Stem() + QStringLiteral(".SQL"));
    EXPECT_FALSE(request.isSymLink());
    EXPECT_EQ(request.permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(Folder()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                   QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
}
