// The design surface's saving: the replica is captured into design records, compared with the
// state the surface started from, and what differs is written to the edited form's two design
// files, which the form replays at its next first show.

#include "framework/data/DesignFiles.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/DesignTool.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Updating.h"
#include "platform/toolkit/ComCtrls.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The selection handles around a selected replica: no part of the design.
constexpr qint64 kSaveHandleTag = 99999999;

QVariantList DesignRecordValues(const TDataSet &table)
{
    QVariantList values;
    for (int field = 0; field < DesignFieldCount; ++field)
        values << table.Fields().Fields(field)->Value();
    return values;
}

bool UsableDesignTable(const TMemTable *table)
{
    return table && table->Active() && HasDesignLayout(*table);
}

// The columns of a form action, by position.
enum TActionColumn { acKey, acTipDoc, acTipSQL, acTip, acID, acSQL, acMesaj };

const QChar kByteOrderMark(0xFEFF);

// An action's SQL text as it is stored: a text holding byte-order marks loses them and the
// blanks around it, so that one of marks and blanks alone is empty; any other text stays as the
// user typed it.
std::optional<QString> CleanedActionSQL(const QString &text)
{
    if (!text.contains(kByteOrderMark))
        return std::nullopt;
    QString cleaned = KvxDBRoutines::TrimText(text);
    cleaned.remove(kByteOrderMark);
    return KvxDBRoutines::TrimText(cleaned);
}

} // namespace

void TDesignForm::CaptureChildren(TDesignTool &tool, TWinControl *container, QString path)
{
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl *child = container->Controls(i);
        // Positions count every child, the skipped ones too, so a path names the same place
        // whatever is selected.
        if (container == this &&
            (child == TitleBar() || child == static_cast<TControl *>(LabelInfo())))
            continue;
        const qint64 kind = child->Tag();
        if (kind == kSaveHandleTag || kind < 1 || kind > 24)
            continue;
        const QString childPath = DesignTreePath(path, i);
        tool.ParentTree = childPath;
        tool.InitKind(child, int(kind));
        if (kind == 1) {
            if (auto *panel = qobject_cast<TWinControl *>(child))
                CaptureChildren(tool, panel, childPath);
        } else if (kind == 22) {
            auto *pages = qobject_cast<TPageControl *>(child);
            for (int j = 0; pages && j < pages->PageCount(); ++j) {
                TTabSheet *page = pages->Pages(j);
                const QString pagePath = DesignTreePath(childPath, j);
                tool.ParentTree = pagePath;
                tool.InitKind(page, 25);
                CaptureChildren(tool, page, pagePath);
            }
        }
    }
}

void TDesignForm::CaptureDesign(bool withMerge)
{
    TMemTable &dest = withMerge ? *OrigDesignTbl : *DesignTbl;
    if (!UsableDesignTable(&dest))
        MakeTblDesign(dest);
    TMemTable *sourceOrig = SourceFrm ? SourceFrm->OrigDesignTbl.get() : nullptr;
    {
        TDesignTool tool(this, ControlsTbl.get(), withMerge ? sourceOrig : nullptr, &dest, false);
        tool.ParentTree = QString::fromLatin1(DesignRootPath);
        tool.BeginBulkCapture();
        try {
            tool.InitTKvxForm(this);
            CaptureChildren(tool, this, QString::fromLatin1(DesignRootPath));
        } catch (...) {
            // The records captured before the failure stay, as posted ones would.
            tool.EndBulkCapture();
            throw;
        }
        tool.EndBulkCapture();
    }
    if (!withMerge)
        return;
    FUnmergedStart.clear();
    if (!UsableDesignTable(sourceOrig))
        return;
    // Where a stored design changed a field, the starting state takes the value the form had
    // before that design: a field set back to it still differs from the form's own.
    for (sourceOrig->First(); !sourceOrig->Eof(); sourceOrig->Next()) {
        const TFields &from = sourceOrig->Fields();
        if (!LocateDesignRecord(dest, from.Fields(dfName)->AsString(),
                                from.Fields(dfTip)->AsInteger()))
            continue;
        if (!FUnmergedStart.contains(dest.RecNo()))
            FUnmergedStart.insert(dest.RecNo(), DesignRecordValues(dest));
        dest.Edit();
        const int custom = from.Fields(dfCustom)->AsInteger();
        dest.Fields().Fields(dfCustom)->SetAsInteger(custom);
        if (custom == 0) {
            const qint32 bitmap = from.Fields(dfNull)->AsInteger();
            dest.Fields().Fields(dfNull)->SetAsInteger(bitmap);
            for (int field = DesignFirstProperty; field <= DesignLastProperty; ++field)
                if (DesignFieldPresent(bitmap, field))
                    dest.Fields().Fields(field)->SetValue(from.Fields(field)->Value());
        }
        dest.Post();
    }
}

void TDesignForm::ReduceToChanges()
{
    TMemTable &design = *DesignTbl;
    TMemTable &orig = *OrigDesignTbl;
    if (!UsableDesignTable(&orig))
        MakeTblDesign(orig);
    // Rows are dropped after the walk: a delete would move the cursor under it.
    QList<int> unchanged;
    for (design.First(); !design.Eof(); design.Next()) {
        const TFields &now = design.Fields();
        if (now.Fields(dfCustom)->AsInteger() == 1)
            continue;
        const QString name = now.Fields(dfName)->AsString();
        if (!LocateDesignRecord(orig, name, now.Fields(dfTip)->AsInteger())) {
            KvxMessageBox::ShowMultiLangMessage(
                QStringLiteral("[") + name + QStringLiteral("]##Original record not found!"),
                QString(), mtError, 0, TMsgDlgButtons{mbOK}, mbOK, 0);
            continue;
        }
        const qint32 bitmap =
            DesignSavedBitmap(orig.Fields().Fields(dfNull)->AsInteger(), DesignRecordValues(orig),
                              DesignRecordValues(design));
        if (bitmap == 0) {
            unchanged.prepend(design.RecNo());
            continue;
        }
        design.Edit();
        design.Fields().Fields(dfNull)->SetAsInteger(bitmap);
        design.Post();
    }
    for (const int recNo : unchanged) {
        design.SetRecNo(recNo);
        design.Delete();
    }
}

void TDesignForm::WriteDesignFiles()
{
    if (!SourceFrm)
        return;
    TMemTable &design = *DesignTbl;
    MakeTblDesign(*DesignTblAll);
    std::unique_ptr<TMemTable> company = NewDesignTable();
    for (design.First(); !design.Eof(); design.Next()) {
        const bool own = !IsEditorExtensii && design.Fields().Fields(dfCustom)->AsInteger() == 0;
        AppendDesignRecord(own ? *DesignTblAll : *company, design);
    }
    // Each file is replaced whole: a write that fails leaves the one before it as it was.
    const QString companyFile = SourceFrm->DesignTblName;
    if (!design.IsEmpty()) {
        SaveDesignFile(*company, companyFile);
    } else if (QFileInfo::exists(companyFile)) {
        QFile file(companyFile);
        if (!file.remove())
            throw Exception(
                QStringLiteral("Cannot delete %1: %2").arg(companyFile, file.errorString()));
    }
    SaveDesignFile(*DesignTblAll, SourceFrm->DesignTblNameAll);
}

void TDesignForm::LoadActions()
{
    TipDoc = 0;
    IndexAction = 0;
    if (!SourceFrm)
        return;
    const qint64 tag = SourceFrm->Tag();
    if (IsEditorExtensii || tag >= 1000) {
        TipDoc = tag;
    } else if (IsTVPosXFrm) {
        TipDoc = 900;
    } else if (Navigator) {
        if (auto *source = qobject_cast<TKvxDBDataSource *>(Navigator->DataSource()))
            TipDoc = source->TipDocDS;
    }
    if (!IsEditorExtensii)
        OpenActions();
}

void TDesignForm::OpenActions()
{
    TblActions->Close();
    TblActions->SetConnection(KvxMent32Global::g_CurrentConnection.data());
    auto *connection = qobject_cast<TKvxSQLConnection *>(TblActions->Connection());
    // Shown without a connection: there are no actions to edit, and none are saved.
    if (!connection)
        return;
    connection->ExecuteDirect(QStringLiteral("BEGIN <PERFORM> PKG_CFGTABLES.GET_CFGACTIONS(") +
                              QString::number(TipDoc) + QStringLiteral("); END;"));
    TblActions->SQL()->SetText(QStringLiteral("SELECT * FROM TMP_CFGACTIONS"));
    TblActions->Open();
}

void TDesignForm::TblActionsNewRecord()
{
    TFields &row = TblActions->Fields();
    --IndexAction;
    row.Fields(acKey)->SetAsLargeInt(IndexAction);
    row.Fields(acTipDoc)->SetAsLargeInt(TipDoc);
    row.Fields(acTipSQL)->SetAsInteger(0);
    row.Fields(acTip)->SetAsInteger(1);
}

void TDesignForm::SaveActions()
{
    TKvxDBSQLTable &actions = *TblActions;
    auto *connection = qobject_cast<TKvxSQLConnection *>(actions.Connection());
    if (!actions.Active() || !connection)
        return;
    if (actions.State() == dsEdit || actions.State() == dsInsert)
        actions.Post();
    for (actions.First(); !actions.Eof(); actions.Next()) {
        actions.Edit();
        actions.Fields().Fields(acTipDoc)->SetAsLargeInt(TipDoc);
        TField *sql = actions.Fields().Fields(acSQL);
        if (const std::optional<QString> cleaned = CleanedActionSQL(sql->AsString()))
            sql->SetAsString(*cleaned);
        actions.Post();
    }
    // The rows and the store call succeed together or not at all: a refused row leaves the
    // stored actions as they were and the user's changes in the cache, to be corrected.
    QString refusal;
    actions.OnReconcileError = [&refusal](TDataSet *, const Exception &error,
                                          TMemTable::TUpdateKind, TMemTable::TReconcileAction &) {
        if (refusal.isEmpty())
            refusal = error.Message();
    };
    const auto rollback = [connection] {
        if (connection->InTransaction() || connection->Lost())
            connection->Rollback();
    };
    const auto store = [&] {
        connection->StartTransaction();
        if (actions.ApplyUpdates(0) > 0)
            throw Exception(refusal.isEmpty()
                                ? QStringLiteral("Actiunile formei nu au fost salvate!")
                                : refusal);
        connection->ExecuteDirect(
            QStringLiteral("BEGIN <PERFORM> PKG_CFGTABLES.POST_CFGACTIONS(); END;"));
        // The commit raises unless the server answers that it committed.
        connection->Commit();
    };
    RunRestoring([&] { RunUndoingOnError(store, rollback); },
                 [&actions] { actions.OnReconcileError = nullptr; });
    OpenActions();
}

void TDesignForm::BSaveClick(QObject *)
{
    MakeTblDesign(*DesignTbl);
    CaptureDesign(false);
    if (!IsEditorExtensii && TipDoc > 0)
        SaveActions();
    ReduceToChanges();
    WriteDesignFiles();
    FSavedDesign = CapturedDesign();
    FStartStateSaved = false;
}

namespace {

// The records of a design table in its order, as closing compares them. The tree path counts the
// surface's own children too (its selection marks among them), so it moves without a change of
// the design. unmerged: records to take as given, by record number.
QList<QVariantList> ComparedRecords(TMemTable &table, const QHash<int, QVariantList> &unmerged = {})
{
    QList<QVariantList> rows;
    for (table.First(); !table.Eof(); table.Next()) {
        const auto given = unmerged.constFind(table.RecNo());
        QVariantList values = given != unmerged.constEnd() ? *given : DesignRecordValues(table);
        values[dfTree] = QVariant();
        rows << values;
    }
    return rows;
}

} // namespace

void TDesignForm::CaptureStartState()
{
    // Captured into a new starting state, the records are the ones CapturedDesign would give
    // now: closing compares with them, as they were before the merge, until the first save.
    // Only a starting state captured before (a second show) needs the capture of its own.
    const bool fresh = !UsableDesignTable(OrigDesignTbl.get()) || OrigDesignTbl->IsEmpty();
    CaptureDesign(true);
    FStartStateSaved = fresh;
    if (!fresh)
        FSavedDesign = CapturedDesign();
}

QList<QVariantList> TDesignForm::CapturedDesign()
{
    MakeTblDesign(*DesignTbl);
    CaptureDesign(false);
    return ComparedRecords(*DesignTbl);
}

QList<QVariantList> TDesignForm::SavedDesign()
{
    if (!FStartStateSaved)
        return FSavedDesign;
    return ComparedRecords(*OrigDesignTbl, FUnmergedStart);
}

bool TDesignForm::DesignUnsaved()
{
    const bool actionsChanged = TblActions && TblActions->Active() &&
                                (TblActions->State() != dsBrowse || TblActions->ChangeCount() > 0);
    return actionsChanged || CapturedDesign() != SavedDesign();
}
