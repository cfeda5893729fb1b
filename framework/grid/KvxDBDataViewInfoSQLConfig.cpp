// The reading of a view design file: the extra joins, columns, display texts, aliases and
// filter a user designed for the view (written by the view-columns designer).

#include "framework/grid/KvxDBDataViewInfo.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBReadOnlyQuery.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxErrorsText.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBDataViewInfoFragment.h"
#include "framework/sqltools/ViewDesignFile.h"
#include "platform/db/SqlConnection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Updating.h"

#include <QFile>
#include <QStringList>

namespace {

// The texts of the safe-mode warning.
const QString kSafeModeWarning =
    QStringLiteral("View-ul va fi deschis in SafeMODE, fara coloane suplimentare.");
const QString kSafeModeTitle = QStringLiteral("Atentie");

// Why the file's fragments may not go into the view's select, naming the part at fault;
// empty when they may. The filter ends a line in the select (SpliceSQLConfig), the others
// do not; a filter the configuration table overrides the file's with is not the file's.
QString DesignFault(const KvxDBDataViewInfo::TViewDesign &design, bool filterOfFile)
{
    const bool pg = KvxDBRoutines::g_IsPostgreSQL;
    const struct
    {
        QString Text;
        const char *Part;
        bool EndsLine;
    } parts[] = {
        {design.SuplimCols, "coloanele suplimentare", false},
        {design.SuplimJoins, "legaturile", false},
        {filterOfFile ? design.SuplimFilter : QString(), "filtrul", true},
    };
    for (const auto &part : parts) {
        const QString fault = KvxDBDataViewInfo::FragmentFault(part.Text, pg, part.EndsLine);
        if (!fault.isEmpty())
            return fault + QStringLiteral(" in ") + QLatin1String(part.Part);
    }
    return {};
}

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
    // A fragment that could reach past its place in the select (close the view's own
    // condition, start a second statement) is refused before the view runs anything; the view
    // opens without the file's design, as in safe mode.
    if (const QString fault = DesignFault(design, SuplimFilterCFGTABLES1.isEmpty());
        !fault.isEmpty()) {
        KvxMessageBox::ShowMultiLangMessage(
            QStringLiteral("Fisierul de design al view-ului nu este folosit: %1 (%2). View-ul "
                           "va fi deschis fara coloane suplimentare.")
                .arg(file.fileName(), fault),
            kSafeModeTitle, mtError, 0, {mbOK}, mbOK, 0);
        ConfigLoaded = true;
        return;
    }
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

QString TKvxDBDataViewInfo::DesignRefusal(const QString &designText)
{
    TSQLConnection *const connection = SQLConnection();
    if (!OnCustomizeSqlText || !connection || !connection->Connected())
        return {};
    const KvxDBDataViewInfo::TViewDesign design =
        KvxDBDataViewInfo::CutViewDesign(designText, SuplimFilterCFGTABLES1);
    if (const QString fault = DesignFault(design, SuplimFilterCFGTABLES1.isEmpty());
        !fault.isEmpty())
        return fault;
    // The handler builds the select from the design in the fields; they, and the texts it
    // sets, are the view's own again afterwards.
    const KvxDBDataViewInfo::TViewDesign kept{SuplimJoins, SuplimCols, SuplimColsDisplay,
                                              SuplimColsAlias, SuplimFilter};
    const bool loaded = ConfigLoaded;
    const QString sql = SQL()->Text();
    const QString byKey = SQLFilteredByPK()->Text();
    QString select;
    RunRestoring(
        [&] {
            SuplimJoins = design.SuplimJoins;
            SuplimCols = design.SuplimCols;
            SuplimColsDisplay = design.SuplimColsDisplay;
            SuplimColsAlias = design.SuplimColsAlias;
            SuplimFilter = design.SuplimFilter;
            ConfigLoaded = true;
            OnCustomizeSqlText(this);
            select = KvxDBCtrl32Global::ExpandSQLPlaceholders(SQL()->Text().trimmed(), true,
                                                              QStringLiteral("1=0"), this);
        },
        [&] {
            SuplimJoins = kept.SuplimJoins;
            SuplimCols = kept.SuplimCols;
            SuplimColsDisplay = kept.SuplimColsDisplay;
            SuplimColsAlias = kept.SuplimColsAlias;
            SuplimFilter = kept.SuplimFilter;
            ConfigLoaded = loaded;
            SetSQLText(sql);
            SetSQLFilteredByPKText(byKey);
        });
    // Read as the view reads: nothing the design calls can write, and a refusal leaves the
    // caller's transaction as it was.
    TKvxDBReadOnlyQuery query(nullptr);
    query.SetConnection(connection);
    query.SQL()->SetText(QStringLiteral("SELECT * FROM (") + select +
                         QStringLiteral("\r\n) kx_design WHERE 1=0"));
    try {
        query.Open();
    } catch (const EDatabaseError &refusal) {
        return KvxErrorsText::PgPrimaryMessage(refusal.Message());
    }
    return {};
}
