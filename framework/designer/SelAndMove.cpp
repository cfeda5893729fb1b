/*
 * Shows a modal check list whose lines can be ticked and dragged into a new order, then joins the
 * ticked texts. A drag passes through four handlers: the start copies the line's text, object and
 * tick into members, hovering moves the selection, the drop deletes the line and inserts the copy,
 * and the end restores the tick. Those members are the only link between the handlers.
 */
#include "framework/designer/SelAndMove.h"

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/DragDrop.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/StdCtrls.h"

#include <algorithm>
#include <memory>

namespace {

TKvxNiceButton *MakeOrderButton(TComponent *owner, TWinControl *parent, const char *name,
                                const QString &caption, TKvxButtonKind kind, TModalResult result)
{
    // The caption and modal result follow the kind, so the values passed in win over any the kind
    // sets.
    auto *button = new TKvxNiceButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetAlign(alRight);
    button->SetWidth(80);
    button->SetKind(kind);
    button->SetCaption(caption);
    button->SetModalResult(result);
    return button;
}

} // namespace

TESelAndMove::TESelAndMove(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TESelAndMove::~TESelAndMove() = default;

void TESelAndMove::BuildComponents()
{
    SetName(QStringLiteral("ESelAndMove"));
    SetCaption(QStringLiteral("Valori predefinite pentru campul"));
    SetClientWidth(263);
    SetClientHeight(303);
    Constraints()->MinWidth = 284;
    Constraints()->MinHeight = 284;
    SetPosition(poMainFormCenter);

    TPanel *bottom = NewBarePanel(this, this, QStringLiteral("PButtons"), alBottom);
    bottom->SetHeight(32);
    BRefacere =
        MakeOrderButton(this, bottom, "BRefacere", QStringLiteral("Renunt"), mkExit, mrCancel);
    BRefacere->SetCancel(true);
    btOK = MakeOrderButton(this, bottom, "btOK", QStringLiteral("O&K"), mkOK, mrOk);
    CToate = new TCheckBox(this);
    CToate->SetName(QStringLiteral("CToate"));
    CToate->SetParent(bottom);
    CToate->SetBounds(8, 8, 70, 17);
    CToate->SetCaption(QStringLiteral("Toate"));
    CToate->OnClick = [this](QObject *) { CToateClick(); };

    ListaOptiuni = new TCheckListBox(this);
    ListaOptiuni->SetName(QStringLiteral("ListaOptiuni"));
    ListaOptiuni->SetParent(this);
    ListaOptiuni->SetAlign(alClient);
    ListaOptiuni->SetItemHeight(13);
    // Dragging within the list is wired here; the hover and drop handlers need just the pointer's
    // y, as a line is found by its height alone.
    TDragSettings *drag = TDragSettings::Of(ListaOptiuni);
    drag->DragMode = dmAutomatic;
    drag->OnStartDrag = [this](QObject *) { ListaOptiuniStartDrag(); };
    drag->OnDragOver = [this](QObject *, QObject *, int, int y, TDragState, bool &accept) {
        ListaOptiuniDragOver(y, accept);
    };
    drag->OnDragDrop = [this](QObject *, QObject *, int, int y) { ListaOptiuniDragDrop(y); };
    drag->OnEndDrag = [this](QObject *, QObject *, int, int) { ListaOptiuniEndDrag(); };
}

int TESelAndMove::LineAt(int y, int last) const
{
    const int height = std::max(1, ListaOptiuni->ItemHeight());
    return std::clamp(y / height + ListaOptiuni->TopIndex(), 0, std::max(0, last));
}

void TESelAndMove::ListaOptiuniStartDrag()
{
    const int index = ListaOptiuni->ItemIndex();
    if (index < 0 || index >= ListaOptiuni->Count())
        return;
    DragIndex = index;
    DragItem = ListaOptiuni->Items()->Strings(index);
    DragObj = ListaOptiuni->Items()->Objects(index);
    DragChecked = ListaOptiuni->Checked(index);
    // Forgets the previous drop, so that a drag ending without one leaves the ticks alone.
    DropIndex = -1;
}

void TESelAndMove::ListaOptiuniDragOver(int y, bool &accept)
{
    accept = true;
    if (ListaOptiuni->Count() > 0)
        ListaOptiuni->SetItemIndex(LineAt(y, ListaOptiuni->Count() - 1));
}

void TESelAndMove::ListaOptiuniDragDrop(int y)
{
    // Since hovering accepts any source, a drop may arrive with no line picked up here; the empty
    // text tells.
    if (DragItem.isEmpty() || DragIndex < 0 || DragIndex >= ListaOptiuni->Count())
        return;
    ListaOptiuni->Items()->Delete(DragIndex);
    DropIndex = LineAt(y, ListaOptiuni->Count());
    ListaOptiuni->Items()->InsertObject(DropIndex, DragItem, DragObj.data());
    ListaOptiuni->SetItemIndex(DropIndex);
}

void TESelAndMove::ListaOptiuniEndDrag()
{
    DragItem.clear();
    // The drop inserts text and object but no tick, so the tick saved at the start is applied at
    // the new position.
    if (DropIndex >= 0 && DropIndex < ListaOptiuni->Count())
        ListaOptiuni->SetChecked(DropIndex, DragChecked);
    DragIndex = -1;
}

void TESelAndMove::CToateClick()
{
    const bool tick = CToate->Checked();
    for (int i = 0; i < ListaOptiuni->Count(); ++i)
        ListaOptiuni->SetChecked(i, tick);
}

bool SelectAndOrderItems(const QList<TOrderedItem> &items, const QString &caption, QString &text)
{
    const std::unique_ptr<TESelAndMove> dialog(TForm::Create<TESelAndMove>(Application.Get()));
    dialog->SetCaption(caption);
    for (const TOrderedItem &item : items) {
        const int index = dialog->ListaOptiuni->Items()->Add(item.Text);
        dialog->ListaOptiuni->SetChecked(index, item.Ticked);
    }
    // Cleared before the dialog runs, so the caller gets an empty text when it closes without OK.
    text.clear();
    if (dialog->ShowModal() != mrOk)
        return false;
    QStringList ticked;
    // Reads the lines as they now stand: from A ticked, B unticked and C ticked, with C dragged to
    // the top, the text is "C;A".
    for (int i = 0; i < dialog->ListaOptiuni->Count(); ++i)
        if (dialog->ListaOptiuni->Checked(i))
            ticked << dialog->ListaOptiuni->Items()->Strings(i);
    text = ticked.join(u';');
    return true;
}
