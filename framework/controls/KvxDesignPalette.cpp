// The theme part's reader of the title bar's form colour palette (the palette itself and its
// one file belong to the title bar).

#include "framework/controls/KvxDesign.h"
#include "framework/forms/KvxTitleBar.h"
#include "platform/rtl/IniFiles.h"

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
