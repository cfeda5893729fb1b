// Feeds arbitrary text to the message box's text rules, as the box shows database errors and
// whatever else callers pass. Preparation leaves no back-quote and no CR at either end and never
// grows the text; the key and the text shown come from the text, the part after the marker at
// most 255 characters; cutting error details never grows a text and leaves no Oracle code.
// Anything else, or a crash, is a bug.

#include "framework/forms/KvxMessageText.h"

#include <cstdint>
#include <cstdlib>

using namespace KvxMessageText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString prepared = PrepareMessageText(text);
    if (prepared.size() > text.size() || prepared.contains(QLatin1Char('`')) ||
        prepared.startsWith(QLatin1Char('\r')) || prepared.endsWith(QLatin1Char('\r')))
        std::abort();
    // Whatever is blank is shown as nothing.
    if (IsBlankMessage(text) && !prepared.isEmpty())
        std::abort();

    const TMessageKey key = SplitMessageKey(prepared);
    if (key.Key.size() > prepared.size() || key.Shown.size() > prepared.size() ||
        !prepared.contains(key.Key))
        std::abort();
    if (key.Key != prepared) {
        const qsizetype open = prepared.indexOf(QLatin1String("<UNIC"));
        if (open < 0 || !key.Shown.startsWith(prepared.left(open)) || key.Shown.size() > open + 255)
            std::abort();
    }

    for (const bool postgres : {false, true}) {
        const QString cut = CutErrorDetails(text, postgres);
        if (cut.size() > text.size() && cut != QLatin1String("PG Error"))
            std::abort();
        if (!postgres && cut.contains(QLatin1String("ORA-")))
            std::abort();
    }
    return 0;
}
