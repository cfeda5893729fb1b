#pragma once
// Fields: typed access to one column of a dataset's current record. A field keeps no value of
// its own; it reads and writes the record that its dataset makes active (the current row, the
// row being edited, or a row a data link or a filter is looking at).

#include "platform/db/Bcd.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/Component.h"

#include <QIODevice>
#include <QPointer>
#include <functional>

class TDataSet;

// How a field shows and takes its values, as a program set it (the defaults read as empty or
// 0): what a dataset gives the field it makes again for the same column at its next open.
struct TFieldDisplaySettings
{
    TFieldType DataType = ftUnknown;
    QString DisplayLabel;
    int DisplayWidth = 0;
    QString DisplayFormat;
    QString EditFormat;
    QString EditMask;
    TAlignment Alignment = taLeftJustify;
    bool HasValidChars = false;
    QString ValidChars;
    bool operator==(const TFieldDisplaySettings &) const = default;
};

class TField : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(int DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
public:
    using TFieldGetTextEvent = std::function<void(TField *sender, QString &text, bool displayText)>;
    using TFieldSetTextEvent = std::function<void(TField *sender, const QString &text)>;
    using TFieldNotifyEvent = std::function<void(TField *sender)>;

    TField(TComponent *owner, TFieldType dataType);
    ~TField() override;

    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *dataSet);
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString &name);
    TFieldType DataType() const { return FDataType; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind kind);
    bool Calculated() const { return FFieldKind != fkData; }
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int precision) { FPrecision = precision; }
    // Position among the dataset's fields.
    int Index() const;
    void SetIndex(int index);
    // 1-based position of a data field in the field definitions; 0 for calculated fields.
    int FieldNo() const { return FFieldNo > 0 ? FFieldNo : 0; }
    // Slot of a calculated or lookup field among the dataset's calculated values, else -1.
    int CalcSlot() const { return FFieldNo < 0 ? -FFieldNo - 1 : -1; }
    bool IsBlob() const;

    bool IsNull() const;
    void Clear() { SetData(QVariant()); }
    QVariant Value() const { return AsVariant(); }
    void SetValue(const QVariant &value) { SetAsVariant(value); }
    virtual QVariant AsVariant() const;
    virtual void SetAsVariant(const QVariant &value);
    QString AsString() const;
    void SetAsString(const QString &value) { SetAsStringValue(value); }
    QString AsWideString() const { return AsString(); }
    void SetAsWideString(const QString &value) { SetAsString(value); }
    int AsInteger() const;
    void SetAsInteger(int value);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value) { SetAsVariant(value); }
    double AsFloat() const;
    void SetAsFloat(double value);
    TBcd AsBCD() const;
    void SetAsBCD(const TBcd &value) { SetAsVariant(QVariant::fromValue(value)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    // Days since 30.12.1899, the time of day as the fraction. Virtual: a date-time field class
    // may give a value (the zero date) a meaning of its own.
    double AsDateTime() const;
    virtual void SetAsDateTime(double value);
    QByteArray AsBytes() const;

    // The text to edit (OnGetText with displayText false) and the text to show.
    QString Text() const;
    void SetText(const QString &text);
    QString DisplayText() const;
    virtual bool IsValidChar(QChar c) const;
    // When set, IsValidChar accepts exactly these characters, whatever the field's type.
    bool HasValidChars() const { return FHasValidChars; }
    QString ValidChars() const { return FValidChars; }
    void SetValidChars(const QString &chars)
    {
        FValidChars = chars;
        FHasValidChars = true;
    }
    void ClearValidChars()
    {
        FValidChars.clear();
        FHasValidChars = false;
    }

    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString &label) { SetLayoutValue(FDisplayLabel, label); }
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultWidth(); }
    void SetDisplayWidth(int width) { SetLayoutValue(FDisplayWidth, width); }
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &format) { SetLayoutValue(FDisplayFormat, format); }
    QString EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString &format) { FEditFormat = format; }
    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString &mask) { FEditMask = mask; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment) { SetLayoutValue(FAlignment, alignment); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible) { SetLayoutValue(FVisible, visible); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }
    TFieldDisplaySettings DisplaySettings() const;
    // Takes the settings another field of the same column had (its type is not checked).
    void SetDisplaySettings(const TFieldDisplaySettings &settings);

    // A lookup field shows LookupResultField of the LookupDataSet row whose LookupKeyFields
    // equal this dataset's KeyFields.
    QPointer<TDataSet> LookupDataSet;
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;

    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnValidate;
    TFieldNotifyEvent OnChange;

    // The stored value of the active record (null when there is none).
    QVariant GetData() const;
    // Validates and stores a value already in the field's own form, then notifies.
    void SetData(const QVariant &value);
    // The value in the field's own form: raises EConvertError when it does not convert.
    QVariant Coerce(const QVariant &value) const;
    // What a writer that fills rows without the field must check and store as the field would:
    // an integer within the field's range (ftSmallint, ftInteger, ftByte), else EDatabaseError;
    // a text as a text field keeps it (cut to its size; a memo's whole).
    void CheckIntegerRange(qint64 number) const;
    QString FittedText(const QString &text) const;
    // Whether FittedText keeps the text whole.
    bool TextFits(const QString &text) const
    {
        return IsBlob() || FSize <= 0 || text.size() <= FSize;
    }

    // Called by the dataset: a data field's 1-based number, or -(slot + 1) for a calculated one.
    void Bind(int fieldNo) { FFieldNo = fieldNo; }
    virtual void Change();
    virtual void Validate();

protected:
    virtual QString GetAsString() const;
    virtual void SetAsStringValue(const QString &text);
    virtual void GetText(QString &text, bool displayText) const;
    virtual int DefaultWidth() const;

private:
    template<typename T>
    void SetLayoutValue(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        PropertyChanged();
    }
    void PropertyChanged();
    QVariant CheckRange(const QVariant &value) const;

    QPointer<TDataSet> FDataSet;
    QString FFieldName;
    TFieldType FDataType;
    TFieldKind FFieldKind = fkData;
    int FSize = 0;
    int FPrecision = 0;
    int FFieldNo = 0;
    QString FDisplayLabel;
    int FDisplayWidth = 0;
    QString FDisplayFormat;
    QString FEditFormat;
    QString FEditMask;
    QString FValidChars;
    bool FHasValidChars = false;
    TAlignment FAlignment = taLeftJustify;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    const QVariant *FValidating = nullptr;
};

// One class per kind of value. They differ in how a value looks and which keys it accepts;
// storage and conversion are shared in TField.
class TStringField : public TField
{
    Q_OBJECT
public:
    explicit TStringField(TComponent *owner, TFieldType type = ftString)
        : TField(owner, type)
    {}
};

class TWideStringField : public TStringField
{
    Q_OBJECT
public:
    explicit TWideStringField(TComponent *owner)
        : TStringField(owner, ftWideString)
    {}
};

class TNumericField : public TField
{
    Q_OBJECT
public:
    TNumericField(TComponent *owner, TFieldType type);
    bool IsValidChar(QChar c) const override;

protected:
    void GetText(QString &text, bool displayText) const override;
};

class TIntegerField : public TNumericField
{
    Q_OBJECT
public:
    explicit TIntegerField(TComponent *owner, TFieldType type = ftInteger)
        : TNumericField(owner, type)
    {}
};

class TSmallintField : public TIntegerField
{
    Q_OBJECT
public:
    explicit TSmallintField(TComponent *owner)
        : TIntegerField(owner, ftSmallint)
    {}
};

class TByteField : public TIntegerField
{
    Q_OBJECT
public:
    explicit TByteField(TComponent *owner)
        : TIntegerField(owner, ftByte)
    {}
};

class TLargeintField : public TNumericField
{
    Q_OBJECT
public:
    explicit TLargeintField(TComponent *owner)
        : TNumericField(owner, ftLargeint)
    {}
};

class TFloatField : public TNumericField
{
    Q_OBJECT
public:
    explicit TFloatField(TComponent *owner)
        : TNumericField(owner, ftFloat)
    {}
};

class TBCDField : public TNumericField
{
    Q_OBJECT
public:
    explicit TBCDField(TComponent *owner, TFieldType type = ftBCD)
        : TNumericField(owner, type)
    {}
};

class TFMTBCDField : public TBCDField
{
    Q_OBJECT
public:
    explicit TFMTBCDField(TComponent *owner)
        : TBCDField(owner, ftFMTBcd)
    {}
};

class TBooleanField : public TField
{
    Q_OBJECT
public:
    explicit TBooleanField(TComponent *owner)
        : TField(owner, ftBoolean)
    {}
};

class TDateTimeField : public TField
{
    Q_OBJECT
public:
    explicit TDateTimeField(TComponent *owner, TFieldType type = ftDateTime)
        : TField(owner, type)
    {}

protected:
    void GetText(QString &text, bool displayText) const override;
};

class TDateField : public TDateTimeField
{
    Q_OBJECT
public:
    explicit TDateField(TComponent *owner)
        : TDateTimeField(owner, ftDate)
    {}
};

class TTimeField : public TDateTimeField
{
    Q_OBJECT
public:
    explicit TTimeField(TComponent *owner)
        : TDateTimeField(owner, ftTime)
    {}
};

class TSQLTimeStampField : public TDateTimeField
{
    Q_OBJECT
public:
    explicit TSQLTimeStampField(TComponent *owner)
        : TDateTimeField(owner, ftTimeStamp)
    {}
};

class TBlobField : public TField
{
    Q_OBJECT
public:
    explicit TBlobField(TComponent *owner, TFieldType type = ftBlob)
        : TField(owner, type)
    {}
    // The field's bytes from the stream's position to its end (a memo reads them as UTF-8);
    // an empty stream makes the field null.
    void LoadFromStream(QIODevice &stream);
    void LoadFromFile(const QString &fileName);
    // The field's bytes (a memo's text as UTF-8); a null field writes nothing. A file is
    // replaced as a whole or not at all.
    void SaveToStream(QIODevice &stream) const;
    void SaveToFile(const QString &fileName) const;
};

class TMemoField : public TBlobField
{
    Q_OBJECT
public:
    explicit TMemoField(TComponent *owner, TFieldType type = ftMemo)
        : TBlobField(owner, type)
    {}
};

class TWideMemoField : public TMemoField
{
    Q_OBJECT
public:
    explicit TWideMemoField(TComponent *owner)
        : TMemoField(owner, ftWideMemo)
    {}
};

// The class a dataset makes for a field definition of each type; the framework replaces one
// process-wide (for instance its date-time field) before datasets open.
using TFieldClass = std::function<TField *(TComponent *owner)>;
TFieldClass DefaultFieldClass(TFieldType type);
void SetDefaultFieldClass(TFieldType type, TFieldClass fieldClass);

// The live fields of a dataset, in display order. Names are found without regard to case.
class TFields
{
public:
    explicit TFields(TDataSet *dataSet)
        : FDataSet(dataSet)
    {}
    int Count() const { return static_cast<int>(FList.size()); }
    TField *Fields(int index) const;
    TField *operator[](int index) const { return Fields(index); }
    TField *FindField(const QString &name) const;
    TField *FieldByName(const QString &name) const;
    TField *FieldByNumber(int fieldNo) const;
    int IndexOf(const TField *field) const;

    void Add(TField *field);
    void Remove(TField *field);
    void Move(TField *field, int newIndex);
    // Counts changes of the list and of its fields' numbers, so that what was found by
    // field names can be kept until the next change.
    quint64 Changes() const { return FChanges; }
    void Changed() { ++FChanges; }

private:
    TDataSet *FDataSet;
    std::vector<TField *> FList;
    quint64 FChanges = 0;
};
