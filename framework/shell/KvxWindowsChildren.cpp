// The main window's child forms and the title-bar shortcut keys: the list of children, their
// cascade in the children rectangle, closing and repainting them all, and the key hook.
#include "framework/controls/KvxPanels.h"
#include "framework/forms/KvxTitleForm.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Screen.h"

#include <QPointer>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The extended browse form is known by its class name: until that class is registered, no
// child is one.
bool IsExtendedBrowseForm(const QObject *form)
{
    const TComponentClass *browse = GetClass(QStringLiteral("TKvxSFormExt"));
    return browse && form && form->metaObject()->inherits(browse->MetaObject());
}

// The children as guarded pointers, so that work on them survives a child leaving the list or
// being freed on the way.
std::vector<QPointer<TForm>> Snapshot(const TList<TForm> &list)
{
    std::vector<QPointer<TForm>> children;
    for (int i = 0; i < list.Count(); ++i)
        if (TForm *child = list.Items(i))
            children.emplace_back(child);
    return children;
}

// A freed child no longer counts.
void DropFreed(TList<TForm> &list)
{
    for (int i = list.Count() - 1; i >= 0; --i)
        if (!list.Items(i))
            list.Delete(i);
}

} // namespace

void TKvxMainWnd::AddChild(TForm *aForm)
{
    if (!FChilds || !aForm)
        return;
    DropFreed(*FChilds);
    const QRect r = ChildrenRect();
    // The rectangle's edges as the cascade uses them: right and bottom lie outside it.
    const int rBottom = r.bottom();
    if (FChilds->IndexOf(aForm) < 0) {
        FChilds->Add(aForm);
        const int k = FChilds->Count() - GetMinimizedCount() - 1;
        aForm->SetLeft(k * K_ChildrenIndent + K_ChildrenLeft + r.left());
        aForm->SetTop(k * K_ChildrenIndent + K_ChildrenLeft + 5 + r.top());
    }
    // A form off the screen comes back by one screen width, towards the main window.
    const int screenWidth = Screen->Width();
    if (!Designing() && (aForm->Left() < 0 || aForm->Left() > screenWidth)) {
        if (Left() < 0)
            aForm->SetLeft(aForm->Left() - screenWidth);
        else if (aForm->Left() < 0)
            aForm->SetLeft(aForm->Left() + screenWidth);
        else if (Left() < screenWidth)
            aForm->SetLeft(aForm->Left() - screenWidth);
        else
            aForm->SetLeft(aForm->Left() + screenWidth);
    }
    if (aForm->Top() + aForm->Height() > rBottom) {
        const int clipped = rBottom - aForm->Top();
        if (clipped >= 0) {
            aForm->SetHeight(clipped);
        } else {
            aForm->SetHeight(100);
            aForm->SetTop(rBottom - 100);
        }
    }
    // A size remembered from a larger main window (one maximised, say) would leave the form's
    // right part, its buttons among them, outside this one: the form keeps inside the children
    // rectangle's width, moved left first and narrowed only when it is wider than the room.
    if (!Designing() && aForm->Left() + aForm->Width() > r.right()) {
        const int room = r.right() - r.left();
        if (aForm->Width() > room)
            aForm->SetWidth(std::max(room, 100));
        aForm->SetLeft(std::max(r.left(), r.right() - aForm->Width()));
    }
    if (auto *titled = qobject_cast<TKvxTitleForm *>(aForm)) {
        titled->BufTop = aForm->Top();
        titled->BufLeft = aForm->Left();
    }
    if (aForm->Height() == rBottom - r.top() && aForm->Width() == r.right() - r.left() &&
        IsExtendedBrowseForm(aForm))
        aForm->setProperty("FMaximized", true);
}

void TKvxMainWnd::RemoveChild(TForm *aForm)
{
    if (!FChilds)
        return;
    FChilds->Remove(aForm);
    DropFreed(*FChilds);
    // The focus moves on only from the window that has it: a child leaving in the background
    // leaves the focus where it is.
    TCustomForm *active = Screen->ActiveForm();
    if (FChilds->Count() == 0 || (active && active != aForm))
        return;
    // The window below the one leaving, in the order the forms were last active; the top one
    // when the leaving form is not among them.
    TCustomForm *next = nullptr;
    bool belowLeaving = false;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm *form = Screen->Forms(i);
        if (form == aForm) {
            belowLeaving = true;
            next = nullptr;
            continue;
        }
        if (!form || !form->Visible())
            continue;
        if (!next)
            next = form;
        if (belowLeaving)
            break;
    }
    if (next && next->CanFocus())
        next->SetFocus();
}

TForm *TKvxMainWnd::GetChild(int index) const
{
    if (!FChilds || index < 0 || index >= FChilds->Count())
        return nullptr;
    return FChilds->Items(index);
}

bool TKvxMainWnd::CloseAllChildren()
{
    if (!FChilds)
        return true;
    bool all = true;
    for (const QPointer<TForm> &child : Snapshot(*FChilds)) {
        try {
            child->Close();
        } catch (...) {
            // A child that fails to close stays open and says why; the others still close.
            Application->HandleException(child);
        }
        // Closed: freed, hidden, or it took itself off the list as it closed.
        const bool closed = !child || !child->Visible() || FChilds->IndexOf(child) < 0;
        if (!closed) {
            all = false;
            continue;
        }
        if (child)
            FChilds->Remove(child);
    }
    DropFreed(*FChilds);
    return all;
}

void TKvxMainWnd::InvalidateAllChildren()
{
    if (!FChilds)
        return;
    for (const QPointer<TForm> &child : Snapshot(*FChilds)) {
        auto *titled = qobject_cast<TKvxTitleForm *>(child.data());
        if (!titled || !titled->TitleBar())
            continue;
        try {
            titled->TitleBar()->Invalidate();
        } catch (...) {
            // One child's title bar does not keep the others from repainting.
        }
    }
}

void TKvxMainWnd::ApplyViewsDesign()
{
    if (!FChilds)
        return;
    for (const QPointer<TForm> &child : Snapshot(*FChilds)) {
        if (!IsExtendedBrowseForm(child))
            continue;
        try {
            QMetaObject::invokeMethod(child, "ApplyDesign");
            if (child)
                child->Invalidate();
        } catch (...) {
            // A child that fails is skipped.
        }
    }
}

QRect TKvxMainWnd::GetChildrenRect()
{
    // The getters run in this order: the left edge's getter also moves the area's bounds.
    const int top = GetChildrenTop();
    const int left = GetChildrenLeft();
    const int right = GetChildrenRight();
    const int bottom = GetChildrenBott();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int TKvxMainWnd::GetChildrenTop()
{
    return PSpeedBtns ? PSpeedBtns->Top() + PSpeedBtns->Height() : 0;
}

int TKvxMainWnd::GetChildrenBott()
{
    // Without a status bar the children reach the bottom of the client area.
    return PStatusBar ? PStatusBar->Top() : FMaxBottomChild;
}

int TKvxMainWnd::GetChildrenLeft()
{
    FMinLeftChild = 0;
    auto *holder = qobject_cast<TComponent *>(MenuTreeHolder);
    auto *treePanel =
        holder ? qobject_cast<TControl *>(holder->FindComponent(QStringLiteral("PMenuTree")))
               : nullptr;
    if (treePanel && treePanel->Parent() == this) {
        FMinTopChild = treePanel->Top();
        FMinLeftChild = treePanel->Left() + treePanel->Width() + 4;
        return FMinLeftChild;
    }
    if (PSpeedBtns)
        FMinTopChild = PSpeedBtns->Top() + PSpeedBtns->Height() + 1;
    if (PSpeedLeftBtns)
        FMinLeftChild = PSpeedLeftBtns->Width() + 1;
    return FMinLeftChild;
}

// --- Shortcut keys -------------------------------------------------------------------------

void TKvxMainWnd::ShortcutKey(unsigned short key, Qt::KeyboardModifiers modifiers, bool keyUp)
{
    // A shortcut whose action opens a window sees no second key while it runs.
    static bool running = false;
    if (running || keyUp || !(modifiers & Qt::ControlModifier))
        return;
    TCustomForm *active = Screen->ActiveForm();
    if (!active || !Application->MainForm() || active->Modal() || TopModalForm())
        return;
    auto *target = qobject_cast<TKvxMainWnd *>(active);
    if (!target)
        target = qobject_cast<TKvxMainWnd *>(Application->MainForm());
    if (!target || target->ChildCount() != 0)
        return;
    using TClick = void (TKvxMainWnd::*)();
    static constexpr std::pair<unsigned short, TClick> shortcuts[] = {
        {'F', &TKvxMainWnd::ClickFirma},
        {'L', &TKvxMainWnd::ClickLuna},
        {'P', &TKvxMainWnd::ClickLunaP},
        {'U', &TKvxMainWnd::ClickLunaU},
        {'M', &TKvxMainWnd::ClickModul}};
    const auto *shortcut = std::find_if(std::begin(shortcuts), std::end(shortcuts),
                                        [key](const auto &entry) { return entry.first == key; });
    if (shortcut == std::end(shortcuts))
        return;
    struct TRunning
    {
        TRunning() { running = true; }
        ~TRunning() { running = false; }
    } guard;
    (target->*shortcut->second)();
}
