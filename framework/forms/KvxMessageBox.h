#pragma once
// The framework's one message box. ShowMultiLangMessage shows a text with a title, a message
// type and a set of buttons in a modal TMessageForm and answers the modal result of the button
// pressed. Around the window it shows nothing while the framework is not interactive or is
// closing, cuts database error details when asked, logs every message in the message console,
// answers by itself in unattended mode, keeps answers the user asked not to be asked again
// (until the program ends), closes an auto-closing box at the second tick of window timer 4, and
// after an error box ends the macro play of the titled form that was active.
//
// The window offers the OK, Cancel, Yes and No buttons; other buttons asked for are counted but
// get no button. Main thread only.

#include "framework/controls/KvxButtonKindType.h"
#include "framework/forms/KvxTitleForm.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/StdCtrls.h"

#include <QPointer>

#include <array>
#include <memory>

class TKvxActiveCheckBox;
class TKvxActiveLabel;
class TKvxFmtLabel;
class TKvxMovePanel;
class TKvxNiceButton;
class TStringList;
class TKvxUserTalk;
class TServerWaiter;

class TMessageForm : public TKvxTitleForm
{
    Q_OBJECT
public:
    explicit TMessageForm(TComponent *owner);

    // Clicks on a label (the mouse shortcut) are counted in the title form's Clickuri.
    // The measured text plus twice MessageMargin in each direction.
    QPoint InfoSize;
    // The least width of the message panel: 225, or 320 when three buttons show.
    int MinBaza = 225;
    QString UserName;
    // The text to show, its markers removed.
    QString CurrentMess;
    TMsgDlgType Tip = mtInformation;
    bool useActiveLabel = false;

    TKvxFmtLabel *FmtLabelInfo1 = nullptr;
    TKvxMovePanel *Ptitlu = nullptr;
    TPanel *Panel3 = nullptr;
    TLabel *User = nullptr;
    TLabel *Titlu = nullptr;
    TPanel *PBaza = nullptr;
    TImage *iAtentie = nullptr;
    TImage *iErr = nullptr;
    TImage *iInfo = nullptr;
    TImage *iConf = nullptr;
    TLabel *LCheckNuMaiAfisa = nullptr;
    TKvxActiveCheckBox *CheckNuMaiAfisa = nullptr;
    TPanel *PMess = nullptr;
    TLabel *MsgLAbel = nullptr;
    TKvxActiveLabel *ActiveMsgLabel = nullptr;
    TPanel *PButt = nullptr;
    TKvxNiceButton *BtnRenunt = nullptr;
    TKvxNiceButton *BtnOk = nullptr;
    TKvxNiceButton *BtnDa = nullptr;
    TKvxNiceButton *BtnNu = nullptr;
    TPanel *Margine = nullptr;
    TPanel *ColtDS = nullptr;
    TImage *cAtentie = nullptr;
    TImage *cErr = nullptr;
    TImage *cInfo = nullptr;
    TImage *cConf = nullptr;

    // The mouse shortcuts: a right press copies the text and clicks the default button; presses
    // on a label copy the text and, from the third on, answer the box.
    void DoMouse(QObject *sender, TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage &message) override;

protected:
    void BuildComponents() override;

private:
    void KvxTitleFormCreate(QObject *sender);
    void KvxTitleFormShow(QObject *sender);
    void MsgLAbelDblClick(QObject *sender);
    void LCheckNuMaiAfisaClick(QObject *sender);
    // Window timer 4: the auto-close count down.
    void AutoCloseTick();
    // The large picture and the corner mark of the message type, made at their first show.
    void ShowPictures(TImage *large, TImage *corner);
};

namespace KvxMessageBox {

// The auto-close interval in units of 100 ms (0 stands for 300), and whether a box may close
// by itself.
extern int AutoCloseCount;
extern bool AutoCloseOn;
// Cuts database error details from the texts shown. Nothing in this program sets it.
extern bool HideErrorDetails;
// Key -> answer (in the line's number), sorted without regard to case; made by the module's
// start-up, so a kept answer holds until the program ends.
extern std::unique_ptr<TStringList> RememberedAnswers;
// The titles of the message types; the control-text module fills them at its start.
extern std::array<QString, 5> MessageTypeCaptions;
// The user name shown in the title panel. Nothing in this program sets it.
extern QString MessageUserName;
// The box whose auto-close timer runs.
extern QPointer<TMessageForm> AutoCloseForm;
// The button kind of each dialog button, mbYes to mbClose.
extern const std::array<TKvxButtonKind, 12> MessageButtonKinds;
// Margin added on each side of the measured text.
extern int MessageMargin;

TModalResult ShowMultiLangMessage(const QString &text, const QString &caption, TMsgDlgType dlgType,
                                  quint8 reserved, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                  int helpCtx, bool useActiveLabel = false);
// The box with one OK button and no help context.
TModalResult ShowOKMessage(const QString &text, const QString &caption, TMsgDlgType dlgType);
// The automated tests' sign that a form is about to show ("Gata"): only in AutoTestMode.
void ShowReadyInAutoTest();
// The same box, closing by itself after a second; AutoCloseCount and AutoCloseOn are put back
// afterwards, also when the box raises.
TModalResult ShowAutoCloseMessage(const QString &text, const QString &caption, TMsgDlgType dlgType,
                                  quint8 reserved, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                  int helpCtx);

// The message box as the user talk of the layers below the forms (KvxUserTalk::Talk).
TKvxUserTalk &BoxUserTalk();
// The notice a save, lock or cancel shows while it waits for the server (ServerWait::Waiter);
// it exists from the module's start-up to its shut-down.
TServerWaiter &ServerWaitNotice();
// The timed notice over control that its field cannot change now, pointing at the form's edit
// button (KvxHooks::ShowNotEditable).
void ShowNotEditableNotice(TButton *editBtn, TControl *control);

} // namespace KvxMessageBox

// Makes this message box the user talk for the scope's life and then puts back the talk that
// was installed before: for tests that answer the boxes of lower layers without the module's
// start-up.
class TKvxBoxTalkScope
{
public:
    TKvxBoxTalkScope();
    ~TKvxBoxTalkScope();
    TKvxBoxTalkScope(const TKvxBoxTalkScope &) = delete;
    TKvxBoxTalkScope &operator=(const TKvxBoxTalkScope &) = delete;

private:
    TKvxUserTalk *FBefore;
};

// The module's start-up (registers the form's class, makes RememberedAnswers) and shut-down
// (frees it, clears the captions and the user name).
void KvxMessageBoxInit();
void KvxMessageBoxDone();
