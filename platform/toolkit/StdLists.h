#pragma once
// Lists: TComboBox (a QComboBox handle) and TListBox (drawn by our code, so owner drawing and
// the framework's item moving work on the same painting path).
//
// The combo box passes every item add and insert, every selection change and every drop-down
// through virtual hooks, so a framework class can intercept or veto them: AddItemHook and
// InsertItemHook (Items->Add and Items->Insert reach them too), CanChangeSelection (a false
// answer puts the former selection back), CanDropDown (a false answer keeps the list closed),
// DropDown and CloseUp.

#include "platform/rtl/Strings.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdEdits.h"

#include <QObject>
#include <memory>
#include <vector>

class QComboBox;
class QScrollBar;
class TCustomComboBox;

namespace StdListsTypes {
Q_NAMESPACE

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };
Q_ENUM_NS(TComboBoxStyle)

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };
Q_ENUM_NS(TListBoxStyle)

// Owner-draw states of a list item.
enum TOwnerDrawStateFlag { odSelected = 1, odDisabled = 4, odFocused = 16 };
Q_DECLARE_FLAGS(TOwnerDrawState, TOwnerDrawStateFlag)
Q_FLAG_NS(TOwnerDrawState)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOwnerDrawState)
} // namespace StdListsTypes

using StdListsTypes::TComboBoxStyle;
using enum StdListsTypes::TComboBoxStyle;
using StdListsTypes::TListBoxStyle;
using enum StdListsTypes::TListBoxStyle;
using StdListsTypes::TOwnerDrawStateFlag;
using enum StdListsTypes::TOwnerDrawStateFlag;
using StdListsTypes::TOwnerDrawState;
using TDrawItemEvent =
    std::function<void(TWinControl *control, int index, const QRect &rect, TOwnerDrawState state)>;

// The combo box's items: every add and insert goes through the combo box's hooks.
class TComboBoxStrings : public TStrings
{
    Q_OBJECT
public:
    explicit TComboBoxStrings(TCustomComboBox *combo);
    int Count() const override;
    QString Strings(int index) const override;
    QObject *Objects(int index) const override;
    void SetObjects(int index, QObject *object) override;
    qint64 Numbers(int index) const override;
    void SetNumbers(int index, qint64 value) override;
    int AddObject(const QString &s, QObject *object) override;
    void InsertObject(int index, const QString &s, QObject *object) override;
    void Delete(int index) override;
    void Clear() override;

private:
    TCustomComboBox *FCombo;
};

class TCustomComboBox : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(TStrings *Items READ Items WRITE SetItems)
    Q_PROPERTY(StdListsTypes::TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(StdEditsTypes::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
public:
    explicit TCustomComboBox(TComponent *owner);
    ~TCustomComboBox() override;

    TStrings *Items() const { return FItems.get(); }
    void SetItems(TStrings *value) { FItems->Assign(value); }
    // The stored items (sorted when Sorted); hooks add to it.
    TStringList *ItemStore() const { return FStore.get(); }

    int ItemIndex() const { return FItemIndex; }
    // -1 clears the selection; an index outside the items raises EListError.
    void SetItemIndex(int value);
    QString Text() const override;
    void SetText(const QString &value) override;

    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle value);
    bool Sorted() const { return FStore->Sorted(); }
    void SetSorted(bool value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value);
    bool DroppedDown() const { return FDroppedDown; }
    // Opens (through CanDropDown and DropDown) or closes the list.
    void SetDroppedDown(bool value);
    void AddItem(const QString &item, QObject *object) { Items()->AddObject(item, object); }
    void Clear();
    // The selected part of the text (a list-only combo has none): where it starts and how long
    // it is; SetSelection puts the caret at start with no text selected when length is 0.
    int SelStart() const;
    int SelLength() const;
    void SetSelection(int start, int length);

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    // --- Hooks -----------------------------------------------------------------------------
    virtual int AddItemHook(const QString &item, QObject *object);
    virtual void InsertItemHook(int index, const QString &item, QObject *object);
    // Asked before the user's selection of newIndex takes effect.
    virtual bool CanChangeSelection(int newIndex);
    // Asked before the list opens.
    virtual bool CanDropDown();
    // The list opens (raises OnDropDown) and has closed (raises OnCloseUp).
    virtual void DropDown();
    virtual void CloseUp();
    // The user picked an item (raises OnSelect) and the text changed (raises OnChange).
    virtual void Select();
    virtual void Change();

protected:
    QWidget *CreateWidget(QWidget *parentWidget) override;
    void CreateWnd() override;
    bool WantsKey(WORD key) const override;
    QComboBox *Editor() const;

private:
    friend class TComboBoxStrings;
    friend class TComboWidget;
    void ItemsChanged();
    void SyncItems();
    void UserSelected(int index);
    void UserEdited(const QString &text);
    bool PopupRequested();
    void PopupClosed();

    std::unique_ptr<TStringList> FStore;
    std::unique_ptr<TComboBoxStrings> FItems;
    int FItemIndex = -1;
    TComboBoxStyle FStyle = csDropDown;
    TEditCharCase FCharCase = ecNormal;
    int FDropDownCount = 8;
    bool FDroppedDown = false;
    bool FSyncing = false;
};

class TComboBox : public TCustomComboBox
{
    Q_OBJECT
public:
    using TCustomComboBox::TCustomComboBox;
};

// ---------------------------------------------------------------------------------------------

class TCustomListBox : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(int TopIndex READ TopIndex WRITE SetTopIndex)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(TStrings *Items READ Items WRITE SetItems)
    Q_PROPERTY(StdListsTypes::TListBoxStyle Style READ Style WRITE SetStyle)
public:
    explicit TCustomListBox(TComponent *owner);
    ~TCustomListBox() override;

    TStringList *Items() const { return FItems.get(); }
    void SetItems(TStrings *value) { FItems->Assign(value); }
    int Count() const { return FItems->Count(); }
    void Clear() { FItems->Clear(); }

    int ItemIndex() const { return FItemIndex; }
    // -1 clears the selection; an index outside the items raises EListError.
    void SetItemIndex(int value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;
    int TopIndex() const { return FTopIndex; }
    void SetTopIndex(int value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle value);
    int VisibleItemCount() const;

    // The item at a client point; -1 when none (or, without existing, the item count when
    // the point lies below the last item).
    int ItemAtPos(const QPoint &pos, bool existing) const;
    QRect ItemRect(int index) const;
    // Scrolls so that index is visible.
    void MakeVisible(int index);

    TDrawItemEvent OnDrawItem;

    void KeyDown(WORD &key, TShiftState shift) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos) override;
    void Resize() override;
    void CreateWnd() override;
    bool WantsKey(WORD key) const override;
    // Draws one item; the canvas brush and font are set for its state. Raises OnDrawItem for
    // owner-drawn styles.
    virtual void DrawItem(int index, const QRect &rect, TOwnerDrawState state);
    // The item area of the client (left of the scroll bar).
    QRect ItemArea() const;
    // The user moved the selection to index (mouse or keyboard); raises OnClick.
    virtual void UserSelect(int index, TShiftState shift);
    void CheckIndex(int index) const;

private:
    void ItemsChanged();
    void UpdateScrollBar();

    std::unique_ptr<TStringList> FItems;
    std::vector<bool> FSelected;
    int FItemIndex = -1;
    int FAnchor = -1;
    bool FMultiSelect = false;
    int FTopIndex = 0;
    int FItemHeight = 16;
    TListBoxStyle FStyle = lbStandard;
    QPointer<QScrollBar> FScrollBar;
};

class TListBox : public TCustomListBox
{
    Q_OBJECT
public:
    using TCustomListBox::TCustomListBox;
};
