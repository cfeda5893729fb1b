/*
 * Places a live button or checkbox in a grid column's title and keeps it in step with the column.
 * The title holds the master properties; a change there rebuilds, which copies them into the
 * control component's own set and updates the visible control from that. The grid's drawing only
 * records the cell's rectangle and queues the placing for after the paint. Clicks go to the
 * column's handler, and a toggled checkbox writes its state back to the title's properties.
 */
#include "framework/grid/KvxDBColumnTitles.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/ClassRegistry.h"

#include <QMetaObject>
#include <algorithm>
#include <mutex>

namespace {

// A component name made of prefix + the grid's and the field's names: characters a name may
// not hold become "_", and a name the owner already has gets a counter suffix, so that two
// columns on one field, a field such as "COD#" and an unbound column all get a control.
QString UniqueComponentName(const TComponent *owner, const QString &prefix, const QString &gridName,
                            const QString &fieldName)
{
    // Grid "Grid1" and field "COD#" with the prefix "Ctrl_" give "Ctrl_Grid1_COD_"; if that is
    // taken, "Ctrl_Grid1_COD__2" is tried next.
    QString name = prefix + gridName + QLatin1Char('_') + fieldName;
    // Letters outside ASCII are replaced too, since isLetterOrNumber() alone would let them
    // through.
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    // Without an owner there is nothing to clash with.
    if (!owner || !owner->FindComponent(name))
        return name;
    for (int counter = 2;; ++counter) {
        const QString candidate = name + QLatin1Char('_') + QString::number(counter);
        if (!owner->FindComponent(candidate))
            return candidate;
    }
}

// CreateTitleControl makes the title control the owner of its button or checkbox, so the owner
// leads back to it; null for a control owned by something else.
TKvxDBColumnTitleCtrl *TitleCtrlOf(const TComponent *control)
{
    return control ? qobject_cast<TKvxDBColumnTitleCtrl *>(control->Owner()) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvxDBColumnTitleCtrlProps
// ---------------------------------------------------------------------------------------------

TKvxDBColumnTitleCtrlProps::TKvxDBColumnTitleCtrlProps(TPersistent *parent)
    : FParent(parent)
    , FGlyph(std::make_unique<TBitmap>())
    , FFont(std::make_unique<TFont>())
{
    // Changes made directly on the font are reported as well, not only those through SetFont.
    FFont->OnChange = [this](QObject *) { Changed(); };
}

TKvxDBColumnTitleCtrlProps::~TKvxDBColumnTitleCtrlProps()
{
    // The handler captures this, so it is cleared before the members go.
    FFont->OnChange = nullptr;
}

void TKvxDBColumnTitleCtrlProps::Assign(TPersistent *source)
{
    auto *src = qobject_cast<TKvxDBColumnTitleCtrlProps *>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    if (src == this)
        return;
    // Going through the setters means only differing values notify. On a title each difference
    // passes the properties on once more; on a title control a new type replaces the control.
    SetLeft(src->FLeft);
    SetTop(src->FTop);
    SetWidth(src->FWidth);
    SetHeight(src->FHeight);
    SetAlign(src->FAlign);
    SetCaption(src->FCaption);
    SetGlyph(src->FGlyph.get());
    SetKind(src->FKind);
    SetButtonLayout(src->FButtonLayout);
    SetFont(src->FFont.get());
    SetCtrlType(src->FCtrlType);
    SetChecked(src->FChecked);
    SetAlignment(src->FAlignment);
    SetActive(src->FActive);
    SetShowHint(src->FShowHint);
    SetHint(src->FHint);
    SetEnabled(src->FEnabled);
}

// Only a title reacts. In a title control's own set the cast fails, so its values reach the screen
// with the next UpdateTitleControl.
void TKvxDBColumnTitleCtrlProps::Changed()
{
    if (auto *title = qobject_cast<TKvxDBColumnTitle *>(FParent.data()))
        title->RebuildTitleCtrl();
}

namespace {
// Reports whether the value differed. This is what ends the circle between title and control: the
// second arrival of a value finds it stored and notifies nobody.
template<class T>
bool Store(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}
} // namespace

// In UnattendedMode a request to activate is stored as false, so no title control is created.
void TKvxDBColumnTitleCtrlProps::SetActive(bool value)
{
    if (Store(FActive, value && !UnattendedMode))
        Changed();
}

void TKvxDBColumnTitleCtrlProps::SetAlign(TAlign value)
{
    if (Store(FAlign, value))
        Changed();
}

// Left counts for alTop, alBottom and free placement; alLeft, alRight and alClient ignore it.
void TKvxDBColumnTitleCtrlProps::SetLeft(int value)
{
    if (Store(FLeft, value))
        Changed();
}

// Top counts only for free placement.
void TKvxDBColumnTitleCtrlProps::SetTop(int value)
{
    if (Store(FTop, value))
        Changed();
}

// Width counts for alLeft, alRight and free placement; alClient takes its width from the cell.
void TKvxDBColumnTitleCtrlProps::SetWidth(int value)
{
    if (Store(FWidth, value))
        Changed();
}

// Height counts for alTop, alBottom and free placement.
void TKvxDBColumnTitleCtrlProps::SetHeight(int value)
{
    if (Store(FHeight, value))
        Changed();
}

// Left empty under alClient, the control shows the title's caption and font instead.
void TKvxDBColumnTitleCtrlProps::SetCaption(const QString &value)
{
    if (Store(FCaption, value))
        Changed();
}

void TKvxDBColumnTitleCtrlProps::SetGlyph(TBitmap *value)
{
    if (value == FGlyph.get())
        return;
    // The caller's pointer is not kept, and null leaves an empty bitmap. Contents are not
    // compared, so a call with another bitmap notifies even if it looks the same.
    if (value)
        FGlyph->Assign(value);
    else
        FGlyph = std::make_unique<TBitmap>();
    Changed();
}

void TKvxDBColumnTitleCtrlProps::SetKind(TKvxButtonKind value)
{
    if (Store(FKind, value))
        Changed();
}

void TKvxDBColumnTitleCtrlProps::SetButtonLayout(TButtonLayout value)
{
    if (Store(FButtonLayout, value))
        Changed();
}

void TKvxDBColumnTitleCtrlProps::SetFont(TFont *value)
{
    // The font's change notification rebuilds the control.
    if (value && value != FFont.get())
        FFont->Assign(value);
}

// A user's toggle arrives in the control's set first and is stored in the title's; the title then
// passes its properties back, and the control's set finds the value equal and stops there.
void TKvxDBColumnTitleCtrlProps::SetChecked(bool value)
{
    if (!Store(FChecked, value))
        return;
    Changed();
    // The control's state goes back into the title, so that a rebuilt control keeps it.
    if (auto *ctrl = qobject_cast<TKvxDBColumnTitleCtrl *>(FParent.data()))
        if (TKvxDBColumn *column = ctrl->ParentColumn())
            column->Title()->ButtonProps()->SetChecked(value);
}

void TKvxDBColumnTitleCtrlProps::SetAlignment(TLeftRight value)
{
    if (Store(FAlignment, value))
        Changed();
}

void TKvxDBColumnTitleCtrlProps::SetCtrlType(TKvxDBColumnTitleCtrlType value)
{
    if (!Store(FCtrlType, value))
        return;
    // On a title this notification carries the new type to the control's own set, whose
    // SetCtrlType then creates the new control below.
    Changed();
    if (auto *ctrl = qobject_cast<TKvxDBColumnTitleCtrl *>(FParent.data()))
        ctrl->CreateTitleControl();
}

void TKvxDBColumnTitleCtrlProps::SetShowHint(bool value)
{
    if (Store(FShowHint, value))
        Changed();
}

void TKvxDBColumnTitleCtrlProps::SetHint(const QString &value)
{
    if (Store(FHint, value))
        Changed();
}

// On the title this is the wish; PassProps combines it with the column's read-only state before it
// reaches the control.
void TKvxDBColumnTitleCtrlProps::SetEnabled(bool value)
{
    if (Store(FEnabled, value))
        Changed();
}

// ---------------------------------------------------------------------------------------------
// TKvxDBColumnTitle
// ---------------------------------------------------------------------------------------------

TKvxDBColumnTitle::TKvxDBColumnTitle(TColumn *column)
    : TColumnTitle(column)
{
    Font()->SetHeight(-11);
    FButtonProps = std::make_unique<TKvxDBColumnTitleCtrlProps>(this);
    // The defaults switch Active off first, so the notifications of the later setters find an
    // inactive title without a control and build nothing.
    TKvxDBColumnTitleButton::ApplyButtonDefaults(FButtonProps.get());
}

TKvxDBColumnTitle::~TKvxDBColumnTitle()
{
    // The grid owns the control, but a title that goes before the grid takes its control along.
    delete FCtrl.data();
}

void TKvxDBColumnTitle::SetButtonProps(TKvxDBColumnTitleCtrlProps *value)
{
    if (value)
        FButtonProps->Assign(value);
    // Needed for null or equal properties too, where Assign would have notified nobody.
    RebuildTitleCtrl();
}

// A caption stored for the title wins, then the field's label, then the field name of a column
// without a field.
QString TKvxDBColumnTitle::PatchCaption() const
{
    if (IsCaptionStored())
        return Caption();
    const TKvxDBColumn *column = KvxColumn();
    if (const TField *field = column->Field()) {
        const QString name = field->DisplayLabel();
        const QString &original = column->OriginalFieldName;
        // A label that differs from the original field name only in case gives way to the original
        // spelling: "DATAFACT" with the original "DataFact" shows "DataFact".
        return !original.isEmpty() && name.compare(original, Qt::CaseInsensitive) == 0 ? original
                                                                                       : name;
    }
    return column->FieldName();
}

// Creates the control on first demand. An existing one is returned as it is, without passing the
// properties again; RebuildTitleCtrl does that.
TKvxDBColumnTitleCtrl *TKvxDBColumnTitle::Ctrl()
{
    if (FCtrl)
        return FCtrl.data();
    TKvxDBColumn *column = KvxColumn();
    TCustomDBGrid *grid = column->Grid();
    // The control lives on the grid: a column without one has nowhere to show it.
    if (!grid)
        return nullptr;
    // The wanted type is given at creation, so that PassProps does not have to replace a control
    // just made.
    FCtrl = new TKvxDBColumnTitleCtrl(grid, grid, column, FButtonProps->CtrlType());
    FCtrl->SetVisible(column->Visible());
    PassProps(FCtrl.data());
    return FCtrl.data();
}

void TKvxDBColumnTitle::PassProps(TKvxDBColumnTitleCtrl *ctrl)
{
    // A read-only column's control stays disabled, unless it is the selector's or the column
    // keeps it enabled; every copy of the properties keeps to that, not only the first.
    const TKvxDBColumn *column = KvxColumn();
    const bool writable = column->IsSelector() || column->ButtonNotReadOnly || !column->ReadOnly();
    ctrl->CtrlProps()->Assign(FButtonProps.get());
    // Has to follow Assign, which copies the title's plain Enabled. The title's value is left
    // alone, so the control is enabled again by the next pass once the column is writable.
    ctrl->CtrlProps()->SetEnabled(FButtonProps->Enabled() && writable);
    // The setters of the control's set do not touch the visible control, so it is updated here.
    ctrl->UpdateTitleControl();
}

void TKvxDBColumnTitle::RebuildTitleCtrl()
{
    // The properties may not exist yet while the title is being constructed.
    const bool active = FButtonProps && FButtonProps->Active();
    // An inactive title does not create a control, but one that already exists goes on, so that it
    // gets hidden.
    if (!active && !FCtrl)
        return;
    TCustomDBGrid *grid = KvxColumn()->Grid();
    const bool designing = grid && (grid->ComponentState() & csDesigning);
    // In the designer a switched-off control is removed rather than hidden.
    if (designing && !active) {
        delete FCtrl.data();
        return;
    }
    // Null for a column without a grid; the properties then wait in the title.
    if (TKvxDBColumnTitleCtrl *ctrl = Ctrl())
        PassProps(ctrl);
    if (designing && active) {
        grid->Invalidate();
        grid->Repaint();
    }
}

// ---------------------------------------------------------------------------------------------
// TKvxDBColumnTitleCtrl
// ---------------------------------------------------------------------------------------------

TKvxDBColumnTitleCtrl::TKvxDBColumnTitleCtrl(TComponent *owner, TWinControl *parent,
                                             TKvxDBColumn *parentColumn,
                                             TKvxDBColumnTitleCtrlType ctrlType)
    : TComponent(owner)
    , FCtrlType(ctrlType)
    , FParentGrid(parent)
    , FParentColumn(parentColumn)
{
    // A provisional rectangle until the first Draw brings the title cell's own.
    if (auto *control = qobject_cast<TControl *>(owner))
        FParentRect = control->ClientRect();
    FCtrlProps = std::make_unique<TKvxDBColumnTitleCtrlProps>(this);
    // The first control is of the wanted type already.
    FCtrlProps->FCtrlType = ctrlType;
    const QString gridName = parent ? parent->Name() : QString();
    const QString fieldName = parentColumn ? parentColumn->FieldName() : QString();
    SetName(UniqueComponentName(owner, QStringLiteral("Ctrl_"), gridName, fieldName));
    // Reads the type from the properties, so these must exist and hold it by now.
    CreateTitleControl();
    // The inner control is owned by this component, so its name has to be unique only here.
    if (FControl)
        FControl->SetName(UniqueComponentName(this, QStringLiteral("B_"), gridName, fieldName));
    if (ctrlType == ctctCheckbox)
        TKvxDBColumnTitleCheckbox::ApplyCheckboxDefaults(FCtrlProps.get());
    else
        TKvxDBColumnTitleButton::ApplyButtonDefaults(FCtrlProps.get());
}

TKvxDBColumnTitleCtrl::~TKvxDBColumnTitleCtrl()
{
    // Frees the owned control while this class's members and its Notification are still in place;
    // in the base destructor they would be gone.
    DestroyComponents();
}

TCustomDBGrid *TKvxDBColumnTitleCtrl::Grid() const
{
    // Null when the parent is gone or is not a grid.
    return qobject_cast<TCustomDBGrid *>(FParentGrid.data());
}

void TKvxDBColumnTitleCtrl::SetCtrlProps(TKvxDBColumnTitleCtrlProps *value)
{
    if (value)
        FCtrlProps->Assign(value);
    UpdateTitleControl();
}

// Both must agree: the control's own flag, which follows Active, and the visibility of the column
// if there is one.
bool TKvxDBColumnTitleCtrl::Visible() const
{
    return FVisible && (!FParentColumn || FParentColumn->Visible());
}

// Places the control within the title cell. QRect's right and bottom belong to the rectangle,
// hence the added or subtracted 1 where an edge is worked out from a size.
QRect TKvxDBColumnTitleCtrl::AlignRect() const
{
    const QRect &p = FParentRect;
    const TKvxDBColumnTitleCtrlProps &props = *FCtrlProps;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    switch (props.Align()) {
    case alTop:
        left = p.left() + props.Left();
        top = p.top();
        right = p.right();
        bottom = p.top() + props.Height() - 1;
        break;
    case alBottom:
        left = p.left() + props.Left();
        top = p.bottom() - props.Height() + 1;
        right = p.right();
        bottom = p.bottom();
        break;
    case alLeft:
        left = p.left();
        top = p.top();
        right = p.left() + props.Width();
        bottom = p.bottom();
        break;
    case alRight:
        // Ten wide in a cell whose right edge is 99 gives 90 to 99, which is ten pixels.
        left = p.right() - props.Width() + 1;
        top = p.top();
        right = p.right();
        bottom = p.bottom();
        break;
    case alClient: {
        // Widths and heights here are edge distances (right - left), as the cell is given.
        int w = p.right() - p.left();
        int h = p.bottom() - p.top();
        // Held to the column's width and the height of the first row, even if the given cell is
        // larger.
        if (FParentColumn)
            w = std::min(w, FParentColumn->Width());
        if (const TCustomDBGrid *grid = Grid(); grid && grid->RowCount() > 0)
            h = std::min(h, grid->RowHeights(0));
        left = p.left();
        top = p.top();
        // A column with an Observatii text keeps 8 pixels free at the right: from 100 with a width
        // of 80, the edge lies at 172 instead of 180.
        right = p.left() + w - (FParentColumn && !FParentColumn->Observatii().isEmpty() ? 8 : 0);
        bottom = p.top() + h;
        break;
    }
    default:
        left = p.left() + props.Left();
        top = p.top() + props.Top();
        right = left + props.Width();
        bottom = top + props.Height();
        break;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void TKvxDBColumnTitleCtrl::Draw(const QRect &destRect)
{
    // Stored before the queue check, so that several paints in a row end in one update with the
    // latest rectangle.
    FParentRect = destRect;
    // Moving the control now would start another paint of the grid inside this one.
    if (FUpdateQueued)
        return;
    FUpdateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update, so that a paint caused by the update can queue the next
            // one.
            FUpdateQueued = false;
            UpdateTitleControl();
        },
        Qt::QueuedConnection);
}

void TKvxDBColumnTitleCtrl::UpdateTitleControl()
{
    const TCustomDBGrid *grid = Grid();
    // While the grid loads, its columns and sizes are not final, so nothing is placed yet.
    if (grid && (grid->ComponentState() & csLoading))
        return;
    // Overwrites whatever SetVisible gave before; from here on Active decides.
    FVisible = FCtrlProps->Active();
    if (auto *button = qobject_cast<TKvxDBColumnTitleButton *>(FControl.data()))
        UpdateTitleButton(button);
    else if (auto *box = qobject_cast<TKvxDBColumnTitleCheckbox *>(FControl.data()))
        UpdateTitleCheckbox(box);
    // Comes last, so the control shows up with its bounds and caption already set.
    if (FControl)
        FControl->SetVisible(Visible());
}

void TKvxDBColumnTitleCtrl::ApplyCaption(TControl *control) const
{
    // An alClient control without a caption of its own stands for the title itself.
    const bool titleCaption =
        FCtrlProps->Caption().isEmpty() && FParentColumn && FCtrlProps->Align() == alClient;
    TColumnTitle *title = titleCaption ? FParentColumn->Title() : nullptr;
    // Caption and font are taken from the same side, either both from the title or both from the
    // properties.
    control->SetCaption(title ? title->Caption() : FCtrlProps->Caption());
    control->Font()->Assign(title ? title->Font() : FCtrlProps->Font());
}

namespace {

// Steps shared by both controls: hint, colour, enabled state and bounds.
void ApplyCommon(TControl *control, const TKvxDBColumnTitleCtrlProps &props, TKvxDBColumn *column,
                 const QRect &rect, bool mayPlace)
{
    control->SetShowHint(props.ShowHint());
    control->SetHint(props.Hint());
    if (column)
        control->SetColor(column->Title()->Color());
    control->SetEnabled(props.Enabled());
    // An inactive control is placed whatever mayPlace says, one pixel smaller each way; an active
    // one keeps its bounds when mayPlace is false.
    if (!props.Active())
        control->SetBounds(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1);
    else if (mayPlace)
        control->SetBounds(rect.left(), rect.top(), rect.width(), rect.height());
}

} // namespace

void TKvxDBColumnTitleCtrl::UpdateTitleButton(TKvxDBColumnTitleButton *button)
{
    TKvxDBColumn *column = FParentColumn.data();
    // An active button is not moved while loading or in the designer; the checkbox is held back
    // only while loading or reading.
    ApplyCommon(button, *FCtrlProps, column, AlignRect(),
                !(ComponentState() & (csLoading | csReading | csDesigning)));
    ApplyCaption(button);
    // A selector column shows the shared selector image, not the glyph of the properties; without
    // an image source the button keeps the glyph it has.
    if (column && column->IsSelector()) {
        if (GlobalImageSource && GlobalImageSource->GlifeImg())
            if (TBitmap *glyph = GlobalImageSource->GlifeImg()->GlifeGetImage(glSelector))
                button->SetGlyph(glyph);
        button->SetCentered(true);
        button->SetGlyph_UseColor(true);
        button->SetGlyph_MaskColor(clOther);
        button->SetTag(0);
    } else {
        button->SetGlyph(FCtrlProps->Glyph());
        if (button->Kind() != mkCustom)
            button->SetTag(-9900);
        else
            button->SetTag(column && column->IsAutoComplete() ? -9990 : -9999);
    }
    button->SetKind(FCtrlProps->Kind());
    button->SetButtonLayout(FCtrlProps->ButtonLayout());
}

void TKvxDBColumnTitleCtrl::UpdateTitleCheckbox(TKvxDBColumnTitleCheckbox *box)
{
    TKvxDBColumn *column = FParentColumn.data();
    ApplyCommon(box, *FCtrlProps, column, AlignRect(),
                !(ComponentState() & (csLoading | csReading)));
    ApplyCaption(box);
    // Taking the state over from the properties is not a user's click, so the column's click
    // handler must not run for it.
    box->FDoNotGenerateOnClick = true;
    box->SetChecked(FCtrlProps->Checked());
    box->FDoNotGenerateOnClick = false;
    box->SetAlignment(FCtrlProps->Alignment());
    if (column)
        box->SetColor(column->Title()->Color());
    // The component's own hint, once one is given, wins over the properties' hint.
    if (!Hint.isEmpty()) {
        box->SetHint(Hint);
        box->SetShowHint(ShowHint);
    }
}

void TKvxDBColumnTitleCtrl::CreateTitleControl()
{
    // Switching the type replaces the whole control, so outside code should not hold on to the old
    // pointer.
    delete FControl.data();
    TControl *control = nullptr;
    // Decided by the properties and not by FCtrlType, which records only the type given at
    // construction.
    if (FCtrlProps->CtrlType() == ctctCheckbox) {
        auto *box = new TKvxDBColumnTitleCheckbox(this);
        box->OnClick = [this](QObject *sender) { TitleControlClick(sender); };
        control = box;
    } else {
        auto *button = new TKvxDBColumnTitleButton(this);
        button->OnClick = [this](QObject *sender) { TitleControlClick(sender); };
        control = button;
    }
    FControl = control;
    // The same address as a plain object, for the comparison in Notification.
    FControlObject = control;
    control->FreeNotification(this);
    // Hidden and without size before it gets its parent, so it does not flash up in the grid's
    // corner before UpdateTitleControl places it.
    control->SetVisible(false);
    control->SetBounds(0, 0, 0, 0);
    if (FParentGrid)
        control->SetParent(FParentGrid.data());
}

void TKvxDBColumnTitleCtrl::TitleControlClick(QObject *sender)
{
    // The handler is looked up at the click, so one assigned after the control was created works
    // too, as InitAutoComplete does.
    if (FParentColumn && FParentColumn->OnTitleButtonClick)
        FParentColumn->OnTitleButtonClick(sender);
}

void TKvxDBColumnTitleCtrl::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Compared as objects: the control being removed is no longer a TControl here.
    if (operation == TOperation::opRemove && !FControl.isNull() && component == FControlObject)
        FControl = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TKvxDBColumnTitleButton and TKvxDBColumnTitleCheckbox
// ---------------------------------------------------------------------------------------------

TComponent *TKvxDBColumnTitleButton::RecordedForm() const
{
    // Climbs three owners in all: the title control, then the grid, then the grid's owner. A
    // shorter chain gives null.
    TComponent *form = Owner();
    for (int step = 1; form && step < 3; ++step)
        form = form->Owner();
    return form;
}

TKvxDBColumnTitleButton::TKvxDBColumnTitleButton(TComponent *owner)
    : TKvxGlassButton(owner)
{
    // A button that follows its parent's font keeps that font's height.
    if (!ParentFont())
        Font()->SetHeight(-11);
    SetTipBulina(1);
}

// Shared by the title, the title control and the checkbox: a strip ten pixels wide at the right
// edge, switched off until someone activates it.
void TKvxDBColumnTitleButton::ApplyButtonDefaults(TKvxDBColumnTitleCtrlProps *props)
{
    props->SetActive(false);
    props->SetLeft(0);
    props->SetTop(0);
    props->SetWidth(10);
    props->SetHeight(10);
    props->SetAlign(alRight);
    props->SetEnabled(true);
}

void TKvxDBColumnTitleButton::Click()
{
    // A grid whose dataset is being worked through without its controls takes no clicks.
    if (TKvxDBColumnTitleCtrl *ctrl = TitleCtrlOf(this))
        if (TKvxDBColumn *column = ctrl->ParentColumn())
            if (TCustomDBGrid *grid = column->Grid())
                if (TDataSet *dataSet = grid->DataSet(); dataSet && dataSet->ControlsDisabled())
                    return;
    // Leads through OnClick to TitleControlClick. A button without a title control or grid gets
    // here unhindered.
    TKvxGlassButton::Click();
}

namespace {

// Before a paint the control takes its title control's visibility; a control that is to be
// hidden is not painted, and hides after the paint, since a paint must not change what shows.
bool TakeTitleVisibility(TControl *control)
{
    TKvxDBColumnTitleCtrl *ctrl = TitleCtrlOf(control);
    // A control without a title control decides its own visibility and is painted.
    if (!ctrl || ctrl->Visible())
        return true;
    // The hiding runs later from the event queue, when the control may already be gone.
    QPointer<TControl> guard(control);
    QMetaObject::invokeMethod(
        control,
        [guard] {
            if (guard)
                guard->SetVisible(false);
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace

void TKvxDBColumnTitleButton::WndProc(TMessage &message)
{
    // TakeTitleVisibility may queue a hide, so it is asked last and only for a paint outside the
    // designer; the checkbox makes no exception for the designer.
    if (message.Msg == WM_PAINT && !(ComponentState() & csDesigning) && !TakeTitleVisibility(this))
        return;
    TKvxGlassButton::WndProc(message);
}

TKvxDBColumnTitleCheckbox::TKvxDBColumnTitleCheckbox(TComponent *owner)
    : TKvxActiveCheckBox(owner)
{}

void TKvxDBColumnTitleCheckbox::ApplyCheckboxDefaults(TKvxDBColumnTitleCtrlProps *props)
{
    TKvxDBColumnTitleButton::ApplyButtonDefaults(props);
    props->SetAlignment(taLeftJustify);
}

void TKvxDBColumnTitleCheckbox::Toggle()
{
    // The base class may leave the state as it was, so only a real change is written back, from
    // the control's properties on to the title's.
    const bool before = Checked();
    TKvxActiveCheckBox::Toggle();
    if (Checked() != before)
        if (TKvxDBColumnTitleCtrl *ctrl = TitleCtrlOf(this))
            ctrl->CtrlProps()->SetChecked(Checked());
}

void TKvxDBColumnTitleCheckbox::WndProc(TMessage &message)
{
    if (message.Msg == WM_PAINT && !TakeTitleVisibility(this))
        return;
    TKvxActiveCheckBox::WndProc(message);
}

void RegisterKvxDBColumnTitleClasses()
{
    // Registers the two classes once, however often and from whichever thread this is called.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TKvxDBColumnTitleButton>();
        RegisterClass<TKvxDBColumnTitleCheckbox>();
    });
}
