// Feeds arbitrary text to the console's text routines, as trace callers pass whatever their
// messages hold. Stripping never grows a text, keeps a code character in the last place and is
// stable on texts without code characters; the constants memo's name lookup stays within the text
// and the keep rule keeps only lines it was given. Anything else, or a crash, is a bug.

#include "framework/data/KvxHolderText.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString stripped = StripMarkupCodes(text);
    if (stripped.size() > text.size())
        std::abort();
    // A code character in the last place is never read as a code.
    const QString lone = QStringLiteral("%&~$@^");
    if (!text.isEmpty() && lone.contains(text.back()) &&
        (stripped.isEmpty() || stripped.back() != text.back()))
        std::abort();
    const bool hasCodes = text.contains(QLatin1Char('$')) || text.contains(QLatin1Char('%')) ||
                          text.contains(QLatin1Char('&')) || text.contains(QLatin1Char('~')) ||
                          text.contains(QLatin1Char('@')) || text.contains(QLatin1Char('^'));
    if (!hasCodes && stripped != text)
        std::abort();

    for (const int caret : {0, 1, int(text.size() / 2), int(text.size()), int(text.size()) + 3}) {
        const QString name = ConstantNameAt(text, caret);
        if (name.size() > 255 || (!name.isEmpty() && !text.contains(name)))
            std::abort();
    }

    const QStringList lines = text.split(QLatin1Char('\n'));
    const QStringList kept = KeepMatchingLines(lines, {text.left(3)});
    for (const QString &line : kept) {
        if (!lines.contains(line))
            std::abort();
    }

    const QString shown = HolderMessageText(text);
    if (shown.count(QLatin1Char('\r')) != shown.count(QStringLiteral("\r\n")))
        std::abort();
    const QString fileName = HolderSaveFileName(text);
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char(':')))
        std::abort();
    return 0;
}
