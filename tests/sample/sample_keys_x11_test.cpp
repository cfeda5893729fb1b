// The sample database application in the hands of a new user, around the records: the
// on-screen pads (the date pad a double click opens, the number pad of touch mode, which
// SampleDB.ini turns on), the main window's title-bar buttons and the sizes its forms remember,
// the keys inside a filter cell and on the menu, and the on-screen keys typing into a field. The
// program runs as a process on this test's X display (Xvfb with a window manager) against its
// own copy of the PostgreSQL test database and is driven only with xdotool's pointer and keys;
// it tells where its controls are through the file KX_SAMPLE_LAYOUT names.

#include "sample/SampleLayoutDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace SampleDriver;

namespace {

// From the main window's top-right corner: its maximise button (the close button's left
// neighbour).
const QPoint MainMaximiseFromRight(-60, 17);

QString OrderValue(const QString &column)
{
    return DbValue(
        QStringLiteral("SELECT %1 FROM firma1.comenzi WHERE codcomanda = 4003").arg(column));
}

// A key's caption ink (its near-black pixels: the key's border is a lighter grey): how far it
// stays from the key's left and right edges, and in how many runs of columns it stands (one a
// letter); nullopt when the key shows no ink.
struct TInk
{
    int Left = 0;
    int Right = 0;
    int Runs = 0;
};

std::optional<TInk> CaptionInk(const QImage &screen, const QRect &key)
{
    const auto inked = [&](int x) {
        for (int y = key.top(); y <= key.bottom(); ++y)
            if (screen.valid(x, y) && qGray(screen.pixel(x, y)) < 50)
                return true;
        return false;
    };
    std::optional<TInk> ink;
    for (int x = key.left(); x <= key.right(); ++x) {
        if (!inked(x))
            continue;
        if (!ink)
            ink = TInk{x - key.left(), 0, 0};
        if (!inked(x - 1) || x == key.left())
            ++ink->Runs;
        ink->Right = key.right() - x;
    }
    return ink;
}

class SampleKeys : public SampleLayoutTest
{
protected:
    // In touch mode a click on the filter row opens the on-screen keys, which then type.
    bool TouchPads = false;

    static bool KeysAndWait(const QStringList &keys)
    {
        const QImage before = ScreenPicture();
        Keys(keys);
        return WaitForAnswer(before);
    }

    QRect MainNow() const { return Geometry(Main); }

    // Date > Comenzi: the orders' browse form inside the main window.
    std::optional<TPlacedControl> OpenOrders() const
    {
        if (!ChooseMenuItem(Program.Pid(), MainNow(), ComenziItemDy))
            return std::nullopt;
        const auto form = WaitForNamed(QStringLiteral("TKvxSFormExt"), QStringLiteral("GFilter"));
        if (!form)
            ADD_FAILURE() << "the orders' browse form did not show";
        WaitForStill();
        return form;
    }

    // The order 4003 in its edit form, found through the browse form's filter row: the form's
    // top-left corner, nullopt when a step failed.
    std::optional<QPoint> OpenOrder() const
    {
        const auto filter = OpenOrders();
        if (!filter)
            return std::nullopt;
        Click(MainNow().topLeft() + FirstFilterCell);
        if (TouchPads) {
            // The click opened the letter keys with the search bar; with the row found, the
            // bar's Enter opens it.
            if (!SearchOnTheKeys())
                return std::nullopt;
            Press(QStringLiteral("TFrmDBAlphaKeys"), {QStringLiteral("benterx")});
        } else {
            Keys({QStringLiteral("ctrl+a")});
            Type(QStringLiteral("4003"));
            if (!KeysAndWait({QStringLiteral("Return")})) {
                ADD_FAILURE() << "the filter changed nothing";
                return std::nullopt;
            }
            Keys({QStringLiteral("Down"), QStringLiteral("Return")});
        }
        const WId edit = WaitForWindow(Program.Pid(), QStringLiteral("Comanda"));
        if (edit == 0) {
            ADD_FAILURE() << "the order form did not show";
            return std::nullopt;
        }
        WaitForStill();
        return Geometry(edit).topLeft();
    }

    // On the letter keys opened from the orders' filter row: the code 4003 typed on the keys and
    // the search bar's Enter, which filters; true when the filter line tells the one order found.
    bool SearchOnTheKeys() const
    {
        for (const char *key : {"Key4", "Key0", "Key0", "Key3", "benterx"}) {
            SCOPED_TRACE(key);
            if (!Press(QStringLiteral("TFrmDBAlphaKeys"), {QLatin1String(key)}))
                return false;
        }
        const bool found = WaitForControl(QStringLiteral("TKvxSFormExt"), [](const auto &c) {
                               return c.Name == QStringLiteral("LAll") &&
                                      c.Caption.contains(QStringLiteral("o linie")) &&
                                      c.Caption.contains(QStringLiteral("4003"));
                           }).has_value();
        if (!found)
            ADD_FAILURE() << "the search typed on the keys found nothing";
        return found;
    }

    // The client area of the shown form of the class.
    std::optional<TPlacedControl> Form(const QString &formClass) const
    {
        return WaitForControl(formClass, [](const TPlacedControl &c) {
            return c.Parent.isEmpty() && c.Class == c.FormClass;
        });
    }

    QRect OrderField(const QString &name) const
    {
        return WaitForNamed(QStringLiteral("TFrmComanda"), name).value_or(TPlacedControl{}).Rect;
    }

    // Every captioned key on the pad's panel shows its caption whole: its ink stays off the
    // key's edges, where a caption too wide for the key is cut.
    void ExpectWholeCaptions(const QString &panel) const
    {
        WaitForStill();
        const QImage screen = ScreenPicture();
        int keys = 0;
        for (const TPlacedControl &key : ReadLayout(Program.LayoutFile)) {
            if (key.FormClass != QStringLiteral("TFrmDBAlphaKeys") || key.Parent != panel ||
                key.Caption.isEmpty())
                continue;
            ++keys;
            const auto ink = CaptionInk(screen, key.Rect);
            // Two bold letters of a longer caption may touch (the "ft" of "Shift").
            const int letters = static_cast<int>(QString(key.Caption).remove(u'&').size());
            const int runs = letters > 3 ? letters - 1 : letters;
            EXPECT_TRUE(ink && ink->Left >= 2 && ink->Right >= 2 && ink->Runs >= runs)
                << key.Name.toStdString() << " \"" << key.Caption.toStdString() << "\" "
                << key.Rect.width() << " wide shows " << (ink ? ink->Runs : 0) << " letters, from "
                << (ink ? ink->Left : -1) << " to " << (ink ? ink->Right : -1)
                << " px off its edges";
        }
        EXPECT_GT(keys, 0) << "no key of " << panel.toStdString() << " showed";
        SavePicture(QStringLiteral("sample-keys-%1.png").arg(panel));
    }
};

// The same program with touch mode on, as SampleDB.ini beside it says.
class SampleTouch : public SampleKeys
{
protected:
    void SetUp() override
    {
        QFile ini(Program.Folder.filePath(QStringLiteral("SampleDB.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Optiuni]\nTouchMode=1\n");
        ini.close();
        TouchPads = true;
        SampleKeys::SetUp();
    }

    // The order 4003 in edit, with the number pad open over its amount: the order form's
    // corner, nullopt when a step failed.
    std::optional<QPoint> OpenNumberPad() const
    {
        const std::optional<QPoint> at = OpenOrder();
        if (!at || !ClickAndWait(*at + ModifyButton)) {
            ADD_FAILURE() << "the order did not go into edit";
            return std::nullopt;
        }
        Click(OrderField(QStringLiteral("EVALOARE")).center());
        if (!WaitForNamed(QStringLiteral("TFrmDBAlphaKeys"), QStringLiteral("bentery"))) {
            ADD_FAILURE() << "the number pad did not open";
            return std::nullopt;
        }
        return at;
    }
};

} // namespace

// The date pad that a double click on a date field opens selects the day at every opening, so
// that the digits typed replace it: the first opening and every later one in the same run.
TEST_F(SampleKeys, TheDatePadTakesTheTypedDayAtEveryOpening)
{
    const std::optional<QPoint> at = OpenOrder();
    ASSERT_TRUE(at);
    ASSERT_TRUE(ClickAndWait(*at + ModifyButton)) << "Modific did nothing";
    const QRect date = OrderField(QStringLiteral("EDATADOC"));
    ASSERT_TRUE(date.isValid());
    // The double click lands away from the field's middle, where the previous round read the
    // field with a click: that click and the next one near it would make a double click of
    // their own, opening the pad under the test's second click.
    const QPoint twice = date.center() + QPoint(date.width() / 4, 0);
    for (const QString &day : {QStringLiteral("05"), QStringLiteral("09"), QStringLiteral("07")}) {
        SCOPED_TRACE(day.toStdString());
        Xdo({QStringLiteral("mousemove"), QString::number(twice.x()), QString::number(twice.y())});
        Xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("1")});
        ASSERT_TRUE(WaitForNamed(QStringLiteral("TFrmDBAlphaKeys"), QStringLiteral("XD")))
            << "the date pad did not open";
        WaitForStill();
        Type(day);
        Keys({QStringLiteral("Return")});
        ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmDBAlphaKeys"))) << "the pad stayed";
        WaitForStill();
        EXPECT_EQ(FieldText(date.center()), day + QStringLiteral(".02.2025"));
    }
    Click(*at + SaveButton);
    EXPECT_TRUE(WaitFor(
        [] { return OrderValue(QStringLiteral("datadoc")) == QStringLiteral("2025-02-07"); },
        15000));
}

// The main window's maximise button maximises and, pressed again, gives the window its size
// back, each time with one click, also right after a form inside the window closed; a browse
// form maximised in the large window and opened again in the small one stands whole inside it.
TEST_F(SampleKeys, TheMainWindowMaximisesAndComesBackAndItsFormsFitInside)
{
    const QRect normal = MainNow();
    const auto maximise = [&] {
        Click(QPoint(MainNow().right(), MainNow().top()) + MainMaximiseFromRight);
    };
    // Maximised, the window takes the whole screen, larger than its own size either way.
    const auto wide = [&] {
        const QRect now = MainNow();
        return now.width() > normal.width() && now.height() > normal.height();
    };

    maximise();
    ASSERT_TRUE(WaitFor(wide, 10000)) << "one click did not maximise the main window";
    WaitForStill();
    ASSERT_TRUE(OpenOrders());
    ASSERT_TRUE(Press(QStringLiteral("TKvxSFormExt"), {QStringLiteral("BMAx")}));
    const auto big = Form(QStringLiteral("TKvxSFormExt"));
    ASSERT_TRUE(big);
    EXPECT_GT(big->Rect.width(), normal.width()) << "the browse form did not maximise";
    ASSERT_TRUE(Press(QStringLiteral("TKvxSFormExt"), {QStringLiteral("BClose")}));
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TKvxSFormExt"))) << "the browse form stayed";
    WaitForStill();

    maximise();
    EXPECT_TRUE(WaitFor([&] { return MainNow().size() == normal.size(); }, 10000))
        << "one click after the form closed did not give the main window its size back";
    WaitForStill();
    ASSERT_TRUE(OpenOrders());
    const auto form = Form(QStringLiteral("TKvxSFormExt"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(MainNow().contains(form->Rect))
        << "the browse form reaches outside the main window";
    for (const char *name : {"BAdaug", "BEdit", "BClose"}) {
        const auto button = WaitForNamed(QStringLiteral("TKvxSFormExt"), QLatin1String(name), 0);
        EXPECT_TRUE(button && MainNow().contains(button->Rect)) << name << " is out of reach";
    }
}

// The customers' search form opens under the menu: with the main window low on the screen it
// is cut short to fit, and that height is not kept: with the window back at the top the form
// opens as high as before.
TEST_F(SampleKeys, ASearchFormCutShortOnceOpensWholeAgain)
{
    const auto searchHeight = [&] {
        const WId search = OpenCustomerSearch(Program.Pid(), MainNow());
        const int height = search != 0 ? Geometry(search).height() : 0;
        Keys({QStringLiteral("Escape")});
        EXPECT_TRUE(search == 0 || WaitUntilGone(search)) << "the search form stayed";
        WaitForStill();
        return height;
    };
    const auto moveMain = [&](int y) {
        Xdo({QStringLiteral("windowmove"), QString::number(Main), QStringLiteral("0"),
             QString::number(y)});
        WaitFor([&] { return MainNow().top() >= y - 40 && MainNow().top() <= y + 40; }, 10000);
        WaitForStill();
    };
    const int whole = searchHeight();
    ASSERT_GT(whole, 0);
    // The menu half way down the screen: neither below it nor above it is there room.
    moveMain(QGuiApplication::primaryScreen()->geometry().height() / 2 - 60);
    const int cut = searchHeight();
    ASSERT_GT(cut, 0);
    ASSERT_LT(cut, whole) << "the low window left room for the whole form";
    moveMain(0);
    EXPECT_EQ(searchHeight(), whole);
}

// A filter cell edits as a text field does: Home and End move within it, BackSpace and Delete
// take a selected text away; a character the cell refuses ("%" or a letter in the code's
// number cell) is not dropped in silence: a hint under the cell says what the cell takes.
TEST_F(SampleKeys, AFilterCellEditsLikeAFieldAndTellsWhyItRefusesACharacter)
{
    // The filter cells of the code (text), the name and the limit (a number), from the search
    // form's corner, over their columns.
    const WId search = OpenCustomerSearch(Program.Pid(), MainNow());
    ASSERT_NE(search, 0u);
    const QPoint at = Geometry(search).topLeft();
    const QPoint codeCell = at + CustomersFilterCell;
    const QPoint nameCell = at + QPoint(200, CustomersFilterCell.y());
    const QPoint limitCell = at + QPoint(405, CustomersFilterCell.y());
    const auto cellText = [](const QPoint &cell) {
        return CopiedText([&] {
            Click(cell);
            Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        });
    };

    Click(nameCell);
    Type(QStringLiteral("ALFA"));
    Keys({QStringLiteral("End"), QStringLiteral("Home")});
    Type(QStringLiteral("X"));
    Keys({QStringLiteral("End")});
    Type(QStringLiteral("Y"));
    EXPECT_EQ(cellText(nameCell), QStringLiteral("XALFAY"));
    // The whole text selected with Ctrl+A goes with one BackSpace or Delete.
    for (const char *key : {"BackSpace", "Delete"}) {
        SCOPED_TRACE(key);
        Click(nameCell);
        Keys({QStringLiteral("ctrl+a"), QLatin1String(key)});
        Type(QStringLiteral("Z"));
        EXPECT_EQ(cellText(nameCell), QStringLiteral("Z"));
    }

    // A "%" in the code's cell, a letter in the limit's: each is told under its cell and left out.
    for (const auto &[cell, refused] : {std::pair{codeCell, "%"}, std::pair{limitCell, "a"}}) {
        SCOPED_TRACE(refused);
        Click(cell);
        Type(QStringLiteral("10"));
        WaitForStill();
        const QRect under(cell + QPoint(-30, 12), QSize(300, 30));
        const QImage before = ScreenPicture().copy(under);
        Type(QLatin1String(refused));
        EXPECT_TRUE(WaitFor([&] { return ScreenPicture().copy(under) != before; }, 5000))
            << "the refused character was dropped in silence";
        SavePicture(QStringLiteral("sample-keys-refused.png"));
        EXPECT_EQ(cellText(cell), QStringLiteral("10"));
    }

    // Delete takes the character after the caret in a number's cell as in a text's, and is no
    // character to refuse: no hint shows.
    for (const QPoint &cell : {nameCell, limitCell}) {
        Click(cell);
        Keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        Type(QStringLiteral("105"));
        Keys({QStringLiteral("Home")});
        WaitForStill();
        const QRect under(cell + QPoint(-30, 12), QSize(300, 30));
        const QImage before = ScreenPicture().copy(under);
        Keys({QStringLiteral("Delete")});
        WaitForStill();
        SavePicture(QStringLiteral("sample-keys-delete.png"));
        EXPECT_EQ(ScreenPicture().copy(under), before) << "Delete showed a hint";
        EXPECT_EQ(cellText(cell), QStringLiteral("05")) << "Delete took nothing";
    }

    // Escape in a filter cell closes the search form, as it does from its grid.
    Click(codeCell);
    Type(QStringLiteral("10"));
    WaitForStill();
    Keys({QStringLiteral("Escape")});
    EXPECT_TRUE(WaitUntilGone(search)) << "Escape in a filter cell left the search form open";
}

// Alt with the menu's marked letter and F10 open the main window's "Date" menu, as a window's
// menu bar does; Escape closes it.
TEST_F(SampleKeys, AltDAndF10OpenTheDateMenu)
{
    for (const char *key : {"alt+d", "F10"}) {
        SCOPED_TRACE(key);
        const QList<WId> shown = ShownWindows(Program.Pid());
        Keys({QLatin1String(key)});
        const WId menu = SampleDriver::WaitForOtherWindow(Program.Pid(), shown, 10000);
        EXPECT_NE(menu, 0u) << "the menu did not open";
        if (menu == 0)
            continue;
        WaitForStill();
        // Its first item is chosen by Enter: the customers' search form.
        Keys({QStringLiteral("Return")});
        EXPECT_TRUE(WaitUntilGone(menu));
        const WId search = WaitForWindow(Program.Pid(), QStringLiteral("Clienti"));
        EXPECT_NE(search, 0u) << "Enter on the first item opened nothing";
        Keys({QStringLiteral("Escape")});
        EXPECT_TRUE(search == 0 || WaitUntilGone(search));
        WaitForStill();
    }
}

// Touch mode, turned on by SampleDB.ini beside the program: a click on the amount of the record
// being edited opens the number pad over it, with its keys; Esc closes it.
TEST_F(SampleTouch, AClickOnAnAmountOpensTheNumberPad)
{
    const std::optional<QPoint> at = OpenNumberPad();
    ASSERT_TRUE(at);
    for (const char *key : {"Num7", "bdelx", "bcalcely"})
        EXPECT_TRUE(WaitForNamed(QStringLiteral("TFrmDBAlphaKeys"), QLatin1String(key), 0))
            << key << " is missing";
    ASSERT_TRUE(Press(QStringLiteral("TFrmDBAlphaKeys"), {QStringLiteral("bcalcely")}));
    EXPECT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmDBAlphaKeys"))) << "Esc left the pad open";
}

// The letter keyboard that a click on the background of the "Cauta text" dialog opens types
// into the dialog's text with its on-screen keys: the first key replaces the text the user had
// selected, the letters and digits follow, Back takes the last one away, and Enter keeps it.
TEST_F(SampleKeys, TheLetterKeyboardsKeysTypeIntoTheFieldAndReplaceItsSelection)
{
    const WId search = OpenCustomerSearch(Program.Pid(), MainNow());
    ASSERT_NE(search, 0u);
    Click(Geometry(search).topLeft() + CustomersFilterCell);
    Type(QStringLiteral("1001"));
    ASSERT_TRUE(KeysAndWait({QStringLiteral("Return")})) << "the filter found nothing";
    Keys({QStringLiteral("F4")});
    const auto combo = WaitForNamed(QStringLiteral("TFrmFindText"), QStringLiteral("Combo"));
    const auto body = WaitForNamed(QStringLiteral("TFrmFindText"), QStringLiteral("PBody"));
    ASSERT_TRUE(combo && body) << "the dialog did not show";
    WaitForStill();
    Click(combo->Rect.center());
    Type(QStringLiteral("xy"));
    Keys({QStringLiteral("ctrl+a")});
    // The body's free place right of the search buttons, where the end mark shows at the end.
    Click(body->Rect.topLeft() + QPoint(168, 44));
    ASSERT_TRUE(WaitForNamed(QStringLiteral("TFrmAlphaKeys"), QStringLiteral("KeyA")))
        << "the keyboard did not open";
    for (const char *key : {"KeyA", "KeyB", "Key7", "bbk"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(Press(QStringLiteral("TFrmAlphaKeys"), {QLatin1String(key)}));
    }
    ASSERT_TRUE(Press(QStringLiteral("TFrmAlphaKeys"), {QStringLiteral("benter")}));
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmAlphaKeys"))) << "the keyboard stayed";
    WaitForStill();
    EXPECT_EQ(FieldText(combo->Rect.center()), QStringLiteral("AB"));
}

// Touch mode: the number pad over an amount types its digits, the decimal separator and minus
// into the amount, which the first key replaces, and Enter writes it to the record.
TEST_F(SampleTouch, TheNumberPadsKeysTypeTheAmount)
{
    const std::optional<QPoint> at = OpenNumberPad();
    ASSERT_TRUE(at);
    for (const char *key : {"Num4", "Num2", "bpctx", "Num5"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(Press(QStringLiteral("TFrmDBAlphaKeys"), {QLatin1String(key)}));
    }
    ASSERT_TRUE(Press(QStringLiteral("TFrmDBAlphaKeys"), {QStringLiteral("bentery")}));
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmDBAlphaKeys"))) << "the pad stayed";
    WaitForStill();
    Click(*at + SaveButton);
    EXPECT_TRUE(
        WaitFor([] { return OrderValue(QStringLiteral("valoare")).toDouble() == 42.5; }, 15000))
        << "the amount saved is " << OrderValue(QStringLiteral("valoare")).toStdString();
}

// Touch mode: the letter keyboard over a text of the order and the number pad over its amount
// show every key's caption whole ("Del", "Back", "Esc", "Enter" beside their pictures, too) on
// keys as wide as the pads lay them out.
TEST_F(SampleTouch, EveryKeyOfThePadsShowsItsWholeCaption)
{
    const std::optional<QPoint> at = OpenOrder();
    ASSERT_TRUE(at);
    ASSERT_TRUE(ClickAndWait(*at + ModifyButton)) << "Modific did nothing";
    Click(OrderField(QStringLiteral("ENRDOC")).center());
    ASSERT_TRUE(WaitForNamed(QStringLiteral("TFrmDBAlphaKeys"), QStringLiteral("KeyA")))
        << "the letter keyboard did not open";
    ExpectWholeCaptions(QStringLiteral("PAlphaPad"));
    ASSERT_TRUE(Press(QStringLiteral("TFrmDBAlphaKeys"), {QStringLiteral("BCancelMic")}));
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmDBAlphaKeys"))) << "Esc left the keys open";
    WaitForStill();
    Click(OrderField(QStringLiteral("EVALOARE")).center());
    ASSERT_TRUE(WaitForNamed(QStringLiteral("TFrmDBAlphaKeys"), QStringLiteral("bentery")))
        << "the number pad did not open";
    ExpectWholeCaptions(QStringLiteral("PNumPad"));
}

// The error box that an impossible date brings takes the keyboard at once: Enter, Space and
// Escape each close it, and none of them reaches the field behind it, which keeps the typed date.
TEST_F(SampleKeys, TheErrorBoxOfAnImpossibleDateTakesTheKeyboard)
{
    const std::optional<QPoint> at = OpenOrder();
    ASSERT_TRUE(at);
    ASSERT_TRUE(ClickAndWait(*at + ModifyButton)) << "Modific did nothing";
    const QPoint date = OrderField(QStringLiteral("EDATADOC")).center();
    // A date of its own each time: the same text typed again changes nothing to be checked.
    for (const auto &[key, typed] :
         {std::pair{"Return", "31.02.2025"}, std::pair{"space", "30.02.2025"},
          std::pair{"Escape", "31.04.2025"}}) {
        SCOPED_TRACE(key);
        // Away from where the previous round read the field, or the two clicks make a double
        // click, which opens the date pad.
        Click(date - QPoint(20, 0));
        Keys({QStringLiteral("End"), QStringLiteral("shift+Home")});
        Type(QLatin1String(typed));
        Keys({QStringLiteral("Tab")});
        const WId box = WaitForMessageBox(Program.Pid());
        ASSERT_NE(box, 0u) << "no error box took the front";
        WaitForStill();
        Keys({QLatin1String(key)});
        EXPECT_TRUE(WaitUntilGone(box)) << "the key did not close the box";
        WaitForStill();
        EXPECT_EQ(FieldText(date), QLatin1String(typed));
    }
}

// Touch mode: a click on the orders' filter cell, also on the cell's editor, opens the letter
// keys with the search bar, whose keys stand whole inside the pad; the browse form makes room
// for the pad below the menu bar, which stays in reach; the pad's keys type the code into the
// cell, the bar's Enter filters, and Enter again opens the order found.
TEST_F(SampleTouch, TheFilterCellsSearchBarFindsAndOpensTheOrder)
{
    ASSERT_TRUE(OpenOrders());
    Click(MainNow().topLeft() + FirstFilterCell);
    ASSERT_TRUE(Form(QStringLiteral("TFrmDBAlphaKeys")))
        << "the click on the filter cell opened no keys";
    WaitForStill();
    // Where the pad stands once every window stopped moving: it may show before it takes its
    // place above the browse form it served.
    const auto pad = Form(QStringLiteral("TFrmDBAlphaKeys"));
    const auto browse = Form(QStringLiteral("TKvxSFormExt"));
    const auto menu = WaitForNamed(QStringLiteral("TSampleMainWnd"), QStringLiteral("PMenu"));
    ASSERT_TRUE(pad && browse && menu);
    EXPECT_GE(browse->Rect.top(), menu->Rect.bottom()) << "the browse form covers the menu bar";
    EXPECT_LE(browse->Rect.bottom(), pad->Rect.top()) << "the pad covers the browse form";
    for (const char *key : {"bleftX", "benterx", "bCancel"}) {
        const auto shown = WaitForNamed(QStringLiteral("TFrmDBAlphaKeys"), QLatin1String(key), 0);
        EXPECT_TRUE(shown && pad->Rect.contains(shown->Rect)) << key << " is out of reach";
    }
    ASSERT_TRUE(SearchOnTheKeys());
    ASSERT_TRUE(Press(QStringLiteral("TFrmDBAlphaKeys"), {QStringLiteral("benterx")}));
    EXPECT_NE(WaitForWindow(Program.Pid(), QStringLiteral("Comanda")), 0u)
        << "Enter on the order found did not open it";
}
