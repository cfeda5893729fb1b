#pragma once
// The toolkit's start-up module: registers its component classes (after the run-time library's)
// for making by class name, and the names of colours and cursors as the identifier mappings of
// TColor and TCursor. FrameworkInit runs it before any other module; running it again does
// nothing, so tests call it directly.

void RegisterToolkitClasses();
