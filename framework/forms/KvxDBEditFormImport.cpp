// The edit form's line import: the rows of a form action go into the document's lines, and the
// first row's remaining fields into its header.

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxFormsHooks.h"
#include "framework/forms/KvxMessageBox.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"

#include <vector>

namespace {

// Carries the rows behind a form action into the open document. Design_LookupComeback reads the
// action number from the clicked lookup, obtains a cursor for it from the master table and, once
// the user agrees, hands it to ExecuteImport. That method matches fields by name in two passes:
// every row feeds the detail lines, then the first row alone feeds the header with the fields the
// lines had no place for. Both methods do nothing unless the main source holds a
// TKvxDBMasterTable.
TKvxDBMasterTable *MasterOf(TDataSource *source)
{
    return source ? qobject_cast<TKvxDBMasterTable *>(source->DataSet()) : nullptr;
}

// The text a designed lookup shows.
QString LookupText(QObject *lookup)
{
    // An object without a Text property gives an invalid variant, and only then is Caption read; a
    // Text that exists but is empty is returned as empty.
    const QVariant text = lookup->property("Text");
    return text.isValid() ? text.toString() : lookup->property("Caption").toString();
}

} // namespace

void TKvxDBEditForm::Design_LookupComeback(QObject *sender)
{
    if (!sender)
        return;
    const int action = sender->property("ImageIndex").toInt();
    if (action <= 0)
        return;
    TKvxDBMasterTable *master = MasterOf(MainSource.data());
    if (!master)
        return;
    QString message;
    // The cursor is owned here and freed when the click ends; ExecuteImport only borrows it.
    const std::unique_ptr<TMemTable> table = master->CursorFromDesignSQL(action, message);
    if (!table || !table->Active() || table->IsEmpty())
        return;
    if (KvxMessageBox::ShowMultiLangMessage(QStringLiteral("Import linii ") + LookupText(sender) +
                                                QStringLiteral(" pe acest document.#Continui?"),
                                            message, mtWarning, 0, mbYesNo, mbNo, 0) == mrYes)
        ExecuteImport(table.get());
}

void TKvxDBEditForm::ExecuteImport(TDataSet *info)
{
    TKvxDBMasterTable *master = MasterOf(MainSource.data());
    if (!info || !info->Active() || info->IsEmpty() || !master || !master->MainDetail)
        return;
    TKvxDBDetailTable *detail = master->MainDetail.data();
    const int fieldCount = info->FieldDefs().Count();
    // Which of Info's fields went into the lines; the rest feed the header.
    std::vector<bool> usedForLines(static_cast<size_t>(fieldCount), false);
    info->First();
    while (!info->Eof()) {
        bool appended = false;
        for (int i = 0; i < fieldCount; ++i) {
            const QString name = info->FieldDefs()[i].Name;
            TField *source = info->FindField(name);
            if (!source)
                continue;
            TDataSet *target = nullptr;
            if (detail->FindField(name))
                target = detail;
            else if (TKvxDBTable *extension = detail->TblExtensie();
                     extension && extension->FindField(name))
                target = extension;
            if (!target)
                continue;
            // The line is appended at the first field that has a place, so a row with no matching
            // field adds no empty line. If only the second of three fields matches, Append runs at
            // i = 1.
            if (!appended) {
                detail->Append();
                appended = true;
            }
            // The target can be the extension, a different data set from the one just appended to,
            // so each write makes sure of edit mode first.
            KvxDBCtrl32Global::EnsureEditMode(target);
            target->FindField(name)->SetValue(source->Value());
            usedForLines[static_cast<size_t>(i)] = true;
        }
        if (appended)
            Design_AfterLinieImportata();
        info->Next();
    }
    // The loop above left the cursor past the last row; the header takes its values from the
    // first.
    info->First();
    for (int i = 0; i < fieldCount; ++i) {
        if (usedForLines[static_cast<size_t>(i)])
            continue;
        const QString name = info->FieldDefs()[i].Name.toUpper();
        TField *source = info->FindField(name);
        if (!source)
            continue;
        if (TField *field = master->FindField(name)) {
            // A lookup bound to the field writes it itself, through its own search.
            if (!KvxFormsHooks::ImportThroughLookup(*this, name, *source))
                field->SetValue(source->Value());
        } else if (TKvxDBTable *extension = master->TblExtensie();
                   extension && extension->FindField(name)) {
            extension->FindField(name)->SetValue(source->Value());
        }
    }
}
