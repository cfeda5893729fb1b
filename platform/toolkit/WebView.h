#pragma once
// TWebView: a panel that shows web pages. The browser engine is heavy (its own processes, large
// libraries), so it starts only when a page is first asked for: a form that holds a web view but
// never navigates costs nothing, and programs that never navigate never start it. No program
// links the engine either: its side lives in a module beside the programs (kx_web_engine,
// platform/toolkit/WebEngineModule.h), loaded with the first page.

#include "platform/toolkit/Controls.h"

#include <QString>
#include <functional>
#include <memory>

class TWebEngineView;

class TWebView : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(QString LocationURL READ LocationURL)
    Q_PROPERTY(bool Ready READ Ready)
public:
    explicit TWebView(TComponent *owner);
    ~TWebView() override;

    // Starts the engine on first use and loads the address; an empty one loads a blank page.
    // The address is only ever handed to the engine as a URL, never to a shell.
    void Navigate(const QString &url);
    // The engine's view exists: pages can be shown.
    bool Ready() const;
    // The address last asked for, and the title of the page shown (empty before one loaded).
    QString LocationURL() const { return FLocation; }
    QString Title() const;

    // A page finished loading (ok false when it failed).
    std::function<void(QObject *sender, bool ok)> OnLoadFinished;

    // Whether the engine may start in this process; tests that need a web view which never
    // becomes ready switch it off.
    static bool EngineAllowed();
    static void SetEngineAllowed(bool allowed);
    // Loads the engine's module unless it is loaded already or the engine is held back; returns
    // why it cannot be loaded (the loader's words), empty when pages can be asked for. A module
    // once loaded stays for the rest of the process.
    static QString LoadEngine();
    // The module's file: the one beside the program unless a test names another (a missing one,
    // say); an empty name returns to it. It matters only until the module is loaded.
    static QString EngineModule();
    static void SetEngineModule(const QString &file);

protected:
    void BoundsChanged() override;

private:
    void EnsureView();
    std::unique_ptr<TWebEngineView> FView;
    QString FLocation;
};
