#pragma once
// TFrmViewCols: the modal dialog "Coloane suplimentare VIEW" in which a user extends one
// search view with extra columns (SQL expressions), left joins to tables or sub-selects and
// an extra filter. A tree lists the columns the view can use, gathered by a database package
// into TMP_LIST_COLS; OK checks the design and writes the view design file.

#include "framework/data/ViewDesignFile.h"
#include "framework/forms/KvxDBEditForm.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class TCheckBox;
class TComboBox;
class TCompletionProposal;
class TDataSource;
class TDBCodeEditor;
class TDBText;
class TKvxDBGrid;
class TKvxDBSQLTable;
class TKvxNiceButton;
class TKvxSQLConnection;
class TKvxStringGrid;
class TLabel;
class TMemTable;
class TPanel;
class TSQLEditor;
class TSQLEditorControls;
class TTreeView;

// What a column node of the tree carries.
struct TSuplCol
{
    QString Alias;  // the qualified column with "." turned into "_"
    QString TipCol; // its type name, upper case
    int Sz = 0;
};

class TFrmViewCols : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmViewCols(TComponent *owner);
    ~TFrmViewCols() override;

    // Set by the opener before the dialog shows.
    QString FViewName;
    bool IscustomForm = false;
    QPointer<TKvxSQLConnection> FConnection;
    // Asked at OK with the file text of the design about to be written: why the view's select
    // cannot run with it (the server's reason), empty when it can. None: not asked.
    std::function<QString(const QString &designText)> OnTestDesign;

    // Gathers the available columns into tabCols and the tree; answers tabCols' row count.
    int GetColsFromDB();
    void FillColsTree();
    void ValidateSuplimCols();
    // Refuses a join whose alias the view's own tables or another join already use: the view's
    // SQL would name a table twice and fail on every search.
    void ValidateJoinAliases();
    // What still names the join alias: the extra columns (by their aliases), the filter and the
    // other joins (by theirs), in words for the user; empty when nothing does.
    QStringList JoinUsers(const QString &alias);
    // The alias list of a designer editor from the gathered columns and the joins.
    void CheckViewAliases(TSQLEditor *sender);

    // The design file: its name, and the design held by the dialog's tables.
    QString DesignFileName(const QString &impFileName = QString()) const;
    ViewDesignFile::TViewDesign Design() const;
    void readDesignFromFile(const QString &impFileName = QString());
    void writeDesignToFile();

    // Handlers, as the controls call them.
    void treeDblClick(QObject *sender);
    void bAddClick(QObject *sender);
    void bDelClick(QObject *sender);
    void joinTableAddBtnClick(QObject *sender);
    void joinTableDelBtnClick(QObject *sender);
    void joinTableUpBtnClick(QObject *sender);
    void joinTableDownBtnClick(QObject *sender);
    void BColsClick(QObject *sender);
    void BCloseClick(QObject *sender);
    void BtnOKClick(QObject *sender);
    void bImportClick(QObject *sender);
    void cboFileChange(QObject *sender);
    void MSQLDblClick(QObject *sender);
    void MExpresieDblClick(QObject *sender);

    TMemTable *FDataSet = nullptr;
    TMemTable *FDataSetJoin = nullptr;
    TMemTable *FDatasetFilter = nullptr;
    TMemTable *FDataSetJoinClone = nullptr;
    TKvxDBSQLTable *tabCols = nullptr;
    bool FromButon = false;
    bool Err = false;
    bool existaFisier = false;
    // The column nodes' records; a node's Number indexes it.
    std::vector<TSuplCol> SuplCols;
    // The aliases of the view's own tables (upper case), learned with their columns.
    QStringList ViewAliases;

    TDataSource *ds = nullptr;
    TDataSource *dsSQLF = nullptr;
    TDataSource *dsSQL = nullptr;
    TPanel *PTop = nullptr;
    TPanel *PS2 = nullptr;
    TPanel *PRight = nullptr;
    TPanel *PJoinuri = nullptr;
    TPanel *PCols = nullptr;
    TPanel *PExp = nullptr;
    TPanel *PFilter = nullptr;
    TComboBox *cboFile = nullptr;
    TKvxNiceButton *bImport = nullptr;
    TKvxNiceButton *BtnOK = nullptr;
    TKvxNiceButton *BClose = nullptr;
    TCheckBox *ChkProposal = nullptr;
    TTreeView *tree = nullptr;
    TKvxDBGrid *GJoin = nullptr;
    TKvxNiceButton *joinTableAddBtn = nullptr;
    TKvxNiceButton *joinTableDelBtn = nullptr;
    TKvxNiceButton *joinTableUpBtn = nullptr;
    TKvxNiceButton *joinTableDownBtn = nullptr;
    TKvxNiceButton *BCols = nullptr;
    TDBCodeEditor *MemoS = nullptr;
    TDBCodeEditor *MSQL = nullptr;
    TKvxDBGrid *oGrid = nullptr;
    TKvxStringGrid *GFilter = nullptr;
    TKvxNiceButton *bAdd = nullptr;
    TKvxNiceButton *bDel = nullptr;
    TLabel *LExpresie = nullptr;
    TDBText *DBText1 = nullptr;
    TDBCodeEditor *MExpresie = nullptr;
    TDBCodeEditor *MFilter = nullptr;
    TCompletionProposal *ProposalE = nullptr;
    TCompletionProposal *ProposalS = nullptr;
    TCompletionProposal *ProposalF = nullptr;
    std::unique_ptr<TSQLEditorControls> SQLEditorE;
    std::unique_ptr<TSQLEditorControls> SQLEditorS;

protected:
    void BuildComponents() override;
    void DoShow() override;
    void Resize() override;
    void ReadChild() override;
    void WriteChild() override;

private:
    void KvxDBEditFormCreate();
    void SwapJoin(int by);
    void ReportValidation(const QString &text);
};

// Opens the designer over a view; answers its modal result (OK: a design file was written).
// testDesign, when given, is the dialog's OnTestDesign.
int ShowViewColumnsDesigner(TForm *owner, const QString &viewName, bool isCustomForm,
                            std::function<QString(const QString &)> testDesign = {});
