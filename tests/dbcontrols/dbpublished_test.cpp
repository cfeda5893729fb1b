#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/dbcontrols/DBControlsClasses.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Forms.h"
#include "tests/support/PublishedWalk.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A form built in code whose grid gets its columns and data source while it loads.
class TPeopleForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;

    TDBGrid *Grid = nullptr;
    TDBEdit *Edit = nullptr;
    int ColCountWhileBuilding = 0;

protected:
    void BuildComponents() override
    {
        SetBounds(0, 0, 500, 300);
        auto *table = new TMemTable(this);
        table->SetName(QStringLiteral("mtPeople"));
        table->FieldDefs().Add("ID", ftInteger);
        table->FieldDefs().Add("Name", ftString, 40);
        table->FieldDefs().Add("Oras", ftString, 40);
        table->CreateDataSet();
        table->AppendRecord({1, QStringLiteral("Ana"), QStringLiteral("Cluj")});
        auto *source = new TDataSource(this);
        source->SetName(QStringLiteral("dsPeople"));
        source->SetDataSet(table);

        Grid = new TDBGrid(this);
        Grid->SetParent(this);
        Grid->SetBounds(0, 0, 480, 200);
        for (const char *name : {"Name", "Oras"})
            Grid->Columns()->Add()->SetFieldName(QString::fromLatin1(name));
        SetPropAsString(Grid, QStringLiteral("DataSource"), QStringLiteral("dsPeople"));
        ColCountWhileBuilding = Grid->ColCount();

        Edit = new TDBEdit(this);
        Edit->SetParent(this);
        SetPropAsString(Edit, QStringLiteral("DataSource"), QStringLiteral("dsPeople"));
        SetPropAsString(Edit, QStringLiteral("DataField"), QStringLiteral("Name"));
    }
};

} // namespace

TEST(DBPublishedSurface, EveryRegisteredClassReadsAndWritesItsPropertiesAsText)
{
    RegisterDBControlsClasses();
    int classes = 0;
    const QStringList failures = published_walk::WalkRegisteredClasses(classes);
    EXPECT_GE(classes, 40);
    EXPECT_TRUE(GetClass(QStringLiteral("TDBGrid")));
    EXPECT_TRUE(GetClass(QStringLiteral("TDataSource")));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST(DBPublishedSurface, TheGridLaysOutOnceItsFormHasLoaded)
{
    std::unique_ptr<TPeopleForm> form(TForm::Create<TPeopleForm>(nullptr));
    EXPECT_NE(form->ColCountWhileBuilding, 3) << "no layout while the grid loads";
    EXPECT_EQ(form->Grid->ColCount(), 3) << "indicator and the two columns after Loaded";
    EXPECT_EQ(form->Grid->Columns()->Items(0)->Field()->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(GetPropAsString(form->Grid, QStringLiteral("DataSource")),
              QStringLiteral("dsPeople"));
    EXPECT_EQ(form->Edit->Field()->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(form->Edit->Text(), QStringLiteral("Ana"));

    EXPECT_THROW(
        SetPropAsString(form->Grid, QStringLiteral("DataSource"), QStringLiteral("mtPeople")),
        EPropertyError)
        << "a table is not a data source";
    EXPECT_EQ(form->Grid->DataSource(), form->FindComponent(QStringLiteral("dsPeople")));
}

#include "dbpublished_test.moc"
