#pragma once
// TKvxSForm: the framework's plain search and choice form for a data view. It lists the view's
// rows in the incremental-search grid under a filter row, reports the filter and the row count
// in its label line, and chooses the current row (Enter, double click) or opens the view's edit
// form. Built in code; the recorder and the designer find its components by name.
//
// The filter row works in one of two modes: local (the grid narrows the rows already read) or
// SQL (the row becomes the view's condition; an empty one where the view allows none gives
// "1=0" and a short notice, never a full read). The information panel under the grid is
// refreshed only once the user stops scrolling (ShowInfoTimer, 250 ms of quiet). In
// multi-document mode the form fills the main window and its documents bar shows the open edit
// forms of the set.

#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxSearchFormShared.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TButton;
class TDateTimePicker;
class TImage;
class TKvxCustomCheckBox;
class TKvxDBDataViewInfo;
class TKvxDBSearchGrid;
class TKvxActiveLabel;
class TKvxGlassButton;
class TKvxPaintedPanel;
class TKvxStringGrid;
class TKvxTitleBar;
class TKvxTitleMovePanel;
class TComboBox;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TRichEdit;
class TSpeedButton;
class TSplitter;
class TTimer;
class TLabel;
class TDataSet;
class TKvxCustomizer;
class TKvxSForm;

// The search form shown now (ShowForm until it closes); nil when none.
inline QPointer<TKvxSForm> CurrentSearchForm;

class TKvxSForm : public TKvxDBSearchBaseForm
{
    Q_OBJECT
    Q_PROPERTY(bool UseDate MEMBER FUseDate)
    Q_PROPERTY(bool UseInfo MEMBER FUseInfo)
    Q_PROPERTY(bool UseEkiv MEMBER FUseEkiv)
    Q_PROPERTY(bool UseArhivaDoc MEMBER FUseArhivaDoc)
    Q_PROPERTY(bool ForceAddRecord MEMBER ForceAddRecord)
public:
    Q_INVOKABLE explicit TKvxSForm(TComponent *owner);
    ~TKvxSForm() override;

    // --- Components (owned by the form) ----------------------------------------------------
    TKvxTitleMovePanel *PTitle = nullptr;
    TKvxTitleBar *KvxTitleBar1 = nullptr;
    TPanel *PSys = nullptr;
    TKvxGlassButton *BTestViews = nullptr;
    TKvxGlassButton *btnColoaneSuplimentareView = nullptr;
    TKvxGlassButton *BSpecial1 = nullptr;
    TKvxGlassButton *BarhivaDoc = nullptr;
    TKvxGlassButton *BPU = nullptr;
    TKvxGlassButton *BObj = nullptr;
    TKvxGlassButton *EkivB = nullptr;
    TKvxGlassButton *SpeedB = nullptr;
    TKvxGlassButton *BAdaug = nullptr;
    TKvxGlassButton *BEdit = nullptr;
    TKvxGlassButton *BClose = nullptr;
    TPanel *Toolbar = nullptr;
    TKvxGlassButton *BAdaug1 = nullptr;
    TKvxGlassButton *BEdit1 = nullptr;
    TPanel *PDocs = nullptr;
    std::array<TKvxPaintedPanel *, 8> P{};
    std::array<TSpeedButton *, 8> B{};
    TImage *SiglaBlack100L = nullptr;
    TKvxGlassButton *BClose1 = nullptr;
    TKvxGlassButton *BDelete = nullptr;
    TPanel *Panel3 = nullptr;
    TPanel *Panel6 = nullptr;
    TPanel *PTot = nullptr;
    TPanel *PFilter = nullptr;
    TPanel *PSpeedBtn = nullptr;
    TKvxActiveLabel *LAll = nullptr;
    TKvxGlassButton *BTouchScreen = nullptr;
    TPanel *PScanare = nullptr;
    TKvxCustomCheckBox *CScanare = nullptr;
    TKvxGlassButton *BSelectAll = nullptr;
    TPanel *PFindText = nullptr;
    TKvxGlassButton *BFindText = nullptr;
    TKvxGlassButton *BFindTextNext = nullptr;
    TKvxStringGrid *GFilter = nullptr;
    TKvxGlassButton *BSearch = nullptr;
    TKvxGlassButton *BFilter = nullptr;
    TPanel *PGrid = nullptr;
    TKvxDBSearchGrid *Grid = nullptr;
    TSplitter *Splitter = nullptr;
    TPanel *PInfo = nullptr;
    TPanel *PTopInfo = nullptr;
    TPanel *PDate = nullptr;
    TDateTimePicker *XD = nullptr;
    TKvxCustomCheckBox *DetaliatStoc = nullptr;
    TKvxCustomCheckBox *DetaliatRezervari = nullptr;
    TKvxCustomCheckBox *DetaliuPrevizionat = nullptr;
    TKvxCustomCheckBox *AlteSubunitati = nullptr;
    TKvxCustomCheckBox *CDoarGestiunea = nullptr;
    TComboBox *CmbDoarGestiunea = nullptr;
    TKvxCustomCheckBox *CDoarContul = nullptr;
    TComboBox *CmbDoarContul = nullptr;
    TButton *BPromise = nullptr;
    TButton *BNesosite = nullptr;
    TButton *bInfoProd = nullptr;
    TRichEdit *InfoText = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    TMenuItem *MenuSelectAllSeparator = nullptr;
    TMenuItem *MenuSelectAll = nullptr;
    TTimer *ShowInfoTimer = nullptr;
    TTimer *ForceAddRec = nullptr;

    // --- Fields ------------------------------------------------------------------------------
    int FocusIndex = 0;
    int OldTop = 0;
    int OldLeft = 0;
    int SaveTop = -1;
    int SaveLeft = -1;
    TColor FilterColor = clWhite;
    TNotifyEvent OnSearch;
    bool DropConfig = false;
    bool NeedShowInfo = false;
    // When the data set last scrolled (milliseconds of the toolkit's timer clock).
    qint64 LastAfterScroll = 0;
    std::array<TButton *, 9> Btn{};
    bool IsEkivView = false;
    bool ForceAddRecord = false;
    bool Activated = false;

    // --- Operations --------------------------------------------------------------------------
    void ApplyDesign();
    void PositionForm();
    void HideTitle() override;
    void DoSkipRaise(bool how);
    void DoFiltru(const QString &filter, const QString &column, const QString &condition);
    int GetGestInfoStoc() const;
    int GetContInfoStoc() const;
    void DoOnInfo(bool detaliatStoc, bool detaliatRezervari, bool detaliuPrevizionat,
                  bool alteSubunitati);
    void ShowInfoPanel(bool value);
    // Deleted answers whether the current record went.
    void GridDeleteCurrentRecord(bool &deleted);
    void GridDeleteRecords();
    void ToggleSearchMode();
    void GridDoFiltrare(bool &sqlFiltering);
    // After the grid has filtered: the filter line counts the rows it shows.
    void GridCreateFiltered();
    void SelectAll();
    void ShowTouchKeyboard(int start);
    void RecordButtonClick(TButton *button, bool withoutEnter);
    // The grid's column layout and the information panel's state under the form's key.
    void ArrangeSysButtons();
    // The document type a multi-document edit form opens with.
    qint64 DocTypeOfView() const;

    // --- Overrides of the base form --------------------------------------------------------
    TModalResult ShowForm(TControl *control, int newWidth, int newHeight) override;
    TKvxDBCustomGrid *SearchGrid() const override;
    void AddCustomizers() override;
    void BlockControls() override;
    void WriteChild() override;
    void ReadChild() override;
    void MultiCaption() override;
    void DisableButtons() override {}
    void EnableButtons() override;
    void SetEditPos() override;

    // --- New virtual operations, in slot order ------------------------------------------------
    virtual void EditMulti(int helpContext);
    // The code of the record the handler added (64-bit), 0 when it did not run.
    virtual qint64 AddMulti(int helpContext);
    virtual void DoGridKey(WORD &key);
    virtual void DoGridMouseUp(TMouseButton, TShiftState, int, int) {}
    virtual void DoCloseClick() {}
    virtual void DoFormClose() {}
    virtual void ChooseRecord();
    // Whether choosing a row opens it in the edit form rather than closing the form with it
    // (a view that edits on a double click, not picking, or one of several documents).
    bool ChoiceOpensEditForm() const;

protected:
    void WndProc(TMessage &message) override;
    void BuildComponents() override;
    void DoCreate() override;
    void DoShow() override;
    void DoHide() override;
    void DoClose(TCloseAction &action) override;
    bool CloseQuery() override;
    void Resize() override;
    void Activate() override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD &key, TShiftState shift) override;

private:
    void BindEvents();
    KvxSearchFormShared::TSearchFormParts Parts();
    TKvxDBDataViewInfo *Info() const;
    TDataSet *ViewDataSet() const;
    bool SingleDocument() const;
    void KeepPosition();
    void ViewAfterScroll();
    void ShowInfoTimerTick();
    void ForceAddRecTick();
    void SpeedBClick();
    void BFilterClick();
    void BSearchClick();
    void BAdaugClick();
    void BEditClick();
    void BDeleteClick();
    void BCloseClick();
    void FilterDblClick();
    void DocButtonClick(int index);
    void ChooseAllRecords();
    void InfoFlagsChanged(TKvxCustomCheckBox *changed);
    void CheckButtonTag(TButton *button, bool shown);
    // EditMulti (existing: the current record's code) and AddMulti (a new one): the set's
    // handler with the code, which it may change; the code, 0 when the handler did not run.
    qint64 RunMultiHandler(TButton *button, bool existing);

    std::vector<std::unique_ptr<TKvxCustomizer>> FOwnedCustomizers;
    bool FUseDate = true;
    bool FUseInfo = false;
    bool FUseEkiv = false;
    bool FUseArhivaDoc = false;
};

// Registers TKvxSForm with the class registry (start-up slot "KvxSearchForm").
void KvxSearchFormInit();
