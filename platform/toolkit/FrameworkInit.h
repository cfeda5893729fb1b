#pragma once
// Start-up and shut-down of the modules that set up process-wide objects.
//
// FrameworkInit runs, after the QApplication exists, first the toolkit's own set-up (Screen
// and Application) and then the registered modules in the order they were added; each layer
// above adds its modules from one ordered list of its own, in the start-up order the system
// needs, before FrameworkInit runs. FrameworkDone finalises them in reverse order and frees
// Application and Screen. Nothing here runs from a static constructor.

#include <QString>
#include <functional>

struct TFrameworkModule
{
    QString Name;
    std::function<void()> Initialize;
    std::function<void()> Finalize;
};

// Appends a module to the start-up list; a module added after FrameworkInit ran is
// initialised at once.
void AddFrameworkModule(TFrameworkModule module);
// Runs the list once; when a module fails, the ones already initialised are finalised in
// reverse order and the error passes on.
void FrameworkInit();
void FrameworkDone();
bool FrameworkInitialized();
// The names of the modules, in start-up order.
QStringList FrameworkModuleNames();
