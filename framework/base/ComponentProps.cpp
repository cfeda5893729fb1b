/*
 * Looks a property up by name through Qt's meta-object and writes the connection pointer into it
 * once its declared class accepts it.
 */
#include "framework/base/ComponentProps.h"

#include "platform/rtl/PropertyAccess.h"

namespace ComponentProps {

std::optional<QMetaProperty> FindPropInfo(const QObject *instance, const QString &propName)
{
    if (!instance)
        return std::nullopt;
    return FindProperty(instance->metaObject(), propName);
}

bool SetConnectionProperty(QObject *instance, const QString &propName, QObject *connection)
{
    const std::optional<QMetaProperty> property = FindPropInfo(instance, propName);
    if (!property)
        return true;
    const QMetaObject *declared = property->metaType().metaObject();
    // Gadget and enum types can have a meta-object too, so the pointer flag is tested as well.
    if (!property->isWritable() || !declared ||
        !property->metaType().flags().testFlag(QMetaType::PointerToQObject))
        return false;
    // A null connection skips the class test and is written as nullptr.
    if (connection && !connection->metaObject()->inherits(declared))
        return false;
    // The property's own pointer type, so the write is not refused as a conversion.
    QVariant value(property->metaType(), &connection);
    return property->write(instance, value);
}

} // namespace ComponentProps
