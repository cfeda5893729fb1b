#pragma once
// Helpers of the PostgreSQL driver that its users outside the driver share: the field type of
// a server type and the value decoding of binary results.

#include "platform/db/SqlDriver.h"

#include <QTimeZone>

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
// How a save's update or delete compares a column with the value it was read with, so that a
// row another session changed since is not found and so never written over: as the value (the
// plain types; on PostgreSQL also long texts, intervals, jsonb and arrays of plain values, read
// as memos), as the server's text of it (json and xml, which have no equality: json keeps the
// text it was given), or not at all (blobs; memos of a server that does not name their type).
enum class TAsReadCheck { None, Value, Text };
TAsReadCheck AsReadCheck(const TSQLColumn &column);
// Whether the driver reads the binary form of a server type.
bool BinaryKnown(quint32 typeOid);
// How the session writes dates in text results (the DateStyle setting).
struct TDateStyle
{
    enum { Iso, German, Sql, Postgres } Format = Iso;
    bool DayFirst = false;
    // The session's TimeZone, in whose wall time a time stamp with time zone is written: the
    // styles but ISO name the zone by its abbreviation ("NDT"), or not at all, instead of the
    // offset. Invalid when the setting names no zone this program knows.
    QTimeZone Zone;
};
// The style of a DateStyle setting, in the zone of a TimeZone setting.
TDateStyle DateStyleOf(const QString &setting, const QByteArray &timeZone = {});
// Hands one text value of a server type to the sink (for results that hold a type the driver
// does not read in binary); dates are read by the session's DateStyle.
void DecodeText(quint32 typeOid, const char *data, int length, int column, TSQLRowSink &sink,
                const TDateStyle &style, std::string &scratch);
// The text of a binary numeric ("-12.340") into `text`.
void NumericText(const char *data, int length, std::string &text);
} // namespace PgTypes
