#pragma once
// Button captions of several lines: a "#" in a caption breaks its line, as the forms write
// their two-line captions ("Single#select").

#include <QString>

// The caption as drawn: "#" breaks the line (unless it is the whole caption).
QString ButtonCaptionLines(const QString &caption);
// Word break for a caption of several lines, else one line; centred, "&" not interpreted.
unsigned ButtonCaptionFormat(const QString &lines);
