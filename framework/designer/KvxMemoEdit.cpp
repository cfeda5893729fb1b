// The macro list and editor window: opening a form's macros, editing the steps, saving under
// the macro's name or another, and the question before unsaved steps are dropped.

#include "framework/designer/KvxMemoEdit.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/designer/KvxAccel.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/shell/ShellHelpers.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Files.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The form owns every button made here and frees it, whichever panel it sits on. Buttons on the
// same side line up in creation order, so the calls in BuildComponents also fix the layout.
TKvxNiceButton *MakeButton(TKvxMemoEditFrm *form, TWinControl *parent, const char *name,
                           const QString &caption, TAlign align, int width)
{
    auto *button = new TKvxNiceButton(form);
    button->SetName(QLatin1String(name));
    button->SetParent(parent);
    button->SetCaption(caption);
    button->SetAlign(align);
    button->SetWidth(width);
    button->SetColor(TKvxMemoEditFrm::BarColor);
    return button;
}

TKvxDBColumn *AddColumn(TKvxDBGrid *grid, const char *field, const char *title, int width)
{
    auto *column = static_cast<TKvxDBColumn *>(grid->Columns()->Add());
    column->SetFieldName(QLatin1String(field));
    column->Title()->SetCaption(QLatin1String(title));
    column->SetWidth(width);
    return column;
}

} // namespace

TKvxMemoEditFrm::TKvxMemoEditFrm(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

// A dot is refused because BOpenClick takes a macro's name up to the first dot of its file name.
// Slashes and the colon could turn the name into a path. An empty name passes, so BSaveAsClick
// replaces it before asking here.
bool TKvxMemoEditFrm::IsValidMacroName(const QString &name)
{
    return !name.contains(u'\\') && !name.contains(u'/') && !name.contains(u':') &&
           !name.contains(QStringLiteral("..")) && !name.contains(u'.');
}

void TKvxMemoEditFrm::BuildComponents()
{
    SetName(QStringLiteral("KvxMemoEditFrm"));
    SetCaption(QStringLiteral("Wizzard records"));
    SetTag(NoMacroTag);
    SetColor(WindowColor);
    SetKeyPreview(true);
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 760, 420);
    // The opacity starts at BlendedOpacity; unless FaraBlend is set, KvxTitleFormShow drops it to
    // 0 and lets the timer raise it.
    SetAlphaBlend(true);
    SetAlphaBlendValue(BlendedOpacity);
    SkipDesign = true;
    SkipDesignSaveOnClose = true;

    PTop = NewBarePanel(this, this, QStringLiteral("PTop"), alTop);
    PTop->SetHeight(36);
    BClose = MakeButton(this, PTop, "BClose", QStringLiteral("Renunt"), alRight, 90);
    BClose->SetCancel(true);
    BClose->SetModalResult(mrCancel);
    BStart = MakeButton(this, PTop, "BStart", QStringLiteral("Start#RECORD"), alRight, 110);
    BStart->SetModalResult(mrOk);
    BSaveAs = MakeButton(this, PTop, "BSaveAs", QStringLiteral("Salveaza ca..."), alRight, 110);
    BSaveAs->OnClick = [this](QObject *sender) { BSaveAsClick(sender); };
    BSave = MakeButton(this, PTop, "BSave", QStringLiteral("Salveaza"), alRight, 90);
    // Saving closes the window with mrCancel, which leaves mrOk to BStart. StoreSteps takes the
    // result back when the write fails.
    BSave->SetModalResult(mrCancel);
    BSave->OnClick = [this](QObject *sender) { BSaveClick(sender); };
    BOpen = MakeButton(this, PTop, "BOpen", QStringLiteral("Wizzard="), alClient, 100);
    BOpen->OnClick = [this](QObject *sender) { BOpenClick(sender); };

    PGridTop = NewBarePanel(this, this, QStringLiteral("PGridTop"), alTop);
    PGridTop->SetHeight(26);
    BDelArt = MakeButton(this, PGridTop, "BDelArt", QStringLiteral("&-"), alRight, 30);
    BDelArt->OnClick = [this](QObject *sender) { BDelArtClick(sender); };
    KvxNiceButton1 =
        MakeButton(this, PGridTop, "KvxNiceButton1", QStringLiteral("&Sterge toate"), alRight, 110);
    KvxNiceButton1->SetHint(QStringLiteral("Sterge#toate liniile"));
    KvxNiceButton1->OnClick = [this](QObject *sender) { KvxNiceButton1Click(sender); };

    // Owned by the window and made before the data source, so it outlives the source and the
    // grid when the window's components go.
    CD = new TMemTable(this);
    FSource = new TDataSource(this);
    FSource->SetName(QStringLiteral("DSCD"));
    FSource->SetDataSet(CD);
    Grid = new TKvxDBGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetDataSource(FSource);
    AddColumn(Grid, "Order", "NrCrt", 50);
    AddColumn(Grid, "Label", "Eticheta", 160);
    TKvxDBColumn *type = AddColumn(Grid, "Type", "Tip", 90);
    type->SetTranslateValue(true);
    for (const char *name : {"Action", "Button", "LookupBtn", "Grid", "Edit", "CheckBox",
                             "RadioButton", "ComboBox", "TabControl"})
        type->PickList()->Add(QLatin1String(name));
    AddColumn(Grid, "Name", "Nume obiect", 120);
    AddColumn(Grid, "Value", "Valoare", 120);
    for (const auto &[field, title] :
         {std::pair{"IsDefault", "Implicit"}, {"IsModify", "Modific"}}) {
        TKvxDBColumn *flag = AddColumn(Grid, field, title, 60);
        flag->SetTranslateValue(true);
        flag->PickList()->Add(QStringLiteral("\u221A"));
        // The framework grid's own style: its in-place editor shows the button only for it.
        flag->SetButtonStyle(cbsLookupEdit);
    }
    Grid->OnEditButtonClick = [this](QObject *sender) { GridEditButtonClick(sender); };

    MsgTimer = new TTimer(this);
    MsgTimer->SetName(QStringLiteral("MsgTimer"));
    MsgTimer->SetEnabled(false);
    MsgTimer->SetInterval(30);
    MsgTimer->OnTimer = [this](QObject *sender) { MsgTimerTimer(sender); };

    OnShow = [this](QObject *sender) { KvxTitleFormShow(sender); };
    OnResize = [this](QObject *sender) { KvxDBEditFormResize(sender); };
    OnCloseQuery = [this](QObject *sender, bool &canClose) {
        KvxDBEditFormCloseQuery(sender, canClose);
    };
    KvxTitleFormCreate(this);
}

// The table in steps changes direction with the mode: it is the input when saving and the output
// when starting, filled only after mrOk. The unique_ptr frees the window on return and also when
// LoadSteps throws; aFPath and aFName then keep their values, since they are written after
// ShowModal.
int TKvxMemoEditFrm::Execute(bool before, QString &aFPath, QString &aFName, TMemTable *steps)
{
    KvxAccel::RegisterClasses();
    std::unique_ptr<TKvxMemoEditFrm> form(TForm::Create<TKvxMemoEditFrm>(nullptr));
    form->FNAme = aFName;
    form->FPath = aFPath;
    form->BStart->SetVisible(before);
    form->BSave->SetVisible(!before);
    form->BSaveAs->SetVisible(!before);
    // In save mode the recording counts as unsaved from the start, even if no cell is touched, so
    // that the close query knows there is something to lose.
    form->Modificat = !before;
    form->LoadSteps(before ? nullptr : steps);
    const int result = form->ShowModal();
    aFName = form->FNAme;
    aFPath = form->FPath;
    if (before && steps && result == mrOk) {
        // The row being edited is not in the table yet; posting it first puts its values into the
        // copy.
        if (form->CD->State() == dsEdit || form->CD->State() == dsInsert)
            form->CD->Post();
        steps->CopyDataSet(form->CD);
    }
    return result;
}

void TKvxMemoEditFrm::KvxTitleFormCreate(QObject *)
{
    FaraBlend = CheckFlagFile(QStringLiteral("AlphaBlend.dat"), false);
}

// The sources are tried in order: the steps passed in, the macro file, then a new empty table. CD
// is closed and its index definitions cleared first, because BOpenClick loads further macros into
// the same table.
void TKvxMemoEditFrm::LoadSteps(TMemTable *steps)
{
    CD->Close();
    CD->IndexDefs().Clear();
    const QString file = KvxAccel::MacroFile(FPath, FNAme);
    if (steps) {
        CD->CopyDataSet(steps);
    } else if (FileExists(file)) {
        CD->LoadFromFile(file);
        if (!CD->Active())
            CD->Open();
        // A file may load and still not hold a usable step table, so it is checked before the
        // steps are ordered. The table is closed before the error is raised.
        const QString fault = KvxAccel::StepTableFault(*CD);
        if (!fault.isEmpty()) {
            CD->Close();
            DatabaseError(QStringLiteral("Cannot load %1: %2").arg(file, fault));
        }
    } else {
        KvxAccel::MakeStepTable(*CD, false);
    }
    KvxAccel::OrderSteps(*CD);
    CD->First();
    BOpen->SetCaption(QStringLiteral("Wizzard=") + FNAme);
}

void TKvxMemoEditFrm::KvxTitleFormShow(QObject *)
{
    // With fading on, the window is first shown fully transparent and the timer brings it up;
    // Arata stays true while the fade runs.
    if (!FaraBlend) {
        SetAlphaBlendValue(0);
        Arata = true;
        MsgTimer->SetEnabled(true);
    }
    try {
        Grid->InitConfig(Name(), QStringLiteral("0"), QStringLiteral("?"));
    } catch (const std::exception &) {
        // A layout that cannot be read leaves the grid as built.
    }
}

void TKvxMemoEditFrm::MsgTimerTimer(QObject *)
{
    if (!KvxAccel::FadeInTick(*this))
        return;
    MsgTimer->SetEnabled(false);
    Arata = false;
}

void TKvxMemoEditFrm::KvxDBEditFormResize(QObject *)
{
    if (Grid)
        Grid->ExpandToGridWidth();
}

// FPath is joined to the file name as plain text, so it must end with a separator. The callers
// come here after a load or a save has succeeded, which keeps a failed macro out of the ini file.
void TKvxMemoEditFrm::SetCurrentMacro(const QString &name)
{
    FNAme = name;
    WriteIniString(QStringLiteral("TEMPLATE"), QStringLiteral("NAME"), FNAme,
                   FPath + QStringLiteral("Wizzard.ini"));
    BOpen->SetCaption(QStringLiteral("Wizzard=") + FNAme);
}

void TKvxMemoEditFrm::BOpenClick(QObject *)
{
    QStringList names;
    const QFileInfoList files = QDir(FPath).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        const QString fileName = info.fileName();
        const int dot = fileName.lastIndexOf(u'.');
        if (dot < 0 || fileName.mid(dot).toUpper() != QStringLiteral(".FDS"))
            continue;
        // The extension is read from the last dot but the name ends at the first: plan.v2.fds
        // passes the test above and is listed as plan. The FileExists check further down ignores
        // that choice unless plan has a macro file of its own.
        names << fileName.left(fileName.indexOf(u'.'));
    }
    if (names.isEmpty())
        return;
    QString chosen;
    if (names.size() == 1) {
        chosen = names.first();
    } else {
        TKvxListDlg list(nullptr);
        list.Sorted = false;
        for (const QString &name : names)
            list.Add(name, nullptr);
        list.SetSelectedIndex(static_cast<int>(names.indexOf(FNAme)));
        // Up to 20 names the list gets one row more than it has names, so 5 names give 6 rows;
        // from 21 names on it stays at 20 rows.
        list.SetVisibleItems(names.size() <= 20 ? static_cast<int>(names.size()) + 1 : 20);
        const int answer = list.Execute(BOpen);
        if (answer < 0)
            return;
        chosen = list.GetItem(answer) ? list.GetItem(answer)->Display : QString();
    }
    if (chosen.isEmpty() || !FileExists(KvxAccel::MacroFile(FPath, chosen)))
        return;
    // LoadSteps finds the file through FNAme, so the name has to change before the load. If the
    // load throws, the old name returns, and neither the caption nor the ini file has changed by
    // then.
    const QString previous = FNAme;
    FNAme = chosen;
    try {
        LoadSteps(nullptr);
    } catch (...) {
        FNAme = previous;
        throw;
    }
    SetCurrentMacro(chosen);
}

void TKvxMemoEditFrm::BSaveClick(QObject *)
{
    if (CD->State() == dsEdit || CD->State() == dsInsert)
        CD->Post();
    if (StoreSteps(KvxAccel::MacroFile(FPath, FNAme)))
        Modificat = false;
}

// An exception and a refused delete both end as text in fault, so failures share one exit. Having
// no steps and no file counts as success, since there is nothing to remove.
bool TKvxMemoEditFrm::StoreSteps(const QString &file)
{
    QString fault;
    try {
        if (!CD->IsEmpty()) {
            ForceDirectories(FPath);
            CD->SaveToFile(file);
        } else if (FileExists(file) && !DeleteFile(file)) {
            fault = QStringLiteral("Fisierul nu poate fi sters.");
        }
    } catch (const std::exception &error) {
        fault = QString::fromUtf8(error.what());
    }
    if (fault.isEmpty())
        return true;
    // The button's modal result would close the window and drop the steps with it.
    SetModalResult(mrNone);
    KvxAccel::ShowSaveFailure(file, fault);
    return false;
}

// The window takes the new name only once its file is written; after a failure the old name, the
// ini entry and the unsaved flag stand.
void TKvxMemoEditFrm::SaveAs(const QString &name)
{
    if (!StoreSteps(KvxAccel::MacroFile(FPath, name)))
        return;
    SetCurrentMacro(name);
    Modificat = false;
}

void TKvxMemoEditFrm::BSaveAsClick(QObject *)
{
    if (CD->State() == dsEdit || CD->State() == dsInsert)
        CD->Post();
    // Without steps there is nothing to name, and StoreSteps would delete the file of the name
    // entered.
    if (CD->IsEmpty())
        return;
    QString name = FNAme;
    if (!InputTextDialog(
            MLCtrl32Text(&TMLCtrl32::mlDenumirePentruIdentificare, "Denumire pentru identificare"),
            MLCtrl32Text(&TMLCtrl32::mlNumeSablon, "Nume sablon"), name, false, false))
        return;
    // Blanks are trimmed before the test, so an answer made of spaces becomes Default.
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Default");
    if (!IsValidMacroName(name)) {
        KvxMessageBox::ShowMultiLangMessage(
            QStringLiteral("Numele \"%1\" nu poate denumi un sablon:#nu poate contine \\, /, : "
                           "sau .")
                .arg(name),
            QString(), mtError, 0, {mbOK}, mbOK, 0);
        return;
    }
    SaveAs(name);
}

void TKvxMemoEditFrm::BDelArtClick(QObject *)
{
    if (!CD->IsEmpty())
        CD->Delete();
}

// Rows go one at a time from the end until the table is empty. The macro file stays until the next
// Salveaza, when StoreSteps removes it because no step is left.
void TKvxMemoEditFrm::KvxNiceButton1Click(QObject *)
{
    while (!CD->IsEmpty()) {
        CD->Last();
        CD->Delete();
    }
}

// Flips a flag with one click and posts it at once: (0 + 1) % 2 gives 1, (1 + 1) % 2 gives 0. The
// dataset has to be in edit or insert state before the field is written. Buttons of other columns
// are ignored.
void TKvxMemoEditFrm::GridEditButtonClick(QObject *)
{
    TField *field = Grid->SelectedField();
    if (!field)
        return;
    const QString name = field->FieldName();
    if (name.compare(QStringLiteral("IsDefault"), Qt::CaseInsensitive) != 0 &&
        name.compare(QStringLiteral("IsModify"), Qt::CaseInsensitive) != 0)
        return;
    if (CD->State() != dsEdit && CD->State() != dsInsert)
        CD->Edit();
    field->SetAsInteger((field->AsInteger() + 1) % 2);
    CD->Post();
}

// The answer depends on the unsaved flag and on the modal result the window is closing with. The
// flag is cleared only after a good write, so steps that failed to save still count as unsaved.
void TKvxMemoEditFrm::KvxDBEditFormCloseQuery(QObject *, bool &canClose)
{
    canClose = KvxDBEditForm::MayCloseModified(Modificat, ModalResult());
}
