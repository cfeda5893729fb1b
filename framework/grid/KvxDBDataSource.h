#pragma once
// The framework's data source and the field-change proxy, as far as the edit forms use them so
// far: the data source's four events behind virtual accessors (so a descendant may keep them
// elsewhere), the class whose state never enters a stored description, and the proxy that hands
// a field change to the stub a data view installs. The record-changed processing, the field
// scripts and the destination table come with the rest of this module.

#include "platform/db/DataSource.h"

#include <QPointer>
#include <functional>

class TField;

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

    // The eight accessors, in this order.
    virtual void SetOnRecordChanged(const TNotifyEvent &value) { FOnRecordChanged = value; }
    virtual TNotifyEvent GetOnRecordChanged() const { return FOnRecordChanged; }
    virtual TNotifyEvent GetOnStateChange() const { return FOnStateChange; }
    virtual void SetOnStateChange(const TNotifyEvent &value) { FOnStateChange = value; }
    virtual TDataChangeEvent GetOnDataChange() const { return FOnDataChange; }
    virtual void SetOnDataChange(const TDataChangeEvent &value) { FOnDataChange = value; }
    virtual TNotifyEvent GetOnUpdateData() const { return FOnUpdateData; }
    virtual void SetOnUpdateData(const TNotifyEvent &value) { FOnUpdateData = value; }

protected:
    TNotifyEvent FOnRecordChanged;
    TNotifyEvent FOnStateChange;
    TDataChangeEvent FOnDataChange;
    TNotifyEvent FOnUpdateData;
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
} // namespace KvxDBDataSource
