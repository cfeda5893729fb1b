// The embedded browser with the real engine on a real display: the modal browser and a page
// notice load a page served on loopback, and the modal browser's page file is gone afterwards.
#include "framework/shell/KvxView.h"
#include "framework/shell/ModalBrowser.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/WebView.h"
#include "toolkit/WaitFor.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers every request on a free loopback port with one page titled title.
class TOnePageServer
{
public:
    explicit TOnePageServer(const QByteArray &title)
    {
        const QByteArray body =
            "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>";
        Page = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
               "Content-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QObject::connect(&Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = Server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write(Page);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        Server.listen(QHostAddress::LocalHost, 0);
    }
    QString Url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/page").arg(Server.serverPort());
    }

private:
    QTcpServer Server;
    QByteArray Page;
};

// Waits, inside the open form, for its web view to show a page titled title.
bool ShowsTitle(TWebView *view, const QString &title)
{
    return WaitFor([&] { return view->Ready() && view->Title() == title; }, 60000);
}

TEST(BrowserX11, PagesLoadInTheModalBrowserAndInTheNotice)
{
    // The engine's module lies beside this program, as the build put it.
    ASSERT_EQ(TWebView::LoadEngine(), QString());
    TOnePageServer server("Pagina de test");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetProgramFolder(folder.path() + u'/');
    const QString file = folder.path() + QStringLiteral("/Browser.html");
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));

    auto scripted = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *runner = scripted.get();
    SetModalRunner(std::move(scripted));
    bool browserShown = false;
    runner->Answer([&](TCustomForm &form) {
        auto &browser = dynamic_cast<TBrowserFrm &>(form);
        if (!browser.isActive) {
            browser.isActive = true;
            browser.InitBrowser();
        }
        browserShown = ShowsTitle(browser.WebBrowser, QStringLiteral("Pagina de test"));
        EXPECT_FALSE(browser.PInit->Visible());
        form.SetModalResult(mrCancel);
    });
    ShowModalBrowser(QStringLiteral("Test"), server.Url());
    EXPECT_TRUE(browserShown);
    EXPECT_FALSE(QFile::exists(file));

    bool noticeShown = false;
    runner->Answer([&](TCustomForm &form) {
        auto &view = dynamic_cast<TKvxViewFrm &>(form);
        noticeShown = ShowsTitle(view.WebBrowser, QStringLiteral("Pagina de test"));
        form.SetModalResult(mrCancel);
    });
    ShowInfoVerForm(QStringLiteral("Notificare"), QString(), server.Url(), 3, 0);
    EXPECT_TRUE(noticeShown);

    SetModalRunner(nullptr);
    SetProgramFolder(QString());
}

} // namespace
