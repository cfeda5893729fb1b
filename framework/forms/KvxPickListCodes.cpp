/*
 * Turns the stored text of a pick list into its characters in one pass from left to right.
 */
#include "framework/forms/KvxPickListCodes.h"

QString DecodePickListCodes(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'#') {
            out += s[i];
            continue;
        }
        qsizetype j = i + 1;
        int code = 0;
        // At most three digits belong to a code: "#0659" gives "A" and then a plain "9".
        while (j < s.size() && j - i <= 3 && s[j].isDigit() && s[j].unicode() < 128) {
            code = code * 10 + (s[j].unicode() - '0');
            ++j;
        }
        if (j > i + 1)
            out += QChar(code);
        i = j - 1;
    }
    out.replace(u'|', QStringLiteral("\r\n"));
    return out;
}
