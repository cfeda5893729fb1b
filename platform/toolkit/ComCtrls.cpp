/*
 * Implements a paged control that draws its own tabs and shows one sheet at a time below them.
 * Control and sheet hold plain pointers to each other, which SetPageControl and the two
 * destructors keep in step. A page index counts all sheets, a tab index only those whose tab is
 * visible; VisibleTabs and PageForTab convert between them. Clicks, Ctrl+Tab and accelerators go
 * through SelectTab, which asks OnChanging and then reports OnChange, while SetActivePage switches
 * without raising either event.
 */
#include "platform/toolkit/ComCtrls.h"

#include "platform/toolkit/Forms.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent *owner)
    : TCustomControl(owner)
{
    SetControlStyle(ControlStyle() | csAcceptsControls);
    // A sheet stays hidden until SetActivePage shows it, so adding one does not cover the current
    // page.
    SetVisible(false);
}

// Leaves the control's list before the sheet is gone, since FPages holds plain pointers.
// FPageControl is already null if the control was destroyed first.
TTabSheet::~TTabSheet()
{
    if (FPageControl)
        FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl *value)
{
    if (FPageControl == value)
        return;
    if (FPageControl)
        FPageControl->RemovePage(this);
    // Must precede InsertPage: SetActivePage ignores a sheet whose PageControl is another one, so
    // the first sheet added would not be shown.
    FPageControl = value;
    SetParent(value);
    if (value)
        value->InsertPage(this);
}

int TTabSheet::PageIndex() const
{
    if (!FPageControl)
        return -1;
    const auto &pages = FPageControl->FPages;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int value)
{
    if (FPageControl)
        FPageControl->MovePage(this, value);
}

// With sheets A, B and C and the tab of B hidden, C has page index 2 but tab index 1, and B has
// tab index -1.
int TTabSheet::TabIndex() const
{
    if (!FPageControl || !FTabVisible)
        return -1;
    const auto tabs = FPageControl->VisibleTabs();
    return static_cast<int>(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TTabSheet::SetTabVisible(bool value)
{
    // Only the tab is affected: an active page stays active when its tab is hidden, and the
    // control's TabIndex is then -1.
    FTabVisible = value;
    if (FPageControl)
        FPageControl->Invalidate();
}

void TTabSheet::SetImageIndex(int value)
{
    FImageIndex = value;
    if (FPageControl)
        FPageControl->Invalidate();
}

void TTabSheet::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    TCustomControl::Paint();
}

void TTabSheet::TextChanged()
{
    TCustomControl::TextChanged();
    if (FPageControl)
        FPageControl->Invalidate();
}

void TTabSheet::EnabledChanged()
{
    TCustomControl::EnabledChanged();
    if (FPageControl)
        FPageControl->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent *owner)
    : TCustomControl(owner)
{
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

// Clears the back pointers so that a sheet destroyed later does not call RemovePage on a control
// that no longer exists.
TPageControl::~TPageControl()
{
    for (TTabSheet *page : FPages)
        page->FPageControl = nullptr;
}

TTabSheet *TPageControl::Pages(int index) const
{
    if (index < 0 || index >= PageCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FPages[index];
}

void TPageControl::InsertPage(TTabSheet *page)
{
    FPages.push_back(page);
    PlacePages();
    if (!FActivePage)
        SetActivePage(page);
    Invalidate();
    PageInserted(page);
}

void TPageControl::RemovePage(TTabSheet *page)
{
    std::erase(FPages, page);
    const bool going = ComponentState() & csDestroying;
    if (FActivePage == page) {
        // Cleared before SetActivePage, which would otherwise call SetVisible on the leaving
        // sheet, possibly from within that sheet's destructor. The first remaining sheet takes
        // over, unless the control itself is being destroyed.
        FActivePage = nullptr;
        if (!FPages.empty() && !going)
            SetActivePage(FPages.front());
    }
    Invalidate();
    if (!going)
        PageRemoved(page);
}

// The index is the final position: moving A to 2 in A B C D first leaves B C D, then gives B C A
// D. The sheet must already be in FPages, or the upper bound of the clamp could fall below 0.
void TPageControl::MovePage(TTabSheet *page, int index)
{
    const int target = std::clamp(index, 0, PageCount() - 1);
    std::erase(FPages, page);
    FPages.insert(FPages.begin() + target, page);
    Invalidate();
}

std::vector<TTabSheet *> TPageControl::VisibleTabs() const
{
    std::vector<TTabSheet *> tabs;
    std::copy_if(FPages.begin(), FPages.end(), std::back_inserter(tabs),
                 [](const TTabSheet *p) { return p->TabVisible(); });
    return tabs;
}

int TPageControl::TabCount() const
{
    return static_cast<int>(VisibleTabs().size());
}

TTabSheet *TPageControl::PageForTab(int tabIndex) const
{
    const auto tabs = VisibleTabs();
    if (tabIndex < 0 || tabIndex >= static_cast<int>(tabs.size()))
        return nullptr;
    return tabs[tabIndex];
}

int TPageControl::TabIndex() const
{
    return FActivePage ? FActivePage->TabIndex() : -1;
}

int TPageControl::ActivePageIndex() const
{
    return FActivePage ? FActivePage->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int value)
{
    // An index out of range clears the active page. Outside loading, a sheet that is disabled or
    // has its tab hidden is refused, since its tab index fails CanShowTab.
    TTabSheet *page = value >= 0 && value < PageCount() ? FPages[value] : nullptr;
    if (page && !(ComponentState() & csLoading) && !CanShowTab(page->TabIndex()))
        return;
    SetActivePage(page);
}

void TPageControl::SetTabIndex(int value)
{
    // While loading, the stored tab is applied directly, without the events and the enabled check
    // of SelectTab.
    if (ComponentState() & csLoading) {
        if (TTabSheet *page = PageForTab(value))
            SetActivePage(page);
        return;
    }
    SelectTab(value);
}

bool TPageControl::SelectNextPage(bool goForward)
{
    const int count = TabCount();
    if (count < 2)
        return false;
    const int current = TabIndex();
    // Adding count - 1 steps back without a negative remainder: with 3 tabs, going back from 0
    // gives (0 + 2) % 3 = 2. With no current tab the move starts at the first or the last one.
    const int next =
        current < 0 ? (goForward ? 0 : count - 1) : (current + (goForward ? 1 : count - 1)) % count;
    return SelectTab(next);
}

void TPageControl::SetActivePage(TTabSheet *page)
{
    if (page && page->PageControl() != this)
        return;
    if (FActivePage == page)
        return;
    if (FActivePage)
        FActivePage->SetVisible(false);
    FActivePage = page;
    if (page) {
        // Placed before it is shown, so the sheet does not appear at old bounds.
        page->SetBoundsRect(DisplayRect());
        page->SetVisible(true);
        page->BringToFront();
    }
    Invalidate();
    ActivePageChanged();
}

bool TPageControl::SelectTab(int tabIndex)
{
    TTabSheet *page = PageForTab(tabIndex);
    if (!page || page == FActivePage)
        return false;
    // OnChanging is asked last, so its handler is not called for a missing, current or disabled
    // tab. OnChange follows the switch and sees the new active page.
    if (!CanShowTab(tabIndex) || !CanChange())
        return false;
    SetActivePage(page);
    Change();
    return true;
}

bool TPageControl::CanShowTab(int tabIndex)
{
    TTabSheet *page = PageForTab(tabIndex);
    return page && page->Enabled();
}

bool TPageControl::CanChange()
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TPageControl::Change()
{
    if (OnChange)
        OnChange(this);
}

QRect TPageControl::DisplayRect() const
{
    // With a tab height of 20, tabs cover y 2 to 21 and the page starts at y 22; the 2 pixels left
    // around it hold the frame that Paint draws.
    return ClientRect().adjusted(2, FTabHeight + 2, -2, -2);
}

QRect TPageControl::TabRect(int tabIndex) const
{
    const auto tabs = VisibleTabs();
    if (tabIndex < 0 || tabIndex >= static_cast<int>(tabs.size()))
        return {};
    TCanvas measure;
    measure.Font()->Assign(Font());
    int x = 2;
    // Needs no end condition, as tabIndex was checked above. Each tab starts where the one before
    // it ends: with automatic width, no image and a caption 40 pixels wide, the first tab is 56
    // wide and the second starts at x = 58.
    for (int i = 0;; ++i) {
        const TAccelText caption = StripAccelerator(tabs[i]->Caption());
        const int image =
            FImages && FImages->HasImage(tabs[i]->ImageIndex()) ? FImages->Width() + 4 : 0;
        const int width = FTabWidth > 0 ? FTabWidth : measure.TextWidth(caption.Text) + image + 16;
        if (i == tabIndex)
            return {x, 2, width, FTabHeight};
        x += width;
    }
}

int TPageControl::IndexOfTabAt(int x, int y) const
{
    for (int i = 0; i < TabCount(); ++i) {
        if (TabRect(i).contains(x, y))
            return i;
    }
    return -1;
}

void TPageControl::SetTabHeight(int value)
{
    FTabHeight = std::max(1, value);
    PlacePages();
    Invalidate();
}

void TPageControl::SetStyle(TTabStyle value)
{
    FStyle = value;
    Invalidate();
}

void TPageControl::SetTabWidth(int value)
{
    FTabWidth = std::max(0, value);
    Invalidate();
}

void TPageControl::SetOwnerDraw(bool value)
{
    FOwnerDraw = value;
    Invalidate();
}

void TPageControl::SetImages(TCustomImageList *value)
{
    if (LinkImageList(FImages, value, this, [this] { Invalidate(); }))
        Invalidate();
}

void TPageControl::PlacePages()
{
    // Hidden sheets are placed too, so all of them follow a resize or a new tab height.
    for (TTabSheet *page : FPages)
        page->SetBoundsRect(DisplayRect());
}

void TPageControl::Resize()
{
    PlacePages();
    TCustomControl::Resize();
}

void TPageControl::WndProc(TMessage &message)
{
    // Ctrl+Tab moves forward and Ctrl+Shift+Tab back, but only while the focus is on this control
    // or inside it. Result 1 marks the key as handled, even when no other page could be shown.
    if (message.Msg == CM_DIALOGKEY && message.WParam == VK_TAB && Enabled() && Showing()) {
        const auto shift = TShiftState::fromInt(static_cast<int>(message.LParam));
        TCustomForm *form = GetParentForm(this);
        TWinControl *active = form ? form->ActiveControl() : nullptr;
        if ((shift & ssCtrl) && (Focused() || (active && ContainsControl(active)))) {
            SelectNextPage(!(shift & ssShift));
            message.Result = 1;
            return;
        }
    }
    if (message.Msg == CM_DIALOGCHAR && Enabled() && Showing()) {
        const QChar typed(static_cast<char16_t>(message.WParam));
        // The first tab that matches and is enabled wins, regardless of letter case, so a disabled
        // tab leaves its letter to a later one. No focus is needed here.
        for (int i = 0; i < TabCount(); ++i) {
            const TAccelText accel = StripAccelerator(PageForTab(i)->Caption());
            if (accel.AccelIndex >= 0 &&
                accel.Text.at(accel.AccelIndex).toUpper() == typed.toUpper() && CanShowTab(i)) {
                SelectTab(i);
                message.Result = 1;
                return;
            }
        }
    }
    TCustomControl::WndProc(message);
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    // A click outside the tabs gives -1, which SelectTab ignores.
    if (button == mbLeft)
        SelectTab(IndexOfTabAt(x, y));
}

void TPageControl::DrawTab(int tabIndex, const QRect &rect, bool active)
{
    if (FOwnerDraw && OnDrawTab) {
        OnDrawTab(this, tabIndex, rect, active);
        return;
    }
    TCanvas &canvas = *Canvas();
    const TTabSheet *page = PageForTab(tabIndex);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(active || FStyle != tsTabs ? Color() : clBtnShadow);
    QRect r = rect;
    canvas.FillRect(r);
    // The bottom edge is left out so that a tab can join the page frame. Of the other styles,
    // tsButtons draws an edge around each tab, the rest only around the active one.
    if (FStyle == tsTabs)
        canvas.DrawEdge(r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    else if (active || FStyle == tsButtons)
        canvas.DrawEdge(r, active ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    canvas.Font()->Assign(Font());
    if (!page->Enabled())
        canvas.Font()->SetColor(clGrayText);
    if (FImages && FImages->HasImage(page->ImageIndex())) {
        const int y = r.top() + (r.height() - FImages->Height()) / 2;
        FImages->Draw(&canvas, r.left() + 6, y, page->ImageIndex(), page->Enabled());
        // Moves the left side past the image so that the caption is centred in the space that
        // remains.
        r.setLeft(r.left() + FImages->Width() + 4);
    }
    canvas.Brush()->SetStyle(bsClear);
    canvas.DrawText(page->Caption(), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void TPageControl::Paint()
{
    TCanvas &canvas = *Canvas();
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ClientRect());
    const int active = TabIndex();
    if (FStyle != tsTabs) {
        // Buttons stand apart from the page, which has no frame of its own.
        for (int i = 0; i < TabCount(); ++i)
            DrawTab(i, TabRect(i).adjusted(1, 0, -1, 0), i == active);
        TCustomControl::Paint();
        return;
    }
    QRect page = DisplayRect().adjusted(-2, -2, 2, 2);
    canvas.DrawEdge(page, EDGE_RAISED, BF_RECT);
    // Inactive tabs start 2 pixels lower, which makes the active one stand out; the frame is drawn
    // first so that tabs cover its top edge.
    for (int i = 0; i < TabCount(); ++i) {
        if (i != active)
            DrawTab(i, TabRect(i).adjusted(0, 2, 0, 0), false);
    }
    // The active tab is drawn last and taller, joined to the page below it.
    if (active >= 0)
        DrawTab(active, TabRect(active).adjusted(-2, -2, 2, 1), true);
    TCustomControl::Paint();
}
