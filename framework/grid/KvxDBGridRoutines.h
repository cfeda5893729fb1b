#pragma once
// Routines that the grid, its editor, its columns and the framework's forms share: value lists
// of "value==text" items, the cell text drawn through one shared off-screen bitmap, sorting a
// local dataset by one field, positioning on the nearest text, posting an edited record,
// checking an edited text before it reaches its field, and dropping one pending message.

#include "platform/rtl/Alignment.h"

#include <QRect>
#include <QString>
#include <QVariant>

class TCanvas;
class TControl;
class TDataSet;
class TField;
class TMemTable;
class TStringList;
class TStrings;

namespace KvxDBGridRoutines {

// The grids count themselves as users of the shared cell bitmap: the first makes it, the last
// frees it.
void AcquireCellBitmap();
void ReleaseCellBitmap();
// The number of users (for tests).
int CellBitmapUsers();
// The shared bitmap's size; it only grows.
QSize CellBitmapSize();

// What a text too wide for its cell shows: its part that fits (a caption), the part with an
// ellipsis at the end (a value's text), or "#" marks across the cell (a number or a date, whose
// part would read as another value).
enum class TCellFit { Clip, Ellipsis, WholeOrMarks };

// Draws text (one "*" per character when hidden) in the canvas's font and brush over rect, at
// (dx, dy) inside it, fitted to it as fit says. The cell is composed off-screen and copied, so
// it is painted once.
void DrawCellText(TCanvas *canvas, const QRect &rect, int dx, int dy, const QString &text,
                  TAlignment alignment, bool hidden, TCellFit fit = TCellFit::Clip);

// "1==Activ": text Activ, value 1 (both trimmed); a plain item is both.
QString ItemText(const QString &item);
QString ItemValue(const QString &item);
// The first item that begins, trimmed, with value + "=="; -1 when none.
int IndexOfValue(const QString &value, const TStrings *list);
// Appends the pieces of text between separators (empty inner pieces too; the rest after the
// last separator only when not empty).
void SplitToList(const QString &text, const QString &separator, TStringList *list);
// The first item whose display part equals text (trimmed, case significant); -1 when none.
int IndexOfText(const QString &text, const TStrings *list);
// The display text of the field's value through the list; answers the list index used. A
// string field whose value is not a number raises the conversion error.
int LookupDisplayText(const TField *field, QString &text, const TStrings *list);
// The field takes the value of the list item whose display part is text, else value.
void LookupFieldValue(TField *field, const QString &text, const QVariant &value,
                      const TStrings *list);

// Index names of local sorts: the field name and "__IdxA" or "__IdxD".
QString SortIndexName(const QString &fieldName, bool descending);
// True when the named index exists or (with createIt) was made: ascending with nulls first,
// descending with nulls last. Errors give false.
bool EnsureSortIndex(TMemTable *dataSet, const QString &fieldName, bool createIt, bool descending);
// Sorts a local dataset by one field (a search table by its own index).
void SortDataSetByField(TDataSet *dataSet, const QString &fieldName, bool descending);
// Positions the dataset on the record nearest to text by its current index (a search table by
// its own nearest search); errors are swallowed.
void FindNearestText(TDataSet *dataSet, const QString &text);

// Posts the dataset when it is editing, inserting or setting a key; nothing otherwise.
void PostIfEditing(TDataSet *dataSet);

// Date and time fields: ClearEmptyDateText; number fields: CheckNumberText.
void CheckEditText(const TField *field, QString &text);
// Empties a text that is only the blank picture of the field's date mask.
void ClearEmptyDateText(const TField *field, QString &text);
// Removes thousand separators; for an FMTBcd field with a precision checks that the text fits
// it, else empties the text and raises "Valoarea depaseste precizia coloanei".
void CheckNumberText(const TField *field, QString &text);

// The quit message of the posted-message queue.
constexpr unsigned WM_QUIT = 0x0012;
// Removes one pending message msg for control; a removed quit is posted again.
void DiscardMessage(TControl *control, unsigned msg);

} // namespace KvxDBGridRoutines
