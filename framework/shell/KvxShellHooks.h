#pragma once
// Entries from the main-window shell into parts that come later: the action board's selection
// and the chart forms. Each answers neutrally until its part installs it: no selection starts,
// nothing is shown or made. The version form is KvxHooks::ShowInfoVerForm, which the data
// layer shows through too.

#include <functional>

class TControl;
class QObject;
class TForm;
class TKvxMainWnd;

namespace KvxShellHooks {

// The action board's selection rectangle, started at client point (x, y) on the window's
// board in its editing level; nullptr when no selection starts (no board).
inline std::function<TControl *(TKvxMainWnd *wnd, int x, int y)> StartBoardSelection =
    [](TKvxMainWnd *, int, int) -> TControl * { return nullptr; };
// The board selects the tiles inside the rectangle drawn.
inline std::function<void(TKvxMainWnd *wnd, int left, int top, int width, int height)>
    SelectBoardItems = [](TKvxMainWnd *, int, int, int, int) {};
// The chart preview and export forms, made with the application as owner; nullptr until they
// exist.
inline std::function<TForm *()> CreateChartPrintPreview = []() -> TForm * { return nullptr; };
inline std::function<TForm *()> CreateChartExport = []() -> TForm * { return nullptr; };

} // namespace KvxShellHooks
