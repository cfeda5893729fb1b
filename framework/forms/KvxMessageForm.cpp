#include "framework/forms/KvxMessageForm.h"

#include "framework/data/KvxDBCtrl32Global.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Screen.h"

#include <QFontMetrics>

#include <memory>

namespace KvxMessageForm {

std::array<QString, 5> MessageTypeCaptions;

namespace {

constexpr int MessageMargin = 20;
constexpr int ButtonWidth = 95;
constexpr int ButtonHeight = 34;
constexpr int TitleHeight = 30;
constexpr TColor BaseColor = 0x493E39;

TColor TitleColor(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return 0x00C6FF;
    case mtError:
        return 0x1D50FE;
    case mtInformation:
        return 0x7BD926;
    case mtConfirmation:
        return 0xF3C958;
    case mtCustom:
        break;
    }
    return 0x8686FF;
}

bool IsBlank(const QString &text)
{
    for (const QChar ch : text) {
        if (!ch.isSpace() && ch.category() != QChar::Other_Control)
            return false;
    }
    return true;
}

// The window's owner: the main form while it shows, else the application.
TComponent *MessageOwner()
{
    TCustomForm *main = Application->MainForm();
    if (!main)
        return nullptr;
    return main->Visible() ? static_cast<TComponent *>(main)
                           : static_cast<TComponent *>(Application.Get());
}

} // namespace

QString PrepareMessageText(const QString &text)
{
    QString prepared = text.trimmed();
    prepared.replace(QStringLiteral("\r\n"), QStringLiteral("#"));
    prepared.replace(QStringLiteral("##"), QStringLiteral("#"));
    prepared.remove(QLatin1Char('`'));
    if (!prepared.contains(QLatin1Char('\r')))
        prepared.replace(QLatin1Char('#'), QLatin1Char('\r'));
    while (prepared.startsWith(QLatin1Char('\r')))
        prepared.remove(0, 1);
    while (prepared.endsWith(QLatin1Char('\r')))
        prepared.chop(1);
    return prepared;
}

TModalResult ShowMultiLangMessage(const QString &text, const QString &caption, TMsgDlgType dlgType,
                                  quint8 reserved, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                  int helpCtx, bool useActiveLabel)
{
    Q_UNUSED(reserved);
    Q_UNUSED(helpCtx);
    Q_UNUSED(useActiveLabel);
    if (!KvxDBCtrl32Global::g_Interactive || IsBlank(text))
        return mrNone;

    const TCursor oldCursor = Screen->Cursor();
    Screen->SetCursor(crArrow);
    struct TRestoreCursor
    {
        TCursor Cursor;
        ~TRestoreCursor() { Screen->SetCursor(Cursor); }
    } restore{oldCursor};

    const std::unique_ptr<TMessageForm> form(TForm::Create<TMessageForm>(MessageOwner()));
    form->CurrentMess = PrepareMessageText(text);
    form->Tip = dlgType;
    QString title = caption;
    title.remove(QLatin1Char('`'));
    if (title.isEmpty())
        title = MessageTypeCaptions[dlgType];
    form->SetCaption(title);
    form->Titlu->SetCaption(title);
    form->Titlu->Font()->SetColor(TitleColor(dlgType));
    form->MsgLAbel->SetCaption(
        QString(form->CurrentMess).replace(QLatin1Char('\r'), QLatin1Char('\n')));

    const std::pair<TMsgDlgBtn, TButton *> mapped[] = {{mbYes, form->BtnDa},
                                                       {mbNo, form->BtnNu},
                                                       {mbOK, form->BtnOk},
                                                       {mbCancel, form->BtnRenunt}};
    for (const auto &[kind, button] : mapped) {
        const bool offered = buttons.Contains(kind);
        button->SetVisible(offered);
        button->SetDefault(offered && kind == defaultButton);
        if (offered && kind == defaultButton)
            form->SetActiveControl(button);
    }
    // Escape answers Cancel when it is offered, else No, else OK.
    form->BtnRenunt->SetCancel(buttons.Contains(mbCancel));
    form->BtnNu->SetCancel(!buttons.Contains(mbCancel) && buttons.Contains(mbNo));
    form->BtnOk->SetCancel(!buttons.Contains(mbCancel) && buttons.Contains(mbOK));
    form->Arrange();
    return form->ShowModal();
}

} // namespace KvxMessageForm

// ---------------------------------------------------------------------------------------------

TMessageForm::TMessageForm(TComponent *owner)
    : TKvxTitleForm(owner)
{}

void TMessageForm::BuildComponents()
{
    SetName(QStringLiteral("MessageForm"));
    SetBorderStyle(bsDialog);
    // The box draws its own title; the form's bar takes no room and, by the class's name, the
    // frame gets no rings.
    AddFlatTitleBar();
    SetPosition(poMainFormCenter);
    SetKeyPreview(true);
    SetColor(KvxMessageForm::BaseColor);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-13);
    Font()->SetStyle(fsBold);
    Font()->SetColor(clWhite);

    Titlu = new TLabel(this);
    Titlu->SetName(QStringLiteral("Titlu"));
    Titlu->SetParent(this);
    Titlu->SetParentFont(false);
    Titlu->Font()->SetName(QStringLiteral("Tahoma"));
    Titlu->Font()->SetHeight(-17);
    Titlu->Font()->SetStyle(fsBold);
    Titlu->SetTransparent(true);

    MsgLAbel = new TLabel(this);
    MsgLAbel->SetName(QStringLiteral("MsgLAbel"));
    MsgLAbel->SetParent(this);
    MsgLAbel->SetTransparent(true);
    MsgLAbel->SetAutoSize(false);
    MsgLAbel->SetWordWrap(true);
    MsgLAbel->SetShowAccelChar(false);

    const auto makeButton = [this](const char *name, const QString &caption, TModalResult result) {
        auto *button = new TButton(this);
        button->SetName(QLatin1String(name));
        button->SetParent(this);
        button->SetCaption(caption);
        button->SetModalResult(result);
        button->SetParentFont(false);
        button->Font()->SetName(QStringLiteral("Tahoma"));
        button->Font()->SetHeight(-13);
        button->SetVisible(false);
        return button;
    };
    BtnDa = makeButton("BtnDa", QStringLiteral("&Da"), mrYes);
    BtnNu = makeButton("BtnNu", QStringLiteral("&Nu"), mrNo);
    BtnOk = makeButton("BtnOk", QStringLiteral("O&K"), mrOk);
    BtnRenunt = makeButton("BtnRenunt", QStringLiteral("&Renunt"), mrCancel);
}

QList<TButton *> TMessageForm::VisibleButtons() const
{
    QList<TButton *> shown;
    for (TButton *button : {BtnDa, BtnNu, BtnOk, BtnRenunt}) {
        if (button->Visible())
            shown << button;
    }
    return shown;
}

void TMessageForm::Arrange()
{
    using namespace KvxMessageForm;
    const QList<TButton *> shown = VisibleButtons();
    const QFontMetrics metrics(MsgLAbel->Font()->ToQFont());
    QString layoutText = CurrentMess;
    layoutText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QRect text =
        metrics.boundingRect(QRect(0, 0, Screen->Width() / 2, 0), Qt::TextWordWrap, layoutText);
    const int minWidth = shown.size() >= 3 ? 320 : 225;
    const int buttonsWidth = int(shown.size()) * (ButtonWidth + 8);
    const int width =
        std::max({minWidth, text.width() + 2 * MessageMargin, buttonsWidth + 2 * MessageMargin});
    const int height = TitleHeight + text.height() + 2 * MessageMargin + ButtonHeight + 16;
    SetClientWidth(width);
    SetClientHeight(height);
    Titlu->SetBounds(MessageMargin, 6, width - 2 * MessageMargin, TitleHeight - 6);
    MsgLAbel->SetBounds(MessageMargin, TitleHeight + MessageMargin, width - 2 * MessageMargin,
                        text.height());
    int left = width - MessageMargin - buttonsWidth + 8;
    for (TButton *button : shown) {
        button->SetBounds(left, height - ButtonHeight - 10, ButtonWidth, ButtonHeight);
        left += ButtonWidth + 8;
    }
}
