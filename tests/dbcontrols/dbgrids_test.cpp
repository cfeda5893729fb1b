#include "DBControlsFixture.h"
#include "platform/dbcontrols/DBGrids.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

namespace {

// A grid over the people table with columns defined by field name, as forms define them.
class DBGridTest : public DBControlsFixture
{
protected:
    void SetUp() override
    {
        DBControlsFixture::SetUp();
        Grid = new TDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 600, 300);
        Grid->SetBorderStyle(bsNone);
        for (const char *name : {"ID", "Name", "Stare"})
            Grid->Columns()->Add()->SetFieldName(QString::fromLatin1(name));
        Grid->OnDrawColumnCell = [this](QObject *, const QRect &, int, TColumn *column,
                                        TGridDrawState) {
            ++Paints;
            if (column->Field())
                Drawn[column->FieldName()] << column->Field()->DisplayText();
        };
    }
    void Open(int rows)
    {
        AddPeople(rows);
        Grid->SetDataSource(Source);
        ShowForm();
        Grid->SetFocus();
        Repaint();
    }
    // Paints now and keeps what the cells showed.
    void Repaint()
    {
        Drawn.clear();
        Paints = 0;
        Grid->Repaint();
    }
    QWidget *Viewport() const
    {
        return Grid->Handle()->findChild<QWidget *>("qt_scrollarea_viewport");
    }
    QImage Picture() const { return Viewport()->grab().toImage(); }
    QWidget *Target() const { return Focused(Viewport()); }
    QPoint CellCenter(int col, int row) const { return Grid->CellRect(col, row).center(); }
    QLineEdit *Editor() const
    {
        return Grid->InplaceEditor() ? static_cast<QLineEdit *>(Grid->InplaceEditor()->Handle())
                                     : nullptr;
    }
    // Makes the Name cell of the current record current.
    void GoToName() { Grid->SetSelectedIndex(1); }

    TDBGrid *Grid = nullptr;
    std::map<QString, QStringList> Drawn;
    int Paints = 0;
};

TEST_F(DBGridTest, ShowsTitlesAndTheRowsThatFit)
{
    Open(50);
    EXPECT_EQ(Grid->ColCount(), 4) << "indicator and three columns";
    EXPECT_EQ(Grid->Columns()->Items(1)->Title()->Caption(), QStringLiteral("Name"));
    const int visible = Grid->VisibleDataRowCount();
    EXPECT_GT(visible, 3);
    EXPECT_LT(visible, 50);
    EXPECT_EQ(Grid->RowCount(), visible + 1) << "only the rows that fit are grid rows";
    ASSERT_EQ(Drawn[QStringLiteral("Name")].size(), visible);
    EXPECT_EQ(Drawn[QStringLiteral("Name")].first(), QStringLiteral("Name 1"));
    EXPECT_EQ(Drawn[QStringLiteral("Name")].last(), QStringLiteral("Name %1").arg(visible));

    const QImage picture = Picture();
    const QRect title = Grid->CellRect(2, 0);
    EXPECT_EQ(QColor(picture.pixel(title.left() + 1, title.top() + 1)),
              ColorToQColor(Grid->FixedColor()));
    const QRect cell = Grid->CellRect(2, 2);
    bool ink = false;
    for (int x = cell.left(); x < cell.right() && !ink; ++x)
        for (int y = cell.top(); y < cell.bottom() && !ink; ++y)
            ink = QColor(picture.pixel(x, y)).lightness() < 100;
    EXPECT_TRUE(ink) << "the cell's text is drawn";
}

TEST_F(DBGridTest, ColumnsComeFromTheFieldsUntilOneIsDefined)
{
    Grid->Columns()->Clear();
    Grid->Columns()->SetState(csDefault);
    Open(3);
    EXPECT_EQ(Grid->Columns()->Count(), Table->FieldCount());
    EXPECT_EQ(Grid->Columns()->State(), csDefault);
    Table->FieldByName(QStringLiteral("Note"))->SetVisible(false);
    EXPECT_EQ(Grid->Columns()->Count(), Table->FieldCount() - 1) << "hidden fields leave";

    TColumn *column = Grid->Columns()->Add();
    column->SetFieldName(QStringLiteral("Stare"));
    EXPECT_EQ(Grid->Columns()->State(), csCustomized);
    EXPECT_EQ(Grid->Columns()->Count(), 1) << "a defined column replaces the made ones";
    EXPECT_EQ(Grid->ColCount(), 2);
}

TEST_F(DBGridTest, ColumnValuesFollowTheirDefaultsUntilSet)
{
    Open(3);
    TColumn *name = Grid->Columns()->ColumnByFieldName(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    TField *field = Table->FieldByName(QStringLiteral("Name"));
    field->SetDisplayLabel(QStringLiteral("Nume"));
    field->SetAlignment(taCenter);
    EXPECT_EQ(name->Title()->Caption(), QStringLiteral("Nume"));
    EXPECT_EQ(name->Alignment(), taCenter);
    EXPECT_EQ(name->Color(), Grid->Color());

    name->Title()->SetCaption(QStringLiteral("Cine"));
    name->SetAlignment(taRightJustify);
    name->SetColor(clRed);
    name->SetWidth(33);
    EXPECT_EQ(Grid->ColWidths(2), 33) << "a column's width reaches the grid";
    name->RestoreDefaults();
    EXPECT_EQ(name->Title()->Caption(), QStringLiteral("Nume"));
    EXPECT_EQ(name->Alignment(), taCenter);
    EXPECT_EQ(name->Color(), Grid->Color());
    EXPECT_EQ(Grid->ColWidths(2), name->DefaultWidth());

    name->SetVisible(false);
    EXPECT_EQ(Grid->ColWidths(2), 0);
    Grid->SetSelectedIndex(0);
    Key(Target(), Qt::Key_Right);
    EXPECT_EQ(Grid->SelectedIndex(), 2) << "a hidden column is stepped over";
}

TEST_F(DBGridTest, CurrentRowFollowsTheDatasetAndTheDatasetFollowsClicks)
{
    Open(100);
    Table->SetRecNo(4);
    EXPECT_EQ(Grid->Row(), 4);
    Table->SetRecNo(80);
    EXPECT_EQ(Grid->Row(), Grid->RowCount() - 1) << "the buffer moved, the row is its last";

    Table->First();
    Click(Viewport(), CellCenter(2, 3));
    EXPECT_EQ(Table->RecNo(), 3);
    EXPECT_EQ(Grid->SelectedIndex(), 1);

    Key(Target(), Qt::Key_PageDown);
    EXPECT_EQ(Table->RecNo(), 3 + Grid->VisibleDataRowCount());
    Key(Target(), Qt::Key_End, {}, Qt::ControlModifier);
    EXPECT_EQ(Table->RecNo(), 100);
    QScrollBar *bar = static_cast<QAbstractScrollArea *>(Grid->Handle())->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 99);
    EXPECT_EQ(bar->value(), 99);
    bar->setValue(9);
    EXPECT_EQ(Table->RecNo(), 10) << "the bar moves the dataset";
}

TEST_F(DBGridTest, TypingEditsAndEnterPostsThroughTheSetTextHandler)
{
    Open(3);
    Table->FieldByName(QStringLiteral("Name"))->OnSetText = [](TField *sender, const QString &t) {
        sender->SetAsString(t.toUpper());
    };
    GoToName();
    Type(Target(), QStringLiteral("ana"));
    EXPECT_EQ(Table->State(), dsEdit) << "the first key put the record into edit state";
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), QStringLiteral("ana"));
    Key(Target(), Qt::Key_Return);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("ANA"));
}

TEST_F(DBGridTest, EscDropsTheTypedTextThenCancelsTheRecord)
{
    Open(3);
    GoToName();
    Type(Target(), QStringLiteral("xyz"));
    Key(Target(), Qt::Key_Escape);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Name 1"));
    EXPECT_EQ(Table->State(), dsEdit);
    Key(Target(), Qt::Key_Escape);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Name 1"));
}

TEST_F(DBGridTest, MovingPastTheLastRowAppendsAndAnUntouchedNewRowIsDropped)
{
    Open(3);
    Table->Last();
    Key(Target(), Qt::Key_Down);
    EXPECT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(Grid->Row(), 4);
    Key(Target(), Qt::Key_Up);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 3);

    Key(Target(), Qt::Key_Down);
    GoToName();
    Type(Target(), QStringLiteral("nou"));
    Key(Target(), Qt::Key_Down);
    EXPECT_EQ(Table->RecordCount(), 4) << "the typed row was posted";
    EXPECT_EQ(Table->State(), dsInsert) << "and the next one appended";
    Table->Cancel();
    Table->Last();
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("nou"));
}

TEST_F(DBGridTest, ReadOnlyStatesRefuseTyping)
{
    Open(3);
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"read-only column", [this] { Grid->Columns()->Items(1)->SetReadOnly(true); }},
        {"read-only field", [this] { Table->FieldByName("Name")->SetReadOnly(true); }},
        {"read-only grid", [this] { Grid->SetReadOnly(true); }},
        {"no auto edit", [this] { Source->SetAutoEdit(false); }},
    };
    for (const Case &c : cases) {
        c.arrange();
        GoToName();
        Type(Target(), QStringLiteral("zz"));
        EXPECT_EQ(Table->State(), dsBrowse) << c.name;
        EXPECT_EQ(Table->FieldByName("Name")->AsString(), QStringLiteral("Name 1")) << c.name;
        Grid->Columns()->Items(1)->RestoreDefaults();
        Table->FieldByName("Name")->SetReadOnly(false);
        Grid->SetReadOnly(false);
        Source->SetAutoEdit(true);
    }
}

TEST_F(DBGridTest, CtrlDeleteAsksFirst)
{
    Open(3);
    Dialogs->Answers = {mrCancel, mrOk};
    Key(Target(), Qt::Key_Delete, {}, Qt::ControlModifier);
    EXPECT_EQ(Table->RecordCount(), 3);
    Key(Target(), Qt::Key_Delete, {}, Qt::ControlModifier);
    EXPECT_EQ(Table->RecordCount(), 2);
    EXPECT_EQ(Dialogs->Questions, QStringList({"Delete record?", "Delete record?"}));
    Key(Target(), Qt::Key_Insert);
    EXPECT_EQ(Table->State(), dsInsert);
}

TEST_F(DBGridTest, DrawColumnCellPaintsOverTheCell)
{
    Open(3);
    Grid->OnDrawColumnCell = [this](QObject *, const QRect &rect, int, TColumn *column,
                                    TGridDrawState) {
        if (column->FieldName() == QStringLiteral("Stare") &&
            column->Field()->AsString() == QStringLiteral("Oprit")) {
            Grid->Canvas()->Brush()->SetColor(clRed);
            Grid->Canvas()->FillRect(rect);
        }
    };
    Grid->Repaint();
    const QImage picture = Picture();
    const auto colour = [&](int row) {
        const QRect cell = Grid->CellRect(3, row);
        return QColor(picture.pixel(cell.left() + 2, cell.top() + 2));
    };
    EXPECT_EQ(colour(2), QColor(Qt::red)) << "record 2 is stopped";
    EXPECT_NE(colour(1), QColor(Qt::red));
    EXPECT_NE(colour(3), QColor(Qt::red));
}

TEST_F(DBGridTest, APostThroughACloneRepaintsWithoutMovingTheGrid)
{
    Open(60);
    auto *clone = new TMemTable(Form.get());
    clone->CloneCursor(Table);
    Table->SetRecNo(40);
    const int row = Grid->Row();
    Repaint();

    clone->SetRecNo(38);
    clone->Edit();
    clone->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("schimbat"));
    Paints = 0;
    clone->Post();
    EXPECT_EQ(Paints, 0) << "a change only schedules a repaint";
    EXPECT_EQ(Table->RecNo(), 40);
    EXPECT_EQ(Grid->Row(), row);
    Drawn.clear();
    ASSERT_TRUE(WaitFor([this] { return !Drawn[QStringLiteral("Name")].isEmpty(); }));
    EXPECT_TRUE(Drawn[QStringLiteral("Name")].contains(QStringLiteral("schimbat")));
}

TEST_F(DBGridTest, PickListAndEllipsisButtons)
{
    Open(3);
    TColumn *stare = Grid->Columns()->Items(2);
    stare->PickList()->SetText(QStringLiteral("Pornit\nOprit\nNecunoscut"));
    TColumn *name = Grid->Columns()->Items(1);
    name->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    int ellipsis = 0;
    Grid->OnEditButtonClick = [&](QObject *) { ++ellipsis; };

    GoToName();
    Key(Target(), Qt::Key_F2);
    Key(Target(), Qt::Key_Return, {}, Qt::ControlModifier);
    EXPECT_EQ(ellipsis, 1);

    Grid->SetSelectedIndex(2);
    Key(Target(), Qt::Key_F2);
    auto *editor = static_cast<TInplaceEditList *>(Grid->InplaceEditor());
    EXPECT_EQ(editor->EditStyle(), esPickList);
    Key(Target(), Qt::Key_Down, {}, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    QListWidget *list = qobject_cast<QListWidget *>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(2);
    Key(list, Qt::Key_Return);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(Editor()->text(), QStringLiteral("Necunoscut"));
    Key(Target(), Qt::Key_Return);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Stare"))->AsString(),
              QStringLiteral("Necunoscut"));
}

TEST_F(DBGridTest, EventsOfColumnsTitlesAndCells)
{
    Open(3);
    QStringList events;
    Grid->OnColEnter = [&](QObject *) {
        events << QStringLiteral("enter %1").arg(Grid->SelectedIndex());
    };
    Grid->OnColExit = [&](QObject *) {
        events << QStringLiteral("exit %1").arg(Grid->SelectedIndex());
    };
    Grid->OnTitleClick = [&](TColumn *c) { events << "title " + c->FieldName(); };
    Grid->OnCellClick = [&](TColumn *c) { events << "cell " + c->FieldName(); };
    Grid->OnColumnMoved = [&](QObject *, int from, int to) {
        events << QStringLiteral("moved %1 %2").arg(from).arg(to);
    };
    Grid->SetSelectedIndex(0);
    events.clear();
    Key(Target(), Qt::Key_Tab);
    Click(Viewport(), CellCenter(3, 0));
    Click(Viewport(), CellCenter(3, 2));
    EXPECT_EQ(events,
              QStringList({"exit 0", "enter 1", "title Stare", "exit 1", "enter 2", "cell Stare"}));

    events.clear();
    const QPointF from = CellCenter(1, 0);
    const QPointF to = CellCenter(3, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, Viewport()->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(Viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, to, Viewport()->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(Viewport(), &release);
    EXPECT_EQ(events, QStringList({"moved 1 3"}));
    EXPECT_EQ(Grid->Columns()->Items(2)->FieldName(), QStringLiteral("ID"));
}

TEST_F(DBGridTest, ScreenshotOverAMemoryTable)
{
    Grid->SetOptions(Grid->Options() | dgAlwaysShowSelection);
    Open(40);
    Table->SetRecNo(3);
    Table->Edit();
    Grid->Repaint();
    const QImage shot = Grid->Handle()->grab().toImage();
    const QString dir = qEnvironmentVariable("KX_BIN_DIR", QDir::currentPath());
    EXPECT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("dbgrid.png"))));
    Table->Cancel();
}

} // namespace
