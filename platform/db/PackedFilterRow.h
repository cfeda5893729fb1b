#pragma once
// A memory table's stored row as its record filter sees it: decoded field by field from the
// packed bytes, so that filtering many rows by one field does not decode every field of every
// row. A filter that judges many rows by one stored field may read it straight from the row
// (Number, Utf8), without a QVariant or QString per row; Judged finds the row the table's
// filter is judging.

#include "platform/db/DataSet.h"
#include "platform/db/PackedRow.h"

#include <optional>
#include <string_view>

class TPackedFilterRow final : public TFilterRow
{
public:
    TPackedFilterRow(const TDataSet *table, const TRowLayout &layout, const char *row)
        : FTable(table)
        , FLayout(layout)
        , FRow(row)
    {}

    QVariant Value(int index) const override;
    bool IsNull(int index) const override;
    const TRowValues &Values() const override;

    // A number, date or time field as a double; a text field as its UTF-8 bytes. Nothing for
    // a null, a field kept otherwise or no such field: the caller reads Value instead.
    std::optional<double> Number(int index) const;
    std::optional<std::string_view> Utf8(int index) const;

    // The row the record filter of `dataSet` is judging on this thread, when `dataSet` is a
    // memory table judging a stored row; nullptr otherwise.
    static const TPackedFilterRow *Judged(const TDataSet *dataSet);

    // Marks `row` as the row being judged for as long as it lives (judgings may nest: a filter
    // may open another table).
    class TJudging
    {
    public:
        explicit TJudging(const TPackedFilterRow &row)
            : FOuter(FJudged)
        {
            FJudged = &row;
        }
        ~TJudging() { FJudged = FOuter; }
        TJudging(const TJudging &) = delete;
        TJudging &operator=(const TJudging &) = delete;

    private:
        const TPackedFilterRow *FOuter;
    };

private:
    static thread_local const TPackedFilterRow *FJudged;

    const TDataSet *FTable;
    const TRowLayout &FLayout;
    const char *FRow;
    mutable std::optional<TRowValues> FValues;
};
