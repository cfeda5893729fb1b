#include "platform/toolkit/RichEdit.h"

#include <algorithm>

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

int TCustomRichEdit::FindText(const QString &searchStr, int startPos, int length,
                              TSearchTypes options) const
{
    const QString text = PlainText();
    if (searchStr.isEmpty() || startPos < 0 || startPos > text.size())
        return -1;
    const int end = length < 0 ? text.size() : std::min<int>(text.size(), startPos + length);
    const Qt::CaseSensitivity cs = options & stMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int at = text.indexOf(searchStr, startPos, cs); at >= 0 && at + searchStr.size() <= end;
         at = text.indexOf(searchStr, at + 1, cs)) {
        if (!(options & stWholeWord))
            return at;
        const int after = at + static_cast<int>(searchStr.size());
        const bool startsWord = at == 0 || !IsWordChar(text.at(at - 1));
        const bool endsWord = after >= text.size() || !IsWordChar(text.at(after));
        if (startsWord && endsWord)
            return at;
    }
    return -1;
}
