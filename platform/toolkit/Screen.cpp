#include "platform/toolkit/Screen.h"

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Forms.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<TScreen> &ScreenInstance()
{
    static std::unique_ptr<TScreen> instance;
    return instance;
}
} // namespace

TScreen *TScreenRef::Get()
{
    auto &instance = ScreenInstance();
    if (!instance)
        instance = std::make_unique<TScreen>();
    return instance.get();
}

void TScreenRef::Destroy()
{
    ScreenInstance().reset();
}

TScreen::TScreen() = default;

TScreen::~TScreen()
{
    if (FCursor != crDefault)
        QGuiApplication::restoreOverrideCursor();
}

TCustomForm *TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount())
        throw EListError(QStringLiteral("Form index out of bounds (%1)").arg(index));
    return FForms[index];
}

TWinControl *TScreen::ActiveControl() const
{
    return FActiveForm ? FActiveForm->ActiveControl() : nullptr;
}

void TScreen::SetCursor(TCursor value)
{
    if (value == FCursor)
        return;
    const bool wasOverriding = FCursor != crDefault;
    FCursor = value;
    if (value == crDefault) {
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QCursor cursor(CursorShapeFor(value));
    if (wasOverriding)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
}

Qt::CursorShape TScreen::Cursors(TCursor index) const
{
    const auto found = FCursors.find(index);
    return found != FCursors.end() ? found->second : DefaultCursorShape(index);
}

void TScreen::SetCursors(TCursor index, Qt::CursorShape shape)
{
    FCursors[index] = shape;
    if (index == FCursor && FCursor != crDefault)
        QGuiApplication::changeOverrideCursor(QCursor(shape));
}

QPoint TScreen::ClientOriginOf(const TControl *control) const
{
    if (!control)
        return {};
    for (const auto &[fixed, origin] : FFixedOrigins) {
        if (fixed == control)
            return origin;
    }
    return control->ClientOrigin();
}

void TScreen::SetClientOriginOf(const TControl *control, const std::optional<QPoint> &origin)
{
    // Entries of controls that went are dropped on the way.
    std::erase_if(FFixedOrigins,
                  [control](const auto &entry) { return !entry.first || entry.first == control; });
    if (control && origin)
        FFixedOrigins.emplace_back(const_cast<TControl *>(control), *origin);
}

TScreenMetrics TScreen::Metrics() const
{
    if (FMetrics)
        return *FMetrics;
    TScreenMetrics metrics;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        metrics.Width = screen->geometry().width();
        metrics.Height = screen->geometry().height();
        metrics.WorkArea = screen->availableGeometry();
        metrics.PixelsPerInch = qRound(screen->logicalDotsPerInch());
    }
    return metrics;
}

QRect TScreen::WorkAreaOf(const TWinControl *control) const
{
    if (FMetrics || !control || !control->HandleAllocated())
        return WorkAreaRect();
    const QWidget *window = const_cast<TWinControl *>(control)->Handle()->window();
    const QScreen *screen = window->screen();
    return screen ? screen->availableGeometry() : WorkAreaRect();
}

void TScreen::AddForm(TCustomForm *form)
{
    FForms.emplace_back(form);
}

void TScreen::RemoveForm(TCustomForm *form)
{
    FForms.erase(std::remove_if(FForms.begin(), FForms.end(),
                                [form](const QPointer<TCustomForm> &f) { return !f || f == form; }),
                 FForms.end());
    if (FActiveForm == form)
        FActiveForm = nullptr;
}

void TScreen::SetActiveForm(TCustomForm *form)
{
    if (FActiveForm == form)
        return;
    FActiveForm = form;
    // The active form moves to the front of the list, as the window system orders them.
    const auto it = std::find(FForms.begin(), FForms.end(), form);
    if (it != FForms.end())
        std::rotate(FForms.begin(), it, it + 1);
    if (OnActiveFormChange)
        OnActiveFormChange(this);
}

void TScreen::CaptureTo(TBitmap &bitmap) const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Wayland keeps other programs' windows from a client: the grab comes back empty.
    const QPixmap picture = screen && QGuiApplication::platformName() != QLatin1String("wayland")
                                ? screen->grabWindow(0)
                                : QPixmap();
    if (picture.isNull())
        throw EInvalidOperation(
            QStringLiteral("The window system (%1) does not allow capturing the screen")
                .arg(QGuiApplication::platformName()));
    const QImage image = picture.toImage();
    bitmap.AssignImage(image);
}
