#pragma once
// TControl's own published properties, read and written through its getters and setters: the
// designer copies and captures them on every control, and the way through the meta-object
// costs many times more. A value read keeps the property's own type, as the meta-object gives
// it; any other property, and a value of another type, take the meta-object's way.

#include "platform/toolkit/Controls.h"

#include <QMetaProperty>
#include <QVariant>

#include <vector>

namespace ControlProps {

struct TAccess
{
    int Index;
    QVariant (*Read)(const TControl &control, QMetaType type);
    // nullptr: written through the meta-object.
    void (*Write)(TControl &control, const void *value);
    // The value as an integer, as IntegerOf gives it from Read's answer; nullptr for a value
    // that is no number (a text, a font).
    int (*ReadInteger)(const TControl &control) = nullptr;
    // The value taken from one control's getter to another's setter, without a variant between;
    // nullptr where the property has no setter of its own here.
    void (*Copy)(const TControl &from, TControl &to) = nullptr;
};

template<class T, auto Get>
QVariant Read(const TControl &control, QMetaType type)
{
    const T value = (control.*Get)();
    return QVariant(type, &value);
}

template<class T, auto Get>
int ReadInteger(const TControl &control)
{
    return int((control.*Get)());
}

template<class T, auto Set>
void Write(TControl &control, const void *value)
{
    (control.*Set)(*static_cast<const T *>(value));
}

template<auto Get, auto Set>
void Copy(const TControl &from, TControl &to)
{
    (to.*Set)((from.*Get)());
}

inline const TAccess *AccessOf(const QMetaProperty &property)
{
    if (property.enclosingMetaObject() != &TControl::staticMetaObject)
        return nullptr;
    static const std::vector<TAccess> table = [] {
        const auto at = [](const char *name) {
            return TControl::staticMetaObject.indexOfProperty(name);
        };
        using C = TControl;
        return std::vector<TAccess>{
            {at("Left"), Read<int, &C::Left>, nullptr, ReadInteger<int, &C::Left>},
            {at("Top"), Read<int, &C::Top>, nullptr, ReadInteger<int, &C::Top>},
            {at("Width"), Read<int, &C::Width>, nullptr, ReadInteger<int, &C::Width>},
            {at("Height"), Read<int, &C::Height>, nullptr, ReadInteger<int, &C::Height>},
            {at("Visible"), Read<bool, &C::Visible>, nullptr, ReadInteger<bool, &C::Visible>},
            {at("Align"), Read<TAlign, &C::Align>, nullptr, ReadInteger<TAlign, &C::Align>},
            {at("Font"), Read<TFont *, &C::Font>, nullptr},
            {at("Color"), Read<TColor, &C::Color>, Write<TColor, &C::SetColor>,
             ReadInteger<TColor, &C::Color>, Copy<&C::Color, &C::SetColor>},
            {at("ParentColor"), Read<bool, &C::ParentColor>, Write<bool, &C::SetParentColor>,
             ReadInteger<bool, &C::ParentColor>, Copy<&C::ParentColor, &C::SetParentColor>},
            {at("AlignWithMargins"), Read<bool, &C::AlignWithMargins>,
             Write<bool, &C::SetAlignWithMargins>, ReadInteger<bool, &C::AlignWithMargins>,
             Copy<&C::AlignWithMargins, &C::SetAlignWithMargins>},
            {at("Caption"), Read<QString, &C::Caption>, Write<QString, &C::SetCaption>, nullptr,
             Copy<&C::Caption, &C::SetCaption>},
            {at("Text"), Read<QString, &C::Text>, Write<QString, &C::SetText>, nullptr,
             Copy<&C::Text, &C::SetText>},
        };
    }();
    const int index = property.propertyIndex();
    for (const TAccess &access : table)
        if (access.Index == index)
            return &access;
    return nullptr;
}

} // namespace ControlProps

namespace ControlProps {

// The property read as the meta-object reads it, but asked of the class that declares it: the
// meta-object's own way passes the request down every class from the object's own, working out
// each one's offset on the way, to end in that same call.
inline QVariant ReadDeclared(QObject *object, const QMetaProperty &property)
{
    const QMetaObject *declaring = property.enclosingMetaObject();
    const QMetaType type = property.metaType();
    if (!declaring || !declaring->d.static_metacall || type == QMetaType::fromType<QVariant>())
        return property.read(object);
    QVariant value(type, nullptr);
    int status = -1;
    void *argv[] = {value.data(), &value, &status};
    declaring->d.static_metacall(object, QMetaObject::ReadProperty,
                                 property.relativePropertyIndex(), argv);
    // A getter that hands out a reference or pointer set argv[0] to it.
    if (argv[0] != value.data())
        return QVariant(type, argv[0]);
    return value;
}

// A value of the property's own type written as the meta-object writes it, asked of the class
// that declares it (as ReadDeclared); any other value, or a property that is not plainly
// writable, takes the meta-object's way with its conversions.
inline bool WriteDeclared(QObject *object, const QMetaProperty &property, const QVariant &value)
{
    const QMetaObject *declaring = property.enclosingMetaObject();
    const QMetaType type = property.metaType();
    if (!declaring || !declaring->d.static_metacall || !property.isWritable() ||
        type == QMetaType::fromType<QVariant>() || value.metaType() != type)
        return property.write(object, value);
    int status = -1;
    int flags = 0;
    // The setter takes the value by reference and leaves it as it is.
    void *argv[] = {const_cast<void *>(value.constData()), const_cast<QVariant *>(&value), &status,
                    &flags};
    declaring->d.static_metacall(object, QMetaObject::WriteProperty,
                                 property.relativePropertyIndex(), argv);
    return status != 0;
}

} // namespace ControlProps

// The property found on object's class read from object, through access where it is TControl's
// own (AccessOf's answer for it).
inline QVariant ReadProperty(QObject *object, const QMetaProperty &property,
                             const ControlProps::TAccess *access)
{
    if (access)
        return access->Read(*static_cast<const TControl *>(object), property.metaType());
    return ControlProps::ReadDeclared(object, property);
}

inline QVariant ReadProperty(QObject *object, const QMetaProperty &property)
{
    // A property TControl declares was found on a class that inherits it.
    return ReadProperty(object, property, ControlProps::AccessOf(property));
}

// The property found on object's class written to object; false as the meta-object's write.
inline bool WriteProperty(QObject *object, const QMetaProperty &property, const QVariant &value,
                          const ControlProps::TAccess *access)
{
    if (!access || !access->Write || value.metaType() != property.metaType())
        return ControlProps::WriteDeclared(object, property, value);
    access->Write(*static_cast<TControl *>(object), value.constData());
    return true;
}

inline bool WriteProperty(QObject *object, const QMetaProperty &property, const QVariant &value)
{
    return WriteProperty(object, property, value, ControlProps::AccessOf(property));
}

// A value as an integer, as QVariant::toInt gives it; an enumeration's value is taken as it is
// held, without the conversion the meta-type system looks up for it each time.
inline int IntegerOf(const QVariant &value)
{
    const QMetaType type = value.metaType();
    if (!(type.flags() & QMetaType::IsEnumeration))
        return value.toInt();
    const bool isUnsigned = type.flags() & QMetaType::IsUnsignedEnumeration;
    const void *held = value.constData();
    switch (type.sizeOf()) {
    case 1:
        return isUnsigned ? *static_cast<const quint8 *>(held) : *static_cast<const qint8 *>(held);
    case 2:
        return isUnsigned ? *static_cast<const quint16 *>(held)
                          : *static_cast<const qint16 *>(held);
    case 4:
        return isUnsigned ? int(*static_cast<const quint32 *>(held))
                          : *static_cast<const qint32 *>(held);
    default:
        return value.toInt();
    }
}
