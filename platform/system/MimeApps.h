#pragma once
// File associations the way the desktop keeps them: the MIME type of a file name, the default
// application that the XDG "mimeapps.list" files name for it, and the program on the first word
// of that application's desktop entry "Exec" line. The folders come from XDG_CONFIG_HOME,
// XDG_CONFIG_DIRS, XDG_DATA_HOME and XDG_DATA_DIRS (with their standard defaults), so a test
// can point them at private folders. Left out: the per-desktop MIME caches, D-Bus activation
// and TryExec; an application that the lists do not name is not guessed.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace Sys {

// The association groups of one mimeapps.list: MIME type -> desktop ids, in the file's order.
struct TMimeAppsList
{
    QHash<QString, QStringList> Defaults; // [Default Applications]
    QHash<QString, QStringList> Added;    // [Added Associations]
    QHash<QString, QStringList> Removed;  // [Removed Associations]
};
// Lines that are no "key=value" inside a known group are skipped, so a damaged file yields
// what it still says clearly.
TMimeAppsList ParseMimeAppsList(const QByteArray &text);

// The keys of a desktop entry's [Desktop Entry] group that an association needs.
struct TDesktopEntry
{
    QString Type;
    QString Exec; // with the entry's string escapes resolved
    bool Hidden = false;
};
// False when the text has no [Desktop Entry] group.
bool ParseDesktopEntry(const QByteArray &text, TDesktopEntry &entry);
// The program word of an Exec value (quoted or not); "" when the value is empty or its quoting
// is broken.
QString ExecProgram(const QString &exec);

// The MIME type of files with this extension (any case, without the dot); "" when unknown.
QString MimeTypeOfExtension(const QString &extension);
// The desktop id of the default application for the MIME type; "" when none is installed.
QString DefaultApplicationFor(const QString &mimeType);
// The path of the installed desktop entry with this id; "" when none.
QString DesktopEntryPath(const QString &desktopId);
// The full path of the default application's program for the MIME type, looked up on PATH
// when the entry names it bare; "" when there is none or it cannot be found.
QString DefaultProgramFor(const QString &mimeType);

} // namespace Sys
