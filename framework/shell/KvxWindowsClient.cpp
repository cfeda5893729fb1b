// The main window's client area: the background (the module's face picture or the theme's
// gradient, whose bands MainSlice keeps for the transparent panels), the size and place
// messages, and the mouse that draws the action board's selection rectangle.
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPanels.h"
#include "framework/shell/KvxGraphTools.h"
#include "framework/shell/KvxWindows.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Canvas.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kSliceWidth = 60;

// The face picture of a module kind; nullptr for a kind without one or without pictures.
const TBitmap *FaceOf(TKvxModuleKind kind)
{
    if (!GlobalImageSource || !GlobalImageSource->FacesImg())
        return nullptr;
    switch (kind) {
    case mDate:
        return GlobalImageSource->FacesImg()->FacesGetImage(faceMain);
    case mListe:
    case mDocument:
        return GlobalImageSource->FacesImg()->FacesGetImage(faceListe);
    case mService:
    case mRetail:
        return GlobalImageSource->FacesImg()->FacesGetImage(faceService);
    default:
        return nullptr;
    }
}

void Fill(TCanvas &canvas, const QRect &r, TColor color)
{
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(color);
    canvas.FillRect(r);
}

} // namespace

bool TKvxMainWnd::ClientMessage(TMessage &message)
{
    switch (message.Msg) {
    case WM_ERASEBKGND:
        TForm::Dispatch(message);
        if (TCanvas *canvas = PaintCanvas()) {
            try {
                PaintBackground(*canvas);
            } catch (...) {
                Application->HandleException(this);
            }
        }
        message.Result = 1;
        return true;
    case WM_PAINT:
        // Minimised, the window has nothing to show (it has no icon of its own).
        return WindowState() == wsMinimized;
    case WM_SIZE:
        TForm::Dispatch(message);
        FMaxRightChild = LoWord(message.LParam);
        FMaxBottomChild = HiWord(message.LParam);
        return true;
    case WM_MOVE:
        return true;
    case WM_WINDOWPOSCHANGED:
        TForm::Dispatch(message);
        // A window pushed above the screen's top comes back maximised.
        if (Top() < 0)
            SetWindowState(wsMaximized);
        else
            NCRepaint();
        return true;
    case WM_WINDOWPOSCHANGING:
        TForm::Dispatch(message);
        if (message.LParam)
            WindowPosChanging(*reinterpret_cast<const TWindowPos *>(message.LParam));
        return true;
    case WM_MOUSEMOVE:
        // The form hears no mouse moves of its own: they only draw the board's selection.
        if (auto *band = qobject_cast<TKvxResizeCursor *>(FResizeCursor.data())) {
            // The frame spans the press and the mouse, on whichever side of the press the
            // mouse went.
            const QPoint press = band->OldPoint;
            const QPoint mouse = SmallPointToPoint(message.LParam);
            band->SetBounds(std::min(press.x(), mouse.x()), std::min(press.y(), mouse.y()),
                            std::max(std::abs(mouse.x() - press.x()), 1),
                            std::max(std::abs(mouse.y() - press.y()), 1));
            band->Invalidate();
        }
        return true;
    default:
        return false;
    }
}

void TKvxMainWnd::WindowPosChanging(const TWindowPos &pos)
{
    // A second list window moving or sizing takes the main form along, to the place it goes to.
    auto *main = qobject_cast<TCustomForm *>(Application->MainForm());
    if (FKind != mListe || !Visible() || !Active() || !main || main == this)
        return;
    const int width = pos.flags & SWP_NOSIZE ? Width() : pos.cx;
    const int height = pos.flags & SWP_NOSIZE ? Height() : pos.cy;
    const int left = pos.flags & SWP_NOMOVE ? Left() : pos.x;
    const int top = pos.flags & SWP_NOMOVE ? Top() : pos.y;
    if (main->Width() != width)
        main->SetWidth(width);
    if (main->Height() != height)
        main->SetHeight(height);
    if (main->Left() != left)
        main->SetLeft(left);
    if (main->Top() != top)
        main->SetTop(top);
}

// --- Background ----------------------------------------------------------------------------

void TKvxMainWnd::PaintBackground(TCanvas &canvas)
{
    const QRect client = ClientRect();
    if (!MainSlice)
        MainSlice = std::make_unique<TBitmap>();
    MainSlice->SetSize(kSliceWidth, client.height());
    if (PaintFace(canvas, client))
        return;
    PaintGradient(canvas, client);
}

bool TKvxMainWnd::PaintFace(TCanvas &canvas, const QRect &client)
{
    const TBitmap *face = FaceOf(FKind);
    // An empty picture, or one too small to tile, leaves the gradient.
    if (!face || face->Width() <= 0 || face->Height() <= 0)
        return false;
    const int w = face->Width();
    const int h = face->Height();
    const TColor edge = face->Canvas()->Pixels(std::min(1, w - 1), h - 1);
    // A tiny picture stands for a plain colour.
    if (w < 20 && h < 20) {
        Fill(canvas, client, edge);
        return true;
    }
    if (w + h < 50)
        return false;
    TileBmp = h < 600;
    const int cw = client.width();
    const int ch = client.height();
    if (w >= 800) {
        Fill(canvas, client, edge);
        const int x = (cw - w) / 2;
        if (TileBmp) {
            for (int k = 0; k <= ch / h; ++k)
                canvas.Draw(x, k * h, face);
        } else {
            canvas.Draw(x, (ch - h) / 2, face);
        }
    } else if (TileBmp) {
        for (int i = 0; i <= cw / w; ++i)
            for (int j = 0; j <= ch / h; ++j)
                canvas.Draw(i * w, j * h, face);
    } else {
        for (int i = 0; i <= cw / w; ++i)
            canvas.Draw(i * w, 0, face);
        if (client.height() > h)
            Fill(canvas, QRect(client.left(), client.top() + h, cw, ch - h), edge);
    }
    return true;
}

void TKvxMainWnd::PaintGradient(TCanvas &canvas, const QRect &client)
{
    const TDesignObj *design =
        static_cast<size_t>(FKind) < DesignObjects.size() ? DesignObjects[FKind] : nullptr;
    const TColor start = design ? design->StartBkColor : Color();
    const TColor end = design ? design->EndBkColor : Color();
    TCanvas &slice = *MainSlice->Canvas();
    const auto band = [&](int top, int bottom, TColor color) {
        Fill(canvas, QRect(client.left(), top, client.width(), bottom - top), color);
        Fill(slice, QRect(client.left(), top, kSliceWidth, bottom - top), color);
    };
    if (start == end) {
        band(client.top(), client.top() + client.height(), start);
        return;
    }
    for (const TKvxGradientBand &b :
         MainWindowGradientBands(start, end, client.top(), client.top() + client.height()))
        band(b.Top, b.Bottom, b.Color);
}

// --- Mouse ---------------------------------------------------------------------------------

namespace {

// The rubber band of the board's selection, pressed at (x, y) on the window.
TKvxResizeCursor *StartBoardSelection(TKvxMainWnd *wnd, int x, int y)
{
    auto *band = new TKvxResizeCursor(wnd);
    band->SetParent(wnd);
    band->SetABOObj(wnd->ABO_Obj);
    band->FIsShadow = false;
    band->SetColor(0);
    band->is3D = false;
    band->SetShape(tsFrame);
    band->SetAllowResize(true);
    band->SetDown(true);
    band->SetBounds(x, y, 1, 1);
    band->OldPoint = QPoint(x, y);
    band->BringToFront();
    band->Invalidate();
    return band;
}

} // namespace

void TKvxMainWnd::DblClick()
{
    FDblClick = true;
    TForm::DblClick();
}

void TKvxMainWnd::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The press of a double click starts nothing.
    if (!FDblClick) {
        if (button != mbRight) {
            FInSelect = ABO_Obj && ABO_Obj->EditLevel() == 0;
            FResizeCursor = FInSelect ? StartBoardSelection(this, x, y) : nullptr;
        }
        TForm::MouseDown(button, shift, x, y);
    }
    FDblClick = false;
}

void TKvxMainWnd::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TForm::MouseUp(button, shift, x, y);
    if (TControl *selection = FResizeCursor) {
        // The press point and the signed extent: a band drawn up or to the left selects too.
        if (auto *band = qobject_cast<TKvxResizeCursor *>(selection); band && ABO_Obj) {
            const QPoint press = band->OldPoint;
            ABO_Obj->SelectItems(press.x(), press.y(), x - press.x(), y - press.y());
        }
        FResizeCursor = nullptr;
        delete selection;
    }
    FInSelect = false;
}

void TKvxMainWnd::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    MouseDown(button, shift, x, y);
}

void TKvxMainWnd::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    MouseUp(button, shift, x, y);
}
