#pragma once
// Search tables: the datasets behind the data views.
//
// TKvxDBSearchTable is an inert shell kept for the SQL view modes: it holds an SQL property,
// its fields read null, it refuses modification and its search operations do nothing.
// TKvxDBDirectSearchTable rebuilds its SQL text from its view description before every open
// and refresh (so a changed description or filter takes effect on the next open), opens and
// refreshes read-only (TKvxDBReadOnlyQuery: a view reads, and what its text calls, a user's
// designed column among them, writes nothing) and locates records by their code.
// TKvxDBFilteredDirectSearchTable adds an SQL filter switched into the text through the filter
// placeholders, and re-reads one record by its code into the open result (RefreshAtPK).
// TKvxDBDataViewCfg is a configuration sub-component a description carries and stores.
//
// Record codes are 64-bit here: a code above 2^31 is located and refreshed as it is.

#include "framework/data/KvxDBReadOnlyQuery.h"
#include "framework/data/KvxDBSQLProperty.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxDBTables.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Strings.h"

#include <memory>

class TKvxDBDataViewInfo;
class TKvxDBDataViewProps;

namespace KvxDBSearchTable {
Q_NAMESPACE

enum TKvxDBSearchType { stSQL, stTable, stNone };
Q_ENUM_NS(TKvxDBSearchType)

// The position of a view's code field among its field definitions and fields; every view
// takes its record code from this field.
inline constexpr int g_CodeFieldIndex = 0;

// Set before a direct table opens its SQL and cleared after the open succeeded, so it stays
// set when an open failed.
inline bool SearchOpenPending = false;

// How long a view's statement may run, in milliseconds: Defaults.Ini [View] StatementTimeout,
// in seconds, read at each call; a minute without the file or the key, none for 0.
int ViewStatementTimeOut();

} // namespace KvxDBSearchTable

using KvxDBSearchTable::TKvxDBSearchType;
using enum KvxDBSearchTable::TKvxDBSearchType;

// --- TKvxDBDataViewCfg ---------------------------------------------------------------------------

class TKvxDBDataViewCfg : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TStrings *SearchFields READ SearchFields WRITE SetSearchFields)
    Q_PROPERTY(TStrings *SearchBookmarks READ SearchBookmarks WRITE SetSearchBookmarks)
    Q_PROPERTY(TStrings *SearchIndexes READ SearchIndexes WRITE SetSearchIndexes)
    Q_PROPERTY(TStrings *Fields READ Fields WRITE SetFields)
    Q_PROPERTY(QString SearchTableName MEMBER SearchTableName)
    Q_PROPERTY(int DefaultBookmarkIdx MEMBER DefaultBookmarkIdx)
    Q_PROPERTY(QString PrimaryKeyField MEMBER PrimaryKeyField)
    Q_PROPERTY(QString PrimaryKeyName MEMBER PrimaryKeyName)
public:
    Q_INVOKABLE explicit TKvxDBDataViewCfg(TComponent *owner);
    ~TKvxDBDataViewCfg() override;

    // Another configuration: all eight values; anything else as the base assigns it.
    void Assign(TPersistent *source) override;

    TStrings *SearchFields() const { return FSearchFields.get(); }
    void SetSearchFields(TStrings *value);
    TStrings *SearchBookmarks() const { return FSearchBookmarks.get(); }
    void SetSearchBookmarks(TStrings *value);
    TStrings *SearchIndexes() const { return FSearchIndexes.get(); }
    void SetSearchIndexes(TStrings *value);
    TStrings *Fields() const { return FFields.get(); }
    void SetFields(TStrings *value);

    QString SearchTableName;
    int DefaultBookmarkIdx = -1;
    QString PrimaryKeyField;
    QString PrimaryKeyName;

private:
    std::unique_ptr<TStringList> FSearchFields;
    std::unique_ptr<TStringList> FSearchBookmarks;
    std::unique_ptr<TStringList> FSearchIndexes;
    std::unique_ptr<TStringList> FFields;
};

// --- TKvxDBSearchTable ---------------------------------------------------------------------------

class TKvxDBSearchTable : public TKvxDBSQLTable
{
    Q_OBJECT
    Q_PROPERTY(KvxDBSearchTable::TKvxDBSearchType SearchType READ SearchType WRITE SetSearchType)
    Q_PROPERTY(TKvxDBSQLProperty *SQLProps READ SQLProps WRITE SetSQLProps)
public:
    Q_INVOKABLE explicit TKvxDBSearchTable(TComponent *owner);
    ~TKvxDBSearchTable() override;

    // Always stNone: writing is ignored.
    TKvxDBSearchType SearchType() const { return FSearchType; }
    void SetSearchType(TKvxDBSearchType) {}

    TKvxDBSQLProperty *SQLProps() const { return FSQLProps.get(); }
    // Copies a non-nil value, and the query's SQL text becomes its text.
    void SetSQLProps(TKvxDBSQLProperty *value);

    bool CanModify() const override { return false; }
    bool IsReloading() const { return false; }

    // The search operations answer without doing anything.
    void FindNearest(const QVariantList &keyValues);
    bool FindKey(const QVariantList &keyValues);
    void SwitchToFieldIndex(const QString &fieldName);
    bool CheckSwitchToFieldIndex(const QString &fieldName);
    void RefreshCrtRecord();
    bool IsBOF() const { return false; }
    bool IsEOF() const { return false; }
    // False, and the cursor stays where it is.
    bool LocateByPK(qint64 code);

protected:
    // Every field reads null; written values go nowhere.
    QVariant RowValue(int row, int index) const override;
    bool RowValueIsNull(int row, int index) const override;
    QString RowText(int row, int index) const override;
    TRowValues RowValues(int row) const override;
    void StoreRowValue(int row, int index, const QVariant &value) override;

private:
    bool FIsTableOpen = false;
    quint32 FRecordSize = 0;
    quint32 FRecordBufferSize = 0;
    quint32 FNewRecordBufferSize = 0;
    TKvxDBSearchType FSearchType = stNone;
    std::unique_ptr<TKvxDBSQLProperty> FSQLProps;
    bool FAlreadyInSwitchToFieldIndex = false;
};

// --- TKvxDBDirectSearchTable ---------------------------------------------------------------------

class TKvxDBDirectSearchTable : public TKvxDBReadOnlyQuery
{
    Q_OBJECT
    // Redeclared so that setting them by name keeps the current record (see SetFilter).
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
public:
    Q_INVOKABLE explicit TKvxDBDirectSearchTable(TComponent *owner);
    ~TKvxDBDirectSearchTable() override;

    TKvxDBSQLProperty *SQLProps() const { return FSQLProps.get(); }
    // Copies a non-nil value with the connection's schema as owner prefix and puts its text
    // into the query; an open table is opened again when the value has a text.
    void SetSQLProps(TKvxDBSQLProperty *value);

    // On an open table a change keeps the current record when it still passes. The dataset's
    // own setters (reached through a TDataSet pointer) go to the first record instead.
    void SetFilter(const QString &text);
    void SetFiltered(bool value);

    // Locate on the code field (g_CodeFieldIndex); the locate's answer.
    bool LocateByPK(qint64 code);

    // The view's description, through the view properties; nil without either.
    TKvxDBDataViewInfo *ViewInfo() const;

protected:
    // A new empty SQL property.
    virtual std::unique_ptr<TKvxDBSQLProperty> CreateSQLProps();
    // Rebuilds the SQL text from the description with the filter of this table (none here).
    void DoBeforeOpen() override;
    void DoBeforeRefresh() override;
    void DoAfterOpen() override;
    // The filter the rebuilt text carries, and whether it carries one at all.
    virtual bool HasSQLFilter() const { return false; }
    virtual QString SQLFilterText() const { return QString(); }

    std::unique_ptr<TKvxDBSQLProperty> FSQLProps;

private:
    // The description's SQL (else the query's own text) with the placeholders filled for this
    // table's filter.
    QString RebuiltSQLText(TKvxDBDataViewInfo *info, bool *fromCopy = nullptr) const;
    // The text and the design base (TKvxDBReadOnlyQuery::SetDesignBase) the open reads with.
    void RebuildSQLText(TKvxDBDataViewInfo *info);
    // Puts text into the query; an open query keeps its rows (a refresh runs the new text).
    void SetSQLText(const QString &text);
    // Runs change (which applies a filter) and goes back to the current record when it is
    // still there.
    template<typename Change>
    void KeepingCurrentRecord(Change change);
};

// --- TKvxDBFilteredDirectSearchTable -------------------------------------------------------------

class TKvxDBFilteredDirectSearchTable : public TKvxDBDirectSearchTable
{
    Q_OBJECT
    Q_PROPERTY(QString SimpleSQLFilter READ SimpleSQLFilter WRITE SetSimpleSQLFilter)
    Q_PROPERTY(bool SQLFilteringEnabled READ SQLFilteringEnabled WRITE SetSQLFilteringEnabled)
public:
    // Starts with the filter "1=0" and filtering on: the first open shows no rows.
    Q_INVOKABLE explicit TKvxDBFilteredDirectSearchTable(TComponent *owner);
    ~TKvxDBFilteredDirectSearchTable() override;

    QString SimpleSQLFilter() const;
    // Stored; an open table with filtering on opens again with it (nested loops off while the
    // description asks so, back on also when the open fails), then the description's
    // AfterFilterApplied and the search form's initial code.
    void SetSimpleSQLFilter(const QString &value);
    bool SQLFilteringEnabled() const { return FSQLFilteringEnabled; }
    // An open table opens again with the filter switched in or out.
    void SetSQLFilteringEnabled(bool value);

    // Re-reads the record with this code through sqlFilteredByPK and merges it into the open
    // result: appended for forceAppend or a master in dsNetInsert, else written over the record
    // with the code. Nothing is merged (nor appended) when the code reads no row. The by-key
    // filter is cleared and the by-key query closed also on failure.
    void RefreshAtPK(TKvxDBPatternSQLProperty *sqlFilteredByPK, qint64 code,
                     TKvxDBNetState masterState, bool forceAppend);

protected:
    bool HasSQLFilter() const override { return true; }
    QString SQLFilterText() const override { return SimpleSQLFilter(); }

private:
    // Closes and opens again; controls enabled again also on failure.
    void Reopen();
    // Closes and opens with the current filter, timed, nested loops off while the description
    // asks so (back on also when the open fails).
    void OpenWithFilter(TKvxDBDataViewInfo *info);

    bool FSQLFilteringEnabled = false;
    std::unique_ptr<TKvxDBReadOnlyQuery> FPKDataset;
};
