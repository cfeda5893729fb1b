#include "platform/rtl/PropertyAccess.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/IdentRegistry.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QStringList>
#include <optional>
#include <unordered_map>

namespace {

// The most derived declaration wins when a class declares a property of its base again; -1
// when the class publishes no property of that name.
int ScanPropertyIndex(const QMetaObject *metaObject, QStringView name)
{
    const int first = QObject::staticMetaObject.propertyCount();
    for (int i = metaObject->propertyCount() - 1; i >= first; --i)
        if (QLatin1StringView(metaObject->property(i).name()).compare(name, Qt::CaseInsensitive) ==
            0)
            return i;
    return -1;
}

// Names are looked up as views, so a lookup by a name the table holds copies nothing.
struct TNameHash
{
    using is_transparent = void;
    size_t operator()(QStringView name) const { return qHash(name); }
};

using TPropertiesByName =
    std::unordered_map<QString, std::optional<QMetaProperty>, TNameHash, std::equal_to<>>;

} // namespace

std::optional<QMetaProperty> FindProperty(const QMetaObject *metaObject, QStringView name)
{
    // Each class is scanned once per name as it is spelled: the designer, the settings and
    // translation reach the same few names on hundreds of controls of a few classes. The
    // property itself is kept, as making one again resolves its type and enumeration by name.
    // Classes are never unloaded; each thread keeps its own table, so no lock is taken.
    thread_local QHash<const QMetaObject *, TPropertiesByName> found;
    TPropertiesByName &byName = found[metaObject];
    auto at = byName.find(name);
    if (at == byName.end()) {
        const int index = ScanPropertyIndex(metaObject, name);
        at = byName
                 .emplace(name.toString(),
                          index < 0 ? std::nullopt
                                    : std::optional<QMetaProperty>(metaObject->property(index)))
                 .first;
    }
    return at->second;
}

namespace {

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
    QObject *Root = nullptr; // the object the path starts from, named in messages
    QString Path;
    QObject *Object = nullptr;
    QMetaProperty Property;
    QString Error;
};

// Walks a dotted path to the object that holds the last property.
PropertyRef Resolve(QObject *instance, const QString &path)
{
    PropertyRef ref;
    ref.Root = instance;
    ref.Path = path;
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
        throw EPropertyError(QStringLiteral("Property %1 of %2 is not an enumeration")
                                 .arg(path, ClassNameOf(instance)));
    return ref;
}

[[noreturn]] void RaiseInvalidValue(const PropertyRef &ref, const QString &value)
{
    throw EPropertyError(QStringLiteral("Invalid value '%1' for property %2 of %3")
                             .arg(value, ref.Path, ClassNameOf(ref.Root)));
}

void CheckWritable(const PropertyRef &ref, const QString &value)
{
    if (!ref.Property.isWritable())
        throw EPropertyError(QStringLiteral("Property %1 of %2 is read-only: cannot set it to '%3'")
                                 .arg(ref.Path, ClassNameOf(ref.Root), value));
}

std::optional<int> KeyValue(const QMetaEnum &enumerator, QStringView key)
{
    for (int i = 0; i < enumerator.keyCount(); ++i) {
        if (QLatin1StringView(enumerator.key(i)).compare(key, Qt::CaseInsensitive) == 0)
            return enumerator.value(i);
    }
    // A number is taken for a declared value only (for a set, for declared members only): a
    // value outside the type would be narrowed to whatever its storage keeps.
    bool isNumber = false;
    const int number = key.toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    if (!enumerator.isFlag())
        return enumerator.valueToKey(number) ? std::optional<int>(number) : std::nullopt;
    int declared = 0;
    for (int i = 0; i < enumerator.keyCount(); ++i)
        declared |= enumerator.value(i);
    return (number & ~declared) == 0 ? std::optional<int>(number) : std::nullopt;
}

// The value of a name (of names joined by "," or "|" for flags, maybe in brackets), compared
// without regard to case.
int EnumValue(const PropertyRef &ref, const QString &name)
{
    const QMetaEnum enumerator = ref.Property.enumerator();
    QString text = name.trimmed();
    if (enumerator.isFlag() && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    static const QRegularExpression separators(QStringLiteral("[,|]"));
    const QStringList keys =
        enumerator.isFlag() ? text.split(separators, Qt::SkipEmptyParts) : QStringList{text};
    if (keys.isEmpty() && !enumerator.isFlag())
        RaiseInvalidValue(ref, name);
    int value = 0;
    for (const QString &key : keys) {
        const std::optional<int> keyValue = KeyValue(enumerator, key.trimmed());
        if (!keyValue)
            RaiseInvalidValue(ref, name);
        value |= *keyValue;
    }
    return value;
}

QString EnumName(const PropertyRef &ref)
{
    const QMetaEnum enumerator = ref.Property.enumerator();
    const int value = ref.Property.read(ref.Object).toInt();
    if (enumerator.isFlag())
        return QString::fromLatin1(enumerator.valueToKeys(value))
            .replace(QLatin1Char('|'), QLatin1Char(','));
    const char *const key = enumerator.valueToKey(value);
    return key ? QString::fromLatin1(key) : QString::number(value);
}

// A value converts only when it stands for one of the type's values: Qt would take "wide" for a
// zero, so texts for numbers are checked here first.
bool Converts(const QVariant &value, QMetaType type)
{
    if (value.metaType() != QMetaType::fromType<QString>())
        return value.canConvert(type);
    const QString text = value.toString();
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long: {
        int number = 0;
        return TryStrToInt(text, number);
    }
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        int64_t number = 0;
        return TryStrToInt64(text, number);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        double number = 0;
        return TryStrToFloat(text, number);
    }
    default:
        return true;
    }
}

// Writes through the setter; a setter that refuses the value with an exception of its own
// becomes the property error, with its reason.
void WriteChecked(const PropertyRef &ref, const QString &text, const QVariant &value)
{
    bool written = false;
    try {
        written = ref.Property.write(ref.Object, value);
    } catch (const EPropertyError &) {
        throw;
    } catch (const Exception &e) {
        throw EPropertyError(QStringLiteral("Invalid value '%1' for property %2 of %3: %4")
                                 .arg(text, ref.Path, ClassNameOf(ref.Root), e.Message()));
    }
    if (!written)
        RaiseInvalidValue(ref, text);
}

// No object, given as a pointer of any object type, clears an object property: Qt converts a
// null pointer only between types it can tell apart, and a null QObject * is not among them.
bool IsNoObject(const QVariant &value)
{
    return value.metaType().flags().testFlag(QMetaType::PointerToQObject) &&
           !value.value<QObject *>();
}

void Write(const PropertyRef &ref, const QVariant &value)
{
    CheckWritable(ref, value.toString());
    if (IsObjectProperty(ref.Property) && IsNoObject(value)) {
        WriteChecked(ref, QString(), QVariant(ref.Property.metaType(), nullptr));
        return;
    }
    if (!Converts(value, ref.Property.metaType()))
        RaiseInvalidValue(ref, value.toString());
    WriteChecked(ref, value.toString(), value);
}

void WriteEnum(const PropertyRef &ref, const QString &name)
{
    CheckWritable(ref, name);
    const int value = EnumValue(ref, name);
    QVariant typed(value);
    typed.convert(ref.Property.metaType());
    WriteChecked(ref, name, typed);
}

// --- Text form ----------------------------------------------------------------------------

bool IsStringsProperty(const QMetaProperty &property)
{
    const QMetaObject *const type = property.metaType().metaObject();
    return type && type->inherits(&TStrings::staticMetaObject);
}

// A component named name among the components of the object's owners, nearest first.
TComponent *FindComponentNear(QObject *object, const QString &name)
{
    for (auto *owner = qobject_cast<TComponent *>(object); owner; owner = owner->Owner()) {
        if (TComponent *const found = owner->FindComponent(name))
            return found;
        if (owner->Owner() == nullptr && owner->Name().compare(name, Qt::CaseInsensitive) == 0)
            return owner;
    }
    return nullptr;
}

QString IntegerText(const QMetaProperty &property, int value)
{
    const QString typeName = IntegerTypeOf(property);
    QString ident;
    if (!typeName.isEmpty() && FindIntToIdent(typeName, value, ident))
        return ident;
    return QString::number(value);
}

QString ObjectText(const PropertyRef &ref)
{
    QObject *const object = ObjectValue(ref.Object, ref.Property);
    if (auto *const strings = qobject_cast<TStrings *>(object))
        return strings->Text();
    if (!object)
        return QString();
    if (auto *const component = qobject_cast<TComponent *>(object))
        return component->Name();
    throw EPropertyError(QStringLiteral("Property %1 of %2 holds an object: name one of its "
                                        "properties")
                             .arg(ref.Path, ClassNameOf(ref.Root)));
}

void SetObjectText(const PropertyRef &ref, const QString &text)
{
    if (IsStringsProperty(ref.Property)) {
        // The list itself takes the text, whether or not the property can be replaced.
        auto *const strings = qobject_cast<TStrings *>(ObjectValue(ref.Object, ref.Property));
        if (!strings)
            RaiseInvalidValue(ref, text);
        strings->SetText(text);
        return;
    }
    CheckWritable(ref, text);
    QObject *target = nullptr;
    if (!text.trimmed().isEmpty()) {
        target = FindComponentNear(ref.Root, text.trimmed());
        const QMetaObject *const type = ref.Property.metaType().metaObject();
        if (!target || (type && !target->metaObject()->inherits(type)))
            RaiseInvalidValue(ref, text);
    }
    // A null reference goes in as the property's own type: Qt does not convert a null QObject
    // pointer to a derived pointer type.
    const QVariant value =
        target ? QVariant::fromValue(target) : QVariant(ref.Property.metaType(), nullptr);
    WriteChecked(ref, text, value);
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
    if (value.metaType() == QMetaType::fromType<QString>()) {
        SetPropAsString(instance, propPath, value.toString());
        return;
    }
    Write(ResolveOrRaise(instance, propPath), value);
}

QString GetPropAsString(QObject *instance, const QString &propPath)
{
    const PropertyRef ref = ResolveOrRaise(instance, propPath);
    if (ref.Property.isEnumType())
        return EnumName(ref);
    if (IsObjectProperty(ref.Property))
        return ObjectText(ref);
    const QVariant value = ref.Property.read(ref.Object);
    switch (ref.Property.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
        return IntegerText(ref.Property, value.toInt());
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    default:
        return value.toString();
    }
}

void SetPropAsString(QObject *instance, const QString &propPath, const QString &value)
{
    const PropertyRef ref = ResolveOrRaise(instance, propPath);
    if (ref.Property.isEnumType()) {
        WriteEnum(ref, value);
        return;
    }
    if (IsObjectProperty(ref.Property)) {
        SetObjectText(ref, value);
        return;
    }
    CheckWritable(ref, value);
    QVariant typed;
    switch (ref.Property.metaType().id()) {
    case QMetaType::Bool: {
        const QString text = value.trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == u"1")
            typed = true;
        else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == u"0")
            typed = false;
        else
            RaiseInvalidValue(ref, value);
        break;
    }
    case QMetaType::Int: {
        int number = 0;
        const QString typeName = IntegerTypeOf(ref.Property);
        if (!(typeName.isEmpty() ? false : FindIdentToInt(typeName, value.trimmed(), number)) &&
            !TryStrToInt(value.trimmed(), number))
            RaiseInvalidValue(ref, value);
        typed = number;
        break;
    }
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        // Qt's own conversion knows no "$" hexadecimal: the number is read here.
        int64_t number = 0;
        if (!TryStrToInt64(value.trimmed(), number))
            RaiseInvalidValue(ref, value);
        typed = QVariant::fromValue<qint64>(number);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        double number = 0;
        if (!TryStrToFloat(value.trimmed(), number))
            RaiseInvalidValue(ref, value);
        typed = number;
        break;
    }
    default:
        typed = value;
        break;
    }
    Write(ref, typed);
}

QString IntegerTypeOf(const QMetaProperty &property)
{
    if (property.metaType().id() != QMetaType::Int)
        return QString();
    const QLatin1StringView name(property.name());
    if (name.endsWith(QLatin1StringView("Color"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1StringView("ColorValue"), Qt::CaseInsensitive))
        return QString::fromLatin1(kColorType);
    if (name.endsWith(QLatin1StringView("Cursor"), Qt::CaseInsensitive))
        return QString::fromLatin1(kCursorType);
    return QString();
}

QString GetEnumProp(QObject *instance, const QString &propPath)
{
    return EnumName(ResolveEnum(instance, propPath));
}

void SetEnumProp(QObject *instance, const QString &propPath, const QString &value)
{
    WriteEnum(ResolveEnum(instance, propPath), value);
}

QObject *GetObjectProp(QObject *instance, const QString &propPath)
{
    const PropertyRef ref = ResolveOrRaise(instance, propPath);
    if (!IsObjectProperty(ref.Property))
        throw EPropertyError(QStringLiteral("Property %1 of %2 is not an object")
                                 .arg(propPath, ClassNameOf(instance)));
    return ObjectValue(ref.Object, ref.Property);
}

QString ClassNameOf(const QObject *object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("nil");
}
