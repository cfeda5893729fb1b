/*
 * Implements an abstract list of lines, with text, delimited, name=value and file forms built on a
 * few virtual primitives, and a concrete list that stores its lines in FItems. Parsers clear the
 * list and feed it through Add, which reaches AddObject, so a sorted list places lines and applies
 * its duplicate rule during loading too. Lookups and sorting share the virtual CompareStrings, and
 * the binary search in Find depends on FItems being in that order while FSorted is set. Multi-step
 * changes run inside Updating, and BeginUpdate and EndUpdate keep the nesting count that silences
 * the change events in between.
 */
#include "platform/rtl/Strings.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Updating.h"

#include <QByteArray>
#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Blanks and control codes, which separate items of delimited text unless it is strict.
bool IsBlank(QChar c)
{
    // NUL is left out because SetDelimited treats it as the end of the text, not as a separator.
    return c.unicode() >= 1 && c.unicode() <= 32;
}

QString Quoted(const QString &s, QChar quote)
{
    QString doubled = s;
    // Doubling lets ExtractQuoted tell an inner quote from the closing one: a"b is written as
    // "a""b".
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

// Reads a quoted string starting at text[pos] (the opening quote): a doubled quote stands for
// one quote, a single one ends the string; without a closing quote the rest of the text is
// taken. Leaves pos after what was read.
QString ExtractQuoted(const QString &text, qsizetype end, qsizetype &pos, QChar quote)
{
    QString result;
    ++pos;
    while (pos < end) {
        const QChar c = text[pos++];
        if (c != quote) {
            result += c;
            continue;
        }
        // pos is already past the quote just read, so this looks at its neighbour. In "a""b" the
        // second quote is followed by a third, giving one quote and the result a"b; the last quote
        // has no such neighbour and ends the loop.
        if (pos < end && text[pos] == quote) {
            result += quote;
            ++pos;
            continue;
        }
        break;
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TStrings

void TStrings::SetStrings(int index, const QString &value)
{
    // The object and number are read before Delete removes the line that carries them. The number
    // is set last because InsertObject has no parameter for it.
    Updating(*this, [&] {
        QObject *const object = Objects(index);
        const qint64 number = Numbers(index);
        Delete(index);
        InsertObject(index, value, object);
        SetNumbers(index, number);
    });
}

// These defaults suit a descendant that keeps no objects or numbers: reads give nullptr or 0, and
// writes are dropped without an error.
QObject *TStrings::Objects(int /*index*/) const
{
    return nullptr;
}

void TStrings::SetObjects(int /*index*/, QObject * /*object*/) {}

qint64 TStrings::Numbers(int /*index*/) const
{
    return 0;
}

void TStrings::SetNumbers(int /*index*/, qint64 /*value*/) {}

int TStrings::AddNumber(const QString &s, qint64 number, QObject *object)
{
    // AddObject may return the index of a line already there, when a sorted list ignores a
    // duplicate. Comparing the counts tells the two cases apart, so the existing line keeps its
    // number.
    const int countBefore = Count();
    const int index = AddObject(s, object);
    if (index >= 0 && Count() > countBefore)
        SetNumbers(index, number);
    return index;
}

int TStrings::Add(const QString &s)
{
    return AddObject(s, nullptr);
}

int TStrings::AddObject(const QString &s, QObject *object)
{
    const int index = Count();
    InsertObject(index, s, object);
    return index;
}

void TStrings::AddStrings(const TStrings *strings)
{
    Updating(*this, [&] {
        // The count is taken once, so the loop still ends when a list is added to itself.
        const int count = strings->Count();
        for (int i = 0; i < count; ++i)
            AddNumber(strings->Strings(i), strings->Numbers(i), strings->Objects(i));
    });
}

void TStrings::Exchange(int index1, int index2)
{
    Updating(*this, [&] {
        // The first line is saved whole before it is overwritten. Strings are set before objects
        // and numbers, since the default SetStrings deletes and reinserts the line.
        const QString s1 = Strings(index1);
        QObject *const object1 = Objects(index1);
        const qint64 number1 = Numbers(index1);
        SetStrings(index1, Strings(index2));
        SetObjects(index1, Objects(index2));
        SetNumbers(index1, Numbers(index2));
        SetStrings(index2, s1);
        SetObjects(index2, object1);
        SetNumbers(index2, number1);
    });
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    // Both indexes are checked before anything changes, so a bad target loses no line.
    if (newIndex < 0 || newIndex >= Count())
        RaiseListIndexError(newIndex);
    Updating(*this, [&] {
        const QString s = Strings(curIndex);
        QObject *const object = Objects(curIndex);
        const qint64 number = Numbers(curIndex);
        // Detach the object first so that a list owning its objects does not free it.
        SetObjects(curIndex, nullptr);
        Delete(curIndex);
        // newIndex is the final position, counted after the deletion. Moving 0 to 2 in A, B, C
        // leaves B, C and then inserts at 2, giving B, C, A.
        InsertObject(newIndex, s, object);
        SetNumbers(newIndex, number);
    });
}

int TStrings::IndexOf(const QString &s) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        if (CompareStrings(Strings(i), s) == 0)
            return i;
    }
    return -1;
}

// Gives -1 for a line without a separator and 0 for one that starts with it, such as "=x", so
// callers test for >= 0 to accept an empty name.
int TStrings::NameLength(const QString &line) const
{
    return static_cast<int>(line.indexOf(FNameValueSeparator));
}

int TStrings::IndexOfName(const QString &name) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const QString line = Strings(i);
        const int length = NameLength(line);
        // A line without a separator never matches, not even when an empty name is sought.
        if (length >= 0 && CompareStrings(line.left(length), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const QObject *object) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        if (Objects(i) == object)
            return i;
    }
    return -1;
}

QString TStrings::Names(int index) const
{
    const QString line = Strings(index);
    const int length = NameLength(line);
    return length >= 0 ? line.left(length) : QString();
}

QString TStrings::Values(const QString &name) const
{
    const int index = IndexOfName(name);
    // A missing name and a name with nothing after the separator both read as an empty string;
    // IndexOfName tells them apart.
    return index >= 0 ? ValueFromIndex(index) : QString();
}

void TStrings::SetValues(const QString &name, const QString &value)
{
    const int index = IndexOfName(name);
    // An empty value for a name that is not in the list changes nothing. Replacing the value of an
    // existing name goes through SetStrings, which a sorted TStringList refuses with EListError.
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    const QString line = name + FNameValueSeparator + value;
    // A new pair is added whole, so that a sorted list places it by its full text.
    if (index < 0)
        Add(line);
    else
        SetStrings(index, line);
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString line = Strings(index);
    const int length = NameLength(line);
    // The first separator splits the line, so "a=b=c" has the name "a" and the value "b=c".
    return length >= 0 ? line.mid(length + 1) : QString();
}

void TStrings::SetValueFromIndex(int index, const QString &value)
{
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    // A negative index adds a line with an empty name, such as "=5". A line without a separator
    // has no name to keep, so "abc" set to "5" also becomes "=5".
    if (index < 0)
        Add(FNameValueSeparator + value);
    else
        SetStrings(index, Names(index) + FNameValueSeparator + value);
}

QString TStrings::Text() const
{
    QString result;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        // The last line gets a break too, so a list of one empty line gives a lone break and
        // differs from an empty list, which gives an empty string.
        result += Strings(i);
        result += FLineBreak;
    }
    return result;
}

void TStrings::SetText(const QString &value)
{
    Updating(*this, [&] {
        Clear();
        const qsizetype end = value.size();
        qsizetype pos = 0;
        // A break at the very end starts no further line: "a\r\nb\r\n" gives two lines, while
        // "a\n\nb" gives three with an empty one in the middle. FLineBreak plays no part in the
        // splitting.
        while (pos < end) {
            const qsizetype start = pos;
            while (pos < end && value[pos] != QLatin1Char('\r') && value[pos] != QLatin1Char('\n'))
                ++pos;
            Add(value.mid(start, pos - start));
            // Two separate tests take CR LF as one break and still accept either character alone.
            // LF followed by CR counts as two breaks.
            if (pos < end && value[pos] == QLatin1Char('\r'))
                ++pos;
            if (pos < end && value[pos] == QLatin1Char('\n'))
                ++pos;
        }
    });
}

QString TStrings::CommaText() const
{
    // The comma form has fixed characters and ignores the Delimiter, QuoteChar and StrictDelimiter
    // settings.
    return Delimited(QLatin1Char(','), QLatin1Char('"'), false);
}

void TStrings::SetCommaText(const QString &value)
{
    SetDelimited(value, QLatin1Char(','), QLatin1Char('"'), false);
}

QString TStrings::DelimitedText() const
{
    return Delimited(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const QString &value)
{
    SetDelimited(value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

// An item is quoted when it holds the quote, the delimiter or (unless strict) a blank; a list
// of one empty string is written as two quotes so that it reads back as one item.
QString TStrings::Delimited(QChar delimiter, QChar quote, bool strict) const
{
    const int count = Count();
    if (count == 1 && Strings(0).isEmpty())
        return QString(2, quote);
    QString result;
    for (int i = 0; i < count; ++i) {
        const QString s = Strings(i);
        // With a comma and not strict, the items a b and c"d become "a b","c""d". Empty items
        // among several need no quotes, since the delimiters around them mark their place: a list
        // of two empty strings is written as a single comma.
        const bool needsQuotes = std::any_of(s.begin(), s.end(), [&](QChar c) {
            return c == quote || c == delimiter || (!strict && IsBlank(c));
        });
        if (i > 0)
            result += delimiter;
        result += needsQuotes ? Quoted(s, quote) : s;
    }
    return result;
}

// Items are separated by the delimiter and, unless strict, by runs of blanks, which are
// otherwise skipped around items; a quoted item may hold anything. A delimiter at the very
// end adds an empty last item. A NUL character ends the text.
void TStrings::SetDelimited(const QString &value, QChar delimiter, QChar quote, bool strict)
{
    const qsizetype nul = value.indexOf(QChar(0));
    const qsizetype end = nul >= 0 ? nul : value.size();
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
        while (!strict && pos < end && IsBlank(value[pos]))
            ++pos;
    };
    Updating(*this, [&] {
        Clear();
        skipBlanks();
        while (pos < end) {
            // A quote counts as an opening one at the start of an item; inside an unquoted item it
            // is ordinary text. After the closing quote a new item may follow without a delimiter,
            // so "a"b reads as the two items a and b.
            if (value[pos] == quote) {
                Add(ExtractQuoted(value, end, pos, quote));
            } else {
                const qsizetype start = pos;
                while (pos < end && (strict || value[pos].unicode() > 32) &&
                       value[pos] != delimiter)
                    ++pos;
                Add(value.mid(start, pos - start));
            }
            skipBlanks();
            if (pos < end && value[pos] == delimiter) {
                // The loop ends once pos reaches end, so the empty item after a last delimiter has
                // to be added here. "a," gives a and an empty item; "a, " gives just a unless
                // strict, because the delimiter is not the last character.
                if (pos + 1 == end)
                    Add(QString());
                ++pos;
                // Without this skip the next pass would start on a blank and add an empty item, so
                // that "a, b" would read as three items.
                skipBlanks();
            }
        }
    });
}

void TStrings::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    // readAll reports no failure itself and may return part of the data, so the file's error state
    // is checked before the data is used.
    if (file.error() != QFileDevice::NoError)
        throw EFileError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));

    // Without a byte-order mark the data is taken as UTF-8. The whole text is decoded before
    // SetText clears the list, so a read or decoding error leaves the old lines in place.
    const QStringConverter::Encoding encoding =
        QStringConverter::encodingForData(data).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    const QString text = decoder.decode(data);
    // Rather refuse than load replacement characters that a later save would make permanent.
    if (decoder.hasError())
        throw EConvertError(
            QStringLiteral("File \"%1\" is not valid %2 text")
                .arg(fileName, QLatin1String(QStringConverter::nameForEncoding(encoding))));
    SetText(text);
}

void TStrings::SaveToFile(const QString &fileName) const
{
    WriteTextFile(fileName, Text());
}

void TStrings::BeginUpdate()
{
    // The state changes while the count is still 0, because TStringList::Changing stays silent at
    // any other count. EndUpdate lowers the count first for the same reason, so two nested updates
    // raise one OnChanging and one OnChange.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, which keeps the count from going
    // negative.
    if (FUpdateCount == 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool /*updating*/) {}

int TStrings::CompareStrings(const QString &s1, const QString &s2) const
{
    return s1.compare(s2, Qt::CaseInsensitive);
}

void TStrings::Assign(TPersistent *source)
{
    // A source that is not a TStrings, nullptr included, is left to the base class.
    auto *const strings = qobject_cast<TStrings *>(source);
    if (!strings) {
        TPersistent::Assign(source);
        return;
    }
    // Clearing the target would empty the source as well if they were the same list.
    if (strings == this)
        return;
    Updating(*this, [&] {
        Clear();
        FNameValueSeparator = strings->FNameValueSeparator;
        FDelimiter = strings->FDelimiter;
        FQuoteChar = strings->FQuoteChar;
        FStrictDelimiter = strings->FStrictDelimiter;
        FLineBreak = strings->FLineBreak;
        AddStrings(strings);
    });
}

// ---------------------------------------------------------------------------------------------
// TStringList

TStringList::TStringList(bool ownsObjects)
    : FOwnsObjects(ownsObjects)
{}

TStringList::~TStringList()
{
    if (!FOwnsObjects)
        return;
    // An object attached to several lines is deleted once: the guarded pointers of the other lines
    // turn to nullptr when it goes. No change event is raised here.
    for (const TStringItem &item : std::as_const(FItems))
        delete item.Object.data();
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        RaiseListIndexError(index);
}

void TStringList::CheckNotSorted() const
{
    if (FSorted)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}

QString TStringList::Strings(int index) const
{
    CheckIndex(index);
    return FItems[index].String;
}

void TStringList::SetStrings(int index, const QString &value)
{
    // A new text could belong elsewhere in a sorted list, so it is refused before any event.
    // Unlike the inherited version, this writes the string in place, and the line's object and
    // number stay untouched.
    CheckNotSorted();
    CheckIndex(index);
    Changing();
    FItems[index].String = value;
    Changed();
}

QObject *TStringList::Objects(int index) const
{
    CheckIndex(index);
    return FItems[index].Object;
}

void TStringList::SetObjects(int index, QObject *object)
{
    CheckIndex(index);
    Changing();
    // The former object is detached and not deleted, even when the list owns its objects;
    // TStrings::Move relies on that.
    FItems[index].Object = object;
    Changed();
}

qint64 TStringList::Numbers(int index) const
{
    CheckIndex(index);
    return FItems[index].Number;
}

void TStringList::SetNumbers(int index, qint64 value)
{
    CheckIndex(index);
    // Writing the number a line already has raises no events.
    if (FItems[index].Number == value)
        return;
    Changing();
    FItems[index].Number = value;
    Changed();
}

void TStringList::InsertObject(int index, const QString &s, QObject *object)
{
    CheckNotSorted();
    // An index equal to Count is valid here and appends, which CheckIndex would reject.
    if (index < 0 || index > Count())
        RaiseListIndexError(index);
    InsertItem(index, s, object);
}

// Inserts without checks, so that AddObject can also use it on a sorted list; the caller must pass
// an index from 0 to Count that keeps the order. The new line's number starts at 0.
void TStringList::InsertItem(int index, const QString &s, QObject *object)
{
    Changing();
    FItems.insert(index, TStringItem{s, object});
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    // The pointer is taken before the line goes, and the object is deleted after it, so code run
    // by the object's destruction no longer finds the line in the list.
    QObject *const object = FItems[index].Object;
    FItems.removeAt(index);
    if (FOwnsObjects)
        delete object;
    Changed();
}

void TStringList::Clear()
{
    if (FItems.isEmpty())
        return;
    Changing();
    QList<TStringItem> items;
    // The lines are moved out first, so the list is already empty while the owned objects are
    // being deleted.
    items.swap(FItems);
    if (FOwnsObjects) {
        for (const TStringItem &item : std::as_const(items))
            delete item.Object.data();
    }
    Changed();
}

int TStringList::AddObject(const QString &s, QObject *object)
{
    // An unsorted list appends and never looks at FDuplicates. On a sorted list Find replaces
    // index with the insertion place even when it finds nothing: adding b to a, c gives 1. With
    // dupAccept an equal line goes in before those already there.
    int index = Count();
    if (FSorted && Find(s, index)) {
        // The existing line is left as it is; the object passed in is not attached to it and stays
        // with the caller.
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            throw EListError(QStringLiteral("String list does not allow duplicates"));
    }
    InsertItem(index, s, object);
    return index;
}

// Reordering a sorted list by hand would break the binary search, so it is refused.
void TStringList::Exchange(int index1, int index2)
{
    CheckNotSorted();
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    // The whole items are swapped, so objects and numbers travel along, with one pair of events
    // where the inherited version sets each part in turn.
    FItems.swapItemsAt(index1, index2);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    CheckNotSorted();
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    Changing();
    FItems.move(curIndex, newIndex);
    Changed();
}

int TStringList::IndexOf(const QString &s) const
{
    // Binary search needs the sorted order; otherwise the lines are compared one after another.
    if (!FSorted)
        return TStrings::IndexOf(s);
    int index = -1;
    return Find(s, index) ? index : -1;
}

// The caller must ensure that the list is sorted, as this is not checked. An empty list gives
// false and index 0.
bool TStringList::Find(const QString &s, int &index) const
{
    bool found = false;
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = CompareStrings(FItems[middle].String, s);
        if (c < 0) {
            low = middle + 1;
            continue;
        }
        // Both a larger and an equal line move high down. Seeking b in a, b, b, c with dupAccept
        // hits index 1, sets high to 0, finds a smaller at 0 and ends with low at 1, the first b.
        // Without dupAccept, low is set to middle, above high, which ends the loop on the match.
        high = middle - 1;
        if (c == 0) {
            found = true;
            // Without duplicates any match will do; with them keep looking for the first one.
            if (FDuplicates != dupAccept)
                low = middle;
        }
    }
    index = low;
    return found;
}

void TStringList::Sort()
{
    // Using CompareStrings gives the same order that Find searches by.
    CustomSort([](TStringList *list, int index1, int index2) {
        return list->CompareStrings(list->FItems[index1].String, list->FItems[index2].String);
    });
}

// The comparison sees the list unchanged while the order is worked out; the lines are then
// rearranged in one step. Equal lines keep their order.
void TStringList::CustomSort(const TStringListSortCompare &compare)
{
    // A sorted list is left alone, since an arbitrary order would break Find. Callers that must
    // sort again clear FSorted first.
    if (FSorted || Count() < 2)
        return;
    // Indexes are sorted instead of lines, because the comparison takes positions in the unchanged
    // list. For c, a, b the order becomes 1, 2, 0. If the comparison throws, neither the lines nor
    // the events have been touched.
    std::vector<int> order(static_cast<size_t>(Count()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(this, a, b) < 0; });
    Changing();
    QList<TStringItem> sorted;
    sorted.reserve(FItems.size());
    for (const int index : order)
        sorted.append(FItems[index]);
    FItems.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool value)
{
    if (FSorted == value)
        return;
    // Sorting comes before the flag, because CustomSort returns at once when FSorted is set. Equal
    // lines already in the list stay, whatever Duplicates says, and turning sorting off keeps the
    // current order.
    if (value)
        Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (FCaseSensitive == value)
        return;
    FCaseSensitive = value;
    // The new rule can order lines that were equal before, so a sorted list is sorted again. The
    // flag is dropped meanwhile, or CustomSort would do nothing.
    if (FSorted) {
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

void TStringList::Assign(TPersistent *source)
{
    auto *const list = qobject_cast<TStringList *>(source);
    if (!list) {
        TStrings::Assign(source);
        return;
    }
    if (list == this)
        return;
    // The lines arrive in the source's order, which already follows the rules copied here.
    Updating(*this, [&] {
        Clear();
        // With sorting off the lines are appended as they come, with no search and no duplicate
        // check that could drop or refuse one. The flag is then copied without sorting again.
        // FOwnsObjects is not copied, though the object pointers are.
        FSorted = false;
        FCaseSensitive = list->FCaseSensitive;
        FDuplicates = list->FDuplicates;
        TStrings::Assign(list);
        FSorted = list->FSorted;
    });
}

void TStringList::Changed()
{
    // Silent during an update; SetUpdateState calls this again once the outermost update has
    // ended.
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(const QString &s1, const QString &s2) const
{
    // Letter case merely breaks ties, so a case-sensitive list runs a, A, b, B. For "a" and "A"
    // the reversed comparison puts "A" (65) against "a" (97) and is negative, which places "a"
    // first. Without FCaseSensitive the two are equal, for duplicates and IndexOf as well.
    const int c = s1.compare(s2, Qt::CaseInsensitive);
    if (c != 0 || !FCaseSensitive)
        return c;
    // Equal apart from letter case: lower case sorts first, as the platform orders text.
    return s2.compare(s1, Qt::CaseSensitive);
}
