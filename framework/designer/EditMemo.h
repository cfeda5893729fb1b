#pragma once
// TEditMemo: the designer's text editor for a long text or a list kept in one field. The field's
// "|" separators show as lines; EditMemoDialog opens it just above a button and stores the text
// back on OK.

#include "framework/forms/KvxDBEditForm.h"

class TField;
class TFont;
class TKvxMovePanel;
class TKvxTouchButton;
class TLabel;
class TMemo;

class TEditMemo : public TKvxDBEditForm
{
    Q_OBJECT
public:
    explicit TEditMemo(TComponent *owner);
    ~TEditMemo() override;

    TKvxMovePanel *PMemo = nullptr;
    TMemo *Memo = nullptr;
    TLabel *InfoSuplim = nullptr;
    TPanel *PButtons = nullptr;
    TKvxTouchButton *BOk = nullptr;
    TKvxTouchButton *BCancel = nullptr;

protected:
    void BuildComponents() override;
    void DoShow() override;
    void Resize() override;
};

// Edits field's text in the editor captioned caption, in font, placed with its bottom one pixel
// above button and 100 pixels wider. With pipeLines the lines are stored joined by "|" (and the
// memo takes no Enter); without, by line breaks. Unless keepButton, the button shows the stored
// text and gets the focus back. The number of lines on OK, 0 on cancel.
int EditMemoDialog(TWinControl *button, TFont *font, TField *field, bool pipeLines,
                   const QString &caption, bool keepButton);
