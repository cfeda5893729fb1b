/*
 * Keeps each message both as text and as UTF-8, so what() can return a pointer without converting.
 */
#include "platform/rtl/Exceptions.h"

Exception::Exception(const QString &message)
    : FMessage(message)
    , FUtf8(message.toUtf8())
{}

void Exception::SetMessage(const QString &message)
{
    FMessage = message;
    FUtf8 = message.toUtf8();
}

void Abort()
{
    throw EAbort();
}

void AbstractError()
{
    throw EAbstractError();
}
