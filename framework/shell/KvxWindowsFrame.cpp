// The main window's frame and title bar: the window procedure, the painting of the bar, the
// hit test of its parts and the click machine that turns a press and a release on a part into
// the part's action.
#include "framework/shell/KvxWindows.h"

#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxSpeedButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/grid/KvxTradEditors.h"
#include "framework/shell/ChartPrintPrev.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <QCursor>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned Bit(TNCPaintElement element)
{
    return 1u << static_cast<unsigned>(element);
}

// A rectangle given by its edges, the right and bottom ones outside it.
QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool IsPartCode(LRESULT code)
{
    return code >= HT_FIRMA && code <= HT_MODUL;
}

// A press on the close button of a main window that a modal form blocks closes nothing: the
// modal form holds work not yet ended (an edit form's typed record, the search form under it).
// The user is told which window to end first, once the press is over and the modal forms are
// back in front.
void TellCloseWaitsForModalForm(TKvxMainWnd *wnd)
{
    QTimer::singleShot(0, wnd, [wnd] {
        ExceptionBoundary(wnd, [] {
            TCustomForm *modal = TopModalForm();
            if (!modal)
                return;
            KvxMessageBox::ShowMultiLangMessage(
                QStringLiteral("Inchide mai intai fereastra \"%1\".").arg(modal->Caption()),
                QString(), mtWarning, 0, {mbOK}, mbOK, 0);
        });
    });
}

} // namespace

// --- Window procedure ----------------------------------------------------------------------

void TKvxMainWnd::WndProc(TMessage &message)
{
    if (ComponentState() & csDestroying) {
        TForm::WndProc(message);
        return;
    }
    switch (message.Msg) {
    case CM_TEARDOWN:
        // The tree holder is one of the components that go with OnDestroy: its state is saved
        // and its parts taken back before. The change log is written once the rest went.
        if (MenuTreeHolder && !Designing())
            FreeMenuTreeHolder();
        // The print preview is the window's to free: it takes its step before destruction here,
        // giving its hosted parts back, so that the destructor frees only memory.
        if (FPrevGraf)
            FPrevGraf->Perform(CM_TEARDOWN);
        TForm::WndProc(message);
        if (InternalLabelUsersDblClick && LabelUsers)
            LabelUsers->OnDblClick = nullptr;
        WriteChangeLog();
        return;
    case WM_SETCURSOR: {
        const unsigned mouse = HiWord(message.LParam);
        if (mouse == WM_RBUTTONDOWN) {
            // Off, the right press does nothing at all on the main window.
            if (!RightClickAnswers)
                return;
            // The window's own pop-up menu opens by itself only over the active window.
            if (!Designing())
                if (auto *menu = qobject_cast<TPopupMenu *>(PopupMenu()))
                    menu->SetAutoPopup(Screen->ActiveForm() == this);
            if (!Designing() && AnswerOpenDialog(true)) {
                message.Result = -1;
                return;
            }
        } else if (mouse == WM_LBUTTONDOWN && !Designing() && AnswerOpenDialog(false)) {
            message.Result = -1;
            return;
        } else if (mouse == WM_LBUTTONDOWN && !Designing() &&
                   static_cast<std::int16_t>(LoWord(message.LParam)) == HTERROR &&
                   Perform(WM_NCHITTEST, 0, PointToLParam(QCursor::pos())) == HT_EXIT) {
            TellCloseWaitsForModalForm(this);
        }
        break;
    }
    case WM_SETTINGCHANGE:
        message.Result = -1;
        return;
    case WM_HSCROLL:
        TForm::WndProc(message);
        if (FMenuTabCtrl)
            FMenuTabCtrl->Invalidate();
        return;
    case WM_NCHITTEST: {
        // A window against the screen's edge lets the margin's pixels through.
        const QPoint p = SmallPointToPoint(message.LParam);
        if ((p.x() & 0xFFFF) < FMarginWidth || (p.y() & 0xFFFF) < FMarginWidth) {
            message.Result = HTTRANSPARENT;
            return;
        }
        break;
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE:
        TForm::WndProc(message);
        if (WindowState() != wsMinimized) {
            FActive = message.Msg == WM_NCPAINT ? Active() : message.WParam != 0;
            DrawFrame();
        }
        return;
    case WM_MOUSEMOVE: {
        // Over the client area the close button and the module switch lose their hover.
        bool changed = false;
        if (FCloseBtn && FCloseBtn->Active()) {
            FCloseBtn->SetActive(false);
            MarkForPaint(npClose);
            changed = true;
        }
        if (FModulCB && FModulCB->Active()) {
            FModulCB->SetActive(false);
            MarkForPaint(npModul);
            changed = true;
        }
        if (changed)
            NCRepaint();
        break;
    }
    default:
        break;
    }
    TForm::WndProc(message);
}

void TKvxMainWnd::Dispatch(TMessage &message)
{
    if (ClientMessage(message))
        return;
    switch (message.Msg) {
    case WM_NCHITTEST:
        TForm::Dispatch(message);
        message.Result = HitTest(SmallPointToPoint(message.LParam), message.Result);
        return;
    case WM_SETCURSOR:
        SetCursorClick(message);
        TForm::Dispatch(message);
        return;
    case WM_ACTIVATE:
        // The press that activated the window is not a press in the active window.
        if (LoWord(message.WParam) == WA_CLICKACTIVE)
            FActivatedByPress = true;
        break;
    case WM_GETMINMAXINFO:
        if (message.LParam)
            GetMinMaxInfo(*reinterpret_cast<TMinMaxInfo *>(message.LParam));
        message.Result = 0;
        return;
    case WM_ENABLE:
        // Without listed buttons the message is left alone.
        if (!EnableListedButtons(message.WParam != 0))
            return;
        break;
    case WM_NCLBUTTONDBLCLK:
        if (message.WParam != HTCAPTION)
            break;
        SetWindowState(WindowState() == wsMaximized ? wsNormal : wsMaximized);
        if (!Designing()) {
            auto *owner = qobject_cast<TKvxMainWnd *>(Owner());
            if (owner && owner->Left() != Left())
                owner->SetLeft(Left());
        }
        return;
    default:
        break;
    }
    TForm::Dispatch(message);
}

bool TKvxMainWnd::AnswerOpenDialog(bool rightButton)
{
    TCustomForm *active = Screen->ActiveForm();
    if (!active)
        return false;
    if (rightButton && (qobject_cast<TMessageForm *>(active) ||
                        active->InheritsFrom(QStringLiteral("TKvxMessageForm")))) {
        PostMessage(active, WM_KEYDOWN, VK_RETURN);
        return true;
    }
    if (qobject_cast<TKvxListDialogFrm *>(active)) {
        PostMessage(active, WM_KEYDOWN, VK_ESCAPE);
        return true;
    }
    return false;
}

void TKvxMainWnd::GetMinMaxInfo(TMinMaxInfo &info)
{
    // The work area of the window's own screen, wherever that screen lies on the desktop.
    const QRect area = Screen->WorkAreaOf(this);
    info.ptMaxSize = QPoint(area.width(), area.height());
    info.ptMaxPosition = area.topLeft();
    if (FModulCB && FMinimizeBtn)
        info.ptMinTrackSize =
            QPoint(FModulCB->BoundingRect().left() + FModulCB->Width + 2 * FMarginWidth +
                       TitleBarMetrics.GapFirmaLuna + FModulCB->RelRight + FMinimizeBtn->Width,
                   2 * FMarginWidth + FTitleBarHeight);
}

// --- Painting ------------------------------------------------------------------------------

bool TKvxMainWnd::ContainsElement(TNCPaintElement element) const
{
    return FWhatToNCPaint & Bit(element);
}

void TKvxMainWnd::MarkForPaint(TNCPaintElement element)
{
    FWhatToNCPaint = (FWhatToNCPaint | Bit(element)) & ~Bit(npWhole);
}

QRect TKvxMainWnd::LogoRect(const TGraphic *picture, int left) const
{
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0)
        return QRect(left, FMarginWidth, 0, 0);
    // Inside the bar's top and bottom lines.
    const int room = std::max(1, FTitleBarHeight - 2);
    const int height = std::min(picture->Height(), room);
    const int width = std::max(
        1, static_cast<int>(std::lround(double(picture->Width()) * height / picture->Height())));
    return QRect(left, FMarginWidth + 1 + (room - height) / 2, width, height);
}

QRect TKvxMainWnd::TitleBarRectLocal() const
{
    return QRect(FMarginWidth, FMarginWidth, Width() - 2 * FMarginWidth, FTitleBarHeight);
}

QRegion TKvxMainWnd::FrameRegion() const
{
    const QRect whole(0, 0, Width(), Height());
    return QRegion(whole) - QRegion(whole.marginsRemoved(ClientInset()));
}

QRect TKvxMainWnd::ElementRect(TNCPaintElement element) const
{
    const bool drawn = [&] {
        switch (element) {
        case npFirma:
            return FKind != mDocument && FKind != mService;
        case npLuna:
        case npLunaPrev:
        case npLunaNext:
        case npModul:
            return FKind == mDate || FKind == mListe;
        case npMin:
        case npMax:
            return FKind != mDocument && FKind != mListe;
        default:
            return true;
        }
    }();
    if (!drawn || !FFirmaCB)
        return {};
    const int width = Width();
    switch (element) {
    case npFirma:
        return FFirmaCB->Rect();
    case npLuna:
        return FLunaCB->Rect();
    case npLunaPrev:
        return FLunaPrevCB->Rect();
    case npLunaNext:
        return FLunaNextCB->Rect();
    case npModul: {
        // The switch and the box of the current module left of it.
        const QRect place = FModulCB->PlaceIn(width);
        return place.united(place.translated(-FModulCB->Width, 0));
    }
    case npClose:
        return FCloseBtn->PlaceIn(width);
    case npMin:
        return FMinimizeBtn->PlaceIn(width);
    case npMax:
        return FMaximizeBtn->PlaceIn(width);
    default:
        return {};
    }
}

void TKvxMainWnd::NCRepaint()
{
    if (!HandleAllocated())
        return;
    if (ContainsElement(npWhole)) {
        for (const QRect &strip : FrameRegion())
            InvalidateRect(strip);
        return;
    }
    // Only the parts marked: a painting of exactly these draws only them.
    FOwnNCRepaint = true;
    for (int e = npFirma; e < npWhole; ++e)
        if (ContainsElement(static_cast<TNCPaintElement>(e)))
            if (const QRect r = ElementRect(static_cast<TNCPaintElement>(e)); !r.isEmpty())
                InvalidateRect(r);
}

void TKvxMainWnd::DrawFrame()
{
    TCanvas *canvas = WindowCanvas();
    if (!canvas) {
        // Outside the frame's painting: ask for one.
        InvalidateFrame();
        return;
    }
    // What the window system asks to paint gets the whole bar; a painting of the shell's own
    // hover repaint covers only the parts it marked.
    if (!ContainsElement(npWhole)) {
        QRegion marked;
        for (int e = npFirma; e < npWhole; ++e)
            if (ContainsElement(static_cast<TNCPaintElement>(e)))
                marked += ElementRect(static_cast<TNCPaintElement>(e));
        const QRect clip = canvas->ClipRect();
        if (!FOwnNCRepaint || marked.isEmpty() || !(QRegion(clip) - marked).isEmpty())
            FWhatToNCPaint = Bit(npWhole);
    }
    FOwnNCRepaint = false;
    const bool whole = ContainsElement(npWhole);
    PaintTitleBar(*canvas);
    if (whole)
        FillFrameColor(*canvas, -1);
}

void TKvxMainWnd::FillFrameColor(TCanvas &canvas, TColor color)
{
    if (color == -1)
        color = FMarginColor.empty() ? TColor(0) : FMarginColor[0];
    canvas.Brush()->SetColor(color);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.FrameRect(QRect(0, 0, Width(), Height()));
}

void TKvxMainWnd::PaintTitleBar(TCanvas &canvas)
{
    if (!FFirmaCB)
        return;
    const int mw = FMarginWidth;
    const int width = Width();
    canvas.Pen()->SetStyle(psSolid);
    canvas.Brush()->SetColor(BckColor);
    const TColor partBack = BckColor;
    canvas.Pen()->SetColor(BckColor);
    const bool whole = ContainsElement(npWhole);
    if (whole) {
        canvas.Brush()->SetStyle(bsSolid);
        const QRect r = Edges(mw, mw, width - mw, mw + FTitleBarHeight);
        canvas.FillRect(r);
        canvas.Pen()->SetColor(LightenColor(BckColor, 20));
        canvas.MoveTo(r.left(), mw);
        canvas.LineTo(r.right() + 1, mw);
        // The logo's pictures may be taller than the bar: each is drawn whole, scaled to fit.
        if (FSiglaKvxImgL)
            canvas.StretchDraw(LogoRect(FSiglaKvxImgL, FSiglaPoz), FSiglaKvxImgL);
        const int rightOfArrows = FLunaNextCB->Rect().left() + FLunaNextCB->Rect().width() + 4;
        const QRect rightLogo = LogoRect(FSiglaKvxImgR, rightOfArrows);
        // The module switch is drawn over the bar later: a word mark that would run under it
        // is left out with its underline, rather than shown cut, peeking round the switch.
        const bool switchShown = FKind == mDate || FKind == mListe;
        const int switchLeft = width - FModulCB->RelRight - 2 * FModulCB->Width;
        const bool underSwitch = switchShown && rightLogo.left() + rightLogo.width() > switchLeft;
        if (FSiglaKvxImgR && !underSwitch)
            canvas.StretchDraw(rightLogo, FSiglaKvxImgR);
        // The middle picture tiles the rest of the bar; without one (or an empty one) there is
        // nothing to tile.
        const QRect tile = LogoRect(FSiglaKvxImgM, rightOfArrows + rightLogo.width());
        if (FSiglaKvxImgM && tile.width() > 0 && !underSwitch) {
            int x = tile.left();
            int remaining = width - x;
            while (rightLogo.width() < remaining) {
                canvas.StretchDraw(tile.translated(x - tile.left(), 0), FSiglaKvxImgM);
                remaining -= tile.width();
                x += tile.width();
            }
            canvas.StretchDraw(tile.translated(x - tile.left(), 0), FSiglaKvxImgM);
        }
        canvas.Pen()->SetColor(DarkenColor(BckColor, 10));
        canvas.MoveTo(r.left(), r.bottom());
        canvas.LineTo(r.right() + 1, r.bottom());
    }
    const auto drawCombo = [&](TKvxTitleBarCombo &part, TNCPaintElement element, bool shown) {
        part.TitleDisabled = !FActive;
        if (!whole && !ContainsElement(element))
            return;
        canvas.Brush()->SetColor(partBack);
        if (!whole) {
            canvas.Brush()->SetStyle(bsSolid);
            canvas.FillRect(part.Rect());
        }
        if (shown)
            part.Draw(canvas);
    };
    drawCombo(*FFirmaCB, npFirma, FKind != mDocument && FKind != mService);
    const bool monthShown = FKind == mDate || FKind == mListe;
    drawCombo(*FLunaCB, npLuna, monthShown);
    for (auto [arrow, element] :
         {std::pair{FLunaPrevCB.get(), npLunaPrev}, std::pair{FLunaNextCB.get(), npLunaNext}}) {
        if (!whole && !ContainsElement(element))
            continue;
        canvas.Brush()->SetColor(partBack);
        arrow->TitleDisabled = !FActive;
        if (monthShown)
            arrow->Draw(canvas);
    }
    if (FKind == mDocument)
        FModulCB->RelRight = FCloseBtn->RelRight + FCloseBtn->Width + 10;
    FModulCB->TitleDisabled = !FActive;
    if (whole || ContainsElement(npModul)) {
        canvas.Brush()->SetColor(partBack);
        FModulCB->SetEnabled(FActive);
        FModulCB->WindowWidth = width;
        if (monthShown)
            FModulCB->Draw(canvas);
    }
    if (FKind != mDocument && FKind != mListe) {
        for (auto [button, element] :
             {std::pair{FMinimizeBtn.get(), npMin}, std::pair{FMaximizeBtn.get(), npMax}}) {
            if (!whole && !ContainsElement(element))
                continue;
            button->WindowWidth = width;
            button->TitleDisabled = !FActive;
            button->Draw(canvas);
        }
    }
    if (whole || ContainsElement(npClose)) {
        canvas.Brush()->SetColor(partBack);
        FCloseBtn->SetEnabled(FActive);
        FCloseBtn->WindowWidth = width;
        FCloseBtn->Draw(canvas);
    }
    FWhatToNCPaint = Bit(npWhole);
}

QRect TKvxMainWnd::GetItemBoundRect(TItemBoundRect index)
{
    const QPoint windowTopLeft(Left(), Top());
    const QRect bar = TitleBarRectLocal().translated(windowTopLeft);
    const QPoint rightEdge(Left() + Width(), Top());
    switch (index) {
    case ibrTitleBar:
        return bar;
    case ibrFirma:
        return FFirmaCB->Rect().translated(bar.topLeft());
    case ibrLuna:
        return FLunaCB->Rect().translated(bar.topLeft());
    case ibrLunaPrev:
        return FLunaPrevCB->Rect().translated(bar.topLeft());
    case ibrLunaNext:
        return FLunaNextCB->Rect().translated(bar.topLeft());
    case ibrMin:
        return FMinimizeBtn->BoundingRect().translated(rightEdge);
    case ibrMax:
        return FMaximizeBtn->BoundingRect().translated(rightEdge);
    case ibrExit:
        return FCloseBtn->BoundingRect().translated(rightEdge);
    case ibrModul:
        return FModulCB->BoundingRect().translated(rightEdge);
    }
    return {};
}

QRect TKvxMainWnd::GetComboRect(TComboType index)
{
    switch (index) {
    case ctFirma:
        return GetItemBoundRect(ibrFirma);
    case ctLuna:
        return GetItemBoundRect(ibrLuna);
    case ctLunaPrev:
        return GetItemBoundRect(ibrLunaPrev);
    case ctLunaNext:
        return GetItemBoundRect(ibrLunaNext);
    case ctModul:
        return GetItemBoundRect(ibrModul);
    }
    return {};
}

// --- Hit test ------------------------------------------------------------------------------

template<class Part>
void TKvxMainWnd::TestPart(Part &part, const QRect &place, const QPoint &local, LRESULT code,
                           TNCPaintElement element, LRESULT &result)
{
    const bool was = part.Active();
    part.SetActive(false);
    if (place.contains(local)) {
        result = code;
        part.SetActive(true);
    }
    if (part.Active() != was)
        MarkForPaint(element);
}

LRESULT TKvxMainWnd::HitTest(const QPoint &screen, LRESULT inherited)
{
    if (WindowState() == wsMinimized || !FFirmaCB)
        return inherited;
    // The frame is the window's own drawing: the toolkit's sizing edges of a self-drawn frame
    // do not apply, only the grips below.
    LRESULT result = inherited >= HTLEFT && inherited <= HTBOTTOMRIGHT ? HTBORDER : inherited;
    const QPoint local = screen - QPoint(Left(), Top());
    const QRect bar = TitleBarRectLocal();
    if (TranslationMode) {
        const int logoWidth = LogoRect(FSiglaKvxImgL, 0).width();
        if (QRect(bar.left(), bar.top(), logoWidth, bar.height()).contains(local))
            return HT_SIGLA;
    }
    if (bar.contains(local)) {
        const unsigned before = FWhatToNCPaint;
        result = HTCAPTION;
        const int width = Width();
        TestPart(*FCloseBtn, FCloseBtn->PlaceIn(width), local, HT_EXIT, npClose, result);
        if (FKind != mDocument) {
            if (FKind != mListe) {
                TestPart(*FMinimizeBtn, FMinimizeBtn->PlaceIn(width), local, HT_MIN, npMin, result);
                TestPart(*FMaximizeBtn, FMaximizeBtn->PlaceIn(width), local, HT_MAX, npMax, result);
            }
            if (Active()) {
                if (FKind != mService) {
                    TestPart(*FFirmaCB, FFirmaCB->Rect(), local, HT_FIRMA, npFirma, result);
                    TestPart(*FLunaCB, FLunaCB->Rect(), local, HT_LUNA, npLuna, result);
                    TestPart(*FLunaNextCB, FLunaNextCB->Rect(), local, HT_LUNA_NEXT, npLunaNext,
                             result);
                    TestPart(*FLunaPrevCB, FLunaPrevCB->Rect(), local, HT_LUNA_PREV, npLunaPrev,
                             result);
                }
                TestPart(*FModulCB, FModulCB->PlaceIn(width), local, HT_MODUL, npModul, result);
            }
        }
        // A hover change shows only when its parts are painted again.
        if (FWhatToNCPaint != before && !ContainsElement(npWhole))
            NCRepaint();
        return result;
    }
    if (BorderStyle() == bsSizeable) {
        const QRect window(Left(), Top(), Width(), Height());
        const QRect outer = window.adjusted(-7, -7, 7, 7);
        const QRect inner = window.adjusted(7, 7, -7, -7);
        if (outer.contains(screen) && !inner.contains(screen)) {
            const bool below = screen.y() > inner.bottom();
            const bool right = screen.x() > inner.right();
            if (below && right)
                result = HTBOTTOMRIGHT;
            else if (below)
                result = HTBOTTOM;
            else if (right)
                result = HTRIGHT;
        }
    }
    return result;
}

// --- Click ---------------------------------------------------------------------------------

void TKvxMainWnd::SetCursorClick(TMessage &message)
{
    const unsigned mouse = HiWord(message.LParam);
    const auto code = static_cast<LRESULT>(static_cast<std::int16_t>(LoWord(message.LParam)));
    const bool onThis = ObjectFromId(message.WParam) == this;
    const bool wasActive = Active() && !FActivatedByPress;
    if (mouse != WM_LBUTTONUP && mouse != WM_RBUTTONUP)
        FActivatedByPress = false;
    switch (mouse) {
    case WM_RBUTTONDOWN:
        if (TranslationMode && onThis && wasActive && code == HT_SIGLA)
            TranslateObject(this);
        break;
    case WM_LBUTTONDOWN:
        LBUTTONDOWN = onThis && wasActive && IsPartCode(code);
        break;
    case WM_LBUTTONUP: {
        const bool execute = onThis && LBUTTONDOWN && !WMSetCursorInProgress;
        LBUTTONDOWN = false;
        if (execute)
            ExecuteClick(code);
        break;
    }
    default:
        break;
    }
}

void TKvxMainWnd::ExecuteClick(LRESULT code)
{
    QPointer<TKvxMainWnd> self(this);
    WMSetCursorInProgress = true;
    DisableInterfaceParts();
    // The parts get their states back also when the action raises; the error goes on.
    struct TRestore
    {
        QPointer<TKvxMainWnd> Wnd;
        ~TRestore()
        {
            if (!Wnd)
                return;
            Wnd->WMSetCursorInProgress = false;
            Wnd->RestoreInterfaceParts();
        }
    } restore{self};
    const auto combo = [&](TComboType which) {
        if (OnClickCombo)
            OnClickCombo(this, which);
    };
    switch (code) {
    case HT_FIRMA:
        combo(ctFirma);
        break;
    case HT_LUNA:
        combo(ctLuna);
        break;
    case HT_LUNA_NEXT:
        combo(ctLunaNext);
        break;
    case HT_LUNA_PREV:
        combo(ctLunaPrev);
        break;
    case HT_MODUL:
        combo(ctModul);
        break;
    case HT_EXIT:
        if (ClassName() != QLatin1String("TKXListeDoc") && !CloseAllChildren())
            break;
        if (self)
            Perform(WM_SYSCOMMAND, SC_CLOSE);
        break;
    case HT_MIN:
        Perform(WM_SYSCOMMAND, SC_MINIMIZE);
        break;
    case HT_MAX:
        // The same button gives the window its size back once it is maximised.
        Perform(WM_SYSCOMMAND, WindowState() == wsMaximized ? SC_RESTORE : SC_MAXIMIZE);
        break;
    default:
        break;
    }
}

void TKvxMainWnd::DisableInterfaceParts()
{
    const auto disable = [](auto &part, bool &saved) {
        if (!part)
            return;
        saved = part->Enabled();
        part->SetEnabled(false);
    };
    disable(FMenuTabCtrl, FMenuTabCtrlEnabled);
    disable(PQuickBtns, PQuickBtnsEnabled);
    disable(PSpeedBtns, PSpeedBtnsEnabled);
    disable(SearchAction, SearchActionEnabled);
    disable(PInfo, PInfoEnabled);
    disable(PStatusBar, PStatusBarEnabled);
}

void TKvxMainWnd::RestoreInterfaceParts()
{
    const auto restore = [](auto &part, bool saved) {
        if (part)
            part->SetEnabled(saved);
    };
    restore(FMenuTabCtrl, FMenuTabCtrlEnabled);
    restore(PQuickBtns, PQuickBtnsEnabled);
    restore(PSpeedBtns, PSpeedBtnsEnabled);
    restore(SearchAction, SearchActionEnabled);
    restore(PInfo, PInfoEnabled);
    restore(PStatusBar, PStatusBarEnabled);
}
