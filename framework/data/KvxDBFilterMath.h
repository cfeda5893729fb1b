#pragma once
// The procedure module of the grid's filter language and of the arithmetic typed into numeric
// cells. It keeps no state between calls.

#include <QChar>
#include <QString>
#include <QStringView>

#include <string_view>
#include <vector>

class TField;
class TStrings;

namespace KvxDBFilterMath {

// ---------------------------------------------------------------------------------------------
// Arithmetic

// Value rounded to decimals places, halves away from zero. A value within 1e-10 of zero is 0;
// any other is nudged 1e-10 away from zero first, so that a value stored a hair below a half
// (2.675 is 2.67499...) still rounds up. The rounding step itself runs in double precision.
long double RoundTo(int decimals, long double value);

// The value with at most ten decimals and the format settings' decimal separator, no thousand
// separators; "0" for a whole value (and for anything that rounds to zero).
QString FormatNumber(long double value);

// Reads a number written with digits and at most one decimal separator of the format settings
// (no sign, no blanks, no exponent); false for anything else, the empty text included.
bool TryReadNumber(QStringView text, long double &value);

// Evaluates a typed sum such as "12,5*4" or "(2+3)*-4". Blanks and thousand separators are
// ignored; products and quotients bind first and parentheses nest. Intermediate results go
// through FormatNumber, so they keep at most ten decimals ("1/3*3" is 0,9999999999). A text that
// cannot be evaluated sets error and gives 0; an empty text gives 0. hasMulDiv tells whether a
// "*" or "/" was met. Both flags start false. Never throws.
long double EvaluateExpression(const QString &text, bool &error, bool &hasMulDiv);

// ---------------------------------------------------------------------------------------------
// Filter language

// The range separator and the null mark of filter texts.
inline constexpr QChar RangeMark = u'/';
inline constexpr QChar NullMark = u'?';

// How an item is joined to the next one.
enum class TFilterJoin { None, Or, And };

// One item of a filter text: "!" and "=" already taken off, split at its first "/".
struct TFilterItem
{
    QString From;
    QString To;
    bool Not = false;
    bool Exact = false;
    bool Slash = false;
    TFilterJoin Join = TFilterJoin::None;
};

// A filter text read once; the SQL writer and the local filter both walk it. Items stop before
// the first one whose From and To are both empty.
struct TFilterParse
{
    // A text holding "@": the rest after it is the condition, taken as written (SQL only).
    bool HasRaw = false;
    QString Raw;
    bool NullAllowed = false;
    bool NotNull = false;
    std::vector<TFilterItem> Items;
};

// Reads a filter text (upper-cased, without the leading ";" that joins a cell to the one
// before). In local mode a trailing ";" or "&" is kept, To is cut at 255 characters instead of
// 500, and "?", "!?" and "@" are ordinary text.
TFilterParse ParseFilterText(const QString &text, bool local);

// The SQL condition and readable caption of one filter cell. pickList: the column's pick list
// when the column translates values, else nullptr. localFilterForms: the forms the platform's
// local filter expressions accept (trunc, NVL, BETWEEN) whatever the dialect. The SQL writer
// hands back the warnings it found (a date that does not exist, a range that ends before it
// starts), captioned fieldName, for the caller to show; never raises. FilterConditionSQL
// (framework/grid/KvxDBFilterLang.h) is the same without the showing: what the fuzz target and
// callers that gather warnings use. FilterToSQL shows the warnings through the user talk once
// the condition is made.
void FilterToSQL(const QString &title, const QString &fieldName, const QString &filterText,
                 int dataType, QString &caption, const TStrings *pickList, bool localFilterForms,
                 QString &sql);

// Judges a character typed into a filter cell of the given kind: sets key to 0 when it is not
// accepted (a number cell's "." becomes the decimal separator).
void FilterCellKey(int dataType, QChar &key);
// Why a filter cell of the given kind refused a typed character, in the user's words: what the
// cell takes instead.
QString FilterCellRefusal(int dataType, QChar typed);

// One filter cell made ready for judging records of the grid's own dataset: texts, numbers and
// dates are read once here, so that Accepts only reads the field and compares (texts reuse one
// buffer for the upper-cased value).
class TLocalFilter
{
public:
    // How one item judges a value.
    enum class TTest {
        Fixed,         // the verdict is Value whatever the record
        TextBegins,    // the value begins with Text
        TextEquals,    // the value is Text
        TextContains,  // the value contains Text
        NumberNe,      // f <> X
        NumberGt,      // f > X
        NumberGe,      // f >= X
        NumberLt,      // f < X
        NumberLe,      // f <= X
        NumberEq,      // f = X
        NumberBetween, // X <= f <= Y
        NumberText,    // the value's text contains Text
        DayBetween,    // the value's day lies from X to Y (day numbers)
        DayNe,         // the value's day is not X
    };
    struct TItem
    {
        TTest Test = TTest::Fixed;
        // Fixed: the verdict; it is not inverted when Negatable is off.
        bool Value = true;
        bool Not = false;
        bool Negatable = true;
        TFilterJoin Join = TFilterJoin::None;
        QString Text;
        double X = 0;
        double Y = 0;
    };

    TLocalFilter() = default;
    // text: the upper-cased cell text; pickList: the column's pick list when the column
    // translates values, else nullptr.
    TLocalFilter(const QString &text, int dataType, const TStrings *pickList);
    TLocalFilter(const TFilterParse &parse, int dataType, const TStrings *pickList);

    // The cell's verdict on the field's value in the current record; never raises. A cell
    // without items accepts every record.
    bool Accepts(const TField &field) const;

    // Verdicts on a value already read: the upper-cased text of a text column, the number
    // (and, for NumberText items, the upper-cased text) of a number column, the date-time of a
    // date column.
    bool AcceptsText(QStringView upperText) const;
    bool AcceptsNumber(double value, QStringView upperText) const;
    bool AcceptsDate(double dateTime) const;
    // The verdict on a text column's value given as UTF-8, upper-cased here as Accepts does.
    bool AcceptsUtf8(std::string_view text) const;

    const std::vector<TItem> &Items() const { return FItems; }
    // How Accepts reads the field's value: as text, as AsFloat or as AsDateTime.
    enum class TRead { None, Text, Number, Date };
    TRead Reads() const { return FRead; }
    // True when some item needs the field's text (text columns and NumberText items).
    bool NeedsText() const { return FNeedsText; }

private:
    TRead FRead = TRead::None;
    bool FNeedsText = false;
    std::vector<TItem> FItems;
};

} // namespace KvxDBFilterMath
