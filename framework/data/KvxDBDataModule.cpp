/*
 * Manages data modules that open and close their tables along with their own lifetime and can be
 * shared by counted users. AllocModule makes the instance on first use through MakeShared, or
 * hands out the existing one while the schema matches; ReleaseModule deletes it with its last
 * user. A module made at run time gets its connection from two thread-local slots, which a scope
 * object fills and the constructor empties. Outside design mode DoCreate then opens the tables,
 * and the destructor closes them and clears the holder's variable. Module variables are kept apart
 * by connection name.
 */
#include "framework/data/KvxDBDataModule.h"

#include "framework/base/ComponentProps.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxDebug.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/Permissions.h"
#include "platform/db/Field.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Threads.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Dialogs.h"

namespace {

// The connection of the module being made by Create2, consumed by its constructor.
thread_local bool t_RunTimeCreation = false;
// One slot per thread, so a module being made on one thread cannot take the connection meant for
// another.
thread_local TSQLConnection *t_RunTimeConnection = nullptr;

} // namespace

// --- TKvxDBModule ------------------------------------------------------------------------------

TKvxDBModule::TRunTimeCreation::TRunTimeCreation(TSQLConnection *useSQLConnection)
{
    t_RunTimeCreation = true;
    t_RunTimeConnection = useSQLConnection;
}

TKvxDBModule::TRunTimeCreation::~TRunTimeCreation()
{
    // The constructor normally has emptied both slots by now. Clearing them again covers a
    // creation that throws before reaching it, whose connection would otherwise go to the next
    // module made on this thread.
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
    // Closing tables can raise, and an exception that left a destructor would end the program, so
    // it is reported here instead.
    try {
        if (ComponentState().testFlag(csDesigning))
            delete FPlaceholder.data();
        else
            ActivateTables(false);
    } catch (...) {
        ReportException(std::current_exception());
    }
    // FAddr is the variable MakeShared filled. Clearing it here also covers a module destroyed by
    // its owner rather than by ReleaseModule, so the next AllocModule sees null and makes a new
    // one.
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
    // Tables go in component order, and those without ModuleOpen are left as they are in both
    // directions. An exception from Open or Close ends the loop, so later tables keep their state.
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
    // Each component is offered the connection under all three names, since datasets of different
    // classes call the property differently.
    for (int i = 0; i < ComponentCount(); ++i)
        for (const QString &propName : PropNames)
            ComponentProps::SetConnectionProperty(Components(i), propName, value);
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
        // A detail slot may be empty, so each one is tested before its extension tables are
        // detached.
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
    // The variable is assigned only once construction has succeeded. FAddr keeps its address
    // below, so it must be a variable that outlives the module and not a passing local.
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
    // VarKey uses the connection's name, so from here on the variable getters read the values
    // stored under the new connection.
    module->FSQLConnection = useSQLConnection;
    // Schemas are compared, not connection pointers: another connection to the same schema just
    // adds a user, 1 becoming 2.
    if (module->LastAdmin == KvxSQLConnection::SchemaOf(useSQLConnection)) {
        ++module->FUseCount;
        if (module->OnAlloc)
            module->OnAlloc(module);
        return;
    }
    // The connection now belongs to another company: the module's data are not its data.
    const QString oldName = module->Name();
    KvxUserTalk::Show(
        Format(MLCtrl32Text(&TMLCtrl32::mlEroareDeConexiuneLaModululsincercRefacereaConexiunii),
               {oldName}),
        MLCtrl32Text(&TMLCtrl32::mlAtentie), mtWarning);
    delete module;
    module = nullptr;
    try {
        MakeShared(module, moduleClass, useSQLConnection);
    } catch (...) {
        // MakeShared can still fail after assigning the variable, while it reads the schema. Null
        // makes the next AllocModule start afresh instead of counting users on a half-prepared
        // module.
        module = nullptr;
        KvxUserTalk::Show(
            MLCtrl32Text(
                &TMLCtrl32::
                    mlNeconcordantaIntreFirmaDeLucruSiAdminulConexiuniioptiuneBlocataAutomatDinMotiveDeSecuritq),
            oldName, mtError);
        Abort();
    }
    KvxUserTalk::Show(
        MLCtrl32Text(
            &TMLCtrl32::mlReconectareReusitavaRugamSaInformatiProducatorulDespreAcestIncident),
        module->Name(), mtInformation);
}

void TKvxDBModule::ReleaseModule(TKvxDBModule *&module)
{
    if (!module)
        return;
    // With two users the first release leaves 1 and returns; the second reaches 0 and deletes. The
    // test keeps the count from going below zero.
    if (module->FUseCount > 0)
        --module->FUseCount;
    if (module->FUseCount != 0)
        return;
    // The caller's variable is emptied before the delete, so code that runs during destruction
    // finds null there and not a module being taken apart.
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
    // An index named Year on a connection named Main gives the key "Year|Main"; without a
    // connection the part after the bar is empty. Setters and getters must both build their keys
    // here, or a stored value would not be found again.
    const QString connectionName = FSQLConnection ? FSQLConnection->Name() : QString();
    return GetPropNameByIndex(index) + u'|' + connectionName;
}

void TKvxDBModule::SetIntVar(int index, qint64 valoare)
{
    FModuleIntProps.insert(VarKey(index), valoare);
}

qint64 TKvxDBModule::GetIntVar(int index) const
{
    // A variable that was not set reads as 0, so callers cannot tell it from a stored 0.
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
    // An unset date comes back as the zero date value, not as an error.
    return FModuleDateProps.value(VarKey(index), 0.0);
}

// --- Registration ------------------------------------------------------------------------------

void KvxDBDataModule::RegisterClasses()
{
    RegisterClass<TKvxDBModule>();
}
