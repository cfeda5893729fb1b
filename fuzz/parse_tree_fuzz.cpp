// Feeds arbitrary bytes to the translator as the parser agent's reply: read in place as UTF-8
// (broken sequences included), as the exchange reads a reply file, then parsed and walked. Bad XML
// must raise the XML reader's error; any other way out, or a crash or hang, is a bug.

#include "framework/sqltools/OraToPGTools.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TOracleToPostGre translator(nullptr);
    translator.FCurrentFunctionName = QStringLiteral("F");
    translator.FXmlDoc->Xml = bytes;
    try {
        translator.XmlToPostgres();
    } catch (const EXmlError &) {
        return 0;
    }
    if (translator.FOraOutput->Count() != translator.FPGOutput->Count() &&
        translator.FCurrentFunctionName.isEmpty())
        std::abort();
    return 0;
}
