/*
 * Shows a read-only message with a link and, for some kinds of notice, a web page in a panel below
 * it. The caller creates the form, which builds its controls, then fills in the message, address
 * and kind, and shows it; DoShow turns those fields into captions and visible parts. They
 * therefore have to be set before the form is shown. ShowInfoVerForm follows this order and
 * returns the modal result, and ShowRulesReportForm goes through it without an address.
 */
#include "framework/shell/KvxView.h"
#include "framework/base/KvxHooks.h"

#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "framework/grid/FindText.h"
#include "framework/shell/KvxWindows.h"
#include "framework/shell/ShellHelpers.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/WebView.h"

#include <array>
#include <memory>

namespace {

const QString PanelHeightSetting = QStringLiteral("PNotificari_Height");

TKvxTouchButton *ViewButton(TKvxViewFrm *form, TWinControl *parent, const char *name,
                            const QString &caption, TAlign align)
{
    auto *button = new TKvxTouchButton(form);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetAlign(align);
    button->SetWidth(align == alRight ? 90 : 40);
    button->SetCaption(caption);
    return button;
}

} // namespace

QString KvxView::EditionName(int suiteModule)
{
    static const std::array<QString, 6> names = {
        QStringLiteral("KXQStart"),      QStringLiteral("KXQOffice"), QStringLiteral("KXQBusiness"),
        QStringLiteral("KXQEnterprise"), QStringLiteral("KXQRetail"), QStringLiteral("KXQService")};
    // The numbers 2 to 7 index the names from 0, so 2 gives "KXQStart" and 7 "KXQService".
    // Anything outside, such as 1 or 8, gets the general name.
    constexpr int first = 2;
    if (suiteModule >= first && suiteModule < first + int(names.size()))
        return names[size_t(suiteModule - first)];
    return QStringLiteral("KXQSuite");
}

TKvxViewFrm::TKvxViewFrm(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TKvxViewFrm::~TKvxViewFrm() = default;

void TKvxViewFrm::BuildComponents()
{
    SetName(QStringLiteral("FrmInfoVer"));
    SetCaption(QStringLiteral("FrmInfoVer"));
    SetTag(-1);
    SetColor(clGrid);
    SetPosition(poMainFormCenter);
    SetClientWidth(803);
    SetClientHeight(399);
    SkipSQLParams = true;
    Versiune = QStringLiteral("Prezentare");
    TipNotificare = KindError;

    PTitle = NewBarePanel(this, this, QStringLiteral("PTitle"), alTop);
    PTitle->SetHeight(44);
    Logo = new TImage(this);
    Logo->SetName(QStringLiteral("Logo"));
    Logo->SetParent(PTitle);
    Logo->SetAlign(alLeft);
    Logo->SetWidth(44);
    LVer = new TLabel(this);
    LVer->SetName(QStringLiteral("LVer"));
    LVer->SetParent(PTitle);
    LVer->SetAlign(alLeft);
    LVer->Font()->SetColor(clSilver);
    BClose = ViewButton(this, PTitle, "BClose", QStringLiteral("Esc"), alRight);
    // Esc presses this button as well, because it is the form's cancel button, so closing either
    // way gives mrCancel.
    BClose->SetHint(QStringLiteral("Iesire#<Esc>"));
    BClose->SetModalResult(mrCancel);
    BClose->SetCancel(true);
    BOK = ViewButton(this, PTitle, "BOK", QStringLiteral("Ignora#atentionarea"), alRight);
    BOK->SetWidth(140);
    BOK->SetModalResult(mrOk);
    // Shown by DoShow for KindWarning only, so mrOk from this button means that a warning was
    // deliberately passed over.
    BOK->SetVisible(false);

    PFind = NewBarePanel(this, this, QStringLiteral("PFind"), alTop);
    PFind->SetHeight(30);
    BFindText = ViewButton(this, PFind, "BFindText", QStringLiteral("Cauta"), alLeft);
    BFindText->OnClick = [this](QObject *) { BFindTextClick(); };
    BFindTextNext = ViewButton(this, PFind, "BFindTextNext", QStringLiteral(">>"), alLeft);
    BFindTextNext->OnClick = [this](QObject *) { BFindTextNextClick(); };
    LabelURL = new TKvxActiveLabel(this);
    LabelURL->SetName(QStringLiteral("LabelURL"));
    LabelURL->SetParent(PFind);
    LabelURL->SetAlign(alLeft);
    LabelURL->SetWidth(200);
    LUrl = new TLabel(this);
    LUrl->SetName(QStringLiteral("LUrl"));
    LUrl->SetParent(PFind);
    LUrl->SetAlign(alClient);
    LUrl->Font()->SetColor(clBlue);
    LUrl->SetCursor(crHandPoint);
    LUrl->OnClick = [this](QObject *) { LUrlClick(); };

    // The panel goes in before the splitter so that the splitter sits above it.
    PNotificari = NewBarePanel(this, this, QStringLiteral("PNotificari"), alBottom);
    // The height used until ReadChild finds a stored one.
    PNotificari->SetHeight(180);
    PBlink = new TKvxActiveLabel(this);
    PBlink->SetName(QStringLiteral("PBlink"));
    PBlink->SetParent(PNotificari);
    PBlink->SetAlign(alTop);
    PBlink->SetHeight(22);
    PBlink->SetCaption(QStringLiteral("~Notificare de la serverul Korvex !"));
    WebBrowser = new TWebView(this);
    WebBrowser->SetName(QStringLiteral("WebBrowser"));
    WebBrowser->SetParent(PNotificari);
    WebBrowser->SetAlign(alClient);
    Split = new TSplitter(this);
    Split->SetName(QStringLiteral("Split"));
    Split->SetParent(this);
    Split->SetAlign(alBottom);
    // A splitter is made tall and thin, for a left edge: lying along the bottom it would
    // otherwise take 100 pixels of the height from the control above it.
    Split->SetHeight(3);
    Split->SetCursor(crVSplit);

    InfoText = new TRichEdit(this);
    InfoText->SetName(QStringLiteral("InfoText"));
    InfoText->SetParent(this);
    InfoText->SetAlign(alClient);
    InfoText->SetReadOnly(true);
    InfoText->SetText(QStringLiteral("Pentru a vizualiza modificarile din versiunea curenta "
                                     "puteti accesa link-ul de mai sus."));
}

void TKvxViewFrm::DoShow()
{
    // The form edits nothing: its title bar offers no edit form (the bar is made after the
    // build step).
    if (TitleBar())
        TitleBar()->SetEditForm(nullptr);
    TKvxDBEditForm::DoShow();
    // Only the first word of Versiune is shown: "4.2 test" adds "4.2". When it is empty, as
    // ShowInfoVerForm leaves it, the edition name stands alone with a trailing space.
    LVer->SetCaption(KvxView::EditionName(g_SuiteModule) + u' ' + Versiune.section(u' ', 0, 0));
    // An empty message leaves the text that BuildComponents put there.
    if (!Mesaj.isEmpty())
        InfoText->SetText(Mesaj);
    BOK->SetVisible(false);
    LUrl->SetCaption(URL);
    // Records whether a page was opened; the panel and its splitter are shown or hidden together
    // by it, so no empty browser is left on the form.
    bool navigated = false;
    switch (TipNotificare) {
    case KindPortal:
        WebBrowser->Navigate(KvxView::PortalStatusUrl);
        navigated = true;
        break;
    case KindWarning:
        BOK->SetVisible(true);
        break;
    case KindPage:
        // Only the caption is cleared; URL keeps the address for the navigation below.
        LUrl->SetCaption(QString());
        PBlink->SetVisible(false);
        // Without an address there is nothing to show below the message.
        if (!URL.isEmpty()) {
            WebBrowser->Navigate(URL);
            navigated = true;
        }
        break;
    // Other kinds, KindError among them, show the message and link alone.
    default:
        break;
    }
    Split->SetVisible(navigated);
    PNotificari->SetVisible(navigated);
}

void TKvxViewFrm::LUrlClick()
{
    // A form without an address, such as the rules report, ignores the click.
    if (!URL.isEmpty())
        OpenInBrowser(URL);
}

void TKvxViewFrm::BFindTextClick()
{
    // The search covers the message text, not the page in the browser below it.
    TFrmFindText::ExecuteRich(this, InfoText);
}

void TKvxViewFrm::BFindTextNextClick()
{
    TFrmFindText::FindRichNext(this, InfoText);
}

void TKvxViewFrm::WriteChild()
{
    SaveInteger(PanelHeightSetting, PNotificari->Height(), 0);
}

void TKvxViewFrm::ReadChild()
{
    // Zero stands for no stored height, so the panel then keeps the height from the build step.
    const int height = LoadInteger(PanelHeightSetting, 0);
    if (height != 0)
        PNotificari->SetHeight(height);
}

int ShowInfoVerForm(const QString &message, const QString &linkCaption, const QString &url,
                    int kind, int tagValue)
{
    // No component owns the form; the unique_ptr deletes it on return, after the modal result has
    // been read.
    std::unique_ptr<TKvxViewFrm> form(TForm::Create<TKvxViewFrm>(nullptr));
    form->SetTag(tagValue);
    form->Mesaj = message;
    // Drops the default word set while building, which would otherwise appear after the edition
    // name.
    form->Versiune.clear();
    // LabelURL is used before the form is shown, which relies on Create having run
    // BuildComponents.
    form->LabelURL->SetCaption(u'~' + linkCaption);
    form->URL = url;
    form->TipNotificare = kind;
    return int(form->ShowModal());
}

void KvxViewInit()
{
    RegisterClass<TKvxViewFrm>();
}

int ShowRulesReportForm(const QString &text, const QString &caption, int kind)
{
    // With no address, KindPage opens no page and leaves the lower panel hidden, so the report
    // text gets the whole height. The caption appears as the link label, not as the window's
    // title.
    return ShowInfoVerForm(text, caption, QString(), kind, 0);
}
