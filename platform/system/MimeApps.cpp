/*
 * Finds the program that opens a MIME type on a freedesktop system. The association lists are read
 * in order of precedence and yield a desktop id, the id is turned into the path of a desktop
 * entry, and the entry's Exec line gives the program. Both kinds of file pass through one line
 * reader that hands each key to a callback. Nothing is cached: environment and files are read anew
 * on each call, so changes take effect at once. Not finding something is reported as an empty
 * string.
 */
#include "platform/system/MimeApps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace Sys {

namespace {

// Association files are small; a larger one is not read at all rather than half.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

QByteArray ReadSmallFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened and one that is too large both look empty to the callers.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return {};
    return file.read(MaxFileSize);
}

QStringList Folders(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    QStringList folders;
    // Relative folders are dropped. The fallback replaces only an unset or empty variable, so a
    // value made up of relative folders gives an empty list.
    for (const QString &folder : (value.isEmpty() ? fallback : value).split(u':'))
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    return folders;
}

QString HomeFolder(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset variable is not an absolute path either, so it takes the fallback, which has to
    // begin with a slash.
    return QDir::isAbsolutePath(value) ? value : QDir::homePath() + fallback;
}

QStringList DataFolders()
{
    return QStringList{HomeFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"))} +
           Folders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
}

// The association files in the order of precedence: the user's configuration, the system's,
// then the same in the data folders; in each folder a desktop's own list before the common one.
QStringList MimeAppsFiles()
{
    QStringList folders = QStringList{HomeFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"))} +
                          Folders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    for (const QString &data : DataFolders())
        folders << data + QStringLiteral("/applications");
    QStringList names;
    // A value of "A:B" gives a-mimeapps.list and b-mimeapps.list, in that order, ahead of the
    // common name.
    for (const QString &desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':'))
        if (!desktop.isEmpty())
            names << desktop.toLower() + QStringLiteral("-mimeapps.list");
    names << QStringLiteral("mimeapps.list");
    QStringList files;
    // The folder is the outer loop, so even the common list of an earlier folder outranks a
    // desktop's own list in a later one. The files need not exist; the caller checks.
    for (const QString &folder : folders)
        for (const QString &name : names)
            files << folder + u'/' + name;
    return files;
}

// "key=value" lines by group, the way both kinds of file write them; comments and lines without
// "=" are skipped.
template<class OnEntry>
void ReadKeyFile(const QByteArray &text, OnEntry onEntry)
{
    QString group;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // A header without its closing bracket clears the group, so the keys below it are
            // skipped instead of being credited to the group before.
            group = line.endsWith(u']') ? line.mid(1, line.size() - 2) : QString();
            continue;
        }
        // Only the first "=" separates: "Exec=run --size=2" gives the key Exec and the value "run
        // --size=2".
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || group.isEmpty())
            continue;
        onEntry(group, line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
}

// Undoes the first of two layers of escaping in an Exec value; ExecProgram undoes the second
// inside quotes. Four backslashes in the file become two here and one there. A lone backslash at
// the end is kept.
QString Unescape(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            result += u' ';
            break;
        case 'n':
            result += u'\n';
            break;
        case 't':
            result += u'\t';
            break;
        case 'r':
            result += u'\r';
            break;
        case '\\':
            result += u'\\';
            break;
        default:
            // Not a string escape: it belongs to the Exec quoting, which reads it later.
            result += u'\\';
            result += next;
            break;
        }
    }
    return result;
}

bool IsInstalled(const QString &desktopId)
{
    const QString path = DesktopEntryPath(desktopId);
    if (path.isEmpty())
        return false;
    TDesktopEntry entry;
    // An entry marked Hidden counts as not installed. As the path lookup stops at the first file
    // found, such an entry in the user's data folder also masks one with the same id in the system
    // folders.
    return ParseDesktopEntry(ReadSmallFile(path), entry) && !entry.Hidden;
}

QString FirstInstalled(const QStringList &ids, const QStringList &removed = {})
{
    for (const QString &id : ids)
        if (!removed.contains(id) && IsInstalled(id))
            return id;
    return {};
}

} // namespace

TMimeAppsList ParseMimeAppsList(const QByteArray &text)
{
    TMimeAppsList list;
    ReadKeyFile(text, [&](const QString &group, const QString &key, const QString &value) {
        QHash<QString, QStringList> *target =
            group == QLatin1String("Default Applications")   ? &list.Defaults
            : group == QLatin1String("Added Associations")   ? &list.Added
            : group == QLatin1String("Removed Associations") ? &list.Removed
                                                             : nullptr;
        // Keys of other groups are ignored.
        if (!target)
            return;
        QStringList ids;
        // Ids keep their order, which is their order of preference, and pieces that do not end in
        // ".desktop" are dropped. A MIME type listed twice in one group has its ids joined.
        for (const QString &id : value.split(u';', Qt::SkipEmptyParts))
            if (id.trimmed().endsWith(QLatin1String(".desktop")))
                ids << id.trimmed();
        (*target)[key] += ids;
    });
    return list;
}

bool ParseDesktopEntry(const QByteArray &text, TDesktopEntry &entry)
{
    entry = {};
    bool found = false;
    ReadKeyFile(text, [&](const QString &group, const QString &key, const QString &value) {
        // Other groups can have an Exec of their own, which must not overwrite the main one.
        if (group != QLatin1String("Desktop Entry"))
            return;
        found = true;
        if (key == QLatin1String("Type"))
            entry.Type = value;
        else if (key == QLatin1String("Exec"))
            entry.Exec = Unescape(value);
        else if (key == QLatin1String("Hidden"))
            entry.Hidden = value == QLatin1String("true");
    });
    // A group that holds no key still counts as a (useless) entry.
    return found || text.contains("[Desktop Entry]");
}

// Takes the first word of an Exec line and drops the arguments: "/opt/a b/run" %f, with its
// quotes, gives /opt/a b/run. A quote that is never closed gives an empty string.
QString ExecProgram(const QString &exec)
{
    const QString text = exec.trimmed();
    if (!text.startsWith(u'"')) {
        qsizetype end = 0;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        return text.left(end);
    }
    // Inside quotes a backslash keeps the next character literally.
    QString word;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'"')
            return word;
        if (text[i] == u'\\' && i + 1 < text.size())
            ++i;
        word += text[i];
    }
    return {};
}

QString MimeTypeOfExtension(const QString &extension)
{
    if (extension.isEmpty())
        return {};
    // Only the made-up name is matched, so no such file has to exist: "PDF" is looked up as x.pdf.
    // The database answers an unknown extension with its default type, which is turned into an
    // empty string.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(
        QStringLiteral("x.") + extension.toLower(), QMimeDatabase::MatchExtension);
    return type.isDefault() ? QString() : type.name();
}

QString DesktopEntryPath(const QString &desktopId)
{
    // An id is a plain file name; a slash or a leading dot could lead out of the applications
    // folder.
    if (desktopId.isEmpty() || desktopId.contains(u'/') || desktopId.startsWith(u'.'))
        return {};
    // An id "a-b.desktop" may also lie in the subfolder a as "b.desktop".
    QStringList candidates{desktopId};
    // One dash is replaced at a time: a-b-c.desktop also gives a/b-c.desktop and a-b/c.desktop.
    // The loop ends when no dash is left, or at once if the id starts with one.
    for (qsizetype dash = desktopId.indexOf(u'-'); dash > 0;
         dash = desktopId.indexOf(u'-', dash + 1)) {
        QString nested = desktopId;
        nested[dash] = u'/';
        candidates << nested;
    }
    // All forms of the id are tried in one data folder before the next, so the user's folder wins
    // whichever form matches there.
    for (const QString &data : DataFolders())
        for (const QString &candidate : candidates) {
            const QString path = data + QStringLiteral("/applications/") + candidate;
            if (QFileInfo(path).isFile())
                return path;
        }
    return {};
}

QString DefaultApplicationFor(const QString &mimeType)
{
    if (mimeType.isEmpty())
        return {};
    QList<TMimeAppsList> lists;
    for (const QString &file : MimeAppsFiles())
        if (QFileInfo(file).isFile())
            lists << ParseMimeAppsList(ReadSmallFile(file));
    // Every list's defaults are tried before any added association, so a default in the lowest
    // list still beats an association added by the user. Defaults whose application is not
    // installed are passed over.
    for (const TMimeAppsList &list : lists) {
        const QString id = FirstInstalled(list.Defaults.value(mimeType));
        if (!id.isEmpty())
            return id;
    }
    // Without a default the first added association counts, unless a list of higher
    // precedence removed it.
    QStringList removed;
    for (const TMimeAppsList &list : lists) {
        const QString id = FirstInstalled(list.Added.value(mimeType), removed);
        if (!id.isEmpty())
            return id;
        // Added after this list's own associations were tried, so a removal affects only the lists
        // below it. If the first list removes x.desktop and the second adds it, it is skipped.
        removed += list.Removed.value(mimeType);
    }
    return {};
}

QString DefaultProgramFor(const QString &mimeType)
{
    // When no application was found the id is empty, which gives an empty path and ends the search
    // here.
    const QString path = DesktopEntryPath(DefaultApplicationFor(mimeType));
    if (path.isEmpty())
        return {};
    TDesktopEntry entry;
    if (!ParseDesktopEntry(ReadSmallFile(path), entry))
        return {};
    const QString program = ExecProgram(entry.Exec);
    if (program.isEmpty())
        return {};
    if (QDir::isAbsolutePath(program))
        return program;
    // An absolute program is returned above without checking that it exists. A relative path with
    // a folder is refused, and a bare name is searched for on PATH.
    return program.contains(u'/') ? QString() : QStandardPaths::findExecutable(program);
}

} // namespace Sys
