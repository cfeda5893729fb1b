#pragma once
// Small helpers shared by the database layer's tests.

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "tests/support/qt_printers.h"

#include <QStringList>
#include <memory>

// The instance list's nine fields, open and empty.
inline void DefineInstanceTable(TMemTable &table)
{
    table.Close();
    table.FieldDefs().Clear();
    table.FieldDefs().Add("Sufix", ftString, 60);
    table.FieldDefs().Add("Folder", ftString, 260);
    table.FieldDefs().Add("Service", ftString, 80);
    table.FieldDefs().Add("Port", ftInteger);
    table.FieldDefs().Add("HTTPS", ftInteger);
    table.FieldDefs().Add("AUTH", ftInteger);
    table.FieldDefs().Add("AuthUser", ftString, 100);
    table.FieldDefs().Add("AuthPass", ftString, 1024);
    table.FieldDefs().Add("Stare", ftString, 60);
    table.CreateDataSet();
}

inline void AppendInstance(TDataSet &table, const QString &folder, int port)
{
    table.Append();
    table.FieldByName("Folder")->SetAsString(folder);
    table.FieldByName("Port")->SetAsInteger(port);
    table.Post();
}

// The values of one field over all rows, in cursor order; the cursor ends on the last row.
inline QStringList Column(TDataSet &table, const QString &field)
{
    QStringList values;
    for (table.First(); !table.Eof(); table.Next())
        values << (table.FieldByName(field)->IsNull() ? QStringLiteral("<null>")
                                                      : table.FieldByName(field)->AsString());
    return values;
}

// A link that writes down every notification it hears.
class TRecordingLink : public TDataLink
{
public:
    QStringList Log;

protected:
    void ActiveChanged() override { Log << QStringLiteral("active"); }
    void DataSetChanged() override { Log << QStringLiteral("dataset"); }
    void DataSetScrolled(int distance) override
    {
        Log << QStringLiteral("scrolled %1").arg(distance);
    }
    void RecordChanged(TField *field) override
    {
        Log << (field ? QStringLiteral("record ") + field->FieldName() : QStringLiteral("record"));
    }
    void EditingChanged() override { Log << QStringLiteral("editing"); }
    void LayoutChanged() override { Log << QStringLiteral("layout"); }
};
