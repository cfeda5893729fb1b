// The design surface over an edit form built like the sample's: the replica of its controls,
// and a user selecting replicas with the mouse.

#include "DesignerEntries.h"
#include "framework/designer/DesignForm.h"

#include "ControlShot.h"
#include "DesignFormFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/designer/ChooseFrm.h"
#include "framework/designer/ObjInspector.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/Screen.h"
#include "tests/support/MouseInput.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Holds a memory table, an edit form bound to it and, once OpenSurface has run, a design surface
// over that form. Tests look a control up by the same name on both sides: in Form for the source,
// through Replica for its copy on the surface.
class DesignFormTest : public testing::Test
{
protected:
    // The designer's drop, selection, launch and chooser, as its start-up installs them.
    TDesignerEntries Entries;
    // Runs once per suite before its first test. DesignSurfaceTest inherits it, so within one
    // process the registration is repeated and has to tolerate that.
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }

    // The form gets its name and data set before it is shown. The name matters later: the surface
    // takes it over, so a replica placed directly on the surface reports "FrmSample" as its
    // parent's name.
    void SetUp() override
    {
        CreateSampleData(Data);
        Data.AppendRecord({1, QStringLiteral("unu")});
        Form.reset(TForm::Create<TSampleDesignForm>(nullptr));
        Form->SetName(QStringLiteral("FrmSample"));
        Form->MainSource->SetDataSet(&Data);
        Form->Show();
    }
    // The surface goes first because it was created over the form and keeps pointers to its
    // controls, such as Navigator. Data is a member, so it outlives both.
    void TearDown() override
    {
        Surface.reset();
        Form.reset();
    }

    // Builds the replicas but does not show the surface; DesignSurfaceTest does that itself. The
    // form must already exist. A further call replaces the earlier surface, which makes replica
    // pointers taken from it invalid.
    TDesignForm &OpenSurface()
    {
        Surface.reset(TForm::Create<TDesignForm>(Form.get()));
        Surface->InitDesign(Form.get());
        return *Surface;
    }
    // Needs OpenSurface to have run, since it dereferences Surface. Gives nullptr when the surface
    // has no component of that name or when that component is not a control; tests use this to
    // show that nothing was replicated.
    TControl *Replica(const char *name) const
    {
        return qobject_cast<TControl *>(Surface->FindComponent(QString::fromLatin1(name)));
    }

    // Declared before the form and the surface so that it is destroyed after them; the form's
    // MainSource points at it.
    TMemTable Data{nullptr};
    std::unique_ptr<TSampleDesignForm> Form;
    std::unique_ptr<TDesignForm> Surface;
};

TEST_F(DesignFormTest, TheReplicaHasOneControlPerDesignableControl)
{
    TDesignForm &surface = OpenSurface();
    EXPECT_EQ(surface.Name(), Form->Name());
    EXPECT_EQ(surface.BoundsRect(), Form->BoundsRect());

    // Kind is the number expected in the replica's Tag, and Parent is the name of the replica's
    // container. "FrmSample" there means the surface itself, which carries the form's name.
    struct TRow
    {
        const char *Name;
        const char *Class;
        int Kind;
        const char *Parent;
    };
    // The data-aware touch button takes its base class's row.
    const TRow rows[] = {
        {"Navigator1", "TKvxPaintedPanel", 23, "FrmSample"},
        {"PMain", "TKvxPaintedPanel", 1, "FrmSample"},
        {"LCod", "TKvxActiveMemo", 2, "PMain"},
        {"ECod", "TKvxDBActiveEdit", 5, "PMain"},
        {"EDen", "TKvxDBActiveEdit", 5, "PMain"},
        {"LkClient", "TKvxDBLookup", 3, "PMain"},
        {"BAction", "TKvxTouchButton", 7, "PMain"},
        {"Grid1", "TKvxDBGrid", 24, "FrmSample"},
        {"Tabs", "TKvxTabCtrl32", 22, "FrmSample"},
        {"PageA", "TKvxTabSheet", 25, "Tabs"},
        {"EdA", "TKvxActiveEdit", 4, "PageA"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        TControl *replica = Replica(row.Name);
        ASSERT_NE(replica, nullptr);
        EXPECT_EQ(QString::fromLatin1(replica->metaObject()->className()),
                  QString::fromLatin1(row.Class));
        EXPECT_EQ(replica->Tag(), row.Kind);
        ASSERT_NE(replica->Parent(), nullptr);
        EXPECT_EQ(replica->Parent()->Name(), QString::fromLatin1(row.Parent));
        // The same name is looked up in the edited form, and the result must be another object: a
        // replica stands beside its source and does not take its place.
        auto *source = qobject_cast<TControl *>(Form->FindComponent(replica->Name()));
        ASSERT_NE(source, nullptr);
        EXPECT_NE(source, replica);
        // Tab sheets, kind 25, are left out of the comparison; the other rows must match their
        // source's bounds exactly.
        if (row.Kind != 25) {
            EXPECT_EQ(replica->BoundsRect(), source->BoundsRect());
        }
    }
    // Hidden at load, on a hidden tab, or the grid's own configuration button: no replica.
    for (const char *name : {"EHidden", "PageB", "EdB"})
        EXPECT_EQ(Replica(name), nullptr) << name;
    // The grid's button is searched for by its Kind among all the surface's components, so it
    // would be found under whatever name it had.
    for (int i = 0; i < surface.ComponentCount(); ++i)
        if (auto *button = qobject_cast<TKvxTouchButton *>(surface.Components(i))) {
            EXPECT_NE(button->Kind(), mkSagRight) << qPrintable(button->Name());
        }
    // The form's Tabs also has PageB, which got no replica, so a single page is left.
    EXPECT_EQ(qobject_cast<TPageControl *>(Replica("Tabs"))->PageCount(), 1);

    auto *nav = static_cast<TKvxPaintedPanel *>(Replica("Navigator1"));
    EXPECT_EQ(nav->Caption(), QStringLiteral("Navigator"));
    EXPECT_EQ(nav->Original, Form->FindComponent(QStringLiteral("Navigator1")));
    EXPECT_EQ(surface.Navigator.data(), Form->FindComponent(QStringLiteral("Navigator1")));
    EXPECT_EQ(Replica("PMain")->Color(), TColor(0x00C0FFC0));

    // A label is a read-only, borderless memo with the label's text, colour and font.
    auto *memo = static_cast<TKvxActiveMemo *>(Replica("LCod"));
    EXPECT_EQ(memo->Caption(), QStringLiteral("Cod client"));
    EXPECT_TRUE(memo->ReadOnly());
    EXPECT_EQ(memo->BorderStyle(), bsNone);
    EXPECT_EQ(memo->Color(), TColor(0x000080FF));
    EXPECT_EQ(memo->Font()->Color(), TColor(0x00FF0000));

    auto *edit = static_cast<TKvxDBActiveEdit *>(Replica("ECod"));
    EXPECT_EQ(edit->DataField(), QStringLiteral("Cod"));
    // The replica is bound to the edited form's own data source, not to a copy of it.
    EXPECT_EQ(edit->DataSource(), Form->MainSource.data());
    EXPECT_EQ(static_cast<TKvxTouchButton *>(Replica("BAction"))->Caption(),
              QStringLiteral("Actiune"));
}

// Mouse events with keys held, as Qt delivers them to the control's window.
void SendMouse(TWinControl *c, QEvent::Type type, QPoint client, Qt::MouseButton button,
               Qt::KeyboardModifiers keys)
{
    // The point goes from client to screen coordinates and then to the widget's own, so a
    // difference between the client area's origin and the widget's does not shift the event.
    QWidget *widget = c->Handle();
    const QPoint global = c->ClientToScreen(client);
    // Qt separates the button that changed from the buttons still held. For a left drag the press
    // carries Left and Left, the move NoButton and Left, the release Left and NoButton. Handlers
    // that check either value need this exact pairing.
    QMouseEvent event(type, widget->mapFromGlobal(QPointF(global)), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      keys);
    // Delivery is synchronous: the handlers have finished when this returns, so callers can check
    // the result at once.
    QCoreApplication::sendEvent(widget, &event);
}

// Presses and releases at the control's centre, so a control of 100 by 20 is hit at (50, 10). The
// control must be non-null.
void ClickOn(TControl *c, Qt::KeyboardModifiers keys = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton)
{
    // The cast is unchecked, so the argument has to be a windowed control. Label replicas qualify
    // because they are memos.
    auto *windowed = static_cast<TWinControl *>(c);
    const QPoint centre(c->Width() / 2, c->Height() / 2);
    SendMouse(windowed, QEvent::MouseButtonPress, centre, button, keys);
    SendMouse(windowed, QEvent::MouseButtonRelease, centre, button, keys);
}

// The surface shown beside the form as the designer shows it, without its modal loop.
class DesignSurfaceTest : public DesignFormTest
{
protected:
    // DesignerActive is set before the surface is built, and DesignForm is published once the
    // surface is initialised and shown.
    void SetUp() override
    {
        DesignFormTest::SetUp();
        DesignerActive = true;
        TDesignForm &surface = OpenSurface();
        surface.Show();
        DesignForm = &surface;
    }
    // These globals outlive the fixture, so they are put back for the next test. DesignForm is
    // cleared before the base class destroys the surface, and DesignSingleSelect returns to true
    // because tests that use Ctrl or bands leave it false.
    void TearDown() override
    {
        DesignForm = nullptr;
        DesignFormTest::TearDown();
        DesignerActive = false;
        DesignSingleSelect = true;
    }
    // Valid while the surface exists; the inspector is reached through it and is not owned by the
    // fixture.
    TFrmObjInspector &Inspector() const { return *Surface->Inspector(); }
    // The replicas showing their selection mark.
    QStringList Marked() const
    {
        QStringList names;
        for (int i = 0; i < Surface->ComponentCount(); ++i) {
            // A component that is not a control is skipped, and a control without the "Selectat"
            // property reads as false and so counts as unmarked.
            auto *c = qobject_cast<TControl *>(Surface->Components(i));
            if (c && c->property("Selectat").toBool())
                names << c->Name();
        }
        // Sorting makes the result independent of component order, so expected lists must be
        // written alphabetically, unlike those for Listed.
        names.sort();
        return names;
    }
    // Keeps the order in which the inspector holds the selection. An entry whose control has been
    // destroyed comes out as an empty string, so it still shows up in a comparison.
    QStringList Listed() const
    {
        QStringList names;
        for (const QPointer<TControl> &c : Inspector().SelectedList)
            names << (c ? c->Name() : QString());
        return names;
    }
};

TEST_F(DesignSurfaceTest, ClicksSelectInSingleAndMultiSelect)
{
    // With nothing clicked yet, the current control is the surface itself.
    ASSERT_EQ(Inspector().CurrentControl.data(), Surface.get());
    // Listed is what the inspector's list holds and stays empty in single select, even though a
    // replica is current and marked. Marked is what the surface shows.
    struct TStep
    {
        const char *Name;
        Qt::KeyboardModifiers Keys;
        const char *Current;
        QStringList Listed;
        QStringList Marked;
    };
    // The steps build on each other, so their order matters. After the third, EDen is current;
    // Ctrl on ECod gives the list EDen, ECod; Shift on EDen takes it out and leaves ECod; Ctrl on
    // ECod empties the list and moves the selection to PMain.
    const TStep steps[] = {
        {"ECod", Qt::NoModifier, "ECod", {}, {"ECod"}},
        {"ECod", Qt::NoModifier, "ECod", {}, {"ECod"}}, // the same replica again
        {"EDen", Qt::NoModifier, "EDen", {}, {"EDen"}},
        // Ctrl switches to multi select, keeping the current replica in the list.
        {"ECod", Qt::ControlModifier, "ECod", {"EDen", "ECod"}, {"ECod", "EDen"}},
        {"EDen", Qt::ShiftModifier, "ECod", {"ECod"}, {"ECod"}},
        // Removing the last one selects the container.
        {"ECod", Qt::ControlModifier, "PMain", {"PMain"}, {"PMain"}},
        // Another parent starts a new selection.
        {"BAction", Qt::ControlModifier, "BAction", {"BAction"}, {"BAction"}},
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Name);
        ClickOn(Replica(step.Name), step.Keys);
        ASSERT_NE(Inspector().CurrentControl, nullptr);
        EXPECT_EQ(Inspector().CurrentControl->Name(), QString::fromLatin1(step.Current));
        EXPECT_EQ(Listed(), step.Listed);
        EXPECT_EQ(Marked(), step.Marked);
    }
    EXPECT_FALSE(DesignSingleSelect);
    // The inspector's class field follows the last step, which left BAction current.
    EXPECT_EQ(Inspector().Clasa->Text(), QStringLiteral("TKvxTouchButton"));
}

TEST_F(DesignSurfaceTest, BandsSelectWhatTheyMeetWhicheverWayTheyAreDragged)
{
    Inspector().SwitchToMultiSelect();
    // One rectangle, 40 wide and 50 high, dragged first from its top left corner and then from its
    // bottom right one. The second drag has negative extents, so the band has to be normalised
    // before it is compared with the controls.
    const QPoint corners[][2] = {{{420, 250}, {460, 300}}, {{460, 300}, {420, 250}}};
    for (const auto &band : corners) {
        SendMouse(Surface.get(), QEvent::MouseButtonPress, band[0], Qt::LeftButton,
                  Qt::ControlModifier);
        // The cursor object exists just for the length of the drag: present after the press, gone
        // after the release.
        ASSERT_NE(Surface->ResizeCursor(), nullptr);
        SendMouse(Surface.get(), QEvent::MouseMove, band[1], Qt::LeftButton, Qt::ControlModifier);
        // Ctrl is already up at the release, and the band must still select.
        SendMouse(Surface.get(), QEvent::MouseButtonRelease, band[1], Qt::LeftButton,
                  Qt::NoModifier);
        EXPECT_EQ(Surface->ResizeCursor(), nullptr);
        // Both passes must give the same three names, so the second band neither doubles the
        // entries of the first nor toggles them off.
        EXPECT_EQ(Listed(), QStringList({"PMain", "Grid1", "Tabs"}));
        EXPECT_EQ(Marked(), QStringList({"Grid1", "PMain", "Tabs"}));
    }
}

TEST_F(DesignSurfaceTest, ARightClickOpensTheMenuAndOverboardSelectsNothingBelow)
{
    TKvxScriptedBoxes boxes(true);
    // Makes BAction current, which sets PMain as the container that the menu command will work on.
    ClickOn(Replica("BAction"));
    QStringList listedAtMenu;
    QString currentAtMenu;
    // The menu runs its own event loop inside the right click, so the callback has to be queued
    // before that click; it fires once the menu is open. The values it saves are checked after the
    // click returns.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // A failed ASSERT leaves just this lambda, not the test.
        ASSERT_NE(menu, nullptr);
        currentAtMenu = Inspector().CurrentControl->Name();
        listedAtMenu = Listed();
        for (QAction *action : menu->actions())
            if (action->text() == QStringLiteral("Select Overboard"))
                menu->setActiveAction(action);
        // The command opens a message box, so its answer must be queued before Return triggers the
        // command.
        boxes.Answer(mrOk);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    ClickOn(Replica("EDen"), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(currentAtMenu, QStringLiteral("BAction")) << "the right click selects nothing";
    EXPECT_TRUE(listedAtMenu.isEmpty());
    // The container of the current control is the panel of five replicas, all within its height.
    ASSERT_EQ(boxes.Shown.size(), 1u);
    // The five are LCod, ECod, EDen, LkClient and BAction. None counts as selected, although
    // BAction was current when the menu opened.
    EXPECT_TRUE(boxes.Shown[0].Text.contains(QStringLiteral("Selectate in PMain:")) &&
                boxes.Shown[0].Text.contains(QStringLiteral("0 din 5")))
        << qPrintable(boxes.Shown[0].Text);
    EXPECT_FALSE(DesignSingleSelect);
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_TRUE(Marked().isEmpty());
}

// A click on the surface at a point of a control, as Qt delivers it.
void ClickPoint(TControl *c, QPoint at)
{
    // Takes a windowed control, like ClickOn, but clicks at a given client point with no keys
    // held. With DesignDropKind set the click is a drop, otherwise an ordinary selection.
    auto *windowed = static_cast<TWinControl *>(c);
    SendMouse(windowed, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    SendMouse(windowed, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier);
}

TEST_F(DesignSurfaceTest, AnArmedKindIsMadeWhereTheUserClicksAndTheDropDisarms)
{
    // A hidden panel of the edited form has no replica, yet its name is taken.
    auto *hidden = Form->Put<TKvxPaintedPanel>(Form.get(), "KXQ_Panel", QRect(0, 0, 10, 10));
    // The replicas were made in SetUp, so this late addition exists on the form alone. The names
    // of new controls must be checked against the form as well as the surface.
    hidden->SetVisible(false);
    auto *tabs = static_cast<TPageControl *>(Replica("Tabs"));
    TControl *page = tabs->Pages(0);
    // Parent is also nullptr for kind 22, although something is made there: the newest component
    // is then the sheet, whose parent is a tab control that did not exist before the click.
    struct TCase
    {
        int Kind;
        TControl *On;
        QPoint At;
        const char *Class; // nullptr: nothing is made
        TControl *Parent;
    };
    const TCase cases[] = {
        {4, Surface.get(), {500, 400}, "TKvxActiveEdit", Surface.get()},
        {1, Surface.get(), {520, 300}, "TKvxPaintedPanel", Surface.get()},
        {5, page, {200, 100}, "TKvxDBActiveEdit", page},          // onto the active page
        {25, page, {200, 120}, "TKvxTabSheet", tabs},             // a page more
        {25, Replica("PMain"), {300, 20}, nullptr, nullptr},      // a page only on a tab control
        {12, Surface.get(), {600, 450}, nullptr, nullptr},        // no kind the palette makes
        {22, Surface.get(), {460, 300}, "TKvxTabSheet", nullptr}, // a tab control with its sheet
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Kind);
        const int before = Surface->ComponentCount();
        // Armed afresh on each pass because a click on the surface clears it, including the clicks
        // that make nothing.
        DesignDropKind = c.Kind;
        Screen->SetCursor(crDrag);
        ClickPoint(c.On, c.At);
        EXPECT_EQ(DesignDropKind, 0);
        EXPECT_EQ(Screen->Cursor(), crDefault);
        if (!c.Class) {
            EXPECT_EQ(Surface->ComponentCount(), before);
            continue;
        }
        ASSERT_GT(Surface->ComponentCount(), before);
        // New components are appended, so the last one is the newest. For kind 22 the tab control
        // comes before its sheet, and it is therefore reached through the sheet's parent.
        auto *made = qobject_cast<TControl *>(Surface->Components(Surface->ComponentCount() - 1));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->metaObject()->className(), c.Class);
        if (c.Kind == 22) {
            auto *madeTabs = qobject_cast<TPageControl *>(made->Parent());
            ASSERT_NE(madeTabs, nullptr);
            EXPECT_EQ(madeTabs->PageCount(), 1);
            EXPECT_EQ(madeTabs->Parent(), Surface.get());
            continue;
        }
        EXPECT_EQ(made->Parent(), c.Parent);
        // A dropped page joins its tab control, so neither the clicked point nor the selection
        // mark is checked for it.
        if (c.Kind != 25) {
            EXPECT_EQ(QPoint(made->Left(), made->Top()), c.At);
            EXPECT_TRUE(made->property("Selectat").toBool());
        }
        if (c.Kind == 1) {
            // The hidden panel on the form already holds KXQ_Panel, so the first free name carries
            // the suffix 1.
            EXPECT_EQ(made->Name(), QStringLiteral("KXQ_Panel1"));
        }
    }
    // One page from the replica plus the one dropped on it. The refused drop on PMain adds none,
    // and the new tab control keeps its sheet to itself.
    EXPECT_EQ(tabs->PageCount(), 2);
}

// The host's field dictionary on a memory table: code, table, field, caption, memo marker,
// lookup, display fields and number of values at their columns.
class TDropDictionary
{
public:
    TDropDictionary()
    {
        // Fields are reached by position, so all 23 columns must exist even if most stay unused.
        // Real names matter for columns 1 and 6, which the index below refers to by name.
        for (int i = 0; i <= 22; ++i) {
            const QString name = i == 0   ? QStringLiteral("CodCfgTable1")
                                 : i == 1 ? QStringLiteral("NUMETABELA")
                                 : i == 6 ? QStringLiteral("NUMECAMP")
                                          : QStringLiteral("C%1").arg(i);
            const TFieldType type = i == 0                 ? ftLargeint
                                    : (i == 14 || i == 22) ? ftInteger
                                                           : ftString;
            Fields.FieldDefs().Add(name, type, type == ftString ? 40 : 0);
        }
        Fields.CreateDataSet();
        Fields.AddIndex(QStringLiteral("TBL_FLD"), QStringLiteral("NUMETABELA;NUMECAMP"));
        Fields.SetIndexName(QStringLiteral("TBL_FLD"));
        // The provider captures this object, so it must not outlive it; the destructor removes it.
        KvxDBTables::SetFieldsDictionaryProvider([this](bool) { return &Fields; });
    }
    ~TDropDictionary() { KvxDBTables::SetFieldsDictionaryProvider(nullptr); }
    void Add(qint64 code, const char *table, const char *field, const char *caption,
             const char *memo = "", int lookup = 0)
    {
        // Appends one row, filling the columns by position. Text columns were defined with a size
        // of 40, which test strings have to fit.
        Fields.Append();
        Fields.Fields().Fields(0)->SetAsLargeInt(code);
        Fields.Fields().Fields(1)->SetAsString(QString::fromLatin1(table));
        Fields.Fields().Fields(6)->SetAsString(QString::fromLatin1(field));
        Fields.Fields().Fields(7)->SetAsString(QString::fromUtf8(caption));
        Fields.Fields().Fields(8)->SetAsString(QString::fromLatin1(memo));
        Fields.Fields().Fields(14)->SetAsInteger(lookup);
        Fields.Fields().Fields(22)->SetAsInteger(0);
        Fields.Post();
    }
    TMemTable Fields{nullptr};
};

// "Add" on a form that registers no data source for its design says why and arms nothing: a
// click on the surface then drops nothing, and nothing counts as a change to reopen the form for.
TEST_F(DesignSurfaceTest, AddWithoutADesignDataSourceSaysWhyAndChangesNothing)
{
    // The precondition of the test: with an empty list the form offers no data source for its
    // design.
    ASSERT_EQ(Form->DSDesignList->Count(), 0);
    TKvxScriptedBoxes boxes;
    // Queued first because the message box is opened inside the handler called next.
    boxes.Answer(mrOk);
    Inspector().BAddObjClick(nullptr);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(boxes.Shown[0].Text.contains(QStringLiteral("sursa de date pentru design")));
    EXPECT_EQ(DesignDropKind, 0);
    EXPECT_FALSE(Inspector().Salvat);
    const int before = Surface->ComponentCount();
    // No kind is armed, so this is an ordinary click: the component count must stay as it was and
    // Salvat must stay false.
    ClickPoint(Surface.get(), {460, 300});
    EXPECT_EQ(Surface->ComponentCount(), before);
    EXPECT_FALSE(Inspector().Salvat);
}

TEST_F(DesignSurfaceTest, AFieldDropOffersTheFieldsNoControlShowsAndPlacesTheTickedOnes)
{
    TDropDictionary dictionary;
    // The value is 4294967303, which does not fit in 32 bits: stored in a 32-bit integer it would
    // become 7. Finding it whole in the chooser shows that codes keep their full width.
    const qint64 wide = (qint64(1) << 32) + 7;
    // Of these five rows three should be offered. COD is already shown by ECod, whose field is
    // spelled "Cod", and X belongs to another table.
    dictionary.Add(1, "CLIENTI", "COD", "Cod");
    dictionary.Add(wide, "CLIENTI", "ADRESA", "Cod client");
    dictionary.Add(3, "CLIENTI", "ORAS", "Cod client");
    dictionary.Add(4, "CLIENTI", "OBS", "Obs.", "M");
    dictionary.Add(5, "ALTA", "X", "Alta");
    auto *source = new TKvxDBDataSource(Form.get());
    source->SetName(QStringLiteral("DsClienti"));
    // The master table name ties the source to its dictionary rows; adding the source to
    // DSDesignList is what makes it available to the design.
    source->SetNumeTablaMaster(QStringLiteral("CLIENTI"));
    Form->DSDesignList->Add(source);

    TKvxScriptedBoxes boxes;
    QStringList offered;
    QList<qint64> codes;
    // Runs while the chooser is open, inside the click below. The cast relies on the chooser being
    // the next form shown. Setting the modal result accepts the ticked fields.
    boxes.Runner->Answer([&](TCustomForm &shown) {
        auto &chooser = static_cast<TChooseFrm &>(shown);
        for (int i = 0; i < chooser.Count(); ++i) {
            offered << chooser.Denumirea(i);
            codes << chooser.Optiunea(i)->Cod1;
            chooser.Optiuni->SetChecked(i, true);
        }
        shown.SetModalResult(mrOk);
    });
    DesignDropKind = DesignDropBoundFields;
    ClickPoint(Surface.get(), {460, 300});
    EXPECT_EQ(DesignDropKind, 0);
    EXPECT_TRUE(ChooserForm.isNull());
    EXPECT_TRUE(Inspector().Salvat) << "fields put on the form are no change to reopen it for";
    // CLIENTI has four of the five rows, so a range still limited to that table would count 4.
    EXPECT_EQ(dictionary.Fields.RecordCount(), 5) << "the range is cancelled";
    EXPECT_EQ(offered, (QStringList{"Cod client", "Cod client", "Obs."}));
    EXPECT_TRUE(codes.contains(wide));

    // Each row: a label named after the caption and its input control to the right.
    struct TRow
    {
        const char *Label;
        const char *Input;
        const char *Field;
        const char *Caption;
    };
    // Names come from the caption without characters such as the space and the dot: "Cod client"
    // gives xLCodclient and xECodclient, and the second field with that caption gets the suffix 1.
    // OBS carries the memo marker, so its input starts with xM instead of xE.
    const TRow rows[] = {{"xLCodclient", "xECodclient", "ADRESA", "Cod client"},
                         {"xLCodclient1", "xECodclient1", "ORAS", "Cod client"},
                         {"xLObs", "xMObs", "OBS", "Obs."}};
    // The first row starts at the clicked height, 300. Each following row lies the input's height
    // plus 10 lower, so an input 24 high would put the next row at 334.
    int top = 300;
    QStringList fields;
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Input);
        TControl *label = Replica(row.Label);
        TControl *input = Replica(row.Input);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(GetPropAsString(label, QStringLiteral("Caption")),
                  QString::fromUtf8(row.Caption));
        // The two fields of one caption come in either order.
        const QString field = GetPropAsString(input, QStringLiteral("DataField"));
        if (QString::fromLatin1(row.Field) == QStringLiteral("OBS")) {
            EXPECT_EQ(field, QStringLiteral("OBS"));
        } else {
            EXPECT_TRUE(field == QStringLiteral("ADRESA") || field == QStringLiteral("ORAS"))
                << qPrintable(field);
            // The set of fields already seen makes sure the two rows sharing a caption are bound
            // to different fields.
            EXPECT_FALSE(fields.contains(field));
        }
        fields << field;
        EXPECT_EQ(GetObjectProp(input, QStringLiteral("DataSource")), source);
        EXPECT_EQ(QPoint(label->Left(), label->Top()), QPoint(460, top));
        EXPECT_EQ(input->Left(), label->Left() + label->Width() + 20);
        EXPECT_EQ(input->Top(), top);
        top += input->Height() + 10;
        // A placed input must also have its row in ControlsTbl, found by control name.
        EXPECT_TRUE(Surface->ControlsTbl->Locate(QStringLiteral("ControlName"),
                                                 QString::fromLatin1(row.Input), {}));
    }
}

TEST_F(DesignSurfaceTest, TheFormReplaysASavedDesignAtItsNextShow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The design tables go to a temporary folder that is removed at the end of the test.
    Form->DesignTblNameAll = folder.filePath(QStringLiteral("FrmSample_All.fds"));
    Form->DesignTblName = folder.filePath(QStringLiteral("FrmSample_FIRMA1.fds"));
    TControl *edit = Replica("ECod");
    // Shifts the replica alone by 30 and 4 and keeps its size. The form's own ECod stays put,
    // which is why it serves as the reference after reopening.
    edit->SetBounds(edit->Left() + 30, edit->Top() + 4, edit->Width(), edit->Height());
    DesignDropKind = 2;
    ClickPoint(Surface.get(), {500, 400});
    ASSERT_NE(Replica("KXQ_Label"), nullptr);
    // "Save design" in the surface's menu.
    Surface->Save1->Click();

    std::unique_ptr<TSampleDesignForm> reopened = ReopenSampleDesignForm(Data, *Form);
    auto *moved = qobject_cast<TControl *>(reopened->FindComponent(QStringLiteral("ECod")));
    ASSERT_NE(moved, nullptr);
    auto *original = qobject_cast<TControl *>(Form->FindComponent(QStringLiteral("ECod")));
    EXPECT_EQ(moved->Left(), original->Left() + 30);
    EXPECT_EQ(moved->Top(), original->Top() + 4);
    auto *added = qobject_cast<TControl *>(reopened->FindComponent(QStringLiteral("KXQ_Label")));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(QPoint(added->Left(), added->Top()), QPoint(500, 400));
    // The label was dropped on the bare surface, so its counterpart belongs directly to the
    // reopened form.
    EXPECT_EQ(added->Parent(), reopened.get());
}

TEST_F(DesignSurfaceTest, AGripDragMovesAndSizesTheSelectedReplica)
{
    // Lets pending window events run before screen positions are computed from the widget.
    Application->ProcessMessages();
    TControl *edit = Replica("ECod");
    ClickOn(edit);
    ASSERT_TRUE(edit->property("Selectat").toBool());
    QWidget *widget = static_cast<TWinControl *>(edit)->Handle();
    const QRect before = edit->BoundsRect();
    // The start is mapped to the screen at the time of the call, so the second drag begins where
    // the first one left the control.
    const auto drag = [&](const QPoint &from, const QPoint &delta) {
        const QPoint start = widget->mapToGlobal(from);
        TestMouse::Drag(widget, start, start + delta);
        Application->ProcessMessages();
    };
    drag(QPoint(before.width() / 2, before.height() / 2), QPoint(30, 0)); // the inside moves
    EXPECT_EQ(edit->BoundsRect(), before.translated(30, 0));
    // The first drag left the size unchanged, so an offset taken from the old bounds still hits
    // the corner, two pixels inside it.
    drag(QPoint(before.width() - 2, before.height() - 2), QPoint(20, 6)); // the corner sizes
    EXPECT_EQ(edit->BoundsRect(),
              QRect(before.left() + 30, before.top(), before.width() + 20, before.height() + 6));
}

// The surface over a form framed as the sample's: every named control has its replica in its
// own container, so a label dropped on the field panel belongs to it and shows there when the
// form replays the design, instead of landing on the form under the panel.
class SampleFrameDesignTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }

    // A failed ASSERT here skips the test body but not TearDown, which copes with pointers that
    // are still null.
    void SetUp() override
    {
        CreateSampleData(Data);
        ASSERT_TRUE(Folder.isValid());
        Form = NewForm();
        DesignerActive = true;
        Surface.reset(TForm::Create<TDesignForm>(Form.get()));
        Surface->InitDesign(Form.get());
        Surface->Show();
        DesignForm = Surface.get();
    }
    void TearDown() override
    {
        DesignForm = nullptr;
        Surface.reset();
        Form.reset();
        DesignerActive = false;
        DesignSingleSelect = true;
    }

    // Used both for the form being designed and for the one reopened later. Same name and same
    // table paths mean that the second reads what the first one's surface saved.
    std::unique_ptr<TSampleFrameForm> NewForm()
    {
        std::unique_ptr<TSampleFrameForm> form(TForm::Create<TSampleFrameForm>(nullptr));
        form->SetName(QStringLiteral("FrmClient"));
        form->MainSource->SetDataSet(&Data);
        form->DesignTblNameAll = Folder.filePath(QStringLiteral("FrmClient_All.fds"));
        form->DesignTblName = Folder.filePath(QStringLiteral("FrmClient_FIRMA1.fds"));
        form->Show();
        return form;
    }
    TControl *Replica(const QString &name) const
    {
        return qobject_cast<TControl *>(Surface->FindComponent(name));
    }

    TMemTable Data{nullptr};
    // Declared before the form and the surface, so the folder is removed after both are gone.
    QTemporaryDir Folder;
    std::unique_ptr<TSampleFrameForm> Form;
    std::unique_ptr<TDesignForm> Surface;
};

TEST_F(SampleFrameDesignTest, EveryNamedControlIsReplicatedInItsOwnContainer)
{
    const struct
    {
        const char *Name;
        int Kind;
    } rows[] = {{"PTop", 1}, {"Navigator", 23}, {"BDesign", 9}, {"PFields", 1},
                {"LCod", 2}, {"ECod", 5},       {"LDen", 2},    {"EDen", 5}};
    for (const auto &row : rows) {
        const QString name = QString::fromLatin1(row.Name);
        SCOPED_TRACE(row.Name);
        auto *source = qobject_cast<TControl *>(Form->FindComponent(name));
        ASSERT_NE(source, nullptr);
        TControl *replica = Replica(name);
        ASSERT_NE(replica, nullptr);
        EXPECT_EQ(replica->Tag(), row.Kind);
        // A control lying directly on the form has the surface as its replica's parent; for a
        // deeper one it is the replica of its own container, found by name.
        const bool onForm = source->Parent() == Form.get();
        EXPECT_EQ(replica->Parent(), onForm ? static_cast<TControl *>(Surface.get())
                                            : Replica(source->Parent()->Name()));
        EXPECT_EQ(replica->BoundsRect(), source->BoundsRect());
    }
}

TEST_F(SampleFrameDesignTest, ALabelDroppedOnTheFieldPanelReplaysThereInSight)
{
    TControl *fields = Replica(QStringLiteral("PFields"));
    ASSERT_NE(fields, nullptr);
    const QPoint labelAt(300, 150);
    const QPoint editAt(300, 200);
    // Armed before each click, since the first drop clears the kind. Both points are relative to
    // the field panel, not to the form.
    DesignDropKind = 2;
    ClickPoint(fields, labelAt);
    DesignDropKind = 5;
    ClickPoint(fields, editAt);
    TControl *label = Replica(QStringLiteral("KXQ_Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), fields);
    Surface->Save1->Click();
    // The design session ends before the form is reopened, so the new form is loaded with the
    // designer inactive. TearDown repeats these steps harmlessly on the empty pointer.
    Surface.reset();
    DesignForm = nullptr;
    DesignerActive = false;

    std::unique_ptr<TSampleFrameForm> reopened = NewForm();
    reopened->LoadDesign();
    auto *panel = qobject_cast<TWinControl *>(reopened->FindComponent(QStringLiteral("PFields")));
    ASSERT_NE(panel, nullptr);
    for (const auto &[name, at] :
         {std::pair{"KXQ_Label", labelAt}, std::pair{"KXQ_DBEdit", editAt}}) {
        SCOPED_TRACE(name);
        auto *added = qobject_cast<TControl *>(reopened->FindComponent(QLatin1String(name)));
        ASSERT_NE(added, nullptr);
        // The parent must be the real panel of the reopened form, and the position is again
        // relative to it.
        EXPECT_EQ(added->Parent(), panel);
        EXPECT_EQ(QPoint(added->Left(), added->Top()), at);
        EXPECT_TRUE(added->Showing());
    }
    // The label's caption is drawn on the panel: dark text on the panel's light face.
    auto *added = qobject_cast<TControl *>(reopened->FindComponent(QStringLiteral("KXQ_Label")));
    const QImage shot = Shot(panel);
    int dark = 0;
    // Scans just the label's rectangle in the picture of the panel and counts pixels with a grey
    // level below 100. More than 10 are required, so a stray dark pixel does not pass for text.
    for (int y = added->Top(); y < added->Top() + added->Height(); ++y)
        for (int x = added->Left(); x < added->Left() + added->Width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 10) << "the label does not show on the field panel";
}

TEST_F(DesignFormTest, TheDesignerOpensOverANewRecordOnly)
{
    TKvxScriptedBoxes boxes(true);
    // Unlike the surface tests, this one opens the designer through the form's own SwitchHideMode,
    // so no surface exists beforehand.
    Form->DesignTblName = QStringLiteral("FrmSample_FIRMA1.fds");
    ASSERT_TRUE(Form->HasBtnAdd());
    // Browsing: refused.
    boxes.Answer(mrOk);
    Form->SwitchHideMode();
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(
        boxes.Shown[0].Text.contains(QStringLiteral("Forma trebuie sa fie in stare de INSERT!")))
        << qPrintable(boxes.Shown[0].Text);
    EXPECT_FALSE(DesignerActive);

    // A new record: the surface covers the form; a second launch meanwhile does nothing.
    Data.Insert();
    bool replicated = false;
    // Runs while the surface is open, inside the launch below. The nested SwitchHideMode must
    // return without opening anything, and closing the shown surface lets the outer call finish.
    boxes.Runner->Answer([&](TCustomForm &shown) {
        replicated = shown.FindComponent(QStringLiteral("ECod")) != nullptr;
        Form->SwitchHideMode();
        // A drop armed when the surface closes is disarmed with it.
        DesignDropKind = 3;
        Screen->SetCursor(crDrag);
        shown.Close();
    });
    Form->SwitchHideMode();
    EXPECT_TRUE(replicated);
    EXPECT_EQ(DesignDropKind, 0);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    // Still the single box from the refused launch, so the nested one added no message.
    EXPECT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(DesignForm.isNull());
    // Drops the unfinished record so that the table is no longer in insert state when the form is
    // torn down.
    Data.Cancel();
}

} // namespace
