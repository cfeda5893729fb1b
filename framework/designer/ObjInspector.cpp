#include "framework/designer/ObjInspector.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/designer/DesignFiles.h"
#include "framework/designer/DesignForm.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/ControlsDisabled.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/PropertyGrid.h"
#include "platform/toolkit/Screen.h"

#include <algorithm>
#include <utility>

namespace {

QPointer<TDesignForm> &DesignFrmRef()
{
    static QPointer<TDesignForm> frm;
    return frm;
}

TKvxGlassButton *MakeInspectorButton(TComponent *owner, TWinControl *parent, const char *name,
                                     TKvxButtonKind kind, const QString &hint)
{
    auto *button = new TKvxGlassButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetAlign(alRight);
    button->SetWidth(35);
    button->SetKind(kind);
    button->SetCaptionVisible(false);
    button->SetHint(hint);
    button->SetShowHint(true);
    return button;
}

TSpeedButton *MakeSpeedButton(TComponent *owner, TWinControl *parent, const char *name,
                              const QString &caption, const QString &hint, int groupIndex)
{
    auto *button = new TSpeedButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetAlign(alLeft);
    button->SetWidth(groupIndex == 1 ? 24 : 48);
    button->SetCaption(caption);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->SetGroupIndex(groupIndex);
    button->SetAllowAllUp(groupIndex == 1);
    return button;
}

// The kinds whose controls carry the "!" marker of a control hidden at run time.
bool CarriesInvisibleMarker(int kind)
{
    return (kind >= 1 && kind <= 11) || (kind >= 14 && kind <= 22) || kind == 24;
}

} // namespace

TDesignForm *DesignFrm()
{
    return DesignFrmRef().data();
}

TFrmObjInspector::TFrmObjInspector(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TFrmObjInspector::~TFrmObjInspector()
{
    SelectedList.clear();
}

void TFrmObjInspector::BuildComponents()
{
    SetName(QStringLiteral("FrmObjInspector"));
    SetCaption(QStringLiteral("Object Inspector"));
    SetClientWidth(390);
    SetClientHeight(679);
    SetBorderWidth(2);
    SetKeyPreview(true);
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesigned);
    if (TitleBar())
        TitleBar()->SetCaption(Caption());
    BuildTopPanel();

    Tab = new TKvxTabCtrl32(this);
    Tab->SetName(QStringLiteral("Tab"));
    Tab->SetParent(this);
    Tab->SetAlign(alClient);
    const auto page = [this](const char *name, const QString &caption) {
        auto *sheet = new TKvxTabSheet(this);
        sheet->SetName(QLatin1String(name));
        sheet->SetCaption(caption);
        sheet->SetPageControl(Tab);
        return sheet;
    };
    PObj = page("PObj", QStringLiteral("Controale"));
    PAction = page("PAction", QStringLiteral("Actiuni asociate"));
    BuildObjectsPage();
    BuildPropertyGrid();

    DSActions = new TDataSource(this);
    DSActions->SetName(QStringLiteral("DSActions"));
}

void TFrmObjInspector::BuildTopPanel()
{
    PTop = NewBarePanel(this, this, QStringLiteral("PTop"), alTop);
    PTop->SetHeight(35);
    BClose = MakeInspectorButton(this, PTop, "BClose", mkExit, QString());
    BClose->OnClick = [this](QObject *sender) { BCloseClick(sender); };
    BSave = MakeInspectorButton(this, PTop, "BSave", mkEdit1, QStringLiteral("Save design"));
    BSave->OnClick = [this](QObject *sender) { BSaveClick(sender); };

    BInvisible = MakeSpeedButton(this, PTop, "BInvisible", QStringLiteral("!"),
                                 QStringLiteral("Show/Hide invisible"), 1);
    BInvisible->OnClick = [this](QObject *sender) { BInvisibleClick(sender); };
    PSpeeds = NewBarePanel(this, PTop, QStringLiteral("PSpeeds"), alLeft);
    PSpeeds->SetWidth(100);
    BSingle = MakeSpeedButton(this, PSpeeds, "BSingle", QStringLiteral("Single#select"),
                              QStringLiteral("Single select"), 2);
    BMulti = MakeSpeedButton(this, PSpeeds, "BMulti", QStringLiteral("Multi#select"),
                             QStringLiteral("Multi select"), 2);
    BMulti->SetLeft(48);
    BSingle->SetDown(true);
    BSingle->OnClick = [this](QObject *sender) { BSingleClick(sender); };
    BMulti->OnClick = [this](QObject *sender) { BSingleClick(sender); };
}

void TFrmObjInspector::BuildObjectsPage()
{
    auto *objects = NewBarePanel(this, PObj, QStringLiteral("PObiecte"), alTop);
    objects->SetHeight(175);
    DsSelect = new TDataSource(this);
    DsSelect->SetName(QStringLiteral("DsSelect"));
    auto *classStrip = NewBarePanel(this, objects, QStringLiteral("PClasa"), alBottom);
    classStrip->SetHeight(22);
    auto *classLabel = new TLabel(this);
    classLabel->SetName(QStringLiteral("LClasa"));
    classLabel->SetParent(classStrip);
    classLabel->SetCaption(QStringLiteral("ClassName:"));
    classLabel->SetBounds(4, 4, 70, 15);
    Clasa = new TKvxActiveEdit(this);
    Clasa->SetName(QStringLiteral("Clasa"));
    Clasa->SetParent(classStrip);
    Clasa->SetBounds(80, 1, 200, 21);
    Clasa->SetReadOnly(true);
    Grid = new TKvxDBGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(objects);
    Grid->SetAlign(alClient);
    Grid->SetDataSource(DsSelect);

    PBott = NewBarePanel(this, PObj, QStringLiteral("PBott"), alClient);
    BMartor = new TKvxGlassButton(this);
    BMartor->SetName(QStringLiteral("BMartor"));
    BMartor->SetParent(PBott);
    BMartor->SetCaption(QStringLiteral("?"));
    BMartor->SetBounds(0, 0, 13, 15);
}

void TFrmObjInspector::DoCreate()
{
    BMartor->SetVisible(false);
    BMartor->BringToFront();
    TKvxDBEditForm::DoCreate();
}

void TFrmObjInspector::DoShow()
{
    DesignSingleSelect = BSingle->Down();
    InModify = false;
    Salvat = false;
    SetHeight(Screen->Height() - Top() - 100);
    TKvxDBEditForm::DoShow();
}

void TFrmObjInspector::InspectObj(TControl *c)
{
    CurrentControl = c;
    if (!c)
        return;
    const qint64 kind = c->Tag();
    Clasa->SetText(kind >= 0 && kind < qint64(DesignKindClasses.size())
                       ? QString::fromLatin1(DesignKindClasses[size_t(kind)])
                       : QString::fromLatin1(c->metaObject()->className()));
    if (DesignFrm() && DesignFrm()->ControlsTbl) {
        Grid->CalcelAllFilters();
        DesignFrm()->ControlsTbl->Locate(QStringLiteral("ControlName"), c->Name(), {});
    }
    DoInspect();
}

void TFrmObjInspector::SincronInspect(TControl *c)
{
    if (!c)
        return;
    const std::pair<QPointer<TPropertyItem> &, int> places[] = {
        {iLeft, c->Left()}, {iTop, c->Top()}, {iWidth, c->Width()}, {iHeight, c->Height()}};
    for (const auto &[item, value] : places)
        if (item)
            item->SetAsString(QString::number(value));
}

void TFrmObjInspector::DoInspect()
{
    for (QPointer<TPropertyItem> *ref :
         {&iLeft, &iTop, &iWidth, &iHeight, &iDataSource, &IField, &iLookupSource, &ILookupField,
          &ILookupDisplay, &IParentColor})
        *ref = nullptr;
    ObjectInspector->Clear();
    // Several controls show the values of the first one selected, without its name.
    TControl *shown = CurrentControl;
    if (!DesignSingleSelect) {
        const auto first = std::find_if(SelectedList.cbegin(), SelectedList.cend(),
                                        [](const QPointer<TControl> &c) { return !c.isNull(); });
        shown = first == SelectedList.cend() ? nullptr : first->data();
    }
    if (shown)
        AddPropertyItems(shown,
                         CurrentControl && CurrentControl->HelpKeyword() == QStringLiteral("New"));
}

void TFrmObjInspector::KvxDBEditFormKeyDown(WORD &, TShiftState) {}

void TFrmObjInspector::SelectParent()
{
    TDesignForm *surface = DesignFrm();
    if (!surface || !CurrentControl || CurrentControl == surface)
        return;
    TControl *parent = CurrentControl->Parent();
    if (auto *sheet = qobject_cast<TKvxTabSheet *>(parent))
        parent = sheet->PageControl();
    if (parent)
        surface->SetObjSelected(parent);
}

void TFrmObjInspector::ClearObj()
{
    Clasa->SetText(QStringLiteral("?"));
    ObjectInspector->Clear();
}

void TFrmObjInspector::SelectAll(TControl *) {}

bool TFrmObjInspector::SwitchToSingleSelect()
{
    if (!DesignSingleSelect) {
        BSingle->SetDown(true);
        BSingleClick(BSingle);
    }
    return DesignSingleSelect;
}

bool TFrmObjInspector::SwitchToMultiSelect()
{
    if (DesignSingleSelect) {
        BMulti->SetDown(true);
        BSingleClick(BMulti);
    }
    return !DesignSingleSelect;
}

void TFrmObjInspector::SetDesignFrm(QObject *sender)
{
    DesignFrmRef() = qobject_cast<TDesignForm *>(sender);
}

void TFrmObjInspector::BSingleClick(QObject *)
{
    DesignSingleSelect = BSingle->Down();
    TDesignForm *surface = DesignFrm();
    if (DesignSingleSelect) {
        for (const QPointer<TControl> &c : SelectedList)
            if (c && surface)
                surface->SwitchSelected(false, c);
        CurrentControl = SelectedList.isEmpty() || !SelectedList.first()
                             ? static_cast<TControl *>(surface)
                             : SelectedList.first().data();
        SelectedList.clear();
        if (surface && CurrentControl)
            surface->SwitchSelected(true, CurrentControl);
    } else if (CurrentControl) {
        SelectedList.append(CurrentControl);
    }
    DoInspect();
}

void TFrmObjInspector::AddNewControl(TControl *c)
{
    TDesignForm *surface = DesignFrm();
    if (!surface || !c)
        return;
    TMemTable &controls = *surface->ControlsTbl;
    if (!controls.Locate(QStringLiteral("ControlName"), c->Name(), {})) {
        TWinControl *parent = c->Parent();
        controls.AppendRecord({QVariant::fromValue<qint64>(ObjectToId(c)), c->Name(), 1, 1,
                               QVariant::fromValue<qint64>(parent ? ObjectToId(parent) : 0),
                               parent ? parent->Name() : QString()});
    }
    surface->SetObjSelected(c);
}

void TFrmObjInspector::ResolveInvisible(TControl *&c, bool isVisible)
{
    if (!c)
        return;
    const bool showHidden = BInvisible->Down();
    c->SetVisible(isVisible || showHidden);
    const qint64 kind = c->Tag();
    if (!CarriesInvisibleMarker(int(kind)) || c->InheritsFrom(QStringLiteral("TKvxActiveLabel")))
        return;
    if (IsPublishedProp(c, QStringLiteral("Invisible")))
        c->setProperty("Invisible", showHidden && !isVisible);
}

void TFrmObjInspector::ResolveAllInvisible()
{
    TDesignForm *surface = DesignFrm();
    if (!surface || !surface->ControlsTbl)
        return;
    TMemTable &controls = *surface->ControlsTbl;
    WithControlsDisabled(&controls, [&] {
        for (controls.Last(); !controls.Bof(); controls.Prior()) {
            if (controls.FieldByName(QStringLiteral("Visible"))->AsInteger() != 0)
                continue;
            TControl *c = ObjectFromId<TControl>(
                controls.FieldByName(QStringLiteral("Control"))->AsLargeInt());
            ResolveInvisible(c, false);
        }
    });
}

void TFrmObjInspector::BInvisibleClick(QObject *)
{
    if (!BInvisible->Down())
        SelectParent();
    ResolveAllInvisible();
}

void TFrmObjInspector::BSaveClick(QObject *)
{
    const bool showing = BInvisible->Down();
    if (showing) {
        BInvisible->SetDown(false);
        ResolveAllInvisible();
    }
    RunRestoring(
        [&] {
            if (TDesignForm *surface = DesignFrm())
                surface->BSaveClick(this);
            // Only a save that went through counts: closing then asks the user to reopen the
            // form and drops its new record.
            Salvat = true;
        },
        [&] {
            if (showing) {
                BInvisible->SetDown(true);
                ResolveAllInvisible();
            }
        });
}

void TFrmObjInspector::BCloseClick(QObject *)
{
    TDesignForm *surface = DesignFrm();
    if (!surface)
        return;
    surface->Modificat = Salvat;
    if (Salvat)
        surface->MesajReload();
    try {
        for (auto *edit : surface->findChildren<TKvxDBActiveEdit *>())
            edit->SetText(QString());
        for (auto *memo : surface->findChildren<TKvxDBActiveMemo *>())
            memo->Lines()->Clear();
    } catch (...) {
        // Emptying the replicas' texts only tidies up; the surface closes all the same.
    }
    surface->Close();
}
