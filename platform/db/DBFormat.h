#pragma once
// Text forms of field values under the process-wide format settings, chosen by field type, over
// the run-time library's text routines; date values are TDateTime day counts.

#include "platform/db/DBTypes.h"

#include <QDateTime>
#include <QString>

namespace DBFormat {

QChar DecimalSeparator();
QChar ThousandSeparator();

QString FloatToText(double value);
bool TextToFloat(const QString &text, double &value);

// Formats a number with a picture of "0", "#", "," and "." (FormatFloat's).
QString FormatNumber(const QString &mask, double value);

double ToDateTime(const QDateTime &value);
QDateTime FromDateTime(double value);

// Text of a date, time or date-time value; a `format` (FormatDateTime's letters) overrides the
// default of the type.
QString DateTimeToText(double value, TFieldType type, const QString &format = {});
bool TextToDateTime(const QString &text, TFieldType type, double &value);

} // namespace DBFormat
