// The main-window shell: its construction and settings, the title bar's parts and their
// placement, the hit test, the click machine driven by real mouse events, and the bar's pixels.

#include "ControlShot.h"
#include "KvxMainWndFixture.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/shell/ChartExport.h"
#include "framework/shell/ChartPrintPrev.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"
#include "support/MouseInput.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A main form as an application describes one: a kind, the stored sizes and a client area.
class TTestMainWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;
    // The kind travels through a static because BuildComponents runs while the form is being
    // created, before the caller has an object to set it on.
    static inline TKvxModuleKind NextKind = mService;

protected:
    void BuildComponents() override
    {
        SetKind(NextKind);
        // A description written with other values still loads them as the shell wants.
        SetTitleBarHeight(30);
        SetMarginWidth(4);
        // The 1000 by 600 given here is what the construction test expects back from MaxRightChild
        // and MaxBottomChild.
        SetBounds(100, 80, 1000, 600);
        SetColor(clGray);
    }
};

// A descendant that makes no components: it has no description.
class TBareMainWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;
};

// Without a work area the whole width is used and 40 rows at the bottom are left out, 1080 down to
// 1040. A default QRect is null, which is how a missing argument is recognised.
TScreenMetrics MetricsOfWidth(int width, QRect workArea = {})
{
    TScreenMetrics m;
    m.Width = width;
    m.Height = 1080;
    m.WorkArea = workArea.isNull() ? QRect(0, 0, width, 1040) : workArea;
    return m;
}

// Puts the shell's global switches into a known state around each test. They live outside the
// window, so a value left by one test would otherwise be seen by the next.
class KvxWindowsTest : public KvxMainWndFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, so that the values set below stand over whatever it sets.
        KvxMainWndFixture::SetUp();
        TTestMainWnd::NextKind = mService;
        RightClickAnswers = true;
        ControlFontSize = 9;
    }
    void TearDown() override
    {
        KvxMainWndFixture::TearDown();
        // The marker file test switches this on just by making a data window, so it has to be
        // turned off again here.
        AutoTestMode = false;
        AutoTestGenerate = false;
    }
    std::unique_ptr<TTestMainWnd> Make(TKvxModuleKind kind = mService)
    {
        // Set before Create, which reads it. The value stays afterwards, so a test that makes
        // several windows passes the kind each time or gets mService by default.
        TTestMainWnd::NextKind = kind;
        return std::unique_ptr<TTestMainWnd>(TForm::Create<TTestMainWnd>(nullptr));
    }
    void WriteDefaults(const QString &text)
    {
        AtomicWriteFile(QDir(Folder.path()).filePath(QStringLiteral("Defaults.Ini")),
                        text.toUtf8());
    }
};

// Shows the window and makes it the active one.
void ShowActive(TKvxMainWnd &wnd)
{
    wnd.Show();
    QApplication::processEvents();
    // ASSERT ends only this function, not the test that called it. The test goes on, and its later
    // checks may then fail for the same reason.
    ASSERT_TRUE(wnd.Active());
}

QPoint ScreenOf(TKvxMainWnd &wnd, const QPoint &local)
{
    // Window points count from the outer corner, with the frame and title bar included. Points
    // outside the window are allowed: x = -5 is five pixels to the left of it.
    return QPoint(wnd.Left(), wnd.Top()) + local;
}

// Asks the way Windows does, with the screen point packed into the LParam. The question has an
// effect: it moves the window's hover state, so tests also call it just to put the mouse over a
// part.
LRESULT Hit(TKvxMainWnd &wnd, const QPoint &local)
{
    return wnd.Perform(WM_NCHITTEST, 0, PointToLParam(ScreenOf(wnd, local)));
}

// A press and a release as Qt gives them to the window's widget, at window points.
void Click(TKvxMainWnd &wnd, const QPoint &pressAt, const QPoint &releaseAt)
{
    QWidget *widget = wnd.Handle();
    TestMouse::Send(widget, QEvent::MouseButtonPress, ScreenOf(wnd, pressAt));
    TestMouse::Send(widget, QEvent::MouseButtonRelease, ScreenOf(wnd, releaseAt), Qt::NoButton);
}

QPoint CenterOf(const QRect &r)
{
    return r.center();
}

QRgb Pixel(const QImage &image, const QPoint &p)
{
    // The alpha byte is cut off, so an opaque 0xFF3686FE from the image compares equal to the
    // plain colour 0x3686FE.
    return image.pixel(p) & 0xFFFFFF;
}

} // namespace

TEST_F(KvxWindowsTest, ConstructionEdgeCases)
{
    // Streamed 30 and 4 become 46 and 1; the parts were placed while the margin was 4.
    auto wnd = Make();
    EXPECT_EQ(wnd->TitleBarHeight(), 46);
    EXPECT_EQ(wnd->MarginWidth(), 1);
    EXPECT_EQ(wnd->SiglaPoz(), 0);
    EXPECT_EQ(wnd->Kind(), mService);
    // The margin of 1 on the sides and at the bottom, and at the top the same margin plus the bar:
    // 1 + 46 = 47.
    EXPECT_EQ(wnd->ClientInset(), QMargins(1, 47, 1, 1));
    EXPECT_EQ(wnd->FCloseBtn->RelRight, kSizingFrameMetric + 1);
    EXPECT_EQ(wnd->MaxRightChild(), 1000);
    EXPECT_EQ(wnd->MaxBottomChild(), 600);
    EXPECT_EQ(wnd->ActiveTitleColor(), clMenuTracking);
    EXPECT_EQ(wnd->InactiveTitleColor(), clInactiveTitleBar);
    EXPECT_EQ(GetPropAsString(wnd.get(), QStringLiteral("Kind")), QStringLiteral("mService"));
    // Setting the property by name goes through the same rule as the description: 30 is taken
    // without an error and the height stays 46.
    SetPropAsString(wnd.get(), QStringLiteral("TitleBarHeight"), QStringLiteral("30"));
    EXPECT_EQ(wnd->TitleBarHeight(), 46);
    EXPECT_EQ(wnd->ChildCount(), 0);
    ASSERT_NE(wnd->NullAction, nullptr);
    EXPECT_EQ(wnd->NullAction->Tag(), -1);
    EXPECT_EQ(wnd->NullAction->Caption(), QStringLiteral("...?..."));

    // Screen width: 1024 pixels is narrow, 1025 is not.
    for (const auto &[width, firma, luna] :
         {std::tuple{1024, "F:", "LL:"}, std::tuple{1025, "Firma: ", "Luna lucru: "}}) {
        // The metrics are changed before the window is made, since the labels are checked on a new
        // window at each width.
        Screen->SetMetrics(MetricsOfWidth(width));
        auto w = Make(mDate);
        EXPECT_EQ(w->FFirmaCB->InactiveLabel, QLatin1String(firma)) << width;
        EXPECT_EQ(w->FLunaCB->InactiveLabel, QLatin1String(luna)) << width;
    }

    // Module labels by kind.
    auto date = Make(mDate);
    EXPECT_EQ(date->FModulCB->FLabel, QStringLiteral("Date"));
    EXPECT_EQ(date->FModulCB->FLabelSpre, QStringLiteral("Spre LISTE"));
    auto liste = Make(mListe);
    EXPECT_EQ(liste->FModulCB->FLabelSpre, QStringLiteral("Spre DATE"));
    EXPECT_TRUE(wnd->FModulCB->FLabel.isEmpty());

    // A descendant without a description cannot be made.
    try {
        // Held by a unique_ptr so that a form made against expectation is freed before the failure
        // is reported.
        std::unique_ptr<TBareMainWnd>(TForm::Create<TBareMainWnd>(nullptr));
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Resource TBareMainWnd not found"));
    }
}

TEST_F(KvxWindowsTest, DefaultsIniSizesAndFonts)
{
    struct TCase
    {
        const char *Text; // nullptr: no file
        int FontSize;
        int MaxWidth;
        int MaxHeight;
    };
    // Font size 10 is taken, while 11 and a value that is not a number leave 9. A width of 1200 is
    // kept, but 800 is below the minimum of 900 set further down and becomes 0. The limits are
    // judged one by one: the height of 700 beside that bad width still counts.
    const TCase cases[] = {
        {nullptr, 9, 0, 0},
        {"[BigFont]\r\nSize=10\r\n", 10, 0, 0},
        {"[BigFont]\r\nSize=11\r\n", 9, 0, 0},
        {"[BigFont]\r\nSize=x\r\n", 9, 0, 0},
        {"[KXQSize]\r\nMaxWidth=1200\r\nMaxHeight=x\r\n", 9, 1200, 0},
        {"[KXQSize]\r\nMaxWidth=800\r\nMaxHeight=700\r\n", 9, 0, 700},
        {"\x01\xff garbage [[[", 9, 0, 0},
    };
    for (const TCase &c : cases) {
        // The font size is global, so it is set back before each case. Otherwise the 10 of the
        // second case would still be there when 11 is refused.
        ControlFontSize = 9;
        QFile::remove(QDir(Folder.path()).filePath(QStringLiteral("Defaults.Ini")));
        if (c.Text)
            WriteDefaults(QString::fromLatin1(c.Text));
        auto wnd = Make();
        // The descendant's minimum width is 900 when the size limits are read again.
        wnd->Constraints()->MaxWidth = 0;
        wnd->Constraints()->MaxHeight = 0;
        wnd->Constraints()->MinWidth = 900;
        wnd->ReadSize();
        EXPECT_EQ(ControlFontSize, c.FontSize) << (c.Text ? c.Text : "no file");
        EXPECT_EQ(wnd->Constraints()->MaxWidth, c.MaxWidth) << (c.Text ? c.Text : "no file");
        EXPECT_EQ(wnd->Constraints()->MaxHeight, c.MaxHeight) << (c.Text ? c.Text : "no file");
    }
    ControlFontSize = 9;
}

TEST_F(KvxWindowsTest, MarkerFilesAreProbedOnlyForDataWindows)
{
    // The temporary QFile creates the empty marker and closes it at the end of the statement. Its
    // presence is what counts, not its content.
    QFile(Folder.filePath(QStringLiteral("Testare.dat"))).open(QIODevice::WriteOnly);
    // The window is dropped at once, because the test is about what making it does to the globals.
    // The service window comes first: after the data window the mode would already be on and prove
    // nothing.
    Make(mService);
    EXPECT_FALSE(AutoTestMode);
    Make(mDate);
    EXPECT_TRUE(AutoTestMode);
    EXPECT_FALSE(AutoTestGenerate);
    EXPECT_TRUE(QFile::exists(Folder.filePath(QStringLiteral("Testare.dat")))) << "kept";
    ASSERT_NE(AutoTestScripts, nullptr);
    EXPECT_TRUE(AutoTestScripts->Sorted());
}

TEST_F(KvxWindowsTest, KindSwitchAndClickGuards)
{
    auto wnd = Make(mDate);
    ShowActive(*wnd);
    QApplication::processEvents();
    // A mask with one bit for each part that needs painting. It is set to a known value first, so
    // that both an untouched mask and a replaced one can be told apart below.
    wnd->FWhatToNCPaint = 1u << npWhole;
    wnd->SetKind(mDate);
    EXPECT_EQ(wnd->FWhatToNCPaint, 1u << npWhole) << "the same kind changes nothing";
    wnd->SetKind(mListe);
    EXPECT_EQ(wnd->FWhatToNCPaint, 1u << npModul) << "only the module switch is marked";

    // The first painting drew the selectors, which marks them active.
    wnd->FFirmaCB->SetActive(false);
    wnd->FLunaCB->SetActive(false);
    QList<TComboType> raised;
    // Called before a handler is assigned: a click must be harmless with nobody listening.
    wnd->ClickLuna();
    wnd->OnClickCombo = [&](QObject *, TComboType which) { raised << which; };
    wnd->ClickLuna();
    wnd->ClickFirma();
    EXPECT_TRUE(raised.isEmpty()) << "inactive selectors raise nothing";
    // From here the month and module selectors are active and the firm selector stays off. The
    // three clicks must arrive in the order they were made, ClickLunaP as ctLunaPrev and
    // ClickLunaU as ctLunaNext.
    wnd->FLunaCB->SetActive(true);
    wnd->ClickLunaP();
    wnd->ClickLunaU();
    wnd->FModulCB->SetActive(true);
    wnd->ClickModul();
    EXPECT_EQ(raised, QList<TComboType>({ctLunaPrev, ctLunaNext, ctModul}));
}

TEST_F(KvxWindowsTest, PartsPlacementAndMetrics)
{
    // Normal metrics on a wide screen; compact on a 1000-pixel one.
    auto wide = Make(mDate);
    // The logo's width is taken from the window because the selectors are placed after it. With a
    // logo of 44 the first selector starts at 49 and the second at 49 + 285 + 15 = 349.
    const int logo = wide->LogoRect(wide->FSiglaKvxImgL, 0).width();
    EXPECT_EQ(wide->FFirmaCB->Rect().left(), logo + 5);
    EXPECT_EQ(wide->FFirmaCB->Rect().width(), 285);
    EXPECT_EQ(wide->FFirmaCB->Rect().top(), kSizingFrameMetric + 1);
    // QRect's bottom is the last row inside, so one is added to get the edge. The height is then
    // 29 - 1 = 28, the same as the title button pictures checked below.
    EXPECT_EQ(wide->FFirmaCB->Rect().bottom() + 1, kSizingFrameMetric + 29);
    EXPECT_EQ(wide->FLunaCB->Rect().left(), logo + 5 + 285 + 15);
    EXPECT_EQ(wide->FLunaPrevCB->Rect().width(), 40);

    Screen->SetMetrics(MetricsOfWidth(1000));
    auto narrow = Make(mDate);
    EXPECT_EQ(narrow->FFirmaCB->Rect().left(), logo + 10);
    EXPECT_EQ(narrow->FFirmaCB->Rect().width(), 150);
    EXPECT_EQ(narrow->FLunaCB->Rect().width(), 250);

    // The system buttons from the right edge, with the default margin of 4.
    const int top = wide->FMaximizeBtn->Top;
    // The place is kept relative to the window's right edge, hence the negative x. Both corners
    // are inside the rectangle: -75 to -46 is 30 pixels wide, and top to top + 25 is 26 high.
    EXPECT_EQ(wide->FMaximizeBtn->BoundingRect(), QRect(QPoint(-75, top), QPoint(-46, top + 25)));
    EXPECT_EQ(wide->FCloseBtn->RelRight, 5);
    EXPECT_EQ(wide->FCloseBtn->Width, 40);
    // The parts follow each other from the right: 5 + 40 for the close button gives 45, then 30
    // and 32 for the next two and a gap of 10 put the module switch at 117.
    EXPECT_EQ(wide->FMaximizeBtn->RelRight, 45);
    EXPECT_EQ(wide->FMinimizeBtn->Width, 32);
    EXPECT_EQ(wide->FModulCB->RelRight, 45 + 30 + 32 + 10);

    // The pictures fit the parts.
    TKvxImageSource1 *source = GlobalImageSource->GrafSource();
    // A picture of another size would not fill its part or would run over it, so the sizes are
    // compared with the widths and heights used for placing.
    for (const auto &[image, w, h] :
         {std::tuple{source->Close1, 40, 26}, std::tuple{source->Max2, 30, 26},
          std::tuple{source->Min1, 32, 26}, std::tuple{source->Date1, 110, 26},
          std::tuple{source->TitleBut0, 28, 28}, std::tuple{source->TitleLuna2A, 40, 28}}) {
        EXPECT_EQ(image->Picture()->Width(), w) << image->Name().toStdString();
        EXPECT_EQ(image->Picture()->Height(), h) << image->Name().toStdString();
    }
}

TEST_F(KvxWindowsTest, SelectorDrawMarksActiveAndMeasuresItsLabel)
{
    auto wnd = Make(mDate);
    wnd->FFirmaCB->SetActive(false);
    TBitmap bitmap;
    bitmap.SetSize(600, 60);
    wnd->FFirmaCB->Draw(*bitmap.Canvas());
    EXPECT_TRUE(wnd->FFirmaCB->Active()) << "drawing marks the selector active";
    // The same font is set on the canvas again, so that the expected width is measured exactly as
    // the selector measured it. Another face, size or weight would give a different number.
    bitmap.Canvas()->Font()->SetName(wnd->FLFontName);
    bitmap.Canvas()->Font()->SetSize(wnd->FLFontSize);
    bitmap.Canvas()->Font()->SetStyle(wnd->FLBold == 1 ? TFontStyles(fsBold) : TFontStyles());
    EXPECT_EQ(wnd->FFirmaCB->LabelSpace(), bitmap.Canvas()->TextWidth(QStringLiteral("Firma: ")));
    EXPECT_NE(wnd->FFirmaCB->LabelSpace(), 35);
}

TEST_F(KvxWindowsTest, HitTestByKind)
{
    struct TCase
    {
        TKvxModuleKind Kind;
        LRESULT Close, Min, Max, Firma, Luna, Next, Prev, Modul;
    };
    // Codes 128 to 135 are the bar's own parts. The value 2 is HTCAPTION: a part the kind does not
    // have answers as plain title bar, so the window can be dragged there.
    const TCase cases[] = {
        {mDate, 129, 130, 131, 128, 132, 133, 134, 135},
        {mListe, 129, 2, 2, 128, 132, 133, 134, 135},
        {mService, 129, 130, 131, 2, 2, 2, 2, 135},
        {mDocument, 129, 2, 2, 2, 2, 2, 2, 2},
    };
    for (const TCase &c : cases) {
        auto wnd = Make(c.Kind);
        // The window has to be active here, because an inactive one does not test its selectors
        // and would answer HTCAPTION for them.
        ShowActive(*wnd);
        const int w = wnd->Width();
        const auto at = [&](const QRect &r) { return Hit(*wnd, CenterOf(r)); };
        // For a document window the switch sits beside the close button once painted.
        const QRect modul = c.Kind == mDocument ? wnd->FModulCB->PlaceIn(w).translated(75 - 10, 0)
                                                : wnd->FModulCB->PlaceIn(w);
        EXPECT_EQ(at(wnd->FCloseBtn->PlaceIn(w)), c.Close) << c.Kind;
        EXPECT_EQ(at(wnd->FMinimizeBtn->PlaceIn(w)), c.Min) << c.Kind;
        EXPECT_EQ(at(wnd->FMaximizeBtn->PlaceIn(w)), c.Max) << c.Kind;
        EXPECT_EQ(at(wnd->FFirmaCB->Rect()), c.Firma) << c.Kind;
        EXPECT_EQ(at(wnd->FLunaCB->Rect()), c.Luna) << c.Kind;
        EXPECT_EQ(at(wnd->FLunaNextCB->Rect()), c.Next) << c.Kind;
        EXPECT_EQ(at(wnd->FLunaPrevCB->Rect()), c.Prev) << c.Kind;
        if (c.Kind != mDocument) {
            EXPECT_EQ(at(modul), c.Modul) << c.Kind;
        }
    }

    auto wnd = Make(mDate);
    ShowActive(*wnd);
    // A hover change marks only the changed part.
    Hit(*wnd, QPoint(750, 20));
    wnd->FWhatToNCPaint = 1u << npWhole;
    Hit(*wnd, CenterOf(wnd->FCloseBtn->PlaceIn(wnd->Width())));
    EXPECT_EQ(wnd->FWhatToNCPaint, 1u << npClose);
    // The sizing grips: right and bottom only.
    const QPoint bottomRight(wnd->Width() + 5, wnd->Height() + 5);
    // A point five pixels outside the corner still counts as the grip, while the same distance
    // outside on the left gives HTNOWHERE.
    EXPECT_EQ(Hit(*wnd, bottomRight), HTBOTTOMRIGHT);
    EXPECT_EQ(Hit(*wnd, QPoint(wnd->Width() - 3, 300)), HTRIGHT);
    EXPECT_EQ(Hit(*wnd, QPoint(-5, 300)), HTNOWHERE);
    // This point is not moved by ScreenOf. At x = 0 of the screen it is 100 pixels left of the
    // window, too far away to be a matter of its frame.
    EXPECT_EQ(wnd->Perform(WM_NCHITTEST, 0, PointToLParam(QPoint(0, 300))), HTTRANSPARENT);
    // Selectors are not tested in an inactive window; the buttons are.
    wnd->Hide();
    EXPECT_EQ(Hit(*wnd, CenterOf(wnd->FFirmaCB->Rect())), HTCAPTION);
    EXPECT_EQ(Hit(*wnd, CenterOf(wnd->FCloseBtn->PlaceIn(wnd->Width()))), 129);
    EXPECT_EQ(wnd->Perform(WM_SETTINGCHANGE), -1);
}

TEST_F(KvxWindowsTest, MaximisedWindowFillsItsScreensWorkArea)
{
    // The work area starts away from the corner and is smaller than the screen in both directions,
    // so an answer built from the full screen or from the origin would not match.
    Screen->SetMetrics(MetricsOfWidth(1920, QRect(200, 30, 1500, 900)));
    auto wnd = Make();
    const TMinMaxInfo info = wnd->MinMaxInfo();
    EXPECT_EQ(info.ptMaxPosition, QPoint(200, 30));
    EXPECT_EQ(info.ptMaxSize, QPoint(1500, 900));
    // The smallest height leaves no client area: two margins of 1 and the bar of 46, which is 48.
    EXPECT_EQ(info.ptMinTrackSize.y(), 2 + 46);
}

TEST_F(KvxWindowsTest, ClickMachineWithRealMouseEvents)
{
    auto wnd = Make(mDate);
    QList<TComboType> raised;
    wnd->OnClickCombo = [&](QObject *, TComboType which) { raised << which; };
    bool closed = false;
    wnd->OnClose = [&](QObject *, TCloseAction &action) {
        closed = true;
        // Hiding instead of freeing keeps the window alive after its close, so the later steps can
        // show it again.
        action = caHide;
    };
    const int w = wnd->Width();
    const QPoint close = CenterOf(wnd->FCloseBtn->PlaceIn(w));
    const QPoint firma = CenterOf(wnd->FFirmaCB->Rect());

    // A press in an inactive window arms nothing: the press only activates it.
    wnd->Show();
    QApplication::processEvents();
    // Showing a second form takes the activation away, which the first click needs. The ASSERT
    // below makes sure of it, since otherwise that click would test something else.
    auto other = std::make_unique<TForm>(nullptr);
    other->SetBounds(0, 0, 100, 100);
    other->Show();
    QApplication::processEvents();
    ASSERT_FALSE(wnd->Active());
    Click(*wnd, close, close);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(wnd->Active());

    // A selector click raises its event; a press there and a release over close closes.
    Hit(*wnd, firma);
    Click(*wnd, firma, firma);
    EXPECT_EQ(raised, QList<TComboType>({ctFirma}));
    // The place of the release decides: the window closes, and the count of raised events stays at
    // one because the selector under the press is not clicked.
    Click(*wnd, firma, close);
    EXPECT_TRUE(closed);
    EXPECT_EQ(raised.size(), 1);

    // Children that will not close keep the window open.
    closed = false;
    wnd->Show();
    QApplication::processEvents();
    auto refusing = std::make_unique<TForm>(nullptr);
    refusing->OnCloseQuery = [](QObject *, bool &canClose) { canClose = false; };
    refusing->ShowNoActivate();
    wnd->AddChild(refusing.get());
    wnd->Show();
    QApplication::processEvents();
    Click(*wnd, close, close);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(refusing->Visible());
    // Taken out of the window's children before it is freed, so that the window does not keep a
    // pointer to a form that is gone.
    wnd->RemoveChild(refusing.get());
    refusing.reset();

    // A release while a selector's dialog is up is ignored, and an error in the action
    // still gives the interface parts their states back.
    auto panel = new TPanel(wnd.get());
    panel->SetParent(wnd.get());
    wnd->PInfo = panel;
    int nested = 0;
    int errors = 0;
    // Qt must not have an exception thrown through its event loop, so the error is expected at the
    // application's handler. The handler refers to local variables and is removed right after the
    // click.
    Application->OnException = [&](QObject *, const Exception &) { ++errors; };
    wnd->OnClickCombo = [&](QObject *, TComboType) {
        EXPECT_FALSE(panel->Enabled());
        ++nested;
        // A second click from inside the handler. If it were accepted it would call this handler
        // again, and nested would go past 1.
        Click(*wnd, firma, firma);
        throw Exception(QStringLiteral("boom"));
    };
    Click(*wnd, firma, firma);
    Application->OnException = nullptr;
    EXPECT_EQ(errors, 1) << "the error goes on to the application";
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(panel->Enabled());
    EXPECT_FALSE(wnd->WMSetCursorInProgress);
}

TEST_F(KvxWindowsTest, ItsCloseUnderAModalFormClosesNothingAndSaysWhichFormToEndFirst)
{
    auto wnd = Make(mDate);
    ShowActive(*wnd);
    bool closed = false;
    wnd->OnClose = [&](QObject *, TCloseAction &action) {
        closed = true;
        action = caHide;
    };
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *script = runner.get();
    SetModalRunner(std::move(runner));
    // Lets the message box come up as a form that the second answer can end. It is set back as
    // soon as the modal form has ended.
    KvxDBCtrl32Global::g_Interactive = true;
    auto edit = std::make_unique<TForm>(nullptr);
    edit->SetCaption(QStringLiteral("Client"));
    edit->SetBounds(300, 300, 200, 100);
    const QPoint close = CenterOf(wnd->FCloseBtn->PlaceIn(wnd->Width()));
    QStringList told;
    script->Answer([&](TCustomForm &modal) {
        QCursor::setPos(ScreenOf(*wnd, close));
        Click(*wnd, close, close);
        // The box comes once the press is over.
        QApplication::processEvents();
        EXPECT_TRUE(modal.Visible());
        modal.SetModalResult(mrCancel);
    });
    script->Answer([&](TCustomForm &box) {
        told << static_cast<TMessageForm &>(box).CurrentMess;
        box.SetModalResult(mrOk);
    });
    edit->ShowModal();
    KvxDBCtrl32Global::g_Interactive = false;
    EXPECT_TRUE(script->Unanswered().isEmpty());
    // Both answers must have been used. This is read before the runner is replaced, because the
    // script pointer does not own it.
    EXPECT_EQ(script->Pending(), 0u);
    SetModalRunner(nullptr);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(wnd->Visible());
    EXPECT_EQ(told, QStringList{QStringLiteral("Inchide mai intai fereastra \"Client\".")});
}

TEST_F(KvxWindowsTest, RightPressAnswersOpenMessageBoxAndListDialog)
{
    auto wnd = Make();
    ShowActive(*wnd);
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *script = runner.get();
    SetModalRunner(std::move(runner));
    const QPoint inBar(300, 20);
    // The event is built by hand to carry the right button. It is sent, not posted, so the press
    // is handled before the rounds of event processing that let its consequences run.
    const auto rightPress = [&] {
        QWidget *widget = wnd->Handle();
        const QPoint at = ScreenOf(*wnd, inBar);
        QMouseEvent press(QEvent::MouseButtonPress, widget->mapFromGlobal(QPointF(at)), QPointF(at),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    KvxDBCtrl32Global::g_Interactive = true;
    // The answer sets no result of its own. The mrYes expected below can therefore only come from
    // the press, which picks the default button mbYes.
    script->Answer([&](TCustomForm &) { rightPress(); });
    const int answer = KvxMessageBox::ShowMultiLangMessage(
        QStringLiteral("Intrebare"), QString(), mtConfirmation, 0, {mbYes, mbNo}, mbYes, 0, false);
    EXPECT_EQ(answer, mrYes);

    KvxDBCtrl32Global::g_Interactive = false;
    TKvxListDlg list(nullptr);
    auto item = std::make_unique<TKvxListDlgItem>();
    item->Display = QStringLiteral("unu");
    list.Add(std::move(item));
    script->Answer([&](TCustomForm &) { rightPress(); });
    // The press ends the list without a choice: the result is -1 although the list has an entry at
    // index 0.
    EXPECT_EQ(list.Execute(nullptr), -1);
    EXPECT_TRUE(script->Unanswered().isEmpty());
    SetModalRunner(nullptr);
}

// The window's own pop-up menu opens by itself only while the window is the active one.
TEST_F(KvxWindowsTest, PopUpMenuPopsUpByItselfOnlyOverTheActiveWindow)
{
    auto wnd = Make();
    auto *menu = new TPopupMenu(wnd.get());
    wnd->SetPopupMenu(menu);
    ShowActive(*wnd);
    const auto rightPress = [&] {
        // In this message the low word of the LParam is the hit code and the high word the mouse
        // message, as Windows sends it when the right button goes down over the client area.
        wnd->Perform(WM_SETCURSOR, ObjectToId(wnd.get()),
                     MakeLParam(static_cast<int>(HTCLIENT), WM_RBUTTONDOWN));
    };
    rightPress();
    EXPECT_TRUE(menu->AutoPopup());

    std::unique_ptr<TForm> other(TForm::Create<TForm>(nullptr));
    other->SetBounds(10, 10, 100, 80);
    other->Show();
    other->SetFocus();
    QApplication::processEvents();
    // The second half of the test means something only if the other form really took the
    // activation, so it stops here if not.
    ASSERT_EQ(Screen->ActiveForm(), other.get());
    rightPress();
    EXPECT_FALSE(menu->AutoPopup());
}

TEST_F(KvxWindowsTest, TitleBarPixels)
{
    auto wnd = Make(mService);
    ShowActive(*wnd);
    const QImage image = wnd->Handle()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The frame in the frame colour, the bar in its background, its lines lighter and darker.
    EXPECT_EQ(Pixel(image, QPoint(0, 300)), RgbOf(wnd->FMarginColor[0]));
    EXPECT_EQ(Pixel(image, QPoint(500, 0)), RgbOf(wnd->FMarginColor[0]));
    // With the frame in row 0, the bar's 46 rows are 1 to 46. The lighter line is the first of
    // them and the darker line the last.
    EXPECT_EQ(Pixel(image, QPoint(500, 1)), RgbOf(LightenColor(wnd->BckColor, 20)));
    EXPECT_EQ(Pixel(image, QPoint(500, 46)), RgbOf(DarkenColor(wnd->BckColor, 10)));
    EXPECT_EQ(Pixel(image, QPoint(500, 20)), RgbOf(wnd->BckColor));
    // The logo at x = 0, taller than the bar: whole between the bar's lines, in the picture's
    // proportions, its emblem's fill beside its letter; the word mark as high.
    ASSERT_NE(wnd->FSiglaKvxImgL, nullptr);
    ASSERT_GT(wnd->FSiglaKvxImgL->Height(), 44);
    const QRect logo = wnd->LogoRect(wnd->FSiglaKvxImgL, 0);
    // The logo takes rows 2 to 45, exactly what the two lines leave free: 46 - 2 = 44. The width
    // follows from the picture's proportions, here a square.
    EXPECT_EQ(logo, QRect(0, 2, 44, 44));
    // A fifth of the width is x = 8 and the middle row is 23, a point inside the emblem's fill and
    // not on its letter.
    EXPECT_EQ(Pixel(image, QPoint(logo.left() + logo.width() / 5, logo.center().y())),
              QColor(0x36, 0x86, 0xFE).rgb() & 0xFFFFFF);
    const QRect mark = wnd->LogoRect(wnd->FSiglaKvxImgR, 0);
    EXPECT_EQ(mark.height(), 44);
    EXPECT_EQ(mark.width(), wnd->FSiglaKvxImgR->Width() * 44 / wnd->FSiglaKvxImgR->Height());
    // The buttons sit on the system colour; selectors are not drawn for a service window.
    const QRect close = wnd->FCloseBtn->PlaceIn(wnd->Width());
    EXPECT_EQ(Pixel(image, close.topLeft()), RgbOf(wnd->SysColor));
    EXPECT_NE(Pixel(image, close.center()), RgbOf(wnd->SysColor)) << "the close picture shows";
    const QRect max = wnd->FMaximizeBtn->PlaceIn(wnd->Width());
    EXPECT_NE(Pixel(image, max.center() + QPoint(0, -5)), RgbOf(wnd->SysColor));
    EXPECT_EQ(Pixel(image, wnd->FFirmaCB->Rect().center()), RgbOf(wnd->BckColor));

    // A hover repaint draws the close button hot.
    Hit(*wnd, close.center());
    QApplication::processEvents();
    const QImage hot = wnd->Handle()->grab().toImage();
    EXPECT_NE(Pixel(hot, close.center() + QPoint(5, 5)),
              Pixel(image, close.center() + QPoint(5, 5)));
    // Painting has used up the mark for the close button and set the mask back to the whole bar,
    // so a later paint from outside draws everything.
    EXPECT_EQ(wnd->FWhatToNCPaint, 1u << npWhole);
}

TEST_F(KvxWindowsTest, MissingLogoDrawsNothingAndEnds)
{
    auto wnd = Make(mService);
    TBitmap empty;
    // The two side pictures are absent and the middle one has no size. Painting has to skip the
    // first and must not wait for a picture of zero width to fill the bar.
    wnd->FSiglaKvxImgL = nullptr;
    wnd->FSiglaKvxImgR = nullptr;
    wnd->FSiglaKvxImgM = &empty;
    ShowActive(*wnd);
    const QImage image = wnd->Handle()->grab().toImage();
    // The point lies where the 44 by 44 logo would be, so the bar's background there shows that
    // nothing was drawn.
    EXPECT_EQ(Pixel(image, QPoint(10, 20)), RgbOf(wnd->BckColor));
}

#include "kvxwindows_test.moc"

TEST_F(KvxWindowsTest, TheChartFormsAreMadeOnceAndOnlyThePreviewGoesWithTheWindow)
{
    auto wnd = Make();
    TFrmChartPrintPreview *preview = wnd->PrevGraf();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(wnd->PrevGraf(), preview);
    EXPECT_EQ(preview->Owner(), Application);
    // QPointer becomes null when its object is destroyed, so the test can ask later whether a form
    // still exists without touching freed memory.
    const QPointer<TFrmChartPrintPreview> previewGuard(preview);
    const QPointer<TChartPreview> hosted = preview->Prev();
    const QPointer<TFrmChartExport> exporter = wnd->ExpGraf();
    ASSERT_TRUE(exporter);
    EXPECT_EQ(wnd->ExpGraf(), exporter.data());

    // The window's step before destruction frees the preview's hosted form; the destructor
    // the preview itself. The export form is the application's.
    wnd->Perform(CM_TEARDOWN);
    EXPECT_TRUE(hosted.isNull());
    wnd.reset();
    EXPECT_TRUE(previewGuard.isNull());
    ASSERT_TRUE(exporter);
    // The export form outlives the window, so the test ends it itself, with the same step before
    // destruction that the window got above. Left alone it would still exist for the tests that
    // follow.
    exporter->Perform(CM_TEARDOWN);
    delete exporter.data();
}
