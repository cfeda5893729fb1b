#pragma once
// The built-in colour schemes of the design objects, kept as ini text in memory.

#include <QStringList>

// The ini lines of scheme aTip (3-10): "[KXQ_DESIGN]" and one "key=value" line per key, the
// schemes 3-9 carrying currentTip as their TIPDESIGN_DATE. Schemes 11-13 and any other number
// have no text (an empty list).
QStringList DesignSchemeLines(int aTip, int currentTip);
