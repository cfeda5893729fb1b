#pragma once
// Property access by name: the published properties of an object are its Q_PROPERTYs (QObject's
// own objectName left out), found by a name compared without regard to case, the way
// translation, settings and the designer's inspector reach them. A dotted path ("Font.Size")
// walks through object-valued properties. Enumerations and flags declared with Q_ENUM or
// Q_FLAG are read and written by the names of their values.

#include "platform/rtl/Exceptions.h"

#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QVariant>

class EPropertyError : public Exception
{
public:
    using Exception::Exception;
};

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

QString GetEnumProp(QObject *instance, const QString &propPath);
void SetEnumProp(QObject *instance, const QString &propPath, const QString &value);

// The object an object-valued property (a QObject-derived pointer) refers to, or nullptr.
QObject *GetObjectProp(QObject *instance, const QString &propPath);

template<class T>
T *GetObjectProp(QObject *instance, const QString &propPath)
{
    return qobject_cast<T *>(GetObjectProp(instance, propPath));
}
