/*
 * Registers the two label classes behind a once-flag, so a repeated start-up adds nothing, while
 * the toolkit's own registration is called each time.
 */
#include "framework/controls/KvxLabels.h"

#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxFmtLabel.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ToolkitClasses.h"

#include <mutex>

void KvxLabelsInit()
{
    RegisterToolkitClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TKvxActiveLabel>();
        RegisterClass<TKvxFmtLabel>();
    });
}

void KvxLabelsDone()
{
    TKvxFmtLabel::ForgetMeasuredCaptions();
}
