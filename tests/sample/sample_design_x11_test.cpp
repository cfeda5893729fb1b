// A form designed in the sample database application, as a user designs it: the program runs as
// a process on this test's X display (Xvfb with a window manager) against its own copy of the
// PostgreSQL test database and is driven only with xdotool's pointer and keys. The customers'
// search form's Add opens a new customer, whose "Design" button opens the design surface and
// the object inspector; the inspector's palette puts a label and an edit on the surface, the
// label is dragged to another place, the inspector saves and closes, and the customer form,
// opened again, shows both where they were put. The program tells where its controls are
// through the file KX_SAMPLE_LAYOUT names; the test finds its targets there and reads the
// result back from it and from the screen, whose pictures go to the build folder.

#include "sample/SampleLayoutDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace SampleDriver;

namespace {

using SampleDesign = SampleLayoutTest;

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
    // "Valoare implicita" steps move on by themselves: once the name shows the played value no
    // step window stays, and a click right after the play moves the focus into the name field.
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto name =
                WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("EDENUMIRE"), 0);
            return name && name->Caption == QStringLiteral("Alfa Construct SRL");
        },
        15000))
        << "the macro did not play";
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TKvxAccelPanelFrm"))) << "a step stayed";
    EXPECT_EQ(FieldText(field("EDENUMIRE")), QStringLiteral("Alfa Construct SRL"))
        << "the click left the focus elsewhere";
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
    std::optional<QPoint> labelAt;
    // The inspector moves once the window system has placed it: the layout is read again until
    // it no longer covers the panel's free side.
    WaitFor(
        [&] {
            taken.clear();
            for (const TPlacedControl &c : ReadLayout(Program.LayoutFile)) {
                if (c.FormClass == QStringLiteral("TDesignForm") &&
                    c.Parent == QStringLiteral("PFields"))
                    taken.push_back(c.Rect.adjusted(-4, -4, 4, 4));
                if (c.FormClass == QStringLiteral("TFrmObjInspector") && c.Parent.isEmpty())
                    taken.push_back(c.Rect.adjusted(-30, -40, 30, 30));
            }
            labelAt = FreePlace(surfaceFields->Rect, QSize(100, 17) + QSize(dragBy.x(), dragBy.y()),
                                taken);
            return labelAt.has_value();
        },
        10000);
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

// Leaving the designer without saving gives the new customer back as it was, whether nothing
// changed or a label put on the surface is declined at the question: its code, date and credit
// limit still show, "Salvez" stores it under that code, "Iesire" closes the form once, and the
// declined label is in no design.
TEST_F(SampleDesign, LeavingTheDesignerUnsavedGivesTheNewRecordBack)
{
    const auto shown = [&](const char *name) {
        return WaitForNamed(QStringLiteral("TFrmClient"), QLatin1String(name))
            .value_or(TPlacedControl{})
            .Caption;
    };
    for (const bool withLabel : {false, true}) {
        SCOPED_TRACE(withLabel ? "a label put, then declined" : "nothing changed");
        ASSERT_TRUE(NewCustomer());
        const QString code = shown("ECODCLIENT");
        const QString date = shown("EDATAINREG");
        const QString limit = shown("EPLAFON");
        ASSERT_FALSE(code.isEmpty() || date.isEmpty() || limit.isEmpty())
            << "the new customer shows no defaults";

        ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BDesign")}));
        const std::optional<TPlacedControl> surfaceFields =
            WaitForNamed(QStringLiteral("TDesignForm"), QStringLiteral("PFields"));
        ASSERT_TRUE(surfaceFields);
        ASSERT_TRUE(Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("ToLeft")}));
        if (withLabel) {
            const std::optional<TPlacedControl> button =
                WaitForControl(QStringLiteral("TFrmObjInspector"), [](const TPlacedControl &c) {
                    return c.Caption == QStringLiteral("Label");
                });
            ASSERT_TRUE(button);
            ASSERT_TRUE(ClickAndWait(button->Rect.center()));
            ASSERT_TRUE(ClickAndWait(surfaceFields->Rect.bottomRight() - QPoint(120, 40)));
            ASSERT_TRUE(WaitForControl(QStringLiteral("TDesignForm"), [](const TPlacedControl &c) {
                return c.Name.startsWith(QStringLiteral("KXQ_"));
            })) << "no label was put on the surface";
        }
        ASSERT_TRUE(Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("BClose")}));
        if (withLabel) {
            // The question, answered "Nu" (not saved).
            const std::optional<TPlacedControl> no =
                WaitForControl(QString(), [](const TPlacedControl &c) {
                    return c.Name == QStringLiteral("BtnNu");
                });
            ASSERT_TRUE(no) << "closing with an unsaved label asked nothing";
            SavePicture(QStringLiteral("sample-design-unsaved.png"));
            ASSERT_TRUE(ClickAndWait(no->Rect.center()));
        }
        ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TDesignForm"))) << "the surface stayed";
        WaitForStill();
        EXPECT_EQ(shown("ECODCLIENT"), code);
        EXPECT_EQ(shown("EDATAINREG"), date);
        EXPECT_EQ(shown("EPLAFON"), limit);

        const QString name =
            withLabel ? QStringLiteral("Client Doi") : QStringLiteral("Client Unu");
        Retype(WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("EDENUMIRE"))
                   .value_or(TPlacedControl{})
                   .Rect.center(),
               name);
        ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BSave")}));
        WaitForStill();
        // Stored under its code, with its defaults.
        EXPECT_EQ(DbValue(QStringLiteral("SELECT denumire FROM firma1.clienti WHERE datainreg = "
                                         "current_date AND plafon = 0 AND codclient = ") +
                          code),
                  name);
        ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BClose")}));
        ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmClient"))) << "the form stayed";
        WaitForStill();
        EXPECT_FALSE(WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("PFields"), 2000))
            << "the form opened again after Iesire";
    }
    // The declined label is not on the customer form.
    ASSERT_TRUE(NewCustomer());
    EXPECT_FALSE(WaitForControl(
        QStringLiteral("TFrmClient"),
        [](const TPlacedControl &c) { return c.Name.startsWith(QStringLiteral("KXQ_")); }, 2000));
}

} // namespace

namespace {

// What was typed into a new customer survives the designer: a design saved over it asks before
// the record goes ("Nu" keeps it, its typed name and its code, and "Salvez" stores it), and the
// inspector's "Add", on a form that registers no data source for its design, says why and
// changes nothing (no reminder to reopen the form, the typed name still there to save).
TEST_F(SampleDesign, WhatWasTypedIntoANewRecordSurvivesTheDesigner)
{
    const auto shown = [&](const char *name) {
        return WaitForNamed(QStringLiteral("TFrmClient"), QLatin1String(name))
            .value_or(TPlacedControl{})
            .Caption;
    };
    // A new customer with a name typed (the field not left), then the designer over it.
    const auto typedCustomerInDesigner = [&](const QString &name) {
        if (!NewCustomer())
            return QString();
        Click(WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("EDENUMIRE"))
                  .value_or(TPlacedControl{})
                  .Rect.center());
        Type(name);
        WaitForStill();
        const QString code = shown("ECODCLIENT");
        if (!Press(QStringLiteral("TFrmClient"), {QStringLiteral("BDesign")}) ||
            !WaitForNamed(QStringLiteral("TDesignForm"), QStringLiteral("PFields")) ||
            !Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("ToLeft")}))
            return QString();
        return code;
    };
    const auto storedName = [](const QString &code) {
        return DbValue(QStringLiteral("SELECT denumire FROM firma1.clienti WHERE codclient = ") +
                       code);
    };
    const auto saveAndClose = [&] {
        ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BSave")}));
        WaitForStill();
        ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BClose")}));
        ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmClient"))) << "the form stayed";
    };

    // 1. A label put on the surface, the design saved, the designer closed.
    const QString code = typedCustomerInDesigner(QStringLiteral("Test Pierdere"));
    ASSERT_FALSE(code.isEmpty()) << "the designer did not open over a new customer";
    const std::optional<TPlacedControl> label =
        WaitForControl(QStringLiteral("TFrmObjInspector"), [](const TPlacedControl &c) {
            return c.Caption == QStringLiteral("Label");
        });
    ASSERT_TRUE(label);
    ASSERT_TRUE(ClickAndWait(label->Rect.center()));
    const QRect surface = WaitForNamed(QStringLiteral("TDesignForm"), QStringLiteral("PFields"))
                              .value_or(TPlacedControl{})
                              .Rect;
    ASSERT_TRUE(ClickAndWait(surface.bottomRight() - QPoint(120, 40)));
    ASSERT_TRUE(Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("BSave")}));
    Click(WaitForNamed(QStringLiteral("TFrmObjInspector"), QStringLiteral("BClose"))
              .value_or(TPlacedControl{})
              .Rect.center());
    EXPECT_TRUE(TakeMessage(Program.Pid(), QStringLiteral("sample-design-typed-reminder.png"))
                    .contains(QStringLiteral("Reincarca")));
    // The question, answered with its default: "Nu", the record stays.
    const QString question =
        TakeMessage(Program.Pid(), QStringLiteral("sample-design-typed-question.png"));
    EXPECT_TRUE(question.contains(QStringLiteral("Inregistrarea noua"))) << question.toStdString();
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TDesignForm"))) << "the surface stayed";
    ASSERT_TRUE(WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("EDENUMIRE"), 5000))
        << "the customer form closed with the typed record";
    EXPECT_EQ(shown("ECODCLIENT"), code);
    EXPECT_EQ(shown("EDENUMIRE"), QStringLiteral("Test Pierdere"));
    saveAndClose();
    EXPECT_EQ(storedName(code), QStringLiteral("Test Pierdere"));

    // 2. "Add" on a form without a design data source: told why, nothing changed.
    const QString second = typedCustomerInDesigner(QStringLiteral("Test Adaugare"));
    ASSERT_FALSE(second.isEmpty()) << "the designer did not open over a new customer";
    const std::optional<TPlacedControl> add =
        WaitForNamed(QStringLiteral("TFrmObjInspector"), QStringLiteral("BAddObj"));
    ASSERT_TRUE(add);
    Click(add->Rect.center());
    const QString why = TakeMessage(Program.Pid(), QStringLiteral("sample-design-add-refused.png"));
    EXPECT_TRUE(why.contains(QStringLiteral("sursa de date"))) << why.toStdString();
    // A click on the surface drops nothing: the controls the designer added are the label saved
    // before, on the form already.
    const auto surfaceNames = [&] {
        QStringList names;
        for (const TPlacedControl &c : ReadLayout(Program.LayoutFile))
            if (c.FormClass == QStringLiteral("TDesignForm") &&
                c.Name.startsWith(QStringLiteral("KXQ_")))
                names << c.Name;
        names.sort();
        return names;
    };
    const QStringList before = surfaceNames();
    ASSERT_TRUE(ClickAndWait(surface.bottomRight() - QPoint(120, 40)));
    EXPECT_EQ(surfaceNames(), before) << "the click after Add dropped a control";
    ASSERT_TRUE(Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("BClose")}));
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TDesignForm"))) << "the surface stayed";
    WaitForStill();
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 1000), 0u) << "closing after Add asked or told";
    ASSERT_TRUE(WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("EDENUMIRE"), 5000))
        << "the customer form closed after Add";
    EXPECT_EQ(shown("ECODCLIENT"), second);
    EXPECT_EQ(shown("EDENUMIRE"), QStringLiteral("Test Adaugare"));
    saveAndClose();
    EXPECT_EQ(storedName(second), QStringLiteral("Test Adaugare"));
}

} // namespace
