// The idle check and its screen on a shown main window: when the screen shows, its stop time,
// its lines, the tile walk on a seeded direction source, the ways it closes, and the main
// window's expired-connection look. The clock, the pause and the directions are the unit's
// seams; the screen's timer runs on the manual timer clock and the modal loop on a scripted
// runner, so no test waits.

#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPanels.h"
#include "framework/shell/AutoClose.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

namespace {

// A bare main window with just what the tests look at. Q_OBJECT in a .cpp file is why the
// generated .moc is included at the end.
class TIdleMainWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;

protected:
    void BuildComponents() override
    {
        // A kind other than mService, so that the change made by KillInterface can be seen.
        SetKind(mDate);
        // Both sides divide evenly by 11, the number of tiles in a row and in a column, giving
        // tiles of exactly 100 x 80.
        SetBounds(40, 30, 1100, 880);
        SetColor(clGray);
    }
};

// A date-time value counts days, so a second is 1/86400.
constexpr double OneSecond = 1.0 / 86400.0;

// Replaces time, pauses, random directions and modal loops with scripted ones and shows a main
// window. A test sets the last user action, queues what to do with the screen, and calls
// CheckIdle, which runs that script if the screen opens.
class AutoCloseTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Another suite in the same process may have started these already, so each is started
        // only when absent.
        if (!MLCtrl32)
            MLCtrl32Init();
        if (!GlobalImageSource)
            InitKvxImageSource();
        // The design objects are given back: other suites expect none.
        StartedDesign = !DesignObjects[0];
        if (StartedDesign)
            InitDesignModule();
        AutoCloseInit();
    }
    static void TearDownTestSuite()
    {
        // Gives back the design objects only if this suite made them.
        if (StartedDesign)
            DoneDesignModule();
    }
    static inline bool StartedDesign = false;
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        // PutMarker writes to this folder, so the marker is found in the program folder and
        // disappears with the test.
        SetProgramFolder(Folder.path());
        // These are globals that the checks and the tests themselves change, so each test starts
        // from known values.
        AutoClose::IdleMinutes = 5;
        AutoClose::AutoStopMinutes = 0;
        AutoClose::IdleScreenShown = false;
        LastUserActionTime = 0;
        IdleCheckOff = false;
        AutoTestMode = false;
        g_AppClosing = false;
        g_ForcedClose = false;
        // A fixed time well away from midnight; StopTimesCrossMidnightAndTheHour sets its own.
        Clock = EncodeDate(2026, 12, 13) + EncodeTime(10, 0, 0, 0);
        AutoClose::NowSeam = [this] { return Clock; };
        // A pause moves the clock forward and does not sleep: 1000 ms add one second.
        AutoClose::WaitSeam = [this](int ms) { Clock += ms / 86400000.0; };
        // Takes the next queued direction, or 0 when the queue is empty; the remainder keeps it
        // within the range asked for.
        AutoClose::RandomSeam = [this](int n) {
            if (Directions.empty())
                return 0;
            const int next = Directions.front();
            Directions.pop_front();
            return next % n;
        };
        // From here timers fire only through AdvanceTimerClock. Clock is separate and has to be
        // moved by hand.
        SetManualTimerClock(true);
        auto runner = std::make_unique<TScriptedModalRunner>();
        // The runner is handed over on the next line, so a plain pointer is kept for queueing
        // answers.
        Runner = runner.get();
        SetModalRunner(std::move(runner));
        Main.reset(TForm::Create<TIdleMainWnd>(nullptr));
        Application->SetMainForm(Main.get());
        Main->Show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The application must not keep a pointer to the window destroyed next.
        Application->SetMainForm(nullptr);
        Main.reset();
        SetModalRunner(nullptr);
        SetManualTimerClock(false);
        // The three seams captured this fixture, so they are replaced before it is gone.
        AutoClose::NowSeam = [] { return Now(); };
        AutoClose::WaitSeam = nullptr;
        AutoClose::RandomSeam = nullptr;
        AutoClose::IdleMinutes = 5;
        AutoClose::AutoStopMinutes = 0;
        g_AppClosing = false;
        g_ForcedClose = false;
        SetProgramFolder(QString());
    }
    void PutMarker()
    {
        AtomicWriteFile(QDir(Folder.path()).filePath(QStringLiteral("AutoShutDown.dat")),
                        QByteArray("1"));
    }
    // The user acts now: the next tick closes the screen.
    void UserActs(TAutoCloseFrm &screen)
    {
        // The action has to be later than the screen's creation, so the clock moves on a second
        // before it is noted; one 10 ms tick then lets the screen see it.
        Clock += OneSecond;
        LastUserActionTime = Clock;
        AdvanceTimerClock(10);
        EXPECT_EQ(screen.ModalResult(), mrOk);
    }

    QTemporaryDir Folder;
    TDateTime Clock = 0;
    std::deque<int> Directions;
    TScriptedModalRunner *Runner = nullptr;
    std::unique_ptr<TIdleMainWnd> Main;
};

// Walks the limit from both sides, with and without the marker file. The limit itself is still
// within it: exactly 300 s, or 10 s with the marker, shows nothing.
TEST_F(AutoCloseTest, TheScreenShowsOnlyPastTheLimit)
{
    struct Case
    {
        const char *Name;
        bool Marker;
        double IdleSeconds;
        bool Shown;
    };
    const Case cases[] = {
        {"300 s is not past the five minutes", false, 300, false},
        {"301 s is", false, 301, true},
        {"the marker makes the limit 10 s", true, 10, false},
        {"11 s past the marker's limit", true, 11, true},
        // The whole time counts: a day and 20 seconds is far past five minutes.
        {"a day and 20 seconds", false, 86400 + 20, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A check can change both values, so they are put back for each case.
        AutoClose::IdleMinutes = 5;
        AutoClose::AutoStopMinutes = 0;
        QFile::remove(QDir(Folder.path()).filePath(QStringLiteral("AutoShutDown.dat")));
        if (c.Marker)
            PutMarker();
        // Where no screen opened, the previous case's answer is still queued; a new runner drops
        // it.
        Runner = nullptr;
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
        LastUserActionTime = Clock - c.IdleSeconds * OneSecond;
        bool shown = false;
        Runner->Answer([&](TCustomForm &form) {
            shown = true;
            // Ends the modal loop, so CheckIdle returns.
            form.SetModalResult(mrCancel);
        });
        Main->CheckIdle();
        EXPECT_EQ(shown, c.Shown);
        EXPECT_FALSE(AutoClose::IdleScreenShown);
    }
}

TEST_F(AutoCloseTest, NothingShowsWhileTheCheckIsOffOrTheApplicationCloses)
{
    // 1000 s is well past the five minutes, so only the switch under test can hold the screen
    // back.
    LastUserActionTime = Clock - 1000 * OneSecond;
    bool shown = false;
    Runner->Answer([&](TCustomForm &form) {
        shown = true;
        form.SetModalResult(mrCancel);
    });
    // The switches are tried one at a time, each put back before the next, so that none hides
    // another that does not work.
    IdleCheckOff = true;
    Main->CheckIdle();
    IdleCheckOff = false;
    AutoTestMode = true;
    Main->CheckIdle();
    AutoTestMode = false;
    g_AppClosing = true;
    Main->CheckIdle();
    g_AppClosing = false;
    // A limit of 0 minutes turns the check off.
    AutoClose::IdleMinutes = 0;
    Main->CheckIdle();
    EXPECT_FALSE(shown);
}

// Lets the stop time pass with no user action and checks that the application is then marked as
// closing by force.
TEST_F(AutoCloseTest, TheMarkerStopsTheApplicationAMinuteAfterTheScreenWasMade)
{
    PutMarker();
    LastUserActionTime = Clock - 11 * OneSecond;
    TDateTime made = 0, stop = 0;
    QString firstLine;
    Runner->Answer([&](TCustomForm &form) {
        auto &screen = dynamic_cast<TAutoCloseFrm &>(form);
        // Copied out, because the screen is used no more once CheckIdle has returned.
        made = screen.Old_KXQ_Last_Action;
        stop = screen.IntrevalApocaliptic;
        firstLine = screen.L[0]->Caption();
        // Before the stop time the screen stays.
        Clock = stop - OneSecond;
        AdvanceTimerClock(10);
        EXPECT_EQ(screen.ModalResult(), mrNone);
        EXPECT_FALSE(g_AppClosing);
        Clock = stop + OneSecond;
        AdvanceTimerClock(10);
        // The same kind of tick that did nothing a second before the stop time now closes the
        // screen and stops the application.
        EXPECT_EQ(screen.ModalResult(), mrOk);
        EXPECT_EQ(screen.KeepAliveTimer->Interval(), 100000);
    });
    Main->CheckIdle();
    EXPECT_TRUE(g_AppClosing);
    EXPECT_TRUE(g_ForcedClose);
    // Went from 0 to 2 with the first screen; the next test shows what this does to a second one.
    EXPECT_EQ(AutoClose::AutoStopMinutes, 2);
    // One minute after the creation time, whole seconds.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), stop),
              FormatDateTime(QStringLiteral("hh:nn:ss"), made + 60 * OneSecond) +
                  QStringLiteral(".000"));
    EXPECT_TRUE(firstLine.contains(QStringLiteral(" Stop la ") +
                                   FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), stop)));
    // From then on the check does nothing.
    bool again = false;
    // An answer is ready, so a screen opened by mistake would set the flag.
    Runner->Answer([&](TCustomForm &form) {
        again = true;
        form.SetModalResult(mrCancel);
    });
    LastUserActionTime = Clock - 1000 * OneSecond;
    Main->CheckIdle();
    EXPECT_FALSE(again);
}

TEST_F(AutoCloseTest, AfterAUserActionTheNextScreenWaitsThreeMinutesAndStopsAtOnce)
{
    PutMarker();
    LastUserActionTime = Clock - 11 * OneSecond;
    // The user closes the first screen in time, so the application goes on but AutoStopMinutes
    // stays at 2.
    Runner->Answer([&](TCustomForm &form) { UserActs(dynamic_cast<TAutoCloseFrm &>(form)); });
    Main->CheckIdle();
    ASSERT_FALSE(g_AppClosing);
    ASSERT_EQ(AutoClose::AutoStopMinutes, 2);

    // A screen would find no answer and be listed as unanswered.
    LastUserActionTime = Clock - 180 * OneSecond;
    // 180 s is exactly three minutes and not past them. The marker is still there, yet its 10 s no
    // longer apply.
    Main->CheckIdle();
    EXPECT_TRUE(Runner->Unanswered().isEmpty());
    EXPECT_EQ(AutoClose::IdleMinutes, 3);

    LastUserActionTime = Clock - 181 * OneSecond;
    Runner->Answer([&](TCustomForm &form) {
        auto &screen = dynamic_cast<TAutoCloseFrm &>(form);
        EXPECT_EQ(AutoClose::IdleMinutes, 2);
        // The stop time is the creation time without its milliseconds: the first tick stops.
        EXPECT_LE(screen.IntrevalApocaliptic, screen.Old_KXQ_Last_Action);
        // Together with the check above, this puts the stop time less than a second before the
        // creation time, or right on it.
        EXPECT_GT(screen.IntrevalApocaliptic, screen.Old_KXQ_Last_Action - OneSecond);
        // No time has passed since the screen was made, and the tick still stops the application.
        Clock = screen.Old_KXQ_Last_Action;
        AdvanceTimerClock(10);
        EXPECT_EQ(screen.ModalResult(), mrOk);
    });
    Main->CheckIdle();
    EXPECT_TRUE(g_AppClosing);
}

TEST_F(AutoCloseTest, StopTimesCrossMidnightAndTheHour)
{
    struct Case
    {
        int H, N, S;
        const char *Stop;
    };
    // The times are those of the screen's creation, and the stop comes 60 s later: 23:59:30 leads
    // to 00:00:30 on the next day, 10:59:10 to 11:00:10.
    const Case cases[] = {{23, 59, 30, "14.12.2026 00:00:30"}, {10, 59, 10, "13.12.2026 11:00:10"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stop);
        g_AppClosing = false;
        // With the limit at 1 the eleven idle seconds set below are enough to open the screen,
        // without the marker.
        AutoClose::IdleMinutes = 1;
        // Each round has to be a first screen; with the 2 left by the round before, it would stop
        // at once.
        AutoClose::AutoStopMinutes = 0;
        // The screen reads its creation time one second and 0.864 s after the check.
        Clock = EncodeDate(2026, 12, 13) + EncodeTime(c.H, c.N, c.S, 0) - OneSecond - 0.00001;
        QString stop;
        Runner->Answer([&](TCustomForm &form) {
            auto &screen = dynamic_cast<TAutoCloseFrm &>(form);
            stop =
                FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), screen.IntrevalApocaliptic);
            // Closes the screen as a user would, before the stop time is reached.
            UserActs(screen);
        });
        LastUserActionTime = Clock - 11 * OneSecond;
        Main->CheckIdle();
        EXPECT_EQ(stop, QString::fromLatin1(c.Stop));
    }
}

TEST_F(AutoCloseTest, TheScreenCoversTheMainWindowWithTilesAndNineLines)
{
    LastUserActionTime = Clock - 301 * OneSecond;
    // Taken before the screen covers the window, to be compared with a tile's picture.
    const QImage behind = [&] {
        TBitmap b;
        Main->CaptureTo(b);
        return b.Image();
    }();
    Runner->Answer([&](TCustomForm &form) {
        auto &screen = dynamic_cast<TAutoCloseFrm &>(form);
        // A tile is an eleventh of the window: 1100 / 11 and 880 / 11.
        EXPECT_EQ(screen.wX, 100);
        EXPECT_EQ(screen.hX, 80);
        EXPECT_EQ(QRect(screen.Left(), screen.Top(), screen.Width(), screen.Height()),
                  QRect(40, 30, 1100, 880));
        const QString line =
            QString(11, QLatin1Char(' ')) +
            QStringLiteral("KXQ... Apasa o tasta...  Click mouse...  ").repeated(5);
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(screen.L[std::size_t(k)]->Caption(), line);
            // Each line starts half a tile down its row: 40, 120 and so on to 680.
            EXPECT_EQ(screen.L[std::size_t(k)]->Top(), k * 80 + 40);
        }
        int tiles = 0;
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 11; ++j)
                tiles += screen.X[std::size_t(i)][std::size_t(j)] ? 1 : 0;
        // The grid has 11 x 11 = 121 cells, and the one at [4][4] is empty so that a neighbour can
        // slide into it.
        EXPECT_EQ(tiles, 120);
        EXPECT_FALSE(screen.X[4][4]);
        // A tile shows its piece of the window behind, under a black line on its left and top.
        TImage *tile = screen.X[6][7];
        ASSERT_TRUE(tile);
        EXPECT_EQ(QRect(tile->Left(), tile->Top(), tile->Width(), tile->Height()),
                  QRect(600, 560, 100, 80));
        const QImage picture = tile->Picture()->Bitmap()->Image();
        EXPECT_EQ(picture.pixelColor(0, 40), QColor(Qt::black));
        EXPECT_EQ(picture.pixelColor(50, 0), QColor(Qt::black));
        // The middle of the tile, (50, 40), lies at (650, 600) in the window.
        EXPECT_EQ(picture.pixelColor(50, 40), behind.pixelColor(650, 600));
        // A double click on a tile closes the screen.
        tile->OnDblClick(tile);
        EXPECT_NE(screen.ModalResult(), mrNone);
        EXPECT_FALSE(g_AppClosing);
    });
    Main->CheckIdle();
    EXPECT_TRUE(Runner->Unanswered().isEmpty());
}

// Follows two tiles pixel by pixel: one slides right into the empty cell, then the tile above the
// cell it left starts down.
TEST_F(AutoCloseTest, TilesWalkTheSeededDirections)
{
    LastUserActionTime = Clock - 301 * OneSecond;
    // 2 (the reverse of the first direction, 0, so drawn again), then 1 (up) from then on.
    Directions = {2, 1};
    // Unlike the fixture's source, this one gives 1 when the queue is empty, so the later draws
    // are fixed too.
    AutoClose::RandomSeam = [this](int n) {
        const int next = Directions.empty() ? 1 : Directions.front();
        if (!Directions.empty())
            Directions.pop_front();
        return next % n;
    };
    Runner->Answer([&](TCustomForm &form) {
        auto &screen = dynamic_cast<TAutoCloseFrm &>(form);
        // A guarded pointer becomes null if the image is destroyed, so the checks never read a
        // freed tile.
        QPointer<TImage> first = screen.X[3][4];
        ASSERT_TRUE(first);
        // The tile left of the empty cell slides right, a pixel a tick.
        AdvanceTimerClock(10);
        // The next direction is already drawn during the first tick: 2 was refused and 1 taken.
        EXPECT_EQ(screen.Directie, 1);
        EXPECT_EQ(first->Left(), 301);
        AdvanceTimerClock(10 * 99);
        // One tick moved the tile to 301 and 99 more bring it to 400, a full tile's width from its
        // start.
        EXPECT_EQ(first->Left(), 400);
        EXPECT_EQ(screen.Start, 101);
        // The next tick settles it in the empty cell and turns to the drawn direction.
        AdvanceTimerClock(10);
        // This tick moves no pixel but updates the grid: the tile now belongs to [4][4] and the
        // empty cell is [3][4].
        EXPECT_EQ(screen.X[4][4], first);
        EXPECT_FALSE(screen.X[3][4]);
        EXPECT_EQ(screen.iC, 3);
        EXPECT_EQ(screen.jC, 4);
        EXPECT_EQ(screen.di, 0);
        // A step of -1 in the row means the next tile comes from above, [3][3], and slides down
        // from 240.
        EXPECT_EQ(screen.dj, -1);
        QPointer<TImage> second = screen.X[3][3];
        ASSERT_TRUE(second);
        AdvanceTimerClock(10);
        EXPECT_EQ(second->Top(), 241);
        // Nothing moves while the main window is minimized.
        Main->SetWindowState(wsMinimized);
        // Time for five ticks, and the tile must not move.
        AdvanceTimerClock(50);
        EXPECT_EQ(second->Top(), 241);
        Main->SetWindowState(wsNormal);
        UserActs(screen);
    });
    Main->CheckIdle();
}

TEST_F(AutoCloseTest, KillInterfaceLocksTheWindow)
{
    // The window built here has no such panels, so they are made by hand; the window owns them and
    // frees them.
    auto *status = new TPanel(Main.get());
    status->SetParent(Main.get());
    Main->PStatusBar = status;
    auto *info = new TPanel(Main.get());
    info->SetParent(Main.get());
    Main->PInfo = info;
    Main->KillInterface();
    EXPECT_FALSE(status->Visible());
    EXPECT_FALSE(info->Visible());
    EXPECT_EQ(Main->Kind(), mService);
    TPanel *notice = nullptr;
    // The status and info panels are hidden by now, so the panel still visible is the notice that
    // KillInterface added.
    for (int i = 0; i < Main->ControlCount(); ++i)
        if (auto *panel = qobject_cast<TPanel *>(Main->Controls(i)); panel && panel->Visible())
            notice = panel;
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Caption(), QStringLiteral("Conexiunea a expirat... Ai fost deconectat "
                                                "automat...Programul este inactiv...Reporneste "
                                                "KXQ... "));
    EXPECT_EQ(notice->Align(), alTop);
    EXPECT_EQ(notice->Height(), 39);
    EXPECT_EQ(notice->Color(), TColor(0x0000FF));
    EXPECT_EQ(notice->Font()->Color(), TColor(0xFFFFFF));
    EXPECT_EQ(notice->Font()->Height(), -19);
}

} // namespace

#include "autoclose_test.moc"
