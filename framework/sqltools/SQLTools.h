#pragma once
// The SQL tools' start-up: registers their forms' classes.

namespace SQLTools {
void RegisterClasses();
} // namespace SQLTools
