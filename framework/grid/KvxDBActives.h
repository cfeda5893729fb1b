#pragma once
// The data-aware members of the active control family: the edit and memo, the combo box, the
// radio group and the check box. Each is the platform's data-aware control of its kind with
// the family's shared set (KvxDBActiveShared).

#include "framework/grid/KvxDBActiveChoice.h"
#include "framework/grid/KvxDBActiveCombo.h"
#include "framework/grid/KvxDBActiveEdit.h"

namespace KvxDBActives {

// Registers the family's classes for making by class name; the start-up slot "KvxDBActives".
void RegisterClasses();

} // namespace KvxDBActives
