/*
 * Carries a data-bound edit form from construction to release. The constructor makes the main data
 * source before the descendant's components are built, and Loaded adds the record panel and the
 * calculator bar. The first DoShow then runs a fixed chain: name the form, read its settings,
 * place it, replay its stored design. SaveName links these steps, because the settings path, the
 * settings key and the design file names are all built from it. DoClose writes the settings back,
 * while WndProc ties activation, macro play and release to the recorder.
 */
#include "framework/forms/KvxDBEditForm.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxAppState.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/DesignFiles.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/forms/KvxDesignerFace.h"
#include "framework/forms/KvxFormPartsFace.h"
#include "framework/forms/KvxHolderForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMultiForms.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/SmarComp.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <cmath>

// --- The main data source -------------------------------------------------------------------

TKvxDBEditForm *TKvxDBLocalNotPersistentDataSource::OwnerForm() const
{
    // Gives nullptr when the owner is absent or is no edit form; the source then works from the
    // handlers it holds itself.
    return qobject_cast<TKvxDBEditForm *>(Owner());
}

void TKvxDBLocalNotPersistentDataSource::SetOnRecordChanged(const TNotifyEvent &value)
{
    // The form's setter only stores the value and does not call back here, so the two assignments
    // cannot loop. With an edit form as owner the getter reads the form's copy, and this one
    // counts only without such an owner. The other three events follow the same pattern.
    FOnRecordChanged = value;
    if (TKvxDBEditForm *form = OwnerForm())
        form->SetOnRecordChanged(value);
}

TKvxDBDataSource::TNotifyEvent TKvxDBLocalNotPersistentDataSource::GetOnRecordChanged() const
{
    const TKvxDBEditForm *form = OwnerForm();
    return form ? form->OnRecordChanged() : FOnRecordChanged;
}

TKvxDBDataSource::TNotifyEvent TKvxDBLocalNotPersistentDataSource::GetOnStateChange() const
{
    const TKvxDBEditForm *form = OwnerForm();
    return form ? form->OnStateChange() : FOnStateChange;
}

void TKvxDBLocalNotPersistentDataSource::SetOnStateChange(const TNotifyEvent &value)
{
    FOnStateChange = value;
    if (TKvxDBEditForm *form = OwnerForm())
        form->SetOnStateChange(value);
}

TKvxDBDataSource::TDataChangeEvent TKvxDBLocalNotPersistentDataSource::GetOnDataChange() const
{
    const TKvxDBEditForm *form = OwnerForm();
    return form ? form->OnDataChange() : FOnDataChange;
}

void TKvxDBLocalNotPersistentDataSource::SetOnDataChange(const TDataChangeEvent &value)
{
    FOnDataChange = value;
    if (TKvxDBEditForm *form = OwnerForm())
        form->SetOnDataChange(value);
}

TKvxDBDataSource::TNotifyEvent TKvxDBLocalNotPersistentDataSource::GetOnUpdateData() const
{
    const TKvxDBEditForm *form = OwnerForm();
    return form ? form->OnUpdateData() : FOnUpdateData;
}

void TKvxDBLocalNotPersistentDataSource::SetOnUpdateData(const TNotifyEvent &value)
{
    FOnUpdateData = value;
    if (TKvxDBEditForm *form = OwnerForm())
        form->SetOnUpdateData(value);
}

// --- Construction and destruction -----------------------------------------------------------

TKvxDBEditForm::TKvxDBEditForm(TComponent *owner)
    : TKvxTitleForm(owner)
{
    // Before the build step, so that the descendant's components can bind to the main source.
    DSDesignList = std::make_unique<TList<TDataSource>>();
    auto *source = new TKvxDBLocalNotPersistentDataSource(this);
    auto *proxy = new TNotPersistentEventProxy(this);
    proxy->SetName(QStringLiteral("TMP_EventProxy"));
    FEventProxy = proxy;
    source->SetName(QStringLiteral("BaseDS"));
    source->SetAutoEdit(false);
    MainSource = source;
}

TKvxDBEditForm::~TKvxDBEditForm()
{
    // The recorder's work ended in the release or as the application ended
    // (TAccellObj::EndForRelease); what is left here is memory.
    DSDesignList.reset();
    // The members deleted here are guarded pointers, so one whose object has already gone reads as
    // nullptr and its delete does nothing. The search form is told while the main source and the
    // event proxy still exist.
    delete BRecord.data();
    delete BWizzard.data();
    delete RecPanel.data();
    if (auto *search = KvxFaceOf<IKvxEditFormSearch>(SearchForm.data()))
        search->EditFormGone(this);
    delete MainSource.data();
    delete FEventProxy.data();
    FAccelObj.reset();
}

void TKvxDBEditForm::Loaded()
{
    TKvxTitleForm::Loaded();
    IsColorForm = true;
    Font()->SetHeight(-11);
    // Drops any SaveName the build step put in through the property. Only a name set after this
    // point reaches NameForm; otherwise the form derives its own at the first show.
    SaveName.clear();
    // Handlers the build step gave the form drive the main data source.
    if (auto *source = qobject_cast<TKvxDBDataSource *>(MainSource.data())) {
        // The source's setter hands the same value back to the form, which leaves the form's
        // handler as it was. A main source of another kind, put in by a descendant, is skipped by
        // the cast.
        source->SetOnRecordChanged(FOnRecordChanged);
        source->SetOnStateChange(FOnStateChange);
        source->SetOnDataChange(FOnDataChange);
        source->SetOnUpdateData(FOnUpdateData);
    }
    // At design time the record panel, the stop buttons and the calculator bar are never made,
    // which is why the other methods test these pointers before using them.
    if (ComponentState() & csDesigning)
        return;
    TKvxTitleBar *bar = TitleBar();
    if (bar) {
        if (bar->IconStyle() == isMain)
            bar->SetHeight(46);
        bar->SetEditForm(this);
    }
    HideWiz = true;
    auto *panel = new TPanel(this);
    panel->SetParent(this);
    panel->SetVisible(false);
    panel->SetBevelInner(bvNone);
    panel->SetBevelOuter(bvNone);
    panel->SetBorderWidth(3);
    if (bar)
        panel->SetBounds(bar->Left(), bar->Top(), bar->Width(), bar->Height());
    RecPanel = panel;
    // Both stop buttons start hidden inside the hidden record panel and differ only in hint,
    // caption and click handler. They stand at the right edge, and the label made below takes the
    // remaining width.
    const auto makeStop = [&](const QString &hint, const QString &caption, TNotifyEvent click) {
        auto *button = new TKvxTouchButton(this);
        button->SetParent(panel);
        button->FaraAddWiz = true;
        button->SetWidth(200);
        button->SetAlign(alRight);
        button->SetColor(0xFFFFFF);
        button->SetKind(mkCustom);
        button->SetCaptionVisible(true);
        button->SetVisible(false);
        button->SetHint(hint);
        button->SetCaption(caption);
        button->OnClick = std::move(click);
        return button;
    };
    BRecord =
        makeStop(QStringLiteral("STOP WIZZARD RECORD#< F7 >"), QStringLiteral("STOP RecordMode"),
                 [this](QObject *sender) { BRecordClick(sender); });
    BWizzard = makeStop(QStringLiteral("STOP WIZZARD PLAY#< F8 >"), QStringLiteral("STOP PlayMode"),
                        [this](QObject *sender) { BWizzardClick(sender); });
    // The mode's text fills what the stop button leaves, wrapped onto a second line on a
    // narrow form, so that its end is never drawn under the button. Owned by the panel: its
    // name stays clear of the form's own components.
    auto *text = new TLabel(panel);
    text->SetName(QStringLiteral("RecText"));
    text->SetParent(panel);
    text->SetAutoSize(false);
    text->SetAlign(alClient);
    text->SetWordWrap(true);
    text->SetLayout(tlCenter);
    text->SetTransparent(true);
    text->SetShowAccelChar(false);
    // The calculator bar needs a sizeable form of dynamic width that does not stay on top, with a
    // tag of zero or more other than 990 and 991. Forms with special negative tags such as -555
    // therefore get none.
    if (DynamicWidth() && BorderStyle() == bsSizeable && FormStyle() != fsStayOnTop &&
        Tag() != 990 && Tag() != 991 && Tag() >= 0) {
        // Built as every form is, so that its panel and buttons exist.
        auto *comp = TForm::Create<TFrmSmartComp>(this);
        comp->SetName(QStringLiteral("SComp"));
        SComp = comp;
        // Only the panel moves onto this form; the object that made it stays a component of its
        // own, kept in SComp. The panel starts hidden, and ReadMasterObj uses that state as the
        // default for the stored "SComp_Hidden".
        comp->CompPanel->SetParent(this);
        comp->CompPanel->SetTop(5);
        comp->CompPanel->SetHidden(true);
    }
    SkipChangeColors = false;
}

// --- Links ---------------------------------------------------------------------------------

void TKvxDBEditForm::TellSearchFormClosed()
{
    TMultiFormsObj *set = MultiFormItem ? MultiFormItem->Owner : nullptr;
    // Posted rather than sent, so the search form handles it after the current close has run on.
    // It carries an id instead of a pointer because the form may be gone by then.
    if (set && set->SearchForm)
        PostMessage(set->SearchForm.data(), KM_EDITFORMCLOSED, ObjectToId(this), 0);
}

namespace {

// The first default navigator among the form's components.
TComponent *FirstDefNavigator(const TKvxDBEditForm *form)
{
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (form->Components(i)->InheritsFrom(QStringLiteral("TKvxDBDefNavigatorToolbar")))
            return form->Components(i);
    return nullptr;
}

// One of the navigator's buttons, read by its property's name; nullptr without it.
TControl *NavigatorButton(const TComponent *navigator, const char *name)
{
    // A property the navigator does not have yields an empty variant, which converts to nullptr,
    // so a missing button and a missing navigator look the same to the caller.
    return navigator ? qobject_cast<TControl *>(navigator->property(name).value<QObject *>())
                     : nullptr;
}

} // namespace

TKvxDBNetState TKvxDBEditForm::NetState() const
{
    const auto *search = KvxFaceOf<IKvxEditFormSearch>(SearchForm.data());
    return search ? search->NetState() : dsNetInactive;
}

bool TKvxDBEditForm::HasBtnAdd()
{
    const TComponent *navigator = FirstDefNavigator(this);
    const TControl *add = NavigatorButton(navigator, "BtnAdd");
    // A form without a navigator answers true, since nothing there forbids adding. With a
    // navigator the answer follows its button: a disabled or missing BtnAdd gives false.
    return !navigator || (add && add->Enabled());
}

void TKvxDBEditForm::EnableBtnIesire()
{
    if (!g_AppClosing)
        return;
    if (TControl *exit = NavigatorButton(FirstDefNavigator(this), "BtnIesire"))
        exit->SetEnabled(true);
}

void TKvxDBEditForm::HideWizButtons()
{
    HideWiz = true;
    if (BWizzard)
        BWizzard->SetVisible(false);
    if (BRecord)
        BRecord->SetVisible(false);
}

void TKvxDBEditForm::ClearGridsSelections()
{
    if (!Griduri)
        return;
    for (int i = 0; i < Griduri->Count(); ++i)
        if (auto *grid = KvxFaceOf<IKvxFormGrid>(Griduri->Objects(i)))
            grid->ClearSelection();
}

// --- Settings ------------------------------------------------------------------------------

void TKvxDBEditForm::SaveString(const QString &name, const QString &value)
{
    CurrentWriter->WriteProperty(KeySaveName, name, value);
}

void TKvxDBEditForm::SaveInteger(const QString &name, int value, int defValue)
{
    // A defValue of -1 means "write in every case", as the size and place are written. With any
    // other default an equal value is not written, so a form whose colour is unchanged stores
    // none.
    if (defValue == -1 || value != defValue)
        SaveString(name, QString::number(value));
}

void TKvxDBEditForm::SaveBoolean(const QString &name, bool value)
{
    SaveString(name, BoolToStr(value));
}

void TKvxDBEditForm::SaveDate(const QString &name, TDateTime value)
{
    SaveString(name, DateToStr(value));
}

QString TKvxDBEditForm::LoadString(const QString &name, const QString &defVal)
{
    QString value;
    CurrentReader->ReadProperty(KeySaveName, name, value);
    // An empty stored text counts as nothing stored, so a setting saved as an empty string loads
    // as defVal.
    return value.isEmpty() ? defVal : value;
}

int TKvxDBEditForm::LoadInteger(const QString &name, int defVal)
{
    QString value;
    CurrentReader->ReadProperty(KeySaveName, name, value);
    if (value.isEmpty())
        return defVal;
    // A text that is not a number raises here, before the count goes up, so LoadedCount counts
    // only the integers really read from the file. The exception ends the whole read in ReadObj.
    const int result = StrToInt(value);
    ++LoadedCount;
    return result;
}

bool TKvxDBEditForm::LoadBoolean(const QString &name, bool defVal)
{
    return StrToBool(LoadString(name, BoolToStr(defVal)));
}

TDateTime TKvxDBEditForm::LoadDate(const QString &name, TDateTime defVal)
{
    // The default takes the same route through text as a stored value, so the result is a date
    // without its time of day even when nothing is stored.
    return StrToDate(LoadString(name, DateToStr(defVal)));
}

void TKvxDBEditForm::ReadObj(IKvxReader *reader)
{
    if (AutoTestMode || DesignerActive || SaveName.isEmpty())
        return;
    CurrentReader = reader;
    try {
        // The form's own settings come before the descendant's, so a value that raises in
        // ReadMasterObj also keeps ReadChild from running.
        ReadMasterObj();
        ReadChild();
    } catch (...) {
        // A setting that does not read ends the read; what was read so far stays.
    }
    CurrentReader = nullptr;
}

void TKvxDBEditForm::WriteObj(IKvxWriter *writer)
{
    if (AutoTestMode || DesignerActive || SaveName.isEmpty())
        return;
    CurrentWriter = writer;
    try {
        WriteMasterObj();
        WriteChild();
        // Reached only when both write steps succeeded; an exception in either one skips the flush
        // and is swallowed below.
        writer->Flush();
    } catch (...) {
    }
    CurrentWriter = nullptr;
}

void TKvxDBEditForm::ReadMasterObj()
{
    // Taken before the stored values are applied, so these start as the designed bounds.
    // PseudoMaximize replaces them with the current bounds whenever it enlarges the form.
    BufMaxWidth = Width();
    BufMaxHeight = Height();
    BufTop = Top();
    BufLeft = Left();
    if (Constraints()->MinWidth == 0)
        Constraints()->MinWidth = 400;
    if (Constraints()->MinHeight == 0)
        Constraints()->MinHeight = 200;
    if (AutoTestMode || DesignerActive || Tag() == 991)
        return;
    SetOldFrmColor(Color());
    // Filled for every form that gets this far, also for one without dynamic width, which keeps
    // its designed size and only has the stored one at hand here.
    SavedWidth = LoadInteger(QStringLiteral("Width"), Width());
    SavedHeight = LoadInteger(QStringLiteral("Height"), Height());
    TCustomForm *mainForm = Application->MainForm();
    if (DynamicWidth()) {
        SetWidth(LoadInteger(QStringLiteral("Width"), Width()));
        SetHeight(LoadInteger(QStringLiteral("Height"), Height()));
        // While a script is being recorded the form starts from a set place instead of the user's
        // stored one, so that the recording does not depend on where the user last left it.
        if (ScriptRecorderOn) {
            SetTop(200);
            SetLeft(0);
        } else {
            SetTop(LoadInteger(QStringLiteral("Top"), -1000));
            SetLeft(LoadInteger(QStringLiteral("Left"), -1000));
        }
        // A place stored on another monitor layout is brought back beside the main form.
        if (mainForm &&
            (Left() < mainForm->Left() || Left() >= mainForm->Left() + mainForm->Width())) {
            const int screenWidth = Screen->Width();
            // Shifts Left by one screen width, or by the main form's own offset when that is
            // negative. With a screen width of 1920, a stored 2020 and the main form at 0 gives
            // 100; a stored 100 and the main form at 1920 gives 2020; a stored 100 and the main
            // form at -1920 gives -1820.
            if (mainForm->Left() < 0)
                SetLeft(Left() + mainForm->Left());
            else if (Left() < 0)
                SetLeft(Left() + screenWidth);
            else if (mainForm->Left() < screenWidth)
                SetLeft(Left() - screenWidth);
            else
                SetLeft(Left() + screenWidth);
        }
    }
    if (SComp && SComp->CompPanel)
        SComp->CompPanel->SetHidden(
            LoadBoolean(QStringLiteral("SComp_Hidden"), SComp->CompPanel->Hidden()));
    // Both coordinates are tested because the shift above may have moved the -1000 mark. With
    // nothing stored, the main form at 0 and a screen width of 1920, Left has become 920 while Top
    // is still -1000, so the form rightly counts as unplaced. This must come before Left is
    // changed again below.
    FixedPosition = Top() != -1000 && Left() != -1000;
    SetColor(LoadInteger(QStringLiteral("Color"), Color()));
    // Any Left still negative ends at the main form's left edge: -1820 with the main form at -1920
    // becomes -1920.
    if (Left() < 0 && mainForm)
        SetLeft(mainForm->Left());
}

void TKvxDBEditForm::WriteMasterObj()
{
    if (AutoTestMode || DesignerActive)
        return;
    if (BorderStyle() == bsSizeable) {
        SaveInteger(QStringLiteral("Width"), Width(), -1);
        SaveInteger(QStringLiteral("Height"), Height(), -1);
        // A form shown beside others keeps only its size.
        if (!Modal())
            return;
        // The place held during a recording is the one ReadMasterObj imposed; writing it would
        // replace the user's own.
        if (!ScriptRecorderOn) {
            SaveInteger(QStringLiteral("Top"), Top(), -1);
            SaveInteger(QStringLiteral("Left"), Left(), -1);
        }
    }
    // OldFrmColor was taken in ReadMasterObj before the stored colour was applied, so the colour
    // is written only when it differs from the one the form had by design.
    SaveInteger(QStringLiteral("Color"), Color(), OldFrmColor());
    if (SComp && SComp->CompPanel)
        SaveBoolean(QStringLiteral("SComp_Hidden"), SComp->CompPanel->Hidden());
}

void TKvxDBEditForm::ReadSettings()
{
    try {
        TKvxPersistenceConfig::SetPersistencePath(ConfigFolder + SaveName);
        ReadObj(TKvxPersistenceConfig::GetReader());
    } catch (...) {
    }
    // The release has its own try block so that it runs even when setting the path or getting the
    // reader raised. WriteSettings pairs its writer the same way.
    try {
        TKvxPersistenceConfig::ReleaseReader();
    } catch (...) {
    }
}

void TKvxDBEditForm::WriteSettings()
{
    try {
        TKvxPersistenceConfig::SetPersistencePath(ConfigFolder + SaveName);
        WriteObj(TKvxPersistenceConfig::GetWriter());
    } catch (...) {
    }
    try {
        TKvxPersistenceConfig::ReleaseWriter();
    } catch (...) {
    }
}

// --- First show, close, hide ---------------------------------------------------------------

void TKvxDBEditForm::NameForm()
{
    const QString name = Name();
    const int cut = name.indexOf(QLatin1Char('_'));
    // Keeps the part before the first underscore: "EditClient_3" gives "EditClient". A leading
    // underscore would leave nothing, so "_Edit" falls back to the part after it, "Edit".
    SelfName = cut < 0 ? name : name.left(cut);
    if (SelfName.isEmpty())
        SelfName = name.mid(cut + 1);
    // Tags 500 to 506 share one set of settings: "EditClient" with tag 503 is saved as
    // "EditClient_0" under the key "Form@EditClient_0", while tag 7 gives "EditClient_7".
    const qint64 tag = Tag() >= 500 && Tag() <= 506 ? 0 : Tag();
    if (SaveName.isEmpty())
        SaveName = SelfName + QLatin1Char('_') + QString::number(tag);
    KeySaveName = QStringLiteral("Form@") + SaveName;
}

void TKvxDBEditForm::PlaceForm(int designedLeft)
{
    // The main form cannot be placed relative to itself, so when it is the one being shown it is
    // treated as if there were no main form.
    TCustomForm *mainForm = Application->MainForm();
    if (mainForm == this)
        mainForm = nullptr;
    // With the main form at Left 100 and 1000 wide, a form 400 wide lands at 100 + 300 = 400. Top
    // is 120 pixels at 96 per inch and scales with the density: at 144 per inch it is 180.
    if (!FixedPosition) {
        // Centred on the main form; without one the form keeps its designed Left, not the
        // "nothing stored" mark the read left there.
        SetLeft(mainForm ? mainForm->Left() + (mainForm->Width() - Width()) / 2 : designedLeft);
        SetTop(static_cast<int>(std::lround(PixelsPerInch() * 120.0 / 96.0)));
    }
    // Moves the form up until its bottom fits, but never above the top edge, so a form taller than
    // the screen loses its lower part and not its title bar. The right edge below is held to the
    // main form's in the same way.
    if (Top() + Height() > Screen->Height()) {
        SetTop(Screen->Height() - Height());
        if (Top() < 0)
            SetTop(0);
    }
    if (mainForm && Left() + Width() > mainForm->Left() + mainForm->Width()) {
        SetLeft(mainForm->Left() + mainForm->Width() - Width());
        if (Left() < 0)
            SetLeft(0);
    }
}

void TKvxDBEditForm::DoShow()
{
    const bool designing = (ComponentState() & csDesigning) != 0;
    if (!HasBeenShown) {
        // Must be read before ReadSettings, which may overwrite Left with the -1000 mark;
        // PlaceForm falls back on this value when there is no main form.
        const int designedLeft = Left();
        if (!designing) {
            NameForm();
            ReadSettings();
        }
        PlaceForm(designedLeft);
        if (AutoTestMode)
            SetTransparentColorValue(999);
    }
    TKvxTitleForm::DoShow();
    if (HasBeenShown)
        return;
    if (TLabel *label = LabelInfo()) {
        label->SetAutoSize(true);
        label->Font()->SetStyle({});
        label->SetTop(1);
        label->SetLeft(Width() - label->Width() -
                       static_cast<int>(std::lround(PixelsPerInch() * 30.0 / 96.0)));
        label->SetCaption(QStringLiteral("[") + QString::number(Tag()) + QStringLiteral("]"));
    }
    if (RecPanel) {
        RecPanel->SetVisible(false);
        RecPanel->SendToBack();
    }
    Screen->SetCursor(crDefault);
    // The company's design file name needs the current connection, so without one the design step
    // is given up for good: SkipDesign stays true for later shows.
    if (!SkipDesign && !KvxMent32Global::g_CurrentConnection)
        SkipDesign = true;
    if (!SkipDesign) {
        DesignTblNameAll = DesignFileNameAll(ConfigFolder, SaveName);
        DesignTblName = DesignFileNameCompany(
            ConfigFolder, SaveName,
            KvxSQLConnection::GetDenFirmaPresc(KvxMent32Global::g_CurrentConnection));
        if (!designing && !AutoTestMode && !DesignerActive)
            LoadDesign();
        // Set even when the load was left out, as in test mode, so the design step is passed at
        // most once for this form.
        SkipDesign = true;
    }
    if (AutoTestMode && AutoTestGenerate && RecorderMemo) {
        // Returning from this loop leaves HasBeenShown false and the caption unmarked, so the next
        // show goes through the first-show steps again, except for the design, which SkipDesign
        // now blocks.
        for (int i = 0; i < ComponentCount(); ++i)
            // The script procedure waits for a show without a record navigator.
            if (Components(i)->InheritsFrom(QStringLiteral("TKvxDBDefNavigatorToolbar")))
                return;
        VomitaControale();
    }
    if (AutoTestMode && !Caption().contains(QStringLiteral("**ReadyToGo")))
        SetCaption(Caption() + QStringLiteral("**ReadyToGo"));
    HasBeenShown = true;
}

void TKvxDBEditForm::DoClose(TCloseAction &action)
{
    if (!(ComponentState() & csDesigning) && !SkipDesignSaveOnClose) {
        if (Griduri)
            for (int i = 0; i < Griduri->Count(); ++i)
                if (auto *grid = KvxFaceOf<IKvxFormGrid>(Griduri->Objects(i))) {
                    // Each grid is guarded on its own, so one that fails keeps neither the
                    // remaining grids nor the form's settings from being dealt with.
                    try {
                        grid->StopConfig();
                    } catch (...) {
                    }
                }
        WriteSettings();
    }
    // The request to skip saving holds for one close only; the next close saves again unless it is
    // set anew.
    SkipDesignSaveOnClose = false;
    TKvxTitleForm::DoClose(action);
    if (!Modal() && MultiFormItem)
        TellSearchFormClosed();
    RightClickAnswers = true;
}

void TKvxDBEditForm::DoHide()
{
    EndMacroStep();
    if (KX_RecordMODE && FAccelObj)
        RestoreCaption();
    // The titled form frees the screen form behind this one; the count follows it.
    const bool hadParavan = ParavanFrm != nullptr;
    TKvxTitleForm::DoHide();
    if (hadParavan && ParavanCount > 0)
        --ParavanCount;
}

// --- Messages ------------------------------------------------------------------------------

void TKvxDBEditForm::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case WM_ACTIVATE:
        if (Visible() && !Activated) {
            Activated = true;
            // A form opened by a playing macro goes on playing its own steps; without a macro
            // of its own it leaves the play mode, which would otherwise hold its keys.
            if (KX_PlayMODE) {
                if (GetAccelObj() && FAccelObj->Load())
                    PlayMacro();
                else
                    RestoreCaption();
            }
        }
        TKvxTitleForm::WndProc(message);
        WMActivate(message);
        return;
    case CM_ACTIVATE:
        TKvxTitleForm::WndProc(message);
        CMActivate();
        return;
    case WM_NCLBUTTONDBLCLK:
        // The double click on the title bar is answered here and not passed on, so the toggle in
        // PseudoMaximize replaces the standard maximising.
        PseudoMaximize();
        message.Result = 0;
        return;
    case KM_PRESSENTER:
        if (KX_RecordMODE)
            PickRecordedControl(SmallPointToPoint(message.LParam));
        return;
    case CM_RELEASE:
        // The form is freed at the end of this message: its recorder ends its work first, while
        // the form is whole; during a play the form waits until the play has unwound.
        if (FAccelObj) {
            // Ending the recorder's work may let other code run, and the form may be freed
            // meanwhile. The guard is tested before any member is touched again. When
            // EndForRelease answers false the release is not passed on, and the form stays alive.
            const QPointer<TKvxDBEditForm> self(this);
            if (!FAccelObj->EndForRelease() || !self)
                return;
        }
        TKvxTitleForm::WndProc(message);
        return;
    case CM_APPLICATIONENDING:
        // The form goes with the application, without a release of its own: a recording ends
        // here as the release would end it, while the user can still be asked. A play unwinds
        // by itself as the application ends.
        if (FAccelObj && KX_RecordMODE)
            FAccelObj->EndForRelease();
        TKvxTitleForm::WndProc(message);
        return;
    default:
        TKvxTitleForm::WndProc(message);
        return;
    }
}

void TKvxDBEditForm::WMActivate(const TMessage &message)
{
    if (ComponentState() & csDesigning)
        return;
    if (auto *search = KvxFaceOf<IKvxEditFormSearch>(SearchForm.data());
        search && Modal() && FOriginalCurrentView) {
        search->ReloadModule();
        return;
    }
    // Only a plain activation selects the document; a click on the form does not.
    if (!SkipActivate && !Modal() && message.WParam == WA_ACTIVE && MultiFormItem &&
        MultiFormItem->Owner)
        MultiFormItem->Owner->SelectItem(MultiFormItem, false);
}

void TKvxDBEditForm::CMActivate()
{
    // Runs at most once for a form. The flag is set before the reload, so an activation arriving
    // while ReloadMsgHolder runs does not start a second one.
    if (KvxDBCtrl32Global::g_Interactive && Tag() != -555 && !MsgHolderActivated && ConsoleActive) {
        MsgHolderActivated = true;
        ReloadMsgHolder();
    }
}

void TKvxDBEditForm::PseudoMaximize()
{
    if (!DynamicWidth())
        return;
    // A second call restores the bounds saved when the form was enlarged, so the same double click
    // toggles between the two sizes.
    if (FMaximized) {
        SetBounds(BufLeft, BufTop, BufMaxWidth, BufMaxHeight);
        FMaximized = false;
        return;
    }
    SetAlign(alNone);
    int areaTop = 0;
    int areaBottom = Screen->Height();
    auto *mainWnd = qobject_cast<TControl *>(Owner());
    // When the owner is the main window, 45 pixels below its top and 22 above its bottom stay
    // uncovered. With the window at Top 0 and 1040 high, the form takes 45 to 1018, a height of
    // 973. With any other owner it takes the full screen height.
    if (mainWnd && KvxMainWindowOf(mainWnd)) {
        areaTop = mainWnd->Top() + 45;
        areaBottom = mainWnd->Top() + mainWnd->Height() - 22;
    }
    BufMaxWidth = Width();
    BufMaxHeight = Height();
    BufTop = Top();
    BufLeft = Left();
    SetBounds(0, areaTop, Screen->Width(), areaBottom - areaTop);
    FMaximized = true;
}

// --- Module --------------------------------------------------------------------------------

void KvxDBEditForm::Initialize()
{
    ParavanCount = 0;
    KvxDBDataSource::RegisterClasses();
    RegisterClass<TKvxDBLocalNotPersistentDataSource>();
    RegisterClass<TNotPersistentEventProxy>();
    RegisterClass<TKvxDBEditForm>();
}

void KvxDBEditForm::Finalize() {}

bool KvxDBEditForm::MayCloseModified(bool modified, TModalResult result)
{
    // Unchanged data or an OK result closes without a question. Otherwise only an explicit Yes
    // lets the window close; any other answer keeps it open with its changes.
    if (!modified || result == mrOk)
        return true;
    const QString text =
        MLCtrl32Text(&TMLCtrl32::mlObiectulAFostModificatRenuntiLaModificarileFacute,
                     "Obiectul a fost modificat !#Renunti la modificarile facute ?");
    return KvxMessageBox::ShowMultiLangMessage(text, QString(), mtConfirmation, 0, {mbYes, mbNo},
                                               mbYes, 0) == mrYes;
}
