#pragma once
// The checked cast: an object of another class than the one asked for is an error
// (EInvalidCast), never a null pointer the caller might not test.

#include "platform/rtl/Exceptions.h"

#include <QObject>

class EInvalidCast : public Exception
{
public:
    explicit EInvalidCast(const QString &message = QStringLiteral("Invalid class typecast"))
        : Exception(message)
    {}
};

// nullptr stays nullptr.
template<class T>
T *CheckedCast(QObject *object)
{
    if (!object)
        return nullptr;
    auto *cast = qobject_cast<T *>(object);
    if (!cast)
        throw EInvalidCast();
    return cast;
}
