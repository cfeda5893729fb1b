// The title bar's form colour palette: the cells in use, the one file it is kept in, and its
// reader. Kept apart from the bar itself, so that the theme reader (and its fuzz target) need
// no controls; the bar writes the file when the user changes a cell.

#include "framework/controls/KvxDesignPalette.h"

#include "framework/controls/KvxDesign.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"

TFormsPalette FormsPalette = kDefaultFormsPalette;

QString FormsPaletteFileName()
{
    return ResolvePath(WritableProgramFolder(), QStringLiteral("DESIGN.INI"));
}

void ReadFormsPalette()
{
    TMemIniFile ini(FormsPaletteFileName());
    const QString section = QStringLiteral("KXQ_FORMS_PALETTE");
    for (int column = 1; column <= 3; ++column) {
        for (int row = 1; row <= 3; ++row) {
            const QString key = QString::number(column) + u'.' + QString::number(row);
            FormsPalette[column - 1][row - 1] =
                ini.ReadInteger(section, key, kDefaultFormsPalette[column - 1][row - 1]);
        }
    }
}
