// The fuzz targets that compile a settings or design reader in run without the message console:
// its timing and trace routines write nothing, as the console's own do while no console exists.

#include "framework/data/KvxHolder.h"

void StartTiming(const QString &) {}

void TraceMessage(const QString &, const QString &) {}
