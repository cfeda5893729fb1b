#pragma once
// The data-aware controls' start-up module: registers their component classes for making by
// class name, after the toolkit's and the database layer's, which they stand on. The layers
// above add it to the start-up list (AddFrameworkModule); running it again does nothing.

void RegisterDBControlsClasses();
