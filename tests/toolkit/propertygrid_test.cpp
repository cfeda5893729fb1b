// The property grid alone: its Yes/No toggle zone, the selection items' callbacks, integer
// typing and the header row, driven by the mouse and keys as a user would.

#include "WaitFor.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/PickListPopup.h"
#include "platform/toolkit/PropertyGrid.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

class PropertyGridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Grid = new TPropertyGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBorderStyle(bsNone);
        Grid->SetBounds(0, 0, 340, 240);
        Grid->OnMouseUp = [this](QObject *, TMouseButton, TShiftState, int x, int y) {
            MouseUps << QPoint(x, y);
        };
        Form->Show();
        ASSERT_TRUE(WaitFor([this] { return Grid->Handle()->isVisible(); }));
    }

    QWidget *Viewport() const
    {
        return Grid->Handle()->findChild<QWidget *>("qt_scrollarea_viewport");
    }
    void Click(QPoint at)
    {
        QWidget *viewport = Viewport();
        const QPointF global = viewport->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                            Qt::NoButton, {});
        QApplication::sendEvent(viewport, &release);
    }
    // A click x pixels into the value cell of row, halfway down.
    void ClickValue(int row, int x)
    {
        const QRect cell = Grid->CellRect(1, row);
        Click(QPoint(cell.left() + x, cell.center().y()));
    }
    static void Key(QWidget *target, int key, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, {}, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, {}, text);
        QApplication::sendEvent(target, &release);
    }
    // Dark pixels inside rect of the grid's face.
    int DarkPixels(const QRect &rect) const
    {
        const QImage face = Viewport()->grab().toImage();
        int dark = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (qGray(face.pixel(x, y)) < 80)
                    ++dark;
        return dark;
    }

    std::unique_ptr<TForm> Form;
    TPropertyGrid *Grid = nullptr;
    QList<QPoint> MouseUps;
};

TEST_F(PropertyGridTest, AYesNoValueTogglesOnlyInTheValueCellsFirstSixteenPixelsThenNotifies)
{
    Grid->Add(QStringLiteral("Caption"), psButton)->SetAsString(QStringLiteral("Text"));
    TPropertyItem *item = Grid->Add(QStringLiteral("Visible"), psYesNo);
    QList<bool> told;
    item->OnChange = [&](TPropertyItem *changed) { told << changed->AsBoolean(); };
    // Inside the check box's frame.
    const QRect cell = Grid->CellRect(1, 1);
    const QRect box(cell.left() + 4, cell.top() + (cell.height() - 12) / 2 + 2, 8, 8);
    const int emptyBox = DarkPixels(box);

    struct TCase
    {
        int X;
        bool Toggles;
    };
    // The zone runs from the cell's left edge to 15 pixels in; the caption cell never toggles.
    const TCase cases[] = {{1, true}, {8, true}, {15, true}, {16, false}, {40, false}};
    bool expected = false;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.X);
        const qsizetype before = told.size();
        ClickValue(1, c.X);
        if (c.Toggles)
            expected = !expected;
        EXPECT_EQ(item->AsBoolean(), expected);
        EXPECT_EQ(told.size(), before + (c.Toggles ? 1 : 0));
        if (c.Toggles) {
            EXPECT_EQ(told.last(), expected) << "notified after the toggle";
        }
    }
    const QRect caption = Grid->CellRect(0, 1);
    Click(caption.center());
    EXPECT_EQ(item->AsBoolean(), expected);
    EXPECT_EQ(item->AsString(), expected ? QStringLiteral("Yes") : QStringLiteral("No"));

    // The tick shows when the value is Yes.
    item->SetAsBoolean(true);
    EXPECT_GT(DarkPixels(box), emptyBox + 4);
    item->SetAsBoolean(false);
    EXPECT_EQ(DarkPixels(box), emptyBox);
    EXPECT_FALSE(MouseUps.isEmpty()) << "the mouse-up event reports its point";
    EXPECT_EQ(MouseUps.last(), caption.center());
}

TEST_F(PropertyGridTest, ASelectionItemDropsDownTheCallbacksChoicesAndSetsTheChosenIndex)
{
    TPropertyItem *item = Grid->Add(QStringLiteral("Kind"), psSelection);
    item->SetAsString(QStringLiteral("shown"));
    item->OnGetItems = [](TPropertyItem *, const TPropertyItem::TAddChoice &add) {
        for (const char *choice : {"Unu", "Doi", "Trei"})
            add(QString::fromLatin1(choice));
    };
    item->OnGetItemIndex = [](TPropertyItem *, int &index) { index = 1; };
    QList<int> chosen;
    int changes = 0;
    item->OnSetItemIndex = [&](TPropertyItem *target, int index) {
        chosen << index;
        target->SetAsString(QStringLiteral("chosen %1").arg(index));
    };
    item->OnChange = [&](TPropertyItem *) {
        ++changes;
        EXPECT_EQ(chosen.size(), 1) << "the index is set before the change is told";
    };

    ClickValue(0, 30);
    TPickListPopup *list = Grid->DropDownList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Trei"));
    // Esc closes without a choice.
    Key(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(changes, 0);

    ClickValue(0, 30);
    ASSERT_TRUE(list->isVisible());
    Key(list, Qt::Key_Down);
    Key(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(chosen, QList<int>{2});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(item->AsString(), QStringLiteral("chosen 2"));
}

TEST_F(PropertyGridTest, AnIntegerIsTypedInItsCellAndOtherStylesTakeNoTyping)
{
    TPropertyItem *text = Grid->Add(QStringLiteral("Caption"), psButton);
    text->SetAsString(QStringLiteral("fix"));
    TPropertyItem *number = Grid->Add(QStringLiteral("TipBulina"), psInteger);
    number->SetAsInteger(3);
    QList<qint64> told;
    number->OnChange = [&](TPropertyItem *changed) { told << changed->AsInteger(); };

    // A button item's value is not typed.
    ClickValue(0, 40);
    Key(Grid->Handle(), Qt::Key_7, QStringLiteral("7"));
    EXPECT_EQ(text->AsString(), QStringLiteral("fix"));
    EXPECT_FALSE(Grid->EditorMode() && Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());

    ClickValue(1, 40);
    Key(Grid->Handle(), Qt::Key_4, QStringLiteral("4"));
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    QWidget *editor = Grid->InplaceEditor()->Handle();
    ASSERT_TRUE(Grid->InplaceEditor()->Visible());
    Key(editor, Qt::Key_A, QStringLiteral("a"));
    Key(editor, Qt::Key_2, QStringLiteral("2"));
    Key(editor, Qt::Key_Return);
    EXPECT_EQ(number->AsInteger(), 42);
    EXPECT_EQ(told, (QList<qint64>{4, 42}));
}

TEST_F(PropertyGridTest, DigitsTypedAfterAClickReplaceTheNumberWhereverTheFocusGoes)
{
    TPropertyItem *number = Grid->Add(QStringLiteral("TipBulina"), psInteger);
    number->SetAsInteger(150);
    Form->Handle()->activateWindow();
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form->Handle(); }));
    ClickValue(0, 40);
    // Each key goes where the window system sends it: to the widget that has the focus then.
    for (const auto &[key, text] : {std::pair{Qt::Key_2, "2"}, std::pair{Qt::Key_0, "0"},
                                    std::pair{Qt::Key_0, "0"}, std::pair{Qt::Key_Return, ""}}) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        Key(focused, key, QString::fromLatin1(text));
    }
    EXPECT_EQ(number->AsInteger(), 200);
}

TEST_F(PropertyGridTest, TheHeaderRowShiftsTheItemsByOneRow)
{
    TPropertyItem *first = Grid->Add(QStringLiteral("Left"), psButton);
    TPropertyItem *second = Grid->Add(QStringLiteral("Top"), psButton);
    EXPECT_EQ(Grid->ItemOfRow(0), first);
    EXPECT_EQ(Grid->DefaultColWidth(), 150);
    EXPECT_TRUE(Grid->Options() & goColSizing);

    Grid->SetHeaderRow(true);
    EXPECT_EQ(Grid->FixedRows(), 1);
    EXPECT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->ItemOfRow(0), nullptr);
    EXPECT_EQ(Grid->ItemOfRow(1), first);
    EXPECT_EQ(Grid->RowOfItem(second), 2);
    ClickValue(2, 30);
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_EQ(Grid->CurrentItem(), second);
    const QRect cell = Grid->CellRect(1, 2);
    EXPECT_EQ(MouseUps.last(), QPoint(cell.left() + 30, cell.center().y()));

    Grid->Clear();
    EXPECT_EQ(Grid->ItemCount(), 0);
    EXPECT_EQ(Grid->CurrentItem(), nullptr);
    EXPECT_EQ(Grid->RowCount(), 2) << "the header and one empty row";
    Grid->SetHeaderRow(false);
    EXPECT_EQ(Grid->FixedRows(), 0);
    EXPECT_EQ(Grid->RowCount(), 1);
}

} // namespace
