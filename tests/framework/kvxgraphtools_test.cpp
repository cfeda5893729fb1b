// The action board on a real main window: its construction and file names, local round trips,
// loads that fail or scale, pasting and deleting, the action plan, and the tiles' mouse zones,
// drag steps, colours, painting and clicks.

#include "KvxBoardWnd.h"
#include "KvxMainWndFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/shell/KvxGraphTools.h"
#include "framework/shell/KvxWindows.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/IniFiles.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

class KvxGraphToolsTest : public KvxMainWndFixture
{
protected:
    void SetUp() override
    {
        KvxMainWndFixture::SetUp();
        Wnd.reset(TForm::Create<TBoardTestWnd>(nullptr));
        Wnd->Show();
        // Showing a window leaves events waiting; they are handled here so that the window is
        // settled before a test reads positions or sends mouse events.
        QApplication::processEvents();
        Menu = std::make_unique<TPopupMenu>(nullptr);
    }
    void TearDown() override
    {
        // The board was given raw pointers to the window and the menu, so it is destroyed before
        // both. The main form is cleared because one test sets it to this window.
        Board.reset();
        Wnd.reset();
        Menu.reset();
        Application->SetMainForm(nullptr);
        KvxMainWndFixture::TearDown();
    }
    TABO_Obj &MakeBoard(bool withLoad = false)
    {
        Board = std::make_unique<TABO_Obj>(Wnd.get(), Menu.get(), withLoad, true);
        // The window gets a bare pointer while the fixture keeps the ownership, so a test that
        // replaces the board must go through this method to keep the two in step.
        Wnd->ABO_Obj = Board.get();
        return *Board;
    }
    // Needs a board from MakeBoard, as Board is dereferenced unchecked. AddTileAt takes a position
    // alone, so the wanted size is set afterwards.
    TKvxGraph *Tile(const QRect &bounds)
    {
        TKvxGraph *tile = Board->AddTileAt(bounds.topLeft());
        tile->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return tile;
    }
    QString Path(const QString &name) const { return Folder.path() + u'/' + name; }
    static std::vector<QRect> Bounds(const TABO_Obj &board)
    {
        std::vector<QRect> bounds;
        for (TKvxGraph *tile : board.Icons())
            bounds.push_back(tile->BoundsRect());
        return bounds;
    }
    // A board file with the given fields (name, integer or not) and rows.
    static void WriteTable(const QString &fileName,
                           const std::vector<std::pair<QString, bool>> &fields,
                           const std::vector<QVariantList> &rows)
    {
        TMemTable table(nullptr);
        // The field list must be complete before CreateDataSet builds the table from it, and rows
        // can be added only after that. Strings get room for 150 characters.
        for (const auto &[name, integer] : fields)
            table.FieldDefs().Add(name, integer ? ftInteger : ftString, integer ? 0 : 150);
        table.CreateDataSet();
        for (const QVariantList &row : rows)
            table.AppendRecord(row);
        table.SaveToFile(fileName);
    }

    std::unique_ptr<TBoardTestWnd> Wnd;
    std::unique_ptr<TPopupMenu> Menu;
    std::unique_ptr<TABO_Obj> Board;
};

} // namespace

TEST_F(KvxGraphToolsTest, ConstructionNamesFilesAndMenu)
{
    struct Rename
    {
        int Module;
        QString Owner;
        QString Expected;
    };
    // The rows show the range and the exceptions: modules 0 and 9 give no name, and KxListModule1
    // gives none for module 1 but does not stop module 2 from giving KxMainModule2. An empty
    // result means that there is no owner name.
    for (const Rename &r : std::vector<Rename>{{1, "Form1", "KxMainModule1"},
                                               {1, "KxListModule1", ""},
                                               {1, "KxServiceMain", ""},
                                               {2, "KxListModule1", "KxMainModule2"},
                                               {4, "KxListModule4", ""},
                                               {7, "KxListModule7", "KxMainModule7"},
                                               {8, "X", "KxMainModule8"},
                                               {0, "X", ""},
                                               {9, "X", ""}})
        EXPECT_EQ(AboOwnerName(r.Module, r.Owner), r.Expected)
            << r.Module << ' ' << r.Owner.toStdString();

    // Without a key, also in a damaged file, the board file is the default one; a key is used
    // as it stands.
    {
        QFile broken(TABO_Obj::DesignIniFileName());
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // The length is passed because the text holds a null byte, at which a plain C string would
        // end. The enclosing block closes the file, so the bytes are on disk before the board
        // reads it.
        broken.write(QByteArray("[KXQ_ACTION\n\0\xff=\n", 17));
    }
    TABO_Obj &board = MakeBoard();
    EXPECT_EQ(board.CfgName(), Path("KXQ_KxMainModule1.ABO"));
    EXPECT_EQ(board.LocalName, Path("KxMainModule1.ABO_"));
    Board.reset();
    QFile::remove(TABO_Obj::DesignIniFileName());
    {
        TMemIniFile ini(TABO_Obj::DesignIniFileName());
        ini.WriteString(QStringLiteral("KXQ_ACTION"), QStringLiteral("KxMainModule1"),
                        QStringLiteral("/elsewhere/b.ABO"));
        // A TMemIniFile holds its values in memory, so without this call the next board would find
        // no key.
        ini.UpdateFile();
    }
    // The first board put its items into the old menu, so the second one starts from a new menu.
    // The old board was destroyed above, before the menu it was using.
    Menu = std::make_unique<TPopupMenu>(nullptr);
    auto *own = new TMenuItem(Menu.get());
    own->SetCaption(QStringLiteral("Own"));
    Menu->Items()->Add(own);
    MakeBoard();
    EXPECT_EQ(Board->CfgName(), QStringLiteral("/elsewhere/b.ABO"));

    // Inserted at the top in reverse, above the menu's own item; editing items only while
    // editing.
    QStringList captions;
    for (int i = 0; i < Menu->Items()->Count(); ++i)
        captions << Menu->Items()->Items(i)->Caption();
    EXPECT_EQ(captions,
              QStringList({"Editare ActiveBoard", "-", "Inspector ActiveBoard", "Obiect nou", "-",
                           "Selecteaza toate obiectele", "-", "Colectia ActiveBoard",
                           "Salveaza ActiveBoard", "-", "Sterge obiecte selectate", "-", "Own"}));
    const auto visibleItems = [&] {
        int n = 0;
        for (int i = 0; i < Menu->Items()->Count(); ++i)
            n += Menu->Items()->Items(i)->Visible();
        return n;
    };
    // Of the 13 items, twelve from the board and one of the menu's own, three show while the board
    // is locked and all of them while it is edited. The first item's caption changes along with
    // the mode.
    EXPECT_EQ(visibleItems(), 3);
    Board->EditLevelDEXECUTE(nullptr);
    EXPECT_EQ(visibleItems(), 13);
    EXPECT_EQ(Menu->Items()->Items(0)->Caption(), QStringLiteral("Blocare ActiveBoard"));
}

TEST_F(KvxGraphToolsTest, LocalRoundTripKeepsEveryFieldAndScales)
{
    TKvxScriptedBoxes boxes; // a local save asks nothing: an unanswered box fails the test
    TABO_Obj &board = MakeBoard();
    board.EditLevelDEXECUTE(nullptr);
    // The odd width and height matter for the scaling below: 201 * 1.5 = 301.5 and 61 * 1.5 =
    // 91.5, so the load has to round, while the position gives whole numbers.
    TKvxGraph *full = Tile(QRect(30, 40, 201, 61));
    full->SetText(QStringLiteral("Facturi#noi"));
    full->SetEnabledColor(0x123456);
    full->SetShape(tsCircular);
    full->Font()->SetName(QStringLiteral("DejaVu Sans"));
    full->Font()->SetStyle(TFontStyles(fsBold | fsItalic));
    full->Font()->SetSize(11);
    full->Font()->SetColor(0x0000FF);
    full->is3D = full->FIsShadow = full->FIsTxtBottom = full->FIsTxtTop = true;
    // Higher than the 3 of the tile made after it, so the load order, which goes by this number,
    // is the reverse of the order of creation.
    full->IndexLocal = 7;
    Wnd->AddAction(12, QStringLiteral("actFacturi"));
    int tag = 0;
    full->SetAction(board.GetActionByText(tag, QStringLiteral("actFacturi")));
    TKvxGraph *plain = Tile(QRect(300, 300, 50, 50));
    plain->SetCommand(QStringLiteral("/tmp/doc.txt"));
    plain->is3D = plain->FIsShadow = false;
    plain->IndexLocal = 3;
    ASSERT_TRUE(board.SaveIcons(aboLocal, board.CfgName(), true));
    EXPECT_TRUE(boxes.Shown.empty());

    // The flags are stored only when set.
    TMemTable stored(nullptr);
    stored.LoadFromFile(board.CfgName());
    ASSERT_EQ(stored.RecordCount(), 2);
    for (stored.First(); !stored.Eof(); stored.Next()) {
        // The row is recognised by its IndexLocal of 7, not by its place in the file. All four
        // flags must be null in the other row and filled in this one.
        const bool set = stored.FieldByName(QStringLiteral("IndexLocal"))->AsInteger() == 7;
        for (const char *flag : {"Is3D", "TxtShadow", "IsTxtBottom", "IsTxtTop"})
            EXPECT_EQ(stored.FieldByName(QString::fromLatin1(flag))->IsNull(), !set) << flag;
    }

    // At 144 pixels per inch every coordinate grows by half, rounded half to even.
    TScreenMetrics metrics;
    metrics.PixelsPerInch = 144;
    Screen->SetMetrics(metrics);
    // Built after the metrics were changed, since the constructor does the loading and scales at
    // that moment. The first board still exists and keeps its tiles unscaled.
    TABO_Obj second(Wnd.get(), nullptr, true, true);
    const auto tiles = second.Icons();
    ASSERT_EQ(tiles.size(), 2u);
    // Loaded in IndexLocal order.
    EXPECT_EQ(tiles[0]->Command(), QStringLiteral("/tmp/doc.txt"));
    EXPECT_EQ(tiles[0]->Action(), nullptr);
    EXPECT_EQ(tiles[0]->BoundsRect(), QRect(450, 450, 75, 75));
    const TKvxGraph *back = tiles[1];
    EXPECT_EQ(back->BoundsRect(), QRect(45, 60, 302, 92)); // 301.5 -> 302, 91.5 -> 92
    EXPECT_EQ(back->Text(), QStringLiteral("Facturi#noi"));
    EXPECT_EQ(back->EnabledColor(), 0x123456);
    EXPECT_EQ(back->Shape(), tsCircular);
    EXPECT_EQ(back->Font()->Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(back->Font()->Style(), TFontStyles(fsBold | fsItalic));
    EXPECT_EQ(back->Font()->Size(), 11);
    EXPECT_EQ(back->Font()->Color(), 0x0000FF);
    EXPECT_TRUE(back->is3D && back->FIsShadow && back->FIsTxtBottom && back->FIsTxtTop);
    EXPECT_EQ(back->IndexLocal, 7);
    EXPECT_EQ(back->Action(), Wnd->Actions[12]);
    EXPECT_EQ(second.MaxActionIndex, 7);
    EXPECT_EQ(second.Changes, 0);
    EXPECT_EQ(second.EditLevel(), -1);
}

TEST_F(KvxGraphToolsTest, LoadsOfOtherLayoutsAndFailedLoads)
{
    TABO_Obj &board = MakeBoard();
    const QString file = Path("other.ABO");
    // Another layout's rows are copied by position.
    WriteTable(file, {{"N", true}, {"A", false}, {"T", false}, {"C", false}, {"L", true}},
               {{1, QString(), QStringLiteral("a"), QString(), 10},
                {2, QString(), QStringLiteral("b"), QString(), 20}});
    // The column names mean nothing to the board; the fifth value becomes the left edge because of
    // its place, so the second tile lands at 20.
    ASSERT_TRUE(board.LoadIcons(aboLocal, file, true));
    ASSERT_EQ(board.Icons().size(), 2u);
    EXPECT_EQ(board.Icons()[1]->Text(), QStringLiteral("b"));
    EXPECT_EQ(board.Icons()[1]->Left(), 20);
    const std::vector<QRect> before = Bounds(board);
    // A count other than 0 shows whether a failed load touches it, as a successful one sets it to
    // 0.
    board.Changes = 4;

    // A file that fails after some rows, damaged bytes, and too many columns leave the board
    // and its changes as they were, and the board locked.
    WriteTable(file, {{"N", true}, {"A", false}, {"T", false}, {"C", false}, {"L", false}},
               {{1, QString(), QStringLiteral("x"), QString(), QStringLiteral("5")},
                {2, QString(), QStringLiteral("y"), QString(), QStringLiteral("not a number")}});
    // The file written just above has text in its fifth column: "5" of the first row converts and
    // "not a number" of the second does not. So the load fails with one row already read, and that
    // row must not show on the board.
    const QString damaged = Path("damaged.ABO");
    QFile raw(damaged);
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("\x01\x02garbage");
    raw.close();
    const QString wide = Path("wide.ABO");
    std::vector<std::pair<QString, bool>> many;
    for (int i = 0; i < 19; ++i)
        many.push_back({QStringLiteral("F%1").arg(i), true});
    // Round brackets are needed: they make a row of 19 values of 1, while curly ones would make a
    // row of the two values 19 and 1.
    WriteTable(wide, many, {QVariantList(19, 1)});
    // Editing is switched on so that the first failed load has something to lock; the later ones
    // must leave the board locked.
    board.EditLevelDEXECUTE(nullptr);
    for (const QString &name : {file, damaged, wide, Path("missing.ABO")}) {
        EXPECT_FALSE(board.LoadIcons(aboLocal, name, true)) << name.toStdString();
        EXPECT_EQ(Bounds(board), before) << name.toStdString();
        EXPECT_EQ(board.Changes, 4);
        EXPECT_EQ(board.EditLevel(), -1);
    }

    // A stored tag that is not a number resolves as tag 0, in tag mode.
    board.ActionByTag = true;
    Wnd->AddAction(0, QStringLiteral("actZero"));
    // Starts at 5 to show that the lookup writes the tag back: "x1" is not a number, so tag comes
    // out as 0 and the action registered for 0 is found.
    int tag = 5;
    EXPECT_EQ(board.GetActionByText(tag, QStringLiteral("x1")), Wnd->Actions[0]);
    EXPECT_EQ(tag, 0);
}

TEST_F(KvxGraphToolsTest, OverflowPasteAndDelete)
{
    Application->SetMainForm(Wnd.get());
    TABO_Obj &board = MakeBoard();
    board.EditLevelDEXECUTE(nullptr);
    const int right = RectRight(Wnd->ChildrenRect());
    Tile(QRect(right - 100, 10, 130, 50)); // ends 30 past the limit
    Tile(QRect(100, 100, 50, 50));
    ASSERT_TRUE(board.SaveIcons(aboLocal, board.CfgName(), true));
    ASSERT_TRUE(board.LoadIcons(aboLocal, board.CfgName(), true));
    // The first tile ends 30 past the limit and the load moves all tiles left by 25, from right -
    // 100 to right - 125 and from 100 to 75. The distance between them is kept, and the first
    // still ends 5 past the limit.
    EXPECT_EQ(Bounds(board),
              (std::vector<QRect>{QRect(right - 125, 10, 130, 50), QRect(75, 100, 50, 50)}));

    // Copy the second, paste it back: 10 right and down, selected, resizable, on top.
    board.EditLevelDEXECUTE(nullptr);
    board.Icons()[1]->SetSelectat(true);
    board.CopyIcons();
    ASSERT_TRUE(QFile::exists(board.LocalName));
    // The copy comes back from the work file at LocalName, placed at 75 + 10 and 100 + 10. Pasting
    // counts as one change and leaves the board locked, which is why editing is switched on again
    // below.
    board.PasteIcons();
    ASSERT_EQ(board.Icons().size(), 3u);
    TKvxGraph *pasted = board.Icons()[2];
    EXPECT_EQ(pasted->BoundsRect(), QRect(85, 110, 50, 50));
    EXPECT_TRUE(pasted->Selectat());
    EXPECT_TRUE(pasted->AllowResize());
    EXPECT_EQ(pasted->IndexLocal, board.MaxActionIndex);
    EXPECT_EQ(board.SelectedCount(), 1);
    EXPECT_EQ(board.Changes, 1);
    EXPECT_EQ(board.EditLevel(), -1);

    // Deleting the selection counts again: a copy then does nothing and the work file stays.
    board.EditLevelDEXECUTE(nullptr);
    board.Icons()[0]->SetSelectat(true);
    board.DelNodExecute(nullptr);
    EXPECT_EQ(board.SelectedCount(), 0);
    // Two of the three tiles remain, so just the one selected here was deleted; the pasted tile no
    // longer counted as selected after the change of mode.
    EXPECT_EQ(board.Icons().size(), 2u);
    const QByteArray work = [&] {
        QFile f(board.LocalName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // With nothing selected the copy must not rewrite the work file, or an empty selection would
    // wipe out what was copied before. The bytes read above are compared with those read after.
    board.CopyIcons();
    QFile f(board.LocalName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), work);

    // A board with no tiles is stored by deleting its file.
    board.ClearIcons();
    ASSERT_TRUE(board.SaveIcons(aboLocal, board.CfgName(), true));
    EXPECT_FALSE(QFile::exists(board.CfgName()));
}

TEST_F(KvxGraphToolsTest, ActionPlanAndClicks)
{
    TKvxUserOptions options;
    // Points at a local object, so it must be cleared before the test returns.
    g_UserOptions = &options;
    TABO_Obj &board = MakeBoard();
    board.ActionByTag = true;
    Wnd->AddAction(5, QStringLiteral("actCinci"));
    options.ActionPlan[0].Tag = 179;
    options.ActionPlan[1].Tag = 65715;
    options.ActionPlan[2].Tag = 0;
    options.ActionPlan[3].Tag = 5;
    options.ActionPlan[4].Tag = 9; // resolves to the null action
    board.PopupActionPlanPopup(nullptr);
    QStringList captions;
    for (int i = 0; i < board.Popup->Items()->Count(); ++i)
        captions << board.Popup->Items()->Items(i)->Caption();
    EXPECT_EQ(captions, QStringList({"...nedefinit...", "Lista 5"}));
    // Optiune takes the place in the plan, not the tag: place 3 holds 5 and gives "5", while place
    // 0 holds 179 and gives "?".
    EXPECT_EQ(board.Optiune(3), QStringLiteral("5"));
    EXPECT_EQ(board.Optiune(0), QStringLiteral("?"));

    // The plan's item gives the current tile its action; a click runs it with the tile's tag
    // and puts the action's own tag back.
    TKvxGraph *tile = Tile(QRect(10, 10, 100, 50));
    board.SetActionToPlan(board.Popup->Items()->Items(1));
    EXPECT_EQ(tile->Action(), Wnd->Actions[5]);
    EXPECT_EQ(tile->Text(), QStringLiteral("Lista 5"));
    // A tile that can be resized does not run its action on a click, so it is locked before the
    // clicks are tried.
    tile->SetAllowResize(false);
    board.OnClickItem(tile);
    EXPECT_EQ(Wnd->Ran, QStringList({"actCinci"}));
    EXPECT_EQ(Wnd->Actions[5]->Tag(), 5);
    // Nothing runs while closing, nor while the board is disabled.
    g_AppClosing = true;
    board.OnClickItem(tile);
    g_AppClosing = false;
    board.SetEnabled(false);
    board.OnClickItem(tile);
    EXPECT_EQ(Wnd->Ran.size(), 1);
    g_UserOptions = nullptr;

    // An owner that is not a main window resolves nothing.
    TForm plainForm(nullptr);
    TABO_Obj other(&plainForm, nullptr, false, true);
    int tag = 3;
    // Unlike a text that is not a number, which sets the tag to 0, a wrong owner leaves the
    // caller's tag as it was.
    EXPECT_EQ(other.GetActionByText(tag, QStringLiteral("5")), nullptr);
    EXPECT_EQ(tag, 3);
}

TEST(KvxGraphGeometry, ZonesAndDragSteps)
{
    const QRect b(100, 100, 100, 60); // L 100, T 100, R 200, B 160
    // The zones reach to both sides of the edges: x = 95 and x = 105 both belong to the left edge
    // at 100. A point near two edges gets the corner, and (300, 300), far from the tile, gets
    // none.
    const std::pair<QPoint, TResizeMode> zones[] = {
        {{150, 155}, trsBottom},    {{95, 95}, trsLeftTop},       {{205, 95}, tsrRightTop},
        {{95, 165}, trsLeftBottom}, {{205, 165}, trsRightBottom}, {{195, 130}, trsRight},
        {{150, 95}, trsTop},        {{105, 130}, trsLeft},        {{150, 130}, trsMove},
        {{300, 300}, trsNone}};
    for (const auto &[p, zone] : zones)
        EXPECT_EQ(AboZoneAt(b, p), zone) << p.x() << ',' << p.y();

    // The step from o to p is 10 right and 10 up. Right and bottom edges move by that difference:
    // width 100 + 10, height 60 - 10. Left and top edges go to the pointer itself, so trsLeftTop
    // gives left 160 and top 120, with width 100 - 10 and height 60 + 10.
    const QPoint o(150, 130), p(160, 120);
    const std::pair<TResizeMode, QRect> steps[] = {
        {trsMove, QRect(110, 90, 100, 60)},         {trsBottom, QRect(100, 100, 100, 50)},
        {trsRightBottom, QRect(100, 100, 110, 50)}, {trsRight, QRect(100, 100, 110, 60)},
        {tsrRightTop, QRect(100, 120, 110, 70)},    {trsTop, QRect(100, 120, 100, 70)},
        {trsLeftTop, QRect(160, 120, 90, 70)},      {trsLeft, QRect(160, 100, 90, 60)},
        {trsLeftBottom, QRect(160, 100, 90, 50)},   {trsNone, b}};
    for (const auto &[zone, expected] : steps)
        EXPECT_EQ(AboDragBounds(zone, b, p, o), expected) << zone;

    const QSize parent(400, 300);
    // A tile must be more than 20 wide and high and lie inside the parent, whose far edges may be
    // touched: 360 + 40 = 400 fits and 361 + 40 = 401 does not.
    EXPECT_TRUE(AboBoundsFit(QRect(0, 0, 21, 21), parent));
    EXPECT_FALSE(AboBoundsFit(QRect(0, 0, 20, 40), parent));
    EXPECT_FALSE(AboBoundsFit(QRect(-1, 0, 40, 40), parent));
    EXPECT_FALSE(AboBoundsFit(QRect(361, 0, 40, 40), parent));
    EXPECT_TRUE(AboBoundsFit(QRect(360, 260, 40, 40), parent));
}

TEST_F(KvxGraphToolsTest, GroupDragAndColours)
{
    TABO_Obj &board = MakeBoard();
    board.EditLevelDEXECUTE(nullptr);
    // Five pixels from the left edge, this tile limits the whole group: -10 would take it to -5
    // and is refused for all three, -5 brings it exactly to 0 and is accepted.
    TKvxGraph *a = Tile(QRect(5, 100, 50, 40));
    TKvxGraph *b = Tile(QRect(200, 100, 50, 40));
    TKvxGraph *c = Tile(QRect(300, 100, 50, 40));
    for (TKvxGraph *t : {a, b, c})
        t->SetSelectat(true);
    // A step that would push the first out moves none of them.
    EXPECT_FALSE(board.ReflectDims(-10, 0, 0, 0));
    EXPECT_EQ(Bounds(board), (std::vector<QRect>{QRect(5, 100, 50, 40), QRect(200, 100, 50, 40),
                                                 QRect(300, 100, 50, 40)}));
    EXPECT_TRUE(board.ReflectDims(-5, 10, 0, 0));
    EXPECT_EQ(Bounds(board), (std::vector<QRect>{QRect(0, 110, 50, 40), QRect(195, 110, 50, 40),
                                                 QRect(295, 110, 50, 40)}));

    a->SetColor(0xFFFFFF);
    EXPECT_EQ(a->LightColor(), 0xC0C0C0);
    EXPECT_EQ(a->DarkColor(), 0x808080);
    a->SetColor(0x94AD65);
    EXPECT_NE(a->LightColor(), 0xC0C0C0);
}

namespace {

// The client area's picture (inside the one-pixel frame, below the 46-pixel bar).
QImage ClientShot(TKvxMainWnd &wnd)
{
    // The window is repainted before it is grabbed, so changes made to tiles since the last paint
    // are in the picture. The copy starts at the client origin, which lets tests use tile
    // coordinates unchanged.
    wnd.Repaint();
    return wnd.Handle()->grab().toImage().copy(
        QRect(QPoint(1, 47), QSize(wnd.ClientWidth(), wnd.ClientHeight())));
}

TColor PixelAt(const QImage &image, QPoint p)
{
    return QColorToColor(image.pixelColor(p));
}

// The rows of an area holding a pixel of colour ink, or (ink clNone) a dark pixel of a
// smoothed text.
int InkRows(const QImage &image, const QRect &area, TColor ink)
{
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Leaves the row at its first hit, so a row counts once however much ink it holds. With
        // clNone the measured area must have a light ground, or its background would count as
        // text.
        bool found = false;
        for (int x = area.left(); x <= area.right() && !found; ++x)
            found = ink == clNone ? image.pixelColor(x, y).lightness() < 128
                                  : PixelAt(image, {x, y}) == ink;
        rows += found;
    }
    return rows;
}

} // namespace

TEST_F(KvxGraphToolsTest, TilesPaintTheirShapes)
{
    constexpr TColor face = RGB(0, 160, 0);
    TABO_Obj &board = MakeBoard();
    // The caption is emptied so that no text covers the pixels checked later. The position stays
    // as given, which lets the checks use window coordinates worked out from the bounds.
    const auto make = [&](const QRect &bounds, TGrShape shape, bool raised) {
        TKvxGraph *tile = Tile(bounds);
        tile->SetAllowResize(false);
        tile->SetColor(face);
        tile->SetShape(shape);
        tile->is3D = raised;
        tile->SetText(QString());
        return tile;
    };
    make(QRect(20, 20, 100, 60), tsRoundRect, false);
    make(QRect(150, 20, 100, 60), tsRoundRect, true);
    make(QRect(280, 20, 100, 60), tsCircular, false);
    make(QRect(410, 20, 100, 60), tsLinkNS, false);
    TKvxGraph *selected = make(QRect(20, 120, 100, 60), tsRectangle, false);
    selected->SetSelectat(true);
    TKvxGraph *caption = make(QRect(150, 120, 200, 100), tsRectangle, false);
    caption->SetColor(clWhite);
    caption->Font()->SetColor(0);
    caption->SetText(QStringLiteral("A#B"));
    QImage image = ClientShot(*Wnd);

    // Flat, the round rectangle is a plain one; raised, its corner is cut.
    EXPECT_EQ(PixelAt(image, {20, 20}), face);
    // The corner must be neither the tile's colour nor the light colour of the raised edge, so
    // nothing of the tile was drawn there.
    EXPECT_NE(PixelAt(image, {150, 20}), face);
    EXPECT_NE(PixelAt(image, {150, 20}), board.Icons()[1]->LightColor());
    EXPECT_EQ(PixelAt(image, {200, 50}), face);
    // The ellipse leaves its corners out.
    EXPECT_NE(PixelAt(image, {281, 21}), face);
    EXPECT_EQ(PixelAt(image, {330, 50}), face);
    // The link runs along the top to the middle, down, and along the bottom.
    EXPECT_EQ(PixelAt(image, {430, 20}), face);
    EXPECT_EQ(PixelAt(image, {460, 50}), face);
    EXPECT_NE(PixelAt(image, {430, 50}), face);
    EXPECT_EQ(PixelAt(image, {490, 79}), face);
    // The selected tile has a red frame two pixels in.
    EXPECT_GT(InkRows(image, QRect(22, 122, 2, 56), clRed), 10);
    EXPECT_EQ(InkRows(image, QRect(30, 130, 80, 40), clRed), 0);
    // "A#B" is two lines: about twice the rows of "AB".
    const QRect text(150, 120, 200, 100);
    const int twoLines = InkRows(image, text, clNone);
    caption->SetText(QStringLiteral("AB"));
    image = ClientShot(*Wnd);
    const int oneLine = InkRows(image, text, clNone);
    EXPECT_GT(oneLine, 4);
    // Whole-number arithmetic: with 9 inked rows for one line the limit is 27 / 2 = 13, so two
    // lines need at least 14. The lower bound on oneLine above keeps two empty pictures from being
    // compared.
    EXPECT_GT(twoLines, oneLine * 3 / 2);
}

TEST_F(KvxGraphToolsTest, ClicksAndTheTileMenu)
{
    TABO_Obj &board = MakeBoard();
    Wnd->AddAction(5, QStringLiteral("actCinci"));
    TKvxGraph *tile = Tile(QRect(100, 100, 100, 60));
    int tag = 0;
    tile->SetAction(board.GetActionByText(tag, QStringLiteral("actCinci")));
    const auto click = [&] {
        // The middle of the tile, (100 + 50, 100 + 30), moved by the frame and the bar that lie
        // before the client area. Waiting events are handled before the caller looks at what ran.
        QTest::mouseClick(Wnd->Handle(), Qt::LeftButton, {}, QPoint(1 + 150, 47 + 130));
        QApplication::processEvents();
    };
    struct Case
    {
        const char *Name;
        bool AllowResize;
        bool Disabled;
        bool Moved;
        int Runs;
    };
    // One condition at a time is set against the locked tile, which runs its action. Moved stands
    // for a drag that has just ended: it swallows one click and is cleared by it, so the next
    // click would count again.
    for (const Case &c :
         {Case{"locked", false, false, false, 1}, Case{"resizable", true, false, false, 0},
          Case{"disabled", false, true, false, 0}, Case{"moved", false, false, true, 0}}) {
        Wnd->Ran.clear();
        tile->SetAllowResize(c.AllowResize);
        board.Disabled = c.Disabled;
        tile->Moved = c.Moved;
        click();
        EXPECT_EQ(Wnd->Ran.size(), c.Runs) << c.Name;
        EXPECT_FALSE(tile->Moved) << c.Name;
    }
    board.Disabled = false;

    // The tile menu.
    board.EditLevelDEXECUTE(nullptr);
    TKvxGraph *other = Tile(QRect(300, 100, 80, 40));
    other->SetColor(0x123456);
    other->SetEnabledColor(0x123456);
    other->is3D = false;
    other->SetShape(tsCircular);
    // The size, colour, shape and raised look of this tile go into the board's fields, from which
    // entry 3 of the other tile's menu takes them; so this click must come first. Position is not
    // passed on, and the other tile stays at (100, 100).
    other->TileMenuClick(2); // its properties become the defaults
    EXPECT_EQ(board.Width, 80);
    EXPECT_EQ(board.LastColor, 0x123456);
    EXPECT_EQ(board.LastShape, tsCircular);
    EXPECT_FALSE(board.LastIS3D);
    tile->TileMenuClick(3); // and the other takes them
    EXPECT_EQ(tile->BoundsRect(), QRect(100, 100, 80, 40));
    EXPECT_EQ(tile->EnabledColor(), 0x123456);
    EXPECT_EQ(tile->Shape(), tsCircular);
    tile->TileMenuClick(1);
    EXPECT_TRUE(tile->Selectat());
    EXPECT_EQ(board.SelectedCount(), 1);
    // Entry 4 gives the tile the highest index on the board and entry 5 the lowest, which goes
    // below 0. As tiles load by index, this is also their order after a save.
    tile->TileMenuClick(4);
    EXPECT_EQ(tile->IndexLocal, board.MaxActionIndex);
    other->TileMenuClick(5);
    EXPECT_EQ(other->IndexLocal, board.MinActionIndex);
    EXPECT_LT(other->IndexLocal, 0);
    tile->TileMenuClick(0);
    EXPECT_EQ(board.LastIcon(), tile);
}

TEST_F(KvxGraphToolsTest, MouseDragsWithinTheParent)
{
    TABO_Obj &board = MakeBoard();
    board.EditLevelDEXECUTE(nullptr);
    TKvxGraph *tile = Tile(QRect(100, 100, 40, 30));
    QWidget *w = Wnd->Handle();
    const auto at = [](int x, int y) { return QPoint(1 + x, 47 + y); };
    // The bottom-right corner zone: a drag to 20 wide or less is refused, the next move that
    // fits is applied from the last accepted point.
    QTest::mousePress(w, Qt::LeftButton, {}, at(138, 128));
    QTest::mouseMove(w, at(139, 129));
    EXPECT_EQ(tile->ResizeMode(), trsRightBottom);
    // From 139 to 118 would make the width 41 - 21 = 20, which is too small, so the step is
    // dropped and 139 stays the reference. The next move to (149, 139) therefore adds 10 to both
    // sides.
    QTest::mouseMove(w, at(118, 129));
    EXPECT_EQ(tile->BoundsRect(), QRect(100, 100, 41, 31));
    QTest::mouseMove(w, at(149, 139));
    EXPECT_EQ(tile->BoundsRect(), QRect(100, 100, 51, 41));
    QTest::mouseRelease(w, Qt::LeftButton, {}, at(149, 139));
    EXPECT_FALSE(tile->inResize);
    EXPECT_EQ(tile->ResizeMode(), trsNone);
    // Moving past the parent's edge leaves the tile where it was.
    QTest::mousePress(w, Qt::LeftButton, {}, at(125, 120));
    // The press was away from all edges of the tile, now 51 x 41, so this drag moves it: 1 to the
    // right, from 100 to 101.
    QTest::mouseMove(w, at(126, 120));
    EXPECT_EQ(tile->ResizeMode(), trsMove);
    EXPECT_EQ(tile->Left(), 101);
    QTest::mouseMove(w, at(30, 120));
    EXPECT_EQ(tile->Left(), 5);
    // From 30 to 20 would put the left edge at 5 - 10 = -5, so the step is refused and the
    // reference stays at 30. The move to 27 then counts as -3 and gives 2; measured from 20 it
    // would have given 12.
    QTest::mouseMove(w, at(20, 120));
    EXPECT_EQ(tile->Left(), 5);
    QTest::mouseMove(w, at(27, 120));
    EXPECT_EQ(tile->Left(), 2);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at(27, 120));
}
