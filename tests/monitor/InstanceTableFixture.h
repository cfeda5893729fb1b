#pragma once
// The instance table as the main form sets it up, with its password rules, for the tests.

#include "framework/data/KvxDBTables.h"
#include "monitor/RestInstances.h"

struct TInstanceTable
{
    TInstanceTable()
    {
        RestInstances::DefineInstanceFields(&Table);
        TField *pass = Table.FieldByName(QStringLiteral("AuthPass"));
        pass->OnGetText = RestInstances::AuthPassGetText;
        pass->OnSetText = RestInstances::AuthPassSetText;
    }
    void Add(const QString &folder, const QString &suffix, const QString &password = {},
             int port = 0)
    {
        Table.Append();
        Table.FieldByName(QStringLiteral("Port"))->SetAsInteger(port);
        Table.FieldByName(QStringLiteral("Folder"))->SetAsString(folder);
        Table.FieldByName(QStringLiteral("Sufix"))->SetAsString(suffix);
        Table.FieldByName(QStringLiteral("AuthPass"))->SetText(password);
        Table.FieldByName(QStringLiteral("Stare"))->SetAsString(QStringLiteral("?"));
        Table.Post();
    }
    QString Value(const char *field) const
    {
        return Table.FieldByName(QLatin1String(field))->AsString();
    }
    TKvxDBMemTable Table{nullptr};
};
