#pragma once
// The framework's tables. TKvxDBMemTable is the in-memory table with one lazily made second
// cursor over the same rows (Clone), so that a whole-table walk never moves the main cursor
// (and the grid bound to it), and a way to take over the rows of another dataset.
//
// Also here: the date-time field class of every dataset of the process (TKXDateTimeField, the
// zero date is no value), the list through which an application adds fields to a table as it
// opens (TFieldDefList), and the slots through which a host hands in its dictionaries.

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"

#include <QPointer>
#include <functional>

class TKvxDBSQLTable;

// A second cursor over source's rows, owned by source; and the freeing of one (closed first),
// leaving the reference nil. Shared by the framework's tables.
TMemTable *MakeCursorClone(TMemTable *source, bool cachedUpdates = false);
void FreeCursorClone(QPointer<TMemTable> &clone);

class TKvxDBMemTable : public TMemTable
{
    Q_OBJECT
public:
    explicit TKvxDBMemTable(TComponent *owner);
    ~TKvxDBMemTable() override;

    // The second cursor, made on first use while the table is open; a new one after a close.
    TMemTable *Clone();
    // Replaces this table's structure and rows by a copy of source's (opened when closed).
    void SetProvider(TDataSet *source);

protected:
    // Drops the index definitions and the clone; does not fire AfterClose.
    void DoAfterClose() override;

private:
    QPointer<TMemTable> FClone;
};

// A date-time field for which the zero date (30.12.1899) means no value: assigning it leaves
// the field empty, putting a browsing dataset into edit state first.
class TKXDateTimeField : public TDateTimeField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKXDateTimeField(TComponent *owner);

    void SetAsDateTime(double value) override;
};

// Extra field definitions an application adds to a table when it opens.
class TFieldDefList : public TFieldDefs
{
public:
    // Size comes before precision, as in the table's own definitions.
    TFieldDef &AddField(const QString &fieldName, TFieldType fieldType, int size, int precision);
};

// The host's dictionaries. Nothing in this program installs a provider, so every reader gets
// nil (0 for the mode) and skips its dictionary-driven work. The Boolean goes to the provider
// unchanged (true: a refresh after a design change).
namespace KvxDBTables {

using TDictionaryModeProvider = std::function<int()>;
using TDictionaryProvider = std::function<TMemTable *(bool)>;
using TActionsDictionaryProvider = std::function<TKvxDBSQLTable *(bool)>;

void SetDictionaryModeProvider(TDictionaryModeProvider provider);
void SetFieldsDictionaryProvider(TDictionaryProvider provider);
void SetFieldValuesDictionaryProvider(TDictionaryProvider provider);
void SetLookupsDictionaryProvider(TDictionaryProvider provider);
void SetActionsDictionaryProvider(TActionsDictionaryProvider provider);
void SetDocTypesDictionaryProvider(TDictionaryProvider provider);

int GetDictionaryMode();
// One row per table field, indexed on table and field name ("Obligatoriu", "Caption", "Tip").
TMemTable *GetFieldsDictionary(bool kind);
// The allowed values per table field ("Valoare").
TMemTable *GetFieldValuesDictionary(bool kind);
// Lookup definitions keyed by lookup code ("TBLMASTER").
TMemTable *GetLookupsDictionary(bool kind);
// The configured actions of the document types.
TKvxDBSQLTable *GetActionsDictionary(bool kind);
// The document types with configured validations.
TMemTable *GetDocTypesDictionary(bool kind);

// The module's start-up makes TKXDateTimeField the class of every date-time field made from
// then on; its shut-down puts the platform's class back. For the framework's start-up list.
void Initialize();
void Finalize();

} // namespace KvxDBTables
