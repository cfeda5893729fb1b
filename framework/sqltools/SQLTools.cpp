#include "framework/sqltools/SQLTools.h"

#include "framework/sqltools/FrmSQLOnGrid.h"
#include "framework/sqltools/FrmViewCols.h"
#include "platform/rtl/ClassRegistry.h"

#include <mutex>

namespace SQLTools {

void RegisterClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TFrmSQLOnGrid>();
        RegisterClass<TFrmViewCols>();
    });
}

} // namespace SQLTools
