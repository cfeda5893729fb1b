/*
 * Checks that the database controls can be set up and read back through property names and text.
 * One test walks the registered classes; the others create a small form whose grid and edit are
 * bound to a data source by its component name while the form is being built. Each test registers
 * the classes itself, so none depends on another having run.
 */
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
    // The grid's column count taken inside BuildComponents, kept so that a test can compare it
    // with the count after loading.
    int ColCountWhileBuilding = 0;

protected:
    // Runs while the form is being created, when the grid is still loading. The data source gets
    // its name before the grid and the edit refer to it as dsPeople.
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
    // The walk reports how many classes it visited. Without a lower bound, a walk over nothing
    // would list no failures and pass.
    EXPECT_GE(classes, 40);
    EXPECT_TRUE(GetClass(QStringLiteral("TDBGrid")));
    EXPECT_TRUE(GetClass(QStringLiteral("TDataSource")));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST(DBPublishedSurface, TheGridLaysOutOnceItsFormHasLoaded)
{
    RegisterDBControlsClasses();
    // Create() has run BuildComponents and finished loading when it returns, so both column counts
    // can be read here.
    std::unique_ptr<TPeopleForm> form(TForm::Create<TPeopleForm>(nullptr));
    EXPECT_NE(form->ColCountWhileBuilding, 3) << "no layout while the grid loads";
    EXPECT_EQ(form->Grid->ColCount(), 3) << "indicator and the two columns after Loaded";
    EXPECT_EQ(form->Grid->Columns()->Items(0)->Field()->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(GetPropAsString(form->Grid, QStringLiteral("DataSource")),
              QStringLiteral("dsPeople"));
    EXPECT_EQ(form->Edit->Field()->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(form->Edit->Text(), QStringLiteral("Ana"));

    // The name does belong to a component of the form, but one of the wrong type. The failed
    // assignment leaves the earlier source in place, as the check after it shows.
    EXPECT_THROW(
        SetPropAsString(form->Grid, QStringLiteral("DataSource"), QStringLiteral("mtPeople")),
        EPropertyError)
        << "a table is not a data source";
    EXPECT_EQ(form->Grid->DataSource(), form->FindComponent(QStringLiteral("dsPeople")));
}

TEST(DBPublishedSurface, GridColumnsByName)
{
    RegisterDBControlsClasses();
    std::unique_ptr<TPeopleForm> form(TForm::Create<TPeopleForm>(nullptr));
    TColumn *column = form->Grid->Columns()->Items(1);
    // A path can lead through sub-objects with dots, and its case does not matter, as
    // title.caption shows. Constants are written by name and read back the same way: clInfoBk goes
    // in and clInfoBk comes out.
    SetPropAsString(column, QStringLiteral("title.caption"), QStringLiteral("Localitate"));
    SetPropAsString(column, QStringLiteral("Color"), QStringLiteral("clInfoBk"));
    SetPropAsString(column, QStringLiteral("Alignment"), QStringLiteral("taCenter"));
    SetPropAsString(column, QStringLiteral("Title.Font.Style"), QStringLiteral("fsBold"));
    EXPECT_EQ(column->Title()->Caption(), QStringLiteral("Localitate"));
    EXPECT_EQ(column->Color(), clInfoBk);
    EXPECT_EQ(column->Alignment(), taCenter);
    EXPECT_EQ(column->Title()->Font()->Style(), fsBold);
    EXPECT_EQ(GetPropAsString(column, QStringLiteral("Color")), QStringLiteral("clInfoBk"));
    EXPECT_EQ(GetPropAsString(column, QStringLiteral("FieldName")), QStringLiteral("Oras"));
}

#include "dbpublished_test.moc"
