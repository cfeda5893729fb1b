/*
 * Draws check boxes, radio buttons and radio groups itself and turns clicks, accelerators and
 * recorder output into state changes. Input reaches a state writer, which stores the value and
 * invalidates; DrawItem later paints from that stored state. In a group, a button's OnClick leads
 * to ButtonClick, which moves FItemIndex, raises the group's events and writes the recorder line.
 * A button enters FButtons in its constructor and leaves it in its destructor, and UpdateButtons
 * matches their number to the items. Handlers may delete a control, so the check box's Click and
 * the group's ButtonClick test a QPointer between events.
 */
#include "framework/controls/KvxCheckBoxes.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/KvxTitledFormFace.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/ToolkitClasses.h"

#include <QScopeGuard>

#include <algorithm>
#include <mutex>

namespace {

// Folds a missing image source, a missing image and an empty strip into one null, so callers need
// a single test before they read sizes or the key pixel.
TBitmap *Glyph(TKvxGlifeKind kind)
{
    if (!GlobalImageSource || !GlobalImageSource->GlifeImg())
        return nullptr;
    TBitmap *strip = GlobalImageSource->GlifeImg()->GlifeGetImage(kind);
    return strip && !strip->Empty() ? strip : nullptr;
}

// The control's accelerator typed: it takes the focus and the message is handled.
bool TakeFocusByAccel(TWinControl *control, TMessage &message)
{
    if (message.Msg != CM_DIALOGCHAR || !control->CanFocus())
        return false;
    const TAccelText accel = StripAccelerator(control->Caption());
    const QChar typed(static_cast<char16_t>(message.WParam));
    // The index test comes first because at() needs a valid position. Both sides are upper-cased,
    // so with the accelerator at index 0 of "Save" a typed "s" matches.
    if (accel.AccelIndex < 0 || accel.Text.at(accel.AccelIndex).toUpper() != typed.toUpper())
        return false;
    control->SetFocus();
    message.Result = 1;
    return true;
}

// In translation mode a right press opens the translation editor instead of acting.
bool TranslateOnRightPress(TComponent *object, TMouseButton button)
{
    if (!TranslationMode || button != mbRight)
        return false;
    KvxHooks::OpenTranslationEditor(object);
    return true;
}

// The recorder writes only for a control that is not loading, whose titled form (when a titled
// form owns it) shows and was activated, while recording, and whose form has a recorder name.
bool RecorderWants(TControl *control)
{
    // Asked in order of cost: most changes come while nothing is being recorded.
    if (!ScriptRecorderOn || (control->ComponentState() & csLoading))
        return false;
    return !KvxTitledFormWaiting(control->Owner()) && !RecorderFormName(control).isEmpty();
}

// A caption as the recorder quotes it.
QString RecorderText(const QString &text)
{
    return RecorderQuoted(RecorderCaption(text));
}

// The form line is expected to end inside an open quoted argument: the control's name completes it
// and the next literal closes it. Both values land between quotes, so free text has to come
// through RecorderText first.
void WriteRecorderLine(TControl *control, const QString &first, const QString &second)
{
    RecorderAddLine(RecorderExecuteFormLine(control) + control->Name() + QStringLiteral("', '") +
                    first + QStringLiteral("', '") + second + QStringLiteral("');"));
}

void ApplyLargeFontRule(TControl *control)
{
    // Only size 8 is raised, to 9; other sizes stay as they are. Both callers run this from
    // Loaded, after the inherited part.
    if (LargeFonts && control->Font()->Size() == 8)
        control->Font()->SetSize(9);
}

// One frame of a glyph strip at dest, keyed on the strip's top-left pixel.
void DrawFrame(TCanvas &canvas, const TBitmap &strip, const QRect &dest, int frame)
{
    // Frames lie side by side and are as wide as dest, so with 13-pixel frames, frame 2 starts at
    // x = 26.
    const QRect source(frame * dest.width(), 0, dest.width(), dest.height());
    canvas.DrawTransparent(dest, strip.Image(), source, strip.Canvas()->Pixels(0, 0));
}

// The caption beside the frame: underlined while focused (the only focus mark), in the
// darkened face colour with a grey accelerator while disabled, the accelerator in accelColor
// otherwise.
void DrawBoxCaption(TCanvas &canvas, TButtonControl &control, const TDrawItemStruct &item,
                    const QRect &rect, quint16 format, TColor accelColor, TColor &disableColor)
{
    canvas.Font()->Assign(control.Font());
    const bool enabled = !(item.ItemState & ODS_DISABLED);
    if (enabled && (item.ItemState & ODS_FOCUS))
        canvas.Font()->SetStyle(canvas.Font()->Style() | fsUnderline);
    if (!enabled) {
        // -1 means not computed yet. The caller passes its own field by reference, so the result
        // is kept for later paints.
        if (disableColor == -1)
            disableColor = DarkenColor(control.Color(), 3);
        canvas.Font()->SetColor(disableColor);
        accelColor = clGrayText;
    }
    canvas.Brush()->SetStyle(bsClear);
    DrawAccelText(canvas, control.Caption(), rect, format, accelColor);
}

void FillFace(TCanvas &canvas, const TControl &control, const QRect &rect)
{
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(control.Color());
    canvas.FillRect(rect);
}

// The style both boxes share: a double-click counts as a click, and the caption is settable.
void SetBoxStyle(TControl *control)
{
    control->SetControlStyle((control->ControlStyle() & ~TControlStyle(csDoubleClicks)) |
                             csSetCaption);
    // A control that follows its parent's font is left alone; otherwise the framework's own height
    // is set.
    if (!control->ParentFont())
        control->Font()->SetHeight(OwnFontHeight);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvxCustomCheckBox

TKvxCustomCheckBox::TKvxCustomCheckBox(TComponent *owner)
    : TButtonControl(owner)
    , FMarks(this)
{
    Prefix = QStringLiteral("KXQ_CheckBox");
    SetBounds(Left(), Top(), 97, 18);
    SetTabStop(true);
    SetBoxStyle(this);
}

TKvxCustomCheckBox::~TKvxCustomCheckBox() = default;

void TKvxCustomCheckBox::SetAlignment(TLeftRight value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

void TKvxCustomCheckBox::SetState(TCheckBoxState value)
{
    if (value == FState)
        return;
    FState = value;
    Invalidate();
    // The state is stored before the event, so a handler reads the new value. The call names the
    // base class on purpose: the virtual Click would toggle the box again.
    if (!FDoNotGenerateOnClick)
        TButtonControl::Click();
}

void TKvxCustomCheckBox::Toggle()
{
    TCheckBoxState next = cbUnchecked;
    switch (FState) {
    case cbUnchecked:
        // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it grayed
        // is never entered from here, though a grayed state set in code still moves on to checked.
        next = FAllowGrayed ? cbGrayed : cbChecked;
        break;
    case cbChecked:
        next = cbUnchecked;
        break;
    case cbGrayed:
        next = cbChecked;
        break;
    }
    // Starts as true, so a box without an OnChanging handler always changes.
    bool allow = true;
    if (OnChanging)
        OnChanging(this, FState, next, allow);
    if (allow)
        SetState(next);
    // AddWiz reads the state afresh, so after a refused change the line holds the old state.
    AddWiz();
}

void TKvxCustomCheckBox::Click()
{
    // Handlers of OnChanging, AfterChange or OnClick may delete the box, so each later step checks
    // this pointer first.
    QPointer<TKvxCustomCheckBox> guard(this);
    {
        // The state writer stays quiet, so the one OnClick is the toolkit's click below.
        const bool saved = FDoNotGenerateOnClick;
        FDoNotGenerateOnClick = true;
        // Puts back the earlier value rather than false, so a caller that had already silenced the
        // box keeps it silent. It also runs when a handler throws, and skips the write if the box
        // is gone, since the flag lives inside it.
        const auto restore = qScopeGuard([&] {
            if (guard)
                FDoNotGenerateOnClick = saved;
        });
        Toggle();
    }
    if (guard && AfterChange)
        AfterChange(this);
    // Runs after AfterChange, and also when OnChanging refused the toggle.
    if (guard)
        TButtonControl::Click();
}

void TKvxCustomCheckBox::SetIsBold(bool value)
{
    if (value == FIsBold)
        return;
    FIsBold = value;
    SetBoldStyle(this, value);
}

void TKvxCustomCheckBox::AddWiz()
{
    if (!RecorderWants(this))
        return;
    // Checked() is true for cbChecked alone, so a grayed box is recorded as False.
    WriteRecorderLine(this, Checked() ? QStringLiteral("True") : QStringLiteral("False"),
                      RecorderText(Caption()));
}

void TKvxCustomCheckBox::Loaded()
{
    TButtonControl::Loaded();
    // Only grows: with a strip 20 high a box of 18 becomes 20, while one of 24 keeps its height.
    if (const TBitmap *strip = Glyph(glCheck); strip && Height() < strip->Height())
        SetHeight(strip->Height());
    ApplyLargeFontRule(this);
}

void TKvxCustomCheckBox::Dispatch(TMessage &message)
{
    // The design marks get every message first, with the inherited dispatch handed over as a
    // callback for passing it on.
    FMarks.Dispatch(message, [this](TMessage &m) { TButtonControl::Dispatch(m); });
}

void TKvxCustomCheckBox::WndProc(TMessage &message)
{
    if (TakeFocusByAccel(this, message)) {
        // Focus is checked again because SetFocus need not have left it here. Toggle is called
        // directly, not through Click, so OnClick comes from SetState and AfterChange is not
        // raised.
        if (Focused())
            Toggle();
        return;
    }
    TButtonControl::WndProc(message);
}

void TKvxCustomCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!TranslateOnRightPress(this, button))
        TButtonControl::MouseDown(button, shift, x, y);
}

void TKvxCustomCheckBox::DrawItem(const TDrawItemStruct &item)
{
    TCanvas &canvas = *item.Canvas;
    const QRect client = item.ItemRect;
    FillFace(canvas, *this, client);
    canvas.Font()->Assign(Font());
    QRect caption = client;
    if (const TBitmap *strip = Glyph(glCheck)) {
        const int w = strip->Width() / 3;
        QRect dest(0, 0, w, strip->Height());
        // The box takes w pixels from one side and the caption keeps the rest: from the left for
        // right-justify, otherwise from the right.
        if (FAlignment == taRightJustify) {
            caption.setLeft(caption.left() + w);
        } else {
            caption.setRight(caption.right() - w);
            dest.moveLeft(Width() - w);
        }
        // Centres the lower of picture and text on the other. A strip of 20 with text of 16 gives
        // d = 4 and moves the caption down 2; a strip of 13 gives d = -3 and moves the picture
        // down 1.
        const int d = strip->Height() - canvas.TextHeight(QStringLiteral("Wg"));
        if (d > 0)
            caption.setTop(caption.top() + d / 2);
        else
            dest.translate(0, -d / 2);
        // Maps the state to the strip's frame order, which differs from the order in which Toggle
        // steps through the states.
        const int frame = FState == cbChecked ? 0 : FState == cbUnchecked ? 1 : 2;
        // A strip less than three pixels wide gives w = 0 and has no frame to draw.
        if (w > 0)
            DrawFrame(canvas, *strip, dest, frame);
    }
    DrawBoxCaption(canvas, *this, item, caption, DT_LEFT | DT_TOP, clRed, FDisableColor);
}

// ---------------------------------------------------------------------------------------------
// TKvxRadioButton

TKvxRadioButton::TKvxRadioButton(TComponent *owner)
    : TButtonControl(owner)
{
    SetBounds(Left(), Top(), 113, 17);
    // The tab stop follows the checked state in SetChecked, and a new button starts unchecked.
    SetTabStop(false);
    SetBoxStyle(this);
}

void TKvxRadioButton::SetAlignment(TLeftRight value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

void TKvxRadioButton::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    FChecked = value;
    SetTabStop(value);
    Invalidate();
    // Only checking reaches out to the siblings; unchecking stays local, so it cannot cascade
    // through them.
    if (value)
        UncheckSiblingRadios(this);
}

void TKvxRadioButton::Click()
{
    // Does nothing when the button is already checked, but the click event below still follows.
    SetChecked(true);
    TButtonControl::Click();
}

void TKvxRadioButton::WndProc(TMessage &message)
{
    // The accelerator focuses the button but does not check it.
    if (!TakeFocusByAccel(this, message))
        TButtonControl::WndProc(message);
}

void TKvxRadioButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!TranslateOnRightPress(this, button))
        TButtonControl::MouseDown(button, shift, x, y);
}

void TKvxRadioButton::DrawItem(const TDrawItemStruct &item)
{
    // Composed off screen and put on the control in one copy.
    TBitmap picture(std::max(1, Width()), std::max(1, Height()));
    TCanvas &canvas = *picture.Canvas();
    // Drawing uses the bitmap's own coordinates from 0,0; the item's position is applied in the
    // final copy. The bitmap is at least 1 by 1 even when the control has no size.
    const QRect client(0, 0, Width(), Height());
    FillFace(canvas, *this, client);
    canvas.Font()->Assign(Font());
    QRect caption = client;
    // The caption is pushed towards the picture: left-aligned when the picture is on the left,
    // right-aligned when it is on the right.
    quint16 format = FAlignment == taRightJustify ? DT_LEFT : DT_RIGHT;
    if (const TBitmap *strip = Glyph(glRadio)) {
        const int w = strip->Width() / 2;
        QRect dest(0, 0, w, strip->Height());
        if (FAlignment == taRightJustify) {
            caption.setLeft(caption.left() + w);
        } else {
            caption.setRight(caption.right() - w);
            dest.moveLeft(Width() - w);
        }
        // May move the caption up; the picture stays at the top.
        caption.translate(0, (strip->Height() - canvas.TextHeight(QStringLiteral("Wg"))) / 2);
        if (w > 0)
            DrawFrame(canvas, *strip, dest, FChecked ? 1 : 0);
    }
    format |= DT_TOP;
    DrawBoxCaption(canvas, *this, item, caption, format, clWhite, FDisableColor);
    item.Canvas->Draw(item.ItemRect.left(), item.ItemRect.top(), &picture);
}

// ---------------------------------------------------------------------------------------------
// TKvxGroupButton

TKvxGroupButton::TKvxGroupButton(TKvxCustomRadioGroup *radioGroup)
    : TKvxRadioButton(radioGroup)
{
    radioGroup->FButtons.push_back(this);
    // Stays hidden until ArrangeButtons has given it a place.
    SetVisible(false);
    // Taken once here; later changes arrive through the group's EnabledChanged.
    SetEnabled(radioGroup->Enabled());
    SetParentShowHint(false);
    OnClick = [radioGroup](QObject *sender) {
        radioGroup->ButtonClick(static_cast<TKvxGroupButton *>(sender));
    };
    SetParent(radioGroup);
    // A group without a name has no name to number its buttons after.
    if (!radioGroup->Name().isEmpty())
        SetName(radioGroup->Name() + QString::number(radioGroup->ButtonCount()));
}

TKvxGroupButton::~TKvxGroupButton()
{
    if (TKvxCustomRadioGroup *group = Group())
        std::erase(group->FButtons, this);
}

TKvxCustomRadioGroup *TKvxGroupButton::Group() const
{
    // The cast holds because the constructor accepts only a radio group and passes it on as the
    // owner.
    return static_cast<TKvxCustomRadioGroup *>(Owner());
}

void TKvxGroupButton::Click()
{
    // Asked before the button checks itself, so a refusal leaves the old choice on screen.
    // ButtonClick asks again, so OnModify can run twice for one click.
    if (Group()->CanModify())
        TKvxRadioButton::Click();
}

void TKvxGroupButton::KeyPress(QChar &key)
{
    TKvxRadioButton::KeyPress(key);
    TKvxCustomRadioGroup *group = Group();
    group->ButtonKeyPress(key);
    // Tested after the group's own handler, which may have changed the key. A refused backspace or
    // space is cleared, and other keys do not ask OnModify at all.
    if ((key == QLatin1Char('\b') || key == QLatin1Char(' ')) && !group->CanModify())
        key = QChar();
}

void TKvxGroupButton::KeyDown(WORD &key, TShiftState shift)
{
    TKvxRadioButton::KeyDown(key, shift);
    Group()->ButtonKeyDown(key, shift);
}

void TKvxGroupButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // In translation mode the right release translates the group, so the press does nothing.
    if (TranslationMode && button == mbRight)
        return;
    TKvxRadioButton::MouseDown(button, shift, x, y);
}

void TKvxGroupButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!TranslateOnRightPress(Group(), button))
        TKvxRadioButton::MouseUp(button, shift, x, y);
}

// ---------------------------------------------------------------------------------------------
// TKvxCustomRadioGroup

TKvxCustomRadioGroup::TKvxCustomRadioGroup(TComponent *owner)
    : TCustomGroupBox(owner)
    , FItems(std::make_unique<TStringList>())
    , FMarks(this)
{
    Prefix = QStringLiteral("KXQ_RadioGroup");
    SetControlStyle((ControlStyle() & ~TControlStyle(csDoubleClicks)) | csSetCaption);
    FItems->OnChange = [this](QObject *) { ItemsChanged(); };
}

// The buttons must go while FButtons still exists, because each button's destructor erases itself
// from that vector, and members are destroyed once this body ends.
TKvxCustomRadioGroup::~TKvxCustomRadioGroup()
{
    // The buttons take themselves out of the list as they go.
    while (!FButtons.empty())
        delete FButtons.back();
    FItems->OnChange = nullptr;
}

void TKvxCustomRadioGroup::SetItemIndex(int value)
{
    // No buttons exist yet to clamp against, so the raw value is kept until Loaded clamps it to
    // the items.
    if (Reading()) {
        FItemIndex = value;
        return;
    }
    // With three buttons 7 becomes 2 and -5 becomes -1. With no buttons both bounds are -1, so
    // nothing can be chosen.
    value = std::clamp(value, -1, ButtonCount() - 1);
    if (value == FItemIndex)
        return;
    if (FItemIndex >= 0 && FItemIndex < ButtonCount())
        FButtons[FItemIndex]->SetChecked(false);
    FItemIndex = value;
    // For -1 the old button is unchecked and none takes its place. After a user's click the button
    // is already checked, and this call returns at once.
    if (value >= 0)
        FButtons[value]->SetChecked(true);
    if (AfterChange)
        AfterChange(this);
}

void TKvxCustomRadioGroup::SetColumns(int value)
{
    value = std::clamp(value, 1, 16);
    if (value == FColumns)
        return;
    FColumns = value;
    ArrangeButtons();
}

bool TKvxCustomRadioGroup::CanModify()
{
    bool canModify = true;
    if (OnModify)
        OnModify(this, canModify);
    return canModify;
}

void TKvxCustomRadioGroup::AddWiz()
{
    if (!RecorderWants(this))
        return;
    QString text;
    // Without a chosen item the line carries the caption, or the hint if the caption is empty,
    // together with the index.
    if (FItemIndex >= 0 && FItemIndex < FItems->Count())
        text = FItems->Strings(FItemIndex);
    else
        text = Caption().isEmpty() ? Hint() : Caption();
    WriteRecorderLine(this, RecorderText(text), QString::number(FItemIndex));
}

void TKvxCustomRadioGroup::Loaded()
{
    // Comes first because ArrangeButtons does nothing while the group still counts as loading.
    TCustomGroupBox::Loaded();
    // An index stored beyond the items points at no button.
    FItemIndex = std::clamp(FItemIndex, -1, FItems->Count() - 1);
    UpdateButtons();
    ApplyLargeFontRule(this);
}

void TKvxCustomRadioGroup::SetIsBold(bool value)
{
    if (value == FIsBold)
        return;
    FIsBold = value;
    SetBoldStyle(this, value);
}

void TKvxCustomRadioGroup::ItemsChanged()
{
    if (Reading())
        return;
    // Written directly, so shortening the list raises no AfterChange. With index 4 and three items
    // left it becomes 2, and with none left -1.
    if (FItemIndex >= FItems->Count())
        FItemIndex = FItems->Count() - 1;
    UpdateButtons();
}

void TKvxCustomRadioGroup::UpdateButtons()
{
    // The constructor adds the button to FButtons, which is what ends this loop; the group owns
    // the object, so the pointer is not kept here. The loop below ends in the same way through the
    // destructor.
    while (ButtonCount() < FItems->Count())
        new TKvxGroupButton(this);
    while (ButtonCount() > FItems->Count())
        delete FButtons.back();
    for (int i = 0; i < ButtonCount(); ++i)
        FButtons[i]->SetCaption(FItems->Strings(i));
    if (FItemIndex >= 0 && FItemIndex < ButtonCount()) {
        // While this is set ButtonClick returns at once, so showing the stored choice cannot pass
        // for a user's click.
        FUpdating = true;
        FButtons[FItemIndex]->SetChecked(true);
        FUpdating = false;
    }
    ArrangeButtons();
}

void TKvxCustomRadioGroup::ArrangeButtons()
{
    if (Reading() || FButtons.empty())
        return;
    const int count = ButtonCount();
    // Rounds up: 7 buttons in 3 columns give 3 per column, so button 5 lands in column 1, row 2.
    // Four buttons in 3 columns give 2 per column and leave the third empty. The result is at
    // least 1, as FButtons is not empty, so the row height can divide by it.
    const int perColumn = (count + FColumns - 1) / FColumns;
    const int columnWidth = Width() / FColumns;
    const int rowHeight = Height() / perColumn;
    for (int i = 0; i < count; ++i) {
        FButtons[i]->SetBounds((i / perColumn) * columnWidth, (i % perColumn) * rowHeight,
                               columnWidth, rowHeight);
        FButtons[i]->SetVisible(true);
    }
}

void TKvxCustomRadioGroup::ButtonClick(TKvxGroupButton *button)
{
    // FUpdating is tested first, so OnModify is not asked during an update.
    if (FUpdating || !CanModify())
        return;
    const auto it = std::find(FButtons.begin(), FButtons.end(), button);
    if (it == FButtons.end())
        return;
    QPointer<TKvxCustomRadioGroup> guard(this);
    // May raise AfterChange, whose handler can delete the group. Clicking the item already chosen
    // changes nothing here, yet Click and the recorder line still follow.
    SetItemIndex(static_cast<int>(it - FButtons.begin()));
    if (guard)
        Click();
    if (guard)
        AddWiz();
}

void TKvxCustomRadioGroup::Dispatch(TMessage &message)
{
    FMarks.Dispatch(message, [this](TMessage &m) { TCustomGroupBox::Dispatch(m); });
}

void TKvxCustomRadioGroup::Paint()
{
    // No frame and no caption: only the buttons show.
    FillFace(*Canvas(), *this, ClientRect());
    // Steps past TCustomGroupBox::Paint, which would draw the frame and caption.
    TCustomControl::Paint();
}

void TKvxCustomRadioGroup::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!TranslateOnRightPress(this, button))
        TCustomGroupBox::MouseDown(button, shift, x, y);
}

void TKvxCustomRadioGroup::EnabledChanged()
{
    TCustomGroupBox::EnabledChanged();
    for (TKvxGroupButton *button : FButtons)
        button->SetEnabled(Enabled());
}

void TKvxCustomRadioGroup::FontChanged()
{
    TCustomGroupBox::FontChanged();
    ArrangeButtons();
}

void TKvxCustomRadioGroup::Resize()
{
    TCustomGroupBox::Resize();
    // Button sizes are shares of the group's width and height, so they are worked out again here.
    ArrangeButtons();
}

// ---------------------------------------------------------------------------------------------

void RegisterKvxCheckBoxClasses()
{
    // Stands outside the once block, so it is called on each call and before the classes derived
    // from the toolkit's are registered.
    RegisterToolkitClasses();
    static std::once_flag once;
    // Later calls skip the block, and a concurrent caller waits until the first has finished.
    // TKvxGroupButton is not in the list: its constructor needs a radio group, and groups make
    // their own buttons.
    std::call_once(once, [] {
        RegisterClass<TKvxCustomCheckBox>();
        RegisterClass<TKvxActiveCheckBox>();
        RegisterClass<TKvxRadioButton>();
        RegisterClass<TKvxCustomRadioGroup>();
        RegisterClass<TKvxRadioGroup>();
    });
}
