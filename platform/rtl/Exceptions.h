#pragma once
// The exception family of the run-time library. Every error the framework raises derives from
// Exception and carries a user-readable message; EAbort is the silent one that handlers ignore.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(const QString &message);
    ~Exception() override = default;

    const QString &Message() const { return FMessage; }
    void SetMessage(const QString &message);

    // For logs and GoogleTest output; the message in UTF-8.
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Raised to unwind quietly: the application's handler shows nothing for it.
class EAbort : public Exception
{
public:
    explicit EAbort(const QString &message = QStringLiteral("Operation aborted"))
        : Exception(message)
    {}
};

class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

class EListError : public Exception
{
public:
    using Exception::Exception;
};

// An index or value outside the range a structure allows.
class ERangeError : public Exception
{
public:
    explicit ERangeError(const QString &message = QStringLiteral("Range check error"))
        : Exception(message)
    {}
};

class EComponentError : public Exception
{
public:
    using Exception::Exception;
};

class EInOutError : public Exception
{
public:
    explicit EInOutError(const QString &message, int errorCode = 0)
        : Exception(message)
        , ErrorCode(errorCode)
    {}
    int ErrorCode;
};

// File errors (open, create, write, rename) are in-out errors with the file's name in the text.
class EFileError : public EInOutError
{
public:
    using EInOutError::EInOutError;
};

class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

// A failed system call, with the system's numeric error code.
class EOSError : public Exception
{
public:
    explicit EOSError(const QString &message, unsigned errorCode = 0)
        : Exception(message)
        , ErrorCode(errorCode)
    {}
    unsigned ErrorCode;
};

// Raises EAbort.
[[noreturn]] void Abort();
