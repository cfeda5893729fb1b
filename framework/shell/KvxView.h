#pragma once
// TKvxViewFrm: the version and notification form. It shows a message (a server's error or
// warning, a notice of the main window) in a rich-text box with a find and a link; a
// notification also shows a web page in the lower panel. A warning can be ignored with
// "Ignora atentionarea" (modal result 1); Esc answers 2.

#include "framework/forms/KvxDBEditForm.h"

#include <QString>

class TImage;
class TKvxActiveLabel;
class TKvxTouchButton;
class TLabel;
class TPanel;
class TRichEdit;
class TSplitter;
class TWebView;

namespace KvxView {
// The status page of the e-invoicing portal that notification kind 1 shows; tests put a page
// of their own in its place.
inline QString PortalStatusUrl = QStringLiteral("https://portal.korvex.ro/efactura/stare");
// The edition name shown before the version for a suite-module number.
QString EditionName(int suiteModule);
} // namespace KvxView

class TKvxViewFrm : public TKvxDBEditForm
{
    Q_OBJECT
    Q_PROPERTY(QString Mesaj MEMBER Mesaj)
    Q_PROPERTY(QString Versiune MEMBER Versiune)
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(int TipNotificare MEMBER TipNotificare)
public:
    Q_INVOKABLE explicit TKvxViewFrm(TComponent *owner);
    ~TKvxViewFrm() override;

    // The notification kinds: an error, a portal notice, a warning that may be ignored, a
    // notice with a page of its own.
    enum : int { KindError = 0, KindPortal = 1, KindWarning = 2, KindPage = 3 };

    QString Mesaj;
    QString Versiune;
    QString URLLabel;
    QString URL;
    int TipNotificare = KindError;

    TPanel *PTitle = nullptr;
    TImage *Logo = nullptr;
    TLabel *LVer = nullptr;
    TKvxTouchButton *BOK = nullptr;
    TKvxTouchButton *BClose = nullptr;
    TPanel *PFind = nullptr;
    TKvxTouchButton *BFindText = nullptr;
    TKvxTouchButton *BFindTextNext = nullptr;
    TKvxActiveLabel *LabelURL = nullptr;
    TLabel *LUrl = nullptr;
    TRichEdit *InfoText = nullptr;
    TSplitter *Split = nullptr;
    TPanel *PNotificari = nullptr;
    TKvxActiveLabel *PBlink = nullptr;
    TWebView *WebBrowser = nullptr;

    void LUrlClick();
    void BFindTextClick();
    void BFindTextNextClick();

    void WriteChild() override;
    void ReadChild() override;

protected:
    void BuildComponents() override;
    void DoShow() override;
};

// Shows message in the form with the link caption, the link and the kind, the form's Tag set to
// tagValue; answers the modal result (1 "Ignora atentionarea", 2 Esc).
int ShowInfoVerForm(const QString &message, const QString &linkCaption, const QString &url,
                    int kind, int tagValue);

// Registers the form's class.
void KvxViewInit();
// A save's rules report in the version form (KvxHooks::ShowRulesReport): its modal result.
int ShowRulesReportForm(const QString &text, const QString &caption, int kind);
