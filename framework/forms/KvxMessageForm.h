#pragma once
// The framework's one message box: ShowMultiLangMessage shows a text with a title, a message type
// and a set of buttons in a modal TMessageForm and answers the modal result of the button
// pressed. A text takes "#" (or CR LF) for a line break and never shows back-quotes; an empty
// caption gives the type's own title. While the framework is not interactive it shows nothing.
//
// The box offers the OK, Cancel, Yes and No buttons; other buttons asked for are counted but get
// no button. Remembered answers, auto-close, the message console and the formatted label come
// with the full message box.

#include "framework/forms/KvxTitleForm.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/StdCtrls.h"

#include <array>

class TMessageForm : public TKvxTitleForm
{
    Q_OBJECT
public:
    explicit TMessageForm(TComponent *owner);

    // The text as shown, the message type and the title.
    QString CurrentMess;
    TMsgDlgType Tip = mtInformation;

    TLabel *Titlu = nullptr;
    TLabel *MsgLAbel = nullptr;
    TButton *BtnRenunt = nullptr;
    TButton *BtnOk = nullptr;
    TButton *BtnDa = nullptr;
    TButton *BtnNu = nullptr;

    // The buttons that show, in their order from the left.
    QList<TButton *> VisibleButtons() const;
    // Lays the window out around the text and the buttons that show.
    void Arrange();

protected:
    void BuildComponents() override;
};

namespace KvxMessageForm {

// The titles of the message types: warning, error, information, confirmation, custom. Empty
// until the control-text module copies its titles in (MLCtrl32Init).
extern std::array<QString, 5> MessageTypeCaptions;

// The text as the box shows it: trimmed, CR LF pairs and "#" folded into one line break each
// (a text holding a CR keeps its "#"), back-quotes removed, no leading or trailing breaks.
QString PrepareMessageText(const QString &text);

TModalResult ShowMultiLangMessage(const QString &text, const QString &caption, TMsgDlgType dlgType,
                                  quint8 reserved, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                  int helpCtx, bool useActiveLabel = false);

} // namespace KvxMessageForm
