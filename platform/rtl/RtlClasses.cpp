/*
 * Registers TDataModule by class name, under a once flag that admits concurrent callers.
 */
#include "platform/rtl/RtlClasses.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/DataModule.h"

#include <mutex>

void RegisterRtlClasses()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterClass<TDataModule>(); });
}
