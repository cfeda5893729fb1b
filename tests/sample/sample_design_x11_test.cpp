// A form designed in the sample database application, as a user designs it: the program runs as
// a process on this test's X display (Xvfb with a window manager) against its own copy of the
// PostgreSQL test database and is driven only with xdotool's pointer and keys. The customers'
// search form's Add opens a new customer, whose "Design" button opens the design surface and
// the object inspector; the inspector's palette puts a label and an edit on the surface, the
// label is dragged to another place, the inspector saves and closes, and the customer form,
// opened again, shows both where they were put. The program tells where its controls are
// through the file KX_SAMPLE_LAYOUT names; the test finds its targets there and reads the
// result back from it and from the screen, whose pictures go to the build folder.

#include "sample/SampleDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace SampleDriver;

namespace {

constexpr int ClientiItemDy = 16;

// One named control of a shown form, as the layout file lists it.
struct TPlacedControl
{
    QString FormClass;
    QString FormName;
    QString Class;
    QString Name;
    QString Parent;
    QRect Rect;
    QString Caption;
};

QString Unescaped(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == u'n'   ? QChar(u'\n')
               : next == u'r' ? QChar(u'\r')
               : next == u't' ? QChar(u'\t')
                              : next;
    }
    return out;
}

// The controls of the layout file, forms included (each with its own name as Name and no
// parent); empty while the file is missing.
std::vector<TPlacedControl> ReadLayout(const QString &fileName)
{
    QFile file(fileName);
    std::vector<TPlacedControl> controls;
    if (!file.open(QIODevice::ReadOnly))
        return controls;
    QString formClass;
    QString formName;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QStringList f = line.split(u'\t');
        const auto rect = [&](int at) {
            return QRect(f[at].toInt(), f[at + 1].toInt(), f[at + 2].toInt(), f[at + 3].toInt());
        };
        if (f.size() == 8 && f[0] == QStringLiteral("F")) {
            formClass = f[1];
            formName = f[2];
            controls.push_back({formClass, formName, f[1], f[2], {}, rect(3), Unescaped(f[7])});
        } else if (f.size() == 9 && f[0] == QStringLiteral("C")) {
            controls.push_back({formClass, formName, f[1], f[2], f[3], rect(4), Unescaped(f[8])});
        }
    }
    return controls;
}

// Runs the sample with its layout file and answers the places it lists.
class SampleDesign : public testing::Test
{
protected:
    void SetUp() override
    {
        KX_REQUIRE_PG();
        PgFixture::FreshDatabase();
        ASSERT_TRUE(X11::Available());
        ASSERT_TRUE(Program.Folder.isValid());
        Program.LayoutFile = Program.Folder.filePath(QStringLiteral("layout.txt"));
        Main = StartMainWindow(Program);
        ASSERT_NE(Main, 0u) << "the main window did not show";
        MainRect = Geometry(Main);
    }

    void TearDown() override
    {
        SavePicture(QStringLiteral("sample-design-end.png"));
        EXPECT_TRUE(!Main || Program.Running()) << "the program ended on the way";
    }

    // The control of a shown form of class formClass (any, when empty) that matches, waiting for
    // it to show.
    template<class Match>
    std::optional<TPlacedControl> WaitForControl(const QString &formClass, Match match,
                                                 int timeoutMs = WindowWaitMs) const
    {
        std::optional<TPlacedControl> found;
        WaitFor(
            [&] {
                for (const TPlacedControl &c : ReadLayout(Program.LayoutFile))
                    if ((formClass.isEmpty() || c.FormClass == formClass) && match(c)) {
                        found = c;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }
    std::optional<TPlacedControl> WaitForNamed(const QString &formClass, const QString &name,
                                               int timeoutMs = WindowWaitMs) const
    {
        return WaitForControl(
            formClass, [&](const TPlacedControl &c) { return c.Name == name; }, timeoutMs);
    }
    // Waits until no form of the class shows.
    bool WaitUntilNoForm(const QString &formClass) const
    {
        return WaitFor(
            [&] {
                for (const TPlacedControl &c : ReadLayout(Program.LayoutFile))
                    if (c.FormClass == formClass)
                        return false;
                return true;
            },
            WindowWaitMs);
    }

    // Presses the first of the buttons named that shows on a form of the class (any, when
    // empty) and waits until the screen has answered; false, with the failure told, when it did
    // not.
    bool Press(const QString &formClass, const QStringList &names) const
    {
        const std::optional<TPlacedControl> button = WaitForControl(
            formClass, [&](const TPlacedControl &c) { return names.contains(c.Name); });
        if (!button) {
            ADD_FAILURE() << "no " << names.join(u'/').toStdString() << " on "
                          << formClass.toStdString();
            return false;
        }
        // The form that shows the button has finished drawing (and moving) before it is
        // pressed where it stands then.
        WaitForStill();
        const QRect place =
            WaitForControl(formClass,
                           [&](const TPlacedControl &c) { return c.Name == button->Name; })
                .value_or(*button)
                .Rect;
        if (ClickAndWait(place.center()))
            return true;
        ADD_FAILURE() << names.first().toStdString() << " on " << formClass.toStdString()
                      << " changed nothing on the screen";
        return false;
    }

    // Drags with the left button held, in small steps as a hand moves.
    static void Drag(const QPoint &from, const QPoint &to)
    {
        Xdo({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
        Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        }
        Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        WaitForStill();
    }

    // Date > Clienti, unless its search form is open, then its Add: the new customer's form's
    // field panel.
    std::optional<TPlacedControl> NewCustomer()
    {
        const QStringList add{QStringLiteral("BAdaug"), QStringLiteral("BAdaug1")};
        const auto isAdd = [&](const TPlacedControl &c) { return add.contains(c.Name); };
        if (!WaitForControl(QString(), isAdd, 0)) {
            if (!ClickAndWait(MainRect.topLeft() + QPoint(MenuDateX, MenuBarY))) {
                ADD_FAILURE() << "the menu did not open";
                return std::nullopt;
            }
            Click(MainRect.topLeft() + QPoint(MenuDateX + 10, MenuBarY + ClientiItemDy));
        }
        if (!Press(QString(), add))
            return std::nullopt;
        const std::optional<TPlacedControl> fields =
            WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("PFields"));
        if (!fields)
            ADD_FAILURE() << "the customer form did not show";
        WaitForStill();
        return fields;
    }

    TSampleProgram Program;
    WId Main = 0;
    QRect MainRect;
};

// The first place, row by row, where a box of the size fits inside area clear of every taken
// rectangle; the box is then taken too.
std::optional<QPoint> FreePlace(const QRect &area, const QSize &size, std::vector<QRect> &taken)
{
    constexpr int step = 8;
    for (int y = area.top() + step; y + size.height() < area.bottom() - step; y += step)
        for (int x = area.left() + step; x + size.width() < area.right() - step; x += step) {
            const QRect box(QPoint(x, y), size);
            if (std::none_of(taken.begin(), taken.end(),
                             [&](const QRect &t) { return t.intersects(box); })) {
                taken.push_back(box.adjusted(-4, -4, 4, 4));
                return box.topLeft();
            }
        }
    return std::nullopt;
}

// The dark pixels of a rectangle of the screen: text drawn there.
int DarkPixels(const QImage &screen, const QRect &rect)
{
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            dark += screen.valid(x, y) && qGray(screen.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

// A macro recorded as the README says (F7, "Start#RECORD", F8 "Valoare implicita" on the name and
// on "Plafon", F7, "Salveaza") and played with F8 on another customer: on the record in browse
// the play is refused with the way to go, nothing changes and nothing is locked; after
// "Modific" it fills both fields, "Renunt" shows the database's values again, and the form
// and the program close.
TEST_F(SampleDesign, AMacroOnARecordInBrowseIsRefusedAndPlaysOnceTheRecordIsEdited)
{
    // Date > Clienti unless the search form stands open, then the customer's code in its filter
    // row: the customer form's name field.
    const auto openCustomer = [&](const QString &code,
                                  bool viaMenu) -> std::optional<TPlacedControl> {
        if (viaMenu && OpenCustomerSearch(Program.Pid(), MainRect) == 0)
            return std::nullopt;
        const WId search = WaitForWindow(Program.Pid(), QStringLiteral("Clienti"));
        if (search == 0 || OpenFoundCustomer(Program.Pid(), search, code) == 0) {
            ADD_FAILURE() << "the customer form did not show";
            return std::nullopt;
        }
        return WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("EDENUMIRE"));
    };
    const auto field = [&](const char *name) {
        return WaitForNamed(QStringLiteral("TFrmClient"), QLatin1String(name))
            .value_or(TPlacedControl{})
            .Rect.center();
    };
    const auto closeForm = [&] {
        EXPECT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BClose")}));
        EXPECT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmClient"))) << "the form stayed";
    };

    // Recorded on the customer 1001.
    ASSERT_TRUE(openCustomer(QStringLiteral("1001"), true));
    Keys({QStringLiteral("F7")});
    ASSERT_TRUE(Press(QStringLiteral("TKvxMemoEditFrm"), {QStringLiteral("BStart")}));
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TKvxMemoEditFrm")));
    for (const char *name : {"EDENUMIRE", "EPLAFON"}) {
        SCOPED_TRACE(name);
        Click(field(name));
        Keys({QStringLiteral("F8")});
        const auto isList = [](const TPlacedControl &c) {
            return c.FormClass == QStringLiteral("TKvxListDialogFrm") && c.Parent.isEmpty();
        };
        ASSERT_TRUE(WaitForControl(QString(), isList)) << "F8 offered no choice";
        WaitForStill();
        // "Valoare implicita", the third row of the list, chosen with a double click.
        const QPoint row = WaitForControl(QString(), isList)->Rect.topLeft() + QPoint(68, 83);
        Xdo({QStringLiteral("mousemove"), QString::number(row.x()), QString::number(row.y())});
        Xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("1")});
        EXPECT_TRUE(TakeMessage(Program.Pid(), QStringLiteral("sample-macro-step.png"))
                        .contains(QStringLiteral("Inregistrat")));
    }
    Keys({QStringLiteral("F7")});
    ASSERT_TRUE(Press(QStringLiteral("TKvxMemoEditFrm"), {QStringLiteral("BSave")}));
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TKvxMemoEditFrm")));
    closeForm();

    // Played on the customer 1003 in browse: refused, nothing changed, nothing locked.
    const QString code = QStringLiteral("1003");
    const auto dbName = [&] {
        return DbValue(QStringLiteral("SELECT denumire FROM firma1.clienti WHERE codclient = ") +
                       code);
    };
    const QString name = dbName();
    ASSERT_TRUE(openCustomer(code, false));
    Keys({QStringLiteral("F8")});
    const QString refusal = TakeMessage(Program.Pid(), QStringLiteral("sample-macro-browse.png"));
    EXPECT_TRUE(refusal.contains(QStringLiteral("Modific"))) << refusal.toStdString();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks")),
              QStringLiteral("0"));
    EXPECT_TRUE(WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("BEdit"), 0))
        << "the navigator left the browse state";

    // "Modific" finds the record as it was (its name copied as a user copies it, in the edit
    // state); the macro then fills both fields; "Renunt" and "Da" bring the database's values
    // back.
    ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BEdit")}));
    EXPECT_EQ(FieldText(field("EDENUMIRE")), name) << "the macro wrote into the record in browse";
    Keys({QStringLiteral("F8")});
    // Both steps move on by themselves; the field is read once the step window has gone.
    WaitForStill();
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TKvxAccelPanelFrm"))) << "a step stayed";
    EXPECT_TRUE(WaitFor(
        [&] { return FieldText(field("EDENUMIRE")) == QStringLiteral("Alfa Construct SRL"); },
        15000))
        << "the macro did not play";
    ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BCancel")}));
    Keys({QStringLiteral("Return")});
    WaitForStill();
    EXPECT_EQ(dbName(), name);
    ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BEdit")}));
    EXPECT_EQ(FieldText(field("EDENUMIRE")), name) << "Renunt kept the macro's values";
    ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BCancel")}));
    closeForm();
}

TEST_F(SampleDesign, ALabelAndAnEditPutOnTheSurfaceReplayWhereTheyWerePut)
{
    // 1. The plain view's search form, Add, then "Design" on the new customer.
    std::optional<TPlacedControl> fields = NewCustomer();
    ASSERT_TRUE(fields);
    ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BDesign")}));
    const std::optional<TPlacedControl> surfaceFields =
        WaitForNamed(QStringLiteral("TDesignForm"), QStringLiteral("PFields"));
    ASSERT_TRUE(surfaceFields) << "the design surface did not show the field panel";
    const std::optional<TPlacedControl> inspector =
        WaitForNamed(QStringLiteral("TFrmObjInspector"), QStringLiteral("BSave"));
    ASSERT_TRUE(inspector) << "the object inspector did not show";
    WaitForStill();
    // The surface shows the whole form: every named control of its panels in the same place.
    std::vector<TPlacedControl> formControls;
    for (const TPlacedControl &c : ReadLayout(Program.LayoutFile))
        if (c.FormClass == QStringLiteral("TFrmClient") && !c.Parent.isEmpty())
            formControls.push_back(c);
    for (const char *name : {"PTop", "Navigator", "BDesign", "PFields", "LDENUMIRE", "EDENUMIRE"}) {
        SCOPED_TRACE(name);
        const auto inForm =
            std::find_if(formControls.begin(), formControls.end(),
                         [&](const TPlacedControl &c) { return c.Name == QLatin1String(name); });
        ASSERT_NE(inForm, formControls.end());
        const std::optional<TPlacedControl> replica =
            WaitForNamed(QStringLiteral("TDesignForm"), QLatin1String(name), 0);
        ASSERT_TRUE(replica);
        EXPECT_EQ(replica->Parent, inForm->Parent);
        EXPECT_EQ(replica->Rect.size(), inForm->Rect.size());
    }
    SavePicture(QStringLiteral("sample-design-surface.png"));

    // 2. "Label" on the palette and a free place of the field panel, then "Edit" and another.
    // The places are free of the panel's controls and of the inspector (its frame included),
    // the label's with room for the drag.
    // The inspector first goes to the screen's left edge ("Snap inspector to the left"), off
    // the free side of the field panel.
    ASSERT_TRUE(Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("ToLeft")}));
    const QPoint dragBy(30, 12);
    std::vector<QRect> taken;
    for (const TPlacedControl &c : ReadLayout(Program.LayoutFile)) {
        if (c.FormClass == QStringLiteral("TDesignForm") && c.Parent == QStringLiteral("PFields"))
            taken.push_back(c.Rect.adjusted(-4, -4, 4, 4));
        if (c.FormClass == QStringLiteral("TFrmObjInspector") && c.Parent.isEmpty())
            taken.push_back(c.Rect.adjusted(-30, -40, 30, 30));
    }
    const std::optional<QPoint> labelAt =
        FreePlace(surfaceFields->Rect, QSize(100, 17) + QSize(dragBy.x(), dragBy.y()), taken);
    ASSERT_TRUE(labelAt) << "the field panel has no room for a label";
    const std::optional<QPoint> editAt = FreePlace(surfaceFields->Rect, QSize(110, 24), taken);
    ASSERT_TRUE(editAt) << "the field panel has no room for an edit";
    // The palette's buttons are known by their captions.
    const auto palette = [&](const QString &caption) {
        return WaitForControl(QStringLiteral("TFrmObjInspector"),
                              [&](const TPlacedControl &c) { return c.Caption == caption; });
    };
    for (const auto &[caption, at] : {std::pair{QStringLiteral("Label"), *labelAt},
                                      std::pair{QStringLiteral("Edit"), *editAt}}) {
        const std::optional<TPlacedControl> button = palette(caption);
        ASSERT_TRUE(button) << "the palette has no " << caption.toStdString();
        ASSERT_TRUE(ClickAndWait(button->Rect.center()));
        ASSERT_TRUE(ClickAndWait(at));
    }
    // What the designer adds is named from "KXQ_".
    const auto added = [&](const QString &cls) {
        return WaitForControl(QStringLiteral("TDesignForm"), [&](const TPlacedControl &c) {
            return c.Name.startsWith(QStringLiteral("KXQ_")) && c.Class == cls &&
                   c.Parent == QStringLiteral("PFields");
        });
    };
    const std::optional<TPlacedControl> label = added(QStringLiteral("TKvxActiveMemo"));
    ASSERT_TRUE(label) << "no label was put on the field panel";
    EXPECT_EQ(label->Rect.topLeft(), *labelAt);
    const std::optional<TPlacedControl> edit = added(QStringLiteral("TKvxDBActiveEdit"));
    ASSERT_TRUE(edit) << "no edit was put on the field panel";
    EXPECT_EQ(edit->Rect.topLeft(), *editAt);

    // 3. The label dragged by its grip: selected by a click, then moved from its inside.
    ASSERT_TRUE(ClickAndWait(label->Rect.center()));
    Drag(label->Rect.center(), label->Rect.center() + dragBy);
    const std::optional<TPlacedControl> moved =
        WaitForControl(QStringLiteral("TDesignForm"), [&](const TPlacedControl &c) {
            return c.Name == label->Name && c.Rect.topLeft() == *labelAt + dragBy;
        });
    ASSERT_TRUE(moved) << "the drag did not move the label";
    SavePicture(QStringLiteral("sample-design-placed.png"));

    // The inspector's Save, then Close, whose reminder to reopen the form is answered.
    ASSERT_TRUE(Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("BSave")}));
    Click(WaitForNamed(QStringLiteral("TFrmObjInspector"), QStringLiteral("BClose"))
              .value_or(TPlacedControl{})
              .Rect.center());
    EXPECT_FALSE(TakeMessage(Program.Pid(), QStringLiteral("sample-design-reminder.png"))
                     .trimmed()
                     .isEmpty())
        << "closing after a save did not remind to reopen the form";
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TDesignForm"))) << "the surface stayed";
    // The designer cancels the new record, which closes its form.
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmClient"))) << "the customer form stayed";

    // The customer form again: the label and the edit stand where they were put, in sight.
    fields = NewCustomer();
    ASSERT_TRUE(fields);
    const auto replayed = [&](const TPlacedControl &onSurface) {
        return WaitForNamed(QStringLiteral("TFrmClient"), onSurface.Name);
    };
    const std::optional<TPlacedControl> labelAgain = replayed(*moved);
    const std::optional<TPlacedControl> editAgain = replayed(*edit);
    ASSERT_TRUE(labelAgain) << "the label is not on the form";
    ASSERT_TRUE(editAgain) << "the edit is not on the form";
    WaitForStill();
    SavePicture(QStringLiteral("sample-design.png"));
    EXPECT_EQ(labelAgain->Parent, QStringLiteral("PFields"));
    EXPECT_EQ(editAgain->Parent, QStringLiteral("PFields"));
    EXPECT_EQ(labelAgain->Rect.topLeft() - fields->Rect.topLeft(),
              moved->Rect.topLeft() - surfaceFields->Rect.topLeft());
    EXPECT_EQ(editAgain->Rect.topLeft() - fields->Rect.topLeft(),
              edit->Rect.topLeft() - surfaceFields->Rect.topLeft());
    EXPECT_GT(DarkPixels(ScreenPicture(), labelAgain->Rect), 10)
        << "the label's caption does not show";
}

} // namespace
