// The main window's child forms and shortcut keys: the cascade and its corrections, closing all
// children when one refuses, and the title-bar shortcuts driven by real key events.

#include "KvxMainWndFixture.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPanels.h"
#include "framework/forms/KvxTitleForm.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Screen.h"
#include "support/MouseInput.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class TChildTestWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;
    static inline TKvxModuleKind NextKind = mDate;

protected:
    void BuildComponents() override
    {
        SetKind(NextKind);
        SetBounds(100, 80, 1000, 700);
    }
};

// A child as the browse forms are: a title form of its own size.
class TChildForm : public TKvxTitleForm
{
    Q_OBJECT
public:
    using TKvxTitleForm::TKvxTitleForm;

protected:
    void BuildComponents() override { SetBounds(0, 0, 300, 200); }
};

class KvxWindowsChildrenTest : public KvxMainWndFixture
{
protected:
    void TearDown() override
    {
        KvxMainWndFixture::TearDown();
        SetModalRunner(nullptr);
    }
    std::unique_ptr<TChildTestWnd> Make(TKvxModuleKind kind = mDate)
    {
        TChildTestWnd::NextKind = kind;
        return std::unique_ptr<TChildTestWnd>(TForm::Create<TChildTestWnd>(nullptr));
    }
    static std::unique_ptr<TChildForm> Child()
    {
        return std::unique_ptr<TChildForm>(TForm::Create<TChildForm>(nullptr));
    }
};

} // namespace

TEST_F(KvxWindowsChildrenTest, PlacementTable)
{
    auto wnd = Make();
    // The children rectangle starts right of the left buttons and below the speed buttons:
    // (200, 100) to (995, 650).
    auto *speed = new TPanel(wnd.get());
    speed->SetParent(wnd.get());
    speed->SetBounds(0, 0, 1000, 100);
    auto *left = new TKvxTransparentPanel(wnd.get());
    left->SetParent(wnd.get());
    left->SetBounds(0, 100, 199, 400);
    auto *status = new TPanel(wnd.get());
    status->SetParent(wnd.get());
    status->SetBounds(0, 650, 1000, 20);
    wnd->PSpeedBtns = speed;
    wnd->PSpeedLeftBtns = left;
    wnd->PStatusBar = status;
    const QRect r = wnd->ChildrenRect();
    EXPECT_EQ(r.topLeft(), QPoint(200, 100));
    EXPECT_EQ(wnd->MinTopChild(), 101);
    EXPECT_EQ(wnd->MinLeftChild(), 200);

    // The third child lands two steps into the cascade; the title form keeps its place.
    auto first = Child(), second = Child(), third = Child();
    wnd->AddChild(first.get());
    wnd->AddChild(second.get());
    wnd->AddChild(third.get());
    EXPECT_EQ(wnd->ChildCount(), 3);
    EXPECT_EQ(QPoint(first->Left(), first->Top()), QPoint(200, 105));
    EXPECT_EQ(QPoint(third->Left(), third->Top()), QPoint(240, 145));
    EXPECT_EQ(QPoint(third->BufLeft, third->BufTop), QPoint(240, 145));
    EXPECT_EQ(third->Height(), 200);

    // Added twice, a form keeps its place and is counted once.
    second->SetBounds(500, 300, 300, 200);
    wnd->AddChild(second.get());
    EXPECT_EQ(wnd->ChildCount(), 3);
    EXPECT_EQ(QPoint(second->Left(), second->Top()), QPoint(500, 300));

    // Off the screen: back by one screen width, towards the main window (Left 100).
    second->SetLeft(-1500);
    wnd->AddChild(second.get());
    EXPECT_EQ(second->Left(), 420);
    second->SetLeft(2000);
    wnd->AddChild(second.get());
    EXPECT_EQ(second->Left(), 80);

    // Clipping to the rectangle's bottom, and to 100 pixels ending there when it starts below.
    second->SetBounds(300, 550, 300, 200);
    wnd->AddChild(second.get());
    EXPECT_EQ(second->Height(), 100);
    EXPECT_EQ(second->Top(), 550);
    second->SetBounds(300, 700, 300, 200);
    wnd->AddChild(second.get());
    EXPECT_EQ(second->Height(), 100);
    EXPECT_EQ(second->Top(), 550);
    EXPECT_EQ(second->BufTop, 550);

    EXPECT_EQ(wnd->GetChild(0), first.get());
    EXPECT_EQ(wnd->GetChild(-1), nullptr);
    EXPECT_EQ(wnd->GetChild(3), nullptr);
    // A freed child no longer counts.
    third.reset();
    wnd->RemoveChild(first.get());
    EXPECT_EQ(wnd->ChildCount(), 1);
    EXPECT_EQ(wnd->GetChild(0), second.get());
}

TEST_F(KvxWindowsChildrenTest, WithoutStatusBarChildrenKeepTheirHeight)
{
    auto wnd = Make();
    // The children reach the client area's bottom.
    EXPECT_EQ(wnd->ChildrenRect().bottom(), wnd->MaxBottomChild());
    auto child = Child();
    wnd->AddChild(child.get());
    EXPECT_EQ(child->Height(), 200);
    EXPECT_EQ(child->Top(), 5);
    wnd->SetHeight(500);
    EXPECT_EQ(wnd->MaxBottomChild(), wnd->ClientHeight());
}

TEST_F(KvxWindowsChildrenTest, RefusingChildStaysOpenAndKeepsTheMainWindowOpen)
{
    auto wnd = Make();
    bool mainClosed = false;
    wnd->OnClose = [&](QObject *, TCloseAction &action) {
        mainClosed = true;
        action = caHide;
    };
    wnd->Show();
    QApplication::processEvents();
    ASSERT_TRUE(wnd->Active());

    // The refusing child comes first: the others still close, each taking itself off the list.
    auto refusing = Child(), closing = Child(), hiding = Child();
    refusing->OnCloseQuery = [](QObject *, bool &canClose) { canClose = false; };
    closing->OnClose = [&](QObject *, TCloseAction &) { wnd->RemoveChild(closing.get()); };
    for (TChildForm *child : {refusing.get(), closing.get(), hiding.get()}) {
        child->ShowNoActivate();
        wnd->AddChild(child);
    }
    EXPECT_FALSE(wnd->CloseAllChildren());
    EXPECT_TRUE(refusing->Visible());
    EXPECT_FALSE(closing->Visible());
    EXPECT_FALSE(hiding->Visible());
    ASSERT_EQ(wnd->ChildCount(), 1);
    EXPECT_EQ(wnd->GetChild(0), refusing.get());

    // The close button: the child refuses again, so the main window stays.
    QWidget *widget = wnd->Handle();
    const QPoint close =
        QPoint(wnd->Left(), wnd->Top()) + wnd->FCloseBtn->PlaceIn(wnd->Width()).center();
    wnd->Perform(WM_NCHITTEST, 0, PointToLParam(close));
    TestMouse::Send(widget, QEvent::MouseButtonPress, close);
    TestMouse::Send(widget, QEvent::MouseButtonRelease, close, Qt::NoButton);
    EXPECT_FALSE(mainClosed);
    EXPECT_TRUE(wnd->Visible());
    EXPECT_TRUE(refusing->Visible());
    EXPECT_EQ(wnd->ChildCount(), 1);

    // Once it agrees, the same click closes both.
    refusing->OnCloseQuery = nullptr;
    TestMouse::Send(widget, QEvent::MouseButtonPress, close);
    TestMouse::Send(widget, QEvent::MouseButtonRelease, close, Qt::NoButton);
    EXPECT_TRUE(mainClosed);
    EXPECT_EQ(wnd->ChildCount(), 0);
    EXPECT_TRUE(wnd->CloseAllChildren());
}

TEST_F(KvxWindowsChildrenTest, ShortcutsByRealKeyEvents)
{
    auto wnd = Make(mDate);
    QList<TComboType> raised;
    wnd->OnClickCombo = [&](QObject *, TComboType which) { raised << which; };
    wnd->FFirmaCB->SetActive(true);
    wnd->FLunaCB->SetActive(true);
    wnd->FModulCB->SetActive(true);
    Application->SetMainForm(wnd.get());
    wnd->Show();
    QApplication::processEvents();
    ASSERT_TRUE(wnd->Active());
    QWidget *widget = wnd->Handle();
    bool keyReachedWindow = false;
    wnd->SetKeyPreview(true);
    wnd->OnKeyDown = [&](QObject *, WORD &key, TShiftState) {
        if (key == 'P')
            keyReachedWindow = true;
    };

    // A press and a release act once, and the key still reaches the window.
    QTest::keyClick(widget, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(raised, QList<TComboType>({ctLunaPrev}));
    EXPECT_TRUE(keyReachedWindow);
    raised.clear();
    for (const auto &[key, expected] :
         {std::pair{Qt::Key_F, ctFirma}, std::pair{Qt::Key_L, ctLuna},
          std::pair{Qt::Key_U, ctLunaNext}, std::pair{Qt::Key_M, ctModul}}) {
        QTest::keyClick(widget, key, Qt::ControlModifier);
        EXPECT_EQ(raised, QList<TComboType>({expected})) << key;
        raised.clear();
    }

    // Ctrl went down here and came up where this program did not see it: a plain P does
    // nothing, and neither does an inactive selector's shortcut.
    QTest::keyPress(widget, Qt::Key_Control);
    QTest::keyClick(widget, Qt::Key_P);
    wnd->FLunaCB->SetActive(false);
    QTest::keyClick(widget, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(raised.isEmpty());
    wnd->FLunaCB->SetActive(true);

    // With a child open, nothing.
    auto child = Child();
    wnd->AddChild(child.get());
    QTest::keyClick(widget, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(raised.isEmpty());
    wnd->RemoveChild(child.get());
    child.reset();

    // Under a modal dialog, neither on the dialog nor on the main window.
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *script = runner.get();
    SetModalRunner(std::move(runner));
    auto dialog = std::make_unique<TForm>(nullptr);
    dialog->SetBounds(300, 300, 200, 100);
    script->Answer([&](TCustomForm &form) {
        QTest::keyClick(form.Handle(), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(widget, Qt::Key_P, Qt::ControlModifier);
        form.SetModalResult(mrOk);
    });
    dialog->ShowModal();
    EXPECT_TRUE(script->Unanswered().isEmpty());
    EXPECT_TRUE(raised.isEmpty());

    // A shortcut whose action opens a modal dialog: the keys pressed there do nothing.
    int dialogs = 0;
    wnd->OnClickCombo = [&](QObject *, TComboType which) {
        raised << which;
        ++dialogs;
        script->Answer([&](TCustomForm &form) {
            QTest::keyClick(widget, Qt::Key_U, Qt::ControlModifier);
            form.SetModalResult(mrOk);
        });
        dialog->ShowModal();
    };
    QApplication::processEvents();
    ASSERT_TRUE(wnd->Active());
    QTest::keyClick(widget, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(raised, QList<TComboType>({ctLunaPrev}));
    Application->SetMainForm(nullptr);
}

#include "kvxwindowschildren_test.moc"
