// The column filter editor: the text it composes as one table, and the dialog over a shown
// filter row, answered through the scripted modal runner with real keys.

#include "KvxDBGridFixture.h"
#include "KvxScriptedBoxes.h"

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxEditMiniFilter.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>

using MiniFilterRules::Compose;
using MiniFilterRules::NotNullChosen;
using MiniFilterRules::NullChosen;

TEST(MiniFilterRules, ComposesTheFilterText)
{
    struct TCase
    {
        int Kind;
        int Row;
        const char *Value;
        const char *End;
        int Null;
        const char *Expected;
    };
    const TCase cases[] = {
        {1, 2, "100", "", NotNullChosen, "100/"}, // from 100 on; "not null" adds nothing
        {1, 0, "7", "", NullChosen, "?;=7"},
        {1, 1, "7", "", -1, "!=7"},
        {1, 3, "7", "", NotNullChosen, "/7"},
        {1, 4, "1", "5", NotNullChosen, "1/5"},
        {0, 2, "AB", "", NullChosen, "?;!AB"},
        {0, 0, "AB", "", -1, "AB"},
        {0, 1, "AB", "", -1, "AB/"},
        {2, 4, "1.2024", "3.2024", NotNullChosen, "1.2024/3.2024"},
        {2, 1, "1.2024", "", NotNullChosen, "!1.2024"},
        {2, 0, "1.2024", "", NotNullChosen, "1.2024"},
        {3, 1, "", "", NullChosen, "?;n"},
        {3, 0, "", "", NotNullChosen, "d"},
        {7, 0, "", "", -1, "d"}, // any kind above the date answers yes/no
        {1, 0, "", "", NotNullChosen, "!?"},
        {0, 2, "", "", NullChosen, "?"},
        {2, 4, "", "9", -1, ""}, // no first value: only the null choice
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 row %2 value %3")
                         .arg(c.Kind)
                         .arg(c.Row)
                         .arg(c.Value)
                         .toStdString());
        EXPECT_EQ(Compose(c.Kind, c.Row, QLatin1String(c.Value), QLatin1String(c.End), c.Null),
                  QLatin1String(c.Expected));
    }
}

namespace {

class KvxEditMiniFilterTest : public KvxGridOnFormTest<TKvxStringGrid>
{
protected:
    void SetUp() override
    {
        KvxGridOnFormTest::SetUp();
        Row = Grid;
        Row->SetBounds(10, 40, 400, 30);
        Row->SetColCount(3);
        Row->SetRowCount(1);
        Row->SetFixedRows(0);
        Row->SetFixedCols(0);
        Form->Show();
        Row->SetCol(1);
    }

    // Shows the dialog for a column of kind over the cell, answered by answer.
    void Run(int kind, const std::function<void(TEditMiniFilterForm &)> &answer)
    {
        TKvxScriptedBoxes boxes;
        boxes.Runner->Answer([&](TCustomForm &form) {
            auto &dialog = static_cast<TEditMiniFilterForm &>(form);
            EXPECT_EQ(CurrentMiniFilter(), &dialog);
            answer(dialog);
            if (dialog.ModalResult() == mrNone)
                dialog.SetModalResult(mrCancel);
        });
        ShowMiniFilter(Row, QStringLiteral("Pret"), kind);
        EXPECT_EQ(boxes.Runner->Pending(), 0u);
        EXPECT_EQ(CurrentMiniFilter(), nullptr);
    }
    static void Keys(TWinControl *control, const char *text)
    {
        QTest::keyClicks(control->Handle(), QLatin1String(text));
    }
    static void Press(TWinControl *control, Qt::Key key)
    {
        QTest::keyClick(control->Handle(), key);
        // Posted keys (Up and Down go to the relation list) arrive.
        QCoreApplication::processEvents();
    }

    TKvxStringGrid *Row = nullptr;
};

} // namespace

TEST_F(KvxEditMiniFilterTest, KeysChooseTheRelationAndTheCellGetsTheText)
{
    Row->SetCells(1, 0, QStringLiteral("X"));
    Run(1, [&](TEditMiniFilterForm &dialog) {
        const QRect cell = Row->CellRect(1, 0);
        EXPECT_EQ(QPoint(dialog.Left(), dialog.Top()),
                  Row->ClientToScreen(QPoint(cell.left(), cell.top() + Row->RowHeights(0))))
            << "placed below the cell";
        EXPECT_EQ(dialog.PDisplayName->Caption(), QStringLiteral("  Pret"));
        EXPECT_EQ(dialog.Pozitie->Items()->Strings(2),
                  QStringLiteral("..mai mare sau egal cu    "));
        EXPECT_TRUE(dialog.EEgal->Visible());
        EXPECT_FALSE(dialog.EDiferit->Visible());
        // Down moves the relation and focuses the new row's edit; a letter is refused.
        Press(dialog.EEgal, Qt::Key_Down);
        Press(dialog.EDiferit, Qt::Key_Down);
        EXPECT_EQ(dialog.Pozitie->ItemIndex(), 2);
        EXPECT_TRUE(dialog.EMaiMare->Visible());
        EXPECT_FALSE(dialog.EDiferit->Visible());
        Keys(dialog.EMaiMare, "10a0");
        EXPECT_EQ(dialog.EMaiMare->Text(), QStringLiteral("100"));
        Press(dialog.EMaiMare, Qt::Key_Return);
        EXPECT_EQ(dialog.ModalResult(), mrOk);
    });
    EXPECT_EQ(Row->Cells(1, 0), QStringLiteral("X;100/"));

    // The range: Enter goes from the first value to the second, then ends the dialog.
    Row->SetCells(1, 0, QString());
    Run(2, [&](TEditMiniFilterForm &dialog) {
        dialog.Pozitie->SetItemIndex(4);
        dialog.PozitieChange(dialog.Pozitie);
        EXPECT_TRUE(dialog.EEnd->Visible());
        Keys(dialog.EStart, "1.2024");
        Press(dialog.EStart, Qt::Key_Return);
        EXPECT_EQ(dialog.ModalResult(), mrNone);
        Keys(dialog.EEnd, "3.2024");
        Press(dialog.EEnd, Qt::Key_Left);
        Press(dialog.EStart, Qt::Key_Right);
        Press(dialog.EEnd, Qt::Key_Return);
    });
    EXPECT_EQ(Row->Cells(1, 0), QStringLiteral("1.2024/3.2024"));

    // Escape, and Cancel, leave the cell as it was.
    Run(1, [&](TEditMiniFilterForm &dialog) {
        Keys(dialog.EEgal, "5");
        Press(dialog.EEgal, Qt::Key_Escape);
        EXPECT_EQ(dialog.ModalResult(), mrCancel);
    });
    Run(3, [&](TEditMiniFilterForm &dialog) {
        EXPECT_FALSE(dialog.EEgal->Visible()) << "a yes/no column has no value";
    });
    EXPECT_EQ(Row->Cells(1, 0), QStringLiteral("1.2024/3.2024"));

    // Yes/no: Enter on the list ends it with the chosen value.
    Run(3, [&](TEditMiniFilterForm &dialog) {
        Press(dialog.Pozitie, Qt::Key_Down);
        dialog.rgFiltruNull->SetItemIndex(NullChosen);
        QChar enter(u'\r');
        dialog.PozitieKeyPress(dialog.Pozitie, enter);
    });
    EXPECT_EQ(Row->Cells(1, 0), QStringLiteral("1.2024/3.2024;?;n"));
}
