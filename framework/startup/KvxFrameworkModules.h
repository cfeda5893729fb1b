#pragma once
// The framework's start-up list: every module that sets up process-wide objects, in the one
// order in which they may rely on each other. The program adds the list before FrameworkInit;
// FrameworkDone finalises the modules in reverse order.

// Appends the framework's modules to the toolkit's start-up list.
void AddKvxFrameworkModules();

namespace KvxDBCtrl32Global {

// The data-control module's start-up makes the process-wide customizer registry
// (KvxCustomizers::GlobalCustomizersManager) and registers the data-view class; its shut-down
// frees the registry and the server-text cache. Both reach above the data layer, so they are
// the start-up list's.
void Initialize();
void Finalize();

} // namespace KvxDBCtrl32Global
