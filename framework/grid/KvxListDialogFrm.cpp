/*
 * Runs the pick-list window that shows the items of a TKvxListDlg in a grid and reports the chosen
 * row. The items stay in Dlg; the grid supplies rows and a canvas, and DrawItemCell paints from
 * Dlg. Keys reach the form's KeyDown before the grid's handlers, which add type-to-find, delete
 * marks and the find hooks. FSearchText and FExact link the typing to the drawing, so changes to
 * them are followed by a repaint. Enter, a double click and the touch pad all end in
 * ChooseCurrentRow, which sets Selection, records the choice and then tells Dlg.
 */
#include "framework/grid/KvxListDlg.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBAlphaKeys.h"
#include "framework/grid/KvxDBListDlg.h"
#include "framework/grid/KvxGridHooks.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/StdCtrls.h"

#include <mutex>

namespace {

// The form's colour until ApplyTheme finds a design for the main window's kind.
constexpr TColor kListFormColor = 0xBCB892;
// Rows marked as deleted are drawn in this grey, with the text below in place of their own.
constexpr TColor kDeletedColor = 0x808080;
const QString kDeletedText = QStringLiteral("Deteled...");

// Sets no position or height: the caller aligns the button in its panel or gives it bounds.
TKvxGlassButton *MakeGlassButton(TComponent *owner, TWinControl *parent, const char *name,
                                 TKvxButtonKind kind, int width)
{
    auto *button = new TKvxGlassButton(owner);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetKind(kind);
    button->SetWidth(width);
    return button;
}

} // namespace

TKvxListDialogFrm::TKvxListDialogFrm(TComponent *owner)
    : TKvxTitleForm(owner)
{}

void TKvxListDialogFrm::BuildComponents()
{
    SetName(QStringLiteral("KvxListDialogFrm"));
    SetCaption(QString());
    SetBorderStyle(bsToolWindow);
    SetBorderWidth(5);
    SetClientWidth(327);
    SetClientHeight(166);
    SetColor(kListFormColor);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-11);
    Font()->SetStyle(fsBold);
    // Key preview lets KeyDown take Enter and Escape before the grid or another focused control
    // does.
    SetKeyPreview(true);
    SetPosition(poDesigned);
    SetVisibleTitleBar(true);
    SetVisibleLabelInfo(true);

    BuildTitlePanel();

    Grid = new TStringGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetBorderStyle(bsNone);
    // Column 0 carries no content, since DrawItemCell returns at once for it. The items are drawn
    // in column 1.
    Grid->SetColCount(2);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetColWidths(0, 0);
    Grid->SetColWidths(1, 0);
    Grid->SetDefaultRowHeight(19);
    // Row select keeps the current row visible: the first column is 0 wide.
    Grid->SetOptions(goVertLine | goDrawFocusSelected | goThumbTracking | goRowSelect);
    Grid->SetScrollBars(ssVertical);
    Grid->SetColor(0xC9CABF);
    Grid->SetFixedColor(0xBDBEB1);
    // The grid holds no item texts here. Its rows are painted from Dlg by index, so grid row and
    // item index must stay the same number.
    Grid->OnDrawCell = [this](QObject *, int aCol, int aRow, const QRect &rect, TGridDrawState) {
        DrawItemCell(aCol, aRow, rect);
    };
    Grid->OnDblClick = [this](QObject *) { ChooseCurrentRow(); };
    Grid->OnKeyDown = [this](QObject *, WORD &key, TShiftState) { GridKeyDown(key); };
    Grid->OnKeyPress = [this](QObject *, QChar &key) { GridKeyPress(key); };
    Grid->OnMouseDown = [this](QObject *, TMouseButton, TShiftState, int, int) { GridMouseDown(); };

    // A hidden trigger for the touch pad: DoShow posts a click to it once the window is up.
    BTouchScreen = new TButton(this);
    BTouchScreen->SetName(QStringLiteral("BTouchScreen"));
    BTouchScreen->SetParent(this);
    BTouchScreen->SetVisible(false);
    BTouchScreen->OnClick = [this](QObject *) { BTouchScreenClick(); };
}

void TKvxListDialogFrm::BuildTitlePanel()
{
    PTit = new TKvxTitleMovePanel(this);
    PTit->SetName(QStringLiteral("PTit"));
    PTit->SetParent(this);
    PTit->SetAlign(alTop);
    PTit->SetHeight(28);

    KvxTouchButton1 = MakeGlassButton(this, PTit, "KvxTouchButton1", mkXRosu, 28);
    KvxTouchButton1->SetAlign(alRight);
    KvxTouchButton1->SetCaption(QStringLiteral("Iesire"));
    KvxTouchButton1->SetCaptionVisible(false);
    KvxTouchButton1->SetCancel(true);
    // The button ends the dialog with the same result as Escape does in KeyDown.
    KvxTouchButton1->SetModalResult(mrCancel);

    BSearchNext = MakeGlassButton(this, PTit, "BSearchNext", mkFindNext, 30);
    BSearchNext->SetAlign(alRight);
    BSearchNext->SetHint(QStringLiteral("Repeta cautare#<F5>"));
    BSearchNext->SetShowHint(true);
    // Goes through the same hook as F5 in GridKeyDown, and does nothing while no find dialog is
    // installed.
    BSearchNext->OnClick = [this](QObject *) { KvxGridHooks::FindInList(*this, true); };

    BSearch = MakeGlassButton(this, PTit, "BSearch", mkLupa, 30);
    BSearch->SetAlign(alRight);
    BSearch->SetCaption(QStringLiteral("Cauta"));
    BSearch->SetCaptionVisible(false);
    BSearch->SetHint(QStringLiteral("Cautare#<F4>"));
    BSearch->SetShowHint(true);
    BSearch->OnClick = [this](QObject *) { KvxGridHooks::FindInList(*this, false); };

    BuildTesterPanel();

    // The title bar takes the room that the aligned buttons and the tester panel leave free.
    KvxTitleBar1 = new TKvxTitleBar(this);
    KvxTitleBar1->SetName(QStringLiteral("KvxTitleBar1"));
    KvxTitleBar1->SetParent(PTit);
    KvxTitleBar1->SetAlign(alClient);
    KvxTitleBar1->SetStartColor(kListFormColor);
    KvxTitleBar1->SetEndColor(kListFormColor);
}

void TKvxListDialogFrm::BuildTesterPanel()
{
    PTester = new TPanel(this);
    PTester->SetName(QStringLiteral("PTester"));
    PTester->SetParent(PTit);
    PTester->SetAlign(alLeft);
    PTester->SetWidth(151);
    PTester->SetBevelOuter(bvNone);
    PTester->SetCaption(QString());
    // Stays hidden until DoShow decides whether the testing tools apply.
    PTester->SetVisible(false);

    const auto markButton = [this](const char *name, TKvxButtonKind kind, const QString &text,
                                   int left) {
        TKvxGlassButton *button = MakeGlassButton(this, PTester, name, kind, 56);
        // The bounds are given by hand: two buttons of 56 fill 0 to 112, and the check box starts
        // at 114 within the panel's 151.
        button->SetBounds(left, 0, 56, 28);
        button->SetCaption(text);
        button->SetHint(text);
        button->SetShowHint(true);
        return button;
    };
    BMark = markButton("BMark", mkYes, QStringLiteral("Mark TESTED"), 0);
    BUnmark = markButton("BUnmark", mkCancel1, QStringLiteral("Mark Untested"), 56);
    BMark->OnClick = [this](QObject *) { MarkClick(true); };
    BUnmark->OnClick = [this](QObject *) { MarkClick(false); };

    BQA = new TKvxActiveCheckBox(this);
    BQA->SetName(QStringLiteral("BQA"));
    BQA->SetParent(PTester);
    BQA->SetBounds(114, 6, 36, 17);
    BQA->SetCaption(QStringLiteral("QA"));
    BQA->SetHint(QStringLiteral("QA?"));
    BQA->SetShowHint(true);
    // The tick is kept in the global PGTester, which MarkClick passes on when an action is marked
    // or unmarked.
    BQA->OnClick = [this](QObject *) { PGTester = BQA->Checked(); };
}

void TKvxListDialogFrm::DoCreate()
{
    // The pick-list runs no per-dialog SQL script when it shows.
    SkipSQLParams = true;
    FSearchText.clear();
    FExact = false;
    // Needs the grid and the title bar, so BuildComponents must have run before this.
    ApplyTheme();
    TKvxTitleForm::DoCreate();
}

void TKvxListDialogFrm::ApplyTheme()
{
    // Without a main window state, or without a design for its kind, the colours set in
    // BuildComponents stay.
    if (!MainWindowState)
        return;
    // As an unsigned index a negative kind becomes a huge number, so the one size test covers both
    // ends of the table.
    const size_t kind = size_t(MainWindowState->Kind);
    const TDesignObj *design = kind < DesignObjects.size() ? DesignObjects[kind] : nullptr;
    if (!design)
        return;
    SetColor(design->ViewColor);
    // Fixed and normal cells get the same lightened colour, so the grid looks like one plain
    // surface.
    const TColor gridColor = LightenColor(design->ViewGColor, 40);
    Grid->SetFixedColor(gridColor);
    Grid->SetColor(gridColor);
    KvxTitleBar1->SetTitleColor(design->VTitleFontColor);
    KvxTitleBar1->Font()->SetColor(design->VTitleFontColor);
    KvxTitleBar1->Font()->SetName(design->VTitleFontName);
}

void TKvxListDialogFrm::DoShow()
{
    TKvxTitleForm::DoShow();
    KvxTitleBar1->AllowGrayed = false;
    KvxTitleBar1->SetGrayed(false);
    // The list takes the keys from the start: a window not up yet to be given the focus now
    // focuses its active control when it becomes active.
    SetActiveControl(Grid);
    if (Grid->CanFocus())
        Grid->SetFocus();
    // The marking tools need both a PostgreSQL connection and the check list switched on.
    const bool tester = KvxDBRoutines::g_IsPostgreSQL && PGCheckListOn;
    PTester->SetVisible(tester);
    if (tester) {
        // The global flag is reset from its default whenever the list shows, and the box is set to
        // match, so a tick from an earlier list does not carry over.
        PGTester = PGCheckAsQA;
        BQA->SetChecked(PGCheckAsQA);
    }
    // The pad opens once the window stands, as a click posted to the hidden button would.
    if (TouchMode)
        QMetaObject::invokeMethod(
            this,
            [button = QPointer<TButton>(BTouchScreen)] {
                // Called from the event loop, not from a click: what the pad raises is the
                // application's to show, never Qt's to unwind.
                if (button)
                    ExceptionBoundary(button, [&] { button->Click(); });
            },
            Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Choosing

void TKvxListDialogFrm::ChooseCurrentRow()
{
    // Grid rows and items are counted separately, so the row is checked against Count before it is
    // used as an item index.
    const int row = Grid->Row();
    if (!Dlg || row < 0 || row >= Dlg->Count()) {
        // Nothing to choose: an empty list ends as cancelled, a multiple choice stays open.
        if (!Dlg || !Dlg->MultiSelect)
            SetModalResult(mrCancel);
        return;
    }
    Selection = row;
    // Recorded before the handler runs, because the item's text is read here and the handler may
    // free the items.
    RecordListChoice(row);
    // The handler or the removal may close the window and free the dialog's items.
    const QPointer<TKvxListDlg> dlg = Dlg;
    // Afterwards the guarded copy is tested instead of Dlg: if the handler destroyed the list, no
    // result is set here. A multiple choice also sets none, so the window stays open for the next
    // pick.
    dlg->ListItemChosen(row);
    if (dlg && !dlg->MultiSelect)
        SetModalResult(mrOk);
}

void TKvxListDialogFrm::RecordListChoice(int row)
{
    // The buffer is emptied even when nothing gets recorded, so the keys of this choice do not end
    // up in the next one.
    const QString keys = FKeysBuffer;
    FKeysBuffer.clear();
    // A choice made without keys, such as a plain double click, writes no line.
    if (keys.isEmpty() || !ScriptRecorderOn || RecorderFormName(Grid).isEmpty())
        return;
    const TKvxListDlgItem *item = Dlg ? Dlg->GetItem(row) : nullptr;
    const QString text = item ? item->Display : QString();
    // The text from RecorderExecuteFormLine has to end inside an open quote, since the grid's name
    // follows directly and the next piece closes it. With keys K and text T the line ends in
    // Grid', 'K', 'T');
    RecorderAddLine(RecorderExecuteFormLine(Grid) + Grid->Name() + QStringLiteral("', '") +
                    RecorderQuoted(keys) + QStringLiteral("', '") + RecorderQuoted(text) +
                    QStringLiteral("');"));
}

void TKvxListDialogFrm::BTouchScreenClick()
{
    // One pad at a time: a second click while it is up is ignored.
    if (KvxDBAlphaKeys::PadShowing())
        return;
    QString text = AlphaKeysSearchText;
    // The pad works on this grid, so after OK the grid's current row is the choice. Leaving the
    // pad in another way cancels the list too.
    if (TFrmAlphaKeys::Execute(QString(), false, false, Grid, nullptr, text, this, QString(),
                               false) == mrOk)
        ChooseCurrentRow();
    else
        SetModalResult(mrCancel);
}

void TKvxListDialogFrm::MarkClick(bool mark)
{
    auto *mainWnd = KvxMainWindowOf(Owner());
    // Marking needs the main window as the dialog's owner, because the actions are looked up
    // there.
    if (!KvxDBRoutines::g_IsPostgreSQL || !mainWnd || !Dlg)
        return;
    const int row = Grid->Row();
    const TKvxListDlgItem *item = Dlg->GetItem(row);
    if (!item)
        return;
    Selection = row;
    // The item's Hint identifies its action: a number matched with the action's tag in a window of
    // kind mListe, and the action's name elsewhere. A Hint of "12" means tag 12 in the first case.
    TAction *action = mainWnd->Kind() == mListe ? mainWnd->GetActionByTag(item->Hint.toInt())
                                                : mainWnd->GetActionByName(item->Hint);
    if (mark)
        MarkPGAction(mainWnd->Kind(), action, PGTester);
    else
        UnmarkPGAction(mainWnd->Kind(), action, PGTester);
    // Runs after the mark has changed. No modal result is set, so the list stays open and further
    // rows can be marked.
    mainWnd->RezolvaActiuniPG();
}

// ---------------------------------------------------------------------------------------------
// Keys

void TKvxListDialogFrm::KeyDown(WORD &key, TShiftState shift)
{
    // Must come before Enter is handled: ChooseCurrentRow takes and clears this buffer when it
    // records the choice.
    KeyToRecorderText(key, shift, FKeysBuffer);
    // The window sees the list's keys first: Enter and Escape end it from wherever they come.
    if (key == VK_RETURN) {
        key = 0;
        ChooseCurrentRow();
        return;
    }
    // A letter's virtual key code is its capital, so Alt+E matches with or without Shift.
    if (key == VK_ESCAPE || (key == 'E' && (shift & ssAlt))) {
        key = 0;
        SetModalResult(mrCancel);
        return;
    }
    TKvxTitleForm::KeyDown(key, shift);
}

void TKvxListDialogFrm::GridKeyDown(WORD &key)
{
    switch (key) {
    case VK_UP:
    case VK_DOWN:
        // Moving by arrow ends the typed search. Otherwise the new current row would be painted
        // with the old typed text in place of its own.
        FSearchText.clear();
        Grid->Invalidate();
        return;
    case VK_DELETE:
        if (Dlg && Dlg->CanDelete)
            if (TKvxListDlgItem *item = Dlg->GetItem(Grid->Row())) {
                // Delete only flips a mark, and a second press takes it back. The item stays in
                // the list and is drawn as deleted.
                item->Deleted = !item->Deleted;
                Grid->Invalidate();
            }
        return;
    case VK_F4:
    case VK_F5:
        // One hook serves both keys: F4 passes false and opens the search, F5 passes true for the
        // next match. The key is cleared afterwards, once the comparison has used it.
        KvxGridHooks::FindInList(*this, key == VK_F5);
        key = 0;
        return;
    default:
        return;
    }
}

void TKvxListDialogFrm::GridKeyPress(QChar &key)
{
    // Typing seeks only in a sorted list. In other lists the character goes on untouched.
    if (!Dlg || !Dlg->Sorted)
        return;
    CharToRecorderText(key, {}, FKeysBuffer);
    const char16_t code = key.unicode();
    if (code == VK_BACK) {
        // Chopping an empty text does nothing, so extra Backspace presses do no harm.
        FSearchText.chop(1);
    } else if (code >= 32 && code <= 127) {
        QChar typed = key;
        // The first letter is made a capital, as item texts usually start: typing "ab" gives "Ab".
        // An item "Abc" then matches exactly, while "ABC" is found but not counted as exact.
        if (FSearchText.isEmpty() && code >= 'a' && code <= 'z')
            typed = typed.toUpper();
        FSearchText += typed;
    }
    // The character is used up even when it added nothing, so the grid does not act on it as well.
    key = QChar();
    SeekTypedText();
}

void TKvxListDialogFrm::SeekTypedText()
{
    if (!Dlg)
        return;
    // Both passes compare in capitals, so letter case plays no part in finding the row. It matters
    // again for FExact.
    const QString wanted = FSearchText.toUpper();
    int found = -1;
    // A row that begins with the typed text, whatever its letter case, is the one meant, even
    // where the ordinal order puts capitals before it.
    for (int i = 0; i < Dlg->Count() && found < 0 && !wanted.isEmpty(); ++i)
        if (Dlg->GetItem(i)->Display.toUpper().startsWith(wanted))
            found = i;
    // With no row beginning with the text, the first one not below it is taken, which relies on
    // the sorted order. With "Bar" and "Bob" in the list, typing "Bd" finds "Bob", since "BOB"
    // comes after "BD".
    if (found < 0)
        for (int i = 0; i < Dlg->Count() && found < 0; ++i)
            if (QString::compare(Dlg->GetItem(i)->Display.toUpper(), wanted) >= 0)
                found = i;
    const TKvxListDlgItem *item = Dlg->GetItem(found);
    // The nearest row counts only if it shares the first letter. With "Ana" and "Dan", typing "B"
    // finds "Dan" in the second pass, but the current row stays where it is.
    if (item && !FSearchText.isEmpty() && !item->Display.isEmpty() &&
        item->Display.at(0).toUpper() == FSearchText.at(0).toUpper()) {
        Grid->SetRow(found);
        // Case counts here, and DrawItemCell shows the result: highlight colours for an exact
        // beginning, red for a mere neighbour.
        FExact = item->Display.startsWith(FSearchText);
    }
    // Repaints even if the row did not move, because the current row displays the typed text
    // itself.
    Grid->Invalidate();
}

void TKvxListDialogFrm::GridMouseDown()
{
    // BuildComponents leaves range select out, so this has an effect only after that option and a
    // handler have been set on the grid.
    if (!Grid->OnSelectCell || !(Grid->Options() & goRangeSelect))
        return;
    const TGridRect selection = Grid->Selection();
    bool canSelect = true;
    Grid->OnSelectCell(this, selection.Bottom, selection.Top, canSelect);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TKvxListDialogFrm::DrawItemCell(int aCol, int aRow, const QRect &rect)
{
    if (aCol == 0 || !Dlg)
        return;
    TCanvas *canvas = Grid->Canvas();
    const bool current = aRow == Grid->Row();
    // While a search is being typed, the current row shows the typed letters instead of the item's
    // text.
    if (current && !FSearchText.isEmpty()) {
        canvas->Brush()->SetColor(FExact ? clHighlight : clRed);
        canvas->Font()->SetColor(FExact ? clHighlightText : clWhite);
        canvas->Font()->SetStyle(fsBold);
        canvas->FillRect(rect);
        canvas->TextRect(rect, rect.left() + 1, rect.top() + 1, FSearchText);
        return;
    }
    const TKvxListDlgItem *item = Dlg->GetItem(aRow);
    if (!item)
        return;
    int glyphShift = 0;
    if (Dlg->UseColors) {
        // Odd rows are darkened by 15 to form stripes, except white ones, and the current row is
        // darkened by a further 5. ColorToRGB resolves system colours, so a system white is
        // recognised as well.
        TColor color = item->BkColor;
        if (aRow % 2 == 1 && ColorToRGB(color) != clWhite)
            color = DarkenColor(color, 15);
        if (current)
            color = DarkenColor(color, 5);
        canvas->Brush()->SetColor(color);
        canvas->Pen()->SetColor(color);
        canvas->Font()->SetColor(item->FntColor);
        canvas->Font()->SetStyle(item->FntStyle);
        canvas->FillRect(rect);
        // The glyph comes after the row's fill, which would otherwise paint over it. The returned
        // width moves the text to the right.
        if (Dlg->UseGlife)
            glyphShift = DrawGlyph(*item, rect, color);
    }
    // Comes after the item's own colours so that it overrides them. The black brush fills the
    // text's box below, and the empty style drops bold and the like.
    if (item->Deleted) {
        canvas->Brush()->SetColor(clBlack);
        canvas->Font()->SetColor(kDeletedColor);
        canvas->Font()->SetStyle({});
    }
    // The text's box is filled too: it covers the text the grid drew at its own place.
    const QRect textRect = rect.adjusted(glyphShift, 0, 0, 0);
    // With a glyph 16 wide the shift is 32, so the box starts at 32 and the text at 42 from the
    // cell's left edge.
    canvas->TextRect(textRect, rect.left() + 10 + glyphShift, rect.top() + 1,
                     item->Deleted ? kDeletedText : item->Display);
}

// Draws the item's glyph in a strip twice its width and returns that strip's width, or 0 when
// there is no glyph, so the text then starts at its normal place.
int TKvxListDialogFrm::DrawGlyph(const TKvxListDlgItem &item, const QRect &rect, TColor rowColor)
{
    TKvxGlifeImageProvider *glyphs = GlobalImageSource ? GlobalImageSource->GlifeImg() : nullptr;
    const TBitmap *glyph = glyphs ? glyphs->GlifeGetImage(item.GlifeKind) : nullptr;
    if (!glyph || glyph->Width() <= 0 || !Dlg)
        return 0;
    TCanvas *canvas = Grid->Canvas();
    // Works on a converted copy, so the provider's shared glyph keeps its own background for rows
    // of other colours.
    QImage image = glyph->Image().convertToFormat(QImage::Format_RGB32);
    // The top left pixel is taken as the glyph's background colour. Pixels equal to it become the
    // row's colour, which makes the glyph look transparent.
    const QRgb corner = image.pixel(0, 0);
    const QRgb row = ColorToQColor(rowColor).rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == corner)
                image.setPixel(x, y, row);
    TBitmap *buffer = Dlg->GlyphBuffer();
    buffer->AssignImage(image);
    const int width = glyph->Width();
    // The pen's colour is put back after the separator, so later drawing on this canvas is not
    // affected.
    const TColor oldPen = canvas->Pen()->Color();
    canvas->Pen()->SetColor(ColorFromText(QStringLiteral("cl1")));
    canvas->MoveTo(rect.left() + 2 * width - 1, rect.top());
    // The line stops short of its end point and QRect's bottom is the last row inside, hence the
    // added 1. Without it the separator would show a gap between rows.
    canvas->LineTo(rect.left() + 2 * width - 1, rect.bottom() + 1);
    canvas->Pen()->SetColor(oldPen);
    // Centres the glyph in its strip: 16 wide in 32 leaves 8 on either side, and 16 high in a row
    // of 19 starts 1 below the top.
    canvas->Draw(rect.left() + width / 2, rect.top() + (rect.height() - glyph->Height()) / 2,
                 buffer);
    return 2 * width;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void RegisterKvxListDlgClasses()
{
    static std::once_flag once;
    // Registers the list classes together with those of the database list dialog, once, however
    // often start-up calls this.
    std::call_once(once, [] {
        RegisterClass<TKvxListDlg>();
        RegisterClass<TKvxListDialogFrm>();
        RegisterKvxDBListDlgClasses();
    });
}
