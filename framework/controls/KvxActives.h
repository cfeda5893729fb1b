#pragma once
// The framework's labels, input controls, check boxes and radio groups, for code that names
// them as one unit.

#include "framework/controls/KvxCheckBoxes.h"
