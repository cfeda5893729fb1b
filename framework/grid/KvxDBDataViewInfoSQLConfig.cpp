// The reading of a view design file: the extra joins, columns, display texts, aliases and
// filter a user designed for the view (written by the view-columns designer).

#include "framework/grid/KvxDBDataViewInfo.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/sqltools/ViewDesignFile.h"

#include <QFile>
#include <QStringList>

namespace {

// The texts of the safe-mode warning.
const QString kSafeModeWarning =
    QStringLiteral("View-ul va fi deschis in SafeMODE, fara coloane suplimentare.");
const QString kSafeModeTitle = QStringLiteral("Atentie");

} // namespace

QString TKvxDBDataViewInfo::DesignFileName() const
{
    return ViewDesignFile::DesignFileName(
        ConfigFolder, SaveName, FIsCustomForm,
        FIsCustomForm ? QString() : KvxSQLConnection::GetDenFirmaPresc(nullptr));
}

void TKvxDBDataViewInfo::LoadSQLConfig()
{
    if (ConfigLoaded)
        return;
    SuplimCols.clear();
    SuplimJoins.clear();
    SuplimColsAlias.clear();
    SuplimFilter = SuplimFilterCFGTABLES1;

    // A file that is not there (or cannot be read) is looked for again next time.
    QFile file(DesignFileName());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    if (KvxSQLConnection::SafeMode) {
        KvxMessageBox::ShowMultiLangMessage(kSafeModeWarning, kSafeModeTitle, mtWarning, 0, {mbOK},
                                            mbOK, 0);
        KvxSQLConnection::SafeMode = false;
        ConfigLoaded = true;
        return;
    }
    const KvxDBDataViewInfo::TViewDesign design = KvxDBDataViewInfo::CutViewDesign(
        ViewDesignFile::DecodeDesignFile(file.readAll()), SuplimFilterCFGTABLES1);
    SuplimJoins = design.SuplimJoins;
    SuplimCols = design.SuplimCols;
    SuplimColsDisplay = design.SuplimColsDisplay;
    SuplimColsAlias = design.SuplimColsAlias;
    SuplimFilter = design.SuplimFilter;
    ConfigLoaded = true;
}

QString TKvxDBDataViewInfo::SpliceSQLConfig(const QString &selectList, const QString &fromClause,
                                            const QString &whereCondition) const
{
    // The columns come with their ", " and the joins with their blanks; each condition is
    // bracketed so that an OR in one does not reach the other. The filter ends on a line of its
    // own: a line comment at its end must not swallow the bracket.
    QString sql = selectList + SuplimCols + u' ' + fromClause;
    if (!SuplimJoins.isEmpty())
        sql += u' ' + SuplimJoins;
    QStringList conditions;
    if (!whereCondition.trimmed().isEmpty())
        conditions << u'(' + whereCondition + u')';
    if (!SuplimFilter.isEmpty())
        conditions << u'(' + SuplimFilter + QStringLiteral("\r\n)");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql;
}
