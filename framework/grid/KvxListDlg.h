#pragma once
// TKvxListDlg: the framework's pick-list. It keeps a list of items, each a text with an optional
// object, and shows them in a small modal window (TKvxListDialogFrm) under a control or at a
// screen point. Execute answers the index of the chosen item, or -1 when
// nothing was chosen: only a row below Count can be chosen, so an empty list answers -1.
// While the window is open, every change of the items or of the placement re-arranges it.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/forms/KvxFormPartsFace.h"
#include "framework/forms/KvxTitleForm.h"
#include "platform/rtl/Component.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/Grids.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class TAction;
class TButton;
class TControl;
class TKvxActiveCheckBox;
class TKvxGlassButton;
class TKvxTitleBar;
class TKvxTitleMovePanel;
class TPanel;
class TKvxListDialogFrm;

// One row of the list.
class TKvxListDlgItem
{
public:
    TKvxListDlgItem() = default;
    explicit TKvxListDlgItem(const QString &display, QObject *obj = nullptr)
        : Display(display)
        , FObj(obj)
    {}
    // Virtual: the data-bound list keeps items of a derived kind in this list.
    virtual ~TKvxListDlgItem();
    TKvxListDlgItem(const TKvxListDlgItem &) = delete;
    TKvxListDlgItem &operator=(const TKvxListDlgItem &) = delete;

    QString Display;
    // The caller's text; the tester panel reads an action's name or tag from it.
    QString Hint;
    TColor BkColor = clBlack;
    TColor FntColor = clBlack;
    TFontStyles FntStyle;
    TKvxGlifeKind GlifeKind = TKvxGlifeKind(0);
    // The item owns Obj: a replaced or the last object is freed with it.
    bool FreeObjOnDestroy = false;
    bool Deleted = false;

    QObject *Obj() const { return FObj.data(); }
    void SetObj(QObject *value);

private:
    QPointer<QObject> FObj;
};

using TKvxListDlgItemSelectEvent = std::function<void(QObject *sender, int item)>;

class TKvxListDlg : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(int VisibleItems READ VisibleItems WRITE SetVisibleItems)
    Q_PROPERTY(bool Sorted MEMBER Sorted)
    Q_PROPERTY(TFont *GridFont READ GridFont WRITE SetGridFont)
    Q_PROPERTY(bool MultiSelect MEMBER MultiSelect)
    Q_PROPERTY(bool AutoRemoveOnSelect MEMBER AutoRemoveOnSelect)
    Q_PROPERTY(bool AutoCloseIfEmpty MEMBER AutoCloseIfEmpty)
    Q_PROPERTY(QString Title MEMBER Title)
public:
    explicit TKvxListDlg(TComponent *owner);
    ~TKvxListDlg() override;

    // Makes an item of the text and the (not owned) object and adds it as below.
    int Add(const QString &newItem, QObject *newItemObj);
    // Without Sorted appends and answers the new index; with Sorted inserts before the first
    // item whose text is not smaller (ordinal, letter case counts) and answers -1.
    int Add(std::unique_ptr<TKvxListDlgItem> newItem);
    // Removes the first item with that text, letter case ignored.
    void Del(const QString &itemDisplay);
    // Removes the item at iPos; -1 is the last one, other positions out of range nothing.
    void Del(int iPos);
    // 1 when an item has that text (letter case ignored), else -1.
    int Contains(const QString &itemDisplay) const;
    // nullptr when out of range.
    TKvxListDlgItem *GetItem(int index) const;
    // Puts item at idx and hands the item it replaced back; out of range, item comes back.
    std::unique_ptr<TKvxListDlgItem> SetItem(int idx, std::unique_ptr<TKvxListDlgItem> item);
    // Frees every item.
    void Clear();
    int Count() const { return int(FItems.size()); }

    // Shows the window under control (centred on the screen without one), aWidth wide (Width
    // when 0) with rows aDefaultRowHeight high (19 when 0); the chosen index, or -1.
    virtual int Execute(TControl *control, int aWidth = 0, int aDefaultRowHeight = 0);
    // Shows the window at a screen point, without caption and without OnBeforeShowDlg.
    virtual int ExecutePoint(const QPoint &point);

    // Places and sizes the open window; nothing while none is open.
    void ArrangeListWindow(int aWidth, int aDefaultRowHeight);
    // A row was chosen: OnItemSelect, then the row goes with AutoRemoveOnSelect.
    void ListItemChosen(int row);

    int Left() const { return FLeft; }
    void SetLeft(int value);
    int Top() const { return FTop; }
    void SetTop(int value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int value);
    int VisibleItems() const { return FVisibleItems; }
    void SetVisibleItems(int value);
    TFont *GridFont() const { return FGridFont.get(); }
    void SetGridFont(TFont *value) { FGridFont->Assign(value); }

    bool Sorted = true;
    bool MultiSelect = false;
    bool AutoRemoveOnSelect = false;
    bool AutoCloseIfEmpty = true;
    QString Title;
    bool UseColors = false;
    // With UseColors, the item's glyph before its text.
    bool UseGlife = false;
    // The Delete key marks rows deleted.
    bool CanDelete = false;
    // While false, a right click on a framework form answers the open window with Escape.
    bool SkipCloseOnRightClick = false;

    TKvxListDlgItemSelectEvent OnItemSelect;
    // Called with the dialog once its window is made and filled, before it shows.
    TNotifyEvent OnBeforeShowDlg;
    // The open window; nullptr while none is open.
    TKvxListDialogFrm *DlgForm() const { return FDlgForm.data(); }
    // The glyph of a row, copied with its corner colour over the row's colour.
    TBitmap *GlyphBuffer();

private:
    // Shows the window made for Execute or ExecutePoint and answers the choice.
    int RunWindow(std::unique_ptr<TKvxListDialogFrm> form);
    void Rearrange();
    // Stores a placement value; a different one re-arranges an open window.
    template<typename T>
    void ChangeArranged(T &field, const T &value);
    void SortListItems();
    void InsertListItem(int index, std::unique_ptr<TKvxListDlgItem> item);
    void DeleteListItem(int index);

    std::vector<std::unique_ptr<TKvxListDlgItem>> FItems;
    bool FSortedDone = false;
    std::unique_ptr<TFont> FGridFont;
    std::unique_ptr<TBitmap> FGlyphBuffer;
    QPointer<TKvxListDialogFrm> FDlgForm;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 192;
    int FHeight = 192;
    QString FCaption;
    int FSelectedIndex = -1;
    int FVisibleItems = 5;
    int FAnchorHeight = 0;
    int FAnchorWidth = 0;
    // The width and row height of the last arrangement, kept for re-arranging.
    int FArrangeWidth = 0;
    int FArrangeRowHeight = 0;
};

// The tester panel's switches: the PostgreSQL check list is on, and rows start marked as QA.
inline bool PGCheckListOn = false;
inline bool PGCheckAsQA = false;

// TKvxListDialogFrm: the window of the pick-list. A titled form with a search and an exit
// button, a string grid of the items and, for checking actions on PostgreSQL, a tester panel.
// Typing over a sorted list jumps to the row that begins with the typed text; Enter, a double
// click or the on-screen pad's OK choose the current row.
class TKvxListDialogFrm : public TKvxTitleForm, public IKvxRightClickDialog
{
    Q_OBJECT
public:
    explicit TKvxListDialogFrm(TComponent *owner);

    // A right click closes the window as Escape does unless its dialog asked it not to.
    bool ClosesOnRightClick() const override { return !(Dlg && Dlg->SkipCloseOnRightClick); }

    // The dialog that shows the window.
    QPointer<TKvxListDlg> Dlg;
    // The chosen row; -1 until one is chosen.
    int Selection = -1;
    bool PGTester = false;

    TKvxTitleMovePanel *PTit = nullptr;
    TKvxTitleBar *KvxTitleBar1 = nullptr;
    TKvxGlassButton *BSearch = nullptr;
    TKvxGlassButton *BSearchNext = nullptr;
    TKvxGlassButton *KvxTouchButton1 = nullptr;
    TPanel *PTester = nullptr;
    TKvxGlassButton *BMark = nullptr;
    TKvxGlassButton *BUnmark = nullptr;
    TKvxActiveCheckBox *BQA = nullptr;
    TStringGrid *Grid = nullptr;
    TButton *BTouchScreen = nullptr;

    QString SearchText() const { return FSearchText; }
    bool ExactMatch() const { return FExact; }
    // The recorder's keys since the last choice.
    QString RecordedKeys() const { return FKeysBuffer; }

    // Makes the current row the choice; nothing without a row below the dialog's Count.
    void ChooseCurrentRow();
    void KeyDown(WORD &key, TShiftState shift) override;

protected:
    void BuildComponents() override;
    void DoCreate() override;
    void DoShow() override;

private:
    void BuildTitlePanel();
    void BuildTesterPanel();
    void ApplyTheme();
    void GridKeyDown(WORD &key);
    void GridKeyPress(QChar &key);
    void GridMouseDown();
    void SeekTypedText();
    void RecordListChoice(int row);
    void BTouchScreenClick();
    void MarkClick(bool mark);
    void DrawItemCell(int aCol, int aRow, const QRect &rect);
    // Puts the item's glyph before the text; answers the text's shift to the right.
    int DrawGlyph(const TKvxListDlgItem &item, const QRect &rect, TColor rowColor);

    QString FSearchText;
    bool FExact = false;
    QString FKeysBuffer;
};

// Start-up: registers the dialog and its window in the class registry.
void RegisterKvxListDlgClasses();
