#pragma once
// TEditMiniFilterForm: a small dialog that writes the text of one filter-row cell for a user
// who does not know the filter language: a relation picked from a list by the column's kind,
// one or two values, and whether rows without a value are wanted. ShowMiniFilter opens it
// below the filter row's current cell and appends what it wrote to the cell (after ";", an OR,
// when the cell holds text already). One dialog at a time: the open one is kept in a
// process-wide guarded reference.

#include "framework/forms/KvxTitleForm.h"

#include <QPointer>
#include <QString>
#include <array>

class TKvxActiveEdit;
class TKvxActiveLabel;
class TKvxActiveListBox;
class TKvxRadioGroup;
class TKvxStringGrid;
class TKvxTitleBar;
class TKvxTouchButton;
class TPanel;

namespace MiniFilterRules {

// The choices of the null radio group, by item index; -1 when none is chosen.
constexpr int NullChosen = 0;
constexpr int NotNullChosen = 1;

// The filter text for a column of kind (0 text, 1 number, 2 date, 3 and above yes/no) from the
// chosen relation row, the row's value, the second value of a range and the null choice.
QString Compose(int kind, int row, const QString &value, const QString &endValue, int nullChoice);

} // namespace MiniFilterRules

class TEditMiniFilterForm : public TKvxTitleForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TEditMiniFilterForm(TComponent *owner);
    ~TEditMiniFilterForm() override;

    TKvxTitleBar *KvxTitleBar1 = nullptr;
    TPanel *PDisplayName = nullptr;
    TKvxActiveListBox *Pozitie = nullptr;
    TKvxActiveEdit *EEgal = nullptr;
    TKvxActiveEdit *EDiferit = nullptr;
    TKvxActiveEdit *EMaiMare = nullptr;
    TKvxActiveEdit *EMaiMic = nullptr;
    TKvxActiveEdit *EStart = nullptr;
    TKvxActiveEdit *EEnd = nullptr;
    TKvxActiveLabel *LDoar = nullptr;
    TKvxRadioGroup *rgFiltruNull = nullptr;

    // The column filter kind.
    int DataType = 0;
    // The filter text made when the dialog closed with OK.
    QString Rezultat;

    void PozitieChange(QObject *sender);
    void PozitieKeyPress(QObject *sender, QChar &key);
    void aKeyPress(QObject *sender, QChar &key);
    void aKeyDown(QObject *sender, WORD &key, TShiftState shift);
    // The edit of relation row (row 4: the range's first value); nullptr outside the rows.
    TKvxActiveEdit *RowEdit(int row) const;

protected:
    void BuildComponents() override;
    void DoCreate() override;
    void DoShow() override;
    bool CloseQuery() override;

private:
    TKvxActiveEdit *MakeEdit(const char *name, int tag, int left, int top, int width);
    void FocusControlOf(TWinControl *control);
    // Row r: the edit of relation r first; row 4 holds the range's two edits.
    std::array<std::array<TKvxActiveEdit *, 2>, 5> ELine{};
};

// The dialog over the filter row's current cell; the cell gets the written text.
void ShowMiniFilter(TKvxStringGrid *filterGrid, const QString &title, int dataType);
// The dialog while ShowMiniFilter shows it, else nullptr.
TEditMiniFilterForm *CurrentMiniFilter();

// Start-up: registers the dialog's class.
void KvxEditMiniFilterInit();
