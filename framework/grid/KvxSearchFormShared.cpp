/*
 * Carries out the work that search forms have in common, on a small bundle of form, grid, filter
 * row and summary label handed to the functions. The mode functions colour and enable the filter
 * row and then rewrite the summary line, whose text depends on whether the grid or the server
 * filters. Deleting goes through the view's table and restores the form's buttons and cursor
 * however it ends. The settings functions all build on one save name, so reading and removing
 * reach the same file. Most functions accept a missing part and do nothing for it.
 */
#include "framework/grid/KvxSearchFormShared.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxSearchColumns.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/StdCtrls.h"

#include <QFile>
#include <QPointer>

using namespace WinOpenDlg;
using KvxMent32Global::g_CurrentConnection;
using KvxSQLConnection::GetDenFirmaPresc;

namespace KvxSearchFormShared {

namespace {

TDataSet *GridDataSet(TKvxDBCustomGrid *grid)
{
    TDataSource *const source = grid ? grid->DataSource() : nullptr;
    return source ? source->DataSet() : nullptr;
}

void FocusControl(TWinControl *control)
{
    if (control && control->CanFocus())
        control->SetFocus();
}

} // namespace

// --- The filter line ---------------------------------------------------------------------------

QString CountText(int rows)
{
    // One row has a text of its own without a number; zero and all other counts go through the
    // plural text.
    if (rows == 1)
        return MLCtrl32Text(&TMLCtrl32::mlOLinie);
    return Format(MLCtrl32Text(&TMLCtrl32::mlSLinii), {QString::number(rows)});
}

QString FilterLine(TDataSet *dataSet)
{
    // A missing or closed data set counts as 0 rows instead of failing.
    const int rows = dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
    return Format(MLCtrl32Text(&TMLCtrl32::mlFiltruS), {CountText(rows)});
}

namespace {

// Whether the form's filter row switches between the server's filter and the complex search
// over the rows already read: only a view filtered on the server has both.
bool SearchModeToggles(const TSearchFormParts &parts)
{
    const TKvxDBDataViewInfo *const info = parts.Form ? parts.Form->Get_Info() : nullptr;
    return info && info->SQLFiltered();
}

int ReadRows(const TSearchFormParts &parts)
{
    TDataSet *const dataSet = parts.Grid ? GridDataSet(parts.Grid) : nullptr;
    return dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
}

} // namespace

// Rewrites the summary after the rows have changed: the count, then the grid's filter caption. The
// prefix for searching the rows already read appears only where the view could also filter on the
// server.
void ShowFilterLine(const TSearchFormParts &parts)
{
    if (!parts.LAll || !parts.Grid)
        return;
    const QString line = FilterLine(GridDataSet(parts.Grid)) + parts.Grid->FilterCaption;
    // In the complex search the count is of the rows read before, not of the server's.
    parts.LAll->SetCaption(parts.Grid->UseFilter() && SearchModeToggles(parts)
                               ? QStringLiteral("Cautare complexa in liniile citite - ") + line
                               : line);
}

void ShowSearchModeLine(const TSearchFormParts &parts)
{
    // A view with a single way of filtering has no mode to explain, so its line is left as it is.
    if (!parts.LAll || !parts.Grid || !SearchModeToggles(parts))
        return;
    const int rows = ReadRows(parts);
    if (parts.Grid->UseFilter())
        // Started before anything was read, it finds nothing: the line says why.
        parts.LAll->SetCaption(
            QStringLiteral("Cautare complexa (Alt C): filtrul cauta doar in cele %1 citite de pe "
                           "server; Alt C din nou revine la filtrarea pe server")
                .arg(CountText(rows)));
    else
        parts.LAll->SetCaption(rows > 0 ? QStringLiteral("Filtrare pe server - ") +
                                              FilterLine(GridDataSet(parts.Grid))
                                        : QString::fromLatin1(FilterPromptText));
}

// --- Filter-row modes and colours --------------------------------------------------------------

void SetFilterColor(TKvxStringGrid *filter, TColor color)
{
    // The fixed cell is painted separately from the rest, so both colours are set together to keep
    // the row in one colour.
    if (!filter)
        return;
    filter->SetColor(color);
    filter->SetFixedColor(color);
}

void ValidFilterColumn(const TSearchFormParts &parts)
{
    if (!parts.Filter)
        return;
    // Column 0 is the fixed cell and cannot be edited. With 6 columns, a position of 0 or 6 moves
    // to 1 while 3 stays; a row with only the fixed column is left alone.
    const int count = parts.Filter->ColCount();
    if ((parts.Filter->Col() < 1 || parts.Filter->Col() >= count) && count > 1)
        parts.Filter->SetCol(1);
}

void EnterFilterMode(const TSearchFormParts &parts, bool focus)
{
    if (!parts.Filter)
        return;
    SetFilterColor(parts.Filter, LocalFilterColor);
    parts.Filter->SetEnabled(true);
    if (focus)
        FocusControl(parts.Filter);
    // The column is put right before the editor opens, as the editor works on the current cell.
    ValidFilterColumn(parts);
    parts.Filter->SetEditorMode(true);
    ShowSearchModeLine(parts);
}

void LeaveFilterMode(const TSearchFormParts &parts, TColor enabledColor, bool focus)
{
    // The data set's filter is lifted even when there is no filter row, so no rows stay hidden
    // once the local search is over.
    if (TDataSet *const dataSet = GridDataSet(parts.Grid))
        dataSet->SetFiltered(false);
    if (!parts.Filter)
        return;
    TKvxDBDataViewInfo *const info = parts.Form ? parts.Form->Get_Info() : nullptr;
    // The filter row stays usable only if the server can take over the filtering. Otherwise it is
    // disabled and gets the colour cl3 in place of the caller's.
    const bool enabled = info && info->SQLFiltered();
    parts.Filter->SetEnabled(enabled);
    SetFilterColor(parts.Filter, enabled ? enabledColor : cl3);
    if (focus)
        FocusControl(parts.Grid);
    ShowSearchModeLine(parts);
}

bool ComplexSearchKey(WORD &key, TShiftState shift, TControl *button)
{
    // Alt must be the only modifier: Ctrl+Alt+C is not taken. A hidden or disabled button also
    // returns false, which lets the form handle the key in its usual way.
    if (key != 'C' || shift != TShiftState(ssAlt) || !button || !button->Visible() ||
        !button->Enabled())
        return false;
    // The key is used up before the click, so nothing after this handles it a second time.
    key = 0;
    if (auto *const clicked = qobject_cast<TButtonControl *>(button))
        clicked->Click();
    return true;
}

void GridColumnMoved(const TSearchFormParts &parts)
{
    if (!parts.Grid)
        return;
    // The filter cells are laid out under the columns, so a moved column needs new widths, and the
    // texts are cleared because they would now stand under other columns.
    parts.Grid->ResizeFilterColumns();
    parts.Grid->ClearFilterCells(0);
}

// --- Deleting ----------------------------------------------------------------------------------

bool GridDeleteCurrentRecord(TKvxDBSearchBaseForm *form)
{
    TKvxDBDataViewInfo *const info = form ? form->Get_Info() : nullptr;
    TKvxDBDataViewProps *const view = form ? form->View() : nullptr;
    if (!info || !view)
        return false;
    const QString question = QStringLiteral("<UNIC") + info->Caption() + QStringLiteral("UNIC>") +
                             MLCtrl32Text(&TMLCtrl32::mlStergiInregistrareaCurentasigur);
    // Nothing has been touched up to this question, so a refusal needs no clean-up.
    if (!ConfirmMessage(question))
        return false;
    TKvxDBTable *const table = view->Table();
    bool deleted = false;
    // Runs once on every way out after the question: success, quiet stop and failure. It must not
    // be skipped, or the wait cursor and the edit form would remain.
    auto cleanUp = [&] {
        if (table)
            table->Close();
        form->EnableButtons();
        form->FreeEditForm();
        RestoreDefaultCursor();
    };
    try {
        if (TComponent *const module = info->Owner(); module && view->View())
            module->SetTag(view->View()->Tag());
        SetSQLWaitCursor();
        // Thrown inside the try on purpose, so a missing table takes the same way as a failed
        // deletion: message, clean-up, then the exception to the caller.
        if (!table)
            throw Exception(QStringLiteral("Master table not set!"));
        table->SetCurrentView(view);
        table->NetDelete();
        // Set only after the deletion has returned, so a quiet stop gives false and the caller
        // keeps its row count.
        deleted = true;
    } catch (const EAbort &) {
        // The user or a rule stopped it quietly.
    } catch (...) {
        // Showing the message may itself fail. That second failure is swallowed so the clean-up
        // still runs and the caller receives the first exception.
        try {
            ErrorMessage(MLCtrl32Text(&TMLCtrl32::mlInregistrareaNuPoateFiStearsa));
        } catch (...) {
        }
        cleanUp();
        throw;
    }
    cleanUp();
    return deleted;
}

// --- Supplementary columns ---------------------------------------------------------------

void AddSupplementaryColumns(TKvxDBCustomGrid *grid, TKvxDBDataViewInfo *info)
{
    if (!grid || !info)
        return;
    TDataSet *const dataSet = GridDataSet(grid);
    for (const auto &item :
         KvxSearchColumns::ParseSuplimColumns(info->SuplimCols, info->SuplimColsDisplay)) {
        // A field that already has a column is skipped, so calling this again adds nothing twice.
        if (grid->GetColumnByFieldName(item.Alias))
            continue;
        auto *const column = static_cast<TKvxDBColumn *>(grid->Columns()->Add());
        column->Title()->SetCaption(KvxSearchColumns::ColumnTitle(item.Caption));
        column->Title()->SetAlignment(taCenter);
        column->SetFieldName(item.Alias);
        column->SetWidth(50);
        column->Sortable = true;
        column->SetReadOnly(true);
        TField *const field = dataSet ? dataSet->FindField(item.Alias) : nullptr;
        // Without a field the type is unknown and the column stays plain text, aligned left. The
        // date case can therefore use the field directly: a date type is only possible when the
        // field was found.
        const TFieldType type = field ? field->DataType() : ftUnknown;
        TAlignment alignment = taLeftJustify;
        QString format;
        switch (type) {
        case ftSmallint:
        case ftInteger:
            format = QStringLiteral("###0");
            break;
        case ftFloat:
        case ftFMTBcd:
            format = QStringLiteral("#,##0.###");
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            column->DataType = 2;
            field->SetEditMask(QStringLiteral("99.99.9999"));
            break;
        default:
            break;
        }
        // Only the number types set a format, so a format also decides the right alignment and
        // data type 1. An integer 1234 shows without grouping, a float 1234.5 with it and with up
        // to three decimals.
        if (!format.isEmpty()) {
            alignment = taRightJustify;
            column->DataType = 1;
            column->SetDisplayFormat(format);
        }
        column->SetAlignment(alignment);
    }
}

// --- Find buttons and column menus ---------------------------------------------------------

bool DesignViewColumns(TKvxDBSearchBaseForm *form, const QString &saveName,
                       TKvxDBDataViewInfo *info)
{
    // The test may be called while the designer is open, so it holds a guarded pointer: if the
    // view information is gone by then, it answers with an empty text.
    const QPointer<TKvxDBDataViewInfo> described(info);
    const auto test = [described](const QString &designText) {
        return described ? described->DesignRefusal(designText) : QString();
    };
    // Any result but OK leaves the view, the form and the loaded settings as they were.
    if (KvxHooks::ShowViewColumnsDesigner(form, saveName, info && info->IsCustomForm(), test) !=
        mrOk)
        return false;
    if (TKvxDBDataViewProps *const view = form->View()) {
        // Only a form the view made is the view's to forget; one made by its caller stays the
        // caller's.
        form->ForgottenByView = view->SearchForm() == form;
        view->SetSearchForm(nullptr);
    }
    // Both flags are lowered so that the settings, with the new design in them, are not taken as
    // already loaded.
    if (info) {
        info->ConfigLoaded = false;
        info->TempCreated = false;
    }
    return true;
}

void FindTextClick(TKvxDBCustomGrid *grid)
{
    if (grid)
        grid->FindText();
}

void FindNextClick(TKvxDBCustomGrid *grid)
{
    if (grid)
        grid->FindNext();
}

void ColumnVisibilityClick(TKvxDBCustomGrid *grid, QObject *item)
{
    // CheckOptionRight answers true for a refusal, which it has already told the user.
    if (!grid || CheckOptionRight(QStringLiteral("CONFIGVIEW"), QStringLiteral("@")))
        return;
    grid->AratacoloaneClick(item);
}

void ImportLayoutClick(TKvxDBCustomGrid *grid)
{
    if (grid)
        grid->ImportconfigurariClick(grid);
}

// --- Settings key and save name ----------------------------------------------------------

QString FormSaveName(TKvxDBDataViewInfo *info)
{
    // Joins module and view: module "Stock" and view "Items" give "Stock_Items". A custom form
    // adds the firm's name after another underscore, so each firm keeps its own settings. Without
    // an owner the name begins with the underscore.
    if (!info)
        return {};
    const TComponent *const module = info->Owner();
    QString name = (module ? module->Name() : QString()) + u'_' + info->Name();
    if (info->IsCustomForm())
        name += u'_' + GetDenFirmaPresc(g_CurrentConnection);
    return name;
}

QString SettingsFileName(const QString &saveName)
{
    return ConfigFolder + saveName;
}

void ReadFormSettings(const TSearchFormParts &parts, TKvxDBDataViewInfo *info, bool propagate)
{
    if (!parts.Form || !info)
        return;
    const QString saveName = FormSaveName(info);
    // Form, grid and view information get the same name, so all three refer to one set of
    // settings.
    parts.Form->SaveName = saveName;
    if (parts.Grid)
        parts.Grid->SaveName = saveName;
    info->SaveName = saveName;
    try {
        info->LoadSQLConfig();
        // The path must be set before the reader is asked for, as the reader takes its file from
        // it.
        TKvxPersistenceConfig::SetPersistencePath(SettingsFileName(saveName));
        try {
            parts.Form->ReadObj(TKvxPersistenceConfig::GetReader());
        } catch (...) {
            // The reader is released on failure as well as on success, so it does not stay open on
            // this form's file.
            TKvxPersistenceConfig::ReleaseReader();
            throw;
        }
        TKvxPersistenceConfig::ReleaseReader();
    } catch (...) {
        // Unless the caller asks for the error, unreadable settings are ignored and the form
        // carries on with what it has.
        if (propagate)
            throw;
    }
}

void DeleteSettingsFile(const QString &saveName)
{
    const QString path = SettingsFileName(saveName);
    if (QFile::exists(path))
        QFile::remove(path);
}

} // namespace KvxSearchFormShared

// --- Added with the browse form ------------------------------------------------------------
namespace KvxSearchFormShared {

// Alignment follows the column's data type: 1 goes right, 3 to the centre, and all others left,
// including the 2 that AddSupplementaryColumns gives to dates.
void StyleShownColumns(TKvxDBCustomGrid *grid)
{
    if (!grid)
        return;
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
        TKvxDBColumn *const column = grid->Column(i);
        column->SetDynamicWidth(true);
        column->Font()->SetSize(grid->Font()->Size());
        column->SetTitluLeft(1);
        column->SetAlignment(column->DataType == 1   ? taRightJustify
                             : column->DataType == 3 ? taCenter
                                                     : taLeftJustify);
    }
}

// The order is fixed, adding before details: "AD" when both are allowed, "A" or "D" for one, and
// an empty text for neither.
QString TouchActionLetters(bool addEnabled, bool detailsEnabled)
{
    QString letters;
    if (addEnabled)
        letters += u'A';
    if (detailsEnabled)
        letters += u'D';
    return letters;
}

} // namespace KvxSearchFormShared

// The button belongs to the owner, which frees it; the caller gets the pointer to attach its click
// and must not delete it.
TKvxGlassButton *KvxSearchFormShared::MakeToolButton(TComponent *owner, TWinControl *parent,
                                                     const QString &name, TKvxButtonKind kind,
                                                     const QString &hint, TAlign align, int width)
{
    auto *button = new TKvxGlassButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetKind(kind);
    button->SetWidth(width);
    button->SetAlign(align);
    button->SetCaptionVisible(false);
    button->SetHint(hint);
    button->SetShowHint(true);
    return button;
}

void KvxSearchFormShared::ShapeFilterRow(TKvxStringGrid *filter)
{
    // The fixed rows go to 0 before the count drops to 1, so the single row is never a fixed one
    // and can be edited. The one fixed column is the cell that ValidFilterColumn steps over.
    filter->SetFixedRows(0);
    filter->SetRowCount(1);
    filter->SetFixedCols(1);
    filter->SetDefaultRowHeight(17);
    filter->SetScrollBars(ssNone);
    filter->SetBorderStyle(bsNone);
    // The other options are kept as they were: editing with an always open editor is added, and
    // selecting a range is taken away.
    filter->SetOptions((filter->Options() | goEditing | goAlwaysShowEditor) &
                       ~TGridOptions(goRangeSelect));
}
