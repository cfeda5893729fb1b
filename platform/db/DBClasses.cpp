#include "platform/db/DBClasses.h"

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"

#include <mutex>

void RegisterDBClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TDataSource>();
        RegisterClass<TMemTable>();
    });
}
