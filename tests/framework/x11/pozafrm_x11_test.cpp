// The screen colour picker on a real display: the capture shows another window as it is on the
// screen, and the user's own Ctrl+click, memo click and copy (sent through the X server) sample,
// recolour and settle the clipboard.
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtons.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/shell/PozaFrm.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdEdits.h"
#include "support/XDoTool.h"
#include "toolkit/WaitFor.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using XDoTool::ClickAt;
using XDoTool::CtrlClickAt;

TColor CapturedAt(const QPoint &p)
{
    TBitmap capture;
    Screen->CaptureTo(capture);
    const QRgb pixel = capture.Image().pixel(p);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

TEST(PozaFrmX11, ThePickerSamplesAnotherWindowFromTheCapture)
{
    MLCtrl32Init();
    KvxDBCtrl32Global::g_Interactive = true;
    auto scripted = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *runner = scripted.get();
    SetModalRunner(std::move(scripted));

    constexpr TColor known = 0x2060C0;
    std::unique_ptr<TForm> other(TForm::Create<TForm>(nullptr));
    other->SetBounds(300, 250, 200, 150);
    other->SetColor(known);
    other->Show();
    const QPoint inOther = other->ClientToScreen(QPoint(100, 75));
    ASSERT_TRUE(WaitFor([&] { return CapturedAt(inOther) == known; }));
    const QPoint elsewhere(150, 150);
    const TColor background = CapturedAt(elsewhere);
    ASSERT_NE(background, known);

    Clipboard()->SetAsText(QStringLiteral("altceva"));
    runner->Answer([&](TCustomForm &shown) {
        auto &picker = dynamic_cast<TFrmPoza &>(shown);
        // Maximised by the window manager once mapped.
        ASSERT_TRUE(WaitFor([&] {
            return picker.Handle()->isVisible() && picker.Width() >= Screen->Width() - 10;
        }));
        // The capture was taken before the picker showed; at 1:1, its pixel (x, y) is the
        // screen's.
        CtrlClickAt(picker.Poza->ClientToScreen(inOther));
        ASSERT_TRUE(WaitFor([&] { return picker.MsgMemo->Lines()->Count() == 1; }));
        EXPECT_EQ(picker.MsgMemo->Lines()->Strings(0), u'$' + IntToHex(known, 6));
        EXPECT_EQ(picker.Color(), known);
        ClickAt(picker.Poza->ClientToScreen(elsewhere));
        CtrlClickAt(picker.Poza->ClientToScreen(elsewhere));
        ASSERT_TRUE(WaitFor([&] { return picker.MsgMemo->Lines()->Count() == 2; }))
            << "a click without Ctrl samples nothing";
        EXPECT_EQ(picker.Color(), background);

        // A click on the memo's first line colours the picker with it.
        ClickAt(picker.MsgMemo->ClientToScreen(QPoint(10, 4)));
        EXPECT_TRUE(WaitFor([&] { return picker.Color() == known; }));

        ClickAt(picker.BCopy->ClientToScreen(
            QPoint(picker.BCopy->Width() / 2, picker.BCopy->Height() / 2)));
        EXPECT_TRUE(WaitFor([&] { return Clipboard()->AsText() == picker.MsgMemo->Text(); }));
        // Closing asks nothing now that the clipboard holds the colours.
        picker.SetModalResult(mrOk);
    });
    PickScreenColor();
    EXPECT_EQ(runner->Pending(), 0u);
    EXPECT_TRUE(runner->Unanswered().isEmpty()) << runner->Unanswered().join(u' ').toStdString();

    SetModalRunner(nullptr);
    KvxDBCtrl32Global::g_Interactive = false;
    MLCtrl32Done();
}

} // namespace
