#pragma once
// Icons of an installed freedesktop icon theme. A theme is found by name in the icon folders
// ($HOME/.icons, $XDG_DATA_HOME/icons, each $XDG_DATA_DIRS/icons, /usr/share/pixmaps); an icon
// is looked up in the theme, then in the themes it inherits, last in "hicolor", and drawn at
// the size asked for. Of the theme's folders, one of exactly that size wins; otherwise the
// smallest larger one, as scaling down stays sharp, else the largest smaller one. PNG and XPM
// icons are read always, SVG ones where Qt has an SVG reader.

#include "platform/rtl/Exceptions.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TBitmap;

// A theme that is not installed, or an icon it does not have; the message names them.
class EIconThemeError : public Exception
{
public:
    using Exception::Exception;
};

class TIconTheme
{
public:
    // Opens the theme; raises EIconThemeError naming it when no icon folder holds it.
    explicit TIconTheme(const QString &name);
    ~TIconTheme();
    TIconTheme(const TIconTheme &) = delete;
    TIconTheme &operator=(const TIconTheme &) = delete;

    // The theme of that name, opened once per process and kept (its folder listings are read
    // on first use and kept with it).
    static const TIconTheme &Shared(const QString &name);

    QString Name() const { return FName; }

    // The file that best fits size, or an empty text when neither the theme nor the themes it
    // inherits have the icon.
    QString FindIconFile(const QString &icon, int size) const;
    bool HasIcon(const QString &icon) const { return !FindIconFile(icon, 32).isEmpty(); }

    // The icon scaled to fit size x size, keeping its proportions, centred on transparent
    // pixels. Raises EIconThemeError naming the icon and the theme when it is missing or its
    // file cannot be read.
    QImage RenderIcon(const QString &icon, int size) const;
    // As RenderIcon, into bitmap (which takes size x size with alpha).
    void RenderIcon(const QString &icon, int size, TBitmap &bitmap) const;

    // The folders searched for themes, in order.
    static QStringList BaseFolders();

private:
    struct TThemeDir
    {
        QString Path; // relative to the theme folder
        int Size = 0;
        int MinSize = 0;
        int MaxSize = 0;
        int Threshold = 2;
        enum class TKind { Fixed, Scalable, Threshold } Kind = TKind::Threshold;
        bool Matches(int size) const;
        int Largest() const;
    };
    struct TTheme
    {
        QString Name;
        QStringList Roots; // each base folder that holds the theme
        std::vector<TThemeDir> Dirs;
        QStringList Inherits;
    };

    const TTheme *LoadTheme(const QString &name) const;
    QString FindInTheme(const TTheme &theme, const QString &icon, int size) const;
    // The file of icon in dir of theme (any readable extension), or empty.
    QString FileIn(const TTheme &theme, const TThemeDir &dir, const QString &icon) const;
    const QSet<QString> &Listing(const QString &folder) const;

    QString FName;
    QStringList FExtensions;
    mutable std::vector<std::unique_ptr<TTheme>> FThemes; // this theme first, then inherited
    mutable QHash<QString, QSet<QString>> FListings;
};
