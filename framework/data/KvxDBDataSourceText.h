#pragma once
// The text side of a data source's SQL-on-change scripts: the placeholders of a script filled
// with the changed record's values as SQL literals. Kept free of datasets so that the rules can
// be exercised on any text.

#include <QString>
#include <functional>
#include <optional>

namespace KvxDBDataSourceText {

// "<FIELD>" (any case) becomes the code; false, with the script untouched, when the script
// holds the placeholder and codeText is not a whole number: such a script must not run.
bool FillFieldCode(QString &script, const QString &codeText);

// The SQL literal of a field of the record, or none when the record has no such field.
using TFieldLiteral = std::function<std::optional<QString>(const QString &fieldName)>;

// Replaces every "[<name>]" (any case) by literalOf(name), one name at a time in the order the
// names first appear. Stops at a "[<" without a later ">]" (the rest stands as it is) and at a
// name the record does not have (it and later placeholders stay). Written values are never
// searched again, so a value holding "[<" neither loops nor fills further placeholders.
QString FillFieldPlaceholders(const QString &script, const TFieldLiteral &literalOf);

// A number: "0" when null, else its text with the first "," made a ".".
QString NumberLiteral(const QString &text, bool isNull);
// A date: the 1900 date when null, else toTimestamp applied to "dd.mm.yyyy hh24:mi" text.
QString DateLiteral(const QString &toTimestamp, const QString &dayMinuteText, bool isNull);
// A text between single quotes, each quote inside doubled.
QString TextLiteral(const QString &text);

} // namespace KvxDBDataSourceText
