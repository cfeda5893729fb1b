/*
 * Converts values between dataset fields and SQLite in both directions, and turns the rows of a
 * finished query into a memory table. Outward, ResultCell hands a stored cell to SQLite, with
 * dates written as ISO text; inward, FieldValue reads an SQLite value for a given field.
 * DeclaredType and FieldDefOfDeclared are a pair: the first writes a field's type as a column
 * declaration, the second reads it back, so their spellings must agree. For results, TResultReader
 * takes the declared types when constructed, ReadRow gathers one row per call, and Fill comes
 * last, because ColumnDef may need the gathered values to settle a field's type.
 */
#include "platform/db/LocalSqlValues.h"

#include "platform/db/SqlDriver.h"
#include "platform/rtl/Exceptions.h"

#include <QSet>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sqlite3.h>

namespace LocalSqlValues {

namespace {

constexpr qint64 MsPerDay = 86400000;
// Days from 1.1.1970 back to 30.12.1899, the day 0 of date values.
constexpr qint64 EpochOffset = 25569;

// Days since 1.1.1970 of a date of the proleptic Gregorian calendar, and back.
qint64 DaysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Counts years from March, so that a leap day is the last day of its year and the month
    // lengths before it never vary.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. The adjustment makes the division round down for
    // negative years too, which keeps yoe within 0..399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March as 0. 1 January has m + 9 = 10, giving (1530 + 2) / 5 +
    // 1 - 1 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The last term moves day 0 to 1.1.1970. For that date y is 1969, era 4, yoe 369 and doy 306,
    // so doe is 135080 and 4 * 146097 + 135080 = 719468, leaving 0.
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

// Undoes DaysFromCivil step by step, so the two must keep the same March-based year and the same
// offset.
void CivilFromDays(qint64 z, qint64 &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. On the last day of an era, doe 146096, this
    // gives (146096 - 100 + 4 - 1) / 365 = 399; a plain division would give 400, a year outside
    // the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. With doy 306 it is 1532 / 153 = 10, which becomes month 1,
    // and the day is 306 - 306 + 1 = 1.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so they get one year back.
    y = static_cast<qint64>(yoe) + era * 400 + (m <= 2);
}

// `m` must be 1 to 12, as it indexes the table; ParseDate checks the month before it calls this.
unsigned DaysInMonth(qint64 y, unsigned m)
{
    static constexpr std::array<unsigned, 12> days = {31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// `width` is a minimum: longer numbers are written whole. The sign comes before the zeros and is
// not counted, so -5 at width 4 becomes "-0005".
void PutDigits(std::string &out, qint64 value, int width)
{
    char buffer[24];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value < 0 ? -value : value);
    (void)ec;
    if (value < 0)
        out += '-';
    for (auto length = end - buffer; length < width; ++length)
        out += '0';
    out.append(buffer, end);
}

// Reads `count` digits at `at`; false when they are not all digits.
bool Digits(std::string_view text, size_t at, size_t count, unsigned &value)
{
    // Checked before any character is read, so callers may pass a position near or past the end of
    // the text.
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

// "HH:MM[:SS[.fff]]" from `at` to the end; milliseconds of the day.
std::optional<qint64> ParseTime(std::string_view text, size_t at)
{
    unsigned h, m, s = 0;
    // The order matters: the length is tested before the separator is indexed. Hours above 23
    // fail, so "24:00" is no time.
    if (!Digits(text, at, 2, h) || text.size() < at + 5 || text[at + 2] != ':' ||
        !Digits(text, at + 3, 2, m) || h > 23 || m > 59)
        return std::nullopt;
    size_t next = at + 5;
    qint64 ms = 0;
    if (next < text.size()) {
        if (text[next] != ':' || !Digits(text, next + 1, 2, s) || s > 59)
            return std::nullopt;
        next += 3;
        if (next < text.size()) {
            // A point needs at least one digit after it, so "10:15:00." is refused.
            if (text[next] != '.' || next + 1 == text.size())
                return std::nullopt;
            // Milliseconds from the first three decimals; the rest are dropped.
            qint64 scale = 100;
            // ".25" gives 2 * 100 + 5 * 10 = 250. From the fourth decimal on the scale is 0, so a
            // digit adds nothing, but it must still be a digit.
            for (size_t i = next + 1; i < text.size(); ++i) {
                if (text[i] < '0' || text[i] > '9')
                    return std::nullopt;
                ms += (text[i] - '0') * scale;
                scale /= 10;
            }
        }
    }
    // At most 86399999, so a parsed time always stays below one full day.
    return ((h * 60 + m) * 60 + s) * qint64(1000) + ms;
}

// Reads only the first ten characters; what follows them is for the caller to check. The result
// counts from 30.12.1899, so "1970-01-01" gives 25569. Days are checked against the month, so
// "2023-02-29" is refused.
std::optional<qint64> ParseDate(std::string_view text)
{
    unsigned y, m, d;
    if (text.size() < 10 || !Digits(text, 0, 4, y) || text[4] != '-' || !Digits(text, 5, 2, m) ||
        text[7] != '-' || !Digits(text, 8, 2, d) || m < 1 || m > 12 || d < 1 ||
        d > DaysInMonth(y, m))
        return std::nullopt;
    return DaysFromCivil(y, m, d) + EpochOffset;
}

// Signed days and the milliseconds of the day into a date value: before day 0 the time still
// counts forward from midnight, as the fraction's magnitude.
double DateValue(qint64 days, qint64 ms)
{
    // 06:00 on 29.12.1899 is day -1 with a fraction of 0.25, stored as -1.25 and not as -0.75.
    // IsoText relies on the same convention when it splits a negative value.
    const double fraction = static_cast<double>(ms) / MsPerDay;
    return days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): a two-byte "é" counts once.
int Utf8Length(std::string_view text)
{
    int length = 0;
    for (const char c : text)
        length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return length;
}

// Being noreturn, it may end a switch case without a break or return, as FieldValue does for
// dates.
[[noreturn]] void ConversionError(const TFieldDef &def, const QString &value)
{
    // The three texts go into one arg() call, which replaces the markers in a single pass; a "%2"
    // inside the value is therefore left as it is.
    throw EConvertError(QStringLiteral("'%1' is not a valid value for column '%2' of type %3")
                            .arg(value, def.Name, FieldTypeName(def.DataType)));
}

// ColumnDef measures numbers with this and Append writes them with it, so the width found for a
// text field matches the digits stored. Reals get 15 significant digits: 0.1 + 0.2 reads "0.3".
// `real` is ignored for an integer, and `integer` for a real.
QByteArray NumberText(int type, qint64 integer, double real)
{
    return type == SQLITE_INTEGER ? QByteArray::number(integer) : QByteArray::number(real, 'g', 15);
}

} // namespace

// Every spelling here must be one FieldDefOfDeclared accepts. That is why a text size is raised to
// at least 1: a size of 0 would be refused when read back. A decimal without a precision gets 38,
// so precision 0 and size 2 give "(38,2)". A type without a case of its own is declared BLOB and
// so comes back as ftBlob.
QByteArray DeclaredType(const TFieldDef &def)
{
    const QByteArray size = QByteArray::number(std::max(def.Size, 1));
    const QByteArray decimal = '(' + QByteArray::number(def.Precision > 0 ? def.Precision : 38) +
                               ',' + QByteArray::number(std::max(def.Size, 0)) + ')';
    switch (def.DataType) {
    case ftString:
        return "VARCHAR(" + size + ')';
    case ftWideString:
        return "NVARCHAR(" + size + ')';
    case ftSmallint:
        return "SMALLINT";
    case ftInteger:
        return "INTEGER";
    case ftLargeint:
        return "BIGINT";
    case ftByte:
        return "TINYINT";
    case ftFloat:
        return "DOUBLE";
    case ftBCD:
        return "DECIMAL" + decimal;
    case ftFMTBcd:
        return "NUMERIC" + decimal;
    case ftBoolean:
        return "BOOLEAN";
    case ftDate:
        return "DATE";
    case ftTime:
        return "TIME";
    case ftDateTime:
        return "DATETIME";
    case ftTimeStamp:
        return "TIMESTAMP";
    case ftMemo:
        return "TEXT";
    case ftWideMemo:
        return "NTEXT";
    default:
        return "BLOB";
    }
}

// Accepts the spellings of DeclaredType, without regard to case and outer blanks: "decimal(10, 2)"
// gives ftBCD with precision 10 and size 2. Other declarations, such as "INT", "VARCHAR" without a
// size or "INTEGER(5)", answer nullopt, and ColumnDef then judges the column by its values. The
// name of the definition is left for the caller to set.
std::optional<TFieldDef> FieldDefOfDeclared(std::string_view declared)
{
    const QByteArray text =
        QByteArray(declared.data(), static_cast<qsizetype>(declared.size())).trimmed().toUpper();
    const qsizetype open = text.indexOf('(');
    const QByteArray name = (open < 0 ? text : text.left(open)).trimmed();
    QList<QByteArray> numbers;
    if (open >= 0) {
        if (!text.endsWith(')'))
            return std::nullopt;
        // Empty parentheses yield one empty part, which fails as a number below, so "VARCHAR()" is
        // refused.
        numbers = text.mid(open + 1, text.size() - open - 2).split(',');
    }
    static const std::pair<const char *, TFieldType> plain[] = {
        {"SMALLINT", ftSmallint}, {"INTEGER", ftInteger},
        {"BIGINT", ftLargeint},   {"TINYINT", ftByte},
        {"DOUBLE", ftFloat},      {"BOOLEAN", ftBoolean},
        {"DATE", ftDate},         {"TIME", ftTime},
        {"DATETIME", ftDateTime}, {"TIMESTAMP", ftTimeStamp},
        {"TEXT", ftMemo},         {"NTEXT", ftWideMemo},
        {"BLOB", ftBlob}};
    TFieldDef def;
    if (open < 0) {
        for (const auto &[typeName, type] : plain) {
            if (name == typeName) {
                def.DataType = type;
                return def;
            }
        }
        return std::nullopt;
    }
    bool ok = true;
    std::vector<int> values;
    for (const QByteArray &number : numbers) {
        values.push_back(number.trimmed().toInt(&ok));
        if (!ok || values.back() < 0)
            return std::nullopt;
    }
    if ((name == "VARCHAR" || name == "NVARCHAR") && values.size() == 1 && values[0] > 0) {
        def.DataType = name == "VARCHAR" ? ftString : ftWideString;
        def.Size = values[0];
        return def;
    }
    if ((name == "DECIMAL" || name == "NUMERIC") && values.size() == 2) {
        def.DataType = name == "DECIMAL" ? ftBCD : ftFMTBcd;
        def.Precision = values[0];
        def.Size = values[1];
        return def;
    }
    return std::nullopt;
}

// Writes a date value as ISO text: ftDate gives the date alone, ftTime the time alone, other types
// both. ParseIso reads each of these forms back.
std::string IsoText(double days, TFieldType type)
{
    qint64 day;
    qint64 ms;
    if (days >= 0) {
        // Rounds to whole milliseconds before splitting, so a value a hair under 2 becomes day 2
        // at 00:00:00 and never shows a time of 24:00:00.
        const qint64 total = std::llround(days * MsPerDay);
        day = total / MsPerDay;
        ms = total % MsPerDay;
    } else {
        // Below day 0 the whole part is the day and the size of the fraction is the time: -1.25
        // gives day -1 and 21600000 ms, 06:00 on 29.12.1899.
        day = static_cast<qint64>(std::trunc(days));
        ms = std::llround(std::abs(days - static_cast<double>(day)) * MsPerDay);
        if (ms >= MsPerDay) {
            --day;
            ms -= MsPerDay;
        }
    }
    std::string out;
    out.reserve(24);
    if (type != ftTime) {
        qint64 y;
        unsigned m, d;
        CivilFromDays(day - EpochOffset, y, m, d);
        PutDigits(out, y, 4);
        out += '-';
        PutDigits(out, m, 2);
        out += '-';
        PutDigits(out, d, 2);
        if (type == ftDate)
            return out;
        out += ' ';
    }
    PutDigits(out, ms / 3600000, 2);
    out += ':';
    PutDigits(out, ms / 60000 % 60, 2);
    out += ':';
    PutDigits(out, ms / 1000 % 60, 2);
    // Whole seconds carry no fraction. Otherwise three digits are written, zeros in front, so 50
    // ms reads ".050" and not ".50", which would parse as 500.
    if (ms % 1000) {
        out += '.';
        PutDigits(out, ms % 1000, 3);
    }
    return out;
}

// Answers a date value or nullopt, and does not throw. The whole text must fit: a zone suffix as
// in "10:15:00Z" is refused.
std::optional<double> ParseIso(std::string_view text)
{
    // A colon in third place marks a time alone, since a date has a digit there. It becomes a
    // fraction of day 0: "06:00" gives 0.25.
    if (text.size() >= 5 && text[2] == ':') {
        const std::optional<qint64> ms = ParseTime(text, 0);
        return ms ? std::optional<double>(static_cast<double>(*ms) / MsPerDay) : std::nullopt;
    }
    const std::optional<qint64> days = ParseDate(text);
    if (!days)
        return std::nullopt;
    // ParseDate vouches for ten characters only; once this length is dealt with, text[10] exists
    // and can be read.
    if (text.size() == 10)
        return static_cast<double>(*days);
    if (text[10] != ' ' && text[10] != 'T')
        return std::nullopt;
    const std::optional<qint64> ms = ParseTime(text, 11);
    if (!ms)
        return std::nullopt;
    return DateValue(*days, *ms);
}

// The length is tested here because ParseDate would accept a date with more text behind it.
bool IsIsoDate(std::string_view text)
{
    return text.size() == 10 && ParseDate(text).has_value();
}

bool IsIsoDateTime(std::string_view text)
{
    return text.size() > 10 && ParseIso(text).has_value();
}

// The storage class SQLite reports decides first: integers and reals pass as they are, whatever
// the field's type. `def` matters only for texts and blobs, where dates and decimals must parse or
// EConvertError is thrown. A null becomes an invalid QVariant.
QVariant FieldValue(sqlite3_value *value, const TFieldDef &def)
{
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL)
        return {};
    if (type == SQLITE_INTEGER)
        return static_cast<qlonglong>(sqlite3_value_int64(value));
    if (type == SQLITE_FLOAT)
        return sqlite3_value_double(value);
    const auto *const data = static_cast<const char *>(sqlite3_value_blob(value));
    // SQLite gives a null pointer for an empty blob, so an empty literal stands in. The pointer is
    // fetched before the size, the order SQLite asks for, as fetching may convert the value.
    const std::string_view bytes(data ? data : "", static_cast<size_t>(sqlite3_value_bytes(value)));
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    switch (def.DataType) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        if (const std::optional<double> days = ParseIso(bytes))
            return *days;
        ConversionError(def, text);
    case ftBCD:
    case ftFMTBcd: {
        TBcd number;
        if (!TBcd::TryParse(text.trimmed(), number))
            ConversionError(def, text);
        return QVariant::fromValue(number);
    }
    case ftBlob:
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    default:
        return text;
    }
}

// Nulls are settled first, so the typed reads below only meet cells that hold a value. The switch
// follows the stored type of the field, not the contents.
void ResultCell(const TRowLayout &layout, const char *row, int field, sqlite3_context *context)
{
    if (TRowLayout::IsNull(row, field)) {
        sqlite3_result_null(context);
        return;
    }
    const TFieldType type = layout.Type(field);
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte:
    case ftBoolean:
        sqlite3_result_int64(context, layout.Integer(row, field));
        return;
    case ftFloat:
        sqlite3_result_double(context, layout.Double(row, field));
        return;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        const std::string text = IsoText(layout.Double(row, field), type);
        // `text` dies at the end of this case, so SQLite must make its own copy. The bytes taken
        // from the row elsewhere in this function are passed as SQLITE_STATIC and must outlive
        // SQLite's use of them.
        sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case ftBCD:
    case ftFMTBcd: {
        // A decimal a double holds exactly enough is a number to SQLite; a longer one stays
        // text, which SQLite still reads as a number in arithmetic.
        const std::string_view text = layout.Bytes(row, field);
        // Counts digits only, leaving out sign and point, but including leading zeros: "0.05"
        // counts 3.
        int digits = 0;
        for (const char c : text)
            digits += c >= '0' && c <= '9';
        // The length limit leaves room in the buffer for the closing zero, which strtod needs and
        // a string_view does not promise.
        if (digits <= 15 && text.size() < 32) {
            char buffer[32];
            std::memcpy(buffer, text.data(), text.size());
            buffer[text.size()] = '\0';
            sqlite3_result_double(context, std::strtod(buffer, nullptr));
            return;
        }
        sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        return;
    }
    case ftBlob: {
        const std::string_view bytes = layout.Bytes(row, field);
        sqlite3_result_blob(context, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        return;
    }
    default: {
        // The rows stay as they are while the statement runs: texts are handed over in place.
        const std::string_view text = layout.Bytes(row, field);
        sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        return;
    }
    }
}

// --- reading a query's rows ------------------------------------------------------------------

TResultReader::TResultReader(sqlite3_stmt *statement)
    : FStatement(statement)
    , FColumnCount(sqlite3_column_count(statement))
{
    QStringList names;
    for (int i = 0; i < FColumnCount; ++i)
        names << QString::fromUtf8(sqlite3_column_name(statement, i));
    for (const QString &name : UniqueColumnNames(names))
        FNames.push_back(name);
    for (int i = 0; i < FColumnCount; ++i) {
        // SQLite names a declared type only for a result column that comes straight from a table
        // column. For an expression such as a sum it answers null, and the empty entry keeps
        // FDeclared in step with the columns.
        const char *const declared = sqlite3_column_decltype(statement, i);
        FDeclared.push_back(declared ? FieldDefOfDeclared(declared) : std::nullopt);
    }
}

// To be called once for each row the statement stands on. Cells are appended row after row in one
// flat list, so the cell of a row and column is at row * FColumnCount + column. Texts and blobs
// are copied, because SQLite's pointers do not survive the next step.
void TResultReader::ReadRow()
{
    for (int i = 0; i < FColumnCount; ++i) {
        TCell cell;
        switch (sqlite3_column_type(FStatement, i)) {
        case SQLITE_INTEGER:
            cell.Type = SQLITE_INTEGER;
            cell.Integer = sqlite3_column_int64(FStatement, i);
            break;
        case SQLITE_FLOAT:
            cell.Type = SQLITE_FLOAT;
            cell.Real = sqlite3_column_double(FStatement, i);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            cell.Type = sqlite3_column_type(FStatement, i);
            const auto *const bytes = static_cast<const char *>(
                cell.Type == SQLITE_TEXT
                    ? static_cast<const void *>(sqlite3_column_text(FStatement, i))
                    : sqlite3_column_blob(FStatement, i));
            // Asked after the text or blob has been fetched, so that it is the size of that very
            // form.
            const int size = sqlite3_column_bytes(FStatement, i);
            if (bytes)
                cell.Bytes.assign(bytes, static_cast<size_t>(size));
            break;
        }
        default:
            break;
        }
        // Nulls are pushed too; skipping one would shift every cell after it into the wrong
        // column.
        FCells.push_back(std::move(cell));
    }
}

// Call it after the last ReadRow, since later rows can change the answer. A declared type wins,
// apart from integers that outgrow it; without one, the values decide.
TFieldDef TResultReader::ColumnDef(int column) const
{
    const size_t rows = FColumnCount ? FCells.size() / static_cast<size_t>(FColumnCount) : 0;
    const auto cell = [&](size_t row) -> const TCell & {
        return FCells[row * static_cast<size_t>(FColumnCount) + static_cast<size_t>(column)];
    };
    if (const std::optional<TFieldDef> &declared = FDeclared[static_cast<size_t>(column)]) {
        TFieldDef def = *declared;
        def.Name = FNames[static_cast<size_t>(column)];
        // A table a command made may keep wider integers than its declared type says.
        if (def.DataType == ftSmallint || def.DataType == ftInteger || def.DataType == ftByte) {
            // One value out of range is enough: 40000 in a SMALLINT column makes the whole field
            // ftLargeint, not ftInteger.
            for (size_t row = 0; row < rows; ++row) {
                const TCell &value = cell(row);
                if (value.Type == SQLITE_INTEGER &&
                    (value.Integer < std::numeric_limits<qint32>::min() ||
                     value.Integer > std::numeric_limits<qint32>::max() ||
                     (def.DataType == ftSmallint &&
                      (value.Integer < -32768 || value.Integer > 32767)) ||
                     (def.DataType == ftByte && (value.Integer < 0 || value.Integer > 255)))) {
                    def.DataType = ftLargeint;
                    break;
                }
            }
        }
        return def;
    }
    bool integers = false, reals = false, texts = false, blobs = false;
    // These hold until a value disproves them. Nulls touch no flag, so a few nulls do not stop a
    // column from being a date.
    bool dates = true, dateTimes = true, narrow = true;
    int length = 1;
    for (size_t row = 0; row < rows; ++row) {
        const TCell &value = cell(row);
        switch (value.Type) {
        case SQLITE_INTEGER:
            integers = true;
            narrow = narrow && value.Integer >= std::numeric_limits<qint32>::min() &&
                     value.Integer <= std::numeric_limits<qint32>::max();
            // Numbers count towards the width as well, because a column that mixes them with texts
            // becomes a text field: 12345 beside "ab" needs size 5.
            length =
                std::max(length, static_cast<int>(NumberText(value.Type, value.Integer, 0).size()));
            break;
        case SQLITE_FLOAT:
            reals = true;
            length =
                std::max(length, static_cast<int>(NumberText(value.Type, 0, value.Real).size()));
            break;
        case SQLITE_TEXT:
            texts = true;
            dates = dates && IsIsoDate(value.Bytes);
            dateTimes = dateTimes && (IsIsoDate(value.Bytes) || IsIsoDateTime(value.Bytes));
            length = std::max(length, Utf8Length(value.Bytes));
            break;
        case SQLITE_BLOB:
            blobs = true;
            break;
        default:
            break;
        }
    }
    TFieldDef def;
    def.Name = FNames[static_cast<size_t>(column)];
    // The order sets which kind wins. One blob makes the field a blob; a mix of texts and numbers
    // becomes text, even if the texts are dates; integers with reals become floats. Plain dates
    // beside date-times give ftDateTime. A column with no values, or only nulls, becomes text of
    // size 1.
    if (blobs) {
        def.DataType = ftBlob;
    } else if (texts && !integers && !reals && dates) {
        def.DataType = ftDate;
    } else if (texts && !integers && !reals && dateTimes) {
        def.DataType = ftDateTime;
    } else if (texts || (!integers && !reals)) {
        def.DataType = ftWideString;
        def.Size = length;
    } else if (reals) {
        def.DataType = ftFloat;
    } else {
        def.DataType = narrow ? ftInteger : ftLargeint;
    }
    return def;
}

// Stores one cell in the row being built, converting when the cell's kind differs from the
// field's. That happens because SQLite does not hold a column to its declared type. A text that
// does not fit a number or date field throws EConvertError.
void TResultReader::Append(TMemTableAppender &appender, int field, const TFieldDef &def,
                           const TCell &cell) const
{
    // A null is not passed on; the field is simply not set in this row.
    if (cell.Type == 0)
        return;
    const std::string_view bytes = cell.Bytes;
    const bool number = cell.Type == SQLITE_INTEGER || cell.Type == SQLITE_FLOAT;
    const double real = cell.Type == SQLITE_INTEGER ? static_cast<double>(cell.Integer) : cell.Real;
    const auto text = [&] {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    };
    switch (def.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte:
    case ftBoolean:
        if (cell.Type == SQLITE_INTEGER) {
            appender.SetInteger(field, cell.Integer);
        } else if (cell.Type == SQLITE_FLOAT) {
            appender.SetFloat(field, cell.Real);
        } else {
            bool ok = false;
            const qint64 value = text().trimmed().toLongLong(&ok);
            if (!ok)
                ConversionError(def, text());
            appender.SetInteger(field, value);
        }
        return;
    case ftFloat:
        if (number) {
            appender.SetFloat(field, real);
        } else {
            bool ok = false;
            const double value = text().trimmed().toDouble(&ok);
            if (!ok)
                ConversionError(def, text());
            appender.SetFloat(field, value);
        }
        return;
    case ftBCD:
    case ftFMTBcd: {
        TBcd value;
        if (cell.Type == SQLITE_INTEGER)
            value = TBcd::FromInt(cell.Integer);
        else if (cell.Type == SQLITE_FLOAT)
            value = TBcd::FromDouble(cell.Real);
        else if (!TBcd::TryParse(text().trimmed(), value))
            ConversionError(def, text());
        // The field's size is its number of decimals, so the value is brought to that scale
        // whatever scale it arrived with.
        appender.SetBcd(field, value.Rescaled(std::max(def.Size, 0)));
        return;
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        // A number in a date field is taken as a date value already, in the same day count
        // ParseIso gives: 25569 means 1.1.1970.
        if (number) {
            appender.SetFloat(field, real);
        } else if (const std::optional<double> days = ParseIso(bytes)) {
            appender.SetFloat(field, *days);
        } else {
            ConversionError(def, text());
        }
        return;
    case ftBlob:
        // A number in a blob field is stored as its digits, so 42 becomes the two bytes "42".
        if (number) {
            const QByteArray digits = NumberText(cell.Type, cell.Integer, cell.Real);
            appender.SetBytes(
                field, std::string_view(digits.constData(), static_cast<size_t>(digits.size())));
        } else {
            appender.SetBytes(field, bytes);
        }
        return;
    default:
        if (number) {
            const QByteArray digits = NumberText(cell.Type, cell.Integer, cell.Real);
            appender.SetText(
                field, std::string_view(digits.constData(), static_cast<size_t>(digits.size())));
        } else {
            appender.SetText(field, bytes);
        }
        return;
    }
}

// Replaces the fields and rows of `table` with the gathered result. A conversion error in Append
// leaves by exception after the table has been made anew, so the former contents are gone by then.
void TResultReader::Fill(TMemTable &table) const
{
    std::vector<TFieldDef> defs;
    for (int i = 0; i < FColumnCount; ++i)
        defs.push_back(ColumnDef(i));
    // The table is closed before its definitions change. Its index settings go as well, since they
    // may name fields the new result does not have.
    table.Close();
    table.SetIndexName(QString());
    table.SetIndexFieldNames(QString());
    table.IndexDefs().Clear();
    table.FieldDefs().Clear();
    for (const TFieldDef &def : defs)
        table.FieldDefs().AddFieldDef(def);
    table.CreateDataSet();
    {
        // The block ends the appender's life before the table is moved to its first row.
        TMemTableAppender appender(table);
        const size_t rows = FColumnCount ? FCells.size() / static_cast<size_t>(FColumnCount) : 0;
        appender.Reserve(rows);
        size_t at = 0;
        for (size_t row = 0; row < rows; ++row) {
            // `at` runs through the cells in the order ReadRow pushed them, so columns must stay
            // the inner loop.
            for (int column = 0; column < FColumnCount; ++column)
                Append(appender, column, defs[static_cast<size_t>(column)], FCells[at++]);
            appender.AddRow();
        }
        appender.Finish();
    }
    table.First();
}

} // namespace LocalSqlValues
