/*
 * Turns pasted text into coloured cells. The text is split at line breaks, each line is read as a
 * colour on its own, and a column and row cursor moves on only when the line gave one. Nothing is
 * kept between calls: the result is just the returned list.
 */
#include "framework/grid/SelColorPaste.h"

#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>
#include <QStringList>

namespace SelColorPaste {

namespace {

constexpr int kMaxRgb = 0xFFFFFF;

bool IsHexDigits(QStringView text)
{
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

} // namespace

std::optional<int> ReadColorLine(const QString &line)
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString integer = text;
    if (text.startsWith(u'#')) {
        const QString digits = text.mid(1);
        if (digits.size() > 6 || !IsHexDigits(digits))
            return std::nullopt;
        const QString rgb = digits.rightJustified(6, u'0');
        // The byte order is swapped so that red comes last: "#112233" becomes "$332211", and the
        // short "#FF", padded to "0000FF", becomes "$FF0000".
        integer = QStringLiteral("$") + rgb.mid(4, 2) + rgb.mid(2, 2) + rgb.mid(0, 2);
    }
    int value = 0;
    if (!TryStrToInt(integer, value) || value < 0 || value > kMaxRgb)
        return std::nullopt;
    return value;
}

std::vector<TPlacedColor> PlaceColors(const QString &text, int column, int row, int columnCount,
                                      int rowCount)
{
    std::vector<TPlacedColor> placed;
    if (rowCount <= 0 || column < 0 || row < 0 || row >= rowCount)
        return placed;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        if (column >= columnCount)
            break;
        const std::optional<int> value = ReadColorLine(line);
        if (!value)
            continue;
        placed.push_back({column, row, *value});
        // With two rows, a start at column 0, row 1 fills (0,1), (1,0), (1,1).
        if (++row >= rowCount) {
            row = 0;
            ++column;
        }
    }
    return placed;
}

} // namespace SelColorPaste
