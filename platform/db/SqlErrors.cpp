/*
 * Throws the layer's own failures as ESQLError; it never returns.
 */
#include "platform/db/SqlErrors.h"

void SQLError(TSQLErrorCode code, const QString &message)
{
    throw ESQLError(code, message);
}
