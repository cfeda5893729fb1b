#pragma once
// The classes unit in one include: persistent objects and components, collections, string
// lists, pointer lists, the class registry and property access by name.

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/rtl/Strings.h"
