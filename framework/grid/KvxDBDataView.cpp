/*
 * Gives three kinds of search table the same view behaviour and ties a view's lifetime to the data
 * module behind it. Each view creates its props in the constructor and hands them to
 * ReleaseViewDataset on destruction, while MoveToPK goes through LocateOrFirst. A data connection
 * accepts a view that is not detailed, remembers the module owning its description, and later
 * deletes the view and releases that module. The remaining functions call global hooks, doing
 * nothing when a hook is unset.
 */
#include "framework/grid/KvxDBDataView.h"

#include "framework/data/KvxDBDataModule.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "platform/rtl/ClassRegistry.h"

namespace {

// What every view dataset does as it goes: the view lets go of its search form and, for a
// detailed description that is not going itself, leaves the description's list and releases
// the data module it held.
void ReleaseViewDataset(TDataSet *dataSet, TKvxDBDataViewProps *props) noexcept
{
    if (!props)
        return;
    try {
        // This comes before the checks below, so it also happens for views that are not detailed.
        props->SetAllocated(false);
        TKvxDBDataViewInfo *const info = props->Info();
        if (!info || (info->ComponentState() & csDestroying) || !info->Detailed())
            return;
        info->RemoveView(static_cast<int>(dataSet->Tag()));
        if (auto *module = qobject_cast<TKvxDBModule *>(info->Owner()))
            TKvxDBModule::ReleaseModule(module);
    } catch (...) {
        // A destructor lets nothing out.
    }
}

// The code field's locate, or the first record when the code is not in the view.
template<class TView>
bool LocateOrFirst(TView *view, qint64 code)
{
    // A false result can still move the cursor: an open view lands on its first record, a closed
    // one is left alone.
    if (view->LocateByPK(code))
        return true;
    if (view->Active())
        view->First();
    return false;
}

} // namespace

TKvxDBDataView::TKvxDBDataView(TComponent *owner)
    : TKvxDBSearchTable(owner)
{
    // During construction the virtual call reaches this class's CreateProps, not a descendant's
    // override.
    FProps = CreateProps();
}

TKvxDBDataView::~TKvxDBDataView()
{
    ReleaseViewDataset(this, FProps);
}

TKvxDBDataViewProps *TKvxDBDataView::CreateProps()
{
    return new TKvxDBDataViewProps(this);
}

bool TKvxDBDataView::MoveToPK(qint64 code)
{
    return LocateOrFirst(this, code);
}

TKvxDBDirectDataView::TKvxDBDirectDataView(TComponent *owner)
    : TKvxDBDirectSearchTable(owner)
{
    FProps = CreateProps();
}

TKvxDBDirectDataView::~TKvxDBDirectDataView()
{
    ReleaseViewDataset(this, FProps);
}

TKvxDBDataViewProps *TKvxDBDirectDataView::CreateProps()
{
    return new TKvxDBDataViewProps(this);
}

bool TKvxDBDirectDataView::MoveToPK(qint64 code)
{
    return LocateOrFirst(this, code);
}

TKvxDBFilteredDirectDataView::TKvxDBFilteredDirectDataView(TComponent *owner)
    : TKvxDBFilteredDirectSearchTable(owner)
{
    FProps = CreateProps();
}

TKvxDBFilteredDirectDataView::~TKvxDBFilteredDirectDataView()
{
    ReleaseViewDataset(this, FProps);
}

TKvxDBDataViewProps *TKvxDBFilteredDirectDataView::CreateProps()
{
    return new TKvxDBDataViewProps(this);
}

bool TKvxDBFilteredDirectDataView::MoveToPK(qint64 code)
{
    return LocateOrFirst(this, code);
}

TKvxDBDataConnection::TKvxDBDataConnection(TComponent *owner)
    : TDataSource(owner)
{}

TKvxDBDataConnection::~TKvxDBDataConnection()
{
    try {
        ReleaseDataConnection();
    } catch (...) {
    }
}

void TKvxDBDataConnection::Loaded()
{
    TDataSource::Loaded();
    if (FAutoConnect && OnConnect)
        OnConnect(this);
}

void TKvxDBDataConnection::SetDataSet(TDataSet *value)
{
    FProps = GetDataViewProps(value);
    TKvxDBDataViewInfo *const info = FProps ? FProps->Info() : nullptr;
    // A detailed view releases its module in its own destructor, so accepting one here would make
    // ReleaseDataConnection release the module a second time.
    if (!info || info->Detailed())
        return;
    TDataSource::SetDataSet(value);
    // When the owner is no TKvxDBModule this stays null, and ReleaseDataConnection then leaves the
    // dataset alone.
    FModule = qobject_cast<TKvxDBModule *>(info->Owner());
}

void TKvxDBDataConnection::ReleaseDataConnection()
{
    if (!FModule)
        return;
    if (TDataSet *const dataSet = DataSet()) {
        // The source lets go before the delete, so it does not point at a freed dataset. The base
        // setter is named because the override returns early for a dataset without a description.
        TDataSource::SetDataSet(nullptr);
        delete dataSet;
    }
    // FModule is cleared before the release, so a later call, such as the destructor's after an
    // explicit release, stops at the first check.
    TKvxDBModule *module = FModule;
    FModule = nullptr;
    TKvxDBModule::ReleaseModule(module);
}

void KvxDBDataView::CallObjectHook(QObject *obj)
{
    if (g_ObjectHook)
        g_ObjectHook(obj);
}

void KvxDBDataView::CallGridHook(TKvxDBCustomGrid *grid)
{
    if (g_GridHook)
        g_GridHook(grid);
}

TKvxDBDataConnection *KvxDBDataView::CallDataConnectionProvider(qint64 number)
{
    return g_DataConnectionProvider ? g_DataConnectionProvider(number) : nullptr;
}

void KvxDBDataView::CallDataSourceHook(TDataSource *source, const QVariant &value)
{
    if (g_DataSourceHook)
        g_DataSourceHook(source, value);
}

void KvxDBDataView::RegisterClasses()
{
    RegisterClass<TKvxDBDataView>();
    RegisterClass<TKvxDBDirectDataView>();
    RegisterClass<TKvxDBFilteredDirectDataView>();
    RegisterClass<TKvxDBDataConnection>();
}
