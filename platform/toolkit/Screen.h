#pragma once
// The screen: the forms that exist, the active form and control, the cursor and the display's
// size. Tests give it fixed metrics with SetMetrics so that layouts do not depend on the
// machine.

#include "platform/toolkit/Controls.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <map>
#include <optional>
#include <vector>

class TCustomForm;

struct TScreenMetrics
{
    int Width = 1920;
    int Height = 1080;
    QRect WorkArea{0, 0, 1920, 1040};
    int PixelsPerInch = 96;
};

class TScreen : public QObject
{
    Q_OBJECT
public:
    TScreen();
    ~TScreen() override;

    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm *Forms(int index) const;
    TCustomForm *ActiveForm() const { return FActiveForm.data(); }
    TWinControl *ActiveControl() const;

    // One override cursor at a time: setting a new value replaces the previous override;
    // crDefault lifts it.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    // The table from cursor number to the shape it shows; a number never written shows its
    // default shape. Writing the shown cursor's entry changes the cursor on the screen at once.
    Qt::CursorShape Cursors(TCursor index) const;
    void SetCursors(TCursor index, Qt::CursorShape shape);

    int Width() const { return Metrics().Width; }
    int Height() const { return Metrics().Height; }
    QRect WorkAreaRect() const { return Metrics().WorkArea; }
    int WorkAreaWidth() const { return Metrics().WorkArea.width(); }
    int WorkAreaHeight() const { return Metrics().WorkArea.height(); }
    int PixelsPerInch() const { return Metrics().PixelsPerInch; }
    // The work area of the screen a control's window lies on (the fixed one under fixed
    // metrics, the primary screen's before the window exists).
    QRect WorkAreaOf(const TWinControl *control) const;
    // Fixed metrics (tests); std::nullopt returns to the display's own.
    void SetMetrics(const std::optional<TScreenMetrics> &metrics) { FMetrics = metrics; }
    TScreenMetrics Metrics() const;
    // The screen position of a control's client area: the one fixed for it (tests), else its
    // own ClientOrigin.
    QPoint ClientOriginOf(const TControl *control) const;
    // Fixes the origin ClientOriginOf answers for a control (tests); std::nullopt releases it.
    void SetClientOriginOf(const TControl *control, const std::optional<QPoint> &origin);

    // The whole desktop's picture in bitmap. Raises EInvalidOperation where the window system
    // does not let a program read the screen.
    void CaptureTo(TBitmap &bitmap) const;

    TNotifyEvent OnActiveFormChange;

private:
    friend class TCustomForm;
    void AddForm(TCustomForm *form);
    void RemoveForm(TCustomForm *form);
    void SetActiveForm(TCustomForm *form);

    std::vector<QPointer<TCustomForm>> FForms;
    QPointer<TCustomForm> FActiveForm;
    TCursor FCursor = crDefault;
    std::map<TCursor, Qt::CursorShape> FCursors;
    std::optional<TScreenMetrics> FMetrics;
    std::vector<std::pair<QPointer<TControl>, QPoint>> FFixedOrigins;
};

struct TScreenRef
{
    TScreen *operator->() const { return Get(); }
    operator TScreen *() const { return Get(); }
    static TScreen *Get();
    static void Destroy();
};
inline constexpr TScreenRef Screen{};
