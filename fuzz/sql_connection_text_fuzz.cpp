// Feeds arbitrary text to the rewriting of direct commands and the cleaning of parameter
// scripts. The first byte chooses the dialect and the switches. Package names keep the text's
// length; the pragma removal never lengthens a text and leaves one without the word alone; a
// cleaned script is a block with one CR LF per statement line. A crash, a read past the end
// or a broken rule is a bug.

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxSQLConnectionText.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace KvxSQLConnectionText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                           static_cast<qsizetype>(size - 1));

    const TDirectCommand command =
        TranslateDirectCommand(text, QStringLiteral("S"), flags & 1, flags & 2, flags & 4);
    if (!(flags & 1) && command.Autonomous)
        std::abort(); // Oracle runs autonomous blocks itself

    QString stripped = text;
    const bool found = StripAutonomousTransaction(stripped);
    if (stripped.size() > text.size())
        std::abort();
    if (!found && stripped != text)
        std::abort();

    if (KvxDBCtrl32Global::RewritePackageNames(text).size() != text.size())
        std::abort();
    (void)StartsProceduralBlock(text);

    int statements = -1;
    const QString block = ParamsScriptBlock(text, statements);
    if (!block.startsWith(QStringLiteral("begin \r")) || !block.endsWith(QStringLiteral("end;")) ||
        statements < 0 || block.count(QStringLiteral("\r\n")) != statements)
        std::abort();
    return 0;
}
