// The grid of a form action's rows on a memory table with one field per type: columns by
// field type, the formats under the fixed format settings ("ora" stays text), the title bar,
// the heading and the layout name per document type and action; two actions keep two layouts.

#include "framework/sqltools/FrmSQLOnGrid.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FrmSQLOnGrid, ColumnsAndFormatsByFieldType)
{
    auto table = std::make_unique<TMemTable>(nullptr);
    table->FieldDefs().Add(QStringLiteral("Nume"), ftString, 20);
    table->FieldDefs().Add(QStringLiteral("Cant"), ftInteger);
    table->FieldDefs().Add(QStringLiteral("Pret"), ftFloat);
    table->FieldDefs().Add(QStringLiteral("Valoare"), ftFMTBcd, 2);
    table->FieldDefs().Add(QStringLiteral("Data"), ftDateTime);
    table->FieldDefs().Add(QStringLiteral("Activ"), ftBoolean);
    table->CreateDataSet();
    table->AppendRecord({QStringLiteral("Surub"), 12345, 1234.5, 3,
                         EncodeDate(2024, 3, 25) + EncodeTime(14, 5, 0, 0), true});
    TMemTable *rows = table.get();

    std::unique_ptr<TFrmSQLOnGrid> form(TForm::Create<TFrmSQLOnGrid>(nullptr));
    form->SetInfoTbl(QStringLiteral("Detalii factura"), std::move(table), QStringLiteral("7"),
                     QStringLiteral("3"), false);
    EXPECT_EQ(form->SaveName, QStringLiteral("SQLOnGrid_7_3"));
    form->Show();
    ASSERT_NE(form->TitleBar(), nullptr);
    EXPECT_TRUE(form->TitleBar()->Visible());
    EXPECT_EQ(form->TitleBar()->Caption(), QStringLiteral("Informatii"));
    EXPECT_LT(form->TitleBar()->Top(), form->PTitlu->Top());
    EXPECT_EQ(form->PTitlu->Caption(), QStringLiteral("Detalii factura"));
    ASSERT_EQ(form->Grid->Columns()->Count(), 6);
    const struct
    {
        const char *title;
        int dataType;
        const char *text;
    } columns[] = {
        {"NUME", 0, "Surub"},
        {"CANT", 1, "12.345"},
        {"PRET", 1, "1.234,5"},
        {"VALOARE", 1, "3,0"},
        {"DATA", 2, "25.03.2024,ora 14:05"},
        {"ACTIV", 0, nullptr},
    };
    for (int i = 0; i < 6; ++i) {
        TKvxDBColumn *column = form->Grid->Column(i);
        EXPECT_EQ(column->Title()->Caption(), QLatin1String(columns[i].title));
        EXPECT_EQ(column->DataType, columns[i].dataType) << columns[i].title;
        EXPECT_TRUE(column->Sortable && column->DynamicWidth());
        if (columns[i].text) {
            EXPECT_EQ(rows->Fields().Fields(i)->DisplayText().toStdString(), columns[i].text);
        }
    }
    form->Close();
}

// A column order set in one action's grid comes back with that action only: the other action
// of the same document type keeps the fields' order.
TEST(FrmSQLOnGrid, EachActionKeepsItsOwnLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ConfigFolder = dir.path() + u'/';
    const auto open = [](const QString &action) {
        auto table = std::make_unique<TMemTable>(nullptr);
        for (const char *name : {"Unu", "Doi", "Trei"})
            table->FieldDefs().Add(QLatin1String(name), ftString, 10);
        table->CreateDataSet();
        table->AppendRecord({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        std::unique_ptr<TFrmSQLOnGrid> form(TForm::Create<TFrmSQLOnGrid>(nullptr));
        form->SetInfoTbl(QStringLiteral("Actiune"), std::move(table), QStringLiteral("7"), action,
                         false);
        form->Show();
        return form;
    };
    const auto order = [](TFrmSQLOnGrid &form) {
        QStringList fields;
        for (int i = 0; i < form.Grid->Columns()->Count(); ++i)
            fields << form.Grid->Column(i)->FieldName();
        return fields.join(u',').toStdString();
    };
    {
        auto form = open(QStringLiteral("3"));
        // Moved only while the layout is edited, through the grid's configuration button.
        EXPECT_FALSE(form->Grid->Options() & dgColumnResize);
        ASSERT_TRUE(form->Grid->BConfig);
        form->Grid->BConfig->Click();
        EXPECT_TRUE(form->Grid->Options() & dgColumnResize);
        form->Grid->GetColumnByFieldName(QStringLiteral("Trei"))->SetIndex(0);
        form->Grid->BConfig->Click();
        form->Close();
    }
    for (const auto &[action, expected] :
         {std::pair{"3", "Trei,Unu,Doi"}, std::pair{"4", "Unu,Doi,Trei"}}) {
        auto form = open(QLatin1String(action));
        EXPECT_EQ(order(*form), expected) << action;
        form->Close();
    }
    ConfigFolder.clear();
}
