#pragma once
// The labels module: makes TKvxActiveLabel and TKvxFmtLabel known by class name, so that form
// descriptions and the titled forms' information label can name them.

// Registers both label classes; runs once. The shut-down forgets the formatted labels' measured
// captions.
void KvxLabelsInit();
void KvxLabelsDone();
