#include "framework/sqltools/SQLTools.h"

#include "framework/base/KvxHooks.h"
#include "framework/sqltools/FrmSQLOnGrid.h"
#include "framework/sqltools/FrmViewCols.h"
#include "framework/sqltools/OraToPGTools.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Lists.h"

#include <mutex>

namespace SQLTools {

void RegisterClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TFrmSQLOnGrid>();
        RegisterClass<TFrmViewCols>();
    });
}

} // namespace SQLTools

QString ConvertOracleSqlText(const QString &Text)
{
    // A text the translator cannot take (no agent, a refused or unreadable parse) stays as the
    // user wrote it rather than being lost to an error.
    try {
        TOracleToPostGre translator(nullptr);
        translator.SkemaOraMartor = QStringLiteral("MARTOR");
        TStringList lines;
        lines.SetText(Text);
        if (!translator.OracleToXmlByClipBoard(&lines, false))
            return Text;
        translator.XmlToPostgres();
        return translator.FPGOutput->Text();
    } catch (const std::exception &) {
        return Text;
    }
}
