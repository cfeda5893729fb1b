#include "framework/forms/ToolTipFrm.h"

#include "platform/toolkit/Messages.h"

TToolTipFrm::TToolTipFrm(TComponent *owner)
    : TKvxTitleForm(owner)
{}

void TToolTipFrm::BuildComponents()
{
    SetName(QStringLiteral("ToolTipFrm"));
    SetCaption(QStringLiteral("ToolTipFrm"));
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(0x494845);
    SetClientWidth(336);
    SetClientHeight(44);
    Constraints()->MinHeight = 8;
    SetKeyPreview(true);
    SetDoubleBuffered(true);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-10);

    KvxTitleBar1 = new TKvxTitleBar(this);
    KvxTitleBar1->SetName(QStringLiteral("KvxTitleBar1"));
    KvxTitleBar1->SetParent(this);
    KvxTitleBar1->SetHeight(25);
    KvxTitleBar1->SetAlign(alTop);

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetAlign(alClient);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetColor(Color());
    Panel1->SetCaption(QString());

    MsgLabel = new TLabel(this);
    MsgLabel->SetName(QStringLiteral("MsgLabel"));
    MsgLabel->SetParent(Panel1);
    MsgLabel->SetLeft(1);
    MsgLabel->SetTop(2);
    MsgLabel->SetParentFont(false);
    MsgLabel->Font()->SetName(QStringLiteral("Tahoma"));
    MsgLabel->Font()->SetHeight(-11);
    MsgLabel->Font()->SetStyle(fsBold);
    MsgLabel->Font()->SetColor(clWhite);

    TClose = new TTimer(this);
    TClose->SetName(QStringLiteral("TClose"));
    TClose->SetEnabled(false);
    TClose->SetInterval(CloseInterval);

    OnCreate = [this](QObject *sender) { KvxTitleFormCreate(sender); };
    OnShow = [this](QObject *sender) { KvxTitleFormShow(sender); };
    OnClose = [this](QObject *sender, TCloseAction &action) { KvxTitleFormClose(sender, action); };
    OnKeyDown = [this](QObject *sender, WORD &key, TShiftState shift) {
        KvxTitleFormKeyDown(sender, key, shift);
    };
    OnKeyPress = [this](QObject *sender, QChar &key) { KvxTitleFormKeyPress(sender, key); };
    TClose->OnTimer = [this](QObject *sender) { TCloseTimer(sender); };
}

void TToolTipFrm::KvxTitleFormCreate(QObject *)
{
    // A tip is no dialog: it has no script of its own to run on the connection.
    SkipSQLParams = true;
    SetVisibleTitleBar(false);
}

void TToolTipFrm::KvxTitleFormShow(QObject *)
{
    TClose->SetEnabled(true);
}

void TToolTipFrm::TCloseTimer(QObject *)
{
    Close();
}

void TToolTipFrm::KvxTitleFormClose(QObject *, TCloseAction &)
{
    TClose->SetEnabled(false);
    if (Visible() && Master && Master->CanFocus())
        Master->SetFocus();
}

// The keys are posted rather than performed: while the tip handles a key of its own, a key
// performed on Master would not reach Master's editor, whereas a posted one arrives as typed.
void TToolTipFrm::KvxTitleFormKeyDown(QObject *, WORD &key, TShiftState)
{
    if (key != VK_RETURN && Master)
        PostMessage(Master, WM_KEYDOWN, key, 1);
}

// A key-down alone types nothing into an editor: the character follows it, Enter included.
void TToolTipFrm::KvxTitleFormKeyPress(QObject *, QChar &key)
{
    if (Master)
        PostMessage(Master, WM_CHAR, key.unicode(), 1);
}
