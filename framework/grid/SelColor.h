#pragma once
// The framework's colour picker: a palette of 12 x 20 colours that the user may edit, keeps
// between runs ("Colors.dat" in the writable program folder) and reset, with the colour chosen
// so far shown in the form's background, its title bar and its OK button.
//
// No cell of the palette holds 0: black is kept as 1 (so that "not found" and black never
// mix), and the OK button turns 1 back into black.

#include "framework/forms/KvxDBEditForm.h"
#include "platform/toolkit/Graphics.h"

#include <QPointer>
#include <functional>

class TDataSource;
class TKvxActiveEdit;
class TKvxActiveLabel;
class TKvxDBActiveEdit;
class TKvxDBGrid;
class TKvxGlassButton;
class TMemTable;
class TMenuItem;
class TPanel;
class TPopupMenu;

namespace SelColorFiles {
// The files beside the program; the backup is kColors followed by "$$".
inline constexpr char kColors[] = "Colors.dat";
inline constexpr char kLastColors[] = "LastColors.dat";
inline constexpr char kDefaultColors[] = "DefaultColors.dat";
inline constexpr char kPalette[] = "Palette.dat";
} // namespace SelColorFiles

class TESelColor : public TKvxDBEditForm
{
    Q_OBJECT
public:
    static constexpr int kRows = 12;
    static constexpr int kColumns = 20;
    // The palette's default colours, by row and column.
    static const int DefaultColors[kRows][kColumns];

    Q_INVOKABLE explicit TESelColor(TComponent *owner);
    ~TESelColor() override;

    TPanel *PGrile = nullptr;
    TPanel *Panel2 = nullptr;
    TPanel *PButt = nullptr;
    TPanel *Panel1 = nullptr;
    TKvxGlassButton *BEdit = nullptr;
    TKvxGlassButton *BPick = nullptr;
    TKvxGlassButton *BColor = nullptr;
    TKvxGlassButton *BClose = nullptr;
    TKvxActiveLabel *Label1 = nullptr;
    TKvxActiveLabel *Label2 = nullptr;
    TKvxDBActiveEdit *eCuloare = nullptr;
    TKvxActiveEdit *Hex = nullptr;
    TKvxDBGrid *GCulori = nullptr;
    TKvxDBGrid *gPaleta = nullptr;
    TDataSource *DSCulori = nullptr;
    TDataSource *DSPaleta = nullptr;
    TPopupMenu *Menu = nullptr;
    TPopupMenu *Menu1 = nullptr;
    TMenuItem *Culoarefixa1 = nullptr;
    TMenuItem *Copy1 = nullptr;
    TMenuItem *Paste1 = nullptr;
    TMenuItem *Undo1 = nullptr;
    TMenuItem *Breset = nullptr;
    TMenuItem *Undoreset1 = nullptr;

    TMemTable *CDCulori = nullptr;
    TMemTable *CDPaleta = nullptr;
    bool SkipDataCh = false;
    // The cell's colour before its last edit.
    TColor LastCuloare = 0;
    // The column in which the start colour was found.
    int LastX = 0;
    // The colour the picker starts on and, after OK, the one chosen.
    TColor Culoare = 0;
    // Put before the caption when not empty.
    QString Titlu;

    // Shows `value` as the colour chosen so far.
    void ShowColor(TColor value);
    // Shows the current cell's colour (and its hexadecimal text).
    void ShowCurrentCell();
    // The current cell's colour; 0 outside the palette's columns.
    int CurrentCell() const;
    void SetCurrentCell(int value);
    // Makes (column, row) the current cell.
    void GoToCell(int column, int row);

    // The handlers, as the controls call them.
    void HexChange(QObject *sender);
    void DSCuloriDataChange(QObject *sender, TField *field);
    void GCuloriColEnter(QObject *sender);
    void Culoarefixa1Click(QObject *sender);
    void Copy1Click(QObject *sender);
    void Paste1Click(QObject *sender);
    void Undo1Click(QObject *sender);
    void BresetClick(QObject *sender);
    void Undoreset1Click(QObject *sender);
    void BEditClick(QObject *sender);
    void BPickClick(QObject *sender);
    void PButtDblClick(QObject *sender);
    void BColorClick(QObject *sender);

    // Moves the last "Colors.dat" to its backup and writes the palette and the hidden grid's
    // table; called once the picker has closed. Raises when a file cannot be written.
    void SaveTables();

protected:
    void BuildComponents() override;
    void DoShow() override;
    void Resize() override;

private:
    // Loads "Colors.dat" (any failure: the defaults) and prepares the table and the grids.
    void OpenTables();
    void FillDefaults();
    // Every cell holding 0 becomes 1.
    void ReplaceBlack();
    TField *CurrentField() const;
};

// Shows the picker on `color`; the colour chosen with OK, else `color`. The picker's form
// exists only during the call.
TColor ChooseColor(TColor color, const QString &title = QString());
// The picker for drawn controls' clicks: while RightClickAnswers is on, `color` at once;
// otherwise ChooseColor(color), after which RightClickAnswers is off (also when it raised).
TColor ChooseColorGuarded(TColor color);
// The picker shown by ChooseColor, while it shows.
TESelColor *ESelColor();

// Start-up: registers the picker's class. ChooseColorGuarded is the controls' picker
// (KvxHooks::ChooseControlColor), ChooseColor the forms' (KvxHooks::ChooseColor).
void SelColorInit();
