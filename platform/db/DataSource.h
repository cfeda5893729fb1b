#pragma once
// Data sources and data links: how controls see a dataset. A data source joins one dataset to
// any number of links; a link hears the dataset's changes as distinct notifications (active
// changed, data set changed, record changed, scrolled, editing changed, update data, layout
// changed) and looks at a window of BufferCount records, any of which it can make the active
// record while it paints. Notifications only tell; painting happens later.

#include "platform/db/DataSet.h"
#include "platform/rtl/Component.h"

#include <QPointer>
#include <functional>

class TDataLink;

class TDataSource : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool AutoEdit READ AutoEdit WRITE SetAutoEdit)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    using TNotifyEvent = std::function<void(QObject *sender)>;
    using TDataChangeEvent = std::function<void(QObject *sender, TField *field)>;

    explicit TDataSource(TComponent *owner);
    ~TDataSource() override;

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *dataSet);
    TDataSetState State() const { return FDataSet && FEnabled ? FDataSet->State() : dsInactive; }
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // Puts the dataset into edit state when AutoEdit allows it.
    void Edit();

    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

    // Used by the dataset and the links.
    void DataEvent(TDataEvent event, qintptr info);
    void AddDataLink(TDataLink *link);
    void RemoveDataLink(TDataLink *link);

private:
    void NotifyLinks(TDataEvent event, qintptr info);

    QPointer<TDataSet> FDataSet;
    std::vector<TDataLink *> FDataLinks;
    bool FAutoEdit = true;
    bool FEnabled = true;
};

class TDataLink
{
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);

    // The window of records: BufferCount of them, the first at the dataset's position
    // FirstRecord; ActiveRecord is the one fields read, relative to the first.
    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int value);
    int RecordCount() const;
    int ActiveRecord() const;
    void SetActiveRecord(int value);
    int FirstRecord() const { return FFirstRecord; }

    bool Edit();
    void UpdateRecord();

    // Called by the data source.
    virtual void DataEvent(TDataEvent event, qintptr info);

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance);
    virtual void RecordChanged(TField *) {}
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void CheckBrowseMode() {}

private:
    void UpdateState();
    // Moves the window as little as it must to keep the current record in it; the distance.
    int UpdateRange();

    QPointer<TDataSource> FDataSource;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
    int FBufferCount = 1;
    int FFirstRecord = 0;
};

// The link of a control that shows and edits one field.
class TFieldDataLink : public TDataLink
{
public:
    using TNotifyEvent = std::function<void(TFieldDataLink *link)>;

    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString &name);
    TField *Field() const { return FField; }
    QPointer<TComponent> Control;
    bool Modified() const { return FModified; }
    void Modify() { FModified = true; }
    bool CanModify() const;
    // Asks the dataset into edit state; true when the field may be changed.
    bool Edit();
    // Shows the field's value again, dropping what was typed.
    void Reset();

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void EditingChanged() override;
    void UpdateData() override;
    virtual void DataChange();

private:
    void UpdateField();

    QString FFieldName;
    QPointer<TField> FField;
    bool FModified = false;
};
