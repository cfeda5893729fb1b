#pragma once
// Finding a component's published property and setting a connection into it by name: what data
// modules, views and forms alike do to hand their parts a connection.

#include <QMetaProperty>
#include <QObject>
#include <QString>

#include <optional>

namespace ComponentProps {

// The published property of instance's class named propName (letter case aside).
std::optional<QMetaProperty> FindPropInfo(const QObject *instance, const QString &propName);
// Sets the object property propName to connection, which must be of the property's declared
// class (or nullptr). True when set or when the class has no such property; false when the value
// does not fit or the property cannot be set.
bool SetConnectionProperty(QObject *instance, const QString &propName, QObject *connection);

} // namespace ComponentProps
