// Feeds arbitrary texts to local SQL's readers of outside text: ISO dates and times, as they
// come back from statements, and declared column types. A date that reads must write back to
// a text that reads as the same date.

#include "platform/db/LocalSqlValues.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    LocalSqlValues::FieldDefOfDeclared(text);
    LocalSqlValues::IsIsoDate(text);
    LocalSqlValues::IsIsoDateTime(text);
    if (const std::optional<double> days = LocalSqlValues::ParseIso(text)) {
        const std::string again = LocalSqlValues::IsoText(*days, ftDateTime);
        const std::optional<double> back = LocalSqlValues::ParseIso(again);
        if (!back || std::abs(*back - *days) > 1e-6)
            std::abort();
    }
    return 0;
}
