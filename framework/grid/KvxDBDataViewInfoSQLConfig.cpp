// The reading of a view design file: the extra joins, columns, display texts, aliases and
// filter a user designed for the view (written by the view-columns designer).

#include "framework/grid/KvxDBDataViewInfo.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBReadOnlyQuery.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxErrorsText.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/ViewDesignFile.h"
#include "framework/grid/KvxDBDataViewInfoFragment.h"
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
// empty when they may. A filter the configuration table overrides the file's with is not the
// file's.
QString DesignFault(const KvxDBDataViewInfo::TViewDesign &design, bool filterOfFile)
{
    using KvxDBDataViewInfo::TFragmentPlace;
    const bool pg = KvxDBRoutines::g_IsPostgreSQL;
    const struct
    {
        QString Text;
        const char *Part;
        TFragmentPlace Place;
    } parts[] = {
        {design.SuplimCols, "coloanele suplimentare", TFragmentPlace::Columns},
        {design.SuplimJoins, "legaturile", TFragmentPlace::Joins},
        {filterOfFile ? design.SuplimFilter : QString(), "filtrul", TFragmentPlace::Filter},
    };
    for (const auto &part : parts) {
        const QString fault = KvxDBDataViewInfo::DesignFragmentFault(part.Text, pg, part.Place);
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
    KvxUserTalk::ShowNotices(ReadSQLConfig());
}

TKvxNotices TKvxDBDataViewInfo::ReadSQLConfig()
{
    if (ConfigLoaded)
        return {};
    SuplimCols.clear();
    SuplimJoins.clear();
    SuplimColsAlias.clear();
    SuplimFilter = SuplimFilterCFGTABLES1;

    // A file that is not there (or cannot be read) is looked for again next time.
    QFile file(DesignFileName());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    if (KvxSQLConnection::SafeMode) {
        KvxSQLConnection::SafeMode = false;
        ConfigLoaded = true;
        return {{kSafeModeWarning, kSafeModeTitle, mtWarning}};
    }
    const KvxDBDataViewInfo::TViewDesign design = KvxDBDataViewInfo::CutViewDesign(
        ViewDesignFile::DecodeDesignFile(file.readAll()), SuplimFilterCFGTABLES1);
    // A fragment that could reach past its place in the select (close the view's own
    // condition, start a second statement, add rows of its own) is refused before the view runs
    // anything; the view opens without the file's design, as in safe mode.
    QString fault = DesignFault(design, SuplimFilterCFGTABLES1.isEmpty());
    // What the design calls and reads must be on the allowlist: asked of the server, once per
    // reading of the file (the view's read asks again before it runs).
    TSQLConnection *const connection = SQLConnection();
    if (fault.isEmpty() && KvxDBRoutines::g_IsPostgreSQL && OnCustomizeSqlText && connection &&
        connection->Connected()) {
        fault =
            KvxDBReadOnly::AddedObjectRefused(*connection, DesignedSelect(design), BaseSelect());
    }
    if (!fault.isEmpty()) {
        ConfigLoaded = true;
        return {{QStringLiteral("Fisierul de design al view-ului nu este folosit: %1 (%2). "
                                "View-ul va fi deschis fara coloane suplimentare.")
                     .arg(file.fileName(), fault),
                 kSafeModeTitle, mtError}};
    }
    UseDesign(design);
    ConfigLoaded = true;
    return {};
}

KvxDBDataViewInfo::TViewDesign TKvxDBDataViewInfo::Design() const
{
    return {SuplimJoins, SuplimCols, SuplimColsDisplay, SuplimColsAlias, SuplimFilter};
}

void TKvxDBDataViewInfo::UseDesign(const KvxDBDataViewInfo::TViewDesign &design)
{
    SuplimJoins = design.SuplimJoins;
    SuplimCols = design.SuplimCols;
    SuplimColsDisplay = design.SuplimColsDisplay;
    SuplimColsAlias = design.SuplimColsAlias;
    SuplimFilter = design.SuplimFilter;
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

bool TKvxDBDataViewInfo::UsesDesign() const
{
    return OnCustomizeSqlText && (!SuplimCols.isEmpty() || !SuplimJoins.isEmpty() ||
                                  SuplimFilter != SuplimFilterCFGTABLES1);
}

QString TKvxDBDataViewInfo::SQLTextFor(const KvxDBDataViewInfo::TViewDesign &design, bool byKey)
{
    if (!OnCustomizeSqlText)
        return byKey ? SQLFilteredByPK()->Text() : SQL()->Text();
    // The handler builds the texts from the design in the fields; they, and the texts it sets,
    // are the view's own again afterwards.
    const KvxDBDataViewInfo::TViewDesign kept = Design();
    const bool loaded = ConfigLoaded;
    const QString sql = SQL()->Text();
    const QString byKeySql = SQLFilteredByPK()->Text();
    QString text;
    RunRestoring(
        [&] {
            UseDesign(design);
            ConfigLoaded = true;
            OnCustomizeSqlText(this);
            text = byKey ? SQLFilteredByPK()->Text() : SQL()->Text();
        },
        [&] {
            UseDesign(kept);
            ConfigLoaded = loaded;
            SetSQLText(sql);
            SetSQLFilteredByPKText(byKeySql);
        });
    return text;
}

QString TKvxDBDataViewInfo::SQLTextWithoutDesign(bool byKey)
{
    return SQLTextFor({QString(), QString(), QString(), QString(), SuplimFilterCFGTABLES1}, byKey);
}

QString TKvxDBDataViewInfo::DesignedSelect(const KvxDBDataViewInfo::TViewDesign &design)
{
    return KvxDBCtrl32Global::ExpandSQLText(SQLTextFor(design, false).trimmed(), false, QString())
        .Base;
}

QString TKvxDBDataViewInfo::BaseSelect()
{
    return KvxDBCtrl32Global::ExpandSQLText(SQLTextWithoutDesign().trimmed(), false, QString())
        .Base;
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
    const QString select = DesignedSelect(design);
    // Read as the view reads, through the same judge: what the design adds must be on the
    // allowlist, nothing it calls can write, and a refusal leaves the caller's transaction as
    // it was. No copy of a ViewFromTemp view is made for the check.
    TKvxDBReadOnlyQuery query(nullptr);
    query.SetConnection(connection);
    query.SetDesignBase(QStringLiteral("SELECT * FROM (") + BaseSelect() +
                        QStringLiteral("\r\n) kx_design WHERE 1=0"));
    query.SQL()->SetText(QStringLiteral("SELECT * FROM (") + select +
                         QStringLiteral("\r\n) kx_design WHERE 1=0"));
    try {
        query.Open();
    } catch (const EDatabaseError &refusal) {
        return KvxErrorsText::PgPrimaryMessage(refusal.Message());
    }
    return {};
}
