#include "framework/data/KvxDBTables.h"

TKvxDBMemTable::TKvxDBMemTable(TComponent *owner)
    : TMemTable(owner)
{}

TKvxDBMemTable::~TKvxDBMemTable()
{
    if (FClone) {
        TMemTable *const clone = FClone;
        FClone = nullptr;
        delete clone;
    }
}

TMemTable *TKvxDBMemTable::Clone()
{
    if (!FClone) {
        auto *const clone = new TMemTable(this);
        try {
            clone->CloneCursor(this, false, true);
        } catch (...) {
            delete clone;
            throw;
        }
        FClone = clone;
    }
    return FClone;
}

void TKvxDBMemTable::SetProvider(TDataSet *source)
{
    if (!source->Active())
        source->Open();
    source->FetchAll();
    SetData(DataOf(source));
}

void TKvxDBMemTable::DoAfterClose()
{
    IndexDefs().Update();
    Indexes().Clear();
    IndexDefs().Clear();
    if (FClone) {
        TMemTable *const clone = FClone;
        if (clone->Active())
            clone->Close();
        FClone = nullptr;
        delete clone;
    }
}
