/*
 * Shows a modal dialog in which the user picks a colour from an editable palette and gets the
 * choice back as a return value. The palette lives in a memory table, one record per row ordered
 * by Cod, and a grid shows it through a data source. The current record and the grid's selected
 * column together name the current cell, which menu commands, the hexadecimal box and the decimal
 * box read or change. Moving to a cell or changing it repaints the form, and the form's background
 * colour is itself the choice that the OK button hands back. The caller sets the start colour and
 * title before showing the form, and saves the palette after it closes.
 */
#include "framework/grid/SelColor.h"

#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/SelColorPaste.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"

#include <QFile>
#include <memory>
#include <mutex>

// Rows are matched to the table's Cod and columns to C1 to C20. FillDefaults copies these values
// as they stand, so none of them may be 0; black is written as 0x000001, as in row 10, column 18.
const int TESelColor::DefaultColors[kRows][kColumns] = {
    {0x282C28, 0x2B2B2F, 0x2C2828, 0x5D578B, 0xF7FBF8, 0xCFAF93, 0xFEF5E7,
     0xC7CEF5, 0xD9DEDD, 0xE7EBFE, 0x6D71FD, 0x50515B, 0x87F8FE, 0xDCA0BC,
     0xFFFCE9, 0x77675B, 0x79FFE8, 0x82A735, 0xC4E4FF, 0x716D62},
    {0x343934, 0x343439, 0x3C3737, 0x759BCA, 0xDEECE0, 0xAD8B6D, 0xF8E9D1,
     0x9798E8, 0xC6C7C3, 0x9A9CDC, 0x4045EE, 0x696658, 0x67EFFF, 0xC891B4,
     0xFFF9AD, 0x917B69, 0x4EE5CB, 0x3E5709, 0xB9DAFF, 0xC0CDCD},
    {0x3C413C, 0x3C3C41, 0x474141, 0x6FCCDC, 0xCCDFCE, 0x8E6D51, 0xEDD3AC,
     0xADD8FE, 0xC2C2B7, 0x6A6DC0, 0x422AC9, 0x837C55, 0x31DCFC, 0xA5668D,
     0xF8EE75, 0xE3F1FB, 0x4AB898, 0x5180F6, 0x1A2146, 0xE1EDF4},
    {0x505550, 0x505055, 0x524B4B, 0x87D8E4, 0xC1D4B5, 0x73553B, 0xD2B483,
     0x8BC9FF, 0xB6B093, 0x594BA8, 0x361380, 0xA9AF3A, 0x25B0F6, 0x823A66,
     0xE8DB44, 0xBCD9EE, 0x2B8B72, 0x2154D4, 0x1A2146, 0x95BCDD},
    {0x646964, 0x646469, 0x625A5A, 0xA1DFE8, 0x9FB368, 0x5D422B, 0xB79865,
     0x84B2FF, 0xA09776, 0x3E2A69, 0x320A51, 0xACD5A2, 0x3C90F6, 0x7C305B,
     0xD0C32B, 0x99C1DD, 0x1E6E5D, 0x0B3EBF, 0x17CAFD, 0x6788B3},
    {0x787D78, 0x78787D, 0x716969, 0xA1D6D5, 0x74692D, 0x443121, 0x9A7943,
     0x9DC1C7, 0x79704A, 0x301942, 0x2C142D, 0xC2EFE6, 0x4945B6, 0x622649,
     0x845C50, 0x82AFCF, 0x145043, 0x00368F, 0xB3A0A9, 0x3D3D69},
    {0x8C918C, 0x8C8C91, 0x8F8787, 0xD4E6E6, 0x605519, 0x3B2D21, 0x846537,
     0xB1CDD2, 0xC6C1AD, 0x2E1D3B, 0x6466A1, 0xEDF4CA, 0x9FF9FE, 0x48303E,
     0xAEAA7B, 0x9BB2C1, 0x354945, 0x5B702E, 0xBEA399, 0x3A4992},
    {0xAAAFAA, 0xAAAAAF, 0xADA5A5, 0xE5F3F3, 0x50460F, 0x2F251B, 0x6E542D,
     0xC1D7DB, 0xD1CDBD, 0x271932, 0x8587C5, 0xE6F0B3, 0xBCFBFE, 0x5B3D4E,
     0xBEBA89, 0xAFC3D1, 0x49655F, 0x788952, 0x38C7DB, 0x1E278C},
    {0xBEC3BE, 0xBEBEC3, 0xCBC3C3, 0xDBF0F4, 0x373200, 0x231C14, 0x5E503B,
     0xD1E1E4, 0xDAD7CA, 0x1F1428, 0xA4A5D4, 0xDEEB9A, 0xCDFCFE, 0x634758,
     0xD1CD9D, 0xCCDBE5, 0x5E7F77, 0x9EAB84, 0x585858, 0x4B56B5},
    {0xD2D7D2, 0xD2D2D7, 0xD5CFCF, 0xA8C9CE, 0x524C2F, 0x615246, 0x534634,
     0xDDE9EB, 0xE3E1D7, 0x191020, 0xBBBCDF, 0xD5E373, 0x94FFED, 0x8B7181,
     0xE4E1BA, 0xEBF2F6, 0x83AA9F, 0xB2BC9D, 0x001111, 0x3C89FE},
    {0xDCE1DC, 0xDEDEE5, 0xE0DBDB, 0x94A2B2, 0x433E23, 0x99887A, 0x44392B,
     0xC1D8FF, 0xEAE9E1, 0x7C7D84, 0xCCCDE7, 0xC4D455, 0xAFFFF2, 0xB19BA9,
     0xF1F0D7, 0x847971, 0xA7D4CC, 0xC5CDB5, 0x000001, 0x8AB8E6},
    {0xE5E9E5, 0xECECF0, 0xE8E4E4, 0x646174, 0x2D2B12, 0xBCAC9F, 0x2F271D,
     0xD1E2FF, 0xF1F1EB, 0x9D9EA3, 0xD9DAED, 0xBDC049, 0xC3FFF5, 0xC1A9B4,
     0xFAF9F1, 0x6E6660, 0xC2F1E9, 0xD4DAC8, 0x27230B, 0xD8E7F6},
};

namespace {

constexpr TColor kFormColor = clGray;
constexpr TColor kFixedColor = 0x646464;

// The QPointer empties itself when ChooseColor destroys the form, so ESelColor() gives null
// afterwards and not a dangling pointer.
QPointer<TESelColor> g_ESelColor;

QString FileOf(const char *name)
{
    return ProgramFileToWrite(QString::fromLatin1(name));
}

// Columns count from 0 but field names from 1: column 0 is C1 and column 19 is C20. The saved
// palette carries the same names, so changing them makes OpenTables turn down existing files and
// fall back to the defaults.
QString ColumnName(int column)
{
    return QStringLiteral("C%1").arg(column + 1);
}

// The palette keeps black as 1: 0 would read as "no colour".
int Stored(int value)
{
    return value == 0 ? 1 : value;
}

// Pads to six digits, so stored black shows as 000001.
QString HexText(int value)
{
    return IntToHex(value, 6);
}

TKvxGlassButton *NewGlassButton(TESelColor *form, TWinControl *parent, const char *name,
                                TKvxButtonKind kind, TAlign align)
{
    auto *button = new TKvxGlassButton(form);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetKind(kind);
    button->SetAlign(align);
    button->SetWidth(110);
    button->SetShowHint(true);
    return button;
}

// The item belongs to the menu's owner, here the form. A null name leaves it unnamed, which the
// separators use because two components of one owner cannot share a name.
TMenuItem *NewItem(TPopupMenu *menu, const char *name, const QString &caption)
{
    auto *item = new TMenuItem(menu->Owner());
    if (name)
        item->SetName(QLatin1String(name));
    item->SetCaption(caption);
    menu->Items()->Add(item);
    return item;
}

TKvxDBGrid *NewGrid(TESelColor *form, TWinControl *parent, const char *name, TDataSource *source,
                    TPopupMenu *menu)
{
    auto *grid = new TKvxDBGrid(form);
    grid->SetName(QLatin1String(name));
    grid->SetParent(parent);
    grid->SetAlign(alClient);
    grid->SetDataSource(source);
    grid->SetPopupMenu(menu);
    return grid;
}

} // namespace

TESelColor::TESelColor(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TESelColor::~TESelColor() = default;

// The order matters: tables and sources come first because the edits and grids bind to them, and
// OpenTables comes last because it connects the table, whose change events use the grid, Hex and
// eCuloare.
void TESelColor::BuildComponents()
{
    SetName(QStringLiteral("ESelColor"));
    SetCaption(QStringLiteral("Alege culoare din paleta cu dublu click de mouse:"));
    SetTag(990);
    SetBorderStyle(bsNone);
    SetBorderWidth(5);
    SetClientWidth(480);
    SetClientHeight(261);
    SetColor(kFormColor);
    Constraints()->MinHeight = 244;
    Constraints()->MaxHeight = 600;
    Constraints()->MinWidth = 325;
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-11);
    Font()->SetStyle(fsBold);
    SetKeyPreview(true);
    SetPosition(poMainFormCenter);
    if (TitleBar()) {
        TitleBar()->SetStartColor(kFormColor);
        TitleBar()->SetEndColor(kFormColor);
    }

    CDCulori = new TMemTable(this);
    CDCulori->SetName(QStringLiteral("CDCulori"));
    CDPaleta = new TMemTable(this);
    CDPaleta->SetName(QStringLiteral("CDPaleta"));
    DSCulori = new TDataSource(this);
    DSCulori->SetName(QStringLiteral("DSCulori"));
    DSCulori->OnDataChange = [this](QObject *sender, TField *field) {
        DSCuloriDataChange(sender, field);
    };
    DSPaleta = new TDataSource(this);
    DSPaleta->SetName(QStringLiteral("DSPaleta"));

    Menu = new TPopupMenu(this);
    Menu->SetName(QStringLiteral("Menu"));
    Culoarefixa1 = NewItem(Menu, "Culoarefixa1", QStringLiteral("Culoare"));
    NewItem(Menu, nullptr, QStringLiteral("-"));
    Copy1 = NewItem(Menu, "Copy1", QStringLiteral("Copy"));
    Paste1 = NewItem(Menu, "Paste1", QStringLiteral("Paste"));
    Undo1 = NewItem(Menu, "Undo1", QStringLiteral("Undo"));
    NewItem(Menu, nullptr, QStringLiteral("-"));
    Breset = NewItem(Menu, "Breset", QStringLiteral("Reset paleta"));
    Undoreset1 = NewItem(Menu, "Undoreset1", QStringLiteral("Undo reset"));
    Culoarefixa1->OnClick = [this](QObject *sender) { Culoarefixa1Click(sender); };
    Copy1->OnClick = [this](QObject *sender) { Copy1Click(sender); };
    Paste1->OnClick = [this](QObject *sender) { Paste1Click(sender); };
    Undo1->OnClick = [this](QObject *sender) { Undo1Click(sender); };
    Breset->OnClick = [this](QObject *sender) { BresetClick(sender); };
    Undoreset1->OnClick = [this](QObject *sender) { Undoreset1Click(sender); };
    Menu1 = new TPopupMenu(this);
    Menu1->SetName(QStringLiteral("Menu1"));

    PGrile = NewBarePanel(this, this, QStringLiteral("PGrile"), alClient);
    Panel2 = NewBarePanel(this, PGrile, QStringLiteral("Panel2"), alClient);
    PButt = NewBarePanel(this, Panel2, QStringLiteral("PButt"), alTop);
    PButt->SetHeight(45);
    // The chosen colour is the form's: the panels around the buttons show it.
    for (TPanel *panel : {PGrile, Panel2, PButt}) {
        panel->SetParentColor(true);
        panel->SetParentBackground(false);
    }
    PButt->OnDblClick = [this](QObject *sender) { PButtDblClick(sender); };

    // Left-aligned parts keep the order of their places: each starts right of the one before,
    // so the row reads BEdit, the value panel, BPick.
    BEdit = NewGlassButton(this, PButt, "BEdit", mkColorPicker, alLeft);
    BEdit->SetWidth(45);
    BEdit->SetHint(QStringLiteral("Edit culoare"));
    BEdit->SetCaptionVisible(false);
    BEdit->OnClick = [this](QObject *sender) { BEditClick(sender); };

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(PButt);
    Panel1->SetLeft(BEdit->Left() + BEdit->Width());
    Panel1->SetAlign(alLeft);
    Panel1->SetWidth(160);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetCaption(QString());
    Label1 = new TKvxActiveLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(Panel1);
    Label1->SetBounds(4, 4, 60, 16);
    Label1->SetCaption(QStringLiteral("Integer"));
    Label2 = new TKvxActiveLabel(this);
    Label2->SetName(QStringLiteral("Label2"));
    Label2->SetParent(Panel1);
    Label2->SetBounds(4, 24, 60, 16);
    Label2->SetCaption(QStringLiteral("RGB Hexa"));
    eCuloare = new TKvxDBActiveEdit(this);
    eCuloare->SetName(QStringLiteral("eCuloare"));
    eCuloare->SetParent(Panel1);
    eCuloare->SetBounds(70, 2, 86, 19);
    eCuloare->SetHint(QStringLiteral("Culoare, decimal"));
    eCuloare->SetShowHint(true);
    eCuloare->SetTabStop(false);
    // Just the source is set here. The field follows the selected column: DoShow sets it first,
    // then GCuloriColEnter at each column change.
    eCuloare->SetDataSource(DSCulori);
    Hex = new TKvxActiveEdit(this);
    Hex->SetName(QStringLiteral("Hex"));
    Hex->SetParent(Panel1);
    Hex->SetBounds(70, 22, 86, 19);
    Hex->SetHint(QStringLiteral("Culoare, hexa"));
    Hex->SetShowHint(true);
    Hex->OnChange = [this](QObject *sender) { HexChange(sender); };

    // Created unaligned, so that its left edge can be put past the value panel before alLeft
    // settles its place in the row.
    BPick = NewGlassButton(this, PButt, "BPick", mkRubic2, alNone);
    BPick->SetLeft(Panel1->Left() + Panel1->Width());
    BPick->SetAlign(alLeft);
    BPick->SetWidth(80);
    BPick->SetCaption(QStringLiteral("Pick#colors"));
    BPick->SetHint(QStringLiteral("Alege culori de pe imagini"));
    BPick->OnClick = [this](QObject *sender) { BPickClick(sender); };

    BClose = NewGlassButton(this, PButt, "BClose", mkXRosu, alRight);
    BClose->SetWidth(45);
    // Leaving this way ends ShowModal with a result other than mrOk, so ChooseColor gives back the
    // colour it was called with. Changes made to palette cells are still saved.
    BClose->SetModalResult(mrClose);
    BClose->SetCancel(true);
    BColor = NewGlassButton(this, PButt, "BColor", mkOK, alRight);
    // Wide enough for its caption beside the glyph.
    BColor->SetWidth(125);
    BColor->SetCaption(QStringLiteral("Culoare curenta"));
    BColor->SetHint(QStringLiteral("Culoare celula curenta"));
    BColor->SetModalResult(mrOk);
    BColor->SetGlyph_UseColor(true);
    BColor->OnClick = [this](QObject *sender) { BColorClick(sender); };

    gPaleta = NewGrid(this, Panel2, "gPaleta", DSPaleta, Menu1);
    gPaleta->SetVisible(false);
    GCulori = NewGrid(this, Panel2, "GCulori", DSCulori, Menu);
    GCulori->LinesColor = clBlack;
    GCulori->SetFixedColor(kFixedColor);
    // Grid columns are added in field order, so a column's index in the grid is also its palette
    // column. CurrentField and GCuloriColEnter turn SelectedIndex straight into a field name, so
    // inserting or reordering a column here would make them address the wrong cell. Cod gets no
    // grid column.
    for (int column = 0; column < kColumns; ++column) {
        auto *gridColumn = static_cast<TKvxDBColumn *>(GCulori->Columns()->Add());
        gridColumn->SetFieldName(ColumnName(column));
        gridColumn->Title()->SetCaption(QStringLiteral("."));
        gridColumn->SetWidth(50);
        // Cells are not typed into; their colours change through the menu, the double click and
        // the two edit boxes.
        gridColumn->SetReadOnly(true);
        gridColumn->SetDynamicWidth(true);
    }
    // Each cell shows its own colour.
    GCulori->OnDrawACell = [](QObject *, TCanvas *canvas, const QRect &, int, TColumn *column,
                              TGridDrawState, bool &) {
        // A column without a field, or a null value, keeps the brush colour the grid has already
        // set.
        if (TField *field = column->Field(); field && !field->IsNull())
            canvas->Brush()->SetColor(field->AsInteger());
    };
    GCulori->OnEnter = [this](QObject *) { ShowCurrentCell(); };
    GCulori->OnCellClick = [this](TColumn *) { ShowCurrentCell(); };
    GCulori->OnColEnter = [this](QObject *sender) { GCuloriColEnter(sender); };
    GCulori->OnDblClick = [this](QObject *sender) { Culoarefixa1Click(sender); };

    OpenTables();
}

// Tries the saved palette first and builds the default one when that fails. In both cases it then
// orders the rows by Cod and connects the table to the grid.
void TESelColor::OpenTables()
{
    bool loaded = false;
    const QString colors = ProgramFileToRead(QString::fromLatin1(SelColorFiles::kColors));
    if (QFile::exists(colors)) {
        try {
            CDCulori->LoadFromFile(colors);
            // A file that loads is accepted only if it has Cod and all twenty colour fields; the
            // loop stops at the first one missing.
            loaded = CDCulori->FindField(QStringLiteral("Cod")) != nullptr;
            for (int column = 0; loaded && column < kColumns; ++column)
                loaded = CDCulori->FindField(ColumnName(column)) != nullptr;
        } catch (const std::exception &) {
            loaded = false;
        }
    }
    if (!loaded) {
        // A missing, damaged or foreign file: the defaults, saved over it at close.
        CDCulori->Close();
        CDCulori->FieldDefs().Clear();
        CDCulori->IndexDefs().Clear();
        for (int column = 0; column < kColumns; ++column)
            CDCulori->FieldDefs().Add(ColumnName(column), ftInteger);
        CDCulori->FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
        CDCulori->CreateDataSet();
        // The rows are first added with just their numbers, 0 to 11, because FillDefaults looks up
        // each row's colours by its Cod.
        for (int row = 0; row < kRows; ++row) {
            CDCulori->Append();
            CDCulori->FieldByName(QStringLiteral("Cod"))->SetAsInteger(row);
            CDCulori->Post();
        }
        FillDefaults();
    } else {
        // Needed just for loaded data, since the default colours hold no 0.
        ReplaceBlack();
    }
    // A loaded table may already bring this index with it, so it is added only when absent.
    if (!CDCulori->IndexDefs().Find(QStringLiteral("Cod")))
        CDCulori->AddIndex(QStringLiteral("Cod"), QStringLiteral("Cod"));
    CDCulori->SetIndexName(QStringLiteral("Cod"));
    CDCulori->First();
    GCulori->ForceSameColor = true;
    // Connected after the filling and correcting above, so that those edits and record moves do
    // not run DSCuloriDataChange for each step.
    DSCulori->SetDataSet(CDCulori);
    GCulori->ExpandToGridWidth();
}

// Goes by Cod and not by record position: the record with Cod 3 gets 0x87D8E4 in C4, from
// DefaultColors[3][3]. A record whose Cod is outside 0 to 11 is left alone, as it would index past
// the array. Ends on the first record.
void TESelColor::FillDefaults()
{
    for (CDCulori->First(); !CDCulori->Eof(); CDCulori->Next()) {
        const int row = CDCulori->FieldByName(QStringLiteral("Cod"))->AsInteger();
        if (row < 0 || row >= kRows)
            continue;
        CDCulori->Edit();
        for (int column = 0; column < kColumns; ++column)
            CDCulori->FieldByName(ColumnName(column))->SetAsInteger(DefaultColors[row][column]);
        CDCulori->Post();
    }
    CDCulori->First();
}

// A record enters edit mode at its first 0 and is posted once after its last column, so a row with
// two zeros costs one post and a row without any is not touched.
void TESelColor::ReplaceBlack()
{
    for (CDCulori->Last(); !CDCulori->Bof(); CDCulori->Prior()) {
        for (int column = 0; column < kColumns; ++column) {
            TField *field = CDCulori->FieldByName(ColumnName(column));
            if (field->AsInteger() == 0) {
                KvxDBCtrl32Global::EnsureEditMode(CDCulori);
                field->SetAsInteger(1);
            }
        }
        if (CDCulori->State() != dsBrowse)
            CDCulori->Post();
    }
}

// The row is implied by the table's current record. Null means there is no current cell, because
// the selected column is out of range or the table is closed, and callers must check for it. The
// field belongs to the table.
TField *TESelColor::CurrentField() const
{
    const int column = GCulori->SelectedIndex();
    if (column < 0 || column >= kColumns || !CDCulori->Active())
        return nullptr;
    return CDCulori->FindField(ColumnName(column));
}

int TESelColor::CurrentCell() const
{
    TField *field = CurrentField();
    return field ? field->AsInteger() : 0;
}

// Does nothing without a current cell. Stores 0 as 1 and posts at once, so no record is left half
// edited when the selection moves on. The write also raises the source's change event, which
// refreshes the display unless SkipDataCh is set.
void TESelColor::SetCurrentCell(int value)
{
    TField *field = CurrentField();
    if (!field)
        return;
    KvxDBCtrl32Global::EnsureEditMode(CDCulori);
    field->SetAsInteger(Stored(value));
    CDCulori->Post();
}

// The row is a Cod value, counted from 0, and is found by lookup, so it does not depend on the
// record's position.
void TESelColor::GoToCell(int column, int row)
{
    CDCulori->Locate(QStringLiteral("Cod"), row);
    GCulori->SetSelectedIndex(column);
}

// More than display: the form's Color set here is the choice itself. BColorClick reads it back as
// the answer, and BEditClick opens its dialog on it.
void TESelColor::ShowColor(TColor value)
{
    SetColor(value);
    // The OK button's face: its own colour and the colour it fills behind the face picture.
    BColor->SetColor(value);
    BColor->BackColor = value;
    BColor->SetGlyph_MaskColor(value);
    BColor->ForceRedraw = true;
    BColor->Invalidate();
    if (TitleBar()) {
        TitleBar()->SetTitleColor(TextColorOnBackground(value));
        TitleBar()->SetStartColor(value);
        TitleBar()->SetEndColor(value);
    }
}

// Writing Hex's text runs HexChange, which sees the cell's own colour and returns, so the two do
// not call each other endlessly. Without a current cell the value is 0 and HexChange stops at its
// missing field.
void TESelColor::ShowCurrentCell()
{
    try {
        const int value = CurrentCell();
        if (value != Color())
            ShowColor(value);
        Hex->SetText(HexText(value));
        eCuloare->Font()->SetColor(TextColorOnBackground(value));
        Hex->Font()->SetColor(TextColorOnBackground(value));
    } catch (const std::exception &) {
        // Showing is cosmetic: a cell that cannot be shown keeps the last colour.
    }
}

void TESelColor::HexChange(QObject *)
{
    // The "$" prefix marks the typed digits as hexadecimal. Text that does not read as a colour
    // leaves the cell unchanged. Typing 000000 over a cell that holds 1 is no change either,
    // because Stored(0) is 1.
    const std::optional<int> value =
        SelColorPaste::ReadColorLine(QStringLiteral("$") + Hex->Text());
    // Showing a cell writes its own text here: only a different colour is a change.
    if (!value || !CurrentField() || Stored(*value) == CurrentCell())
        return;
    // The write below raises DSCuloriDataChange, which would replace the text in Hex with the
    // six-digit form while the user is still typing in it.
    SkipDataCh = true;
    try {
        SetCurrentCell(*value);
    } catch (...) {
        // Cleared on failure too; left on, the flag would stop later cell changes from reaching
        // the display.
        SkipDataCh = false;
        throw;
    }
    SkipDataCh = false;
}

void TESelColor::DSCuloriDataChange(QObject *, TField *field)
{
    if (SkipDataCh)
        return;
    // The field is set when a single value changed and null for wider changes, such as a move to
    // another record. ShowCurrentCell below covers both cases.
    if (field && field == CurrentField())
        Hex->SetText(HexText(field->AsInteger()));
    ShowCurrentCell();
}

void TESelColor::GCuloriColEnter(QObject *)
{
    try {
        // Binds the decimal box to the newly selected column. If that raises, the box is left
        // unbound and does not keep editing the previous column.
        eCuloare->SetDataField(ColumnName(GCulori->SelectedIndex()));
    } catch (const std::exception &) {
        eCuloare->SetDataField(QString());
    }
    ShowCurrentCell();
}

void TESelColor::Culoarefixa1Click(QObject *)
{
    if (!CurrentField())
        return;
    // Taken before the dialog's answer is written, since this is the colour Undo1Click writes
    // back.
    LastCuloare = CurrentCell();
    SetCurrentCell(ExecuteColorDialog(LastCuloare));
    ShowCurrentCell();
}

void TESelColor::Copy1Click(QObject *)
{
    // Copies the value as decimal text: a cell of 0x5D578B gives 6117259, and stored black gives
    // 1.
    Clipboard()->SetAsText(IntToStr(CurrentCell()));
}

void TESelColor::Paste1Click(QObject *)
{
    // The starting cell is read before the loop because GoToCell moves the selection with each
    // colour placed. PlaceColors receives the palette's size along with the start. Afterwards the
    // last cell written is the current one and LastCuloare holds its former colour, so Undo1Click
    // restores that one cell.
    const int startColumn = GCulori->SelectedIndex();
    const int startRow = CDCulori->FieldByName(QStringLiteral("Cod"))->AsInteger();
    for (const SelColorPaste::TPlacedColor &placed : SelColorPaste::PlaceColors(
             Clipboard()->AsText(), startColumn, startRow, kColumns, kRows)) {
        GoToCell(placed.Column, placed.Row);
        LastCuloare = CurrentCell();
        SetCurrentCell(placed.Value);
    }
    ShowCurrentCell();
}

void TESelColor::Undo1Click(QObject *)
{
    // LastCuloare is not changed here, so a second undo writes the same colour again and does not
    // redo the edit.
    if (CurrentField())
        SetCurrentCell(LastCuloare);
}

void TESelColor::BresetClick(QObject *)
{
    if (KvxMessageBox::ShowMultiLangMessage(QStringLiteral("Resetez paleta?"), QString(),
                                            mtConfirmation, 0, {mbYes, mbNo}, mbNo, 0) != mrYes)
        return;
    // Must come before FillDefaults: this file is what Undoreset1Click loads, and saving later
    // would store the defaults in it.
    CDCulori->SaveToFile(FileOf(SelColorFiles::kLastColors));
    FillDefaults();
    if (GCulori->CanFocus())
        GCulori->SetFocus();
}

void TESelColor::Undoreset1Click(QObject *)
{
    const QString last = ProgramFileToRead(QString::fromLatin1(SelColorFiles::kLastColors));
    if (!QFile::exists(last))
        return;
    // Reads the palette as it was before the last confirmed reset. The copy is on disk, so this
    // also works in a later run. Without the file the command does nothing.
    CDCulori->LoadFromFile(last);
    // The load replaces the table's contents, so the rule against 0 and the order by Cod are
    // applied again.
    ReplaceBlack();
    CDCulori->SetIndexName(QStringLiteral("Cod"));
    ShowCurrentCell();
}

void TESelColor::BEditClick(QObject *)
{
    // Changes the choice but no palette cell, so OK can return a colour that the palette does not
    // contain.
    const TColor chosen = ExecuteColorDialog(Color());
    if (chosen != Color())
        ShowColor(chosen);
}

void TESelColor::BPickClick(QObject *)
{
    KvxHooks::PickScreenColor();
}

// Writes the palette as text: decimal values each followed by a comma, with a blank line after
// each row. With the default palette it starts with 2632744, which is 0x282C28. The walk moves the
// current record, which ends on the first row.
void TESelColor::PButtDblClick(QObject *)
{
    QByteArray text;
    for (CDCulori->First(); !CDCulori->Eof(); CDCulori->Next()) {
        for (int column = 0; column < kColumns; ++column)
            text +=
                QByteArray::number(CDCulori->FieldByName(ColumnName(column))->AsInteger()) + ',';
        text += "\r\n\r\n";
    }
    CDCulori->First();
    AtomicWriteFile(FileOf(SelColorFiles::kDefaultColors), text);
}

void TESelColor::BColorClick(QObject *)
{
    // Closes the round trip begun in DoShow, where a start colour of 0 becomes 1. A colour of
    // exactly 1 therefore leaves the picker as 0.
    Culoare = Color() == 1 ? 0 : Color();
}

void TESelColor::DoShow()
{
    TKvxDBEditForm::DoShow();
    // Each cell shows only its colour: the grid's loading reads its own colours over this.
    GCulori->ForceSameColor = true;
    // Black is stored as 1, so a start colour of 0 has to become 1 before the search can match it.
    if (Culoare == 0)
        Culoare = 1;
    LastX = 0;
    bool found = false;
    // Advances only while nothing is found, so the table stays on the matching record. The first
    // match wins: in the default palette 0x1A2146 stands in column 18 of rows 2 and 3, and row 2
    // is selected.
    for (CDCulori->First(); !found && !CDCulori->Eof();) {
        for (int column = 0; column < kColumns; ++column) {
            if (CDCulori->FieldByName(ColumnName(column))->AsInteger() == int(Culoare)) {
                LastX = column;
                found = true;
                break;
            }
        }
        if (!found)
            CDCulori->Next();
    }
    // With no match the selection falls on column 0 of the last row, as LastX is still 0.
    if (!found)
        CDCulori->Last();
    GCulori->SetSelectedIndex(LastX);
    eCuloare->SetDataField(ColumnName(LastX));
    if (GCulori->CanFocus())
        GCulori->SetFocus();
    if (!Titlu.isEmpty())
        SetCaption(Titlu + QStringLiteral(" - ") + Caption());
    // Has to come last: selecting a cell and focusing the grid can show that cell's colour. This
    // puts the start colour back, so OK without any other action returns it even when the palette
    // lacks it.
    ShowColor(Culoare);
}

void TESelColor::Resize()
{
    TKvxDBEditForm::Resize();
    // BuildComponents sets the form's size before it creates the grids, so a resize can arrive
    // while these pointers are still null.
    if (GCulori)
        GCulori->ExpandToGridWidth();
    if (gPaleta)
        gPaleta->ExpandToGridWidth();
}

void TESelColor::SaveTables()
{
    const QString colors = FileOf(SelColorFiles::kColors);
    if (QFile::exists(colors)) {
        // QFile::rename does not overwrite, so the old backup has to be removed first. Once the
        // current file has been moved, a failed save below still leaves the previous palette under
        // the backup name.
        const QString backup = colors + QStringLiteral("$$");
        // A backup that cannot go keeps its place, and the current file stays where it is.
        if (!QFile::exists(backup) || QFile::remove(backup))
            QFile::rename(colors, backup);
    }
    CDCulori->SaveToFile(colors);
    CDPaleta->SaveToFile(FileOf(SelColorFiles::kPalette));
}

TESelColor *ESelColor()
{
    return g_ESelColor.data();
}

TColor ChooseColor(TColor color, const QString &title)
{
    std::unique_ptr<TESelColor> form(TForm::Create<TESelColor>(Application.Get()));
    g_ESelColor = form.get();
    // Both must be set before ShowModal, because DoShow reads them to find the start cell and
    // build the caption.
    form->Culoare = color;
    form->Titlu = title;
    const TModalResult result = form->ShowModal();
    // Settled before saving, so a failed save cannot alter the result. The palette is saved
    // whatever button closed the form.
    const TColor chosen = result == mrOk ? form->Culoare : color;
    try {
        form->SaveTables();
    } catch (const std::exception &error) {
        // The choice stands; the palette's changes are what is lost, and the user hears why.
        KvxMessageBox::ShowMultiLangMessage(
            QStringLiteral("Paleta de culori nu a putut fi salvata: %1")
                .arg(QString::fromUtf8(error.what())),
            QString(), mtError, 0, {mbOK}, mbOK, 0);
    }
    return chosen;
}

TColor ChooseColorGuarded(TColor color)
{
    if (RightClickAnswers)
        return color;
    TColor chosen = color;
    try {
        chosen = ChooseColor(color);
    } catch (...) {
        // The flag was off on entry, so finding it on here means it was set while the picker was
        // open. Clearing it on both ways out keeps it from answering the next call at once.
        RightClickAnswers = false;
        throw;
    }
    RightClickAnswers = false;
    return chosen;
}

void SelColorInit()
{
    static std::once_flag once;
    // Repeated or concurrent calls register the class once.
    std::call_once(once, [] { RegisterClass<TESelColor>(); });
}
