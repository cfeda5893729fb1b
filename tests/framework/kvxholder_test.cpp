// The message and trace console: the trace routines with the console closed and open, its
// text rules, search, opacity, the keep rule, saving on close and the stored layout.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxHolderText.h"
#include "framework/data/ProcTimeContor.h"
#include "framework/forms/KvxHolderForm.h"
#include "framework/forms/KvxPersistent.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/PublishedWalk.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Built from the code point U+00AF, so the expected text does not depend on how this source file
// is encoded.
const QString Macron = QString(QChar(0x00AF));

// The expected ruler line, built here without the unit's own MacronRule, so a mistake in that
// function cannot hide in the expected values.
QString Rule(int count)
{
    return QString(count, QChar(0x00AF));
}

QString Joined(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

// Reads the memo line by line, so a comparison does not depend on line breaks or a trailing one;
// an empty memo gives an empty list.
QStringList LinesOf(const TCustomMemo *memo)
{
    QStringList lines;
    for (int i = 0; i < memo->Lines()->Count(); ++i)
        lines << memo->Lines()->Strings(i);
    return lines;
}

// A console with a fixed clock (10.12.2026 12:30:05), its settings and files in a folder of
// its own, and every switch of the unit back at its start value afterwards.
class KvxHolderTest : public testing::Test
{
public:
    // The order matters: the folders and the clock are set before the module starts, so whatever
    // it reads at start already comes from the fixture. A fatal failure here skips the test body,
    // but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ConfigFolder = Folder.path() + QStringLiteral("/cfg/");
        QDir().mkpath(ConfigFolder);
        SetProgramFolder(Folder.path() + QStringLiteral("/prog/"));
        Clock = EncodeDate(2026, 12, 10) + EncodeTime(12, 30, 5, 0);
        // The lambda holds the fixture's this pointer and reads Clock on each call, so a later
        // change of Clock is seen at once. TearDown has to replace it before the fixture is
        // destroyed.
        HolderNow = [this] { return Clock; };
        MLCtrl32Init();
        StartModule(QStringLiteral("KvxHolder"));
    }
    // Undoes SetUp in reverse. Some tests end with the console still open, so the module is
    // stopped first, while the clock and both folders still belong to the fixture.
    void TearDown() override
    {
        StopModule(QStringLiteral("KvxHolder"));
        TKvxPersistenceConfig::Finalize();
        MLCtrl32Done();
        HolderNow = [] { return Now(); };
        SetProgramFolder(QString());
        ConfigFolder.clear();
        // These switches are globals that outlive a test. A value left behind would make the next
        // test depend on the order of the run, so a new switch that a test changes needs its reset
        // here too.
        g_HolderBeep = g_HolderAutoSalvare = g_HolderNoMsg = g_HolderDebug = g_HolderSQL = false;
        g_HolderOpacity = 150;
        g_HolderWidth = 600;
        g_HolderHeight = 200;
        g_HolderTop = 500;
        g_HolderLeft = 300;
        g_DefaultDblClickKMemo = nullptr;
        AutoTestMode = false;
        ScriptRecorderOn = false;
        KvxDBCtrl32Global::g_Interactive = false;
        // Drops the scripted runner, whose answers refer to local variables of the test that
        // installed it.
        SetModalRunner(nullptr);
    }

    // Shows the console with the Debug and SQL boxes as given.
    TMsgHolder *Open(bool debug = true, bool sql = true)
    {
        // The switches are set before the console is shown, because a new console takes its boxes
        // from them.
        g_HolderDebug = debug;
        g_HolderSQL = sql;
        ShowMsgHolder();
        // Reading its own layout wrote a timing line; the tests start from an empty memo.
        g_MsgHolder->MsgMemo->Clear();
        // A plain pointer, good only until the console closes. After HideMsgHolder a test must
        // call Open again or read g_MsgHolder.
        return g_MsgHolder.data();
    }

    // TDateTime counts days, so milliseconds are divided by 86,400,000: 1500 ms adds about
    // 0.0000174. The constant 1000.0 keeps the division in floating point; in integers each step
    // used here would come to 0.
    void Advance(int ms) { Clock += ms / (SecsPerDay * 1000.0); }

    // Only builds the path. SetUp creates the cfg folder but not prog, so a test that writes a
    // file here itself must create the folder first.
    QString ProgramFile(const QString &name) const
    {
        return Folder.path() + QStringLiteral("/prog/") + name;
    }

    QTemporaryDir Folder;
    // The only source of time for the console under test. It moves when a test assigns it or calls
    // Advance, which is why exact times can be expected.
    TDateTime Clock = 0;
};

} // namespace

TEST(KvxHolderText, StripMarkupCodes)
{
    // The table fixes the limits of each code. Only the first $ code goes, wherever it stands:
    // "$5x$6y$0z" keeps $6 and $0. After @ and ^ up to two digits go with the mark, so "@123"
    // leaves "3". A mark with nothing fitting behind it stays, as in "end$", "end&" and "@x^".
    const struct
    {
        const char *Text;
        const char *Stripped;
    } cases[] = {
        {"$1Save&A", "SaveA"}, {"$5x$6y$0z", "x$6y$0z"}, {"a%b~c&d", "abcd"},
        {"@1x^2y", "xy"},      {"@12x^34y", "xy"},       {"@123", "3"},
        {"@x^", "@x^"},        {"end$", "end$"},         {"end&", "end&"},
        {"end@", "end@"},      {"end$1", "end"},         {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripMarkupCodes(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Stripped))
            << c.Text;
}

TEST(KvxHolderText, TimesNamesAndLines)
{
    EXPECT_EQ(HolderElapsedText(EncodeTime(0, 3, 4, 120)), "03:04:120");
    // Hours are dropped, not turned into minutes: 1 h 2 min 0.005 s reads 02:00:005, the same as 2
    // min 0.005 s would.
    EXPECT_EQ(HolderElapsedText(EncodeTime(1, 2, 0, 5)), "02:00:005") << "minutes of the hour";
    EXPECT_EQ(HolderClockText(EncodeDate(2026, 12, 10) + EncodeTime(9, 30, 5, 7)), "09 30:05:007");
    // Dots and slashes of the date vanish, while blanks and colons become underscores. Nothing is
    // padded, so 1:02 stays 1_02 in the next case.
    EXPECT_EQ(HolderSaveFileName("10.12.2026 12:30:05"), "M10122026_12_30_05.txt");
    EXPECT_EQ(HolderSaveFileName("10/12/2026 1:02"), "M10122026_1_02.txt");
    // A doubled carriage return and a single one both end up as one CRLF, so the doubled one
    // leaves no blank line.
    EXPECT_EQ(HolderMessageText("a\r\rb\rc"), "a\r\nb\r\nc");
    EXPECT_EQ(MacronRule(3), Macron + Macron + Macron);

    // The first mark covers positions 0 to 5, the line break is 6 and the second mark starts at 7.
    // Caret 0 therefore gives the first name, 7 the second, and 99, past the end, the last one.
    // Text without a closed pair of marks gives an empty name.
    const struct
    {
        const char *Text;
        int Caret;
        const char *Name;
    } names[] = {
        {"<A: 1>\n<B: 2>", 3, "A: 1"},  {"<A: 1>\n<B: 2>", 1, "A: 1"},
        {"<A: 1>\n<B: 2>", 0, "A: 1"},  {"<A: 1>\n<B: 2>", 7, "B: 2"},
        {"<A: 1>\n<B: 2>", 99, "B: 2"}, {"no marks", 3, ""},
        {"<open only", 5, ""},
    };
    for (const auto &c : names)
        EXPECT_EQ(ConstantNameAt(QString::fromUtf8(c.Text), c.Caret), QString::fromUtf8(c.Name))
            << c.Text << " at " << c.Caret;
}

TEST(KvxHolderOpacity, Steps)
{
    // Each step is 50, held between 50 and 255. The rows sit on both sides of the limits: 100
    // reaches 50 exactly while 99 would give 49, and 205 reaches 255 exactly while 206 would give
    // 256.
    const struct
    {
        int From;
        int Transparent;
        int Opaque;
    } cases[] = {{60, 50, 110}, {230, 180, 255}, {150, 100, 200}, {100, 50, 150},
                 {99, 50, 149}, {205, 155, 255}, {206, 156, 255}};
    for (const auto &c : cases) {
        EXPECT_EQ(TMsgHolder::MoreTransparent(c.From), c.Transparent) << c.From;
        EXPECT_EQ(TMsgHolder::MoreOpaque(c.From), c.Opaque) << c.From;
    }
}

TEST(KvxProcTimeContor, CountsAndTimesKnownNames)
{
    TProcTimeContor holder;
    StopProcAnaliza(&holder, "unknown");
    EXPECT_EQ(holder.Count(), 0) << "an unknown name is not added by a stop";
    StartProcAnaliza(&holder, "GetTextFromServer");
    ASSERT_NE(holder.Find("GetTextFromServer"), nullptr);
    // A start adds the name but counts no call; the count goes up at the stop. Two start and stop
    // pairs therefore give 2 below.
    EXPECT_EQ(holder.Find("GetTextFromServer")->Apeluri, 0);
    StopProcAnaliza(&holder, "GetTextFromServer");
    StartProcAnaliza(&holder, "GetTextFromServer");
    StopProcAnaliza(&holder, "GetTextFromServer");
    EXPECT_EQ(holder.Find("GetTextFromServer")->Apeluri, 2);
    // This measures real time, not the fixture's clock, so only the sign can be checked.
    EXPECT_GE(holder.Find("GetTextFromServer")->Timp, 0);
    EXPECT_EQ(holder.Find("gettextfromserver"), nullptr) << "names are compared exactly";
    StartProcAnaliza(nullptr, "x"); // no holder installed: nothing happens
}

TEST_F(KvxHolderTest, TraceRoutinesWithTheConsoleClosedAndOpen)
{
    // One trace scenario and its expected output. Run gets the fixture so that it can move the
    // clock. Listener is checked with the console closed and open; Msg, K and P are the lines of
    // the three memos and are checked only when it is open.
    struct TCase
    {
        const char *Name;
        std::function<void(KvxHolderTest &)> Run;
        QStringList Listener;
        QStringList Msg;
        QStringList K;
        QStringList P;
    };
    // The line that starts a timing at the fixture's 12:30:05.000. Cases that start one after
    // moving the clock spell out their own time.
    const QString start = QStringLiteral("Start CRONO: 12 30:05:000->");
    // The listener hears the text as passed, codes included, while the memo shows it stripped:
    // "Ctl: $1Save&A" against "Ctl: SaveA". Constants, denials, timings and message box texts are
    // not passed to the listener at all.
    const std::vector<TCase> cases = {
        {"message with codes",
         [](auto &) { TraceMessage("Ctl: ", "$1Save&A"); },
         {"Ctl: $1Save&A"},
         {"Ctl: SaveA"},
         {},
         {}},
        {"always", [](auto &) { TraceAlways("A: ", "x&y"); }, {}, {"A: xy"}, {}, {}},
        {"sql and its time",
         [](KvxHolderTest &t) {
             TraceSQL("select 1");
             // The 1500 ms between the statement and its time line become TIME=00:01:500. The next
             // case makes the same second call without a statement before it and expects no line.
             t.Advance(1500);
             TraceSQLTime("rows");
         },
         {"select 1"},
         {"select 1", "TIME=00:01:500 rows", Rule(30)},
         {},
         {}},
        {"sql time without sql", [](auto &) { TraceSQLTime("rows"); }, {}, {}, {}, {}},
        {"constant once, flag framed",
         [](auto &) {
             // The repeated constant is written once. The FLAG line is also framed, with
             // underscores above and a ruler below.
             TraceConstant("C: ", "one");
             TraceConstant("C: ", "one");
             TraceConstant("FLAG:", "two");
         },
         {},
         {},
         {"<C: one>", QString(24, u'_'), "<FLAG:two>", Rule(24)},
         {}},
        {"denied", [](auto &) { TraceDenied("D: ", "right"); }, {}, {}, {}, {"D: right", Rule(13)}},
        {"step before start", [](auto &) { TimingStep("L", "T"); }, {}, {start + "L T"}, {}, {}},
        {"start, step, start again",
         [](KvxHolderTest &t) {
             // The step comes 250 ms after the start, so total and last step are both 00:00:250.
             // After 1000 ms more the second start first closes the running timing with its total,
             // 00:01:250, and then starts anew at 12 30:06:250.
             StartTiming("A");
             t.Advance(250);
             TimingStep("B", "x");
             t.Advance(1000);
             StartTiming("C");
         },
         {},
         {start + "A", "__ Total=00:00:250(Last step=00:00:250)->B x",
          " Total=00:01:250->Stop prev CRONO", "Start CRONO: 12 30:06:250->C"},
         {},
         {}},
        {"message box text",
         [](auto &) {
             // Title and text come under a ruler and the current time, with the text split into
             // lines. The second call, with both parts empty, adds nothing.
             AddHolderMessage("Titlu", "a\r\rb\rc");
             AddHolderMessage("", "");
         },
         {},
         {Rule(23), "10.12.2026 12:30:05", "Titlu", "a", "b", "c"},
         {},
         {}},
        {"company header once",
         [](auto &) {
             // The second header comes straight after the first and is left out, even though its
             // text differs. Once "m" has been written in between, the same call does write its
             // header.
             TraceFirmaHeader("", "");
             TraceFirmaHeader("F", "L");
             TraceMessage("", "m");
             TraceFirmaHeader("F", "L");
         },
         {"m"},
         {"Administrare KXQSuite", Rule(40), "m", "Firma: F, L", Rule(40)},
         {},
         {}},
    };

    QStringList heard;
    g_TraceListener = std::make_unique<TTraceListener>();
    g_TraceListener->OnTrace = [&](QObject *, const QString &text) { heard << text; };
    for (const TCase &c : cases) {
        for (const bool open : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (open ? " (open)" : " (closed)"));
            // Each run starts from the same time, since the one before may have moved the clock.
            Clock = EncodeDate(2026, 12, 10) + EncodeTime(12, 30, 5, 0);
            if (open)
                Open();
            // Cleared after Open, so that only what the case itself causes is counted.
            heard.clear();
            // Has to come after Open, because reading the layout starts a timing. Without the
            // reset, "step before start" would continue that timing instead of opening its own.
            g_TimingStart = g_TimingLastStep = g_SQLStart = 0;
            c.Run(*this);
            EXPECT_EQ(heard, c.Listener) << "the listener hears with or without a console";
            if (!open) {
                // Tracing with the console closed must not create one.
                EXPECT_EQ(g_MsgHolder, nullptr);
                continue;
            }
            EXPECT_EQ(LinesOf(g_MsgHolder->MsgMemo), c.Msg);
            EXPECT_EQ(LinesOf(g_MsgHolder->KMemo), c.K);
            EXPECT_EQ(LinesOf(g_MsgHolder->PMemo), c.P);
            // Closing destroys the console, so the next case gets a new one with empty memos.
            g_MsgHolder->HideMsgHolder();
            EXPECT_EQ(g_MsgHolder, nullptr) << "a closed console is gone";
            EXPECT_FALSE(ConsoleActive);
        }
    }
}

TEST_F(KvxHolderTest, OptionsDecideWhatIsWritten)
{
    // With both boxes off, messages and timings are held back by Debug and statements by SQL.
    // TraceAlways passes regardless, and is the one line expected.
    TMsgHolder *holder = Open(false, false);
    TraceMessage("", "debug off");
    TraceSQL("sql off");
    StartTiming("off");
    TraceAlways("", "always");
    EXPECT_EQ(LinesOf(holder->MsgMemo), QStringList{"always"});

    holder->BTrace->Click();
    EXPECT_TRUE(g_HolderDebug) << "the Debug box acts at once";
    holder->SQL->Click();
    EXPECT_TRUE(g_HolderSQL);
    holder->NoMsg->Click();
    EXPECT_TRUE(g_HolderNoMsg);
    holder->Beep->Click();
    EXPECT_FALSE(g_HolderBeep) << "Beep is taken on close";
    holder->HideMsgHolder();
    EXPECT_TRUE(g_HolderBeep);

    // The remembered options check the boxes of the next console.
    holder = Open(true, true);
    EXPECT_TRUE(holder->Beep->Checked());
    EXPECT_TRUE(holder->NoMsg->Checked());
    holder->HideMsgHolder();

    // While the recorder runs, its memo is the console's and trace lines stay out of it.
    ScriptRecorderOn = true;
    holder = Open();
    // SkipHolder keeps ordinary traces and message box texts out of the memo, although Debug and
    // SQL are on. TraceAlways still gets through.
    EXPECT_TRUE(holder->SkipHolder);
    TraceMessage("", "x");
    AddHolderMessage("t", "x");
    TraceAlways("", "always");
    EXPECT_EQ(LinesOf(holder->MsgMemo), QStringList{"always"});
}

TEST_F(KvxHolderTest, OpacityButtonsAndPanels)
{
    TMsgHolder *holder = Open();
    EXPECT_TRUE(holder->AlphaBlend());
    EXPECT_EQ(holder->AlphaBlendValue(), 150) << "the remembered opacity";
    // BPlus makes the window more transparent, so the value falls from 150 to 100; clicking the
    // date panel steps the same way, and BMinus goes back up.
    holder->BPlus->Click();
    EXPECT_EQ(holder->AlphaBlendValue(), 100);
    // Set by hand near the limit, so the next click is cut off: 60 stops at 50 instead of 10, and
    // 230 below stops at 255 instead of 280.
    holder->SetAlphaBlendValue(60);
    holder->PDate->Click();
    EXPECT_EQ(holder->AlphaBlendValue(), 50);
    holder->SetAlphaBlendValue(230);
    holder->BMinus->Click();
    EXPECT_EQ(holder->AlphaBlendValue(), 255);
    holder->HideMsgHolder();
    EXPECT_EQ(g_HolderOpacity, 255) << "remembered on close";
    EXPECT_EQ(Open()->AlphaBlendValue(), 255);
}

TEST_F(KvxHolderTest, ClearKeepsTheLinesNamedInKeep)
{
    TMsgHolder *holder = Open();
    const QStringList lines = {"select a", "other", "x SQL b", "Sql", "none"};
    holder->MsgMemo->SetText(Joined(lines));
    holder->KMemo->SetText("k");
    holder->PMemo->SetText("p");
    holder->Keep->SetText("sql");
    // A line stays if it contains a keep text anywhere, in any letter case: "sql" keeps "x SQL b"
    // and "Sql" but not "select a". The rule covers the message memo only; the other two are
    // emptied.
    holder->BClear->Click();
    EXPECT_EQ(LinesOf(holder->MsgMemo), QStringList({"x SQL b", "Sql"}));
    EXPECT_EQ(holder->KMemo->Text(), "");
    EXPECT_EQ(holder->PMemo->Text(), "");

    holder->MsgMemo->SetText(Joined(lines));
    holder->Keep->SetText("other\r\nNONE");
    holder->BClear->Click();
    EXPECT_EQ(LinesOf(holder->MsgMemo), QStringList({"other", "none"})) << "any of the keep lines";

    // An empty keep list must keep nothing, although an empty text is contained in every line.
    holder->Keep->Clear();
    holder->BClear->Click();
    EXPECT_EQ(holder->MsgMemo->Text(), "");
}

TEST_F(KvxHolderTest, FindAndFindNext)
{
    TMsgHolder *holder = Open();
    holder->MsgMemo->SetText("abc\r\nfoo ABC\r\nabc");
    holder->Search->SetText("aBc");
    // KeyDown takes the key by reference and sets it to 0 once handled, so it has to be assigned
    // again before each call.
    WORD key = VK_F5;
    holder->KeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(holder->MsgMemo->SelStart(), 0) << "without a search text, find-next finds";
    EXPECT_EQ(holder->MsgMemo->SelLength(), 3);
    // The find from the start leaves SelIndex just past the match, counted from 1: position 1 plus
    // 3 characters gives 4.
    EXPECT_EQ(holder->SelIndex, 4);

    // Pairs of selection start and SelIndex. A line break counts as two characters, so "ABC"
    // starts at 9 and the last "abc" at 14. Find-next stores the match's own position counted from
    // 1, hence 10 and 15.
    const int next[][2] = {{9, 10}, {14, 15}};
    for (const auto &[start, index] : next) {
        key = VK_F5;
        holder->KeyDown(key, {});
        EXPECT_EQ(holder->MsgMemo->SelStart(), start);
        EXPECT_EQ(holder->MsgMemo->SelLength(), 3);
        EXPECT_EQ(holder->SelIndex, index);
    }
    key = VK_F5;
    holder->KeyDown(key, {});
    EXPECT_EQ(holder->SelIndex, 15) << "nothing more: selection and index stay";

    key = VK_F4;
    holder->KeyDown(key, {});
    EXPECT_EQ(holder->MsgMemo->SelStart(), 0) << "F4 finds from the start again";
    holder->Search->SetText("zzz");
    holder->BFind->Click();
    // A find from the start without a hit resets the index, unlike the failed find-next above,
    // which leaves it alone.
    EXPECT_EQ(holder->SelIndex, 0);

    key = VK_F4;
    holder->KeyDown(key, TShiftState{ssAlt});
    EXPECT_EQ(key, 0) << "Alt+F4 is swallowed";
    EXPECT_EQ(holder->SearchText, "zzz");
    EXPECT_EQ(g_MsgHolder, holder) << "and does not close";
}

TEST_F(KvxHolderTest, AutoSaveOnCloseAndReload)
{
    g_HolderAutoSalvare = true;
    TMsgHolder *holder = Open();
    EXPECT_EQ(holder->PDate->Caption(), "10.12.2026 12:30:05");
    TraceMessage("", "line one");
    TraceConstant("K: ", "c");
    holder->SetBounds(40, 60, 640, 260);
    holder->HideMsgHolder();

    // The name comes from the opening time shown in the date panel. The other memos use the same
    // name with a letter after the extension, as in .txtK.
    const QString name = ProgramFile("Mesaje/M10122026_12_30_05.txt");
    EXPECT_EQ(g_LastHolderSaveName, name);
    EXPECT_EQ(ReadTextFile(name), "line one\r\n");
    EXPECT_EQ(ReadTextFile(name + "K"), "<K: c>\r\n");
    EXPECT_FALSE(FileExists(name + "P")) << "an empty memo is not saved";

    ReloadMsgHolder();
    holder = g_MsgHolder.data();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(LinesOf(holder->MsgMemo), QStringList{"line one"});
    // The caret is placed at the end of the reloaded text.
    EXPECT_EQ(holder->MsgMemo->SelStart(), holder->MsgMemo->TextLength());
    EXPECT_EQ(LinesOf(holder->KMemo), QStringList{"<K: c>"});
    EXPECT_EQ(holder->BoundsRect(), QRect(40, 60, 640, 260));

    // Reloading an open console keeps its left position and handler.
    int calls = 0;
    holder->OnDblClickKMemo = [&](QObject *, const QString &) { ++calls; };
    holder->SetLeft(77);
    // A guarded pointer becomes null when the console is destroyed, so it can be tested after the
    // reload, when a plain pointer could not.
    const QPointer<TMsgHolder> old = holder;
    ReloadMsgHolder();
    ASSERT_NE(g_MsgHolder, nullptr);
    // A new console: the old one is gone or at least no longer the console (a new one may take
    // the freed one's address, so the addresses alone prove nothing).
    EXPECT_TRUE(old.isNull() || old.data() != g_MsgHolder.data());
    EXPECT_EQ(g_MsgHolder->Left(), 77);
    ASSERT_TRUE(g_MsgHolder->OnDblClickKMemo);
}

TEST_F(KvxHolderTest, LayoutRoundTripAndBadValues)
{
    TMsgHolder *holder = Open();
    holder->SetBounds(100, 120, 720, 310);
    holder->Panel4->SetWidth(260);
    holder->Panel3->SetHeight(95);
    holder->HideMsgHolder();

    // Different from the stored 720 x 310, so the result shows which source won.
    g_HolderWidth = 500;
    g_HolderHeight = 150;
    holder = Open();
    EXPECT_EQ(holder->Width(), 720) << "the stored layout wins over the remembered size";
    EXPECT_EQ(holder->Height(), 310);
    EXPECT_EQ(holder->Panel4->Width(), 260);
    EXPECT_EQ(holder->Panel3->Height(), 95);
    holder->HideMsgHolder();

    // Values that are not numbers are passed over; tiny ones give the smallest window.
    TKvxPersistenceConfig::SetPersistencePath(ConfigFolder + "stiva");
    IKvxWriter *writer = TKvxPersistenceConfig::GetWriter();
    // Three kinds of bad value. "wide" is no number, so the width falls back to the remembered
    // one; "10" is a number but too small and is raised to MinHeight; "1e3" would give 1000 if
    // read as floating point.
    writer->WriteProperty("Form@stiva", "MsgHolder_Width", "wide");
    writer->WriteProperty("Form@stiva", "MsgHolder_Height", "10");
    writer->WriteProperty("Form@stiva", "Panel4_Width", "1e3");
    // Written out and the path cleared before the console opens, so that it finds these values in
    // the file when it reads its layout.
    writer->Flush();
    TKvxPersistenceConfig::SetPersistencePath(QString());
    // Set after the close and unlike the earlier 720, so a width of 650 can only come from the
    // fallback.
    g_HolderWidth = 650;
    holder = Open();
    EXPECT_EQ(holder->Width(), 650);
    EXPECT_EQ(holder->Height(), TMsgHolder::MinHeight);
    EXPECT_LT(holder->Panel4->Width(), 1000) << "1e3 is no decimal text";
    EXPECT_EQ(holder->Panel3->Height(), 95) << "the good values are still read";
}

TEST_F(KvxHolderTest, PlaceOnShow)
{
    g_HolderLeft = -20;
    g_HolderTop = 5000;
    TMsgHolder *holder = Open();
    // A place off the screen goes to 50 pixels before the far edge, on either side: a left of -20
    // ends up at the right, not at 0.
    EXPECT_EQ(holder->Left(), Screen->Width() - 50) << "kept on screen";
    EXPECT_EQ(holder->Top(), Screen->Height() - 50);
    EXPECT_EQ(holder->FormStyle(), fsStayOnTop);
    holder->HideMsgHolder();

    AutoTestMode = true;
    holder = Open();
    // Auto test mode uses a fixed rectangle, whatever place and size the console had when it was
    // last closed.
    EXPECT_EQ(holder->BoundsRect(), QRect(55, 825, 600, 180));
}

TEST_F(KvxHolderTest, FailedWritesOnCloseAreShownAndTheConsoleCloses)
{
    KvxDBCtrl32Global::g_Interactive = true;
    auto runner = std::make_unique<TScriptedModalRunner>();
    // Taken before the move, because the runner then belongs to the toolkit; it can be used as
    // long as that runner stays installed.
    TScriptedModalRunner *answers = runner.get();
    SetModalRunner(std::move(runner));
    QStringList shown;
    // One answer for each message expected. Each notes the caption and ends the dialog with OK, so
    // the close can go on.
    for (int i = 0; i < 2; ++i) {
        answers->Answer([&](TCustomForm &form) {
            shown << form.Caption();
            form.SetModalResult(mrOk);
        });
    }

    // A folder where the layout file goes, a file where the messages folder goes.
    QDir().mkpath(ConfigFolder + "stiva");
    // The program folder must exist first, or the blocking file below could not be written.
    QDir().mkpath(ProgramFile(""));
    WriteTextFile(ProgramFile("Mesaje"), "x");
    g_HolderAutoSalvare = true;
    TMsgHolder *holder = Open();
    TraceMessage("", "kept?");
    holder->HideMsgHolder();
    EXPECT_EQ(g_MsgHolder, nullptr);
    EXPECT_FALSE(ConsoleActive);
    // Both failures are reported, so the first does not stop the layout from being tried, and
    // neither keeps the console open.
    EXPECT_EQ(shown.size(), 2) << "the messages folder and the layout";
    EXPECT_EQ(answers->Pending(), 0u);
    EXPECT_TRUE(g_LastHolderSaveName.isEmpty());
}

TEST_F(KvxHolderTest, ConstantDoubleClickAndComponents)
{
    TMsgHolder *holder = Open();
    TraceConstant("A: ", "1");
    TraceConstant("B: ", "2");
    QStringList names;
    bool busy = false;
    g_DefaultDblClickKMemo = [&](QObject *, const QString &name) {
        names << name;
        busy = g_DblClickKMemoBusy;
    };
    // The first constant and its line break take 8 characters, so position 10 lies inside "<B:
    // 2>".
    holder->KMemo->SetSelStart(10);
    holder->KMemo->OnDblClick(holder->KMemo);
    EXPECT_EQ(names, QStringList{"B: 2"});
    // The busy flag is up only while the handler runs: it was read as true inside the handler and
    // is down again after it.
    EXPECT_TRUE(busy);
    EXPECT_FALSE(g_DblClickKMemoBusy);

    // Owned by the application, so that the component listing has a known entry to find.
    auto *component = new TComponent(Application.Get());
    component->SetName("Probe");
    holder->MsgMemo->SetText("last");
    holder->BComponents->Click();
    const QString text = holder->MsgMemo->Text();
    EXPECT_TRUE(text.contains("Active component[TComponent=Probe]\r\n")) << qPrintable(text);
    EXPECT_FALSE(text.contains("[Form TMsgHolder")) << "not the console itself";
    // The listing goes in front of the text already in the memo.
    EXPECT_TRUE(text.endsWith("last"));
    // The application outlives the test, so the probe is removed here and does not turn up in
    // later listings.
    delete component;
}

TEST_F(KvxHolderTest, ConsoleClassIsRegisteredAndItsPropertiesReadBack)
{
    EXPECT_TRUE(GetClass(QStringLiteral("TMsgHolder")));
    int classes = 0;
    // Returns one text for each failure, so an empty list is a pass and the joined texts tell what
    // went wrong.
    const QStringList failures = published_walk::WalkRegisteredClasses(classes);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}
