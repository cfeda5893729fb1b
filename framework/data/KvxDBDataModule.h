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
// TMultiFormsObj lets a browse form keep up to eight edit documents open, each on its own
// pooled connection and module; switching documents switches the process's current
// connection and the browse form's module variables. The set owns none of its items' forms,
// modules or connections.

#include "platform/db/SqlConnection.h"
#include "platform/rtl/DataModule.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Graphics.h"

#include <QHash>
#include <QPointer>
#include <array>
#include <span>
#include <type_traits>

class TKvxDBEditForm;
class TKvxDBMasterTable;
class TKvxDBSearchBaseForm;
class TKvxNiceSpeedButton;
class TKvxSQLConnection;
class TWinControl;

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

class TMultiFormsObj;

// One open document of a multi-document set.
class TMultiFormsItem
{
public:
    explicit TMultiFormsItem(TMultiFormsObj *aOwner);
    // Frees its slot, gives its sub-panel and button back, leaves the set without current item.
    ~TMultiFormsItem();
    TMultiFormsItem(const TMultiFormsItem &) = delete;
    TMultiFormsItem &operator=(const TMultiFormsItem &) = delete;

    // Stores the caption and puts it on the button when there is one.
    void SetCaption(const QString &s);

    QPointer<TKvxSQLConnection> Connection;
    QPointer<TKvxDBModule> Modul;
    QPointer<TKvxDBEditForm> EditForm;
    // Set by the browse forms; not used here.
    QPointer<QObject> View;
    // The set; nil once the set is gone.
    TMultiFormsObj *Owner = nullptr;
    QPointer<TWinControl> Panel;
    QPointer<TKvxNiceSpeedButton> Button;
    qint32 Index = -1;
    QString Caption;
};

class TMultiFormsObj
{
public:
    static constexpr qint32 MaxForms = 8;

    TMultiFormsObj(TKvxDBModule *aOrigModul, TKvxDBSearchBaseForm *aSearchForm);
    // Items still open outlive the set: they forget it.
    ~TMultiFormsObj();
    TMultiFormsObj(const TMultiFormsObj &) = delete;
    TMultiFormsObj &operator=(const TMultiFormsObj &) = delete;

    // The slot colour of a slot number (modulo 8).
    static TColor SlotColor(qint32 index);

    qint32 ItemsCount() const;
    // True, after a warning, when every slot is taken: callers ask before NewItem.
    bool TooManyForms() const;
    // Stores the item in the first free slot (the last slot taken when none is free).
    void NewItem(TMultiFormsItem *aItem);
    // Makes the item current in its slot's colours, its button pressed.
    void EngageCurrent(TMultiFormsItem *aItem);
    void ReleaseCurrent();
    // Makes the item's connection and module variables current; with withShow its form shows.
    void SelectItem(TMultiFormsItem *aItem, bool withShow);
    // Selects the open document of the highest slot; with none open the browse form returns
    // to its own connection and module variables.
    void SetNextForm();

    QPointer<TKvxSQLConnection> MainConnection;
    QPointer<TKvxDBModule> OrigModul;
    QPointer<TKvxDBSearchBaseForm> SearchForm;
    qint32 Cate = MaxForms;
    std::array<TMultiFormsItem *, MaxForms> Items{};
    qint32 ItemIndex = -1;
    // One sub-panel per slot (its Tag the slot number), each with its button first; the
    // buttons stay down only with a group index and all-up allowed.
    QPointer<TWinControl> PBtn;
    TMultiFormsItem *CurrentItem = nullptr;
    // Set by the browse forms; not used here.
    bool SkipDownEvent = false;

private:
    friend class TMultiFormsItem;
    void ForgetItem(TMultiFormsItem *aItem);
};

namespace KvxDBDataModule {
// The host's object module, which shows an object's record; nil until a host installs it.
inline QPointer<TKvxDBModule> g_ObjectsModule;

// Registers the module's classes; for the framework's start-up list.
void RegisterClasses();
} // namespace KvxDBDataModule
