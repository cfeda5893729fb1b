/*
 * Covers the screen with a sliding-tile picture once the user has been idle past the limit.
 * CheckIdle calls RunIdleCheck, which stays in ShowModal until the screen ends. FormCreate fixes
 * the cell size, the stop time and the tiles, DoShow starts the timer, and the ticks then slide
 * tiles until a user action or the stop time ends the screen. They share LastUserActionTime,
 * IdleMinutes and AutoStopMinutes, and a timed stop reports back through g_AppClosing and
 * g_ForcedClose. KillInterface stands apart: it hides the main window's bars and shows a notice.
 */
#include "framework/shell/AutoClose.h"

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/shell/KvxWindows.h"
#include "framework/shell/ShellHelpers.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <QRandomGenerator>
#include <QThread>
#include <cmath>
#include <memory>

namespace {

// Zero-based, so the gap is in the fifth column and row. MakeTiles leaves this cell out and
// FormCreate starts iC and jC on it; the two have to agree.
constexpr int EmptyColumn = 4;
constexpr int EmptyRow = 4;
constexpr int LastCell = TAutoCloseFrm::Cells - 1;
// The tick stops asking for itself once the screen is being closed.
constexpr int ClosingInterval = 100000;

TDateTime CurrentTime()
{
    return AutoClose::NowSeam ? AutoClose::NowSeam() : Now();
}

int RandomBelow(int n)
{
    return AutoClose::RandomSeam ? AutoClose::RandomSeam(n)
                                 : static_cast<int>(QRandomGenerator::global()->bounded(n));
}

void Pause(int ms)
{
    if (AutoClose::WaitSeam)
        AutoClose::WaitSeam(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

// A date-time without its milliseconds.
TDateTime DropMilliseconds(TDateTime value)
{
    // Rounded to whole milliseconds before the cut: a second held as a fraction of a day may lie a
    // hair too low, and 12:00:01 would come out as 12:00:00.
    const double ms = std::floor(value * MSecsPerDay + 0.5);
    return (ms - std::fmod(ms, 1000.0)) / MSecsPerDay;
}

} // namespace

void AutoClose::RunIdleCheck()
{
    // IdleScreenShown keeps a check that runs while the modal screen is up from opening a second
    // one.
    if (IdleCheckOff || IdleScreenShown || AutoTestMode)
        return;
    if (CheckFlagFile(QStringLiteral("AutoShutDown.dat"), false))
        IdleMinutes = 1;
    if (IdleMinutes + AutoStopMinutes == 0)
        return;
    // A stop setting above the idle limit lifts the limit past it: 5 idle minutes with 10 stop
    // minutes become 11, so the screen waits 660 seconds. FormCreate then lowers IdleMinutes to
    // 10.
    if (IdleMinutes < AutoStopMinutes)
        IdleMinutes = AutoStopMinutes + 1;
    // The whole time since the last action counts, days included: an application left over a
    // night is idle, not idle for the few seconds past the last whole day.
    const double idleSeconds = (CurrentTime() - LastUserActionTime) * SecsPerDay;
    const int limit = IdleMinutes == 1 ? 10 : IdleMinutes * 60;
    if (idleSeconds <= limit)
        return;
    // Declared before the screen and so destroyed after it: the flag drops once the form is gone,
    // also when making or showing it throws.
    struct TShownFlag
    {
        TShownFlag() { IdleScreenShown = true; }
        ~TShownFlag() { IdleScreenShown = false; }
    } shown;
    std::unique_ptr<TAutoCloseFrm> screen(TForm::Create<TAutoCloseFrm>(nullptr));
    screen->ShowModal();
}

// ---------------------------------------------------------------------------------------------

TAutoCloseFrm::TAutoCloseFrm(TComponent *owner)
    : TKvxTitleForm(owner)
{}

TAutoCloseFrm::~TAutoCloseFrm() = default;

void TAutoCloseFrm::BuildComponents()
{
    SetName(QStringLiteral("AutoCloseFrm"));
    SetBorderStyle(bsNone);
    SetColor(0);
    SetKeyPreview(true);
    OnDblClick = [this](QObject *sender) { CloseScreen(sender); };

    auto *bar = new TKvxTitleBar(this);
    bar->SetName(QStringLiteral("KvxTitleBar1"));
    bar->SetParent(this);
    bar->SetAlign(alTop);
    bar->SetHeight(1);
    bar->SetColor(0);

    for (int k = 0; k < int(L.size()); ++k) {
        auto *label = new TLabel(this);
        label->SetName(QStringLiteral("L%1").arg(k + 1));
        label->SetParent(this);
        label->SetTransparent(true);
        label->Font()->SetName(QStringLiteral("Tahoma"));
        label->Font()->SetHeight(-13);
        label->Font()->SetStyle(fsBold);
        label->Font()->SetColor(0x0000FF);
        L[std::size_t(k)] = label;
    }

    KeepAliveTimer = new TTimer(this);
    KeepAliveTimer->SetName(QStringLiteral("KeepAliveTimer"));
    KeepAliveTimer->SetEnabled(false);
    KeepAliveTimer->SetInterval(1);
    KeepAliveTimer->OnTimer = [this](QObject *sender) { KeepAliveTimerTimer(sender); };
}

void TAutoCloseFrm::DoCreate()
{
    FormCreate();
    TKvxTitleForm::DoCreate();
}

void TAutoCloseFrm::FormCreate()
{
    using namespace AutoClose;
    SkipSQLParams = true;
    auto *owner = qobject_cast<TControl *>(Owner());
    if (owner) {
        SetTop(owner->Top());
        SetLeft(owner->Left());
        wX = owner->Width() / Cells;
        hX = owner->Height() / Cells;
    }
    // Whole cells only: an owner 1000 wide gives wX 90 and a form 990 wide.
    SetWidth(Cells * wX);
    SetHeight(Cells * hX);

    iC = EmptyColumn;
    jC = EmptyRow;
    dj = 0;
    // The first move is fixed: from column 4 di is -1, so the tile in column 3 slides right into
    // the gap.
    di = iC > 0 ? -1 : 1;
    Start = 1;

    Pause(1000);
    // Read after the pause and set about 0.86 seconds ahead, so that actions made while the screen
    // comes up do not close it. The tick compares LastUserActionTime with this value.
    Old_KXQ_Last_Action = CurrentTime() + 0.00001;
    if (IdleMinutes == 1)
        AutoStopMinutes = 2;
    Automat = AutoStopMinutes > 0;
    QString stopText;
    if (Automat) {
        if (IdleMinutes > AutoStopMinutes)
            IdleMinutes = AutoStopMinutes;
        // Dividing by 1440 turns minutes into days. Equal settings put the stop at about the
        // moment the screen is made; 2 and 1 put it a minute later.
        IntrevalApocaliptic =
            DropMilliseconds(Old_KXQ_Last_Action + (AutoStopMinutes - IdleMinutes) / 1440.0);
        if (IntrevalApocaliptic > 0)
            stopText = QStringLiteral(" Stop la ") +
                       FormatDateTime(FormatSettings.ShortDateFormat + QLatin1Char(' ') +
                                          FormatSettings.LongTimeFormat,
                                      IntrevalApocaliptic);
    } else {
        IntrevalApocaliptic = 0;
    }

    const QString line = QString(11, QLatin1Char(' ')) + (ScreenText + stopText).repeated(5);
    for (int k = 0; k < int(L.size()); ++k) {
        L[std::size_t(k)]->SetCaption(line);
        L[std::size_t(k)]->SetTop(k * hX + hX / 2);
        L[std::size_t(k)]->SetLeft(0);
    }

    // What the screen covers: the desktop where the form lies, or the owner's own drawing where
    // the window system keeps the desktop from the program.
    TBitmap behind;
    const QRect place(Left(), Top(), Width(), Height());
    try {
        TBitmap desktop;
        Screen->CaptureTo(desktop);
        behind.AssignImage(desktop.Image().copy(place));
    } catch (const EInvalidOperation &) {
        if (auto *ownerControl = qobject_cast<TWinControl *>(owner)) {
            TBitmap drawn;
            ownerControl->CaptureTo(drawn);
            behind.AssignImage(drawn.Image().copy(0, 0, place.width(), place.height()));
        }
    }
    CreateTransparentPanel(false);
    if (auto *panel = qobject_cast<TKvxTransparentPanel *>(BackGroundPanel.data()))
        panel->AssignBackground(behind.Image());
    MakeTiles(behind);
}

void TAutoCloseFrm::MakeTiles(const TBitmap &background)
{
    if (wX <= 0 || hX <= 0)
        return;
    for (int i = 0; i < Cells; ++i) {
        for (int j = 0; j < Cells; ++j) {
            if (i == EmptyColumn && j == EmptyRow)
                continue;
            TBitmap tile(wX, hX);
            TCanvas &canvas = *tile.Canvas();
            canvas.Brush()->SetColor(0);
            canvas.FillRect(QRect(0, 0, wX, hX));
            canvas.CopyRect(QRect(0, 0, wX, hX), background.Canvas(),
                            QRect(i * wX, j * hX, wX, hX));
            // Lines along the left and top edges are enough, as the neighbours' lines close the
            // other two sides.
            canvas.Pen()->SetColor(0);
            canvas.MoveTo(0, hX - 1);
            canvas.LineTo(0, 0);
            canvas.LineTo(wX, 0);
            auto *image = new TImage(this);
            image->SetParent(this);
            image->SetBounds(i * wX, j * hX, wX, hX);
            image->Picture()->SetGraphic(&tile);
            // The tiles lie over the form, so each one needs the form's double-click handler too.
            image->OnDblClick = [this](QObject *sender) { CloseScreen(sender); };
            X[std::size_t(i)][std::size_t(j)] = image;
        }
    }
    // The text stays readable over the tiles.
    for (const QPointer<TLabel> &label : L)
        label->BringToFront();
}

void TAutoCloseFrm::DoShow()
{
    TKvxTitleForm::DoShow();
    KeepAliveTimer->SetEnabled(true);
}

void TAutoCloseFrm::DoClose(TCloseAction &action)
{
    KeepAliveTimer->SetEnabled(false);
    TKvxTitleForm::DoClose(action);
}

void TAutoCloseFrm::CloseScreen(QObject *)
{
    Close();
}

// Directions 0 and 2 are opposites, as are 1 and 3: with Directie at 1 a draw of 3 is thrown away
// and repeated. A RandomSeam has to yield another value sooner or later, or the loop does not end.
int TAutoCloseFrm::DrawDirection() const
{
    const auto reverse = [](int a, int b) { return (a + 2) % 4 == b; };
    int a = RandomBelow(4000) % 4;
    while (reverse(a, Directie))
        a = RandomBelow(4000) % 4;
    return a;
}

// Sets the offset from the gap to the tile that will fill it. At a border the offset turns
// inwards: direction 0 with iC at 0 gives di 1, so the tick stays inside X. Both offsets have to
// be 0 beforehand, since a slide runs along one axis.
void TAutoCloseFrm::StepFrom(int direction)
{
    switch (direction) {
    case 0:
        di = iC == 0 ? 1 : -1;
        break;
    case 1:
        dj = jC == 0 ? 1 : -1;
        break;
    case 2:
        di = iC == LastCell ? -1 : 1;
        break;
    default:
        dj = jC == LastCell ? -1 : 1;
        break;
    }
}

void TAutoCloseFrm::KeepAliveTimerTimer(QObject *)
{
    if (Skip)
        return;
    const bool userActed = LastUserActionTime > Old_KXQ_Last_Action;
    // A user action wins over the stop time when one tick finds both.
    const bool stopTime = !userActed && Automat && CurrentTime() > IntrevalApocaliptic;
    if (stopTime) {
        g_AppClosing = true;
        g_ForcedClose = true;
    }
    if (userActed || stopTime) {
        KeepAliveTimer->SetInterval(ClosingInterval);
        SetModalResult(mrOk);
        return;
    }
    // Tested after the closing conditions, so a minimised main window halts the tiles but not the
    // end of the screen.
    if (TCustomForm *main = Application->MainForm(); main && main->WindowState() == wsMinimized)
        return;
    Skip = true;
    struct TSkipReset
    {
        bool &Flag;
        ~TSkipReset() { Flag = false; }
    } reset{Skip};
    Directie = DrawDirection();
    // A slide covers one cell: with wX 90, the ticks that find Start at 1 to 90 move the tile 90
    // pixels, and the one that finds 91 only does the bookkeeping. The tile's pointer goes into
    // the old gap, its former cell becomes the new gap, and the next offset is chosen.
    if ((di != 0 && Start > wX) || (dj != 0 && Start > hX)) {
        auto &cell = X[std::size_t(iC)][std::size_t(jC)];
        auto &moving = X[std::size_t(iC + di)][std::size_t(jC + dj)];
        cell = moving;
        moving = nullptr;
        iC += di;
        jC += dj;
        di = 0;
        dj = 0;
        StepFrom(Directie);
        Start = 1;
        return;
    }
    ++Start;
    if (TImage *tile = X[std::size_t(iC + di)][std::size_t(jC + dj)]) {
        tile->SetLeft(tile->Left() - di);
        tile->SetTop(tile->Top() - dj);
    }
}

// ---------------------------------------------------------------------------------------------
// The main window's side.

void TKvxMainWnd::CheckIdle()
{
    // A timed stop sets g_AppClosing, so no new idle screen opens while the application shuts
    // down.
    if (!g_AppClosing)
        AutoClose::RunIdleCheck();
}

void TKvxMainWnd::KillInterface()
{
    const auto hide = [](TControl *control) {
        if (control)
            control->Hide();
    };
    hide(FMenuTabCtrl);
    hide(PQuickBtns);
    hide(PSpeedBtns);
    hide(PSpeedLeftBtns);
    hide(SearchAction);
    hide(PInfo);
    hide(PStatusBar);
    SetKind(mService);
    DrawFrame();
    // Open child windows stay visible, but their controls are blocked; items that are not a
    // TKvxTitleForm are passed over.
    if (FChilds) {
        for (int i = 0; i < FChilds->Count(); ++i) {
            if (auto *child = qobject_cast<TKvxTitleForm *>(FChilds->Items(i)))
                child->BlockControls();
        }
    }
    auto *panel = new TPanel(this);
    panel->SetParent(this);
    panel->SetAlign(alTop);
    panel->SetBounds(0, 137, 1381, 39);
    panel->SetBevelOuter(bvNone);
    panel->SetParentBackground(false);
    panel->SetCaption(QStringLiteral("Conexiunea a expirat... Ai fost deconectat automat..."
                                     "Programul este inactiv...Reporneste KXQ... "));
    panel->SetColor(0x0000FF);
    TFont *font = panel->Font();
    font->SetColor(0xFFFFFF);
    font->SetStyle(fsBold);
    font->SetName(QStringLiteral("Tahoma"));
    font->SetHeight(-19);
    font->SetCharset(1);
}

void AutoCloseInit()
{
    RegisterClass<TAutoCloseFrm>();
}
