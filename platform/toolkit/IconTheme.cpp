/*
 * Turns an icon name and a pixel size into a square image. RenderIcon asks FindIconFile for a
 * path; that walks a queue of theme names, has LoadTheme parse each theme's index.theme, and lets
 * FindInTheme choose among the folders listed there. File names are checked against cached folder
 * listings, not the disk. The const lookups fill both caches, FThemes and FListings, as they go,
 * so what was read once stays in use for the life of the object.
 */
#include "platform/toolkit/IconTheme.h"

#include "platform/toolkit/Bitmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QTextStream>
#include <map>

namespace {

// The key=value lines of an index.theme, by section.
using TIniSections = QHash<QString, QHash<QString, QString>>;

TIniSections ReadIndexTheme(const QString &fileName)
{
    TIniSections sections;
    QFile file(fileName);
    // A file that cannot be opened gives an empty result, which LoadTheme takes as having no
    // index.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    QTextStream in(&file);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Splits at the first "=", so a value may itself contain one; a line with nothing before
        // it is dropped. A repeated key keeps its last value.
        if (eq > 0)
            sections[section].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return sections;
}

QStringList SplitList(const QString &value)
{
    QStringList items;
    for (const QString &item : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// A missing key yields an empty text, which fails to convert just as a malformed number does, so
// both give def.
int IntValue(const QHash<QString, QString> &keys, const char *key, int def)
{
    bool ok = false;
    const int value = keys.value(QString::fromLatin1(key)).toInt(&ok);
    return ok ? value : def;
}

} // namespace

bool TIconTheme::TThemeDir::Matches(int size) const
{
    switch (Kind) {
    case TKind::Fixed:
        return size == Size;
    case TKind::Scalable:
        return size >= MinSize && size <= MaxSize;
    case TKind::Threshold:
        // With Size 22 and Threshold 2, sizes 20 to 24 match.
        return size >= Size - Threshold && size <= Size + Threshold;
    }
    return false;
}

// The upper end of the range Matches accepts; FindInTheme ranks folders by it when none matches.
int TIconTheme::TThemeDir::Largest() const
{
    switch (Kind) {
    case TKind::Fixed:
        return Size;
    case TKind::Scalable:
        return MaxSize;
    case TKind::Threshold:
        return Size + Threshold;
    }
    return Size;
}

// The order is a priority: LoadTheme takes the first usable index and FileIn the first folder
// holding the icon. An environment variable that is set but empty counts as unset.
QStringList TIconTheme::BaseFolders()
{
    QStringList folders;
    const QString home = QDir::homePath();
    folders << home + QStringLiteral("/.icons");
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = home + QStringLiteral("/.local/share");
    folders << dataHome + QStringLiteral("/icons");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << dir + QStringLiteral("/icons");
    folders << QStringLiteral("/usr/share/pixmaps");
    return folders;
}

TIconTheme::TIconTheme(const QString &name)
    : FName(name)
{
    FExtensions << QStringLiteral("png") << QStringLiteral("xpm");
    // Added last, so a PNG or XPM of the same name in the same folder is preferred.
    if (QImageReader::supportedImageFormats().contains("svg"))
        FExtensions << QStringLiteral("svg");
    if (!LoadTheme(name))
        throw EIconThemeError(QStringLiteral("The icon theme \"%1\" is not installed (searched %2)")
                                  .arg(name, BaseFolders().join(QStringLiteral(", "))));
}

TIconTheme::~TIconTheme() = default;

const TIconTheme &TIconTheme::Shared(const QString &name)
{
    static QMutex lock;
    static std::map<QString, std::unique_ptr<TIconTheme>> themes;
    QMutexLocker locker(&lock);
    auto &theme = themes[name];
    // If the constructor throws, the entry stays null and the next call for that name tries again.
    if (!theme)
        theme = std::make_unique<TIconTheme>(name);
    return *theme;
}

// The pointer stays valid while FThemes grows, because the vector holds owning pointers and not
// the themes themselves.
const TIconTheme::TTheme *TIconTheme::LoadTheme(const QString &name) const
{
    for (const auto &theme : FThemes)
        if (theme->Name == name)
            return theme.get();
    auto theme = std::make_unique<TTheme>();
    theme->Name = name;
    TIniSections index;
    for (const QString &base : BaseFolders()) {
        const QString root = base + QLatin1Char('/') + name;
        if (!QFileInfo(root).isDir())
            continue;
        theme->Roots << root;
        // Later roots still count as places for icons, but only the first index that yields any
        // keys is used.
        if (index.isEmpty() && QFileInfo::exists(root + QStringLiteral("/index.theme")))
            index = ReadIndexTheme(root + QStringLiteral("/index.theme"));
    }
    // Nothing is cached for a name without an index, so asking again searches the folders again.
    if (index.isEmpty())
        return nullptr;
    const auto &head = index.value(QStringLiteral("Icon Theme"));
    theme->Inherits = SplitList(head.value(QStringLiteral("Inherits")));
    for (const QString &path : SplitList(head.value(QStringLiteral("Directories")))) {
        const auto &keys = index.value(path);
        // Folders for other scales hold the same icons at more pixels than they claim.
        if (IntValue(keys, "Scale", 1) != 1)
            continue;
        TThemeDir dir;
        dir.Path = path;
        dir.Size = IntValue(keys, "Size", 0);
        // Also drops a path that is listed in Directories but has no section of its own.
        if (dir.Size <= 0)
            continue;
        dir.MinSize = IntValue(keys, "MinSize", dir.Size);
        dir.MaxSize = IntValue(keys, "MaxSize", dir.Size);
        dir.Threshold = IntValue(keys, "Threshold", 2);
        // An unknown type keeps the default kind, Threshold, just as a missing one does.
        const QString type = keys.value(QStringLiteral("Type"), QStringLiteral("Threshold"));
        if (type.compare(QLatin1String("Fixed"), Qt::CaseInsensitive) == 0)
            dir.Kind = TThemeDir::TKind::Fixed;
        else if (type.compare(QLatin1String("Scalable"), Qt::CaseInsensitive) == 0)
            dir.Kind = TThemeDir::TKind::Scalable;
        theme->Dirs.push_back(dir);
    }
    FThemes.push_back(std::move(theme));
    return FThemes.back().get();
}

// The reference points into FListings and may dangle once another folder is inserted, so finish
// with it before the next call. A folder that does not exist is cached as an empty set.
const QSet<QString> &TIconTheme::Listing(const QString &folder) const
{
    auto found = FListings.find(folder);
    if (found == FListings.end()) {
        const QStringList names = QDir(folder).entryList(QDir::Files);
        found = FListings.insert(folder, QSet<QString>(names.begin(), names.end()));
    }
    return found.value();
}

QString TIconTheme::FileIn(const TTheme &theme, const TThemeDir &dir, const QString &icon) const
{
    for (const QString &root : theme.Roots) {
        const QString folder = root + QLatin1Char('/') + dir.Path;
        const QSet<QString> &names = Listing(folder);
        for (const QString &ext : FExtensions) {
            const QString file = icon + QLatin1Char('.') + ext;
            if (names.contains(file))
                return folder + QLatin1Char('/') + file;
        }
    }
    return {};
}

QString TIconTheme::FindInTheme(const TTheme &theme, const QString &icon, int size) const
{
    QString larger, smaller;
    int largerSize = 0, smallerSize = 0;
    for (const TThemeDir &dir : theme.Dirs) {
        const QString file = FileIn(theme, dir, icon);
        if (file.isEmpty())
            continue;
        if (dir.Matches(size))
            return file;
        const int available = dir.Largest();
        // For size 40 and Fixed folders of 32, 48 and 64, larger ends as 48 and smaller as 32, so
        // 48 is returned; for size 100 only smaller is set, to 64. On a tie the folder listed
        // first stays.
        if (available > size && (larger.isEmpty() || available < largerSize)) {
            larger = file;
            largerSize = available;
        } else if (available < size && (smaller.isEmpty() || available > smallerSize)) {
            smaller = file;
            smallerSize = available;
        }
    }
    return larger.isEmpty() ? smaller : larger;
}

QString TIconTheme::FindIconFile(const QString &icon, int size) const
{
    QStringList queue{FName};
    QSet<QString> seen;
    // Goes by index because the queue grows inside the loop. Themes are visited breadth first, and
    // seen stops themes that inherit each other from looping forever.
    for (qsizetype i = 0; i < queue.size(); ++i) {
        const QString name = queue[i];
        if (seen.contains(name))
            continue;
        seen.insert(name);
        const TTheme *theme = LoadTheme(name);
        if (!theme)
            continue;
        const QString file = FindInTheme(*theme, icon, size);
        if (!file.isEmpty())
            return file;
        queue << theme->Inherits;
        // Waits until no inherited theme is left in the queue: if A inherits B and B inherits
        // nothing, this holds at B, not at A.
        if (i + 1 == queue.size() && !seen.contains(QStringLiteral("hicolor")))
            queue << QStringLiteral("hicolor");
    }
    return {};
}

QImage TIconTheme::RenderIcon(const QString &icon, int size) const
{
    const QString file = FindIconFile(icon, size);
    if (file.isEmpty())
        throw EIconThemeError(
            QStringLiteral("The icon \"%1\" is not in the icon theme \"%2\"").arg(icon, FName));
    QImageReader reader(file);
    const QSize natural = reader.size();
    // Has the reader deliver a large picture already reduced: 128 x 64 for size 32 is read as 32 x
    // 16. Smaller pictures are read as they are.
    if (natural.isValid() && (natural.width() > size || natural.height() > size))
        reader.setScaledSize(natural.scaled(size, size, Qt::KeepAspectRatio));
    QImage read = reader.read();
    if (read.isNull())
        throw EIconThemeError(QStringLiteral("The icon \"%1\" of the icon theme \"%2\" cannot be "
                                             "read from %3: %4")
                                  .arg(icon, FName, file, reader.errorString()));
    // A picture reduced above already has one side equal to size and is left alone; one of 16 x 16
    // for size 32 is enlarged here.
    if (read.width() != size && read.height() != size)
        read = read.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the icon may not cover the whole square.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A 32 x 16 picture in a 32 square lands at 0, 8.
    painter.drawImage((size - read.width()) / 2, (size - read.height()) / 2, read);
    painter.end();
    return image;
}

// The image is complete before bitmap is touched, so an exception while rendering leaves bitmap as
// it was.
void TIconTheme::RenderIcon(const QString &icon, int size, TBitmap &bitmap) const
{
    bitmap.AssignImage(RenderIcon(icon, size));
}
