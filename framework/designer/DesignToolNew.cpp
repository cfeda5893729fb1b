// The factory's new controls: what a design adds to a form, made with the edited form as
// owner, named uniquely on it and marked as added (HelpKeyword "New", Tag = the kind).

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/designer/DesignRoutines.h"
#include "framework/designer/DesignTool.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBActiveChoice.h"
#include "framework/grid/KvxDBActiveCombo.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBButtons.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"

#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

namespace {

// Sets a published property by its text form; a class that does not publish the name has
// nothing to set.
void Put(QObject *c, const char *name, const QString &value)
{
    const QString prop = QString::fromLatin1(name);
    if (IsPublishedProp(c->metaObject(), prop))
        SetPropAsString(c, prop, value);
}

void Put(QObject *c, const char *name, bool value)
{
    Put(c, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void Put(QObject *c, const char *name, int value)
{
    Put(c, name, QString::number(value));
}

// Height -11 in "Tahoma" (the font substitution picks the face that draws it) and the
// large-font rule.
void SmallTahoma(TControl *c)
{
    c->SetParentFont(false);
    c->Font()->SetHeight(-11);
    c->Font()->SetName(QStringLiteral("Tahoma"));
    if (LargeFonts && c->Font()->Size() == 8)
        c->Font()->SetSize(ControlFontSize);
}

void NoBevels(TControl *c)
{
    Put(c, "BevelInner", QStringLiteral("bvNone"));
    Put(c, "BevelOuter", QStringLiteral("bvNone"));
    Put(c, "BevelKind", QStringLiteral("bkNone"));
}

} // namespace

// --- Parent and name ---------------------------------------------------------------------

TWinControl *TDesignTool::GetParentCtrl(TControl *X) const
{
    if (!X)
        return nullptr;
    if (auto *tabs = qobject_cast<TPageControl *>(X))
        return tabs->ActivePage();
    if (auto *panel = qobject_cast<TCustomPanel *>(X))
        return panel->Tag() == 23 || panel->Tag() == 26 ? panel->Parent() : panel;
    if (qobject_cast<TCustomForm *>(X) || qobject_cast<TTabSheet *>(X))
        return static_cast<TWinControl *>(X);
    return X->Parent();
}

QString TDesignTool::UniqueName(const QString &Pref, TComponent *other) const
{
    return UniqueComponentName(SourceFrm, Pref, other ? other : OtherNames.data());
}

void TDesignTool::Announce(TControl *c)
{
    if (DesignFrmAddNewControl)
        DesignFrmAddNewControl(c);
}

void TDesignTool::SetupNew(TControl *c, TWinControl *parent, int w, int h)
{
    c->SetParent(parent);
    c->SetBounds(10, 10, w, h);
    c->SetHelpKeyword(QStringLiteral("New"));
    c->SetAlign(alNone);
    c->SetHint({});
}

template<class T>
T *TDesignTool::Make(TControl *, int kind, bool)
{
    auto *c = new T(SourceFrm.data());
    c->SetTag(kind);
    return c;
}

// --- Layout routines ---------------------------------------------------------------------

template<class T>
T *TDesignTool::NewTouchKind(TControl *D, int kind)
{
    auto *c = Make<T>(D, kind);
    NewVTouchButton(c, D);
    c->SetName(UniqueName(c->Prefix));
    c->SetCaption(c->Name());
    // The data-bound kinds start with their state uninverted.
    if constexpr (requires { c->SetInvertDSState(false); })
        c->SetInvertDSState(false);
    Announce(c);
    return c;
}

template<class T>
T *TDesignTool::NewGlyphButtonKind(TControl *D, int kind)
{
    auto *c = Make<T>(D, kind);
    NewVButton(c, D);
    c->SetName(UniqueName(c->Prefix));
    c->SetText(c->Name());
    Put(c, "Margin", -1);
    Put(c, "Spacing", -1);
    Put(c, "ButtonLayout", QStringLiteral("blGlyphLeft"));
    Put(c, "CaptionVisible", true);
    // The data-bound kind starts with its state uninverted.
    if constexpr (requires { c->SetInvertDSState(false); })
        Put(c, "InvertDSState", false);
    Announce(c);
    return c;
}

template<class T>
T *TDesignTool::NewMemoKind(TControl *D, int kind)
{
    auto *c = Make<T>(D, kind);
    NewMemo(c, D);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetName(UniqueName(c->Prefix));
    c->SetText(c->Name());
    Put(c, "BevelInner", QStringLiteral("bvNone"));
    Put(c, "BevelOuter", QStringLiteral("bvNone"));
    Put(c, "BevelKind", QStringLiteral("bkFlat"));
    Put(c, "BorderStyle", QStringLiteral("bsSingle"));
    c->SetParentColor(true);
    c->SetParentFont(true);
    Announce(c);
    return c;
}

void TDesignTool::NewVButton(TControl *SS, TControl *D)
{
    SetupNew(SS, GetParentCtrl(D), 100, 35);
    SS->OnMouseDown = DesignFormOnMouseDown;
    SS->SetParentFont(true);
}

void TDesignTool::NewVTouchButton(TControl *SS, TControl *D)
{
    NewVButton(SS, D);
    Put(SS, "Margin", -1);
    Put(SS, "Spacing", -1);
    Put(SS, "ButtonLayout", QStringLiteral("blGlyphLeft"));
    Put(SS, "CaptionVisible", true);
    Put(SS, "UseBorderColor", false);
    Put(SS, "UsedBorderColor", 0);
    Put(SS, "TipBulina", 1);
    Put(SS, "CaptionOver", false);
    Put(SS, "Centered", false);
    Put(SS, "ModalResult", 0);
    Put(SS, "Kind", QStringLiteral("mkSagDown"));
    Put(SS, "FaceStatus", 0);
}

void TDesignTool::NewMaskEdit(TControl *SS, TControl *D)
{
    SetupNew(SS, GetParentCtrl(D), 100, 17);
    SS->SetAlignWithMargins(false);
}

void TDesignTool::NewMemo(TControl *SS, TControl *D)
{
    SetupNew(SS, GetParentCtrl(D), 100, 100);
    SS->SetAlignWithMargins(false);
}

void TDesignTool::NewCheckbox(TControl *SS, TControl *D)
{
    SetupNew(SS, GetParentCtrl(D), 100, 18);
    SS->SetAlignWithMargins(false);
}

void TDesignTool::NewCombo(TControl *SS, TControl *D)
{
    SetupNew(SS, GetParentCtrl(D), 100, 21);
    SS->SetAlignWithMargins(false);
}

void TDesignTool::NewRadioGroup(TControl *SS, TControl *D)
{
    SetupNew(SS, GetParentCtrl(D), 100, 50);
    SS->SetAlignWithMargins(false);
}

// --- Creation methods ----------------------------------------------------------------------

TControl *TDesignTool::NewTKvxPaintedPanel(TControl *D)
{
    auto *c = Make<TKvxPaintedPanel>(D, 1);
    SetupNew(c, GetParentCtrl(D), 100, 50);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetName(UniqueName(c->Prefix));
    c->SetCaption(c->Name());
    c->SetParentBackground(false);
    Put(c, "Ctl3D", false);
    NoBevels(c);
    Put(c, "BorderStyle", QStringLiteral("bsNone"));
    c->SetBorderWidth(1);
    c->SetParentColor(false);
    c->SetColor(12632256);
    c->SetParentFont(true);
    SmallTahoma(c);
    c->SetAlignWithMargins(false);
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxActiveLabel(TControl *D)
{
    auto *c = Make<TKvxActiveLabel>(D, 2);
    SetupNew(c, GetParentCtrl(D), 100, 17);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetName(UniqueName(c->Prefix));
    c->SetCaption(c->Name());
    SmallTahoma(c);
    c->SetAlignWithMargins(false);
    Put(c, "Alignment", QStringLiteral("taLeftJustify"));
    c->SetParentColor(true);
    // The label shows in its parent's font after all.
    c->SetParentFont(true);
    Announce(c);
    return c;
}

TControl *TDesignTool::NewLabel(TControl *D)
{
    auto *c = Make<TKvxActiveMemo>(D, 2);
    SetupNew(c, GetParentCtrl(D), 100, 17);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetName(UniqueName(QStringLiteral("KXQ_Label")));
    c->SetCaption(c->Name());
    Put(c, "Ctl3D", false);
    NoBevels(c);
    Put(c, "BorderStyle", QStringLiteral("bsNone"));
    c->SetAlignWithMargins(false);
    Put(c, "Alignment", QStringLiteral("taLeftJustify"));
    c->SetParentColor(true);
    if (D && (qobject_cast<TCustomPanel *>(D) || qobject_cast<TCustomForm *>(D) ||
              qobject_cast<TTabSheet *>(D)))
        c->SetColor(D->Color());
    c->SetParentFont(true);
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxDBLookup(TControl *D)
{
    auto *c = Make<TKvxDBLookup>(D, 3);
    SetupNew(c, GetParentCtrl(D), 100, 42);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetName(UniqueName(c->Prefix));
    c->SetCaption(c->Name());
    Put(c, "EditMode", QString());
    c->SetAlignWithMargins(true);
    c->SetParentFont(true);
    Put(c, "LookupShowOptions",
        QStringLiteral("lsoShowCaption,lsoShowText,lsoUsePicture,lsoTextOnButton"));
    Put(c, "Separator", QStringLiteral(";"));
    Put(c, "Text", QStringLiteral("?"));
    Put(c, "TextToRightWidth", 90);
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxActiveEdit(TControl *D)
{
    auto *c = Make<TKvxActiveEdit>(D, 4);
    NewMaskEdit(c, D);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetName(UniqueName(c->Prefix));
    c->SetText(c->Name());
    NoBevels(c);
    Put(c, "BorderStyle", QStringLiteral("bsSingle"));
    c->SetParentColor(true);
    c->SetParentFont(true);
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxDBActiveEdit(TControl *D)
{
    auto *c = Make<TKvxDBActiveEdit>(D, 5);
    NewMaskEdit(c, D);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetName(UniqueName(c->Prefix));
    NoBevels(c);
    Put(c, "BorderStyle", QStringLiteral("bsSingle"));
    c->SetParentColor(true);
    c->SetParentFont(true);
    Put(c, "DefaultMonthYear", true);
    Announce(c);
    return c;
}

namespace {

template<class T>
void CaptionIsName(T *c)
{
    c->SetCaption(c->Name());
}

} // namespace

TControl *TDesignTool::NewTKvxGlassButton(TControl *D)
{
    return NewTouchKind<TKvxGlassButton>(D, 6);
}

TControl *TDesignTool::NewTKvxTouchButton(TControl *D)
{
    return NewTouchKind<TKvxTouchButton>(D, 7);
}

TControl *TDesignTool::NewTKvxNiceButton(TControl *D)
{
    auto *c = Make<TKvxNiceButton>(D, 8);
    NewVButton(c, D);
    c->SetName(UniqueName(c->Prefix));
    CaptionIsName(c);
    Put(c, "CaptionVisible", true);
    Put(c, "Kind", QStringLiteral("mkCustom"));
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxButton(TControl *D)
{
    return NewGlyphButtonKind<TKvxButton>(D, 9);
}

TControl *TDesignTool::NewTKvxDBGlassButton(TControl *D)
{
    return NewTouchKind<TKvxDBGlassButton>(D, 10);
}

TControl *TDesignTool::NewTKvxDBTouchButton(TControl *D)
{
    return NewTouchKind<TKvxDBTouchButton>(D, 11);
}

TControl *TDesignTool::NewInitDBNiceButton(TControl *D)
{
    auto *c = Make<TKvxDBNiceButton>(D, 12);
    NewVButton(c, D);
    c->SetName(UniqueName(c->Prefix));
    CaptionIsName(c);
    Put(c, "CaptionVisible", true);
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxDBButton(TControl *D)
{
    return NewGlyphButtonKind<TKvxDBButton>(D, 13);
}

TControl *TDesignTool::NewTKvxRadioGroup(TControl *D)
{
    auto *c = Make<TKvxRadioGroup>(D, 14);
    NewRadioGroup(c, D);
    c->OnClick = DesignFormSetObjSelected;
    c->SetName(UniqueName(c->Prefix));
    c->SetParentColor(true);
    c->SetParentFont(true);
    c->SetColumns(1);
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxDBActiveRadioGroup(TControl *D)
{
    auto *c = Make<TKvxDBActiveRadioGroup>(D, 15);
    NewRadioGroup(c, D);
    c->OnClick = DesignFormSetObjSelected;
    c->SetName(UniqueName(c->Prefix));
    c->SetParentColor(true);
    c->SetColumns(1);
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxActiveCheckBox(TControl *D)
{
    auto *c = Make<TKvxActiveCheckBox>(D, 16);
    NewCheckbox(c, D);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetName(UniqueName(c->Prefix));
    c->SetParentColor(true);
    c->SetParentFont(true);
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxDBActiveCheckBox(TControl *D)
{
    auto *c = Make<TKvxDBActiveCheckBox>(D, 17);
    NewCheckbox(c, D);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetName(UniqueName(c->Prefix));
    c->SetParentColor(true);
    c->SetParentFont(true);
    Put(c, "ValueUnchecked", QStringLiteral("0"));
    Put(c, "ValueChecked", QStringLiteral("1"));
    Announce(c);
    return c;
}

TControl *TDesignTool::NewActiveCombo(TControl *D)
{
    auto *c = Make<TKvxActiveCombo>(D, 18);
    NewCombo(c, D);
    c->OnClick = DesignFormSetObjSelected;
    c->SetName(UniqueName(c->Prefix));
    Put(c, "SkipDrop", true);
    NoBevels(c);
    c->SetParentColor(true);
    c->SetParentFont(true);
    c->Items()->Clear();
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxDBActiveCombo(TControl *D)
{
    auto *c = Make<TKvxDBActiveCombo>(D, 19);
    NewCombo(c, D);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetName(UniqueName(c->Prefix));
    Put(c, "SkipDrop", true);
    NoBevels(c);
    c->SetParentColor(true);
    c->SetParentFont(true);
    c->Items()->Clear();
    Put(c, "Style", QStringLiteral("csDropDownList"));
    Put(c, "TranslateValue", true);
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxActiveMemo(TControl *D)
{
    return NewMemoKind<TKvxActiveMemo>(D, 20);
}

TControl *TDesignTool::NewTKvxDBActiveMemo(TControl *D)
{
    return NewMemoKind<TKvxDBActiveMemo>(D, 21);
}

TControl *TDesignTool::NewTKvxTabCtrl32(TControl *D)
{
    auto *c = Make<TKvxTabCtrl32>(D, 22);
    SetupNew(c, qobject_cast<TWinControl *>(D), 400, 100);
    c->OnMouseUp = DesignFormOnMouseDown;
    c->SetName(UniqueName(c->Prefix));
    c->SetAlignWithMargins(false);
    c->SetMiddleColor(12632256);
    c->CustomAdded = true;
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxDBGrid(TControl *D)
{
    auto *c = Make<TKvxDBGrid>(D, 24);
    SetupNew(c, GetParentCtrl(D), 400, 100);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetName(UniqueName(c->Prefix));
    c->SetAlignWithMargins(false);
    c->SetParentColor(true);
    c->SetParentFont(true);
    Put(c, "UseFilter", false);
    Put(c, "HasRefreshButton", false);
    Put(c, "GridWorkingMods", QStringLiteral("[]"));
    Put(c, "ReadOnly", true);
    Announce(c);
    return c;
}

TControl *TDesignTool::NewTKvxTabSheet(TControl *D)
{
    auto *tabs = qobject_cast<TPageControl *>(D);
    if (!tabs)
        throw EComponentError(QStringLiteral("A tab sheet needs a tab control"));
    // Pages with a hidden tab go to the end, so that the new sheet follows the visible ones.
    // A page moved away brings the next one to the same index, which is examined then; every
    // page is examined once.
    int counted = 0;
    int index = 0;
    const int pages = tabs->PageCount();
    for (int examined = 0; examined < pages && index < tabs->PageCount(); ++examined) {
        TTabSheet *page = tabs->Pages(index);
        if (page->TabVisible()) {
            ++counted;
            ++index;
        } else {
            page->SetPageIndex(tabs->PageCount() - 1);
        }
    }
    auto *c = Make<TKvxTabSheet>(D, 25);
    c->SetParent(tabs);
    SmallTahoma(c);
    c->OnMouseDown = DesignFormOnMouseDown;
    c->SetPageControl(tabs);
    c->SetTabVisible(true);
    c->SetVisible(true);
    c->SetEnabled(true);
    if (c->PageIndex() != counted)
        c->SetPageIndex(counted);
    tabs->SetActivePage(c);
    c->SetHelpKeyword(QStringLiteral("New"));
    c->SetName(UniqueName(QStringLiteral("KXQ_TabSheet")));
    c->SetCaption(c->Name());
    return c;
}

TControl *TDesignTool::NewKind(int i, TControl *D)
{
    switch (i) {
    case 1:
        return NewTKvxPaintedPanel(D);
    case 2:
        return NewTKvxActiveLabel(D);
    case 3:
        return NewTKvxDBLookup(D);
    case 4:
        return NewTKvxActiveEdit(D);
    case 5:
        return NewTKvxDBActiveEdit(D);
    case 6:
        return NewTKvxGlassButton(D);
    case 7:
        return NewTKvxTouchButton(D);
    case 8:
        return NewTKvxNiceButton(D);
    case 9:
        return NewTKvxButton(D);
    case 10:
        return NewTKvxDBGlassButton(D);
    case 11:
        return NewTKvxDBTouchButton(D);
    case 13:
        return NewTKvxDBButton(D);
    case 14:
        return NewTKvxRadioGroup(D);
    case 15:
        return NewTKvxDBActiveRadioGroup(D);
    case 16:
        return NewTKvxActiveCheckBox(D);
    case 17:
        return NewTKvxDBActiveCheckBox(D);
    case 18:
        return NewActiveCombo(D);
    case 19:
        return NewTKvxDBActiveCombo(D);
    case 20:
        return NewTKvxActiveMemo(D);
    case 21:
        return NewTKvxDBActiveMemo(D);
    case 22:
        return NewTKvxTabCtrl32(D);
    case 24:
        return NewTKvxDBGrid(D);
    case 25:
        return NewTKvxTabSheet(D);
    default:
        return nullptr;
    }
}

TControl *TDesignTool::NewNamedControl(int i, TControl *parent, const QString &name)
{
    std::unique_ptr<TControl> made;
    try {
        made.reset(NewKind(i, parent));
        if (made && (!IsValidIdent(name) || (SourceFrm && SourceFrm->FindComponent(name) &&
                                             SourceFrm->FindComponent(name) != made.get())))
            made.reset();
        if (made)
            made->SetName(name);
    } catch (const std::exception &) {
        made.reset();
    }
    if (!made)
        KvxMessageBox::ShowMultiLangMessage(QStringLiteral("Control not found!#[%1]").arg(name),
                                            QStringLiteral("Interface design"), mtError, 0, {mbOK},
                                            mbOK, 0);
    return made.release();
}
