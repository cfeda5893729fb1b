#pragma once
// "MyColors.dat": the custom colours of the colour dialog, kept between runs. The lines are
// those of the dialog's custom-colour list, "ColorA=RRGGBB" .. "ColorP=RRGGBB" (six
// hexadecimal digits of the $BBGGRR value). docs/formats/mycolors.md describes the file.
// Qt Core only, so the reader can be fuzzed on its own.

#include <QByteArray>
#include <QStringList>

// The lines of a file's bytes; false, with `lines` untouched, when the bytes are not such a
// file (then the dialog keeps its own defaults).
bool ParseMyColors(const QByteArray &bytes, QStringList &lines);
// The bytes of a file holding these lines, one per line, each ended by LF.
QByteArray FormatMyColors(const QStringList &lines);
