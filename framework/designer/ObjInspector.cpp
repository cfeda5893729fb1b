/*
 * Runs the designer's tool window: it shows the selected control in an object list and a property
 * grid, starts the adding of controls, and saves and closes the design. Its handlers work on the
 * form behind DesignFrm(), so SetDesignFrm has to come first. InspectObj sets CurrentControl, and
 * DoInspect fills the property grid from it or, in multi select, from SelectedList; BSingleClick
 * carries the selection between the two modes. A palette click creates nothing: it leaves the kind
 * in DesignDropKind for a later drop. ResolveAllInvisible shows or hides the controls marked
 * invisible, also around a save.
 */
#include "framework/designer/ObjInspector.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/DesignFiles.h"
#include "framework/data/Permissions.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/KvxPaletteColors.h"
#include "framework/designer/ObjInspectorTools.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/shell/KvxWindows.h"
#include "platform/db/ControlsDisabled.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/PropertyGrid.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <algorithm>
#include <utility>

namespace {

// The guarded pointer turns null by itself when the design form is deleted, so this window can
// outlive the form; callers test the result before use.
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

// The group index decides the behaviour as well as the width. Group 1 is a lone 24-pixel toggle
// that may be up, as BInvisible is; any other group gets 48 pixels and keeps one button down,
// which the Single and Multi pair relies on.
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

// An empty caption is hidden altogether, so the arrow buttons show their glyph alone.
TKvxTouchButton *MakeToolButton(TComponent *owner, TWinControl *parent, const char *name,
                                const QRect &bounds, const QString &caption, TKvxButtonKind kind,
                                const TNotifyEvent &onClick)
{
    auto *button = new TKvxTouchButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    button->SetKind(kind);
    button->SetCaption(caption);
    button->SetCaptionVisible(!caption.isEmpty());
    button->OnClick = onClick;
    return button;
}

TLabel *MakeLabel(TComponent *owner, TWinControl *parent, const char *name, const QString &caption,
                  const QRect &bounds)
{
    auto *label = new TLabel(owner);
    label->SetName(QLatin1String(name));
    label->SetParent(parent);
    label->SetCaption(caption);
    label->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return label;
}

// The palette: caption and control kind of each button, B1 first.
struct TPaletteEntry
{
    const char *Caption;
    // DoShow copies this into the button's Tag, and B1Click passes it on as DesignDropKind.
    int Kind;
};
// DoShow matches entries to buttons by position, so moving an entry changes which button creates
// that kind of control.
constexpr TPaletteEntry kPalette[12] = {
    {"Panel", 1},        {"Label", 2},   {"Edit", 5},        {"Memo", 21},
    {"LookupButton", 3}, {"Button", 10}, {"RadioGroup", 15}, {"CheckBox", 17},
    {"ComboBox", 19},    {"Grid", 24},   {"Tab", 22},        {"TabSheet", 25},
};

} // namespace

// Null until SetDesignFrm has been given a design form, and null again once that form is gone.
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
    // The SQL memo's events go back to it before it goes.
    SQLCompletion.reset();
    // The controls go after this part of the form: while they are freed the window system moves
    // the focus among them, and a focus handler bound to this form would then run on a form that
    // is no longer whole.
    for (int i = 0; i < ComponentCount(); ++i) {
        // Components() lists what this form owns, whatever its parent, so controls on nested
        // panels and tab pages are reached as well.
        if (auto *control = qobject_cast<TWinControl *>(Components(i))) {
            control->OnEnter = nullptr;
            control->OnExit = nullptr;
        }
    }
}

// Panels aligned to the top stack in the order they are made: the button bar, the palette's title,
// then the palette. The tab control takes the room that is left. Both pages must exist before the
// builders that put controls on them.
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
    BuildPalette();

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
    BuildActionsPage();
}

void TFrmObjInspector::BuildTopPanel()
{
    PTop = NewBarePanel(this, this, QStringLiteral("PTop"), alTop);
    PTop->SetHeight(35);
    // Right-aligned buttons line up from the right edge in the order they are made.
    ToRight = MakeInspectorButton(this, PTop, "ToRight", mkSagRight,
                                  QStringLiteral("Snap inspector to the right"));
    ToRight->OnClick = [this](QObject *sender) { ToLeftClick(sender); };
    BClose = MakeInspectorButton(this, PTop, "BClose", mkExit, QString());
    BClose->OnClick = [this](QObject *sender) { BCloseClick(sender); };
    KvxGlassButton1 = MakeInspectorButton(this, PTop, "KvxGlassButton1", mkColor1,
                                          QStringLiteral("Manage design"));
    KvxGlassButton1->OnClick = [this](QObject *sender) { KvxGlassButton1Click(sender); };
    BSave = MakeInspectorButton(this, PTop, "BSave", mkEdit1, QStringLiteral("Save design"));
    BSave->OnClick = [this](QObject *sender) { BSaveClick(sender); };
    BAddObj = MakeInspectorButton(this, PTop, "BAddObj", mkPlusVerde,
                                  QStringLiteral("Adauga obiecte noi din structura"));
    BAddObj->OnClick = [this](QObject *sender) { BAddObjClick(sender); };
    BExt = MakeInspectorButton(this, PTop, "BExt", mkbToate, QStringLiteral("Structura extensii"));
    BExt->OnClick = [this](QObject *sender) { BExtClick(sender); };

    // Made by the helper like the others, then moved to the left edge. Both snap buttons share
    // ToLeftClick, which tells them apart by the sender.
    ToLeft = MakeInspectorButton(this, PTop, "ToLeft", mkSagLeft,
                                 QStringLiteral("Snap inspector to the left"));
    ToLeft->SetAlign(alLeft);
    ToLeft->OnClick = [this](QObject *sender) { ToLeftClick(sender); };

    BInvisible = MakeSpeedButton(this, PTop, "BInvisible", QStringLiteral("!"),
                                 QStringLiteral("Show/Hide invisible"), 1);
    BInvisible->OnClick = [this](QObject *sender) { BInvisibleClick(sender); };
    PSpeeds = NewBarePanel(this, PTop, QStringLiteral("PSpeeds"), alLeft);
    PSpeeds->SetWidth(100);
    BSingle = MakeSpeedButton(this, PSpeeds, "BSingle", QStringLiteral("Single#select"),
                              QStringLiteral("Single select"), 2);
    BMulti = MakeSpeedButton(this, PSpeeds, "BMulti", QStringLiteral("Multi#select"),
                             QStringLiteral("Multi select"), 2);
    // BSingle is 48 pixels wide, so a left edge of 48 places this button directly after it.
    BMulti->SetLeft(48);
    // The initial mode is set on the button before the click handlers are attached; DoShow later
    // reads it into DesignSingleSelect.
    BSingle->SetDown(true);
    BSingle->OnClick = [this](QObject *sender) { BSingleClick(sender); };
    BMulti->OnClick = [this](QObject *sender) { BSingleClick(sender); };
}

void TFrmObjInspector::BuildObjectsPage()
{
    PObiecte = NewBarePanel(this, PObj, QStringLiteral("PObiecte"), alTop);
    PObiecte->SetHeight(175);
    PObiecte->OnResize = [this](QObject *sender) { PObiecteResize(sender); };
    TPanel *objects = PObiecte;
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
    GFilter = new TKvxStringGrid(this);
    GFilter->SetName(QStringLiteral("GFilter"));
    GFilter->SetParent(objects);
    GFilter->SetAlign(alTop);
    GFilter->SetColCount(16);
    GFilter->SetRowCount(1);
    GFilter->SetFixedRows(0);
    GFilter->SetFixedCols(0);
    GFilter->SetHeight(20);
    Grid = new TKvxDBGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(objects);
    Grid->SetAlign(alClient);
    Grid->SetOptions(TDBGridOptions{dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator,
                                    dgColLines, dgRowLines, dgTabs, dgConfirmDelete});
    Grid->SetDataSource(DsSelect);
    // The one-row grid above the list filters it. A filter can hide the row of the selected
    // control, which is why InspectObj cancels the filters before it looks for that row.
    Grid->SetFilterGrid(GFilter);
    Grid->OnEditButtonClick = [this](QObject *sender) { GridEditButtonClick(sender); };
    Splitter1 = new TSplitter(this);
    Splitter1->SetName(QStringLiteral("Splitter1"));
    Splitter1->SetParent(PObj);
    Splitter1->SetAlign(alTop);
    // A splitter is made standing (3 x 100); lying along the top it is 3 high, or it would take
    // the room of the property grid below it.
    Splitter1->SetHeight(3);
    // Both the list panel and the splitter are aligned to the top, so the position decides their
    // order: the splitter goes to the panel's lower edge, where dragging it resizes the list.
    Splitter1->SetTop(PObiecte->Top() + PObiecte->Height());
    BuildEditTools();

    PBott = NewBarePanel(this, PObj, QStringLiteral("PBott"), alClient);
    BMartor = new TKvxGlassButton(this);
    BMartor->SetName(QStringLiteral("BMartor"));
    BMartor->SetParent(PBott);
    BMartor->SetCaption(QStringLiteral("?"));
    BMartor->SetBounds(0, 0, 13, 15);
}

void TFrmObjInspector::BuildPalette()
{
    Panel9 = NewBarePanel(this, this, QStringLiteral("Panel9"), alTop);
    Panel9->SetHeight(14);
    Panel9->SetCaption(QStringLiteral("NewObjects"));
    PNewObj = NewBarePanel(this, this, QStringLiteral("PNewObj"), alTop);
    PNewObj->SetHeight(29);
    PNewObj->SetColor(7368816);
    // All the palette buttons share B1Click; they differ in the Tag that DoShow gives them. The
    // names run from B1 to B12, and button i starts at i * 32, so B12 stands at 352. PNewObjResize
    // adjusts the widths later.
    for (size_t i = 0; i < Palette.size(); ++i) {
        const QByteArray name = "B" + QByteArray::number(qsizetype(i + 1));
        TKvxTouchButton *button =
            MakeToolButton(this, PNewObj, name.constData(), QRect(int(i) * 32, 0, 32, 29),
                           QString(), mkCustom, [this](QObject *sender) { B1Click(sender); });
        button->SetAlign(alLeft);
        button->SetButtonLayout(blGlyphBottom);
        Palette[i] = button;
    }
    PNewObj->OnResize = [this](QObject *sender) { PNewObjResize(sender); };
}

void TFrmObjInspector::BuildEditTools()
{
    EditCtrlPanel = NewBarePanel(this, PObj, QStringLiteral("EditCtrlPanel"), alBottom);
    // The two strips at the bottom take 26 and 84 of these 214 pixels, which leaves 104. The
    // increment box ends at 16 + 86 = 102 and the lowest arrows at 72 + 26 = 98, so both just fit.
    EditCtrlPanel->SetHeight(214);
    MakeLabel(this, EditCtrlPanel, "LIncrement", QStringLiteral("Increment"), QRect(6, 2, 60, 14));
    eWidth = new TRadioGroup(this);
    eWidth->SetName(QStringLiteral("eWidth"));
    eWidth->SetParent(EditCtrlPanel);
    // Two columns, so that every increment stands above the alignment strip and can be
    // clicked.
    eWidth->SetBounds(4, 16, 92, 86);
    eWidth->SetColumns(2);
    for (const char *item : {"    1", "    2", "    5", "  10", "  20", "  50", "100"})
        eWidth->Items()->Add(QLatin1String(item));
    // Index 2 is the third item, so the increment starts at 5.
    eWidth->SetItemIndex(2);

    // One handler serves all eight arrows, so it has to tell them apart by the sender.
    const TNotifyEvent step = [this](QObject *sender) { MoveUpClick(sender); };
    // Two crosses of arrows, each around its caption: moving, then sizing.
    const auto cross = [&](int x, const char *caption, const char *centre,
                           std::array<TKvxTouchButton **, 4> buttons,
                           std::array<const char *, 4> names) {
        auto *middle = NewBarePanel(this, EditCtrlPanel, QLatin1String(centre), alNone);
        middle->SetBounds(x + 40, 44, 44, 26);
        middle->SetCaption(QLatin1String(caption));
        *buttons[0] = MakeToolButton(this, EditCtrlPanel, names[0], QRect(x + 40, 16, 44, 26),
                                     QString(), mkSagUp, step);
        *buttons[1] = MakeToolButton(this, EditCtrlPanel, names[1], QRect(x + 40, 72, 44, 26),
                                     QString(), mkSagDown, step);
        *buttons[2] = MakeToolButton(this, EditCtrlPanel, names[2], QRect(x, 44, 38, 26), QString(),
                                     mkSagLeft, step);
        *buttons[3] = MakeToolButton(this, EditCtrlPanel, names[3], QRect(x + 86, 44, 38, 26),
                                     QString(), mkSagRight, step);
    };
    cross(102, "Move", "PMove", {&MoveUp, &MoveDown, &MoveLeft, &MoveRight},
          {"MoveUp", "MoveDown", "MoveLeft", "MoveRight"});
    cross(234, "Size", "PSize", {&Height1, &Height2, &Width1, &Width2},
          {"Height1", "Height2", "Width1", "Width2"});

    PDocumentatie = NewBarePanel(this, EditCtrlPanel, QStringLiteral("PDocumentatie"), alBottom);
    PDocumentatie->SetHeight(26);
    BDocumentatieControale =
        MakeToolButton(this, PDocumentatie, "BDocumentatieControale", QRect(0, 0, 380, 26),
                       QStringLiteral("Documentatie configurare design"), mkDocHelp1,
                       [this](QObject *sender) { BDocumentatieControaleClick(sender); });
    BDocumentatieControale->SetAlign(alClient);
    BuildAlignTools();
}

void TFrmObjInspector::BuildAlignTools()
{
    PAll = NewBarePanel(this, EditCtrlPanel, QStringLiteral("PAll"), alBottom);
    PAll->SetHeight(84);
    MakeLabel(this, PAll, "LAlignment", QStringLiteral("Alignment"), QRect(6, 2, 70, 14));
    MakeLabel(this, PAll, "LHorizontal", QStringLiteral("Horizontal"), QRect(80, 2, 100, 14));
    MakeLabel(this, PAll, "LVertical", QStringLiteral("Vertical"), QRect(230, 2, 100, 14));
    const TNotifyEvent align = [this](QObject *sender) { BStClick(sender); };
    struct TAlignButton
    {
        // The address of the member, so that the loop below can both create the button and store
        // it.
        TKvxTouchButton **Button;
        const char *Name;
        const char *Caption;
        // Tells the buttons that share BStClick apart: 1 to 3 in the horizontal column, 11 to 13
        // in the vertical one.
        int Tag; // 0: spacing
    };
    const TAlignButton columns[2][4] = {
        {{&BSt, "BSt", "left sides", 1},
         {&BDr, "BDr", "right sides", 2},
         {&BCo, "BCo", "centers", 3},
         {&beo, "beo", "space equally", 0}},
        {{&bsus, "bsus", "tops", 11},
         {&KvxTouchButton12, "KvxTouchButton12", "bottoms", 12},
         {&KvxTouchButton13, "KvxTouchButton13", "centers", 13},
         {&bev, "bev", "space equally", 0}},
    };
    // Column c starts at 80 or 230, and row r at 17 + r * 16. The last row ends at 17 + 48 + 16 =
    // 81, inside the strip's 84 pixels. Tag 0 sends the click to the spacing handler of its column
    // instead of BStClick.
    for (int c = 0; c < 2; ++c) {
        for (int r = 0; r < 4; ++r) {
            const TAlignButton &b = columns[c][r];
            TNotifyEvent click = align;
            if (b.Tag == 0)
                click = c == 0 ? TNotifyEvent([this](QObject *s) { beoClick(s); })
                               : TNotifyEvent([this](QObject *s) { bevClick(s); });
            *b.Button =
                MakeToolButton(this, PAll, b.Name, QRect(80 + c * 150, 17 + r * 16, 140, 16),
                               QString::fromLatin1(b.Caption), mkCustom, click);
            (*b.Button)->SetTag(b.Tag);
        }
    }
}

void TFrmObjInspector::DoCreate()
{
    BMartor->SetVisible(false);
    BMartor->BringToFront();
    TKvxDBEditForm::DoCreate();
}

// Brings the window to a known state on each showing: the mode is read from the button, and Salvat
// is cleared so that a save from an earlier session does not count in BCloseClick.
void TFrmObjInspector::DoShow()
{
    DesignSingleSelect = BSingle->Down();
    EditCtrlPanel->SetVisible(true);
    InModify = false;
    Salvat = false;
    // Leaves 100 pixels free below the window: on a screen 1080 high with the top at 50, the
    // height becomes 930.
    SetHeight(Screen->Height() - Top() - 100);
    KvxGlassButton1->SetEnabled(
        CheckRight(QStringLiteral("EXPORTCFGMACH"), QStringLiteral("@"), 1));
    // PObiecteResize stretches the columns of both grids, including the one found as GAct. It is
    // called while the actions page is active; afterwards the objects page is put in front.
    Tab->SetActivePage(PAction);
    PObiecteResize(PObiecte);
    Tab->SetActivePage(PObj);
    PrepareObjectList();
    for (int i = 0; i < PNewObj->ControlCount(); ++i) {
        auto *button = qobject_cast<TKvxTouchButton *>(PNewObj->Controls(i));
        if (!button)
            continue;
        // The index is the control's position on PNewObj, so the captions fit only while the panel
        // holds the palette buttons alone, in creation order. The modulo keeps the index inside
        // the table.
        const TPaletteEntry &entry = kPalette[size_t(i) % std::size(kPalette)];
        const QString caption = QString::fromLatin1(entry.Caption);
        button->SetCaption(caption);
        button->SetCaptionVisible(true);
        button->SetTag(entry.Kind);
        button->Font()->SetColor(KvxPaletteColors[size_t(i * 5) % KvxPaletteColors.size()]);
        button->SetHint(QStringLiteral("#New object:##[ ") + caption + QStringLiteral(" ]#"));
        button->SetShowHint(true);
    }
    TKvxDBEditForm::DoShow();
}

void TFrmObjInspector::PrepareObjectList()
{
    // The cells whose buttons act: the control's name selects it, Visible toggles it, the
    // parent's name moves the selection to another panel.
    for (int i = 0; i < Grid->Columns()->Count(); ++i) {
        TKvxDBColumn *column = Grid->Column(i);
        const QString field = column->FieldName();
        if (field == QStringLiteral("ControlName") || field == QStringLiteral("Visible") ||
            field == QStringLiteral("ParentName"))
            column->SetButtonStyle(cbsLookupEdit);
    }
    Grid->ExpandToGridWidth();
}

// The designer's own handling comes first. It reports a key as used by setting it to 0, and such a
// key does not reach the base form.
void TFrmObjInspector::KeyDown(WORD &key, TShiftState shift)
{
    KvxDBEditFormKeyDown(this, key, shift);
    if (key != 0)
        TKvxDBEditForm::KeyDown(key, shift);
}

// Works like KeyDown, with a null character as the sign that the key was used; Esc is consumed
// that way.
void TFrmObjInspector::KeyPress(QChar &key)
{
    KvxDBEditFormKeyPress(key);
    if (!key.isNull())
        TKvxDBEditForm::KeyPress(key);
}

void TFrmObjInspector::WriteChild()
{
    SaveInteger(QStringLiteral("PObiecte_Height"), PObiecte->Height(), -1);
}

void TFrmObjInspector::ReadChild()
{
    // The present height is the default, so without a stored value the panel keeps the size it was
    // built with.
    PObiecte->SetHeight(LoadInteger(QStringLiteral("PObiecte_Height"), PObiecte->Height()));
}

// With null the current control is dropped, but the class name and the property grid stay as they
// were; ClearObj is what empties them.
void TFrmObjInspector::InspectObj(TControl *c)
{
    CurrentControl = c;
    if (!c)
        return;
    const qint64 kind = c->Tag();
    // The control's Tag is used as its design kind and indexes the table of class names. A Tag
    // outside the table falls back on the control's real class name.
    Clasa->SetText(kind >= 0 && kind < qint64(DesignKindClasses.size())
                       ? QString::fromLatin1(DesignKindClasses[size_t(kind)])
                       : QString::fromLatin1(c->metaObject()->className()));
    if (DesignFrm() && DesignFrm()->ControlsTbl) {
        Grid->CalcelAllFilters();
        DesignFrm()->ControlsTbl->Locate(QStringLiteral("ControlName"), c->Name(), {});
    }
    DoInspect();
}

// Refreshes the four position and size values in place, without rebuilding the property grid. An
// item that is not shown at present is null and is skipped; a null control changes nothing.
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

// The list holds guarded pointers, so an entry can turn null when its control is deleted. With a
// deleted first entry followed by B and C, the result is B; with no live entry it is null, and
// DoInspect leaves the grid empty.
TControl *TFrmObjInspector::ShownControl() const
{
    if (DesignSingleSelect)
        return CurrentControl;
    // Several controls show the values of the first one selected, without its name.
    const auto first = std::find_if(SelectedList.cbegin(), SelectedList.cend(),
                                    [](const QPointer<TControl> &c) { return !c.isNull(); });
    return first == SelectedList.cend() ? nullptr : first->data();
}

void TFrmObjInspector::DoInspect()
{
    // These references to single rows are reset before the grid is cleared. A control without one
    // of the properties then leaves its reference null, and SincronInspect does not write to a row
    // of the previous control.
    for (QPointer<TPropertyItem> *ref :
         {&iLeft, &iTop, &iWidth, &iHeight, &iDataSource, &IField, &iLookupSource, &ILookupField,
          &ILookupDisplay, &IParentColor})
        *ref = nullptr;
    ObjectInspector->Clear();
    TControl *shown = ShownControl();
    if (shown)
        AddPropertyItems(shown,
                         CurrentControl && CurrentControl->HelpKeyword() == QStringLiteral("New"));
}

void TFrmObjInspector::KvxDBEditFormKeyDown(WORD &key, TShiftState shift)
{
    KvxDBEditFormKeyDown(this, key, shift);
}

// Esc works in steps. While a drop is pending, the first press only cancels it and restores the
// cursor; with none pending, a press selects the parent control. When a text editor has the focus,
// Esc is left to that editor.
void TFrmObjInspector::KvxDBEditFormKeyPress(QChar &key)
{
    if (key != QChar(27) || FocusInTextEditors())
        return;
    key = QChar();
    if (DesignDropKind != 0) {
        DesignDropKind = 0;
        Screen->SetCursor(crDefault);
        return;
    }
    SelectParent();
    if (TDesignForm *surface = DesignFrm())
        surface->FreeResizeCursor();
    if (auto *panel = qobject_cast<TKvxPaintedPanel *>(CurrentControl.data()))
        panel->FreeResizeCursor();
}

// Adding needs single select, so the mode is switched first. The control is not made here: the
// kind waits in DesignDropKind, the drag cursor shows that a drop is pending, and Esc takes it
// back.
void TFrmObjInspector::B1Click(QObject *sender)
{
    auto *button = qobject_cast<TControl *>(sender);
    if (!button)
        return;
    if (!SwitchToSingleSelect()) {
        KvxMessageBox::ShowAutoCloseMessage(
            QStringLiteral("Mod de lucru:##[ MultiSelect ]##Nu poti adauga controale noi !"),
            QStringLiteral("Interface design"), mtError, 0, TMsgDlgButtons{mbOK}, mbOK, 0);
        return;
    }
    DesignDropKind = int(button->Tag());
    if (TDesignForm *surface = DesignFrm(); surface && CurrentControl)
        surface->SwitchSelected(false, CurrentControl);
    Screen->SetCursor(crDrag);
}

void TFrmObjInspector::BAddObjClick(QObject *)
{
    // Bound fields come from the data sources the form registers for its design: without one
    // there is nothing to offer, and the user hears why instead of a drop that does nothing.
    TDesignForm *const designed = DesignFrm();
    const TKvxDBEditForm *const form = designed ? designed->SourceFrm.data() : nullptr;
    if (!form || !form->DSDesignList || form->DSDesignList->Count() == 0) {
        KvxMessageBox::ShowMultiLangMessage(
            QStringLiteral("Forma nu are nicio sursa de date pentru design!##"
                           "Nu am campuri de adaugat; macheta a ramas neschimbata."),
            QStringLiteral("Interface design"), mtError, 0, TMsgDlgButtons{mbOK}, mbOK, 0);
        return;
    }
    // Bound fields are offered and placed with the controls hidden at run time hidden.
    if (BInvisible->Down()) {
        // Setting the button up in code is followed by a direct call of its handler, which does
        // the actual hiding.
        BInvisible->SetDown(false);
        BInvisibleClick(BInvisible);
    }
    if (TDesignForm *surface = DesignFrm()) {
        // Both modes are handled, because this command does not force single select as B1Click
        // does. The markings are taken off, while CurrentControl and SelectedList stay as they
        // are.
        if (DesignSingleSelect) {
            if (CurrentControl)
                surface->SwitchSelected(false, CurrentControl);
        } else {
            for (const QPointer<TControl> &c : SelectedList)
                if (c)
                    surface->SwitchSelected(false, c);
        }
    }
    // Bound fields use the same pending state as a palette control, with a value of their own, so
    // Esc cancels them in the same way.
    DesignDropKind = DesignDropBoundFields;
    Screen->SetCursor(crDrag);
}

void TFrmObjInspector::ToLeftClick(QObject *sender)
{
    // On a screen 1920 wide, a window of 400 goes to 1520 when snapped to the right.
    SetLeft(sender == ToLeft ? 0 : Screen->Width() - Width());
}

void TFrmObjInspector::KvxGlassButton1Click(QObject *)
{
    TDesignForm *surface = DesignFrm();
    if (auto *main = qobject_cast<TKvxMainWnd *>(Application->MainForm()); main && surface)
        main->ExportDesignToUsers(surface->SourceFrm.data(), nullptr, nullptr, false);
}

void TFrmObjInspector::BExtClick(QObject *)
{
    TDesignForm *surface = DesignFrm();
    if (!surface || surface->TipDoc == 0)
        return;
    // The hook is handed only the button, so the document type travels in its Tag. A type of 0 has
    // already been turned away.
    BExt->SetTag(surface->TipDoc);
    KvxDBDataView::CallObjectHook(BExt);
}

void TFrmObjInspector::BDocumentatieControaleClick(QObject *)
{
    OpenDesignDocument(
        QStringLiteral("/KXQSuite/Documentatie/DESIGN/KXQ%20-%20Machete%20configurabile.pdf"));
}

// Shares the width equally, rounded down: 390 pixels for 12 buttons give 32 each and leave 6
// unused. An empty panel returns early, before the division by its count.
void TFrmObjInspector::PNewObjResize(QObject *)
{
    const int count = PNewObj->ControlCount();
    if (count == 0)
        return;
    const int width = PNewObj->Width() / count;
    for (int i = 0; i < count; ++i)
        PNewObj->Controls(i)->SetWidth(width);
}

void TFrmObjInspector::PObiecteResize(QObject *)
{
    Grid->ExpandToGridWidth();
    // The grid is looked up by name; if there is none, the cast gives null and only the object
    // list is stretched.
    if (auto *actions = qobject_cast<TKvxDBGrid *>(FindComponent(QStringLiteral("GAct"))))
        actions->ExpandToGridWidth();
}

// Climbs one level and stops at the design form, which has no parent to offer within the design. A
// tab sheet is passed over in favour of its page control, so from a control on a sheet the
// selection goes straight to the tab.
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
    // The button goes down before the handler runs, because BSingleClick takes the mode from the
    // button. The result tells whether the mode is on now.
    if (!DesignSingleSelect) {
        BSingle->SetDown(true);
        BSingleClick(BSingle);
    }
    return DesignSingleSelect;
}

bool TFrmObjInspector::SwitchToMultiSelect()
{
    if (DesignSingleSelect) {
        // BSingleClick reads BSingle, not BMulti. It works here because both are in one group, so
        // pressing this one releases the other.
        BMulti->SetDown(true);
        BSingleClick(BMulti);
    }
    return !DesignSingleSelect;
}

void TFrmObjInspector::SetDesignFrm(QObject *sender)
{
    // A sender that is not a design form, or null, clears the reference, and the handlers that
    // need a design then do nothing.
    DesignFrmRef() = qobject_cast<TDesignForm *>(sender);
}

void TFrmObjInspector::BSingleClick(QObject *)
{
    // A click on the button of the mode already on changes nothing: setting the mode up again
    // would leave the inspected control for the whole form (single) or list it a second time,
    // so that a move would move it twice (multi).
    if (BSingle->Down() == DesignSingleSelect)
        return;
    DesignSingleSelect = BSingle->Down();
    TDesignForm *surface = DesignFrm();
    if (DesignSingleSelect) {
        for (const QPointer<TControl> &c : SelectedList)
            if (c && surface)
                surface->SwitchSelected(false, c);
        // The first selected control stays as the single one: from A and B, A is kept. With an
        // empty list, or when the first entry has been deleted, the design form itself becomes the
        // current control.
        CurrentControl = SelectedList.isEmpty() || !SelectedList.first()
                             ? static_cast<TControl *>(surface)
                             : SelectedList.first().data();
        SelectedList.clear();
        if (surface && CurrentControl)
            surface->SwitchSelected(true, CurrentControl);
    } else if (CurrentControl) {
        // The control inspected so far becomes the first entry, so DoInspect goes on showing its
        // values in the new mode.
        SelectedList.append(CurrentControl);
    }
    DoInspect();
}

// Gives a new control its row in the object list and then selects it. Rows are found by name, so a
// control whose name is already listed gets no second row. A control without a parent is stored
// with parent id 0 and an empty parent name.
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

// A control meant to be visible is shown without a marker. One meant to be hidden is shown with
// its marker while BInvisible is down, and is hidden without one while it is up.
void TFrmObjInspector::ResolveInvisible(TControl *&c, bool isVisible)
{
    if (!c)
        return;
    const bool showHidden = BInvisible->Down();
    c->SetVisible(isVisible || showHidden);
    const qint64 kind = c->Tag();
    if (!DesignKindCarriesMarker(kind) || c->InheritsFrom(QStringLiteral("TKvxActiveLabel")))
        return;
    // The check matters because setProperty on an undeclared name would add a dynamic property to
    // the object instead of setting a real one.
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
            // The table stores an id, not a pointer. If the id no longer leads to a control, the
            // null result is passed on and ResolveInvisible returns at once.
            TControl *c = ObjectFromId<TControl>(
                controls.FieldByName(QStringLiteral("Control"))->AsLargeInt());
            ResolveInvisible(c, false);
        }
    });
}

void TFrmObjInspector::BInvisibleClick(QObject *)
{
    // Turning the display off may hide the selected control, so the selection moves to its parent
    // before the controls are hidden.
    if (!BInvisible->Down())
        SelectParent();
    ResolveAllInvisible();
}

// The design is saved with the hidden controls really hidden and without markers, so what is on
// show for editing does not enter the save. Afterwards the button and the controls go back to how
// the user had them.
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

// Cancel keeps the designer open, No closes without saving, and Yes saves first; if that save
// throws, the method ends before Close.
void TFrmObjInspector::BCloseClick(QObject *)
{
    TDesignForm *surface = DesignFrm();
    if (!surface)
        return;
    // Work not saved is not dropped unasked; a failed save leaves the designer open.
    if (surface->DesignUnsaved()) {
        const TModalResult answer = KvxMessageBox::ShowMultiLangMessage(
            QStringLiteral("Designul a fost modificat !##Salvez modificarile ?"), QString(),
            mtConfirmation, 0, {mbYes, mbNo, mbCancel}, mbYes, 0);
        if (answer == mrCancel)
            return;
        if (answer == mrYes)
            BSaveClick(this);
    }
    // Salvat covers the whole session, not just the last answer. After an earlier save followed by
    // new changes and No, it is still true, so the reload message appears.
    surface->Modificat = Salvat;
    if (Salvat)
        surface->MesajReload();
    // The replicas are bound to the form's record too: an emptied text would reach it.
    ShowRecordValues(surface->findChildren<QObject *>());
    surface->Close();
}
