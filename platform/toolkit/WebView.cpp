#include "platform/toolkit/WebView.h"

#include "platform/toolkit/WebEngineModule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <unistd.h>

namespace {
bool g_WebEngineAllowed = true;
QString g_EngineModule;
// The module's entry once it is loaded.
TNewWebEngineView g_NewEngineView = nullptr;
} // namespace

bool TWebView::EngineAllowed()
{
    return g_WebEngineAllowed;
}

void TWebView::SetEngineAllowed(bool allowed)
{
    g_WebEngineAllowed = allowed;
}

QString TWebView::EngineModule()
{
    if (!g_EngineModule.isEmpty())
        return g_EngineModule;
    // The build puts the module beside the programs (KX_WEB_ENGINE_MODULE is its file name).
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" KX_WEB_ENGINE_MODULE);
}

void TWebView::SetEngineModule(const QString &file)
{
    g_EngineModule = file;
}

QString TWebView::LoadEngine()
{
    if (g_NewEngineView || !g_WebEngineAllowed)
        return QString();
    // The library object may go: a library Qt loaded stays loaded until it is unloaded
    // explicitly, which never happens here, as the views the module made live on.
    QLibrary module(EngineModule());
    if (!module.load())
        return module.errorString();
    const auto make = reinterpret_cast<TNewWebEngineView>(module.resolve(NewWebEngineViewSymbol));
    if (!make)
        return module.errorString();
    g_NewEngineView = make;
    return QString();
}

TWebView::TWebView(TComponent *owner)
    : TWinControl(owner)
{
    SetWidth(300);
    SetHeight(150);
}

TWebView::~TWebView() = default;

bool TWebView::Ready() const
{
    return FView && FView->Widget();
}

void TWebView::EnsureView()
{
    if (FView || !g_WebEngineAllowed)
        return;
    const QString missing = LoadEngine();
    if (!missing.isEmpty()) {
        // The view stays empty and not ready; the forms that show pages tell the user.
        qWarning("The web view cannot load the browser engine: %s", qUtf8Printable(missing));
        return;
    }
    // The engine's sandbox cannot start for the root user (CI runs as root); an ordinary user
    // keeps it. A setting the user made in the environment is left alone.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QPointer<TWebView> self(this);
    FView.reset(g_NewEngineView(Handle(), [self](bool ok) {
        if (self && self->OnLoadFinished)
            self->OnLoadFinished(self.data(), ok);
    }));
    FView->Widget()->setGeometry(0, 0, Width(), Height());
    FView->Widget()->show();
}

void TWebView::Navigate(const QString &url)
{
    FLocation = url;
    EnsureView();
    if (!FView)
        return;
    FView->Load(url.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl(url));
}

QString TWebView::Title() const
{
    return FView ? FView->Title() : QString();
}

void TWebView::BoundsChanged()
{
    TWinControl::BoundsChanged();
    if (Ready() && HandleAllocated())
        FView->Widget()->setGeometry(0, 0, Width(), Height());
}
