#pragma once
// The run-time library's start-up module: registers its component classes for making by class
// name. Running it again does nothing.

void RegisterRtlClasses();
