#pragma once
// Horizontal alignment of a text, shared by the controls that draw texts and the fields that
// say how their values should be drawn.

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
