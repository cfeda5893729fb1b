/*
 * Runs the datasets that feed the data views: it decides which SQL text a view opens with, which
 * record is current afterwards, and how one changed record gets into rows already read. Opening a
 * direct table passes through DoBeforeOpen, which takes the text from the view's description,
 * expands its placeholders with the table's filter and sets the time limit. The filtered table
 * changes its result by storing a new filter and closing and opening again, so that same path
 * picks the filter up. RefreshAtPK instead reads a single row through a second query and copies it
 * field by field. Cursor moves by code rely on the code being the first field.
 */
#include "framework/grid/KvxDBSearchTable.h"

#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/ProcTimeContor.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "platform/db/ControlsDisabled.h"
#include "platform/db/Field.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"

#include <QScopeGuard>

#include <algorithm>

using KvxDBSearchTable::g_CodeFieldIndex;
using KvxDBSearchTable::SearchOpenPending;

namespace {

// Gives an empty name for a component without an owner, so the timing label then starts its last
// part with the dot.
QString OwnerName(const TComponent *component)
{
    return component->Owner() ? component->Owner()->Name() : QString();
}

// A view goes to its search form's initial code when it has a form that asks for one.
void PositionOnSearchInitCode(TDataSet *view)
{
    TKvxDBDataViewProps *const props = GetDataViewProps(view);
    // Without view properties there is no form to ask, and the cursor stays where the open left
    // it.
    if (!props)
        return;
    const auto *form = dynamic_cast<const IKvxDBSearchForm *>(props->SearchForm());
    // A negative code means that the form asks for no position; 0 counts as a real code and is
    // looked up.
    if (form && form->SearchInitCode() >= 0)
        props->SetToPos(form->SearchStart(), form->SearchInitCode());
}

} // namespace

// --- TKvxDBDataViewCfg ---------------------------------------------------------------------------

TKvxDBDataViewCfg::TKvxDBDataViewCfg(TComponent *owner)
    : TComponent(owner)
    , FSearchFields(std::make_unique<TStringList>())
    , FSearchBookmarks(std::make_unique<TStringList>())
    , FSearchIndexes(std::make_unique<TStringList>())
    , FFields(std::make_unique<TStringList>())
{}

TKvxDBDataViewCfg::~TKvxDBDataViewCfg()
{
    DefaultBookmarkIdx = -1;
}

void TKvxDBDataViewCfg::Assign(TPersistent *source)
{
    const auto *other = qobject_cast<const TKvxDBDataViewCfg *>(source);
    // The cast gives null both for a null source and for an object of another class, so both cases
    // go to the base.
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    // The lists are copied by content because each configuration owns its own; sharing the
    // pointers would leave two owners for one list.
    FSearchFields->Assign(other->FSearchFields.get());
    FSearchBookmarks->Assign(other->FSearchBookmarks.get());
    FSearchIndexes->Assign(other->FSearchIndexes.get());
    FFields->Assign(other->FFields.get());
    SearchTableName = other->SearchTableName;
    DefaultBookmarkIdx = other->DefaultBookmarkIdx;
    PrimaryKeyField = other->PrimaryKeyField;
    PrimaryKeyName = other->PrimaryKeyName;
}

void TKvxDBDataViewCfg::SetSearchFields(TStrings *value)
{
    FSearchFields->Assign(value);
}

void TKvxDBDataViewCfg::SetSearchBookmarks(TStrings *value)
{
    FSearchBookmarks->Assign(value);
}

void TKvxDBDataViewCfg::SetSearchIndexes(TStrings *value)
{
    FSearchIndexes->Assign(value);
}

void TKvxDBDataViewCfg::SetFields(TStrings *value)
{
    FFields->Assign(value);
}

// --- TKvxDBSearchTable ---------------------------------------------------------------------------

TKvxDBSearchTable::TKvxDBSearchTable(TComponent *owner)
    : TKvxDBSQLTable(owner)
    , FSQLProps(std::make_unique<TKvxDBSQLProperty>())
{}

TKvxDBSearchTable::~TKvxDBSearchTable() = default;

void TKvxDBSearchTable::SetSQLProps(TKvxDBSQLProperty *value)
{
    if (!value)
        return;
    // The property is copied, not adopted: the caller keeps its object, and later changes to it do
    // not reach this table.
    FSQLProps->Assign(value);
    SQL()->SetText(FSQLProps->Text());
}

void TKvxDBSearchTable::FindNearest(const QVariantList &) {}

bool TKvxDBSearchTable::FindKey(const QVariantList &)
{
    return false;
}

void TKvxDBSearchTable::SwitchToFieldIndex(const QString &) {}

bool TKvxDBSearchTable::CheckSwitchToFieldIndex(const QString &)
{
    return false;
}

void TKvxDBSearchTable::RefreshCrtRecord() {}

bool TKvxDBSearchTable::LocateByPK(qint64)
{
    return false;
}

QVariant TKvxDBSearchTable::RowValue(int, int) const
{
    return QVariant();
}

bool TKvxDBSearchTable::RowValueIsNull(int, int) const
{
    return true;
}

QString TKvxDBSearchTable::RowText(int, int) const
{
    return QString();
}

TRowValues TKvxDBSearchTable::RowValues(int) const
{
    // The row has one default value per field definition, so its width still agrees with the
    // definitions although it carries no data.
    return TRowValues(static_cast<size_t>(FieldDefs().Count()));
}

void TKvxDBSearchTable::StoreRowValue(int, int, const QVariant &) {}

// --- TKvxDBDirectSearchTable ---------------------------------------------------------------------

TKvxDBDirectSearchTable::TKvxDBDirectSearchTable(TComponent *owner)
    : TKvxDBReadOnlyQuery(owner)
{
    // A virtual call in a constructor runs this class's version, so an override of CreateSQLProps
    // in a derived class is not used here.
    FSQLProps = CreateSQLProps();
}

TKvxDBDirectSearchTable::~TKvxDBDirectSearchTable() = default;

std::unique_ptr<TKvxDBSQLProperty> TKvxDBDirectSearchTable::CreateSQLProps()
{
    return std::make_unique<TKvxDBSQLProperty>();
}

TKvxDBDataViewInfo *TKvxDBDirectSearchTable::ViewInfo() const
{
    TKvxDBDataViewProps *const props = GetDataViewProps(this);
    return props ? props->Info() : nullptr;
}

void TKvxDBDirectSearchTable::SetSQLProps(TKvxDBSQLProperty *value)
{
    if (!value)
        return;
    FSQLProps->Assign(value);
    // The state is read before anything touches the text, because afterwards the table may be
    // closed and could no longer tell whether to reopen.
    const bool wasOpen = Active();
    FSQLProps->SetDBOwnerPrefix(KvxSQLConnection::SchemaOf(Connection()));
    // A new text closes the query; an open table comes back with it.
    if (wasOpen)
        Close();
    // The prefix has to be set before this line, since SQLWithOwner builds the text with it.
    SQL()->SetText(FSQLProps->SQLWithOwner());
    // With an empty property the table stays closed even if it was open. Otherwise it returns to
    // its earlier state, and the reopening goes through DoBeforeOpen, where a view description, if
    // there is one, supplies the text again.
    if (FSQLProps->Count() > 0)
        SetActive(wasOpen);
}

template<typename Change>
void TKvxDBDirectSearchTable::KeepingCurrentRecord(Change change)
{
    if (!Active()) {
        change();
        return;
    }
    // The bookmark must be taken before the change, while the record is still current. If the new
    // filter hides that record, the bookmark is no longer valid and the cursor stays where the
    // change put it.
    const TBookmark current = GetBookmark();
    change();
    if (BookmarkValid(current))
        GotoBookmark(current);
}

void TKvxDBDirectSearchTable::SetFilter(const QString &text)
{
    // Setting the same filter again, or setting one on a closed table, needs no bookmark. The base
    // setter is called by its qualified name, as the plain name would call this method again.
    if (Active() && text != Filter())
        KeepingCurrentRecord([&] { TKvxDBSQLTable::SetFilter(text); });
    else
        TKvxDBSQLTable::SetFilter(text);
}

void TKvxDBDirectSearchTable::SetFiltered(bool value)
{
    if (Active() && value != Filtered())
        KeepingCurrentRecord([&] { TKvxDBSQLTable::SetFiltered(value); });
    else
        TKvxDBSQLTable::SetFiltered(value);
}

bool TKvxDBDirectSearchTable::LocateByPK(qint64 code)
{
    // Before the field definitions are known there is no code field to name, so the answer is
    // false instead of an index out of range.
    if (FieldDefs().Count() <= g_CodeFieldIndex)
        return false;
    return Locate(FieldDefs().Items(g_CodeFieldIndex).Name, QVariant(code));
}

void TKvxDBDirectSearchTable::DoBeforeOpen()
{
    SearchOpenPending = true;
    TKvxDBDataViewInfo *const info = ViewInfo();
    if (info) {
        const TKvxDBModule *const module = info->Module();
        // The name joins module and view: module "Stock" and view "Items" give "Stock_Items", and
        // without a module it is "_Items". Custom forms get one more suffix below.
        info->SaveName = (module ? module->Name() : QString()) + u'_' + info->Name();
        if (info->IsCustomForm())
            info->SaveName += u'_' + KvxSQLConnection::GetDenFirmaPresc(nullptr);
        if (info->OnCustomizeSqlText) {
            // The stored configuration is loaded first so that the handler works on it; the
            // rebuild further down then reads the text the handler left in the description.
            info->LoadSQLConfig();
            info->OnCustomizeSqlText(info);
        }
    }
    RebuildSQLText(info);
    SetStatementTimeOut(KvxDBSearchTable::ViewStatementTimeOut());
    TKvxDBReadOnlyQuery::DoBeforeOpen();
}

void TKvxDBDirectSearchTable::DoBeforeRefresh()
{
    TKvxDBDataViewInfo *const info = ViewInfo();
    // Only a view with a customizing handler has its text rebuilt on refresh; the others refresh
    // with the text they already have. The handler runs before the copy so that FSQLProps receives
    // its changes.
    if (info && info->OnCustomizeSqlText) {
        info->OnCustomizeSqlText(info);
        FSQLProps->Assign(info->SQL());
        RebuildSQLText(info);
    }
    TKvxDBReadOnlyQuery::DoBeforeRefresh();
}

QString TKvxDBDirectSearchTable::RebuiltSQLText(TKvxDBDataViewInfo *info, bool *fromCopy) const
{
    // The description wins over the query's own text. Without one, the text already in the query
    // is expanded again.
    const QString text = info ? info->SQL()->Text() : SQL()->Text();
    return KvxDBCtrl32Global::ExpandSQLPlaceholders(text.trimmed(), HasSQLFilter(), SQLFilterText(),
                                                    info, fromCopy);
}

void TKvxDBDirectSearchTable::RebuildSQLText(TKvxDBDataViewInfo *info)
{
    // Filled by the expansion, so the text must be rebuilt before the design base is chosen below.
    // An empty base is set when the view has no design or was read from a copy.
    bool fromCopy = false;
    SetSQLText(RebuiltSQLText(info, &fromCopy));
    // A copy was judged with its design when it was filled; a view read itself is judged at
    // each open, against the same text without the design.
    SetDesignBase(info && info->UsesDesign() && !fromCopy
                      ? KvxDBCtrl32Global::ExpandSQLText(info->SQLTextWithoutDesign().trimmed(),
                                                         HasSQLFilter(), SQLFilterText())
                            .Result
                      : QString());
}

void TKvxDBDirectSearchTable::SetSQLText(const QString &text)
{
    // An unchanged text returns early, which spares an open query from having its command dropped
    // for nothing.
    if (text == SQL()->Text())
        return;
    if (!Active()) {
        SQL()->SetText(text);
        return;
    }
    // A new text closes the query, which a refresh must not do: the text is swapped under
    // the open rows and the command made again from it.
    TStringList *const sql = SQL();
    // The list's change handler is what closes the query, so it is taken off during the swap. The
    // guard puts it back on every way out, also when SetText throws; without it, later text
    // changes would go unnoticed.
    const auto onChange = std::exchange(sql->OnChange, nullptr);
    const auto restore = qScopeGuard([&] { sql->OnChange = onChange; });
    sql->SetText(text);
    DropCommand();
}

void TKvxDBDirectSearchTable::DoAfterOpen()
{
    TKvxDBReadOnlyQuery::DoAfterOpen();
    SearchOpenPending = false;
}

int KvxDBSearchTable::ViewStatementTimeOut()
{
    constexpr int kDefaultSeconds = 60;
    int seconds = kDefaultSeconds;
    try {
        TMemIniFile ini(ProgramFileToRead(QStringLiteral("Defaults.Ini")));
        seconds = ini.ReadInteger(QStringLiteral("View"), QStringLiteral("StatementTimeout"),
                                  kDefaultSeconds);
    } catch (const std::exception &) {
        // No readable file: the default.
    }
    // The clamp comes before the multiplication: a negative setting becomes 0, 90 gives 90000, and
    // the cap of 86400 seconds gives 86400000, which still fits an int.
    return std::clamp(seconds, 0, 24 * 3600) * 1000;
}

// --- TKvxDBFilteredDirectSearchTable -------------------------------------------------------------

TKvxDBFilteredDirectSearchTable::TKvxDBFilteredDirectSearchTable(TComponent *owner)
    : TKvxDBDirectSearchTable(owner)
    // The by-key query reads the view's own text: as read-only as the view.
    , FPKDataset(std::make_unique<TKvxDBReadOnlyQuery>(nullptr))
{
    // The order keeps construction free of opens: the filter is stored while filtering is still
    // off, and switching it on finds the table closed.
    SetSimpleSQLFilter(QStringLiteral("1=0"));
    SetSQLFilteringEnabled(true);
}

TKvxDBFilteredDirectSearchTable::~TKvxDBFilteredDirectSearchTable()
{
    FPKDataset->Close();
}

QString TKvxDBFilteredDirectSearchTable::SimpleSQLFilter() const
{
    return FSQLProps ? FSQLProps->SimpleFilter() : QString();
}

void TKvxDBFilteredDirectSearchTable::SetSimpleSQLFilter(const QString &value)
{
    FSQLProps->SetSimpleFilter(value);
    TKvxDBDataViewInfo *const info = ViewInfo();
    // Controls stay disabled over the reopening, the handler and the positioning, so they do not
    // follow the steps in between.
    WithControlsDisabled(this, [&] {
        if (FSQLFilteringEnabled && Active())
            OpenWithFilter(info);
        // The handler and the positioning run even when nothing was reopened, for example on a
        // closed table or with filtering off.
        if (info && info->AfterFilterApplied)
            info->AfterFilterApplied(this);
        PositionOnSearchInitCode(this);
    });
}

void TKvxDBFilteredDirectSearchTable::OpenWithFilter(TKvxDBDataViewInfo *info)
{
    Close();
    const QString timing =
        info ? QStringLiteral("Open View ") + OwnerName(info) + u'.' + info->Name()
             : QStringLiteral("Open View ");
    if (g_ProcTimer)
        StartProcAnaliza(g_ProcTimer.get(), timing);
    // Some views' plans are only usable without nested loops; the session gets them back
    // whatever the open does.
    auto *const connection = qobject_cast<TKvxSQLConnection *>(Connection());
    // The setting is touched only when the description asks for it and the connection is of the
    // class that has it; the restoring step tests the same flag, so it never switches on what was
    // not switched off here.
    const bool loopsOff = info && connection && info->ModifyNestedLoop;
    if (loopsOff)
        connection->SetNestedLoop(false);
    RunRestoring(
        [this] {
            Open();
            // All rows are fetched inside the protected step, so the whole read, not just its
            // start, happens before nested loops are switched back on.
            FetchAll();
        },
        [&] {
            if (loopsOff)
                connection->SetNestedLoop(true);
        });
    if (g_ProcTimer)
        StopProcAnaliza(g_ProcTimer.get(), timing);
}

void TKvxDBFilteredDirectSearchTable::SetSQLFilteringEnabled(bool value)
{
    // Returning on an equal value avoids closing and reopening a table whose result would not
    // change.
    if (value == FSQLFilteringEnabled)
        return;
    FSQLFilteringEnabled = value;
    if (!FSQLProps)
        FSQLProps = CreateSQLProps();
    FSQLProps->SetFilteringEnabled(value);
    if (Active())
        Reopen();
}

void TKvxDBFilteredDirectSearchTable::Reopen()
{
    WithControlsDisabled(this, [this] {
        Close();
        Open();
    });
}

void TKvxDBFilteredDirectSearchTable::RefreshAtPK(TKvxDBPatternSQLProperty *sqlFilteredByPK,
                                                  qint64 code, TKvxDBNetState masterState,
                                                  bool forceAppend)
{
    // The by-key text takes the view's design too: judged against the same text without it.
    const auto fill = [&](TKvxDBPatternSQLProperty &property) {
        // The code itself is the filter value: code 1205 is passed as the text "1205" to the
        // property's pattern.
        property.SetSimpleFilter(QString::number(code));
        property.SetFilteringEnabled(true);
        if (KvxDBRoutines::g_IsPostgreSQL) {
            // On PostgreSQL the owner placeholder is removed, not filled: "FROM <OWNER>.ITEMS"
            // becomes "FROM ITEMS". Other servers get the schema of the connection as prefix.
            QString text = property.Text();
            text.remove(QStringLiteral("<OWNER>."), Qt::CaseInsensitive);
            property.SetText(text);
        } else {
            property.SetDBOwnerPrefix(KvxSQLConnection::SchemaOf(Connection()));
        }
        return property.SQLWithOwner();
    };
    QString designBase;
    if (TKvxDBDataViewInfo *const info = ViewInfo(); info && info->UsesDesign()) {
        // A local copy takes the text without the design, so the caller's property is left alone.
        // Both texts go through the same fill and therefore get the same key and owner handling.
        TKvxDBPatternSQLProperty base;
        base.Assign(sqlFilteredByPK);
        base.SetText(info->SQLTextWithoutDesign(true));
        designBase = fill(base);
    }
    DisableControls();
    RunRestoring(
        [&] {
            FPKDataset->SQL()->SetText(fill(*sqlFilteredByPK));
            FPKDataset->SetDesignBase(designBase);
            FPKDataset->SetConnection(Connection());
            FPKDataset->SetStatementTimeOut(StatementTimeOut());
            FPKDataset->Open();
            FPKDataset->First();
            // The merge needs an open result to write into, so a closed table is opened first,
            // with its current filter.
            if (!Active())
                Open();

            // Only a row that was read is merged: appending without one would leave an empty record
            // behind in insert state.
            if (FPKDataset->IsEmpty())
                return;
            if (forceAppend || masterState == dsNetInsert) {
                Append();
            } else {
                // The check for an empty result comes first because there is no current code to
                // read then. A cursor already on the record saves the search.
                const bool onRecord =
                    !IsEmpty() && Fields()[g_CodeFieldIndex]->AsLargeInt() == code;
                // A record that is not in the open result is not added here. The return leaves
                // only this step, and the restoring step below still runs.
                if (!onRecord && !LocateByPK(code))
                    return;
                Edit();
            }
            // Values are matched by field name, so the by-key query may list its fields in another
            // order; a field that the view lacks is skipped.
            for (int i = 0; i < FPKDataset->FieldCount(); ++i) {
                const TField *const source = FPKDataset->Fields()[i];
                TField *const target = FindField(source->FieldName());
                if (!target)
                    continue;
                if (KvxDBRoutines::g_IsPostgreSQL)
                    target->SetReadOnly(false);
                target->SetValue(source->Value());
            }
            Post();
            // Besides checking, this puts the cursor on the merged record. If the code can no
            // longer be found after the post, the user gets a warning and the merge is not undone.
            if (!LocateByPK(code))
                KvxMessageBox::ShowMultiLangMessage(
                    MLCtrl32->mlInregistrareaCurentaNuSeMaiAflaInView->Text(), QString(), mtWarning,
                    0, {mbOK}, mbOK, 0);
        },
        [this, sqlFilteredByPK] {
            // Pairs with the DisableControls above, on success, early return and failure alike.
            // The caller's property gets its filter emptied so that this code does not linger in
            // its next use.
            EnableControls();
            sqlFilteredByPK->SetSimpleFilter(QString());
            FPKDataset->Close();
            FPKDataset->SQL()->Clear();
        });
}
