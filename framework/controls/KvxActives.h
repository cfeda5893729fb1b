#pragma once
// The framework's labels, input controls, check boxes, radio groups and the drawn tree, for
// code that names them as one unit.

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxFmtLabel.h"
#include "framework/controls/KvxTreeView.h"
