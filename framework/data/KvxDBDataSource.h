#pragma once
// The framework's data source and the field-change proxy. The data source fires its four events
// behind virtual accessors (so a descendant may keep them elsewhere), stays quiet while the
// application closes, can keep a destination table positioned on its record and fed with the
// fields the host's field dictionary marks, and runs the dictionary's SQL-on-change scripts of
// the master table's fields. The proxy hands a field change to the stub a data view installs.

#include "platform/db/DataSource.h"

#include <QPointer>
#include <functional>
#include <memory>

class TField;
class TMemTable;
class TKvxDBDataSource;

// Tells its data source of record changes (not of single-field changes).
class TKvxDBRecordDataLink : public TDataLink
{
public:
    explicit TKvxDBRecordDataLink(TKvxDBDataSource *owner)
        : Owner(owner)
    {}

    TKvxDBDataSource *const Owner;

protected:
    void ActiveChanged() override { DataSetChanged(); }
    void DataSetChanged() override;
    void RecordChanged(TField *field) override;
};

class TKvxDBDataSource : public TDataSource
{
    Q_OBJECT
public:
    using TNotifyEvent = TDataSource::TNotifyEvent;
    using TDataChangeEvent = TDataSource::TDataChangeEvent;

    // Points the base's data-change, state-change and update-data notifications at this
    // class's events, read through the accessors. Writing the base's members directly would
    // cut that forwarding: use the setters.
    Q_INVOKABLE explicit TKvxDBDataSource(TComponent *owner);
    ~TKvxDBDataSource() override;

    // The eight accessors, in this order.
    virtual void SetOnRecordChanged(const TNotifyEvent &value) { FOnRecordChanged = value; }
    virtual TNotifyEvent GetOnRecordChanged() const { return FOnRecordChanged; }
    virtual TNotifyEvent GetOnStateChange() const { return FOnStateChange; }
    virtual void SetOnStateChange(const TNotifyEvent &value) { FOnStateChange = value; }
    virtual TDataChangeEvent GetOnDataChange() const { return FOnDataChange; }
    virtual void SetOnDataChange(const TDataChangeEvent &value) { FOnDataChange = value; }
    virtual TNotifyEvent GetOnUpdateData() const { return FOnUpdateData; }
    virtual void SetOnUpdateData(const TNotifyEvent &value) { FOnUpdateData = value; }

    // While empty and the dataset is an editable table: the name after the table's "TMP_"
    // (schema dropped, upper-cased), empty when its name has no such prefix. Kept once derived.
    QString NumeTablaMaster();
    void SetNumeTablaMaster(const QString &value) { FNumeTablaMaster = value; }

    // On only for an editable table whose master table has a field with a script.
    void SetActiv_SQLonChange(bool how, const QString &aNumeTablaMaster);
    // On only for an editable table with a master-table name, a destination table, a document
    // type (aTipDoc, else the dictionary's) and dictionary rows of that type and table.
    void SetActiv_ToBeUPDATED(bool how, int aTipDoc, TDataSet *aDestTbl, bool aSincron,
                              const QString &aNumeTablaMaster);

    // While set, data changes are not processed; set around a script's run and copy-back.
    bool LocalSkipDataChange = false;
    // Keep DestTbl on the record with this dataset's code.
    bool Activ_SincWithExt = false;
    bool Activ_SQLonChange = false;
    // Copy the fields the dictionary marks into DestTbl.
    bool Activ_ToBeUPDATED = false;
    int TipDocDS = 0;
    QPointer<TDataSet> DestTbl;
    // "Cod" + the master-table name; the code field that positions DestTbl (empty: the first).
    QString CampCodTablaMaster;

protected:
    TNotifyEvent FOnRecordChanged;
    TNotifyEvent FOnStateChange;
    TDataChangeEvent FOnDataChange;
    TNotifyEvent FOnUpdateData;

private:
    friend class TKvxDBRecordDataLink;
    // Fires OnRecordChanged and positions DestTbl; failures are swallowed.
    void RecordChanged();
    // The dictionary work after a change of one field of the dataset.
    void ProcessFieldChange(TField *field);
    void CopyToDestination(TField *field);
    void RunFieldScript(TField *field);
    // The script with its placeholders filled; empty when it must not run (traced).
    QString PrepareScript(QString script, TField *field);
    void ExecuteScript(QString script);
    // Copies the first row of result into the dataset's same-named fields.
    void CopyResultRow(TDataSet *result);
    // The code field shared by the dataset and DestTbl.
    QString SyncFieldName() const;
    // The dictionary's cursor ordered on (document type, table, field); null without one.
    TMemTable *DictionaryClone(TMemTable *dictionary);

    std::unique_ptr<TKvxDBRecordDataLink> FDataLink;
    QString FNumeTablaMaster;
    QPointer<TMemTable> FDictionarySource;
    std::unique_ptr<TMemTable> FDictionaryClone;
};

// A data source made in code by its owner, never read from or written to a stored description.
class TKvxDBNotPersistentDataSource : public TKvxDBDataSource
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxDBNotPersistentDataSource(TComponent *owner)
        : TKvxDBDataSource(owner)
    {}
};

// The listener side of a field change: fires OnFieldChanged when it is assigned.
class TKvxDBEventStub : public TComponent
{
    Q_OBJECT
public:
    using TKvxDBFieldChanged = std::function<void(QObject *sender, TField *field)>;
    Q_INVOKABLE explicit TKvxDBEventStub(TComponent *owner)
        : TComponent(owner)
    {}
    TKvxDBFieldChanged OnFieldChanged;
};

// Hands a field change on to its stub (not owned; a freed stub reads as none).
class TKvxDBEventProxy : public TComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxDBEventProxy(TComponent *owner)
        : TComponent(owner)
    {}
    TKvxDBEventStub *Stub() const { return FStub.data(); }
    void SetStub(TKvxDBEventStub *value) { FStub = value; }
    void FieldChanged(QObject *sender, TField *field);

private:
    QPointer<TKvxDBEventStub> FStub;
};

namespace KvxDBDataSource {
// Registers the data-source classes with the class registry.
void RegisterClasses();
// The document type the destination copying files a table's type under.
int NormalizeDocType(int tipDoc);
// A field's current value as an SQL literal of the current dialect, for "[<name>]".
QString FieldSQLLiteral(const TField &field);
} // namespace KvxDBDataSource
