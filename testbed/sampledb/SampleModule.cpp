#include "testbed/sampledb/SampleModule.h"

#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/ClassRegistry.h"
#include "testbed/sampledb/SampleEditForms.h"

namespace {

const TKvxDBEditMode AllOperations =
    TKvxDBEditMode(eoAdd | eoAddChild | eoView | eoEdit | eoDelete);

// The fixture's user 8 holds this right with every access bit and the empty filter.
const QString SampleRight = QStringLiteral("VW_63");

// A code's column: wide enough for a ten-digit code in the grid's font.
constexpr int CodeColumnWidth = 85;

TKvxDBMasterTable *MakeMaster(TSampleModule *module, const QString &name, const QString &table,
                              const QString &key)
{
    auto *master = new TKvxDBMasterTable(module);
    master->SetName(name);
    master->SetConnection(module->SQLConnection());
    master->SetTableName(table);
    master->UpdateOptions().KeyFields = key;
    return master;
}

TKvxDBDataViewInfo *MakeView(TSampleModule *module, const QString &name, const QString &caption,
                             TKvxDBMasterTable *table, const QString &package, const QString &sql)
{
    auto *info = new TKvxDBDataViewInfo(module);
    info->SetName(name);
    info->SetCaption(caption);
    info->SetTable(table);
    info->Package = package;
    info->SetEditMode(AllOperations);
    info->SetPermissionName(SampleRight);
    info->SetViewMode(vmQuery);
    info->SetSQLFiltered(true);
    info->SetSQLText(sql);
    info->SetEditOnDblClick(true);
    return info;
}

// A CASE over a code column giving the texts of its "value==text" lines.
QString CaseText(const QString &column, const QStringList &items)
{
    QString sql = QStringLiteral("CASE ") + column;
    for (const QString &item : items) {
        const qsizetype split = item.indexOf(QStringLiteral("=="));
        sql += QStringLiteral(" WHEN ") + item.left(split) + QStringLiteral(" THEN '") +
               item.mid(split + 2) + u'\'';
    }
    return sql + QStringLiteral(" END");
}

} // namespace

void TSampleModule::BuildComponents()
{
    SetName(QStringLiteral("SampleModule"));
    Clienti = MakeMaster(this, QStringLiteral("Clienti"), QStringLiteral("TMP_CLIENTI"),
                         QStringLiteral("CODCLIENT"));
    Comenzi = MakeMaster(this, QStringLiteral("Comenzi"), QStringLiteral("TMP_COMENZI"),
                         QStringLiteral("CODCOMANDA"));
    Clienti->TipDocTbl = ClientDocType;
    // The order's lines: read with the order into their work table by the package's
    // GOTORECORD, edited in memory under temporary keys below zero, and written back by the
    // order's save (POSTRECORDS), numbered 1, 2, 3 ... in the order they show.
    auto *ordersSource = new TDataSource(this);
    ordersSource->SetName(QStringLiteral("DSComenzi"));
    ordersSource->SetDataSet(Comenzi);
    LiniiComenzi = new TKvxDBDetailTable(this);
    LiniiComenzi->SetName(QStringLiteral("LiniiComenzi"));
    LiniiComenzi->SetConnection(SQLConnection());
    LiniiComenzi->SetTableName(QStringLiteral("TMP_COMENZI_LINII"));
    LiniiComenzi->UpdateOptions().KeyFields = QStringLiteral("CODLINIE");
    LiniiComenzi->SetMasterSource(ordersSource);
    LiniiComenzi->SetMasterFields(QStringLiteral("CODCOMANDA"));
    LiniiComenzi->SetIndexFieldNames(QStringLiteral("CODCOMANDA"));
    LiniiComenzi->SetAutoNumberingFieldName(QStringLiteral("NRCRT"));
    LiniiComenzi->SetMasterTable(Comenzi);
    Comenzi->MainDetail = LiniiComenzi;

    // The views read through an outer select, so that the filter row's conditions also reach
    // the decoded columns.
    const QString clientsSelect =
        QStringLiteral("SELECT c.codclient, c.denumire, c.datainreg, c.plafon, ") +
        CaseText(QStringLiteral("c.categorie"), SampleModule::CategoryItems()) +
        QStringLiteral(" AS categorie, CASE c.activ WHEN 1 THEN 'Da' ELSE 'Nu' END AS activ, "
                       "m.nrdoc AS comanda");
    const QString clientsFrom = QStringLiteral(
        "FROM firma1.clienti c LEFT JOIN firma1.comenzi m ON m.codcomanda = c.codcomanda");
    const auto clientsView = [](const QString &inner) {
        return QStringLiteral("SELECT * FROM (") + inner +
               QStringLiteral(") v <where_filter> ORDER BY codclient");
    };
    // One customer by its code, with the view's columns: a saved record joins the filtered
    // view (and becomes its current row) even when the filter would not take it.
    const auto clientByCode = [](const QString &inner) {
        return QStringLiteral("SELECT * FROM (") + inner +
               QStringLiteral(") v WHERE codclient = <pk_code>");
    };
    VClienti =
        MakeView(this, QStringLiteral("VClienti"), QStringLiteral("Clienti"), Clienti,
                 QStringLiteral("PKG_CLIENTI"), clientsView(clientsSelect + u' ' + clientsFrom));
    VClienti->SetSQLFilteredByPKText(clientByCode(clientsSelect + u' ' + clientsFrom));
    // A user may add columns, joins and a filter to the customers ("Coloane suplimentare" in
    // the search form): before each open the view takes them into its inner select, where the
    // customers are "c" and their order "m".
    VClienti->AreColoaneSuplimentare = true;
    VClienti->OnCustomizeSqlText = [this, clientsSelect, clientsFrom, clientsView,
                                    clientByCode](QObject *) {
        const QString inner = VClienti->SpliceSQLConfig(clientsSelect, clientsFrom);
        VClienti->SetSQLText(clientsView(inner));
        VClienti->SetSQLFilteredByPKText(clientByCode(inner));
    };
    // The search form takes the description's size: without one it would open as a speck.
    VClienti->SetWidth(720);
    // A picker's text comes from the server: the view, filtered, may not hold the picked row.
    VClienti->SetInfoDecodeTable(QStringLiteral("firma1.clienti"));
    VClienti->SetDecodeFromServerObj(true);
    VClienti->SetHeight(400);
    VClienti->SetEditClass<TFrmClient>();
    // The columns' widths add up to no more than the grid's width in the form's size: the grid
    // takes missing pixels from every column alike, which would cut the narrow ones' titles.
    // The codes' columns fit the longest codes (ten digits, as 4294967401).
    VClienti->AddColumn(QStringLiteral("CODCLIENT"), QStringLiteral("Cod"), CodeColumnWidth);
    VClienti->AddColumn(QStringLiteral("DENUMIRE"), QStringLiteral("Denumire"), 145);
    VClienti->AddColumn(QStringLiteral("DATAINREG"), QStringLiteral("Data inregistrarii"), 120);
    VClienti->AddColumn(QStringLiteral("PLAFON"), QStringLiteral("Plafon"), 80);
    VClienti->AddColumn(QStringLiteral("CATEGORIE"), QStringLiteral("Categorie"), 120);
    VClienti->AddColumn(QStringLiteral("ACTIV"), QStringLiteral("Activ"), 50);
    VClienti->AddColumn(QStringLiteral("COMANDA"), QStringLiteral("Comanda"), CodeColumnWidth);

    // Both orders' views read the state as its code in text: the grid's column shows the
    // state's text for it, and the filter row's cell takes that text (the filter language
    // reads a value list on text columns).
    const QString ordersSelect = QStringLiteral(
        "SELECT * FROM (SELECT m.codcomanda, m.nrdoc, m.datadoc, m.valoare, "
        "CAST(m.stare AS varchar(2)) AS stare, CASE m.urgent WHEN 1 THEN 'Da' ELSE 'Nu' END "
        "AS urgent, c.denumire AS client FROM firma1.comenzi m "
        "LEFT JOIN firma1.clienti c ON c.codclient = m.codclient) v ");
    VComenzi = MakeView(this, QStringLiteral("VComenzi"), QStringLiteral("Comenzi"), Comenzi,
                        QStringLiteral("PKG_COMENZI"),
                        ordersSelect + QStringLiteral("<where_filter> ORDER BY codcomanda"));
    VComenzi->SetSQLFilteredByPKText(ordersSelect + QStringLiteral("WHERE codcomanda = <pk_code>"));
    VComenzi->SetDetailed(true);
    VComenzi->SetWidth(720);
    VComenzi->SetHeight(400);
    VComenzi->SetEditClass<TFrmComanda>();
    // The customer's order picker reads the orders' table whole and filters its rows in the
    // grid.
    VAlegereComanda =
        MakeView(this, QStringLiteral("VAlegereComanda"), QStringLiteral("Alegere comanda"),
                 Comenzi, QStringLiteral("PKG_COMENZI"),
                 QStringLiteral("SELECT codcomanda, nrdoc, datadoc, valoare, "
                                "CAST(stare AS varchar(2)) AS stare FROM firma1.comenzi "
                                "ORDER BY codcomanda"));
    VAlegereComanda->SetViewMode(vmTable);
    VAlegereComanda->SetSQLFiltered(false);
    VAlegereComanda->SetWidth(720);
    VAlegereComanda->SetInfoDecodeTable(QStringLiteral("firma1.comenzi"));
    VAlegereComanda->SetDecodeFromServerObj(true);
    VAlegereComanda->SetHeight(400);
    VAlegereComanda->SetEditClass<TFrmComanda>();
    for (TKvxDBDataViewInfo *info : {VComenzi, VAlegereComanda}) {
        info->AddColumn(QStringLiteral("CODCOMANDA"), QStringLiteral("Cod"), CodeColumnWidth);
        info->AddColumn(QStringLiteral("NRDOC"), QStringLiteral("Numar"), 80);
        info->AddColumn(QStringLiteral("DATADOC"), QStringLiteral("Data"), 90);
        info->AddColumn(QStringLiteral("VALOARE"), QStringLiteral("Valoare"), 90);
        TKvxDBColumn *state = info->AddColumn(QStringLiteral("STARE"), QStringLiteral("Stare"), 90);
        for (const QString &item : SampleModule::StateItems())
            state->PickList()->Add(item);
        state->SetTranslateValue(true);
    }
    VComenzi->AddColumn(QStringLiteral("URGENT"), QStringLiteral("Urgent"), 60);
    VComenzi->AddColumn(QStringLiteral("CLIENT"), QStringLiteral("Client"), 180);
}

namespace SampleModule {

QStringList CategoryItems()
{
    return {QStringLiteral("1==Persoana fizica"), QStringLiteral("2==Persoana juridica"),
            QStringLiteral("3==Institutie publica")};
}

QStringList StateItems()
{
    return {QStringLiteral("0==Noua"), QStringLiteral("1==In lucru"), QStringLiteral("2==Livrata")};
}

TSampleModule *Hold()
{
    TKvxDBModule::AllocModule<TSampleModule>(g_Shared, KvxMent32Global::g_CurrentConnection);
    return static_cast<TSampleModule *>(g_Shared);
}

TKvxDBDataViewInfo *View(const QString &name)
{
    return g_Shared ? qobject_cast<TKvxDBDataViewInfo *>(g_Shared->FindComponent(name)) : nullptr;
}

void RegisterClasses()
{
    // Built as the run-time modules are, so that one made by name has its tables.
    RegisterClass(&TSampleModule::staticMetaObject, [](TComponent *owner) -> TComponent * {
        return TDataModule::Create<TSampleModule>(owner);
    });
    RegisterEditFormClass<TFrmClient>();
    RegisterEditFormClass<TFrmComanda>();
}

} // namespace SampleModule
