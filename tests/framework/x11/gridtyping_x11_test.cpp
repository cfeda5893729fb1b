// Typing into a data grid whose cell editor shows only while a cell is edited, on a real display:
// the keys go through the X server to the cell the window system gave the keyboard, and the
// document's lines are saved to the test database through the document's package.
#include "framework/grid/KvxDBGrids.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/toolkit/Forms.h"
#include "support/XDoTool.h"
#include "tests/framework/KvxInvoiceFixture.h"
#include "tests/framework/x11/AtRest.h"
#include "toolkit/WaitFor.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class GridTypingX11 : public KvxInvoiceTest
{
protected:
    void SetUp() override
    {
        KvxInvoiceTest::SetUp();
        if (IsSkipped())
            return;
        StartModule(QStringLiteral("KvxDBGrids"));
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 560, 260);
        LinesSource = std::make_unique<TDataSource>(nullptr);
        LinesSource->SetDataSet(Lines.get());
    }
    void TearDown() override
    {
        Form.reset();
        LinesSource.reset();
        KvxInvoiceTest::TearDown();
    }

    // A grid of the lines' quantity, price and article whose editor shows only while a cell is
    // edited, on the shown form with the keyboard.
    template<class TGrid>
    TCustomDBGrid *ShowGrid()
    {
        auto *grid = new TGrid(Form.get());
        grid->SetParent(Form.get());
        grid->SetBounds(10, 10, 520, 220);
        grid->SetOptions(
            TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs});
        grid->SetDataSource(LinesSource.get());
        for (const char *name : {"cantitate", "pret", "codarticol"}) {
            TColumn *column = grid->Columns()->Add();
            column->SetFieldName(QString::fromLatin1(name));
            column->SetWidth(140);
        }
        Form->Show();
        grid->SetFocus();
        return grid;
    }

    QPoint CellOnScreen(TCustomDBGrid *grid, int col, int row) const
    {
        return grid->ClientToScreen(grid->CellRect(col, row).center());
    }

    std::unique_ptr<TForm> Form;
    std::unique_ptr<TDataSource> LinesSource;
};

// A value typed into a cell and left with Tab (or Shift+Tab) stays in the field of that cell,
// whichever grid holds it, and the next value is typed into the next cell; the save writes each
// value where it was typed.
TEST_F(GridTypingX11, TabLeavesTheTypedValueInItsOwnCell)
{
    const struct
    {
        const char *Grid;
        TCustomDBGrid *(GridTypingX11::*Show)();
    } grids[] = {{"the toolkit's grid", &GridTypingX11::ShowGrid<TDBGrid>},
                 {"the framework's grid", &GridTypingX11::ShowGrid<TKvxDBGrid>}};
    const auto field = [this](const char *name) {
        return Lines->FieldByName(QString::fromLatin1(name))->AsString().toStdString();
    };
    qint64 code = 900;
    for (const auto &g : grids) {
        SCOPED_TRACE(g.Grid);
        ++code;
        AddDocument(code, QStringLiteral("DOC"), {3});
        OpenOn(code);
        Master->NetEdit();
        TCustomDBGrid *grid = (this->*g.Show)();
        ASSERT_TRUE(WaitFor([&] { return grid->Handle()->isActiveWindow(); }));
        ASSERT_TRUE(WaitUntilAtRest(grid));
        // The line's article, then Home to its quantity: the keys reach the grid, no editor shows.
        XDoTool::ClickAt(CellOnScreen(grid, 3, 1));
        ASSERT_TRUE(WaitFor([&] { return grid->SelectedIndex() == 2; }));
        XDoTool::Keys({QStringLiteral("Home")});
        ASSERT_TRUE(WaitFor([&] { return grid->SelectedIndex() == 0; }));
        const struct
        {
            const char *Typed;
            const char *Key;
            int Reached; // the column the key moves to
            const char *Field;
            double Value;
        } cells[] = {{"7", "Tab", 1, "cantitate", 7},
                     {"12,5", "Tab", 2, "pret", 12.5},
                     {"5", "shift+Tab", 1, "codarticol", 5}};
        for (const auto &c : cells) {
            XDoTool::Type(QLatin1String(c.Typed));
            XDoTool::Keys({QLatin1String(c.Key)});
            ASSERT_TRUE(WaitFor([&] { return grid->SelectedIndex() == c.Reached; }, 10000))
                << c.Key << " did not move on from " << c.Field;
            EXPECT_EQ(Lines->FieldByName(QString::fromLatin1(c.Field))->AsFloat(), c.Value)
                << c.Field << " after " << c.Key << ": quantity " << field("cantitate")
                << ", price " << field("pret") << ", article " << field("codarticol");
        }
        EXPECT_EQ(Lines->RecordCount(), 1);
        if (Lines->State() == dsEdit)
            Lines->Post();
        ASSERT_NO_THROW(Master->NetPost());
        EXPECT_EQ(Value(QStringLiteral("SELECT string_agg(cantitate || '/' || pret || '/' || "
                                       "codarticol, ';') FROM firma1.factlin WHERE codfact = %1")
                            .arg(code))
                      .toString(),
                  QStringLiteral("7.000/12.50/5"));
        delete grid;
        Master->Close();
    }
}

} // namespace
