#include "platform/toolkit/WebView.h"

#include <QUrl>
#include <QWebEngineView>
#include <unistd.h>

namespace {
bool g_WebEngineAllowed = true;
} // namespace

bool TWebView::EngineAllowed()
{
    return g_WebEngineAllowed;
}

void TWebView::SetEngineAllowed(bool allowed)
{
    g_WebEngineAllowed = allowed;
}

TWebView::TWebView(TComponent *owner)
    : TWinControl(owner)
{
    SetWidth(300);
    SetHeight(150);
}

TWebView::~TWebView() = default;

void TWebView::EnsureView()
{
    if (FView || !g_WebEngineAllowed)
        return;
    // The engine's sandbox cannot start for the root user (CI runs as root); an ordinary user
    // keeps it. A setting the user made in the environment is left alone.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QWidget *host = Handle();
    FView = new QWebEngineView(host);
    FView->setGeometry(0, 0, Width(), Height());
    QObject::connect(FView.data(), &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (OnLoadFinished)
            OnLoadFinished(this, ok);
    });
    FView->show();
}

void TWebView::Navigate(const QString &url)
{
    FLocation = url;
    EnsureView();
    if (!FView)
        return;
    FView->load(url.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl(url));
}

QString TWebView::Title() const
{
    return FView ? FView->title() : QString();
}

void TWebView::BoundsChanged()
{
    TWinControl::BoundsChanged();
    if (FView && HandleAllocated())
        FView->setGeometry(0, 0, Width(), Height());
}
