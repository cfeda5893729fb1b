/*
 * Gives a panel that hands its enabled state down to its children, and a toolbar built on it that
 * reaches buttons by kind. Two records work together: an array with one slot per kind answers the
 * by-kind calls, and a list remembers the kind each button was last filed under. File writes both;
 * SetChildAt uses it for a non-null button, and KindSlotChanged uses it after emptying the old
 * slot. When a component is removed, Notification clears what both hold about it.
 */
#include "framework/controls/KvxToolbars.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxPlainButton.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/Messages.h"

#include <algorithm>
#include <mutex>

namespace {

// Guards the array subscripts, since an enum variable can hold a value outside its enumerators: -1
// and KvxButtonKindCount are both refused.
bool ValidKind(TKvxButtonKind kind)
{
    const int ordinal = static_cast<int>(kind);
    return ordinal >= 0 && ordinal < KvxButtonKindCount;
}

} // namespace

TKvxToolbar::TKvxToolbar(TComponent *owner)
    : TPanel(owner)
{
    if (!ParentFont())
        Font()->SetHeight(-11);
    SetBounds(Left(), Top(), 100, 210);
    SetControlStyle((ControlStyle() & ~TControlStyle(csSetCaption)) | csOpaque);
}

void TKvxToolbar::WndProc(TMessage &message)
{
    switch (message.Msg) {
    // Answered without asking the base class, so the arrow keys come to the toolbar instead of
    // moving the focus in a dialog.
    case WM_GETDLGCODE:
        message.Result = DLGC_WANTARROWS;
        return;
    case CM_ENABLEDCHANGED:
        // Every child follows the toolbar, whatever state it had, buttons or not.
        for (int i = 0; i < ControlCount(); ++i)
            Controls(i)->SetEnabled(Enabled());
        return;
    default:
        TPanel::WndProc(message);
    }
}

TKvxBtnToolbar::TKvxBtnToolbar(TComponent *owner)
    : TKvxToolbar(owner)
{}

void TKvxBtnToolbar::File(TButton *button, TKvxButtonKind kind)
{
    if (!ValidKind(kind))
        return;
    FButtons[kind] = button;
    // A button filed before gets its record's kind rewritten, so the list holds one record per
    // button. Emptying the slot of the former kind is left to KindSlotChanged.
    auto it = std::find_if(FFiled.begin(), FFiled.end(),
                           [button](const TFiled &f) { return f.Button.data() == button; });
    if (it != FFiled.end())
        it->Kind = kind;
    else
        FFiled.push_back({button, kind});
}

TButton *TKvxBtnToolbar::ButtonAt(TKvxButtonKind index) const
{
    if (!ValidKind(index))
        return nullptr;
    return FButtons[index].data();
}

void TKvxBtnToolbar::SetChildAt(TButton *childBtn, TKvxButtonKind btnKind)
{
    if (!ValidKind(btnKind))
        return;
    if (childBtn)
        File(childBtn, btnKind);
    else
        FButtons[btnKind] = nullptr;
}

bool TKvxBtnToolbar::ButtonEnabled(TKvxButtonKind index) const
{
    const TButton *button = ButtonAt(index);
    // False stands for a disabled button, an empty slot and an invalid kind alike; ButtonAt tells
    // these apart.
    return button && button->Enabled();
}

void TKvxBtnToolbar::SetButtonEnabled(TKvxButtonKind index, bool value)
{
    if (TButton *button = ButtonAt(index))
        button->SetEnabled(value);
}

bool TKvxBtnToolbar::ButtonVisible(TKvxButtonKind index) const
{
    const TButton *button = ButtonAt(index);
    return button && button->Visible();
}

void TKvxBtnToolbar::SetButtonVisible(TKvxButtonKind index, bool value)
{
    if (TButton *button = ButtonAt(index))
        button->SetVisible(value);
}

bool TKvxBtnToolbar::ButtonIsCancel(TKvxButtonKind index) const
{
    const TButton *button = ButtonAt(index);
    return button && button->Cancel();
}

void TKvxBtnToolbar::SetButtonIsCancel(TKvxButtonKind index, bool value)
{
    if (TButton *button = ButtonAt(index))
        button->SetCancel(value);
}

void TKvxBtnToolbar::ExportButtons(TKvxButtonList &butoane) const
{
    for (const QPointer<TButton> &button : FButtons)
        if (button)
            butoane.Add(button.data(), button->Enabled());
}

void TKvxBtnToolbar::KindSlotChanged(TButton *button, TKvxButtonKind oldKind,
                                     TKvxButtonKind newKind)
{
    // Records of freed buttons hold null pointers and can match no button, so they are dropped
    // before the search.
    std::erase_if(FFiled, [](const TFiled &f) { return f.Button.isNull(); });
    const bool known = std::any_of(FFiled.begin(), FFiled.end(),
                                   [button](const TFiled &f) { return f.Button.data() == button; });
    // A button just created under the toolbar's ownership has no old slot to give up.
    if ((known || button->Owner() != this) && ValidKind(oldKind))
        FButtons[oldKind] = nullptr;
    // Filing comes after the old slot is emptied: with equal old and new kinds, the reverse order
    // would leave the button without its slot.
    File(button, newKind);
}

void TKvxBtnToolbar::Notification(TComponent *component, TOperation operation)
{
    if (component && operation == TOperation::opRemove) {
        auto it = std::find_if(FFiled.begin(), FFiled.end(), [component](const TFiled &f) {
            return f.Button.data() == component;
        });
        if (it != FFiled.end()) {
            FButtons[it->Kind] = nullptr;
            FFiled.erase(it);
        }
        // A button filed by hand and never recorded still leaves its slots.
        for (QPointer<TButton> &slot : FButtons)
            if (slot.data() == component)
                slot = nullptr;
    }
    // The base class hears each notification, insertions included, after the toolbar has dropped
    // its own references.
    TKvxToolbar::Notification(component, operation);
}

void RegisterKvxToolbarClasses()
{
    // Repeated or concurrent calls register the classes a single time.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TKvxToolbar>();
        RegisterClass<TKvxBtnToolbar>();
    });
}

TButton *TKvxBtnToolbar::EditButton() const
{
    // Searches by component name, not by slot; a component of that name which is no TButton gives
    // nullptr.
    return qobject_cast<TButton *>(FindComponent(QStringLiteral("BEdit")));
}
