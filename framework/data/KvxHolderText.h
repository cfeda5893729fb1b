#pragma once
// The console's pure text routines: markup codes stripped from trace texts, the stopwatch's
// time forms, the rules between entries and the line forms of the constants memo and of a
// message box's text. No window and no state, so the fuzz target compiles them alone.

#include "platform/rtl/FormatSettings.h"

#include <QString>

// Removes, reading from the left, "$" followed by a digit 1 to 5 (both), "%", "&" and "~",
// and "@" or "^" followed by one digit (both) or two digits (all three). The last character is
// never read as a code, so a trailing "$", "@" or "^" stays.
QString StripMarkupCodes(const QString &text);

// A duration (days) as minutes, seconds and milliseconds: "nn:ss:zzz".
QString HolderElapsedText(TDateTime elapsed);
// A time of day as "hh nn:ss:zzz" (the blank is kept).
QString HolderClockText(TDateTime time);

// A rule of count macron characters ("¯").
QString MacronRule(int count);

// The line a constant takes in the constants memo: "<" + line + ">".
QString ConstantLine(const QString &line);

// A message box's text as the console shows it: CR CR becomes CR, then every CR becomes CR LF.
QString HolderMessageText(const QString &text);

// The name of a saved console file for the date panel's text: "M" + the text without "/" and
// ".", with ":" and blanks as "_", + ".txt".
QString HolderSaveFileName(const QString &dateText);

// The name between "<" and ">" around position caret (1-based, as the memo's caret counts) of
// text: from there back to the nearest "<", then at most 255 characters up to a ">". Empty when
// there is no such pair.
QString ConstantNameAt(const QString &text, int caret);

// Keeps the lines holding one of the keep texts (any letter case); with no keep texts nothing
// is kept.
QStringList KeepMatchingLines(const QStringList &lines, const QStringList &keep);
