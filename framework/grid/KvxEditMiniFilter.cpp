/*
 * Shows a modal dialog under the current cell of a filter row and turns the picked relation, the
 * typed value or values and the null choice into filter text for that cell. ShowMiniFilter sets
 * DataType before ShowModal, because DoShow picks the relation list from it. The row index ties
 * the parts together: the list's rows, the edits in ELine and the row cases in Compose must keep
 * the same order. The key handlers move the focus between list and edits and end the dialog
 * through its modal result. On OK, CloseQuery composes Rezultat for ShowMiniFilter to read.
 */
#include "framework/grid/KvxEditMiniFilter.h"

#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBFilterMath.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Messages.h"

#include <memory>
#include <mutex>

namespace {

constexpr int kKindText = 0;
constexpr int kKindNumber = 1;
constexpr int kKindDate = 2;
constexpr int kKindYesNo = 3;
// The last relation of the number and date kinds, the one that takes two values. It is also the
// last valid index of ELine, so RowEdit uses it as its upper bound.
constexpr int kRangeRow = 4;

// The QPointer turns null by itself when the form is destroyed, so a stale address is not handed
// out. ShowMiniFilter also reads it as its "already open" test.
QPointer<TEditMiniFilterForm> &Shown()
{
    static QPointer<TEditMiniFilterForm> form;
    return form;
}

bool IsYesNo(int kind)
{
    return kind >= kKindYesNo;
}

// The relation texts of a column kind, rows in order.
QStringList Relations(int kind)
{
    // A missing text entry falls back to the built-in wording, and so does a missing MLCtrl32 as a
    // whole, so the list has its rows even before the texts are loaded.
    const auto text = [](TmlText *entry, const char *fallback) {
        return entry ? entry->Text() : QString::fromLatin1(fallback);
    };
    TMLCtrl32 *ml = MLCtrl32;
#define KVX_REL(key, fallback) text(ml ? ml->key : nullptr, fallback)
    switch (kind) {
    case kKindText:
        // The position in these lists is the row number that Compose tests. Moving or inserting an
        // entry here changes the meaning of the rows after it unless Compose and ELine change too.
        return {KVX_REL(mlContineTextul, "..contine textul"),
                KVX_REL(mlIncepeCuTextul, "..incepe cu textul        "),
                KVX_REL(mlNuContineTextul, "..nu contine textul       ")};
    case kKindNumber:
        return {KVX_REL(mlEgalCu, "..egal cu                 "),
                KVX_REL(mlDiferitDe, "..diferit de              "),
                KVX_REL(mlMaiMareSauEgalCu, "..mai mare sau egal cu    "),
                KVX_REL(mlMaiMicSauEgalCu, "..mai mic sau egal cu     "),
                KVX_REL(mlInIntervalul, "..in intervalul           ")};
    case kKindDate:
        return {KVX_REL(mlEgalaCu, "..egala cu                "),
                KVX_REL(mlDiferitaDe, "..diferita de             "),
                KVX_REL(mlIncepandCu, "..incepand cu             "),
                KVX_REL(mlTerminandCu, "..terminand cu            "),
                KVX_REL(mlInIntervalul, "..in intervalul           ")};
    default:
        return {KVX_REL(mlCuValoareaDa, "..cu valoarea DA   "),
                KVX_REL(mlCuValoareaNu, "..cu valoarea NU")};
    }
#undef KVX_REL
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The composed text

namespace MiniFilterRules {

// Builds the null part first, then the value part, and joins them with ";". For a number column,
// row 4 with "5" and "9" gives "5/9", and with "null" chosen it gives "?;5/9". Row 2 with "5"
// gives "5/", and row 3 gives "/5".
QString Compose(int kind, int row, const QString &value, const QString &endValue, int nullChoice)
{
    QString nullPart;
    if (nullChoice == NullChosen)
        nullPart = QStringLiteral("?");
    else if (nullChoice == NotNullChosen)
        nullPart = QStringLiteral("!?");
    // Without a value the null choice is the whole filter: "?" or "!?", or an empty text when
    // neither is chosen. Yes/no kinds skip this test because their answer lies in the row, not in
    // a value.
    if (!IsYesNo(kind) && value.isEmpty())
        return nullPart;
    // Rows without a case below keep the bare value, as text row 0 ("contains") and date row 0
    // ("equal") do.
    QString result = value;
    switch (kind) {
    case kKindText:
        if (row == 1)
            result = value + QLatin1Char('/');
        else if (row == 2)
            result = QLatin1Char('!') + value;
        break;
    case kKindNumber:
    case kKindDate: {
        // Numbers and dates differ in the first two rows alone: a number gives "=5" and "!=5",
        // while a date stays bare for equal and takes a single "!" for different.
        const bool number = kind == kKindNumber;
        if (row == 0 && number)
            result = QLatin1Char('=') + value;
        else if (row == 1)
            result = (number ? QStringLiteral("!=") : QStringLiteral("!")) + value;
        else if (row == 2)
            result = value + QLatin1Char('/');
        else if (row == 3)
            result = QLatin1Char('/') + value;
        else if (row == kRangeRow)
            result = value + QLatin1Char('/') + endValue;
        break;
    }
    default:
        // The typed value is dropped here: yes gives "d" and no gives "n". With no row chosen the
        // empty value stays, so a chosen "null" ends as a plain "?".
        if (row == 0)
            result = QStringLiteral("d");
        else if (row == 1)
            result = QStringLiteral("n");
        break;
    }
    // A value with "null" chosen keeps the rows without a value too (OR); "not null" adds
    // nothing to a value, which has one anyway.
    if (!nullPart.isEmpty() && !result.isEmpty())
        nullPart += QLatin1Char(';');
    if (nullChoice == NullChosen)
        result = nullPart + result;
    return result;
}

} // namespace MiniFilterRules

// ---------------------------------------------------------------------------------------------
// The form

TEditMiniFilterForm::TEditMiniFilterForm(TComponent *owner)
    : TKvxTitleForm(owner)
{}

TEditMiniFilterForm::~TEditMiniFilterForm() = default;

// The tag tells the key handlers where the edit stands: 1 for a single value, 0 for the first
// value of a range and 2 for its second. A wrong tag would send Enter and the arrow keys to the
// wrong control.
TKvxActiveEdit *TEditMiniFilterForm::MakeEdit(const char *name, int tag, int left, int top,
                                              int width)
{
    auto *edit = new TKvxActiveEdit(this);
    edit->SetName(QLatin1String(name));
    edit->SetParent(this);
    edit->SetTag(tag);
    edit->SetBounds(left, top, width, 17);
    edit->Font()->SetName(QStringLiteral("Tahoma"));
    edit->Font()->SetHeight(-12);
    edit->Font()->SetStyle(fsBold);
    edit->SetColor(clPaper);
    edit->OnKeyDown = [this](QObject *sender, WORD &key, TShiftState shift) {
        aKeyDown(sender, key, shift);
    };
    edit->OnKeyPress = [this](QObject *sender, QChar &key) { aKeyPress(sender, key); };
    return edit;
}

void TEditMiniFilterForm::BuildComponents()
{
    SetName(QStringLiteral("EditMiniFilterForm"));
    SetCaption(QStringLiteral("Caut inregistrari care au :"));
    SetBorderStyle(bsDialog);
    SetBorderWidth(5);
    SetClientWidth(352);
    SetClientHeight(193);
    SetColor(clGray);
    SetKeyPreview(true);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-11);

    KvxTitleBar1 = new TKvxTitleBar(this);
    KvxTitleBar1->SetName(QStringLiteral("KvxTitleBar1"));
    KvxTitleBar1->SetParent(this);
    KvxTitleBar1->SetCaption(Caption());
    KvxTitleBar1->SetStartColor(clGray);
    KvxTitleBar1->SetEndColor(clGray);

    PDisplayName = new TPanel(this);
    PDisplayName->SetName(QStringLiteral("PDisplayName"));
    PDisplayName->SetParent(this);
    PDisplayName->SetBounds(0, 25, 352, 34);
    PDisplayName->SetAnchors(akLeft | akTop | akRight);
    PDisplayName->SetAlignment(taLeftJustify);
    for (int i = 0; i < 2; ++i) {
        auto *font = new TKvxTouchButton(this);
        font->SetName(QStringLiteral("BFont%1").arg(i + 1));
        font->SetParent(PDisplayName);
        // Counts from the right edge: the buttons start at 288 and 318, each 28 wide, which leaves
        // a gap of 2 between them.
        font->SetBounds(352 - 30 * (2 - i) - 4, 3, 28, 28);
        font->SetCaption(QStringLiteral("Font"));
        font->SetCaptionVisible(false);
    }

    Pozitie = new TKvxActiveListBox(this);
    Pozitie->SetName(QStringLiteral("Pozitie"));
    Pozitie->SetParent(this);
    Pozitie->SetBounds(19, 65, 185, 90);
    Pozitie->Font()->SetName(QStringLiteral("Tahoma"));
    Pozitie->Font()->SetHeight(-15);
    Pozitie->SetItemHeight(18);
    // These rows are replaced in DoShow by the relations of the actual column kind.
    for (const char *text : {"..egal cu", "..diferit de ", "..mai mare sau egal cu ",
                             "..mai mic sau egal cu ", "..in intervalul"})
        Pozitie->Items()->Add(QLatin1String(text));
    Pozitie->OnChange = [this](QObject *sender) { PozitieChange(sender); };
    Pozitie->OnKeyPress = [this](QObject *sender, QChar &key) { PozitieKeyPress(sender, key); };

    // The tops follow the list's rows, which start at 65 and are 18 high, so an edit appears
    // beside the relation it belongs to. The two range edits share the last row.
    EEgal = MakeEdit("EEgal", 1, 179, 65, 169);
    EDiferit = MakeEdit("EDiferit", 1, 179, 82, 169);
    EMaiMare = MakeEdit("EMaiMare", 1, 179, 100, 169);
    EMaiMic = MakeEdit("EMaiMic", 1, 179, 118, 169);
    EStart = MakeEdit("EStart", 0, 146, 136, 96);
    EEnd = MakeEdit("EEnd", 2, 252, 135, 96);

    LDoar = new TKvxActiveLabel(this);
    LDoar->SetName(QStringLiteral("KvxActiveLabel1"));
    LDoar->SetParent(this);
    LDoar->SetBounds(20, 157, 150, 18);
    LDoar->Font()->SetName(QStringLiteral("Tahoma"));
    LDoar->Font()->SetHeight(-15);
    LDoar->SetCaption(QStringLiteral("..doar inregistrarile"));

    rgFiltruNull = new TKvxRadioGroup(this);
    rgFiltruNull->SetName(QStringLiteral("rgFiltruNull"));
    rgFiltruNull->SetParent(this);
    rgFiltruNull->SetBounds(179, 155, 169, 34);
    rgFiltruNull->SetColumns(2);
    rgFiltruNull->Items()->Add(QStringLiteral("null"));
    rgFiltruNull->Items()->Add(QStringLiteral("not null"));
    // With "not null" preselected, confirming a text, number or date column with no value typed
    // writes "!?".
    rgFiltruNull->SetItemIndex(MiniFilterRules::NotNullChosen);
}

void TEditMiniFilterForm::DoCreate()
{
    // The dialog runs no per-form SQL script.
    SkipSQLParams = true;
    TKvxTitleForm::DoCreate();
}

TKvxActiveEdit *TEditMiniFilterForm::RowEdit(int row) const
{
    return row >= 0 && row <= kRangeRow ? ELine[row][0] : nullptr;
}

void TEditMiniFilterForm::FocusControlOf(TWinControl *control)
{
    // Asked while the dialog is being shown, before its window is: the control becomes the one
    // the window gives the focus to once the window system activates it.
    if (control && control->Visible() && control->Enabled())
        SetActiveControl(control);
}

void TEditMiniFilterForm::DoShow()
{
    TKvxTitleForm::DoShow();
    // Filled here because the edits must exist first. RowEdit answers nullptr for the rows until
    // this has run.
    ELine = {{{EEgal, nullptr},
              {EDiferit, nullptr},
              {EMaiMare, nullptr},
              {EMaiMic, nullptr},
              {EStart, EEnd}}};
    Pozitie->Items()->Clear();
    for (const QString &relation : Relations(DataType))
        Pozitie->Items()->Add(relation);
    Pozitie->SetItemIndex(0);
    // Called directly, so the visible edit fits row 0 whether or not SetItemIndex raises OnChange.
    PozitieChange(Pozitie);
    // A yes/no column has no edit to type in, so the list itself gets the focus. The focus comes
    // after PozitieChange because FocusControlOf ignores a hidden control.
    FocusControlOf(IsYesNo(DataType) ? static_cast<TWinControl *>(Pozitie) : EEgal);
}

void TEditMiniFilterForm::PozitieChange(QObject *)
{
    // Hiding the edits first means that just those of the chosen row are left visible, and none
    // when no row is chosen.
    for (TKvxActiveEdit *edit : {EEgal, EDiferit, EMaiMare, EMaiMic, EStart, EEnd})
        edit->SetVisible(false);
    if (IsYesNo(DataType))
        return;
    const int row = Pozitie->ItemIndex();
    if (TKvxActiveEdit *edit = RowEdit(row))
        edit->SetVisible(true);
    // RowEdit gives the first edit of a row, so the second one of the range needs its own step.
    if (row == kRangeRow)
        EEnd->SetVisible(true);
}

void TEditMiniFilterForm::PozitieKeyPress(QObject *, QChar &key)
{
    if (key != QLatin1Char('\r'))
        return;
    // The Enter is used up here, so it is not handled again after the focus has moved or the
    // dialog has ended.
    key = QChar();
    if (IsYesNo(DataType))
        SetModalResult(mrOk);
    else
        FocusControlOf(RowEdit(Pozitie->ItemIndex()));
}

void TEditMiniFilterForm::aKeyPress(QObject *sender, QChar &key)
{
    // The key filter runs first and may clear the key. A cleared key is dropped before the Enter
    // and Escape tests, so those two work only if the filter lets them through.
    KvxDBFilterMath::FilterCellKey(DataType, key);
    if (key.isNull())
        return;
    const auto *edit = qobject_cast<TKvxActiveEdit *>(sender);
    if (key == QLatin1Char('\r')) {
        key = QChar();
        // Enter in the first range edit goes on to the second one. From there, or from a
        // single-value edit, it confirms the dialog.
        if (edit && edit->Tag() == 0)
            FocusControlOf(EEnd);
        else
            SetModalResult(mrOk);
    } else if (key == QChar(0x1B)) {
        key = QChar();
        SetModalResult(mrCancel);
    }
}

void TEditMiniFilterForm::aKeyDown(QObject *sender, WORD &key, TShiftState)
{
    const auto *edit = qobject_cast<TKvxActiveEdit *>(sender);
    // A sender that is not an edit gets -1, which matches none of the tags, so Left and Right are
    // left alone for it.
    const int tag = edit ? edit->Tag() : -1;
    switch (key) {
    case VK_LEFT:
        // Left goes back one step: from a single value to the list, from the second range value to
        // the first. In the first range edit the key keeps its normal use.
        if (tag == 1)
            FocusControlOf(Pozitie);
        else if (tag == 2)
            FocusControlOf(EStart);
        else
            return;
        break;
    case VK_RIGHT:
        if (tag != 0)
            return;
        FocusControlOf(EEnd);
        break;
    case VK_UP:
    case VK_DOWN:
        // The list moves by the key, then its Enter focuses the new row's edit.
        PostMessage(Pozitie, WM_KEYDOWN, key);
        // Posted messages are handled in order and after this handler returns, so the list has
        // moved before it sees the Enter. In a yes/no column that Enter would confirm the dialog,
        // but there the edits that lead here are hidden.
        PostMessage(Pozitie, WM_CHAR, '\r');
        FocusControlOf(Pozitie);
        break;
    default:
        return;
    }
    // Reached only when the key was acted on. The other paths return earlier and leave the key to
    // the edit.
    key = 0;
}

bool TEditMiniFilterForm::CloseQuery()
{
    // Cleared first, so a cancelled dialog leaves no text from an earlier close attempt.
    Rezultat.clear();
    if (ModalResult() == mrOk) {
        const int row = Pozitie->ItemIndex();
        const TKvxActiveEdit *edit = RowEdit(row);
        // The second value is passed for whichever row is chosen, and Compose reads it for the
        // range row alone.
        Rezultat = MiniFilterRules::Compose(DataType, row, edit ? edit->Text() : QString(),
                                            EEnd->Text(), rgFiltruNull->ItemIndex());
    }
    return TKvxTitleForm::CloseQuery();
}

// ---------------------------------------------------------------------------------------------

TEditMiniFilterForm *CurrentMiniFilter()
{
    return Shown().data();
}

void ShowMiniFilter(TKvxStringGrid *filterGrid, const QString &title, int dataType)
{
    if (!filterGrid || Shown())
        return;
    // The modal loop below runs other code, which may destroy the grid. The guarded pointer is
    // therefore tested before the grid is used again.
    QPointer<TKvxStringGrid> grid(filterGrid);
    const auto focusGrid = [&grid] {
        if (grid && grid->CanFocus())
            grid->SetFocus();
    };
    std::unique_ptr<TEditMiniFilterForm> form(TForm::Create<TEditMiniFilterForm>(nullptr));
    Shown() = form.get();
    try {
        // The cell is fixed before the dialog opens, so the text lands there even if the grid's
        // current cell has moved meanwhile.
        const int col = filterGrid->Col();
        const int row = filterGrid->Row();
        const QRect cell = filterGrid->CellRect(col, row);
        // The point is the cell's left edge, one row height below its top, turned into screen
        // coordinates for the form.
        const QPoint at = filterGrid->ClientToScreen(
            QPoint(cell.left(), cell.top() + filterGrid->RowHeights(row)));
        form->SetLeft(at.x());
        form->SetTop(at.y());
        form->DataType = dataType;
        form->PDisplayName->SetCaption(QStringLiteral("  ") + title);
        QString result;
        if (form->ShowModal() == mrOk)
            result = form->Rezultat;
        // An empty result, from a cancel or from nothing chosen, leaves the cell as it was.
        if (!result.isEmpty() && grid) {
            const QString old = grid->Cells(col, row);
            // A cell that holds "5/" and gets "=3" becomes "5/;=3".
            if (!old.isEmpty())
                result.prepend(QLatin1Char(';'));
            grid->SetCells(col, row, old + result);
        }
    } catch (...) {
        // The same clean-up as on the normal path, in the same order: the form goes first, then
        // the grid gets the focus back, and the exception travels on to the caller.
        form.reset();
        Shown() = nullptr;
        focusGrid();
        throw;
    }
    form.reset();
    Shown() = nullptr;
    focusGrid();
}

void KvxEditMiniFilterInit()
{
    // Repeated start-up calls register the class a single time, also when they come from several
    // threads.
    static std::once_flag once;
    std::call_once(once, [] { RegisterClass<TEditMiniFilterForm>(); });
}
