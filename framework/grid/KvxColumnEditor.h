#pragma once
// TFrmSelCol: the modal dialog in which a user arranges one grid's columns: which are visible,
// their order (dragged within and between the lists), the column set each belongs to (base
// columns before the selector; principal, secondary and tertiary behind it) and per column its
// title, display format, remark, bold text and title, left title and colours.
//
// The detail controls act on the columns at once, so closing without OK keeps them (and the
// order the dialog gave the columns when it opened); the lists (visibility, order, sets) reach
// the grid only through OK. Each list line carries its column as a guarded object: a column
// freed meanwhile is skipped.

#include "framework/forms/KvxDBEditForm.h"

#include <QPointer>
#include <vector>

class TCheckListBox;
class TEdit;
class TKvxActiveCheckBox;
class TKvxActiveEdit;
class TKvxActiveLabel;
class TKvxActiveMemo;
class TKvxDBColumn;
class TKvxDBCustomGrid;
class TKvxNiceButton;
class TPanel;

namespace ColumnEditorRules {

// What the show-time numbering reads of one column.
struct TColumnTraits
{
    bool CanSelect = true;
    bool OldVisible = true;
    bool IsSecondary = false;
    bool IsTertiary = false;
};

// The internal display index each column gets when the dialog opens, in column order; -1 for
// a column that is not numbered (it cannot take the cursor) and keeps its index. sep is the
// selector's index, or -1 without a selector.
std::vector<int> ShowNumbering(const std::vector<TColumnTraits> &columns, int sep);

// A list line's text: the title in lower case with its first character upper-cased.
QString ItemText(const QString &title);

} // namespace ColumnEditorRules

class TFrmSelCol : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmSelCol(TComponent *owner);
    ~TFrmSelCol() override;

    QPointer<TKvxDBCustomGrid> Grid;
    // The grid has no selector column: only the base list shows.
    bool Slim = false;
    // (form border + data panel border) x 2.
    int WSuplim = 0;
    // The list whose selected lines the detail controls act on.
    QPointer<TCheckListBox> CurList;
    // The column whose properties are shown.
    QPointer<TKvxDBColumn> ObsCol;
    QPointer<TKvxDBColumn> DragCol;
    int DragIndex = -1;
    int DropIndex = -1;
    bool DragChecked = false;

    TPanel *PTop = nullptr;
    TKvxActiveLabel *LName = nullptr;
    TKvxActiveLabel *Label6 = nullptr;
    TKvxActiveEdit *Cale = nullptr;
    TKvxNiceButton *btOK = nullptr;
    TPanel *PData = nullptr;
    TPanel *PBaza = nullptr;
    TPanel *PPrincipale = nullptr;
    TPanel *PSecundare = nullptr;
    TPanel *PTertiare = nullptr;
    TCheckListBox *Baza = nullptr;
    TCheckListBox *Principale = nullptr;
    TCheckListBox *Secundare = nullptr;
    TCheckListBox *Tertiare = nullptr;
    // The four "select all" boxes, by list (Tag 0 to 3).
    TKvxActiveCheckBox *SelectAll[4] = {};
    TPanel *Panel1 = nullptr;
    TKvxActiveLabel *LColoana = nullptr;
    TKvxActiveEdit *eTit = nullptr;
    TKvxActiveEdit *eFormat = nullptr;
    TKvxActiveMemo *MObs = nullptr;
    TPanel *PChecks = nullptr;
    TKvxActiveCheckBox *CBold = nullptr;
    TKvxActiveCheckBox *TBold = nullptr;
    TKvxActiveCheckBox *TLeft = nullptr;
    TPanel *PColors = nullptr;
    TPanel *CColor = nullptr;
    TPanel *CTitleColor = nullptr;
    TKvxNiceButton *CColorOld = nullptr;
    TKvxNiceButton *CTitleColorOld = nullptr;
    TKvxNiceButton *BReset = nullptr;

    // The handlers, as the controls call them.
    void BazaClick(QObject *sender);
    void KvxActiveCheckBox1Click(QObject *sender);
    void BazaStartDrag(QObject *sender);
    void BazaDragOver(QObject *sender, QObject *source, int x, int y, bool &accept);
    void BazaDragDrop(QObject *sender, QObject *source, int x, int y);
    void BazaEndDrag(QObject *sender, QObject *target);
    void eTitExit(QObject *sender);
    void eFormatExit(QObject *sender);
    void MObsExit(QObject *sender);
    void CBoldExit(QObject *sender);
    void TBoldExit(QObject *sender);
    void TLeftExit(QObject *sender);
    void CColorClick(QObject *sender);
    void CTitleColorClick(QObject *sender);
    void CColorOldClick(QObject *sender);
    void CTitleColorOldClick(QObject *sender);
    void BResetClick(QObject *sender);
    void btOKClick(QObject *sender);

    // Prepares the form for grid before it shows (sizes, view mode).
    void Prepare(TKvxDBCustomGrid *grid, bool viewMode);

protected:
    void BuildComponents() override;
    void DoShow() override;
    void Resize() override;

private:
    TCheckListBox *MakeList(TPanel *&panel, const char *panelName, const char *listName,
                            const QString &caption, int tag);
    // The columns the detail controls act on: the selected lines of CurList, else ObsCol.
    std::vector<TKvxDBColumn *> Targets() const;
    // Runs change on every target, then shows the current line's column.
    template<typename Change>
    void ApplyToTargets(Change change);
    void ShowColors();
    void NumberForShow();
    void FillLists();
    void ApplyList(TCheckListBox *list, int &counter, bool dynamicWidth, bool secondary,
                   bool tertiary);
};

// Shows the column editor over grid modally (viewMode: from a browse form, without colours or
// "Titlu left"), then repaints the grid.
void ShowColumnEditor(TKvxDBCustomGrid *grid, bool viewMode);

// Start-up: registers the dialog's class.
void KvxColumnEditorInit();
