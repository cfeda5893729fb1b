// Feeds arbitrary bytes as the theme file "DesignNew.ini", as a theme file named by its path
// and as the palette file "DESIGN.INI". Every read must end with flat tab gradients, font names
// of at most 100 characters and the file released; a theme read from the file must write back
// and read again to the same numbers. A value the file holds but that cannot be read is refused
// (a conversion error), never guessed. Anything else, or a crash, is a bug.

#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxDesignPalette.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProgramFolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void Put(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

void Check(const TDesignObj &d)
{
    if (d.EndTabColor != d.StartTabColor || d.EndTabInactivColor != d.StartTabInactivColor ||
        d.IniFile)
        std::abort();
    for (const QString *name : {&d.MainMenuFontName, &d.TabFontNAME, &d.BaraMenuFontName,
                                &d.VTitleFontName, &d.FirmaLunaFontName, &d.ModulFontName}) {
        if (name->size() > 100)
            std::abort();
    }
}

// The numbers a theme read from the file holds.
std::array<int, 16> Numbers(const TDesignObj &d)
{
    return {d.TipTitleBAR,
            d.ABO_Invisible,
            d.BOriz,
            d.BVert,
            d.StartTabColor,
            d.StartVTitleColor,
            d.EndVTitleColor,
            d.VTitleFontSIZE,
            d.VTitleFontBold,
            d.StartTabInactivColor,
            d.TabInactivFontColor,
            d.StartBkColor,
            d.EndBkColor,
            d.BaraColor,
            d.MainMenuSelFontColor,
            d.ViewColor};
}

// Reads the theme; false when a value of the file was refused.
bool Read(TDesignObj &d, TKvxModuleKind kind, const QString &name)
{
    try {
        d.ReadDesignValues(kind, name);
    } catch (const EConvertError &) {
        Check(d);
        return false;
    }
    Check(d);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    static const bool ready = (SetProgramFolder(folder.path()), folder.isValid());
    if (!ready)
        std::abort();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString theme = folder.filePath(QStringLiteral("DesignNew.ini"));
    const QString other = folder.filePath(QStringLiteral("other.ini"));
    const QString again = folder.filePath(QStringLiteral("again.ini"));
    Put(theme, bytes);
    Put(other, bytes);
    Put(FormsPaletteFileName(), bytes);

    for (TKvxModuleKind kind : {mDate, mListe}) {
        TDesignObj d;
        Read(d, kind, QStringLiteral("DesignNew.ini"));
    }
    try {
        ReadFormsPalette();
    } catch (const EConvertError &) {
    }
    TDesignObj fromFile;
    fromFile.TipDesign = kTipFromFile;
    if (!Read(fromFile, mDate, other))
        return 0;

    QFile::remove(again);
    try {
        fromFile.WriteDesignValues(mDate, again);
    } catch (...) {
        // A user name or picture name that would break the file's lines is refused.
        return 0;
    }
    TDesignObj reread;
    reread.TipDesign = kTipFromFile;
    if (!Read(reread, mDate, again) || Numbers(reread) != Numbers(fromFile) ||
        reread.Cfg_sUser != fromFile.Cfg_sUser)
        std::abort();
    return 0;
}
