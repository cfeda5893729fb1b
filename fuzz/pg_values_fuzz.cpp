// Feeds arbitrary bytes to the PostgreSQL driver's readers of server values, binary and text,
// as a server (or a damaged connection) could send them: the first byte picks the type and the
// DateStyle, the rest is the value. A crash or a read past the value is a bug.

#include "platform/db/PgDriver.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class TNullSink final : public TSQLRowSink
{
public:
    void Columns(const std::vector<TSQLColumn> &) override {}
    void BeginRow() override {}
    void Integer(int, qint64) override {}
    void Float(int, double) override {}
    void Boolean(int, bool) override {}
    void Bytes(int, std::string_view value) override { Total += value.size(); }
    void EndRow() override {}
    size_t Total = 0;
};

const quint32 Types[] = {16,  17,   18,   19,   20,   21,   23,   25,   26,   114,  700,
                         701, 1042, 1043, 1082, 1083, 1114, 1184, 1700, 2950, 3802, 1186};
const char *const Styles[] = {"ISO, MDY", "German, DMY", "SQL, MDY", "SQL, DMY", "Postgres, MDY"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint32 type = Types[data[0] % (sizeof Types / sizeof Types[0])];
    // Half the sessions in a zone the zoned values are read in where they name no offset.
    const PgTypes::TDateStyle style =
        PgTypes::DateStyleOf(QString::fromLatin1(Styles[(data[0] >> 5) % 5]),
                             data[0] & 0x10 ? QByteArray("America/St_Johns") : QByteArray());
    // Exactly the value's bytes on the heap, with the terminating zero libpq puts after each.
    std::vector<char> value(size);
    std::memcpy(value.data(), data + 1, size - 1);
    value[size - 1] = '\0';
    const int length = static_cast<int>(size - 1);
    TNullSink sink;
    std::string scratch;
    PgTypes::Decode(type, value.data(), length, 0, sink, scratch);
    PgTypes::DecodeText(type, value.data(), length, 0, sink, style, scratch);
    return 0;
}
