#pragma once
// Global routines of the data layer.

class TDataSet;

namespace KvxDBCtrl32Global {

// The framework runs in an interactive program: without it message boxes show nothing.
inline bool g_Interactive = false;

// Puts the dataset in edit state unless it is already editing or inserting.
void EnsureEditMode(TDataSet *dataSet);

// The module's start-up makes the process-wide customizer registry; its shut-down frees it.
// For the framework's start-up list.
void Initialize();
void Finalize();

} // namespace KvxDBCtrl32Global
