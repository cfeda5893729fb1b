#pragma once
// The platform root: the folder that holds the state of the system layer (service database,
// registry, event log, data protection key, service logs). It is the folder named by
// KX_PLATFORM_ROOT, else $XDG_STATE_HOME/kx-platform, else ~/.local/state/kx-platform, and is
// created on first use. docs/formats/platform-root.md describes its contents.

#include <QString>

namespace Sys {

// The root folder, without a trailing slash; read from the environment on every call, so a
// process that changes KX_PLATFORM_ROOT switches roots.
QString PlatformRoot();

// Creates the root (and a sub-folder of it, when given) with mode 0700 when missing; false with
// the last error set when that fails.
bool EnsurePlatformFolder(const QString &subFolder = {});

} // namespace Sys
