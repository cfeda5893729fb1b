#pragma once
// How values cross between memory tables and SQLite for local SQL: the column types a table
// is declared with, the value of a packed field as SQLite sees it, ISO texts of dates and
// times, and a query's rows read back into a typed memory table.

#include "platform/db/MemTable.h"

#include <optional>
#include <string>
#include <string_view>

struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace LocalSqlValues {

// The declared type of a column for a field definition ("INTEGER", "VARCHAR(20)", "DATE" ...),
// chosen so that SQLite gives the column the fitting affinity and a query's column of that
// source reads back as the same field type.
QByteArray DeclaredType(const TFieldDef &def);
// The field type (with size and precision) a declared type stands for; none for a type this
// engine did not declare.
std::optional<TFieldDef> FieldDefOfDeclared(std::string_view declared);

// ISO texts of days since 30.12.1899: "YYYY-MM-DD", "HH:MM:SS" and "YYYY-MM-DD HH:MM:SS",
// each with ".zzz" when there are milliseconds.
std::string IsoText(double days, TFieldType type);
// Reads the texts IsoText writes (also with "T" before the time, without seconds, or a
// date or a time alone); none when the text is not one.
std::optional<double> ParseIso(std::string_view text);
// Whether the text is a whole ISO date ("YYYY-MM-DD"), or a date with a time.
bool IsIsoDate(std::string_view text);
bool IsIsoDateTime(std::string_view text);

// The value SQLite hands over for a field of that definition, as the field takes it: ISO texts
// of date fields become day counts, texts of decimal fields decimals. Raises EConvertError
// when a date text is no date.
QVariant FieldValue(sqlite3_value *value, const TFieldDef &def);

// Sets the result of a virtual table's column to one packed field.
void ResultCell(const TRowLayout &layout, const char *row, int field, sqlite3_context *context);

// Collects the rows of a query, then makes the result table from them.
class TResultReader
{
public:
    explicit TResultReader(sqlite3_stmt *statement);
    // Keeps the statement's current row.
    void ReadRow();
    // Closes `table`, defines a field for each column and appends the rows kept.
    void Fill(TMemTable &table) const;

private:
    struct TCell
    {
        int Type = 0; // SQLite's fundamental type; 0 for a null
        qint64 Integer = 0;
        double Real = 0;
        std::string Bytes;
    };
    TFieldDef ColumnDef(int column) const;
    void Append(TMemTableAppender &appender, int field, const TFieldDef &def,
                const TCell &cell) const;

    sqlite3_stmt *FStatement;
    int FColumnCount;
    std::vector<QString> FNames;
    std::vector<std::optional<TFieldDef>> FDeclared;
    std::vector<TCell> FCells; // row by row
};

} // namespace LocalSqlValues
