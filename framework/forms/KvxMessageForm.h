#pragma once
// Panel dialogs, input boxes and the timed notice.
//
// TKvxMessageForm is a title form made empty (no lists, nothing collected at its first show)
// onto which BuildPanelMessageForm puts a caller's panel above a row of OK and Cancel buttons.
// InputTextDialog, InputIntegerDialog and InputIntDialog build their panel and show such a
// form modally. ShowTimedMessage shows a small translucent round notice that closes itself
// after four ticks and may then click a button for the user. Main thread only.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxButtonKindType.h"
#include "framework/forms/KvxMessageBox.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#include <QPointer>

class TKvxActiveEdit;

// The least width of a panel dialog's message area (250 until the main window scales it).
extern int MessageMinWidth;

// The main window's shared state as a host program sets it; nothing in this system does, so
// the panel dialogs take the first module kind's title font.
struct TMainWindowState
{
    TKvxModuleKind Kind = mDate;
};
extern TMainWindowState *MainWindowState;

class TKvxMessageForm : public TKvxTitleForm
{
    Q_OBJECT
    Q_PROPERTY(QString CurrentMess MEMBER CurrentMess)
    Q_PROPERTY(DialogsTypes::TMsgDlgType Tip MEMBER Tip)
public:
    explicit TKvxMessageForm(TComponent *owner);
    // The empty form: no description, none of the base form's first-show lists.
    static TKvxMessageForm *CreateNew(TComponent *owner, int dummy = 0);

    // Colours and fonts per message type; font index 1 is the caption panel's, 2 the message
    // panel's, 3 the bottom panel's (stored at [index - 1]).
    std::array<TColor, 5> DlgColor{0x83CEE7, 0x829CEC, 0x8CD187, 0xD7CA99, 0};
    std::array<std::array<QString, 3>, 5> DlgFName;
    std::array<std::array<TColor, 3>, 5> DlgFColor;
    std::array<std::array<int, 3>, 5> DlgFSize;
    std::array<std::array<int, 3>, 5> DlgFStyle;

    TPanel *MsgPanel = nullptr;
    TPanel *BtnPanel = nullptr;
    TPanel *BottPanel = nullptr;
    TPanel *TopPanel = nullptr;
    TPanel *CaptPanel = nullptr;
    // The text the mouse shortcut copies to the clipboard.
    QString CurrentMess;
    // The type whose colours and fonts are edited.
    TMsgDlgType Tip = mtWarning;

    // Reads the type's colours and fonts from the palette's file, the current ones as defaults.
    void InitMsgColors(TMsgDlgType aTip);
    // Edits the colour (top panel) or the font (caption, message, bottom panel) of the type and
    // writes the type's keys back.
    void DblClick(QObject *sender);
    using TKvxTitleForm::DblClick;
    void DoMouse(QObject *sender, TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage &message) override;

protected:
    void BuildComponents() override;

private:
    void WriteMsgColors();
    void ApplyFont(TPanel *panel, int index);
};

// A key filter for integer edits: digits, backspace and the decimal separator ("," and "."
// become it); every other key is swallowed.
class TEditIntegerObj
{
public:
    void OnKeyPress(QObject *sender, QChar &key);
};

// The window the caller shows modally and frees; the caller's panel becomes its child.
TKvxMessageForm *BuildPanelMessageForm(const QString &caption, TPanel *panel, int helpCtx);
// True on OK, with Value the text typed (Base64-coded both ways when base64 is set; a Value
// that does not decode raises EConvertError before any window shows).
bool InputTextDialog(const QString &caption, const QString &prompt, QString &value, bool password,
                     bool base64);
// True on OK with a number from min to max in value; anything else asks again, and Cancel
// answers false with value as it was.
bool InputIntegerDialog(const QString &caption, const QString &prompt, qint64 &value, qint64 min,
                        qint64 max);
bool InputIntDialog(const QString &caption, const QString &prompt, int &value, int min, int max);

// The self-closing notice: a round translucent face that stays four ticks of ticks x 200 ms
// (ticks below 1 count 1), shown without taking the activation.
class TKvxTimeMessageForm : public TForm
{
    Q_OBJECT
    Q_PROPERTY(int contor MEMBER contor)
    Q_PROPERTY(bool DoEditClick MEMBER DoEditClick)
public:
    explicit TKvxTimeMessageForm(TComponent *owner);
    static TKvxTimeMessageForm *MyCreate(TComponent *owner, TButton *editBtn,
                                         TKvxFacesKindType aFace);

    // Ticks left before closing.
    int contor = 3;
    // Click btn once closed.
    bool DoEditClick = false;
    // Guarded: the button's form may be freed while the notice shows.
    QPointer<TButton> btn;
    TKvxFacesKindType Face = faceHatch;

    void WndProc(TMessage &message) override;

protected:
    void Paint() override;

private:
    void Tick();
};

// The notice shown now; nullptr when none.
extern QPointer<TKvxTimeMessageForm> TimedMessageForm;
void ShowTimedMessage(int ticks, TButton *editBtn, const QPoint &pos, int width, int height,
                      TKvxFacesKindType kind);

// Registers the dialog classes.
void KvxMessageFormInit();
