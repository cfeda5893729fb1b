#include "platform/toolkit/Hints.h"

#include "platform/toolkit/Application.h"
#include "platform/toolkit/ForeignObjects.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {

constexpr int HorizontalPadding = 4;
constexpr int VerticalPadding = 2;
constexpr unsigned HintTextFlags = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;

bool HintEnabledFor(const TControl *control)
{
    for (const TControl *c = control; c; c = c->Parent()) {
        if (!c->ParentShowHint() || !c->Parent())
            return c->ShowHint();
    }
    return false;
}

// The control under a screen point: the windowed one whose widget is there, or its windowless
// child at that place.
TControl *ControlAt(const QPoint &screenPos)
{
    QWidget *widget = QApplication::widgetAt(screenPos);
    TWinControl *win = widget ? FindControl(widget) : nullptr;
    if (!win)
        return nullptr;
    if (TControl *child = win->ControlAtPos(win->ScreenToClient(screenPos)))
        return child;
    return win;
}

class THintWatcher;
THintWatcher *&Watcher();

// Watches the mouse over the application and shows the hint of the control it rests on.
class THintWatcher : public QObject
{
public:
    explicit THintWatcher(QObject *parent)
        : QObject(parent)
    {
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, this, [] {
            ExceptionBoundary(nullptr, [] {
                const QPoint pos = QCursor::pos();
                if (TControl *control = ControlAt(pos))
                    ShowControlHint(control, pos);
            });
        });
        qApp->installEventFilter(this);
    }
    ~THintWatcher() override
    {
        if (Watcher() == this)
            Watcher() = nullptr;
        if (qApp)
            qApp->removeEventFilter(this);
    }

    std::unique_ptr<THintWindow> Window;
    QPointer<TControl> Shown;
    // The screen rectangle the shown hint stands for.
    QRect ShownRect;

protected:
    KX_TAKES_FOREIGN_OBJECTS bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint pos = QCursor::pos();
            TControl *control = ControlAt(pos);
            if (control != Shown || (Shown && !ShownRect.contains(pos)))
                CancelHint();
            if (control && !Shown)
                FTimer.start(std::max(0, Application->HintPause()));
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            FTimer.stop();
            CancelHint();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QTimer FTimer;
};

// The watcher lives no longer than the application object, which switches it on; a plain
// pointer, since the application may go at the end of the process, after every static.
THintWatcher *&Watcher()
{
    static THintWatcher *watcher = nullptr;
    return watcher;
}

THintWatcher &EnsureWatcher()
{
    if (!Watcher())
        Watcher() = new THintWatcher(Application);
    return *Watcher();
}

THintWindow &HintWindow()
{
    auto &window = EnsureWatcher().Window;
    if (!window)
        window = std::make_unique<THintWindow>(nullptr);
    return *window;
}

} // namespace

QString HintText(const QString &hint)
{
    QString text = hint;
    text.replace(QLatin1Char('#'), QLatin1Char('\n'));
    return text;
}

THintWindow::THintWindow(TComponent *owner)
    : TCustomControl(owner)
{
    SetVisible(false);
}

THintWindow::~THintWindow() = default;

QWidget *THintWindow::CreateWidget(QWidget *parentWidget)
{
    QWidget *widget = TCustomControl::CreateWidget(parentWidget);
    widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    // The pointer moving onto the hint takes it away (the watcher hears the move), so that a
    // click there reaches what the hint covered.
    widget->setMouseTracking(true);
    return widget;
}

QRect THintWindow::CalcHintRect(int maxWidth, const QString &hint)
{
    TCanvas canvas;
    canvas.Font()->Assign(Font());
    QRect r(0, 0, std::max(1, maxWidth - 2 * HorizontalPadding), 0);
    canvas.DrawText(HintText(hint), r, HintTextFlags | DT_CALCRECT);
    return {0, 0, r.width() + 2 * HorizontalPadding, r.height() + 2 * VerticalPadding};
}

void THintWindow::ActivateHint(const QRect &rect, const QString &hint)
{
    FShown = hint;
    SetColor(Application->HintColor());
    SetBoundsRect(rect);
    SetVisible(true);
    QWidget *widget = Handle();
    widget->setGeometry(rect);
    widget->show();
    widget->update();
}

void THintWindow::Paint()
{
    TCanvas *canvas = Canvas();
    const QRect client = ClientRect();
    canvas->Brush()->SetColor(Application->HintColor());
    canvas->FillRect(client);
    canvas->Brush()->SetColor(clBlack);
    canvas->FrameRect(client);
    canvas->Font()->SetColor(clInfoText);
    QRect text =
        client.adjusted(HorizontalPadding, VerticalPadding, -HorizontalPadding, -VerticalPadding);
    canvas->Brush()->SetStyle(bsClear);
    canvas->DrawText(HintText(FShown), text, HintTextFlags);
    canvas->Brush()->SetStyle(bsSolid);
}

void EnableHints(bool enabled)
{
    if (enabled)
        EnsureWatcher();
    else
        delete Watcher();
}

THintWindow *ActiveHintWindow()
{
    const auto &watcher = Watcher();
    if (!watcher || !watcher->Window || !watcher->Shown || !watcher->Window->Visible())
        return nullptr;
    return watcher->Window.get();
}

void ShowControlHint(TControl *control, const QPoint &screenPos)
{
    if (!control || !HintEnabledFor(control) || !Application->ShowHint())
        return;
    THintInfo info{control->Hint(), control->ScreenToClient(screenPos), control->ClientRect()};
    if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0 ||
        info.HintStr.isEmpty())
        return;
    THintWindow &window = HintWindow();
    QRect r = window.CalcHintRect(300, info.HintStr);
    // Below the cursor, as the system places its tips.
    r.moveTopLeft(screenPos + QPoint(0, 20));
    window.ActivateHint(r, info.HintStr);
    Watcher()->Shown = control;
    Watcher()->ShownRect =
        QRect(control->ClientToScreen(info.CursorRect.topLeft()), info.CursorRect.size());
}

void CancelHint()
{
    const auto &watcher = Watcher();
    if (!watcher)
        return;
    watcher->Shown = nullptr;
    if (watcher->Window && watcher->Window->Visible()) {
        watcher->Window->SetVisible(false);
        if (watcher->Window->HandleAllocated())
            watcher->Window->Handle()->hide();
    }
}

void ShowHintUnder(TControl *control, const QString &text)
{
    if (control)
        ShowHintUnder(control, QRect(0, 0, control->Width(), control->Height()), text);
}

void ShowHintUnder(TControl *control, const QRect &part, const QString &text)
{
    if (!control || text.isEmpty())
        return;
    static int shownCount = 0;
    const int shown = ++shownCount;
    THintWindow &window = HintWindow();
    QRect r = window.CalcHintRect(420, text);
    r.moveTopLeft(control->ClientToScreen(QPoint(part.left(), part.top() + part.height() + 2)));
    // Whole on the screen: a part near its right edge moves the hint left.
    if (const QScreen *screen = QGuiApplication::screenAt(r.topLeft())) {
        const QRect area = screen->availableGeometry();
        if (r.right() > area.right())
            r.moveRight(area.right());
        if (r.left() < area.left())
            r.moveLeft(area.left());
    }
    window.ActivateHint(r, text);
    Watcher()->Shown = control;
    // A hint under a part goes as the mouse leaves that part: it lies over what the user may
    // click next (a grid's next row), and a press on the hint would reach nothing below.
    Watcher()->ShownRect = QRect(control->ClientToScreen(part.topLeft()), part.size());
    // Long enough to read two lines; a later hint keeps its own time.
    QTimer::singleShot(6000, Watcher(), [shown] {
        if (shown == shownCount)
            CancelHint();
    });
}
