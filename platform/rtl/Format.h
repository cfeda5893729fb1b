#pragma once
// Format: the platform's printf-like text formatting with its own conversion letters.

#include "platform/rtl/FormatSettings.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

// One argument of Format, made implicitly from the value.
class TVarRec
{
public:
    enum class Kind { Integer, Unsigned, Float, String };

    TVarRec(int value)
        : FKind(Kind::Integer)
        , FInt(value)
    {}
    TVarRec(long value)
        : FKind(Kind::Integer)
        , FInt(value)
    {}
    TVarRec(long long value)
        : FKind(Kind::Integer)
        , FInt(value)
    {}
    TVarRec(unsigned value)
        : FKind(Kind::Unsigned)
        , FUnsigned(value)
    {}
    TVarRec(unsigned long value)
        : FKind(Kind::Unsigned)
        , FUnsigned(value)
    {}
    TVarRec(unsigned long long value)
        : FKind(Kind::Unsigned)
        , FUnsigned(value)
    {}
    TVarRec(double value)
        : FKind(Kind::Float)
        , FFloat(value)
    {}
    TVarRec(const QString &value)
        : FKind(Kind::String)
        , FString(value)
    {}
    TVarRec(const char *value)
        : FKind(Kind::String)
        , FString(QString::fromUtf8(value))
    {}
    TVarRec(QChar value)
        : FKind(Kind::String)
        , FString(value)
    {}

    Kind VKind() const { return FKind; }
    int64_t AsInt64() const { return FInt; }
    uint64_t AsUInt64() const { return FUnsigned; }
    double AsFloat() const { return FFloat; }
    const QString &AsString() const { return FString; }

private:
    Kind FKind;
    int64_t FInt = 0;
    uint64_t FUnsigned = 0;
    double FFloat = 0;
    QString FString;
};

// Format("%s: %d", {name, count}). Specifiers: "%" [index ":"] ["-"] [width] ["." precision]
// type, with type d, u, x, s, f, g, e, n; "*" takes width or precision from the arguments;
// "%%" is a percent sign. A missing or mismatched argument raises EConvertError.
QString Format(const QString &format, std::initializer_list<TVarRec> args,
               const TFormatSettings &settings = FormatSettings);
QString Format(const QString &format, const std::vector<TVarRec> &args,
               const TFormatSettings &settings = FormatSettings);
