/*
 * Shows one web address in a modal window and keeps the user informed while the browser engine
 * starts. ShowModalBrowser loads the engine's module, hands the address to the form and runs it.
 * The form's first activation then calls InitBrowser, which keeps processing messages until the
 * view is ready, the time is up or the window is being closed. URLBuff must therefore be set
 * before the window is shown.
 */
#include "framework/shell/ModalBrowser.h"

#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/Ticks.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/WebView.h"

#include <memory>

QString ModalBrowser::WaitText()
{
    return QStringLiteral("Asteapta!   Initializare browser...");
}

QString ModalBrowser::ErrorText()
{
    return QStringLiteral("Error: browserul integrat inactiv!   Instalati motorul web Qt "
                          "WebEngine (pachetul qt6-webengine) pe acest calculator...");
}

QString ModalBrowser::ModuleErrorText(const QString &reason)
{
    return QStringLiteral("Browserul integrat nu poate porni: modulul motorului web nu se poate "
                          "incarca.\n%1")
        .arg(reason);
}

TBrowserFrm::TBrowserFrm(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TBrowserFrm::~TBrowserFrm() = default;

void TBrowserFrm::BuildComponents()
{
    SetName(QStringLiteral("ModalBrowser"));
    SetCaption(QStringLiteral("ModalBrowser"));
    SetColor(0x4D4646);
    SetClientWidth(1181);
    SetClientHeight(849);
    SkipSQLParams = true;

    auto *bottom = NewBarePanel(this, this, QStringLiteral("PBottom"), alBottom);
    bottom->SetHeight(36);
    BEsc = new TKvxTouchButton(this);
    BEsc->SetName(QStringLiteral("BEsc"));
    BEsc->SetParent(bottom);
    BEsc->SetAlign(alRight);
    BEsc->SetWidth(80);
    BEsc->SetCaption(QStringLiteral("Esc"));
    BEsc->SetModalResult(mrCancel);
    BEsc->SetCancel(true);

    PInit = NewBarePanel(this, this, QStringLiteral("PInit"), alTop);
    PInit->SetHeight(40);
    PInit->SetCaption(ModalBrowser::WaitText());

    WebBrowser = new TWebView(this);
    WebBrowser->SetName(QStringLiteral("WebBrowser"));
    WebBrowser->SetParent(this);
    WebBrowser->SetAlign(alClient);
}

void TBrowserFrm::Activate()
{
    TKvxDBEditForm::Activate();
    if (isActive)
        return;
    // Set before InitBrowser, which processes messages while it waits: a second activation
    // arriving in that time finds the flag set and does not start another wait.
    isActive = true;
    InitBrowser();
}

void TBrowserFrm::InitBrowser()
{
    const auto ticks = ModalBrowser::Ticks ? ModalBrowser::Ticks : &GetTickCount64;
    WebBrowser->Navigate(QString());
    // With the clock at 5000 the deadline is 15000, and the loop gives up at the first check that
    // reads 15000 or more.
    const uint64_t deadline = ticks() + ModalBrowser::StartTimeout;
    // The user may close the window meanwhile: the wait ends with it.
    while (!WebBrowser->Ready() && ModalResult() == mrNone && ticks() < deadline) {
        Sleep(1);
        Application->ProcessMessages();
    }
    // The loop can end for three reasons, so readiness is asked again here instead of being
    // assumed.
    if (WebBrowser->Ready()) {
        PInit->SetVisible(false);
        WebBrowser->Navigate(URLBuff);
        return;
    }
    PInit->SetCaption(ModalBrowser::ErrorText());
    PInit->Font()->SetColor(ErrorColor);
}

void ShowModalBrowser(const QString &caption, const QString &url)
{
    if (const QString missing = TWebView::LoadEngine(); !missing.isEmpty()) {
        MessageDlg(ModalBrowser::ModuleErrorText(missing), mtError, {mbOK});
    } else {
        // The form is created without an owner, so the unique_ptr is what deletes it once the
        // modal run is over.
        std::unique_ptr<TBrowserFrm> form(TForm::Create<TBrowserFrm>(nullptr));
        form->URLBuff = url;
        form->SetCaption(caption);
        form->ShowModal();
    }
    // Reached after the window has closed and also when the engine could not be loaded, so the
    // page file is removed in both cases.
    const QString page = ProgramFolder() + QStringLiteral("Browser.html");
    if (FileExists(page))
        DeleteFile(page);
}

void ModalBrowserInit()
{
    RegisterClass<TBrowserFrm>();
}
