#pragma once
// Entries from the main-window shell into parts that come later: the keyboard shortcuts, the
// children and their closing, the menu tree's saved state, the chart forms,
// the input dialogs' metrics and the marker-file probe. Each answers neutrally until its part
// installs it: every key passes on, every child counts as closed, nothing is written, shown or
// made, and no marker file exists. The version form is KvxHooks::ShowInfoVerForm, which the
// data layer shows through too.

#include <QString>
#include <Qt>
#include <functional>

class TForm;
class TKvxMainWnd;

namespace KvxShellHooks {

// The application key hook's body; true swallows the key.
inline std::function<bool(TKvxMainWnd *wnd, unsigned short key, Qt::KeyboardModifiers modifiers,
                          bool keyUp)>
    ApplicationKey =
        [](TKvxMainWnd *, unsigned short, Qt::KeyboardModifiers, bool) { return false; };
// Closes the window's child forms; true when every one closed.
inline std::function<bool(TKvxMainWnd *wnd)> CloseAllChildren = [](TKvxMainWnd *) { return true; };
// Saves the menu tree's state (suite module number, whether the window is a list window).
inline std::function<void(TKvxMainWnd *wnd, int suiteModule, bool isListe)> SaveTree =
    [](TKvxMainWnd *, int, bool) {};
// The chart preview and export forms, made with the application as owner; nullptr until they
// exist.
inline std::function<TForm *()> CreateChartPrintPreview = []() -> TForm * { return nullptr; };
inline std::function<TForm *()> CreateChartExport = []() -> TForm * { return nullptr; };

} // namespace KvxShellHooks
