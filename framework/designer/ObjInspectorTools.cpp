// The inspector's tools: moving and sizing by keys and buttons, aligning and spacing the listed
// controls, deleting designer-added controls, the object list's cell buttons with the parent
// chooser, and the documentation server's documents.

#include "framework/designer/ObjInspectorTools.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/controls/KvxAlignTools.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxDesignMarks.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/DesignFiles.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/ObjInspector.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/shell/ShellHelpers.h"
#include "platform/db/ControlsDisabled.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <QRegularExpression>
#include <QUrl>

#include <climits>
#include <memory>
#include <vector>

namespace {

// The help keyword "New" is what tells a control added in the designer from the others; nullptr
// gives false, so a lost pointer or an absent active page can be passed straight in.
bool AddedInDesigner(const TControl *c)
{
    return c && c->HelpKeyword() == QStringLiteral("New");
}

// The controls of a container, without the designer's marks around its children.
std::vector<QPointer<TControl>> DesignChildren(const TWinControl *w)
{
    // The result is a snapshot of guarded pointers: callers delete or reparent the children while
    // walking it, which would shift the container's own indices, and a child destroyed meanwhile
    // reads as null.
    std::vector<QPointer<TControl>> children;
    for (int i = 0; i < w->ControlCount(); ++i) {
        TControl *child = w->Controls(i);
        if (child->Tag() != DesignMarkTag)
            children.emplace_back(child);
    }
    return children;
}

// A control that is not a TWinControl fails the cast and counts as having no children.
bool HasDesignChildren(const TControl *c)
{
    const auto *w = qobject_cast<const TWinControl *>(c);
    return w && !DesignChildren(w).empty();
}

// The row holds its control as an id in the "Control" field. The result is nullptr when the object
// behind the id is not a TControl, so callers must test it.
TControl *ControlOfRow(TMemTable &controls)
{
    return qobject_cast<TControl *>(
        ObjectFromId(LPARAM(controls.FieldByName(QStringLiteral("Control"))->AsLargeInt())));
}

// Deletes the controls table's row named like c, when there is one; whether there was.
bool DeleteRowOf(TMemTable &controls, const TControl *c)
{
    // Locate also makes the found row the current one, and Delete works on the current row;
    // nothing may move the cursor between the two.
    if (!controls.Locate(QStringLiteral("ControlName"), c->Name(), {}))
        return false;
    controls.Delete();
    return true;
}

// The search starts at the parent, so a control is not its own ancestor; callers that want the
// control itself included compare it separately. A null c gives false.
bool IsAncestor(const TControl *ancestor, const TControl *c)
{
    for (const TControl *p = c ? c->Parent() : nullptr; p; p = p->Parent())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

// Kinds 12, 13, 23 and 25 fall outside, as does 0. A tab control (22) passes and a tab sheet (25)
// does not, so MovesToNewParent leaves sheets in place.
bool DesignKindCarriesMarker(qint64 kind)
{
    return (kind >= 1 && kind <= 11) || (kind >= 14 && kind <= 22) || kind == 24;
}

namespace {

// A selected child that a change of parent takes along: added in the designer (or any, on the
// extensions editor) and of a kind that can move.
bool MovesToNewParent(const TDesignForm &surface, const TControl *child)
{
    return (AddedInDesigner(child) || surface.IsEditorExtensii) &&
           child->property("Selectat").toBool() && DesignKindCarriesMarker(child->Tag());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Moving and sizing

int TFrmObjInspector::StepSize() const
{
    // The table is indexed by the combo's row: row 3 gives 10. With nothing chosen (-1), or a row
    // past the table, the step is 1.
    static constexpr int steps[] = {1, 2, 5, 10, 20, 50, 100};
    const int index = eWidth->ItemIndex();
    return index >= 0 && index < int(std::size(steps)) ? steps[index] : 1;
}

// In single-select mode the one entry may be null, and entries of the list can become null too, so
// callers skip nulls. The copy returned keeps their loops independent of later changes to
// SelectedList.
QList<QPointer<TControl>> TFrmObjInspector::ToolTargets() const
{
    if (DesignSingleSelect)
        return {CurrentControl};
    return SelectedList;
}

// Here what selects the coordinate: 0 the top, 1 the left, 2 the height, anything else the width.
// The key handler relies on this numbering, where adding 2 turns a move into a sizing.
void TFrmObjInspector::MoveSelected(int what, int delta)
{
    TDesignForm *surface = DesignFrm();
    // InModify is set for the length of a step, so a call arriving while one is under way does
    // nothing.
    if (InModify || !surface)
        return;
    const QList<QPointer<TControl>> targets = ToolTargets();
    // The containers place their aligned children and paint once, after the whole step,
    // instead of at every mark taken off or put back; the marks of a control moved stay shown
    // and only follow it.
    QList<QPointer<TWinControl>> parents;
    // Each parent is listed once, however many selected controls share it, so that one
    // DisableAlign is matched by one EnableAlign and one DisableRedraw by one EnableRedraw.
    for (const QPointer<TControl> &c : targets)
        if (c && c->Parent() && !parents.contains(c->Parent()))
            parents.append(c->Parent());
    WithControlsDisabled(surface->ControlsTbl.get(), [&] {
        InModify = true;
        for (const QPointer<TWinControl> &p : parents) {
            p->DisableAlign();
            p->DisableRedraw();
        }
        // The first function does the step, the second undoes what was switched off just above. A
        // new switch set before this call needs its counterpart in the second function.
        RunRestoring(
            [&] {
                HoldingDesignMarks([&] {
                    for (const QPointer<TControl> &c : targets) {
                        if (!c)
                            continue;
                        surface->SwitchSelected(false, c);
                        switch (what) {
                        case 0:
                            c->SetTop(c->Top() + delta);
                            break;
                        case 1:
                            c->SetLeft(c->Left() + delta);
                            break;
                        case 2:
                            c->SetHeight(c->Height() + delta);
                            break;
                        default:
                            c->SetWidth(c->Width() + delta);
                            break;
                        }
                        surface->SwitchSelected(true, c);
                    }
                });
            },
            [&] {
                InModify = false;
                // The guarded pointer is tested again because a parent could have been destroyed
                // during the step.
                for (const QPointer<TWinControl> &p : parents)
                    if (p) {
                        p->EnableAlign();
                        p->EnableRedraw();
                    }
            });
    });
    // The step is made from the inspector, which the controls' own notice of a move does not
    // reach (it goes to the active window): the grid would go on showing the old place.
    SincronInspect(ShownControl());
}

void TFrmObjInspector::MoveUpClick(QObject *sender)
{
    // The table pairs each button with a coordinate and a signed step. With a step of 10, MoveUp
    // calls MoveSelected(0, -10), and a top of 100 becomes 90. A sender not in the table does
    // nothing.
    const int s = StepSize();
    const struct
    {
        TKvxTouchButton *Button;
        int What;
        int Delta;
    } steps[] = {{MoveUp, 0, -s},  {MoveDown, 0, s}, {MoveLeft, 1, -s}, {MoveRight, 1, s},
                 {Height1, 2, -s}, {Height2, 2, s},  {Width1, 3, -s},   {Width2, 3, s}};
    for (const auto &step : steps)
        if (sender == step.Button) {
            MoveSelected(step.What, step.Delta);
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TFrmObjInspector::FocusInTextEditors() const
{
    // When the screen reports no focused control, this form's own active control stands in.
    TWinControl *focused = Screen->ActiveControl();
    if (!focused)
        focused = ActiveControl();
    // The editors are looked up by name, so one that does not exist is passed over. Focus on a
    // control nested inside an editor counts as focus in that editor.
    for (const char *name : {"MemoS", "MMesaj"}) {
        auto *editor = qobject_cast<TControl *>(FindComponent(QLatin1String(name)));
        if (editor && focused && (focused == editor || IsAncestor(editor, focused)))
            return true;
    }
    return false;
}

bool TFrmObjInspector::FocusInPropertyGrid() const
{
    TWinControl *focused = Screen->ActiveControl();
    if (!focused)
        focused = ActiveControl();
    // The comparison is with the immediate parent: a control nested deeper inside PBott does not
    // count.
    return focused && focused->Parent() == PBott;
}

// Setting key to 0 marks it as handled; each early return before that leaves the key to the
// focused control. The text editors are tested first so that Delete and the arrows keep editing
// their text.
void TFrmObjInspector::KvxDBEditFormKeyDown(TControl *sender, WORD &key, TShiftState shift)
{
    if (FocusInTextEditors())
        return;
    if (key == VK_DELETE) {
        // In the property grid Delete belongs to the value being edited, so the key is left
        // untouched and no control is deleted.
        if (FocusInPropertyGrid())
            return;
        key = 0;
        DeleteSelected(sender);
        return;
    }
    // F3 is swallowed without doing anything.
    if (key == VK_F3) {
        key = 0;
        return;
    }
    // Ctrl moves, Shift (without Ctrl) sizes: the same arrow gives the top or the height, the
    // left or the width.
    int what = 0;
    int sign = 1;
    // The arrow gives the axis (0 vertical, 1 horizontal) and the sign; other keys return with key
    // unchanged.
    switch (key) {
    case VK_LEFT:
        what = 1, sign = -1;
        break;
    case VK_UP:
        what = 0, sign = -1;
        break;
    case VK_RIGHT:
        what = 1;
        break;
    case VK_DOWN:
        what = 0;
        break;
    default:
        return;
    }
    // Ctrl is tested first, so Ctrl with Shift moves. An arrow with neither passes through.
    // Shift+Left with a step of 5 becomes what 1 + 2 = 3 and delta -5: a width of 80 becomes 75.
    if (!shift.testFlag(ssCtrl)) {
        if (!shift.testFlag(ssShift))
            return;
        what += 2;
    }
    key = 0;
    MoveSelected(what, sign * StepSize());
}

// ---------------------------------------------------------------------------------------------
// Aligning and spacing

void TFrmObjInspector::BStClick(QObject *sender)
{
    TDesignForm *surface = DesignFrm();
    auto *button = qobject_cast<TControl *>(sender);
    if (!surface || !button || SelectedList.size() < 2)
        return;
    // With several controls selected, the first one listed is the reference that the others are
    // brought into line with.
    TControl *r = DesignSingleSelect || SelectedList.isEmpty() ? CurrentControl.data()
                                                               : SelectedList.first().data();
    if (!r)
        return;
    const qint64 tag = button->Tag();
    // The line is worked out once, before the loop, because the reference is itself among the
    // controls placed. A tag that yields no line ends the click with nothing moved.
    const std::optional<int> line = AlignLine(r->BoundsRect(), tag);
    if (!line)
        return;
    for (const QPointer<TControl> &c : ToolTargets()) {
        if (!c)
            continue;
        surface->SwitchSelected(false, c);
        // The button's tag decides both the coordinate and the axis: AlignsAcross tells whether
        // the result is a left or a top.
        const int placed = AlignedCoordinate(c->BoundsRect(), *line, tag);
        if (AlignsAcross(tag))
            c->SetLeft(placed);
        else
            c->SetTop(placed);
        surface->SwitchSelected(true, c);
    }
}

namespace {

// Places the listed controls side by side along one axis (Left and Width, or Top and Height)
// with equal gaps, in list order, starting from the one nearest the origin. The extremes are
// sought over the whole list from its first control, so that any coordinate, negative ones
// included, has a smallest and a largest control.
void SpaceEqually(TDesignForm &surface, const QList<QPointer<TControl>> &list, bool horizontal)
{
    std::vector<TControl *> controls;
    for (const QPointer<TControl> &c : list)
        if (c)
            controls.push_back(c);
    // Two controls have nothing between them to space out, and counting the live ones here also
    // keeps n - 1 below from being zero.
    if (controls.size() < 3)
        return;
    const auto pos = [horizontal](const TControl *c) { return horizontal ? c->Left() : c->Top(); };
    const auto size = [horizontal](const TControl *c) {
        return horizontal ? c->Width() : c->Height();
    };
    TControl *first = controls.front();
    TControl *low = first;
    TControl *high = first;
    int sum = 0;
    for (TControl *c : controls) {
        if (pos(c) < pos(low))
            low = c;
        if (pos(c) > pos(high))
            high = c;
        sum += size(c);
    }
    const int n = int(controls.size());
    // The gap is the span from low's start to high's end, less all the sizes, shared among n - 1
    // gaps. Lefts 0, 50 and 200 with widths of 40 give (240 - 120) / 2 = 60, hence lefts 0, 100
    // and 200. The division drops the remainder, and the gap is negative when the controls do not
    // fit in the span.
    const int gap = (pos(high) + size(high) - pos(low) - sum) / (n - 1);
    low->BringToFront();
    TControl *previous = low;
    // The control nearest the origin stays put and the others follow it in list order, whatever
    // their old positions. Each place is computed from the previous control after that one has
    // moved, so the loop cannot be reordered.
    for (TControl *c : controls) {
        if (c == low)
            continue;
        surface.SwitchSelected(false, c);
        const int at = pos(previous) + size(previous) + gap;
        if (horizontal)
            c->SetLeft(at);
        else
            c->SetTop(at);
        surface.SwitchSelected(true, c);
        previous = c;
    }
}

} // namespace

void TFrmObjInspector::beoClick(QObject *)
{
    if (TDesignForm *surface = DesignFrm())
        SpaceEqually(*surface, SelectedList, true);
}

void TFrmObjInspector::bevClick(QObject *)
{
    if (TDesignForm *surface = DesignFrm())
        SpaceEqually(*surface, SelectedList, false);
}

// ---------------------------------------------------------------------------------------------
// Deleting

TControl *TFrmObjInspector::TabDeletionTarget(TControl *c, TControl *sender)
{
    // Turns a selected tab control or sheet into what is to be deleted: the whole tab control, its
    // active page, or nullptr for nothing. The caller must have a surface, which is not tested
    // here.
    TDesignForm *surface = DesignFrm();
    // The mark comes off here because on a nullptr result DeleteSelected no longer holds the
    // control to do it.
    surface->SwitchSelected(false, c);
    auto *tabs = qobject_cast<TPageControl *>(c);
    // From a sheet the work goes on with its tab control, so it is the active page that is
    // offered, not the sheet passed in.
    if (auto *sheet = qobject_cast<TTabSheet *>(c))
        tabs = sheet->PageControl();
    if (!tabs)
        return nullptr;
    TTabSheet *active = tabs->ActivePage();
    // A tab control that was not added in the designer stays; its active page can still go if that
    // was added.
    if (!AddedInDesigner(tabs))
        return AddedInDesigner(active) ? active : nullptr;
    if (tabs->PageCount() == 0)
        return tabs;
    std::unique_ptr<TKvxListDlg> dialog = TDesignForm::NewPickList(QStringLiteral("Delete"), 2);
    dialog->Add(QStringLiteral("Delete entire TAB"), nullptr);
    dialog->Add(QStringLiteral("Only active TabSheet"), nullptr);
    // The smaller deletion is preselected. A result other than the two rows deletes nothing.
    dialog->SetSelectedIndex(1);
    switch (dialog->Execute(sender ? sender : this)) {
    case 0:
        return tabs;
    case 1:
        return active;
    default:
        return nullptr;
    }
}

// Works in two phases: first each selected control is asked about and the confirmed ones are
// collected, then they are deleted together and a remaining parent is inspected. Nothing is
// destroyed while the questions run.
void TFrmObjInspector::DeleteSelected(TControl *sender)
{
    TDesignForm *surface = DesignFrm();
    if (!surface || !CurrentControl || CurrentControl == surface)
        return;
    TMemTable &controls = *surface->ControlsTbl;
    // The parent is inspected afterwards; when the deletion takes it too, its nearest ancestor
    // that is left.
    QList<QPointer<TControl>> ancestors;
    // Collected nearest first and before the loop, which overwrites CurrentControl and precedes
    // the deletions.
    for (TControl *p = CurrentControl->Parent(); p; p = p->Parent())
        ancestors.append(p);
    // In single-select mode the current control joins the list, so that one loop serves both
    // modes.
    if (DesignSingleSelect)
        SelectedList.append(CurrentControl);
    Grid->CalcelAllFilters();
    std::vector<QPointer<TControl>> doomed;
    RunRestoring(
        [&] {
            while (!SelectedList.isEmpty()) {
                // The entry may be null if its control is gone; the tests below then skip it, and
                // it is still removed from the list at the end of the pass.
                TControl *c = SelectedList.first();
                CurrentControl = c;
                if (c && (c->Tag() == 22 || c->Tag() == 25))
                    c = TabDeletionTarget(c, sender);
                if (c && AddedInDesigner(c)) {
                    const QString name = c->Name();
                    // This warning only informs: the question whether to delete follows all the
                    // same. Radio groups are exempt from it.
                    if (!qobject_cast<TKvxCustomRadioGroup *>(c) && HasDesignChildren(c))
                        KvxMessageBox::ShowMultiLangMessage(QStringLiteral("[") + name +
                                                                QStringLiteral("]##Not empty!"),
                                                            QStringLiteral("Warning!"), mtWarning,
                                                            0, TMsgDlgButtons{mbOK}, mbOK, 0);
                    // Tab sheets (25) are exempt because they are deleted without a row of their
                    // own, as DropAllChildren does. Another control without a row is passed over
                    // with no question.
                    if (c->Tag() != 25 &&
                        !controls.Locate(QStringLiteral("ControlName"), name, {})) {
                        surface->SwitchSelected(false, c);
                        // The continue skips the removal at the end of the loop, so the entry must
                        // be taken off here or the loop would never finish.
                        SelectedList.removeFirst();
                        continue;
                    }
                    if (KvxMessageBox::ShowMultiLangMessage(
                            QStringLiteral("<UNIC DELETEINSPECTOROBJ UNIC>[") + name +
                                QStringLiteral("]##Delete control?"),
                            QString(), mtConfirmation, 0, TMsgDlgButtons{mbYes, mbNo}, mbYes,
                            0) == mrYes)
                        doomed.emplace_back(c);
                    surface->SwitchSelected(false, c);
                }
                SelectedList.removeFirst();
            }
        },
        [&] {
            // Deleting a container can destroy a control confirmed after it; its guarded pointer
            // is then null and it is skipped.
            for (const QPointer<TControl> &c : doomed)
                if (c)
                    DropAllChildren(c);
            SelectedList.clear();
            // The form itself is inspected when none of the former ancestors is left.
            TControl *inspected = surface;
            for (const QPointer<TControl> &p : ancestors)
                if (p) {
                    inspected = p;
                    break;
                }
            if (!DesignSingleSelect)
                SelectedList.append(inspected);
            InspectObj(inspected);
        });
}

// Works from the inside out: designer-added children go first, and the control follows only if
// nothing is left in it and, sheets apart, its row in the controls table was found and deleted. A
// control that fails this stays, with whatever it still holds.
void TFrmObjInspector::DropAllChildren(TControl *w)
{
    TDesignForm *surface = DesignFrm();
    if (!surface || !w)
        return;
    TMemTable &controls = *surface->ControlsTbl;
    const qint64 kind = w->Tag();
    // These two kinds go together with their contents, without a look at the children.
    if (kind == 14 || kind == 15) {
        if (DeleteRowOf(controls, w))
            delete w;
        return;
    }
    if (kind == 22) {
        auto *tabs = qobject_cast<TPageControl *>(w);
        if (!tabs)
            return;
        // Running from the last page down keeps the remaining indices valid as pages disappear.
        // The first page not added in the designer ends the loop, and since it remains, so does
        // the tab control.
        for (int i = tabs->PageCount() - 1; i >= 0; --i) {
            TTabSheet *page = tabs->Pages(i);
            if (!AddedInDesigner(page))
                break;
            DropAllChildren(page);
        }
        // The page count is tested first, so the row is kept while a page is left.
        if (tabs->PageCount() == 0 && DeleteRowOf(controls, w))
            delete w;
        return;
    }
    if (auto *button = qobject_cast<TButton *>(w); button && surface->Botoane) {
        // The button leaves the surface's list before it is deleted, so that the list does not go
        // on naming a destroyed object. The loop stops after the removal, which shifts the
        // indices.
        for (int i = 0; i < surface->Botoane->Count(); ++i)
            if (surface->Botoane->GetButton(i) == button) {
                surface->Botoane->Delete(i);
                break;
            }
    }
    if (auto *container = qobject_cast<TWinControl *>(w)) {
        for (const QPointer<TControl> &child : DesignChildren(container))
            if (child && AddedInDesigner(child))
                DropAllChildren(child);
        // The children are read afresh after the recursion. One that survived keeps its container,
        // because deleting the container would destroy it as well.
        if (!DesignChildren(container).empty())
            return;
    }
    if (kind == 25) {
        delete w;
        return;
    }
    // The row goes first, since it is found by the control's name.
    if (DeleteRowOf(controls, w))
        delete w;
}

// ---------------------------------------------------------------------------------------------
// The object list's cell buttons

void TFrmObjInspector::ActivateEnclosingSheets(TControl *c)
{
    // The walk continues to the top, so with tabs nested in tabs each enclosing sheet is brought
    // forward, not just the nearest. The control itself is not considered, only its parents.
    for (TControl *p = c ? c->Parent() : nullptr; p; p = p->Parent()) {
        auto *sheet = qobject_cast<TTabSheet *>(p);
        if (sheet && sheet->Tag() == 25 && sheet->PageControl())
            sheet->PageControl()->SetActivePage(sheet);
    }
}

void TFrmObjInspector::GridEditButtonClick(QObject *)
{
    TDesignForm *surface = DesignFrm();
    TField *field = Grid->SelectedField();
    if (!surface || !field)
        return;
    TMemTable &controls = *surface->ControlsTbl;
    // The cell's button put the row into editing; nothing of it was typed.
    if (controls.State() == dsEdit)
        controls.Cancel();
    // Read after the Cancel above, from the current row; a row without a live control ends the
    // click.
    TControl *c = ControlOfRow(controls);
    if (!c)
        return;
    // The clicked column chooses the action: the name selects the control, "Visible" toggles it,
    // "ParentName" opens the parent chooser. Other columns do nothing.
    const QString name = field->FieldName();
    if (name == QStringLiteral("ControlName")) {
        ActivateEnclosingSheets(c);
        surface->SetObjSelected(c);
    } else if (name == QStringLiteral("Visible")) {
        ToggleVisibleCell(c);
    } else if (name == QStringLiteral("ParentName")) {
        ChangeParentCell(c);
    }
}

void TFrmObjInspector::ToggleVisibleCell(TControl *c)
{
    TDesignForm *surface = DesignFrm();
    // The form itself and the kinds without a Visible field are left as they are.
    if (c == surface || !DesignFieldApplies(int(c->Tag()), dfVisible))
        return;
    TMemTable &controls = *surface->ControlsTbl;
    const QString name = c->Name();
    Grid->CalcelAllFilters();
    // The row is located again by name, since dropping the filters may leave the cursor on another
    // one.
    if (!controls.Locate(QStringLiteral("ControlName"), name, {}))
        return;
    // Turns 0 into 1 and 1 into 0.
    const int visible = (controls.FieldByName(QStringLiteral("Visible"))->AsInteger() + 1) % 2;
    controls.Edit();
    controls.FieldByName(QStringLiteral("Visible"))->SetAsInteger(visible);
    controls.Post();
    // The order differs by direction. A control being shown is made visible before it is selected.
    // One being hidden is selected first, then, unless BInvisible is down, the selection passes to
    // its parent before it disappears.
    if (visible == 1) {
        ResolveInvisible(c, true);
        surface->SetObjSelected(c);
    } else {
        surface->SetObjSelected(c);
        if (!BInvisible->Down())
            SelectParent();
        ResolveInvisible(c, false);
    }
    surface->BringToFront();
}

// The clicked control serves to find the old parent; what moves is the selected children of that
// parent which MovesToNewParent accepts, and c is among them only if it qualifies too.
void TFrmObjInspector::ChangeParentCell(TControl *c)
{
    TDesignForm *surface = DesignFrm();
    TMemTable &controls = *surface->ControlsTbl;
    // A row whose stored parent id is 0 has no parent to exchange.
    if (controls.FieldByName(QStringLiteral("Parent"))->AsLargeInt() == 0)
        return;
    TWinControl *oldParent = c->Parent();
    if (!oldParent)
        return;
    TKvxPaintedPanel *target = ChooseParent(oldParent);
    if (!target)
        return;
    ActivateEnclosingSheets(target);
    int moved = 0;
    for (const QPointer<TControl> &child : DesignChildren(oldParent)) {
        if (!child || !MovesToNewParent(*surface, child))
            continue;
        surface->SwitchSelected(false, child);
        child->SetParent(target);
        // Keeps at least the first 5 pixels inside the right and bottom edges: in a panel 200
        // wide, a left of 300 becomes 195. A child that already starts before that limit keeps its
        // place.
        if (target->Width() - 5 < child->Left())
            child->SetLeft(target->Width() - 5);
        if (target->Height() - 5 < child->Top())
            child->SetTop(target->Height() - 5);
        surface->SwitchSelected(true, child);
        // The row must follow the control, with the id and the name of the new parent written
        // together. Only children with a row are counted, and a count of zero brings the message
        // below.
        if (controls.Locate(QStringLiteral("ControlName"), child->Name(), {})) {
            controls.Edit();
            controls.FieldByName(QStringLiteral("Parent"))
                ->SetAsLargeInt(qint64(ObjectToId(target)));
            controls.FieldByName(QStringLiteral("ParentName"))->SetAsString(target->Name());
            controls.Post();
            ++moved;
        }
    }
    if (moved == 0)
        KvxMessageBox::ShowMultiLangMessage(QStringLiteral("Zero CustomControls detected!"),
                                            QStringLiteral("ChangeParent"), mtError, 0,
                                            TMsgDlgButtons{mbOK}, mbOK, 0);
}

TKvxPaintedPanel *TFrmObjInspector::ChooseParent(TControl *oldParent)
{
    TDesignForm *surface = DesignFrm();
    if (!surface)
        return nullptr;
    // A panel cannot take the controls that would move into it, nor go inside one of them.
    std::vector<TControl *> moving;
    // Uses the same test as ChangeParentCell, so the panels ruled out match the controls that will
    // really move; the two must stay in step.
    if (auto *w = qobject_cast<TWinControl *>(oldParent))
        for (const QPointer<TControl> &child : DesignChildren(w))
            if (child && MovesToNewParent(*surface, child))
                moving.push_back(child);
    // Choosing such a panel would make a control its own ancestor.
    const auto excluded = [&moving](const TControl *panel) {
        for (const TControl *m : moving)
            if (panel == m || IsAncestor(m, panel))
                return true;
        return false;
    };
    std::unique_ptr<TKvxListDlg> dialog =
        TDesignForm::NewPickList(QStringLiteral("Change PARENT"), 15);
    dialog->UseColors = true;
    for (int i = 0; i < surface->ComponentCount(); ++i) {
        auto *panel = qobject_cast<TKvxPaintedPanel *>(surface->Components(i));
        // Of the surface's painted panels only those of kind 1 are offered.
        if (!panel || panel->Tag() != 1 || excluded(panel))
            continue;
        auto item = std::make_unique<TKvxListDlgItem>(panel->Name(), panel);
        item->BkColor = 0xC0C0C0;
        item->FntColor = clBlack;
        item->FntStyle = {fsBold};
        dialog->Add(std::move(item));
    }
    dialog->SetSelectedIndex(0);
    // The list opens at the cell's editor when there is one, otherwise at the grid.
    TControl *anchor = Grid->InplaceEditor();
    const int chosen = dialog->Execute(anchor ? anchor : static_cast<TControl *>(Grid), 200);
    const TKvxListDlgItem *item = dialog->GetItem(chosen);
    // An answer with no item behind it gives nullptr, which ChangeParentCell takes as no change.
    return item ? qobject_cast<TKvxPaintedPanel *>(item->Obj()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The documentation server

QString DesignDocumentUrl(const QString &path)
{
    // An empty result means that no usable host is configured, and OpenDesignDocument relies on
    // that.
    QString host;
    try {
        TMemIniFile ini(ProgramFileToRead(QStringLiteral("Defaults.Ini")));
        host = ini.ReadString(QStringLiteral("Documentatie"), QStringLiteral("Host"), {}).trimmed();
    } catch (const std::exception &) {
        // No readable file: the documentation is not configured.
        return {};
    }
    // Only a host name, optionally with a port, becomes the address's authority.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    // The pattern must match the whole text, so "docs:8080" passes while "docs/a", a user part
    // with "@" or an empty value does not. A missing key reads as empty and ends here too.
    if (!hostName.match(host).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(host);
    // The path is decoded first because the final toString encodes it: "%20" becomes a blank and
    // then "%20" again, instead of "%2520". It must begin with a slash, since QUrl treats a
    // relative path after a host as invalid.
    url.setPath(QUrl::fromPercentEncoding(path.toLatin1()));
    return url.toString(QUrl::FullyEncoded);
}

QString DesignDocumentationNotConfigured()
{
    return QStringLiteral("Documentatia nu este configurata.");
}

void OpenDesignDocument(const QString &path)
{
    const QString url = DesignDocumentUrl(path);
    // Without a configured host the user gets the message and no browser is opened.
    if (url.isEmpty()) {
        KvxMessageBox::ShowMultiLangMessage(DesignDocumentationNotConfigured(), QString(),
                                            mtInformation, 0, TMsgDlgButtons{mbOK}, mbOK, 0);
        return;
    }
    OpenInBrowser(url);
}
