#pragma once
// The sample's data module: the customers (CLIENTI) and orders (COMENZI) of the company
// schema, each a master table over its work table with its package, the orders' lines
// (COMENZI_LINII) a detail table of the orders, saved with them, and the views over them:
// "Clienti", a plain SQL-filtered view shown in the search form; "Comenzi", a detailed view
// shown in the browse form inside the main window; and "AlegereComanda", a plain view of the
// orders' table that the customer's order picker chooses from (a picker's view is never
// detailed). The order's state shows in both orders' grids through the column's value list.

#include "framework/data/KvxDBDataModule.h"

class TKvxDBDataViewInfo;
class TKvxDBDetailTable;
class TKvxDBMasterTable;

class TSampleModule : public TKvxDBModule
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSampleModule(TComponent *owner)
        : TKvxDBModule(owner)
    {}

    TKvxDBMasterTable *Clienti = nullptr;
    TKvxDBMasterTable *Comenzi = nullptr;
    TKvxDBDetailTable *LiniiComenzi = nullptr;
    TKvxDBDataViewInfo *VClienti = nullptr;
    TKvxDBDataViewInfo *VComenzi = nullptr;
    TKvxDBDataViewInfo *VAlegereComanda = nullptr;

    // The view identifiers the main window and the pickers open the views with.
    static constexpr int IdentClienti = 1;
    static constexpr int IdentComenzi = 2;
    static constexpr int IdentAlegere = 3;
    // The customers' document type: its form actions (queries a designed button shows on a
    // grid, validations run when a customer is saved) are configured for it.
    static constexpr int ClientDocType = 601;

protected:
    void BuildComponents() override;
};

namespace SampleModule {
// The application's shared module: the main window holds it while it lives, each detailed view
// and each picker's view once more (TKvxDBModule::AllocModule and ReleaseModule count them).
inline TKvxDBModule *g_Shared = nullptr;
// Counts one more holder of the shared module (making it on first use) and answers it.
TSampleModule *Hold();
// A view description of the shared module by name; nil when there is none.
TKvxDBDataViewInfo *View(const QString &name);
// The texts of the customer categories and of the order states, as "value==text" lines.
QStringList CategoryItems();
QStringList StateItems();
// Registers the module and the edit forms with the class registry.
void RegisterClasses();
} // namespace SampleModule
