#pragma once
// Listing a folder by a wildcard mask or a name prefix. Names are compared without regard to
// letter case, as the framework's file names were written for a system that ignores it:
// "*.FDS" finds "a.fds".

#include <QString>
#include <QStringList>

// Whether name matches mask: "*" stands for any run of characters, "?" for one. A mask ending
// in ".*" also matches the name without any extension, so "*.*" matches every name.
bool MatchesMask(const QString &name, const QString &mask);

// The names of the files (not folders) in folder that match mask, sorted without regard to
// case; empty when the folder does not exist.
QStringList FindFiles(const QString &folder, const QString &mask);
// The same for the folders in folder, without "." and "..".
QStringList FindFolders(const QString &folder, const QString &mask);
// The names of the files in folder that begin with prefix, taken literally.
QStringList FindFilesWithPrefix(const QString &folder, const QString &prefix);
