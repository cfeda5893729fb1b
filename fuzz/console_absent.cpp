// The fuzz targets that compile a settings reader in run without the message console: its
// timing routine writes nothing, as the console's own does while no console exists.

#include "framework/data/KvxHolder.h"

void StartTiming(const QString &) {}
