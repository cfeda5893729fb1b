#pragma once
// Routines that the grid, its editor and the framework's forms share.

class TDataSet;

namespace KvxDBGridRoutines {

// Posts the dataset when it is editing, inserting or setting a key; nothing otherwise.
void PostIfEditing(TDataSet *dataSet);

} // namespace KvxDBGridRoutines
