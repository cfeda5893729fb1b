#pragma once
// Entries from the main-window shell into parts that come later: the keyboard shortcuts, the
// children and their closing, the chart forms, the input dialogs' metrics, the marker-file
// probe and the menu tree's lexicon. Each answers neutrally until its part installs it: every
// key passes on, every child counts as closed, nothing is shown, made or translated, and no
// marker file exists. The version form is KvxHooks::ShowInfoVerForm, which the
// data layer shows through too.

#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <optional>
#include <vector>

class QObject;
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
// The base-language lexicon's translations of menu texts (each without "&"; the lexicon
// normalises its keys itself), one entry per text, empty where the lexicon has none.
inline std::function<std::vector<std::optional<QString>>(const QStringList &texts)>
    TranslateByBaseLexicon =
        [](const QStringList &texts) { return std::vector<std::optional<QString>>(texts.size()); };
// Rebuilds the lexicon.
inline std::function<void(QObject *sender)> GenerateLexicon = [](QObject *) {};
// The chart preview and export forms, made with the application as owner; nullptr until they
// exist.
inline std::function<TForm *()> CreateChartPrintPreview = []() -> TForm * { return nullptr; };
inline std::function<TForm *()> CreateChartExport = []() -> TForm * { return nullptr; };

} // namespace KvxShellHooks
