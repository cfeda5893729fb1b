/*
 * Implements a combo box over a Qt combo widget and a list box that paints its own rows on a
 * canvas. The combo keeps its items in FStore and its index and text in the control; a change of
 * the store rebuilds the widget's list, and FSyncing marks the widget changes made by the program,
 * so that UserSelected ignores them. In the list box, FSelected holds one flag per item,
 * FItemIndex the current item and FTopIndex the first row shown. Mouse and keyboard both end in
 * UserSelect, which raises Click, while the setters change the state without raising it.
 */
#include "platform/toolkit/StdLists.h"

#include "platform/toolkit/Application.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

namespace {

// Accepts 0 to count - 1, so an empty list refuses every index. Callers for which -1 means "no
// item" must let it through themselves before asking.
void CheckListIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

// The combo box's widget: opening and closing the list pass through the control's hooks.
class TComboWidget : public QComboBox
{
public:
    TComboWidget(TCustomComboBox *combo, QWidget *parent)
        : QComboBox(parent)
        , FCombo(combo)
    {}

    void showPopup() override
    {
        // Stays false unless PopupRequested agrees, so a hook that throws, or a control already
        // detached, leaves the list closed.
        bool allowed = false;
        ExceptionBoundary(FCombo, [&] { allowed = FCombo && FCombo->PopupRequested(); });
        if (allowed)
            QComboBox::showPopup();
    }

    void hidePopup() override
    {
        // The list is closed first, so code run by PopupClosed finds it gone.
        QComboBox::hidePopup();
        ExceptionBoundary(FCombo, [&] {
            if (FCombo)
                FCombo->PopupClosed();
        });
    }

    // The control is going away: the widget outlives its destructor for a while (the base
    // class deletes it), and closing an open list then must not call back into it.
    void Detach() { FCombo = nullptr; }

private:
    // A QPointer clears itself only when the QObject part of the control is destroyed, which is
    // after the combo's own destructor has run; Detach covers the time between.
    QPointer<TCustomComboBox> FCombo;
};

// ---------------------------------------------------------------------------------------------
// TComboBoxStrings

TComboBoxStrings::TComboBoxStrings(TCustomComboBox *combo)
    : FCombo(combo)
{}

int TComboBoxStrings::Count() const
{
    return FCombo->FStore->Count();
}

QString TComboBoxStrings::Strings(int index) const
{
    return FCombo->FStore->Strings(index);
}

QObject *TComboBoxStrings::Objects(int index) const
{
    return FCombo->FStore->Objects(index);
}

void TComboBoxStrings::SetObjects(int index, QObject *object)
{
    FCombo->FStore->SetObjects(index, object);
}

qint64 TComboBoxStrings::Numbers(int index) const
{
    return FCombo->FStore->Numbers(index);
}

void TComboBoxStrings::SetNumbers(int index, qint64 value)
{
    FCombo->FStore->SetNumbers(index, value);
}

int TComboBoxStrings::AddObject(const QString &s, QObject *object)
{
    // Adding and inserting pass through the combo's item hooks, while deleting and clearing go
    // straight to the store.
    return FCombo->AddItemHook(s, object);
}

void TComboBoxStrings::InsertObject(int index, const QString &s, QObject *object)
{
    FCombo->InsertItemHook(index, s, object);
}

void TComboBoxStrings::Delete(int index)
{
    FCombo->FStore->Delete(index);
}

void TComboBoxStrings::Clear()
{
    FCombo->FStore->Clear();
}

// ---------------------------------------------------------------------------------------------
// TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent *owner)
    : TWinControl(owner)
    , FStore(std::make_unique<TStringList>())
    , FItems(std::make_unique<TComboBoxStrings>(this))
{
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
    // Whichever way the store is changed, the index check and the rebuild of the widget's list
    // follow from here.
    FStore->OnChange = [this](QObject *) { ItemsChanged(); };
}

TCustomComboBox::~TCustomComboBox()
{
    // Cut every way back from the widget before this class's parts go: the base destructor
    // hides and deletes the widget, which closes an open list, and no event may fire then.
    Destroying();
    if (QComboBox *combo = Editor()) {
        // The cast relies on the handle being the widget that CreateWidget makes; a different
        // widget class there would break it.
        static_cast<TComboWidget *>(combo)->Detach();
        disconnect(combo, nullptr, this, nullptr);
        if (QLineEdit *line = combo->lineEdit())
            disconnect(line, nullptr, this, nullptr);
    }
    // The callback captures this control, so it must not outlive the destructor's body.
    FStore->OnChange = nullptr;
}

QWidget *TCustomComboBox::CreateWidget(QWidget *parentWidget)
{
    auto *combo = new TComboWidget(this, parentWidget);
    // Qt emits this signal for changes made by the program as well; UserSelected tells them apart
    // by FSyncing.
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this](int index) { ExceptionBoundary(this, [&] { UserSelected(index); }); });
    return combo;
}

void TCustomComboBox::CreateWnd()
{
    QComboBox *combo = Editor();
    // This comes before the line edit is looked up, because Qt creates the line edit only for an
    // editable combo box.
    combo->setEditable(FStyle != csDropDownList);
    combo->setMaxVisibleItems(FDropDownCount);
    if (QLineEdit *line = combo->lineEdit()) {
        ForwardEventsFrom(line);
        // textEdited is emitted for the user's typing but not for setText, so writing to the line
        // from the program does not come back to UserEdited.
        connect(line, &QLineEdit::textEdited, this, [this](const QString &text) {
            ExceptionBoundary(this, [&] { UserEdited(text); });
        });
    }
    // The kept text is read before the rebuild and written last, because setting the current index
    // puts that item's text in the line.
    const QString text = TControl::Text();
    SyncItems();
    if (FStyle != csDropDownList && combo->lineEdit())
        combo->lineEdit()->setText(text);
}

QComboBox *TCustomComboBox::Editor() const
{
    // Gives null while there is no handle, which callers take as nothing to update: the control's
    // own fields then hold the state until CreateWnd passes it on.
    auto *self = const_cast<TCustomComboBox *>(this);
    return self->HandleAllocated() ? static_cast<QComboBox *>(self->Handle()) : nullptr;
}

bool TCustomComboBox::WantsKey(WORD key) const
{
    // Enter and Escape close an open list before they reach the form.
    return (FDroppedDown && (key == VK_RETURN || key == VK_ESCAPE)) || TWinControl::WantsKey(key);
}

void TCustomComboBox::SyncItems()
{
    QComboBox *combo = Editor();
    if (!combo)
        return;
    // Clearing the widget and adding the first item both move its current index. Without the flag
    // UserSelected would take those moves for choices of the user.
    FSyncing = true;
    combo->clear();
    for (int i = 0; i < FStore->Count(); ++i)
        combo->addItem(FStore->Strings(i));
    // Qt selects the first item added to an empty combo box by itself, so the index has to be set
    // again even when it is -1.
    combo->setCurrentIndex(FItemIndex);
    // With no item chosen, the rebuild has overwritten the line, so text that belongs to no item
    // is put back from the control.
    if (FItemIndex < 0 && combo->lineEdit())
        combo->lineEdit()->setText(TControl::Text());
    FSyncing = false;
}

void TCustomComboBox::ItemsChanged()
{
    // An index past the end means no item: with index 4 and 3 items left it becomes -1. The list
    // box moves to its last item instead.
    if (FItemIndex >= FStore->Count())
        FItemIndex = -1;
    SyncItems();
}

int TCustomComboBox::AddItemHook(const QString &item, QObject *object)
{
    return FStore->AddObject(item, object);
}

void TCustomComboBox::InsertItemHook(int index, const QString &item, QObject *object)
{
    FStore->InsertObject(index, item, object);
}

void TCustomComboBox::SetItemIndex(int value)
{
    // The check comes before any field changes, so a bad index throws and leaves the selection as
    // it was.
    if (value != -1)
        CheckListIndex(value, FStore->Count());
    if (value == FItemIndex)
        return;
    FItemIndex = value;
    TWinControl::SetText(value >= 0 ? FStore->Strings(value) : QString());
    if (QComboBox *combo = Editor()) {
        FSyncing = true;
        combo->setCurrentIndex(value);
        // Taking the selection away also empties the line, to match the text just stored. Neither
        // Select nor Change is called here; they belong to UserSelected.
        if (value < 0 && combo->lineEdit())
            combo->lineEdit()->clear();
        FSyncing = false;
    }
}

void TCustomComboBox::UserSelected(int index)
{
    if (FSyncing || index == FItemIndex)
        return;
    // FItemIndex still holds the old choice here, so a refusal can put the widget back: with item
    // 2 chosen and a move to 5 refused, the widget returns to 2 and no event is raised.
    if (!CanChangeSelection(index)) {
        FSyncing = true;
        Editor()->setCurrentIndex(FItemIndex);
        if (FItemIndex < 0 && Editor()->lineEdit())
            Editor()->lineEdit()->setText(TControl::Text());
        FSyncing = false;
        return;
    }
    // Index and text are both stored before the events, so handlers of OnSelect and OnChange read
    // the new values. Select comes before Change.
    FItemIndex = index;
    TWinControl::SetText(index >= 0 ? FStore->Strings(index) : QString());
    Select();
    Change();
}

void TCustomComboBox::UserEdited(const QString &text)
{
    const QString cased = ApplyCharCase(text, FCharCase);
    if (cased != text && Editor()->lineEdit()) {
        // setText moves the caret to the end of the line, so its place is saved and restored;
        // otherwise typing in the middle of a word would jump to the end.
        const int caret = Editor()->lineEdit()->cursorPosition();
        Editor()->lineEdit()->setText(cased);
        Editor()->lineEdit()->setCursorPosition(caret);
    }
    // Typing a text that the store finds selects that item, and other text gives -1. Only the
    // control's index follows; the widget's current index is left alone.
    FItemIndex = FStore->IndexOf(cased);
    TWinControl::SetText(cased);
    Change();
}

QString TCustomComboBox::Text() const
{
    // In this style the text comes from the chosen item, not from the stored text, so it follows
    // the store.
    if (FStyle == csDropDownList)
        return FItemIndex >= 0 ? FStore->Strings(FItemIndex) : QString();
    return TWinControl::Text();
}

void TCustomComboBox::SetText(const QString &value)
{
    // The case is applied before the lookup, so the index belongs to the text that is really kept.
    const QString text = ApplyCharCase(value, FCharCase);
    const int index = FStore->IndexOf(text);
    if (FStyle == csDropDownList) {
        // A text that is no item leaves the selection as it is.
        if (index >= 0)
            SetItemIndex(index);
        return;
    }
    FItemIndex = index;
    TWinControl::SetText(text);
    if (QComboBox *combo = Editor()) {
        FSyncing = true;
        // The same text again (a field showing what was just typed into it) must not move the
        // caret to the end: the platform's combo box rewrites its line on any index set.
        if (combo->currentIndex() != index)
            combo->setCurrentIndex(index);
        if (combo->lineEdit() && combo->lineEdit()->text() != text)
            combo->lineEdit()->setText(text);
        FSyncing = false;
    }
}

void TCustomComboBox::SetStyle(TComboBoxStyle value)
{
    FStyle = value;
    if (QComboBox *combo = Editor()) {
        combo->setEditable(value != csDropDownList);
        SyncItems();
    }
}

void TCustomComboBox::SetSorted(bool value)
{
    // Sorting moves the items, so the selection is followed by its text: with "pear" chosen at 0
    // in "pear", "apple", the index becomes 1 afterwards. Among equal texts the lookup decides
    // which one is selected.
    const QString selected = FItemIndex >= 0 ? FStore->Strings(FItemIndex) : QString();
    FStore->SetSorted(value);
    if (FItemIndex >= 0)
        FItemIndex = FStore->IndexOf(selected);
    SyncItems();
}

void TCustomComboBox::SetCharCase(TEditCharCase value)
{
    FCharCase = value;
    // Setting the text again applies the new case to it and looks up its index afresh. A drop-down
    // list shows its items as they are stored.
    if (FStyle != csDropDownList)
        SetText(TWinControl::Text());
}

void TCustomComboBox::SetDropDownCount(int value)
{
    FDropDownCount = std::max(1, value);
    if (QComboBox *combo = Editor())
        combo->setMaxVisibleItems(FDropDownCount);
}

void TCustomComboBox::SetDroppedDown(bool value)
{
    if (value == FDroppedDown)
        return;
    // FDroppedDown is not set here: showPopup and hidePopup reach PopupRequested and PopupClosed,
    // which keep it. A refused opening therefore leaves it false.
    QComboBox *combo = static_cast<QComboBox *>(Handle());
    if (value)
        combo->showPopup();
    else
        combo->hidePopup();
}

bool TCustomComboBox::PopupRequested()
{
    if (!CanDropDown())
        return false;
    // Runs before the widget shows its list, so a handler of OnDropDown can still fill or change
    // the items.
    DropDown();
    FDroppedDown = true;
    return true;
}

void TCustomComboBox::PopupClosed()
{
    // Qt may hide a list that is not open; the flag lets CloseUp run once for each opening. It is
    // cleared before the call, so the handler sees the list as closed.
    if (!FDroppedDown)
        return;
    FDroppedDown = false;
    CloseUp();
}

int TCustomComboBox::SelStart() const
{
    const QComboBox *combo = Editor();
    const QLineEdit *line = combo ? combo->lineEdit() : nullptr;
    if (!line)
        return 0;
    // Without a selection Qt reports -1 as its start, so the caret position is given instead.
    return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
}

int TCustomComboBox::SelLength() const
{
    const QComboBox *combo = Editor();
    const QLineEdit *line = combo ? combo->lineEdit() : nullptr;
    return line ? int(line->selectedText().size()) : 0;
}

void TCustomComboBox::SetSelection(int start, int length)
{
    QComboBox *combo = Editor();
    QLineEdit *line = combo ? combo->lineEdit() : nullptr;
    if (!line)
        return;
    // A length of zero or less places the caret at start and drops any selection.
    if (length > 0)
        line->setSelection(start, length);
    else
        line->setCursorPosition(start);
}

void TCustomComboBox::Clear()
{
    // Emptying the store resets the index through ItemsChanged, but an editable combo's text is
    // kept apart from the items and must be emptied too.
    FStore->Clear();
    SetText(QString());
}

bool TCustomComboBox::CanChangeSelection(int newIndex)
{
    // UserSelected asks this before it accepts a choice; SetItemIndex does not, so the program can
    // always select.
    Q_UNUSED(newIndex);
    return true;
}

bool TCustomComboBox::CanDropDown()
{
    return true;
}

void TCustomComboBox::DropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void TCustomComboBox::CloseUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

// Raised only for an item picked by the user, whereas Change also follows typing.
void TCustomComboBox::Select()
{
    if (OnSelect)
        OnSelect(this);
}

void TCustomComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TCustomListBox

TCustomListBox::TCustomListBox(TComponent *owner)
    : TCustomControl(owner)
    , FItems(std::make_unique<TStringList>())
{
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
    // OnClick means "the selection changed", raised by UserSelect, not a press and release.
    SetControlStyle(ControlStyle() & ~TControlStyle(csClickEvents));
    FItems->OnChange = [this](QObject *) { ItemsChanged(); };
}

TCustomListBox::~TCustomListBox()
{
    FItems->OnChange = nullptr;
}

void TCustomListBox::CreateWnd()
{
    FScrollBar = new QScrollBar(Qt::Vertical, Handle());
    // The bar and FTopIndex drive each other: SetTopIndex moves the bar, and the bar's signal
    // calls SetTopIndex. The test for an unchanged top ends the circle.
    connect(FScrollBar, &QScrollBar::valueChanged, this,
            [this](int value) { ExceptionBoundary(this, [&] { SetTopIndex(value); }); });
    UpdateScrollBar();
}

void TCustomListBox::CheckIndex(int index) const
{
    CheckListIndex(index, Count());
}

void TCustomListBox::ItemsChanged()
{
    // FSelected must have exactly one entry per item, because Paint and the selection methods
    // index it without a check of their own. Added entries start unselected.
    FSelected.resize(static_cast<size_t>(Count()), false);
    // When the list becomes empty, Count() - 1 gives -1, which is "no item".
    if (FItemIndex >= Count())
        FItemIndex = Count() - 1;
    FTopIndex = std::clamp(FTopIndex, 0, std::max(0, Count() - 1));
    UpdateScrollBar();
    Invalidate();
}

int TCustomListBox::VisibleItemCount() const
{
    // Counts whole rows only, and at least one, so paging always moves: a client height of 97 with
    // rows of 16 gives 6.
    return std::max(1, ClientHeight() / std::max(1, FItemHeight));
}

QRect TCustomListBox::ItemArea() const
{
    QRect area = ClientRect();
    if (FScrollBar && FScrollBar->isVisible())
        area.setWidth(area.width() - FScrollBar->width());
    return area;
}

void TCustomListBox::UpdateScrollBar()
{
    if (!FScrollBar)
        return;
    // The highest top that still fills the view: 20 items with 6 visible give 14, showing items 14
    // to 19. At 0 everything fits and the bar is hidden.
    const int maxTop = std::max(0, Count() - VisibleItemCount());
    const int barWidth = FScrollBar->sizeHint().width();
    FScrollBar->setGeometry(Width() - barWidth, 0, barWidth, Height());
    // The range goes before the value, since Qt limits the value to the range. Narrowing it can
    // move the bar's value, and its signal then takes FTopIndex along.
    FScrollBar->setRange(0, maxTop);
    FScrollBar->setPageStep(VisibleItemCount());
    FScrollBar->setValue(FTopIndex);
    FScrollBar->setVisible(maxTop > 0);
}

void TCustomListBox::Resize()
{
    UpdateScrollBar();
    TCustomControl::Resize();
}

void TCustomListBox::SetItemIndex(int value)
{
    if (value != -1)
        CheckIndex(value);
    // With single selection the flags mirror the index, at most one being set. With multiple
    // selection the flags stay as they are and only the current item and the anchor move.
    if (!FMultiSelect) {
        std::fill(FSelected.begin(), FSelected.end(), false);
        if (value >= 0)
            FSelected[value] = true;
    }
    FItemIndex = value;
    FAnchor = value;
    if (value >= 0)
        MakeVisible(value);
    Invalidate();
}

void TCustomListBox::SetMultiSelect(bool value)
{
    FMultiSelect = value;
    // Setting the same index again brings the flags in line: on leaving multiple selection, only
    // the current item stays selected.
    SetItemIndex(FItemIndex);
}

bool TCustomListBox::Selected(int index) const
{
    CheckIndex(index);
    return FSelected[index];
}

void TCustomListBox::SetSelected(int index, bool value)
{
    CheckIndex(index);
    if (!FMultiSelect) {
        // Deselecting the current item leaves none selected; deselecting another one keeps the
        // current: with item 3 chosen, SetSelected(5, false) leaves 3.
        SetItemIndex(value ? index : (index == FItemIndex ? -1 : FItemIndex));
        return;
    }
    FSelected[index] = value;
    Invalidate();
}

int TCustomListBox::SelCount() const
{
    if (!FMultiSelect)
        return -1;
    return static_cast<int>(std::count(FSelected.begin(), FSelected.end(), true));
}

void TCustomListBox::SetTopIndex(int value)
{
    const int top = std::clamp(value, 0, std::max(0, Count() - 1));
    if (top == FTopIndex)
        return;
    FTopIndex = top;
    if (FScrollBar)
        FScrollBar->setValue(std::min(top, FScrollBar->maximum()));
    Invalidate();
}

void TCustomListBox::SetItemHeight(int value)
{
    // At least 1, because ItemAtPos divides by this height.
    FItemHeight = std::max(1, value);
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle value)
{
    FStyle = value;
    Invalidate();
}

int TCustomListBox::ItemAtPos(const QPoint &pos, bool existing) const
{
    if (!ItemArea().contains(pos))
        return -1;
    // With top 3 and rows of 16, a y of 40 falls in row 2 of the view, which is item 5.
    const int index = FTopIndex + pos.y() / FItemHeight;
    if (index < Count())
        return index;
    // Below the last item the answer is -1 if an existing item is wanted, else Count(), the place
    // after the end.
    return existing ? -1 : Count();
}

QRect TCustomListBox::ItemRect(int index) const
{
    const QRect area = ItemArea();
    // The index is not checked; an item above the top gets a negative y.
    return {area.left(), (index - FTopIndex) * FItemHeight, area.width(), FItemHeight};
}

// Scrolls no further than needed: with 6 rows visible from 0, item 8 sets the top to 3, so it
// becomes the last whole row.
void TCustomListBox::MakeVisible(int index)
{
    if (index < FTopIndex)
        SetTopIndex(index);
    else if (index >= FTopIndex + VisibleItemCount())
        SetTopIndex(index - VisibleItemCount() + 1);
}

void TCustomListBox::Paint()
{
    TCanvas &canvas = *Canvas();
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ClientRect());
    // One row more than the whole ones, so a row cut off at the bottom is painted too.
    const int last = std::min(Count(), FTopIndex + VisibleItemCount() + 1);
    for (int i = FTopIndex; i < last; ++i) {
        TOwnerDrawState state;
        if (FSelected[i])
            state |= odSelected;
        if (!Enabled())
            state |= odDisabled;
        if (i == FItemIndex && Focused())
            state |= odFocused;
        // Font and brush are set afresh for each row, because drawing the previous one, perhaps by
        // a handler, may have changed them.
        canvas.Font()->Assign(Font());
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(state & odSelected ? clHighlight : Color());
        if (state & odSelected)
            canvas.Font()->SetColor(clHighlightText);
        DrawItem(i, ItemRect(i), state);
        if (state & odFocused)
            canvas.DrawFocusRect(ItemRect(i));
    }
    TCustomControl::Paint();
}

void TCustomListBox::DrawItem(int index, const QRect &rect, TOwnerDrawState state)
{
    // A handler replaces the whole drawing of the row, background included. An owner-drawn style
    // without a handler falls back to the standard drawing.
    if (FStyle != lbStandard && OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas &canvas = *Canvas();
    canvas.FillRect(rect);
    QRect text = rect.adjusted(2, 0, 0, 0);
    // The background was filled with the brush that Paint chose; the brush is then cleared so that
    // the text is drawn over it without a box of its own.
    canvas.Brush()->SetStyle(bsClear);
    canvas.DrawText(FItems->Strings(index), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void TCustomListBox::UserSelect(int index, TShiftState shift)
{
    // Also takes the -1 that ItemAtPos gives for a click on no item, which leaves the selection
    // alone.
    if (index < 0 || index >= Count())
        return;
    if (!FMultiSelect) {
        // Compared before SetItemIndex overwrites the old index. Click follows only a real change
        // here, but every accepted selection in multiple mode.
        const bool changed = index != FItemIndex;
        SetItemIndex(index);
        if (changed)
            Click();
        return;
    }
    if (shift & ssShift) {
        // Shift selects from the anchor and does not move it, so the range can be drawn again:
        // from anchor 2, item 5 selects 2 to 5, and then item 3 selects 2 to 3. With Ctrl held as
        // well, the other flags are kept.
        const int anchor = FAnchor >= 0 ? FAnchor : index;
        if (!(shift & ssCtrl))
            std::fill(FSelected.begin(), FSelected.end(), false);
        for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
            FSelected[i] = true;
    } else if (shift & ssCtrl) {
        FSelected[index] = !FSelected[index];
        FAnchor = index;
    } else {
        std::fill(FSelected.begin(), FSelected.end(), false);
        FSelected[index] = true;
        FAnchor = index;
    }
    // Set directly, because SetItemIndex would also move the anchor and spoil the next Shift
    // range.
    FItemIndex = index;
    MakeVisible(index);
    Invalidate();
    Click();
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        UserSelect(ItemAtPos(QPoint(x, y), true), shift);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

bool TCustomListBox::WantsKey(WORD key) const
{
    return key == VK_UP || key == VK_DOWN || TCustomControl::WantsKey(key);
}

void TCustomListBox::KeyDown(WORD &key, TShiftState shift)
{
    // The inherited handling goes first and gets the key by reference, so it can change the key to
    // one that the switch below ignores.
    TCustomControl::KeyDown(key, shift);
    if (Count() == 0)
        return;
    int target = -1;
    const int current = std::max(FItemIndex, 0);
    switch (key) {
    case VK_UP:
        target = std::max(0, current - 1);
        break;
    case VK_DOWN:
        // With no current item Down goes to the first one; current is already 0 then, so adding 1
        // would skip it.
        target = FItemIndex < 0 ? 0 : std::min(Count() - 1, current + 1);
        break;
    case VK_PRIOR:
        target = std::max(0, current - VisibleItemCount());
        break;
    case VK_NEXT:
        target = std::min(Count() - 1, current + VisibleItemCount());
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = Count() - 1;
        break;
    default:
        return;
    }
    // A zero key marks it as handled for the caller.
    key = 0;
    // Only Shift is passed on, so a movement key with Ctrl held selects its target and does not
    // toggle it.
    UserSelect(target, shift & ssShift);
}

bool TCustomListBox::DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // A usual wheel notch of 120 moves three rows, and a positive delta moves towards the top.
    // SetTopIndex limits the result.
    SetTopIndex(FTopIndex - wheelDelta / 40);
    return true;
}
