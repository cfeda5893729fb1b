#pragma once

// Marks a routine that receives objects other libraries made (an application-wide event
// filter sees every object the process has, the browser engine's among them). The engine's
// library is built without the type information the sanitizer's virtual-pointer check reads,
// so a plain virtual call on such an object (isWidgetType, metaObject) is reported as a call
// on an object of the wrong type although it is sound. Only that check is left out here; every
// other one stays on.
#if defined(__clang__) || defined(__GNUC__)
#define KX_TAKES_FOREIGN_OBJECTS __attribute__((no_sanitize("vptr")))
#else
#define KX_TAKES_FOREIGN_OBJECTS
#endif
