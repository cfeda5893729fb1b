/*
 * Adds a shared layer of behaviour to the toolkit's input controls. Gaining the focus highlights
 * the associated label through TKvxLabelLink; losing it restores the label and sends the control's
 * value through AddWiz to KvxRecordInputLine, which decides whether a script line is written. In
 * touch mode a click, or for the combo box a mouse press, opens the on-screen keyboard over the
 * control. The edit, memo and combo box hand their messages to the design marks first, while the
 * list box runs its own item drag, tracked in FDragIndex and driven by mouse moves, a timer and
 * Shift with the arrow keys.
 */
#include "framework/controls/KvxActiveInputs.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/KvxTitledFormFace.h"
#include "framework/controls/KvxTreeView.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ToolkitClasses.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>

#include <mutex>

namespace {

constexpr int EnterCharCode = 13;

// A control that follows its parent's font is left alone; only one with a font of its own gets the
// framework's height.
void SetUpOwnFont(TControl *control)
{
    if (!control->ParentFont())
        control->Font()->SetHeight(OwnFontHeight);
}

// The large-font rule after loading: a control of 8 points takes size.
void ApplyLargeFont(TControl *control, int size)
{
    if (LargeFonts && control->Font()->Size() == 8)
        control->Font()->SetSize(size);
}

// The memo and the combo box: the keyboard edits the control's text while it wears the touch
// colour; its answer is not needed.
void OpenKeyboardOver(TWinControl *control)
{
    const TColor color = control->Color();
    control->SetColor(TouchEditColor);
    QString text = control->Text();
    try {
        KvxHooks::OpenTouchPad(control, false, false, text);
    } catch (...) {
        // The colour is put back on failure too, or the control would stay in the touch colour
        // after the exception has passed on.
        control->SetColor(color);
        throw;
    }
    control->SetColor(color);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvxLabelLink

void TKvxLabelLink::SetLabel(TWinControl *owner, TKvxActiveLabel *label)
{
    FLabel = label;
    if (label)
        label->SetFocusControl(owner);
}

void TKvxLabelLink::Enter(bool bold)
{
    if (!FLabel)
        return;
    // Enter must be paired with Exit: a second Enter in between would save the highlight as the
    // label's own look and Exit would then restore that.
    FOldColor = FLabel->Font()->Color();
    FOldStyle = FLabel->Font()->Style();
    FEntered = true;
    FLabel->Font()->SetColor(Color);
    if (bold)
        FLabel->Font()->SetStyle(FOldStyle | fsBold);
}

void TKvxLabelLink::Exit()
{
    // Only what an entry saved is put back: a label associated while the control had the
    // focus keeps its own colour.
    if (!FLabel || !FEntered)
        return;
    FEntered = false;
    FLabel->Font()->SetColor(FOldColor);
    FLabel->Font()->SetStyle(FOldStyle);
}

QString TKvxLabelLink::Text(const QString &hint) const
{
    // The hint stands in only when there is no label; a label with an empty caption still wins.
    return RecorderCaption(FLabel ? FLabel->Caption() : hint);
}

void KvxRecordInputLine(TControl *control, const QString &first, const QString &second)
{
    // Asked in order of cost: most changes come while nothing is being recorded.
    if (!ScriptRecorderOn || (control->ComponentState() & csLoading))
        return;
    if (KvxTitledFormWaiting(control->Owner()) || RecorderFormName(control).isEmpty())
        return;
    // For a control Edit1 with values a and b the part added here reads Edit1', 'a', 'b'); so the
    // quote before the name has to come from RecorderExecuteFormLine.
    RecorderAddLine(RecorderExecuteFormLine(control) + control->Name() + QStringLiteral("', '") +
                    RecorderQuoted(first) + QStringLiteral("', '") + RecorderQuoted(second) +
                    QStringLiteral("');"));
}

// ---------------------------------------------------------------------------------------------
// TKvxActiveEdit

TKvxActiveEdit::TKvxActiveEdit(TComponent *owner)
    : TMaskEdit(owner)
    , FMarks(this)
{
    Prefix = QStringLiteral("KXQ_Edit");
    SetUpOwnFont(this);
}

void TKvxActiveEdit::SetIsBold(bool value)
{
    FIsBold = value;
    SetBoldStyle(this, value);
}

void TKvxActiveEdit::AddWiz()
{
    // Slashes are turned into dots in this copy only, so the masks 99/99/9999 and 99.99.9999 both
    // pass the date test below. A mask that merely begins this way, with a time after the date,
    // passes too.
    QString mask = EditMask();
    mask.replace(QLatin1Char('/'), QLatin1Char('.'));
    QString text = Text();
    // A date keeps its digits only, as the date edits take it back.
    if (mask.startsWith(QLatin1String("99.99.9999"))) {
        text.remove(QLatin1Char('.'));
        text.remove(QLatin1Char(':'));
    }
    KvxRecordInputLine(this, text, FLabel.Text(Hint()));
}

void TKvxActiveEdit::InitDesigning()
{
    SetDesigning(true, true);
}

void TKvxActiveEdit::Click()
{
    // The keyboard's own text carrier is left out, since a click in it would otherwise open a
    // keyboard over the keyboard.
    if (TouchMode && !ReadOnly() && Enabled() && !isAlphaKeyEditor) {
        const TColor color = Color();
        const QString text = Text();
        QString edited = text;
        // Only mrOk keeps the keyboard's work, and the edit then receives an Enter character as if
        // typed. Any other answer puts back the text saved before the keyboard opened.
        if (KvxHooks::OpenTouchPad(this, !PasswordChar().isNull(), Numeric, edited) == mrOk)
            Perform(WM_CHAR, EnterCharCode);
        else
            SetText(text);
        SetColor(color);
        if (CanFocus())
            SetFocus();
    }
    // Called last, so the base click handling runs once the keyboard has closed and the text is
    // settled.
    TMaskEdit::Click();
}

void TKvxActiveEdit::Loaded()
{
    // The base goes first in each control's Loaded, so the size test sees the font as loading left
    // it.
    TMaskEdit::Loaded();
    ApplyLargeFont(this, ControlFontSize);
}

void TKvxActiveEdit::DoEnter()
{
    TMaskEdit::DoEnter();
    FLabel.Enter(false);
}

void TKvxActiveEdit::DoExit()
{
    TMaskEdit::DoExit();
    AddWiz();
    FLabel.Exit();
}

void TKvxActiveEdit::Dispatch(TMessage &message)
{
    // The marks get the message first and receive the base handling as a callback. Calling
    // TMaskEdit::Dispatch here as well could handle a message twice, and an unqualified Dispatch
    // in the callback would come back to this override.
    FMarks.Dispatch(message, [this](TMessage &m) { TMaskEdit::Dispatch(m); });
}

// ---------------------------------------------------------------------------------------------
// TKvxActiveMemo

TKvxActiveMemo::TKvxActiveMemo(TComponent *owner)
    : TMemo(owner)
    , FMarks(this)
{
    Prefix = QStringLiteral("KXQ_Memo");
    SetUpOwnFont(this);
}

void TKvxActiveMemo::SetIsBold(bool value)
{
    FIsBold = value;
    SetBoldStyle(this, value);
}

void TKvxActiveMemo::SetCaption(const QString &value)
{
    // The caption is written only here, so later edits of the memo's text do not change it.
    FCaption = value;
    SetText(value);
}

void TKvxActiveMemo::AddWiz()
{
    if (FaraAddWiz)
        return;
    KvxRecordInputLine(this, Text(), FLabel.Text(Hint()));
}

void TKvxActiveMemo::Click()
{
    // A read-only or disabled memo skips the keyboard but still gets its normal click.
    if (TouchMode && !ReadOnly() && Enabled())
        OpenKeyboardOver(this);
    TMemo::Click();
}

void TKvxActiveMemo::Loaded()
{
    TMemo::Loaded();
    ApplyLargeFont(this, 9);
}

void TKvxActiveMemo::DoEnter()
{
    TMemo::DoEnter();
    FLabel.Enter(false);
}

void TKvxActiveMemo::DoExit()
{
    TMemo::DoExit();
    FLabel.Exit();
    AddWiz();
}

void TKvxActiveMemo::Dispatch(TMessage &message)
{
    FMarks.Dispatch(message, [this](TMessage &m) { TMemo::Dispatch(m); });
    // The memo shows a new colour at once (a label's stand-in recoloured in the designer).
    if (message.Msg == CM_COLORCHANGED)
        SetReadOnly(ReadOnly());
}

// ---------------------------------------------------------------------------------------------
// TKvxActiveCombo

TKvxActiveCombo::TKvxActiveCombo(TComponent *owner)
    : TComboBox(owner)
    , FMarks(this)
{
    Prefix = QStringLiteral("KXQ_Combo");
    SetUpOwnFont(this);
    SetLook();
}

void TKvxActiveCombo::SetLook()
{
    FBevelInner = bvRaised;
    FBevelOuter = bvRaised;
    FBevelKind = bkSoft;
    FCtl3D = false;
}

void TKvxActiveCombo::SetIsBold(bool value)
{
    FIsBold = value;
    SetBoldStyle(this, value);
}

void TKvxActiveCombo::AddWiz()
{
    // The position is recorded first. The text goes along only for styles other than csDropDown,
    // which record an empty second value.
    KvxRecordInputLine(this, QString::number(ItemIndex()),
                       Style() == csDropDown ? QString() : Text());
}

void TKvxActiveCombo::DoTouchScreen()
{
    // Called directly or from a press; a disabled combo box ignores both.
    if (Enabled())
        OpenKeyboardOver(this);
}

void TKvxActiveCombo::DropDown()
{
    if (!SkipDrop)
        TComboBox::DropDown();
}

void TKvxActiveCombo::CloseUp()
{
    // The base runs first, so a handler finds its closing work done.
    TComboBox::CloseUp();
    if (OnCloseUp)
        OnCloseUp(this);
}

void TKvxActiveCombo::Click()
{
    // While the designer is active a click is swallowed, so the base click handling does not run.
    if (!DesignerActive)
        TComboBox::Click();
}

void TKvxActiveCombo::KeyDown(WORD &key, TShiftState shift)
{
    // Both facts are read before the base call, which can change the key through its reference and
    // can close the list. Every other key, or Escape on a closed list, clears the flag.
    const bool escape = key == VK_ESCAPE;
    const bool open = DroppedDown();
    TComboBox::KeyDown(key, shift);
    FWasDroppedDown = escape && open;
}

void TKvxActiveCombo::Loaded()
{
    TComboBox::Loaded();
    ApplyLargeFont(this, 9);
    // Repeated after loading, so bevel values set while the form loads are replaced by the fixed
    // look.
    SetLook();
}

void TKvxActiveCombo::DoEnter()
{
    TComboBox::DoEnter();
    FLabel.Enter(false);
}

void TKvxActiveCombo::DoExit()
{
    TComboBox::DoExit();
    FLabel.Exit();
    AddWiz();
}

void TKvxActiveCombo::Dispatch(TMessage &message)
{
    FMarks.Dispatch(message, [this](TMessage &m) { TComboBox::Dispatch(m); });
}

bool TKvxActiveCombo::QtEvent(QWidget *widget, QEvent *event)
{
    // A press must be taken before the platform's combo opens its list, so it is caught here
    // rather than in MouseDown.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Translation is tested before touch mode, so with both on a right press opens the
        // translation editor rather than the keyboard. Returning true consumes the press, and the
        // list does not open.
        if (TranslationMode && mouse->button() == Qt::RightButton) {
            KvxHooks::OpenTranslationEditor(this);
            return true;
        }
        if (TouchMode && Enabled()) {
            DoTouchScreen();
            return true;
        }
    }
    return TComboBox::QtEvent(widget, event);
}

// ---------------------------------------------------------------------------------------------
// TKvxActiveListBox

TKvxActiveListBox::TKvxActiveListBox(TComponent *owner)
    : TListBox(owner)
{
    SetUpOwnFont(this);
}

void TKvxActiveListBox::AddWiz()
{
    // Without a selection the recorded index is negative and the text falls back to the control's
    // own text, then to its hint.
    const int index = ItemIndex();
    QString text;
    if (index >= 0)
        text = Items()->Strings(index);
    else
        text = Text().isEmpty() ? Hint() : Text();
    KvxRecordInputLine(this, QString::number(index), RecorderCaption(text));
}

void TKvxActiveListBox::MoveItem(int newIndex)
{
    // A refused move changes nothing, FDragIndex included; callers rely on this and compare
    // FDragIndex with the target to learn whether the move took place.
    const int count = Count();
    if (!FAllowMove || FDragIndex < 0 || FDragIndex >= count || newIndex < 0 || newIndex >= count)
        return;
    const int from = FDragIndex;
    // The target is the position after the move: with A, B, C, moving 0 to 2 gives B, C, A.
    Items()->Move(from, newIndex);
    FOldItemIndex = newIndex;
    // The handler runs before FDragIndex is updated, so DragIndex still reads the old position
    // there, while OldItemIndex already holds the new one.
    if (OnItemMove)
        OnItemMove(this, from, newIndex);
    FDragIndex = newIndex;
}

void TKvxActiveListBox::RaiseChange(int oldIndex)
{
    if (ItemIndex() != oldIndex && OnChange)
        OnChange(this);
}

void TKvxActiveListBox::KeyDown(WORD &key, TShiftState shift)
{
    // Shift+Up on item 2 moves it to 1 and selects 1. At either end of the list, or with nothing
    // selected, no move is tried and the key takes the normal path below.
    if (shift & ssShift) {
        const int index = ItemIndex();
        const bool up = key == VK_UP && index > 0;
        const bool down = key == VK_DOWN && index >= 0 && index < Count() - 1;
        if (up || down) {
            FDragIndex = index;
            MoveItem(up ? index - 1 : index + 1);
            FOldItemIndex = ItemIndex();
            // After a refused move FDragIndex is still the starting item, so the selection stays
            // where it was.
            SetItemIndex(FDragIndex);
            // The key is used up even when moving is not allowed; it never reaches the base, which
            // could move the selection as well.
            key = 0;
            return;
        }
    }
    FOldItemIndex = ItemIndex();
    TListBox::KeyDown(key, shift);
    RaiseChange(FOldItemIndex);
}

void TKvxActiveListBox::Loaded()
{
    TListBox::Loaded();
    ApplyLargeFont(this, 9);
}

void TKvxActiveListBox::DoEnter()
{
    TListBox::DoEnter();
    FLabel.Enter(true);
}

void TKvxActiveListBox::DoExit()
{
    TListBox::DoExit();
    FLabel.Exit();
    AddWiz();
}

void TKvxActiveListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != mbLeft) {
        TListBox::MouseDown(button, shift, x, y);
        return;
    }
    // Must be read before the base call, which can change the selection; RaiseChange compares
    // against it.
    FOldItemIndex = ItemIndex();
    SetTimer(DragTimerId, DragTimerInterval);
    TListBox::MouseDown(button, shift, x, y);
    // The item selected once the base has handled the press is the one a drag will carry.
    FDragIndex = ItemIndex();
    RaiseChange(FOldItemIndex);
}

void TKvxActiveListBox::MouseMove(TShiftState shift, int x, int y)
{
    if (shift & ssLeft) {
        // Gives -1 when the pointer is past the items, so a drag outside them is left to the
        // timer. Staying on the dragged item does nothing, which keeps one move per item crossed.
        const int index = ItemAtPos(QPoint(x, y), true);
        if (index >= 0 && index != FDragIndex) {
            MoveItem(index);
            // The selection stays on the item under the pointer, as while the platform's
            // list tracks a held button.
            if (FDragIndex == index)
                SetItemIndex(index);
        }
    }
    TListBox::MouseMove(shift, x, y);
}

void TKvxActiveListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The timer belongs to the held left button; releasing another button must not stop it.
    if (button == mbLeft)
        KillTimer(DragTimerId);
    TListBox::MouseUp(button, shift, x, y);
}

void TKvxActiveListBox::WndProc(TMessage &message)
{
    if (message.Msg == WM_TIMER && message.WParam == DragTimerId) {
        // The list scrolled under a resting pointer: the dragged item follows the selection.
        const bool overItem = ItemAtPos(ScreenToClient(QCursor::pos()), true) >= 0;
        // Over an item MouseMove does the work, so the timer acts only with the pointer off the
        // items and the selection away from the dragged one.
        if (!overItem && ItemIndex() != FDragIndex) {
            // With no selection the index is negative and MoveItem refuses it.
            MoveItem(ItemIndex());
            if (FDragIndex >= 0 && FDragIndex < Count())
                SetItemIndex(FDragIndex);
        }
    } else if (message.Msg == WM_CANCELMODE) {
        // A cancelled drag may get no button release, so the timer is stopped here as well.
        KillTimer(DragTimerId);
    }
    TListBox::WndProc(message);
}

// ---------------------------------------------------------------------------------------------

void RegisterKvxActiveInputsClasses()
{
    // Called every time, outside the once flag, which guards only the framework's own classes.
    RegisterToolkitClasses();
    static std::once_flag once;
    // Concurrent first calls wait until one has finished registering; if that one throws, a later
    // call tries again. TKvxTreeView is registered here along with the four input controls.
    std::call_once(once, [] {
        RegisterClass<TKvxActiveEdit>();
        RegisterClass<TKvxActiveMemo>();
        RegisterClass<TKvxActiveCombo>();
        RegisterClass<TKvxActiveListBox>();
        RegisterClass<TKvxTreeView>();
    });
}
