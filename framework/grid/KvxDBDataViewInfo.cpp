#include "framework/grid/KvxDBDataViewInfo.h"

#include "platform/rtl/ClassRegistry.h"

#include <atomic>

namespace {

std::atomic<qint32> g_DataViewCount{0};

} // namespace

TKvxDBDataViewInfo::TKvxDBDataViewInfo(TComponent *owner)
    : TComponent(owner)
    , Index(++g_DataViewCount)
{}

namespace KvxDBDataViewInfo {

void RegisterClasses()
{
    RegisterClass<TKvxDBDataViewInfo>();
}

} // namespace KvxDBDataViewInfo
