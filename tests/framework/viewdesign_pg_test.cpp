// A view design file's fragments on the PostgreSQL test database: the check reads every
// fragment of the fuzz seeds and a set of crafted ones as the server's own lexer does, a design
// that would reach past its place never runs, and a view's statement ends at its time-out.

#include "KvxSearchFormFixture.h"
#include "framework/data/KvxDBReadOnlyQuery.h"
#include "framework/data/ViewDesignFile.h"
#include "framework/grid/KvxDBDataViewInfoFragment.h"
#include "framework/grid/KvxDBDataViewInfoText.h"
#include "platform/db/Field.h"
#include "platform/rtl/ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

enum class TServerReading {
    Balanced,   // the fragment's tokens close and keep to their place
    Unbalanced, // a quote or comment left open, a parenthesis past its place, a ";"
    Refused,    // the server refuses the text for another reason before it could run
};

// How the server's lexer reads a fragment. A PL/pgSQL block reads an expression's tokens with
// the server's own lexer up to its end word, counting parentheses and brackets, and with
// function bodies left unchecked takes them without parsing them: the block compiles exactly
// when its expression's tokens balance. Two blocks, since each alone misses a case: inside
// parentheses every ";" fails but a parenthesis closed and opened again past the fragment's
// start does not; at the top the reverse. RETURN comes first: nothing in the block runs.
TServerReading ServerReading(TSQLConnection &connection, const QString &fragment, bool endsLine)
{
    const QString tail = endsLine ? QStringLiteral("\r\n") : QStringLiteral(" ");
    QString tag = QStringLiteral("$kx$");
    for (int i = 0; fragment.contains(tag); ++i)
        tag = QStringLiteral("$kx%1$").arg(i);
    for (const QString &block :
         {QStringLiteral("IF (") + fragment + tail + QStringLiteral(") THEN END IF;"),
          QStringLiteral("PERFORM ") + fragment + tail + u';'}) {
        try {
            connection.ExecDirect(QStringLiteral("DO ") + tag + QStringLiteral("BEGIN RETURN; ") +
                                  block + QStringLiteral(" END") + tag);
        } catch (const EDBEngineError &error) {
            const QString m = error.Message();
            for (const char *balance :
                 {"unterminated", "mismatched parentheses", "syntax error", "missing"})
                if (m.contains(QLatin1String(balance)))
                    return TServerReading::Unbalanced;
            return TServerReading::Refused;
        }
    }
    return TServerReading::Balanced;
}

struct TFragment
{
    QString Origin;
    QString Text;
    bool EndsLine;
};

// Every section of every seed of the design files' fuzz targets, and each seed whole in both
// places.
QList<TFragment> SeedFragments()
{
    QList<TFragment> fragments;
    const QString root = qEnvironmentVariable("KX_SOURCE_DIR") + QStringLiteral("/fuzz/corpus/");
    for (const char *target : {"fuzz_view_design", "fuzz_view_design_file"}) {
        const QDir folder(root + QLatin1String(target));
        for (const QString &name : folder.entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = ViewDesignFile::DecodeDesignFile(file.readAll());
            const KvxDBDataViewInfo::TViewDesign design =
                KvxDBDataViewInfo::CutViewDesign(text, QString());
            const QString origin = QLatin1String(target) + u'/' + name;
            fragments << TFragment{origin + QStringLiteral(" columns"), design.SuplimCols, false}
                      << TFragment{origin + QStringLiteral(" joins"), design.SuplimJoins, false}
                      << TFragment{origin + QStringLiteral(" filter"), design.SuplimFilter, true}
                      << TFragment{origin, text, false} << TFragment{origin, text, true};
        }
    }
    return fragments;
}

// Fragments strung together at random (a fixed seed) from the pieces the two readings could
// part on: quotes of every kind, tags, names and numbers beside "$", backslashes, line breaks,
// comments, parentheses and brackets.
QList<TFragment> GeneratedFragments(int count)
{
    static const char *const pieces[] = {
        "'",      "\"",     "$",  "$a$", "$\u20ac$", "$_1$", "E'",  "e", "\\", "\n",
        "\r\n",   "--",     "/*", "*/",  "(",        ")",    "[",   "]", "a",  "1",
        "\u20ac", "\u00a0", " ",  " ",   "U&",       "_",    "0x1", "-", "*",  "/",
        "$1",     "''",     "\t", ".",   "X",        "N'",   "1_0", ";"};
    std::mt19937 random(7);
    QList<TFragment> fragments;
    for (int i = 0; i < count; ++i) {
        QString text;
        for (int n = 1 + int(random() % 15); n > 0; --n)
            text += QString::fromUtf8(pieces[random() % std::size(pieces)]);
        fragments << TFragment{QStringLiteral("generated"), text, i % 2 == 0};
    }
    return fragments;
}

} // namespace

class KvxViewDesignPgTest : public KvxSearchFormPgFixture
{
protected:
    void TearDown() override
    {
        SetProgramFolder(QString());
        KvxSearchFormPgFixture::TearDown();
    }

    QVariant Value(const QString &sql) { return Scalar(*Conn, sql); }

    // A view of the four articles whose select takes the design in at every open, its own
    // columns and from clause given.
    TKvxDBDataViewInfo *ArticlesView(const QString &selectList, const QString &fromClause)
    {
        Module->SetName(QStringLiteral("DMDesign"));
        auto *info = new TKvxDBDataViewInfo(Module.get());
        info->SetName(QStringLiteral("Articole"));
        info->SaveName = QStringLiteral("DMDesign_Articole");
        info->SetViewMode(vmQuery);
        info->SetGetViewClosed(false);
        info->SetEditMode(TKvxDBEditMode());
        info->AreColoaneSuplimentare = true;
        info->AddColumn(QStringLiteral("CODARTICOL"), QStringLiteral("Cod"), 90);
        const auto sql = [info, selectList, fromClause] {
            return QStringLiteral("SELECT * FROM (") +
                   info->SpliceSQLConfig(selectList, fromClause) +
                   QStringLiteral(") x ORDER BY codarticol");
        };
        info->SetSQLText(sql());
        info->OnCustomizeSqlText = [info, sql](QObject *) { info->SetSQLText(sql()); };
        return info;
    }

    void WriteDesign(TKvxDBDataViewInfo *info, const QString &cols, const QString &filter)
    {
        QFile file(info->DesignFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("\xEF\xBB\xBF<SuplimJoins\r SuplimJoins>\r\n<SuplimCols\r") +
                   cols.toUtf8() +
                   " SuplimCols>\r\n<SuplimColsDisplay\r SuplimColsDisplay>\r\n"
                   "<SuplimColsAlias\r SuplimColsAlias>\r\n<SuplimFilter\r" +
                   filter.toUtf8() + " SuplimFilter>\r\n");
        info->ConfigLoaded = false;
    }
};

// The check and the server read each fragment alike: what the server finds balanced the check
// passes, what it finds open or past its place the check refuses. A text the server refuses
// for another reason (a bad escape, digits run into a name) never runs, so either answer is
// sound there.
TEST_F(KvxViewDesignPgTest, TheCheckReadsFragmentsAsTheServerDoes)
{
    QList<TFragment> fragments = SeedFragments();
    ASSERT_GE(fragments.size(), 20) << "the fuzz seeds were not found";
    const char *crafted[] = {
        "$\u20ac$ ' $\u20ac$ ) OR (1=1 --'",
        "\u20ac$a$ '$a$ ) OR (1=1 --'",
        "$\u00e9t\u00e9$ ) $\u00e9t\u00e9$ = 'x'",
        "$a\u20ac$ ) $a$ ( $a\u20ac$",
        "V.A = $$x$$ and $_1$ ) $_1$ = ''",
        "$1 + $2$a$ ) $a$",
        "1$a$ ) $a$ = 1",
        "1_0$a$ '$a$ ) OR (1=1 --'",
        "0x1F$a$ ) $a$",
        "A$B$ + $C$ ) $C$",
        "\u00a0$a$ ) OR (1=1 --$a$",
        "E'\\' ) OR (1=1 --'",
        "e'\\\\' ) OR (1=1 --'",
        "E'a'\n'\\' || ' ) OR (1=1 --'",
        "E'a' -- c\n'\\' ) OR (1=1 --'",
        "E'a'\n-- c\n  '\\' ) OR (1=1 --'",
        "E'a' /* c */\n'\\' ) OR (1=1 --'",
        "E'a'\n-- c'\\' ) OR (1=1 --'",
        "'a'\n'\\' ) OR (1=1 --'",
        "XE'\\' ) OR (1=1 --'",
        "U&'\\' ) OR (1=1 --'",
        "U&\"\\\" ) OR (1=1 --\"",
        "B'1' || X'1F' || N'\\' ) OR (1=1 --'",
        "/* /* */ ) OR (1=1 */",
        "/* /* */ */ ) OR (1=1",
        "/*/ ) */ 1",
        "/* **/ ) OR (1=1",
        "V.A = 1 -- ) OR (1=1",
        "V.A = 1 --- ) \r) OR (1=1",
        "V.A +/* ) */ 1",
        "V.A --x\r\n= 1",
        "\"a\"\"b\" = 1",
        "\"a\\\" ) OR (1=1 --\"",
        "A[1] = 1 and B[2:3] is null",
        "A]",
        "(A",
        "A[1) OR (1]",
        "V.A = 1; DELETE FROM T",
        "'it''s' = V.A",
        "'open",
        "$a$ never closed",
        "/* never closed",
        "V.A = 1 -- to the end",
        ", 1 as X UNION ALL SELECT 9, 'x'",
        "pg_sleep(1) is not null",
    };
    for (const char *text : crafted)
        for (const bool endsLine : {false, true})
            fragments << TFragment{QStringLiteral("crafted"), QString::fromUtf8(text), endsLine};
    fragments << GeneratedFragments(3000);

    Exec(QStringLiteral("SET check_function_bodies = off"));
    int balanced = 0;
    int unbalanced = 0;
    for (const TFragment &fragment : fragments) {
        SCOPED_TRACE((fragment.Origin + QStringLiteral(": ") + fragment.Text).toStdString());
        const QString fault =
            KvxDBDataViewInfo::FragmentFault(fragment.Text, true, fragment.EndsLine);
        // The client library ends a statement at a NUL: the server never sees what follows.
        if (fragment.Text.contains(QChar(0))) {
            EXPECT_EQ(fault, QStringLiteral("un caracter nul"));
            continue;
        }
        const TServerReading server = ServerReading(*Conn, fragment.Text, fragment.EndsLine);
        if (server == TServerReading::Balanced) {
            ++balanced;
            EXPECT_TRUE(fault.isEmpty())
                << "the check refuses, the server reads it balanced: " << fault.toStdString();
        } else if (server == TServerReading::Unbalanced) {
            ++unbalanced;
            EXPECT_FALSE(fault.isEmpty()) << "the check passes what the server reads unbalanced";
        }
    }
    // Both answers came up often enough for the comparison to mean something.
    EXPECT_GE(balanced, 300);
    EXPECT_GE(unbalanced, 300);
}

// A design that would reach past its place, read other rows or act outside the view's
// transaction is refused with its reason before anything runs: the view opens without it (all
// four articles). What the server would have done with each is shown beside it.
TEST_F(KvxViewDesignPgTest, ADesignThatReachesPastItsPlaceNeverRuns)
{
    TKvxDBDataViewInfo *info =
        ArticlesView(QStringLiteral("SELECT V.CODARTICOL"), QStringLiteral("FROM ARTICOLE V"));
    const auto rows = [&](const QString &sql) {
        return Value(QStringLiteral("SELECT count(*) FROM (") + sql + QStringLiteral(") x"))
            .toInt();
    };
    const auto advisoryLocks = [&] {
        // Only the lock the design would take: other tests on the server hold advisory locks
        // of their own.
        return Scalar(*Admin, QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = "
                                             "'advisory' AND objsubid = 1 AND classid = 0 AND "
                                             "objid = 42"))
            .toInt();
    };
    const struct
    {
        const char *Name;
        const char *Cols;
        const char *Filter;
        const char *Fault; // empty: the design is used
        int Rows;          // the view's rows
    } cases[] = {
        {"a dollar tag beyond ASCII", "",
         "V.CODARTICOL = 1 and $\u20ac$ ' $\u20ac$ <> '' ) OR (1=1 --'",
         "o paranteza inchisa fara sa fi fost deschisa in filtrul", 4},
        {"rows of the columns' own", "1 as D from ARTICOLE V union all select V.CODARTICOL, 2",
         "V.CODARTICOL = 1", "FROM in afara parantezelor in coloanele suplimentare", 4},
        {"a lock kept after the rollback", "", "pg_advisory_lock(42) is not null",
         "functia nepermisa pg_advisory_lock(bigint)", 4},
        {"another session ended", "",
         "V.CODARTICOL = 1 or pg_catalog.PG_TERMINATE_BACKEND(0) is null",
         "functia nepermisa pg_terminate_backend(integer,bigint)", 4},
        {"a sound design", "V.DENUMIRE as D2", "V.CODARTICOL = 1 and $\u20ac$x$\u20ac$ = 'x'", "",
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteDesign(info, QString::fromUtf8(c.Cols), QString::fromUtf8(c.Filter));
        Boxes->Shown.clear();
        if (*c.Fault)
            Boxes->Answer(mrOk);
        {
            std::unique_ptr<TDataSet> view(info->GetView(1));
            EXPECT_EQ(view->RecordCount(), c.Rows);
        }
        if (*c.Fault) {
            ASSERT_EQ(Boxes->Shown.size(), 1u);
            EXPECT_TRUE(Boxes->Shown[0].Text.contains(info->DesignFileName()));
            EXPECT_TRUE(Boxes->Shown[0].Text.contains(QString::fromUtf8(c.Fault)))
                << Boxes->Shown[0].Text.toStdString();
        } else {
            EXPECT_TRUE(Boxes->Shown.empty());
        }
        EXPECT_EQ(advisoryLocks(), 0);
    }

    // The server would have run them: spliced in unchecked, the first two give all four
    // articles or more where the filter allows one, and the lock outlives its read-only
    // transaction's rollback.
    const QString select = QStringLiteral("SELECT V.CODARTICOL");
    const QString from = QStringLiteral("FROM ARTICOLE V");
    const auto spliced = [&](const char *cols, const char *filter) {
        TKvxDBDataViewInfo raw(nullptr);
        raw.SuplimCols = cols[0] ? QStringLiteral(", ") + QString::fromUtf8(cols) : QString();
        raw.SuplimFilter = QString::fromUtf8(filter);
        return raw.SpliceSQLConfig(select, from);
    };
    EXPECT_EQ(rows(spliced("", cases[0].Filter)), 4);
    EXPECT_EQ(rows(spliced(cases[1].Cols, cases[1].Filter)), 5);
    Conn->StartTransaction();
    Conn->ExecDirect(QStringLiteral("SET TRANSACTION READ ONLY"));
    EXPECT_EQ(rows(spliced("", cases[2].Filter)), 4);
    Conn->Rollback();
    EXPECT_EQ(advisoryLocks(), 1);
    Exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
}

// A view's statement runs under the time-out Defaults.Ini gives ([View] StatementTimeout, in
// seconds; a minute without it), set for the view's read-only level only: a slower statement
// ends there with a message that says so, and the session keeps its own setting and serves on.
TEST_F(KvxViewDesignPgTest, AViewsStatementEndsAtItsTimeOutWithAMessage)
{
    SetProgramFolder(Settings->Path());
    TKvxDBDataViewInfo *info = ArticlesView(
        QStringLiteral("SELECT V.CODARTICOL, current_setting('statement_timeout') AS LIMITA"),
        QStringLiteral("FROM ARTICOLE V"));
    const auto limit = [&] {
        std::unique_ptr<TDataSet> view(info->GetView(1));
        return view->FieldByName(QStringLiteral("LIMITA"))->AsString();
    };
    // The session's own limit, which the view's time-out must leave as it found it.
    const QString sessionLimit =
        Value(QStringLiteral("SELECT current_setting('statement_timeout')")).toString();
    EXPECT_EQ(limit(), QStringLiteral("1min"));

    QFile defaults(Settings->FilePath(QStringLiteral("Defaults.Ini")));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write("[View]\r\nStatementTimeout=1\r\n");
    defaults.close();
    EXPECT_EQ(limit(), QStringLiteral("1s"));

    info->OnCustomizeSqlText = [info](QObject *) {
        info->SetSQLText(QStringLiteral("SELECT V.CODARTICOL FROM ARTICOLE V, pg_sleep(20) S"));
    };
    QElapsedTimer clock;
    clock.start();
    try {
        std::unique_ptr<TDataSet> view(info->GetView(1));
        ADD_FAILURE() << "the slow view opened";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(
            QStringLiteral("Citirea a fost oprita dupa 1 secunde, timpul maxim al unei citiri")))
            << error.Message().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(Value(QStringLiteral("SELECT current_setting('statement_timeout')")).toString(),
              sessionLimit);
    EXPECT_FALSE(Conn->InTransaction());

    // A view allowed longer than the session's own limit reads to its end: the program does
    // not give the session up at the session's limit while the view may still run.
    Conn->SetStatementTimeOut(1000);
    const auto restore = qScopeGuard([&] { Conn->SetStatementTimeOut(60000); });
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write("[View]\r\nStatementTimeout=5\r\n");
    defaults.close();
    info->OnCustomizeSqlText = [info](QObject *) {
        info->SetSQLText(QStringLiteral("SELECT V.CODARTICOL FROM ARTICOLE V, pg_sleep(2.5) S"));
    };
    try {
        std::unique_ptr<TDataSet> view(info->GetView(1));
        EXPECT_FALSE(view->IsEmpty());
    } catch (const Exception &error) {
        ADD_FAILURE() << error.Message().toStdString();
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT current_setting('statement_timeout')")).toString(),
              QStringLiteral("1s"));
}

namespace {

// A table of documents and a package's routine that deletes them (VOLATILE, as a routine is
// unless marked), beside a function the server marks IMMUTABLE.
void MakeDocuments(TSQLConnection &admin)
{
    admin.ExecDirect(QStringLiteral(
        "CREATE TABLE firma1.kx_documente (cod int); "
        "INSERT INTO firma1.kx_documente SELECT generate_series(1, 5); "
        "CREATE FUNCTION firma1.pkg_documente_sterge() RETURNS int LANGUAGE plpgsql AS "
        "$$ BEGIN DELETE FROM firma1.kx_documente; RETURN 1; END $$; "
        "CREATE FUNCTION firma1.kx_dublu(x numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
        "$$ SELECT x * 2 $$; CREATE SEQUENCE firma1.kx_seq"));
}

} // namespace

// What a design adds to the view's select is judged by the server's catalogue: what is known to
// only compute or read the company's own tables passes, anything else is refused by its name,
// however it is spelled or reached (a cast, a subquery, a relation of the catalogue).
TEST_F(KvxViewDesignPgTest, TheDesignCheckAcceptsOnlyWhatIsKnownHarmless)
{
    MakeDocuments(*Admin);
    const QString base = QStringLiteral("SELECT V.CODARTICOL FROM ARTICOLE V");
    const struct
    {
        const char *Columns;
        const char *Joins;
        const char *Refused; // empty: accepted
    } cases[] = {
        {"upper(V.DENUMIRE), lower(V.UM), coalesce(V.UM, 'buc'), nullif(V.UM, '')", "", ""},
        {"round(V.CODARTICOL * 1.5, 2), abs(-V.CODARTICOL), V.CODARTICOL % 3", "", ""},
        {"to_char(now(), 'DD.MM.YYYY'), current_date + 1, now() - interval '1 day'", "", ""},
        {"date_trunc('month', current_date), extract(year from now()), age(now(), now())", "", ""},
        {"CAST(V.CODARTICOL AS text) || '-' || V.DENUMIRE, format('%s', V.UM)", "", ""},
        {"kx_dublu(V.CODARTICOL), (SELECT count(*) FROM kx_documente)", "", ""},
        {"J.TEXT", "left join JURNAL J on J.COD = V.CODARTICOL", ""},
        {"pkg_documente_sterge()", "", "functia nepermisa pkg_documente_sterge()"},
        {"P.*", "cross join pg_hba_file_rules P", "relatia nepermisa pg_hba_file_rules"},
        {"(SELECT count(*) FROM pg_show_all_file_settings())", "",
         "functia nepermisa pg_show_all_file_settings()"},
        {"brin_summarize_new_values(CAST('articole' AS regclass))", "",
         "functia nepermisa brin_summarize_new_values(regclass)"},
        {"setseed(0.5)", "", "functia nepermisa setseed(double precision)"},
        {"gin_clean_pending_list(CAST('articole' AS regclass))", "",
         "functia nepermisa gin_clean_pending_list(regclass)"},
        {"pg_advisory_lock(42)", "", "functia nepermisa pg_advisory_lock(bigint)"},
        {"\"pg_sleep\"(1)", "", "functia nepermisa pg_sleep(double precision)"},
        {"pg_catalog.PG_SLEEP(1)", "", "functia nepermisa pg_sleep(double precision)"},
        {"U&\"pg_\\0073leep\"(1)", "", "functia nepermisa pg_sleep(double precision)"},
        {"S.X", "cross join LATERAL (SELECT pg_sleep(0) AS X) S",
         "functia nepermisa pg_sleep(double precision)"},
        {"current_setting('data_directory')", "", "functia nepermisa current_setting(text)"},
        {"nextval('kx_seq')", "", "functia nepermisa nextval(regclass)"},
        {"(SELECT count(*) FROM pg_catalog.pg_authid)", "", "relatia nepermisa pg_authid"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Columns);
        const QString select = QStringLiteral("SELECT V.CODARTICOL, ") +
                               QString::fromUtf8(c.Columns) + QStringLiteral(" FROM ARTICOLE V ") +
                               QString::fromUtf8(c.Joins);
        EXPECT_EQ(KvxDBReadOnly::AddedObjectRefused(*Conn, select, base).toStdString(), c.Refused);
        EXPECT_FALSE(Conn->InTransaction());
    }
    // What the view's own select calls is the view's: only what the design adds is judged.
    const QString own =
        QStringLiteral("SELECT V.CODARTICOL, pkg_documente_sterge() FROM ARTICOLE V");
    EXPECT_EQ(KvxDBReadOnly::AddedObjectRefused(*Conn, own + QStringLiteral(", JURNAL J"), own),
              QString());
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM firma1.kx_documente")).toInt(), 5);
}

// A view read through its temporary copy fills it as the view reads: a design that calls a
// writing routine is refused at its reading with its name, and a copy filled without the check
// is still read only; either way nothing is written and no copy is kept.
TEST_F(KvxViewDesignPgTest, AViewFromTempWithAWritingDesignWritesNothing)
{
    MakeDocuments(*Admin);
    const auto documents = [&] {
        return Value(QStringLiteral("SELECT count(*) FROM firma1.kx_documente")).toInt();
    };
    TKvxDBDataViewInfo *info =
        ArticlesView(QStringLiteral("SELECT V.CODARTICOL"), QStringLiteral("FROM ARTICOLE V"));
    info->ViewFromTemp = true;
    WriteDesign(info, QStringLiteral("pkg_documente_sterge() as STERS"), QString());
    Boxes->Answer(mrOk);
    // The design is refused with its routine's name before anything of it runs: at the file's
    // reading (the view opens without it) or at the copy's fill (the view does not open).
    QString refused;
    try {
        std::unique_ptr<TDataSet> view(info->GetView(1));
        EXPECT_EQ(view->RecordCount(), 4);
        EXPECT_FALSE(view->FindField(QStringLiteral("STERS")));
        ASSERT_EQ(Boxes->Shown.size(), 1u);
        refused = Boxes->Shown[0].Text;
    } catch (const EDatabaseError &refusal) {
        refused = refusal.Message();
    }
    EXPECT_TRUE(refused.contains(QStringLiteral("functia nepermisa pkg_documente_sterge()")))
        << refused.toStdString();
    EXPECT_EQ(documents(), 5);

    // The copy's own road, the design in the view's fields without the file's reading.
    info->TempCreated = false;
    info->SuplimCols = QStringLiteral(", pkg_documente_sterge() as STERS");
    info->OnCustomizeSqlText(info);
    try {
        KvxDBCtrl32Global::ExpandSQLPlaceholders(info->SQL()->Text(), false, QString(), info);
        ADD_FAILURE() << "the copy was filled";
    } catch (const EDatabaseError &refusal) {
        EXPECT_TRUE(
            refusal.Message().contains(QStringLiteral("functia nepermisa pkg_documente_sterge()")))
            << refusal.Message().toStdString();
    }
    EXPECT_FALSE(info->TempCreated);
    EXPECT_EQ(documents(), 5);

    // Unjudged (no design of the user's), the copy is still filled read only.
    TKvxDBReadOnlyQuery copy(nullptr);
    copy.SetConnection(Conn.get());
    EXPECT_THROW(copy.CopyInto(QStringLiteral("TMP_KX_COPY"),
                               QStringLiteral("SELECT pkg_documente_sterge() AS STERS")),
                 EDatabaseError);
    EXPECT_EQ(documents(), 5);
    EXPECT_FALSE(Conn->InTransaction());

    // A sound design's copy is made, kept for the session and read with the filter.
    EXPECT_TRUE(copy.CopyInto(QStringLiteral("TMP_KX_COPY"),
                              QStringLiteral("SELECT V.CODARTICOL FROM ARTICOLE V")));
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM TMP_KX_COPY")).toInt(), 4);
    // Inside a caller's transaction no copy is made: it would go with the transaction.
    Conn->StartTransaction();
    EXPECT_FALSE(copy.CopyInto(QStringLiteral("TMP_KX_OTHER"),
                               QStringLiteral("SELECT V.CODARTICOL FROM ARTICOLE V")));
    Conn->Rollback();
}
