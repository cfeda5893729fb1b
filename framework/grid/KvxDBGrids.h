#pragma once
// TKvxDBGrid: the framework's data grid on the toolkit's data-aware grid, with its column class
// TKvxDBColumn. It keeps the settings a form description gives it and shows a column's values
// through the column's value list when the column translates them. The per-user layout (read by
// InitConfig), the filter row and the column title buttons are not part of this grid.

#include "framework/grid/KvxDBColumnTitles.h"
#include "platform/dbcontrols/DBGrids.h"

#include <QFlags>

enum TKvxAllowedOp { aoInsert = 1, aoDelete = 2 };
Q_DECLARE_FLAGS(TKvxAllowedOps, TKvxAllowedOp)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKvxAllowedOps)

class TKvxDBCustomGrid : public TDBGrid
{
    Q_OBJECT
public:
    explicit TKvxDBCustomGrid(TComponent *owner);

    bool UseFilter = true;
    bool HasRefreshButton = true;
    bool AutoAppendOnMove = true;
    TKvxAllowedOps AllowedOps = aoInsert | aoDelete;
    TColor ZebraColor = clNone;
    double HeightFactor = 1.0;
    int NewFixedCols = 0;
    int GridWorkingMods = 0;
    bool Selectat = false;

    TKvxDBColumn *Column(int index) const;
    TKvxDBColumn *AddColumn(const QString &fieldName);
    // The first column of that field name, letter case ignored; nullptr when none.
    TKvxDBColumn *GetColumnByFieldName(const QString &fieldName) const;
    // Starts the grid's per-user layout under the form's and the document's names; layouts are
    // not stored yet, so the grid keeps the columns its form gave it.
    void InitConfig(const QString &formName, const QString &docName, const QString &layoutName);

protected:
    std::unique_ptr<TDBGridColumns> CreateColumns() override;
    // Insert and Ctrl+Delete only as AllowedOps allows; a new record past the last one only
    // with AutoAppendOnMove.
    bool CanInsertByKey() const override
    {
        return AllowedOps.testFlag(aoInsert) && TDBGrid::CanInsertByKey();
    }
    bool CanAppendOnMove() const override { return AutoAppendOnMove && TDBGrid::CanAppendOnMove(); }
    bool CanDeleteByKey() const override { return AllowedOps.testFlag(aoDelete); }
    void DrawColumnCell(const QRect &rect, int dataCol, TColumn *column,
                        TGridDrawState state) override;
};

class TKvxDBGrid : public TKvxDBCustomGrid
{
    Q_OBJECT
public:
    using TKvxDBCustomGrid::TKvxDBCustomGrid;
};
