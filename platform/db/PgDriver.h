#pragma once
// Helpers of the PostgreSQL driver that its users outside the driver share: the field type of
// a server type and the value decoding of binary results.

#include "platform/db/SqlDriver.h"

#include <string>

namespace PgTypes {
// The field type of a server type (its oid), with size and precision from the type modifier.
TSQLColumn Column(const QString &name, quint32 typeOid, int typeModifier);
// The server type that a parameter of this field type is declared with; 0 lets the server
// infer it from where the parameter stands.
quint32 ParamOid(TFieldType type);
// Hands one binary value of a server type to the sink; `scratch` holds texts made on the way.
void Decode(quint32 typeOid, const char *data, int length, int column, TSQLRowSink &sink,
            std::string &scratch);
// The text of a binary numeric ("-12.340") into `text`.
void NumericText(const char *data, int length, std::string &text);
} // namespace PgTypes
