// TKvxSForm: its components, built in code with the names the recorder and the designer look
// for, the theme colours (ApplyDesign) and the class registration.

#include "framework/grid/KvxSearchForm.h"

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxColorsNames.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxPanels.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxSearchFormShared.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/DatePicker.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"

#include <mutex>

namespace {

// Shared by the button factory and by the panels sized for a pair of buttons (2 * 30 = 60), so
// changing it here moves both together.
constexpr int kButtonWidth = 30;

// Size means the width for a panel docked left or right and the height for every other alignment.
// Callers pass 0 with alClient, where the parent's free area decides both dimensions. The caption
// is cleared after the name is set, so that the panel shows no text of its own.
TPanel *MakePanel(TComponent *owner, TWinControl *parent, const char *name, TAlign align, int size)
{
    auto *panel = new TPanel(owner);
    panel->SetName(QLatin1String(name));
    panel->SetParent(parent);
    panel->SetAlign(align);
    if (align == alLeft || align == alRight)
        panel->SetWidth(size);
    else
        panel->SetHeight(size);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption(QString());
    return panel;
}

// Fixes the width for the whole form and leaves the rest to the shared tool button factory. The
// default alLeft suits button rows; the system buttons pass alNone, so no docking places them.
TKvxGlassButton *MakeButton(TComponent *owner, TWinControl *parent, const char *name,
                            TKvxButtonKind kind, const QString &hint, TAlign align = alLeft)
{
    return KvxSearchFormShared::MakeToolButton(owner, parent, QLatin1String(name), kind, hint,
                                               align, kButtonWidth);
}

// Builds the active variant but returns it as the general check box type, which is what the form's
// fields hold. Top and height are fixed, so callers choose only the horizontal slot.
TKvxCustomCheckBox *MakeCheck(TComponent *owner, TWinControl *parent, const char *name,
                              const QString &caption, int left, int width)
{
    auto *check = new TKvxActiveCheckBox(owner);
    check->SetName(QLatin1String(name));
    check->SetParent(parent);
    check->SetCaption(caption);
    check->SetBounds(left, 4, width, 20);
    return check;
}

// The combo starts hidden, yet callers still reserve its 90 pixels, so showing it later shifts
// none of its neighbours.
TComboBox *MakeCombo(TComponent *owner, TWinControl *parent, const char *name, int left)
{
    auto *combo = new TComboBox(owner);
    combo->SetName(QLatin1String(name));
    combo->SetParent(parent);
    combo->SetBounds(left, 2, 90, 21);
    combo->SetVisible(false);
    return combo;
}

TButton *MakeInfoButton(TComponent *owner, TWinControl *parent, const char *name,
                        const QString &caption, int left)
{
    auto *button = new TButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetCaption(caption);
    button->SetBounds(left, 2, 110, 23);
    return button;
}

// The item belongs to the menu's owner, here the form, and not to the menu, so it sits among the
// form's named components like the rest. Items are appended, so the order of the calls is the
// order shown in the menu.
TMenuItem *MakeItem(TPopupMenu *menu, const char *name, const QString &caption)
{
    auto *item = new TMenuItem(menu->Owner());
    item->SetName(QLatin1String(name));
    item->SetCaption(caption);
    menu->Items()->Add(item);
    return item;
}

} // namespace

// Works from the outer containers inwards: each factory takes its parent as a pointer, so a panel
// has to exist before anything is placed on it. Events are bound at the very end, when all the
// component fields set here are filled.
void TKvxSForm::BuildComponents()
{
    // Several search forms live at once: each takes a name of its own (the view renames it).
    SetName(UniqueGlobalName(QStringLiteral("KvxSForm")));
    SetCaption(QString());
    SetClientWidth(640);
    SetClientHeight(420);
    // The form gets key presses before the focused control does, which lets its KeyDown act while
    // the user is typing in the filter row or standing in the grid.
    SetKeyPreview(true);
    SetPosition(poDesigned);

    PTitle = new TKvxTitleMovePanel(this);
    PTitle->SetName(QStringLiteral("PTitle"));
    PTitle->SetParent(this);
    PTitle->SetAlign(alTop);
    PTitle->SetHeight(30);
    PTitle->SetCaption(QString());

    // Docked right at 300 pixels, which leaves room for the eight system buttons (8 * 30 = 240).
    // The title bar is aligned to the client area and takes what the docked controls leave.
    PSys = MakePanel(this, PTitle, "PSys", alRight, 300);
    KvxTitleBar1 = new TKvxTitleBar(this);
    KvxTitleBar1->SetName(QStringLiteral("KvxTitleBar1"));
    KvxTitleBar1->SetParent(PTitle);
    KvxTitleBar1->SetAlign(alClient);
    BTestViews = MakeButton(this, PTitle, "BTestViews", mkCustom, QStringLiteral("AutoTest Views"));
    BTestViews->SetVisible(false);
    btnColoaneSuplimentareView = MakeButton(this, PTitle, "btnColoaneSuplimentareView", mkAll,
                                            QStringLiteral("Coloane suplimentare"));
    // The kind gives the picture only: its "all" result would end a search form shown modally
    // once the designer opened from here closes, whatever the user chose in it.
    btnColoaneSuplimentareView->SetModalResult(mrNone);
    btnColoaneSuplimentareView->SetVisible(false);
    BSpecial1 = MakeButton(this, PTitle, "BSpecial1", mkCustom, QString());
    BSpecial1->SetVisible(false);

    // One row of the table below. Member is a pointer to a form field, so a single loop can both
    // create a button and store it in the right field.
    struct TSysButton
    {
        TKvxGlassButton *TKvxSForm::*Member;
        const char *Name;
        TKvxButtonKind Kind;
        const char *Hint;
    };
    // The order of the rows matters, because it decides the tags: BarhivaDoc gets 1, BPU 2, and so
    // on up to BClose with 8. Inserting a row renumbers those after it.
    static const TSysButton sysButtons[] = {
        {&TKvxSForm::BarhivaDoc, "BarhivaDoc", mkCustom, "ARHIVA#Documente#atasate"},
        {&TKvxSForm::BPU, "BPU", mkCustom, "Istoric preturi#<Alt U>"},
        {&TKvxSForm::BObj, "BObj", mkCustom, "Obiecte#<Alt O>"},
        {&TKvxSForm::EkivB, "EkivB", mkCustom, "Echivalente#<Alt E>"},
        {&TKvxSForm::SpeedB, "SpeedB", mkInfoAdanc, "Informatii#<Alt i>"},
        {&TKvxSForm::BAdaug, "BAdaug", mkAdd, "Adauga#<Alt A>"},
        {&TKvxSForm::BEdit, "BEdit", mkEdit, "Detalii#<Alt D>"},
        {&TKvxSForm::BClose, "BClose", mkXRosu, "Iesire#<Esc>"},
    };
    int tag = 1;
    for (const TSysButton &entry : sysButtons) {
        TKvxGlassButton *const button =
            MakeButton(this, PSys, entry.Name, entry.Kind, QString::fromLatin1(entry.Hint), alNone);
        button->SetTag(tag++);
        this->*entry.Member = button;
    }
    // The cancel button answers Esc, and its modal result ends a modally shown form with mrCancel,
    // so leaving by keyboard and by mouse gives the same answer.
    BClose->SetCancel(true);
    BClose->SetModalResult(mrCancel);

    // Starts hidden. Its add, edit and close buttons double those in the title area, with names
    // ending in 1, while the delete button exists only here.
    Toolbar = MakePanel(this, this, "Toolbar", alTop, 34);
    Toolbar->SetVisible(false);
    BAdaug1 = MakeButton(this, Toolbar, "BAdaug1", mkAdd, QStringLiteral("Adauga#<Alt A>"));
    BEdit1 = MakeButton(this, Toolbar, "BEdit1", mkEdit, QStringLiteral("Detalii#<Alt D>"));
    BDelete =
        MakeButton(this, Toolbar, "BDelete", mkDelete, QStringLiteral("Stergere#<Alt S>"), alRight);
    BClose1 =
        MakeButton(this, Toolbar, "BClose1", mkXRosu, QStringLiteral("Iesire#<Esc>"), alRight);
    BClose1->SetModalResult(mrCancel);
    SiglaBlack100L = new TImage(this);
    SiglaBlack100L->SetName(QStringLiteral("SiglaBlack100L"));
    SiglaBlack100L->SetParent(Toolbar);
    SiglaBlack100L->SetAlign(alRight);
    SiglaBlack100L->SetWidth(100);
    PDocs = MakePanel(this, Toolbar, "PDocs", alClient, 0);
    // Panel and button of one slot share the index: slot 3 has P3 at x = 180 with B3 filling it
    // and tag 3. The bound must match the size of the arrays P and B; the eight slots span 480
    // pixels.
    for (int i = 0; i < 8; ++i) {
        auto *panel = new TKvxPaintedPanel(this);
        panel->SetName(QStringLiteral("P%1").arg(i));
        panel->SetParent(PDocs);
        panel->SetBounds(i * 60, 0, 60, 34);
        panel->SetCaption(QString());
        P[size_t(i)] = panel;
        auto *button = new TSpeedButton(this);
        button->SetName(QStringLiteral("B%1").arg(i));
        button->SetParent(panel);
        button->SetAlign(alClient);
        button->SetTag(i);
        // The index is captured by value, so each button keeps its own slot number after the loop
        // variable is gone.
        button->OnClick = [this, i](QObject *) { DocButtonClick(i); };
        B[size_t(i)] = button;
    }

    // Takes all the space left under the title and the toolbar, and holds the filter area, the
    // grid and the information panel.
    PTot = MakePanel(this, this, "PTot", alClient, 0);

    // The 44 pixels are split in two: 22 for the label line docked at the top and the other 22 for
    // the filter row, which fills the rest through Panel6.
    PFilter = MakePanel(this, PTot, "PFilter", alTop, 44);
    PSpeedBtn = MakePanel(this, PFilter, "PSpeedBtn", alTop, 22);
    PFindText = MakePanel(this, PSpeedBtn, "PFindText", alRight, 2 * kButtonWidth);
    BFindText = MakeButton(this, PFindText, "BFindText", mkLupa, QStringLiteral("Cauta text#<F4>"));
    BFindTextNext = MakeButton(this, PFindText, "BFindTextNext", mkFindNext,
                               QStringLiteral("Repeta cautarea#<F5>"));
    BSelectAll =
        MakeButton(this, PSpeedBtn, "BSelectAll", mkAll, QStringLiteral("TOATE#<Alt T>"), alRight);
    PScanare = MakePanel(this, PSpeedBtn, "PScanare", alRight, 100);
    CScanare = MakeCheck(this, PScanare, "CScanare", QStringLiteral("cod de bare"), 2, 96);
    BTouchScreen = MakeButton(this, PSpeedBtn, "BTouchScreen", mkCustom, QString());
    BTouchScreen->SetVisible(false);
    // The filter line is written in the active label's markup (count and condition in colour).
    LAll = new TKvxActiveLabel(this);
    LAll->SetIsFormated(true);
    LAll->SetName(QStringLiteral("LAll"));
    LAll->SetParent(PSpeedBtn);
    // Called through TControl, so the name is looked up in that base and not in the label class.
    static_cast<TControl *>(LAll)->SetAlign(alClient);
    LAll->SetCaption(QString::fromLatin1(KvxSearchFormShared::FilterPromptText));

    // The search and filter buttons head the label line, so that the filter row below spans the
    // grid's whole width and each of its cells can stand over its column.
    Panel3 = MakePanel(this, PSpeedBtn, "Panel3", alLeft, 2 * kButtonWidth);
    BSearch =
        MakeButton(this, Panel3, "BSearch", mkLupa, QStringLiteral("Cautare#complexa#<Alt C>"));
    BFilter = MakeButton(this, Panel3, "BFilter", mkFind,
                         QStringLiteral("Filtrare#inregistrari#<Alt F>"));
    Panel6 = MakePanel(this, PFilter, "Panel6", alClient, 0);
    GFilter = new TKvxStringGrid(this);
    GFilter->SetName(QStringLiteral("GFilter"));
    GFilter->SetParent(Panel6);
    GFilter->SetAlign(alClient);
    // The filter row is shaped here, before the data grid is handed a pointer to it further down.
    KvxSearchFormShared::ShapeFilterRow(GFilter);

    // Splitter and information panel both start hidden, which leaves the full height to the grid
    // until the panel is wanted.
    Splitter = new TSplitter(this);
    Splitter->SetName(QStringLiteral("Splitter"));
    Splitter->SetParent(PTot);
    Splitter->SetAlign(alBottom);
    Splitter->SetVisible(false);

    PInfo = MakePanel(this, PTot, "PInfo", alBottom, 100);
    PInfo->SetVisible(false);
    PTopInfo = MakePanel(this, PInfo, "PTopInfo", alTop, 28);
    PDate = MakePanel(this, PTopInfo, "PDate", alClient, 0);
    XD = new TDateTimePicker(this);
    XD->SetName(QStringLiteral("XD"));
    XD->SetParent(PDate);
    XD->SetBounds(2, 2, 96, 21);
    // Running left edge of the row. Each step is the width of the previous control plus 2 pixels:
    // the first check box sits at 100 with width 50, so the next starts at 152, then 230 after one
    // of 76. The date picker ends at 98, just before the first. When a width changes, the step
    // after it has to change too.
    int left = 100;
    DetaliatStoc = MakeCheck(this, PDate, "DetaliatStoc", QStringLiteral("Stoc"), left, 50);
    DetaliatRezervari =
        MakeCheck(this, PDate, "DetaliatRezervari", QStringLiteral("Rezervari"), left += 52, 76);
    DetaliuPrevizionat = MakeCheck(this, PDate, "DetaliuPrevizionat",
                                   QStringLiteral("Previzionat la data"), left += 78, 130);
    AlteSubunitati = MakeCheck(this, PDate, "AlteSubunitati", QStringLiteral("Alte subunitati"),
                               left += 132, 110);
    CDoarGestiunea = MakeCheck(this, PDate, "CDoarGestiunea", QStringLiteral(" Doar gestiunea"),
                               left += 112, 110);
    // Lands at 586, right after its check box, which covers 474 to 584. The next check box starts
    // at 678 whether or not this combo is visible.
    CmbDoarGestiunea = MakeCombo(this, PDate, "CmbDoarGestiunea", left += 112);
    CDoarContul =
        MakeCheck(this, PDate, "CDoarContul", QStringLiteral(" Doar contul"), left += 92, 96);
    CmbDoarContul = MakeCombo(this, PDate, "CmbDoarContul", left += 98);
    BPromise =
        MakeInfoButton(this, PDate, "BPromise", QStringLiteral("Stocuri promise"), left += 92);
    BNesosite =
        MakeInfoButton(this, PDate, "BNesosite", QStringLiteral("Stocuri nesosite"), left += 112);
    bInfoProd = MakeInfoButton(this, PDate, "bInfoProd", QStringLiteral("Info stocuri materiale"),
                               left += 112);
    InfoText = new TRichEdit(this);
    InfoText->SetName(QStringLiteral("InfoText"));
    InfoText->SetParent(PInfo);
    InfoText->SetAlign(alClient);
    InfoText->SetReadOnly(true);

    PGrid = MakePanel(this, PTot, "PGrid", alClient, 0);
    Grid = new TKvxDBSearchGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(PGrid);
    Grid->SetAlign(alClient);
    // The base form finds its grid by this tag.
    Grid->SetTag(101);
    // Needs GFilter to exist already, since the pointer is passed on as it is at this moment.
    Grid->SetFilterGrid(GFilter);

    // Only the last two items are kept in fields; the others are reached through locals here and
    // by name afterwards.
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    TMenuItem *const add = MakeItem(PopupMenu1, "Adaug1", QStringLiteral("&Adaug"));
    TMenuItem *const details = MakeItem(PopupMenu1, "Detalii1", QStringLiteral("&Detalii"));
    TMenuItem *const search = MakeItem(PopupMenu1, "Cautare1", QStringLiteral("&Cautare"));
    TMenuItem *const columns =
        MakeItem(PopupMenu1, "Vizibilitatecoloane1", QStringLiteral("Vizibilitate coloane"));
    columns->SetTag(999);
    TMenuItem *const importItem =
        MakeItem(PopupMenu1, "Importconfigurari1", QStringLiteral("Import configurari"));
    TMenuItem *const reset =
        MakeItem(PopupMenu1, "Resetconfigurari1", QStringLiteral("Reset configurari"));
    MenuSelectAllSeparator = MakeItem(PopupMenu1, "N1", QStringLiteral("-"));
    MenuSelectAll = MakeItem(PopupMenu1, "Selecteazatoate1", QStringLiteral("Selecteaza toate"));
    // The menu items click the buttons instead of calling the handlers, so both ways run whatever
    // is bound to the button at that time, including what BindEvents attaches later.
    add->OnClick = [this](QObject *) { BAdaug->Click(); };
    details->OnClick = [this](QObject *) { BEdit->Click(); };
    search->OnClick = [this](QObject *) { BSearch->Click(); };
    columns->OnClick = [this](QObject *sender) {
        KvxSearchFormShared::ColumnVisibilityClick(Grid, sender);
    };
    importItem->OnClick = [this](QObject *) { KvxSearchFormShared::ImportLayoutClick(Grid); };
    reset->OnClick = [this](QObject *) {
        // Set before Close, so that code running during the closing already sees the request to
        // drop the layout.
        DropConfig = true;
        Close();
    };
    MenuSelectAll->OnClick = [this](QObject *) { SelectAll(); };
    SetPopupMenu(PopupMenu1);

    ShowInfoTimer = new TTimer(this);
    ShowInfoTimer->SetName(QStringLiteral("ShowInfoTimer"));
    // The period of the check, not the length of the quiet time. Unlike ForceAddRec below, this
    // timer is not switched off here.
    ShowInfoTimer->SetInterval(500);
    ShowInfoTimer->OnTimer = [this](QObject *) { ShowInfoTimerTick(); };
    ForceAddRec = new TTimer(this);
    ForceAddRec->SetName(QStringLiteral("ForceAddRec"));
    ForceAddRec->SetInterval(200);
    // Stays off until other code enables it, so building the form never starts adding a record by
    // itself.
    ForceAddRec->SetEnabled(false);
    ForceAddRec->OnTimer = [this](QObject *) { ForceAddRecTick(); };

    BindEvents();
}

// Picks the colour set by the user's option and derives the lighter shades from it. Without a
// usable set it returns early and leaves all colours as they were.
void TKvxSForm::ApplyDesign()
{
    // With no user options loaded, mDate serves as the choice. The cast turns a negative option
    // into a huge index, so the single upper bound check below rejects it as well: -1 gives no
    // design.
    const size_t kind = size_t(g_UserOptions ? g_UserOptions->SearchFormsKind : mDate);
    const TDesignObj *const design = kind < DesignObjects.size() ? DesignObjects[kind] : nullptr;
    if (!design)
        return;
    SetColor(design->ViewColor);
    PTitle->SetColor(design->ViewColor);
    PSys->SetColor(design->ViewColor);
    // The shades build on each other: the button line is the view colour lightened by 40, and the
    // filter colour is that result lightened by another 20. FilterColor is a field, so the shade
    // stays available after this method.
    const TColor speedColor = LightenColor(design->ViewColor, 40);
    PSpeedBtn->SetColor(speedColor);
    PFindText->SetColor(speedColor);
    FilterColor = LightenColor(speedColor, 20);
    GFilter->SetColor(FilterColor);
    PFilter->SetColor(FilterColor);
    PDate->SetColor(FilterColor);
    // The grid starts from its own base colour, ViewGColor, and not from the one used for the
    // frame around it.
    Grid->SetFixedColor(LightenColor(design->ViewGColor, 40));
    Grid->SetColor(design->ViewGColor);
    Grid->SelColor = design->ViewSelColor;
    // The form may have no title bar, in which case only this part is skipped. Start and end
    // colour are equal, which gives an even fill.
    if (TKvxTitleBar *const bar = TitleBar()) {
        bar->SetStartColor(design->ViewColor);
        bar->SetEndColor(design->ViewColor);
        bar->SetTitleColor(design->VTitleFontColor);
        bar->Font()->SetColor(design->VTitleFontColor);
        bar->Font()->SetName(design->VTitleFontName);
        bar->Font()->SetSize(design->VTitleFontSIZE);
        // Only the value 1 means bold; any other value clears the whole style set, not just the
        // bold flag.
        bar->Font()->SetStyle(design->VTitleFontBold == 1 ? TFontStyles(fsBold) : TFontStyles());
    }
}

void KvxSearchFormInit()
{
    // Makes repeated calls harmless: the class is registered on the first call only, even if
    // several threads arrive together.
    static std::once_flag once;
    // Made by name the form is built, as TForm::Create builds it.
    std::call_once(once, [] {
        RegisterClass(&TKvxSForm::staticMetaObject, [](TComponent *owner) -> TComponent * {
            return TForm::Create<TKvxSForm>(owner);
        });
    });
}
