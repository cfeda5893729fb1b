#pragma once
// Property access by name: the published properties of an object are its Q_PROPERTYs (QObject's
// own objectName left out), found by a name compared without regard to case, the way
// translation, settings and the designer's inspector reach them. A dotted path ("Font.Size")
// walks through object-valued properties. Enumerations and flags declared with Q_ENUM or
// Q_FLAG are read and written by the names of their values; a set reads as its names joined
// by "," ("akLeft,akTop") and is written that way, with "|" or in brackets too.
//
// Every property also has a text form (GetPropAsString/SetPropAsString), the one settings and
// translation files keep: strings as they are, Booleans "True"/"False", integers in decimal
// (written also as "$" hexadecimal), numbers with the process's decimal separator, integer
// types with named values by their names (IdentRegistry.h: an integer property named "Color"
// or "...Color" is a TColor, "Cursor" or "...Cursor" a TCursor), string lists by their
// Text, and references to components by the component's Name, found again among the
// components of the object's owners. Every failure raises EPropertyError naming the class,
// the property and the value, and changes nothing.

#include "platform/rtl/Exceptions.h"

#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class EPropertyError : public Exception
{
public:
    using Exception::Exception;
};

// The class name of an object as its meta-object gives it; "nil" for nil.
QString ClassNameOf(const QObject *object);

// The published property of that name, without regard to case; the most derived declaration
// wins.
std::optional<QMetaProperty> FindProperty(const QMetaObject *metaObject, QStringView name);
bool IsPublishedProp(const QMetaObject *metaObject, const QString &propName);
bool IsPublishedProp(QObject *instance, const QString &propPath);

// In declaration order, base classes first.
QList<QMetaProperty> GetPropList(const QMetaObject *metaObject);
QList<QMetaProperty> GetPropList(const QObject *instance);

// An enumeration comes back as the name of its value, flags as names joined by "|".
QVariant GetPropValue(QObject *instance, const QString &propPath);
// A string written to an enumeration or flags property names the value. A read-only property
// or a value that does not convert to the property's type raises EPropertyError.
void SetPropValue(QObject *instance, const QString &propPath, const QVariant &value);

QString GetPropAsString(QObject *instance, const QString &propPath);
void SetPropAsString(QObject *instance, const QString &propPath, const QString &value);

// The integer type whose named values the property takes ("TColor", "TCursor"), or empty.
QString IntegerTypeOf(const QMetaProperty &property);

QString GetEnumProp(QObject *instance, const QString &propPath);
void SetEnumProp(QObject *instance, const QString &propPath, const QString &value);

// The object an object-valued property (a QObject-derived pointer) refers to, or nullptr.
QObject *GetObjectProp(QObject *instance, const QString &propPath);

template<class T>
T *GetObjectProp(QObject *instance, const QString &propPath)
{
    return qobject_cast<T *>(GetObjectProp(instance, propPath));
}
