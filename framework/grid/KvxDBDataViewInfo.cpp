/*
 * Keeps a data view's description (its columns, SQL texts, edit form class, table and connection),
 * the list of datasets a detailed view holds, and the check that cuts its edit mode down to the
 * user's rights. Datasets in the list are owned here and told apart by their Tag, and one can be
 * handed back or freed before the description goes. ExpandSQLPlaceholders turns a view's SQL into
 * the text to run; on PostgreSQL it may first copy the view into a temporary table named by the
 * description's number. It keeps the state of that copy on the description, so later calls in the
 * same session filter the copy instead of making it again.
 */
#include "framework/grid/KvxDBDataViewInfo.h"

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBReadOnlyQuery.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxDebug.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchTable.h"
#include "platform/db/SqlConnection.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"

#include <atomic>

namespace {

// Atomic, so descriptions created at the same time on different threads still get different
// numbers. The number ends up in a temporary table name, where a duplicate would make two views
// share one table.
std::atomic<qint32> g_DataViewCount{0};

} // namespace

TKvxDBDataViewInfo::TKvxDBDataViewInfo(TComponent *owner)
    : TComponent(owner)
    , Index(++g_DataViewCount)
{
    TKvxDebugger::LogFunctionStart(this, QStringLiteral("Create"), {});
    // The item class fixed here is what lets AddColumn cast the result of Add() to TKvxDBColumn
    // without a check.
    FColumns = std::make_unique<TMyDBGridColumns>(nullptr, CollectionItemClass<TKvxDBColumn>());
    // The configuration and the event stub are components owned by this description, so the
    // destructor doesn't reset them as it does the unique_ptr members.
    auto *config = new TKvxDBDataViewCfg(this);
    config->SetName(QStringLiteral("SearchTableConfiguration"));
    FViewConfig = config;
    auto *stub = new TKvxDBEventStub(this);
    stub->SetName(QStringLiteral("EventStub"));
    FEventStub = stub;
    FSQL = std::make_unique<TKvxDBSQLProperty>();
    FSQLFilteredByPK = std::make_unique<TKvxDBPatternSQLProperty>();
    TKvxDebugger::LogFunctionEnd(this);
}

TKvxDBDataViewInfo::~TKvxDBDataViewInfo()
{
    TKvxDebugger::LogFunctionStart(this, QStringLiteral("Destroy"), {});
    TKvxDebugger::LogString(QStringLiteral("Destroy ") + ClassName() + u'.' + Name());
    // The detailed views see their description going: none takes itself out of the list or
    // releases the data module on its way.
    Destroying();
    // The list is emptied before any dataset is destroyed, so a RemoveView reached from a
    // dataset's destructor walks an empty list and not one in the middle of being cleared.
    std::vector<std::unique_ptr<TDataSet>> views = std::move(FViewList);
    FViewList.clear();
    views.clear();
    FColumns.reset();
    FSQL.reset();
    FSQLFilteredByPK.reset();
    TKvxDebugger::LogFunctionEnd(this);
}

// --- Properties --------------------------------------------------------------------------------

void TKvxDBDataViewInfo::SetEditClass(TKvxDBEditFormClass value)
{
    // The check comes before the assignment, so a refused class leaves the previous one in place.
    // Null passes and clears the edit class.
    if (value && !value->MetaObject()->inherits(&TKvxDBEditForm::staticMetaObject))
        throw EClassNotFound(value->ClassName() + QStringLiteral(" is not an edit form class"));
    FEditClass = value;
}

QString TKvxDBDataViewInfo::EditClassName() const
{
    return FEditClass ? FEditClass->ClassName() : QString();
}

void TKvxDBDataViewInfo::SetEditClassName(const QString &value)
{
    SetEditClass(value.isEmpty() ? nullptr : &FindClass(value));
}

TKvxDBTable *TKvxDBDataViewInfo::Table() const
{
    return FTable;
}

void TKvxDBDataViewInfo::SetTable(TKvxDBTable *value)
{
    // FTable is a QPointer: the table is not owned here, and the pointer turns null when the table
    // is destroyed.
    FTable = value;
}

TKvxDBDataViewCfg *TKvxDBDataViewInfo::ViewConfig() const
{
    return FViewConfig;
}

TSQLConnection *TKvxDBDataViewInfo::SQLConnection() const
{
    // An owning module takes precedence over FSQLConnection, so a connection stored by the setter
    // is not what this returns while a module owns the description.
    if (TKvxDBModule *module = Module())
        return module->SQLConnection();
    return FSQLConnection;
}

void TKvxDBDataViewInfo::SetSQLConnection(TSQLConnection *value)
{
    FSQLConnection = value;
    // Datasets of a view that is not detailed belong to whoever asked for them and are not in the
    // list, so they keep the connection they have.
    if (!FDetailed)
        return;
    // The datasets' connection property is "Connection"; under any other name the
    // connection would silently stay behind.
    for (const std::unique_ptr<TDataSet> &view : FViewList)
        WinOpenDlg::SetConnectionProperty(view.get(), QStringLiteral("Connection"), value);
}

void TKvxDBDataViewInfo::SetSQL(TKvxDBSQLProperty *value)
{
    if (value)
        FSQL->Assign(value);
}

void TKvxDBDataViewInfo::SetSQLFilteredByPK(TKvxDBSQLProperty *value)
{
    if (value)
        FSQLFilteredByPK->Assign(value);
}

TKvxDBModule *TKvxDBDataViewInfo::Module() const
{
    return qobject_cast<TKvxDBModule *>(Owner());
}

// --- Building in code ---------------------------------------------------------------------------

TKvxDBColumn *TKvxDBDataViewInfo::AddColumn(const QString &fieldName, const QString &title,
                                            int width)
{
    auto *column = static_cast<TKvxDBColumn *>(FColumns->Add());
    column->SetFieldName(fieldName);
    // An empty title or a width of 0 or less leaves the column's own default untouched.
    if (!title.isEmpty())
        column->Title()->SetCaption(title);
    if (width > 0)
        column->SetWidth(width);
    return column;
}

void TKvxDBDataViewInfo::SetSQLText(const QString &text)
{
    FSQL->SetText(text);
}

void TKvxDBDataViewInfo::SetSQLFilteredByPKText(const QString &text)
{
    FSQLFilteredByPK->SetText(text);
}

// --- Loading and assignment ----------------------------------------------------------------------

void TKvxDBDataViewInfo::Loaded()
{
    TComponent::Loaded();
    // For a view that is not detailed this overrides whatever value was set before loading. Code
    // that wants false has to set it after Loaded has run.
    if (!FDetailed)
        FGetViewClosed = true;
    // Upper-casing happens once, here; a name given to SetInfoDecodeTable later is kept as
    // written.
    FInfoDecodeTable = FInfoDecodeTable.toUpper();
}

void TKvxDBDataViewInfo::Assign(TPersistent *source)
{
    auto *other = qobject_cast<TKvxDBDataViewInfo *>(source);
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    // Index, the event members and the view list stay the target's own.
    FCaption = other->FCaption;
    FNoTitle = other->FNoTitle;
    FWidth = other->FWidth;
    FHeight = other->FHeight;
    FColumns->Assign(other->FColumns.get());
    FIndexName = other->FIndexName;
    FDetailed = other->FDetailed;
    FiltruVid = other->FiltruVid;
    FEditMode = other->FEditMode;
    FEditClass = other->FEditClass;
    Package = other->Package;
    FTable = other->FTable;
    FPermissionName = other->FPermissionName;
    FProtectName = other->FProtectName;
    FViewMode = other->FViewMode;
    // Takes the connection the source really uses, its module's if it has one. FDetailed is
    // already copied at this point, so the new value decides whether the target's datasets receive
    // the connection.
    SetSQLConnection(other->SQLConnection());
    FViewConfig->Assign(other->FViewConfig);
    FSQL->Assign(other->FSQL.get());
    FSQLFilteredByPK->Assign(other->FSQLFilteredByPK.get());
    ForteazaToate = other->ForteazaToate;
    FSearchFormName = other->FSearchFormName;
    SuplimColsDisplay = other->SuplimColsDisplay;
    SuplimColsAlias = other->SuplimColsAlias;
    SuplimFilter = other->SuplimFilter;
    SuplimJoins = other->SuplimJoins;
}

// --- Views
// -----------------------------------------------------------------------------------------

TDataSet *TKvxDBDataViewInfo::FindView(int ident) const
{
    for (const std::unique_ptr<TDataSet> &view : FViewList)
        if (view->Tag() == ident)
            return view.get();
    return nullptr;
}

void TKvxDBDataViewInfo::RemoveView(int ident)
{
    TKvxDebugger::LogFunctionStart(this, QStringLiteral("RemoveView"), {QString::number(ident)});
    if (FDetailed)
        for (auto it = FViewList.begin(); it != FViewList.end(); ++it)
            if ((*it)->Tag() == ident) {
                (void)it->release();
                // release() has emptied the unique_ptr, so erasing the entry does not delete the
                // dataset, which now belongs to the caller. The erase invalidates the iterator,
                // hence the break.
                FViewList.erase(it);
                break;
            }
    TKvxDebugger::LogFunctionEnd(this);
}

void TKvxDBDataViewInfo::ReleaseView(int ident)
{
    TKvxDebugger::LogFunctionStart(this, QStringLiteral("ReleaseView"), {QString::number(ident)});
    if (FDetailed)
        for (auto it = FViewList.begin(); it != FViewList.end(); ++it)
            if ((*it)->Tag() == ident) {
                // Out of the list before it goes, so its own removal finds nothing.
                std::unique_ptr<TDataSet> view = std::move(*it);
                FViewList.erase(it);
                view.reset();
                break;
            }
    TKvxDebugger::LogFunctionEnd(this);
}

// --- Rights
// ------------------------------------------------------------------------------------------

bool TKvxDBDataViewInfo::InitDrepturi(QString &suplimentCaption)
{
    suplimentCaption.clear();
    // Rights switched off: nothing is checked and nothing narrowed.
    if (!g_UseRights)
        return true;
    if (Application->Tag() == AllRightsApplicationTag) {
        // Edit mode is left as configured here; only the empty-filter permission is switched on.
        FiltruVid = true;
        return true;
    }
    if (FPermissionName.isEmpty()) {
        // A view without a permission name is refused, not let through, unless one of the two
        // cases above applied.
        RefuseAccess(QStringLiteral("?"), QStringLiteral("?"));
        return false;
    }
    // The level is a set of bits. With 13 (1 + 4 + 8) the view opens and keeps adding and editing,
    // but loses eoView and eoDelete, and FiltruVid becomes false. With 62 every other bit is set,
    // yet bit 1 is missing and access is refused.
    const int level = GetRightLevel(FPermissionName, !FProtectName.isEmpty(), FProtectName);
    if (!(level & 1)) {
        RefuseAccess(FPermissionName, u'(' + FProtectName + u')');
        return false;
    }
    // These steps only clear flags, so a later call with a higher level does not bring back what
    // an earlier one removed.
    if (!(level & 2))
        FEditMode &= ~TKvxDBEditMode(eoView);
    if (!(level & 4))
        FEditMode &= ~TKvxDBEditMode(eoAdd | eoAddChild);
    if (!(level & 8))
        FEditMode &= ~TKvxDBEditMode(eoEdit);
    if (!(level & 16))
        FEditMode &= ~TKvxDBEditMode(eoDelete);
    // Set both ways, unlike the edit mode: each check that gets this far replaces the former
    // value.
    FiltruVid = (level & 32) != 0;
    return true;
}

namespace KvxDBDataViewInfo {

void RegisterClasses()
{
    RegisterClass<TKvxDBDataViewInfo>();
}

} // namespace KvxDBDataViewInfo

namespace KvxDBCtrl32Global {

QString ExpandSQLPlaceholders(const QString &sql, bool hasFilter, const QString &filter,
                              TKvxDBDataViewInfo *info, bool *fromCopy)
{
    if (fromCopy)
        *fromCopy = false;
    // This expansion of the original text is also the fallback, returned whenever the copy doesn't
    // apply or could not be made.
    const TExpandedSQL expanded = ExpandSQLText(sql, hasFilter, filter);
    static const QString noRows = QStringLiteral("WHERE 1=0");
    if (!KvxDBRoutines::g_IsPostgreSQL || !info || !info->ViewFromTemp ||
        expanded.Result.contains(noRows))
        return expanded.Result;

    const QString table = QStringLiteral("TMP_VIEW_") + QString::number(info->Index);
    TKvxSQLConnection *const connection = KvxMent32Global::g_CurrentConnection;
    if (!connection)
        throw EDatabaseError(
            QStringLiteral("A view's temporary table is made on the current connection, "
                           "and there is none"));
    // A temporary table lives only as long as its session, so TempCreated alone proves nothing
    // after a reconnect; the session number must match too.
    const quint64 session = connection->StandingSession();
    if (!info->TempCreated || info->TempSessionId != session) {
        // Cleared before the attempt, so an exception or a declined copy makes the next call try
        // again.
        info->TempCreated = false;
        // Gives the text with no filter and with the no-rows condition cut out; otherwise the copy
        // could be filled with nothing and every later filter would find it empty.
        const auto unfiltered = [](const QString &text) {
            QString base = ExpandSQLText(text, false, QString()).Base;
            return base.remove(noRows);
        };
        TKvxDBReadOnlyQuery copy(nullptr);
        copy.SetConnection(connection);
        copy.SetStatementTimeOut(KvxDBSearchTable::ViewStatementTimeOut());
        if (info->UsesDesign())
            copy.SetDesignBase(unfiltered(info->SQLTextWithoutDesign().trimmed()));
        // No copy was made: the caller gets the ordinary text and fromCopy stays false.
        if (!copy.CopyInto(table, unfiltered(sql)))
            return expanded.Result;
        info->TempCreated = true;
        info->TempSessionId = session;
    }
    if (fromCopy)
        *fromCopy = true;
    // With Index 7 and the filter COD = 5 this gives SELECT * FROM TMP_VIEW_7 WHERE COD = 5. The
    // filter runs against the copy, so it must use the copy's column names, not table aliases from
    // the original select. Whether a WHERE is added depends on the filter text, not on hasFilter.
    QString result = QStringLiteral("SELECT * FROM ") + table;
    if (!filter.isEmpty())
        result += QStringLiteral(" WHERE ") + filter;
    return result;
}

} // namespace KvxDBCtrl32Global
