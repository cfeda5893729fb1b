#pragma once
// The view datasets and the data connection. Each view dataset is one of the search tables
// with a TKvxDBDataViewProps of its own (made by the virtual CreateProps right after the base
// constructor) and offers IKvxDBGenericDataView, so that GetDataViewProps finds the view
// behind any dataset:
//   TKvxDBDataView                 vmSQL, vmSQLTable   (the inert search table)
//   TKvxDBDirectDataView           vmTable, vmQuery
//   TKvxDBFilteredDirectDataView   vmTable, vmQuery with SQLFiltered
// TKvxDBDataConnection is a data source bound to a view's dataset; while it holds the view's
// data module it owns the view, and releasing it frees the view and releases the module.
// The four designer hooks are for a host's run-time designer; nothing here installs them.

#include "framework/data/KvxDBDataModule.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchTable.h"
#include "platform/db/DataSource.h"

#include <QPointer>
#include <functional>

class TKvxDBCustomGrid;

class TKvxDBDataView : public TKvxDBSearchTable, public IKvxDBGenericDataView
{
    Q_OBJECT
    Q_PROPERTY(TKvxDBDataViewProps *Props READ Props)
public:
    Q_INVOKABLE explicit TKvxDBDataView(TComponent *owner);
    ~TKvxDBDataView() override;
    TKvxDBDataViewProps *Props() const { return FProps; }
    TKvxDBDataViewProps *GetProps() const override { return FProps; }
    // The search table locates nothing: always the first record, and false.
    bool MoveToPK(qint64 code) override;

protected:
    virtual TKvxDBDataViewProps *CreateProps();

private:
    TKvxDBDataViewProps *FProps = nullptr;
};

class TKvxDBDirectDataView : public TKvxDBDirectSearchTable, public IKvxDBGenericDataView
{
    Q_OBJECT
    Q_PROPERTY(TKvxDBDataViewProps *Props READ Props)
public:
    Q_INVOKABLE explicit TKvxDBDirectDataView(TComponent *owner);
    ~TKvxDBDirectDataView() override;
    TKvxDBDataViewProps *Props() const { return FProps; }
    TKvxDBDataViewProps *GetProps() const override { return FProps; }
    // LocateByPK on the code field; the first record when the code is not there.
    bool MoveToPK(qint64 code) override;

protected:
    virtual TKvxDBDataViewProps *CreateProps();

private:
    TKvxDBDataViewProps *FProps = nullptr;
};

class TKvxDBFilteredDirectDataView : public TKvxDBFilteredDirectSearchTable,
                                     public IKvxDBGenericDataView
{
    Q_OBJECT
    Q_PROPERTY(TKvxDBDataViewProps *Props READ Props)
public:
    Q_INVOKABLE explicit TKvxDBFilteredDirectDataView(TComponent *owner);
    ~TKvxDBFilteredDirectDataView() override;
    TKvxDBDataViewProps *Props() const { return FProps; }
    TKvxDBDataViewProps *GetProps() const override { return FProps; }
    bool MoveToPK(qint64 code) override;

protected:
    virtual TKvxDBDataViewProps *CreateProps();

private:
    TKvxDBDataViewProps *FProps = nullptr;
};

class TKvxDBDataConnection : public TDataSource
{
    Q_OBJECT
    Q_PROPERTY(bool AutoConnect MEMBER FAutoConnect)
    Q_PROPERTY(TDataSet *DataSet READ DataSet WRITE SetDataSet)
public:
    Q_INVOKABLE explicit TKvxDBDataConnection(TComponent *owner);
    ~TKvxDBDataConnection() override;

    bool AutoConnect() const { return FAutoConnect; }
    void SetAutoConnect(bool value) { FAutoConnect = value; }
    TDataSet *DataSet() const { return TDataSource::DataSet(); }
    // Takes a view whose description is not detailed, with its data module; anything else
    // changes nothing but Props.
    void SetDataSet(TDataSet *value);
    TKvxDBModule *Module() const { return FModule; }
    TKvxDBDataViewProps *Props() const { return FProps; }
    // Frees the view and releases its data module once; nothing without a module.
    void ReleaseDataConnection();

    TNotifyEvent OnConnect;

protected:
    void Loaded() override;

private:
    bool FAutoConnect = true;
    QPointer<TKvxDBModule> FModule;
    QPointer<TKvxDBDataViewProps> FProps;
};

namespace KvxDBDataView {

// The run-time designer's entries (installed by a host; empty here).
inline std::function<void(QObject *obj)> g_ObjectHook;
inline std::function<void(TKvxDBCustomGrid *grid)> g_GridHook;
inline std::function<TKvxDBDataConnection *(qint64 number)> g_DataConnectionProvider;
inline std::function<void(TDataSource *source, const QVariant &value)> g_DataSourceHook;

void CallObjectHook(QObject *obj);
void CallGridHook(TKvxDBCustomGrid *grid);
// nil while no provider is installed. The number is a dictionary code, 64-bit like every code.
TKvxDBDataConnection *CallDataConnectionProvider(qint64 number);
void CallDataSourceHook(TDataSource *source, const QVariant &value);

// Registers the view datasets and the data connection; for the framework's start-up list.
void RegisterClasses();

} // namespace KvxDBDataView
