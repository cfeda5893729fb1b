// The inspector's page of form actions over the invoice's stored actions on the PostgreSQL
// server, driven by mouse and keys: the page guard, new rows and their panel, the kind that
// turns the SQL type, the skeletons, the completion list, the test run and the row colours.

#include "DesignOverInvoiceFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/controls/KvxColors.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/KvxPaletteColors.h"
#include "framework/designer/ObjInspector.h"
#include "framework/designer/ObjInspectorActions.h"
#include "platform/db/Field.h"
#include "platform/dbcontrols/DBCodeEdit.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/CodeEdit.h"
#include "platform/toolkit/ExtCtrls.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MouseInput.h"
#include "tests/support/qt_printers.h"

#include <QApplication>

namespace {

using namespace ObjInspectorActions;

class ObjInspectorActionsTest : public DesignOverInvoiceTest
{
protected:
    void SetUp() override
    {
        DesignOverInvoiceTest::SetUp();
        if (IsSkipped())
            return;
        // The invoice's document type comes with the navigator's data source.
        qobject_cast<TKvxDBDataSource *>(Form->MainSource.data())->TipDocDS = 1500;
        Form->Show();
        DesignerActive = true;
        Surface.reset(TForm::Create<TDesignForm>(Form.get()));
        Surface->InitDesign(Form.get());
        DesignForm = Surface.get();
        Surface->Show();
        I = Surface->Inspector();
        I->Handle()->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        SetManualTimerClock(false);
        DesignForm = nullptr;
        Surface.reset();
        DesignerActive = false;
        DesignOverInvoiceTest::TearDown();
    }

    TKvxDBSQLTable &Actions() const { return *Surface->TblActions; }
    TField *Column(TActionColumn column) const { return Actions().Fields().Fields(column); }

    // A click at a client point of a control, given to the widget under it.
    static void ClickAt(TWinControl *control, QPoint at)
    {
        QWidget *handle = control->Handle();
        QWidget *target = handle->childAt(at);
        TestMouse::Click(target ? target : handle, handle->mapToGlobal(at));
        QApplication::processEvents();
    }
    static void ClickCentre(TWinControl *control)
    {
        ClickAt(control, QPoint(control->Width() / 2, control->Height() / 2));
    }
    // The actions page, as a click on its tab shows it.
    void ShowActionsPage()
    {
        const QRect tab = I->Tab->TabRect(1);
        ClickAt(I->Tab, tab.center());
    }
    // Moves the focus to the actions grid by a click on the current row's indicator, which
    // keeps the row.
    void FocusGrid() { ClickAt(I->GAct, I->GAct->CellRect(0, I->GAct->Row()).center()); }
    // The grid's pixel left in the cell of the action kind on a row of the grid.
    QColor KindCellPixel(int gridRow) const
    {
        const QRect cell = I->GAct->CellRect(1 + acTip, gridRow);
        return I->GAct->Handle()->grab().toImage().pixelColor(cell.left() + 3, cell.center().y());
    }

    std::unique_ptr<TDesignForm> Surface;
    TFrmObjInspector *I = nullptr;
};

TEST_F(ObjInspectorActionsTest, APageWithoutDocumentTypeIsRefused)
{
    TKvxScriptedBoxes boxes(true);
    ASSERT_EQ(I->Tab->ActivePage(), I->PObj);
    Surface->TipDoc = 0;
    boxes.Answer(mrOk);
    ShowActionsPage();
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, QStringLiteral("Aceasta macheta nu poate avea actiuni..."));
    EXPECT_EQ(boxes.Shown[0].Caption, QStringLiteral("Actiuni"));
    EXPECT_EQ(boxes.Shown[0].Type, mtError);
    EXPECT_EQ(I->Tab->ActivePage(), I->PObj);

    Surface->TipDoc = 1500;
    ShowActionsPage();
    EXPECT_EQ(I->Tab->ActivePage(), I->PAction);
    // Leaving the actions page is never refused.
    Surface->TipDoc = 0;
    ClickAt(I->Tab, I->Tab->TabRect(0).center());
    EXPECT_EQ(I->Tab->ActivePage(), I->PObj);
}

TEST_F(ObjInspectorActionsTest, ARowsKindGivesItsPanelAndItsSkeleton)
{
    ShowActionsPage();
    ASSERT_EQ(Actions().RecordCount(), 3);
    const QString memory = QStringLiteral("Select ?\rFrom ?TabelaMemorie\r");
    const QString database = QStringLiteral("Select ?\rFrom ?\rWhere <NumeTabelaDB.NumeCamp> = ?");
    struct Case
    {
        const char *What;
        std::optional<int> TipSql; // set after the kind, when given
        std::optional<int> Kind;   // set on the new row, when given
        int ShownTipSql;
        const char *Label;
        const char *SqlCaption;
        TColor Panel;
        bool MessageShown;
        QString Skeleton;
    };
    const TColor none = kNoMessageColor;
    const Case cases[] = {
        {"a new row",
         {},
         {},
         0,
         "Mesaj atentionare",
         "SQL pe baza de date",
         KvxPaletteColors[10],
         true,
         QString()},
        {"a warning on the memory copies", 1, 1, 1, "Mesaj atentionare", "SQLite pe memorie",
         KvxPaletteColors[10], true, memory + QStringLiteral("Where ?CoditieAtentionare")},
        {"a validation on the memory copies", 1, 2, 1, "Mesaj validare", "SQLite pe memorie",
         KvxPaletteColors[20], true, memory + QStringLiteral("Where ?ConditieValidare")},
        {"a display form on the memory copies", 1, 3, 1, "Titlu macheta de afisare",
         "SQLite pe memorie", KvxPaletteColors[30], true,
         memory + QStringLiteral("Where ?ConditieAfisare")},
        {"an import: its type turns to the database",
         {},
         4,
         2,
         "Titlu macheta de import",
         "SQL pe baza de date",
         KvxPaletteColors[40],
         true,
         database},
        {"an import over the memory copies has no skeleton", 1, 4, 1, "Titlu macheta de import",
         "SQLite pe memorie", KvxPaletteColors[40], true, QString()},
        {"a warning on the database", 2, 1, 2, "Mesaj atentionare", "SQL pe baza de date",
         KvxPaletteColors[10], true, database},
        {"an action without message", 2, 5, 2, "", "", none, false, QString()},
        {"kind 0", 2, 0, 2, "", "SQL pe baza de date", KvxPaletteColors[0], false, QString()},
        {"a negative kind", 2, -1, 2, "", "SQL pe baza de date", none, false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        FocusGrid();
        ClickCentre(I->btAddA);
        ASSERT_EQ(Actions().State(), dsInsert);
        EXPECT_EQ(I->GAct->SelectedIndex(), 1);
        if (c.Kind)
            Column(acTip)->SetAsInteger(*c.Kind);
        if (c.TipSql)
            Column(acTipSQL)->SetAsInteger(*c.TipSql);
        Actions().Post();
        EXPECT_EQ(Column(acTipSQL)->AsInteger(), c.ShownTipSql);
        EXPECT_EQ(I->LMesaj->Caption(), QString::fromLatin1(c.Label));
        EXPECT_EQ(I->LSQL->Caption(), QString::fromLatin1(c.SqlCaption));
        EXPECT_EQ(I->PMesaj->Color(), c.Panel);
        EXPECT_EQ(I->LSQL->Color(), c.Panel);
        EXPECT_TRUE(I->PMesaj->Visible());
        EXPECT_EQ(I->MMesaj->Visible(), c.MessageShown);

        ClickCentre(I->MemoS);
        ASSERT_TRUE(I->MemoS->Focused());
        EXPECT_EQ(Column(acSQL)->AsString(), c.Skeleton);
        // A text already there is never replaced.
        if (!c.Skeleton.isEmpty()) {
            Actions().Post();
            FocusGrid();
            ClickCentre(I->MemoS);
            EXPECT_EQ(Column(acSQL)->AsString(), c.Skeleton);
        }
        if (Actions().State() != dsBrowse)
            Actions().Post();
    }

    // The bytes of the database skeleton: three lines, each break a carriage return alone.
    ASSERT_TRUE(Actions().Locate(QStringLiteral("Tip"), 4, {}));
    EXPECT_EQ(Column(acSQL)->AsString().toUtf8(), QByteArray("Select ?\x0d"
                                                             "From ?\x0d"
                                                             "Where <NumeTabelaDB.NumeCamp> = ?"));

    // Deleting takes the current row; with none left, the button does nothing and the panel
    // shows no message.
    const int rows = Actions().RecordCount();
    FocusGrid();
    for (int i = 0; i < rows; ++i)
        ClickCentre(I->BDelA);
    EXPECT_TRUE(Actions().IsEmpty());
    ClickCentre(I->BDelA);
    EXPECT_TRUE(Actions().IsEmpty());
    EXPECT_EQ(I->LMesaj->Caption(), QString());
    EXPECT_EQ(I->LSQL->Caption(), QString());
    EXPECT_EQ(I->PMesaj->Color(), kNoMessageColor);
    EXPECT_FALSE(I->MMesaj->Visible());
}

TEST_F(ObjInspectorActionsTest, CompletionOffersItsEntriesAndInsertsThePick)
{
    ShowActionsPage();
    FocusGrid();
    ClickCentre(I->btAddA);
    ClickCentre(I->MemoS);
    QWidget *editor = I->MemoS->Handle();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    TestKeys::Press(editor, Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
    ASSERT_TRUE(I->SynCompletionProposal->ListVisible());
    EXPECT_EQ(I->SynCompletionProposal->ShownItems(), ActionCompletionItems());
    EXPECT_EQ(ActionCompletionItems().size(), 12);
    QWidget *list = QApplication::focusWidget();
    for (int i = 0; i < 3; ++i)
        TestKeys::Press(list, Qt::Key_Down);
    TestKeys::Press(list, Qt::Key_Return);
    EXPECT_FALSE(I->SynCompletionProposal->ListVisible());
    EXPECT_EQ(I->MemoS->Text(), QStringLiteral("Left join"));

    // "/" opens the list after its delay; the token starts after the blank.
    SetManualTimerClock(true);
    TestKeys::Press(editor, Qt::Key_Space, QStringLiteral(" "));
    TestKeys::Press(editor, Qt::Key_Slash, QStringLiteral("/"));
    EXPECT_FALSE(I->SynCompletionProposal->ListVisible());
    AdvanceTimerClock(100);
    ASSERT_TRUE(I->SynCompletionProposal->ListVisible());
    TestKeys::Press(QApplication::focusWidget(), Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(I->MemoS->Text(), QStringLiteral("Left join Select"));
    Actions().Post();
    EXPECT_EQ(Column(acSQL)->AsString(), QStringLiteral("Left join Select"));
}

TEST_F(ObjInspectorActionsTest, TestSQLRunsTheRowOnTheServer)
{
    TKvxScriptedBoxes boxes(true);
    ShowActionsPage();
    FocusGrid();
    ClickCentre(I->btAddA);
    // SQL type 0: nothing is run.
    Column(acSQL)->SetAsString(QStringLiteral("SELECT nrdoc FROM firma1.fact"));
    Actions().Post();
    ClickCentre(I->BTestSQL);
    EXPECT_TRUE(boxes.Shown.empty());

    Actions().Edit();
    Column(acTip)->SetAsInteger(2);
    Column(acTipSQL)->SetAsInteger(2);
    Actions().Post();
    boxes.Answer(mrOk);
    ClickCentre(I->BTestSQL);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    // The box shows the text without its leading blank.
    EXPECT_EQ(boxes.Shown[0].Text, QStringLiteral("SQL OK!"));
    EXPECT_EQ(boxes.Shown[0].Caption, QStringLiteral("Nu sunt erori..."));
}

// A negative kind has no colour of the palette: its row keeps the grid's colour and the panel
// the colour of no message, where an index out of the palette used to be read.
TEST_F(ObjInspectorActionsTest, ANegativeKindIsDrawnInTheGridsOwnColour)
{
    ShowActionsPage();
    // Four rows of our own from the top, the first one current (the grid highlights it): the two
    // drawn are on the rows between, which the grid does not shade.
    FocusGrid();
    while (!Actions().IsEmpty())
        ClickCentre(I->BDelA);
    for (const int kind : {2, -1, 3, 1}) {
        FocusGrid();
        ClickCentre(I->btAddA);
        Column(acTip)->SetAsInteger(kind);
        Actions().Post();
    }
    const int firstRow = I->GAct->Row() - 3;
    ClickAt(I->GAct, I->GAct->CellRect(1 + acTip, firstRow).center());
    ASSERT_EQ(Column(acTip)->AsInteger(), 2);
    const int negativeRow = firstRow + 1;
    EXPECT_EQ(KindCellPixel(negativeRow), ColorToQColor(clPaper));
    EXPECT_EQ(KindCellPixel(negativeRow + 2), ColorToQColor(KvxPaletteColors[10]));

    ClickAt(I->GAct, I->GAct->CellRect(1 + acTip, negativeRow).center());
    ASSERT_EQ(Column(acTip)->AsInteger(), -1);
    const QImage panel = I->PMesaj->Handle()->grab().toImage();
    EXPECT_EQ(panel.pixelColor(panel.width() / 2, panel.height() - 5),
              ColorToQColor(kNoMessageColor));
    EXPECT_EQ(I->LSQL->Color(), kNoMessageColor);
}

} // namespace
