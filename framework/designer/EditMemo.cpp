/*
 * Builds a small modal memo form in code and runs it against one database field. EditMemoDialog
 * creates the form, places it by the button, fills the memo from the field and, on OK, puts the
 * dataset into an edit state and writes the text back. The form itself knows nothing of the field:
 * the function moves the text in and out, while the form looks after its layout, focus and colour.
 */
#include "framework/designer/EditMemo.h"

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdEdits.h"

#include <QRegularExpression>

#include <memory>

namespace {

TKvxTouchButton *MakeMemoButton(TComponent *owner, TWinControl *parent, const char *name,
                                TKvxButtonKind kind, TModalResult result)
{
    auto *button = new TKvxTouchButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetAlign(alRight);
    button->SetWidth(50);
    button->SetKind(kind);
    button->SetCaptionVisible(false);
    button->SetModalResult(result);
    return button;
}

} // namespace

TEditMemo::TEditMemo(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TEditMemo::~TEditMemo() = default;

void TEditMemo::BuildComponents()
{
    SetName(QStringLiteral("EditMemo"));
    SetClientWidth(496);
    SetClientHeight(329);
    Constraints()->MinWidth = 250;
    Constraints()->MinHeight = 300;
    SetColor(11780298);
    SetPosition(poDesigned);

    PButtons = NewBarePanel(this, this, QStringLiteral("PButtons"), alBottom);
    PButtons->SetParentColor(true);
    PButtons->SetHeight(40);
    BCancel = MakeMemoButton(this, PButtons, "BCancel", mkXRosu, mrCancel);
    BCancel->SetCancel(true);
    BOk = MakeMemoButton(this, PButtons, "BOk", mkOK, mrOk);
    InfoSuplim = new TLabel(this);
    InfoSuplim->SetName(QStringLiteral("InfoSuplim"));
    InfoSuplim->SetParent(PButtons);
    InfoSuplim->SetBounds(8, 12, 200, 17);
    InfoSuplim->SetCaption(QStringLiteral("..."));

    PMemo = new TKvxMovePanel(this);
    PMemo->SetName(QStringLiteral("PMemo"));
    PMemo->SetParent(this);
    PMemo->SetAlign(alClient);
    PMemo->SetParentColor(true);
    PMemo->SetBorderWidth(4);
    Memo = new TMemo(this);
    Memo->SetName(QStringLiteral("Memo"));
    Memo->SetParent(PMemo);
    Memo->SetAlign(alClient);
    // A starting value: EditMemoDialog sets it again from pipeLines before the form is shown.
    Memo->SetWantReturns(false);
}

void TEditMemo::DoShow()
{
    TKvxDBEditForm::DoShow();
    // Comes after the base's DoShow, so that the memo has the last word here on where the focus
    // goes.
    if (Memo->CanFocus())
        Memo->SetFocus();
}

void TEditMemo::Resize()
{
    TKvxDBEditForm::Resize();
    // Memo stays null until BuildComponents creates it, so a resize arriving earlier, while the
    // form's own size is being set, has to pass without it. The shade is taken from the form's
    // current colour at each resize.
    if (Memo)
        Memo->SetColor(LightenColor(Color(), 20));
}

int EditMemoDialog(TWinControl *button, TFont *font, TField *field, bool pipeLines,
                   const QString &caption, bool keepButton)
{
    int lines = 0;
    RunRestoring(
        [&] {
            // The unique_ptr destroys the form when this lambda ends, also on the early return
            // after a cancel.
            const std::unique_ptr<TEditMemo> editor(TForm::Create<TEditMemo>(Application.Get()));
            editor->SetCaption(caption);
            if (button) {
                // Left and Top are relative to the button's parent, so the parent converts them.
                // Without a parent they are taken as screen coordinates already.
                const QPoint at =
                    button->Parent()
                        ? button->Parent()->ClientToScreen(QPoint(button->Left(), button->Top()))
                        : QPoint(button->Left(), button->Top());
                editor->SetWidth(button->Width() + 100);
                editor->SetLeft(at.x());
                // With the button at screen row 500 and an editor 360 high, the top is 139: the
                // form fills rows 139 to 498 and row 499 stays free.
                editor->SetTop(at.y() - editor->Height() - 1);
            }
            if (font)
                editor->Memo->Font()->Assign(font);
            editor->Memo->SetText(field ? field->AsString().replace(u'|', QStringLiteral("\r\n"))
                                        : QString());
            editor->Memo->SetWantReturns(!pipeLines);
            if (editor->ShowModal() != mrOk || !field)
                return;
            lines = editor->Memo->Lines()->Count();
            TDataSet *set = field->DataSet();
            // A field takes a value while its dataset is editing or inserting, so a browsing
            // dataset is switched first. Nothing is posted here; that is left to the caller.
            if (set && !IsEditState(set->State()))
                set->Edit();
            QString text = editor->Memo->Text();
            // The optional carriage return makes both kinds of line break count as one separator:
            // "a\r\nb" and "a\nb" both become "a|b".
            if (pipeLines)
                text.replace(QRegularExpression(QStringLiteral("\r?\n")), QStringLiteral("|"));
            field->SetAsString(text);
            // Read back from the field rather than from text, so the caption shows what the field
            // holds after the assignment.
            if (!keepButton && button)
                button->SetCaption(field->AsString());
        },
        [&] {
            if (!keepButton && button && button->CanFocus())
                button->SetFocus();
        });
    return lines;
}
