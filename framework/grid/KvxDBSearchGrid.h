#pragma once
// TKvxDBSearchGrid: the read-only, row-selecting grid of the search and browse forms. Typing
// searches incrementally in the search column (the first one after the frozen columns): each
// character extends the search text, the dataset moves to the nearest record, and the text is
// drawn in the search column's title cell, in the match colour while the current record's
// value begins with it and in red when it does not. Ctrl+Right and Ctrl+Left complete or
// shorten the search by words; moving a column into the search position sorts the records by
// it. Whether the result may be chosen (OkToChoose) is for the forms to read.

#include "framework/grid/KvxDBGrids.h"

#include <QString>

class TDataSet;
class TField;

namespace KvxDBSearchWords {
// Ctrl+Left: search without one trailing blank and then without its trailing non-blanks
// ("ALFA BETA" -> "ALFA ", "ALFA " -> "").
QString DropLastWord(const QString &search);
// Ctrl+Right: the characters of text after the first `from` ones up to the next blank, and that
// blank when there is one ("ALFA BETA" from 2 -> "FA ", from 4 -> " ", from 5 -> "BETA").
QString NextWord(const QString &text, int from);
} // namespace KvxDBSearchWords

class TKvxDBSearchGrid : public TKvxDBGrid
{
    Q_OBJECT
    Q_PROPERTY(bool SearchAlways READ SearchAlways WRITE SetSearchAlways)
    Q_PROPERTY(bool ChangeCase READ ChangeCase WRITE SetChangeCase)
public:
    // The match colour of the title cell's search text.
    static constexpr TColor MatchColor = 0x827C68;

    explicit TKvxDBSearchGrid(TComponent *owner);

    // After a keyboard move, the new record's value becomes the search text.
    bool SearchAlways() const { return FSearchAlways; }
    void SetSearchAlways(bool value) { FSearchAlways = value; }
    // The first typed letter a..z is upper-cased.
    bool ChangeCase() const { return FChangeCase; }
    void SetChangeCase(bool value) { FChangeCase = value; }

    QString SearchText() const { return FSearch; }
    virtual void SetSearchText(const QString &value);
    QString LastSearchText() const { return FLastSearch; }
    void SetLastSearchText(const QString &value) { FLastSearch = value; }
    // The current record's search-column text begins with the search text.
    bool ExactMatch() const { return FExactMatch; }
    bool OkToChoose() const { return FOkToChoose; }
    // The grid column index of the search position: frozen columns + the indicator offset.
    int SearchColumn() const { return FSearchColumn; }
    TNotifyEvent BeforeRefreshView;

    // The refresh-button click, when the grid has a refresh button.
    void RefreshRecords();

    // --- New virtual operations, in slot order ----------------------------------------------
    virtual void InternalLinkActive(bool value);
    virtual void SearchColumnMoved(int fromIndex, int toIndex);
    virtual bool CanMoveSearchColumn(int fromIndex, int toIndex);
    // The grid's dataset; nullptr when reading it fails.
    virtual TDataSet *SearchDataSet();
    // The 1-based position of the search text in text (0: absent), letter case ignored while
    // the grid compares without case.
    virtual int CompareSearch(const QString &text);

    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void InvalidateActiveRow() override;
    void SetNewFixedCols(int value) override;
    void DoRefreshButtonClick() override;

protected:
    void LinkActive(bool value) override;
    void DrawCell(int aCol, int aRow, const QRect &rect, TGridDrawState state) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    bool BeginColumnDrag(int &origin, int &destination, const QPoint &mousePt) override;
    bool EndColumnDrag(int &origin, int &destination, const QPoint &mousePt) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const QPoint &mousePos) override;

private:
    // The column at the search position and its field (nullptr when none).
    TKvxDBColumn *SearchColumnItem() const;
    TField *SearchField() const;
    void UpdateSearchColumn();
    void SortBySearchColumn();
    void RepaintSearch();
    void InvalidateSearchTitle();
    void DrawSearchTitle(TKvxDBColumn *column, const QRect &rect);
    // Keys with a non-empty search text; false leaves the key to the base grid.
    bool SearchKeyDown(WORD key, TShiftState shift);
    void TypeChar(QChar ch);

    bool FSearchAlways = false;
    bool FChangeCase = true;
    bool FCaseInsensitive = true;
    QString FSearch;
    QString FLastSearch;
    bool FExactMatch = false;
    bool FOkToChoose = false;
    quint16 FSearchColumn = 0;
    bool FAlreadyInInternalLinkActive = false;
};

// Registers TKvxDBSearchGrid with the class registry (start-up slot "KvxDBSearchGrid").
void RegisterKvxDBSearchGridClasses();
