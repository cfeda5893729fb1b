/*
 * Reads a folder once, keeps the names that a mask or prefix test accepts and returns them in a
 * fixed order. The public finders differ only in the kind of entry they ask for and the test they
 * hand to List; hidden and system entries are included.
 */
#include "platform/rtl/FileSearch.h"

#include <QDir>

#include <algorithm>
#include <functional>

namespace {

bool SameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Wildcard matching with one point of return for the last "*": linear for the masks used.
bool MatchesWildcards(QStringView name, QStringView mask)
{
    qsizetype n = 0;
    qsizetype m = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starAt = m++;
            resumeAt = n;
        } else if (m < mask.size() && (mask[m] == u'?' || SameLetter(mask[m], name[n]))) {
            ++m;
            ++n;
        } else if (starAt >= 0) {
            // Lets the last star take one more character and tries again: for "a*b" and "abcb" the
            // first b leaves text over, so the star grows to "bc" and the last b matches.
            m = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left at the end may stand for no characters.
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

QStringList List(const QString &folder, QDir::Filters kinds,
                 const std::function<bool(const QString &)> &wanted)
{
    const QDir dir(folder);
    // An empty path would mean the current folder to QDir.
    if (folder.isEmpty() || !dir.exists())
        return {};
    QStringList names = dir.entryList(kinds | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString &name) { return !wanted(name); }),
                names.end());
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in case still get a fixed order.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

} // namespace

bool MatchesMask(const QString &name, const QString &mask)
{
    if (MatchesWildcards(name, mask))
        return true;
    return mask.endsWith(QLatin1String(".*")) && !name.contains(u'.') &&
           MatchesWildcards(name, QStringView(mask).chopped(2));
}

QStringList FindFiles(const QString &folder, const QString &mask)
{
    return List(folder, QDir::Files, [&](const QString &name) { return MatchesMask(name, mask); });
}

QStringList FindFolders(const QString &folder, const QString &mask)
{
    return List(folder, QDir::Dirs, [&](const QString &name) { return MatchesMask(name, mask); });
}

QStringList FindFilesWithPrefix(const QString &folder, const QString &prefix)
{
    return List(folder, QDir::Files,
                [&](const QString &name) { return name.startsWith(prefix, Qt::CaseInsensitive); });
}
