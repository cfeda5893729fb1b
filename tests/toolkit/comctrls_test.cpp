#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/Forms.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct PagesFixture
{
    TForm form{nullptr};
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
    allow = true;
    f.third->SetEnabled(false);
    f.ClickTab(2);
    EXPECT_EQ(f.pages.ActivePage(), f.second) << "a disabled sheet's tab is not selected";
    EXPECT_FALSE(f.pages.SelectTab(2));
    EXPECT_EQ(changes, 1);

    f.first->SetTabVisible(false);
    EXPECT_EQ(f.pages.TabCount(), 2);
    EXPECT_EQ(f.pages.TabIndex(), 0) << "tabs count the visible ones only";
    EXPECT_EQ(f.pages.IndexOfTabAt(-5, -5), -1);
    EXPECT_THROW(f.pages.Pages(3), EListError);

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
    EXPECT_EQ(shot.pixelColor(tab.left() + 8, tab.center().y() + 1), QColor(Qt::red));
}
