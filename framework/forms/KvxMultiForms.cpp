/*
 * Tracks open edit documents in a fixed array of slots and moves the process's current connection
 * from one to another. A new document goes through NewItem, which gives it a slot, and then
 * EngageCurrent, which colours it, ties it to that slot's panel and button and selects it.
 * SelectItem does the actual switch of connection, module variables and title. An item's
 * destructor empties its slot through Owner, after which SetNextForm can pick another open
 * document. The array holds plain pointers, so that destructor is what keeps a slot from pointing
 * at a freed item.
 */
#include "framework/forms/KvxMultiForms.h"

#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxSpeedButton.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxFormPartsFace.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

#include <algorithm>

namespace {

// Slot colours, by slot number modulo 8 (blue, green, red from the high byte down).
constexpr std::array<TColor, TMultiFormsObj::MaxForms> SlotColors = {
    0xD39981, 0xB89754, 0xAF9F70, 0xA4777B, 0x8176BC, 0x87AF72, 0x9DC1C7, 0xAEC477};

// The code of the record an edit form shows: the first field of its main data source's
// dataset; 0 without an open dataset.
qint64 EditFormRecordCode(const TKvxDBEditForm *form)
{
    const TDataSet *dataSet = form && form->MainSource ? form->MainSource->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active() || dataSet->FieldCount() == 0)
        return 0;
    return dataSet->Fields()[0]->AsLargeInt();
}

} // namespace

// --- TMultiFormsItem ---------------------------------------------------------------------------

TMultiFormsItem::TMultiFormsItem(TMultiFormsObj *aOwner)
    : Owner(aOwner)
{}

TMultiFormsItem::~TMultiFormsItem()
{
    // Owner is null once the set has been destroyed, and then there is no slot to empty. Panel and
    // Button are guarded pointers, so controls freed earlier are skipped below.
    if (Owner)
        Owner->ForgetItem(this);
    if (Panel) {
        Panel->SetEnabled(false);
        if (Panel->Parent())
            Panel->SetColor(Panel->Parent()->Color());
    }
    if (Button) {
        Button->SetCaption(QStringLiteral("..."));
        Button->SetDown(false);
    }
}

void TMultiFormsItem::SetCaption(const QString &s)
{
    Caption = s;
    if (Button)
        Button->SetCaption(s);
}

// --- TMultiFormsObj ----------------------------------------------------------------------------

TMultiFormsObj::TMultiFormsObj(TKvxDBModule *aOrigModul, TForm *aSearchForm)
    : MainConnection(KvxMent32Global::g_CurrentConnection)
    , OrigModul(aOrigModul)
    , SearchForm(aSearchForm)
{}

TMultiFormsObj::~TMultiFormsObj()
{
    // The destructor of an item calls through Owner, so items still in a slot must lose that
    // pointer before the set goes.
    for (TMultiFormsItem *item : Items)
        if (item && item->Owner == this)
            item->Owner = nullptr;
}

TColor TMultiFormsObj::SlotColor(qint32 index)
{
    const qint32 slot = index % MaxForms;
    // The remainder of a negative number is negative in C++: index -1 gives -1 and is moved to
    // slot 7, which keeps the array access in range.
    return SlotColors[static_cast<size_t>(slot < 0 ? slot + MaxForms : slot)];
}

qint32 TMultiFormsObj::ItemsCount() const
{
    return static_cast<qint32>(std::count_if(Items.begin(), Items.end(),
                                             [](const TMultiFormsItem *item) { return item; }));
}

bool TMultiFormsObj::TooManyForms() const
{
    // The limit is the field Cate, not MaxForms, so a set can be held to fewer documents: with
    // Cate at 3 the warning comes once three are open.
    if (ItemsCount() < Cate)
        return false;
    KvxUserTalk::Show(QStringLiteral("Maxim ") + QString::number(Cate) +
                          QStringLiteral(" documente!"),
                      MLCtrl32Text(&TMLCtrl32::mlAtentie), mtWarning);
    return true;
}

void TMultiFormsObj::NewItem(TMultiFormsItem *aItem)
{
    // The lowest free slot wins: with 0, 1 and 3 taken the item goes to 2. With none free
    // ItemIndex stays where the last call left it and that slot is overwritten; the item that was
    // there is not deleted.
    const auto freeSlot = std::find(Items.begin(), Items.end(), nullptr);
    if (freeSlot != Items.end())
        ItemIndex = static_cast<qint32>(freeSlot - Items.begin());
    else if (ItemIndex < 0)
        ItemIndex = 0;
    Items[static_cast<size_t>(ItemIndex)] = aItem;
    aItem->Index = ItemIndex;
    aItem->Owner = this;
}

void TMultiFormsObj::EngageCurrent(TMultiFormsItem *aItem)
{
    // The previous item must be released first, because SelectItem below replaces CurrentItem
    // without hiding its form or raising its button.
    ReleaseCurrent();
    const TColor color = SlotColor(aItem->Index);
    if (aItem->EditForm)
        aItem->EditForm->SetColor(color);
    TWinControl *panel = nullptr;
    for (int i = 0; PBtn && i < PBtn->ControlCount(); ++i) {
        auto *sub = qobject_cast<TWinControl *>(PBtn->Controls(i));
        // The panel is matched by ItemIndex, the slot NewItem filled last, while the colour comes
        // from the item's own Index. Call this right after NewItem for the same item so that both
        // name one slot.
        if (sub && sub->Tag() == ItemIndex) {
            panel = sub;
            break;
        }
    }
    if (panel) {
        aItem->Panel = panel;
        panel->SetColor(color);
        panel->SetEnabled(true);
        if (panel->ControlCount() > 0)
            aItem->Button = qobject_cast<TKvxNiceSpeedButton *>(panel->Controls(0));
    }
    if (aItem->Button) {
        aItem->Button->SetDown(true);
        if (!aItem->Caption.isEmpty())
            aItem->Button->SetCaption(aItem->Caption);
    }
    // Shows nothing: a hidden form stays hidden. An item that got no button is not selected, and
    // the current connection stays as it was.
    SelectItem(aItem, false);
}

// Hides the form but leaves the current connection and module variables alone; they change at the
// next SelectItem.
void TMultiFormsObj::ReleaseCurrent()
{
    if (!CurrentItem)
        return;
    if (CurrentItem->Button)
        CurrentItem->Button->SetDown(false);
    if (CurrentItem->EditForm)
        CurrentItem->EditForm->Hide();
    CurrentItem = nullptr;
}

void TMultiFormsObj::SelectItem(TMultiFormsItem *aItem, bool withShow)
{
    if (!aItem || !aItem->Button)
        return;
    CurrentItem = aItem;
    aItem->Button->SetDown(true);
    // Set before the title is built below, which reads the connection's name from this global.
    KvxMent32Global::g_CurrentConnection = aItem->Connection;
    const IKvxEditFormSearch *search = KvxFaceOf<IKvxEditFormSearch>(SearchForm.data());
    if (TKvxDBModule *viewModule = search ? search->ViewModule() : nullptr;
        viewModule && aItem->Modul)
        viewModule->SetCurrentModuleVar(aItem->Modul);
    TKvxDBEditForm *const form = aItem->EditForm;
    // Done before the test for a form: an item without one passes record code 0.
    SetRecIdDocListare(aItem->Connection, EditFormRecordCode(form));
    if (!form)
        return;
    if (TKvxTitleBar *bar = form->TitleBar()) {
        const TKvxSQLConnection *current = KvxMent32Global::g_CurrentConnection;
        // A form captioned "Orders" on connection C1 with module M1 reads "Orders  ***Module:
        // C1.M1"; a missing connection or module leaves its name empty.
        bar->SetCaption(form->Caption() + QStringLiteral("  ***Module: ") +
                        (current ? current->Name() : QString()) + u'.' +
                        (aItem->Modul ? aItem->Modul->Name() : QString()));
    }
    form->MultiFormCaption();
    if (withShow)
        form->Show();
    if (form->Visible())
        form->SetFocus();
}

void TMultiFormsObj::SetNextForm()
{
    for (auto it = Items.rbegin(); it != Items.rend(); ++it) {
        if (*it) {
            SelectItem(*it, true);
            return;
        }
    }
    if (auto *search = KvxFaceOf<IKvxEditFormSearch>(SearchForm.data()))
        search->ReloadMulti();
}

void TMultiFormsObj::ForgetItem(TMultiFormsItem *aItem)
{
    // A slot reused while its item was still open holds the newer item.
    if (aItem->Index >= 0 && aItem->Index < MaxForms &&
        Items[static_cast<size_t>(aItem->Index)] == aItem)
        Items[static_cast<size_t>(aItem->Index)] = nullptr;
    // Cleared even when another item was current, so the caller has to select one again, for
    // instance with SetNextForm.
    CurrentItem = nullptr;
}
