#pragma once
// TFrmFindText: the framework's one find dialog, shared by every window. It finds a text, case
// ignored, in the records of a data grid (its visible columns, then its extra fields), among a
// data grid's column names, in the second column of a string grid, in a tree view's node texts
// or in a rich edit. Each kind of target has a pair of class methods: the one named Execute...
// shows the dialog modally beside the target, the other repeats the last search from the
// current position without showing it.
//
// The dialog is made on the first opening call without owner and lives until the framework
// shuts down (start-up slot "FindText"); it keeps its history, its last text and its extra
// field names for the whole run. A call made while a search runs only ends that search's
// running flag.

#include "framework/forms/KvxTitleForm.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/toolkit/Grids.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/TreeView.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class TButton;
class TDataSet;
class TKvxActiveCombo;
class TKvxActiveLabel;
class TKvxGlassButton;
class TKvxListDialogFrm;
class TPanel;
class TRichEdit;
class TStringList;
class TTreeView;

// Taken as the default text by the next opening call that has none, and cleared by it.
inline QString g_NextFindText;

class TFrmFindText : public TKvxTitleForm
{
    Q_OBJECT
public:
    explicit TFrmFindText(TComponent *owner);
    ~TFrmFindText() override;

    // --- Class methods (parentFrm: the calling form or component) ------------------------------
    // Grid records: every visible column, then the extra fields, record by record.
    static void Execute(TComponent *parentFrm, TKvxDBCustomGrid *aGrid,
                        const QString &defText = QString());
    static void FindNext(TComponent *parentFrm, TKvxDBCustomGrid *aGrid);
    // Grid column names, by the "%" pattern.
    static void ExecuteCol(TComponent *parentFrm, TKvxDBCustomGrid *aGrid,
                           const QString &defText = QString());
    static void FindNextCol(TComponent *parentFrm, TKvxDBCustomGrid *aGrid);
    // The second column of a string grid, row by row.
    static void ExecuteString(TComponent *parentFrm, TStringGrid *aSGrid,
                              const QString &defText = QString());
    static void FindStringNext(TComponent *parentFrm, TStringGrid *aSGrid);
    // Node texts by absolute index. With a default text the dialog is not shown: the first
    // matching node is selected at once.
    static void ExecuteTree(TComponent *parentFrm, TTreeView *aTree,
                            const QString &defText = QString());
    static void FindTreeNext(TComponent *parentFrm, TTreeView *aTree);
    // The text of a rich edit.
    static void ExecuteRich(TComponent *parentFrm, TRichEdit *aREdit,
                            const QString &defText = QString());
    static void FindRichNext(TComponent *parentFrm, TRichEdit *aREdit);

    // The one dialog; nullptr before the first opening call and after shut-down.
    static TFrmFindText *Instance();
    // Frees the dialog (the framework's shut-down).
    static void FreeInstance();
    // A search of the shared dialog is running.
    static bool SearchTextMode() { return FSearchTextMode; }

    // --- Instance operations -----------------------------------------------------------------
    void FindText(bool fromStart);
    void FindCol(bool fromStart);
    void FindString(bool fromStart);
    void FindNode(bool fromStart);
    void FindRich(bool fromStart);
    // Adds an extra field searched after the last column.
    void AddSuplimentare(const QString &fldName);
    // bHome: back to the start of the current target.
    void Home();

    TStringList *Suplimentare() const { return FSuplimentare.get(); }
    // The text being searched (upper case).
    QString SearchText() const { return FText; }
    QString LastText() const { return FLastText; }
    int CurrentCol() const { return FCurrentCol; }
    int CurrentPos() const { return FCurrentPos; }
    bool TextFound() const { return FTextFound; }
    // The targets (at most one set, and only during a call).
    TRichEdit *SearchRich() const { return FRich.data(); }
    TKvxDBCustomGrid *SearchColGrid() const { return FColGrid.data(); }
    TKvxDBCustomGrid *SearchGrid() const { return FGrid.data(); }
    TTreeView *SearchTree() const { return FTree.data(); }
    TStringGrid *SearchSGrid() const { return FSGrid.data(); }
    // "~Sfarsit !" is up: a search reached the end.
    bool EndShown() const;

    TKvxActiveCombo *Combo = nullptr;
    TKvxGlassButton *bFind = nullptr;
    TKvxGlassButton *BFindNext = nullptr;
    TKvxGlassButton *bFindNextAll = nullptr;
    TKvxGlassButton *bHome = nullptr;
    TKvxGlassButton *bclose = nullptr;
    TButton *Button1 = nullptr;
    TPanel *PEOF = nullptr;
    TKvxActiveLabel *LEOF = nullptr;

    void KeyPress(QChar &key) override;

protected:
    void BuildComponents() override;
    void DoCreate() override;
    void DoShow() override;

private:
    enum class TTarget { None, Grid, ColGrid, SGrid, Tree, Rich };

    // Runs a static method's body under the running flag.
    template<typename Body>
    static void Guarded(Body &&body);
    static TFrmFindText *EnsureInstance();
    // The steps every opening method shares; prepare sets the target, its place and start.
    static void OpenFor(TComponent *parentFrm, TWinControl *target, const QString &defText,
                        bool repeatButtons, const std::function<void(TFrmFindText &)> &prepare);
    // The steps every repeating method shares; prepare sets the target and its start, or
    // answers false when there is nothing to repeat.
    static void RepeatFor(TWinControl *target, const std::function<bool(TFrmFindText &)> &prepare);
    // The common steps around showing the dialog for one target.
    void RunModal(TComponent *parentFrm, TWinControl *target, const QString &defText);
    void ClearTargets();
    void PlaceAbove(TWinControl *target, bool keepInMainForm);
    void PlaceForTree(TTreeView *tree);
    void ShowEnd(bool show);
    // The history step that every search begins with.
    void TakeText();
    // The target's search from the start or from the current position.
    void RunSearch(bool fromStart);
    void FindNextAllClick();
    bool AttachDataSet();
    void DetachDataSet();
    bool ColumnMatches(TDataSet *dataSet);
    bool ExtraFieldMatches(TDataSet *dataSet);
    void AdvanceGridPosition(TDataSet *dataSet);
    void TakeGridExtras(TKvxDBCustomGrid *grid);
    // The upper-cased copy of edit's text, searched from position 0.
    void CopyRichText(TRichEdit *edit);
    TTarget Target() const;

    static inline bool FSearchTextMode = false;

    QString FText;
    QString FLastText;
    QPointer<TDataSet> FDataSet;
    int FCurrentCol = 0;
    int FCurrentPos = 0;
    bool FTextFound = false;
    bool FCursorCloned = false;
    QPointer<TRichEdit> FRich;
    QPointer<TKvxDBCustomGrid> FColGrid;
    QPointer<TKvxDBCustomGrid> FGrid;
    QPointer<TTreeView> FTree;
    QPointer<TStringGrid> FSGrid;
    // The rich edit's text upper-cased, searched in its place, and the edit it was taken from.
    std::unique_ptr<TRichEdit> FRichSec;
    QPointer<TRichEdit> FRichSecSource;
    std::unique_ptr<TStringList> FSuplimentare;
};

// Start-up slot "FindText": registers the dialog's class; its shut-down frees the dialog.
void FindTextInit();
void FindTextDone();
// F4 (next false: the find dialog) and F5 (the next match) over a pick-list's item texts
// (KvxGridHooks::FindInList) and over a tree view's node texts (KvxHooks::FindInTree).
void FindInList(TKvxListDialogFrm &form, bool next);
void FindInTreeNodes(TComponent *parentForm, TTreeView *tree, bool next);
