#pragma once
// TKvxABOEditFrm: the action board's collection editor. It shows the rows of a board file in a
// grid (one row a tile), lets the user edit, delete and add rows, follows the grid's current
// row with the board's current tile, and writes the rows back to the file: at once with
// "Salveaza" (the board is then loaded from it again) or when it closes with OK.

#include "framework/forms/KvxDBEditForm.h"

#include <QPointer>
#include <memory>

class TABO_Obj;
class TDataSource;
class TKvxDBGrid;
class TKvxNiceButton;
class TKvxStringGrid;
class TMemTable;
class TPanel;

class TKvxABOEditFrm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxABOEditFrm(TComponent *owner);

    static constexpr TColor DarkColor = 0x2F2F2F;

    // Edits the board file aFName of the board aABO; the modal result, 0 when the file does not
    // exist (nothing shows then). On OK the rows are written to the file.
    static int Execute(TABO_Obj *aABO, const QString &aFName);

    // Writes the rows to the file (a row being edited is posted first).
    void SaveRows();

    // The handlers, as the controls call them.
    void KvxTitleFormShow(QObject *Sender);
    void CDAfterScroll();
    void BDelClick(QObject *Sender);
    void BOkClick(QObject *Sender);
    void BSalveazaClick(QObject *Sender);
    void GridEditButtonClick(QObject *Sender);
    void KvxDBEditFormResize(QObject *Sender);
    void KvxDBEditFormCloseQuery(QObject *Sender, bool &CanClose);

    TMemTable *CD = nullptr;
    // The rows differ from the file.
    bool Modificat = false;
    QPointer<TABO_Obj> ABO;
    bool FaraBlend = false;
    bool Arata = false;
    bool OkToClose = false;
    bool Initializat = false;
    QString FPath;
    QString FNAme;

    TPanel *PButtons = nullptr;
    TKvxNiceButton *BRenunt = nullptr;
    TKvxNiceButton *BOk = nullptr;
    TKvxNiceButton *BDel = nullptr;
    TKvxNiceButton *BSalveaza = nullptr;
    TKvxStringGrid *GFilter = nullptr;
    TKvxDBGrid *Grid = nullptr;
    TDataSource *DS = nullptr;

protected:
    void BuildComponents() override;
};

// Start-up: registers the editor's class.
void KvxABOEditInit();
