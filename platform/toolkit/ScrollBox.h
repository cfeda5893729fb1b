#pragma once
// TScrollBox: a container that scrolls its child controls. Its scroll bars stand outside the
// client area (in the client inset), and scrolling moves the children, so a child's Left and
// Top are always where it shows. With AutoScroll each bar's Range follows the extent of the
// children, and a bar shows only while its range exceeds the client area. Scrolling reaches
// WndProc as WM_HSCROLL and WM_VSCROLL, from the bars as from code.

#include "platform/toolkit/Forms.h"

#include <QObject>
#include <QPointer>
#include <optional>

class QScrollBar;
class TScrollingWinControl;

namespace ScrollBoxTypes {
Q_NAMESPACE

enum TScrollBarKind { sbHorizontal, sbVertical };
Q_ENUM_NS(TScrollBarKind)
} // namespace ScrollBoxTypes

using ScrollBoxTypes::TScrollBarKind;
using enum ScrollBoxTypes::TScrollBarKind;

// A Qt scroll bar on control's handle whose moves the control receives as WM_HSCROLL or
// WM_VSCROLL (SB_THUMBPOSITION with the value), except while syncing is true.
QScrollBar *CreateMessageScrollBar(TWinControl *control, Qt::Orientation orientation,
                                   const bool &syncing);

// The position a scroll request (SB_LINEUP ... SB_BOTTOM; pos for the thumb codes) leads to
// from current, with the given line and page steps and the last position; nothing for codes
// that do not move (SB_ENDSCROLL).
std::optional<int> ScrollRequestTarget(unsigned code, int current, int line, int page, int pos,
                                       int last);

class TControlScrollBar : public TPersistent
{
    Q_OBJECT
public:
    TControlScrollBar(TScrollingWinControl *control, TScrollBarKind kind);

    TScrollBarKind Kind() const { return FKind; }
    // The scrolled distance in pixels, within 0 .. Range minus the client extent.
    int Position() const { return FPosition; }
    void SetPosition(int value);
    // The extent of the scrolled area.
    int Range() const { return FRange; }
    // Sets a fixed range (meaningful without AutoScroll).
    void SetRange(int value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int value) { FIncrement = std::max(1, value); }
    // False keeps the bar hidden, and the position at 0.
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // True while the bar shows: visible and with more range than room.
    bool IsScrollBarVisible() const;
    int ScrollPos() const { return IsScrollBarVisible() ? FPosition : 0; }

private:
    friend class TScrollingWinControl;
    int ClientExtent() const;
    int MaxPosition() const;
    TScrollingWinControl *FControl;
    TScrollBarKind FKind;
    int FPosition = 0;
    int FRange = 0;
    int FIncrement = 8;
    bool FVisible = true;
};

class TScrollingWinControl : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(bool AutoScroll READ AutoScroll WRITE SetAutoScroll)
public:
    explicit TScrollingWinControl(TComponent *owner);
    ~TScrollingWinControl() override;

    TControlScrollBar *HorzScrollBar() const { return FHorzScrollBar.get(); }
    TControlScrollBar *VertScrollBar() const { return FVertScrollBar.get(); }
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value);
    // Scrolls the least distance that shows the whole of control (or as much as fits, from
    // its top-left corner).
    void ScrollInView(TControl *control);
    // Moves the children by (dx, dy) pixels.
    void ScrollBy(int dx, int dy);

protected:
    void Paint() override;
    void WndProc(TMessage &message) override;
    void ControlChanged(TControl *control) override;
    void CreateWnd() override;
    void Resize() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos) override;
    // Space kept for a frame around the client area.
    virtual int BorderWidth() const { return 0; }
    void UpdateScrollBars();

private:
    friend class TControlScrollBar;
    void CalcAutoRange();
    void Scroll(TControlScrollBar *bar, unsigned code, int pos);
    void PlaceQtBars();
    int BarExtent() const;

    std::unique_ptr<TControlScrollBar> FHorzScrollBar;
    std::unique_ptr<TControlScrollBar> FVertScrollBar;
    bool FAutoScroll = true;
    bool FScrolling = false;
    bool FSyncing = false;
    QPointer<QScrollBar> FQtHorz;
    QPointer<QScrollBar> FQtVert;
};

class TScrollBox : public TScrollingWinControl
{
    Q_OBJECT
    Q_PROPERTY(FormsTypes::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
public:
    explicit TScrollBox(TComponent *owner);

    // bsSingle draws a sunken frame around the client area; other values none.
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);

protected:
    int BorderWidth() const override { return FBorderStyle == bsSingle ? 2 : 0; }
    void WndProc(TMessage &message) override;

private:
    TFormBorderStyle FBorderStyle = bsSingle;
};
