#pragma once
// Entries from the main-window shell into parts that come later: the chart forms. Each answers
// neutrally until its part installs it: nothing is shown or made.

#include <functional>

class QObject;
class TForm;

namespace KvxShellHooks {

// The chart preview and export forms, made with the application as owner; nullptr until they
// exist.
inline std::function<TForm *()> CreateChartPrintPreview = []() -> TForm * { return nullptr; };
inline std::function<TForm *()> CreateChartExport = []() -> TForm * { return nullptr; };

} // namespace KvxShellHooks
