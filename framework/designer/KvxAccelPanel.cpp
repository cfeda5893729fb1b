// The macro step panel: borrowing a step's control, applying its recorded value, activation by
// kind, the keys and buttons, and the fade-in.

#include "framework/designer/KvxAccelPanel.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBButtons.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ButtonClick.h"
#include "platform/toolkit/Mask.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdEdits.h"
#include "platform/toolkit/StdLists.h"

#include <utility>

namespace {

// The edit form a step's control belongs to: the first edit form among its owners.
TKvxDBEditForm *StepForm(const TComponent *control)
{
    // The climb follows owners, not parents, and Borrow changes only the parent, so a control
    // lying on PData still leads to its own form. It starts above the control itself; a null
    // control ends it at once.
    for (TComponent *owner = control ? control->Owner() : nullptr; owner; owner = owner->Owner())
        if (auto *form = qobject_cast<TKvxDBEditForm *>(owner))
            return form;
    return nullptr;
}

// Writes value into the field of a record being edited (the play refuses a record that is not,
// see RefusesDefault).
void SetFieldText(TField *field, const QString &value)
{
    field->SetAsString(value);
}

// The cast asks whether the object is also a TFieldDataControl. Null comes back for a null
// control, for one that is not data-aware and for one without a field; ApplyStep then sets the
// control's own property instead.
TField *DataField(TComponent *control)
{
    auto *aware = dynamic_cast<TFieldDataControl *>(control);
    return aware ? aware->Field() : nullptr;
}

// The record a step's recorded default value is written into: the dataset of its data-aware
// control's field; nil for a step that writes none.
TDataSet *DefaultTarget(const TRecordObj &step)
{
    // Without a recorded default there is nothing to write, so the step can never be refused.
    if (!step.IsValueDefault)
        return nullptr;
    TComponent *control = step.Ctrl.data();
    switch (step.CtrlType) {
    case recLookup: {
        auto *lookup = qobject_cast<TKvxDBLookup *>(control);
        TDataSource *source = lookup ? lookup->DataSource() : nullptr;
        // A lookup without a field name counts as unbound: ApplyStep sets the key on the lookup
        // itself, which needs no record in edit.
        return source && !lookup->DataField().isEmpty() ? source->DataSet() : nullptr;
    }
    case recEdit:
    case recCheckbox:
    case recRadio:
    case recCombobox: {
        TField *field = DataField(control);
        // An unbound control has no record to guard; its value goes straight into its text, check
        // mark or item index.
        return field ? field->DataSet() : nullptr;
    }
    default:
        return nullptr;
    }
}

// A default value goes only into a record being edited: the road into the edit state (the lock,
// the navigator's "Salvez"/"Renunt") is the user's "Modific", never the macro's. A play that
// meets a record in browse stops here and says why, before any field changes.
bool RefusesDefault(const TRecordObj &step)
{
    // A null record means that no dataset is written, so the step passes. A record being inserted
    // is as writable as one being edited.
    const TDataSet *record = DefaultTarget(step);
    if (!record || record->State() == dsEdit || record->State() == dsInsert)
        return false;
    if (TKvxDBEditForm *form = StepForm(step.Ctrl.data()))
        form->RestoreCaption();
    const QString name = step.sLabel.isEmpty() ? step.CtrlName : step.sLabel;
    KvxMessageBox::ShowMultiLangMessage(
        QStringLiteral("Macro-ul nu poate completa \"%1\": inregistrarea nu este in "
                       "modificare.#Apasati \"Modific\", apoi porniti din nou macro-ul (F8).")
            .arg(name),
        QString(), mtWarning, 0, {mbOK}, mbOK, 0);
    return true;
}

TButton *MakeButton(TKvxAccelPanelFrm *form, TWinControl *parent, const char *name,
                    const QString &caption, TAlign align, TModalResult result)
{
    auto *button = new TButton(form);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetCaption(caption);
    button->SetAlign(align);
    // A result other than mrNone closes the modal window on a click and becomes ShowModal's return
    // value, so BBack, BNext and BClose need no click handler.
    button->SetModalResult(result);
    return button;
}

} // namespace

TKvxAccelPanelFrm::TKvxAccelPanelFrm(TComponent *owner)
    : TKvxTitleForm(owner)
{}

TKvxAccelPanelFrm::~TKvxAccelPanelFrm() = default;

void TKvxAccelPanelFrm::BuildComponents()
{
    SetName(QStringLiteral("KvxAccelPanelFrm"));
    SetCaption(QStringLiteral("Wizzard"));
    SetTag(TKvxDBEditForm::NoMacroTag);
    SetBorderStyle(bsDialog);
    SetColor(WindowColor);
    // The form sees keys before the focused control does, so FormKeyPress catches Esc and Enter
    // even while the borrowed control has the focus.
    SetKeyPreview(true);
    SetBounds(0, 0, 500, 200);

    BLabel = new TPanel(this);
    BLabel->SetName(QStringLiteral("BLabel"));
    BLabel->SetParent(this);
    BLabel->SetAlign(alTop);
    BLabel->SetHeight(32);
    BLabel->SetCaption(QStringLiteral("Rezolva pasul curent:"));
    BClose = MakeButton(this, BLabel, "BClose", QStringLiteral("Esc"), alRight, mrCancel);
    BClose->SetWidth(40);
    BClose->SetHint(QStringLiteral("Iesire#<Esc>"));
    BClose->SetCancel(true);

    Pbuttons = new TPanel(this);
    Pbuttons->SetName(QStringLiteral("Pbuttons"));
    Pbuttons->SetParent(this);
    Pbuttons->SetAlign(alBottom);
    Pbuttons->SetHeight(34);
    Pbuttons->SetCaption(QStringLiteral("...apasa ESC pentru pasul urmator..."));
    BBack = MakeButton(this, Pbuttons, "BBack", QStringLiteral("Inapoi"), alLeft, BackResult);
    BNext = MakeButton(this, Pbuttons, "BNext", QStringLiteral("Continua "), alRight, mrOk);
    // BStop carries mrNone because its click must first clear the form's modes; BStopClick then
    // sets the modal result itself.
    BStop = MakeButton(this, Pbuttons, "BStop", QStringLiteral("Stop"), alClient, mrNone);
    BStop->SetHint(QStringLiteral("Stop"));
    BStop->OnClick = [this](QObject *sender) { BStopClick(sender); };
    // Takes the focus while a key's button click is under way, so that no control of the step
    // sees the key.
    Fenta = new TEdit(this);
    Fenta->SetName(QStringLiteral("Fenta"));
    Fenta->SetParent(Pbuttons);
    // At left -40 and 20 wide the edit ends at -20, outside the panel: out of sight, yet still
    // visible to the toolkit and so able to take the focus, which a hidden control could not.
    Fenta->SetBounds(-40, 2, 20, 20);

    PData = new TPanel(this);
    PData->SetName(QStringLiteral("PData"));
    PData->SetParent(this);
    PData->SetAlign(alClient);
    // With the parent's background painted through, the colours that tell a shown step from an
    // applied default could be lost.
    PData->SetParentBackground(false);
    PData->SetColor(StepColor);
    PData->OnDblClick = [this](QObject *sender) { PDataDblClick(sender); };

    MsgTimer = new TTimer(this);
    MsgTimer->SetName(QStringLiteral("MsgTimer"));
    // The timer rests until KvxTitleFormShow starts the fade-in; MsgTimerTimer stops it again.
    MsgTimer->SetEnabled(false);
    MsgTimer->SetInterval(30);
    MsgTimer->OnTimer = [this](QObject *sender) { MsgTimerTimer(sender); };

    OnKeyPress = [this](QObject *sender, QChar &key) { FormKeyPress(sender, key); };
    OnActivate = [this](QObject *sender) { KvxTitleFormActivate(sender); };
    OnShow = [this](QObject *sender) { KvxTitleFormShow(sender); };
    OnResize = [this](QObject *sender) { KvxTitleFormResize(sender); };
    SkipSQLParams = true;
}

// --- Borrowing ---------------------------------------------------------------------------------

void TKvxAccelPanelFrm::Borrow(TControl *control, bool resizeButtons)
{
    // The old parent, alignment and place are noted before anything is changed, so GiveBack can
    // restore the control even when a later step here raises.
    FBorrowed = control;
    FOldParent = control->Parent();
    FOldAlign = control->Align();
    FOldTop = control->Top();
    FOldLeft = control->Left();
    FOldButtonColor.reset();
    // Only button-state controls have their colour saved. For the others the value stays empty,
    // and GiveBack leaves their colour alone.
    if (dynamic_cast<TKvxDBButtonState *>(control))
        FOldButtonColor = control->Color();
    // Hidden during the move, the control is not drawn in the new parent at coordinates that
    // belonged to the old one.
    control->SetVisible(false);
    control->SetParent(PData);
    control->SetVisible(true);

    // The window grows with the control but keeps a minimum: a control 600 by 300 gives 630 by
    // 420, one 200 by 30 gives 500 by 200.
    SetWidth(std::max(control->Width() + 30, 500));
    SetHeight(std::max(control->Height() + 120, 200));
    // The aligned panels take their new sizes here; the button widths and the centring below read
    // them.
    Realign();
    if (resizeButtons) {
        // The 86 left over are for BStop, which fills the middle: a row 500 wide gives 207 for
        // each side button.
        const int half = (Pbuttons->Width() - 86) / 2;
        BNext->SetWidth(half);
        BBack->SetWidth(half);
    }
    control->SetTop((PData->Height() - control->Height()) / 2);
    // A control wider than PData would get a negative left; the minimum of 5 keeps its left edge
    // in view.
    control->SetLeft(std::max((PData->Width() - control->Width()) / 2, 5));
    try {
        if (auto *win = qobject_cast<TWinControl *>(control))
            SetActiveControl(win);
    } catch (const std::exception &) {
        // A control that cannot take the focus is still shown.
    }
}

void TKvxAccelPanelFrm::GiveBack()
{
    // The lookup's handler goes back first, and even when the borrowed control is already gone,
    // because the hook has its own pointer.
    UnhookComeback();
    // FBorrowed is cleared before the work starts, so a second call finds nothing to return. That
    // matters because GiveBack is public and may already have run when Execute calls it after the
    // modal loop.
    const QPointer<TControl> control = FBorrowed;
    FBorrowed = nullptr;
    if (!control)
        return;
    // The focus leaves the control before it changes windows.
    SetActiveControl(nullptr);
    control->SetVisible(false);
    control->SetParent(FOldParent.data());
    control->SetVisible(true);
    // ApplyStep may have changed the alignment. It is restored before top and left because
    // changing it can move the control.
    control->SetAlign(FOldAlign);
    control->SetTop(FOldTop);
    control->SetLeft(FOldLeft);
    if (FOldButtonColor)
        control->SetColor(*std::exchange(FOldButtonColor, std::nullopt));
}

void TKvxAccelPanelFrm::HookComeback()
{
    // Any other kind of control leaves FHooked null, and UnhookComeback then only clears its
    // state.
    auto *lookup = qobject_cast<TKvxDBLookup *>(FBorrowed.data());
    if (!lookup)
        return;
    FHooked = lookup;
    // The earlier handler is kept for two uses: LocalComeback still calls it, and UnhookComeback
    // puts it back.
    OldComeBack = lookup->OnComeback;
    lookup->OnComeback = [this](QObject *sender) { LocalComeback(sender); };
}

void TKvxAccelPanelFrm::UnhookComeback()
{
    // FHooked turns null when the lookup is destroyed, so the old handler is never written into a
    // dead object.
    if (auto *lookup = qobject_cast<TKvxDBLookup *>(FHooked.data()))
        lookup->OnComeback = OldComeBack;
    FHooked = nullptr;
    OldComeBack = nullptr;
}

void TKvxAccelPanelFrm::LocalComeback(QObject *sender)
{
    if (OldComeBack)
        OldComeBack(sender);
    // The close is posted, not made at once, so the lookup finishes its own event before the
    // window goes.
    PostMessage(this, WM_CLOSE);
}

// --- Applying a step ---------------------------------------------------------------------------

void TKvxAccelPanelFrm::ApplyStep(bool applyDefault, bool single)
{
    // Callers set RecObj and call Borrow first: HookComeback works on FBorrowed, and the
    // alignments set here must come after Borrow has saved the old one.
    TComponent *control = RecObj->Ctrl.data();
    auto *asControl = qobject_cast<TControl *>(control);
    const QString own = RecObj->sLabel;
    const auto label = [&](const QString &otherwise) {
        BLabel->SetCaption(own.isEmpty() ? otherwise : own);
    };
    // Used for kinds whose control caption is not taken as a label: without a recorded label,
    // BLabel keeps the text it has.
    const auto labelOrKeep = [&] {
        if (!own.isEmpty())
            BLabel->SetCaption(own);
    };
    const QString value = RecObj->Value;
    const auto ignoring = [](const auto &apply) {
        try {
            apply();
        } catch (const std::exception &) {
            // A recorded value the control refuses leaves it as it was; the step still shows.
        }
    };
    switch (RecObj->CtrlType) {
    case recButton:
        labelOrKeep();
        break;
    case recGrid:
        labelOrKeep();
        // Only ExecuteSingle passes single. Its window becomes sizeable and the grid fills it, so
        // KvxTitleFormResize can refit the grid as the user drags the border.
        if (single) {
            SetBorderStyle(bsSizeable);
            asControl->SetAlign(alClient);
        }
        break;
    case recLookup: {
        label(asControl->Caption());
        // Hooked before the default is considered, so the lookup's comeback closes the window for
        // steps without a default too.
        HookComeback();
        if (!applyDefault || !RecObj->IsValueDefault)
            break;
        bool ok = false;
        // The value must be a whole number: " 42 " gives 42, while "12a" gives 0. A key of 0 is
        // still written, but does not turn the panel to the applied colour.
        qint64 key = value.trimmed().toLongLong(&ok);
        if (!ok)
            key = 0;
        auto *lookup = static_cast<TKvxDBLookup *>(control);
        ignoring([&] {
            TDataSource *source = lookup->DataSource();
            // The key goes into the record when the lookup's field is found by name; otherwise it
            // is set on the lookup itself.
            TField *field = source && source->DataSet() && !lookup->DataField().isEmpty()
                                ? source->DataSet()->FindField(lookup->DataField())
                                : nullptr;
            if (field) {
                field->SetAsLargeInt(key);
            } else {
                lookup->SetKeyValue(key);
            }
        });
        if (key != 0)
            PData->SetColor(DefaultAppliedColor);
        break;
    }
    case recEdit:
        labelOrKeep();
        // An aligned edit would be stretched along PData; without alignment it keeps its size.
        // GiveBack restores the old alignment.
        asControl->SetAlign(alNone);
        if (applyDefault && RecObj->IsValueDefault) {
            ignoring([&] {
                if (TField *field = DataField(control))
                    SetFieldText(field, value);
                else if (auto *edit = qobject_cast<TCustomEdit *>(control))
                    edit->SetText(value);
            });
        }
        break;
    case recCheckbox:
        label(asControl->Caption());
        if (applyDefault && RecObj->IsValueDefault)
            ignoring([&] {
                // A bound box gets the recorded text in its field unchanged. An unbound one is
                // checked by "1" and unchecked by any other text.
                if (TField *field = DataField(control))
                    SetFieldText(field, value);
                else if (auto *box = qobject_cast<TKvxCustomCheckBox *>(control))
                    box->SetChecked(value == QStringLiteral("1"));
            });
        break;
    case recRadio:
        label(asControl->Caption());
        if (applyDefault && RecObj->IsValueDefault)
            ignoring([&] {
                if (TField *field = DataField(control)) {
                    SetFieldText(field, value);
                } else if (auto *group = qobject_cast<TKvxCustomRadioGroup *>(control)) {
                    // For an unbound group the value is an item index, not a caption; text that is
                    // no number leaves the selection as it was.
                    bool ok = false;
                    const int index = value.trimmed().toInt(&ok);
                    if (ok)
                        group->SetItemIndex(index);
                }
            });
        break;
    case recCombobox:
        labelOrKeep();
        if (applyDefault && RecObj->IsValueDefault)
            ignoring([&] {
                if (TField *field = DataField(control)) {
                    SetFieldText(field, value);
                } else if (auto *combo = qobject_cast<TCustomComboBox *>(control)) {
                    // As with the radio group, an unbound combo box takes an index; only a bound
                    // one takes the value as text.
                    bool ok = false;
                    const int index = value.trimmed().toInt(&ok);
                    if (ok)
                        combo->SetItemIndex(index);
                }
            });
        break;
    default:
        break;
    }
    // Lookups are left out because their own case decides the colour by the key. An empty value is
    // applied as well, but does not change the colour.
    const bool valued = RecObj->CtrlType == recEdit || RecObj->CtrlType == recCheckbox ||
                        RecObj->CtrlType == recRadio || RecObj->CtrlType == recCombobox;
    if (applyDefault && valued && RecObj->IsValueDefault && !value.isEmpty())
        PData->SetColor(DefaultAppliedColor);
}

void TKvxAccelPanelFrm::PlaceOnMainForm()
{
    // Horizontally the main form is the measure, vertically the screen. With the main form at left
    // 100 and 1000 wide, a window 500 wide lands at 350.
    const TCustomForm *main = Application->MainForm();
    const int left = main ? main->Left() : 0;
    const int width = main ? main->Width() : Screen->Width();
    SetLeft(left + (width - Width()) / 2);
    SetTop((Screen->Height() - Height()) / 2);
}

// --- Playing -----------------------------------------------------------------------------------

int TKvxAccelPanelFrm::Execute(TRecordObj *aRecObj)
{
    // The order matters: RefusesDefault may show a message, so it runs last, once the step is
    // known to have a living control. A step whose control is gone is passed over with 1.
    if (ScriptRecorderOn || !aRecObj || !aRecObj->Ctrl || RefusesDefault(*aRecObj))
        return 1;
    TComponent *control = aRecObj->Ctrl.data();
    if (aRecObj->CtrlType == recButton) {
        const auto *asControl = qobject_cast<TControl *>(control);
        // These buttons are clicked where they stand, without the panel. Only a button step with
        // IsValueModify set, outside a navigator toolbar, is borrowed, and KvxTitleFormActivate
        // then clicks it.
        if (!aRecObj->IsValueModify ||
            (asControl && qobject_cast<TKvxDBDefNavigatorToolbar *>(asControl->Parent()))) {
            if (auto *button = qobject_cast<TControl *>(control))
                button->Perform(BM_CLICK);
            return 1;
        }
    }
    // A tab step needs no panel. The first page whose name matches the value, ignoring case,
    // becomes active; without a match the current page stays.
    if (aRecObj->CtrlType == recTab) {
        auto *tabs = qobject_cast<TKvxTabCtrl32 *>(control);
        if (!tabs)
            return 1;
        try {
            for (int i = 0; i < tabs->PageCount(); ++i)
                if (tabs->Pages(i)->Name().compare(aRecObj->Value, Qt::CaseInsensitive) == 0) {
                    tabs->SetActivePage(tabs->Pages(i));
                    break;
                }
        } catch (const std::exception &) {
            // A page that refuses to show leaves the current one.
        }
        return 1;
    }
    auto *asControl = qobject_cast<TControl *>(control);
    TKvxDBEditForm *form = StepForm(control);
    // The form's own panel is reused from step to step, so the state left by the previous step is
    // reset below. Without a form or a panel the step is passed over.
    auto *w = form ? qobject_cast<TKvxAccelPanelFrm *>(form->AccelPanel()) : nullptr;
    if (!asControl || !w)
        return 1;
    // ShowModal runs a message loop in which the form, and the panel with it, may be destroyed;
    // the guarded pointer tells whether GiveBack can still be called.
    const QPointer<TKvxAccelPanelFrm> panel(w);
    w->PData->SetColor(StepColor);
    w->RecObj = aRecObj;
    // Re-arms KvxTitleFormActivate for this step.
    w->FActed = false;
    int result = 1;
    try {
        w->Borrow(asControl, true);
        w->ApplyStep(true, false);
        // Must be read before ShowModal, because the activation handler puts this state back on
        // the control.
        w->OldEnabled = asControl->Enabled();
        w->PlaceOnMainForm();
        // Only BBack moves the play backwards. Esc, Enter and Stop all give 1; Stop ends the play
        // through the form's cleared modes, not through this result.
        if (w->ShowModal() == BackResult)
            result = -1;
        // The step's own posted clicks and closes land while the control is still lent.
        Application->ProcessMessages();
    } catch (...) {
        if (panel)
            panel->GiveBack();
        throw;
    }
    if (panel)
        panel->GiveBack();
    return result;
}

int TKvxAccelPanelFrm::ExecuteSingle(TRecordObj *aRecObj,
                                     const std::function<void(TControl *)> &onBeforeShow)
{
    if (ScriptRecorderOn || !aRecObj)
        return 1;
    auto *control = qobject_cast<TControl *>(aRecObj->Ctrl.data());
    if (!control)
        return 1;
    // The window has no owner, so StopOwner finds no edit form here and F8 merely closes the
    // window.
    std::unique_ptr<TKvxAccelPanelFrm> w(TForm::Create<TKvxAccelPanelFrm>(nullptr));
    w->RecObj = aRecObj;
    // Marked as already acted, so activation neither clicks the control nor moves on; the window
    // waits for the user.
    w->FActed = true;
    try {
        w->Borrow(control, false);
        w->ApplyStep(false, true);
        w->BBack->SetVisible(false);
        w->BStop->SetVisible(false);
        // With the other two buttons hidden BNext takes the whole row, which is why Borrow was
        // told not to size the buttons.
        w->BNext->SetAlign(alClient);
        w->PlaceOnMainForm();
        if (onBeforeShow)
            onBeforeShow(control);
        w->ShowModal();
    } catch (...) {
        w->GiveBack();
        throw;
    }
    // The control must be off PData before w is destroyed at the return, or it would still be a
    // child of a dying window.
    w->GiveBack();
    return 1;
}

// --- Activation, keys and buttons --------------------------------------------------------------

void TKvxAccelPanelFrm::KvxTitleFormActivate(QObject *)
{
    // A window is activated again whenever the user comes back to it; FActed keeps that from
    // clicking the button or lookup a second time.
    if (!RecObj || FActed || !FBorrowed)
        return;
    FActed = true;
    TControl *control = FBorrowed.data();
    switch (RecObj->CtrlType) {
    case recButton:
        control->SetEnabled(OldEnabled);
        control->Perform(BM_CLICK);
        break;
    case recLookup:
        control->SetEnabled(OldEnabled);
        // With IsValueModify the lookup is opened to the user by a click. Otherwise BNext is
        // clicked by a posted message, so the window closes only after this activation has
        // finished.
        if (RecObj->IsValueModify)
            control->Perform(BM_CLICK);
        else
            PostMessage(BNext, BM_CLICK);
        break;
    case recEdit:
        control->SetEnabled(OldEnabled);
        // An edit to be modified waits for the user; any other moves on by itself with its default
        // already applied.
        if (!RecObj->IsValueModify)
            PostMessage(BNext, BM_CLICK);
        break;
    // Grids, check boxes, radio groups and combo boxes wait for the user, whatever IsValueModify
    // says.
    default:
        break;
    }
}

void TKvxAccelPanelFrm::FormKeyPress(QObject *, QChar &key)
{
    if (key == QChar(VK_ESCAPE)) {
        // The key is cleared so that the borrowed control does not get it too, and the click is
        // posted so that it runs after the key has been dealt with.
        key = QChar();
        SetActiveControl(Fenta);
        PostMessage(BClose, BM_CLICK);
    } else if (key == QChar(VK_RETURN)) {
        key = QChar();
        SetActiveControl(Fenta);
        PostMessage(BNext, BM_CLICK);
    }
}

void TKvxAccelPanelFrm::PDataDblClick(QObject *sender)
{
    // FormKeyPress may change its key, so it needs a variable; a double click on the panel then
    // counts as Enter.
    QChar enter(VK_RETURN);
    FormKeyPress(sender, enter);
}

void TKvxAccelPanelFrm::KvxTitleFormKeyDown(WORD &key, TShiftState shift)
{
    // Only a plain F8 stops the play; with Shift, Alt or Ctrl the key stays set and goes on to the
    // base class.
    if (key != VK_F8 || (shift & (ssShift | ssAlt | ssCtrl)))
        return;
    // The modes are cleared before the window closes, so they are already off when ShowModal
    // returns to the play.
    StopOwner();
    key = 0;
    SetActiveControl(BClose);
    SetModalResult(mrCancel);
}

void TKvxAccelPanelFrm::KeyDown(WORD &key, TShiftState shift)
{
    KvxTitleFormKeyDown(key, shift);
    // A key set to 0 has been used up and must not reach the base class.
    if (key)
        TKvxTitleForm::KeyDown(key, shift);
}

void TKvxAccelPanelFrm::StopOwner()
{
    if (auto *form = qobject_cast<TKvxDBEditForm *>(Owner())) {
        form->KX_PlayMODE = false;
        form->KX_RecordMODE = false;
    }
}

void TKvxAccelPanelFrm::BStopClick(QObject *)
{
    StopOwner();
    SetModalResult(mrCancel);
}

void TKvxAccelPanelFrm::KillWizard()
{
    // Only the modes are cleared: the window stays open and a borrowed control stays lent until
    // GiveBack.
    StopOwner();
}

// --- Appearance --------------------------------------------------------------------------------

void TKvxAccelPanelFrm::KvxTitleFormShow(QObject *)
{
    if (FaraBlend)
        return;
    SetAlphaBlend(true);
    // From 0 the ticks give 50, 100, 150, 200, 250 and then 255: six ticks of 30 ms, about 180 ms
    // in all.
    SetAlphaBlendValue(0);
    Arata = true;
    MsgTimer->SetEnabled(true);
}

void TKvxAccelPanelFrm::MsgTimerTimer(QObject *)
{
    if (!KvxAccel::FadeInTick(*this))
        return;
    MsgTimer->SetEnabled(false);
    Arata = false;
}

void TKvxAccelPanelFrm::KvxTitleFormResize(QObject *)
{
    // Borrow's own sizing can also bring a resize; RecObj and FBorrowed are set by then, so a grid
    // is fitted from the start.
    if (RecObj && RecObj->CtrlType == recGrid)
        if (auto *grid = qobject_cast<TKvxDBCustomGrid *>(FBorrowed.data()))
            grid->ExpandToGridWidth();
}
