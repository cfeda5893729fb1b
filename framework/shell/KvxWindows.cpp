/*
 * Builds, themes and tears down the application's self-drawn main window, and passes its title-bar
 * clicks on to the owner's handler. The constructor fixes the metrics, the key hook and the drawn
 * parts; Loaded and DoCreate then finish what depends on the descendant's components, and OnCreate
 * comes last. Theme data flows from the design object of the current kind through SetSiglaImage
 * and InitializareSigla into the colour, font and logo fields that painting reads. A setter
 * changes its label or kind, marks one title-bar element and asks for a repaint, so it paints
 * nothing itself. The title-bar metrics and the key hook are shared by the whole process, so each
 * new window outside the designer replaces them for the others.
 */
#include "framework/shell/KvxWindows.h"
#include "framework/shell/ActiveBrd.h"
#include "framework/shell/ChartExport.h"
#include "framework/shell/ChartPrintPrev.h"
#include "framework/shell/KvxABOEdit.h"
#include "framework/shell/KvxGraphTools.h"
#include "framework/shell/KvxView.h"
#include "framework/shell/ModalBrowser.h"

#include "framework/base/KvxHooks.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxSpeedButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/shell/KvxTreeHolder.h"
#include "framework/shell/PozaFrm.h"
#include "framework/shell/ShellHelpers.h"
#include "framework/shell/TouchMenu.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"

#include <cmath>

namespace {

// The key hook is one per process: a second main window takes it over.
int g_KeyHookId = 0;

// Null until the global image source exists; InitializareSigla then leaves the window without
// logos instead of failing.
TKvxImageSource1 *GraphicSource()
{
    return GlobalImageSource ? GlobalImageSource->GrafSource() : nullptr;
}

// The graphic stays the property of the image, so the caller must not free it and must not keep it
// longer than the image source lives.
const TGraphic *PictureOf(TImage *image)
{
    return image ? image->Picture()->Graphic() : nullptr;
}

QString DefaultsIni()
{
    return ProgramFileToRead(QStringLiteral("Defaults.Ini"));
}

} // namespace

// One set for the process: every constructor writes it again before MakeTitleBarParts reads it, so
// the window built last decides the values.
TTitleBarMetrics TitleBarMetrics;

// The numbered steps depend on each other: the metrics must be final before MakeTitleBarParts, and
// so must the logo, whose width places the company selector. Virtual calls made here still reach
// this class and not the descendant, which is why descendant work waits for DoCreate.
TKvxMainWnd::TKvxMainWnd(TComponent *owner)
    : TForm(owner)
{
    // 1.
    FPrevGraf = nullptr;
    MainActionManager = nullptr;
    SkipBotoane = false;
    UseActionCenter = false;
    WMSetCursorInProgress = false;
    ppi = 1.0;
    PpiScale = ppi;
    // 2. The shortcut keys of the title bar; every key still reaches its window.
    if (!Designing()) {
        // The previous window's hook goes first, otherwise one shortcut would run once for each
        // window built.
        if (g_KeyHookId)
            Application->RemoveKeyHook(g_KeyHookId);
        g_KeyHookId = Application->AddKeyHook(
            [](unsigned short key, Qt::KeyboardModifiers modifiers, bool keyUp) {
                ShortcutKey(key, modifiers, keyUp);
                return false;
            });
        // The window remembers which hook it installed, so that its destructor can tell whether
        // the process hook is still its own.
        FKeyHookId = g_KeyHookId;
    }
    // 3.
    KvxMessageBox::MessageMargin = static_cast<int>(std::lround(ppi * 16));
    MessageMinWidth = static_cast<int>(std::lround(ppi * 250));
    // 4.
    if (const TDesignObj *design = DesignOf(FKind))
        BckColor = SysColor = design->StartTabInactivColor;
    // Translation mode replaces the theme's background. SysColor needs no such care, since
    // InitializareSigla works it out again from BckColor.
    if (TranslationMode)
        BckColor = 0x8080FF;
    // 5.
    K_ChildrenLeft = 0;
    K_ChildrenIndent = 20;
    // 6.
    TitleBarMetrics = TTitleBarMetrics::Normal(ppi);
    // 7.
    FCurrentChild = nullptr;
    FChilds = std::make_unique<TList<TForm>>();
    // Bit npWhole asks the first painting to draw everything; the setters later mark single
    // elements.
    FWhatToNCPaint = 1u << npWhole;
    LBUTTONDOWN = false;
    FActive = false;
    // 8. The frame is drawn by the window itself: no frame of the window system.
    FMarginWidth = kSizingFrameMetric;
    FTitleBarHeight = 46;
    FSiglaPoz = 0;
    SetSelfDrawnFrame(!Designing());
    // Runs after the bar height is set, because the top inset is computed from it.
    UpdateClientInset();
    // 9.
    InitializareSigla();
    // 10.
    FMarginColor.assign(static_cast<size_t>(FMarginWidth + 1), TColor(0x0000FF));
    // 11.
    const bool narrow = !Designing() && Screen->Width() < 1025;
    // A screen of 1024 pixels or less takes the compact set, 1025 and up the normal one. The same
    // flag picks the short selector labels, which fit the small label space of that set.
    if (narrow)
        TitleBarMetrics = TTitleBarMetrics::Compact();
    // 12.
    if (!Designing())
        ReadBigFont();
    // 13.
    MakeTitleBarParts();
    SetSelectorLabels(narrow);
    FFirmaCB->ActiveLabel = QStringLiteral("?");
    FLunaCB->ActiveLabel = QStringLiteral("?");
    // 14.
    FActiveTitleColor = clMenuTracking;
    FInactiveTitleColor = clInactiveTitleBar;
    // 15 is the build step (BuildComponents, then Loaded); 16 to 23 follow it in DoCreate.
}

// Components go first, while the child list and the title-bar parts still exist. The parts follow
// inside the try block, and the button list and the null action are freed even when something in
// it throws.
TKvxMainWnd::~TKvxMainWnd()
{
    // The saving work ran in the step before destruction (CM_TEARDOWN, in WndProc); what is
    // left here is memory.
    Destroying();
    DestroyComponents();
    MenuOrigItems.reset();
    try {
        // The pointer turns null if the application has already destroyed the preview, and
        // deleting null does nothing.
        delete FPrevGraf.data();
        MainSlice.reset();
        FChilds.reset();
        FFirmaCB.reset();
        FLunaCB.reset();
        FLunaPrevCB.reset();
        FLunaNextCB.reset();
        FCloseBtn.reset();
        FMaximizeBtn.reset();
        FMinimizeBtn.reset();
        FModulCB.reset();
        // A newer window may have taken the hook over; then the ids differ and its hook is left in
        // place.
        if (FKeyHookId && FKeyHookId == g_KeyHookId) {
            Application->RemoveKeyHook(FKeyHookId);
            g_KeyHookId = 0;
        }
    } catch (...) {
        // The rest of the destruction runs whatever failed here.
    }
    Botoane.reset();
    delete NullAction.data();
}

bool TKvxMainWnd::Designing() const
{
    return ComponentState() & csDesigning;
}

// Compares the run-time meta-object, so it is meaningful only after construction: inside the
// constructor it would be true for every descendant. A descendant without its own Q_OBJECT also
// counts as the shell itself.
bool TKvxMainWnd::IsOwnClass() const
{
    return metaObject() == &TKvxMainWnd::staticMetaObject;
}

// A descendant must override this and must not call it from its override, because outside the
// designer it throws for any class but the shell.
void TKvxMainWnd::BuildComponents()
{
    if (!IsOwnClass() && !Designing())
        throw Exception(QStringLiteral("Resource %1 not found").arg(ClassName()));
}

// Switches the window from construction measures to running ones. The margin drops from 4 to 1
// only here, after the title-bar parts were placed with 4. The child area starts as the full
// window size, and DoCreate later moves its top and left edges.
void TKvxMainWnd::Loaded()
{
    TForm::Loaded();
    // The shell itself has no description, so nothing of it is loaded.
    if (IsOwnClass() || Designing())
        return;
    FMinTopChild = 0;
    FMinLeftChild = 0;
    FMaxRightChild = Width();
    FMaxBottomChild = Height();
    FMarginWidth = 1;
    FTitleBarHeight = 46;
    UpdateClientInset();
}

// Runs after the descendant's components exist. InitVariables clears the interface pointers, so
// the steps after it see only the parts that an override of it assigned. OnCreate fires at the
// end, when a handler can rely on everything above.
void TKvxMainWnd::DoCreate()
{
    // 16.
    SetModuleSwitchLabels();
    // 17.
    Botoane = std::make_unique<TKvxButtonList>();
    PrimaData = true;
    SetDoubleBuffered(true);
    // 18.
    ABO_Obj = nullptr;
    NullAction = new TAction(Application.Get());
    NullAction->SetTag(-1);
    NullAction->SetCaption(QStringLiteral("...?..."));
    // The action belongs to the application and could run after the window is gone; the guarded
    // pointer turns such a call into nothing.
    QPointer<TKvxMainWnd> self(this);
    NullAction->OnExecute = [self](QObject *sender) {
        if (self)
            self->NothingExecute(sender);
    };
    // 19.
    MenuTreeHolder = nullptr;
    SetSiglaImage();
    MainSlice = std::make_unique<TBitmap>();
    InitVariables();
    // 20.
    InternalLabelUsersDblClick = false;
    // A handler the descendant set itself is kept; the flag below records that the shell's own one
    // is in use.
    if (LabelUsers && !LabelUsers->OnDblClick) {
        LabelUsers->OnDblClick = [self](QObject *sender) {
            if (self)
                self->LUsersDblClick(sender);
        };
        InternalLabelUsersDblClick = true;
    }
    // 21.
    if (!Designing()) {
        // The children start under the speed-button panel: with its top at 5 and a height of 40,
        // the first free row is 45.
        if (PSpeedBtns)
            FMinTopChild = PSpeedBtns->Top() + PSpeedBtns->Height();
        // The children start right of the menu tree when this window hosts its panel.
        auto *holder = qobject_cast<TComponent *>(MenuTreeHolder);
        auto *treePanel =
            holder ? qobject_cast<TControl *>(holder->FindComponent(QStringLiteral("PMenuTree")))
                   : nullptr;
        // The tree panel counts only while this window is its direct parent. Lent elsewhere or
        // absent, it gives way to the left button panel's width.
        if (treePanel && treePanel->Parent() == this)
            FMinLeftChild = treePanel->Left() + treePanel->Width();
        else if (PSpeedLeftBtns)
            FMinLeftChild = PSpeedLeftBtns->Width();
        ReadSize();
        // Must come before the test panel's visibility is set below, which reads AutoTestMode.
        // Other kinds leave the test flags as they are.
        if (FKind == mDate)
            ProbeMarkerFiles();
        if (g_UserOptions)
            g_UserOptions->Shadows = !TouchMode;
    }
    // 22.
    if (PSuplimTest)
        PSuplimTest->SetVisible(AutoTestMode);
    // 23.
    MenuOrigItems = std::make_unique<TStringList>();
    TForm::DoCreate();
}

// The short labels are fixed text, while the long ones go through the translated control texts, so
// a change of language alters only the long ones.
void TKvxMainWnd::SetSelectorLabels(bool compact)
{
    FFirmaCB->InactiveLabel =
        compact ? QStringLiteral("F:") : MLCtrl32Text(&TMLCtrl32::mlFirma, "Firma: ");
    FLunaCB->InactiveLabel =
        compact ? QStringLiteral("LL:") : MLCtrl32Text(&TMLCtrl32::mlLunaLucru, "Luna lucru: ");
}

// The data and retail kinds share their labels. Any other kind leaves the switch's texts
// untouched, and a missing switch is no error.
void TKvxMainWnd::SetModuleSwitchLabels()
{
    if (!FModulCB)
        return;
    switch (FKind) {
    case mDate:
    case mRetail:
        FModulCB->FLabel = MLCtrl32Text(&TMLCtrl32::mlDate, "Date");
        FModulCB->FLabelSpre = MLCtrl32Text(&TMLCtrl32::mlSpreListe, "Spre LISTE");
        break;
    case mListe:
        FModulCB->FLabel = MLCtrl32Text(&TMLCtrl32::mlListe, "Liste");
        FModulCB->FLabelSpre = MLCtrl32Text(&TMLCtrl32::mlSpreDate, "Spre DATE");
        break;
    default:
        break;
    }
}

// The generate flag is read even when test mode is off, but the two lists are made only in test
// mode, so code that uses them must check AutoTestMode or the pointers first. Each probe in test
// mode replaces both lists with empty ones.
void TKvxMainWnd::ProbeMarkerFiles()
{
    AutoTestMode = CheckFlagFile(QStringLiteral("Testare.dat"), false);
    AutoTestGenerate = CheckFlagFile(QStringLiteral("Generare.dat"), false);
    if (!AutoTestMode)
        return;
    for (auto *list : {&AutoTestScripts, &AutoTestProcedures}) {
        *list = std::make_unique<TStringList>();
        (*list)->SetSorted(true);
        (*list)->SetDuplicates(dupIgnore);
    }
}

// Only the value 10 has an effect: "9", "12" or text that is not a number leaves ControlFontSize
// unchanged.
void TKvxMainWnd::ReadBigFont()
{
    try {
        const QString size =
            TMemIniFile(DefaultsIni())
                .ReadString(QStringLiteral("BigFont"), QStringLiteral("Size"), QStringLiteral("9"));
        int value = 0;
        if (TryStrToInt(size, value) && value == 10)
            ControlFontSize = 10;
    } catch (const std::exception &) {
        // No readable file: the defaults stand.
    }
}

// Both values are read before either is applied, so a failed read changes no limit. A maximum
// below the window's minimum is ignored: with MinWidth 800, a MaxWidth of 600 is dropped and 1200
// is taken. A missing key reads as 0.
void TKvxMainWnd::ReadSize()
{
    int maxWidth = 0;
    int maxHeight = 0;
    try {
        TMemIniFile ini(DefaultsIni());
        maxWidth = ini.ReadInteger(QStringLiteral("KXQSize"), QStringLiteral("MaxWidth"), 0);
        maxHeight = ini.ReadInteger(QStringLiteral("KXQSize"), QStringLiteral("MaxHeight"), 0);
    } catch (const std::exception &) {
        return;
    }
    TSizeConstraints *limits = Constraints();
    if (maxWidth >= limits->MinWidth)
        limits->MaxWidth = maxWidth;
    if (maxHeight >= limits->MinHeight)
        limits->MaxHeight = maxHeight;
}

// Lays the selectors out from the logo to the right and the buttons from the right edge to the
// left, each placed from the one before it, so the order of creation matters.
void TKvxMainWnd::MakeTitleBarParts()
{
    const TTitleBarMetrics &m = TitleBarMetrics;
    const int mw = FMarginWidth;
    const int logoWidth = LogoRect(FSiglaKvxImgL, 0).width();
    const int top = mw + (m.BandHeight - m.ArrowSize) / 2;
    // Both halves round down, so when BandHeight minus ArrowSize is odd the band is one pixel
    // taller than ArrowSize.
    const int bottom = mw + m.BandHeight - (m.BandHeight - m.ArrowSize) / 2;
    const auto band = [&](int left, int width) { return QRect(left, top, width, bottom - top); };
    // Right edges as the rectangles keep them: left + width.
    const auto right = [](const QRect &r) { return r.left() + r.width(); };

    FFirmaCB = std::make_unique<TKvxTitleBarCombo>(this);
    FFirmaCB->SetRect(band(logoWidth + m.GapLogoFirma, m.FirmaWidth));
    FFirmaCB->SetLabelSpace(m.FirmaLabelSpace);
    FLunaCB = std::make_unique<TKvxTitleBarCombo>(this);
    FLunaCB->SetRect(band(right(FFirmaCB->Rect()) + m.GapFirmaLuna, m.LunaWidth));
    FLunaCB->SetLabelSpace(m.LunaLabelSpace);
    FLunaPrevCB = std::make_unique<TKvxTitleBarComboBtn>(this);
    FLunaPrevCB->SetRect(band(right(FLunaCB->Rect()) + m.GapArrows, FLunaPrevCB->ArrowWidth()));
    FLunaPrevCB->Direction = true;
    FLunaNextCB = std::make_unique<TKvxTitleBarComboBtn>(this);
    FLunaNextCB->SetRect(band(right(FLunaPrevCB->Rect()) + m.GapArrows, FLunaNextCB->ArrowWidth()));
    FLunaNextCB->Direction = false;

    FCloseBtn = std::make_unique<TKvxTitleBarSys>(this, 1);
    // RelRight is measured from the window's right edge, so these parts need no new place when the
    // window is resized. With the margin of 4 the close button sits at 5, and each next button
    // adds the width of the one before.
    FCloseBtn->RelRight = mw + 1;
    FCloseBtn->Top = top;
    FMaximizeBtn = std::make_unique<TKvxTitleBarSys>(this, 2);
    FMaximizeBtn->RelRight = FCloseBtn->RelRight + FCloseBtn->Width;
    FMaximizeBtn->Direction = false;
    FMaximizeBtn->Top = top;
    FMinimizeBtn = std::make_unique<TKvxTitleBarSys>(this, 3);
    FMinimizeBtn->RelRight = FMaximizeBtn->RelRight + FMaximizeBtn->Width;
    FMinimizeBtn->Direction = true;
    FMinimizeBtn->Top = top;
    FModulCB = std::make_unique<TKvxTitleBarModule>(this);
    FModulCB->RelRight = FMinimizeBtn->RelRight + FMinimizeBtn->Width + 10;
    FModulCB->Top = top;
}

// With a bar of 46 the client area starts 47 pixels down, one for the frame line and 46 for the
// bar. The sides use a fixed 1 and not FMarginWidth, so the inset is the same before and after
// Loaded.
void TKvxMainWnd::UpdateClientInset()
{
    // No frame while minimised.
    SetClientInset(WindowState() == wsMinimized ? QMargins()
                                                : QMargins(1, FTitleBarHeight + 1, 1, 1));
}

// An override should call this first and then assign its own parts, because anything assigned
// earlier is cleared here. The pointers do not own their targets, so clearing frees nothing.
void TKvxMainWnd::InitVariables()
{
    CustomFRMOwner = nullptr;
    FBMenu = nullptr;
    FSplit = nullptr;
    FMenuTabCtrl = nullptr;
    BInterface = nullptr;
    LabelUsers = nullptr;
    LabelClaim = nullptr;
    LabelDepasire = nullptr;
    BTouchScreen = nullptr;
    BProt = nullptr;
    PInfo = nullptr;
    PQuickBtns = nullptr;
    PSpeedBtns = nullptr;
    PSuplimTest = nullptr;
    PSpeedLeftBtns = nullptr;
    SearchAction = nullptr;
    BSearchAction = nullptr;
    PStatusBar = nullptr;
    StatusPanelHeight = 0;
}

// Picks the three logo pictures for the theme, works out SysColor and answers the frame colour,
// which is black on both exits. BckColor must already be set, as it is the ground the logo is
// drawn on.
TColor TKvxMainWnd::InitializareSigla()
{
    constexpr TColor frameColor = 0x000000;
    SysColor = 0;
    FSiglaKvxImgL = FSiglaKvxImgR = FSiglaKvxImgM = nullptr;
    TKvxImageSource1 *source = GraphicSource();
    if (!source)
        return frameColor;
    const TDesignObj *design = DesignOf(FKind);
    // A kind without a design object counts as type 0 and gets the same pictures as an unknown
    // type.
    switch (design ? design->TipTitleBAR : 0) {
    case 1:
        FSiglaKvxImgL = PictureOf(source->SiglaWhite100L);
        FSiglaKvxImgR = PictureOf(source->SiglaWhite100R);
        FSiglaKvxImgM = PictureOf(source->SiglaWhite100M);
        break;
    case 2:
        FSiglaKvxImgL = PictureOf(source->SiglaBlack60L);
        FSiglaKvxImgR = PictureOf(source->SiglaBlack60R);
        FSiglaKvxImgM = PictureOf(source->SiglaBlack60M);
        break;
    case 3:
        FSiglaKvxImgL = PictureOf(source->SiglaWhite60L);
        FSiglaKvxImgR = PictureOf(source->SiglaWhite60R);
        FSiglaKvxImgM = PictureOf(source->SiglaWhite60M);
        break;
    case 4:
        FSiglaKvxImgL = PictureOf(source->SiglaBlack20L);
        FSiglaKvxImgR = PictureOf(source->SiglaBlack20R);
        FSiglaKvxImgM = PictureOf(source->SiglaBlack20M);
        break;
    case 5:
        FSiglaKvxImgL = PictureOf(source->SiglaWhite20L);
        FSiglaKvxImgR = PictureOf(source->SiglaWhite20R);
        FSiglaKvxImgM = PictureOf(source->SiglaWhite20M);
        break;
    default:
        FSiglaKvxImgL = PictureOf(source->SiglaBlack100L);
        FSiglaKvxImgR = PictureOf(source->SiglaBlack100R);
        FSiglaKvxImgM = PictureOf(source->SiglaBlack100M);
        break;
    }
    // The system buttons take the colour the logo shows at its top-left corner over the bar.
    TBitmap scratch;
    scratch.SetSize(1, 1);
    scratch.Canvas()->Brush()->SetColor(BckColor);
    scratch.Canvas()->FillRect(QRect(0, 0, 1, 1));
    if (FSiglaKvxImgL)
        scratch.Canvas()->Draw(0, 0, FSiglaKvxImgL);
    SysColor = scratch.Canvas()->Pixels(0, 0);
    return frameColor;
}

// Loads the whole theme for the current kind. Without a design object the background is 0, or the
// translation colour, and the fonts and text colours keep their earlier values.
void TKvxMainWnd::SetSiglaImage()
{
    TDesignObj *design = DesignObjects.size() > static_cast<size_t>(FKind)
                             ? DesignObjects[static_cast<size_t>(FKind)]
                             : nullptr;
    BckColor = TranslationMode ? TColor(0x8080FF) : design ? design->StartTabInactivColor : 0;
    // Comes after BckColor is set, because the logo's corner is blended over it.
    const TColor frame = InitializareSigla();
    if (design) {
        ModuleColor = design->ModulFontColor;
        ModuleSelColor = design->ModulSelFontColor;
        ModuleBold = design->ModulFontBold;
        FLFontName = design->FirmaLunaFontName;
        ModuleFontName = design->ModulFontName;
        FLFontSize = design->FirmaLunaFontSIZE;
        ModuleFontSize = design->ModulFontSIZE;
        FLColor = design->FirmaLunaFontColor;
        FLSelColor = design->FirmaLunaSelFontColor;
        FLBold = design->FirmaLunaFontBold;
        // Written back into the shared design object, so other users of that design see the same
        // frame colour.
        design->MarginColor = frame;
    }
    // Sized again from the current margin: two entries once Loaded has set 1, five while it is
    // still 4.
    FMarginColor.assign(static_cast<size_t>(FMarginWidth + 1), frame);
}

// Setting the same kind again costs no repaint. A new kind repaints the switch and the client
// area; the logo and colours are read again by SetSiglaImage, which is not called here.
void TKvxMainWnd::SetKind(TKvxModuleKind value)
{
    if (value == FKind)
        return;
    FKind = value;
    SwitchModul();
    Invalidate();
}

void TKvxMainWnd::SwitchModul()
{
    MarkForPaint(npModul);
    NCRepaint();
}

// The label is stored before the trace, which sends the stored company and month together. SetLuna
// sends no trace, so setting the month first puts the new month in the header as well.
void TKvxMainWnd::SetFirma(const QString &firma)
{
    FFirmaCB->ActiveLabel = firma;
    FirmaLabel = firma;
    MarkForPaint(npFirma);
    NCRepaint();
    TraceFirmaLuna();
}

void TKvxMainWnd::SetLuna(const QString &luna)
{
    FLunaCB->ActiveLabel = luna;
    LunaLabel = luna;
    MarkForPaint(npLuna);
    NCRepaint();
}

void TKvxMainWnd::TraceFirmaLuna()
{
    TraceFirmaHeader(FirmaLabel.toUpper(), LunaLabel.toUpper());
}

// Does nothing when the selector is missing or inactive, or when no handler is assigned; the same
// holds for the other click methods.
void TKvxMainWnd::ClickFirma()
{
    if (FFirmaCB && FFirmaCB->Active() && OnClickCombo)
        OnClickCombo(this, ctFirma);
}

void TKvxMainWnd::ClickLuna()
{
    if (FLunaCB && FLunaCB->Active() && OnClickCombo)
        OnClickCombo(this, ctLuna);
}

// Both month arrows depend on the month selector being active, not on a state of their own.
void TKvxMainWnd::ClickLunaP()
{
    if (FLunaCB && FLunaCB->Active() && OnClickCombo)
        OnClickCombo(this, ctLunaPrev);
}

void TKvxMainWnd::ClickLunaU()
{
    if (FLunaCB && FLunaCB->Active() && OnClickCombo)
        OnClickCombo(this, ctLunaNext);
}

void TKvxMainWnd::ClickModul()
{
    if (FModulCB && FModulCB->Active() && OnClickCombo)
        OnClickCombo(this, ctModul);
}

// Shows the label's caption in the version form as kind 0 (KindError) with tag 99; the modal
// result is not used.
void TKvxMainWnd::LUsersDblClick(QObject *sender)
{
    Q_UNUSED(sender);
    if (LabelUsers)
        ShowInfoVerForm(LabelUsers->Caption(), QStringLiteral("Utilizatori activi"), QString(), 0,
                        99);
}

// Copies place and size once and does not keep the windows linked; a null window is ignored.
void TKvxMainWnd::SynchronizePos(TKvxMainWnd *martor)
{
    if (martor)
        SetBounds(martor->Left(), martor->Top(), martor->Width(), martor->Height());
}

// The application owns the form and the window keeps only a guarded pointer, so if the form is
// destroyed elsewhere the next call makes a new one.
TFrmChartPrintPreview *TKvxMainWnd::PrevGraf()
{
    if (!FPrevGraf)
        FPrevGraf = TForm::Create<TFrmChartPrintPreview>(Application);
    return FPrevGraf;
}

TFrmChartExport *TKvxMainWnd::ExpGraf()
{
    if (!FExpGraf)
        FExpGraf = TForm::Create<TFrmChartExport>(Application);
    return FExpGraf;
}

// --- Title-bar metrics ---------------------------------------------------------------------

TTitleBarMetrics TTitleBarMetrics::Normal(double ppi)
{
    const auto scaled = [ppi](int value) { return static_cast<int>(std::lround(value * ppi)); };
    TTitleBarMetrics m;
    m.FirmaLabelSpace = scaled(35);
    m.LunaLabelSpace = scaled(65);
    m.FirmaWidth = scaled(285);
    m.LunaWidth = scaled(240);
    return m;
}

// Plain pixels, not scaled by ppi. The company selector shrinks to 150, while the month selector
// at 250 is a little wider than the normal 240 at ppi 1.
TTitleBarMetrics TTitleBarMetrics::Compact()
{
    TTitleBarMetrics m;
    m.GapLogoFirma = 10;
    m.GapFirmaLuna = 10;
    m.FirmaLabelSpace = 5;
    m.LunaLabelSpace = 5;
    m.FirmaWidth = 150;
    m.LunaWidth = 250;
    return m;
}

// --- Start-up ------------------------------------------------------------------------------

void KvxWindowsInit()
{
    RegisterClass<TKvxMainWnd>();
    RegisterClass<TKvxGraph>();
    RegisterClass<TKvxResizeCursor>();
    ActiveBrdInit();
    KvxABOEditInit();
    TouchMenuInit();
    KvxViewInit();
    ModalBrowserInit();
    PozaFrmInit();
    ChartPrintPrevInit();
    ChartExportInit();
}

