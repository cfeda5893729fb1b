// Feeds arbitrary text to the stand-in SQL parser: it must answer a well-formed XML document
// (within the reader's nesting limit) or a first line starting with "ERROR: ". A crash, a hang
// or anything else is a bug.

#include "platform/rtl/XmlDocument.h"
#include "testbed/OraParser.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString source =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString reply = OraParser::ParseToXml(source);
    if (reply.startsWith(QStringLiteral("ERROR: ")))
        return 0;
    if (!reply.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")))
        std::abort();
    TXmlDocument doc;
    try {
        doc.LoadFromText(reply);
    } catch (const EXmlError &) {
        std::abort();
    }
    return 0;
}
