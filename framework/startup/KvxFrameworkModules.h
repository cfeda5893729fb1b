#pragma once
// The framework's start-up list: every module that sets up process-wide objects, in the one
// order in which they may rely on each other. The program adds the list before FrameworkInit;
// FrameworkDone finalises the modules in reverse order.

// Appends the framework's modules to the toolkit's start-up list.
void AddKvxFrameworkModules();
