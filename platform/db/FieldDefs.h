#pragma once
// Field and index definitions: the structure of a dataset, kept apart from the live fields so
// that a closed dataset still knows its shape and a file or a copy can carry it.

#include "platform/db/DBTypes.h"

#include <QStringList>
#include <functional>
#include <memory>

class TDataSet;

// faInternalCalc: the definition of an internal-calculated field, whose values the rows keep
// but no server ever reads or writes.
enum TFieldAttribute { faRequired = 1, faReadonly = 2, faHiddenCol = 4, faInternalCalc = 8 };
Q_DECLARE_FLAGS(TFieldAttributes, TFieldAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFieldAttributes)

struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;      // characters of a string, decimals of a BCD
    int Precision = 0; // total digits of a BCD
    TFieldAttributes Attributes;
    int FieldNo = 0; // 1-based position

    bool Required() const { return Attributes.testFlag(faRequired); }
    void SetRequired(bool value) { Attributes.setFlag(faRequired, value); }
};

// Definitions are compared without regard to the case of their names.
template<typename TDef>
class TDefList
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TDef &Items(int index) const;
    TDef &operator[](int index) const { return Items(index); }
    int IndexOf(const QString &name) const;
    TDef *Find(const QString &name) const; // nullptr when missing
    void Clear() { FItems.clear(); }
    void Delete(int index);
    // Asks the owning dataset to refresh the list from its source, where it has one.
    void Update()
    {
        if (FOnUpdate)
            FOnUpdate();
    }
    void SetOnUpdate(std::function<void()> onUpdate) { FOnUpdate = std::move(onUpdate); }

protected:
    TDef &AddItem(TDef def);
    std::vector<std::unique_ptr<TDef>> FItems;
    std::function<void()> FOnUpdate;
};

class TFieldDefs : public TDefList<TFieldDef>
{
public:
    TFieldDef &Add(const QString &name, TFieldType type, int size = 0, bool required = false);
    TFieldDef &AddFieldDef(const TFieldDef &def);
    void Assign(const TFieldDefs &source);
    bool SameAs(const TFieldDefs &other) const;
};

enum TIndexOption {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
    ixNullsFirst = 16, // nulls before every value, whatever the direction
    ixNullsLast = 32,  // nulls after every value, whatever the direction
};
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

struct TIndexDef
{
    QString Name;
    QString Fields;        // "A;B"
    QString DescFields;    // the fields of Fields that sort descending
    QString CaseInsFields; // the string fields of Fields compared without regard to case
    TIndexOptions Options;
};

class TIndexDefs : public TDefList<TIndexDef>
{
public:
    TIndexDef &Add(const QString &name, const QString &fields, TIndexOptions options = {},
                   const QString &descFields = {}, const QString &caseInsFields = {});
    void Assign(const TIndexDefs &source);
    // The first index whose leading fields are `fields`; nullptr when none.
    TIndexDef *GetIndexForFields(const QString &fields, bool caseInsensitive) const;
};

// Splits "A;B" (or "A,B") into trimmed field names.
QStringList SplitFieldNames(const QString &fields);
