#include "framework/grid/KvxDBDataViewProps.h"

#include "framework/data/KvxDBTables.h"
#include "framework/grid/KvxDBDataViewInfo.h"

TKvxDBDataViewProps::TKvxDBDataViewProps(TComponent *owner)
    : TComponent(owner)
    , FXView(qobject_cast<TKvxDBSQLTable *>(owner))
{
    if (owner)
        FInfo = qobject_cast<TKvxDBDataViewInfo *>(owner->Owner());
}

TKvxDBDataViewProps::~TKvxDBDataViewProps()
{
    if (FTable && FTable->CurrentView() == this) {
        try {
            FTable->ClearCurrentView();
        } catch (...) {
        }
    }
}

quint32 TKvxDBDataViewProps::FormIdent() const
{
    return static_cast<quint32>(Tag());
}

qint64 TKvxDBDataViewProps::CrtRecCod() const
{
    if (FTable && FTable->NetState() == dsNetInsert)
        return 0;
    try {
        if (!FXView)
            return 0;
        if (!FXView->Active())
            FXView->Open();
        if (FXView->RecNo() < 1 || FXView->FieldCount() == 0)
            return 0;
        return FXView->Fields()[0]->AsLargeInt();
    } catch (...) {
        return 0;
    }
}

bool TKvxDBDataViewProps::IsBof() const
{
    return !FXView || FXView->Bof() || FXView->RecNo() == 1;
}

bool TKvxDBDataViewProps::IsEof() const
{
    return !FXView || FXView->Eof() || FXView->RecNo() == FXView->RecordCount();
}

void TKvxDBDataViewProps::RefreshCrtRecord(qint64, bool) {}

TKvxDBTable *TKvxDBDataViewProps::Table() const
{
    return FTable;
}

void TKvxDBDataViewProps::SetTable(TKvxDBTable *value)
{
    FTable = value;
}
