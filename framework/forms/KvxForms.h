#pragma once
// TKvxForm: the base of every framework dialog and edit window. At its first show it
// translates itself (when a language other than the base one is on), records its controls and
// containers in two memory tables for the run-time designer and collects its buttons, tab
// controls, tree views and grids. Its buttons are disabled and re-enabled with it; a right
// press on it answers an open message window (Enter) or list dialog (Escape). Sizeable forms
// with a frame of their own get a corner mark. TKvxPaintedForm adds a dotted background.
//
// The module keeps the 8 x 8 pattern bitmap, made by KvxFormsInit and freed by KvxFormsDone.

#include "framework/base/KvxCtrl32Global.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Forms.h"

#include <QDateTime>
#include <QPointer>
#include <QRegion>
#include <array>
#include <memory>

class IKvxReader;
class IKvxWriter;
class TMemTable;
class TStringList;
class TCustomPanel;

// Framework message: the screen point of a right-button press (LParam, PointToLParam); a
// message window that receives it answers with its Enter key.
constexpr unsigned KM_PRESSENTER = 0x1401;

// The 8 x 8 pattern: pixel (x, y) black when x + y is even, white when odd. nullptr outside
// the framework's run.
extern std::unique_ptr<TBitmap> FormsPattern;
void KvxFormsInit();
void KvxFormsDone();

class TKvxForm : public TForm
{
    Q_OBJECT
    Q_PROPERTY(bool DynamicWidth READ DynamicWidth WRITE SetDynamicWidth)
    Q_PROPERTY(bool TransparentMode READ TransparentMode WRITE SetTransparentMode)
public:
    explicit TKvxForm(TComponent *owner);
    ~TKvxForm() override;

    // The first-show set-up has not run yet.
    bool PrimaData = true;
    // The button that had the focus when the form was disabled.
    QPointer<TButton> FocusButton;
    QPointer<TKvxForm> AlphaBlendedForm;
    // name -> control lists of the form's tab controls, tree views and grids.
    std::unique_ptr<TStringList> Taburi;
    std::unique_ptr<TStringList> Treeuri;
    std::unique_ptr<TStringList> Griduri;
    std::unique_ptr<TStringList> Ascunse;
    // Time of the last show.
    QDateTime ShowStart;
    bool IsTransparent = false;
    IKvxReader *CurrentReader = nullptr;
    IKvxWriter *CurrentWriter = nullptr;
    // The form's buttons with their remembered Enabled states.
    std::unique_ptr<TKvxButtonList> Botoane;
    QPointer<TCustomPanel> BackGroundPanel;
    bool KX_SkipWiz = false;
    // Buttons keep their colour mode at the set-up.
    bool IsColorForm = false;
    // The form's buttons are not disabled and enabled with it.
    bool SkipBotoane = false;
    bool KillSplash = false;
    QPointer<TWinControl> LastActiveControl;
    bool SkipNavigate = false;
    // Set by the first activation while the form is visible.
    bool Activated = false;
    // The translation reader, only while a set-up or Retranslate runs.
    IKvxReader *CurrentReaderT = nullptr;
    // The designer's tables: Control, ControlName, Custom, Visible, Parent, ParentName.
    std::unique_ptr<TMemTable> ParentsTbl;
    std::unique_ptr<TMemTable> ControlsTbl;
    std::unique_ptr<TMemTable> DesignTbl;
    std::unique_ptr<TMemTable> DesignTblACT;
    std::unique_ptr<TMemTable> DesignTblAll;
    std::unique_ptr<TMemTable> OrigDesignTbl;
    // The grids a design added, by the number of their add/delete panel - 1.
    std::array<QPointer<TControl>, 3> CustomGrids;
    // The form's name up to its first "_".
    QString SelfName;
    QString DesignTblName;
    QString DesignTblNameAll;

    bool DynamicWidth() const { return FDynamicWidth; }
    void SetDynamicWidth(bool value) { FDynamicWidth = value; }
    // Only stored; the see-through background is applied at each show.
    bool TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(bool value) { FTransparentMode = value; }

    void InitDesignTables();
    // The first-show set-up; runs once.
    void GetButtons();
    // Translates the form and its components again.
    void Retranslate();
    void SolveTraducere(TComponent *compon);
    void ControlToTables(TControl *c);
    // 1 when the run-time designer added c (its HelpKeyword is "New").
    static int DesignCustom(TControl *c);
    void PreparaTrad();
    // Tells every nice button of the form not to disable the form while its click runs.
    void BlocDisabledFromButtons();
    // Lets the set-up run again and collect the lists afresh.
    void RefreshBotoane();
    void CreateTransparentPanel(bool withShow);
    void ShowTransparentPanel();
    void HideTransparentPanel();
    void DoTransparent();
    void DoOpac();

    virtual void AddOperand(double x);
    virtual TWinControl *FirstControl(bool appending);
    virtual void EnableBotoane(bool enabled);
    virtual void ClearGridsSelections() {}
    // Off while a dialog of the form's own (the find dialog) stands over it.
    void SetBackgroundMoveEnabled(bool value) { FBackgroundMoveEnabled = value; }

    void WndProc(TMessage &message) override;
    void Loaded() override;

protected:
    bool BackgroundMoveEnabled() const { return FBackgroundMoveEnabled; }
    TColor OldFrmColor() const { return FOldColor; }
    void SetOldFrmColor(TColor value) { FOldColor = value; }

    void DoCreate() override;
    void DoShow() override;
    // The switches, lists and first-show flag as a new form has them.
    void Reset();

private:
    void OpenTranslationReader();
    void ReleaseTranslationReader();
    static TMouseEvent TranslationHandler();
    void EnableMessage(bool enabling);
    void SetCursorMessage(TMessage &message);
    void PaintFrameMark();
    // True when the press answered an open message window or list dialog.
    bool AnswerRightClick();

    bool FBackgroundMoveEnabled = false;
    QPointer<TWinControl> FForegroundHandle;
    bool FDynamicWidth = false;
    TColor FOldColor = clNone;
    bool FTransparentMode = false;
};

class TKvxPaintedForm : public TKvxForm
{
    Q_OBJECT
public:
    using TKvxForm::TKvxForm;

    bool MustPaint = false;

protected:
    void Paint() override;
};
