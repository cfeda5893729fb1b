// Feeds arbitrary bytes to the legacy code-page reader, as a file could hold them. Without a
// byte-order mark every byte is one character, and writing the text back gives the same bytes
// except that undefined ones come back as "?"; the lines of any text hold no line break.
// Anything else, or a crash, is a bug.

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Strings.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = DecodeLegacyText(bytes);
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
                        bytes.startsWith("\xFE\xFF");
    if (!marked) {
        if (text.size() != bytes.size())
            std::abort();
        QByteArray expected = bytes;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QChar::ReplacementCharacter)
                expected[i] = '?';
        }
        if (EncodeLegacyText(text) != expected)
            std::abort();
    } else if (EncodeLegacyText(text).size() > text.size()) {
        std::abort();
    }
    TStringList lines;
    lines.SetText(text);
    for (int i = 0; i < lines.Count(); ++i) {
        if (lines[i].contains(QLatin1Char('\r')) || lines[i].contains(QLatin1Char('\n')))
            std::abort();
    }
    return 0;
}
