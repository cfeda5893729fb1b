// Feeds arbitrary text to the error handler's formatting and translation. The first byte
// chooses the dialect and the save flag. The stripped message never grows; a numbered Oracle
// form keeps its shape; a translation either keeps the message, gives one of the sentences or,
// for PostgreSQL, the server's primary message.
// A crash, a read past the end or a broken rule is a bug.

#include "framework/data/KvxErrorsText.h"

#include <cstdint>
#include <cstdlib>

using namespace KvxErrorsText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool postgreSQL = data[0] & 1;
    const bool saving = data[0] & 2;
    const QString message = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                              static_cast<qsizetype>(size - 1));

    const TServerError error = FormatServerError(message, saving);
    if (error.Stripped.size() > message.size())
        std::abort();
    const bool numbered = error.Stripped.startsWith(QLatin1String("ORA-"), Qt::CaseInsensitive);
    if (!numbered && error.Text != error.Stripped)
        std::abort();

    QString shown = error.Text;
    shown.replace(u'\n', u'\r');
    const QString translated = TranslateDBError(shown, postgreSQL);
    (void)OracleErrorCode(shown);
    if (translated != shown && !translated.startsWith(QLatin1String("Exista ")) &&
        !translated.startsWith(QLatin1String("A aparut un conflict")) &&
        !(postgreSQL && translated == PgPrimaryMessage(shown)))
        std::abort();
    return 0;
}
