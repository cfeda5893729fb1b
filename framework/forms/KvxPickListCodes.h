#pragma once
// The character codes in a grid pick list as a translation stores it.

#include <QString>

// CR LF pairs stand as "|"; "#" with one to three decimal digits is the character of that
// code, any other "#" is dropped.
QString DecodePickListCodes(const QString &text);
