#pragma once
// The database layer's start-up module: registers its component classes for making by class
// name. Running it again does nothing.

void RegisterDBClasses();
