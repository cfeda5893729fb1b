#pragma once
// The stand-in for the outside SQL parser: Oracle SQL and PL/SQL text to the XML parse tree the
// translator walks (docs/formats/parser-xml.md). A hand-written recursive-descent parser with
// Oracle's operator precedence; it covers the statements and expressions the translator reads.
// Text it cannot parse gives a reply whose first line starts with "ERROR: ", with the line,
// the column and what was expected there.

#include <QString>

namespace OraParser {

// The XML text (declaration on its own first line, no byte-order mark), or the error reply.
QString ParseToXml(const QString &source);

} // namespace OraParser
