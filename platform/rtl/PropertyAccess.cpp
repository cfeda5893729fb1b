#include "platform/rtl/PropertyAccess.h"

#include <QMetaEnum>
#include <QStringList>
#include <optional>

namespace {

// The most derived declaration wins when a class declares a property of its base again.
std::optional<QMetaProperty> FindProperty(const QMetaObject *metaObject, QStringView name)
{
    const int first = QObject::staticMetaObject.propertyCount();
    for (int i = metaObject->propertyCount() - 1; i >= first; --i) {
        const QMetaProperty property = metaObject->property(i);
        if (QLatin1StringView(property.name()).compare(name, Qt::CaseInsensitive) == 0)
            return property;
    }
    return std::nullopt;
}

bool IsObjectProperty(const QMetaProperty &property)
{
    return property.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

QObject *ObjectValue(const QObject *object, const QMetaProperty &property)
{
    return property.read(object).value<QObject *>();
}

struct PropertyRef
{
    QObject *Object = nullptr;
    QMetaProperty Property;
    QString Error;
};

QString ClassNameOf(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

// Walks a dotted path to the object that holds the last property.
PropertyRef Resolve(QObject *instance, const QString &path)
{
    PropertyRef ref;
    ref.Object = instance;
    const QStringList parts = path.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<QMetaProperty> property =
            FindProperty(ref.Object->metaObject(), parts[i]);
        if (!property) {
            ref.Error =
                QStringLiteral("Property %1 does not exist in %2").arg(path, ClassNameOf(instance));
            return ref;
        }
        ref.Property = *property;
        if (i == parts.size() - 1)
            break;
        QObject *const next =
            IsObjectProperty(*property) ? ObjectValue(ref.Object, *property) : nullptr;
        if (!next) {
            ref.Error = QStringLiteral("Property %1 of %2 cannot be reached: %3 holds no object")
                            .arg(path, ClassNameOf(instance), parts[i]);
            return ref;
        }
        ref.Object = next;
    }
    return ref;
}

PropertyRef ResolveOrRaise(QObject *instance, const QString &path)
{
    PropertyRef ref = Resolve(instance, path);
    if (!ref.Error.isEmpty())
        throw EPropertyError(ref.Error);
    return ref;
}

PropertyRef ResolveEnum(QObject *instance, const QString &path)
{
    PropertyRef ref = ResolveOrRaise(instance, path);
    if (!ref.Property.isEnumType())
        throw EPropertyError(QStringLiteral("Property %1 is not an enumeration").arg(path));
    return ref;
}

std::optional<int> KeyValue(const QMetaEnum &enumerator, QStringView key)
{
    for (int i = 0; i < enumerator.keyCount(); ++i) {
        if (QLatin1StringView(enumerator.key(i)).compare(key, Qt::CaseInsensitive) == 0)
            return enumerator.value(i);
    }
    // A value without a name reads as its number, so a number is taken back.
    bool isNumber = false;
    const int number = key.toInt(&isNumber);
    return isNumber ? std::optional<int>(number) : std::nullopt;
}

// The value of a name (of names joined by "|" for flags), compared without regard to case.
int EnumValue(const QMetaProperty &property, const QString &name)
{
    const QMetaEnum enumerator = property.enumerator();
    const QStringList keys =
        enumerator.isFlag() ? name.split(QLatin1Char('|'), Qt::SkipEmptyParts) : QStringList{name};
    int value = 0;
    for (const QString &key : keys) {
        const std::optional<int> keyValue = KeyValue(enumerator, key.trimmed());
        if (!keyValue)
            throw EPropertyError(QStringLiteral("Invalid property element: %1").arg(name));
        value |= *keyValue;
    }
    return value;
}

QString EnumName(const PropertyRef &ref)
{
    const QMetaEnum enumerator = ref.Property.enumerator();
    const int value = ref.Property.read(ref.Object).toInt();
    if (enumerator.isFlag())
        return QString::fromLatin1(enumerator.valueToKeys(value));
    const char *const key = enumerator.valueToKey(value);
    return key ? QString::fromLatin1(key) : QString::number(value);
}

void Write(const PropertyRef &ref, const QString &path, const QVariant &value)
{
    if (!ref.Property.isWritable())
        throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(path));
    if (!ref.Property.write(ref.Object, value))
        throw EPropertyError(
            QStringLiteral("Invalid value %1 for property %2").arg(value.toString(), path));
}

void WriteEnum(const PropertyRef &ref, const QString &path, const QString &name)
{
    const int value = EnumValue(ref.Property, name);
    QVariant typed(value);
    typed.convert(ref.Property.metaType());
    Write(ref, path, typed);
}

} // namespace

bool IsPublishedProp(const QMetaObject *metaObject, const QString &propName)
{
    return FindProperty(metaObject, propName).has_value();
}

bool IsPublishedProp(QObject *instance, const QString &propPath)
{
    return Resolve(instance, propPath).Error.isEmpty();
}

QList<QMetaProperty> GetPropList(const QMetaObject *metaObject)
{
    QList<QMetaProperty> properties;
    for (int i = QObject::staticMetaObject.propertyCount(); i < metaObject->propertyCount(); ++i)
        properties.append(metaObject->property(i));
    return properties;
}

QList<QMetaProperty> GetPropList(const QObject *instance)
{
    return GetPropList(instance->metaObject());
}

QVariant GetPropValue(QObject *instance, const QString &propPath)
{
    const PropertyRef ref = ResolveOrRaise(instance, propPath);
    if (ref.Property.isEnumType())
        return EnumName(ref);
    return ref.Property.read(ref.Object);
}

void SetPropValue(QObject *instance, const QString &propPath, const QVariant &value)
{
    const PropertyRef ref = ResolveOrRaise(instance, propPath);
    if (ref.Property.isEnumType() && value.metaType() == QMetaType::fromType<QString>()) {
        WriteEnum(ref, propPath, value.toString());
        return;
    }
    Write(ref, propPath, value);
}

QString GetEnumProp(QObject *instance, const QString &propPath)
{
    return EnumName(ResolveEnum(instance, propPath));
}

void SetEnumProp(QObject *instance, const QString &propPath, const QString &value)
{
    WriteEnum(ResolveEnum(instance, propPath), propPath, value);
}

QObject *GetObjectProp(QObject *instance, const QString &propPath)
{
    const PropertyRef ref = ResolveOrRaise(instance, propPath);
    if (!IsObjectProperty(ref.Property))
        throw EPropertyError(QStringLiteral("Property %1 is not an object").arg(propPath));
    return ObjectValue(ref.Object, ref.Property);
}
