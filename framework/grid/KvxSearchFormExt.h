#pragma once
// TKvxSFormExt: the browse form of a Detailed data view. It lists the view's rows in the
// incremental-search grid under the filter row, like the plain search form, but it is a working
// window: a child of the main window (the usual case) or a modal form across the screen, with a
// toolbar for adding, opening, deleting, the record navigator, the document's change log and
// the application's special buttons. It can be maximised inside its parent and restored.
//
// What it shares with the plain search form (the filter line, the filter-row modes, deleting
// the current record, the supplementary columns, the find buttons, the column menus, the
// on-screen keyboard, the settings key and save name) lives in KvxSearchFormShared.

#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxGridHooks.h"
#include "framework/grid/KvxSearchFormShared.h"

#include <QPointer>
#include <functional>

class TCheckBox;
class TDataSet;
class TKvxDBModule;
class TKvxDBSearchGrid;
class TKvxGlassButton;
class TKvxNiceButton;
class TKvxPaintedPanel;
class TKvxPaperPanel;
class TKvxStringGrid;
class TKvxTitleBar;
class TKvxTitleMovePanel;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;

// The application's navigator behind BNav: shows the records of the view's dataset.
using TKvxNavigatorHook = std::function<void(TDataSet *dataSet)>;
// The application's change log behind BLog: module, table name, the record's code and a second
// code the form passes as 0.
using TKvxDocumentLogHook =
    std::function<void(TKvxDBModule *module, const QString &tableName, qint64 code, qint64 code2)>;
// Lets the application pick the grid column whose value BLog sends as the code.
using TBeforeLog = std::function<void(int &colCodunic)>;

// Unset until an application installs them; without them BNav and BLog only record their click.
inline TKvxNavigatorHook g_NavigatorHook;
inline TKvxDocumentLogHook g_DocumentLogHook;

namespace KvxSearchFormExt {

// The document code fields whose views show the navigator button.
bool IsNavigatorField(const QString &upperFieldName);
// Whether a row may be deleted from the browse form: a code above 100 (or the package
// "PKG_CHELTAVANS"), and not marked CannotBeDeleted = 1.
bool RowDeletable(qint64 code, const QString &package, bool hasCannotBeDeleted,
                  int cannotBeDeleted);

// The outside document service behind BRozudIder, read from "Defaults.Ini" [RozudIder] Address
// and AccessKey (docs/formats/defaults-ini.md). Empty when either is missing.
QString DocumentServiceUrl();
// The notice shown when the service is not configured.
QString DocumentServiceNotConfigured();

} // namespace KvxSearchFormExt

class TKvxSFormExt : public TKvxDBSearchBaseForm, public IKvxDBBrowseForm
{
    Q_OBJECT
    Q_PROPERTY(bool FMaximized MEMBER FMaximized)
    Q_PROPERTY(bool FModalShow READ ModalShow)
public:
    Q_INVOKABLE explicit TKvxSFormExt(TComponent *owner);
    ~TKvxSFormExt() override;

    // --- Components, by the names the recorder and the designer look up ---------------------
    QPointer<TPanel> PMain;
    QPointer<TKvxTitleMovePanel> PTitle;
    QPointer<TKvxGlassButton> BMAx;
    QPointer<TKvxGlassButton> BMin;
    QPointer<TKvxGlassButton> BClose;
    QPointer<TPanel> Toolbar;
    QPointer<TKvxGlassButton> BAdaug;
    QPointer<TKvxGlassButton> BEdit;
    QPointer<TKvxGlassButton> BNav;
    QPointer<TKvxGlassButton> BLog;
    QPointer<TKvxGlassButton> BDelete;
    QPointer<TKvxGlassButton> BSpecial3;
    QPointer<TKvxGlassButton> BSpecial2;
    QPointer<TKvxGlassButton> BSpecial1;
    QPointer<TKvxGlassButton> BTestViews;
    QPointer<TPanel> PTester;
    QPointer<TCheckBox> BQA;
    QPointer<TKvxGlassButton> BMark;
    QPointer<TKvxGlassButton> BUnmark;
    QPointer<TKvxGlassButton> btnColoaneSuplimentareView;
    QPointer<TKvxGlassButton> BRozudIder;
    QPointer<TPanel> PFilter;
    QPointer<TPanel> PSpeedBtn;
    QPointer<TPanel> PAll;
    QPointer<TLabel> LAll;
    QPointer<TKvxGlassButton> BTouchScreen;
    QPointer<TPanel> PFindText;
    QPointer<TKvxGlassButton> BFindText;
    QPointer<TKvxGlassButton> BFindTextNext;
    QPointer<TKvxStringGrid> GFilter;
    QPointer<TKvxGlassButton> BSearch;
    QPointer<TKvxGlassButton> BFilter;
    QPointer<TPanel> PGrid;
    QPointer<TKvxDBSearchGrid> Grid;
    QPointer<TKvxPaintedPanel> PLeft;
    QPointer<TKvxPaperPanel> KvxPaperPanel1;
    QPointer<TPopupMenu> PopupMenu1;
    QPointer<TMenuItem> MAdaug;
    QPointer<TMenuItem> MDetalii;
    QPointer<TMenuItem> MNavigator;
    QPointer<TMenuItem> MLog;
    QPointer<TMenuItem> MCautare;
    QPointer<TMenuItem> MSterg;
    QPointer<TMenuItem> MAnulare;
    QPointer<TMenuItem> MVizibilitate;
    QPointer<TMenuItem> MImport;
    QPointer<TMenuItem> MReset;
    QPointer<TMenuItem> MIesire;

    // --- Fields ------------------------------------------------------------------------------
    bool FModalShow = false;
    bool FIsRuntime = false;
    bool DropConfig = false;
    TColor FilterColor = 0;
    QString FldZero;
    bool PGTester = false;
    bool FMaximized = false;
    bool FMinimized = false;

    bool ModalShow() const { return FModalShow; }
    TBeforeLog BeforeLog;

    // Colours from the theme of the current module kind; the main window calls it again on
    // open browse forms when the theme changes.
    Q_INVOKABLE void ApplyDesign();

    // IKvxDBSearchForm / IKvxDBBrowseForm.
    TModalResult ShowForm(TControl *control, int newWidth, int newHeight) override;
    void AddCustomizers() override;
    void EnableButtons() override;
    bool DeleteEnabled() const override;
    bool DeleteGridRecord() override;

    void DisableButtons() override;
    // Places the view's edit form by the screen width.
    void SetEditPos() override;
    void BlockControls() override;
    // The base's special button, and with menu an item on top of the pop-up menu.
    void MakeSpecialBtn(int ind, const QString &aHint, const TClickProc &aClickProcedure, bool menu,
                        TKvxButtonKind btnKind, int glyphs) override;
    void ReadChild() override;
    void WriteChild() override;

    // The record actions, as their buttons run them.
    void AddClick();
    void EditClick();
    void DeleteClick();
    void NavClick();
    void LogClick();
    void RozudIderClick();
    // Complex search (toggles local filtering) and SQL filtering.
    void SearchClick();
    void FilterClick();
    // The grid's filter events.
    void GridDoFiltrare(bool &sqlFiltering);
    void GridCreateFiltered(const QString &whereBuf);
    // Deletes the current or the selected rows (the grid calls back GridDeleteRecords).
    void GridDeleteRecords();
    // Maximise inside the parent, and back.
    void MaxClick();
    void MinClick();
    void CloseClick();

    // New virtual operations, in slot order.
    virtual void DoGridMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DoCloseForm();
    virtual void DoGridDblClick(const QPoint &point);
    virtual void DoGridKey(WORD &key);

protected:
    void BuildComponents() override;
    void DoCreate() override;
    void DoClose(TCloseAction &action) override;
    void Dispatch(TMessage &message) override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void Resize() override;

private:
    KvxSearchFormShared::TSearchFormParts Parts();
    void BuildTitle();
    void BuildToolbar();
    void BuildFilter();
    void BuildMenu();
    TKvxGlassButton *NewButton(TWinControl *parent, const QString &name, TKvxButtonKind kind,
                               const QString &hint, TAlign align,
                               const std::function<void()> &click);
    // The view's dataset; nullptr without a view or before it is allocated.
    TDataSet *ViewDataSet() const;
    // The delete rule on the view's current row.
    bool CurrentRowDeletable() const;
    void BaseDSRecordChanged();
    void TitleDblClick();
    // The area a maximised form takes: the parent's children rectangle or client area, or the
    // screen.
    QRect MaximizedArea() const;
    // Focus to control when the form may take it.
    void FocusWhenEnabled(TWinControl *control);
    void TraceDeniedModes();
    // The showing steps (the form's OnShow).
    void FormShow();
    // Runs the form's customizers on it.
    void RunCustomizers();
    void FocusGridAfterAction();
    // The test-script pass of the automated tests' script generation.
    void TestScriptPass();
    void ApplyFilterClick();
    void TouchKeyboard(int start);
    void MarkClick(bool mark);
    void ExtraColumnsClick();
    // The form's recorder line for a button (the grid's line first).
    void RecordButtonClick(TKvxNiceButton *button, bool withoutEnter);
    bool LocalFilterMode() const;
};

// Start-up slot "KvxSearchFormExt": registers the browse form.
void KvxSearchFormExtInit();
// The search form of kind, owned by owner (KvxGridHooks::CreateSearchForm).
TForm *NewSearchForm(KvxGridHooks::TSearchFormKind kind, TComponent *owner);
