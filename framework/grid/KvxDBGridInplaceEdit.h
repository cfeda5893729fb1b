#pragma once
// TKvxDBGridInplaceEdit: the framework grid's cell editor (module KvxDBGrids). To the
// data-aware grid's list editor it adds a pick list showing the display part of the column's
// "value==text" entries, its own painting of button cells and masked values, the calculator
// and the default month and year while typing, the on-screen keyboard in touch-screen mode,
// the jump from a code cell to the record it names (right press on the button), and its
// automation-script recorder line.
//
// The editor draws and tracks its button itself: the right ButtonWidth pixels, the whole cell
// for a lookup-only column. Cells whose text is chosen rather than typed (combo-only and
// lookup-only columns, read-only columns) are painted entirely by the editor; typed cells keep
// the line editor's text with its caret and selection.

#include "platform/db/DBTypes.h"
#include "platform/dbcontrols/DBGridInplaceEdit.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class TCanvas;
class TDataSource;
class TField;
class TKvxDBColumn;
class TKvxDBCustomGrid;

using TKvxDBPaintInplaceEvent =
    std::function<void(QObject *sender, TCanvas *canvas, const QRect &rect)>;

namespace KvxDBGridEdit {

// Date, date-time and timestamp fields.
bool IsDateType(TFieldType type);
// Fields whose "." becomes the decimal separator and whose text is a sum on Enter or "=".
bool IsDecimalType(TFieldType type);
// Fields whose "*" and "/" are typed as they are and whose sums are computed when written.
bool IsFloatOrFMTBcd(TFieldType type);
// Whether text holds "+", "-", "*" or "/".
bool HoldsOperator(const QString &text);
// The value of a typed sum as the cell shows it, rounded to CalcDecimals decimals when a
// product or quotient took part; nullopt when the text does not evaluate.
std::optional<QString> ComputeText(const QString &text);

} // namespace KvxDBGridEdit

class TKvxDBGridInplaceEdit : public TInplaceEditList
{
    Q_OBJECT
    // Kept for the designer and the layouts; input methods are not switched by the editor.
    Q_PROPERTY(int ImeMode MEMBER ImeMode)
    Q_PROPERTY(QString ImeName MEMBER ImeName)
public:
    explicit TKvxDBGridInplaceEdit(TComponent *owner);
    ~TKvxDBGridInplaceEdit() override;

    // The editor's recorder line: EKeysBuffer under its own name and hint.
    void AddWiz();

    // The width of the cell's button: the column's width for a lookup-only column, else the
    // system's vertical scroll-bar width.
    int ButtonWidth() const { return FButtonWidth; }
    // The button's rectangle (client coordinates); empty without a button.
    QRect ButtonRect() const;
    // The button is held down.
    bool Pressed() const { return FPressed; }
    // True while the editor takes over a new cell.
    bool InUpdateContents() const { return FInUpdateContents; }

    void UpdateContents() override;
    void DropDown() override;
    void CloseUp(bool accept) override;
    void EditButtonClick() override;

    // Copied from the grid's OnPaintInplaceEdit when the grid makes the editor.
    TKvxDBPaintInplaceEvent OnPaintInplaceEdit;
    // Keys typed since the last recorder line.
    QString EKeysBuffer;
    int ImeMode = 0;
    QString ImeName;

protected:
    bool DrawsOwnButton() const override { return true; }
    void ListChosen(bool accept) override;
    void BoundsChanged() override;
    void Click() override;
    void DblClick() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoEnter() override;
    void DoExit() override;
    bool QtEvent(QWidget *widget, QEvent *event) override;
    // Combo-only and lookup-only cells, and read-only ones, are painted whole by the editor.
    bool PaintsWholeCell() const override;
    void PaintCell(QPainter &painter, const QRect &clip) override;
    // A lookup-only or read-only cell shows no selection.
    bool AllowsSelection() const override;

private:
    TKvxDBCustomGrid *KvxGrid() const;
    // The column of the current cell; nullptr without one.
    TKvxDBColumn *CurrentColumn() const;
    bool ControlsDisabled() const;
    // The text changed by the editor itself reaches the grid as typed text does.
    void ApplyOwnText(const QString &text);
    // The line editor's text margins: 2 pixels around, and the button's width on the right.
    void ApplyTextRect();
    // The line editor's background: the column's colour, or FieldForColor's lightened.
    void ApplyBackground();
    // The text the editor shows for the column (lookup or pick-list display text).
    QString DisplayText(TKvxDBColumn *column) const;
    void Paint(TCanvas &canvas);
    void PaintButton(TCanvas &canvas, TKvxDBColumn *column);
    void KeyDownChosenCell(WORD &key, TShiftState shift, TKvxDBColumn *column);
    void CopyDisplayText(TKvxDBColumn *column);
    // The calculator on Enter or "=": the text replaced by the computed value. False when the
    // text does not evaluate.
    bool EvaluateText();
    void CompleteDefaultMonthYear();
    // The right press on the button of a lookup-only code cell: the record it names opens in
    // its data module. False when nothing opened and the press goes on as a plain one.
    bool ShowRecordOfCell(TMouseButton button, int x, int y);

    // A drop-down for lookup fields; no cell edits through it (FUseDataList stays false).
    QPointer<TWinControl> FDataList;
    bool FUseDataList = false;
    std::unique_ptr<TDataSource> FLookupSource;
    std::unique_ptr<TCanvas> FCanvas;
    bool FInUpdateContents = false;
    int FButtonWidth = 16;
    bool FPressed = false;
    bool FPainting = false;
    // The pick-list item the Home and Down keys stand on while the list is closed.
    int FPickIndex = -1;
};
