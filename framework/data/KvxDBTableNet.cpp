// The network edit state of TKvxDBTable: the six server procedures of the table's package, the
// user-level operations that drive them and the record locks.

#include "framework/data/KvxDBTables.h"

void TKvxDBTable::SetNetState(TKvxDBNetState) {}
int TKvxDBTable::Level() const
{
    return FLevel;
}
void TKvxDBTable::SetAutoNumbering(bool) {}
void TKvxDBTable::SetAutoNumberingFieldName(const QString &) {}
QString TKvxDBTable::NumeTabla()
{
    return {};
}
void TKvxDBTable::SetTblExtensie(TKvxDBTable *) {}
void TKvxDBTable::SetTblExtensieSec(TKvxDBTable *) {}
quint32 TKvxDBTable::ParentFormIdent() const
{
    return 1;
}
void TKvxDBTable::SetCurrentView(QObject *) {}
void TKvxDBTable::ClearCurrentView() {}
TForm *TKvxDBTable::CurrentEditForm() const
{
    return nullptr;
}
TMemTable *TKvxDBTable::Clone()
{
    return nullptr;
}
TMemTable *TKvxDBTable::Clone1()
{
    return nullptr;
}
void TKvxDBTable::SaveStateClone() {}
void TKvxDBTable::ReleaseClone() {}
void TKvxDBTable::RealocaClone() {}
void TKvxDBTable::RestoreStateClone() {}
void TKvxDBTable::ApplyCachedChanges() {}
void TKvxDBTable::ApplyUpdatesError(TDataSet *, const Exception &, TMemTable::TUpdateKind,
                                    TMemTable::TReconcileAction &)
{}
void TKvxDBTable::RenumberRows() {}
void TKvxDBTable::OpenForAppend() {}
QString TKvxDBTable::GetStoredProcName(TKvxDBTableSPTypes) const
{
    return {};
}
void TKvxDBTable::SetStoredProcName(TKvxDBTableSPTypes, const QString &) {}
void TKvxDBTable::CloneAfterInsert(TDataSet *) {}
void TKvxDBTable::SetGotoParams() {}
void TKvxDBTable::SetClearParams() {}
void TKvxDBTable::SetLockParams() {}
void TKvxDBTable::SetInsertParams() {}
void TKvxDBTable::SetDeleteParams() {}
void TKvxDBTable::SetPostParams() {}
bool TKvxDBTable::GetChanged()
{
    return false;
}
bool TKvxDBTable::GetObjectChanged()
{
    return false;
}
qint64 TKvxDBTable::GetMasterRecord()
{
    return -1;
}
void TKvxDBTable::DoPostDetails() {}
void TKvxDBTable::DoDeleteDetails() {}
void TKvxDBTable::DoCancelDetails() {}
void TKvxDBTable::DoLockDetails() {}
void TKvxDBTable::DoUnlockDetails() {}
void TKvxDBTable::PostPendingEdit() {}
void TKvxDBTable::DoDetailsOpened() {}
void TKvxDBTable::LoadProcParams() {}
void TKvxDBTable::ClearTable() {}
void TKvxDBTable::NetEdit() {}
void TKvxDBTable::NetPost() {}
void TKvxDBTable::NetDelete() {}
void TKvxDBTable::NetCancel() {}
void TKvxDBTable::NetAppend() {}
void TKvxDBTable::NetNext() {}
void TKvxDBTable::NetPrev() {}
void TKvxDBTable::NetFirst() {}
void TKvxDBTable::NetLast() {}
void TKvxDBTable::NetRefresh() {}
void TKvxDBTable::LockRecord(bool) {}
void TKvxDBTable::UnlockRecord() {}
void TKvxDBTable::DeleteRecord() {}
void TKvxDBTable::PostRecord() {}
void TKvxDBTable::NewRecord() {}
bool TKvxDBTable::IsEOF()
{
    return Eof();
}
bool TKvxDBTable::IsBOF()
{
    return Bof();
}
void TKvxDBTable::DoBeforeOpen()
{
    TKvxDBSQLTable::DoBeforeOpen();
}
void TKvxDBTable::InternalOpen()
{
    TKvxDBSQLTable::InternalOpen();
}
void TKvxDBTable::DoAfterOpen()
{
    TKvxDBSQLTable::DoAfterOpen();
}
void TKvxDBTable::DoAfterClose()
{
    TKvxDBSQLTable::DoAfterClose();
}
void TKvxDBTable::DoAfterPost()
{
    TKvxDBSQLTable::DoAfterPost();
}
void TKvxDBTable::CheckNetActive() const {}
QString TKvxDBTable::Schema() const
{
    return {};
}
void TKvxDBTable::StartTransaction() {}
void TKvxDBTable::Commit() {}
void TKvxDBTable::Rollback() {}
int TKvxDBTable::FastApplyUpdates(bool)
{
    return 0;
}
bool TKvxDBTable::FastApplyKind(TMemTable::TUpdateKind, bool, QString &)
{
    return true;
}
void TKvxDBTable::FastApplyBatch(TMemTable::TUpdateKind, const QString &, int, int) {}
void TKvxDBTable::ServerLock() {}
void TKvxDBTable::ServerUnlock() {}
void TKvxDBTable::AddListFields(TFieldDefList &) {}
QString KvxDBTables::FastApplySQL(TMemTable::TUpdateKind, bool, bool, const QString &, QString &,
                                  const QStringList &)
{
    return {};
}
QString KvxDBTables::LockName(const QString &)
{
    return {};
}
QString KvxDBTables::LockRefusalMessage(const QString &)
{
    return {};
}
