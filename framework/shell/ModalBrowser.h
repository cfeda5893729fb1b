#pragma once
// TBrowserFrm: one web address in a modal window. The browser engine starts on the window's
// first activation; until its view exists a wait panel shows, and when it does not come within
// ten seconds the panel tells the user what is missing. Esc closes the window in every state.

#include "framework/forms/KvxDBEditForm.h"

#include <QString>
#include <cstdint>
#include <functional>

class TKvxTouchButton;
class TPanel;
class TWebView;

namespace ModalBrowser {
// How long the engine may take to start, in milliseconds.
constexpr uint64_t StartTimeout = 10000;
// The clock the wait reads: the monotonic tick count, so that a change of the time of day
// neither cuts the wait short nor stretches it; tests advance a clock of their own.
inline std::function<uint64_t()> Ticks;
// The wait panel's texts.
QString WaitText();
QString ErrorText();
// The message shown instead of the window when the browser engine's module cannot be loaded;
// reason is the loader's.
QString ModuleErrorText(const QString &reason);
} // namespace ModalBrowser

class TBrowserFrm : public TKvxDBEditForm
{
    Q_OBJECT
    Q_PROPERTY(QString URLBuff MEMBER URLBuff)
public:
    Q_INVOKABLE explicit TBrowserFrm(TComponent *owner);
    ~TBrowserFrm() override;

    static constexpr TColor ErrorColor = 0x0000FF;

    bool FMaximized = false;
    bool FMinimized = false;
    // The browser was started (the first activation happened).
    bool isActive = false;
    QString URLBuff;

    TWebView *WebBrowser = nullptr;
    TPanel *PInit = nullptr;
    TKvxTouchButton *BEsc = nullptr;

    // Starts the engine and waits for its view; then shows URLBuff, or the error text.
    void InitBrowser();

protected:
    void BuildComponents() override;
    void Activate() override;
};

// Shows url in the modal browser under caption; afterwards the page file "Browser.html" the
// program may have left in its folder is deleted. When the browser engine's module cannot be
// loaded an error message says so and the window is not shown.
void ShowModalBrowser(const QString &caption, const QString &url);

// Registers the form's class.
void ModalBrowserInit();
