#pragma once
// TWebView: a panel that shows web pages. The browser engine is heavy (its own processes, a
// large library), so it starts only when a page is first asked for: a form that holds a web
// view but never navigates costs nothing, and programs that never navigate never start it.

#include "platform/toolkit/Controls.h"

#include <QPointer>
#include <QString>
#include <functional>

class QWebEngineView;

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
    bool Ready() const { return !FView.isNull(); }
    // The address last asked for, and the title of the page shown (empty before one loaded).
    QString LocationURL() const { return FLocation; }
    QString Title() const;

    // A page finished loading (ok false when it failed).
    std::function<void(QObject *sender, bool ok)> OnLoadFinished;

    // Whether the engine may start in this process; tests that need a web view which never
    // becomes ready switch it off.
    static bool EngineAllowed();
    static void SetEngineAllowed(bool allowed);

protected:
    void BoundsChanged() override;

private:
    void EnsureView();
    QPointer<QWebEngineView> FView;
    QString FLocation;
};
