#pragma once
// Data modules and the multi-document set.
//
// TKvxDBModule owns a document's tables and gives them its connection. Forms share one module
// through AllocModule/ReleaseModule and a use count; a module whose connection moved to
// another company schema is made again. Module variables are kept per connection: a
// descendant declares each as a property over the Get/Set...Var accessors, named in its table
// of (property name, index), so every open document (each on its own connection) has its own
// values.
//
// The multi-document set of the browse forms over these modules is a window matter and lives
// with the forms (framework/forms/KvxMultiForms.h).

#include "platform/db/SqlConnection.h"
#include "platform/rtl/DataModule.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Graphics.h"

#include <QHash>
#include <QPointer>
#include <span>
#include <type_traits>

class TKvxDBMasterTable;
class TKvxSQLConnection;

// The data module's placeholder connection: something a data module binds to while it is
// designed, without a connection definition of its own. Components are not streamed into
// stored forms in this framework, so there is nothing for it to hold back.
class TNotPersistentSQLConnection : public TSQLConnection
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TNotPersistentSQLConnection(TComponent *owner)
        : TSQLConnection(owner)
    {}
};

// One module variable of a module class: the property that reads it and its index.
struct TKvxModuleVarIndex
{
    const char *PropName;
    int Index;
};

class TKvxDBModule : public TDataModule
{
    Q_OBJECT
    Q_PROPERTY(TSQLConnection *SQLConnection READ SQLConnection WRITE SetSQLConnection STORED false)
public:
    // Makes a module for the run time, as AllocModule does.
    using TKvxDBModuleClass = TKvxDBModule *(*)(TComponent *owner,
                                                TSQLConnection *useSQLConnection);

    // The building constructor: TDataModule::Create<T>(owner) makes the components, then
    // opens the tables (at design time it binds the module to a placeholder connection).
    Q_INVOKABLE explicit TKvxDBModule(TComponent *owner);
    ~TKvxDBModule() override;

    // The run-time constructor: the module holds useSQLConnection from the start of its build
    // (without the setter's pass, so its tables keep the connection they are built with), then
    // its tables open.
    template<class T>
    static T *Create2(TComponent *owner, TSQLConnection *useSQLConnection)
    {
        static_assert(std::is_base_of_v<TKvxDBModule, T>, "only data modules");
        const TRunTimeCreation creation(useSQLConnection);
        return TDataModule::Create<T>(owner);
    }
    template<class T>
    static TKvxDBModuleClass ModuleClass()
    {
        return [](TComponent *owner, TSQLConnection *connection) -> TKvxDBModule * {
            return Create2<T>(owner, connection);
        };
    }

    // The one way to obtain a shared module: made (owned by the application) when module is
    // nil, else counted once more; made again, after telling the user, when the connection now
    // belongs to another company schema. A failed re-creation is told and ends in a silent
    // abort.
    static void AllocModule(TKvxDBModule *&module, TKvxDBModuleClass moduleClass,
                            TSQLConnection *useSQLConnection);
    template<class T>
    static void AllocModule(TKvxDBModule *&module, TSQLConnection *useSQLConnection)
    {
        AllocModule(module, ModuleClass<T>(), useSQLConnection);
    }
    // Counts one holder less; the last one frees the module and sets module to nil.
    static void ReleaseModule(TKvxDBModule *&module);

    // Opens (or closes) every owned framework table marked ModuleOpen, in component order.
    void ActivateTables(bool value);
    // The first owned master table, or nil.
    TKvxDBMasterTable *MasterTable() const;
    // Whether there is a master table and it is browsing (neither editing nor closed).
    bool MasterBrowsing() const;
    // Empties the extension tables of the master and of each of its details; nothing without
    // a master table.
    void Reset_TblExtensions();

    // Shows the record with that code; nothing in the base.
    virtual void ShowRecord(qint64 cod, const QString &fldName);
    // Copies another instance's module variables into this one; a descendant used in a
    // multi-document set overrides it, the base only tells the user.
    virtual void SetCurrentModuleVar(TKvxDBModule *aModuleVar);

    TSQLConnection *SQLConnection() const { return FSQLConnection; }
    // Stores it and gives it to every owned component with a connection property.
    void SetSQLConnection(TSQLConnection *value);

    qint32 UseCount() const { return FUseCount; }
    // The variable that holds the module; the module clears it when it goes.
    TKvxDBModule **Addr() const { return FAddr; }
    void SetAddr(TKvxDBModule **value) { FAddr = value; }

    // The property whose index is index, in the class's declaration order; empty when none.
    QString GetPropNameByIndex(int index) const;
    void SetIntVar(int index, qint64 valoare);
    qint64 GetIntVar(int index) const;
    void SetStrVar(int index, const QString &valoare);
    QString GetStrVar(int index) const;
    void SetBoolVar(int index, bool valoare);
    bool GetBoolVar(int index) const;
    void SetDateVar(int index, TDateTime valoare);
    TDateTime GetDateVar(int index) const;

    // The connection schema the module was made for.
    QString LastAdmin;
    // Fired when the module is handed out again.
    TNotifyEvent OnAlloc;

protected:
    // The class's module variables: (property name, index), in declaration order.
    virtual std::span<const TKvxModuleVarIndex> ModuleVarIndexes() const { return {}; }
    void DoCreate() override;

private:
    // Marks the modules made while it lives as made by Create2 with that connection.
    class TRunTimeCreation
    {
    public:
        explicit TRunTimeCreation(TSQLConnection *useSQLConnection);
        ~TRunTimeCreation();
        TRunTimeCreation(const TRunTimeCreation &) = delete;
        TRunTimeCreation &operator=(const TRunTimeCreation &) = delete;
    };

    // Makes a shared module into module, counted once, its schema remembered.
    static void MakeShared(TKvxDBModule *&module, TKvxDBModuleClass moduleClass,
                           TSQLConnection *useSQLConnection);
    QString VarKey(int index) const;

    qint32 FUseCount = 0;
    QPointer<TSQLConnection> FSQLConnection;
    QPointer<TNotPersistentSQLConnection> FPlaceholder;
    TKvxDBModule **FAddr = nullptr;
    bool FRunTimeCreated = false;
    QHash<QString, qint64> FModuleIntProps;
    QHash<QString, QString> FModuleStrProps;
    QHash<QString, bool> FModuleBoolProps;
    QHash<QString, TDateTime> FModuleDateProps;
};

namespace KvxDBDataModule {
// The host's object module, which shows an object's record; nil until a host installs it.
inline QPointer<TKvxDBModule> g_ObjectsModule;

// Registers the module's classes; for the framework's start-up list.
void RegisterClasses();
} // namespace KvxDBDataModule
