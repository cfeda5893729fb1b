#pragma once
// TFrmSQLOnGrid: the modal window "Detaliere informatii" that shows the rows of a form action
// (an SQL query of the document type) read-only on a grid, with formatted numbers and dates,
// a filter row, sortable columns and a layout kept per document type and action.

#include "framework/forms/KvxDBEditForm.h"

#include <memory>

class TDataSet;
class TDataSource;
class TKvxDBGrid;
class TKvxNiceButton;
class TKvxStringGrid;
class TMemTable;
class TPanel;

class TFrmSQLOnGrid : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmSQLOnGrid(TComponent *owner);
    ~TFrmSQLOnGrid() override;

    // Runs action aActionID of aMasterTbl's document type over its current document: Info
    // gets the rows, Titlu the action's message ("?" without one). Failures are raised.
    void DoSQL(TDataSet *aMasterTbl, int aActionID);
    // Shows a dataset the caller has; the form takes it over.
    void SetInfoTbl(const QString &aTitlu, std::unique_ptr<TDataSet> aTbl, const QString &aId,
                    const QString &aIndex, bool NoFilterGrid);

    TDataSource *DSBaza = nullptr;
    TPanel *PTitlu = nullptr;
    TKvxNiceButton *BClose = nullptr;
    TPanel *PLeft = nullptr;
    TKvxDBGrid *Grid = nullptr;
    TKvxStringGrid *GFilter = nullptr;
    TKvxNiceButton *BPrint = nullptr;
    std::unique_ptr<TDataSet> Info;
    QString Titlu;

protected:
    void BuildComponents() override;
    void DoShow() override;
    void Resize() override;
};

// Shows the rows of form action actionId over masterTable's current document; "Nu sunt date
// de afisat.." when there are none. The action's failure reaches the caller.
void ShowSQLOnGrid(TDataSet *masterTable, int actionId);
