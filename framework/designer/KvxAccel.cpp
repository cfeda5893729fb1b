// The macro recorder and player: classification of a control, the user's choice of what a step
// does, the step table and its file, and playing the steps through the step panel.

#include "framework/designer/KvxAccel.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/designer/KvxAccelPanel.h"
#include "framework/designer/KvxMemoEdit.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "framework/grid/KvxListDlg.h"
#include "platform/db/MemTable.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Mask.h"
#include "platform/toolkit/StdLists.h"

#include <QDir>
#include <QScopeGuard>

#include <mutex>

namespace KvxAccel {

// Keeps just the ASCII letters of the caption, so spaces, digits, ampersands and accented letters
// cannot get into the folder name. Form "Orders" with caption "Edit &order 7" ends in
// "Orders_Editorder/". Captions that differ only in dropped characters share a folder. The closing
// slash is part of the result, because callers append file names directly.
QString MacroFolder(const QString &programFolder, const QString &formName, const QString &caption)
{
    QString letters;
    for (const QChar c : caption)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            letters += c;
    QString folder = programFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("Accel/") + g_AccelFolderPrefix + formName + u'_' + letters +
           u'/';
}

// Discards the table's field definitions and leaves it open, empty and ordered. StepTableFault
// checks the same seven fields by name and kind, so a change here has to be made there too. The
// wide flag affects Label and Value; Name stays a plain string.
void MakeStepTable(TMemTable &table, bool wide)
{
    table.Close();
    table.FieldDefs().Clear();
    table.FieldDefs().Add(QStringLiteral("Order"), ftInteger);
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, NameSize);
    table.FieldDefs().Add(QStringLiteral("Type"), ftInteger);
    const TFieldType text = wide ? ftWideString : ftString;
    table.FieldDefs().Add(QStringLiteral("Label"), text, LabelSize);
    table.FieldDefs().Add(QStringLiteral("Value"), text, ValueSize);
    table.FieldDefs().Add(QStringLiteral("IsDefault"), ftInteger);
    table.FieldDefs().Add(QStringLiteral("IsModify"), ftInteger);
    table.CreateDataSet();
    OrderSteps(table);
}

void OrderSteps(TMemTable &table)
{
    // The definition is looked up first because this also runs on tables filled elsewhere, which
    // may already have the index.
    if (!table.IndexDefs().Find(QStringLiteral("Order")))
        table.AddIndex(QStringLiteral("Order"), QStringLiteral("Order"));
    table.SetIndexName(QStringLiteral("Order"));
}

QString CutText(const QString &text, int size)
{
    if (text.size() <= size)
        return text;
    int end = size;
    // Sizes count UTF-16 units, and a character outside the basic plane takes two. If the cut
    // would fall between them, the first half is dropped as well: with size 5 and such a pair at
    // positions 4 and 5, four units remain.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

// Gives an empty string for a usable table, otherwise the reason, which BindSteps logs. The
// columns are checked before the rows because the row checks read fields by name. The pass moves
// the table's cursor, so a caller must go back to the first row itself.
QString StepTableFault(TMemTable &table)
{
    static const struct
    {
        const char *Name;
        bool Text;
    } fields[] = {{"Order", false}, {"Name", true},       {"Type", false},    {"Label", true},
                  {"Value", true},  {"IsDefault", false}, {"IsModify", false}};
    for (const auto &f : fields) {
        TField *field = table.FindField(QLatin1String(f.Name));
        if (!field)
            return QStringLiteral("the field \"%1\" is missing").arg(QLatin1String(f.Name));
        const TFieldType type = field->DataType();
        const bool isText = type == ftString || type == ftWideString;
        const bool isInteger =
            type == ftInteger || type == ftSmallint || type == ftLargeint || type == ftByte;
        // Either string type and any of the four integer types will do, so tables made with or
        // without the wide flag both pass.
        if (f.Text ? !isText : !isInteger)
            return QStringLiteral("the field \"%1\" is of another type").arg(QLatin1String(f.Name));
    }
    for (table.First(); !table.Eof(); table.Next()) {
        // Read as 64 bits, so that an oversized number is rejected here instead of being cut down
        // to one that looks valid. BindSteps relies on this when it narrows the type to int.
        const qint64 type = table.FieldByName(QStringLiteral("Type"))->AsLargeInt();
        if (type < 0 || type > LastType)
            return QStringLiteral("a step's type %1 is not a step kind").arg(type);
        if (table.FieldByName(QStringLiteral("Name"))->AsString().isEmpty())
            return QStringLiteral("a step has no control name");
    }
    return {};
}

bool FadeInTick(TCustomForm &form)
{
    // 205 is the highest value that can take another 50 without passing 255. Starting from 0, five
    // ticks reach 250 and the sixth sets 255 and returns true, which tells the caller that the
    // fade is over.
    if (form.AlphaBlendValue() < 206) {
        form.SetAlphaBlendValue(form.AlphaBlendValue() + 50);
        return false;
    }
    form.SetAlphaBlendValue(255);
    return true;
}

void ShowSaveFailure(const QString &file, const QString &reason)
{
    KvxMessageBox::ShowMultiLangMessage(
        Format(MLCtrl32Text(&TMLCtrl32::mlNuPotSalvaS, "Nu pot salva:# %s"), {file}) +
            QStringLiteral("#") + reason,
        MLCtrl32Text(&TMLCtrl32::mlEroareLaSalvare, "Eroare la salvare"), mtError, 0, {mbOK}, mbOK,
        0);
}

// An exact match wins; otherwise a file whose name differs only in case is accepted, which matters
// on case-sensitive file systems. When neither exists the wanted path is still returned, so the
// result can name a file yet to be written. The folder must end with a slash.
QString MacroFile(const QString &folder, const QString &name)
{
    const QString wanted = name + QStringLiteral(".FDS");
    const QDir dir(folder);
    if (dir.exists(wanted))
        return folder + wanted;
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString &file : files)
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder + file;
    return folder + wanted;
}

void RegisterClasses()
{
    static std::once_flag once;
    // The once flag makes repeated or concurrent calls register the two forms a single time.
    std::call_once(once, [] {
        RegisterClass<TKvxAccelPanelFrm>();
        RegisterClass<TKvxMemoEditFrm>();
    });
}

std::unique_ptr<IKvxMacroRecorder> NewRecorder(TKvxDBEditForm &form)
{
    return std::make_unique<TAccellObj>(&form);
}

TKvxTitleForm *NewStepPanel(TKvxDBEditForm &form)
{
    return TForm::Create<TKvxAccelPanelFrm>(&form);
}

} // namespace KvxAccel

namespace {

TFieldDataControl *DataAware(TComponent *control)
{
    // A cross-cast from the component to its data-binding side; null when the control has none, or
    // when control itself is null.
    return dynamic_cast<TFieldDataControl *>(control);
}

QString ControlText(const TComponent *component)
{
    const auto *control = qobject_cast<const TControl *>(component);
    return control ? control->Caption() : QString();
}

QString ControlHint(const TComponent *component)
{
    const auto *control = qobject_cast<const TControl *>(component);
    return control ? control->Hint() : QString();
}

bool OnDefaultNavigator(const TComponent *component)
{
    const auto *control = qobject_cast<const TControl *>(component);
    return control && qobject_cast<TKvxDBDefNavigatorToolbar *>(control->Parent());
}

// The choices a kind offers after "...cancel...".
QStringList Choices(recType type, const TComponent *control)
{
    // The order of these texts is a contract with ExecuteRec, which puts the cancel row at index 0
    // and then decides by number: the first text is choice 1, the second 2, the third 3.
    // Reordering or inserting a text changes what a recorded step means.
    switch (type) {
    case recButton:
        // With a single choice here, number 2 cannot be picked, so such a click is never marked as
        // followed by a choice.
        if (OnDefaultNavigator(control))
            return {QStringLiteral("Click")};
        return {QStringLiteral("Click"), QStringLiteral("Click; Urmeaza alegere")};
    case recLookup:
        return {QStringLiteral("Alegere"), QStringLiteral("Cod implicit"),
                QStringLiteral("Cod implicit; Urmeaza alegere")};
    case recGrid:
        return {QStringLiteral("Editare")};
    case recEdit:
    case recCheckbox:
    case recRadio:
    case recCombobox:
        return {QStringLiteral("Editare"), QStringLiteral("Valoare implicita"),
                QStringLiteral("Valoare implicita; Urmeaza editare")};
    case recTab:
        return {QStringLiteral("Pagina curenta")};
    default:
        return {};
    }
}

} // namespace

// --- TRecordObj ---------------------------------------------------------------------------------

int TRecordObj::InitForRec(TComponent *aCtrl)
{
    if (!aCtrl)
        return recNone;
    // A radio button is recorded as its parent, so the step carries the group's name and
    // CurrentValue reads the group's value rather than one button's.
    if (auto *radio = qobject_cast<TKvxRadioButton *>(aCtrl); radio && radio->Parent()) {
        Ctrl = radio->Parent();
        CtrlName = radio->Parent()->Name();
        CtrlType = recRadio;
        return CtrlType;
    }
    Ctrl = aCtrl;
    CtrlName = aCtrl->Name();
    // The first match wins, and qobject_cast also accepts derived classes. A class that derives
    // from another one in this chain therefore has to be tested before it.
    if (qobject_cast<TAction *>(aCtrl))
        CtrlType = recAction;
    else if (qobject_cast<TKvxDBLookup *>(aCtrl))
        CtrlType = recLookup;
    else if (qobject_cast<TButton *>(aCtrl))
        CtrlType = recButton;
    else if (qobject_cast<TKvxDBCustomGrid *>(aCtrl))
        CtrlType = recGrid;
    else if (qobject_cast<TCustomMaskEdit *>(aCtrl))
        CtrlType = recEdit;
    else if (qobject_cast<TKvxCustomCheckBox *>(aCtrl))
        CtrlType = recCheckbox;
    else if (qobject_cast<TCustomComboBox *>(aCtrl))
        CtrlType = recCombobox;
    else if (qobject_cast<TKvxCustomRadioGroup *>(aCtrl))
        CtrlType = recRadio;
    else if (qobject_cast<TKvxDBActiveMemo *>(aCtrl))
        CtrlType = recEdit;
    else if (qobject_cast<TKvxTabCtrl32 *>(aCtrl))
        CtrlType = recTab;
    else
        CtrlType = recNone;
    // A control that fits none of the classes ends as recNone, for which ExecuteRec returns 0
    // without asking, and DoRec then drops the step.
    return CtrlType;
}

// Turns the control's present state into the text stored in a step. It yields an empty string when
// the control is gone or its kind carries no value, as with buttons, grids and actions.
QString TRecordObj::CurrentValue() const
{
    TComponent *control = Ctrl.data();
    if (!control)
        return {};
    TFieldDataControl *aware = DataAware(control);
    switch (CtrlType) {
    case recLookup:
        return QString::number(static_cast<TKvxDBLookup *>(control)->KeyValue());
    case recEdit:
        return ControlText(control);
    case recCheckbox:
        if (auto *box = qobject_cast<TKvxCustomCheckBox *>(control))
            return box->Checked() ? QStringLiteral("1") : QStringLiteral("0");
        return {};
    case recRadio:
        // A group bound to a field gives the field's text, an unbound one the position of its
        // item. So "2" may be a stored value or the third item, depending on the binding; combo
        // boxes follow the same rule.
        if (aware && aware->Field())
            return aware->Field()->AsString();
        if (auto *group = qobject_cast<TKvxCustomRadioGroup *>(control))
            return QString::number(group->ItemIndex());
        return {};
    case recCombobox:
        if (aware && aware->Field())
            return aware->Field()->AsString();
        if (auto *combo = qobject_cast<TCustomComboBox *>(control))
            return QString::number(combo->ItemIndex());
        return {};
    case recTab:
        if (auto *tabs = qobject_cast<TKvxTabCtrl32 *>(control))
            return tabs->ActivePage() ? tabs->ActivePage()->Name() : QString();
        return {};
    default:
        return {};
    }
}

// Asks what the step should do and fills in its label, value and flags. The result is the control
// kind, or 0 when there is nothing to keep. AbortRec tells the two zero cases apart: true after
// the user cancelled, false for a control without a kind.
int TRecordObj::ExecuteRec()
{
    AbortRec = false;
    if (CtrlType == recNone)
        return 0;
    TKvxListDlg list(nullptr);
    // Sorting has to stay off, because the index returned by the list is what gives a choice its
    // meaning.
    list.Sorted = false;
    list.GridFont()->SetStyle(fsBold);
    list.SetCaption(MLCtrl32Text(&TMLCtrl32::mlAlegeActiunea, "Alege actiunea"));
    list.Add(QStringLiteral("...cancel..."), nullptr);
    for (const QString &choice : Choices(CtrlType, Ctrl))
        list.Add(choice, nullptr);
    list.SetVisibleItems(list.Count() + 1);
    list.SetSelectedIndex(0);
    const int c = list.Execute(qobject_cast<TControl *>(Ctrl.data()));
    // Row 0 is the cancel row, and anything below zero is treated the same. Ctrl is tested again
    // because the control may have been destroyed while the list was open.
    if (c <= 0 || !Ctrl) {
        Value.clear();
        IsValueDefault = false;
        IsValueModify = false;
        AbortRec = true;
        return 0;
    }
    switch (CtrlType) {
    case recButton:
    case recCheckbox:
    case recRadio:
        sLabel = ControlText(Ctrl);
        break;
    case recLookup:
        sLabel = ControlText(Ctrl);
        break;
    case recGrid:
    case recTab:
        sLabel = CtrlName;
        break;
    case recEdit:
    case recCombobox:
        // The label belongs to a shared editing part, not to the control class, hence the
        // cross-cast. Without an associated label sLabel keeps the value it had.
        if (auto *shared = dynamic_cast<TKvxDBActiveShared *>(Ctrl.data());
            shared && shared->AssocLabel())
            sLabel = shared->AssocLabel()->Caption();
        break;
    default:
        break;
    }
    // A hint takes precedence over the caption or name chosen above, except for lookups, which
    // keep their caption.
    if (CtrlType != recLookup && !ControlHint(Ctrl).isEmpty())
        sLabel = ControlHint(Ctrl);
    switch (CtrlType) {
    case recButton:
        IsValueModify = c == 2;
        break;
    case recLookup:
    case recEdit:
    case recCheckbox:
    case recRadio:
    case recCombobox:
        // Choice 1 leaves the input to the user: no value, modify on. Choice 2 stores the present
        // value as default with modify off, and choice 3 stores it with modify on. For a lookup
        // whose key is 17, choice 2 gives "17", true, false and choice 3 gives "17", true, true.
        IsValueModify = c != 2;
        if (c == 1) {
            Value.clear();
            IsValueDefault = false;
        } else {
            Value = CurrentValue();
            IsValueDefault = true;
        }
        break;
    case recTab:
        // The value is the name of the active page. The two flags are not touched for tabs, nor
        // for grids and actions.
        Value = CurrentValue();
        break;
    default:
        break;
    }
    // The counter is shared by all message boxes, so the old value is put back by the guard, even
    // if showing the message throws.
    const int oldCount = KvxMessageBox::AutoCloseCount;
    const auto restore = qScopeGuard([oldCount] { KvxMessageBox::AutoCloseCount = oldCount; });
    KvxMessageBox::AutoCloseCount = 5;
    KvxMessageBox::ShowMultiLangMessage(MLCtrl32Text(&TMLCtrl32::mlInregistrat, "Inregistrat!"),
                                        QString(), mtInformation, 0, {mbOK}, mbOK, 0);
    return CtrlType;
}

// Rebuilds a step from stored values by finding its control again by name. If the control is
// missing or the kind is out of range, the step becomes recNone and keeps just its name; PlayRec
// then passes over it instead of stopping the macro.
int TRecordObj::InitForPlay(TComponent *owner, const QString &aCtrlName, const QString &aLabel,
                            const QString &aValue, int aCtrlType, bool xIsValueDefault,
                            bool xIsValueModify)
{
    CtrlName = aCtrlName;
    TComponent *control = owner && !aCtrlName.isEmpty() ? owner->FindComponent(aCtrlName) : nullptr;
    // A button may belong to a navigator toolbar rather than to the form, so the form's toolbars
    // are searched as well. The search does not stop at a hit: if several bars have the name, the
    // last one counts.
    if (!control && aCtrlType == recButton && owner) {
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (auto *bar = qobject_cast<TKvxDBNavigatorToolbar *>(owner->Components(i)))
                if (TComponent *found = bar->FindComponent(aCtrlName))
                    control = found;
    }
    Ctrl = control;
    if (!control || aCtrlType <= recNone || aCtrlType > KvxAccel::LastType) {
        CtrlType = recNone;
        return CtrlType;
    }
    sLabel = aLabel;
    Value = aValue;
    IsValueDefault = xIsValueDefault;
    IsValueModify = xIsValueModify;
    CtrlType = static_cast<recType>(aCtrlType);
    return CtrlType;
}

// The result is the distance Execute moves in the step list. A step without a usable control gives
// 1, which leads straight to the next one.
int TRecordObj::PlayRec()
{
    if (CtrlType == recNone || !Ctrl)
        return 1;
    return TKvxAccelPanelFrm::Execute(this);
}

// --- TAccellObj ---------------------------------------------------------------------------------

TAccellObj::TAccellObj(TKvxDBEditForm *owner)
    : FForm(owner)
{
    BeginUserName();
    QString programFolder;
    // If a writable folder cannot be had, the plain program folder serves instead, so constructing
    // the recorder does not fail for that reason.
    try {
        programFolder = WritableProgramFolder();
    } catch (const std::exception &) {
        programFolder = ProgramFolder();
    }
    TablePath = owner ? KvxAccel::MacroFolder(programFolder, owner->Name(), owner->Caption())
                      : KvxAccel::MacroFolder(programFolder, QString(), QString());
    // The name of the macro last chosen comes from the ini file in the form's own macro folder, so
    // TablePath has to be set first. "Default" is used when no entry exists.
    TableName = ReadIniString(QStringLiteral("TEMPLATE"), QStringLiteral("NAME"),
                              QStringLiteral("Default"), TablePath + QStringLiteral("Wizzard.ini"));
}

TAccellObj::~TAccellObj()
{
    EndUserName();
}

// The user name for messages is global. It is filled in only when empty, and FSetUserName records
// that this object did so; a second recorder finds it set and will not clear it.
void TAccellObj::BeginUserName()
{
    if (!KvxMessageBox::MessageUserName.isEmpty())
        return;
    KvxMessageBox::MessageUserName = QStringLiteral("USER");
    FSetUserName = true;
}

void TAccellObj::EndUserName()
{
    // The exchange resets the flag while reading it, so a repeated call does nothing.
    if (!std::exchange(FSetUserName, false))
        return;
    // A name the host set meanwhile is the host's.
    if (KvxMessageBox::MessageUserName == u"USER")
        KvxMessageBox::MessageUserName.clear();
}

TKvxDBEditForm *TAccellObj::Form() const
{
    return FForm.data();
}

void TAccellObj::EmptyColl()
{
    // RecObj points into AccelColl without owning the step, so it must be cleared together with
    // the list.
    RecObj = nullptr;
    AccelColl.clear();
}

void TAccellObj::DoRec(TComponent *aCtrl)
{
    auto step = std::make_unique<TRecordObj>();
    step->InitForRec(aCtrl);
    // The step joins the list only after a real choice; otherwise the unique_ptr discards it here.
    if (step->ExecuteRec() > 0)
        AccelColl.push_back(std::move(step));
}

// Prepares a recording: shows the macro window, then continues from its steps or starts afresh.
// False means that the window was not closed with OK, and FTable and the recorded steps are then
// unchanged.
bool TAccellObj::MakeStruct()
{
    auto shown = std::make_unique<TMemTable>(nullptr);
    if (TKvxMemoEditFrm::Execute(true, TablePath, TableName, shown.get()) != mrOk)
        return false;
    // The recording goes on from the steps the window showed, not from the file: steps deleted
    // there stay deleted.
    if (shown->Active() && !shown->IsEmpty() &&
        BindSteps(std::move(shown), KvxAccel::MacroFile(TablePath, TableName)))
        return true;
    // Reached when the window showed no steps or BindSteps refused them. Recording then starts
    // with an empty table, which is still a success.
    FTable = std::make_unique<TMemTable>(nullptr);
    KvxAccel::MakeStepTable(*FTable, true);
    EmptyColl();
    return true;
}

bool TAccellObj::Load()
{
    // The old table goes first, so after a failed load Save finds no table and returns mrCancel.
    FTable.reset();
    const QString file = KvxAccel::MacroFile(TablePath, TableName);
    if (!FileExists(file))
        return false;
    EmptyColl();
    auto table = std::make_unique<TMemTable>(nullptr);
    try {
        table->LoadFromFile(file);
        if (!table->Active())
            table->Open();
    } catch (const std::exception &error) {
        qWarning("The macro %s is not played: %s", qUtf8Printable(file), error.what());
        return false;
    }
    return BindSteps(std::move(table), file);
}

// Takes over the table and builds one step per row. FTable receives it only after the last row has
// been read, so a failure leaves neither a table nor half a list. The origin is used just for the
// log.
bool TAccellObj::BindSteps(std::unique_ptr<TMemTable> table, const QString &origin)
{
    FTable.reset();
    EmptyColl();
    try {
        const QString fault = KvxAccel::StepTableFault(*table);
        if (!fault.isEmpty()) {
            qWarning("The macro %s is not played: %s", qUtf8Printable(origin),
                     qUtf8Printable(fault));
            return false;
        }
        // The index must be active before the loop: the rows then arrive by their Order value, and
        // their place in AccelColl is the order of play.
        KvxAccel::OrderSteps(*table);
        for (table->First(); !table->Eof(); table->Next()) {
            const auto text = [&](const char *name) {
                return table->FieldByName(QLatin1String(name))->AsString();
            };
            const auto number = [&](const char *name) {
                return table->FieldByName(QLatin1String(name))->AsLargeInt();
            };
            auto step = std::make_unique<TRecordObj>();
            // The controls are looked up on the form now, not when the step is played. A row whose
            // control is not found still gets its place in the list. Only the number 1 counts as
            // true for the two flags.
            step->InitForPlay(FForm.data(), text("Name"), text("Label"), text("Value"),
                              static_cast<int>(number("Type")), number("IsDefault") == 1,
                              number("IsModify") == 1);
            AccelColl.push_back(std::move(step));
        }
    } catch (const std::exception &error) {
        qWarning("The macro %s is not played: %s", qUtf8Printable(origin), error.what());
        EmptyColl();
        return false;
    }
    FTable = std::move(table);
    return true;
}

// Plays steps until the list ends or playMode turns false. The flag is a reference read before
// each step, so code running during a step can stop the macro.
void TAccellObj::Execute(bool &playMode)
{
    // RecObj tells EndForRelease that a step is in play, so it has to be cleared on every way out,
    // exceptions included.
    const auto done = qScopeGuard([this] { RecObj = nullptr; });
    int i = 0;
    while (i < static_cast<int>(AccelColl.size()) && playMode) {
        TRecordObj *step = AccelColl[static_cast<size_t>(i)].get();
        RecObj = step;
        // The result of PlayRec is a relative move: 1 goes on, 0 repeats the step, -1 at index 2
        // goes back to index 1. At index 0 a negative move would leave the list, so the clamp
        // below plays the first step again.
        i += step ? step->PlayRec() : 1;
        if (i < 0)
            i = 0;
    }
}

// Answers whether the recorder may be released now. While a step is in play it says false and sets
// ReleaseAfterPlay, so the release can follow later. A recording in progress is saved first.
bool TAccellObj::EndForRelease()
{
    TKvxDBEditForm *form = FForm.data();
    if (!form)
        return true;
    form->EndMacroStep();
    if (RecObj) {
        ReleaseAfterPlay = true;
        return false;
    }
    if (!form->KX_RecordMODE)
        return true;
    // Cleared before Save, which opens a window: a second call arriving meanwhile finds no
    // recording and does not save again.
    form->KX_RecordMODE = false;
    try {
        // A failed save is shown to the user but does not hold up the release, so the answer is
        // still true.
        Save();
    } catch (const std::exception &error) {
        KvxAccel::ShowSaveFailure(KvxAccel::MacroFile(TablePath, TableName),
                                  QString::fromUtf8(error.what()));
    }
    return true;
}

// Replaces all rows of the table with the steps in AccelColl, so it can be called repeatedly on
// the same table.
void TAccellObj::FillTable(TMemTable &table) const
{
    while (!table.IsEmpty())
        table.Delete();
    for (size_t i = 0; i < AccelColl.size(); ++i) {
        const TRecordObj *step = AccelColl[i].get();
        if (!step)
            continue;
        QString label = step->sLabel;
        // Removes the first ampersand, the one that marks an access key: "&Save" becomes "Save",
        // and "A && B" becomes "A & B".
        if (const int amp = label.indexOf(u'&'); amp >= 0)
            label.remove(amp, 1);
        table.Append();
        // Numbers run 10, 20, 30, leaving room for values in between. They follow the list index,
        // so a null entry leaves a gap without disturbing the order.
        table.FieldByName(QStringLiteral("Order"))->SetAsInteger(static_cast<int>(i) * 10 + 10);
        // The texts are cut to the same size constants with which MakeStepTable declares the
        // fields.
        table.FieldByName(QStringLiteral("Name"))
            ->SetAsString(KvxAccel::CutText(step->CtrlName, KvxAccel::NameSize));
        table.FieldByName(QStringLiteral("Type"))->SetAsInteger(step->CtrlType);
        table.FieldByName(QStringLiteral("Label"))
            ->SetAsString(KvxAccel::CutText(label, KvxAccel::LabelSize));
        table.FieldByName(QStringLiteral("Value"))
            ->SetAsString(KvxAccel::CutText(step->Value, KvxAccel::ValueSize));
        table.FieldByName(QStringLiteral("IsDefault"))->SetAsInteger(step->IsValueDefault ? 1 : 0);
        table.FieldByName(QStringLiteral("IsModify"))->SetAsInteger(step->IsValueModify ? 1 : 0);
        table.Post();
    }
}

int TAccellObj::Save()
{
    // There is no table until MakeStruct or a successful Load has supplied one; that case is
    // reported like a cancelled window.
    if (!FTable)
        return mrCancel;
    FillTable(*FTable);
    // Passes false where MakeStruct passes true for the first argument, and hands over the filled
    // table. The window's modal result goes back to the caller.
    return TKvxMemoEditFrm::Execute(false, TablePath, TableName, FTable.get());
}
