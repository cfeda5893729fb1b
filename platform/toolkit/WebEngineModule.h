#pragma once
// What the web view and the browser engine's module share. The engine's libraries are large and
// slow to load, and only a few forms ever show a page, so no program links them: the web view
// loads the module (kx_web_engine, beside the programs) when it first needs a page. The module
// holds only the engine's side and none of the toolkit's code, so the process keeps one copy of
// the toolkit's state; this header is all the two sides agree on.

#include <QString>
#include <functional>

class QUrl;
class QWidget;

// One engine view, made by the module as a child of a widget the caller owns: the widget's
// end frees the view, and the object only drives it (it frees nothing that Qt owns).
class TWebEngineView
{
public:
    virtual ~TWebEngineView() = default;
    // The view, null once its parent freed it.
    virtual QWidget *Widget() const = 0;
    virtual void Load(const QUrl &url) = 0;
    virtual QString Title() const = 0;
};

// The module's one entry: a view on parent that calls loadFinished each time a page finished
// loading (ok false when it failed).
using TNewWebEngineView = TWebEngineView *(*)(QWidget *parent,
                                              std::function<void(bool ok)> loadFinished);
inline constexpr char NewWebEngineViewSymbol[] = "KxNewWebEngineView";
