// The application's exception handler: messages of Oracle (as the fake driver's errors carry
// them, with the database layer's prefixes) and of PostgreSQL, each in both dialects, during a
// save and outside one, shown in the error box answered through the scripted modal runner; a
// real foreign-key refusal and a real failed save on the server.

#include "KvxDBTableFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxErrors.h"
#include "framework/data/KvxErrorsText.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageText.h"
#include "platform/toolkit/Forms.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// This is the text for ORA-00054 when the save flag is set. The same error with the flag clear
// gives RecordLocked.
const QString SaveLocked = QStringLiteral(
    "Aceasta salvare incearca sa actualizeze unele documente care acum sunt blocate pentru "
    "editare");
// The trailing blank belongs to the sentence. The translation returns it and the box trims it, so
// a comparison with the box's text needs trimmed() or PrepareMessageText.
const QString RecordLocked =
    QStringLiteral("Aceasta inregistrare este blocata si nu poate fi editata ");
// This is the whole text when no usable constraint name is found. Otherwise a carriage return and
// the name in parentheses follow it, as in "\r(FIRMA1.FK_DOC)".
const QString References =
    QStringLiteral("Exista referinte in baza de date la aceasta inregistrare !");
// The line feed before DETAIL matters: under the Oracle dialect this message is shown whole with
// that feed turned into a carriage return, while under PostgreSQL it shrinks to the References
// sentence and the constraint's name in capitals.
const QString PgForeignKey = QStringLiteral(
    "ERROR:  update or delete on table \"parteneri\" violates foreign key constraint "
    "\"fk_doc_part\" on table \"fact\"\nDETAIL:  Key (codpart)=(7) is still referenced from "
    "table \"fact\".");

// The handler installed, with its boxes answered.
class THandlerHarness : public TKvxScriptedBoxes
{
public:
    // The base with the scripted boxes is complete before the handler is installed, so an error
    // reported from then on finds a runner to answer it.
    THandlerHarness()
        : TKvxScriptedBoxes(true)
    {
        KvxErrors::Initialize();
    }
    // The handler is removed in the destructor's body, while the scripted boxes of the base still
    // exist. Clearing the save flag as well keeps a test that stopped early from changing the
    // wording of the next test's first error.
    ~THandlerHarness()
    {
        KvxErrors::Finalize();
        KvxDBTables::g_SavingRecord = false;
    }

    // Hands what raise throws to the application, as every entry from the toolkit does, and
    // answers the box it shows.
    template<typename TRaise>
    TShown Report(TRaise raise)
    {
        // The answer has to be queued before the raise, because HandleException shows the box and
        // returns only after it has been answered.
        Answer(mrOk);
        // Shown grows over the harness's life. The earlier count tells a box shown by this call
        // from one left by a previous Report.
        const size_t before = Shown.size();
        try {
            raise();
        } catch (...) {
            // The call must stay inside the catch block: it is given no exception object, so the
            // handler can reach the error only while it is the one being handled.
            Application->HandleException(nullptr);
        }
        // This covers both a raise that threw nothing and an error that stayed silent. The failure
        // is recorded without ending the test, and an empty TShown comes back, since back() would
        // give an older box or read an empty list.
        if (Shown.size() == before) {
            ADD_FAILURE() << "no box was shown";
            return {};
        }
        return Shown.back();
    }
};

class KvxErrorsTest : public KvxConnectionTest
{
protected:
    // As a plain member the harness is built with the fixture, before SetUp, and destroyed before
    // the connection fixture's own part. Each test gets a new one, with no boxes left from
    // another.
    THandlerHarness Harness;
};

// The table is checked along two routes: through the application's handler to the box, and
// straight through FormatServerError and TranslateDBError. The second route shows blanks that the
// box would trim away.
TEST_F(KvxErrorsTest, MessagesByDialectAndSave)
{
    // Shown holds the translation's exact text, trailing blanks included. PrepareMessageText is
    // applied to it where it is compared with the box.
    struct TCase
    {
        const char *Name;
        QString Message;
        bool PostgreSQL;
        bool Saving;
        QString Shown;
    };
    // The three bracketed prefixes stand before the code, as the database layer adds them. They
    // must be gone before the ORA- number is read, and none of them appears in an expected text.
    const QString busy =
        QStringLiteral("[FireDAC][Phys][Ora] ORA-00054: resource busy and acquire with NOWAIT");
    // The Oracle dialect takes the name from the parentheses. The PostgreSQL dialect leaves this
    // message as the general "Oracle Error: 2292 - " form.
    const QString childFound = QStringLiteral(
        "[FireDAC][Phys][Ora] ORA-02292: integrity constraint (FIRMA1.FK_DOC) violated - child "
        "record found");
    // In the general form the number loses its leading zeros and the text after the colon keeps
    // its blank: "ORA-00942: table" gives "Oracle Error: 942 -  table", with two blanks. A code
    // that is not decimal, such as 0x5A, gives -1. So does a missing colon, and then everything
    // after "ORA-" is kept as the text. Parentheses in the wrong order, ")(", yield no constraint
    // name. Between bars the first character is dropped, so "|xSoldul nu ajunge|" shows "Soldul nu
    // ajunge", and the ORA-06512 line after it is left out.
    const TCase cases[] = {
        {"busy during a save", busy, false, true, SaveLocked},
        {"busy outside a save", busy, false, false, RecordLocked},
        {"busy, PostgreSQL dialect", busy, true, true, SaveLocked},
        {"busy, lower-case prefix", QStringLiteral("ora-00054: busy"), false, false, RecordLocked},
        {"child record found", childFound, false, false,
         References + QStringLiteral("\r(FIRMA1.FK_DOC)")},
        {"child record found, PostgreSQL dialect", childFound, true, false,
         QStringLiteral("Oracle Error: 2292 -  integrity constraint (FIRMA1.FK_DOC) violated - "
                        "child record found")},
        {"child record found without parentheses",
         QStringLiteral("ORA-02292: integrity constraint violated)("), false, false, References},
        {"application error between bars",
         QStringLiteral("[FireDAC][Phys][Ora] ORA-20999: |xSoldul nu ajunge|\nORA-06512: at "
                        "line 4"),
         false, false, QStringLiteral("Soldul nu ajunge")},
        {"application error without bars", QStringLiteral("ORA-20999: fara bare"), false, false,
         QStringLiteral("Oracle Error: 20999 -  fara bare")},
        {"deadlock", QStringLiteral("ORA-00060: deadlock detected"), false, false,
         QStringLiteral("A aparut un conflict cu o alta tranzactie la salvarea "
                        "documentului.\rIncearca din nou")},
        {"voucher", QStringLiteral("ORA-20200: voucher"), false, false,
         QStringLiteral("Exista voucher generat! Nu se poate sterge documentul.")},
        {"other code keeps the blank after the colon",
         QStringLiteral("[FireDAC][Phys][Ora] ORA-00942: table or view does not exist"), false,
         false, QStringLiteral("Oracle Error: 942 -  table or view does not exist")},
        {"code that is not a number", QStringLiteral("ORA-0x5A: odd"), false, false,
         QStringLiteral("Oracle Error: -1 -  odd")},
        {"no colon", QStringLiteral("ORA-00054 busy"), false, true,
         QStringLiteral("Oracle Error: -1 - 00054 busy")},
        {"bare ORA-", QStringLiteral("ORA-"), false, false, QStringLiteral("Oracle Error: -1 - ")},
        {"PostgreSQL foreign key", PgForeignKey, true, false,
         References + QStringLiteral("\r(FK_DOC_PART)")},
        {"PostgreSQL foreign key, Oracle dialect", PgForeignKey, false, false,
         QString(PgForeignKey).replace(u'\n', u'\r')},
        {"PostgreSQL refusal without an fk_ name",
         QStringLiteral("ERROR:  update or delete on table \"a\" violates foreign key constraint "
                        "\"a_b_fkey\" on table \"b\""),
         true, false, References},
        {"each prefix removed once", QStringLiteral("[Phys][Phys] [FireDAC]x[Ora] y"), false, false,
         QStringLiteral("[Phys] xy")},
        {"line feeds become carriage returns", QStringLiteral("Linia 1\nLinia 2"), true, false,
         QStringLiteral("Linia 1\rLinia 2")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Both globals must be set before the throw, because the dialect and the save flag are
        // what select the wording for the same server message.
        KvxDBRoutines::g_IsPostgreSQL = c.PostgreSQL;
        KvxDBTables::g_SavingRecord = c.Saving;
        // Emptying the console for each case lets the size check below count the log lines of this
        // error alone.
        Console.clear();
        const TKvxScriptedBoxes::TShown shown =
            Harness.Report([&] { throw EDatabaseError(c.Message); });
        // The box trims the text it shows, so the trailing blank of a sentence is seen here
        // only through the translation itself.
        EXPECT_EQ(shown.Text, KvxMessageText::PrepareMessageText(c.Shown));
        // This repeats the steps by hand: format, turn line feeds into carriage returns,
        // translate. The replacement comes before the translation, so "Linia 1\nLinia 2" reaches
        // TranslateDBError with "\r" between its lines.
        EXPECT_EQ(
            KvxErrorsText::TranslateDBError(
                KvxErrorsText::FormatServerError(c.Message, c.Saving).Text.replace(u'\n', u'\r'),
                c.PostgreSQL),
            c.Shown);
        EXPECT_EQ(shown.Caption, QStringLiteral("Eroare"));
        EXPECT_EQ(shown.Type, mtError);
        // The flag is good for one error. If it stayed set, a later lock error outside a save
        // would be told with the SaveLocked sentence.
        EXPECT_FALSE(KvxDBTables::g_SavingRecord) << "read and cleared by every error";
        // A fatal check, because Console[0] is read next and an empty list has no such element.
        ASSERT_EQ(Console.size(), 1) << qPrintable(Console.join(u'|'));
        // The log keeps the message as it was thrown, with its prefixes and line feeds, although
        // the box shows the translated text.
        EXPECT_TRUE(Console[0].contains(QStringLiteral(" Eroare SERVER  ") + c.Message))
            << qPrintable(Console[0]);
    }
}

// A server that writes its messages in another language still has its foreign-key refusal
// known, by the SQLSTATE and the constraint's name it reports; the words alone decide nothing.
// Any other refusal reads as the server's primary message, its context and detail left to the
// log, or, when a constraint is named, as the framework's sentence with the name.
TEST_F(KvxErrorsTest, PostgreSQLRefusalsKnownByTheirSQLStateInAnyLanguage)
{
    // The dialect stays the same for the whole test; what varies is the SQLSTATE and the
    // constraint's name carried by the error.
    KvxDBRoutines::g_IsPostgreSQL = true;
    // State decides the sentence and Constraint supplies the name after it. With 23503 the name is
    // added when it begins with fk_: fk_doc_part gives "(FK_DOC_PART)", a_b_fkey gives nothing.
    // With 23514 and 23505 any given name is added, as CLIENTI_PKEY shows. Without a name the
    // primary message remains: the leading severity word and its colon go, in either language, and
    // so does everything from the first CONTEXT, DETAIL, LINE or hint line on. A colon inside the
    // message is kept, so "Linia 1: unu" survives together with its second line.
    const struct
    {
        const char *Name;
        QString Message, State, Constraint, Shown;
    } cases[] = {
        {"foreign key, Romanian catalogue",
         QStringLiteral("EROARE:  update sau delete pe tabela \"parteneri\" incalca constrangerea "
                        "de cheie straina \"fk_doc_part\" pe tabela \"fact\""),
         QStringLiteral("23503"), QStringLiteral("fk_doc_part"),
         References + QStringLiteral("\r(FK_DOC_PART)")},
        {"foreign key without an fk_ name", QStringLiteral("EROARE:  x"), QStringLiteral("23503"),
         QStringLiteral("a_b_fkey"), References},
        {"another refusal that reads like one",
         QStringLiteral("ERROR:  update or delete refused by \"fk_x\" on table \"t\""),
         QStringLiteral("23514"), QStringLiteral("fk_x"),
         QStringLiteral("Valoarea nu respecta o regula a bazei de date !\r(FK_X)")},
        // The time-outs are the framework's sentences, the holder kept where it was named.
        {"statement time-out",
         QStringLiteral("ERROR:  canceling statement due to statement timeout"),
         QStringLiteral("57014"), QString(),
         KvxErrorsText::TimeOutText({}, QStringLiteral("57014"))},
        {"lock time-out", QStringLiteral("ERROR:  canceling statement due to lock timeout"),
         QStringLiteral("55P03"), QString(),
         QStringLiteral("Inregistrarea este editata de un alt utilizator")},
        {"lock time-out with its holder",
         QStringLiteral("Inregistrarea este editata de un alt utilizator ion"),
         QStringLiteral("55P03"), QString(),
         QStringLiteral("Inregistrarea este editata de un alt utilizator ion")},
        {"unique key, named",
         QStringLiteral("ERROR:  duplicate key value violates unique constraint \"clienti_pkey\"\n"
                        "DETAIL:  Key (codclient)=(1001) already exists."),
         QStringLiteral("23505"), QStringLiteral("clienti_pkey"),
         QStringLiteral("Exista deja o inregistrare cu aceasta valoare !\r(CLIENTI_PKEY)")},
        {"a procedure's raise: its words, without the context",
         QStringLiteral("ERROR:  Plafonul nu poate fi negativ\nCONTEXT:  PL/pgSQL function "
                        "firma1.pkg_clienti_sp_postrecords(numeric,numeric) line 12 at RAISE"),
         QStringLiteral("P0001"), QString(), QStringLiteral("Plafonul nu poate fi negativ")},
        {"a raise of two lines, in another language, with a hint",
         QStringLiteral("EROARE:  Linia 1: unu\nLinia 2\nSUGESTIE:  x\nCONTEXT:  y"),
         QStringLiteral("P0001"), QString(), QStringLiteral("Linia 1: unu\rLinia 2")},
        {"a statement's error points at its line",
         QStringLiteral("ERROR:  column \"x\" does not exist\nLINE 1: SELECT x FROM t\n"
                        "               ^"),
         QStringLiteral("42703"), QString(), QStringLiteral("column \"x\" does not exist")},
        {"a check refusal without a name", QStringLiteral("ERROR:  new row violates check"),
         QStringLiteral("23514"), QString(), QStringLiteral("new row violates check")},
        {"no state, from a worker thread", QStringLiteral("ERROR:  Stop\nCONTEXT:  z"), QString(),
         QString(), QStringLiteral("Stop")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TKvxScriptedBoxes::TShown shown = Harness.Report([&] {
            // The native code is 0, so nothing but the state and the name can identify the
            // refusal. The name has its own setter, which is why the error is a local object first
            // and is thrown afterwards.
            EDBEngineError error(c.Message, 0, c.State);
            error.SetConstraintName(c.Constraint);
            throw error;
        });
        EXPECT_EQ(shown.Text, KvxMessageText::PrepareMessageText(c.Shown));
    }
    // The statement time-out case above takes its expected text from TimeOutText itself and would
    // agree with whatever that returned. This line ties the text to its first word.
    EXPECT_TRUE(KvxErrorsText::TimeOutText({}, QStringLiteral("57014")).startsWith("Serverul"));

    // A commit whose end is not known is never told as lost with nothing kept.
    const TKvxScriptedBoxes::TShown unknown = Harness.Report(
        [] { SQLError(TSQLErrorCode::CommitUnknown, QStringLiteral("lost after COMMIT")); });
    EXPECT_EQ(unknown.Text, KvxMessageText::PrepareMessageText(KvxErrorsText::CommitUnknownText()));
}

// These are the errors that reach the handler without a server's message: an ordinary C++
// exception, shown as it is, and an abort, which must show nothing.
TEST_F(KvxErrorsTest, PlainExceptionsAndTheSilentAbort)
{
    // The what() text has neither an ORA- code nor a PostgreSQL prefix, so it passes through
    // formatting and translation unchanged.
    const TKvxScriptedBoxes::TShown plain =
        Harness.Report([] { throw std::runtime_error("disk full"); });
    EXPECT_EQ(plain.Text, QStringLiteral("disk full"));
    EXPECT_EQ(plain.Caption, QStringLiteral("Eroare"));

    // No box is scripted: one shown would be counted as unanswered.
    try {
        // Abort throws EAbort, the exception that ends an operation without telling the user.
        Abort();
    } catch (...) {
        Application->HandleException(nullptr);
    }
    // The handler is also called directly, so that its silence on EAbort is checked apart from
    // whatever HandleException does before reaching it.
    KvxErrors::GlobalException->OnException(nullptr, EAbort());
    EXPECT_TRUE(Harness.Runner->Unanswered().isEmpty());

    // Messages of any shape give a text.
    for (const QString &odd : {QString(), QStringLiteral("ORA-:"), QStringLiteral("|"),
                               QStringLiteral("Oracle Error:-"), QString(QChar(0xD800))}) {
        // The one value serves as the save flag in FormatServerError and as the dialect in
        // TranslateDBError, so each text runs with both off and with both on. Among the texts are
        // an empty one, a code with no digits and half of a surrogate pair.
        for (const bool pg : {false, true}) {
            EXPECT_NO_THROW(KvxErrorsText::TranslateDBError(
                KvxErrorsText::FormatServerError(odd, pg).Text, pg));
        }
    }
    // Shut down, the application has no handler left.
    KvxErrors::Finalize();
    EXPECT_FALSE(Application->OnException);
    // The handler is installed again because the harness's destructor will call Finalize once more
    // and expects the state its constructor set up.
    KvxErrors::Initialize();
}

// The code is read out of the already formatted text, not out of the server's message. The words
// match in any case and the number must be followed by " - ". Zero stands for no code, which is
// also the answer for the -1 that formatting writes when it could not read a number.
TEST(KvxErrorsText, OracleCodeReadBack)
{
    const struct
    {
        const char *Message;
        int Code;
    } cases[] = {
        {"Oracle Error: 2292 - x", 2292}, {"ORACLE ERROR: 60 - x", 60}, {"Oracle Error: -1 - x", 0},
        {"Oracle Error: 12", 0},          {"Oracle Error: abc - x", 0}, {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KvxErrorsText::OracleErrorCode(QLatin1String(c.Message)), c.Code) << c.Message;
}

// On the server: the refusal of a delete by the constraint fk_doc_part, and the flag a failed
// save leaves, which the next error reads and clears.
class KvxErrorsPgTest : public KvxDBTablePgTest
{
protected:
    // Optional, because the harness may be made only after SetUp has run, and not at all when the
    // test is skipped. A plain member would install the handler before the fixture knows whether
    // there is a server.
    std::optional<THandlerHarness> Harness;
    void SetUp() override
    {
        KvxDBTablePgTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so this one goes on and
        // has to ask for itself.
        if (!IsSkipped())
            Harness.emplace();
    }
    void TearDown() override
    {
        // The handler goes before the base takes its tables and connection down, the reverse of
        // SetUp. After a skip the optional is empty and reset does nothing.
        Harness.reset();
        KvxDBTablePgTest::TearDown();
    }
};

TEST_F(KvxErrorsPgTest, ForeignKeyRefusalNamesTheConstraint)
{
    AddDocument(71, QStringLiteral("F71"));
    const TKvxScriptedBoxes::TShown shown = Harness->Report([&] {
        // The query lives inside the raising function, so unwinding destroys it before the handler
        // shows the box.
        TSQLQuery query(nullptr);
        query.SetConnection(Connection);
        query.SQL()->SetText(QStringLiteral("DELETE FROM firma1.parteneri WHERE codpart = 7"));
        query.ExecSQL();
    });
    // The box gives the constraint in capitals although the server reports fk_doc_part, the same
    // form as in the scripted cases.
    EXPECT_EQ(shown.Text, References + QStringLiteral("\r(FK_DOC_PART)"));
    // The partner's row is still there, so the message came from a real refusal and the delete
    // changed nothing.
    EXPECT_EQ(ServerValue("SELECT count(*) FROM firma1.parteneri WHERE codpart = 7").toInt(), 1);
}

// Two errors follow one another here. The first comes from the save and uses up the save flag; the
// second is a lock error that must read as one outside a save.
TEST_F(KvxErrorsPgTest, AFailedSaveDoesNotMakeALaterLockErrorASaves)
{
    AddDocument(72, QStringLiteral("F72"));
    TTestDocTable *const table = DocTable(QStringLiteral("TMP_FACT"), 72);
    table->Open();
    table->NetEdit();
    // The document number is what the save is refused for; it comes back inside the procedure's
    // message checked below.
    table->FieldByName(QStringLiteral("NRDOC"))->SetAsString(QStringLiteral("EROARE"));
    const TKvxScriptedBoxes::TShown failed = Harness->Report([&] { table->NetPost(); });
    // The procedure's own words and nothing of the server's context, which the log keeps.
    EXPECT_EQ(failed.Text, QStringLiteral("Documentul EROARE nu poate fi salvat"));
    EXPECT_TRUE(std::any_of(Console.begin(), Console.end(), [](const QString &line) {
        return line.contains("CONTEXT");
    })) << qPrintable(Console.join(u'|'));

    // The second error carries an Oracle message, so the dialect is changed to go with it.
    KvxDBRoutines::g_IsPostgreSQL = false;
    // If the failed post had left its flag set, this same ORA-00054 would show SaveLocked instead
    // of RecordLocked.
    const TKvxScriptedBoxes::TShown locked = Harness->Report(
        [] { throw EDBEngineError(QStringLiteral("ORA-00054: resource busy"), 54, QString()); });
    // The box has cut the blank at the end of the sentence, so the expected text is trimmed too.
    EXPECT_EQ(locked.Text, RecordLocked.trimmed());
}

} // namespace
