// The column's lookup (display texts of keys from a view, an in-memory table or any dataset,
// cached per column for drawing), its cell button's chooser, and its title's auto-complete.
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBListDlg.h"
#include "framework/grid/KvxGridHooks.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

using KvxDBCtrl32Global::GetTextFromServer;
using KvxDBGridRoutines::LookupDisplayText;

namespace {

// Stands in the cell where the display text would, so that an unknown key stays readable: key 57
// gives "Cod inexistent: 57".
QString NotFoundText(qint64 key)
{
    return QStringLiteral("Cod inexistent: ") + QString::number(key);
}

// Whether the dataset's current record holds key in keyField.
bool CurrentHasKey(TDataSet *dataSet, const QString &keyField, qint64 key)
{
    // An empty dataset has no current record, so its field is not read at all.
    if (dataSet->IsEmpty())
        return false;
    const TField *field = dataSet->FieldByName(keyField);
    // A null field matches no key, not even 0, although FieldKey turns null into 0.
    return !field->IsNull() && field->AsLargeInt() == key;
}

// A memory table searches its index on keyField (an index name may name a field); any other
// dataset locates the key.
bool FindKeyIn(TDataSet *dataSet, const QString &keyField, qint64 key)
{
    if (auto *table = qobject_cast<TMemTable *>(dataSet)) {
        // The index stays on keyField after the search, so the next key is found without switching
        // it again.
        if (table->IndexName() != keyField)
            table->SetIndexName(keyField);
        return table->FindKey({key});
    }
    return dataSet->Locate(keyField, key);
}

// The value of field as a key: 0 for a missing or null field.
qint64 FieldKey(const TField *field)
{
    // 0 thus stands for "no key" as well as for a stored 0; GetLookupText answers a 0 that no
    // record holds with an empty text or "?" instead of a not-found text.
    return field && !field->IsNull() ? field->AsLargeInt() : 0;
}

} // namespace

// --- Links and properties -----------------------------------------------------------------------

void TKvxDBColumn::InitLookupLinks()
{
    // Both handlers capture this, so DoneLookup has to clear them before the column goes.
    FFieldLink->OnDataChange = [this](TFieldDataLink *) { FieldLinkDataChange(); };
    FFieldLink->OnActiveChange = [this](TFieldDataLink *) { FieldLinkActiveChange(); };
}

void TKvxDBColumn::DoneLookup()
{
    FFieldLink->OnDataChange = nullptr;
    FFieldLink->OnActiveChange = nullptr;
    // The dialog exists only after a first EditDialogLookup; deleting a null pointer does nothing.
    delete FLookupListDlg.data();
}

// Sets FKeyValue directly, since SetKeyValue would report a modification on a link being edited
// and look the text up at once. With no field bound, the last key stays.
void TKvxDBColumn::FieldLinkDataChange()
{
    // The text follows when the grid draws the cell; only the key is taken here.
    if (TField *field = FFieldLink->Field())
        FKeyValue = FieldKey(field);
}

void TKvxDBColumn::FieldLinkActiveChange()
{
    // A link that goes inactive takes the text handler off the column's field.
    if (!FFieldLink->Active())
        if (TField *field = Field())
            field->OnGetText = nullptr;
    if (!IsLookupBtn() || LookupStyle != lcsDialog)
        return;
    if (TDataSet *lookup = LookupDataSet()) {
        const TDataSet *own = FFieldLink->DataSet();
        // The dialog's lookup dataset opens and closes together with the column's own; a link
        // without a dataset counts as closed.
        lookup->SetActive(own && own->Active());
    }
}

QString TKvxDBColumn::LookupField() const
{
    // The name lives in the link itself, so there is no second copy to keep in step.
    return FLookupLink->FieldName();
}

void TKvxDBColumn::SetLookupField(const QString &value)
{
    // Names are compared in upper case: "cod" set after "COD" changes nothing and keeps the cache.
    const QString upper = value.toUpper();
    if (upper == FLookupLink->FieldName())
        return;
    FLookupLink->SetFieldName(upper);
    // The cached texts were found through the former key field.
    ClearLookupCache();
}

void TKvxDBColumn::SetLookupDisplay(const QString &value)
{
    FLookupDisplay = value.toUpper().trimmed();
    RefreshLookupText();
}

TDataSource *TKvxDBColumn::LookupSource() const
{
    return FLookupLink->DataSource();
}

void TKvxDBColumn::SetLookupSource(TDataSource *value)
{
    if (value == FLookupLink->DataSource())
        return;
    FLookupLink->SetDataSource(value);
    ClearLookupCache();
    // Comes after the source is set, because IsLookupBtn, which decides whether the link gets
    // bound, looks at LookupSource().
    UpdateFieldLink();
}

void TKvxDBColumn::SetKeyValue(qint64 value)
{
    // CachedLookupText comes through here while drawing too, so the link is told of a change only
    // during an edit.
    if (FFieldLink->Editing())
        FFieldLink->Modify();
    FKeyValue = value;
    RefreshLookupText();
}

void TKvxDBColumn::RefreshLookupText()
{
    // A column that is not a lookup button keeps its former text.
    if (IsLookupBtn())
        FLookupText = GetLookupText(FKeyValue);
}

void TKvxDBColumn::ClearLookupCache()
{
    FLookupCache.clear();
}

void TKvxDBColumn::AddCachedKey(const TKvxDBCachedKey &entry)
{
    // Duplicates are not checked for: CachedLookupText searches before it adds, and takes the
    // first entry with the key.
    FLookupCache.push_back(std::make_unique<TKvxDBCachedKey>(entry));
}

void TKvxDBColumn::UpdateFieldLink()
{
    // Only an unbound link is bound; one that already names a field is left alone, so repeated
    // calls change nothing.
    if (IsLookupBtn() && FFieldLink->FieldName().isEmpty()) {
        if (TCustomDBGrid *grid = Grid())
            FFieldLink->SetDataSource(grid->DataSource());
        FFieldLink->SetFieldName(FieldName());
    }
}

// Two setups count: a source with a key field, or an external table, which needs no source.
// ButtonStyle must be cbsLookupOnly for both.
bool TKvxDBColumn::IsLookupBtn() const
{
    return ButtonStyle() == cbsLookupOnly &&
           ((LookupSource() && !LookupField().isEmpty()) || ExternalMemTable);
}

TKvxDBDataConnection *TKvxDBColumn::LookupConnection() const
{
    // Null for a plain data source as well as for none, which is how callers tell a view lookup
    // from the rest.
    return qobject_cast<TKvxDBDataConnection *>(LookupSource());
}

// The dialog style reads the source's own dataset, other styles the view behind the connection.
// ExternalMemTable is not returned from here; GetLookupText reads it directly.
TDataSet *TKvxDBColumn::LookupDataSet() const
{
    if (LookupStyle == lcsDialog)
        return LookupSource() && !LookupField().isEmpty() ? LookupSource()->DataSet() : nullptr;
    if (const TKvxDBDataConnection *connection = LookupConnection())
        if (const TKvxDBDataViewProps *props = connection->Props())
            return props->View();
    return nullptr;
}

TKvxDBListDlg *TKvxDBColumn::LookupListDlg() const
{
    return FLookupListDlg.data();
}

// --- Texts --------------------------------------------------------------------------------------

void TKvxDBColumn::PrepareLookupDataSet()
{
    TDataSet *dataSet = LookupDataSet();
    // Done once per column. While there is no dataset the flag stays unset, so a source given
    // later is still prepared.
    if (FLookupPrepared || !dataSet)
        return;
    // Only a dataset found open is sorted, by its first field; one opened here keeps its own
    // order.
    if (!dataSet->Active())
        dataSet->Open();
    else if (dataSet->FieldCount() > 0)
        KvxGridHooks::SortByField(dataSet, dataSet->Fields()[0]->FieldName(), false);
    // Set last: if opening throws, the next text tries again.
    FLookupPrepared = true;
}

// Joins the fields named in display, a list split at ";", from the current record. With a detail
// dataset the text takes two steps: the record's LookupFieldDetail is a key into detail, and
// LookupDisplayDetail names the fields to show there. The inner call passes no detail, so it goes
// one level deep.
QString TKvxDBColumn::ComposeLookupDisplay(const QString &display, TDataSet *dataSet,
                                           TDataSet *detail)
{
    if (detail) {
        if (!detail->Active())
            return QStringLiteral("?");
        try {
            const qint64 key = dataSet->FieldByName(LookupFieldDetail)->AsLargeInt();
            // The current record is tried first, which spares a move when neighbouring cells share
            // a key.
            if (CurrentHasKey(detail, LookupFieldDetail, key) ||
                FindKeyIn(detail, LookupFieldDetail, key))
                return ComposeLookupDisplay(LookupDisplayDetail, detail);
            return NotFoundText(key);
        } catch (...) {
            // Any error on the detail path, a missing field included, ends as this text, while the
            // plain path below lets it out.
            return QStringLiteral("???");
        }
    }
    // "#" asks for a line break between the values; any other separator is used as it stands.
    const QString joiner = Separator == QLatin1String("#") ? QStringLiteral("\r") : Separator;
    QString text;
    QString rest = display;
    while (!rest.isEmpty()) {
        const qsizetype split = rest.indexOf(QLatin1Char(';'));
        const QString name = (split < 0 ? rest : rest.left(split)).trimmed();
        // What is left after each cut is held to 255 characters, so names beyond that are not
        // read.
        rest = split < 0 ? QString() : rest.mid(split + 1).left(255);
        // Doubled or trailing semicolons leave empty names, which are skipped.
        if (name.isEmpty())
            continue;
        // A missing field raises the dataset's field-not-found error, as the caller expects.
        const QString value = dataSet->FieldByName(name)->Text();
        // The joiner goes in only once there is text before it: with "-" as separator, the values
        // "", "A" and "" give "A-".
        text = text.isEmpty() ? value : text + joiner + value;
    }
    return text;
}

// Tries the sources in a fixed order: the dialog's dataset, the connection's view, then the
// external table. Besides the text it sets FKeyNotFound, which CachedLookupText reads to decide
// what to keep. A search may leave the lookup dataset on another record.
QString TKvxDBColumn::GetLookupText(qint64 keyValue)
{
    const QString unknown = QStringLiteral("?");
    // At design time nothing is opened or searched.
    if (const TCustomDBGrid *grid = Grid(); grid && (grid->ComponentState() & csDesigning))
        return unknown;

    if (LookupStyle == lcsDialog) {
        if (!LookupSource() || LookupField().isEmpty())
            return unknown;
        TDataSet *dataSet = LookupDataSet();
        if (!dataSet)
            return QString();
        PrepareLookupDataSet();
        // Set before the attempts, so that the early returns below report a miss; only a located
        // record clears it.
        FKeyNotFound = true;
        // The dataset can be closed here in spite of the preparation, which runs once, while
        // FieldLinkActiveChange may close it later.
        if (!dataSet->Active())
            return keyValue == 0 ? QString() : NotFoundText(keyValue);
        // Refreshed for each text, so the dialog style shows current data; its texts are not
        // cached either.
        dataSet->Refresh();
        // Located on the key field, whatever the dataset is sorted by.
        if (!dataSet->Locate(LookupField(), keyValue))
            return keyValue == 0 ? QString() : NotFoundText(keyValue);
        FKeyNotFound = false;
        return ComposeLookupDisplay(FLookupDisplay, dataSet);
    }

    if (TKvxDBDataConnection *connection = LookupConnection()) {
        TDataSet *view = LookupDataSet();
        // A null view also covers a connection without Props(), so props needs no check of its own
        // below.
        if (!view)
            return unknown;
        FKeyNotFound = true;
        TKvxDBDataViewProps *props = connection->Props();
        const TKvxDBDataViewInfo *info = props->Info();
        // An open view answers, unless its info asks for decoding from the server; a closed view
        // goes to the server when a decode table is named.
        if (view->Active() && !(info && info->DecodeFromServerObj())) {
            if (CurrentHasKey(view, LookupField(), keyValue) ||
                props->SetToPos(KvxDBDataViewProps::PositionKey, keyValue)) {
                FKeyNotFound = false;
                return ComposeLookupDisplay(FLookupDisplay, view);
            }
            return keyValue == 0 ? unknown : NotFoundText(keyValue);
        }
        if (info && !info->InfoDecodeTable().isEmpty()) {
            // Whatever text the server call returns counts as found, so CachedLookupText keeps it
            // until the cache is cleared.
            FKeyNotFound = false;
            return GetTextFromServer(info->InfoDecodeTable(), LookupField(), FLookupDisplay,
                                     keyValue, Separator, false);
        }
        return unknown;
    }

    if (TDataSet *table = ExternalMemTable.data()) {
        FKeyNotFound = true;
        if (!table->Active())
            return unknown;
        // For a memory table the search may switch its index to the lookup field.
        if (CurrentHasKey(table, LookupField(), keyValue) ||
            FindKeyIn(table, LookupField(), keyValue)) {
            FKeyNotFound = false;
            return ComposeLookupDisplay(FLookupDisplay, table, ExternalMemDetail.data());
        }
        return keyValue == 0 ? unknown : NotFoundText(keyValue);
    }
    return QString();
}

// Gives the text for drawing a cell. Only the lcsView style uses the cache; on a hit FKeyValue and
// FLookupText keep their former values.
QString TKvxDBColumn::CachedLookupText(TField *field)
{
    const TCustomDBGrid *grid = Grid();
    const bool loading = grid && (grid->ComponentState() & csLoading);
    // While the grid is loading the field is not read and the key counts as 0.
    const qint64 key = loading ? 0 : FieldKey(field);
    if (LookupStyle == lcsView) {
        // Only found keys are kept: a key still missing is asked again at the next drawing.
        for (const auto &entry : FLookupCache)
            if (entry->KeyValue == key)
                return entry->Value;
        // Looks the text up as well: SetKeyValue ends in GetLookupText, which fills FLookupText
        // and FKeyNotFound, both read just below.
        SetKeyValue(key);
        if (!FKeyNotFound) {
            TKvxDBCachedKey entry;
            entry.KeyValue = key;
            entry.Value = FLookupText;
            AddCachedKey(entry);
        }
        return FLookupText;
    }
    SetKeyValue(key);
    return FLookupText;
}

// --- The cell button ----------------------------------------------------------------------------

void TKvxDBColumn::WriteKeyToField()
{
    // The column's own field comes first, the link's field only when there is none. Both choosers
    // call EditFromField before they get here.
    TField *field = Field();
    if (!field)
        field = FFieldLink->Field();
    if (!field)
        return;
    field->SetAsLargeInt(FKeyValue);
    FFieldLink->UpdateRecord();
}

void TKvxDBColumn::Edit()
{
    auto *grid = qobject_cast<TKvxDBCustomGrid *>(Grid());
    // The chooser opens at the column's own control, or else at the grid's in-place editor.
    TWinControl *anchor = LookupControl();
    if (!anchor && grid)
        anchor = grid->InplaceEditor();
    if (!IsLookupBtn()) {
        // A lookup button whose lookup is not set up still passes its field to EditFromField, but
        // opens no chooser.
        if (ButtonStyle() == cbsLookupOnly)
            KvxDBTables::EditFromField(Field(), anchor);
        return;
    }
    UpdateFieldLink();
    if (IKvxDBColumnsGrid *kvxGrid = KvxGrid())
        kvxGrid->RecordLookupLine();
    if (LookupStyle == lcsDialog) {
        if (LookupSource())
            EditDialogLookup(anchor);
    } else if (LookupConnection()) {
        // A column fed only by ExternalMemTable has no connection, so nothing opens for it.
        EditViewLookup(anchor);
    }
}

void TKvxDBColumn::EditDialogLookup(TWinControl *anchor)
{
    auto *grid = qobject_cast<TKvxDBCustomGrid *>(Grid());
    TWinControl *editor = grid ? grid->InplaceEditor() : nullptr;
    TDataSet *dataSet = LookupDataSet();
    // EditFromField is tested last, so the record is not touched when the lookup could not open
    // anyway.
    if (LookupField().isEmpty() || !dataSet || LookupSource()->State() == dsInactive ||
        !KvxDBTables::EditFromField(Field(), editor))
        return;
    // Puts the dataset on the current key before the list opens; a miss is not an error here.
    dataSet->Locate(LookupField(), FKeyValue);
    // Built on first use and kept; source, field and display are handed over only at that moment.
    if (!FLookupListDlg) {
        FLookupListDlg = new TKvxDBListDlg(grid);
        FLookupListDlg->SetLookupSource(LookupSource());
        FLookupListDlg->LookupField = LookupField();
        FLookupListDlg->LookupDisplay = FLookupDisplay;
        FLookupListDlg->Sorted = true;
    }
    const int chosen = FLookupListDlg->Execute(anchor, 0, 0);
    const TKvxDBListDlgItem *item = FLookupListDlg->DBItem(chosen);
    if (!item)
        return;
    // Choosing the same key again skips the new lookup, but the key is still written below.
    if (item->Cod != FKeyValue)
        SetKeyValue(item->Cod);
    WriteKeyToField();
}

// Runs the view's search window and writes the chosen key. Around the search it borrows the
// AfterChoose handler and the edit mode of the properties and gives both back, also when the
// search throws.
void TKvxDBColumn::EditViewLookup(TWinControl *anchor)
{
    TKvxDBDataConnection *connection = LookupConnection();
    TKvxDBDataViewProps *props = connection->Props();
    if (!props)
        return;
    TKvxDBDataViewInfo *info = props->Info();
    auto *grid = qobject_cast<TKvxDBCustomGrid *>(Grid());
    TDataSet *connectionData = connection->DataSet();

    // A form of a set of documents switched together searches on the current document's
    // connection.
    const auto *form = grid ? qobject_cast<const TKvxDBEditForm *>(grid->Owner()) : nullptr;
    if (form && form->MultiFormItem && !form->Modal() && info &&
        info->SQLConnection() != KvxMent32Global::g_CurrentConnection.data()) {
        // Closed before the connection is switched; the step below opens the data again when
        // GetViewClosed() says so.
        if (connectionData && connectionData->Active())
            connectionData->Close();
        info->SetSQLConnection(KvxMent32Global::g_CurrentConnection.data());
    }
    if (info && info->GetViewClosed() && connectionData && !connectionData->Active())
        connectionData->Open();
    TWinControl *editor = grid ? grid->InplaceEditor() : nullptr;
    if (connection->State() == dsInactive || !KvxDBTables::EditFromField(Field(), editor))
        return;

    // With multiple selection the handler applies a record as the search reports it;
    // ApplyChosenRecord passes the call on to the handler saved here.
    if (props->MultiSelect()) {
        FOldAfterChoose = props->AfterChoose;
        FAfterChooseReplaced = true;
        props->AfterChoose = [this](QObject *sender) { ApplyChosenRecord(sender); };
    }
    // The search can outlive its properties, so they are used through the guard once ShowSearch
    // has run.
    const QPointer<TKvxDBDataViewProps> guard(props);
    // The flag makes a second call do nothing, as happens when the error comes after the normal
    // give-back.
    const auto giveBackAfterChoose = [&] {
        if (FAfterChooseReplaced && guard)
            guard->AfterChoose = FOldAfterChoose;
        FAfterChooseReplaced = false;
    };
    const TKvxDBEditMode savedMode = props->EditMode();
    try {
        props->CreateSearch();
        TDataSet *view = props->View();
        // Only a positive key that the view does not hold sets a filter: key 57 on COD gives
        // "COD=57".
        if (FKeyValue > 0 && view && (view->IsEmpty() || !view->Locate(LookupField(), FKeyValue)))
            props->SetSQLFilterText(LookupField() + QLatin1Char('=') + QString::number(FKeyValue));
        props->SetToPos(KvxDBDataViewProps::PositionKey, FKeyValue);
        QChar key = KvxDBDataViewProps::PositionKey;
        const TField *field = Field();
        // Without a field the key passed is -1; a null field gives 0 through FieldKey.
        const TModalResult result =
            props->ShowSearch(key, anchor, -1, field ? FieldKey(field) : -1, -1);
        if (guard && guard->MustResetCache)
            ClearLookupCache();
        // Comes before ApplyChosenRecord, while FOldAfterChoose is cleared only at the end because
        // that method still calls it.
        giveBackAfterChoose();
        if (result == mrOk && guard)
            ApplyChosenRecord(guard->View());
    } catch (...) {
        giveBackAfterChoose();
        FOldAfterChoose = nullptr;
        if (guard)
            guard->SetEditMode(savedMode);
        throw;
    }
    FOldAfterChoose = nullptr;
    if (guard)
        guard->SetEditMode(savedMode);
}

// Takes the key from the view's current record. The saved handler runs whether or not writing
// succeeds, and an error goes on to the caller afterwards.
void TKvxDBColumn::ApplyChosenRecord(QObject *sender)
{
    try {
        if (LookupConnection())
            if (TDataSet *view = LookupDataSet()) {
                const qint64 chosen = view->FieldByName(LookupField())->AsLargeInt();
                if (chosen != FKeyValue)
                    SetKeyValue(chosen);
                WriteKeyToField();
            }
    } catch (...) {
        if (FOldAfterChoose)
            FOldAfterChoose(sender);
        throw;
    }
    if (FOldAfterChoose)
        FOldAfterChoose(sender);
}

// --- Auto-complete ------------------------------------------------------------------------------

void TKvxDBColumn::InitAutoComplete()
{
    // Sets the title up as a button that starts the completion. In UnattendedMode SetActive(true)
    // has no effect, so no button appears.
    TKvxDBColumnTitle *title = Title();
    title->SetAlignment(taCenter);
    TKvxDBColumnTitleCtrlProps *props = title->ButtonProps();
    props->SetActive(true);
    props->Font()->SetStyle({});
    props->SetAlignment(taLeftJustify);
    props->SetCtrlType(ctctButton);
    props->SetLeft(0);
    props->SetTop(0);
    props->SetWidth(20);
    props->SetHeight(10);
    props->SetShowHint(true);
    OnTitleButtonClick = [this](QObject *sender) { AutoCompleteColls(sender); };
}

void TKvxDBColumn::CompleteOneRecord(TKvxDBCustomGrid *grid, const QString &text)
{
    bool canModify = true;
    // The handler may refuse a single record, which then gets neither the value nor an
    // AfterLineCompleted call.
    if (grid->OnCheckAutoCompleteCol)
        grid->OnCheckAutoCompleteCol(this, canModify);
    if (!canModify)
        return;
    TField *field = Field();
    TDataSet *dataSet = field->DataSet();
    dataSet->Edit();
    field->SetAsString(text);
    // Checked again, because writing the field can run handlers that already posted or cancelled
    // the edit.
    if (IsEditState(dataSet->State()))
        dataSet->Post();
    if (grid->AfterLineCompleted)
        grid->AfterLineCompleted(this);
}

void TKvxDBColumn::CompleteToEnd(TKvxDBCustomGrid *grid, const QString &text)
{
    TDataSet *dataSet = Field()->DataSet();
    // Records above the current one are left alone: started on record 4 of 10, this goes through 4
    // to 10 and then returns to 4.
    const int start = dataSet->RecNo();
    for (; !dataSet->Eof(); dataSet->Next())
        CompleteOneRecord(grid, text);
    dataSet->SetRecNo(start);
}

void TKvxDBColumn::AutoCompleteColls(QObject * /*sender*/)
{
    auto *grid = qobject_cast<TKvxDBGrid *>(Grid());
    TField *field = Field();
    if (!grid || !field || !field->DataSet())
        return;
    // A state source with a dataset must be in an edit state; without one, nothing blocks the
    // completion here.
    if (const TDataSource *state = grid->StateDataSource())
        if (const TDataSet *stateData = state->DataSet();
            stateData && !IsEditState(stateData->State()))
            return;
    bool canModify = true;
    // This handler can refuse the whole run, OnCheckAutoCompleteCol only single records.
    if (grid->CanStartAutocomplete)
        grid->CanStartAutocomplete(this, canModify);
    if (!canModify)
        return;
    TDataSet *dataSet = field->DataSet();
    // Pending changes are posted first, so the value copied below is the stored one.
    if (IsEditState(dataSet->State()))
        dataSet->Post();

    // The raw value goes into the records; the shown text, translated by lookup or pick list,
    // serves only the question.
    const QString value = field->AsString();
    QString shown = field->Text();
    if (TKvxDBColumn *column = grid->GetColumnByFieldName(field->FieldName())) {
        TDataSource *source = column->LookupSource();
        if (source && source->DataSet() && !column->LookupField().isEmpty() &&
            !column->LookupDisplay().isEmpty())
            shown = column->GetLookupText(field->AsLargeInt());
        else if (column->GetTranslateValue())
            LookupDisplayText(field, shown, column->PickList());
    }
    const QString question =
        MLCtrl32 ? MLCtrl32->mlCompletezAutomatInregistrarileCuscontinui->Text()
                 : QStringLiteral("Completez automat inregistrarile cu:#%s#Continui?");
    // The prefix lets the box remember the answer under "Autocomplete".
    if (KvxMessageBox::ShowMultiLangMessage(
            QStringLiteral("<UNICAutocompleteUNIC>") +
                QString(question).replace(QStringLiteral("%s"), shown),
            QString(), mtWarning, 0, {mbYes, mbNo}, mbYes, 0) != mrYes)
        return;

    const std::vector<qint64> selected = grid->MultiSelectedKeys();
    const int keyIndex = grid->MultiSelectField();
    // Without a usable selection the value runs from the current record to the end; otherwise only
    // the selected keys receive it.
    if (keyIndex < 0 || selected.empty() || keyIndex >= dataSet->FieldCount()) {
        CompleteToEnd(grid, value);
        return;
    }
    const QString keyField = dataSet->Fields()[keyIndex]->FieldName();
    // Keys no longer in the dataset are passed over, and the cursor stays on the last record
    // located.
    for (const qint64 key : selected)
        if (dataSet->Locate(keyField, key))
            CompleteOneRecord(grid, value);
}
