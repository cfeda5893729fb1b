/*
 * Puts the family's classes into the class registry once per process, however often and from
 * whichever thread it is called.
 */
#include "framework/grid/KvxDBActives.h"

#include "platform/rtl/ClassRegistry.h"

#include <mutex>

namespace KvxDBActives {

void RegisterClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TKvxDBActiveEdit>();
        RegisterClass<TKvxDBActiveMemo>();
        RegisterClass<TKvxDBActiveCombo>();
        RegisterKvxDBActiveChoiceClasses();
    });
}

} // namespace KvxDBActives
