// Button toolbars: filing buttons by kind and keeping the slots honest when buttons change kind,
// leave or are freed, the export in kind order, the cascade of Enabled, the arrow keys and the
// click notice by kind.

#include "ButtonFixtures.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/controls/KvxToolbars.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/framework/StartupModules.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A toolbar that records the kinds its buttons report, as the navigator toolbars do.
class RecordingToolbar : public TKvxBtnToolbar
{
public:
    using TKvxBtnToolbar::TKvxBtnToolbar;
    // Called when a button on the toolbar is clicked, with the button's current kind. Nothing is
    // forwarded, so a test sees just the recorded list.
    void ClickMe(TKvxButtonKind kind) override { Clicks.push_back(kind); }
    std::vector<TKvxButtonKind> Clicks;
};

class BtnToolbar : public ImageSourceSuite
{
protected:
    // The form owns the toolbar and is rebuilt for each test, so no slot carries over from one
    // test to the next.
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Bar = new RecordingToolbar(Form.get());
        Bar->SetParent(Form.get());
        Form->Show();
    }
    // The toolbar is both owner and parent here. Ownership is what files the button at once; a
    // button that merely has the toolbar as parent waits for a kind change, as the tests with
    // foreign buttons show.
    TKvxNiceButton *Owned(TKvxButtonKind kind)
    {
        auto *button = new TKvxNiceButton(Bar, kind);
        button->SetParent(Bar);
        return button;
    }
    // Flattens the exported list into a vector that tests can compare. The pointers still belong
    // to the buttons' owners.
    static std::vector<TButton *> Exported(TKvxBtnToolbar *bar)
    {
        TKvxButtonList list;
        bar->ExportButtons(list);
        std::vector<TButton *> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.Buttons(i));
        return out;
    }

    std::unique_ptr<TForm> Form;
    // Owned by Form, so it must not be deleted here.
    RecordingToolbar *Bar = nullptr;
};

TEST_F(BtnToolbar, ConstructionDefaults)
{
    EXPECT_EQ(Bar->Width(), 100);
    EXPECT_EQ(Bar->Height(), 210);
    // A negative height measures the characters without the leading: 8 points at 96 per inch is
    // 10.67 pixels, rounded to 11.
    EXPECT_EQ(Bar->Font()->Height(), -11);
    for (int kind = 0; kind < KvxButtonKindCount; ++kind)
        EXPECT_EQ(Bar->ButtonAt(TKvxButtonKind(kind)), nullptr);
    // Asking for the arrow keys keeps dialog navigation from using them to move the focus away.
    EXPECT_EQ(Bar->Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
}

// A slot holds one button, and no fallback to an older one is kept. If either of two buttons of
// the same kind is freed, the slot is emptied, even when the one freed was not the one filed.
TEST_F(BtnToolbar, LatestOwnedButtonOfAKindWinsAndEitherFreedEmptiesTheSlot)
{
    // Both orders of freeing are tried. Each pass deletes both buttons, so the second starts with
    // an empty slot.
    for (const bool freeFirst : {true, false}) {
        SCOPED_TRACE(freeFirst ? "free first" : "free latest");
        TKvxNiceButton *first = Owned(mkSave);
        TKvxNiceButton *latest = Owned(mkSave);
        EXPECT_EQ(Bar->ButtonAt(mkSave), latest);
        EXPECT_EQ(Bar->ButtonAt(mkCustom), nullptr);
        delete (freeFirst ? first : latest);
        EXPECT_EQ(Bar->ButtonAt(mkSave), nullptr);
        delete (freeFirst ? latest : first);
        EXPECT_EQ(Bar->ButtonAt(mkSave), nullptr);
    }
}

TEST_F(BtnToolbar, KindChangeRefilesAndReplaces)
{
    TKvxNiceButton *save = Owned(mkSave);
    TKvxNiceButton *edit = Owned(mkEdit);
    // The move has two halves: the old slot is emptied, and the new one is taken over from the
    // button that held it.
    save->SetKind(mkEdit);
    EXPECT_EQ(Bar->ButtonAt(mkEdit), save);
    EXPECT_EQ(Bar->ButtonAt(mkSave), nullptr);
    // The replaced button stays on the toolbar, unfiled.
    EXPECT_EQ(edit->Parent(), Bar);

    // A button owned elsewhere but parented on the toolbar is filed by its kind changes too.
    auto *foreign = new TKvxNiceButton(Form.get(), mkOK);
    // Setting the parent alone files nothing; it is the kind change below that makes the toolbar
    // take the button in.
    foreign->SetParent(Bar);
    EXPECT_EQ(Bar->ButtonAt(mkOK), nullptr);
    foreign->SetKind(mkCancel);
    EXPECT_EQ(Bar->ButtonAt(mkCancel), foreign);
}

TEST_F(BtnToolbar, ButtonOwnedByTheFormAndFreedLeavesAnEmptySlot)
{
    auto *foreign = new TKvxNiceButton(Form.get(), mkOK);
    foreign->SetParent(Bar);
    foreign->SetKind(mkPrint);
    ASSERT_EQ(Bar->ButtonAt(mkPrint), foreign);
    // The toolbar is not the owner, yet it must hear of the deletion. Otherwise the slot would
    // keep a dangling pointer that the export and the property calls below would follow.
    delete foreign;
    EXPECT_EQ(Bar->ButtonAt(mkPrint), nullptr);
    EXPECT_TRUE(Exported(Bar).empty());
    // Writing to an empty slot does nothing and is not remembered, so the reading that follows
    // answers false.
    Bar->SetButtonEnabled(mkPrint, true);
    EXPECT_FALSE(Bar->ButtonEnabled(mkPrint));
    EXPECT_FALSE(Bar->ButtonVisible(mkPrint));
}

TEST_F(BtnToolbar, ButtonLeavingTheToolbarsOwnershipEmptiesItsSlot)
{
    TKvxNiceButton *save = Owned(mkSave);
    // Nothing here changes the parent, so it is the loss of ownership that empties the slot. The
    // form then becomes the new owner and frees the button.
    Bar->RemoveComponent(save);
    Form->InsertComponent(save);
    EXPECT_EQ(Bar->ButtonAt(mkSave), nullptr);
}

TEST_F(BtnToolbar, PlainButtonsAreFiledByTheirKind)
{
    // TKvxButton is a different class from the one Owned makes, but it is filed by the same rule
    // of ownership and kind.
    auto *plain = new TKvxButton(Bar, mkDelete);
    plain->SetParent(Bar);
    EXPECT_EQ(Bar->ButtonAt(mkDelete), plain);
    EXPECT_EQ(Bar->ButtonAt(mkCustom), nullptr);
    delete plain;
    EXPECT_EQ(Bar->ButtonAt(mkDelete), nullptr);
}

TEST_F(BtnToolbar, PlainButtonIsRefiledOnKindChangeAndItsClickReachesTheToolbar)
{
    auto *plain = new TKvxButton(Bar, mkSave);
    plain->SetParent(Bar);
    TKvxNiceButton *edit = Owned(mkEdit);
    // The slot is taken from a button of the other class, so both classes share one table.
    plain->SetKind(mkEdit);
    EXPECT_EQ(Bar->ButtonAt(mkEdit), plain);
    EXPECT_EQ(Bar->ButtonAt(mkSave), nullptr);
    EXPECT_EQ(edit->Parent(), Bar);

    // Owned by the form, parented on the toolbar: filed by its kind change.
    auto *foreign = new TKvxButton(Form.get(), mkOK);
    foreign->SetParent(Bar);
    foreign->SetKind(mkPrint);
    EXPECT_EQ(Bar->ButtonAt(mkPrint), foreign);
    delete foreign;
    EXPECT_EQ(Bar->ButtonAt(mkPrint), nullptr);

    // The click must report mkEdit, the kind the button has now, not mkSave, with which it was
    // made.
    plain->Click();
    ASSERT_EQ(Bar->Clicks.size(), 1u);
    EXPECT_EQ(Bar->Clicks[0], mkEdit);
}

TEST_F(BtnToolbar, SlotPropertiesReachTheButtonAndEmptySlotsAnswerFalse)
{
    TKvxNiceButton *cancel = Owned(mkCancel);
    Bar->SetButtonEnabled(mkCancel, false);
    Bar->SetButtonVisible(mkCancel, false);
    Bar->SetButtonIsCancel(mkCancel, true);
    EXPECT_FALSE(cancel->Enabled());
    EXPECT_FALSE(cancel->Visible());
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_TRUE(Bar->ButtonIsCancel(mkCancel));

    // No button of this kind exists, so both settings are dropped and both readings stay false.
    Bar->SetButtonVisible(mkHelp, true);
    Bar->SetButtonIsCancel(mkHelp, true);
    EXPECT_FALSE(Bar->ButtonVisible(mkHelp));
    EXPECT_FALSE(Bar->ButtonIsCancel(mkHelp));

    // Kinds outside the table are empty slots, not faults.
    Bar->SetButtonEnabled(TKvxButtonKind(KvxButtonKindCount), true);
    // Valid kinds run from 0 to KvxButtonKindCount - 1. This index and the one above test just
    // outside each end.
    EXPECT_EQ(Bar->ButtonAt(TKvxButtonKind(-1)), nullptr);
}

TEST_F(BtnToolbar, ExportListsInKindOrderWithEnabledState)
{
    // Made in the order help, first, add but exported as first, add, help: the order follows the
    // kinds, not the creation.
    TKvxNiceButton *help = Owned(mkHelp);
    TKvxNiceButton *first = Owned(mkFirst);
    TKvxNiceButton *add = Owned(mkAdd);
    add->SetEnabled(false);
    TKvxButtonList list;
    Bar->ExportButtons(list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Buttons(0), first);
    EXPECT_EQ(list.Buttons(1), add);
    EXPECT_EQ(list.Buttons(2), help);
    EXPECT_TRUE(list.Enabled(0));
    // The list carries the enabled state along with the button, and a disabled button is still
    // exported.
    EXPECT_FALSE(list.Enabled(1));

    StartModule(QStringLiteral("KvxButtons"));
    EXPECT_NE(GetClass(QStringLiteral("TKvxBtnToolbar")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TKvxToolbar")), nullptr);
}

TEST_F(BtnToolbar, EnabledCascadesToEveryChild)
{
    TKvxNiceButton *save = Owned(mkSave);
    // Disabled on its own before the toolbar is touched. Enabling the toolbar later enables it as
    // well, so a button's individual state does not survive the cascade.
    save->SetEnabled(false);
    // Owned by the form and only parented on the toolbar, which shows that the cascade follows the
    // parent and is not limited to buttons.
    auto *label = new TLabel(Form.get());
    label->SetParent(Bar);
    Bar->SetEnabled(false);
    EXPECT_FALSE(save->Enabled());
    EXPECT_FALSE(label->Enabled());
    Bar->SetEnabled(true);
    EXPECT_TRUE(save->Enabled());
    EXPECT_TRUE(label->Enabled());
}

TEST_F(BtnToolbar, ClickReachesTheToolbarWithTheKind)
{
    TKvxNiceButton *next = Owned(mkNext);
    next->Click();
    ASSERT_EQ(Bar->Clicks.size(), 1u);
    EXPECT_EQ(Bar->Clicks[0], mkNext);
}

} // namespace
