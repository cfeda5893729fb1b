// The tool-tip window: it closes by its timer, handing the focus back to its master, and
// passes what is typed into it on to the master.

#include "framework/forms/KvxForms.h"
#include "framework/forms/ToolTipFrm.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/StdEdits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Edit stands in as the tip's master and logs what reaches it, while Other only gives the focus
// somewhere else to be.
class TMasterForm : public TForm
{
public:
    using TForm::TForm;
    TEdit *Edit = nullptr;
    TEdit *Other = nullptr;
    // Key-downs and characters are logged apart, so a key that arrives as one but not the other
    // shows up.
    QList<WORD> KeysDown;
    QString Chars;

protected:
    void BuildComponents() override
    {
        SetBounds(40, 40, 300, 200);
        Edit = new TEdit(this);
        Edit->SetName(QStringLiteral("Edit"));
        Edit->SetParent(this);
        Edit->SetBounds(10, 10, 200, 24);
        // Both handlers take the key by reference and leave it unchanged, so logging does not
        // alter what the edit then does with it.
        Edit->OnKeyDown = [this](QObject *, WORD &key, TShiftState) { KeysDown << key; };
        Edit->OnKeyPress = [this](QObject *, QChar &key) { Chars += key; };
        Other = new TEdit(this);
        Other->SetName(QStringLiteral("Other"));
        Other->SetParent(this);
        Other->SetBounds(10, 40, 200, 24);
    }
};

class ToolTipFrmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Switched on before either form exists, so that the tests move the close timer with
        // AdvanceTimerClock instead of waiting.
        SetManualTimerClock(true);
        Master.reset(TForm::Create<TMasterForm>(nullptr));
        Master->Show();
        Tip.reset(TForm::Create<TToolTipFrm>(Master.get()));
        // The master is the edit itself, not the form handed to Create.
        Tip->Master = Master->Edit;
        Tip->MsgLabel->SetCaption(QStringLiteral("Sfat"));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The tip goes first because it was created on the master form and points at that form's
        // edit.
        Tip.reset();
        Master.reset();
        SetManualTimerClock(false);
    }

    std::unique_ptr<TMasterForm> Master;
    std::unique_ptr<TToolTipFrm> Tip;
};

} // namespace

TEST_F(ToolTipFrmTest, IsARegisteredTitleFormWithoutBarOrScripts)
{
    KvxFormsInit();
    EXPECT_NE(GetClass(QStringLiteral("TToolTipFrm")), nullptr);
    KvxFormsDone();
    EXPECT_TRUE(Tip->SkipSQLParams);
    EXPECT_EQ(Tip->TitleBar(), Tip->KvxTitleBar1);
    EXPECT_FALSE(Tip->KvxTitleBar1->Visible());
    EXPECT_FALSE(Tip->TClose->Enabled());
}

TEST_F(ToolTipFrmTest, ClosesAfterTwoSecondsAndGivesTheMasterTheFocus)
{
    // Focus starts on Other; otherwise the final check for Edit would pass even if closing moved
    // nothing.
    Master->Other->SetFocus();
    ASSERT_EQ(Master->ActiveControl(), Master->Other);
    Tip->Show();
    QApplication::processEvents();
    ASSERT_TRUE(Tip->TClose->Enabled());

    // Stops one tick short of the interval, so the next single tick pins the exact moment of
    // closing.
    AdvanceTimerClock(TToolTipFrm::CloseInterval - 1);
    EXPECT_TRUE(Tip->Visible());
    AdvanceTimerClock(1);
    EXPECT_FALSE(Tip->Visible());
    EXPECT_FALSE(Tip->TClose->Enabled());
    EXPECT_EQ(Master->ActiveControl(), Master->Edit);

    // Shown again, it runs again; a master gone meanwhile is simply not focused.
    Tip->Show();
    // The tip's Master is expected to become null by itself, whereas the form's Edit is a plain
    // pointer and is cleared by hand.
    delete Master->Edit;
    Master->Edit = nullptr;
    EXPECT_EQ(Tip->Master, nullptr);
    AdvanceTimerClock(TToolTipFrm::CloseInterval);
    EXPECT_FALSE(Tip->Visible());
}

TEST_F(ToolTipFrmTest, TypedKeysReachTheMasterOnce)
{
    Tip->Show();
    QApplication::processEvents();
    // Keys as the keyboard delivers them: the key with the text it types.
    const std::pair<Qt::Key, QString> typed[] = {
        {Qt::Key_A, QStringLiteral("a")}, {Qt::Key_B, QStringLiteral("b")}, {Qt::Key_Return, {}}};
    for (const auto &[key, text] : typed) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // Sent to the tip's own widget, never to the edit, so whatever the edit logs was passed on
        // by the tip.
        QCoreApplication::sendEvent(Tip->Handle(), &press);
    }
    QApplication::processEvents();

    // Forwarding both the key and its character as typing would give "aabb" here. Return adds no
    // text, yet still appears below as "\r" although its event carried an empty string.
    EXPECT_EQ(Master->Edit->Text(), QStringLiteral("ab"));
    EXPECT_EQ(Master->KeysDown, (QList<WORD>{'A', 'B'})) << "Enter goes as a character only";
    EXPECT_EQ(Master->Chars, QStringLiteral("ab\r"));
}
