#pragma once
// The host's field dictionary and its value lists on memory tables, for the tests of the
// predefined values of a field.

#include "framework/data/KvxDBTables.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QStringList>

// A test provider of the host's field dictionary and its value list, on memory tables: the
// dictionary's rows are read by position (6 field name, 8 marker, 22 number of values).
class TestDictionaryProvider
{
public:
    TestDictionaryProvider()
    {
        for (int i = 0; i <= 22; ++i) {
            QString name = QStringLiteral("C%1").arg(i);
            if (i == 1)
                name = QStringLiteral("NUMETABELA");
            if (i == 6)
                name = QStringLiteral("NUMECAMP");
            Fields.FieldDefs().Add(name, i == 22 ? ftInteger : ftString, i == 22 ? 0 : 40);
        }
        Fields.CreateDataSet();
        Fields.AddIndex(QStringLiteral("TBL_FLD"), QStringLiteral("NUMETABELA;NUMECAMP"));
        Fields.AddIndex(QStringLiteral("BY_CODE"), QStringLiteral("C0"));
        Values.FieldDefs().Add(QStringLiteral("NUMETABELA"), ftString, 40);
        Values.FieldDefs().Add(QStringLiteral("NUMECAMP"), ftString, 40);
        Values.FieldDefs().Add(QStringLiteral("Ordine"), ftInteger);
        Values.FieldDefs().Add(QStringLiteral("Valoare"), ftString, 80);
        Values.CreateDataSet();
        Values.AddIndex(QStringLiteral("TBL_FLD"), QStringLiteral("NUMETABELA;NUMECAMP;Ordine"));
        Values.SetIndexName(QStringLiteral("TBL_FLD"));
        KvxDBTables::SetFieldsDictionaryProvider([this](bool) { return &Fields; });
        KvxDBTables::SetFieldValuesDictionaryProvider([this](bool) { return &Values; });
        KvxDBTables::SetDictionaryModeProvider([this] { return Mode; });
    }
    ~TestDictionaryProvider()
    {
        KvxDBTables::SetFieldsDictionaryProvider(nullptr);
        KvxDBTables::SetFieldValuesDictionaryProvider(nullptr);
        KvxDBTables::SetDictionaryModeProvider(nullptr);
    }
    void AddField(const QString &table, const QString &field, const QString &marker, int count,
                  const QStringList &values)
    {
        Fields.Append();
        Fields.Fields().Fields(0)->SetAsString(table + field);
        Fields.Fields().Fields(1)->SetAsString(table);
        Fields.Fields().Fields(6)->SetAsString(field);
        Fields.Fields().Fields(8)->SetAsString(marker);
        Fields.Fields().Fields(22)->SetAsInteger(count);
        Fields.Post();
        for (int i = 0; i < values.size(); ++i)
            Values.AppendRecord({table, field, i, values[i]});
    }
    TMemTable Fields{nullptr};
    TMemTable Values{nullptr};
    int Mode = 0;
};
