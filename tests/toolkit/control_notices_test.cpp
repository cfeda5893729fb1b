// What a control is told besides its own input: a windowed parent hears its children come and
// go (WM_PARENTNOTIFY), a control that loses the mouse capture ends its press (WM_CANCELMODE),
// and a canvas blends a picture at an opacity.

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A panel that writes down the notices it receives.
class ListeningPanel : public TPanel
{
public:
    using TPanel::TPanel;
    struct Notice
    {
        unsigned Msg;
        WPARAM WParam;
        LPARAM LParam;
    };
    std::vector<Notice> Notices;
    int Clicks = 0;

protected:
    void WndProc(TMessage &message) override
    {
        if (message.Msg == WM_PARENTNOTIFY || message.Msg == WM_CANCELMODE)
            Notices.push_back({message.Msg, message.WParam, message.LParam});
        TPanel::WndProc(message);
    }
    void Click() override { ++Clicks; }
};

TEST(ControlNotices, ParentHearsChildrenJoinAndLeave)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto *panel = new ListeningPanel(form.get());
    panel->SetParent(form.get());
    auto *windowed = new TPanel(form.get());
    auto *windowless = new TLabel(form.get());
    for (TControl *child :
         {static_cast<TControl *>(windowed), static_cast<TControl *>(windowless)}) {
        panel->Notices.clear();
        child->SetParent(panel);
        ASSERT_EQ(panel->Notices.size(), 1u);
        EXPECT_EQ(panel->Notices[0].WParam, WPARAM(WM_CREATE));
        EXPECT_EQ(ObjectFromId(panel->Notices[0].LParam), child);
        child->SetParent(nullptr);
        ASSERT_EQ(panel->Notices.size(), 2u);
        EXPECT_EQ(panel->Notices[1].WParam, WPARAM(WM_DESTROY));
        EXPECT_EQ(ObjectFromId(panel->Notices[1].LParam), child);
    }
    // A child freed while on the panel is announced without a name to look up.
    windowed->SetParent(panel);
    panel->Notices.clear();
    delete windowed;
    ASSERT_EQ(panel->Notices.size(), 1u);
    EXPECT_EQ(panel->Notices[0].WParam, WPARAM(WM_DESTROY));
    EXPECT_EQ(panel->Notices[0].LParam, 0);
}

TEST(ControlNotices, LosingTheCaptureCancelsThePress)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 200, 100);
    auto *panel = new ListeningPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 50, 50);
    auto *other = new TPanel(form.get());
    other->SetParent(form.get());
    other->SetBounds(60, 0, 50, 50);

    // Released by itself: a plain click, no cancel.
    panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_TRUE(panel->MouseCapture());
    panel->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    EXPECT_EQ(panel->Clicks, 1);
    EXPECT_TRUE(panel->Notices.empty());

    // Taken by another control: the panel is told, and its release clicks nothing.
    panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    other->SetMouseCapture(true);
    ASSERT_EQ(panel->Notices.size(), 1u);
    EXPECT_EQ(panel->Notices[0].Msg, WM_CANCELMODE);
    EXPECT_FALSE(panel->MouseCapture());
    panel->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    EXPECT_EQ(panel->Clicks, 1);
    // Taking it again while holding it tells nobody.
    other->SetMouseCapture(true);
    EXPECT_EQ(panel->Notices.size(), 1u);
    other->SetMouseCapture(false);
}

TEST(ControlNotices, DrawBlendsAtAnOpacity)
{
    TBitmap red(4, 4);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(QRect(0, 0, 4, 4));
    const struct
    {
        int Opacity;
        int Red, Blue;
    } cases[] = {{0, 0, 255}, {255, 255, 0}, {-5, 0, 255}, {300, 255, 0}, {128, 128, 127}};
    for (const auto &c : cases) {
        TBitmap target(4, 4);
        target.Canvas()->Brush()->SetColor(clBlue);
        target.Canvas()->FillRect(QRect(0, 0, 4, 4));
        target.Canvas()->Draw(0, 0, &red, c.Opacity);
        const TColor pixel = target.Canvas()->Pixels(2, 2);
        EXPECT_NEAR(GetRValue(pixel), c.Red, 1) << c.Opacity;
        EXPECT_NEAR(GetBValue(pixel), c.Blue, 1) << c.Opacity;
    }
    // A transparent bitmap leaves its key colour out at any opacity.
    TBitmap keyed(4, 4);
    keyed.Canvas()->Brush()->SetColor(clLime);
    keyed.Canvas()->FillRect(QRect(0, 0, 4, 4));
    keyed.Canvas()->Brush()->SetColor(clRed);
    keyed.Canvas()->FillRect(QRect(0, 0, 2, 4));
    keyed.SetTransparent(true);
    keyed.SetTransparentColor(clLime);
    TBitmap target(4, 4);
    target.Canvas()->Brush()->SetColor(clBlue);
    target.Canvas()->FillRect(QRect(0, 0, 4, 4));
    target.Canvas()->Draw(0, 0, &keyed, 255);
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(target.Canvas()->Pixels(3, 0), clBlue);
}

} // namespace
