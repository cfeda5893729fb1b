// The action board's inspector and collection editor, driven by the mouse and the keyboard on a
// real main window: the inspector's fields, arrows, key filter, group alignment and spacing,
// its action buttons; the collection editor's rows, edit buttons, coloured cells and saves.

#include "KvxBoardWnd.h"
#include "KvxMainWndFixture.h"
#include "KvxScriptedBoxes.h"
#include "SelColorPicker.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/shell/ActiveBrd.h"
#include "framework/shell/KvxABOEdit.h"
#include "framework/shell/KvxGraphTools.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Menus.h"
#include "tests/support/MouseInput.h"
#include "tests/support/ScriptedFileDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A click in the middle of a control, given to its window or, for a graphic control, to its
// parent's.
void ClickControl(TControl *control)
{
    // A windowed control has a handle of its own, so the point is counted from its own corner: a
    // 100 x 50 control is hit at (50, 25). A graphic control has no handle, so the click goes to
    // the parent's, at the centre of the control's bounds, which are in the parent's coordinates.
    if (auto *win = qobject_cast<TWinControl *>(control)) {
        QTest::mouseClick(win->Handle(), Qt::LeftButton, {},
                          QPoint(control->Width() / 2, control->Height() / 2));
    } else {
        QTest::mouseClick(control->Parent()->Handle(), Qt::LeftButton, {},
                          control->BoundsRect().center());
    }
    // Lets whatever the click has queued run before the caller checks the result.
    QApplication::processEvents();
}

// Replaces an edit's text by typing.
void TypeInto(TCustomEdit *edit, const QString &text)
{
    // With the whole text selected the first key typed replaces it; without this the keys would be
    // added to the old value.
    edit->SelectAll();
    QTest::keyClicks(edit->Handle(), text);
}

// Gives each test a shown main window, a design menu and an action board in editing mode. Tests
// add tiles with Tile, open the inspector on one with OpenOn and then drive the real controls,
// checking both the inspector's fields and the tiles.
class ActiveBrdTest : public KvxMainWndFixture
{
protected:
    void SetUp() override
    {
        KvxMainWndFixture::SetUp();
        ActiveBrdInit();
        Wnd.reset(TForm::Create<TBoardTestWnd>(nullptr));
        Wnd->Show();
        Application->SetMainForm(Wnd.get());
        QApplication::processEvents();
        Menu = std::make_unique<TPopupMenu>(nullptr);
        Board = std::make_unique<TABO_Obj>(Wnd.get(), Menu.get(), false, true);
        Wnd->ABO_Obj = Board.get();
        // This call toggles editing: here it unlocks the board, and the first test calls it again
        // to lock it. OpenOn needs the unlocked state, as the double click opens the inspector on
        // a tile being edited.
        Board->EditLevelDEXECUTE(nullptr);
    }
    void TearDown() override
    {
        // The board was built on the window and the menu, so it goes before them; the base
        // fixture, set up first, is taken down last.
        Board.reset();
        Wnd.reset();
        Menu.reset();
        Application->SetMainForm(nullptr);
        KvxMainWndFixture::TearDown();
    }
    TKvxGraph *Tile(const QRect &bounds)
    {
        // AddTileAt takes just a corner, so the wanted size is set afterwards; tests that compare
        // positions count on these exact bounds.
        TKvxGraph *tile = Board->AddTileAt(bounds.topLeft());
        tile->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return tile;
    }
    // Opens the inspector as the user does: a double click on a tile being edited.
    TFrmActiveBrd *OpenOn(TKvxGraph *tile)
    {
        // Tile bounds are in the board's coordinates and the mouse takes the window's, so (1, 47)
        // is added. A tile at (37, 45) of 123 x 61 has its centre at (98, 75) and is clicked at
        // (99, 122).
        const QPoint at = QPoint(1, 47) + tile->BoundsRect().center();
        TestMouse::DoubleClick(Wnd->Handle(), Wnd->Handle()->mapToGlobal(at));
        QApplication::processEvents();
        TFrmActiveBrd *inspector = Board->FrmActiveBrd;
        // A fatal assertion cannot be used in a function that returns a value, so this one notes
        // the failure and the callers assert on the pointer again before they use it.
        EXPECT_NE(inspector, nullptr);
        return inspector;
    }
    // The item of the design menu with that caption.
    TMenuItem *MenuItem(const QString &caption) const
    {
        // Looks through the top level of the menu for an exact caption and gives null when there
        // is none.
        for (int i = 0; i < Menu->Items()->Count(); ++i)
            if (Menu->Items()->Items(i)->Caption() == caption)
                return Menu->Items()->Items(i);
        return nullptr;
    }

    // Members are destroyed in reverse order, so the board goes first here too, before the menu
    // and the window it was built on.
    std::unique_ptr<TBoardTestWnd> Wnd;
    std::unique_ptr<TPopupMenu> Menu;
    std::unique_ptr<TABO_Obj> Board;
};

// The font dialog answers with Courier 14, red; file requests take the scripted names.
class FontAndFileDialogs : public ScriptedFileDialogs
{
public:
    // Returning true accepts the request. The "font" case expects exactly these three values on
    // the tile, so they must change together with it.
    bool FontDialog(TFontRequest &request) override
    {
        request.Name = QStringLiteral("DejaVu Sans Mono");
        request.Size = 14;
        request.Color = clRed;
        return true;
    }
};

} // namespace

// Sets one tile's properties to values that can be told apart in the inspector, then follows one
// inspector through a plain click, a Shift click, an empty Init, closing, locking and loading.
TEST_F(ActiveBrdTest, ShowsTheCurrentTileAndFollowsTheClickedOne)
{
    // The window must know the action before GetActionByText can find it by its name.
    Wnd->AddAction(5, QStringLiteral("actCinci"));
    TKvxGraph *with = Tile(QRect(37, 45, 123, 61));
    int tag = 0;
    with->SetAction(Board->GetActionByText(tag, QStringLiteral("actCinci")));
    with->SetText(QStringLiteral("Facturi#noi"));
    with->SetEnabledColor(0x123456);
    with->SetShape(tsCircular);
    with->is3D = true;
    with->FIsShadow = true;
    with->FIsTxtBottom = true;
    with->Font()->SetSize(13);
    TKvxGraph *without = Tile(QRect(300, 200, 100, 50));
    without->SetCommand(QStringLiteral("/tmp/a.txt"));

    TFrmActiveBrd *inspector = OpenOn(with);
    ASSERT_NE(inspector, nullptr);
    EXPECT_TRUE(inspector->Visible());
    EXPECT_EQ(inspector->FormStyle(), fsStayOnTop);
    EXPECT_EQ(inspector->ClientWidth(), 473);
    EXPECT_EQ(inspector->eActiune->Text(), QStringLiteral("actCinci"));
    // A '#' in a tile's text stands for a line break, which the multi-line field shows as a real
    // one.
    EXPECT_EQ(inspector->eText->Text(), QStringLiteral("Facturi\r\nnoi"));
    EXPECT_EQ(inspector->eColor->Color(), 0x123456);
    EXPECT_EQ(inspector->Ptext->Color(), 0x123456);
    EXPECT_EQ(inspector->BFont->Font()->Size(), 13);
    // The list's items stand in the order of the shape enumeration, so an index can be compared
    // with the enumeration value.
    EXPECT_EQ(inspector->eShape->ItemIndex(), int(tsCircular));
    EXPECT_TRUE(inspector->eIs3D->Checked());
    EXPECT_TRUE(inspector->eUmbra->Checked());
    // Index 2 is the text at the bottom; index 0, clicked in the next test, is the text at the
    // top.
    EXPECT_EQ(inspector->eAlign->ItemIndex(), 2);
    // Positions and sizes rounded down to tens.
    const QStringList bounds = {inspector->eLeft->Text(), inspector->eTop->Text(),
                                inspector->eWidth->Text(), inspector->eHeight->Text()};
    // The tile's 37, 45, 123 and 61 are shown as 30, 40, 120 and 60.
    EXPECT_EQ(bounds, QStringList({"30", "40", "120", "60"}));
    // The tile shown in the inspector is the current one but is not thereby selected, so the count
    // is still 0.
    EXPECT_EQ(inspector->PCount->Caption().trimmed(), QStringLiteral("0 (obiecte selectate)"));
    EXPECT_FALSE(inspector->MultiMode());
    // Showing a tile applies nothing to it.
    EXPECT_EQ(with->Text(), QStringLiteral("Facturi#noi"));
    // Filling the fields must not count as editing them: if it did, the tile would have moved to
    // the rounded 30.
    EXPECT_EQ(with->Left(), 37);

    // A press on a tile without an action shows it, its action field empty.
    QTest::mouseClick(Wnd->Handle(), Qt::LeftButton, {},
                      QPoint(1, 47) + without->BoundsRect().center());
    EXPECT_EQ(inspector->Nod, without);
    EXPECT_EQ(inspector->eActiune->Text(), QString());
    EXPECT_EQ(inspector->eComanda->Text(), QStringLiteral("/tmp/a.txt"));

    // Selecting with Shift switches it to the group mode and counts.
    QTest::mouseClick(Wnd->Handle(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(1, 47) + with->BoundsRect().center());
    // One selected tile is enough for the group mode, and the tile that was current before does
    // not join the count. The position fields give way to the group panel.
    EXPECT_TRUE(inspector->MultiMode());
    EXPECT_TRUE(inspector->PAll->Visible());
    EXPECT_FALSE(inspector->PPos->Visible());
    EXPECT_EQ(inspector->PCount->Caption().trimmed(), QStringLiteral("1 (obiecte selectate)"));
    // Switches back to the single tile, which brings the position fields back.
    ClickControl(inspector->BUnic);
    EXPECT_TRUE(inspector->PPos->Visible());

    // Without a tile the fields are emptied and disabled; the closing image closes.
    inspector->Init(nullptr, Board.get());
    EXPECT_FALSE(inspector->PTop->Enabled());
    EXPECT_EQ(inspector->eLeft->Text(), QString());
    // A tile is shown again first, so that the null Nod checked below comes from closing and not
    // from the empty Init above.
    inspector->Init(with, Board.get());
    ClickControl(inspector->ImgClose);
    EXPECT_FALSE(inspector->Visible());
    EXPECT_EQ(inspector->Nod, nullptr);
    // Locking the board closes it too; loading a file frees it.
    Board->RunInspector();
    // The same inspector object is visible again, so closing it had hidden it without destroying
    // it.
    EXPECT_TRUE(inspector->Visible());
    Board->EditLevelDEXECUTE(nullptr);
    EXPECT_FALSE(inspector->Visible());
    // The file does not exist, and the inspector must go all the same. From here the local pointer
    // is dangling, so the check reads the board's own pointer.
    Board->LoadFile(Folder.path() + QStringLiteral("/none.ABO"));
    EXPECT_EQ(Board->FrmActiveBrd, nullptr);
}

// Runs a table of field edits twice, first with a single tile and then with two selected. After
// each edit the first tile must have changed, the second only in the group round, and the third,
// never selected, not at all.
TEST_F(ActiveBrdTest, EachFieldAppliesToTheTileOrToTheSelection)
{
    // The open dialog takes only a file that exists.
    const QString browsed = Folder.path() + QStringLiteral("/raport.lunar.pdf");
    // Opening for writing creates the empty file; the temporary object closes it at the end of the
    // statement.
    QFile(browsed).open(QIODevice::WriteOnly);
    auto owned = std::make_unique<FontAndFileDialogs>();
    // The provider is handed over just below, so this plain pointer is kept to refill its answers
    // in each round. It is good until the provider is replaced at the end.
    FontAndFileDialogs *dialogs = owned.get();
    SetDialogProvider(std::move(owned));
    struct Case
    {
        const char *Name;
        std::function<void(TFrmActiveBrd &)> Drive;
        // Must be false for an untouched tile, since it is also asked about the tiles that should
        // stay as they were. A new case therefore needs a value no fresh tile has, such as a left
        // of 150 when the tiles stand at 20, 200 and 400.
        std::function<bool(const TKvxGraph &)> Applied;
    };
    const std::vector<Case> cases = {
        {"command",
         [](TFrmActiveBrd &f) { TypeInto(f.eComanda, QStringLiteral("/tmp/Plati.ods")); },
         [](const TKvxGraph &t) {
             // A command that is a file also gives the tile its caption, the name without folder
             // and extension: "/tmp/Plati.ods" gives "Plati".
             return t.Command() == QStringLiteral("/tmp/Plati.ods") &&
                    t.Text() == QStringLiteral("Plati");
         }},
        // The caption is cut at the extension's first occurrence.
        {"browse", [](TFrmActiveBrd &f) { ClickControl(f.BBrowse); },
         [browsed](const TKvxGraph &t) {
             return t.Command() == browsed && t.Text() == QStringLiteral("raport.lunar");
         }},
        {"caption",
         [](TFrmActiveBrd &f) {
             // Enter in the multi-line field starts a second line, and the tile must store that
             // break as '#', the reverse of what the first test shows.
             f.eText->SelectAll();
             QTest::keyClicks(f.eText->Handle(), QStringLiteral("Sus"));
             QTest::keyClick(f.eText->Handle(), Qt::Key_Return);
             QTest::keyClicks(f.eText->Handle(), QStringLiteral("Jos"));
         },
         [](const TKvxGraph &t) { return t.Text() == QStringLiteral("Sus#Jos"); }},
        {"swatch", [](TFrmActiveBrd &f) { ClickControl(f.Swatches[2]); },
         [](const TKvxGraph &t) { return t.EnabledColor() == 0x5FB6EF && t.Color() == 0x5FB6EF; }},
        {"font", [](TFrmActiveBrd &f) { ClickControl(f.BFont); },
         [](const TKvxGraph &t) {
             return t.Font()->Size() == 14 && t.Font()->Color() == clRed &&
                    t.Font()->Name() == QStringLiteral("DejaVu Sans Mono");
         }},
        {"shape",
         [](TFrmActiveBrd &f) {
             // The list needs the focus for the arrow keys to move its selection; five steps down
             // must end on tsLineSVNE.
             f.eShape->SetFocus();
             for (int i = 0; i < 5; ++i)
                 QTest::keyClick(f.eShape->Handle(), Qt::Key_Down);
         },
         // A line switches 3D off.
         [](const TKvxGraph &t) { return t.Shape() == tsLineSVNE && !t.is3D; }},
        {"3D", [](TFrmActiveBrd &f) { ClickControl(f.eIs3D); },
         [](const TKvxGraph &t) { return t.is3D; }},
        {"shadow", [](TFrmActiveBrd &f) { ClickControl(f.eUmbra); },
         [](const TKvxGraph &t) { return t.FIsShadow; }},
        {"text at the top", [](TFrmActiveBrd &f) { ClickControl(f.eAlign->Buttons(0)); },
         [](const TKvxGraph &t) { return t.FIsTxtTop && !t.FIsTxtBottom; }},
        {"left",
         [](TFrmActiveBrd &f) {
             // Enter after the number must leave the value applied; the "height" case types none
             // and must work as well.
             TypeInto(f.eLeft, QStringLiteral("150"));
             QTest::keyClick(f.eLeft->Handle(), Qt::Key_Return);
         },
         [](const TKvxGraph &t) { return t.Left() == 150; }},
        {"height", [](TFrmActiveBrd &f) { TypeInto(f.eHeight, QStringLiteral("90")); },
         [](const TKvxGraph &t) { return t.Height() == 90; }},
    };
    for (const bool multi : {false, true}) {
        for (const Case &c : cases) {
            // Each round starts from fresh tiles, so neither the selection nor a value applied by
            // the previous case can make this one pass.
            Board->ClearIcons();
            TKvxGraph *a = Tile(QRect(20, 20, 100, 50));
            TKvxGraph *b = Tile(QRect(200, 20, 100, 50));
            TKvxGraph *other = Tile(QRect(400, 20, 100, 50));
            for (TKvxGraph *t : {a, b, other}) {
                // 3D starts on for the shape case alone, where it must be seen to go off;
                // elsewhere it starts off, so that the "3D" click turns it on. The name is made a
                // std::string because comparing two char pointers would compare addresses.
                t->is3D = std::string(c.Name) == "shape";
                t->FIsShadow = false;
            }
            TFrmActiveBrd *inspector = OpenOn(a);
            ASSERT_NE(inspector, nullptr);
            if (multi) {
                // The first tile has to be selected too, since opening the inspector on it does
                // not select it.
                QTest::mouseClick(Wnd->Handle(), Qt::LeftButton, Qt::ShiftModifier,
                                  QPoint(1, 47) + a->BoundsRect().center());
                QTest::mouseClick(Wnd->Handle(), Qt::LeftButton, Qt::ShiftModifier,
                                  QPoint(1, 47) + b->BoundsRect().center());
                ASSERT_TRUE(inspector->MultiMode()) << c.Name;
            }
            // Replaces the whole list, so an answer left unused by a case without a file dialog
            // does not pile up.
            dialogs->Answers.assign(1, browsed);
            const int changes = Board->Changes;
            c.Drive(*inspector);
            EXPECT_TRUE(c.Applied(*a)) << c.Name << (multi ? " (group)" : "");
            // In the single round multi is false and the second tile must be unchanged; in the
            // group round it must have followed.
            EXPECT_EQ(c.Applied(*b), multi) << c.Name << (multi ? " (group)" : "");
            EXPECT_FALSE(c.Applied(*other)) << c.Name;
            // Each edit must also be counted as a change of the board, whether it touched one tile
            // or two.
            EXPECT_GT(Board->Changes, changes) << c.Name;
        }
    }
    SetDialogProvider(nullptr);
}

// Checks the number fields in single-tile mode: what may be typed, what the small buttons beside a
// field do, and the buttons that move the tile itself.
TEST_F(ActiveBrdTest, ArrowsKeyFilterAndMoves)
{
    TKvxGraph *tile = Tile(QRect(100, 100, 80, 40));
    TFrmActiveBrd *inspector = OpenOn(tile);
    ASSERT_NE(inspector, nullptr);
    TypeInto(inspector->eLeft, QStringLiteral("a7-"));
    // The letter and the minus sign are dropped. The 7 that remains is applied as typed, without
    // the rounding used when a tile is shown.
    EXPECT_EQ(inspector->eLeft->Text(), QStringLiteral("7"));
    EXPECT_EQ(tile->Left(), 7);
    // The buttons are looked up by component name; a wrong name or class gives null, which the
    // assertion below catches before the click.
    TKvxNiceButton *minus =
        qobject_cast<TKvxNiceButton *>(inspector->FindComponent(QStringLiteral("BDecLeft")));
    TKvxNiceButton *plus =
        qobject_cast<TKvxNiceButton *>(inspector->FindComponent(QStringLiteral("BIncLeft")));
    ASSERT_TRUE(minus && plus);
    ClickControl(minus);
    // The step is 10 but the value stops at zero: 7 less 10 gives 0, not -3.
    EXPECT_EQ(inspector->eLeft->Text(), QStringLiteral("0"));
    EXPECT_EQ(tile->Left(), 0);
    // Starts from 7 again to show that the step is added to the exact number: 17, not 10 or 20.
    TypeInto(inspector->eLeft, QStringLiteral("7"));
    ClickControl(plus);
    EXPECT_EQ(inspector->eLeft->Text(), QStringLiteral("17"));
    EXPECT_EQ(tile->Left(), 17);

    // The move arrows step by 10 and the fields follow.
    ClickControl(
        qobject_cast<TKvxNiceButton *>(inspector->FindComponent(QStringLiteral("BMutaJos"))));
    ClickControl(
        qobject_cast<TKvxNiceButton *>(inspector->FindComponent(QStringLiteral("BMutaDreapta"))));
    // The tile was at (17, 100); one step down and one to the right bring it to (27, 110) with its
    // size unchanged.
    EXPECT_EQ(tile->BoundsRect(), QRect(27, 110, 80, 40));
    EXPECT_EQ(inspector->eTop->Text(), QStringLiteral("110"));
}

TEST_F(ActiveBrdTest, GroupAlignmentAndEqualSpacing)
{
    // The sizes all differ, so aligning by an edge and aligning by the middle give different
    // numbers.
    const std::vector<QRect> start = {QRect(0, 100, 50, 40), QRect(100, 200, 60, 30),
                                      QRect(400, 50, 80, 20)};
    std::vector<TKvxGraph *> tiles;
    for (const QRect &r : start)
        tiles.push_back(Tile(r));
    TFrmActiveBrd *inspector = OpenOn(tiles[0]);
    ASSERT_NE(inspector, nullptr);
    // Selecting from code must switch the open inspector to the group mode just as a Shift click
    // does.
    for (TKvxGraph *t : tiles)
        t->SetSelectat(true);
    ASSERT_TRUE(inspector->MultiMode());
    const auto button = [&](int tag) {
        return qobject_cast<TKvxNiceButton *>(
            inspector->FindComponent(QStringLiteral("BGrup%1").arg(tag)));
    };
    // Reads the tiles afresh at each call, through the captured list, so it also follows the list
    // when it gets shorter further down.
    const auto lefts = [&] {
        std::vector<int> v;
        for (TKvxGraph *t : tiles)
            v.push_back(t->Left());
        return v;
    };
    const auto tops = [&] {
        std::vector<int> v;
        for (TKvxGraph *t : tiles)
            v.push_back(t->Top());
        return v;
    };
    struct Case
    {
        // Tag 1 aligns left edges, 2 right edges and 3 middles. The first tile's right edge is 50,
        // so a width of 60 gives -10 and 80 gives -30; its middle is 25, giving -5 and -15. Tags
        // 11 to 13 do the same with tops, bottoms (140 - 30 = 110) and middles (120 - 15 = 105).
        int Tag;
        std::vector<int> Expected; // lefts for 1-3, tops for 11-13
    };
    // The first tile (0, 100, 50 x 40) is the reference.
    for (const Case &c :
         {Case{1, {0, 0, 0}}, Case{2, {0, -10, -30}}, Case{3, {0, -5, -15}},
          Case{11, {100, 100, 100}}, Case{12, {100, 110, 120}}, Case{13, {100, 105, 110}}}) {
        // Puts the tiles back, since each button moves them and the expected numbers count from
        // the starting places.
        for (size_t i = 0; i < tiles.size(); ++i)
            tiles[i]->SetBoundsRect(start[i]);
        ClickControl(button(c.Tag));
        EXPECT_EQ(c.Tag < 10 ? lefts() : tops(), c.Expected) << c.Tag;
    }

    // Three tiles 50 wide at 0, 100 and 400: the gap is 150, and they come to 0, 200, 400.
    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i]->SetBounds(start[i].left(), 10 + 60 * int(i), 50, 40);
    // The outer tiles stay where they are. From 0 to 450 there are 450 pixels, the tiles take 150,
    // and the other 300 make two gaps.
    ClickControl(button(4));
    EXPECT_EQ(lefts(), (std::vector<int>{0, 200, 400}));
    // Vertically: tops 10, 70, 130 with heights 40 stay evenly spaced.
    ClickControl(button(14));
    // From 10 to 170 there are 160 pixels, the tiles take 120, so each gap is 20 and the tops do
    // not change.
    EXPECT_EQ(tops(), (std::vector<int>{10, 70, 130}));

    // With only two tiles on the board nothing moves.
    Board->Icons()[2]->SetSelectat(false);
    delete Board->Icons()[2];
    // The deleted tile must leave the local list as well, or the next reading of the positions
    // would use a freed object.
    tiles.pop_back();
    tiles[1]->SetLeft(300);
    ClickControl(button(4));
    EXPECT_EQ(lefts(), (std::vector<int>{0, 300}));
}

// Gives a tile an action from the plan, a colour from the picker, and takes the action away again,
// watching the tile and the fields together.
TEST_F(ActiveBrdTest, ActionButtonsTakeAndDropTheAction)
{
    TKvxUserOptions options;
    g_UserOptions = &options;
    Board->ActionByTag = false;
    Wnd->AddAction(5, QStringLiteral("actCinci"));
    // The plan entry carries the same tag and name as the action added to the window, so that the
    // item in the popup leads to it.
    options.ActionPlan[0].Tag = 5;
    options.ActionPlan[0].ActionName = QStringLiteral("actCinci");
    TKvxGraph *tile = Tile(QRect(100, 100, 120, 50));
    // The empty caption and the set command let the test see that taking an action fills the first
    // and clears the second.
    tile->SetText(QString());
    tile->SetCommand(QStringLiteral("/tmp/x.txt"));
    TFrmActiveBrd *inspector = OpenOn(tile);
    ASSERT_NE(inspector, nullptr);

    // "Actiune" pops the action plan up under itself; its item gives the tile the action.
    QTimer::singleShot(0, qApp, [] {
        // Queued before the click, because the click may not return while the menu is open; it
        // then runs from the event loop with the menu up. Without a popup the assertion fails and
        // leaves just this lambda.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions())
            if (action->text() == QStringLiteral("actCinci"))
                action->trigger();
        // Closes the menu so that the click that opened it can return.
        menu->close();
    });
    ClickControl(inspector->BAct);
    EXPECT_EQ(tile->Action(), Wnd->Actions[5]);
    EXPECT_EQ(tile->Command(), QString());
    EXPECT_EQ(inspector->eActiune->Text(), QStringLiteral("actCinci"));
    EXPECT_EQ(inspector->eComanda->Text(), QString());
    EXPECT_EQ(inspector->eText->Text(), QStringLiteral("actCinci caption"));

    // "Culoare" opens the colour picker on the tile's colour and applies what it gives.
    {
        // The answer is set before the click that opens the picker, and the session ends with this
        // block.
        TPickerSession picker(nullptr, false);
        picker.Pick(0x0000FF);
        ClickControl(inspector->eColor);
    }
    EXPECT_EQ(tile->EnabledColor(), 0x0000FF);
    EXPECT_EQ(inspector->Ptext->Color(), 0x0000FF);

    // "Del" drops it.
    ClickControl(inspector->BDel);
    EXPECT_EQ(tile->Action(), nullptr);
    EXPECT_EQ(inspector->eActiune->Text(), QString());
    // The options are a local object, so the global pointer must not outlive the test.
    g_UserOptions = nullptr;
}

TEST_F(ActiveBrdTest, CollectionEditorOnAMissingFileShowsNothing)
{
    TKvxScriptedBoxes boxes;
    // The file is never created, so Execute must come back with 0.
    EXPECT_EQ(TKvxABOEditFrm::Execute(Board.get(), Folder.path() + QStringLiteral("/no.ABO_")), 0);
}

// Opens the collection editor from the design menu and plays two passes on it: edit, save, delete
// and cancel, then confirm with OK. Both passes are scripted before the click that opens the
// editor.
TEST_F(ActiveBrdTest, CollectionEditorFollowsTheRowsAndWritesThemBack)
{
    for (int i = 0; i < 3; ++i) {
        TKvxGraph *tile = Tile(QRect(20 + 150 * i, 20, 100, 50));
        tile->SetText(QStringLiteral("T%1").arg(i));
        // 3D off and green are the starting values, so that the flag and the red picked later are
        // real changes.
        tile->is3D = false;
        tile->SetEnabledColor(0x00FF00);
    }
    TKvxScriptedBoxes boxes(true);
    // The colour picker opens from inside the editor, so its session uses the same runner as the
    // boxes.
    TPickerSession picker(boxes.Runner, false);
    QImage colourShot;
    int lastIndex = 0;
    bool firstSelected = true;
    QString question;

    // First pass: the second row makes its tile current and selected; the flag and colour
    // buttons; "Salveaza" reloads the board; then "Renunt" with a row deleted asks.
    boxes.Runner->Answer([&](TCustomForm &form) {
        // The cast to a reference throws if some other form comes first, so the script cannot go
        // on with the wrong one.
        auto &editor = dynamic_cast<TKvxABOEditFrm &>(form);
        TKvxDBGrid *grid = editor.Grid;
        ASSERT_EQ(editor.CD->RecordCount(), 3);
        EXPECT_FALSE(editor.Modificat);
        grid->SetFocus();
        QTest::keyClick(grid->Handle(), Qt::Key_Down);
        // Read at once, as saving further down loads the board again.
        lastIndex = Board->LastIcon() ? Board->LastIcon()->IndexLocal : 0;
        firstSelected = Board->Icons()[0]->Selectat();
        EXPECT_TRUE(Board->Icons()[1]->Selectat());

        const auto pressEditButton = [&](const QString &field) {
            // Selects the cell, opens its in-place editor and presses Ctrl+Enter there, the
            // keyboard's way to the cell's edit button.
            grid->SetSelectedField(editor.CD->FieldByName(field));
            grid->SetEditorMode(true);
            QTest::keyClick(grid->InplaceEditor()->Handle(), Qt::Key_Return, Qt::ControlModifier);
            QApplication::processEvents();
        };
        pressEditButton(QStringLiteral("Is3D"));
        EXPECT_EQ(editor.CD->FieldByName(QStringLiteral("Is3D"))->AsInteger(), 1);
        pressEditButton(QStringLiteral("Color"));
        EXPECT_EQ(editor.CD->FieldByName(QStringLiteral("Color"))->AsInteger(), 0x0000FF);
        EXPECT_TRUE(editor.Modificat);

        // Leaves the Color cell, so that it is painted as an ordinary cell and not covered by the
        // editor.
        grid->SetSelectedField(editor.CD->FieldByName(QStringLiteral("Text")));
        grid->Repaint();
        colourShot = grid->Handle()->grab().toImage();
        // Cell columns are counted one further than the grid's own columns, hence the added 1.
        const QRect colourCell = grid->CellRect(
            grid->GetColumnByFieldName(QStringLiteral("Color"))->Index() + 1, grid->Row());
        EXPECT_EQ(QColorToColor(colourShot.pixelColor(colourCell.center())), 0x0000FF);

        ClickControl(editor.BSalveaza);
        EXPECT_FALSE(editor.Modificat);
        // The tiles are fetched from the board again, because saving has reloaded it and earlier
        // pointers may be stale.
        EXPECT_TRUE(Board->Icons()[1]->is3D);
        EXPECT_EQ(Board->Icons()[1]->EnabledColor(), 0x0000FF);

        // The deletion comes after the save, so there is an unsaved change for the cancel button
        // to ask about.
        ClickControl(editor.BDel);
        EXPECT_EQ(editor.CD->RecordCount(), 2);
        ClickControl(editor.BRenunt);
    });
    // The answers follow the order in which the windows open: the editor, the picker from within
    // it, the question, and the editor once more.
    picker.Pick(0x0000FF);
    boxes.Answer(mrNo);
    // Second pass: the question kept it open with its rows; OK writes them.
    boxes.Runner->Answer([&](TCustomForm &form) {
        auto &editor = dynamic_cast<TKvxABOEditFrm &>(form);
        // Answering No keeps the deletion too: still two rows, not three.
        EXPECT_EQ(editor.CD->RecordCount(), 2);
        ClickControl(editor.BOk);
    });
    // Returns after both passes are over, so the checks below see the final state.
    MenuItem(QStringLiteral("Colectia ActiveBoard"))->Click();

    // IndexLocal counts from 1, so the second row gives 2; 0 would mean that no tile became
    // current.
    EXPECT_EQ(lastIndex, 2);
    EXPECT_FALSE(firstSelected);
    // One question in all: neither saving nor OK may ask anything.
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(boxes.Shown[0].Text.contains(QStringLiteral("Renunti la modificarile facute ?")));
    // OK loaded the board from the work file: two tiles.
    ASSERT_EQ(Board->Icons().size(), 2u);
    EXPECT_EQ(Board->EditLevel(), -1);
}
