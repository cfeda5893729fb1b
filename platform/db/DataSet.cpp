#include "platform/db/DataSet.h"

#include "platform/db/DataSource.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/ServerWait.h"
#include "platform/db/ValueCompare.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Code run while a save, lock or cancel waits for the server (a window's drawing) would change a
// record in the middle of that action, which then saves or drops the change unseen.
void CheckNotWaiting(TDataSet *dataSet)
{
    if (ServerWait::Waiting())
        DatabaseError(QStringLiteral("The data cannot change while the program waits for the "
                                     "database server's answer"),
                      dataSet);
}

// Restores a value when the scope ends, also on an exception.
template<typename T>
class TRestore
{
public:
    TRestore(T &target, T value)
        : FTarget(target)
        , FSaved(target)
    {
        target = value;
    }
    ~TRestore() { FTarget = FSaved; }
    TRestore(const TRestore &) = delete;
    TRestore &operator=(const TRestore &) = delete;

private:
    T &FTarget;
    T FSaved;
};

} // namespace

TDataSet::TDataSet(TComponent *owner)
    : TComponent(owner)
    , FFields(this)
{}

TDataSet::~TDataSet()
{
    // Links must not hear from a dataset that is half gone.
    for (TDataSource *source : std::vector<TDataSource *>(FDataSources))
        source->SetDataSet(nullptr);
    DestroyDynamicFields();
    while (FFields.Count() > 0)
        FFields[0]->SetDataSet(nullptr);
}

TField *TDataSet::FieldByName(const QString &name) const
{
    return FFields.FieldByName(name);
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (int i = 0; i < FFields.Count(); ++i)
        names << FFields[i]->FieldName();
    return names;
}

// --- opening ---------------------------------------------------------------------------------

void TDataSet::SetActive(bool value)
{
    if (value == Active())
        return;
    if (value) {
        DoBeforeOpen();
        try {
            InternalOpen();
            CreateFields();
            BindFields();
            if (FFilterExpression)
                FFilterExpression->Bind([this](const QString &n) { return FindField(n); },
                                        FFilterOptions);
            FState = dsBrowse; // quietly: the filter may read fields
            if (FilterActive())
                FilterChanged();
            FState = dsInactive;
        } catch (...) {
            FState = dsInactive;
            InternalClose();
            DestroyDynamicFields();
            throw;
        }
        FModified = false;
        FCurrent = RowCount() > 0 ? 0 : -1;
        FBof = true;
        FEof = RowCount() == 0;
        SetState(dsBrowse);
        DoAfterOpen();
        if (!IsEmpty())
            DoAfterScroll();
        return;
    }
    DoBeforeClose();
    SetState(dsInactive);
    FEditValues.clear();
    InternalClose();
    KeepDynamicFieldSettings();
    DestroyDynamicFields();
    FCurrent = -1;
    FBof = FEof = true;
    DoAfterClose();
}

void TDataSet::CreateFields()
{
    // Definitions have distinct names, so a definition can only meet a field that was there
    // before: without such fields the look-up is left out.
    const bool fieldsBefore = FFields.Count() > 0;
    for (int i = 0; i < FFieldDefs.Count(); ++i) {
        const TFieldDef &def = FFieldDefs[i];
        if (fieldsBefore && FFields.FindField(def.Name))
            continue;
        const TFieldClass fieldClass = DefaultFieldClass(def.DataType);
        if (!fieldClass)
            DatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(def.Name), this);
        std::unique_ptr<TField> field(fieldClass(nullptr));
        field->SetFieldName(def.Name);
        field->SetSize(def.Size);
        field->SetPrecision(def.Precision);
        field->SetRequired(def.Required());
        field->SetReadOnly(def.Attributes.testFlag(faReadonly));
        field->SetVisible(!def.Attributes.testFlag(faHiddenCol));
        if (!FKeptFieldSettings.isEmpty()) {
            const auto kept = FKeptFieldSettings.constFind(def.Name.toUpper());
            if (kept != FKeptFieldSettings.cend() && kept->DataType == field->DataType())
                field->SetDisplaySettings(*kept);
        }
        field->SetDataSet(this);
        FDynamicFields.push_back(std::move(field));
    }
}

void TDataSet::KeepDynamicFieldSettings()
{
    // Merged, not replaced: a column a query left out for a time finds its settings when it
    // comes back.
    for (const std::unique_ptr<TField> &field : FDynamicFields)
        FKeptFieldSettings.insert(field->FieldName().toUpper(), field->DisplaySettings());
}

void TDataSet::DestroyDynamicFields()
{
    while (!FDynamicFields.empty())
        FDynamicFields.pop_back();
}

void TDataSet::BindFields()
{
    FFields.Changed();
    FCalcFieldCount = 0;
    for (int i = 0; i < FFields.Count(); ++i) {
        TField *const field = FFields[i];
        // An internal-calculated field with a definition keeps its value in the rows.
        if (field->FieldKind() != fkData &&
            (field->FieldKind() != fkInternalCalc || FFieldDefs.IndexOf(field->FieldName()) < 0)) {
            field->Bind(-(++FCalcFieldCount));
            continue;
        }
        // Fields made from the definitions stand in their order: the same place is tried first.
        const QString name = field->FieldName();
        const int index =
            i < FFieldDefs.Count() && FFieldDefs[i].Name.compare(name, Qt::CaseInsensitive) == 0
                ? i
                : FFieldDefs.IndexOf(name);
        if (index < 0)
            DatabaseError(QStringLiteral("Field '%1' not found").arg(field->FieldName()), this);
        field->Bind(index + 1);
    }
}

void TDataSet::FieldAdded(TField *field)
{
    FFields.Add(field);
}

void TDataSet::FieldRemoved(TField *field)
{
    FFields.Remove(field);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
}

void TDataSet::CheckEditable()
{
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"), this);
}

void TDataSet::SetState(TDataSetState state)
{
    if (FState == state)
        return;
    FState = state;
    FModified = false;
    DataEvent(deUpdateState);
}

// --- record access ---------------------------------------------------------------------------

int TDataSet::LogicalRowCount() const
{
    return RowCount() + (FState == dsInsert ? 1 : 0);
}

int TDataSet::CurrentPosition() const
{
    return FState == dsInsert ? FInsertRow : FCurrent;
}

const TRowValues *TDataSet::EditValues() const
{
    return (FState == dsEdit || FState == dsInsert) ? &FEditValues : nullptr;
}

TDataSet::TActiveRow TDataSet::ActiveRow() const
{
    if (FFilterCandidate && FState == dsFilter)
        return {nullptr, -1, FFilterCandidate};
    if (FTempRow && (FState == dsCalcFields || FState == dsFilter))
        return {FTempRow, -1};
    if (FState == dsSetKey)
        return {const_cast<TDataSet *>(this)->KeyBuffer(), -1};
    int position = ActivePosition();
    if (FState == dsInsert) {
        if (position == FInsertRow)
            return {&FEditValues, -1};
        if (position > FInsertRow)
            --position;
    } else if (FState == dsEdit && position == FCurrent) {
        return {&FEditValues, -1};
    }
    if (position < 0 || position >= RowCount())
        return {};
    return {nullptr, position};
}

TRowValues TDataSet::RowValues(int row) const
{
    TRowValues values(static_cast<size_t>(FFieldDefs.Count()));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = RowValue(row, static_cast<int>(i));
    return values;
}

QVariant TDataSet::FieldValue(const TField *field) const
{
    const TActiveRow row = ActiveRow();
    if (!row.Exists())
        return QVariant();
    const int slot = field->CalcSlot();
    if (slot >= 0) {
        const TRowValues &calc = CalcValuesFor(row);
        return slot < static_cast<int>(calc.size()) ? calc[static_cast<size_t>(slot)] : QVariant();
    }
    const int index = field->FieldNo() - 1;
    if (row.Candidate)
        return index >= 0 ? row.Candidate->Value(index) : QVariant();
    if (row.Values)
        return index >= 0 && index < static_cast<int>(row.Values->size())
                   ? (*row.Values)[static_cast<size_t>(index)]
                   : QVariant();
    if (index < 0 || index >= FFieldDefs.Count())
        return QVariant();
    return RowValue(row.Position, index);
}

bool TDataSet::FieldIsNull(const TField *field) const
{
    const int index = field->FieldNo() - 1;
    if (field->CalcSlot() < 0 && index >= 0 && index < FFieldDefs.Count()) {
        const TActiveRow row = ActiveRow();
        if (row.Candidate)
            return row.Candidate->IsNull(index);
        if (!row.Values)
            return !row.Exists() || RowValueIsNull(row.Position, index);
    }
    return FieldValue(field).isNull();
}

QString TDataSet::FieldText(const TField *field) const
{
    const int index = field->FieldNo() - 1;
    if (field->CalcSlot() < 0 && index >= 0 && index < FFieldDefs.Count()) {
        const TActiveRow row = ActiveRow();
        if (!row.Values && !row.Candidate)
            return row.Exists() ? RowText(row.Position, index) : QString();
    }
    return FieldValue(field).toString();
}

const TRowValues &TDataSet::CalcValuesFor(const TActiveRow &row) const
{
    if (FState == dsCalcFields && FTempCalc)
        return *FTempCalc;
    if (row.Values == &FEditValues) {
        if (FEditCalcDirty) {
            FEditCalcDirty = false;
            CalculateFields(FEditValues, FEditCalc);
        }
        return FEditCalc;
    }
    if (row.Values || row.Candidate) {
        // A row a filter looks at: calculated for this look only.
        CalculateFields(row.Values ? *row.Values : row.Candidate->Values(), FCalcCache);
        FCalcCachePosition = -1;
        return FCalcCache;
    }
    if (FCalcCachePosition != row.Position || FCalcCacheStamp != FChangeStamp) {
        FCalcCachePosition = -1;
        FCalcRow = RowValues(row.Position);
        CalculateFields(FCalcRow, FCalcCache);
        FCalcCachePosition = row.Position;
        FCalcCacheStamp = FChangeStamp;
    }
    return FCalcCache;
}

void TDataSet::CalculateFields(const TRowValues &row, TRowValues &calc) const
{
    calc.assign(static_cast<size_t>(FCalcFieldCount), QVariant());
    if (FCalcFieldCount == 0)
        return;
    TRestore<TDataSetState> state(FState, dsCalcFields);
    TRestore<const TRowValues *> tempRow(FTempRow, &row);
    TRestore<TRowValues *> tempCalc(FTempCalc, &calc);
    auto *self = const_cast<TDataSet *>(this);
    for (int i = 0; i < FFields.Count(); ++i) {
        TField *const field = FFields[i];
        if (field->FieldKind() != fkLookup || !field->LookupDataSet ||
            !field->LookupDataSet->Active())
            continue;
        const QStringList keys = SplitFieldNames(field->KeyFields);
        QVariantList keyValues;
        for (const QString &key : keys)
            keyValues << FieldByName(key)->Value();
        const QVariant key = keyValues.size() == 1 ? keyValues.front() : QVariant(keyValues);
        calc[static_cast<size_t>(field->CalcSlot())] =
            field->LookupDataSet->Lookup(field->LookupKeyFields, key, field->LookupResultField);
    }
    self->DoOnCalcFields();
}

void TDataSet::StoreRowValue(int, int, const QVariant &)
{
    DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
}

void TDataSet::SetFieldValue(TField *field, const QVariant &value)
{
    const int slot = field->CalcSlot();
    if (FState == dsCalcFields) {
        if (slot < 0 || !FTempCalc)
            DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()),
                          this);
        (*FTempCalc)[static_cast<size_t>(slot)] = value;
        return;
    }
    const bool keyState = FState == dsSetKey;
    if (FState == dsBrowse && field->FieldKind() == fkInternalCalc && slot < 0 && FCurrent >= 0 &&
        FCurrent < RowCount()) {
        StoreRowValue(FCurrent, field->FieldNo() - 1, field->Coerce(value));
        DataEvent(deRecordChange, reinterpret_cast<qintptr>(field));
        return;
    }
    if (!keyState && FState != dsEdit && FState != dsInsert)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    if (!keyState)
        CheckNotWaiting(this);
    if (slot >= 0)
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()),
                      this);
    TRowValues *const target = keyState ? KeyBuffer() : &FEditValues;
    const auto index = static_cast<size_t>(field->FieldNo() - 1);
    if (!target || index >= target->size())
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()),
                      this);
    (*target)[index] = value;
    if (keyState)
        return;
    FEditAssigned[index] = true;
    FModified = true;
    FEditCalcDirty = true;
    field->Change();
    DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
}

// --- navigation ------------------------------------------------------------------------------

void TDataSet::MoveTo(int row, bool bof, bool eof)
{
    const int old = FCurrent;
    const bool changed = old != row || FBof != bof || FEof != eof;
    ++FChangeStamp;
    FCurrent = row;
    FBof = bof;
    FEof = eof;
    FActivePos = -1;
    if (changed)
        DataEvent(deDataSetScroll, row - old);
}

void TDataSet::SetCurrentQuiet(int row)
{
    FCurrent = row;
    if (RowCount() == 0)
        FBof = FEof = true;
}

void TDataSet::ScrollTo(int row)
{
    DoBeforeScroll();
    MoveTo(row, false, false);
    DoAfterScroll();
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    const int count = RowCount();
    MoveTo(count > 0 ? 0 : -1, true, count == 0);
    DoAfterScroll();
}

void TDataSet::FirstOfRowsChosen()
{
    CheckBrowseMode();
    DoBeforeScroll();
    const int count = RowCount();
    ++FChangeStamp;
    FCurrent = count > 0 ? 0 : -1;
    FBof = true;
    FEof = count == 0;
    FActivePos = -1;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    const int count = RowCount();
    MoveTo(count - 1, count == 0, true);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    const int count = RowCount();
    int moved = 0;
    if (distance > 0 && !FEof) {
        const int target = std::min(FCurrent + distance, count - 1);
        moved = target - FCurrent;
        MoveTo(target, false, moved < distance);
    } else if (distance < 0 && !FBof) {
        const int target = std::max(FCurrent + distance, 0);
        moved = target - FCurrent;
        MoveTo(target, moved > distance, false);
    }
    DoAfterScroll();
    return moved;
}

int TDataSet::RecNo() const
{
    if (!Active())
        return 0;
    return CurrentPosition() + 1;
}

void TDataSet::SetRecNo(int value)
{
    CheckActive();
    CheckBrowseMode();
    const int count = RowCount();
    if (count == 0)
        return;
    const int target = std::clamp(value, 1, count) - 1;
    if (target == FCurrent)
        return;
    DoBeforeScroll();
    MoveTo(target, false, false);
    DoAfterScroll();
}

int TDataSet::RecordCount() const
{
    CheckActive();
    return RowCount();
}

// --- editing ---------------------------------------------------------------------------------

void TDataSet::Append()
{
    BeginInsert(true);
}

void TDataSet::Insert()
{
    BeginInsert(false);
}

void TDataSet::BeginInsert(bool append)
{
    CheckNotWaiting(this);
    CheckActive();
    CheckBrowseMode();
    CheckEditable();
    DoBeforeInsert();
    DoBeforeScroll();
    FInsertRow = append ? RowCount() : std::max(FCurrent, 0);
    FEditValues.assign(static_cast<size_t>(FFieldDefs.Count()), QVariant());
    FEditAssigned.assign(FEditValues.size(), false);
    FEditCalcDirty = true;
    FActivePos = -1;
    SetState(dsInsert);
    FBof = FEof = false;
    DoOnNewRecord();
    DataEvent(deDataSetChange);
    DoAfterInsert();
    // What the insert's own steps gave the record (a detail's keys, a program's defaults) is
    // where it starts, not a change: a record nobody set a value in afterwards is dropped, not
    // posted, when it is left (CheckBrowseMode) or a grid moves off it.
    FModified = false;
    DoAfterScroll();
}

void TDataSet::Edit()
{
    if (FState == dsEdit || FState == dsInsert)
        return;
    CheckNotWaiting(this);
    CheckActive();
    if (RowCount() == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckEditable();
    DoBeforeEdit();
    RunGuarded([] {}, OnEditError);
    FEditValues = RowValues(FCurrent);
    FEditAssigned.assign(FEditValues.size(), false);
    FEditCalcDirty = true;
    FActivePos = -1;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void TDataSet::CheckRequiredFields()
{
    for (int i = 0; i < FFields.Count(); ++i) {
        TField *const field = FFields[i];
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData &&
            field->IsNull())
            DatabaseError(QStringLiteral("Field '%1' must have a value").arg(field->DisplayName()),
                          this);
    }
}

bool TDataSet::RunGuarded(const std::function<void()> &operation, const TDataSetErrorEvent &handler)
{
    for (;;) {
        try {
            operation();
            return true;
        } catch (const EDatabaseError &error) {
            if (!handler)
                throw;
            TDataAction action = daFail;
            handler(this, error, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                Abort();
        }
    }
}

void TDataSet::Post()
{
    CheckActive();
    UpdateRecord();
    if (FState == dsSetKey) {
        SetState(dsBrowse);
        return;
    }
    if (FState != dsEdit && FState != dsInsert)
        return;
    CheckNotWaiting(this);
    DoBeforePost();
    CheckRequiredFields();
    const bool inserting = FState == dsInsert;
    int stored = -1;
    RunGuarded([&] { stored = InternalPost(inserting ? -1 : FCurrent, FEditValues); }, OnPostError);
    const int previous = inserting ? FInsertRow : FCurrent;
    FEditValues.clear();
    SetState(dsBrowse);
    ++FChangeStamp;
    const int count = RowCount();
    FCurrent = stored >= 0 ? stored : std::min(previous, count - 1);
    FBof = count == 0;
    FEof = count == 0;
    DataEvent(deDataSetChange);
    DoAfterPost();
}

void TDataSet::Cancel()
{
    if (FState == dsSetKey) {
        SetState(dsBrowse);
        return;
    }
    if (FState != dsEdit && FState != dsInsert)
        return;
    CheckNotWaiting(this);
    DoBeforeCancel();
    const bool inserting = FState == dsInsert;
    FEditValues.clear();
    SetState(dsBrowse);
    const int count = RowCount();
    if (inserting)
        FCurrent = count == 0 ? -1 : std::min(FInsertRow, count - 1);
    FBof = FEof = count == 0;
    DataEvent(deDataSetChange);
    DoAfterCancel();
}

void TDataSet::Delete()
{
    CheckNotWaiting(this);
    CheckActive();
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    if (RowCount() == 0)
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"), this);
    CheckEditable();
    DoBeforeDelete();
    DoBeforeScroll();
    RunGuarded([this] { InternalDelete(FCurrent); }, OnDeleteError);
    FEditValues.clear();
    SetState(dsBrowse);
    ++FChangeStamp;
    const int count = RowCount();
    FCurrent = std::min(FCurrent, count - 1);
    FBof = FEof = count == 0;
    DataEvent(deDataSetChange);
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeRefresh();
    InternalRefresh();
    const int count = RowCount();
    FCurrent = std::min(std::max(FCurrent, 0), count - 1);
    FBof = FEof = count == 0;
    DataEvent(deDataSetChange);
    DoAfterRefresh();
}

void TDataSet::Resync()
{
    FEditValues.clear();
    const int count = RowCount();
    FCurrent = count > 0 ? 0 : -1;
    FBof = true;
    FEof = count == 0;
    if (FState != dsInactive && FState != dsBrowse)
        SetState(dsBrowse);
    DataEvent(deDataSetChange);
}

void TDataSet::RowsChangedExternally(int newCurrent)
{
    FCurrent = newCurrent;
    const int count = RowCount();
    if (count == 0) {
        FBof = FEof = true;
    } else if (FCurrent < 0) {
        FCurrent = 0;
    }
    DataEvent(deRecordChange);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (FState == dsEdit || FState == dsInsert) {
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    } else if (FState == dsSetKey) {
        Post();
    }
}

void TDataSet::UpdateRecord()
{
    if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    DataEvent(deUpdateRecord);
}

void TDataSet::AppendRecord(const QVariantList &values)
{
    Append();
    for (int i = 0; i < values.size() && i < FFields.Count(); ++i)
        FFields[i]->SetValue(values[i]);
    Post();
}

// --- search ----------------------------------------------------------------------------------

std::shared_ptr<const std::vector<int>> TDataSet::KeyFieldNos(const QString &keyFields) const
{
    // A search in a loop names the same fields each time: they are looked up once.
    if (FKeyFieldNos && FKeyFieldsStamp == FFields.Changes() && FKeyFieldNames == keyFields)
        return FKeyFieldNos;
    auto fieldNos = std::make_shared<std::vector<int>>();
    for (const QString &name : SplitFieldNames(keyFields)) {
        const TField *const field = FieldByName(name);
        if (field->FieldNo() <= 0)
            DatabaseError(QStringLiteral("Field '%1' is not a data field").arg(name), this);
        fieldNos->push_back(field->FieldNo());
    }
    if (fieldNos->empty())
        DatabaseError(QStringLiteral("No key fields given"), this);
    FKeyFieldNames = keyFields;
    FKeyFieldsStamp = FFields.Changes();
    FKeyFieldNos = fieldNos;
    return fieldNos;
}

TRowValues TDataSet::KeyValuesFor(const std::vector<int> &fieldNos, const QVariant &keyValues) const
{
    const auto keyFor = [this](int fieldNo, const QVariant &value) {
        const TField *const field = FFields.FieldByNumber(fieldNo);
        return IsStringType(field->DataType()) && !value.isNull() ? QVariant(value.toString())
                                                                  : field->Coerce(value);
    };
    // The usual search by one field with one value: no list of the values first.
    if (fieldNos.size() == 1 && keyValues.typeId() != QMetaType::QVariantList)
        return TRowValues{keyFor(fieldNos.front(), keyValues)};
    QVariantList given;
    if (fieldNos.size() > 1 || keyValues.typeId() == QMetaType::QVariantList)
        given = keyValues.toList();
    else
        given << keyValues;
    if (given.size() != static_cast<qsizetype>(fieldNos.size()))
        DatabaseError(QStringLiteral("Wrong number of key values"), this);
    TRowValues keys;
    for (size_t i = 0; i < fieldNos.size(); ++i)
        keys.push_back(keyFor(fieldNos[i], given[static_cast<qsizetype>(i)]));
    return keys;
}

bool TDataSet::RowMatches(const TRowValues &row, const std::vector<int> &fieldNos,
                          const TRowValues &keys, TLocateOptions options) const
{
    const bool caseInsensitive = options.testFlag(loCaseInsensitive);
    for (size_t i = 0; i < fieldNos.size(); ++i) {
        const QVariant &value = row[static_cast<size_t>(fieldNos[i] - 1)];
        const QVariant &key = keys[i];
        if (key.isNull() || value.isNull()) {
            if (key.isNull() != value.isNull())
                return false;
            continue;
        }
        const TFieldType type = FFieldDefs[fieldNos[i] - 1].DataType;
        if (IsStringType(type)) {
            const QString *const stored = StoredText(value);
            const QString *const storedKey = StoredText(key);
            const QString text = stored ? QString() : value.toString();
            const QString wanted = storedKey ? QString() : key.toString();
            const QString &a = stored ? *stored : text;
            const QString &b = storedKey ? *storedKey : wanted;
            const Qt::CaseSensitivity cs =
                caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const bool equal = options.testFlag(loPartialKey) ? a.startsWith(b, cs)
                               : cs == Qt::CaseSensitive      ? a == b
                                                              : a.compare(b, cs) == 0;
            if (!equal)
                return false;
        } else if (CompareFieldValues(value, key, type) != 0) {
            return false;
        }
    }
    return true;
}

int TDataSet::FindRow(const std::vector<int> &, const TRowValues &, TLocateOptions) const
{
    return -2;
}

int TDataSet::SearchRow(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckActive();
    // Held here: a calculated field read below may search this dataset by other fields.
    const std::shared_ptr<const std::vector<int>> keyFieldNos = KeyFieldNos(keyFields);
    const std::vector<int> &fieldNos = *keyFieldNos;
    const TRowValues keys = KeyValuesFor(fieldNos, keyValues);
    const int found = FindRow(fieldNos, keys, options);
    if (found != -2)
        return found;
    const int count = RowCount();
    for (int row = 0; row < count; ++row) {
        if (RowMatches(RowValues(row), fieldNos, keys, options))
            return row;
    }
    return -1;
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const int row = SearchRow(keyFields, keyValues, options);
    if (row < 0)
        return false;
    ScrollTo(row);
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues,
                          const QString &resultFields)
{
    const int row = SearchRow(keyFields, keyValues, {});
    if (row < 0)
        return {};
    QVariantList results;
    for (const QString &name : SplitFieldNames(resultFields)) {
        const TField *const field = FieldByName(name);
        if (field->CalcSlot() >= 0)
            results << CalcValuesFor({nullptr, row})[static_cast<size_t>(field->CalcSlot())];
        else
            results << RowValue(row, field->FieldNo() - 1);
    }
    return results.size() == 1 ? results.front() : QVariant(results);
}

// --- bookmarks -------------------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || FState == dsInsert || FCurrent < 0 || FCurrent >= RowCount())
        return {};
    return RowBookmark(FCurrent);
}

TBookmark TDataSet::ActiveBookmark() const
{
    if (!Active())
        return {};
    int position = ActivePosition();
    if (FState == dsInsert) {
        if (position == FInsertRow)
            return {};
        if (position > FInsertRow)
            --position;
    }
    if (position < 0 || position >= RowCount())
        return {};
    return RowBookmark(position);
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    CheckActive();
    CheckBrowseMode();
    const int row = bookmark.isEmpty() ? -1 : RowOfBookmark(bookmark);
    if (row < 0)
        throw EBookmarkNotFound((Name().isEmpty() ? QString() : Name() + QStringLiteral(": ")) +
                                QStringLiteral("Bookmark not found"));
    ScrollTo(row);
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    return Active() && !bookmark.isEmpty() && RowOfBookmark(bookmark) >= 0;
}

int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    const int rowA = RowOfBookmark(a);
    const int rowB = RowOfBookmark(b);
    return rowA < rowB ? -1 : (rowA > rowB ? 1 : 0);
}

// --- controls and links ----------------------------------------------------------------------

void TDataSet::DisableControls()
{
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    if (FPendingStateChange) {
        FPendingStateChange = false;
        const bool reopened = FClosedWhileDisabled && Active();
        FClosedWhileDisabled = false;
        NotifyLinks(deUpdateState, reopened ? UpdateStateReopened : 0);
    }
    if (FPendingDataChange) {
        FPendingDataChange = false;
        NotifyLinks(deDataSetChange, 0);
    }
}

void TDataSet::AttachDataSource(TDataSource *source)
{
    if (std::find(FDataSources.begin(), FDataSources.end(), source) == FDataSources.end())
        FDataSources.push_back(source);
}

void TDataSet::DetachDataSource(TDataSource *source)
{
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), source),
                       FDataSources.end());
}

void TDataSet::DataEvent(TDataEvent event, qintptr info)
{
    // Calculated values are kept for a row position until anything happens: any event may
    // mean that another row now sits at that position.
    ++FChangeStamp;
    if (ControlsDisabled()) {
        if (event == deUpdateState) {
            FPendingStateChange = true;
            FClosedWhileDisabled = FClosedWhileDisabled || !Active();
        } else if (event != deUpdateRecord && event != deCheckBrowseMode)
            FPendingDataChange = true;
        return;
    }
    NotifyLinks(event, info);
}

void TDataSet::NotifyLinks(TDataEvent event, qintptr info)
{
    for (TDataSource *source : std::vector<TDataSource *>(FDataSources))
        source->DataEvent(event, info);
}

// --- filtering -------------------------------------------------------------------------------

void TDataSet::SetFilter(const QString &text)
{
    if (text == FFilterText)
        return;
    std::unique_ptr<TFilterExpression> expression;
    if (!text.trimmed().isEmpty()) {
        expression = std::make_unique<TFilterExpression>(text);
        if (Active())
            expression->Bind([this](const QString &n) { return FindField(n); }, FFilterOptions);
    }
    FFilterText = text;
    FFilterExpression = std::move(expression);
    if (Active() && FFiltered) {
        CheckBrowseMode();
        FilterChanged();
        FirstOfRowsChosen();
    }
}

void TDataSet::SetFiltered(bool value)
{
    if (value == FFiltered)
        return;
    FFiltered = value;
    if (Active()) {
        CheckBrowseMode();
        FilterChanged();
        FirstOfRowsChosen();
    }
}

void TDataSet::SetFilterOptions(TFilterOptions options)
{
    if (options == FFilterOptions)
        return;
    FFilterOptions = options;
    if (FFilterExpression && Active())
        FFilterExpression->Bind([this](const QString &n) { return FindField(n); }, FFilterOptions);
    if (Active() && FFiltered) {
        FilterChanged();
        FirstOfRowsChosen();
    }
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent handler)
{
    FOnFilterRecord = std::move(handler);
    if (Active() && FFiltered) {
        FilterChanged();
        FirstOfRowsChosen();
    }
}

bool TDataSet::FilterActive() const
{
    return FFiltered && (FFilterExpression || FOnFilterRecord);
}

bool TDataSet::RowPassesFilter(const TFilterRow &row) const
{
    if (!FilterActive())
        return true;
    if (FFilterExpression && !FFilterExpression->Evaluate(row.Values()))
        return false;
    if (!FOnFilterRecord)
        return true;
    TRestore<TDataSetState> state(FState, dsFilter);
    TRestore<const TFilterRow *> candidate(FFilterCandidate, &row);
    bool accept = true;
    FOnFilterRecord(const_cast<TDataSet *>(this), accept);
    return accept;
}

// --- steps -----------------------------------------------------------------------------------

#define KX_DATASET_STEP(Step, Event)                                                               \
    void TDataSet::Step()                                                                          \
    {                                                                                              \
        if (Event)                                                                                 \
            Event(this);                                                                           \
    }

KX_DATASET_STEP(DoBeforeOpen, BeforeOpen)
KX_DATASET_STEP(DoAfterOpen, AfterOpen)
KX_DATASET_STEP(DoBeforeClose, BeforeClose)
KX_DATASET_STEP(DoAfterClose, AfterClose)
KX_DATASET_STEP(DoBeforeInsert, BeforeInsert)
KX_DATASET_STEP(DoAfterInsert, AfterInsert)
KX_DATASET_STEP(DoBeforeEdit, BeforeEdit)
KX_DATASET_STEP(DoAfterEdit, AfterEdit)
KX_DATASET_STEP(DoBeforePost, BeforePost)
KX_DATASET_STEP(DoAfterPost, AfterPost)
KX_DATASET_STEP(DoBeforeCancel, BeforeCancel)
KX_DATASET_STEP(DoAfterCancel, AfterCancel)
KX_DATASET_STEP(DoBeforeDelete, BeforeDelete)
KX_DATASET_STEP(DoAfterDelete, AfterDelete)
KX_DATASET_STEP(DoBeforeScroll, BeforeScroll)
KX_DATASET_STEP(DoAfterScroll, AfterScroll)
KX_DATASET_STEP(DoBeforeRefresh, BeforeRefresh)
KX_DATASET_STEP(DoAfterRefresh, AfterRefresh)
KX_DATASET_STEP(DoOnNewRecord, OnNewRecord)
KX_DATASET_STEP(DoOnCalcFields, OnCalcFields)

#undef KX_DATASET_STEP
