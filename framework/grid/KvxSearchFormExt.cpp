// The browse form: its components, its theme, the showing steps and the record actions.
#include "framework/grid/KvxSearchFormExt.h"

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxMiscCtrl.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

namespace {

// The result indexes DesignObjects in ApplyDesign. While g_UserOptions is still null it falls back
// to mDate, so a form can be coloured before the user options exist.
TKvxModuleKind ThemeKind()
{
    return g_UserOptions ? g_UserOptions->SearchFormsKind : mDate;
}

} // namespace

// No components are made here. The component pointers stay null until the BuildComponents override
// has run, so nothing in this constructor may touch them.
TKvxSFormExt::TKvxSFormExt(TComponent *owner)
    : TKvxDBSearchBaseForm(owner)
    , FIsRuntime(true)
{}

// The form detaches itself from its view first and only then decides about the dataset, so the
// view holds no pointer to a form that is going away while its dataset is released. Without a view
// there is nothing to undo and the rest is skipped.
TKvxSFormExt::~TKvxSFormExt()
{
    BeforeLog = nullptr;
    TKvxDBDataViewProps *const view = View();
    if (!view)
        return;
    // The view may already point to another search form, and that link must survive, so it is
    // cleared only when it still leads here.
    if (view->SearchForm() == this)
        view->SetSearchForm(nullptr);
    // A child form takes its view's dataset with it; a modal one is kept with its dataset.
    TKvxDBDataViewInfo *const info = view->Info();
    // The dataset's Tag is the key that ReleaseView takes. An info that is itself being destroyed
    // is left alone, because calling back into it during its own teardown would work on a
    // half-dismantled object.
    TDataSet *const data = view->View();
    if (!FModalShow && info && data && !(info->ComponentState() & csDestroying))
        info->ReleaseView(data->Tag());
}

// --- Components ------------------------------------------------------------------------------

TKvxGlassButton *TKvxSFormExt::NewButton(TWinControl *parent, const QString &name,
                                         TKvxButtonKind kind, const QString &hint, TAlign align,
                                         const std::function<void()> &click)
{
    // The form owns the button while parent only hosts it, so the button's lifetime follows the
    // form and not the panel it sits on.
    TKvxGlassButton *const button =
        KvxSearchFormShared::MakeToolButton(this, parent, name, kind, hint, align, 32);
    // An empty click, as the three special buttons pass, leaves OnClick as it was. Wrapping it
    // regardless would throw std::bad_function_call on the first press. The wrapper copies click,
    // because the reference parameter is gone once this method returns.
    if (click)
        button->OnClick = [click](QObject *) { click(); };
    return button;
}

// The build order matters. BuildToolbar reads the position of PTitle, BuildFilter reads that of
// Toolbar, and the grid is handed the GFilter that BuildFilter makes. PGrid comes last in PMain
// and, aligned to the client area, takes what the three top panels leave.
void TKvxSFormExt::BuildComponents()
{
    SetName(QStringLiteral("KvxSFormExt"));
    SetTag(990);
    // With key preview on, the form's KeyDown sees each key before the focused control does, so
    // form-wide shortcuts work while the grid or the filter row has the focus.
    SetKeyPreview(true);
    // The window has no system frame. Its caption, its close and maximise buttons and its drag
    // area come from PTitle instead.
    SetBorderStyle(bsNone);
    SetWidth(640);
    SetHeight(420);

    PLeft = new TKvxPaintedPanel(this);
    PLeft->SetName(QStringLiteral("PLeft"));
    PLeft->SetParent(this);
    PLeft->SetAlign(alLeft);
    PLeft->SetWidth(22);
    PLeft->SetVisible(false);
    KvxPaperPanel1 = new TKvxPaperPanel(this);
    KvxPaperPanel1->SetName(QStringLiteral("KvxPaperPanel1"));
    KvxPaperPanel1->SetParent(PLeft);
    KvxPaperPanel1->SetAlign(alLeft);
    KvxPaperPanel1->SetWidth(22);
    // A double click folds the strip from 22 to 2 pixels and the next one unfolds it. Two pixels
    // are kept so that there is still something to double-click. Any width other than exactly 2
    // counts as unfolded and folds.
    KvxPaperPanel1->OnDblClick = [this](QObject *) {
        KvxPaperPanel1->SetWidth(KvxPaperPanel1->Width() == 2 ? 22 : 2);
    };

    PMain = new TPanel(this);
    PMain->SetName(QStringLiteral("PMain"));
    PMain->SetParent(this);
    PMain->SetAlign(alClient);
    PMain->SetBevelOuter(bvNone);
    PMain->SetCaption(QString());

    BuildTitle();
    BuildToolbar();
    BuildFilter();

    PGrid = new TPanel(this);
    PGrid->SetName(QStringLiteral("PGrid"));
    PGrid->SetParent(PMain);
    PGrid->SetAlign(alClient);
    PGrid->SetBevelOuter(bvNone);
    PGrid->SetCaption(QString());
    Grid = new TKvxDBSearchGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    // The base form finds its grid by this Tag.
    Grid->SetTag(101);
    Grid->SetParent(PGrid);
    Grid->SetAlign(alClient);
    // GFilter must already exist here, which is why BuildFilter runs before the grid is created.
    Grid->SetFilterGrid(GFilter);
    // The key goes on by reference, so DoGridKey can change or clear it for the grid. This
    // handler, the double click and the mouse-up all end in virtual methods, so a derived form
    // changes the behaviour by overriding them and not by replacing the events.
    Grid->OnKeyDown = [this](QObject *, WORD &key, TShiftState) { DoGridKey(key); };
    Grid->OnDblClickInPoint = [this](QObject *, const QPoint &p) { DoGridDblClick(p); };
    Grid->OnMouseUp = [this](QObject *, TMouseButton b, TShiftState s, int x, int y) {
        DoGridMouseUp(b, s, x, y);
    };
    Grid->OnCellClick = [this](TColumn *) { TouchKeyboard(0); };
    Grid->OnDoFiltrare = [this](bool &sqlFiltering) { GridDoFiltrare(sqlFiltering); };
    // Both filter events share one handler. The second flag of this one is dropped, so
    // GridDoFiltrare cannot tell which of the two events called it.
    Grid->OnDoToate = [this](bool &sqlFiltering, bool) { GridDoFiltrare(sqlFiltering); };
    Grid->OnCreateFiltered = [this](const QString &where) { GridCreateFiltered(where); };
    // The handler already on the grid is copied before it is replaced, and the new one calls it
    // first. Calling Grid->OnColumnMoved from inside the lambda instead would make it call itself
    // without end.
    TMovedEvent moved = Grid->OnColumnMoved;
    Grid->OnColumnMoved = [this, moved](QObject *sender, int from, int to) {
        if (moved)
            moved(sender, from, to);
        if (!(ComponentState() & csDesigning))
            KvxSearchFormShared::GridColumnMoved(Parts());
    };
    // The argument tells the two targets apart: 0 goes with the grid, as in its OnCellClick, and 1
    // with the filter row.
    GFilter->OnClick = [this](QObject *) { TouchKeyboard(1); };

    BuildMenu();
    SetPopupMenu(PopupMenu1);
}

// The buttons are created from the right edge inwards, so BClose stands outermost. The title bar
// is added last with client alignment and fills the width they leave.
void TKvxSFormExt::BuildTitle()
{
    PTitle = new TKvxTitleMovePanel(this);
    PTitle->SetName(QStringLiteral("PTitle"));
    PTitle->SetParent(PMain);
    PTitle->SetAlign(alTop);
    PTitle->SetHeight(26);
    PTitle->SetCaption(QString());
    PTitle->OnDblClick = [this](QObject *) { TitleDblClick(); };

    BClose = NewButton(PTitle, QStringLiteral("BClose"), mkXRosu, QStringLiteral("Iesire#<Esc>"),
                       alRight, [this] { DoCloseForm(); });
    BMin = NewButton(PTitle, QStringLiteral("BMin"), mkSagDown,
                     QStringLiteral("Dimensiunea initiala"), alRight, [this] { MinClick(); });
    // The form starts out not maximised, so there is no earlier size to return to yet.
    BMin->SetVisible(false);
    BMAx = NewButton(PTitle, QStringLiteral("BMAx"), mkSagUp, QStringLiteral("Maximizare"), alRight,
                     [this] { MaxClick(); });

    auto *bar = new TKvxTitleBar(this);
    bar->SetName(QStringLiteral("TitleBar"));
    bar->SetParent(PTitle);
    bar->SetAlign(alClient);
}

void TKvxSFormExt::BuildToolbar()
{
    Toolbar = new TPanel(this);
    Toolbar->SetName(QStringLiteral("Toolbar"));
    Toolbar->SetParent(PMain);
    // Panels aligned to the top stack by where they stand: a new one starting at 0 would go
    // above those already there.
    Toolbar->SetTop(PTitle->Top() + PTitle->Height());
    Toolbar->SetAlign(alTop);
    Toolbar->SetHeight(34);
    Toolbar->SetBevelOuter(bvNone);
    Toolbar->SetCaption(QString());

    // Right-aligned controls are placed right to left, left-aligned ones left to right.
    BLog =
        NewButton(Toolbar, QStringLiteral("BLog"), mkRecord,
                  QStringLiteral("Istoric modificare#document"), alRight, [this] { LogClick(); });
    BNav = NewButton(Toolbar, QStringLiteral("BNav"), mknNext, QStringLiteral("Navigator"), alRight,
                     [this] { NavClick(); });
    BNav->SetVisible(false);
    BEdit = NewButton(Toolbar, QStringLiteral("BEdit"), mkEdit, QStringLiteral("Detalii#<Alt D>"),
                      alRight, [this] { EditClick(); });
    BAdaug = NewButton(Toolbar, QStringLiteral("BAdaug"), mkAdd, QStringLiteral("Adaugare#<Alt A>"),
                       alRight, [this] { AddClick(); });

    BDelete = NewButton(Toolbar, QStringLiteral("BDelete"), mkDelete,
                        QStringLiteral("Stergere#<Alt S>"), alLeft, [this] { DeleteClick(); });
    // The special buttons are made in the order 3, 2, 1, so BSpecial1 ends up furthest from
    // BDelete. They have no click handler and are hidden at once, so they take no room until they
    // are put to use.
    BSpecial3 = NewButton(Toolbar, QStringLiteral("BSpecial3"), mkCustom,
                          QStringLiteral("Specific"), alLeft, nullptr);
    BSpecial2 = NewButton(Toolbar, QStringLiteral("BSpecial2"), mkCustom, QStringLiteral("Special"),
                          alLeft, nullptr);
    BSpecial1 = NewButton(Toolbar, QStringLiteral("BSpecial1"), mkCustom,
                          QStringLiteral("Specific"), alLeft, nullptr);
    for (TKvxGlassButton *special : {BSpecial3.data(), BSpecial2.data(), BSpecial1.data()})
        special->SetVisible(false);
    // The lambda captures the form and reads BTestViews when clicked. Capturing the pointer's
    // value would store null, because the member is assigned only after NewButton returns.
    BTestViews =
        NewButton(Toolbar, QStringLiteral("BTestViews"), mkBluePlay,
                  QStringLiteral("AutoTest Views"), alLeft, [this] { TestViews(BTestViews); });

    // The panel groups the test controls so that they can be shown or hidden together. Its 200
    // pixels hold the check box and the two mark buttons: 48 + 72 + 72 = 192.
    PTester = new TPanel(this);
    PTester->SetName(QStringLiteral("PTester"));
    PTester->SetParent(Toolbar);
    PTester->SetAlign(alLeft);
    PTester->SetWidth(200);
    PTester->SetBevelOuter(bvNone);
    PTester->SetCaption(QString());
    BQA = new TCheckBox(this);
    BQA->SetName(QStringLiteral("BQA"));
    BQA->SetParent(PTester);
    BQA->SetAlign(alLeft);
    BQA->SetWidth(48);
    BQA->SetCaption(QStringLiteral("QA?"));
    BQA->OnClick = [this](QObject *) { PGTester = BQA->Checked(); };
    BMark = NewButton(PTester, QStringLiteral("BMark"), mkCustom, QStringLiteral("Mark TESTED"),
                      alLeft, [this] { MarkClick(true); });
    BMark->SetCaption(QStringLiteral("Mark TESTED"));
    BMark->SetCaptionVisible(true);
    BMark->SetWidth(72);
    BUnmark = NewButton(PTester, QStringLiteral("BUnmark"), mkCustom,
                        QStringLiteral("Mark Untested"), alLeft, [this] { MarkClick(false); });
    BUnmark->SetCaption(QStringLiteral("Mark Untested"));
    BUnmark->SetCaptionVisible(true);
    BUnmark->SetWidth(72);

    btnColoaneSuplimentareView =
        NewButton(Toolbar, QStringLiteral("btnColoaneSuplimentareView"), mkAll,
                  QStringLiteral("Coloane suplimentare"), alLeft, [this] { ExtraColumnsClick(); });
    // The kind gives the picture only: its "all" result would end a search form shown modally.
    btnColoaneSuplimentareView->SetModalResult(mrNone);
    BRozudIder =
        NewButton(Toolbar, QStringLiteral("BRozudIder"), mkbArhiva,
                  QStringLiteral("Import din RozudIder"), alLeft, [this] { RozudIderClick(); });
    BRozudIder->SetCaption(QStringLiteral("RozudIder"));
    BRozudIder->SetCaptionVisible(true);
    BRozudIder->SetWidth(96);
    BRozudIder->SetVisible(false);
}

// The panel has two rows: PSpeedBtn takes 22 of its 48 pixels and GFilter gets the remaining 26.
// It needs Toolbar to be in place, since its own Top is worked out from it, for example 26 + 34 =
// 60. The double-click handler is repeated on PSpeedBtn, PAll, LAll and GFilter because the
// control under the mouse receives the event, not the panel behind it.
void TKvxSFormExt::BuildFilter()
{
    PFilter = new TPanel(this);
    PFilter->SetName(QStringLiteral("PFilter"));
    PFilter->SetParent(PMain);
    PFilter->SetTop(Toolbar->Top() + Toolbar->Height());
    PFilter->SetAlign(alTop);
    PFilter->SetHeight(48);
    PFilter->SetBevelOuter(bvNone);
    PFilter->SetCaption(QString());

    PSpeedBtn = new TPanel(this);
    PSpeedBtn->SetName(QStringLiteral("PSpeedBtn"));
    PSpeedBtn->SetParent(PFilter);
    PSpeedBtn->SetAlign(alTop);
    PSpeedBtn->SetHeight(22);
    PSpeedBtn->SetBevelOuter(bvNone);
    PSpeedBtn->SetCaption(QString());
    PSpeedBtn->OnDblClick = [this](QObject *) { ApplyFilterClick(); };

    // The width is the sum of the two find buttons, 28 + 28 = 56, so a change to either button
    // must be carried over here.
    PFindText = new TPanel(this);
    PFindText->SetName(QStringLiteral("PFindText"));
    PFindText->SetParent(PSpeedBtn);
    PFindText->SetAlign(alRight);
    PFindText->SetWidth(56);
    PFindText->SetBevelOuter(bvNone);
    PFindText->SetCaption(QString());
    // Grid is still null while this method runs. The handlers work because they capture the form
    // and read Grid at the click, by which time BuildComponents has created it.
    BFindText =
        NewButton(PFindText, QStringLiteral("BFindText"), mkLupa, QStringLiteral("Cauta text#<F4>"),
                  alLeft, [this] { KvxSearchFormShared::FindTextClick(Grid); });
    BFindText->SetWidth(28);
    BFindTextNext = NewButton(PFindText, QStringLiteral("BFindTextNext"), mkFindNext,
                              QStringLiteral("Repeta cautarea#<F5>"), alLeft,
                              [this] { KvxSearchFormShared::FindNextClick(Grid); });
    BFindTextNext->SetWidth(28);
    BTouchScreen = NewButton(PSpeedBtn, QStringLiteral("BTouchScreen"), mkCodBare, QString(),
                             alRight, [this] { TouchKeyboard(Grid->Focused() ? 0 : 1); });
    BTouchScreen->SetVisible(false);

    PAll = new TPanel(this);
    PAll->SetName(QStringLiteral("PAll"));
    PAll->SetParent(PSpeedBtn);
    PAll->SetAlign(alClient);
    PAll->SetBevelOuter(bvNone);
    PAll->SetCaption(QString());
    PAll->OnDblClick = [this](QObject *) { ApplyFilterClick(); };
    // The filter line carries the active label's markup (the count and the condition in
    // colours), as on the plain search form: a plain label would show it as raw text.
    auto *line = new TKvxActiveLabel(this);
    line->SetIsFormated(true);
    LAll = line;
    LAll->SetName(QStringLiteral("LAll"));
    LAll->SetParent(PAll);
    // The cast makes the lookup of SetAlign start at TControl, past any declaration of that name
    // in the label classes.
    static_cast<TControl *>(line)->SetAlign(alClient);
    LAll->OnDblClick = [this](QObject *) { ApplyFilterClick(); };

    // The search and filter buttons head the label line, so that the filter row below spans the
    // grid's whole width and each of its cells can stand over its column.
    BSearch =
        NewButton(PSpeedBtn, QStringLiteral("BSearch"), mkLupa,
                  QStringLiteral("Cautare#complexa#<Alt C>"), alLeft, [this] { SearchClick(); });
    BFilter = NewButton(PSpeedBtn, QStringLiteral("BFilter"), mkFind,
                        QStringLiteral("Filtrare#inregistrari#<Alt F>"), alLeft,
                        [this] { FilterClick(); });
    GFilter = new TKvxStringGrid(this);
    GFilter->SetName(QStringLiteral("GFilter"));
    GFilter->SetParent(PFilter);
    GFilter->SetAlign(alClient);
    KvxSearchFormShared::ShapeFilterRow(GFilter);
    GFilter->OnDblClick = [this](QObject *) { ApplyFilterClick(); };
    // Gives the base form its access to the filter row, much as the Tag of 101 does for the grid.
    BaseFilter = GFilter.data();
}

// Most items run the same methods as the toolbar buttons, so a change to an action reaches both.
// The items belong to the form and are appended in the order of the calls, which is the order on
// screen.
void TKvxSFormExt::BuildMenu()
{
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    auto add = [this](const QString &name, const QString &caption,
                      const std::function<void()> &click) {
        auto *item = new TMenuItem(this);
        item->SetName(name);
        item->SetCaption(caption);
        // Separators and MAnulare pass no click and keep an unset OnClick. The handler holds its
        // own copy of click, since the parameter does not outlive the call.
        if (click)
            item->OnClick = [click](QObject *) { click(); };
        PopupMenu1->Items()->Add(item);
        return item;
    };
    int line = 0;
    // The counter gives the separators the names N1, N2 and N3, as component names must differ
    // under one owner. A caption of "-" is what turns a menu item into a dividing line. Capturing
    // the locals by reference is fine because the lambda is used only inside this method.
    auto separator = [&] { add(QStringLiteral("N%1").arg(++line), QStringLiteral("-"), nullptr); };
    MAdaug = add(QStringLiteral("MAdaug"), QStringLiteral("&Adaug"), [this] { AddClick(); });
    MDetalii = add(QStringLiteral("MDetalii"), QStringLiteral("&Detalii"), [this] { EditClick(); });
    MNavigator =
        add(QStringLiteral("MNavigator"), QStringLiteral("Navigator"), [this] { NavClick(); });
    MLog = add(QStringLiteral("MLog"), QStringLiteral("Log"), [this] { LogClick(); });
    separator();
    MCautare =
        add(QStringLiteral("MCautare"), QStringLiteral("&Cautare"), [this] { SearchClick(); });
    MSterg = add(QStringLiteral("MSterg"), QStringLiteral("&Sterg"), [this] { DeleteClick(); });
    MAnulare = add(QStringLiteral("MAnulare"), QStringLiteral("A&nulare"), nullptr);
    separator();
    MVizibilitate =
        add(QStringLiteral("MVizibilitate"), QStringLiteral("Vizibilitate coloane"),
            [this] { KvxSearchFormShared::ColumnVisibilityClick(Grid, MVizibilitate); });
    MVizibilitate->SetTag(999); // the browse form's view mode of the column dialog
    MImport = add(QStringLiteral("MImport"), QStringLiteral("Import configurari"),
                  [this] { KvxSearchFormShared::ImportLayoutClick(Grid); });
    // DropConfig is set before the click because the click starts the closing straight away. In
    // the other order the form would begin to close with the flag still down.
    MReset = add(QStringLiteral("MReset"), QStringLiteral("Reset configurari"), [this] {
        DropConfig = true;
        BClose->Click();
    });
    separator();
    MIesire = add(QStringLiteral("MIesire"), QStringLiteral("I&esire"), [this] { DoCloseForm(); });
}

// --- Theme and creation ----------------------------------------------------------------------

void TKvxSFormExt::ApplyDesign()
{
    // A module kind without a theme leaves the present colours as they are. The panels, the grid
    // and BDelete are used below without a null check, so this may be called only after
    // BuildComponents.
    const TDesignObj *theme = DesignObjects[ThemeKind()];
    if (!theme)
        return;
    BDelete->SetColor(theme->ViewColor);
    SetColor(theme->ViewColor);
    PTitle->SetColor(theme->ViewColor);
    Toolbar->SetColor(theme->ViewColor);
    // The shades build on each other: the label line is the view colour lightened by 40, and the
    // filter row is that result lightened by a further 20. The grid's fixed cells start from the
    // separate grid colour instead.
    const TColor light = LightenColor(theme->ViewColor, 40);
    PAll->SetColor(light);
    PFindText->SetColor(light);
    // The shade is also kept in the FilterColor field, so other code can use the filter row's
    // normal colour without working it out again.
    FilterColor = LightenColor(light, 20);
    GFilter->SetColor(FilterColor);
    PFilter->SetColor(FilterColor);
    Grid->SetFixedColor(LightenColor(theme->ViewGColor, 40));
    Grid->SetColor(theme->ViewGColor);
    Grid->SelColor = theme->ViewSelColor;
    if (TKvxTitleBar *bar = TitleBar()) {
        bar->SetStartColor(theme->ViewColor);
        bar->SetEndColor(theme->ViewColor);
        bar->SetTitleColor(theme->VTitleFontColor);
        bar->Font()->SetColor(theme->VTitleFontColor);
        // An empty font name, or a size of 0 or less, means the theme has no opinion and the bar
        // keeps what it has. After a theme change that can be the value left by the previous
        // theme.
        if (!theme->VTitleFontName.isEmpty())
            bar->Font()->SetName(theme->VTitleFontName);
        if (theme->VTitleFontSIZE > 0)
            bar->Font()->SetSize(theme->VTitleFontSIZE);
        // Only the value 1 gives bold. Any other value clears the whole style set, italic and
        // underline included.
        bar->Font()->SetStyle(theme->VTitleFontBold == 1 ? TFontStyles(fsBold) : TFontStyles());
    }
}

// The show handler and the colours are set before the base step, so whatever that step triggers
// already finds both in place.
void TKvxSFormExt::DoCreate()
{
    OnShow = [this](QObject *) { FormShow(); };
    ApplyDesign();
    TKvxDBSearchBaseForm::DoCreate();
}

TDataSet *TKvxSFormExt::ViewDataSet() const
{
    TKvxDBDataViewProps *const view = View();
    return view ? view->View() : nullptr;
}

// A null control, a disabled form or a control that cannot take the focus makes this do nothing,
// so callers need no checks of their own. They also must not assume that the focus has moved.
void TKvxSFormExt::FocusWhenEnabled(TWinControl *control)
{
    if (control && Enabled() && control->CanFocus())
        control->SetFocus();
}

// --- Showing ---------------------------------------------------------------------------------

void TKvxSFormExt::TraceDeniedModes()
{
    TKvxDBDataViewInfo *const info = Get_Info();
    if (!info)
        return;
    // The mode is a set of flags, and each operation missing from it gives one trace line. With
    // only eoView and eoEdit set, the trace gets "Delete:" and "Add:", in the order of the table.
    const TKvxDBEditMode mode = info->EditMode();
    const struct
    {
        KvxDBCtrl32GlobalTypes::TKvxDBEditOperations Flag;
        const char *Text;
    } modes[] = {{eoDelete, "Delete:"}, {eoAdd, "Add:"}, {eoView, "View:"}, {eoEdit, "Edit:"}};
    for (const auto &m : modes)
        if (!(mode & m.Flag))
            TraceDenied(QString::fromLatin1(m.Text), QStringLiteral("denied"));
}

// The control decides how the form is shown. With one, the form becomes a child, Show returns at
// once and the result stays mrNone. With null, it runs modally and the call returns only after
// closing, with the modal result. Customizers, size and saved settings are applied before the two
// ways part, so both start from the same layout.
TModalResult TKvxSFormExt::ShowForm(TControl *control, int newWidth, int newHeight)
{
    AddCustomizers();
    // Widths under 450 are raised, so 300 becomes 450 while 800 stays 800. The height is taken as
    // given.
    SetWidth(std::max(newWidth, 450));
    SetHeight(newHeight);
    // The position is noted before a parent, a fitted size or the modal placement can change it.
    BufTop = Top();
    BufLeft = Left();
    KvxDBSearchBaseForm::CurrentBrowseForm = this;
    // Reset on each call because a form kept after a modal showing can be shown again. The
    // destructor also reads this flag to decide whether the dataset goes with the form.
    FModalShow = false;
    SetWindowState(wsNormal);
    SetVisibleTitleBar(true);

    TKvxDBDataViewInfo *const info = Get_Info();
    if (info) {
        // Persistence is off in the designer and in automated tests, so those runs use the
        // designed layout and are not affected by a user's saved settings.
        info->SetPersistanceEnabled(!(ComponentState() & csDesigning) && !AutoTestMode);
        const TKvxDBModule *module = ViewModule();
        // A view without a module is traced with an empty first part, so a view named X appears as
        // ".X".
        TraceMessage(QStringLiteral("View name: "),
                     (module ? module->Name() : QString()) + u'.' + info->Name());
        // Settings that cannot be read leave the designed layout: the browse form still opens.
        if (info->PersistanceEnabled())
            KvxSearchFormShared::ReadFormSettings(Parts(), info, false);
    }
    // This follows the reading of the settings so that it styles the columns as they stand after
    // the saved layout has been applied.
    KvxSearchFormShared::StyleShownColumns(Grid);

    AlignControl = control;
    TModalResult result = mrNone;
    if (control) {
        // A control that is not a windowed one cannot host children, so no parent is set for it.
        // The search for its main window below still takes place.
        if (auto *parent = qobject_cast<TWinControl *>(control))
            SetParent(parent);
        if (auto *main = KvxMainWindowOf(control)) {
            main->AddChild(this);
            KeepFittedSize();
        }
        // When test scripts are being generated, the script pass replaces the showing: the form
        // runs it and closes without Show being called. Both flags are needed; AutoTestMode alone
        // shows the form as usual.
        if (AutoTestMode && AutoTestGenerate) {
            TestScriptPass();
            Close();
        } else {
            Show();
        }
        EnableButtons();
    } else {
        // Set before ShowModal, since that call blocks and anything running during the showing has
        // to see the form as modal already.
        FModalShow = true;
        // As the cancel button, BClose is pressed by Esc, so the key closes the modal form through
        // the same path as a click.
        BClose->SetCancel(true);
        SetTop(0);
        SetLeft(0);
        // The screen's width replaces the one worked out from newWidth, but newHeight stays in
        // force.
        SetWidth(Screen->Width());
        SetBorderWidth(2);
        PSpeedBtn->SetColor(0xCBD8E2);
        // The toolbar and the grid lose their theme colours for the modal showing. ApplyDesign
        // sets both, so calling it while the form is open would bring the theme colours back.
        Toolbar->SetColor(0xC5C2BC);
        Grid->SetColor(0xA39276);
        result = ShowModal();
        EnableButtons();
        // A shown child form frees itself when it closes; a modal one is kept for the view's
        // next showing, unless the view forgot it meanwhile.
        ReleaseIfForgotten();
    }
    TraceDeniedModes();
    for (TKvxGlassButton *b : {BAdaug.data(), BEdit.data(), BDelete.data()})
        b->SkipAutoDisableParent();
    return result;
}
