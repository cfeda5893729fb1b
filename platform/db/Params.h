#pragma once
// TParams and TParam: the parameters of a SQL command or procedure, found by name (without
// regard to case) or by position. A parameter holds one value per row of an array execution
// (ArraySize rows; one row otherwise).

#include "platform/db/Bcd.h"
#include "platform/db/DBTypes.h"

#include <QStringList>
#include <memory>
#include <vector>

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam
{
public:
    TParam(const QString &name, TFieldType dataType = ftUnknown, TParamType paramType = ptInput);

    QString Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType type) { FDataType = type; }
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType type) { FParamType = type; }
    // Characters of a string, decimals of a BCD.
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size; }
    // The server's own name of the type, where the driver reports one ("int4", "NUMBER").
    QString TypeName() const { return FTypeName; }
    void SetTypeName(const QString &name) { FTypeName = name; }

    // The value of the first row; an invalid QVariant is null.
    QVariant Value() const { return FValues.front(); }
    void SetValue(const QVariant &value) { SetValues(0, value); }
    // The value of one row of an array execution.
    QVariant Values(int row) const;
    void SetValues(int row, const QVariant &value);
    int ArraySize() const { return static_cast<int>(FValues.size()); }
    void SetArraySize(int size);

    bool IsNull() const { return FValues.front().isNull(); }
    // Whether a value (a null one too) was given since the parameter was made or cleared of
    // its binding; an input parameter that never was cannot be sent.
    bool Bound() const { return FBound; }
    void SetBound(bool value) { FBound = value; }
    void Clear(int row = 0) { SetValues(row, QVariant()); }

    // Typed setters give an untyped parameter its type.
    void SetAsString(const QString &value) { SetTyped(ftWideString, value); }
    void SetAsInteger(int value) { SetTyped(ftInteger, value); }
    void SetAsLargeInt(qint64 value)
    {
        SetTyped(ftLargeint, QVariant::fromValue<qlonglong>(value));
    }
    void SetAsFloat(double value) { SetTyped(ftFloat, value); }
    void SetAsBoolean(bool value) { SetTyped(ftBoolean, value); }
    void SetAsBcd(const TBcd &value) { SetTyped(ftFMTBcd, QVariant::fromValue(value)); }
    // A TDateTime day count.
    void SetAsDate(double value) { SetTyped(ftDate, value); }
    void SetAsDateTime(double value) { SetTyped(ftDateTime, value); }
    void SetAsBlob(const QByteArray &value) { SetTyped(ftBlob, value); }
    QString AsString() const { return Value().toString(); }
    int AsInteger() const { return Value().toInt(); }
    qint64 AsLargeInt() const { return Value().toLongLong(); }
    double AsFloat() const { return Value().toDouble(); }
    bool AsBoolean() const { return Value().toBool(); }

private:
    void SetTyped(TFieldType type, const QVariant &value);

    QString FName;
    TFieldType FDataType;
    TParamType FParamType;
    int FSize = 0;
    QString FTypeName;
    std::vector<QVariant> FValues{QVariant()};
    bool FBound = false;
};

class TParams
{
public:
    TParams() = default;
    TParams(const TParams &) = delete;
    TParams &operator=(const TParams &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TParam &Items(int index) const;
    TParam &operator[](int index) const { return Items(index); }
    // Raises the unknown-parameter error naming it.
    TParam &ParamByName(const QString &name) const;
    TParam *FindParam(const QString &name) const;
    TParam &Add(const QString &name, TFieldType dataType = ftUnknown,
                TParamType paramType = ptInput);
    void Clear() { FItems.clear(); }
    QStringList Names() const;
    // Makes the list hold exactly these names in this order, keeping the type and values of
    // parameters whose name stays.
    void Rebuild(const QStringList &names);

    // Rows of an array execution: every parameter holds this many values.
    int ArraySize() const { return FArraySize; }
    void SetArraySize(int size);

private:
    std::vector<std::unique_ptr<TParam>> FItems;
    int FArraySize = 1;
};

// The value of a parameter for a row, checked against its type: raises the no-value error for
// an input parameter never bound and the type error, naming the parameter, for a value that
// does not fit (a text that is no number for a numeric parameter ...). Answers the value in
// the form the drivers send: qint64, double, TBcd, bool, QString, QByteArray, or a TDateTime
// day count as double; null as an invalid QVariant.
QVariant CheckedParamValue(const TParam &param, int row);
