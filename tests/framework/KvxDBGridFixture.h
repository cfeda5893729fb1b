#pragma once
// Shown forms with a framework grid over a memory table, the named colours and the picture
// holders, and the pixel and mouse helpers of the grid tests. KvxDBGridTest's table holds
// people (ID, Name, Stare, Cod).

#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Forms.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/MouseInput.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// The grid with the editor question the tests ask.
class TTestKvxDBGrid : public TKvxDBGrid
{
public:
    using TKvxDBCustomGrid::CanEditShow;
    using TKvxDBGrid::TKvxDBGrid;
};

// A shown form with a grid of class TGrid over an empty memory table: the grid tests of every
// grid class stand on it and add their fields and columns.
template<class TGrid>
class KvxGridOnFormTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterKvxColorNames();
        InitKvxImageSource();
        StartModule(QStringLiteral("KvxDBGrids"));
    }
    static void TearDownTestSuite()
    {
        DoneKvxImageSource();
        UnregisterKvxColorNames();
    }
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 640, 420);
        Table = new TMemTable(Form.get());
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
        Grid = new TGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 600, 300);
        Grid->SetBorderStyle(bsNone);
    }
    void TearDown() override { Form.reset(); }

    QWidget *Viewport() const
    {
        return Grid->Handle()->template findChild<QWidget *>("qt_scrollarea_viewport");
    }

    std::unique_ptr<TForm> Form;
    TMemTable *Table = nullptr;
    TDataSource *Source = nullptr;
    TGrid *Grid = nullptr;
};

class KvxDBGridTest : public KvxGridOnFormTest<TTestKvxDBGrid>
{
protected:
    void SetUp() override
    {
        KvxGridOnFormTest::SetUp();
        Table->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        Table->FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        Table->FieldDefs().Add(QStringLiteral("Stare"), ftString, 20);
        Table->FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
        Table->CreateDataSet();
        for (const char *name : {"ID", "Name", "Stare"}) {
            TKvxDBColumn *column = Grid->AddColumn(QString::fromLatin1(name));
            column->SetWidth(120);
            column->SetColor(clWhite);
        }
    }

    // Rows of people whose names are out of alphabetical order.
    void AddPeople(int count)
    {
        static const char *const names[] = {"Cris", "Ana", "Dan", "Bogdan"};
        Table->DisableControls();
        for (int i = 1; i <= count; ++i)
            Table->AppendRecord(
                {i, QString::fromLatin1(names[(i - 1) % 4]), QStringLiteral("Pornit"), i});
        Table->EnableControls();
        Table->First();
    }
    void Open(int rows)
    {
        AddPeople(rows);
        Grid->SetDataSource(Source);
        Form->Show();
        Grid->SetFocus();
        Grid->Repaint();
    }
    QImage Picture() const
    {
        Grid->Repaint();
        return Viewport()->grab().toImage();
    }
    QPoint CellCenter(int col, int row) const { return Grid->CellRect(col, row).center(); }
    // The colour near the right edge of a cell, away from its text.
    QColor Background(const QImage &image, int col, int row) const
    {
        const QRect cell = Grid->CellRect(col, row);
        return image.pixelColor(cell.right() - 3, cell.center().y());
    }
    void ClickAt(const QPoint &client)
    {
        const QPoint global = Viewport()->mapToGlobal(client);
        TestMouse::Send(Viewport(), QEvent::MouseButtonPress, global);
        TestMouse::Send(Viewport(), QEvent::MouseButtonRelease, global, Qt::NoButton);
    }
    bool CanEditShow() const { return Grid->CanEditShow(); }
};

// A TColor as the pixel it paints.
inline QColor Pixel(TColor color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}
