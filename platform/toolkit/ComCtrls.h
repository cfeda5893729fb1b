#pragma once
// TPageControl and TTabSheet: our own tab bar drawn along the top and a stack of pages, one
// shown at a time. A click, Ctrl+Tab, Ctrl+Shift+Tab or a caption's accelerator selects through
// SelectTab, which refuses a tab whose CanShowTab answer is false (a disabled sheet) and asks
// CanChange (OnChanging); selecting in code (TabIndex, ActivePageIndex) asks CanShowTab too,
// except while loading. OwnerDraw hands tab painting to DrawTab (OnDrawTab). The tree view and the
// rich edit live in TreeView.h and RichEdit.h, included here with the page control as the
// platform's common controls are.

#include "platform/toolkit/ImgList.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/TreeView.h"

#include <vector>

class TPageControl;

namespace ComCtrlsTypes {
Q_NAMESPACE
// Tabs joined to the page, or a row of buttons above it (raised, the chosen one pressed; flat
// ones without edges but the pressed one's).
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
Q_ENUM_NS(TTabStyle)
} // namespace ComCtrlsTypes
using ComCtrlsTypes::TTabStyle;
using enum ComCtrlsTypes::TTabStyle;

class TTabSheet : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
    Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
public:
    explicit TTabSheet(TComponent *owner);
    ~TTabSheet() override;

    TPageControl *PageControl() const { return FPageControl.data(); }
    void SetPageControl(TPageControl *value);
    int PageIndex() const;
    void SetPageIndex(int value);
    // The index among the visible tabs; -1 when the tab is hidden.
    int TabIndex() const;
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);

protected:
    void Paint() override;
    void TextChanged() override;
    void EnabledChanged() override;

private:
    friend class TPageControl;
    QPointer<TPageControl> FPageControl;
    bool FTabVisible = true;
    int FImageIndex = -1;
};

using TTabChangingEvent = std::function<void(QObject *sender, bool &allowChange)>;
using TDrawTabEvent =
    std::function<void(TPageControl *control, int tabIndex, const QRect &rect, bool active)>;

class TPageControl : public TCustomControl
{
    Q_OBJECT
    Q_PROPERTY(int TabIndex READ TabIndex WRITE SetTabIndex)
    Q_PROPERTY(int TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(int TabWidth READ TabWidth WRITE SetTabWidth)
    Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)
    Q_PROPERTY(ComCtrlsTypes::TTabStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(TCustomImageList *Images READ Images WRITE SetImages)
public:
    explicit TPageControl(TComponent *owner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet *Pages(int index) const;
    TTabSheet *ActivePage() const { return FActivePage.data(); }
    // Shows page (nullptr hides all) without asking CanShowTab or CanChange.
    void SetActivePage(TTabSheet *page);
    int ActivePageIndex() const;
    // Refused when the page's tab may not be shown (CanShowTab), unless loading; -1 or an index
    // out of range hides all pages.
    void SetActivePageIndex(int value);

    // Tabs are the visible pages' tabs, in page order.
    int TabCount() const;
    int TabIndex() const;
    // Selects a tab as a click does: through CanShowTab and CanChange; false when refused.
    bool SelectTab(int tabIndex);
    // As SelectTab; while loading the tab is selected without asking.
    void SetTabIndex(int value);
    // The next (or previous) tab, wrapping round, as Ctrl+Tab (Ctrl+Shift+Tab) selects it.
    bool SelectNextPage(bool goForward);
    TTabSheet *PageForTab(int tabIndex) const;
    QRect TabRect(int tabIndex) const;
    // The tab at a client point; -1 when none.
    int IndexOfTabAt(int x, int y) const;
    // The page area.
    virtual QRect DisplayRect() const;

    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int value);
    // 0: each tab as wide as its caption.
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int value);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool value);
    TTabStyle Style() const { return FStyle; }
    void SetStyle(TTabStyle value);
    // The pictures a sheet's ImageIndex picks for its tab.
    TCustomImageList *Images() const { return FImages.data(); }
    void SetImages(TCustomImageList *value);

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;
    TDrawTabEvent OnDrawTab;

    // --- Hooks -----------------------------------------------------------------------------
    // False keeps a tab from being selected; by default a disabled sheet's tab.
    virtual bool CanShowTab(int tabIndex);
    // Asked before the active page changes (raises OnChanging).
    virtual bool CanChange();
    // The active page changed by the user (raises OnChange).
    virtual void Change();
    // Draws one tab; with OwnerDraw it raises OnDrawTab.
    virtual void DrawTab(int tabIndex, const QRect &rect, bool active);
    // After a page joined the control, and after one left it (not while the control goes).
    virtual void PageInserted(TTabSheet *page) { Q_UNUSED(page); }
    virtual void PageRemoved(TTabSheet *page) { Q_UNUSED(page); }
    // After another page (or none) became the active one, however that came about.
    virtual void ActivePageChanged() {}

protected:
    void WndProc(TMessage &message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Resize() override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet *page);
    void RemovePage(TTabSheet *page);
    void MovePage(TTabSheet *page, int index);
    void PlacePages();
    std::vector<TTabSheet *> VisibleTabs() const;

    std::vector<TTabSheet *> FPages;
    QPointer<TTabSheet> FActivePage;
    int FTabHeight = 22;
    int FTabWidth = 0;
    bool FOwnerDraw = false;
    TTabStyle FStyle = tsTabs;
    QPointer<TCustomImageList> FImages;
};
