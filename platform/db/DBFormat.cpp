#include "platform/db/DBFormat.h"

#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/FloatText.h"

namespace DBFormat {

QChar DecimalSeparator()
{
    return FormatSettings.DecimalSeparator;
}

QChar ThousandSeparator()
{
    return FormatSettings.ThousandSeparator;
}

QString FloatToText(double value)
{
    return FloatToStr(value);
}

bool TextToFloat(const QString &text, double &value)
{
    return TryStrToFloat(text, value);
}

QString FormatNumber(const QString &mask, double value)
{
    return FormatFloat(mask, value);
}

double ToDateTime(const QDateTime &value)
{
    return QDateTimeToDateTime(value);
}

QDateTime FromDateTime(double value)
{
    return DateTimeToQDateTime(value);
}

QString DateTimeToText(double value, TFieldType type, const QString &format)
{
    if (!format.isEmpty())
        return FormatDateTime(format, value);
    if (type == ftDate)
        return DateToStr(value);
    if (type == ftTime)
        return FormatDateTime(FormatSettings.LongTimeFormat, value);
    return DateTimeToStr(value);
}

bool TextToDateTime(const QString &text, TFieldType type, double &value)
{
    if (type == ftDate)
        return TryStrToDate(text, value);
    if (type == ftTime)
        return TryStrToTime(text, value);
    return TryStrToDateTime(text, value);
}

} // namespace DBFormat
