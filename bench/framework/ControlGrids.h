#pragma once

// The grids of controls the control benchmarks lay out. The benchmark that puts every kind on
// one form uses the same grids as the benchmark of each kind, so their figures compare.
namespace control_grids {
inline constexpr int BoxRows = 20, BoxCols = 10, BoxW = 110, BoxH = 20;
inline constexpr int LabelRows = 10, LabelCols = 10, LabelW = 110, LabelH = 24;
inline constexpr int TabPages = 8;
} // namespace control_grids
