#include "framework/data/KvxDBDataModule.h"

#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxSpeedButton.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxDebug.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/WinOpenDlg.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Threads.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Dialogs.h"

namespace {

// The connection of the module being made by Create2, consumed by its constructor.
thread_local bool t_RunTimeCreation = false;
thread_local TSQLConnection *t_RunTimeConnection = nullptr;

// Slot colours, by slot number modulo 8 (blue, green, red from the high byte down).
constexpr std::array<TColor, TMultiFormsObj::MaxForms> SlotColors = {
    0xD39981, 0xB89754, 0xAF9F70, 0xA4777B, 0x8176BC, 0x87AF72, 0x9DC1C7, 0xAEC477};

// The code of the record an edit form shows: the first field of its main data source's
// dataset; 0 without an open dataset.
qint64 EditFormRecordCode(const TKvxDBEditForm *form)
{
    const TDataSet *dataSet = form && form->MainSource ? form->MainSource->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active() || dataSet->FieldCount() == 0)
        return 0;
    return dataSet->Fields()[0]->AsLargeInt();
}

} // namespace

// --- TKvxDBModule ------------------------------------------------------------------------------

TKvxDBModule::TRunTimeCreation::TRunTimeCreation(TSQLConnection *useSQLConnection)
{
    t_RunTimeCreation = true;
    t_RunTimeConnection = useSQLConnection;
}

TKvxDBModule::TRunTimeCreation::~TRunTimeCreation()
{
    t_RunTimeCreation = false;
    t_RunTimeConnection = nullptr;
}

TKvxDBModule::TKvxDBModule(TComponent *owner)
    : TDataModule(owner)
    , FRunTimeCreated(std::exchange(t_RunTimeCreation, false))
{
    // Only the module Create2 makes takes the connection, not the modules its build makes.
    if (FRunTimeCreated)
        FSQLConnection = std::exchange(t_RunTimeConnection, nullptr);
}

TKvxDBModule::~TKvxDBModule()
{
    FModuleIntProps.clear();
    FModuleStrProps.clear();
    FModuleBoolProps.clear();
    FModuleDateProps.clear();
    TKvxDebugger::LogString(QStringLiteral("Destroy") + ClassName() + u'.' + Name());
    TKvxDebugger::Detach(this);
    try {
        if (ComponentState().testFlag(csDesigning))
            delete FPlaceholder.data();
        else
            ActivateTables(false);
    } catch (...) {
        ReportException(std::current_exception());
    }
    if (FAddr)
        *FAddr = nullptr;
}

void TKvxDBModule::DoCreate()
{
    TDataModule::DoCreate();
    TKvxDebugger::Attach(this, false);
    const bool designing = ComponentState().testFlag(csDesigning);
    if (FRunTimeCreated) {
        TKvxDebugger::LogFunctionStep(this, QStringLiteral("Create2"));
        if (!designing)
            ActivateTables(true);
        return;
    }
    TKvxDebugger::LogFunctionStep(this, QStringLiteral("Create1"));
    if (designing) {
        FPlaceholder = new TNotPersistentSQLConnection(this);
        FPlaceholder->SetName(QStringLiteral("TMP_SQLConnection"));
        FSQLConnection = FPlaceholder.data();
    } else {
        ActivateTables(true);
    }
}

void TKvxDBModule::ActivateTables(bool value)
{
    for (int i = 0; i < ComponentCount(); ++i) {
        auto *table = qobject_cast<TKvxDBTable *>(Components(i));
        if (!table || !table->ModuleOpen())
            continue;
        if (value)
            table->Open();
        else
            table->Close();
    }
}

void TKvxDBModule::SetSQLConnection(TSQLConnection *value)
{
    FSQLConnection = value;
    // The platform's datasets name their connection "Connection".
    static const QString PropNames[] = {QStringLiteral("SQLConnection"),
                                        QStringLiteral("DBConnection"),
                                        QStringLiteral("Connection")};
    for (int i = 0; i < ComponentCount(); ++i)
        for (const QString &propName : PropNames)
            WinOpenDlg::SetConnectionProperty(Components(i), propName, value);
}

TKvxDBMasterTable *TKvxDBModule::MasterTable() const
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *master = qobject_cast<TKvxDBMasterTable *>(Components(i)))
            return master;
    return nullptr;
}

bool TKvxDBModule::MasterBrowsing() const
{
    const TKvxDBMasterTable *master = MasterTable();
    return master && master->State() == dsBrowse;
}

void TKvxDBModule::Reset_TblExtensions()
{
    TKvxDBMasterTable *const master = MasterTable();
    if (!master)
        return;
    master->SetTblExtensie(nullptr);
    master->SetTblExtensieSec(nullptr);
    for (int i = 0; i < master->DetailCount(); ++i) {
        if (TKvxDBDetailTable *detail = master->GetDetail(static_cast<quint16>(i))) {
            detail->SetTblExtensie(nullptr);
            detail->SetTblExtensieSec(nullptr);
        }
    }
}

void TKvxDBModule::ShowRecord(qint64, const QString &) {}

void TKvxDBModule::SetCurrentModuleVar(TKvxDBModule *)
{
    ShowMessage(QStringLiteral("SetCurrentModuleVar: not overrided!"));
}

void TKvxDBModule::MakeShared(TKvxDBModule *&module, TKvxDBModuleClass moduleClass,
                              TSQLConnection *useSQLConnection)
{
    module = moduleClass(Application, useSQLConnection);
    module->LastAdmin = KvxSQLConnection::SchemaOf(useSQLConnection);
    module->FUseCount = 1;
    module->FAddr = &module;
}

void TKvxDBModule::AllocModule(TKvxDBModule *&module, TKvxDBModuleClass moduleClass,
                               TSQLConnection *useSQLConnection)
{
    if (!module) {
        MakeShared(module, moduleClass, useSQLConnection);
        return;
    }
    module->FSQLConnection = useSQLConnection;
    if (module->LastAdmin == KvxSQLConnection::SchemaOf(useSQLConnection)) {
        ++module->FUseCount;
        if (module->OnAlloc)
            module->OnAlloc(module);
        return;
    }
    // The connection now belongs to another company: the module's data are not its data.
    const QString oldName = module->Name();
    KvxMessageBox::ShowOKMessage(
        Format(MLCtrl32Text(&TMLCtrl32::mlEroareDeConexiuneLaModululsincercRefacereaConexiunii),
               {oldName}),
        MLCtrl32Text(&TMLCtrl32::mlAtentie), mtWarning);
    delete module;
    module = nullptr;
    try {
        MakeShared(module, moduleClass, useSQLConnection);
    } catch (...) {
        module = nullptr;
        KvxMessageBox::ShowOKMessage(
            MLCtrl32Text(
                &TMLCtrl32::
                    mlNeconcordantaIntreFirmaDeLucruSiAdminulConexiuniioptiuneBlocataAutomatDinMotiveDeSecuritq),
            oldName, mtError);
        Abort();
    }
    KvxMessageBox::ShowOKMessage(
        MLCtrl32Text(
            &TMLCtrl32::mlReconectareReusitavaRugamSaInformatiProducatorulDespreAcestIncident),
        module->Name(), mtInformation);
}

void TKvxDBModule::ReleaseModule(TKvxDBModule *&module)
{
    if (!module)
        return;
    if (module->FUseCount > 0)
        --module->FUseCount;
    if (module->FUseCount != 0)
        return;
    TKvxDBModule *const gone = module;
    module = nullptr;
    delete gone;
}

QString TKvxDBModule::GetPropNameByIndex(int index) const
{
    for (const TKvxModuleVarIndex &entry : ModuleVarIndexes())
        if (entry.Index == index)
            return QString::fromLatin1(entry.PropName);
    return QString();
}

QString TKvxDBModule::VarKey(int index) const
{
    const QString connectionName = FSQLConnection ? FSQLConnection->Name() : QString();
    return GetPropNameByIndex(index) + u'|' + connectionName;
}

void TKvxDBModule::SetIntVar(int index, qint64 valoare)
{
    FModuleIntProps.insert(VarKey(index), valoare);
}

qint64 TKvxDBModule::GetIntVar(int index) const
{
    return FModuleIntProps.value(VarKey(index), 0);
}

void TKvxDBModule::SetStrVar(int index, const QString &valoare)
{
    FModuleStrProps.insert(VarKey(index), valoare);
}

QString TKvxDBModule::GetStrVar(int index) const
{
    return FModuleStrProps.value(VarKey(index));
}

void TKvxDBModule::SetBoolVar(int index, bool valoare)
{
    FModuleBoolProps.insert(VarKey(index), valoare);
}

bool TKvxDBModule::GetBoolVar(int index) const
{
    return FModuleBoolProps.value(VarKey(index), false);
}

void TKvxDBModule::SetDateVar(int index, TDateTime valoare)
{
    FModuleDateProps.insert(VarKey(index), valoare);
}

TDateTime TKvxDBModule::GetDateVar(int index) const
{
    return FModuleDateProps.value(VarKey(index), 0.0);
}

// --- TMultiFormsItem ---------------------------------------------------------------------------

TMultiFormsItem::TMultiFormsItem(TMultiFormsObj *aOwner)
    : Owner(aOwner)
{}

TMultiFormsItem::~TMultiFormsItem()
{
    if (Owner)
        Owner->ForgetItem(this);
    if (Panel) {
        Panel->SetEnabled(false);
        if (Panel->Parent())
            Panel->SetColor(Panel->Parent()->Color());
    }
    if (Button) {
        Button->SetCaption(QStringLiteral("..."));
        Button->SetDown(false);
    }
}

void TMultiFormsItem::SetCaption(const QString &s)
{
    Caption = s;
    if (Button)
        Button->SetCaption(s);
}

// --- TMultiFormsObj ----------------------------------------------------------------------------

TMultiFormsObj::TMultiFormsObj(TKvxDBModule *aOrigModul, TKvxDBSearchBaseForm *aSearchForm)
    : MainConnection(KvxMent32Global::g_CurrentConnection)
    , OrigModul(aOrigModul)
    , SearchForm(aSearchForm)
{}

TMultiFormsObj::~TMultiFormsObj()
{
    for (TMultiFormsItem *item : Items)
        if (item && item->Owner == this)
            item->Owner = nullptr;
}

TColor TMultiFormsObj::SlotColor(qint32 index)
{
    const qint32 slot = index % MaxForms;
    return SlotColors[static_cast<size_t>(slot < 0 ? slot + MaxForms : slot)];
}

qint32 TMultiFormsObj::ItemsCount() const
{
    return static_cast<qint32>(std::count_if(Items.begin(), Items.end(),
                                             [](const TMultiFormsItem *item) { return item; }));
}

bool TMultiFormsObj::TooManyForms() const
{
    if (ItemsCount() < Cate)
        return false;
    KvxMessageBox::ShowOKMessage(QStringLiteral("Maxim ") + QString::number(Cate) +
                                     QStringLiteral(" documente!"),
                                 MLCtrl32Text(&TMLCtrl32::mlAtentie), mtWarning);
    return true;
}

void TMultiFormsObj::NewItem(TMultiFormsItem *aItem)
{
    const auto freeSlot = std::find(Items.begin(), Items.end(), nullptr);
    if (freeSlot != Items.end())
        ItemIndex = static_cast<qint32>(freeSlot - Items.begin());
    else if (ItemIndex < 0)
        ItemIndex = 0;
    Items[static_cast<size_t>(ItemIndex)] = aItem;
    aItem->Index = ItemIndex;
    aItem->Owner = this;
}

void TMultiFormsObj::EngageCurrent(TMultiFormsItem *aItem)
{
    ReleaseCurrent();
    const TColor color = SlotColor(aItem->Index);
    if (aItem->EditForm)
        aItem->EditForm->SetColor(color);
    TWinControl *panel = nullptr;
    for (int i = 0; PBtn && i < PBtn->ControlCount(); ++i) {
        auto *sub = qobject_cast<TWinControl *>(PBtn->Controls(i));
        if (sub && sub->Tag() == ItemIndex) {
            panel = sub;
            break;
        }
    }
    if (panel) {
        aItem->Panel = panel;
        panel->SetColor(color);
        panel->SetEnabled(true);
        if (panel->ControlCount() > 0)
            aItem->Button = qobject_cast<TKvxNiceSpeedButton *>(panel->Controls(0));
    }
    if (aItem->Button) {
        aItem->Button->SetDown(true);
        if (!aItem->Caption.isEmpty())
            aItem->Button->SetCaption(aItem->Caption);
    }
    SelectItem(aItem, false);
}

void TMultiFormsObj::ReleaseCurrent()
{
    if (!CurrentItem)
        return;
    if (CurrentItem->Button)
        CurrentItem->Button->SetDown(false);
    if (CurrentItem->EditForm)
        CurrentItem->EditForm->Hide();
    CurrentItem = nullptr;
}

void TMultiFormsObj::SelectItem(TMultiFormsItem *aItem, bool withShow)
{
    if (!aItem || !aItem->Button)
        return;
    CurrentItem = aItem;
    aItem->Button->SetDown(true);
    KvxMent32Global::g_CurrentConnection = aItem->Connection;
    if (TKvxDBModule *viewModule = SearchForm ? SearchForm->ViewModule() : nullptr;
        viewModule && aItem->Modul)
        viewModule->SetCurrentModuleVar(aItem->Modul);
    TKvxDBEditForm *const form = aItem->EditForm;
    SetRecIdDocListare(aItem->Connection, EditFormRecordCode(form));
    if (!form)
        return;
    if (TKvxTitleBar *bar = form->TitleBar()) {
        const TKvxSQLConnection *current = KvxMent32Global::g_CurrentConnection;
        bar->SetCaption(form->Caption() + QStringLiteral("  ***Module: ") +
                        (current ? current->Name() : QString()) + u'.' +
                        (aItem->Modul ? aItem->Modul->Name() : QString()));
    }
    form->MultiFormCaption();
    if (withShow)
        form->Show();
    if (form->Visible())
        form->SetFocus();
}

void TMultiFormsObj::SetNextForm()
{
    for (auto it = Items.rbegin(); it != Items.rend(); ++it) {
        if (*it) {
            SelectItem(*it, true);
            return;
        }
    }
    if (SearchForm)
        SearchForm->ReloadMulti();
}

void TMultiFormsObj::ForgetItem(TMultiFormsItem *aItem)
{
    // A slot reused while its item was still open holds the newer item.
    if (aItem->Index >= 0 && aItem->Index < MaxForms &&
        Items[static_cast<size_t>(aItem->Index)] == aItem)
        Items[static_cast<size_t>(aItem->Index)] = nullptr;
    CurrentItem = nullptr;
}

// --- Registration ------------------------------------------------------------------------------

void KvxDBDataModule::RegisterClasses()
{
    RegisterClass<TKvxDBModule>();
}
