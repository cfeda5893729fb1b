/*
 * Drives a page control through its ways of changing page and checks what each may be refused by.
 * Clicks, Ctrl+Tab and caption accelerators are the user's way, which OnChanging or a disabled
 * sheet can stop; setting TabIndex or ActivePageIndex is the code's way, which asks CanShowTab
 * except while loading and raises no OnChange. Other tests follow the order of the insertion,
 * removal and activation hooks, and read tab painting from a grab.
 */
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/Forms.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct PagesFixture
{
    TForm form{nullptr};
    // Declared after the form, so it is destroyed first and takes the sheets placed on it along,
    // although the form is their owner.
    TPageControl pages{&form};
    TTabSheet *first = new TTabSheet(&form);
    TTabSheet *second = new TTabSheet(&form);
    TTabSheet *third = new TTabSheet(&form);

    PagesFixture()
    {
        form.SetBounds(0, 0, 300, 200);
        pages.SetParent(&form);
        pages.SetBounds(0, 0, 300, 200);
        for (auto [sheet, caption] : {std::pair{first, "One"}, {second, "Two"}, {third, "Three"}}) {
            sheet->SetPageControl(&pages);
            sheet->SetCaption(QString::fromUtf8(caption));
        }
    }
    // Takes a tab index, which skips sheets whose tab is hidden, so it can differ from the page
    // index.
    void ClickTab(int tab)
    {
        const QPoint at = pages.TabRect(tab).center();
        pages.Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(at));
        pages.Perform(WM_LBUTTONUP, 0, PointToLParam(at));
    }
};

} // namespace

TEST(PageControl, ClicksChangePagesUnlessVetoedOrDisabled)
{
    PagesFixture f;
    EXPECT_EQ(f.pages.ActivePage(), f.first) << "the first page shows by itself";
    EXPECT_TRUE(f.first->Visible());
    EXPECT_FALSE(f.second->Visible());
    int changes = 0;
    f.pages.OnChange = [&](QObject *) { ++changes; };

    f.ClickTab(1);
    EXPECT_EQ(f.pages.ActivePage(), f.second);
    EXPECT_FALSE(f.first->Visible());
    EXPECT_EQ(f.second->BoundsRect(), f.pages.DisplayRect());
    EXPECT_EQ(changes, 1);

    bool allow = false;
    f.pages.OnChanging = [&](QObject *, bool &allowChange) { allowChange = allow; };
    f.ClickTab(2);
    EXPECT_EQ(f.pages.ActivePage(), f.second) << "OnChanging refused";
    // OnChanging now agrees, so the refusal that follows can only come from the disabled sheet.
    allow = true;
    f.third->SetEnabled(false);
    f.ClickTab(2);
    EXPECT_EQ(f.pages.ActivePage(), f.second) << "a disabled sheet's tab is not selected";
    EXPECT_FALSE(f.pages.SelectTab(2));
    EXPECT_EQ(changes, 1);

    // Hiding the first tab moves the active second sheet from tab 1 to tab 0 without changing the
    // page. The sheet still counts as a page, so Pages(3) is the first index out of range.
    f.first->SetTabVisible(false);
    EXPECT_EQ(f.pages.TabCount(), 2);
    EXPECT_EQ(f.pages.TabIndex(), 0) << "tabs count the visible ones only";
    EXPECT_EQ(f.pages.IndexOfTabAt(-5, -5), -1);
    EXPECT_THROW(f.pages.Pages(3), EListError);

    // What remains is the first sheet, whose tab is hidden, and the disabled third. The control
    // still falls back to the first instead of having no active page.
    delete f.second;
    EXPECT_EQ(f.pages.PageCount(), 2);
    EXPECT_EQ(f.pages.ActivePage(), f.first) << "freeing the active page shows another";
}

TEST(PageControl, OwnerDrawnTabsArePaintedByTheEvent)
{
    PagesFixture f;
    f.pages.SetOwnerDraw(true);
    std::vector<std::pair<int, bool>> drawn;
    f.pages.OnDrawTab = [&](TPageControl *control, int tab, const QRect &rect, bool active) {
        drawn.emplace_back(tab, active);
        control->Canvas()->Brush()->SetColor(active ? clRed : clBlue);
        control->Canvas()->FillRect(rect);
    };
    const QImage shot = f.pages.Handle()->grab().toImage();
    // The list was empty before the grab, so one painting raises the event exactly once for each
    // tab.
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_EQ(shot.pixelColor(f.pages.TabRect(0).center()), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(f.pages.TabRect(2).center()), QColor(Qt::blue));
}

TEST(PageControl, TabsShowTheImagesOfTheirSheets)
{
    PagesFixture f;
    TImageList images(nullptr);
    images.SetSize(8, 8);
    TBitmap red(8, 8);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(QRect(0, 0, 8, 8));
    images.AddMasked(&red, clNone);
    const int plainWidth = f.pages.TabRect(1).width();
    f.pages.SetImages(&images);
    f.second->SetImageIndex(0);
    EXPECT_GT(f.pages.TabRect(1).width(), plainWidth) << "the tab makes room for the picture";
    const QRect tab = f.pages.TabRect(1);
    const QImage shot = f.pages.Handle()->grab().toImage();
    // The point is 8 pixels in from the tab's left edge, where the 8 x 8 picture is expected ahead
    // of the caption.
    EXPECT_EQ(shot.pixelColor(tab.left() + 8, tab.center().y() + 1), QColor(Qt::red));
}

namespace {

// Records the page control's hooks and vetoes the tabs it is told to.
class THookedPages : public TPageControl
{
public:
    using TPageControl::LoadWith;
    using TPageControl::TPageControl;
    QStringList Log;
    std::vector<int> Refused;
    // Refused only adds vetoes: a tab not listed there must still pass the base class's own test.
    bool CanShowTab(int tabIndex) override
    {
        return std::find(Refused.begin(), Refused.end(), tabIndex) == Refused.end() &&
               TPageControl::CanShowTab(tabIndex);
    }

protected:
    // The name is read when the hook runs, so a sheet has to be named before it joins the control
    // to be told apart in Log.
    void PageInserted(TTabSheet *page) override { Log << QStringLiteral("+") + page->Name(); }
    void PageRemoved(TTabSheet *page) override { Log << QStringLiteral("-") + page->Name(); }
    void ActivePageChanged() override
    {
        Log << QStringLiteral("active ") + (ActivePage() ? ActivePage()->Name() : QString());
    }
};

} // namespace

TEST(PageControl, HooksFollowInsertionRemovalAndTheActivePage)
{
    TForm form(nullptr);
    auto *pages = new THookedPages(&form);
    pages->SetParent(&form);
    auto *a = new TTabSheet(&form);
    a->SetName(QStringLiteral("A"));
    auto *b = new TTabSheet(&form);
    b->SetName(QStringLiteral("B"));
    a->SetPageControl(pages);
    b->SetPageControl(pages);
    pages->SetTabIndex(1);
    delete b;
    // The first sheet becomes active before its insertion is announced, while B joins without
    // changing the page. Deleting the active B picks A first and reports the removal after that,
    // so a PageRemoved hook already sees the new active page.
    EXPECT_EQ(pages->Log, QStringList({"active A", "+A", "+B", "active B", "active A", "-B"}));
    pages->Log.clear();
    // Its pages are its child windows: they go with it.
    const QPointer<TTabSheet> page = a;
    delete pages;
    EXPECT_TRUE(page.isNull());
}

TEST(PageControl, CodeSelectsOnlyTabsThatMayBeShownExceptWhileLoading)
{
    TForm form(nullptr);
    auto *pages = new THookedPages(&form);
    pages->SetParent(&form);
    for (int i = 0; i < 3; ++i)
        (new TTabSheet(&form))->SetPageControl(pages);
    pages->Refused = {1};
    int changes = 0;
    pages->OnChange = [&](QObject *) { ++changes; };
    pages->SetTabIndex(1);
    EXPECT_EQ(pages->TabIndex(), 0) << "TabIndex";
    pages->SetActivePageIndex(1);
    EXPECT_EQ(pages->ActivePageIndex(), 0) << "ActivePageIndex";
    pages->SetActivePageIndex(2);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(changes, 0) << "code raises no OnChange";
    // Tab 1 is still in Refused, so its selection here shows that LoadWith keeps CanShowTab from
    // having a say.
    pages->LoadWith([&] { pages->SetTabIndex(1); });
    EXPECT_EQ(pages->TabIndex(), 1) << "a stored selection is taken as it comes";
    pages->LoadWith([&] { pages->SetActivePageIndex(0); });
    EXPECT_EQ(pages->ActivePageIndex(), 0);
}

TEST(PageControl, CtrlTabAndAcceleratorsSelectThroughSelectTab)
{
    PagesFixture f;
    f.first->SetCaption(QStringLiteral("&One"));
    f.second->SetCaption(QStringLiteral("T&wo"));
    f.third->SetCaption(QStringLiteral("&Three"));
    f.form.Show();
    f.pages.SetFocus();
    // Sends the key straight to the control's window and returns once it is handled, so the index
    // can be checked right after. Qt reports Shift+Tab as Key_Backtab, hence the separate key
    // code.
    const auto key = [&](int qtKey, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers);
        QCoreApplication::sendEvent(f.pages.Handle(), &event);
    };
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.pages.TabIndex(), 1) << "Ctrl+Tab";
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.pages.TabIndex(), 0);
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.pages.TabIndex(), 2) << "wraps round";
    f.first->SetEnabled(false);
    // From tab 2 the next one wraps to 0, which is disabled. The step is refused as a whole and
    // does not go on to tab 1.
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.pages.TabIndex(), 2) << "refused onto a disabled sheet";

    // Only the letter after the ampersand counts, in either case: W finds "T&wo", and the t below
    // finds "&Three", not "T&wo". A result other than 0 means that a tab took the key.
    EXPECT_NE(f.form.Perform(CM_DIALOGCHAR, u'W'), 0);
    EXPECT_EQ(f.pages.TabIndex(), 1) << "the accelerator of a caption";
    bool allow = false;
    f.pages.OnChanging = [&](QObject *, bool &allowChange) { allowChange = allow; };
    f.form.Perform(CM_DIALOGCHAR, u't');
    EXPECT_EQ(f.pages.TabIndex(), 1) << "OnChanging refused";
    EXPECT_EQ(f.form.Perform(CM_DIALOGCHAR, u'o'), 0) << "a disabled sheet's accelerator";
}
