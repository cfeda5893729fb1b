#pragma once
// Command lines as one string, the way the service manager's image paths and the callers of
// CreateProcess write them, split into arguments by the rules programs on that system apply:
// - blanks (space, tab) separate arguments, except inside double quotes;
// - 2n backslashes before a double quote give n backslashes, and the quote opens or closes a
//   quoted part; 2n+1 backslashes before a quote give n backslashes and a literal quote;
//   backslashes before anything else are literal;
// - inside a quoted part, two double quotes give one literal quote and the part goes on;
// - the program name (the first argument) is taken literally: up to the closing quote when it
//   starts with one, else up to the first blank; backslashes there are path separators.

#include <QString>
#include <QStringList>

namespace Sys {

QStringList CommandLineToArgs(const QString &commandLine);

// Finds the program a command line names. A name with a folder is taken as it is (backslashes
// read as "/"); a bare name is looked up beside our own executable first, then on PATH, also
// with ".exe" added when it has no extension. Empty with the last error set when none is found.
QString FindProgram(const QString &name);

} // namespace Sys
