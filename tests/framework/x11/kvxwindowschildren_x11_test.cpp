// The main window's children under a real X server and window manager: when the active child
// leaves the list, the window below it becomes the active window.
#include "framework/forms/KvxTitleForm.h"
#include "framework/shell/KvxWindows.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/X11Clients.h"
#include "toolkit/WaitFor.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TX11MainWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;

protected:
    void BuildComponents() override
    {
        SetKind(mDate);
        SetBounds(40, 40, 900, 650);
    }
};

class TX11Child : public TKvxTitleForm
{
    Q_OBJECT
public:
    using TKvxTitleForm::TKvxTitleForm;

protected:
    void BuildComponents() override { SetBounds(0, 0, 300, 200); }
};

WId WindowOf(TCustomForm &form)
{
    return form.Handle()->winId();
}

// The window manager may pass over an activation asked while it is busy mapping another window:
// the request is made again every two seconds until the form is active or the deadline ends.
bool Activate(TCustomForm &form)
{
    for (int attempt = 0; attempt < 15; ++attempt) {
        form.SetFocus();
        if (WaitFor([&] { return X11::ActiveWindow() == WindowOf(form) && form.Active(); }, 2000))
            return true;
    }
    return false;
}

TEST(KvxWindowsChildrenX11, RemovingTheActiveChildHandsTheFocusToTheWindowBelow)
{
    ASSERT_TRUE(X11::Available());
    std::unique_ptr<TX11MainWnd> wnd(TForm::Create<TX11MainWnd>(nullptr));
    wnd->Show();
    ASSERT_TRUE(Activate(*wnd));
    std::unique_ptr<TX11Child> below(TForm::Create<TX11Child>(nullptr));
    std::unique_ptr<TX11Child> top(TForm::Create<TX11Child>(nullptr));
    for (TX11Child *child : {below.get(), top.get()}) {
        wnd->AddChild(child);
        child->Show();
        ASSERT_TRUE(Activate(*child));
    }
    // The main window was active before both: focus order top, below, main window.
    ASSERT_TRUE(Activate(*below));
    ASSERT_TRUE(Activate(*top));

    // A child leaving in the background moves nothing.
    std::unique_ptr<TX11Child> idle(TForm::Create<TX11Child>(nullptr));
    wnd->AddChild(idle.get());
    idle->ShowNoActivate();
    wnd->RemoveChild(idle.get());
    EXPECT_FALSE(WaitFor([&] { return X11::ActiveWindow() != WindowOf(*top); }, 500));

    wnd->RemoveChild(top.get());
    EXPECT_TRUE(WaitFor([&] { return X11::ActiveWindow() == WindowOf(*below); }));
    EXPECT_TRUE(WaitFor([&] { return Screen->ActiveForm() == below.get(); }));
    EXPECT_EQ(wnd->ChildCount(), 1);

    // The last child leaving hands nothing on.
    wnd->RemoveChild(below.get());
    EXPECT_EQ(wnd->ChildCount(), 0);
    EXPECT_FALSE(WaitFor([&] { return X11::ActiveWindow() != WindowOf(*below); }, 500));
}

} // namespace

#include "kvxwindowschildren_x11_test.moc"
