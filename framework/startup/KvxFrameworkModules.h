#pragma once
// The framework's start-up list: every module that sets up process-wide objects, in the one
// order in which they may rely on each other. The program adds the list before FrameworkInit;
// FrameworkDone finalises the modules in reverse order.

#include "platform/toolkit/FrameworkInit.h"

#include <QStringList>
#include <span>
#include <vector>

class TSeam;

// The framework's start-up list: the units' modules and, each right after the module of the part
// that answers it, one entry per seam, named for the seam (TSeam::Name), which installs it and
// whose shut-down puts its neutral answer back.
const std::vector<TFrameworkModule> &KvxFrameworkModules();
// Appends the framework's modules to the toolkit's start-up list.
void AddKvxFrameworkModules();
// Every seam of the framework's registries (base, data, forms, grid).
std::vector<TSeam *> KvxFrameworkSeams();

namespace KvxDBCtrl32Global {

// The data-control module's start-up makes the process-wide customizer registry
// (KvxCustomizers::GlobalCustomizersManager) and registers the data-view class; its shut-down
// frees the registry and the server-text cache. Both reach above the data layer, so they are
// the start-up list's.
void Initialize();
void Finalize();

} // namespace KvxDBCtrl32Global
