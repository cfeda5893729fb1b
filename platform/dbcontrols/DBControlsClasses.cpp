/*
 * Registers the data-aware controls by class name, after the classes of the layers they are built
 * on.
 */
#include "platform/dbcontrols/DBControlsClasses.h"

#include "platform/db/DBClasses.h"
#include "platform/dbcontrols/DBCodeEdit.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/dbcontrols/DBNavigator.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ToolkitClasses.h"

#include <mutex>

void RegisterDBControlsClasses()
{
    RegisterToolkitClasses();
    RegisterDBClasses();
    // The flag lets the registrations run once, even with calls from several threads; if one
    // throws, the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TDBGrid>();
        RegisterClass<TDBNavigator>();
        RegisterClass<TDBEdit>();
        RegisterClass<TDBMemo>();
        RegisterClass<TDBComboBox>();
        RegisterClass<TDBCheckBox>();
        RegisterClass<TDBRadioGroup>();
        RegisterClass<TDBText>();
        RegisterClass<TDBCodeEditor>();
    });
}
