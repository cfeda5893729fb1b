/*
 * Puts one panel near the top of a small scroll box and one far below it, then scrolls by request,
 * by message and by setting the position. The scroll bar's range comes from the children's extent,
 * and its position is subtracted from where the children lie, so the test checks both together.
 * Deleting the low panel at the end removes the need to scroll.
 */
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/ScrollBox.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct BoxFixture
{
    TForm form{nullptr};
    TScrollBox box{&form};
    TPanel *top = new TPanel(&form);
    TPanel *low = new TPanel(&form);

    BoxFixture()
    {
        form.SetBounds(0, 0, 300, 300);
        box.SetParent(&form);
        box.SetBounds(0, 0, 120, 120);
        for (TPanel *panel : {top, low}) {
            panel->SetParent(&box);
            panel->SetBevelOuter(bvNone);
        }
        top->SetBounds(10, 10, 50, 20);
        low->SetBounds(10, 300, 50, 20);
        low->SetParentBackground(false);
        low->SetColor(clRed);
    }
};

} // namespace

TEST(ScrollBox, ScrollsAChildIntoViewAndBack)
{
    BoxFixture f;
    TControlScrollBar &vert = *f.box.VertScrollBar();
    EXPECT_EQ(vert.Range(), 320) << "the range follows the lowest child";
    EXPECT_TRUE(vert.IsScrollBarVisible());
    EXPECT_FALSE(f.box.HorzScrollBar()->IsScrollBarVisible()) << "the children fit across";
    EXPECT_LT(f.box.ClientWidth(), 120 - 4) << "the vertical bar takes room from the client";

    f.box.ScrollInView(f.low);
    const int client = f.box.ClientHeight();
    // The low panel ends at 300 + 20 = 320, so with a client 116 high the position is 204 and the
    // top panel lies at 10 - 204 = -194.
    EXPECT_EQ(vert.Position(), 320 - client);
    EXPECT_EQ(RectBottom(f.low->BoundsRect()), client) << "the child's bottom edge shows";
    EXPECT_EQ(f.top->Top(), 10 - vert.Position()) << "every child moves";
    EXPECT_EQ(vert.Range(), 320) << "scrolling keeps the range";

    f.form.Show(); // child windows are drawn only on a shown form
    const QImage shot = f.box.Handle()->grab().toImage();
    // The middle of the 50 by 20 panel, moved by the inset because the grab includes the box's
    // border while client coordinates do not.
    const QPoint inLow = f.low->ClientToParent(QPoint(25, 10), &f.box) +
                         QPoint(f.box.ClientInset().left(), f.box.ClientInset().top());
    EXPECT_EQ(shot.pixelColor(inLow), QColor(Qt::red));

    f.box.ScrollInView(f.top);
    EXPECT_EQ(vert.Position(), 10) << "the least scrolling: the child's top at the edge";
    EXPECT_EQ(f.top->Top(), 0);
    f.box.ScrollInView(f.top);
    EXPECT_EQ(vert.Position(), 10) << "a shown child needs no scrolling";

    f.box.Perform(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(vert.Position(), 320 - client) << "the position stops at the end";
    f.box.Perform(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(vert.Position(), 320 - client - vert.Increment());
    vert.SetPosition(-50);
    EXPECT_EQ(vert.Position(), 0);

    // The top panel now sets the extent, ending at 10 + 20 = 30.
    delete f.low;
    EXPECT_FALSE(vert.IsScrollBarVisible()) << "without the low child everything fits";
    EXPECT_EQ(f.box.ClientWidth(), 120 - 4);
}
