#pragma once
// Shared by the tests of the configured rules and design SQL: the three dictionaries a host
// hands the framework, read from the admin-schema tables of the test database (fixture
// 051_rules.sql) on a connection the test gives, and installed as the framework's providers
// for as long as the object lives.
//   Actions   the configured actions, ordered by document type, kind and type;
//   DocTypes  the validated document types, indexed on the document type;
//   Fields    the field dictionary, indexed on "TABELA" and "CAMP".
// Tests change the tables first (or call Reload after) and install only the providers a case
// needs.

#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxDBTables.h"

class TKvxRulesDictionaries
{
public:
    explicit TKvxRulesDictionaries(TSQLConnection *connection)
        : Actions(nullptr)
        , DocTypes(nullptr)
        , Fields(nullptr)
        , FConnection(connection)
    {
        Actions.SetConnection(connection);
        Actions.SQL()->SetText(QStringLiteral(
            "SELECT * FROM vurevero.cfgactions ORDER BY tipdoc, tipsql, tip, codcfgactions"));
    }

    ~TKvxRulesDictionaries() { Uninstall(); }

    TKvxRulesDictionaries(const TKvxRulesDictionaries &) = delete;
    TKvxRulesDictionaries &operator=(const TKvxRulesDictionaries &) = delete;

    // Reads the three tables (again).
    void Reload()
    {
        Actions.Close();
        Actions.Open();
        Actions.FetchAll();
        Copy(DocTypes, QStringLiteral("SELECT * FROM vurevero.cfgtipdoc"),
             QStringLiteral("tipdoc"));
        Copy(Fields, QStringLiteral("SELECT * FROM vurevero.dictcampuri"),
             QStringLiteral("TABELA;CAMP"));
    }

    // Reads the tables and installs the providers asked for; the others answer nil.
    void Install(bool actions = true, bool docTypes = true, bool fields = true)
    {
        Reload();
        using namespace KvxDBTables;
        SetActionsDictionaryProvider(
            actions ? TActionsDictionaryProvider([this](bool) { return &Actions; }) : nullptr);
        SetDocTypesDictionaryProvider(
            docTypes ? TDictionaryProvider([this](bool) -> TMemTable * { return &DocTypes; })
                     : nullptr);
        SetFieldsDictionaryProvider(
            fields ? TDictionaryProvider([this](bool) -> TMemTable * { return &Fields; })
                   : nullptr);
    }

    static void Uninstall()
    {
        KvxDBTables::SetActionsDictionaryProvider(nullptr);
        KvxDBTables::SetDocTypesDictionaryProvider(nullptr);
        KvxDBTables::SetFieldsDictionaryProvider(nullptr);
    }

    TKvxDBSQLTable Actions;
    TKvxDBMemTable DocTypes;
    TKvxDBMemTable Fields;

private:
    void Copy(TKvxDBMemTable &table, const QString &sql, const QString &index)
    {
        TKvxDBSQLTable query(nullptr);
        query.SetConnection(FConnection);
        query.SQL()->SetText(sql);
        table.Close();
        table.SetProvider(&query);
        table.SetIndexFieldNames(index);
    }

    TSQLConnection *FConnection;
};
