#pragma once
// The text side of the configured rules and design SQL of a master table: the user markers,
// the scan of field markers, the SQL text of a field's value and the bracket queries. Kept
// apart from the tables so that they can be checked (and fuzzed) on plain texts.

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

class TField;

namespace KvxDBMasterRules {

// Field positions of a configured action, a row of the rules' actions table.
inline constexpr int ActionKind = 2;
inline constexpr int ActionType = 3;
inline constexpr int ActionId = 4;
inline constexpr int ActionSQL = 5;
inline constexpr int ActionMessage = 6;

// s with every "<USER_ID>" and "<USER_GROUP>" (any letter case) replaced by the numbers in
// decimal.
QString FillUserMarkers(const QString &s, qint64 userId, int userGroup);

struct TFieldMarker
{
    QString Table;
    QString Field;
};

// The field markers of an SQL text, upper-cased, in the order they stand: "<TABLE.FIELD>",
// or "<<TABLE.FIELD>>" when the text holds "<<" anywhere (markStart / markStop get the
// delimiters). The comparison operators "<>", "<=" and ">=" are never taken for delimiters;
// a delimited part without "." or with an empty side is passed over and the scan goes on.
std::vector<TFieldMarker> ScanFieldMarkers(const QString &sql, QString &markStart,
                                           QString &markStop);

// value as an SQL string literal, its quotes doubled.
QString SQLTextLiteral(const QString &value);
// The SQL text that stands for a field's current value: numbers ("0" when null), dates as
// a conversion from text, anything else as a string literal. (With the table side, in
// KvxDBMasterRules.cpp: it reads fields.)
QString SQLValueText(const TField &field);
// s with its field markers filled in one pass: values maps an upper-cased marker
// ("<TABLE.FIELD>") to its SQL text, found in either form ("<" + marker + ">" or the marker
// itself) in any letter case. A value is never searched again, so data that looks like a
// marker stays data.
QString FillFieldMarkers(const QString &s, const QHash<QString, QString> &values);

// Answers the first value of a bracket query.
using TBracketQueryRunner = std::function<qint64(const QString &query)>;
// Each "[query]" (the first "]" after the first "[") replaced by the value run answers for
// the query, in decimal; the text is upper-cased from the first replacement on. A text
// without a "]" after its "[" comes back as it is.
QString FillBracketQueries(const QString &s, const TBracketQueryRunner &run);

} // namespace KvxDBMasterRules
