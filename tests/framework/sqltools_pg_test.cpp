// The SQL editor and the view-columns designer on the PostgreSQL test database (fixture 070:
// ARTICOLE, JURNAL, J_X, TMP_Y, a table named with a quote, and the column-listing package).
// Message boxes answer through the scripted runner.

#include "ControlShot.h"
#include "KvxSearchFormFixture.h"
#include "framework/base/Ml.h"
#include "framework/base/Ml1.h"
#include "framework/base/Ml6.h"
#include "framework/controls/KvxButtons.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxSearchForm.h"
#include "framework/grid/KvxSearchFormExt.h"
#include "framework/grid/KvxSearchFormShared.h"
#include "framework/sqltools/FrmViewCols.h"
#include "framework/sqltools/SQLEditor.h"
#include "framework/sqltools/SQLEditorControls.h"
#include "framework/sqltools/SQLTools.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/dbcontrols/DBCodeEdit.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/TreeView.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/MouseInput.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct TPlainSqlMemo : ISQLEditorMemo
{
    QString Body;
    QString Text() const override { return Body; }
    int SelStart() const override { return int(Body.size()); }
    bool ReadOnly() const override { return false; }
    QString DataField() const override { return QStringLiteral("SQL"); }
};

struct TListCompletion : ISQLEditorCompletion
{
    QStringList Items;
    void ClearItems() override { Items.clear(); }
    void SetItems(const QStringList &items) override { Items = items; }
    QStringList InsertList() const override { return {}; }
    void ClearEditorLink() override {}
};

class SQLToolsPgTest : public KvxSearchFormPgFixture
{
protected:
    void SetUp() override
    {
        KvxSearchFormPgFixture::SetUp();
        MlInit();
        Ml1Init();
        Ml6Init();
        StartModule(QStringLiteral("SQLTools"));
    }
    void TearDown() override
    {
        Ml6Done();
        Ml1Done();
        MlDone();
        SQLEditor::g_NoSQLProposal = false;
        KvxSearchFormPgFixture::TearDown();
    }
    QVariant Value(const QString &sql) { return Scalar(*Conn, sql); }

    std::unique_ptr<TFrmViewCols> Designer()
    {
        std::unique_ptr<TFrmViewCols> form(TForm::Create<TFrmViewCols>(nullptr));
        form->FViewName = QStringLiteral("VColsTest");
        form->IscustomForm = true;
        form->FConnection = Conn.get();
        return form;
    }
    static void AddJoin(TFrmViewCols &form, const QString &alias, const QString &table,
                        const QString &sql = QString())
    {
        form.FDataSetJoin->Append();
        form.FDataSetJoin->FieldByName("Alias")->SetAsString(alias);
        form.FDataSetJoin->FieldByName("TableName")->SetAsString(table);
        form.FDataSetJoin->FieldByName("JoinCond")->SetAsString(alias + ".COD = V.COD");
        form.FDataSetJoin->FieldByName("SQL")->SetAsString(sql);
        form.FDataSetJoin->Post();
    }
    static void AddColumn(TFrmViewCols &form, const QString &expression, const QString &alias)
    {
        form.FDataSet->Append();
        form.FDataSet->FieldByName("coloana")->SetAsString(expression);
        form.FDataSet->FieldByName("Alias")->SetAsString(alias);
        form.FDataSet->Post();
    }
    QStringList TreeTexts(TFrmViewCols &form)
    {
        QStringList texts;
        for (int i = 0; i < form.tree->Items()->Count(); ++i)
            texts << form.tree->Items()->Item(i)->Text();
        return texts;
    }
    int Rows(const QString &table) { return Value("select count(*) from " + table).toInt(); }

    // A view of ARTICOLE (alias V) in the module, its design already holding a filter, whose
    // extra columns the user may design: its SQL takes the design in at every open.
    TKvxDBDataViewInfo *ArticlesViewWithExtraColumns()
    {
        Exec("INSERT INTO firma1.jurnal VALUES (1, 'primul'), (3, 'al treilea')");
        Exec("INSERT INTO firma1.view_list_tables VALUES ('DMCols_Articole', 'ARTICOLE', 'V')");
        Module->SetName(QStringLiteral("DMCols"));
        auto *info = new TKvxDBDataViewInfo(Module.get());
        info->SetName(QStringLiteral("Articole"));
        info->SaveName = QStringLiteral("DMCols_Articole");
        ViewDesignFile::TViewDesign filtered;
        filtered.Filters << QStringLiteral("V.CODARTICOL < 100");
        ViewDesignFile::writeDesignToFile(info->DesignFileName(), filtered);
        info->SetViewMode(vmQuery);
        info->SetGetViewClosed(false);
        info->SetEditMode(TKvxDBEditMode());
        info->AreColoaneSuplimentare = true;
        info->AddColumn(QStringLiteral("CODARTICOL"), QStringLiteral("Cod"), 90);
        info->AddColumn(QStringLiteral("DENUMIRE"), QStringLiteral("Denumire"), 160);
        const auto sql = [info] {
            return "SELECT * FROM (" +
                   info->SpliceSQLConfig("SELECT V.CODARTICOL, V.DENUMIRE", "FROM ARTICOLE V") +
                   ") x ORDER BY codarticol";
        };
        info->SetSQLText(sql());
        info->OnCustomizeSqlText = [info, sql](QObject *) { info->SetSQLText(sql()); };
        return info;
    }

    // In the open designer: a join J on JURNAL, its column J.TEXT picked from the tree, and the
    // question OK asks answered yes (OK itself is the caller's).
    void AddJournalTextColumn(TFrmViewCols &designer)
    {
        designer.FDataSetJoin->Append();
        designer.FDataSetJoin->FieldByName("Alias")->SetAsString("J");
        designer.FDataSetJoin->FieldByName("TableName")->SetAsString("JURNAL");
        designer.FDataSetJoin->FieldByName("JoinCond")->SetAsString("J.COD = V.CODARTICOL");
        designer.FDataSetJoin->Post();
        designer.BColsClick(nullptr);
        for (int i = 0; i < designer.tree->Items()->Count(); ++i)
            if (designer.tree->Items()->Item(i)->Text() == QStringLiteral("J.TEXT"))
                designer.tree->SetSelected(designer.tree->Items()->Item(i));
        designer.treeDblClick(nullptr);
        Boxes->Answer(mrYes);
    }
};

// The pixels of color in what control shows on its shown form.
int InkOnForm(TForm &form, TControl *control, TColor color)
{
    const QPoint at = control->ClientToParent(QPoint(0, 0), &form) +
                      QPoint(form.ClientInset().left(), form.ClientInset().top());
    const QImage shot = Shot(&form)
                            .convertToFormat(QImage::Format_RGB32)
                            .copy(QRect(at, QSize(control->Width(), control->Height())));
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += (shot.pixel(x, y) & 0xFFFFFF) == RgbOf(color);
    return count;
}

} // namespace

TEST_F(SQLToolsPgTest, EditorListsTablesAndLearnsSubSelectColumns)
{
    TPlainSqlMemo memo;
    TListCompletion completion;
    auto catalog = CurrentConnectionCatalog();
    TSQLEditor editor(memo, completion, *catalog, nullptr, QStringLiteral("?"));
    // The journal and temporary tables are left out by their prefix, nothing more.
    EXPECT_TRUE(editor.Tables().contains(QStringLiteral("JURNAL")));
    EXPECT_TRUE(editor.Tables().contains(QStringLiteral("ARTICOLE")));
    EXPECT_FALSE(editor.Tables().contains(QStringLiteral("J_X")));
    EXPECT_FALSE(editor.Tables().contains(QStringLiteral("TMP_Y")));

    memo.Body = QStringLiteral("select articole.");
    editor.CompletionExecute();
    EXPECT_EQ(completion.Items, (QStringList{"codarticol", "denumire", "um", "versiune"}));

    // A sub-select alias: its columns come from running it, and a stored one lists them.
    memo.Body = QStringLiteral("select * from (SELECT CODARTICOL FROM ARTICOLE) R");
    editor.MemoKeyPress(u',');
    EXPECT_EQ(editor.Aliases(), QStringList{"R=Localcodarticol,"});
    editor.Aliases() << QStringLiteral("S9=select denumire from articole");
    memo.Body = QStringLiteral("select s9.");
    editor.CompletionExecute();
    EXPECT_EQ(completion.Items.join('|').toStdString(), "denumire");

    // Text that is no query is never run.
    memo.Body = QStringLiteral("select * from (DELETE FROM ARTICOLE) X");
    editor.MemoKeyPress(u',');
    editor.CheckAliases();
    EXPECT_EQ(Rows("firma1.articole"), 4);
}

TEST_F(SQLToolsPgTest, CtrlSpaceOnAShownEditorListsTablesAndColumns)
{
    TMemTable table(nullptr);
    table.FieldDefs().Add(QStringLiteral("SQL"), ftMemo);
    table.CreateDataSet();
    table.AppendRecord({QString()});
    TDataSource source(nullptr);
    source.SetDataSet(&table);
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 300);
    auto *memo = new TDBCodeEditor(&form);
    memo->SetParent(&form);
    memo->SetBounds(0, 0, 400, 200);
    memo->SetDataSource(&source);
    memo->SetDataField(QStringLiteral("SQL"));
    auto *proposal = new TCompletionProposal(&form);
    proposal->SetShortCut(ShortCut(VK_SPACE, ssCtrl));
    proposal->SetEditor(memo);
    TSQLEditorControls editor(memo, proposal, &table, QStringLiteral("?"));
    form.Show();
    table.Edit();
    const auto ctrlSpace = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, " ");
        QApplication::sendEvent(memo->Handle(), &press);
    };
    memo->SetText(QStringLiteral("select * from "));
    memo->SetSelStart(14);
    ctrlSpace();
    ASSERT_TRUE(proposal->ListVisible());
    EXPECT_TRUE(proposal->ShownItems().contains(QStringLiteral("ARTICOLE")));
    proposal->Pick(int(proposal->ShownItems().indexOf(QStringLiteral("ARTICOLE"))));
    EXPECT_EQ(memo->Text().toStdString(), "select * from ARTICOLE");

    memo->SetText(QStringLiteral("select articole."));
    memo->SetSelStart(16);
    ctrlSpace();
    ASSERT_TRUE(proposal->ListVisible());
    EXPECT_EQ(proposal->ShownItems().join(u',').toStdString(), "codarticol,denumire,um,versiune");
    proposal->Pick(1);
    EXPECT_EQ(memo->Text().toStdString(), "select articole.denumire");
    table.Cancel();
}

// The inspector's SQL memo through the binding its page asks for: an alias declared on the line
// before offers its table's columns after ORDER BY, also once the view-columns designer has
// switched its own editors' completion off; the binding gives the memo's events back when it goes.
TEST_F(SQLToolsPgTest, TheBoundMemoOffersAnAliasColumnsAfterOrderBy)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 300);
    auto *memo = new TDBCodeEditor(&form);
    memo->SetParent(&form);
    memo->SetBounds(0, 0, 400, 200);
    auto *proposal = new TCompletionProposal(&form);
    proposal->SetShortCut(ShortCut(VK_SPACE, ssCtrl));
    proposal->SetEditor(memo);
    SQLEditor::g_NoSQLProposal = true;
    const auto off = qScopeGuard([] { SQLEditor::g_NoSQLProposal = false; });
    std::shared_ptr<void> binding = BindSQLCompletion(memo, proposal);
    ASSERT_TRUE(binding);
    form.Show();
    const QString text = QStringLiteral("select m.denumire from articole m\r\norder by m.");
    memo->SetText(text);
    memo->SetSelStart(int(text.size()));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, " ");
    QApplication::sendEvent(memo->Handle(), &press);
    ASSERT_TRUE(proposal->ListVisible());
    EXPECT_EQ(proposal->ShownItems().join(u',').toStdString(), "codarticol,denumire,um,versiune");
    binding.reset();
    EXPECT_FALSE(memo->OnKeyPress);
    EXPECT_FALSE(proposal->OnExecute);
}

// What the user sees first: the caption on the bar, the Cancel button's face, both columns of
// each grid and the new columns' filter as one bare row.
TEST_F(SQLToolsPgTest, TheShownDesignerCaptionsItsBarAndFitsItsGrids)
{
    auto form = Designer();
    form->Show();
    QApplication::processEvents();

    TKvxTitleBar *bar = form->TitleBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Caption(), "Coloane suplimentare VIEW");
    EXPECT_FALSE(bar->AllowGrayed);
    EXPECT_LT(bar->Top(), form->PTop->Top());
    EXPECT_GT(InkOnForm(*form, bar, clBlack), 50);

    EXPECT_EQ(form->BClose->Caption(), "&Renunt");
    EXPECT_EQ(form->BClose->ModalResult(), mrCancel);
    EXPECT_GT(InkOnForm(*form, form->BClose, form->BClose->Font()->Color()), 30);

    for (TKvxDBGrid *grid : {form->GJoin, form->oGrid}) {
        const QRect last = grid->CellRect(grid->ColCount() - 1, 0);
        EXPECT_FALSE(last.isEmpty()) << grid->Name().toStdString();
        EXPECT_LE(last.right(), grid->ClientWidth()) << grid->Name().toStdString();
        // Fitted: the columns take the grid's width, so a title is not cut short.
        EXPECT_GE(last.right(), grid->ClientWidth() * 3 / 4) << grid->Name().toStdString();
    }

    EXPECT_EQ(form->GFilter->ScrollBars(), ssNone);
    EXPECT_EQ(form->GFilter->RowCount(), 1);
    EXPECT_EQ(form->GFilter->Height(), form->GFilter->DefaultRowHeight() + 1);
    EXPECT_EQ(form->GFilter->Top() + form->GFilter->Height(), form->oGrid->Top());

    // The buttons answer the mouse: a click on Cancel ends the dialog with its result.
    TKvxNiceButton *cancel = form->BClose;
    TestMouse::Click(cancel->Handle(),
                     cancel->ClientToScreen(QPoint(cancel->Width() / 2, cancel->Height() / 2)));
    EXPECT_EQ(form->ModalResult(), mrCancel);
    form->Close();
}

TEST_F(SQLToolsPgTest, DesignerGathersColumnsOfTheViewJoinsAndSubSelects)
{
    auto form = Designer();
    AddJoin(*form, "J", "JURNAL");
    AddJoin(*form, "S", QString(), "select denumire from articole");
    AddJoin(*form, "F", QString(), "select nimic from nu_exista");
    EXPECT_EQ(form->GetColsFromDB(), 4 + 2 + 1);
    EXPECT_EQ(TreeTexts(*form),
              (QStringList{"ARTICOLE", "V.CODARTICOL", "V.DENUMIRE", "V.UM", "V.VERSIUNE", "JURNAL",
                           "J.COD", "J.TEXT", "S", "S.denumire"}));
    // The failing sub-select is reported only when the button asks (the click's error goes
    // to the application's handler).
    EXPECT_THROW(form->BColsClick(nullptr), std::exception);
    EXPECT_FALSE(form->FromButon);

    // A table name with a quote arrives as written.
    auto quoted = Designer();
    AddJoin(*quoted, "Q", "O'NEIL");
    quoted->GetColsFromDB();
    EXPECT_EQ(
        Value("select string_agg(arg, '|') from firma1.list_struct_calls").toString().toStdString(),
        "JURNAL J|JURNAL J|O'NEIL Q");
    EXPECT_TRUE(TreeTexts(*quoted).contains("Q.NUME"));
}

TEST_F(SQLToolsPgTest, DoubleClickAddsTheColumnAndJoinsMoveUpAndDown)
{
    auto form = Designer();
    form->GetColsFromDB();
    TTreeNode *node = nullptr;
    for (int i = 0; i < form->tree->Items()->Count(); ++i)
        if (form->tree->Items()->Item(i)->Text() == QStringLiteral("V.DENUMIRE"))
            node = form->tree->Items()->Item(i);
    ASSERT_NE(node, nullptr);
    form->tree->SetSelected(node->Parent());
    form->treeDblClick(nullptr);
    EXPECT_TRUE(form->FDataSet->IsEmpty());
    form->tree->SetSelected(node);
    form->treeDblClick(nullptr);
    EXPECT_EQ(form->FDataSet->FieldByName("coloana")->AsString(), "V.DENUMIRE");
    EXPECT_EQ(form->FDataSet->FieldByName("Alias")->AsString(), "V_DENUMIRE");
    EXPECT_EQ(form->FDataSet->FieldByName("Display")->AsString(), "DENUMIRE");

    AddJoin(*form, "A", "T1");
    AddJoin(*form, "B", "T2");
    AddJoin(*form, "C", "T3");
    form->FDataSetJoin->SetRecNo(1);
    form->joinTableUpBtnClick(nullptr); // already first
    form->joinTableDownBtnClick(nullptr);
    EXPECT_EQ(form->FDataSetJoin->RecNo(), 2);
    EXPECT_EQ(form->FDataSetJoin->FieldByName("TableName")->AsString(), "T1");
    form->FDataSetJoin->SetRecNo(1);
    EXPECT_EQ(form->FDataSetJoin->FieldByName("Alias")->AsString(), "B");
    EXPECT_EQ(form->FDataSetJoin->FieldByName("JoinCond")->AsString(), "B.COD = V.COD");
}

TEST_F(SQLToolsPgTest, ValidationAndTheOkDecisions)
{
    const struct
    {
        QStringList aliases;
        QStringList messages;
    } cases[] = {
        {{"Unitar"}, {"UNITAR este un nume rezervat. Gaseste alt nume!"}},
        {{"COL_X", "col_x"}, {"Aliasurile trebuie sa fie unice (coloana E.col_x)"}},
        // The box shows "##" as a line break.
        {{"AB1"}, {"Aliasul trebuie sa aiba minim 5 caractere\r'AB1'"}},
        {{"1ABCD"}, {"Aliasul trebuie sa inceapa cu o litera\r'1ABCD'"}},
        {{"AB-C.D"},
         {"Aliasul nu poate contine caracterul special: '-' \rAlias: AB-C.D",
          "Aliasul nu poate contine caracterul special: '.' \rAlias: AB-C.D"}},
        {{"COL_X="}, {"Alege o expresie (alias COL_X)"}},
        {{""}, {"Alege un alias (coloana E.)"}},
    };
    for (const auto &c : cases) {
        auto form = Designer();
        for (const QString &alias : c.aliases) {
            if (alias.endsWith(u'='))
                AddColumn(*form, QString(), alias.chopped(1));
            else
                AddColumn(*form, "E." + alias, alias);
        }
        Boxes->Shown.clear();
        Boxes->Answer(mrYes);
        for (int i = 0; i < c.messages.size(); ++i)
            Boxes->Answer(mrOk);
        // Through the button, whose own result must not close the dialog.
        form->BtnOK->Click();
        QStringList shown;
        for (const auto &box : Boxes->Shown)
            shown << box.Text;
        EXPECT_EQ(shown.mid(1).join('|').toStdString(), c.messages.join('|').toStdString());
        EXPECT_TRUE(form->Err);
        EXPECT_EQ(form->ModalResult(), mrNone);
        EXPECT_FALSE(QFile::exists(form->DesignFileName()));
    }

    // Nothing designed and no file: said, and Cancel.
    auto empty = Designer();
    Boxes->Shown.clear();
    Boxes->Answer(mrOk);
    empty->BtnOKClick(nullptr);
    ASSERT_EQ(Boxes->Shown.size(), 1u);
    EXPECT_EQ(Boxes->Shown[0].Text, "Nu exista coloane suplimentare definite!");
    EXPECT_EQ(empty->ModalResult(), mrCancel);

    // A sound design: asked, written, OK; No writes nothing. The grid's filter comes back.
    auto sound = Designer();
    AddColumn(*sound, "cast(V.VERSIUNE as numeric) * 2", "TOTAL");
    sound->FDataSet->SetFilter("Alias = 'X'");
    sound->FDataSet->SetFiltered(true);
    Boxes->Answer(mrNo);
    sound->BtnOKClick(nullptr);
    EXPECT_EQ(sound->ModalResult(), mrCancel);
    EXPECT_FALSE(QFile::exists(sound->DesignFileName()));
    Boxes->Answer(mrYes);
    sound->BtnOKClick(nullptr);
    EXPECT_EQ(sound->ModalResult(), mrOk);
    EXPECT_TRUE(QFile::exists(sound->DesignFileName()));
    EXPECT_TRUE(sound->FDataSet->Filtered());
    EXPECT_EQ(sound->FDataSet->Filter(), "Alias = 'X'");

    // Read back: an existing empty design may be saved over it.
    auto again = Designer();
    again->readDesignFromFile();
    EXPECT_TRUE(again->existaFisier);
    EXPECT_EQ(again->FDataSet->FieldByName("coloana")->AsString(),
              "cast(V.VERSIUNE as numeric) * 2");
}

TEST_F(SQLToolsPgTest, ImportReplacesTheRowsAndCancelLeavesTheOwnFile)
{
    ViewDesignFile::TViewDesign other;
    other.Columns.append({"V.UM", "UM_ALTA", "Um"});
    other.Joins.append({"J", "JURNAL", "J.COD = V.CODARTICOL", {}});
    ViewDesignFile::writeDesignToFile(ConfigFolder + "VColsTest_Design_ALTA", other);

    auto form = Designer();
    AddColumn(*form, "V.DENUMIRE", "DEN_X");
    form->cboFile->Items()->Add(QStringLiteral("VColsTest_Design_ALTA"));
    EXPECT_FALSE(form->bImport->Enabled());
    form->cboFile->SetItemIndex(0);
    form->cboFileChange(nullptr);
    EXPECT_TRUE(form->bImport->Enabled());
    Boxes->Answer(mrYes);
    form->bImportClick(nullptr);
    ASSERT_EQ(Boxes->Shown.size(), 1u);
    EXPECT_EQ(Boxes->Shown[0].Text.toStdString(),
              "Se vor importa configurarile din fisierul \rVColsTest_Design_ALTA\rContinuati?");
    EXPECT_EQ(form->Design().Columns, other.Columns);
    EXPECT_EQ(form->Design().Joins, other.Joins);
    EXPECT_TRUE(TreeTexts(*form).contains(QStringLiteral("J.TEXT")));
    form->BCloseClick(nullptr);
    EXPECT_EQ(form->ModalResult(), mrCancel);
    EXPECT_FALSE(QFile::exists(form->DesignFileName()));
}

// A join that a column, the filter or another join still names stays, and the refusal names
// them; one named by nothing, or only as the tail of a longer alias, goes.
TEST_F(SQLToolsPgTest, AJoinStillNamedElsewhereIsNotDeleted)
{
    auto form = Designer();
    AddJoin(*form, "J", "JURNAL");
    AddJoin(*form, "K", "JURNAL");
    form->FDataSetJoin->Edit();
    form->FDataSetJoin->FieldByName("JoinCond")->SetAsString("K.COD = j .COD");
    form->FDataSetJoin->Post();
    AddJoin(*form, "L", "JURNAL");
    AddJoin(*form, "M", "JURNAL");
    AddColumn(*form, "upper(J.TEXT)", "J_TEXT");
    AddColumn(*form, "XM.TEXT", "NU_M");
    form->FDatasetFilter->Append();
    form->FDatasetFilter->FieldByName("Filtru")->SetAsString("l.COD > 0");
    form->FDatasetFilter->Post();
    // The grid's filter row hides the column that names J: it counts all the same.
    form->FDataSet->SetFilter("Alias = 'NU_M'");
    form->FDataSet->SetFiltered(true);
    const struct
    {
        const char *Alias;
        const char *Refusal; // empty: deleted
    } cases[] = {
        {"J",
         "JOIN-ul J este folosit de: coloana J_TEXT, JOIN-ul K.\rSterge intai ce il foloseste!"},
        {"L", "JOIN-ul L este folosit de: filtrul.\rSterge intai ce il foloseste!"},
        {"M", ""},
        {"K", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Alias);
        ASSERT_TRUE(form->FDataSetJoin->Locate("Alias", QString::fromLatin1(c.Alias)));
        const int joins = form->FDataSetJoin->RecordCount();
        Boxes->Shown.clear();
        if (*c.Refusal)
            Boxes->Answer(mrOk);
        form->joinTableDelBtnClick(nullptr);
        if (*c.Refusal) {
            ASSERT_EQ(Boxes->Shown.size(), 1u);
            EXPECT_EQ(Boxes->Shown[0].Text.toStdString(), c.Refusal);
            EXPECT_EQ(form->FDataSetJoin->RecordCount(), joins);
        } else {
            EXPECT_TRUE(Boxes->Shown.empty());
            EXPECT_EQ(form->FDataSetJoin->RecordCount(), joins - 1);
        }
    }
    EXPECT_TRUE(form->FDataSet->Filtered());
    EXPECT_EQ(form->FDataSet->RecordCount(), 1);
}

// A design whose select the server cannot run is refused at OK with the server's reason, the
// dialog open and nothing written; the view's own select is as it was. A sound one is written.
TEST_F(SQLToolsPgTest, ADesignTheServerRefusesIsRefusedAtOk)
{
    TKvxDBDataViewInfo *info = ArticlesViewWithExtraColumns();
    const QString viewSQL = info->SQL()->Text();
    auto form = Designer();
    form->OnTestDesign = [info](const QString &text) { return info->DesignRefusal(text); };
    AddJoin(*form, "J", "JURNAL");
    form->FDataSetJoin->Edit();
    form->FDataSetJoin->FieldByName("JoinCond")->SetAsString("J.COD = V.CODARTICOL");
    form->FDataSetJoin->Post();
    AddColumn(*form, "Q.TEXT", "Q_TEXT");
    Boxes->Answer(mrYes);
    Boxes->Answer(mrOk);
    form->BtnOKClick(nullptr);
    ASSERT_EQ(Boxes->Shown.size(), 2u);
    EXPECT_EQ(Boxes->Shown[1].Text.toStdString(),
              "Serverul nu poate citi view-ul cu acest design:\rmissing FROM-clause entry for "
              "table \"q\"");
    EXPECT_TRUE(form->Err);
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_FALSE(QFile::exists(form->DesignFileName()));
    EXPECT_EQ(info->SQL()->Text(), viewSQL);

    form->FDataSet->Edit();
    form->FDataSet->FieldByName("coloana")->SetAsString("J.TEXT");
    form->FDataSet->Post();
    Boxes->Shown.clear();
    Boxes->Answer(mrYes);
    form->BtnOKClick(nullptr);
    EXPECT_EQ(Boxes->Shown.size(), 1u);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(QFile::exists(form->DesignFileName()));
    EXPECT_EQ(info->SQL()->Text(), viewSQL);
}

// The stored panel sizes are read back and corrected: the joins at least 200, the top bar at
// least 100, the columns at least 200 at the joins' cost (-1: the right-hand side less 200),
// the filter at most half the columns (-1 below).
TEST_F(SQLToolsPgTest, StoredPanelSizesAreReadBackAndCorrected)
{
    const struct
    {
        int top, joins, expression, filter;
        int wantTop, wantJoins, wantFilter;
    } cases[] = {
        {120, 220, 150, 80, 120, 220, 80}, // within bounds: kept
        {20, 50, 150, 1000, 100, 200, -1},
        {100, 900, 150, 80, 100, -1, 80}, // joins taller than the dialog
    };
    for (const auto &c : cases) {
        auto form = Designer();
        form->SaveName = QStringLiteral("FrmViewColsPanels");
        form->KeySaveName = QStringLiteral("Form@FrmViewColsPanels");
        const QString file = ConfigFolder + form->SaveName;
        {
            TKvxXMLControlWriter writer;
            writer.SetFileName(file);
            for (const auto &[name, value] :
                 {std::pair{"PTop_Height", c.top}, std::pair{"PJoinuri_Height", c.joins},
                  std::pair{"PExp_Height", c.expression}, std::pair{"PFilter_Height", c.filter},
                  std::pair{"PS2_Width", 300}})
                writer.WriteProperty(form->KeySaveName, QString::fromLatin1(name),
                                     QString::number(value));
            writer.Flush();
        }
        TKvxXMLControlReader reader;
        reader.SetFileName(file);
        form->ReadObj(&reader);
        EXPECT_EQ(form->PTop->Height(), c.wantTop) << c.top;
        EXPECT_EQ(form->PJoinuri->Height(),
                  c.wantJoins < 0 ? form->PRight->Height() - 200 : c.wantJoins);
        EXPECT_GE(form->PCols->Height(), 200);
        EXPECT_EQ(form->PFilter->Height(),
                  c.wantFilter < 0 ? form->PCols->Height() / 2 : c.wantFilter);
        EXPECT_LT(form->PFilter->Height(), 1000);
        EXPECT_EQ(form->PS2->Width(), 300);
    }
}

// The whole road: the view opens with the filter its design already holds; from its search
// form the designer adds a join and a column of it, OK; the search form closes and the view's
// new search form opens in its place with the column; the view opened again (its description
// kept, as a module keeps it) runs its SQL with them on the server and its grid shows the column.
TEST_F(SQLToolsPgTest, ADesignedColumnShowsWhenTheViewOpensAgain)
{
    TKvxDBDataViewInfo *info = ArticlesViewWithExtraColumns();

    TPlainSearchFormsScope plainSearchForms;

    QChar key = QChar(13);
    std::unique_ptr<TDataSet> view(info->GetView(1));
    EXPECT_EQ(view->RecordCount(), 3);
    QPointer<TCustomForm> first;
    QString reopenedTitle;
    bool reopenedAnew = false;
    Boxes->Runner->Answer([&](TCustomForm &form) {
        first = &form;
        Boxes->Runner->Answer([&](TCustomForm &dialog) {
            auto &designer = static_cast<TFrmViewCols &>(dialog);
            AddJournalTextColumn(designer);
            // The search form shown again after the design changed.
            Boxes->Runner->Answer([&](TCustomForm &again) {
                reopenedAnew = &again != first.data();
                if (auto *search = qobject_cast<TKvxSForm *>(&again))
                    if (TKvxDBColumn *column = search->Grid->GetColumnByFieldName("J_TEXT"))
                        reopenedTitle = column->Title()->Caption();
                again.SetModalResult(mrCancel);
            });
            designer.BtnOKClick(nullptr);
        });
        static_cast<TKvxSForm &>(form).btnColoaneSuplimentareView->Click();
        if (form.ModalResult() == mrNone)
            form.SetModalResult(mrCancel);
    });
    GetDataViewProps(view.get())->ShowSearch(key, nullptr, -1, -1, -1);
    EXPECT_TRUE(reopenedAnew);
    EXPECT_EQ(reopenedTitle, "Text");
    EXPECT_FALSE(g_ReopenSearch);
    EXPECT_NE(GetDataViewProps(view.get())->SearchForm(), first.data());
    // The forgotten form is gone, not left hidden until the program ends: the view's new one
    // is the only search form.
    Application->ProcessMessages();
    EXPECT_TRUE(first.isNull()) << "the forgotten search form stayed";
    int searchForms = 0;
    for (int i = 0; i < Screen->FormCount(); ++i)
        searchForms += qobject_cast<TKvxSForm *>(Screen->Forms(i)) != nullptr;
    EXPECT_EQ(searchForms, 1);

    // Opened again as the application does, with a new view.
    view.reset(info->GetView(1));
    EXPECT_TRUE(info->SQL()->Text().contains("/*lj*/ left join JURNAL J on J.COD = V.CODARTICOL"));
    QStringList rows;
    QString title;
    Boxes->Runner->Answer([&](TCustomForm &form) {
        auto &search = static_cast<TKvxSForm &>(form);
        if (TKvxDBColumn *column = search.Grid->GetColumnByFieldName("J_TEXT"))
            title = column->Title()->Caption();
        TDataSet *rowsSet = view.get();
        for (rowsSet->First(); !rowsSet->Eof(); rowsSet->Next())
            rows << rowsSet->FieldByName("CODARTICOL")->AsString() + '=' +
                        rowsSet->FieldByName("J_TEXT")->AsString();
        form.SetModalResult(mrCancel);
    });
    GetDataViewProps(view.get())->ShowSearch(key, nullptr, -1, -1, -1);
    EXPECT_EQ(title, "Text");
    EXPECT_EQ(rows.join(u',').toStdString(), "1=primul,2=,3=al treilea");
    view.reset();
}

// The browse form shown modally (no control to sit in) stays with its view between showings;
// after a redesign from it the view forgets it and the form is freed once its modal run has
// ended, not left hidden until the program ends. The view's next showing builds a new form that
// shows the designed column.
TEST_F(SQLToolsPgTest, TheViewForgetsAndFreesItsBrowseFormAfterARedesign)
{
    TKvxDBDataViewInfo *info = ArticlesViewWithExtraColumns();
    TSearchFormsScope<TKvxSFormExt> browseForms;

    QChar key = QChar(13);
    std::unique_ptr<TDataSet> view(info->GetView(1));
    TKvxDBDataViewProps *props = GetDataViewProps(view.get());
    QPointer<TCustomForm> first;
    Boxes->Runner->Answer([&](TCustomForm &form) { form.SetModalResult(mrCancel); });
    props->ShowSearch(key, nullptr, -1, -1, -1);
    first = props->SearchForm();
    ASSERT_TRUE(qobject_cast<TKvxSFormExt *>(first.data()));
    Application->ProcessMessages();
    ASSERT_FALSE(first.isNull()) << "a browse form closed without a redesign is kept";

    Boxes->Runner->Answer([&](TCustomForm &form) {
        EXPECT_EQ(&form, first.data()) << "the kept form shown again";
        Boxes->Runner->Answer([&](TCustomForm &dialog) {
            AddJournalTextColumn(static_cast<TFrmViewCols &>(dialog));
            static_cast<TFrmViewCols &>(dialog).BtnOKClick(nullptr);
        });
        static_cast<TKvxSFormExt &>(form).btnColoaneSuplimentareView->Click();
        if (form.ModalResult() == mrNone)
            form.SetModalResult(mrCancel);
    });
    props->ShowSearch(key, nullptr, -1, -1, -1);
    EXPECT_EQ(props->SearchForm(), nullptr);
    Application->ProcessMessages();
    EXPECT_TRUE(first.isNull()) << "the forgotten browse form stayed";

    view.reset(info->GetView(1));
    QString title;
    bool anew = false;
    Boxes->Runner->Answer([&](TCustomForm &form) {
        anew = qobject_cast<TKvxSFormExt *>(&form) && &form != first.data();
        if (TKvxDBColumn *column =
                static_cast<TKvxSFormExt &>(form).Grid->GetColumnByFieldName("J_TEXT"))
            title = column->Title()->Caption();
        form.SetModalResult(mrCancel);
    });
    GetDataViewProps(view.get())->ShowSearch(key, nullptr, -1, -1, -1);
    EXPECT_TRUE(anew);
    EXPECT_EQ(title, "Text");
    view.reset();
}

// A view only reads: what its text calls, from a user's design file or its own, cannot change
// data, and a design fragment that would reach past its place never runs. The caller's
// transaction around an open stays as it was.
TEST_F(SQLToolsPgTest, AViewOpensReadOnlyAndRefusesADesignThatBreaksOut)
{
    Exec("CREATE FUNCTION firma1.sterge_jurnal() RETURNS integer LANGUAGE sql AS "
         "'DELETE FROM firma1.jurnal; SELECT 1'");
    TKvxDBDataViewInfo *info = ArticlesViewWithExtraColumns();
    const auto write = [&](const QByteArray &cols, const QByteArray &filter) {
        QFile file(info->DesignFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<SuplimJoins\r SuplimJoins>\r\n<SuplimCols\r" + cols +
                   " SuplimCols>\r\n<SuplimColsDisplay\r SuplimColsDisplay>\r\n"
                   "<SuplimColsAlias\r SuplimColsAlias>\r\n<SuplimFilter\r" +
                   filter + " SuplimFilter>\r\n");
    };
    const struct
    {
        const char *Name;
        QByteArray Cols;
        QByteArray Filter;
        int Rows;          // -1: the open fails; a refused design opens all four articles
        const char *Error; // of the failed open, or of the refused file's message
    } cases[] = {
        {"a design's column that writes", "firma1.sterge_jurnal() as STERS", "", 4,
         "functia nepermisa"},
        {"a design's filter past the view's condition", "", "V.CODARTICOL = 1) OR (1=1", 4,
         "o paranteza inchisa fara sa fi fost deschisa in filtrul"},
        {"a second statement in a design's filter", "", "1=1; DELETE FROM firma1.jurnal", 4,
         "un separator de instructiuni (;) in filtrul"},
        {"a sound design", "V.DENUMIRE as D2", "V.CODARTICOL = 1", 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        write(c.Cols, c.Filter);
        info->ConfigLoaded = false;
        Boxes->Shown.clear();
        const bool refused = c.Rows >= 0 && *c.Error;
        if (refused)
            Boxes->Answer(mrOk);
        try {
            std::unique_ptr<TDataSet> view(info->GetView(1));
            EXPECT_EQ(view->RecordCount(), c.Rows);
        } catch (const Exception &error) {
            EXPECT_EQ(c.Rows, -1) << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.Error)))
                << error.Message().toStdString();
        }
        EXPECT_EQ(Rows("firma1.jurnal"), 2) << "nothing was deleted";
        if (refused) {
            ASSERT_EQ(Boxes->Shown.size(), 1u);
            EXPECT_TRUE(Boxes->Shown[0].Text.contains(info->DesignFileName()));
            EXPECT_TRUE(Boxes->Shown[0].Text.contains(QString::fromUtf8(c.Error)))
                << Boxes->Shown[0].Text.toStdString();
        } else {
            EXPECT_TRUE(Boxes->Shown.empty());
        }
    }

    // Opened inside the caller's transaction, the view reads; the caller then writes and
    // commits as before.
    write("", "");
    info->ConfigLoaded = false;
    Conn->StartTransaction();
    Exec("INSERT INTO firma1.jurnal VALUES (7, 'inainte')");
    {
        std::unique_ptr<TDataSet> view(info->GetView(1));
        EXPECT_EQ(view->RecordCount(), 4);
    }
    Exec("INSERT INTO firma1.jurnal VALUES (8, 'dupa')");
    Conn->Commit();
    EXPECT_EQ(Rows("firma1.jurnal"), 4);
}
