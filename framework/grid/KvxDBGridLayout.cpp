// The framework grid's per-user layout: its name and settings file, the configuration button
// and menu, layout editing, and the grid's side of the layout rows (the columns write and read
// their own, KvxDBColumnLayout.cpp).

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtons.h"
#include "framework/data/Permissions.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/grid/KvxColumnEditor.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/SelColor.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"

namespace {

constexpr TColor kConfigOnColor = 0x75D283;
// These stand before the caption in the button's hint; BConfigClick swaps them as layout editing
// starts and stops.
const QString kStartHint = QStringLiteral("START#");
const QString kStopHint = QStringLiteral("STOP#");

} // namespace

// SaveName is appended directly to the result, so a ConfigFolder set by the program has to end
// with a path delimiter.
QString TKvxDBCustomGrid::LayoutFolder()
{
    return ConfigFolder.isEmpty() ? WritableProgramFolder() : ConfigFolder;
}

// ---------------------------------------------------------------------------------------------
// Starting the layout

void TKvxDBCustomGrid::NameLayout(const QString &formName, const QString &docName,
                                  const QString &masterName)
{
    // A master name of "?" asks for a name built from the parts: form "FrmA", grid "Grid1" and
    // document "DOC" give "FrmA_Grid1_DOC". Any other master name is used alone, so grids given
    // the same one share a layout file.
    SaveName = masterName == QLatin1String("?")
                   ? formName + QLatin1Char('_') + Name() + QLatin1Char('_') + docName
                   : masterName;
    // The refresh button takes the same corner, so a grid has one or the other.
    if (!FHasRefreshButton)
        PlaceConfigButton();
    OnColumnMoved = [this](QObject *sender, int fromIndex, int toIndex) {
        CfgColumnMoved(sender, fromIndex, toIndex);
    };
}

// The name has to be set before the file is read, since UseLayoutFile builds the path from
// SaveName. Automatic tests read no file, so their grids keep the designed layout.
void TKvxDBCustomGrid::InitConfig(const QString &formName, const QString &docName,
                                  const QString &masterName)
{
    NameLayout(formName, docName, masterName);
    if (!AutoTestMode)
        UseLayoutFile(QString(), false);
    ExpandToGridWidth();
}

void TKvxDBCustomGrid::InitRunTimeConfig(const QString &formName, const QString &docName,
                                         const QString &masterName)
{
    NameLayout(formName, docName, masterName);
    // The designed colours are noted before the layout file can change them; AllColorsClick goes
    // back to these values.
    FOldGridColor = Color();
    FOldFixedColor = FixedColor();
    TMyDBGridColumns *columns = Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TKvxDBColumn *column = columns->Items(i);
        const TColor color = column->Color();
        // A column colour of 0 is noted as the grid's own colour.
        column->SetOldColColor(color == 0 ? FOldGridColor : color);
        column->SetOldTitleColor(column->Title()->Color());
    }
    if (!AutoTestMode)
        UseLayoutFile(QString(), false);

    // The designer's grid was never loaded: count its sets as loading would have.
    SetOptions(Options() & ~TDBGridOptions(dgCancelOnExit));
    // ComputeDimensions may change FFix0, so the earlier value is kept and put back.
    const int fix0 = FFix0;
    ComputeDimensions();
    FFix0 = fix0;
    for (int i = 0; i < columns->Count(); ++i)
        columns->Items(i)->OriginalFieldName = columns->Items(i)->FieldName();
    CountColumnSets(true);
    ExpandToGridWidth();
}

// Later calls only move the existing button and fit it to the title again. Without a parent there
// is nowhere to put it.
void TKvxDBCustomGrid::PlaceConfigButton()
{
    TWinControl *parent = Parent();
    if (!parent)
        return;
    if (!BConfig) {
        // No owner: the parent frees it with its other controls.
        BConfig = new TKvxTouchButton(nullptr);
        BConfig->SetParent(parent);
        BConfig->SetModalResult(0);
        BConfig->SetTabOrder(0);
        BConfig->SetTabStop(false);
        BConfig->SetColor(clWhite);
        BConfig->SetCaptionVisible(false);
        BConfig->SetCaption(MLCtrl32Text(&TMLCtrl32::mlConfigurareGrila, "Configurare grila"));
        BConfig->SetShowHint(true);
        BConfig->SetHint(kStartHint + BConfig->Caption());
        BConfig->SetKind(mkSagRight);
        BConfig->SetNumGlyphs(3);
        BConfig->OnClick = [this](QObject *sender) { BConfigClick(sender); };
    }
    // The height follows the title row, or the default row height when there are no titles: a row
    // of 20 gives a button of 18, and it is never less than 1.
    const int titleHeight = TitleOffset() > 0 ? RowHeights(0) : DefaultRowHeight();
    BConfig->SetBounds(Left() + 1, Top() + 1, 10, std::max(titleHeight - 2, 1));
    BConfig->BringToFront();
}

// ---------------------------------------------------------------------------------------------
// Files

void TKvxDBCustomGrid::UseLayoutFile(const QString &fileName, bool write)
{
    // The persistence path is shared by the whole program, so it is set right before each use. An
    // empty file name means the grid's own layout file.
    try {
        TKvxPersistenceConfig::SetPersistencePath(fileName.isEmpty() ? LayoutFolder() + SaveName
                                                                     : fileName);
        if (write)
            WriteObj(TKvxPersistenceConfig::GetWriter());
        else
            ReadObj(TKvxPersistenceConfig::GetReader());
    } catch (...) {
        // A missing, locked or damaged file leaves the grid as it is, or the layout unsaved;
        // the user is not troubled with either.
        FailureHook();
    }
    // Outside the try block, so the reader or writer is released after a failure as well.
    if (write)
        TKvxPersistenceConfig::ReleaseWriter();
    else
        TKvxPersistenceConfig::ReleaseReader();
}

void TKvxDBCustomGrid::WriteObj(IKvxWriter *writer)
{
    if (AutoTestMode)
        return;
    try {
        // All the columns put their rows into the writer before the single flush.
        WriteChildObj(QStringLiteral("Grid"), writer);
        writer->Flush();
    } catch (...) {
        FailureHook();
    }
}

void TKvxDBCustomGrid::ReadObj(IKvxReader *reader)
{
    if (AutoTestMode)
        return;
    try {
        ReadChildObj(QStringLiteral("Grid"), reader);
    } catch (...) {
        // A damaged row ends the read; the columns read so far keep their values.
        FailureHook();
    }
}

void TKvxDBCustomGrid::WriteChildObj(const QString &parentKey, IKvxWriter *writer)
{
    // For a grid called Grid1 the key is "Grid@Grid1". ReadChildObj must build the same key, and
    // renaming the grid loses touch with the rows already stored.
    const QString key = parentKey + QLatin1Char('@') + Name();
    TMyDBGridColumns *columns = Columns();
    for (int i = 0; i < columns->Count(); ++i)
        columns->Items(i)->WriteChildObj(key, writer);
}

void TKvxDBCustomGrid::ReadChildObj(const QString &parentKey, IKvxReader *reader)
{
    const QString key = parentKey + QLatin1Char('@') + Name();
    TMyDBGridColumns *columns = Columns();
    const bool view = parentKey == QLatin1String("View");
    // A column without a usable "Index" row asks for no place: it fills what the others leave.
    for (int i = 0; i < columns->Count(); ++i) {
        // Under the "View" key every column starts out sortable; this comes before its rows are
        // read.
        if (view)
            columns->Items(i)->Sortable = true;
        columns->Items(i)->InternalIndex = -1;
    }
    for (int i = 0; i < columns->Count(); ++i)
        columns->Items(i)->ReadChildObj(key, reader);

    // Only after all the columns have been read are all the wanted places known.
    ReorderColumns();

    // One sort column: the last one that came with a direction, which it keeps as stored.
    TKvxDBColumn *sorted = nullptr;
    int direction = 0;
    for (int i = 0; i < columns->Count(); ++i) {
        TKvxDBColumn *column = columns->Items(i);
        // Each direction is cleared as it is found, so only the adopted column has one in the end.
        // If columns 1 and 3 come with directions 1 and 2, column 3 is adopted with 2.
        if (column->SortedWay() > 0) {
            sorted = column;
            direction = column->SortedWay();
            column->SetSortedWay(0);
        }
        column->SetDynamicWidth(true);
    }
    if (sorted)
        AdoptSortedColumn(sorted, direction);
    ResetVisibleColls();
}

// Makes the column the sorted one with exactly the direction given. The previous one loses its
// direction, and both titles are repainted. The event fires even if the same column is adopted
// again.
void TKvxDBCustomGrid::AdoptSortedColumn(TKvxDBColumn *column, int direction)
{
    if (!column)
        return;
    if (TKvxDBColumn *old = FSortedColumn.data(); old && old != column) {
        InvalidateTitle(old);
        old->SetSortedWay(0);
    }
    FSortedColumn = column;
    column->SetSortedWay(direction);
    InvalidateTitle(column);
    if (OnSortedOrderChanged)
        OnSortedOrderChanged(this);
}

// ---------------------------------------------------------------------------------------------
// Layout editing

void TKvxDBCustomGrid::MakeConfigMenu()
{
    // The grid owns the menu and the menu owns its items, so replacing or dropping the menu frees
    // them too.
    FPopupConfig = std::make_unique<TPopupMenu>(nullptr);
    const auto add = [this](const QString &caption, void (TKvxDBCustomGrid::*handler)(QObject *)) {
        auto *item = new TMenuItem(FPopupConfig.get());
        item->SetCaption(caption);
        // The handler is captured by value because the parameter is gone by the time the item is
        // clicked. An item without a handler is the separator line.
        if (handler)
            item->OnClick = [this, handler](QObject *sender) { (this->*handler)(sender); };
        FPopupConfig->Items()->Add(item);
    };
    add(MLCtrl32Text(&TMLCtrl32::mlConfigurareColoane, "Configurare coloane"),
        &TKvxDBCustomGrid::AratacoloaneClick);
    add(QStringLiteral("-"), nullptr);
    add(QStringLiteral("Bold title"), &TKvxDBCustomGrid::BoldTileClick);
    add(QStringLiteral("Unbold title"), &TKvxDBCustomGrid::UnboldTileClick);
    add(QStringLiteral("Left title"), &TKvxDBCustomGrid::LeftTileClick);
    add(QStringLiteral("Center title"), &TKvxDBCustomGrid::CenterTileClick);
}

// Switches layout editing on and off. What is changed on the way in, namely the hint, colour,
// menu, column resizing and title buttons, has to be undone on the way out.
void TKvxDBCustomGrid::BConfigClick(QObject *)
{
    ConfigState = !ConfigState;
    // Columns before the separator column keep their title buttons untouched; -1, for no
    // separator, starts at the first column.
    const int start = std::max(FSeparatorColumn, 0);
    TMyDBGridColumns *columns = Columns();
    if (ConfigState) {
        if (BConfig) {
            BConfig->SetHint(kStopHint + BConfig->Caption());
            BConfig->SetColor(kConfigOnColor);
        }
        if (!FPopupConfig)
            MakeConfigMenu();
        // Kept before it is replaced, so the owner's menu can come back when editing stops.
        OldPopup = PopupMenu();
        // Without the CONFIGGRILE right there is no menu at all during editing, not even the
        // owner's.
        SetPopupMenu(CheckRight(QStringLiteral("CONFIGGRILE"), QStringLiteral("@"), 1)
                         ? FPopupConfig.get()
                         : nullptr);
        SetOptions(Options() | dgColumnResize);
        for (int i = start; i < columns->Count(); ++i)
            columns->Items(i)->Title()->ButtonProps()->SetActive(false);
        if (OnStartConfig)
            OnStartConfig(this);
        return;
    }
    // The handler runs before the file is written, so whatever it changes in the columns is saved
    // too.
    if (OnStopConfig)
        OnStopConfig(this);
    if (BConfig) {
        BConfig->SetHint(kStartHint + BConfig->Caption());
        BConfig->SetColor(clWhite);
    }
    SetPopupMenu(OldPopup.data());
    SetOptions(Options() & ~TDBGridOptions(dgColumnResize));
    for (int i = start; i < columns->Count(); ++i) {
        TKvxDBColumnTitleCtrlProps *props = columns->Items(i)->Title()->ButtonProps();
        // Only titles whose button has a caption get it back.
        props->SetActive(!props->Caption().isEmpty());
    }
    if (!AutoTestMode) {
        // Writing and then reading back puts the grid through the same ordering and sort column
        // steps as a fresh start.
        UseLayoutFile(QString(), true);
        UseLayoutFile(QString(), false);
    }
    if (!SkipFocus && Enabled() && CanFocus())
        SetFocus();
    ExpandToGridWidth();
}

// Saves the layout when the work must end during editing. It does not leave the mode: ConfigState,
// the menu and the button stay as they are.
void TKvxDBCustomGrid::StopConfig()
{
    if (AutoTestMode || !ConfigState)
        return;
    if (OnStopConfig)
        OnStopConfig(this);
    UseLayoutFile(QString(), true);
}

// ---------------------------------------------------------------------------------------------
// Menu and command handlers

void TKvxDBCustomGrid::AratacoloaneClick(QObject *sender)
{
    // The column editor draws no shadows; the user's choice comes back whatever happens.
    struct TShadowsOff
    {
        // Member initialisers run before the constructor body, so this keeps the user's value
        // before it is switched off.
        bool Saved = g_UserOptions ? g_UserOptions->Shadows : false;
        TShadowsOff()
        {
            if (g_UserOptions)
                g_UserOptions->Shadows = false;
        }
        ~TShadowsOff()
        {
            if (g_UserOptions)
                g_UserOptions->Shadows = Saved;
        }
    };
    const auto *component = qobject_cast<const TComponent *>(sender);
    // A sender whose tag is 999 asks for the view mode of the editor; only in that mode does a
    // browse form save its own settings.
    const bool viewMode = component && component->Tag() == 999;
    {
        // The block ends before the repaint below, so the shadows setting is already back by then.
        TShadowsOff shadowsOff;
        ShowColumnEditor(this, viewMode);
        // A browse form keeps its grid's layout in its own settings file.
        if (auto *form = dynamic_cast<TKvxDBSearchBaseForm *>(Owner()); viewMode && form)
            form->SaveConfig();
    }
    ShowHideSeparatorCol();
    ResetVisibleColls();
    Invalidate();
}

// Shared by the four title commands: calls the given setter with the same value on every column,
// then repaints once.
void TKvxDBCustomGrid::SetTitleSwitches(void (TKvxDBColumn::*setter)(int), int value)
{
    TMyDBGridColumns *columns = Columns();
    for (int i = 0; i < columns->Count(); ++i)
        (columns->Items(i)->*setter)(value);
    Invalidate();
}

void TKvxDBCustomGrid::BoldTileClick(QObject *)
{
    SetTitleSwitches(&TKvxDBColumn::SetTitluBold, 1);
}

void TKvxDBCustomGrid::UnboldTileClick(QObject *)
{
    SetTitleSwitches(&TKvxDBColumn::SetTitluBold, 0);
}

void TKvxDBCustomGrid::LeftTileClick(QObject *)
{
    SetTitleSwitches(&TKvxDBColumn::SetTitluLeft, 1);
}

// Centring is the left switch turned off.
void TKvxDBCustomGrid::CenterTileClick(QObject *)
{
    SetTitleSwitches(&TKvxDBColumn::SetTitluLeft, 0);
}

void TKvxDBCustomGrid::ImportconfigurariClick(QObject *)
{
    // The import folder comes from the program's settings; when none is given, the grid's own
    // layout folder is offered.
    QString folder = ReadProgramIniString(QStringLiteral("Upgrade"), QStringLiteral("Path"),
                                          QStringLiteral("Norvik.ini"));
    if (folder.isEmpty()) {
        try {
            folder = LayoutFolder();
        } catch (...) {
            FailureHook();
        }
    }
    QString fileName =
        folder.isEmpty() ? SaveName : IncludeTrailingPathDelimiter(folder) + SaveName;
    // The dialog's filter lists only files with this grid's layout name. The chosen file is read
    // but not copied: the grid's own file stays the same until the layout is next saved.
    if (WinOpenDlg::OpenFileDlg(
            QStringLiteral("View (") + SaveName + QStringLiteral(")|") + SaveName, fileName))
        UseLayoutFile(fileName, false);
}

void TKvxDBCustomGrid::DelconfigurariClick(QObject *sender)
{
    // With an empty name the path below would be the layout folder itself.
    if (SaveName.isEmpty())
        return;
    // Leaving layout editing writes the file, so the deletion has to come after it.
    BConfigClick(sender);
    try {
        DeleteFile(LayoutFolder() + SaveName);
    } catch (...) {
        FailureHook();
    }
}

void TKvxDBCustomGrid::FixedColorClick(QObject *)
{
    // The old colour is needed to tell which titles follow: those that had it take the new one,
    // while titles with a colour of their own keep it.
    const TColor old = FixedColor();
    const TColor chosen = ChooseColorGuarded(old);
    if (chosen == old)
        return;
    TMyDBGridColumns *columns = Columns();
    for (int i = 0; i < columns->Count(); ++i)
        if (columns->Items(i)->Title()->Color() == old)
            columns->Items(i)->Title()->SetColor(chosen);
    SetFixedColor(chosen);
    Invalidate();
}

// Sets only the grid's own colour; the colours held by the columns are not touched.
void TKvxDBCustomGrid::ColorClick(QObject *)
{
    const TColor chosen = ChooseColorGuarded(Color());
    if (chosen != Color())
        SetColor(chosen);
}

void TKvxDBCustomGrid::AllColorsClick(QObject *)
{
    // The designed colours stay as they are, so that a second reset restores the same ones;
    // the columns remember that their colours are to be saved as rows from now on.
    TMyDBGridColumns *columns = Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TKvxDBColumn *column = columns->Items(i);
        column->SetColor(column->OldColColor());
        column->Title()->SetColor(column->OldTitleColor());
        column->ZebraColor = 0;
        column->ColorsRestored = true;
    }
    // The grid's own colours go back to the values noted at the start, just like those of the
    // columns.
    SetColor(FOldGridColor);
    SetFixedColor(FOldFixedColor);
    Invalidate();
}
