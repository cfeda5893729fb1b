// Icons of an installed icon theme: finding the theme, choosing the folder by size, inherited
// themes, rendering at a size, and the errors that name what is missing. The themes are made
// in a scratch data folder.

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points XDG_DATA_HOME at a temporary folder of the fixture's own, so the themes found are the
// ones a test has written below its icons folder. The tests write the themes and icons they need
// before constructing the TIconTheme that reads them.
class IconThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept for TearDown: the environment is shared by the whole process, and later tests would
        // otherwise look in a folder that has been deleted.
        FOldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", FDir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // qgetenv returns an empty array for an unset variable, so an empty old value is restored
        // by unsetting.
        if (FOldDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", FOldDataHome);
    }

    // A theme with the given index.theme body below its [Icon Theme] header.
    void MakeTheme(const QString &name, const QString &inherits, const QStringList &dirs)
    {
        const QString root = ThemeRoot(name);
        // Creates missing parents too, the icons folder included when the first theme is made.
        QDir().mkpath(root);
        QString index = QStringLiteral("[Icon Theme]\nName=%1\n").arg(name);
        if (!inherits.isEmpty())
            index += QStringLiteral("Inherits=%1\n").arg(inherits);
        QStringList paths;
        QString sections;
        for (const QString &dir : dirs) {
            // For example 16x16/actions|Size=16|Type=Fixed becomes the folder 16x16/actions, an
            // entry in Directories and a section of that name with the lines Size=16 and
            // Type=Fixed.
            const QStringList parts = dir.split(QLatin1Char('|')); // path|keys...
            paths << parts[0];
            sections += QStringLiteral("\n[%1]\n").arg(parts[0]);
            for (int i = 1; i < parts.size(); ++i)
                sections += parts[i] + QLatin1Char('\n');
            QDir().mkpath(root + QLatin1Char('/') + parts[0]);
        }
        // Directories is a key of the [Icon Theme] section, so it has to stand before the first
        // folder section begins. That is why the sections are gathered apart and appended last.
        index += QStringLiteral("Directories=%1\n").arg(paths.join(QLatin1Char(','))) + sections;
        QFile file(root + QStringLiteral("/index.theme"));
        // A failed ASSERT leaves this helper but not the calling test, which would run on without
        // its theme.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The text reaches the disk at the latest when the file object closes at the end of this
        // helper, before the caller opens the theme.
        file.write(index.toUtf8());
    }

    // An icon file of size w x h in one colour.
    void MakeIcon(const QString &theme, const QString &dir, const QString &icon, int w, int h,
                  QRgb colour)
    {
        // The pixel size is free to differ from the Size of the folder the icon goes into.
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        // Saving creates no folders, so dir has to be one that MakeTheme was given for the same
        // theme.
        ASSERT_TRUE(image.save(ThemeRoot(theme) + QLatin1Char('/') + dir + QLatin1Char('/') + icon +
                                   QStringLiteral(".png"),
                               "PNG"));
    }

    QString ThemeRoot(const QString &name) const
    {
        return FDir.path() + QStringLiteral("/icons/") + name;
    }

    // Exists before SetUp takes its path and is removed with the fixture, after TearDown has
    // restored the variable.
    QTemporaryDir FDir;
    QByteArray FOldDataHome;
};

TEST_F(IconThemeTest, MissingThemeOrIconIsAnErrorNamingIt)
{
    try {
        // The constructor itself has to throw; reaching the next line fails the test.
        TIconTheme theme(QStringLiteral("KxNoSuchTheme"));
        FAIL() << "a missing theme opened";
    } catch (const EIconThemeError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("KxNoSuchTheme"))) << e.what();
    }

    MakeTheme(QStringLiteral("KxPlain"), {}, {QStringLiteral("16x16/actions|Size=16|Type=Fixed")});
    TIconTheme theme(QStringLiteral("KxPlain"));
    // An unknown icon is reported in two ways: FindIconFile answers with an empty path, while
    // RenderIcon throws an error naming both the icon and the theme.
    EXPECT_TRUE(theme.FindIconFile(QStringLiteral("kx-none"), 16).isEmpty());
    try {
        theme.RenderIcon(QStringLiteral("kx-none"), 16);
        FAIL() << "a missing icon rendered";
    } catch (const EIconThemeError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("kx-none"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("KxPlain"))) << e.what();
    }
}

TEST_F(IconThemeTest, ExactSizeFirstThenSmallestLargerThenLargestSmaller)
{
    MakeTheme(QStringLiteral("KxSizes"), {},
              {QStringLiteral("16x16/actions|Size=16|Type=Fixed"),
               QStringLiteral("24x24/actions|Size=24|Type=Fixed"),
               QStringLiteral("48x48/actions|Size=48|Type=Fixed"),
               QStringLiteral("32x32/apps|Size=32|Threshold=2")});
    // The images are 4 x 4 in all folders, so the choice has to come from the sizes in index.theme
    // and not from the pixels of the files.
    for (const char *dir : {"16x16/actions", "24x24/actions", "48x48/actions"})
        MakeIcon(QStringLiteral("KxSizes"), QString::fromLatin1(dir), QStringLiteral("kx-a"), 4, 4,
                 0xFF102030);
    MakeIcon(QStringLiteral("KxSizes"), QStringLiteral("32x32/apps"), QStringLiteral("kx-b"), 4, 4,
             0xFF102030);
    TIconTheme theme(QStringLiteral("KxSizes"));
    // kx-a is absent from the 32-pixel folder, so a request for 32 has 16, 24 and 48 to choose
    // from and takes 48, the smallest larger one. At 64 nothing is larger and the largest smaller
    // is 48; at 8 the smallest larger is 16. kx-b lies in the 32-pixel folder alone, so 33 and 16
    // both lead there.
    const struct
    {
        const char *Icon;
        int Size;
        const char *Folder;
    } cases[] = {
        {"kx-a", 16, "16x16/actions"}, {"kx-a", 24, "24x24/actions"},
        {"kx-a", 32, "48x48/actions"}, // 24 is nearer, but scaling down stays sharp
        {"kx-a", 64, "48x48/actions"}, {"kx-a", 8, "16x16/actions"},
        {"kx-b", 33, "32x32/apps"},    {"kx-b", 16, "32x32/apps"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(theme.FindIconFile(QString::fromLatin1(c.Icon), c.Size)
                        .endsWith(QStringLiteral("%1/%2.png").arg(c.Folder, c.Icon)))
            << c.Icon << " at " << c.Size << ": "
            << theme.FindIconFile(QString::fromLatin1(c.Icon), c.Size).toStdString();
}

TEST_F(IconThemeTest, InheritedThemesAreSearchedAndCyclesEnd)
{
    // The two themes inherit from each other, so a search that did not notice themes it had
    // already visited would go round forever.
    MakeTheme(QStringLiteral("KxChild"), QStringLiteral("KxParent"),
              {QStringLiteral("16x16/actions|Size=16|Type=Fixed")});
    MakeTheme(QStringLiteral("KxParent"), QStringLiteral("KxChild"),
              {QStringLiteral("22x22/actions|Size=22|Type=Fixed")});
    MakeIcon(QStringLiteral("KxParent"), QStringLiteral("22x22/actions"), QStringLiteral("kx-p"),
             22, 22, 0xFF00FF00);
    MakeIcon(QStringLiteral("KxChild"), QStringLiteral("16x16/actions"), QStringLiteral("kx-both"),
             16, 16, 0xFF0000FF);
    // An exact match for the 22 asked for below, while the child's copy is in a 16-pixel folder.
    // The child's must still win, so sizes may decide within one theme but not between a theme and
    // its parent.
    MakeIcon(QStringLiteral("KxParent"), QStringLiteral("22x22/actions"), QStringLiteral("kx-both"),
             22, 22, 0xFFFF0000);
    TIconTheme theme(QStringLiteral("KxChild"));
    // The child has no kx-p, so the parent's 22-pixel file serves the request for 16.
    EXPECT_TRUE(
        theme.FindIconFile(QStringLiteral("kx-p"), 16).contains(QStringLiteral("KxParent")));
    // The theme's own icon wins over its parent's, whatever the sizes.
    EXPECT_TRUE(
        theme.FindIconFile(QStringLiteral("kx-both"), 22).contains(QStringLiteral("KxChild")));
    // A name that neither theme holds forces the search through the whole cycle, and it has to end
    // with an empty path.
    EXPECT_TRUE(theme.FindIconFile(QStringLiteral("kx-nowhere-at-all"), 16).isEmpty());
}

TEST_F(IconThemeTest, RendersToTheSizeKeepingProportionsCentred)
{
    MakeTheme(QStringLiteral("KxRender"), {}, {QStringLiteral("48x48/actions|Size=48|Type=Fixed")});
    MakeIcon(QStringLiteral("KxRender"), QStringLiteral("48x48/actions"), QStringLiteral("kx-wide"),
             48, 24, 0xFFC08040);
    TIconTheme theme(QStringLiteral("KxRender"));
    TBitmap bitmap;
    // Fitting 48 x 24 into 32 x 32 scales by 2/3 to 32 x 16. Centred, that leaves 8 empty rows
    // above and 8 below, so the icon covers rows 8 to 23.
    theme.RenderIcon(QStringLiteral("kx-wide"), 32, bitmap);
    const QImage &image = bitmap.Image();
    ASSERT_EQ(image.size(), QSize(32, 32));
    // Without an alpha channel the pixels would read as opaque, and the two checks below would
    // fail for that reason and not because of the placement.
    ASSERT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(16, 2)), 0) << "above the wide icon";
    EXPECT_EQ(qAlpha(image.pixel(16, 29)), 0) << "below it";
    EXPECT_EQ(image.pixel(16, 16), 0xFFC08040u) << "its colour, in the middle";
    // The longer side fills the square, so column 0 is already coloured.
    EXPECT_EQ(image.pixel(0, 16), 0xFFC08040u) << "full width";
}

} // namespace
