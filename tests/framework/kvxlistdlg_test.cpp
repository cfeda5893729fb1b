// The pick-list dialog: its items, the window's placement over fixed screen metrics, and the
// window driven by real key and mouse events while the scripted modal runner holds it open.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxGridHooks.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/framework/SettingsFolder.h"
#include "tests/support/RecorderLines.h"
#include "tests/support/qt_printers.h"

#include "tests/framework/PadKeys.h"
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Shared ground for the dialog tests. Execute is modal and returns only when its window has a
// result, so a test queues what should happen in the window first, then calls Execute and checks
// what came back.
class KvxListDlgTest : public testing::Test
{
protected:
    // The forms shown keep their settings there, out of the working folder.
    TSettingsFolderScope SettingsFolder;
    void SetUp() override
    {
        TScreenMetrics metrics;
        // Only the height is set; the other metrics keep the defaults of TScreenMetrics.
        // PlacementTable replaces the height row by row, and TearDown drops the override.
        metrics.Height = 1080;
        Screen->SetMetrics(metrics);
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    // The runner, the screen metrics and the main form are global and would otherwise carry over
    // into the next test.
    void TearDown() override
    {
        SetModalRunner(nullptr);
        Screen->SetMetrics(std::nullopt);
        Application->SetMainForm(nullptr);
    }

    void AddAll(std::initializer_list<const char *> texts)
    {
        for (const char *text : texts)
            Dialog.Add(QString::fromUtf8(text), nullptr);
    }
    QStringList Texts() const
    {
        QStringList texts;
        // Read through GetItem in index order, so the result also shows how the list is sorted.
        for (int i = 0; i < Dialog.Count(); ++i)
            texts << Dialog.GetItem(i)->Display;
        return texts;
    }
    // The next window runs the answer; a window the answer left open is cancelled.
    void WhileOpen(std::function<void(TKvxListDialogFrm &)> answer)
    {
        // The answer runs inside the modal call. Checks on ModalResult made within it see the
        // window's own result, because the cancel is set only after the answer has returned.
        Runner->Answer([answer = std::move(answer)](TCustomForm &form) {
            answer(static_cast<TKvxListDialogFrm &>(form));
            if (form.ModalResult() == mrNone)
                form.SetModalResult(mrCancel);
        });
    }
    // Keys are sent to the grid's own widget, so they take the path that typing in the open window
    // takes.
    static QWidget *GridWidget(TKvxListDialogFrm &form) { return form.Grid->Handle(); }
    static void Key(TKvxListDialogFrm &form, Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(GridWidget(form), key, mods);
    }
    // Letters beyond ASCII come as the platform types them: no key code, only the text.
    static void Type(TKvxListDialogFrm &form, const QString &text)
    {
        for (const QChar ch : text) {
            // The char form of keyClick covers ASCII only, control characters such as backspace
            // included. For other letters the event is built by hand, and only the press is sent.
            if (ch.unicode() < 128) {
                QTest::keyClick(GridWidget(form), char(ch.unicode()));
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(GridWidget(form), &press);
        }
    }
    // The colour of a row clear of its short text (the cell runs on under the scroll bar).
    static QColor RowColor(TKvxListDialogFrm &form, int row)
    {
        // The widget is drawn into an image, so the colours checked are those really painted, with
        // highlight and search colour included.
        const QImage image = GridWidget(form)->grab().toImage();
        const QRect cell = form.Grid->CellRect(1, row);
        return image.pixelColor(cell.left() + 100, cell.center().y());
    }

    // Created without an owner. The fixture destroys it after TearDown has run.
    TKvxListDlg Dialog{nullptr};
    TScriptedModalRunner *Runner = nullptr;
};

} // namespace

TEST_F(KvxListDlgTest, SortedItemsDeletionAndLookupIgnoreCaseWhereTheyShould)
{
    EXPECT_EQ(Dialog.Caption(), "Alege");
    // In a sorted list Add returns -1 and not the place where the item landed; an index comes back
    // only when the list is unsorted, as checked further down.
    for (const char *text : {"b", "Alege", "a", "B"})
        EXPECT_EQ(Dialog.Add(QLatin1String(text), nullptr), -1) << text;
    // Sorting goes by character code, so "B" (66) stands before "a" (97). Deleting and finding by
    // text ignore case, which the next lines check.
    EXPECT_EQ(Texts(), QStringList({"Alege", "B", "a", "b"})) << "ordinal: capitals first";

    Dialog.Del(QStringLiteral("alege"));
    EXPECT_EQ(Texts(), QStringList({"B", "a", "b"}));
    EXPECT_EQ(Dialog.Contains(QStringLiteral("ALEGE")), -1);
    EXPECT_EQ(Dialog.Contains(QStringLiteral("A")), 1);
    // With B, a and b in the list, -1 removes "b". The calls with 7 and -2 must then change
    // nothing.
    Dialog.Del(-1);
    Dialog.Del(7);
    Dialog.Del(-2);
    EXPECT_EQ(Texts(), QStringList({"B", "a"})) << "-1 is the last, other bad positions nothing";
    EXPECT_EQ(Dialog.GetItem(2), nullptr);
    EXPECT_EQ(Dialog.GetItem(-1), nullptr);

    // SetItem takes over the item and returns the one the list does not keep: the same item when
    // the position is out of range, otherwise the one it replaced. Ownership is therefore always
    // with exactly one side.
    auto other = std::make_unique<TKvxListDlgItem>(QStringLiteral("c"));
    TKvxListDlgItem *raw = other.get();
    other = Dialog.SetItem(5, std::move(other));
    EXPECT_EQ(other.get(), raw) << "out of range: the item comes back";
    other = Dialog.SetItem(0, std::move(other));
    EXPECT_EQ(other->Display, "B") << "the replaced item goes back to the caller";
    EXPECT_EQ(Dialog.GetItem(0), raw);

    Dialog.Sorted = false;
    EXPECT_EQ(Dialog.Add(QStringLiteral("0"), nullptr), 2) << "unsorted: appended at its index";
    Dialog.Clear();
    EXPECT_EQ(Dialog.Count(), 0);
}

TEST_F(KvxListDlgTest, AnOwnedObjectGoesWithItsItem)
{
    // A QPointer turns null when its object is deleted, which lets the test see who was freed
    // without touching a dead object.
    QPointer<QObject> kept = new QObject;
    QPointer<QObject> owned = new QObject;
    QPointer<QObject> replaced = new QObject;
    {
        // FreeObjOnDestroy is left at its default here, so the item only refers to `kept`, which
        // has to outlive it.
        TKvxListDlgItem borrowing(QStringLiteral("a"), kept);
        TKvxListDlgItem owning(QStringLiteral("b"), replaced);
        owning.FreeObjOnDestroy = true;
        // With the flag on, setting another object frees the old one at once; `owned` then goes
        // when the item is destroyed at the end of the block.
        owning.SetObj(owned);
        EXPECT_TRUE(replaced.isNull()) << "a replaced owned object is freed";
    }
    EXPECT_TRUE(owned.isNull());
    ASSERT_FALSE(kept.isNull());
    // The item left this object alone, so the test has to delete it.
    delete kept.data();
}

TEST_F(KvxListDlgTest, PublishedPropertiesAreReachedByName)
{
    // The classes must be registered first, as GetClass finds only registered names.
    RegisterKvxListDlgClasses();
    const TComponentClass *cls = GetClass(QStringLiteral("TKvxListDlg"));
    ASSERT_NE(cls, nullptr);
    // Created without an owner, so the unique_ptr is the only one to delete it.
    std::unique_ptr<TComponent> made(cls->Create(nullptr));
    for (const char *name :
         {"Left", "Top", "Width", "Height", "Caption", "SelectedIndex", "VisibleItems", "Sorted",
          "MultiSelect", "AutoRemoveOnSelect", "AutoCloseIfEmpty", "Title", "GridFont"})
        EXPECT_TRUE(IsPublishedProp(made.get(), QLatin1String(name))) << name;
    // The value arrives as text and is converted to the property's integer type on the way.
    SetPropAsString(made.get(), QStringLiteral("VisibleItems"), QStringLiteral("9"));
    EXPECT_EQ(qobject_cast<TKvxListDlg *>(made.get())->VisibleItems(), 9);
}

// Placement over a 1920 by 1080 screen (or a lower one), 19-pixel rows.
TEST_F(KvxListDlgTest, PlacementTable)
{
    struct Case
    {
        const char *name;
        int screenHeight;
        int mainFormWidth;        // 0: no main form
        std::optional<QPoint> at; // none: Execute without an anchor
        int visibleItems;
        int height; // -1: not checked
        int left;   // -1: not checked
        int top;    // -1: not checked
        bool centred;
    };
    // Five visible items give 21 x 6 + 38 = 164; one gives 21 x 2 + 38 = 80, raised to 101. At
    // 1075 the window falls back to 101 and flips to 1075 - 101 = 974. On the low screen 60 - 101
    // is negative, so it is centred. Past the main form 700 - 192 = 508 is used, while 100 - 192
    // is negative again.
    const Case cases[] = {
        {"no anchor: 21 x 6 + 38 high, centred", 1080, 0, std::nullopt, 5, 164, -1, -1, true},
        {"one row: raised to the 101 minimum", 1080, 0, QPoint(10, 100), 1, 101, 10, 100, false},
        {"too low: flipped above the point", 1080, 0, QPoint(10, 1075), 5, 101, 10, 974, false},
        {"no room above: centred", 120, 0, QPoint(10, 60), 5, 101, -1, -1, true},
        {"past the main form: moved left", 1080, 800, QPoint(700, 100), 5, 164, 508, 100, false},
        {"no room on the left: centred", 1080, 200, QPoint(100, 100), 5, -1, -1, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TScreenMetrics metrics;
        metrics.Height = c.screenHeight;
        Screen->SetMetrics(metrics);
        // The form lives for one round of the loop, so Application must let go of it before the
        // round ends.
        TForm mainForm(nullptr);
        mainForm.SetBounds(0, 0, c.mainFormWidth, 600);
        Application->SetMainForm(c.mainFormWidth > 0 ? &mainForm : nullptr);
        // A new dialog for each row, because a dialog keeps the position of its last Execute and
        // would bring it into the next case.
        TKvxListDlg dialog(nullptr);
        dialog.Add(QStringLiteral("a"), nullptr);
        dialog.SetVisibleItems(c.visibleItems);
        WhileOpen([&](TKvxListDialogFrm &form) {
            if (c.height >= 0) {
                EXPECT_EQ(form.Height(), c.height);
            }
            if (c.left >= 0) {
                EXPECT_EQ(form.Left(), c.left);
            }
            if (c.top >= 0) {
                EXPECT_EQ(form.Top(), c.top);
            }
            // Compared as two booleans, so a window that is centred when it should not be fails as
            // well.
            EXPECT_EQ(form.Position() == poScreenCenter, c.centred);
        });
        if (c.at)
            dialog.ExecutePoint(*c.at);
        else
            dialog.Execute(nullptr);
        Application->SetMainForm(nullptr);
    }
    EXPECT_TRUE(Runner->Unanswered().isEmpty());
}

TEST_F(KvxListDlgTest, AnAnchorNearTheBottomOpensTheWindowAboveIt)
{
    TForm host(nullptr);
    // The host starts at 900 and the button ends 150 below the top of the client area. That leaves
    // about 30 pixels to the bottom of a 1080 screen, far less than the smallest window height of
    // 101.
    host.SetBounds(0, 900, 400, 170);
    auto *button = new TButton(&host);
    button->SetParent(&host);
    button->SetBounds(10, 120, 80, 30);
    const QPoint below = host.ClientToScreen(QPoint(10, 150));
    ASSERT_GT(below.y() + 101, 1080) << "the fixture must leave too little room below";
    AddAll({"a", "b"});
    WhileOpen([&](TKvxListDialogFrm &form) {
        EXPECT_EQ(form.Left(), below.x());
        // The anchor point is the button's lower left corner. Going up by the window's height and
        // the button's 30 pixels puts the window's bottom edge on the button's top edge, so the
        // button stays uncovered.
        EXPECT_EQ(form.Top(), below.y() - form.Height() - 30);
        EXPECT_EQ(form.Caption(), "Alege");
    });
    Dialog.Execute(button);
    EXPECT_EQ(Dialog.Left(), below.x()) << "the anchor's corner is kept";
}

TEST_F(KvxListDlgTest, WithoutVisibleItemsTheDesignedHeightStays)
{
    // A second window, never shown, supplies the designed height, so the test holds when the
    // design changes.
    const std::unique_ptr<TKvxListDialogFrm> designed(TForm::Create<TKvxListDialogFrm>(nullptr));
    Dialog.SetVisibleItems(0);
    AddAll({"a"});
    int height = 0;
    WhileOpen([&](TKvxListDialogFrm &form) { height = form.Height(); });
    Dialog.ExecutePoint(QPoint(0, 0));
    // Zero visible items switches off the calculation from rows, but the minimum of 101 still
    // applies.
    EXPECT_EQ(height, std::max(designed->Height(), 101));
}

TEST_F(KvxListDlgTest, TheWidestTextWidensTheWindow)
{
    const QString wide(60, QLatin1Char('W'));
    AddAll({"a"});
    Dialog.Add(wide, nullptr);
    WhileOpen([&](TKvxListDialogFrm &form) {
        // Measured with the window's own font, as the width in pixels depends on the fonts of the
        // machine.
        const int textWidth = QFontMetrics(form.Font()->ToQFont()).horizontalAdvance(wide);
        // The formula below counts only for a text wider than 192, so a narrow font has to stop
        // the test here instead of giving a misleading failure.
        ASSERT_GT(textWidth, 192);
        EXPECT_EQ(form.Width(), textWidth + 50);
        // The text column is as wide as the whole window, so it runs on beneath the scroll bar.
        EXPECT_EQ(form.Grid->ColWidths(1), form.Width());
    });
    Dialog.Execute(nullptr);
}

TEST_F(KvxListDlgTest, EnterAndDoubleClickChooseOnlyARowOfTheList)
{
    AddAll({"a", "b", "c"});
    // Grid rows and item indexes are the same numbers. The window starts on row 1, Down moves to
    // 2, and Enter returns 2.
    Dialog.SetSelectedIndex(1);
    WhileOpen([](TKvxListDialogFrm &form) {
        EXPECT_EQ(form.Grid->Row(), 1) << "the selected row is current";
        Key(form, Qt::Key_Down);
        Key(form, Qt::Key_Return);
    });
    EXPECT_EQ(Dialog.Execute(nullptr), 2);
    EXPECT_EQ(Dialog.SelectedIndex(), 2);
    EXPECT_EQ(Dialog.DlgForm(), nullptr) << "the window is gone";

    WhileOpen([](TKvxListDialogFrm &form) {
        const QPoint at = form.Grid->CellRect(1, 0).center();
        const LPARAM where = MakeLParam(at.x(), at.y());
        // A double click reaches a control as press, release and then the double-click message, so
        // the same sequence is sent here. MakeLParam packs the x and y of the cell's centre.
        form.Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, where);
        form.Grid->Perform(WM_LBUTTONUP, 0, where);
        form.Grid->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    });
    EXPECT_EQ(Dialog.Execute(nullptr), 0) << "a double click on the first row";

    WhileOpen([](TKvxListDialogFrm &form) { Key(form, Qt::Key_Escape); });
    EXPECT_EQ(Dialog.Execute(nullptr), -1);
    // Execute tells of the cancel by returning -1, while SelectedIndex still has the 0 of the
    // double click. A caller has to look at the return value to know whether something was chosen.
    EXPECT_EQ(Dialog.SelectedIndex(), 0) << "a cancel keeps the last choice";

    WhileOpen([](TKvxListDialogFrm &form) { Key(form, Qt::Key_E, Qt::AltModifier); });
    EXPECT_EQ(Dialog.Execute(nullptr), -1) << "Alt+E";

    Dialog.Clear();
    // An Execute that never opened its window could return -1 too; the flag tells the two apart.
    bool opened = false;
    WhileOpen([&](TKvxListDialogFrm &form) {
        opened = true;
        Key(form, Qt::Key_Return);
    });
    EXPECT_EQ(Dialog.Execute(nullptr), -1) << "an empty list opens and answers nothing";
    EXPECT_TRUE(opened);
    EXPECT_TRUE(Runner->Unanswered().isEmpty());
}

TEST_F(KvxListDlgTest, MultipleChoiceRemovesRowsUntilTheListIsEmpty)
{
    Dialog.MultiSelect = true;
    Dialog.AutoRemoveOnSelect = true;
    AddAll({"a", "b", "c"});
    QStringList chosen;
    // The handler runs before the row is removed, so GetItem(row) still gives the chosen item.
    Dialog.OnItemSelect = [&](QObject *, int row) { chosen << Dialog.GetItem(row)->Display; };
    WhileOpen([](TKvxListDialogFrm &form) {
        // No arrow key is needed between the presses: once the chosen row is gone, the next one
        // takes its place as the current row. The third Enter empties the list, which ends the
        // window with mrCancel.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(form.ModalResult(), mrNone) << "still open after " << i;
            Key(form, Qt::Key_Return);
        }
        EXPECT_EQ(form.ModalResult(), mrCancel);
    });
    // The choices were reported through OnItemSelect; the closing itself is a cancel, hence -1.
    EXPECT_EQ(Dialog.Execute(nullptr), -1);
    EXPECT_EQ(chosen, QStringList({"a", "b", "c"}));
    EXPECT_EQ(Dialog.Count(), 0);

    Dialog.MultiSelect = false;
    AddAll({"a", "b", "c"});
    WhileOpen([](TKvxListDialogFrm &form) {
        Key(form, Qt::Key_Down);
        Key(form, Qt::Key_Return);
    });
    // After the removal index 1 is already "c". The returned number tells which row was chosen but
    // can't be used to fetch that item from the list.
    EXPECT_EQ(Dialog.Execute(nullptr), 1) << "the index before the removal";
    EXPECT_EQ(Texts(), QStringList({"a", "c"}));
}

TEST_F(KvxListDlgTest, AnOpenWindowFollowsTheItems)
{
    AddAll({"b"});
    WhileOpen([&](TKvxListDialogFrm &form) {
        // The list is sorted, so "a" goes in front of "b" and the open grid has to be refilled,
        // not just extended by a row.
        Dialog.Add(QStringLiteral("a"), nullptr);
        EXPECT_EQ(form.Grid->RowCount(), 2);
        EXPECT_EQ(form.Grid->Cells(1, 0), "a");
        Dialog.Del(0);
        EXPECT_EQ(form.Grid->Cells(1, 0), "b");
        Dialog.Del(0);
        EXPECT_EQ(form.ModalResult(), mrCancel) << "the last row gone closes the window";
    });
    EXPECT_EQ(Dialog.Execute(nullptr), -1);
}

TEST_F(KvxListDlgTest, TypedSearchTable)
{
    struct Case
    {
        const char *name;
        std::initializer_list<const char *> rows;
        QString typed;
        QString search;
        int row;
        bool exact;
    };
    // The search text shows its first letter as a capital. The first row that matches without
    // regard to case is taken: "ab" stops at "ABC", although "Abd" begins with exactly "Ab". Exact
    // is true only when the row found has the same letters and case, so "A" on "alpha" is not
    // exact.
    const Case cases[] = {
        {"capitals of the first letter", {"ABC", "Abd"}, "ab", "Ab", 0, false},
        {"a lower-case row after capitals", {"Zeta", "alpha"}, "a", "A", 1, false},
        {"begins exactly", {"Apple", "Banana"}, "ba", "Ba", 1, true},
        {"backspace takes the last letter", {"Apple", "Banana"}, "bx\b", "B", 1, true},
        {"no row of that letter: stays", {"Apple", "Banana"}, "q", "Q", 0, false},
        {"above 127 is not taken", {"Apple", "Banana"}, QStringLiteral("b\u00e2"), "B", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row of the table gets its own dialog, so the selection of one case does not decide
        // where the next one starts.
        TKvxListDlg dialog(nullptr);
        for (const char *text : c.rows)
            dialog.Add(QLatin1String(text), nullptr);
        WhileOpen([&](TKvxListDialogFrm &form) {
            Type(form, c.typed);
            EXPECT_EQ(form.SearchText(), c.search);
            EXPECT_EQ(form.Grid->Row(), c.row);
            EXPECT_EQ(form.ExactMatch(), c.exact);
            // The cell is painted in the highlight colour for an exact beginning and in red
            // otherwise, also when nothing was found and the row stayed put.
            const QColor expected = ColorToQColor(c.exact ? clHighlight : clRed);
            EXPECT_EQ(RowColor(form, c.row), expected) << "the search text's cell";
            Key(form, Qt::Key_Down);
            EXPECT_TRUE(form.SearchText().isEmpty()) << "Up and Down end the search";
        });
        dialog.Execute(nullptr);
    }
}

TEST_F(KvxListDlgTest, UnsortedListsDoNotSearch)
{
    Dialog.Sorted = false;
    AddAll({"b", "a"});
    WhileOpen([](TKvxListDialogFrm &form) {
        // "a" is row 1 here. The key is neither collected nor does it move the current row from 0.
        Type(form, QStringLiteral("a"));
        EXPECT_TRUE(form.SearchText().isEmpty());
        EXPECT_EQ(form.Grid->Row(), 0);
    });
    Dialog.Execute(nullptr);
}

TEST_F(KvxListDlgTest, RowsAreDrawnInTheirColoursAndDeletedRowsAreMarked)
{
    Dialog.UseColors = true;
    Dialog.CanDelete = true;
    // A middle grey leaves room to darken it by 5 and by 15 and still tell the three shades apart.
    constexpr TColor kBack = RGB(150, 150, 150);
    for (const char *text : {"a", "b", "c"}) {
        auto item = std::make_unique<TKvxListDlgItem>(QLatin1String(text));
        item->BkColor = kBack;
        item->FntColor = clBlack;
        Dialog.Add(std::move(item));
    }
    WhileOpen([&](TKvxListDialogFrm &form) {
        // Two steps make row 2 current. It is an even row, so its shade comes from being current
        // alone, and row 1 shows the odd-row shade alone.
        Key(form, Qt::Key_Down);
        Key(form, Qt::Key_Down);
        EXPECT_EQ(RowColor(form, 0), ColorToQColor(kBack));
        EXPECT_EQ(RowColor(form, 1), ColorToQColor(DarkenColor(kBack, 15))) << "odd row";
        EXPECT_EQ(RowColor(form, 2), ColorToQColor(DarkenColor(kBack, 5))) << "current row";
        // Delete only marks the item: it stays in the list at index 2 and keeps the current row,
        // so the second press reaches the same item.
        Key(form, Qt::Key_Delete);
        EXPECT_TRUE(Dialog.GetItem(2)->Deleted);
        EXPECT_EQ(RowColor(form, 2), QColor(Qt::black)) << "\"Deteled...\" on black";
        Key(form, Qt::Key_Delete);
        EXPECT_FALSE(Dialog.GetItem(2)->Deleted) << "Delete toggles";
        // The property is changed while the window is open and takes effect with the very next
        // key.
        Dialog.CanDelete = false;
        Key(form, Qt::Key_Delete);
        EXPECT_FALSE(Dialog.GetItem(2)->Deleted);
    });
    Dialog.Execute(nullptr);
}

TEST_F(KvxListDlgTest, AGlyphStandsBeforeTheTextBehindItsLine)
{
    // Another test may already have set up the global image source. Only a source created here is
    // released at the end.
    const bool ownSource = !GlobalImageSource;
    if (ownSource)
        InitKvxImageSource();
    auto &glyphs = GlobalImageSource->GlifeImg()->GlifeImageList;
    // The slot is shared by the whole process. It is put back before `glyph`, a local object, goes
    // out of scope.
    const QPointer<TBitmap> saved = glyphs[glPermis];
    // White corners (the transparent colour) round a blue middle.
    TBitmap glyph(8, 8);
    glyph.Canvas()->Brush()->SetColor(clWhite);
    glyph.Canvas()->FillRect(QRect(0, 0, 8, 8));
    glyph.Canvas()->Brush()->SetColor(clBlue);
    // The blue square covers pixels 2 to 5 in both directions and leaves a white border of 2
    // pixels.
    glyph.Canvas()->FillRect(QRect(2, 2, 4, 4));
    glyphs[glPermis] = &glyph;
    Dialog.UseColors = true;
    Dialog.UseGlife = true;
    constexpr TColor kBack = RGB(150, 150, 150);
    auto item = std::make_unique<TKvxListDlgItem>(QStringLiteral("a"));
    item->BkColor = kBack;
    item->GlifeKind = glPermis;
    Dialog.Add(std::move(item));
    WhileOpen([&](TKvxListDialogFrm &form) {
        const QImage image = GridWidget(form)->grab().toImage();
        const QRect cell = form.Grid->CellRect(1, 0);
        const int glyphTop = cell.top() + (cell.height() - 8) / 2;
        // The only row is also the current one, so its background is the item's colour darkened by
        // 5.
        const QColor row = ColorToQColor(DarkenColor(kBack, 5));
        EXPECT_EQ(image.pixelColor(cell.left() + 4, glyphTop), row) << "corner made transparent";
        // Offset 7 lies 3 pixels into a glyph that starts at 4, and 3 is inside the blue square.
        // Offset 4 by 0 is its white corner, which has to show the row's colour instead.
        EXPECT_EQ(image.pixelColor(cell.left() + 7, glyphTop + 3), QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(cell.left() + 15, cell.center().y()),
                  ColorToQColor(ColorFromText(QStringLiteral("cl1"))))
            << "the line at twice the glyph's width";
    });
    Dialog.Execute(nullptr);
    glyphs[glPermis] = saved;
    if (ownSource)
        DoneKvxImageSource();
}

TEST_F(KvxListDlgTest, TheWindowWearsTheCurrentModulesTheme)
{
    // An empty first slot means that the design module is not set up yet, in which case this test
    // sets it up and takes it down itself.
    const bool ownThemes = !DesignObjects[0];
    // The title bar switch and the hint colour are global, so they are saved before the theme is
    // set up and put back at the end.
    const bool gradient = GradientTitleBars;
    const TColor hint = Application->HintColor();
    if (ownThemes)
        InitDesignModule();
    TMainWindowState state;
    state.Kind = mListe;
    // The window takes its module from this global pointer. It points to a local object and has to
    // be cleared before the function returns.
    MainWindowState = &state;
    // Borrowed from the design module, so it may be used only until DoneDesignModule.
    const TDesignObj *design = DesignObjects[size_t(mListe)];
    AddAll({"a"});
    WhileOpen([&](TKvxListDialogFrm &form) {
        EXPECT_EQ(form.Color(), design->ViewColor);
        EXPECT_EQ(form.Grid->Color(), LightenColor(design->ViewGColor, 40));
        EXPECT_EQ(form.KvxTitleBar1->TitleColor(), design->VTitleFontColor);
        EXPECT_TRUE(form.SkipSQLParams);
    });
    Dialog.Execute(nullptr);
    MainWindowState = nullptr;
    if (ownThemes)
        DoneDesignModule();
    GradientTitleBars = gradient;
    Application->SetHintColor(hint);
}

TEST_F(KvxListDlgTest, ExecutePointShowsNoCaptionAndNoBeforeShow)
{
    AddAll({"one"});
    Dialog.SetCaption(QStringLiteral("Titlu"));
    QString seen;
    // Installed before both calls. `seen` stays empty after ExecutePoint, which shows that only
    // Execute fires the event, and the window must already exist then, since the handler reads its
    // grid and caption.
    Dialog.OnBeforeShowDlg = [&](QObject *sender) {
        auto *dialog = qobject_cast<TKvxListDlg *>(sender);
        seen =
            dialog->DlgForm()->Grid->Cells(1, 0) + QLatin1Char('|') + dialog->DlgForm()->Caption();
    };
    // The starting "?" makes the later check for an empty caption mean something: it passes only
    // if the window really opened and was read.
    QString caption = QStringLiteral("?");
    WhileOpen([&](TKvxListDialogFrm &form) {
        caption = form.Caption();
        EXPECT_EQ(form.Left(), 30);
        EXPECT_EQ(form.Top(), 40);
    });
    Dialog.ExecutePoint(QPoint(30, 40));
    EXPECT_TRUE(caption.isEmpty());
    EXPECT_TRUE(seen.isEmpty());

    WhileOpen([](TKvxListDialogFrm &) {});
    Dialog.Execute(nullptr);
    EXPECT_EQ(seen, "one|Titlu") << "Execute fires it on the filled window";
}

TEST_F(KvxListDlgTest, SearchKeysAndTheTouchPadGoThroughTheirHooks)
{
    AddAll({"a", "b"});
    QList<bool> finds;
    // The hook is global. The one installed before is put back right after Execute, because the
    // test's own handler writes to the local list `finds`.
    const auto oldFind = KvxGridHooks::FindInList.Installed();
    KvxGridHooks::FindInList.Install([&](TKvxListDialogFrm &, bool next) { finds << next; });
    WhileOpen([](TKvxListDialogFrm &form) {
        // F4 and the search button start a search (false), F5 asks for the next hit (true), which
        // gives false, true, false.
        Key(form, Qt::Key_F4);
        Key(form, Qt::Key_F5);
        form.BSearch->Click();
    });
    Dialog.Execute(nullptr);
    KvxGridHooks::FindInList.Install(oldFind);
    EXPECT_EQ(finds, QList<bool>({false, true, false}));

    // The search bar, below the window, and its Enter chooses the current row.
    WhileOpen([](TKvxListDialogFrm &form) {
        // Down makes row 1 current, the value Execute returns below. The click then opens the pad
        // as a second modal window inside this one, so the pad's answer is queued after the
        // list's.
        Key(form, Qt::Key_Down);
        form.BTouchScreen->Click();
    });
    Runner->Answer([](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        EXPECT_EQ(pad.Tag(), TFrmAlphaKeys::pkSearch);
        EXPECT_FALSE(pad.PAlphaPad->Visible());
        // The next line uses the client window, so the answer stops here when there is none.
        ASSERT_NE(pad.ClientForm.data(), nullptr);
        EXPECT_GE(pad.Top(), pad.ClientForm->Top() + pad.ClientForm->Height());
        PadKeys::Press(pad.benterx);
    });
    EXPECT_EQ(Dialog.Execute(nullptr), 1) << "the pad's OK chooses the current row";
    WhileOpen([](TKvxListDialogFrm &form) { form.BTouchScreen->Click(); });
    Runner->Answer(PadKeys::TypeAndClose(QString(), false));
    EXPECT_EQ(Dialog.Execute(nullptr), -1) << "the pad's Esc closes the window";
}

TEST_F(KvxListDlgTest, TouchModeOpensThePadAtOnce)
{
    AddAll({"a", "b"});
    TouchMode = true;
    // The switch is global; the guard puts it back on whichever way the test ends.
    const auto off = qScopeGuard([] { TouchMode = false; });
    // The window's answer lets its posted click open the pad, whose OK closes the window.
    Runner->Answer([](TCustomForm &) { Application->ProcessMessages(); });
    // Second in the queue, because the pad opens while the list's answer is still processing
    // messages.
    Runner->Answer(PadKeys::TypeAndClose(QString()));
    EXPECT_EQ(Dialog.Execute(nullptr), 0) << "the pad's OK chose the first row unasked";
    EXPECT_EQ(Runner->Pending(), 0u);
}

TEST_F(KvxListDlgTest, APressReportsTheSelectedRangeToAClientsHandler)
{
    AddAll({"a", "b", "c"});
    QObject *sender = nullptr;
    int column = -1;
    int row = -1;
    // This event comes when the grid exists and is filled but the window has not been handed to
    // the runner yet, which makes it the place to change the grid.
    Dialog.OnBeforeShowDlg = [&](QObject *) {
        TStringGrid *grid = Dialog.DlgForm()->Grid;
        grid->SetOptions(grid->Options() | goRangeSelect);
        // `grid` is captured by value because it is a local of the outer handler, which has
        // returned by the time a cell is selected. The other names belong to the test and outlive
        // the window.
        grid->OnSelectCell = [&, grid](QObject *who, int aCol, int aRow, bool &) {
            // The grid asks too, as the current cell moves; the press's call comes last.
            if (who == grid)
                return;
            sender = who;
            column = aCol;
            row = aRow;
        };
    };
    TKvxListDialogFrm *window = nullptr;
    WhileOpen([&](TKvxListDialogFrm &form) {
        window = &form;
        const QPoint at = form.Grid->CellRect(1, 2).center();
        form.Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.x(), at.y()));
        form.Grid->Perform(WM_LBUTTONUP, 0, MakeLParam(at.x(), at.y()));
        EXPECT_EQ(sender, window) << "the window, not the list, is the sender";
        // The press was on column 1, yet 2 arrives in the column argument: for this call the two
        // arguments hold the bottom and top rows of the selection, equal here because one row is
        // selected.
        EXPECT_EQ(column, 2) << "the selection's bottom row";
        EXPECT_EQ(row, 2) << "its top row";
    });
    Dialog.Execute(nullptr);
}

TEST_F(KvxListDlgTest, AChoiceMadeByTypingIsRecorded)
{
    AddAll({"Alfa", "Beta"});
    // Created before the window opens, so that the keys typed in it are captured.
    const RecorderLines recorder;
    WhileOpen([](TKvxListDialogFrm &form) {
        // "b" moves to "Beta", row 1, and Enter chooses it. The recorded line keeps the key as
        // typed, a small b, followed by the text of the chosen row.
        Type(form, QStringLiteral("b"));
        Key(form, Qt::Key_Return);
    });
    EXPECT_EQ(Dialog.Execute(nullptr), 1);
    // The keys come with the Enter that chose the row.
    EXPECT_EQ(
        recorder.Lines(),
        QStringList({"  ExecuteForm(Aliases.KXQ.KvxListDialogFrm,'Grid', 'b[Enter]', 'Beta');"}));
}

namespace {

// A main window whose actions are known by name and by tag.
class TTesterMainWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;
    // Static because BuildComponents reads it while the window is being created, when a test has
    // no object yet to set a member on. It must be set before Create.
    static inline TKvxModuleKind NextKind = mDate;
    TAction Named{nullptr};
    TAction Tagged{nullptr};
    // Answers for a single name and gives null for others; GetActionByTag does the same for the
    // tag 42. A mark that lands in the list therefore used the right key.
    TAction *GetActionByName(const QString &name) override
    {
        return name == QStringLiteral("actSalveaza") ? &Named : nullptr;
    }
    TAction *GetActionByTag(int tag) override { return tag == 42 ? &Tagged : nullptr; }

protected:
    void BuildComponents() override { SetKind(NextKind); }
};

} // namespace

// The tester's buttons mark the row's action in the real check list: as QA first (ready becomes
// under test), then, with QA toggled off, as programmer (under test goes back to taken).
TEST_F(KvxListDlgTest, TesterButtonsMarkTheActionOfTheRow)
{
    QTemporaryDir folder;
    const QString savedFolder = PGActionsFolder;
    // QTemporaryDir gives its path without a closing slash, so one is added.
    PGActionsFolder = folder.path() + QLatin1Char('/');
    CurrentUserName = QStringLiteral("ana");
    MLCtrl32Init();
    KvxDBCtrl32Global::g_Interactive = true;
    const bool oldPg = KvxDBRoutines::g_IsPostgreSQL;
    KvxDBRoutines::g_IsPostgreSQL = true;
    PGCheckListOn = true;
    PGCheckAsQA = true;

    // The two kinds differ in how the action is known: by its tag for mListe, by its name for
    // mDate.
    for (TKvxModuleKind kind : {mDate, mListe}) {
        SCOPED_TRACE(int(kind));
        TTesterMainWnd::NextKind = kind;
        const std::unique_ptr<TTesterMainWnd> main(TForm::Create<TTesterMainWnd>(nullptr));
        main->Named.SetName(QStringLiteral("actSalveaza"));
        main->Tagged.SetTag(42);
        const QString key = kind == mListe ? QStringLiteral("42") : QStringLiteral("actSalveaza");
        const QString list = PGActionsFileName(kind);
        // The entry starts with nothing around the brackets, which is the ready state. Each pass
        // writes the list file of its own kind.
        WriteTextFile(list, QStringLiteral("[%1]\n").arg(key));
        TKvxListDlg dialog(main.get());
        auto item = std::make_unique<TKvxListDlgItem>(QStringLiteral("Salveaza"));
        // The row's hint carries the key of the action; the text shown is only for reading.
        item->Hint = key;
        dialog.Add(std::move(item));
        WhileOpen([](TKvxListDialogFrm &form) {
            EXPECT_TRUE(form.PTester->Visible());
            EXPECT_TRUE(form.PGTester) << "starts from the QA switch";
            form.BMark->Click();
            EXPECT_EQ(form.ModalResult(), mrYes) << "the button's kind ends the window";
        });
        // Queued after the window's answer, for the question that follows the mark.
        Runner->AnswerWith(mrYes);
        EXPECT_EQ(dialog.Execute(nullptr), -1) << "a mark is not a choice";
        // The user's name now stands behind the entry: "[42]" has become "[42]...ana", the state
        // under test.
        EXPECT_EQ(ReadTextFile(list), QStringLiteral("[%1]...ana\r\n").arg(key));
        WhileOpen([](TKvxListDialogFrm &form) {
            // A real click near the left edge of the check box, so that it toggles as it would for
            // a user. Unmarking as programmer then starts from the file the first window left and
            // moves the name in front: "ana.[42]".
            QTest::mouseClick(form.BQA->Handle(), Qt::LeftButton, {}, QPoint(4, 8));
            EXPECT_FALSE(form.PGTester) << "QA toggles the tester flag";
            form.BUnmark->Click();
        });
        Runner->AnswerWith(mrYes);
        dialog.Execute(nullptr);
        EXPECT_EQ(ReadTextFile(list), QStringLiteral("ana.[%1]\r\n").arg(key));
        EXPECT_EQ(Runner->Pending(), 0u);
    }

    // PGCheckAsQA is still on here, so the buttons disappear because of the check-list switch
    // alone.
    PGCheckListOn = false;
    TKvxListDlg plain(nullptr);
    plain.Add(QStringLiteral("a"), nullptr);
    WhileOpen([](TKvxListDialogFrm &form) { EXPECT_FALSE(form.PTester->Visible()); });
    plain.Execute(nullptr);

    // The globals changed above are put back by hand, the folder among them, because the temporary
    // one is deleted when the test ends.
    PGCheckAsQA = false;
    KvxDBRoutines::g_IsPostgreSQL = oldPg;
    KvxDBCtrl32Global::g_Interactive = false;
    MLCtrl32Done();
    CurrentUserName = QStringLiteral("?");
    PGActionsFolder = savedFolder;
}

#include "kvxlistdlg_test.moc"
