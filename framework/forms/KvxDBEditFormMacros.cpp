// The edit form's macro keys, record panel, control pick, form actions and test-script
// procedure.

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxFormsHooks.h"
#include "framework/forms/KvxTranslate.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"

#include <QFontMetrics>

#include <algorithm>
#include <vector>

// Drives the form's macro recording and playing, and holds its form actions and test-script
// output. KeyDown is the centre: F7 starts or ends a recording, F8 records the active control or
// loads and plays a macro, and the buttons and the control pick call it with the same keys.
// KX_RecordMODE and KX_PlayMODE carry the mode between calls; ShowRecMode and ShowPlayMode put up
// the record panel, and RestoreCaption takes it down and clears both. Recorder and step panel come
// from hooks at first use and may be absent, so callers test for them.
TAccellObj *TKvxDBEditForm::GetAccelObj()
{
    if (!FAccelObj)
        FAccelObj = KvxFormsHooks::NewMacroRecorder(*this);
    return FAccelObj ? FAccelObj->AsAccellObj() : nullptr;
}

TKvxTitleForm *TKvxDBEditForm::AccelPanel()
{
    // While the hook gives no panel the field stays empty, so the next call asks again.
    if (!FAccelPanel)
        FAccelPanel = KvxFormsHooks::NewMacroStepPanel(*this);
    return FAccelPanel.data();
}

// Ends the step through the panel that is already there and never makes one; without a panel the
// play flag is left as it was.
void TKvxDBEditForm::EndMacroStep()
{
    if (!FAccelPanel)
        return;
    if (auto *panel = dynamic_cast<IKvxMacroStepPanel *>(FAccelPanel.data()))
        panel->GiveBack();
    // A panel shown modally is closed through its modal result, which ends its modal loop.
    if (FAccelPanel->Modal())
        FAccelPanel->SetModalResult(mrCancel);
    KX_PlayMODE = false;
}

bool TKvxDBEditForm::IsAccelPanel() const
{
    return FAccelPanel && FAccelPanel->Visible();
}

namespace {

// Lays the record panel over the title bar in a mode's text and colour.
void ShowPanel(TPanel *panel, TKvxTitleBar *bar, const QString &caption, TColor color)
{
    if (!panel)
        return;
    // The text has a label of its own, beside the stop button.
    if (auto *text = qobject_cast<TLabel *>(panel->FindComponent(QStringLiteral("RecText"))))
        text->SetCaption(caption);
    panel->SetColor(color);
    if (bar)
        panel->SetWidth(bar->Width() - 5);
    panel->SetVisible(true);
    panel->BringToFront();
}

// On a narrow form the text wraps beside the stop button: the panel grows below the title bar
// until every line of it shows.
void FitPanelHeight(TPanel *panel, TKvxTitleBar *bar)
{
    const auto *text =
        panel ? qobject_cast<TLabel *>(panel->FindComponent(QStringLiteral("RecText"))) : nullptr;
    if (!text || !bar)
        return;
    const QFontMetrics metrics(text->Font()->ToQFont());
    // The height of 10000 only leaves room for wrapping; the width is kept at 1 or more so that a
    // collapsed label still gives a usable rectangle.
    const QRect needed = metrics.boundingRect(QRect(0, 0, std::max(text->Width(), 1), 10000),
                                              Qt::TextWordWrap, text->Caption());
    // With a border of 2, text 40 high needs 40 + 4 + 4 = 48 and outgrows a bar of 24, while text
    // 14 high needs 22 and the panel keeps the bar's 24.
    panel->SetHeight(std::max(bar->Height(), needed.height() + 2 * panel->BorderWidth() + 4));
}

QString MacroName(const IKvxMacroRecorder *accel)
{
    return accel ? accel->MacroName() : QString();
}

} // namespace

void TKvxDBEditForm::ShowRecMode()
{
    // BeginUserName comes before the caption is built, since the caption shows the recorder's
    // macro name. RestoreCaption makes the matching EndUserName call.
    if (GetAccelObj())
        FAccelObj->BeginUserName();
    ShowPanel(RecPanel.data(), TitleBar(),
              QStringLiteral("RecordMode: WIZZARD = ") + MacroName(FAccelObj.get()) +
                  QStringLiteral(";   Inregistreaza controlul cu < F8 >"),
              RecordColor);
    if (BRecord)
        BRecord->SetVisible(true);
    // Comes after ShowPanel, because the measurement uses the caption and the label's width, and
    // the panel's width is set there.
    FitPanelHeight(RecPanel.data(), TitleBar());
}

void TKvxDBEditForm::ShowPlayMode()
{
    TranslationMode = false;
    if (GetAccelObj())
        FAccelObj->BeginUserName();
    KX_PlayMODE = true;
    if (BRecord)
        BRecord->SetVisible(false);
    ShowPanel(RecPanel.data(), TitleBar(),
              QStringLiteral("PlayMode: WIZZARD = ") + MacroName(FAccelObj.get()), PlayColor);
    FitPanelHeight(RecPanel.data(), TitleBar());
}

void TKvxDBEditForm::RestoreCaption()
{
    if (RecPanel)
        RecPanel->SetVisible(false);
    KX_PlayMODE = false;
    KX_RecordMODE = false;
    // Tests the field instead of calling GetAccelObj, so that leaving a mode does not create a
    // recorder.
    if (FAccelObj)
        FAccelObj->EndUserName();
}

// Ends a play only; a recording in progress goes on.
void TKvxDBEditForm::KillWizard()
{
    if (KX_PlayMODE)
        RestoreCaption();
}

// Needs an existing recorder, as FAccelObj is used untested: KeyDown gets here only after
// GetAccelObj and Load have both succeeded.
void TKvxDBEditForm::PlayMacro()
{
    ShowPlayMode();
    // Shared by the normal and the failing way out. The release is posted, not carried out here,
    // so it is handled from the message queue after this call has returned.
    const auto end = [this] {
        RestoreCaption();
        // A release that came during the play waited for it to unwind.
        if (FAccelObj->TakeReleaseAfterPlay())
            PostMessage(this, CM_RELEASE);
    };
    try {
        FAccelObj->Execute(KX_PlayMODE);
    } catch (...) {
        // Without this a failed play would leave KX_PlayMODE set, and KeyDown would then ignore
        // both F7 and F8.
        end();
        throw;
    }
    end();
}

void TKvxDBEditForm::KeyDown(WORD &key, TShiftState shift)
{
    const bool plain = !(shift & (ssShift | ssAlt | ssCtrl));
    // A form tagged NoMacroTag, or a key pressed with Shift, Alt or Ctrl, skips the macro keys and
    // goes straight to the inherited handler.
    if (Tag() != NoMacroTag && plain) {
        if (key == VK_F7 && !KX_PlayMODE) {
            // The flag is flipped first and then corrected by the outcome. Starting falls back to
            // false when there is no recorder or MakeStruct fails; ending goes back to true when
            // Save returns 1, and ShowRecMode then runs again.
            KX_RecordMODE = !KX_RecordMODE;
            if (KX_RecordMODE)
                KX_RecordMODE = GetAccelObj() && FAccelObj->MakeStruct();
            else if (FAccelObj)
                // A macro list closed with 1 goes on recording.
                KX_RecordMODE = FAccelObj->Save() == 1;
            if (KX_RecordMODE)
                ShowRecMode();
            else
                RestoreCaption();
            // A handled key is zeroed so that the inherited handler below does not act on it a
            // second time. F7 during a play is not handled and passes on unchanged.
            key = 0;
        } else if (key == VK_F8) {
            if (KX_RecordMODE) {
                if (GetAccelObj())
                    FAccelObj->DoRec(ActiveControl());
                key = 0;
            } else if (!KX_PlayMODE) {
                // When Load fails no mode was entered and no panel shown, so only the user name is
                // ended.
                if (GetAccelObj() && FAccelObj->Load())
                    PlayMacro();
                else if (FAccelObj)
                    FAccelObj->EndUserName();
                key = 0;
            }
        }
    }
    TKvxTitleForm::KeyDown(key, shift);
}

void TKvxDBEditForm::BRecordClick(QObject *)
{
    // Goes through KeyDown so that the button follows the same rules as F7; the zeroed key is
    // local and is dropped.
    WORD key = VK_F7;
    KeyDown(key, {});
}

void TKvxDBEditForm::BWizzardClick(QObject *)
{
    WORD key = VK_F8;
    KeyDown(key, {});
}

void TKvxDBEditForm::PanelMouseDown(QObject *sender, TMouseButton button, TShiftState, int, int)
{
    if (TranslationMode && button == mbRight)
        KvxHooks::OpenTranslationEditor(qobject_cast<TComponent *>(sender));
}

namespace {

// A control's rectangle on the screen: its bounds in its parent's client area (the form's
// when it has no parent), mapped through the parent chain.
QRect ScreenBounds(const TControl *control, const TWinControl *form)
{
    const TWinControl *parent = control->Parent() ? control->Parent() : form;
    return QRect(parent->ClientToScreen(QPoint(control->Left(), control->Top())),
                 QSize(control->Width(), control->Height()));
}

TWinControl *FocusableAt(TComponent *component, const TWinControl *form, const QPoint &point)
{
    auto *control = qobject_cast<TWinControl *>(component);
    // Forms are left out because the rectangle of one would also cover points that belong to the
    // controls on it.
    if (!control || qobject_cast<TCustomForm *>(control) || !control->CanFocus())
        return nullptr;
    return ScreenBounds(control, form).contains(point) ? control : nullptr;
}

} // namespace

void TKvxDBEditForm::PickRecordedControl(const QPoint &screenPoint)
{
    // Runs from the last component to the first and stops at the first hit, so where rectangles
    // overlap the later component wins. A point over no focusable control does nothing.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        TWinControl *hit = FocusableAt(Components(i), this, screenPoint);
        if (!hit)
            continue;
        TWinControl *chosen = hit;
        // A radio button stands for its parent, which is the control to be recorded.
        if (hit->InheritsFrom(QStringLiteral("TKvxRadioButton")) && hit->Parent()) {
            chosen = hit->Parent();
        } else if (hit->InheritsFrom(QStringLiteral("TKvxDBDefNavigatorToolbar"))) {
            // The toolbar owns its buttons, so they are not among the form's components and are
            // searched here. If none lies under the point, the toolbar itself stays chosen.
            for (int j = hit->ComponentCount() - 1; j >= 0; --j)
                if (TWinControl *button = FocusableAt(hit->Components(j), this, screenPoint)) {
                    chosen = button;
                    break;
                }
        }
        try {
            // Must come before the key: KeyDown records whatever ActiveControl returns at that
            // moment.
            SetActiveControl(chosen);
        } catch (...) {
            // A control the form cannot focus is still recorded through the key below.
        }
        WORD key = VK_F8;
        KeyDown(key, {});
        return;
    }
}

// --- Form actions --------------------------------------------------------------------------

namespace {

// Searches depth first and matches leaves only; an item with a submenu is entered, but its own tag
// is not compared.
TMenuItem *FindDocItem(TMenuItem *parent, qint64 tag)
{
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem *item = parent->Items(i);
        if (item->Count() > 0) {
            if (TMenuItem *found = FindDocItem(item, tag))
                return found;
        } else if (item->Tag() == tag) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

void TKvxDBEditForm::Design_GlassButtonClick(QObject *sender)
{
    if (!sender)
        return;
    const int action = sender->property("ImageIndex").toInt();
    TDataSet *dataSet = MainSource ? MainSource->DataSet() : nullptr;
    // One number serves two ranges: up to MaxFormAction it is a query on the main data set, above
    // that a documents-menu item. MaxFormAction + 3 looks for the leaf tagged 3.
    if (action <= MaxFormAction) {
        KvxHooks::ShowSQLOnGrid(dataSet, action);
        return;
    }
    if (!PopupDocs || !PopupDocs->Items())
        return;
    // A document being edited runs no documents-menu item.
    if (dataSet) {
        const TDataSetState state = dataSet->State();
        if (state == dsEdit || state == dsInsert || state == dsSetKey)
            return;
    }
    TMenuItem *item = FindDocItem(PopupDocs->Items(), action - MaxFormAction);
    if (item && item->OnClick)
        item->OnClick(item);
}

void TKvxDBEditForm::Design_SetPopupDocs(TPopupMenu *aPopupDocs)
{
    PopupDocs = aPopupDocs;
    if (aPopupDocs && aPopupDocs->Items())
        NumberMenuItems(aPopupDocs->Items());
}

// --- Test-script procedure -----------------------------------------------------------------

void TKvxDBEditForm::VomitaControale()
{
    if (!AutoTestMode || !AutoTestGenerate || !RecorderMemo)
        return;
    TStrings *lines = RecorderMemo->Lines();
    // Returns before the repeat check, so in this mode a form opened twice is listed twice and is
    // not counted as repeated.
    if (AutoTestNamesOnly) {
        lines->Add(QStringLiteral("= ") + Name());
        return;
    }
    if (AutoTestScripts) {
        // Each form's procedure is written once; later calls for the same name only raise the
        // counter.
        if (AutoTestScripts->IndexOf(Name()) >= 0) {
            ++AutoTestRepeatedForms;
            return;
        }
        AutoTestScripts->Add(Name());
    }
    lines->Add(QStringLiteral(" "));
    lines->Add(QStringLiteral("Procedure ") + Name() +
               QStringLiteral("(ObjName, Valoare, Obs : String);"));
    lines->Add(QStringLiteral("Var Obj: OBjects;"));
    lines->Add(QStringLiteral("begin "));
    lines->Add(QStringLiteral("  Case ObjName of "));
    static const char *const scripted[] = {
        "TListBox",       "TKvxTreeView",       "TCustomEdit",
        "TKvxRadioGroup", "TComboBox",          "TStringGrid",
        "TKvxDBGrid",     "TKvxActiveCheckBox", "TKvxDBDefNavigatorToolbar",
        "TButton"};
    TStringList local;
    // The case lines are collected in a sorted list first, so their order in the script does not
    // depend on the order of the components.
    local.SetSorted(true);
    TComponent *navigator = nullptr;
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent *component = Components(i);
        // The break after the first matching class keeps a component that descends from several of
        // these names to a single RecorderObjectLine call.
        for (const char *className : scripted)
            if (component->InheritsFrom(QLatin1String(className))) {
                RecorderObjectLine(component, &local, false);
                break;
            }
        if (!navigator && component->InheritsFrom(QStringLiteral("TKvxDBDefNavigatorToolbar")))
            navigator = component;
    }
    for (int i = 0; i < local.Count(); ++i)
        lines->Add(local[i]);
    lines->Add(QStringLiteral("  end;"));
    lines->Add(QStringLiteral("  SolveObj(Obj, Obj.ClassName, Valoare, Obs);"));
    lines->Add(QStringLiteral("end; "));
    if (auto *control = qobject_cast<TControl *>(navigator)) {
        // The path grows from the inside out: a toolbar Nav on Panel1 of Form1 goes from ".Nav;"
        // to ".Panel1.Nav;" to ".Form1.Panel1.Nav;". Only the first toolbar found gets such a
        // line.
        QString path = QLatin1Char('.') + control->Name() + QLatin1Char(';');
        for (TControl *parent = control->Parent(); parent; parent = parent->Parent())
            path = QLatin1Char('.') + parent->Name() + path;
        if (AutoTestProcedures)
            AutoTestProcedures->Add(QStringLiteral("    '") + AutoTestButtonName +
                                    QStringLiteral("': MyBtn := Aliases.KXQ") + path);
    }
}
