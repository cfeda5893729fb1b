#pragma once
// Horizontal alignment of a text, shared by the controls that draw texts and the fields that
// say how their values should be drawn.

#include <QObject>

namespace AlignmentTypes {
Q_NAMESPACE

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)
} // namespace AlignmentTypes

using AlignmentTypes::TAlignment;
using enum AlignmentTypes::TAlignment;
