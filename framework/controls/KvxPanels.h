#pragma once
// The framework's panels.
//
// TKvxMovePanel drags its form (or its owning control) across the screen; TKvxTitleMovePanel is
// the same as a title strip that also hears double clicks. TKvxTransparentPanel shows what lies
// behind it (the parent's content, or on a main window its slice of the theme gradient), tinted
// by a colour at an opacity. TKvxPaintedPanel is the general container, designable and carrying
// the designer's mouse protocol (KvxDesignDrop); TKvxResizePanels is the rubber band it opens.
// TKvxNetscapeToolbar folds a top bar to a thin strip and back.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxDesignDrop.h"
#include "framework/controls/KvxDesignMarks.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Rows [Top, Bottom) of one colour.
struct TKvxGradientBand
{
    int Top = 0;
    int Bottom = 0;
    TColor Color = 0;

    bool operator==(const TKvxGradientBand &) const = default;
};

// The bands in which a main window paints its vertical theme gradient from start to end over
// its client rows [top, bottom): per-channel steps of (end - start) / (bottom - top), the colour
// rebuilt from the truncated channels, one band per run of one colour (a new colour opens its
// band one row late, as the main window paints it); no empty band. Nothing when bottom is
// not below top.
std::vector<TKvxGradientBand> MainWindowGradientBands(TColor start, TColor end, int top,
                                                      int bottom);

class TKvxMovePanel : public TPanel
{
    Q_OBJECT
public:
    explicit TKvxMovePanel(TComponent *owner);

    // Releasing after a drag snaps the form to the left or right edge of the main window's
    // child area, with its top at MinY (and its height MaxY - MinY when MaxY > MinY).
    bool AutoArange = false;
    int MinY = 0;
    int MaxY = 0;

    bool MoveToTheLeft() const { return FMoveToTheLeft; }
    bool Moved() const { return FMoved; }
    bool Down() const { return FDown; }

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage &message) override;

private:
    TWinControl *MovedControl();

    bool FMoveToTheLeft = false;
    bool FMoved = false;
    bool FDown = false;
    int FStartMoving = 1000;
    QPoint FOrig;
};

class TKvxTitleMovePanel : public TKvxMovePanel
{
    Q_OBJECT
public:
    explicit TKvxTitleMovePanel(TComponent *owner);
};

class TKvxTransparentPanel : public TCustomPanel, public IKvxTransparentBack
{
    Q_OBJECT
    Q_PROPERTY(TColor BlendColor READ BlendColor WRITE SetBlendColor)
    Q_PROPERTY(int BlendAlpha READ BlendAlpha WRITE SetBlendAlpha)
public:
    explicit TKvxTransparentPanel(TComponent *owner);
    ~TKvxTransparentPanel() override;

    TColor BlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor value);
    // The tint's opacity, 0 (none) to 255; values outside are clamped.
    int BlendAlpha() const { return FBlendAlpha; }
    void SetBlendAlpha(int value);

    // Takes a new picture of what lies behind the panel: the parent's content beneath it, or on
    // a main window the panel's slice of the theme gradient (a solid fill when the theme's two
    // colours are equal). Nothing without a parent.
    void CaptureBackground();
    // A picture taken elsewhere becomes the background: the screen behind a window that is about
    // to cover it.
    void AssignBackground(const QImage &picture);
    void ClearBackground();
    // The captured picture, nullptr before a capture.
    TBitmap *Background() const { return FBackground.get(); }
    // The colour the panel shows at a client point: background and tint; clNone outside or
    // without a background.
    TColor GetColor(int x, int y);

    TColor AStartColor() const override { return FStartColor; }
    TColor AEndColor() const { return FEndColor; }
    bool UniColor() const override { return FUniColor; }
    bool MainWndParent() const { return FMainWndParent; }
    TKvxModuleKind Kind() const { return FKind; }
    const TBitmap *CapturedBackground() const override { return FBackground.get(); }

    void SetBounds(int left, int top, int width, int height) override;

protected:
    void Paint() override;
    void WndProc(TMessage &message) override;
    void VisibleChanged() override;

private:
    // The background with the tint laid over it.
    QImage Tinted() const;
    bool Designing() const { return ComponentState() & csDesigning; }
    // The main window the panel lies on, nullptr for any other parent.
    TCustomForm *MainWindowParent() const;

    std::unique_ptr<TBitmap> FBackground;
    TColor FBlendColor = 0;
    int FBlendAlpha = 0;
    TKvxModuleKind FKind = mDate;
    TColor FStartColor = 0;
    TColor FEndColor = 0;
    bool FUniColor = false;
    bool FMainWndParent = false;
};

// The rubber band: four one-pixel red panels framing the rectangle between the anchor and the
// mouse on a container.
class TKvxResizePanels
{
public:
    TKvxResizePanels(TWinControl *parent, int left, int top);
    ~TKvxResizePanels();
    TKvxResizePanels(const TKvxResizePanels &) = delete;
    TKvxResizePanels &operator=(const TKvxResizePanels &) = delete;

    // Frames the rectangle between the anchor and (x, y).
    void PaintAt(int x, int y);

    QPointer<TPanel> PLeft, PTop, PRight, PBott;
    // The anchor, where the drag began.
    int Left = 0;
    int Top = 0;
    // The current rectangle, normalised.
    int LastLeft = 0;
    int LastTop = 0;
    int Width = 0;
    int Height = 0;
};

class TKvxPaintedPanel : public TPanel
{
    Q_OBJECT
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
public:
    explicit TKvxPaintedPanel(TComponent *owner);
    ~TKvxPaintedPanel() override;

    bool Selectat() const { return FMarks.Selectat(); }
    void SetSelectat(bool value) { FMarks.SetSelectat(value); }
    bool Invisible() const { return FMarks.Invisible(); }
    void SetInvisible(bool value) { FMarks.SetInvisible(value); }
    const TKvxDesignMarks &Marks() const { return FMarks; }
    const TKvxDesignDrop &DesignDrop() const { return FDrop; }
    // Drops the panel's open rubber band, when there is one.
    void FreeResizeCursor() { FDrop.FreeBand(); }

    void Loaded() override;

    // The designer's bookkeeping.
    bool VisibleInForm = false;
    bool HiddenByUser = false;
    bool CustomAdded = false;
    QPointer<QObject> Original;
    // The prefix from which the designer names a new panel.
    QString Prefix = QStringLiteral("KXQ_Panel");

protected:
    void Dispatch(TMessage &message) override;
    void DblClick() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TKvxDesignMarks FMarks;
    TKvxDesignDrop FDrop;
};

class TKvxNetscapeToolbar : public TPanel
{
    Q_OBJECT
    Q_PROPERTY(bool Hidden READ Hidden WRITE SetHidden)
public:
    explicit TKvxNetscapeToolbar(TComponent *owner);
    ~TKvxNetscapeToolbar() override;

    TKvxTouchButton *Button() const { return FButton.get(); }
    bool Hidden() const { return FHidden; }
    // Folds (true) or unfolds the bar; at design time only the value is kept. OnShowHide is
    // raised in every case.
    void SetHidden(bool value);
    int FullHeight() const { return FFullHeight; }

    TNotifyEvent OnShowHide;

private:
    void Toggle();
    void Collapse();
    void Expand();
    void ShowOthers(bool visible);

    std::unique_ptr<TKvxTouchButton> FButton;
    bool FHidden = false;
    int FFullHeight = 0;
    QPointer<TBitmap> HHorz;
    QPointer<TBitmap> HVert;
};

// The message by which the bar tells the main form it folded (LParam 1) or unfolded (0);
// WParam is the height it gave up or takes back.
constexpr unsigned NetscapeShowHideMessage = WM_USER + 4099;

// Registers the panel classes and installs the forms' transparent cover panel.
// A captionless panel without a bevel, the frame that code-built forms lay their parts on.
TPanel *NewBarePanel(TComponent *owner, TWinControl *parent, const QString &name, TAlign align);

void KvxPanelsInit();
// The cover a form lays over itself (KvxHooks::CreateTransparentPanel): a transparent panel owned
// by the form, tinted black at 150.
TWinControl *NewFormCover(TWinControl *form);
