#pragma once
// Global routines of the data layer.

class TDataSet;

namespace KvxDBCtrl32Global {

// Puts the dataset in edit state unless it is already editing or inserting.
void EnsureEditMode(TDataSet *dataSet);

} // namespace KvxDBCtrl32Global
