/*
 * These functions turn stored field values into shown texts and back through "value==text" lists,
 * compose cell drawings off-screen, and sort, search and post a dataset. Reading goes through
 * LookupDisplayText and writing through LookupFieldValue, and both match list items by the same
 * separator. Drawings share one bitmap, made and resized under a lock and freed by a user count,
 * so AcquireCellBitmap and ReleaseCellBitmap must be called in pairs. Sorting makes its index on
 * demand, and the nearest-text search works on whichever index is current.
 */
#include "framework/grid/KvxDBGridRoutines.h"

#include "framework/grid/KvxDBSearchTable.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Messages.h"

#include <memory>
#include <mutex>

namespace KvxDBGridRoutines {

namespace {

const QString Separator = QStringLiteral("==");

struct TCellBitmap
{
    // Null until the first user arrives or the first drawing needs it, and null again after the
    // last release.
    std::unique_ptr<TBitmap> Bitmap;
    int Users = 0;
    // Held by a drawing until its copy is done, so a release cannot free the bitmap while a cell
    // is being composed in it.
    std::mutex Lock;
};

TCellBitmap &Shared()
{
    // A function-local static is built on first use, so the order in which other static objects
    // are built does not matter.
    static TCellBitmap shared;
    return shared;
}

unsigned AlignmentFlag(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return DT_RIGHT;
    case taCenter:
        return DT_CENTER;
    case taLeftJustify:
        break;
    }
    return DT_LEFT;
}

bool IsIntegerLike(TFieldType type)
{
    // ftFloat is left out, so LookupDisplayText gives an empty text for such a field and
    // LookupFieldValue does not write it.
    return type == ftSmallint || type == ftInteger || type == ftBCD || type == ftFMTBcd ||
           type == ftByte;
}

bool IsDateLike(TFieldType type)
{
    return type == ftDate || type == ftDateTime || type == ftTimeStamp;
}

// The display text of the item at index (or the "!=" default) for an integer-like value.
void ListText(int &result, const QString &value, const TStrings *list, bool withDefault,
              QString &text)
{
    // An item that names the value wins over the position. With "5==Open" and "7==Closed", value 7
    // arrives with result 6 and leaves with result 1 and the text "Closed".
    const int found = IndexOfValue(value, list);
    if (found >= 0) {
        result = found;
        text = ItemText(list->Strings(found));
    } else if (result >= 0 && result < list->Count()) {
        // No item names the value, so it counts as a one-based position: with the plain items
        // "Low" and "High", value 2 arrives as result 1 and shows "High".
        text = list->Strings(result).trimmed();
    } else if (withDefault) {
        // The search runs from the end, so the last "!=" item is the default when there are
        // several. Result keeps its value, which lies outside the list here.
        for (int i = list->Count() - 1; i >= 0; --i) {
            const QString item = list->Strings(i);
            if (item.startsWith(QLatin1String("!="))) {
                text = item.mid(2);
                break;
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The shared cell bitmap

void AcquireCellBitmap()
{
    TCellBitmap &shared = Shared();
    const std::lock_guard guard(shared.Lock);
    // The count is tested and raised under the lock, so two grids created at once cannot both find
    // zero and make the bitmap twice.
    if (shared.Users++ == 0)
        shared.Bitmap = std::make_unique<TBitmap>(1, 1);
}

void ReleaseCellBitmap()
{
    TCellBitmap &shared = Shared();
    const std::lock_guard guard(shared.Lock);
    // The test for zero comes first, so a release without a matching acquire leaves the count at
    // zero.
    if (shared.Users > 0 && --shared.Users == 0)
        shared.Bitmap.reset();
}

int CellBitmapUsers()
{
    return Shared().Users;
}

QSize CellBitmapSize()
{
    const TCellBitmap &shared = Shared();
    return shared.Bitmap ? QSize(shared.Bitmap->Width(), shared.Bitmap->Height()) : QSize();
}

void DrawCellText(TCanvas *canvas, const QRect &rect, int dx, int dy, const QString &text,
                  TAlignment alignment, bool hidden, TCellFit fit)
{
    TCellBitmap &shared = Shared();
    const std::lock_guard guard(shared.Lock);
    const int w = rect.width();
    const int h = rect.height();
    if (w <= 0 || h <= 0)
        return;
    // A grid drawing without having counted itself in (a descendant's own canvas) still gets
    // a bitmap, kept until the last grid goes.
    if (!shared.Bitmap)
        shared.Bitmap = std::make_unique<TBitmap>(1, 1);
    TBitmap *bitmap = shared.Bitmap.get();
    // Each side grows on its own: a bitmap of 200 by 20 asked for 100 by 30 becomes 200 by 30, and
    // later cells of either size need no resizing.
    if (bitmap->Width() < w || bitmap->Height() < h)
        bitmap->SetSize(std::max(bitmap->Width(), w), std::max(bitmap->Height(), h));
    TCanvas *target = bitmap->Canvas();
    // Font and brush are taken anew for each cell, because the shared canvas still holds what the
    // previous cell set, perhaps for another grid.
    target->Font()->Assign(canvas->Font());
    target->Brush()->Assign(canvas->Brush());
    target->Brush()->SetStyle(bsSolid);
    target->FillRect(QRect(0, 0, w, h));
    QString shown = hidden ? QString(text.size(), QLatin1Char('*')) : text;
    if (!shown.isEmpty()) {
        // The background is already filled, so the text is drawn without one of its own.
        target->Brush()->SetStyle(bsClear);
        QRect textRect = Rect(dx, dy, w - 1, h - 1);
        unsigned flags = AlignmentFlag(alignment) | DT_EXPANDTABS | DT_NOPREFIX;
        if (fit != TCellFit::Clip)
            flags |= DT_END_ELLIPSIS;
        // A hidden text is already a row of asterisks, which cannot be misread as another number,
        // so it is only shortened with an ellipsis.
        if (fit == TCellFit::WholeOrMarks && !hidden)
            shown = CellTextThatFits(*target, shown, textRect.width(), true);
        target->DrawText(shown, textRect, flags);
    }
    canvas->CopyRect(rect, target, QRect(0, 0, w, h));
}

// ---------------------------------------------------------------------------------------------
// Value lists

QString ItemText(const QString &item)
{
    // Only the first separator splits the item, so "1==a==b" gives "a==b". A plain item comes back
    // untrimmed.
    const qsizetype at = item.indexOf(Separator);
    return at < 0 ? item : item.mid(at + Separator.size()).trimmed();
}

QString ItemValue(const QString &item)
{
    const qsizetype at = item.indexOf(Separator);
    return at < 0 ? item : item.left(at).trimmed();
}

int IndexOfValue(const QString &value, const TStrings *list)
{
    if (!list)
        return -1;
    // The separator belongs to the prefix, so value 1 does not match "10==Ten".
    const QString prefix = value + Separator;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Strings(i).trimmed().startsWith(prefix))
            return i;
    return -1;
}

void SplitToList(const QString &text, const QString &separator, TStringList *list)
{
    // An empty separator would be found at the same place again and again and the loop below would
    // not end, so the whole text becomes one piece.
    if (separator.isEmpty()) {
        if (!text.isEmpty())
            list->Add(text);
        return;
    }
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, from)) {
        list->Add(text.mid(from, at - from));
        from = at + separator.size();
    }
    // "a;;b;" split at ";" has added "a", an empty piece and "b" by now. Nothing follows the last
    // separator, so no fourth piece is added.
    if (from < text.size())
        list->Add(text.mid(from));
}

int IndexOfText(const QString &text, const TStrings *list)
{
    if (!list)
        return -1;
    const QString wanted = text.trimmed();
    for (int i = 0; i < list->Count(); ++i) {
        const QString item = list->Strings(i).trimmed();
        const QStringList pieces = item.split(Separator);
        const QString shown = pieces.size() == 2 ? pieces.at(1) : pieces.at(0);
        if (shown.trimmed() == wanted)
            return i;
    }
    return -1;
}

int LookupDisplayText(const TField *field, QString &text, const TStrings *list)
{
    text.clear();
    // A missing or null field also answers 0, the index of the first item, so only the text tells
    // these cases apart.
    int result = 0;
    if (!field) {
        text = QStringLiteral("?!");
        return result;
    }
    if (field->IsNull()) {
        text = QStringLiteral(" ");
        return result;
    }
    const TFieldType type = field->DataType();
    if (IsIntegerLike(type)) {
        // Values count from one and list positions from zero. ListText replaces this position when
        // an item names the value itself.
        result = field->AsInteger() - 1;
        if (list)
            ListText(result, field->AsString(), list, true, text);
    } else if (type == ftString || type == ftWideString) {
        const QString value = field->AsString();
        bool ok = false;
        const int number = value.trimmed().toInt(&ok);
        // The text must be a number even when no list is given, because the answered index is
        // derived from it.
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        result = number - 1;
        if (list)
            ListText(result, value, list, false, text);
    } else if (type == ftBoolean) {
        // The list holds the text for false first and the text for true second. The item is shown
        // whole, without splitting at the separator.
        result = field->AsBoolean() ? 1 : 0;
        if (list && result < list->Count())
            text = list->Strings(result);
    }
    return result;
}

void LookupFieldValue(TField *field, const QString &text, const QVariant &value,
                      const TStrings *list)
{
    if (!field)
        return;
    const TFieldType type = field->DataType();
    if (type == ftString) {
        QString s = value.toString();
        if (list) {
            const int found = IndexOfText(text, list);
            if (found >= 0)
                s = ItemValue(list->Strings(found));
        }
        field->SetAsString(s);
    } else if (IsIntegerLike(type)) {
        int n = value.toInt();
        if (list) {
            const int found = IndexOfText(text, list);
            if (found >= 0) {
                const QString item = list->Strings(found);
                // "7==Closed" stores 7, while a plain item stores its one-based position, which
                // undoes the subtraction in LookupDisplayText: the second item stores 2.
                n = item.contains(Separator) ? ItemValue(item).toInt() : found + 1;
            }
        }
        field->SetAsInteger(n);
    } else if (type == ftBoolean) {
        field->SetAsBoolean(value.toBool());
    }
}

// ---------------------------------------------------------------------------------------------
// Local sorting and searching

QString SortIndexName(const QString &fieldName, bool descending)
{
    // Each direction has its own name, so both indexes of a field can exist together and turning
    // the order back reuses the one already made.
    return fieldName + (descending ? QStringLiteral("__IdxD") : QStringLiteral("__IdxA"));
}

bool EnsureSortIndex(TMemTable *dataSet, const QString &fieldName, bool createIt, bool descending)
{
    if (!dataSet)
        return false;
    const QString name = SortIndexName(fieldName, descending);
    const TIndexDefs &defs = dataSet->IndexDefs();
    for (int i = 0; i < defs.Count(); ++i)
        if (defs.Items(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    if (!createIt)
        return false;
    try {
        if (descending)
            dataSet->AddIndex(name, fieldName, TIndexOptions(ixDescending) | ixNullsLast,
                              fieldName);
        else
            dataSet->AddIndex(name, fieldName, ixNullsFirst);
        return true;
    } catch (const std::exception &) {
        // SortDataSetByField takes this answer as a reason to leave the current index in place.
        return false;
    }
}

void SortDataSetByField(TDataSet *dataSet, const QString &fieldName, bool descending)
{
    if (!dataSet)
        return;
    if (auto *search = qobject_cast<TKvxDBSearchTable *>(dataSet)) {
        search->SwitchToFieldIndex(fieldName);
        return;
    }
    auto *table = qobject_cast<TMemTable *>(dataSet);
    if (!table || !table->FindField(fieldName) ||
        !EnsureSortIndex(table, fieldName, true, descending))
        return;
    // This is read before the name changes. Only a table that had no index goes to its first
    // record; one that switches indexes is not moved here.
    const bool hadIndex = !table->IndexName().isEmpty();
    table->SetIndexName(SortIndexName(fieldName, descending));
    if (table->Active() && !hadIndex)
        table->First();
}

void FindNearestText(TDataSet *dataSet, const QString &text)
{
    if (!dataSet)
        return;
    try {
        if (auto *search = qobject_cast<TKvxDBSearchTable *>(dataSet)) {
            search->FindNearest({QVariant(text)});
            return;
        }
        if (auto *table = qobject_cast<TMemTable *>(dataSet))
            table->FindNearest({QVariant(text)});
    } catch (const std::exception &) {
        // A text the index cannot compare leaves the dataset where it was.
    }
}

void PostIfEditing(TDataSet *dataSet)
{
    const TDataSetState state = dataSet->State();
    if (state == dsEdit || state == dsInsert || state == dsSetKey)
        dataSet->Post();
}

// ---------------------------------------------------------------------------------------------
// Edited texts

void CheckEditText(const TField *field, QString &text)
{
    if (!field)
        return;
    const TFieldType type = field->DataType();
    if (IsDateLike(type))
        ClearEmptyDateText(field, text);
    else if (type == ftSmallint || type == ftInteger || type == ftFloat || type == ftBCD ||
             type == ftFMTBcd || type == ftByte)
        CheckNumberText(field, text);
}

void ClearEmptyDateText(const TField *field, QString &text)
{
    const QString mask = field ? field->EditMask() : QString();
    // The separator is the third character of the mask, so "99.99.9999" gives a blank of two
    // spaces, a point, two spaces, a point and four spaces. Without a field or with a shorter mask
    // the blank is eight spaces.
    const QString sep = mask.size() >= 3 ? QString(mask.at(2)) : QString();
    const QString blank =
        QStringLiteral("  ") + sep + QStringLiteral("  ") + sep + QStringLiteral("    ");
    if (text == blank)
        text.clear();
}

void CheckNumberText(const TField *field, QString &text)
{
    if (text.isEmpty())
        return;
    text.remove(FormatSettings.ThousandSeparator);
    if (!field || field->DataType() != ftFMTBcd)
        return;
    const int precision = field->Precision();
    const int scale = field->Size();
    if (precision <= 0 || scale >= precision)
        return;
    // Only digits count against the precision: a sign or a decimal separator takes no place
    // of the column's, so "-123" and "123,45" fit NUMERIC(5,2).
    int digits = 0;
    int integerDigits = 0;
    bool inFraction = false;
    for (const QChar c : text) {
        if (c == FormatSettings.DecimalSeparator)
            inFraction = true;
        else if (c.isDigit()) {
            ++digits;
            if (!inFraction)
                ++integerDigits;
        }
    }
    // Leading zeros of the integer part take no place either.
    double value = 0;
    if (TryStrToFloat(text, value)) {
        // The sign is dropped and no exponent or decimals are written, so the length is the number
        // of integer digits. A text that does not convert keeps the count from the loop.
        const QString whole = QString::number(std::abs(std::trunc(value)), 'f', 0);
        integerDigits = whole == QLatin1String("0") ? 0 : static_cast<int>(whole.size());
    }
    // Both limits are needed: in NUMERIC(5,2) "1234" has only four digits but exceeds the three
    // integer places, while "123,456" keeps to three integer places but has six digits.
    if (digits > precision || integerDigits > precision - scale) {
        // The caller's text is emptied before the throw, so a handler that carries on does not
        // find the rejected number in it.
        text.clear();
        throw Exception(QStringLiteral("Valoarea depaseste precizia coloanei"));
    }
}

// ---------------------------------------------------------------------------------------------
// Messages

void DiscardMessage(TControl *control, unsigned msg)
{
    TMessage message;
    if (!PeekMessage(message, control, msg, msg, PM_REMOVE))
        return;
    // A quit can come back in place of the message asked for. Dropping it would keep the
    // application from ending, so it is posted again with its parameters.
    if (message.Msg == WM_QUIT)
        PostMessage(control, WM_QUIT, message.WParam, message.LParam);
}

} // namespace KvxDBGridRoutines
