#pragma once
// Button toolbars.
//
// TKvxToolbar: a panel that hosts framework buttons and hears every click of a child button
// with the button's kind; it wants the arrow keys, and its Enabled value reaches every child.
//
// TKvxBtnToolbar: keeps one slot per button kind, so that its users enable, show, hide or
// cancel-mark a button by its kind rather than by component. The slots do not own the buttons
// and are guarded: a button that is freed or leaves the toolbar's ownership empties its slot,
// whoever owned it.

#include "framework/base/KvxButtonBarFace.h"
#include "framework/controls/KvxButtonKindType.h"
#include "framework/controls/KvxButtons.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#include <QPointer>
#include <array>
#include <vector>

class TKvxButtonList;

class TKvxToolbar : public TPanel, public IKvxClickMe
{
    Q_OBJECT
public:
    explicit TKvxToolbar(TComponent *owner);

    // Told after a child button's click; descendants give it a meaning.
    void ClickMe(TKvxButtonKind kind) override { Q_UNUSED(kind); }

    void WndProc(TMessage &message) override;
};

class TKvxBtnToolbar : public TKvxToolbar, public IKvxKindSlots, public IKvxButtonBar
{
    Q_OBJECT
public:
    explicit TKvxBtnToolbar(TComponent *owner);

    bool ButtonEnabled(TKvxButtonKind index) const;
    void SetButtonEnabled(TKvxButtonKind index, bool value);
    bool ButtonVisible(TKvxButtonKind index) const;
    void SetButtonVisible(TKvxButtonKind index, bool value);
    bool ButtonIsCancel(TKvxButtonKind index) const;
    void SetButtonIsCancel(TKvxButtonKind index, bool value);

    // The button filed for the kind, nullptr for an empty slot.
    TButton *ButtonAt(TKvxButtonKind index) const;
    // Files childBtn under btnKind (nullptr empties the slot).
    void SetChildAt(TButton *childBtn, TKvxButtonKind btnKind);
    // Adds every filed button with its Enabled to the list, in kind order.
    void ExportButtons(TKvxButtonList &butoane) const;
    // Its buttons join its form's button list, whose enabled states the form sets; a bar whose
    // buttons follow something else (a record navigator's, its dataset) answers false.
    virtual bool ButtonsFollowTheForm() const { return true; }
    TButton *EditButton() const override;

    void KindSlotChanged(TButton *button, TKvxButtonKind oldKind, TKvxButtonKind newKind) override;

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    // The kind each owned or refiled button was last filed under, so that its removal empties
    // that slot even when the button is past telling its kind.
    struct TFiled
    {
        QPointer<TComponent> Button;
        TKvxButtonKind Kind;
    };
    void File(TButton *button, TKvxButtonKind kind);

    std::array<QPointer<TButton>, KvxButtonKindCount> FButtons;
    std::vector<TFiled> FFiled;
};

// Registers the toolbar classes and installs the form's toolbar export.
void RegisterKvxToolbarClasses();
