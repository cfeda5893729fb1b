#include "platform/db/DBTypes.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

void DatabaseError(const QString &message, const TComponent *component)
{
    if (component && !component->Name().isEmpty())
        throw EDatabaseError(component->Name() + QStringLiteral(": ") + message);
    throw EDatabaseError(message);
}

QString FieldTypeName(TFieldType type)
{
    static const char *const names[FieldTypeCount] = {
        "Unknown", "String",   "WideString", "Smallint", "Integer",  "Largeint",
        "Byte",    "Float",    "BCD",        "FMTBcd",   "Boolean",  "Date",
        "Time",    "DateTime", "TimeStamp",  "Memo",     "WideMemo", "Blob"};
    if (type < 0 || type >= FieldTypeCount)
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[type]);
}
