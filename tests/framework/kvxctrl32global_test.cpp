/*
 * Checks the framework's global routines: the button and token lists, the date and number text
 * helpers, menu numbering, ini files found by name, the designer's hit test, module start-up and
 * the design-record table. Much of what is tested lives in process-wide state, such as the global
 * token list, the program folder, the current directory, an environment variable and the designer
 * flags. Fixtures set that state before a test and put it back afterwards, because later tests in
 * the same binary read the same globals. Expected values are mostly tables of literal cases,
 * looped over so that a failing row names itself.
 */
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/DesignFiles.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/designer/ChooseFrm.h"
#include "framework/designer/DesignForm.h"
#include "framework/forms/KvxCustomizers.h"
#include "framework/startup/KvxFrameworkModules.h"

#include "framework/base/KvxHooks.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/MouseInput.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The global-routines module around each test, as the program's start-up list runs it.
class KvxCtrl32GlobalTest : public testing::Test
{
protected:
    // ParsingTokens exists between these two calls, so tests built on this fixture begin with a
    // fresh token list and leave none behind.
    void SetUp() override { KvxCtrl32GlobalInit(); }
    void TearDown() override { KvxCtrl32GlobalDone(); }
};

} // namespace

TEST_F(KvxCtrl32GlobalTest, ButtonListGrowsBySixteenUpToItsLastIndex)
{
    TKvxButtonList list;
    struct Step
    {
        int Entries;
        int Capacity;
    };
    // Steps must ascend, because the same list is topped up from one row to the next. Capacity is
    // the count rounded up to a multiple of 16: 17 entries need two blocks, 32, and 8193 entries
    // are 512 full blocks plus one, so 513 * 16 = 8208.
    const Step steps[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {33, 48}, {8193, 8208}};
    for (const Step &step : steps) {
        // The flag is worked out from the count before the entry goes in, so entry i is enabled
        // when i is even. The checks on 8192 and 8191 below rely on that.
        while (list.Count() < step.Entries)
            list.Add(nullptr, list.Count() % 2 == 0);
        EXPECT_EQ(list.Capacity(), step.Capacity) << step.Entries << " entries";
    }
    // Entries 0 to 8192 exist; one more is a range error that changes nothing.
    EXPECT_TRUE(list.Enabled(8192));
    // With 8193 entries in a capacity of 8208 there is still room for 15 more, so the refusal
    // comes from the index limit and not from a lack of storage.
    EXPECT_THROW(list.Add(nullptr, true), ERangeError);
    EXPECT_EQ(list.Count(), 8193);
    EXPECT_EQ(list.Capacity(), 8208);
    // The last two entries have opposite flags, which shows that the refused call, made with true,
    // did not overwrite either of them.
    EXPECT_TRUE(list.Enabled(8192));
    EXPECT_FALSE(list.Enabled(8191));
}

TEST_F(KvxCtrl32GlobalTest, ButtonListKeepsEntriesAndAnswersNothingOutsideThem)
{
    TKvxButtonList list;
    auto kept = std::make_unique<TButton>(nullptr);
    auto freed = std::make_unique<TButton>(nullptr);
    // The same button goes into entries 0 and 2. Deleting entry 0 must therefore work by index,
    // since a deletion by pointer would empty entry 2 as well.
    list.Add(kept.get(), true);
    list.Add(freed.get(), true);
    list.Add(kept.get(), false);

    // Delete forgets the button only: the entry, its state and the count stay.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Buttons(0), nullptr);
    EXPECT_TRUE(list.Enabled(0));
    // An entry without a button still takes a new state, so index and flag stay usable after
    // Delete.
    list.SetEnabled(0, false);
    EXPECT_FALSE(list.Enabled(0));

    // The list does not own its buttons, and a freed one reads as none.
    EXPECT_EQ(list.Buttons(1), freed.get());
    // The button is destroyed while entry 1 still refers to it. Reading the entry afterwards must
    // give null and not a dangling pointer.
    freed.reset();
    EXPECT_EQ(list.Buttons(1), nullptr);
    EXPECT_EQ(list.Buttons(2), kept.get());

    // Index 3 is the count, the first one past the end. Indexes 3 and 4 lie inside the allocated
    // 16 places, 100 lies beyond them and -1 before them, so the bound has to be the count and not
    // the capacity.
    for (const int outside : {3, 4, 100, -1}) {
        SCOPED_TRACE(outside);
        // Enabled is set to true here and must read false below, which proves that the write was
        // dropped and not stored in a spare place.
        list.SetEnabled(outside, true);
        list.Delete(outside);
        EXPECT_EQ(list.Buttons(outside), nullptr);
        EXPECT_FALSE(list.Enabled(outside));
    }
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Buttons(2), kept.get()) << "writes outside the list touch no entry";
}

TEST_F(KvxCtrl32GlobalTest, ParsingTokensKeepNamedValues)
{
    TCstParsingTokens tokens;
    // The third argument decides whether the name is stored between << and >>. The marked and the
    // bare form are different keys, which is why the second Add does not collide with the first.
    tokens.Add(QStringLiteral("Client"), QStringLiteral("Popescu"), true);
    tokens.Add(QStringLiteral("Client"), QStringLiteral("bare"), false);
    EXPECT_EQ(tokens.Count(), 2) << "the marked and the bare name are two tokens";
    EXPECT_EQ(tokens.Items(0), QStringLiteral("<<Client>>"));
    // Values takes the name as stored, markers included, and ignores letter case.
    EXPECT_EQ(tokens.Values(QStringLiteral("<<CLIENT>>")), QStringLiteral("Popescu"));
    EXPECT_EQ(tokens.Values(QStringLiteral("Client")), QStringLiteral("bare"));

    try {
        // This becomes <<client>> and meets the stored <<Client>>. The message is compared too,
        // hence a try block in place of EXPECT_THROW.
        tokens.Add(QStringLiteral("client"), QStringLiteral("x"), true);
        FAIL() << "a name present in another letter case is a duplicate";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCstParsingTokens.Add: Item already exists!"));
    }

    // Setting an absent name appends it, even empty; setting a present one empty removes it.
    tokens.SetValues(QStringLiteral("Empty"), QString());
    EXPECT_EQ(tokens.Count(), 3);
    EXPECT_EQ(tokens.Items(2), QStringLiteral("Empty"));
    tokens.SetValues(QStringLiteral("client"), QStringLiteral("changed"));
    EXPECT_EQ(tokens.Values(QStringLiteral("Client")), QStringLiteral("changed"));
    // Only the bare token goes, taking the count from 3 to 2. The marked <<Client>> is another key
    // and stays, now followed by Empty.
    tokens.SetValues(QStringLiteral("CLIENT"), QString());
    EXPECT_EQ(tokens.Count(), 2);

    // After the removal 2 is the count, so it is just outside the list. Items answers an empty
    // text there and does not throw.
    for (const int outside : {-1, 2, 50})
        EXPECT_TRUE(tokens.Items(outside).isEmpty()) << outside;
    // The flag has the same meaning as in Add, so this removes <<Client>>. The next call names
    // nothing in the list and must pass without an error.
    tokens.Del(QStringLiteral("client"), true);
    tokens.Del(QStringLiteral("absent"), false);
    EXPECT_EQ(tokens.Count(), 1);
    // Empty was at index 1 and has moved down to 0, so an index is not a lasting handle to a
    // token.
    EXPECT_EQ(tokens.Items(0), QStringLiteral("Empty"));
}

TEST_F(KvxCtrl32GlobalTest, ReplaceTokensUsesTheGlobalListInOrder)
{
    ASSERT_NE(ParsingTokens, nullptr);
    // The value of Client contains the marker of Nr, which is added after it. Going through the
    // list in order turns <<client>> into "Popescu <<Nr>>" and then into "Popescu 7"; with the two
    // tokens swapped, Nr would already have had its turn when its marker appeared.
    ParsingTokens->Add(QStringLiteral("Client"), QStringLiteral("Popescu <<Nr>>"), true);
    ParsingTokens->Add(QStringLiteral("Nr"), QStringLiteral("7"), true);
    // A token with an empty name must not fill the text with its value.
    ParsingTokens->SetValues(QString(), QStringLiteral("!"));

    QString text = QStringLiteral("Client: <<client>>, <<CLIENT>>.");
    TCstParsingTokens::ReplaceTokens(text);
    EXPECT_EQ(text, QStringLiteral("Client: Popescu 7, Popescu 7."))
        << "marked tokens in any letter case; the bare word stays; later lines see earlier "
           "replacements";

    // With the module shut down there is no global list, and ReplaceTokens must leave the text as
    // it is.
    KvxCtrl32GlobalDone();
    QString untouched = QStringLiteral("<<Nr>>");
    TCstParsingTokens::ReplaceTokens(untouched);
    EXPECT_EQ(untouched, QStringLiteral("<<Nr>>"));
    // Starts the module again so that the shut-down in TearDown has a matching start.
    KvxCtrl32GlobalInit();
}

TEST(CompleteDateText, CompletesDayMonthAndYearAndKeepsTheTime)
{
    struct Case
    {
        const char *Typed;
        const char *Completed;
    };
    // Year 2024 and month 3 are the defaults used for missing parts. A bare "5" gets both, and
    // "15.7" gets a two-digit month and the year, while the day keeps its typed width and a
    // two-digit year stays two digits. A year with a gap, "20 4", comes out as 2024. Without a day
    // there is nothing to complete: blank dates become empty and ".7.24" is left alone.
    const Case cases[] = {
        {"5", "5.03.2024"},
        {"5. .", "5.03.2024"},
        {" 5.  .    ", "5.03.2024"},
        {"15.7", "15.07.2024"},
        {"15.7.24", "15.07.24"},
        {"15.10.", "15.10.2024"},
        {"15.07.20 4", "15.07.2024"},
        {"15.07.2023 12:30", "15.07.2023 12:30"},
        {"15.7 .     12:30", "15.07.2024 12:30"},
        {"15.07.2023 12:30:45", "15.07.2023 12:30:45"},
        {" .  . ", ""},
        {"", ""},
        {".7.24", ".7.24"},
    };
    for (const Case &c : cases) {
        QString text = QString::fromLatin1(c.Typed);
        // The text is completed in place. Year and month are passed in, so the results do not
        // depend on the day the test runs.
        CompleteDateText(text, 2024, 3);
        EXPECT_EQ(text, QString::fromLatin1(c.Completed)) << '"' << c.Typed << '"';
    }
}

TEST(PadNumber, PadsOnTheLeftOfTheSign)
{
    struct Case
    {
        int MinLength;
        char Pad;
        qint64 Value;
        const char *Text;
    };
    // The sign counts towards the length: -5 has two characters, so a length of 4 adds two blanks
    // before it. A longer text is not cut, as 123 at length 2 shows. The lowest 64-bit value has
    // 20 characters with its sign and gets one blank at 21; its positive counterpart does not fit
    // the type, so it cannot be formatted by negating it first.
    const Case cases[] = {
        {2, ' ', 7, " 7"},
        {2, ' ', 123, "123"},
        {4, ' ', -5, "  -5"},
        {5, '0', 42, "00042"},
        {0, ' ', 0, "0"},
        {3, ' ', -123, "-123"},
        {21, ' ', INT64_MIN, " -9223372036854775808"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PadNumber(c.MinLength, QChar::fromLatin1(c.Pad), c.Value),
                  QString::fromLatin1(c.Text));
}

TEST(NumberMenuItems, NumbersTaggedLeavesAtEveryLevel)
{
    TMenuItem root(nullptr);
    // Returns the new item so that a submenu can be built below it.
    auto add = [](TMenuItem *parent, const char *caption, int tag) {
        auto *item = new TMenuItem(parent);
        item->SetCaption(QString::fromLatin1(caption));
        item->SetTag(tag);
        parent->Add(item);
        return item;
    };
    // The tag is the number to show, right-aligned to two places, so 3 gives " 3 - Open" and 12
    // gives "12 - Daily". Tag 0 leaves a caption alone, and so does having sub-items: Reports
    // keeps its text despite tag 9, while the item below it is numbered.
    add(&root, "Open", 3);
    add(&root, "About", 0);
    TMenuItem *reports = add(&root, "Reports", 9);
    add(reports, "Daily", 12);
    NumberMenuItems(&root);
    EXPECT_EQ(root.Items(0)->Caption(), QStringLiteral(" 3 - Open"));
    EXPECT_EQ(root.Items(1)->Caption(), QStringLiteral("About"));
    EXPECT_EQ(reports->Caption(), QStringLiteral("Reports")) << "an item with sub-items";
    EXPECT_EQ(reports->Items(0)->Caption(), QStringLiteral("12 - Daily"));
}

// --- Ini files beside the program ------------------------------------------------------------

namespace {

// A program folder, a user's data folder and a current folder of the test's own.
class ProgramIniTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The old value has to be saved before the next line replaces it. The writable data folder
        // is expected to follow XDG_DATA_HOME, so the tests do not touch the real user's files.
        FOldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", FData.path().toUtf8());
        FOldCurrent = QDir::currentPath();
        QDir::setCurrent(FCurrent.path());
    }
    void TearDown() override
    {
        // Leaves the temporary folder before the QTemporaryDir members are destroyed, since they
        // delete their folders and the process should not stand in a deleted one.
        QDir::setCurrent(FOldCurrent);
        // The program folder is kept outside the fixture, so a value set by one test would reach
        // the next.
        SetProgramFolder(QString());
        qputenv("XDG_DATA_HOME", FOldData);
    }
    static QString ReadFile(const QString &fileName)
    {
        // A missing file reads as empty text, so a check for some content fails as an ordinary
        // expectation.
        return FileExists(fileName) ? ReadTextFile(fileName) : QString();
    }

    // Three separate folders, so the place where a file turns up tells which lookup rule was
    // applied.
    QTemporaryDir FData;
    QTemporaryDir FProgram;
    QTemporaryDir FCurrent;
    QByteArray FOldData;
    QString FOldCurrent;
};

} // namespace

TEST_F(ProgramIniTest, PlainNamesLieBesideTheProgram)
{
    SetProgramFolder(FProgram.path());
    const QString file = FProgram.filePath(QStringLiteral("Defaults.Ini"));
    // This reader takes no default and answers empty for a missing file, whereas ReadIniString
    // below hands back the caller's "9".
    EXPECT_EQ(ReadProgramIniString(QStringLiteral("BigFont"), QStringLiteral("Size"),
                                   QStringLiteral("Defaults.Ini")),
              QString())
        << "a missing file";
    EXPECT_EQ(ReadIniString(QStringLiteral("BigFont"), QStringLiteral("Size"), QStringLiteral("9"),
                            QStringLiteral("Defaults.Ini")),
              QStringLiteral("9"));

    AtomicWriteFile(file, "[BigFont]\r\nSize=10\r\n[Other]\r\nKeep=1\r\n");
    // Section, key and file name are all given in another letter case than on disk. The file must
    // be found even on a case-sensitive file system.
    EXPECT_EQ(ReadProgramIniString(QStringLiteral("bigfont"), QStringLiteral("SIZE"),
                                   QStringLiteral("defaults.ini")),
              QStringLiteral("10"));
    WriteIniString(QStringLiteral("BigFont"), QStringLiteral("Size"), QStringLiteral("12"),
                   QStringLiteral("Defaults.Ini"));
    EXPECT_EQ(ReadIniString(QStringLiteral("BigFont"), QStringLiteral("Size"), QString(),
                            QStringLiteral("Defaults.Ini")),
              QStringLiteral("12"));
    // Writing one key must keep the other sections of the file.
    EXPECT_TRUE(ReadFile(file).contains(QStringLiteral("Keep=1")));
    // A plain name must not be resolved against the current folder, where a stray copy would
    // otherwise appear.
    EXPECT_FALSE(FileExists(FCurrent.filePath(QStringLiteral("Defaults.Ini"))));
}

TEST_F(ProgramIniTest, WritesGoToTheWritableFolderWhenTheProgramFolderIsNot)
{
    // Running as root ignores permissions: the program folder is one that cannot be made.
    AtomicWriteFile(FProgram.filePath(QStringLiteral("file")), "x");
    // The path leads through a plain file, so no folder can be made there, whatever rights the
    // user has.
    SetProgramFolder(FProgram.filePath(QStringLiteral("file/program")));
    const QString own = FData.path() + QStringLiteral("/framework_tests/");

    WriteIniString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"),
                   QStringLiteral("Monitor.ini"));
    EXPECT_TRUE(ReadFile(own + QStringLiteral("Monitor.ini")).contains(QStringLiteral("K=v")));
    // Reading has to fall back to the same folder as writing, or a saved value would seem lost.
    EXPECT_EQ(ReadProgramIniString(QStringLiteral("S"), QStringLiteral("K"),
                                   QStringLiteral("Monitor.ini")),
              QStringLiteral("v"));

    // The name is given without an extension, and .ini is added to it.
    std::unique_ptr<TMemIniFile> ini = OpenProgramIni(QStringLiteral("KXQMenuDate_1"));
    EXPECT_EQ(ini->FileName(), own + QStringLiteral("KXQMenuDate_1.ini"));
    ini->WriteString(QStringLiteral("Tree"), QStringLiteral("Width"), QStringLiteral("200"));
    // TMemIniFile keeps changes in memory until UpdateFile. Without this call the read below,
    // which goes to the file, would not find the width.
    ini->UpdateFile();
    EXPECT_EQ(ReadProgramIniString(QStringLiteral("Tree"), QStringLiteral("Width"),
                                   QStringLiteral("KXQMenuDate_1.ini")),
              QStringLiteral("200"));
}

TEST_F(ProgramIniTest, NamesWithASeparatorAreUsedAsGiven)
{
    SetProgramFolder(FProgram.path());
    // The same relative name beside the program must not be the one read.
    ForceDirectories(FProgram.filePath(QStringLiteral("Cfg")));
    // Both folders get a Cfg/App.ini with a different value of K, so the value read names the
    // folder it came from.
    ForceDirectories(FCurrent.filePath(QStringLiteral("Cfg")));
    AtomicWriteFile(FProgram.filePath(QStringLiteral("Cfg/App.ini")), "[S]\r\nK=program\r\n");
    AtomicWriteFile(FCurrent.filePath(QStringLiteral("Cfg/App.ini")), "[S]\r\nK=current\r\n");

    // Backslash and slash both count as separators, and letter case is ignored in the folder part
    // as well as in the file name.
    for (const char *name : {"Cfg\\App.ini", "Cfg/App.ini", "cfg\\APP.INI"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadIniString(QStringLiteral("S"), QStringLiteral("K"), QString(),
                                QString::fromLatin1(name)),
                  QStringLiteral("current"));
    }
    // The backslash must lead to the existing file in Cfg, not to a new file with a backslash in
    // its name.
    WriteIniString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("written"),
                   QStringLiteral("Cfg\\App.ini"));
    EXPECT_TRUE(ReadFile(FCurrent.filePath(QStringLiteral("Cfg/App.ini")))
                    .contains(QStringLiteral("K=written")));
    EXPECT_TRUE(ReadFile(FProgram.filePath(QStringLiteral("Cfg/App.ini")))
                    .contains(QStringLiteral("K=program")));

    // An absolute name, and a write that cannot succeed: lost without an error.
    const QString absolute = FProgram.filePath(QStringLiteral("Abs.ini"));
    // Abs.ini does not exist yet, so this write also creates it.
    WriteIniString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a"), absolute);
    EXPECT_EQ(ReadIniString(QStringLiteral("S"), QStringLiteral("K"), QString(), absolute),
              QStringLiteral("a"));
    // Abs.ini is a file by now and cannot contain sub.ini. The write is dropped quietly, and the
    // read returns its default "d".
    const QString impossible = FProgram.filePath(QStringLiteral("Abs.ini/sub.ini"));
    EXPECT_NO_THROW(
        WriteIniString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("b"), impossible));
    EXPECT_EQ(
        ReadIniString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d"), impossible),
        QStringLiteral("d"));
}

// --- The designer's hit test -----------------------------------------------------------------

namespace {

// A designable control as the framework's controls are: while the designer is open in
// single-select mode, its hit test is the designer's.
class DesignableControl : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;

protected:
    void Dispatch(TMessage &message) override
    {
        // Both flags must be on. Returning at once keeps the default handling from replacing the
        // designer's answer; with a flag off the message takes the normal route and gives
        // HTCLIENT.
        if (message.Msg == WM_NCHITTEST && DesignerActive && DesignSingleSelect) {
            DesignHitTest(this, message);
            return;
        }
        TCustomControl::Dispatch(message);
    }
};

class DesignHitTestTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        // The form stands away from the screen origin, so mixing up client and screen coordinates
        // would change the results.
        Form->SetBounds(10, 10, 300, 200);
        Form->Show();
        DesignerActive = true;
        DesignSingleSelect = true;
    }
    void TearDown() override
    {
        // These are the resting values of the two flags. The DesignerGlobals test expects to find
        // them so.
        DesignerActive = false;
        DesignSingleSelect = true;
    }
    DesignableControl *Add(const QRect &bounds)
    {
        auto *control = new DesignableControl(Form.get());
        control->SetParent(Form.get());
        control->SetBoundsRect(bounds);
        return control;
    }
    static LRESULT HitAt(TWinControl *control, const QPoint &clientPoint)
    {
        // WM_NCHITTEST carries screen coordinates, so the client point is converted before it is
        // packed into the message.
        return control->Perform(WM_NCHITTEST, 0,
                                PointToLParam(control->ClientToScreen(clientPoint)));
    }
    std::unique_ptr<TForm> Form;
};

} // namespace

TEST_F(DesignHitTestTest, GripsAreAThirdOfTheControlAtMostTenPixels)
{
    struct Case
    {
        QSize Size;
        QPoint Point;
        LRESULT Code;
    };
    // A grip is a third of the side, at most 10 pixels. For 25 that is 8, so the near grip covers
    // 0 to 7 and the far one starts at 25 - 8 = 17: (17,17) is a corner, while (16,17) touches the
    // bottom strip alone. For 90 x 45 the thirds are 30 and 15, both cut to 10, and the far grips
    // start at 80 and 35.
    const Case cases[] = {
        // 25 x 25: 8-pixel grips.
        {{25, 25}, {12, 12}, HTCAPTION},
        {{25, 25}, {8, 8}, HTCAPTION},
        {{25, 25}, {0, 0}, HTTOPLEFT},
        {{25, 25}, {7, 7}, HTTOPLEFT},
        {{25, 25}, {24, 0}, HTTOPRIGHT},
        {{25, 25}, {0, 24}, HTBOTTOMLEFT},
        {{25, 25}, {17, 17}, HTBOTTOMRIGHT},
        {{25, 25}, {24, 24}, HTBOTTOMRIGHT},
        {{25, 25}, {16, 17}, HTBOTTOM},
        {{25, 25}, {17, 16}, HTRIGHT},
        {{25, 25}, {12, 0}, HTTOP},
        {{25, 25}, {0, 12}, HTLEFT},
        // 90 x 45: the grips stop at 10 pixels.
        {{90, 45}, {80, 35}, HTBOTTOMRIGHT},
        {{90, 45}, {79, 35}, HTBOTTOM},
        {{90, 45}, {80, 34}, HTRIGHT},
        {{90, 45}, {10, 10}, HTCAPTION},
        {{90, 45}, {45, 9}, HTTOP},
        // Outside the control nothing is a grip.
        {{90, 45}, {90, 44}, HTCAPTION},
        {{90, 45}, {-1, 20}, HTCAPTION},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Size.width() << "x" << c.Size.height() << " at "
                                        << c.Point.x() << "," << c.Point.y());
        DesignableControl *control = Add(QRect(QPoint(40, 30), c.Size));
        EXPECT_EQ(HitAt(control, c.Point), c.Code);
        // The controls share one position, so the old one goes before the next is added.
        delete control;
    }
}

TEST_F(DesignHitTestTest, TheToolkitSizesAndMovesTheControlByItsCodes)
{
    DesignableControl *control = Add(QRect(40, 30, 90, 60));
    QWidget *widget = control->Handle();
    auto drag = [&](const QPoint &from, const QPoint &delta) {
        // The start is turned into screen coordinates once, before the drag. The control moves
        // under the mouse, so coordinates relative to it would shift on the way.
        const QPoint start = widget->mapToGlobal(from);
        TestMouse::Drag(widget, start, start + delta);
    };

    drag(QPoint(85, 55), QPoint(30, 20)); // the bottom-right grip
    EXPECT_EQ(control->BoundsRect(), QRect(40, 30, 120, 80));
    // The control is now 120 x 80, and (2,40) lies in the left grip but between the corners. The
    // left side goes from 40 to 30 and the width from 120 to 130, so the right side stays at 160.
    drag(QPoint(2, 40), QPoint(-10, 0)); // the left edge
    EXPECT_EQ(control->BoundsRect(), QRect(30, 30, 130, 80));
    drag(QPoint(60, 40), QPoint(5, 7)); // the inside drags
    EXPECT_EQ(control->BoundsRect(), QRect(35, 37, 130, 80));

    // Without the designer the same press is the control's own.
    DesignerActive = false;
    drag(QPoint(60, 40), QPoint(5, 7));
    EXPECT_EQ(control->BoundsRect(), QRect(35, 37, 130, 80));
    // With the designer on, (1,1) would be the top-left grip.
    EXPECT_EQ(HitAt(control, QPoint(1, 1)), HTCLIENT);
}

// --- Module start-up and shut-down -----------------------------------------------------------

TEST(KvxCtrl32GlobalModule, StartsAgainAfterAShutDown)
{
    // The second run adds token A again. A list that survived the first shut-down would refuse it
    // as a duplicate.
    for (int run = 0; run < 2; ++run) {
        KvxCtrl32GlobalInit();
        ASSERT_NE(ParsingTokens, nullptr);
        ParsingTokens->Add(QStringLiteral("A"), QStringLiteral("1"), false);
        // Sampled entries of PixelSizes hold their own index, in the second run as in the first.
        EXPECT_EQ(PixelSizes[1], 1);
        EXPECT_EQ(PixelSizes[27], 27);
        EXPECT_EQ(PixelSizes[50], 50);
        KvxCtrl32GlobalDone();
        EXPECT_EQ(ParsingTokens, nullptr);
    }
}

TEST(KvxDBCtrl32GlobalModule, MakesTheCustomizerRegistry)
{
    KvxDBCtrl32Global::Initialize();
    // Asserted, not just expected, so that a failed start ends the test here.
    ASSERT_NE(KvxCustomizers::GlobalCustomizersManager(), nullptr);
    KvxDBCtrl32Global::Finalize();
    EXPECT_EQ(KvxCustomizers::GlobalCustomizersManager(), nullptr);
}

// --- Designer services -----------------------------------------------------------------------

TEST(DesignRecords, TheFieldTableBuildsADesignTable)
{
    TMemTable table(nullptr);
    // The table is built from the same definitions that are under test, so a wrong type or size
    // shows up when the values below are stored and read back.
    for (const TDesignFieldDef &field : DesignFieldTable)
        table.FieldDefs().Add(QString::fromLatin1(field.Name), field.DataType, field.Size);
    table.CreateDataSet();
    table.AddIndex(QStringLiteral("NameTip"), QStringLiteral("Name;Tip"), {}, {},
                   QStringLiteral("Name"));
    table.AddIndex(QStringLiteral("TreeTip"), QStringLiteral("Tree;Tip"));
    // Makes TreeTip the current index, so the record below is posted while the table is ordered by
    // its Tree text.
    table.SetIndexName(QStringLiteral("TreeTip"));
    // The last field is read by position 29 below, so the count has to be right before going on.
    ASSERT_EQ(table.FieldCount(), 30);
    // NULL is an ordinary field name here, not a missing value.
    EXPECT_EQ(table.Fields().Fields(4)->FieldName(), QStringLiteral("NULL"));
    EXPECT_EQ(table.Fields().Fields(29)->FieldName(), QStringLiteral("InvertDSState"));

    // A record of an added control carries a value in every field.
    table.Append();
    table.FieldByName(QStringLiteral("Custom"))->SetAsInteger(1);
    table.FieldByName(QStringLiteral("Tip"))->SetAsInteger(22);
    table.FieldByName(QStringLiteral("Tree"))
        ->SetAsString(QStringLiteral("0.01.02.03.04.05.06.07.08.09"));
    table.FieldByName(QStringLiteral("NULL"))->SetAsInteger(0x1FFFFFFF);
    table.FieldByName(QStringLiteral("TipBulina"))->SetAsInteger(255);
    table.FieldByName(QStringLiteral("Left"))->SetAsInteger(-32768);
    table.Post();
    // One digit for the form plus nine levels of three characters, 1 + 9 * 3 = 28. Reading it back
    // whole after Post shows that the field is wide enough.
    EXPECT_EQ(table.FieldByName(QStringLiteral("Tree"))->AsString().size(), 28)
        << "nine levels below the form fit";
    // 255 must come back as 255; a signed 8-bit field would return -1.
    EXPECT_EQ(table.FieldByName(QStringLiteral("TipBulina"))->AsInteger(), 255);

    // Sampled positions pin the order of the array: a class name added or removed before one of
    // them would shift it.
    EXPECT_STREQ(DesignKindClasses[0], "TKvxForm");
    EXPECT_STREQ(DesignKindClasses[22], "TKvxTabCtrl32");
    EXPECT_STREQ(DesignKindClasses[26], "TKvxNetscapeToolbar");
}

TEST(DesignerGlobals, EntryPointsAnswerNeutrallyWithoutASurfaceOrChooser)
{
    // These defaults are global, so the test also depends on earlier tests having restored them.
    EXPECT_FALSE(DesignerActive);
    EXPECT_TRUE(DesignSingleSelect);
    EXPECT_EQ(DesignDropKind, 0);
    EXPECT_EQ(DesignForm, nullptr);
    // Before the designer's start-up the entries are neutral; after it they reach the designer,
    // which answers the same way while no surface is open.
    for (const bool installed : {false, true}) {
        // The module is started on the second pass only, so the first pass asks the hook with
        // nothing behind it.
        if (installed)
            StartModule(QStringLiteral("DesignForm"));
        EXPECT_FALSE(KvxHooks::DropNewObject(nullptr, nullptr, 1, 2)) << installed;
    }
    StopModule(QStringLiteral("DesignForm"));
}
