#pragma once
// Helpers of the column model's tests: a table to show, and a data-aware grid with the
// framework's column collection and data link.

#include "framework/grid/KvxDBColumns.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A form over a memory table (ID, Name, COD#) of three records, and a data source on it.
class KvxTableFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 200);
        Table = new TMemTable(Form.get());
        Table->FieldDefs().Add("ID", ftInteger);
        Table->FieldDefs().Add("Name", ftString, 40);
        Table->FieldDefs().Add("COD#", ftInteger);
        Table->CreateDataSet();
        for (int i = 1; i <= 3; ++i)
            Table->AppendRecord({i, QStringLiteral("Name %1").arg(i), i * 10});
        Table->First();
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
    }
    void TearDown() override { Form.reset(); }

    std::unique_ptr<TForm> Form;
    TMemTable *Table = nullptr;
    TDataSource *Source = nullptr;
};

// Answers what the column model asks of the framework grid from fields a test sets, and records
// what it is told.
class TestColumnsGrid : public TDBGrid, public IKvxDBColumnsGrid
{
public:
    using TDBGrid::TDBGrid;

    TKvxDBColumn *Column(int index) const
    {
        return static_cast<TKvxDBColumn *>(Columns()->Items(index));
    }
    TKvxDBColumn *AddColumn(const QString &fieldName)
    {
        auto *column = static_cast<TKvxDBColumn *>(Columns()->Add());
        column->SetFieldName(fieldName);
        return column;
    }
    TKvxDBGridDataLink *KvxLink() const { return dynamic_cast<TKvxDBGridDataLink *>(DataLink()); }
    void SetWriting(bool on) { SetComponentStateFlag(csWriting, on); }

    // OnCheckColumnIsHidden: unset means no handler.
    std::function<bool(TKvxDBColumn *)> HiddenHandler;
    std::vector<int> SearchColumns;
    TKvxDBColumn *Sorted = nullptr;
    int GridWidthUpdates = 0;
    std::function<void()> OnApplyEditText;
    int AfterUpdates = 0;
    std::vector<QString> Errors;
    // DoErrorUpdateData ends as the grid's does: with a silent abort.
    bool ErrorRaises = false;

    std::optional<bool> CheckColumnIsHidden(TKvxDBColumn *column) override
    {
        if (!HiddenHandler)
            return std::nullopt;
        return HiddenHandler(column);
    }
    void SetSearchColumn(int value) override { SearchColumns.push_back(value); }
    TKvxDBColumn *SortedColumn() const override { return Sorted; }
    void UpdateGridWidth() override { ++GridWidthUpdates; }
    void ApplyEditText() override
    {
        if (OnApplyEditText)
            OnApplyEditText();
    }
    void DoAfterUpdateData() override { ++AfterUpdates; }
    void DoErrorUpdateData(const std::exception &error) override
    {
        Errors.push_back(QString::fromUtf8(error.what()));
        if (ErrorRaises)
            throw EAbort();
    }

protected:
    std::unique_ptr<TDBGridColumns> CreateColumns() override
    {
        return std::make_unique<TMyDBGridColumns>(this, CollectionItemClass<TKvxDBColumn>());
    }
    std::unique_ptr<TGridDataLink> CreateDataLink() override
    {
        return std::make_unique<TKvxDBGridDataLink>(this);
    }
};
