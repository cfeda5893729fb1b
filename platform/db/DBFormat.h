#pragma once
// Text forms of field values under the process-wide format settings (Romanian defaults: "," as
// decimal separator, "." between thousands, dates as dd.mm.yyyy, times as hh:nn:ss), and the
// TDateTime day count (days since 30.12.1899, the time as the fraction).

#include "platform/db/DBTypes.h"

#include <QDateTime>
#include <QString>

namespace DBFormat {

QChar DecimalSeparator();
QChar ThousandSeparator();

QString FloatToText(double value);
bool TextToFloat(const QString &text, double &value);

// Formats a number with a mask of "0", "#", "," and "." (".": the decimals; ",": thousands).
QString FormatNumber(const QString &mask, double value);

double ToDateTime(const QDateTime &value);
QDateTime FromDateTime(double value);

// Text of a date, time or date-time value; `format` in the mask letters dd mm yyyy hh nn ss
// overrides the default of the type.
QString DateTimeToText(double value, TFieldType type, const QString &format = {});
bool TextToDateTime(const QString &text, TFieldType type, double &value);

} // namespace DBFormat
