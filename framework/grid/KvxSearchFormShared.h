#pragma once
// What the plain search form (TKvxSForm) and the extended browse form (TKvxSFormExt) do the
// same way, over the parts both have: the grid, the filter row above it, the label line that
// reports the filter and the base form. The filter line and its texts, the filter-row modes and
// colours, deleting the current record, the supplementary columns, the find buttons, the column
// menus, the on-screen keyboard, the settings key and save name live here once; each form calls
// them from its own handlers and keeps only what differs.
//
// Also here: the process-wide switches both forms read. Nothing in this system sets them but
// g_ReopenSearch, which the plain form sets and the base form reads.

#include "framework/controls/KvxButtonKindType.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Graphics.h"

#include <QString>
#include <functional>

class TDataSet;
class TForm;
class TKvxDBCustomGrid;
class TKvxDBDataViewInfo;
class TKvxDBSearchBaseForm;
class TKvxDBSearchGrid;
class TKvxGlassButton;
class TKvxStringGrid;
class TLabel;
class TWinControl;

// Show all rows at the first showing of a single-document view that allows an empty filter.
inline bool g_ShowAll = false;
// Keep the information panel open across filtering and closing.
inline bool g_KeepInfo = false;
// Show the developer's view-test button (and the browse form's tester panel).
inline bool g_ViewTest = false;
// The browse form's tester panel starts in QA mode.
inline bool g_QAMode = false;
// Set by the search form after the extra-columns designer changed its view: the view's search
// form is to be built and shown again (TKvxDBSearchBaseForm::ReopenAfterRedesign clears it).
inline bool g_ReopenSearch = false;
// Stops a running select all between two rows; select all clears it when it starts.
inline bool g_StopSelect = false;

namespace KvxSearchFormShared {

// The filter row's colours: local filtering of the loaded rows, and the plain form's SQL mode.
constexpr TColor LocalFilterColor = 0xDEF2F8;
constexpr TColor SQLFilterColor = 0xD0CDB3;
// The label line of a form in SQL mode until its first filter: the grid waits for one.
constexpr const char *FilterPromptText = "Introdu conditia FILTRU pentru inregistrarile dorite !";

// The parts of a search or browse form the shared steps work on (not owned).
struct TSearchFormParts
{
    TKvxDBSearchBaseForm *Form = nullptr;
    TKvxDBSearchGrid *Grid = nullptr;
    TKvxStringGrid *Filter = nullptr;
    TLabel *LAll = nullptr;
};

// --- The filter line -------------------------------------------------------------------------
// "o linie" for one row, else "<rows> linii".
QString CountText(int rows);
// "Filtru : " + the count text of the data set's rows (0 rows without a data set).
QString FilterLine(TDataSet *dataSet);
// LAll := the filter line of the grid's data set + the grid's FilterCaption; in the complex
// search of a view filtered on the server, said to be over the rows read before.
void ShowFilterLine(const TSearchFormParts &parts);
// For a view filtered on the server, whose filter row switches modes: LAll tells the mode just
// entered. The complex search says that it looks only through the rows already read, and how
// many they are; the server's filter shows the rows it holds, or the prompt for a first filter.
void ShowSearchModeLine(const TSearchFormParts &parts);

// --- Filter-row modes and colours --------------------------------------------------------------
// The filter row's colour and fixed colour.
void SetFilterColor(TKvxStringGrid *filter, TColor color);
// The current filter column becomes 1 when it lies outside 1 .. the column count.
void ValidFilterColumn(const TSearchFormParts &parts);
// Local filtering on: the filter row coloured LocalFilterColor, enabled, its current column
// valid, its editor on and, with focus, focused.
void EnterFilterMode(const TSearchFormParts &parts, bool focus);
// Local filtering off: the data set's local filter off, the filter row enabled when the view is
// SQL-filtered, coloured enabledColor then (cl3 otherwise), and, with focus, the grid focused.
void LeaveFilterMode(const TSearchFormParts &parts, TColor enabledColor, bool focus);
// Alt C, anywhere on a search or browse form (its key preview), clicks "Cautare complexa" as its
// caption promises; the key is then used up. True when it did.
bool ComplexSearchKey(WORD &key, TShiftState shift, TControl *button);
// A grid column moved: the filter columns follow the grid's and the filter cells are emptied.
void GridColumnMoved(const TSearchFormParts &parts);

// --- Deleting ----------------------------------------------------------------------------------
// Asks, then deletes the view's current record through its table; answers whether it did. A
// silent abort is swallowed; any other failure is shown ("Inregistrarea nu poate fi stearsa !")
// and raised again. In every case the table is closed, the form's buttons refreshed, its edit
// form freed and the cursor restored.
bool GridDeleteCurrentRecord(TKvxDBSearchBaseForm *form);

// --- Supplementary columns -----------------------------------------------------------------
// Adds a read-only column for each supplementary column of the description that the grid does
// not show yet (KvxSearchColumns reads the texts).
void AddSupplementaryColumns(TKvxDBCustomGrid *grid, TKvxDBDataViewInfo *info);
// Opens the view-columns designer over the form's view; true when it changed the design. Then
// the view forgets its search form (built again next time) and the description its design (read
// again at the next open, and a view read through its temporary table makes that table again):
// a description lives as long as its module, so the new design would otherwise not show.
bool DesignViewColumns(TKvxDBSearchBaseForm *form, const QString &saveName,
                       TKvxDBDataViewInfo *info);

// --- Find buttons and column menus -----------------------------------------------------------
void FindTextClick(TKvxDBCustomGrid *grid);
void FindNextClick(TKvxDBCustomGrid *grid);
// "Vizibilitate coloane": the grid's column dialog unless the right "CONFIGVIEW" is refused.
// item is the menu item clicked: its Tag 999 opens the dialog in view mode, after which the
// browse form saves its settings.
void ColumnVisibilityClick(TKvxDBCustomGrid *grid, QObject *item);
// "Import configurari": the grid's layout import.
void ImportLayoutClick(TKvxDBCustomGrid *grid);

// --- Settings key and save name ----------------------------------------------------------
// Module name + "_" + view name, + "_" + the current company's short name for a custom form.
QString FormSaveName(TKvxDBDataViewInfo *info);
// The settings file of a save name: the configuration folder + the name.
QString SettingsFileName(const QString &saveName);
// Names the form, its grid and the description (SaveName), reads the view design file and then
// the form's settings (the base form's ReadObj). With propagate a reading failure goes on to the
// caller; without it, it is swallowed.
void ReadFormSettings(const TSearchFormParts &parts, TKvxDBDataViewInfo *info, bool propagate);
// Deletes the settings file of the save name (Reset configurari); nothing when none exists.
void DeleteSettingsFile(const QString &saveName);

} // namespace KvxSearchFormShared

// --- Added with the browse form ------------------------------------------------------------
// Kept here because both forms do the same; the plain search form may call them too.
namespace KvxSearchFormShared {

// Every grid column as both forms show them: dynamic width, the grid's font size, title on the
// left, aligned by its data kind (1 right, 3 centre, else left).
void StyleShownColumns(TKvxDBCustomGrid *grid);
// The on-screen keyboard's action letters: "A" with Add enabled, "D" with Details enabled.
QString TouchActionLetters(bool addEnabled, bool detailsEnabled);

// The filter row as both forms show it: one row of editable cells, its fixed narrow column 0 at
// the left (the grid's columns follow from column 1), no scroll bars and no border, so that the
// row fits the strip under the label line.
void ShapeFilterRow(TKvxStringGrid *filter);
// A glass button of the forms' toolbars and title panels: it shows its kind's picture (without
// one it would paint only its background), the hint on hover and no caption.
TKvxGlassButton *MakeToolButton(TComponent *owner, TWinControl *parent, const QString &name,
                                TKvxButtonKind kind, const QString &hint, TAlign align, int width);

} // namespace KvxSearchFormShared
