#pragma once
// TToolTipFrm: a small borderless window showing one line of text over the control it belongs
// to (Master). It closes itself two seconds after it shows, giving Master the focus back, and
// passes every key typed into it on to Master so that typing is not interrupted.
//
// The owner sets Master, puts the text into MsgLabel, places the window and shows it; the same
// window serves every tip.

#include "framework/forms/KvxTitleForm.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/StdCtrls.h"

#include <QPointer>

class TToolTipFrm : public TKvxTitleForm
{
    Q_OBJECT
public:
    explicit TToolTipFrm(TComponent *owner);

    // How long a tip stays up when left alone.
    static constexpr int CloseInterval = 2000;

    TKvxTitleBar *KvxTitleBar1 = nullptr;
    TPanel *Panel1 = nullptr;
    TLabel *MsgLabel = nullptr;
    TTimer *TClose = nullptr;
    // The control the tip belongs to: it gets the keys and, on close, the focus.
    QPointer<TWinControl> Master;

    void KvxTitleFormCreate(QObject *sender);
    void KvxTitleFormShow(QObject *sender);
    void KvxTitleFormClose(QObject *sender, TCloseAction &action);
    void KvxTitleFormKeyDown(QObject *sender, WORD &key, TShiftState shift);
    void KvxTitleFormKeyPress(QObject *sender, QChar &key);
    void TCloseTimer(QObject *sender);

protected:
    void BuildComponents() override;
};
