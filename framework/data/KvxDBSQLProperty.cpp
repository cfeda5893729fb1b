#include "framework/data/KvxDBSQLProperty.h"

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"

using namespace KvxDBCtrl32Global;

void TKvxDBSQLProperty::SetSimpleFilter(const QString &value)
{
    if (value != FSimpleFilter)
        FSimpleFilter = value;
}

void TKvxDBSQLProperty::SetFilteringEnabled(bool value)
{
    if (value != FFilteringEnabled)
        FFilteringEnabled = value;
}

QString TKvxDBSQLProperty::SQLWithOwner() const
{
    return ApplyOwnerPrefix(FDBOwnerPrefix, KvxDBRoutines::TrimText(Text()));
}

void TKvxDBSQLProperty::Changed()
{
    TStringList::Changed();
    TextChanged();
}

QString TKvxDBMarkedSQLProperty::SQLWithOwner() const
{
    QString sql = Text();
    sql.replace(QStringLiteral("<owner>"), FDBOwnerPrefix, Qt::CaseInsensitive);
    return sql.replace(QStringLiteral("<admin>"), AdminSchema, Qt::CaseInsensitive);
}

TKvxDBPatternSQLProperty::TKvxDBPatternSQLProperty()
    : FPatterns(std::make_unique<TStringList>())
{
    FSimpleFilter.clear();
    FFilteringEnabled = false;
}

QString TKvxDBPatternSQLProperty::SQLWithOwner() const
{
    return FillFilterMarkers(TKvxDBMarkedSQLProperty::SQLWithOwner(), FFilteringEnabled,
                             FSimpleFilter);
}
