#pragma once
// The framework's labels, input controls, check boxes and radio groups, for code that names
// them as one unit.

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxFmtLabel.h"
