#pragma once
// TKvxMainWnd: the base of every application main form. The window has no frame of the window
// system: it draws a one-pixel frame and a 46-pixel title bar with the logo, the company and
// month selectors with the month arrows, the module switch and its own minimise, maximise and
// close buttons, answers hit tests on them with codes of its own (128 to 136) and turns a left
// press and release on a part into the part's action. The module kind selects the theme and
// which parts show. Sizes come from "Defaults.Ini" beside the program (docs/formats/
// defaults-ini.md).
//
// Construction runs in a fixed order: the constructor makes everything up to the title-bar
// parts (placed while MarginWidth is still the frame metric, 4), the build step makes the
// descendant's components and Loaded sets MarginWidth 1 and TitleBarHeight 46, and the rest
// (module labels, lists, logo, interface parts, size limits, marker files) runs before
// OnCreate. The child forms and shortcut keys live in KvxWindowsChildren.cpp, the client area
// in KvxWindowsClient.cpp; the chart forms are ChartPrintPrev and ChartExport.

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/shell/KvxTitleBarParts.h"
#include "framework/shell/KvxTreeHolder.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Forms.h"

#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class IKvxReader;
class TABO_Obj;
class TAction;
class TActionManager;
class TBitmap;
class TButton;
class TFrmChartExport;
class TFrmChartPrintPreview;
class TGraphic;
class TKvxActiveEdit;
class TKvxMenuTabCtrl32;
class TKvxNiceSpeedButton;
class TKvxPaintedPanel;
class TKvxTouchButton;
class TKvxTransparentPanel;
class TLabel;
class TKvxActionMainMenuBar;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TSplitter;
class TTreeView;

namespace KvxWindowsTypes {
Q_NAMESPACE
// Which drawn title-bar selector was clicked.
enum TComboType { ctFirma, ctLuna, ctLunaPrev, ctLunaNext, ctModul };
Q_ENUM_NS(TComboType)
// The parts whose screen rectangle GetItemBoundRect answers.
enum TItemBoundRect {
    ibrTitleBar,
    ibrMin,
    ibrMax,
    ibrExit,
    ibrFirma,
    ibrLuna,
    ibrLunaPrev,
    ibrLunaNext,
    ibrModul
};
Q_ENUM_NS(TItemBoundRect)
// What the next painting of the title bar draws; npWhole means everything.
enum TNCPaintElement {
    npFirma,
    npLuna,
    npModul,
    npClose,
    npMin,
    npMax,
    npLunaPrev,
    npLunaNext,
    npWhole
};
Q_ENUM_NS(TNCPaintElement)
} // namespace KvxWindowsTypes

using KvxWindowsTypes::TComboType;
using enum KvxWindowsTypes::TComboType;
using KvxWindowsTypes::TItemBoundRect;
using enum KvxWindowsTypes::TItemBoundRect;
using KvxWindowsTypes::TNCPaintElement;
using enum KvxWindowsTypes::TNCPaintElement;

using TOnClickComboEvent = std::function<void(QObject *sender, TComboType whatCombo)>;

// The hit-test codes of the drawn parts.
constexpr LRESULT HT_FIRMA = 128;
constexpr LRESULT HT_EXIT = 129;
constexpr LRESULT HT_MIN = 130;
constexpr LRESULT HT_MAX = 131;
constexpr LRESULT HT_LUNA = 132;
constexpr LRESULT HT_LUNA_NEXT = 133;
constexpr LRESULT HT_LUNA_PREV = 134;
constexpr LRESULT HT_MODUL = 135;
constexpr LRESULT HT_SIGLA = 136;

// The frame metric of the window system's sizing frame, which MarginWidth holds until Loaded.
constexpr int kSizingFrameMetric = 4;

// The process-wide values the shell reads or sets are in framework/base/KvxAppState.h.

class TKvxMainWnd : public TForm, public IKvxMainWindow
{
    Q_OBJECT
    Q_PROPERTY(int TitleBarHeight READ TitleBarHeight WRITE SetTitleBarHeight)
    Q_PROPERTY(int MarginWidth READ MarginWidth WRITE SetMarginWidth)
    Q_PROPERTY(int ActiveTitleColor READ ActiveTitleColor WRITE SetActiveTitleColor)
    Q_PROPERTY(int InactiveTitleColor READ InactiveTitleColor WRITE SetInactiveTitleColor)
    Q_PROPERTY(int SiglaPoz READ SiglaPoz WRITE SetSiglaPoz)
    Q_PROPERTY(int MinLeftChild MEMBER FMinLeftChild)
    Q_PROPERTY(int MinTopChild MEMBER FMinTopChild)
    Q_PROPERTY(int MaxRightChild MEMBER FMaxRightChild)
    Q_PROPERTY(int MaxBottomChild MEMBER FMaxBottomChild)
    Q_PROPERTY(KvxCtrl32Types::TKvxModuleKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(TForm *CurrentChild MEMBER FCurrentChild)
public:
    explicit TKvxMainWnd(TComponent *owner);
    ~TKvxMainWnd() override;

    // --- Published ---------------------------------------------------------------------------
    int TitleBarHeight() const { return FTitleBarHeight; }
    // The value is ignored: every window has a 46-pixel bar.
    void SetTitleBarHeight(int) {}
    int MarginWidth() const { return FMarginWidth; }
    // The value is ignored: the frame is the frame metric until Loaded, then 1.
    void SetMarginWidth(int) {}
    TColor ActiveTitleColor() const { return FActiveTitleColor; }
    void SetActiveTitleColor(TColor value) { FActiveTitleColor = value; }
    TColor InactiveTitleColor() const { return FInactiveTitleColor; }
    void SetInactiveTitleColor(TColor value) { FInactiveTitleColor = value; }
    int SiglaPoz() const { return FSiglaPoz; }
    // The value is ignored: the logo always starts at 0.
    void SetSiglaPoz(int) {}
    int MinLeftChild() const { return FMinLeftChild; }
    int MinTopChild() const { return FMinTopChild; }
    int MaxRightChild() const { return FMaxRightChild; }
    int MaxBottomChild() const { return FMaxBottomChild; }
    TKvxModuleKind Kind() const override { return FKind; }
    void SetKind(TKvxModuleKind value);
    TForm *CurrentChild() const { return FCurrentChild; }
    TOnClickComboEvent OnClickCombo;

    // --- Public read-only --------------------------------------------------------------------
    // Registered child forms; -1 without a child list.
    int ChildCount() const override { return FChilds ? FChilds->Count() : -1; }
    QRect ChildrenRect() override { return GetChildrenRect(); }
    // The chart forms, made on first read (nullptr until their part exists).
    TFrmChartPrintPreview *PrevGraf();
    TFrmChartExport *ExpGraf();

    // --- Operations --------------------------------------------------------------------------
    void SwitchModul();
    void SetFirma(const QString &firma);
    void SetLuna(const QString &luna);
    void TraceFirmaLuna() override;
    void ClickFirma();
    void ClickLuna();
    void ClickLunaP();
    void ClickLunaU();
    void ClickModul();
    void SetSiglaImage();
    TColor InitializareSigla();
    void ReadSize();
    void LUsersDblClick(QObject *sender);
    void SynchronizePos(TKvxMainWnd *martor);
    // Asks for a painting of the frame and title bar; what it draws is FWhatToNCPaint.
    void NCRepaint();
    // Screen rectangles of the title bar and its parts.
    QRect GetItemBoundRect(TItemBoundRect index);
    QRect GetComboRect(TComboType index);
    // The PostgreSQL check list of the actions.
    void RezolvaActiuniPG() override;

    // --- Idle check (AutoClose) -------------------------------------------------------------
    // The expired-connection look: the interface parts hidden, the service theme, the children's
    // controls blocked and a red notice under the title bar.
    void KillInterface();

    // --- Virtual operations, in slot order ---------------------------------------------------
    virtual void PaintTitleBar(TCanvas &canvas);
    virtual void FillFrameColor(TCanvas &canvas, TColor color);
    virtual QRect GetChildrenRect();
    virtual void DisconnectBeforeClose() {}
    virtual void DrawFrame();
    virtual void InitVariables();
    virtual QRect TreeMenuRect() { return ChildrenRect(); }
    virtual void MakeMenuTree(QObject *sender);
    virtual void FrmCustomExecute(QObject *) {}
    virtual void ApplyDesign(bool recreateFace);
    virtual int TopActionCenter() { return 0; }
    virtual void ExecActionCenter(int) {}
    virtual void NothingExecute(QObject *) {}
    virtual void CustomTransalate() {}
    TAction *GetActionByName(const QString &) override { return nullptr; }
    TAction *GetActionByTag(int) override { return nullptr; }
    virtual QString GetListNameByTag(int) { return QStringLiteral("?"); }
    void DoSomething(int) override {}
    void ApplyTranslations() override;
    bool TranslateMenuBar(QObject *object) override;
    virtual void EnableButtons(bool) {}
    virtual void AddOperand(double) {}
    virtual int GetChildrenTop();
    virtual int GetChildrenBott();
    virtual int GetChildrenLeft();
    virtual int GetChildrenRight() { return Width() - 5; }
    virtual int GetMinimizedCount() { return 0; }
    // Runs the idle check unless the application is closing (AutoClose).
    virtual void CheckIdle();
    virtual void ExportDesignToUsers(TForm *, TForm *, TForm *, bool) {}

    // --- Fields ------------------------------------------------------------------------------
    // Title-bar parts.
    std::unique_ptr<TKvxTitleBarCombo> FFirmaCB;
    std::unique_ptr<TKvxTitleBarCombo> FLunaCB;
    std::unique_ptr<TKvxTitleBarComboBtn> FLunaPrevCB;
    std::unique_ptr<TKvxTitleBarComboBtn> FLunaNextCB;
    std::unique_ptr<TKvxTitleBarSys> FCloseBtn;
    std::unique_ptr<TKvxTitleBarSys> FMaximizeBtn;
    std::unique_ptr<TKvxTitleBarSys> FMinimizeBtn;
    std::unique_ptr<TKvxTitleBarModule> FModulCB;
    // Frame colour per margin pixel; entry 0 is the one drawn.
    std::vector<TColor> FMarginColor;
    // Theme of the module's design object.
    TColor BckColor = 0;
    TColor SysColor = 0;
    QString FLFontName;
    int FLFontSize = 0;
    TColor FLColor = 0;
    TColor FLSelColor = 0;
    int FLBold = 0;
    QString ModuleFontName;
    int ModuleFontSize = 0;
    TColor ModuleColor = 0;
    TColor ModuleSelColor = 0;
    int ModuleBold = 0;
    // Logo pictures, borrowed from the image source.
    const TGraphic *FSiglaKvxImgL = nullptr;
    const TGraphic *FSiglaKvxImgR = nullptr;
    const TGraphic *FSiglaKvxImgM = nullptr;
    // A logo picture's place in the title bar with its left edge at left: scaled down to the
    // bar's height between its edge lines, keeping its proportions, and centred in it.
    QRect LogoRect(const TGraphic *picture, int left) const;
    // Non-client state.
    bool FActive = false;
    bool LBUTTONDOWN = false;
    bool WMSetCursorInProgress = false;
    unsigned FWhatToNCPaint = 0;
    bool FDblClick = false;
    bool FInSelect = false;
    QString FirmaLabel;
    QString LunaLabel;
    // Declared for descendants.
    QString StandardDataPath;
    int FNormalFirmaLeft = 0;
    int NecFirmaLuna = 0;
    bool FNoButtons = false;
    bool ABO_Visible = false;
    bool UseActionCenter = false;
    QRect FSelectionRect;
    TCloseAction IdleCloseAction = caNone;
    // Children.
    std::unique_ptr<TList<TForm>> FChilds;
    int K_ChildrenLeft = 0;
    int K_ChildrenIndent = 20;
    // Hosts.
    QPointer<QObject> MainActionManager;
    std::unique_ptr<TStringList> MenuOrigItems;
    QPointer<TTreeHolder> MenuTreeHolder;
    // The action board, when the application made one for this window.
    QPointer<TABO_Obj> ABO_Obj;
    QPointer<TAction> NullAction;
    std::unique_ptr<TKvxButtonList> Botoane;
    bool SkipBotoane = false;
    bool PrimaData = false;
    std::unique_ptr<TBitmap> MainSlice;
    double ppi = 1.0;
    int StatusPanelHeight = 0;
    bool InternalLabelUsersDblClick = false;
    // Interface parts a descendant may provide (InitVariables clears them).
    QPointer<TKvxPaintedPanel> CustomFRMOwner;
    QPointer<TKvxNiceSpeedButton> FBMenu;
    QPointer<TSplitter> FSplit;
    QPointer<TKvxMenuTabCtrl32> FMenuTabCtrl;
    QPointer<TKvxActiveEdit> SearchAction;
    QPointer<TKvxTouchButton> BSearchAction;
    QPointer<TButton> BInterface;
    QPointer<TButton> BProt;
    QPointer<TLabel> LabelUsers;
    QPointer<TLabel> LabelClaim;
    QPointer<TLabel> LabelDepasire;
    QPointer<TSpeedButton> BTouchScreen;
    QPointer<TPanel> PStatusBar;
    QPointer<TPanel> PInfo;
    QPointer<TPanel> PQuickBtns;
    QPointer<TPanel> PSpeedBtns;
    QPointer<TPanel> PSuplimTest;
    QPointer<TKvxTransparentPanel> PSpeedLeftBtns;
    bool FMenuTabCtrlEnabled = false;
    bool PQuickBtnsEnabled = false;
    bool PSpeedBtnsEnabled = false;
    bool SearchActionEnabled = false;
    bool PInfoEnabled = false;
    bool PStatusBarEnabled = false;

    // --- Menu tree (KvxWindowsMenuTree.cpp) --------------------------------------------------
    // Styles the holder in the theme of Kind; nothing while designing or without a holder.
    void InitMenuTree();
    // The menu button: down lends the tree to the window, up saves its state and takes it back.
    void BMenuClick(QObject *sender);
    // Saves the tree's state, takes the holder's parts back and frees it; nothing without one.
    void FreeMenuTreeHolder();

    // --- Shell actions: translation, buttons, theme, check list (KvxWindowsActions.cpp) -------
    // Records the designed menu captions and the buttons (buttonsTo), and translates the
    // window's components, or only aCompon, while MultiLanguageOn is on.
    void SolveComponents(bool buttonsTo, TComponent *aCompon);
    // Fills Botoane once.
    void GetButtons();
    // The selectors' and the module switch's labels again, after a change of language.
    void ResetLang();
    QString GetCaptionFromAction(QObject *sender, const QString &defCaption);
    // The translation tree of the menu: a root per action bar, the items and sub-items below.
    void MakeMenuTreeLexicon(TTreeView *sender);
    void MakeNice(TKvxActionMainMenuBar *actionBar, TFontStyles fStyle);
    void EnableSpeedBtns(TPanel *panel, bool valid, int tip);
    void ArataBtnInactive(TPopupMenu *popupAction);
    void AscundeBtnInactive(TPopupMenu *popupAction);
    // The form translation reader while SolveComponents runs.
    IKvxReader *CurrentReaderT = nullptr;

private:
    // The selectors' inactive labels (compact: the narrow screen's short ones) and the module
    // switch's labels by Kind; KvxWindows.cpp, shared with construction.
    void SetSelectorLabels(bool compact);
    void SetModuleSwitchLabels();
    void TranslateComponent(TComponent *component);
    void RecordMenuItems(TActionManager *manager);
    // ApplyDesign's last step: the menu button's picture and handler, and its state.
    void ApplyMenuButtonDesign();
    // WM_ENABLE: the listed buttons follow the window, keeping what each was before.
    bool EnableListedButtons(bool enabling);
    // Appends the pending field-change rows to "Mesaje/NotifyModifTable.txt"; the rows leave
    // the table only once the file is written.
    void WriteChangeLog();

public:
protected:
    // Forms built in code make their components here; the shell itself has none, and a
    // descendant that makes none has no description.
    void BuildComponents() override;
    void Loaded() override;
    // The construction steps that follow the build step, then OnCreate.
    void DoCreate() override;
    void WndProc(TMessage &message) override;
    void Dispatch(TMessage &message) override;

    TKvxModuleKind FKind = mDate;
    int FTitleBarHeight = 46;
    int FMarginWidth = kSizingFrameMetric;
    int FSiglaPoz = 0;
    TColor FActiveTitleColor = 0;
    TColor FInactiveTitleColor = 0;
    QPointer<TForm> FCurrentChild;
    int FMinLeftChild = 0;
    int FMinTopChild = 0;
    int FMaxRightChild = 0;
    int FMaxBottomChild = 0;
    QPointer<TFrmChartPrintPreview> FPrevGraf;
    QPointer<TFrmChartExport> FExpGraf;

private:
    bool Designing() const;
    bool IsOwnClass() const;
    void MakeTitleBarParts();
    void ReadBigFont();
    void ProbeMarkerFiles();
    void UpdateClientInset();
    // The window's frame outside its client area.
    QRegion FrameRegion() const;
    // The window-coordinate place of a paint element's part.
    QRect ElementRect(TNCPaintElement element) const;
    QRect TitleBarRectLocal() const;
    LRESULT HitTest(const QPoint &screen, LRESULT inherited);
    // Tests one part: sets result and makes the part active when the point is on it, and marks
    // the part for repainting when its hover state changed.
    template<class Part>
    void TestPart(Part &part, const QRect &place, const QPoint &local, LRESULT code,
                  TNCPaintElement element, LRESULT &result);
    void MarkForPaint(TNCPaintElement element);
    bool ContainsElement(TNCPaintElement element) const;
    void SetCursorClick(TMessage &message);
    void ExecuteClick(LRESULT code);
    void DisableInterfaceParts();
    void RestoreInterfaceParts();
    void GetMinMaxInfo(TMinMaxInfo &info);
    bool AnswerOpenDialog(bool rightButton);

    int FKeyHookId = 0;
    // The last press activated the window: for the click it was not the active one.
    bool FActivatedByPress = false;
    // The next frame painting was asked for by the shell's own hover repaint.
    bool FOwnNCRepaint = false;

    // --- Child windows, shortcut keys and client area ------------------------------------------
public:
    // Registers a child form and places it in the cascade of the children rectangle; a form
    // already registered keeps its place. A title form's BufTop and BufLeft take the place.
    void AddChild(TForm *aForm) override;
    // Unregisters a child; while others remain, the form below it in the screen's activation
    // order takes the focus.
    void RemoveChild(TForm *aForm) override;
    // nullptr for an index outside the list.
    TForm *GetChild(int index) const;
    // Closes every child; those that closed leave the list, those that refused stay. True when
    // every one closed.
    bool CloseAllChildren();
    void InvalidateAllChildren();
    // The extended browse forms among the children take the theme again.
    void ApplyViewsDesign();
    // The title-bar shortcuts (Ctrl+F, L, M, P, U) while no child is open; it acts on key
    // presses only and lets every key through to its window.
    static void ShortcutKey(unsigned short key, Qt::KeyboardModifiers modifiers, bool keyUp);
    // The window's own mouse handling, for callers outside the window.
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);

    // The face picture was tiled at the last painting.
    bool TileBmp = false;
    // The board's selection rectangle while one is drawn.
    QPointer<TControl> FResizeCursor;

protected:
    void DblClick() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    // The client area's messages (background, painting, size and place, mouse moves); true
    // when the message was handled here.
    bool ClientMessage(TMessage &message);
    void PaintBackground(TCanvas &canvas);
    bool PaintFace(TCanvas &canvas, const QRect &client);
    void PaintGradient(TCanvas &canvas, const QRect &client);
    void WindowPosChanging(const TWindowPos &pos);
};

// Start-up module: registers the classes of the shell and of its forms.
void KvxWindowsInit();
