// The inspector's tools on the design surface over an edit form built like the sample's: the
// palette, moving, sizing, aligning and spacing, deleting, the object list's cell buttons and
// saving with the hidden controls shown, driven by mouse and keys as a user drives them.

#include "DesignerEntries.h"
#include "framework/designer/ObjInspector.h"

#include "DesignFormFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/ObjInspectorTools.h"
#include "framework/grid/KvxDBGridInplaceEdit.h"
#include "framework/grid/KvxListDlg.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/PropertyGrid.h"
#include "platform/toolkit/Screen.h"
#include "tests/support/MouseInput.h"
#include "tests/support/qt_printers.h"

#include <QBackingStore>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// A click at a client point of a control, delivered to the window it lies on (its own, or its
// parent's for a windowless control).
void ClickAt(TControl *c, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const QPoint global = c->ClientToScreen(at);
    TControl *windowed = c;
    while (!qobject_cast<TWinControl *>(windowed))
        windowed = windowed->Parent();
    QWidget *widget = static_cast<TWinControl *>(windowed)->Handle();
    if (keys == Qt::NoModifier)
        TestMouse::Click(widget, global);
    else
        QTest::mouseClick(widget, Qt::LeftButton, keys, widget->mapFromGlobal(global));
    Application->ProcessMessages();
}

void Click(TControl *c)
{
    ClickAt(c, QPoint(c->Width() / 2, c->Height() / 2));
}

void ShiftClick(TControl *c)
{
    ClickAt(c, QPoint(c->Width() / 2, c->Height() / 2), Qt::ShiftModifier);
}

void Press(TControl *c, Qt::Key key, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QTest::keyClick(static_cast<TWinControl *>(c)->Handle(), key, keys);
    Application->ProcessMessages();
}

// What a pick list offered; it then picks the row named pick, or is cancelled without one.
void AnswerList(TKvxScriptedBoxes &boxes, QStringList &offered, const QString &pick)
{
    boxes.Runner->Answer([&offered, pick](TCustomForm &form) {
        auto *list = dynamic_cast<TKvxListDialogFrm *>(&form);
        ASSERT_NE(list, nullptr);
        offered.clear();
        for (int i = 0; i < list->Dlg->Count(); ++i)
            offered << list->Dlg->GetItem(i)->Display;
        if (pick.isEmpty()) {
            list->SetModalResult(mrCancel);
            return;
        }
        list->Grid->SetRow(int(offered.indexOf(pick)));
        list->ChooseCurrentRow();
    });
}

class ObjInspectorTest : public testing::Test
{
protected:
    // The designer's drop, selection, launch and chooser, as its start-up installs them.
    TDesignerEntries Entries;
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }

    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Form = MakeSampleDesignForm(Data, Folder);
        Data.AppendRecord({1, QStringLiteral("unu")});
        Form->Show();
        DesignerActive = true;
        Surface.reset(TForm::Create<TDesignForm>(Form.get()));
        Surface->InitDesign(Form.get());
        Surface->Show();
        DesignForm = Surface.get();
        Application->ProcessMessages();
    }
    void TearDown() override
    {
        DesignForm = nullptr;
        Surface.reset();
        Form.reset();
        DesignerActive = false;
        DesignSingleSelect = true;
        DesignDropKind = 0;
        Screen->SetCursor(crDefault);
    }

    TFrmObjInspector &Inspector() const { return *Surface->Inspector(); }
    TControl *Replica(const QString &name) const
    {
        return qobject_cast<TControl *>(Surface->FindComponent(name));
    }
    TControl *Palette(const char *caption) const
    {
        for (TKvxTouchButton *button : Inspector().Palette)
            if (button->Caption() == QLatin1String(caption))
                return button;
        return nullptr;
    }
    // A palette button, then a click at a point of a container: the control made there (for
    // a tab control, its sheet).
    TControl *Drop(const char *caption, TControl *on, QPoint at)
    {
        Click(Palette(caption));
        const int before = Surface->ComponentCount();
        ClickAt(on, at);
        EXPECT_GT(Surface->ComponentCount(), before) << caption;
        return qobject_cast<TControl *>(Surface->Components(Surface->ComponentCount() - 1));
    }
    // The first control selected, multi-select mode, then the others added with Shift.
    void MultiSelect(std::initializer_list<TControl *> controls)
    {
        Click(*controls.begin());
        Click(Inspector().BMulti);
        for (auto it = controls.begin() + 1; it != controls.end(); ++it)
            ShiftClick(*it);
    }
    // The button of the object list's cell of control's row in the field's column.
    void PressCell(TControl *control, const char *field)
    {
        TMemTable &controls = *Surface->ControlsTbl;
        Inspector().Grid->CalcelAllFilters();
        ASSERT_TRUE(controls.Locate(QStringLiteral("ControlName"), control->Name(), {}))
            << qPrintable(control->Name());
        TKvxDBGrid *grid = Inspector().Grid;
        int column = -1;
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            if (grid->Column(i)->FieldName() == QLatin1String(field))
                column = i;
        ASSERT_GE(column, 0) << field;
        grid->SetSelectedIndex(column);
        grid->SetEditorMode(true);
        auto *editor = qobject_cast<TKvxDBGridInplaceEdit *>(grid->InplaceEditor());
        ASSERT_NE(editor, nullptr);
        const QRect button = editor->ButtonRect();
        ASSERT_FALSE(button.isEmpty()) << field << " has no button";
        TestMouse::Click(editor->Handle(), editor->Handle()->mapToGlobal(button.center()));
        Application->ProcessMessages();
    }
    QString RowValue(TControl *control, const char *field) const
    {
        TMemTable &controls = *Surface->ControlsTbl;
        if (!controls.Locate(QStringLiteral("ControlName"), control->Name(), {}))
            return QStringLiteral("<no row>");
        return controls.FieldByName(QLatin1String(field))->AsString();
    }

    QTemporaryDir Folder;
    TMemTable Data{nullptr};
    std::unique_ptr<TSampleDesignForm> Form;
    std::unique_ptr<TDesignForm> Surface;
};

TEST_F(ObjInspectorTest, ThePaletteArmsADropThatTheNextClickMakesOrEscapeCancels)
{
    TFrmObjInspector &inspector = Inspector();
    ASSERT_EQ(inspector.PNewObj->ControlCount(), 12);
    EXPECT_EQ(inspector.Palette[2]->Caption(), QStringLiteral("Edit"));
    EXPECT_EQ(inspector.Palette[2]->Tag(), 5);
    EXPECT_EQ(inspector.Palette[2]->Font()->Color(), TColor(0xFEF8E9)) << "palette colour 10";
    EXPECT_EQ(inspector.Palette[11]->Hint(), QStringLiteral("#New object:##[ TabSheet ]#"));

    Click(Palette("Edit"));
    EXPECT_EQ(DesignDropKind, 5);
    EXPECT_EQ(Screen->Cursor(), crDrag);
    const int before = Surface->ComponentCount();
    ClickAt(Surface.get(), {500, 400});
    EXPECT_EQ(DesignDropKind, 0);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    ASSERT_GT(Surface->ComponentCount(), before);
    TControl *made = inspector.CurrentControl;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Tag(), 5);
    EXPECT_EQ(QPoint(made->Left(), made->Top()), QPoint(500, 400));
    EXPECT_EQ(RowValue(made, "Custom"), QStringLiteral("1"));

    // In multi-select mode the palette goes back to single select first.
    MultiSelect({Replica(QStringLiteral("ECod"))});
    ASSERT_FALSE(DesignSingleSelect);
    Click(Palette("Label"));
    EXPECT_TRUE(DesignSingleSelect);
    EXPECT_TRUE(inspector.BSingle->Down());
    EXPECT_TRUE(inspector.SelectedList.isEmpty());
    EXPECT_EQ(DesignDropKind, 2);

    // Escape cancels the drop, without selecting the parent.
    TControl *current = inspector.CurrentControl;
    Press(Surface.get(), Qt::Key_Escape);
    EXPECT_EQ(DesignDropKind, 0);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(inspector.CurrentControl.data(), current);
    // With nothing pending it selects the parent.
    ASSERT_NE(current, Surface.get());
    Press(&inspector, Qt::Key_Escape);
    EXPECT_EQ(inspector.CurrentControl.data(), static_cast<TControl *>(current->Parent()));
}

TEST_F(ObjInspectorTest, CtrlRightMovesByTheIncrementInBothModes)
{
    TControl *cod = Replica(QStringLiteral("ECod"));
    TControl *den = Replica(QStringLiteral("EDen"));
    const int codLeft = cod->Left();
    const int denLeft = den->Left();
    Inspector().eWidth->SetItemIndex(4);
    ASSERT_EQ(Inspector().StepSize(), 20);

    Click(cod);
    Press(Surface.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(cod->Left(), codLeft + 20);
    EXPECT_EQ(den->Left(), denLeft) << "single select moves the inspected control only";
    EXPECT_TRUE(cod->property("Selectat").toBool());
    // The property grid shows the new place, also for a key pressed in the inspector.
    ASSERT_TRUE(Inspector().iLeft);
    EXPECT_EQ(Inspector().iLeft->AsString(), QString::number(codLeft + 20));
    Press(&Inspector(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Inspector().iLeft->AsString(), QString::number(codLeft + 40));
    Press(&Inspector(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Inspector().iLeft->AsString(), QString::number(codLeft + 20));

    MultiSelect({cod, den});
    ASSERT_EQ(Inspector().SelectedList.size(), 2);
    Press(&Inspector(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(cod->Left(), codLeft + 40);
    EXPECT_EQ(den->Left(), denLeft + 20);
    EXPECT_EQ(Inspector().iLeft->AsString(), QString::number(cod->Left()))
        << "several selected show the first one's values";
    // The buttons and the other keys, on the same two.
    const int width = den->Width();
    Click(Inspector().Width2);
    EXPECT_EQ(den->Width(), width + 20);
    Press(Surface.get(), Qt::Key_Up, Qt::ShiftModifier);
    const int height = den->Height();
    Press(Surface.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(den->Height(), height + 20);
    // Without a selection in the increment, one pixel.
    Inspector().eWidth->SetItemIndex(-1);
    Click(Inspector().MoveLeft);
    EXPECT_EQ(den->Left(), denLeft + 19);
}

namespace {

// Whether the window shows the red of a selection handle at a client point of container: read
// from the window's backing store, as the last paint left it.
bool HandleShownAt(TWinControl *container, QPoint client)
{
    QWidget *widget = container->Handle();
    QBackingStore *store = widget->window()->backingStore();
    const auto *shown = store ? dynamic_cast<const QImage *>(store->paintDevice()) : nullptr;
    if (!shown)
        return false;
    return shown->pixelColor(widget->mapTo(widget->window(), client)) == ColorToQColor(clRed);
}

} // namespace

TEST_F(ObjInspectorTest, AStepShowsEveryHandleAtItsNewPlaceAndNoneAtTheOld)
{
    TControl *cod = Replica(QStringLiteral("ECod"));
    TControl *den = Replica(QStringLiteral("EDen"));
    Inspector().eWidth->SetItemIndex(4);
    MultiSelect({cod, den});
    Application->ProcessMessages();
    // Inside the top-left handle, just off the control's corner.
    auto corner = [](const TControl *c) { return QPoint(c->Left() - 2, c->Top() - 2); };
    const QPoint codBefore = corner(cod);
    const QPoint denBefore = corner(den);
    ASSERT_TRUE(HandleShownAt(cod->Parent(), codBefore));
    ASSERT_TRUE(HandleShownAt(den->Parent(), denBefore));

    Press(&Inspector(), Qt::Key_Right, Qt::ControlModifier);
    Application->ProcessMessages();
    EXPECT_TRUE(HandleShownAt(cod->Parent(), corner(cod)));
    EXPECT_TRUE(HandleShownAt(den->Parent(), corner(den)));
    EXPECT_FALSE(HandleShownAt(cod->Parent(), codBefore)) << "the old place is painted over";
    EXPECT_FALSE(HandleShownAt(den->Parent(), denBefore));
}

TEST_F(ObjInspectorTest, AlignmentPutsTheListedControlsOnTheReferencesLine)
{
    TControl *cod = Replica(QStringLiteral("ECod"));
    TControl *den = Replica(QStringLiteral("EDen"));
    cod->SetBounds(100, 10, 50, 21);
    den->SetBounds(10, 40, 30, 21);
    // Single select: nothing.
    Click(den);
    Click(Inspector().BDr);
    EXPECT_EQ(den->Left(), 10);

    MultiSelect({cod, den});
    Click(Inspector().BDr);
    EXPECT_EQ(den->Left(), 120);
    EXPECT_EQ(cod->Left(), 100);
    Click(Inspector().BCo);
    EXPECT_EQ(den->Left(), 125 - 15);
    Click(Inspector().KvxTouchButton12);
    EXPECT_EQ(den->Top(), 10);
}

TEST_F(ObjInspectorTest, SpacingPlacesTheListSideBySideFromTheLeftmost)
{
    TControl *a = Replica(QStringLiteral("ECod"));
    TControl *b = Replica(QStringLiteral("EDen"));
    TControl *c = Replica(QStringLiteral("LkClient"));
    struct TCase
    {
        int Left[3];
        int Width[3];
        int Expected[3];
    };
    const TCase cases[] = {
        {{10, 100, 50}, {20, 20, 40}, {10, 45, 80}},
        // The leftmost is negative and two share the largest Left: the one at -5 keeps its
        // place and the others follow it in list order, gap (0 + 20 + 5 - 60) div 2 = -17.
        {{0, 0, -5}, {20, 20, 20}, {-2, 1, -5}},
    };
    MultiSelect({a, b, c});
    ASSERT_EQ(Inspector().SelectedList.size(), 3);
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Left[2]);
        TControl *controls[3] = {a, b, c};
        for (int i = 0; i < 3; ++i)
            controls[i]->SetBounds(test.Left[i], 10 + 30 * i, test.Width[i], 21);
        Click(Inspector().beo);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(controls[i]->Left(), test.Expected[i]) << i;
    }
    // Vertically the same with Top and Height.
    a->SetBounds(10, 10, 20, 20);
    b->SetBounds(10, 100, 20, 20);
    c->SetBounds(10, 50, 20, 40);
    Click(Inspector().bev);
    EXPECT_EQ(QList<int>({a->Top(), b->Top(), c->Top()}), QList<int>({10, 45, 80}));
}

TEST_F(ObjInspectorTest, DeleteDropsOnlyWhatTheDesignerAdded)
{
    TKvxScriptedBoxes boxes;
    const int count = Surface->ComponentCount();
    // The surface itself, and a control of the form's own design: nothing.
    Press(Surface.get(), Qt::Key_Delete);
    Click(Replica(QStringLiteral("ECod")));
    Press(Surface.get(), Qt::Key_Delete);
    EXPECT_EQ(Surface->ComponentCount(), count);
    EXPECT_NE(Replica(QStringLiteral("ECod")), nullptr);

    // An added panel holding an added edit and a control of the form: the edit goes, the panel
    // and the form's control stay.
    TControl *panel = Drop("Panel", Surface.get(), {460, 300});
    ASSERT_NE(panel, nullptr);
    panel->SetBounds(460, 300, 200, 150);
    QPointer<TControl> edit = Drop("Edit", panel, {10, 10});
    ASSERT_EQ(edit->Parent(), panel);
    TControl *den = Replica(QStringLiteral("EDen"));
    static_cast<TControl *>(den)->SetParent(static_cast<TWinControl *>(panel));
    QPointer<TControl> guardedPanel = panel;
    Click(panel);
    boxes.Answer(mrOk);  // "Not empty!"
    boxes.Answer(mrYes); // "Delete control?"
    Press(Surface.get(), Qt::Key_Delete);
    ASSERT_EQ(boxes.Shown.size(), 2u);
    // The box shows "#" as a line break.
    EXPECT_EQ(boxes.Shown[0].Text, QStringLiteral("[") + panel->Name() + "]\rNot empty!");
    EXPECT_EQ(boxes.Shown[0].Caption, QStringLiteral("Warning!"));
    EXPECT_TRUE(boxes.Shown[1].Text.endsWith(panel->Name() + "]\rDelete control?"))
        << qPrintable(boxes.Shown[1].Text);
    EXPECT_TRUE(edit.isNull());
    EXPECT_FALSE(guardedPanel.isNull());
    EXPECT_EQ(den->Parent(), panel);
    EXPECT_EQ(Inspector().CurrentControl.data(), Surface.get());

    // A tab control of the form whose active page was added: that page only, without the
    // question which to delete.
    auto *tabs = static_cast<TPageControl *>(Replica(QStringLiteral("Tabs")));
    QPointer<TControl> page = Drop("TabSheet", tabs->Pages(0), {20, 20});
    ASSERT_FALSE(page.isNull());
    tabs->SetActivePage(static_cast<TTabSheet *>(page.data()));
    Click(tabs);
    boxes.Shown.clear();
    boxes.Answer(mrYes);
    Press(Surface.get(), Qt::Key_Delete);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(tabs->PageCount(), 1);
    EXPECT_NE(Replica(QStringLiteral("Tabs")), nullptr);
}

TEST_F(ObjInspectorTest, DeletingTheWholeTabOfTheCurrentSheetInspectsTheTabsParent)
{
    TKvxScriptedBoxes boxes;
    TControl *main = Replica(QStringLiteral("PMain"));
    QPointer<TControl> sheet = Drop("Tab", main, {240, 100});
    ASSERT_FALSE(sheet.isNull());
    ASSERT_EQ(sheet->Tag(), 25);
    QPointer<TControl> tabs = sheet->Parent();
    ASSERT_EQ(tabs->Parent(), main);
    // A click on a sheet selects its tab control, and the sheet has no row of its own: the
    // sheet is put under inspection directly.
    Inspector().InspectObj(sheet);
    QStringList offered;
    AnswerList(boxes, offered, QStringLiteral("Delete entire TAB"));
    boxes.Answer(mrOk); // its sheet: "Not empty!"
    boxes.Answer(mrYes);
    Press(Surface.get(), Qt::Key_Delete);
    EXPECT_EQ(offered, (QStringList{"Delete entire TAB", "Only active TabSheet"}));
    EXPECT_TRUE(tabs.isNull());
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(Inspector().CurrentControl.data(), main);
}

TEST_F(ObjInspectorTest, TheNameCellActivatesEverySheetAroundTheControl)
{
    auto *tabs = static_cast<TPageControl *>(Replica(QStringLiteral("Tabs")));
    TControl *outer = Drop("TabSheet", tabs->Pages(0), {20, 20});
    tabs->SetActivePage(static_cast<TTabSheet *>(outer));
    TControl *innerSheet = Drop("Tab", outer, {10, 10});
    auto *inner = static_cast<TPageControl *>(innerSheet->Parent());
    TControl *edit = Drop("Edit", innerSheet, {5, 5});
    ASSERT_EQ(edit->Parent(), innerSheet);
    Drop("TabSheet", innerSheet, {5, 40});
    inner->SetActivePage(inner->Pages(1));
    tabs->SetActivePage(tabs->Pages(0));
    Click(Replica(QStringLiteral("ECod")));

    PressCell(edit, "ControlName");
    EXPECT_EQ(inner->ActivePage(), innerSheet);
    EXPECT_EQ(tabs->ActivePage(), outer);
    EXPECT_EQ(Inspector().CurrentControl.data(), edit);
}

TEST_F(ObjInspectorTest, TheVisibleCellTogglesWhatItsKindLetsHide)
{
    TControl *tabs = Replica(QStringLiteral("Tabs"));
    PressCell(tabs, "Visible");
    EXPECT_EQ(RowValue(tabs, "Visible"), QStringLiteral("1")) << "kind 22 has no Visible";
    EXPECT_TRUE(tabs->Visible());

    TControl *cod = Replica(QStringLiteral("ECod"));
    PressCell(cod, "Visible");
    EXPECT_EQ(RowValue(cod, "Visible"), QStringLiteral("0"));
    EXPECT_FALSE(cod->Visible());
    EXPECT_EQ(Inspector().CurrentControl.data(), static_cast<TControl *>(cod->Parent()));
    PressCell(cod, "Visible");
    EXPECT_EQ(RowValue(cod, "Visible"), QStringLiteral("1"));
    EXPECT_TRUE(cod->Visible());
    EXPECT_EQ(Inspector().CurrentControl.data(), cod);
}

TEST_F(ObjInspectorTest, TheParentCellMovesTheSelectedAddedControlsIntoAPanel)
{
    TKvxScriptedBoxes boxes;
    TControl *target = Drop("Panel", Surface.get(), {460, 300});
    target->SetBounds(460, 300, 60, 40);
    TControl *outer = Drop("Panel", Surface.get(), {530, 300});
    outer->SetBounds(530, 300, 150, 150);
    TControl *inner = Drop("Panel", outer, {10, 10});
    TControl *edit = Drop("Edit", Surface.get(), {470, 470});
    ASSERT_EQ(edit->Parent(), Surface.get());
    ASSERT_EQ(edit->Left(), 470);

    // The panel selected and the one inside it are not offered.
    Click(outer);
    QStringList offered;
    AnswerList(boxes, offered, QString());
    PressCell(outer, "ParentName");
    EXPECT_TRUE(offered.contains(target->Name()));
    EXPECT_TRUE(offered.contains(QStringLiteral("PMain")));
    EXPECT_FALSE(offered.contains(outer->Name()));
    EXPECT_FALSE(offered.contains(inner->Name()));
    EXPECT_EQ(outer->Parent(), Surface.get()) << "cancelled";

    Click(edit);
    AnswerList(boxes, offered, target->Name());
    PressCell(edit, "ParentName");
    EXPECT_EQ(edit->Parent(), target);
    EXPECT_EQ(edit->Left(), 55);
    EXPECT_EQ(RowValue(edit, "ParentName"), target->Name());

    // A control of the form's own design does not move.
    Click(Replica(QStringLiteral("ECod")));
    AnswerList(boxes, offered, target->Name());
    boxes.Answer(mrOk);
    PressCell(Replica(QStringLiteral("ECod")), "ParentName");
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, QStringLiteral("Zero CustomControls detected!"));
    EXPECT_EQ(boxes.Shown[0].Caption, QStringLiteral("ChangeParent"));
}

TEST_F(ObjInspectorTest, SavingWithTheHiddenControlsShownStoresThemHidden)
{
    TControl *cod = Replica(QStringLiteral("ECod"));
    Click(Inspector().BInvisible);
    ASSERT_TRUE(Inspector().BInvisible->Down());
    PressCell(cod, "Visible");
    EXPECT_TRUE(cod->Visible()) << "shown with its marker";
    EXPECT_TRUE(cod->property("Invisible").toBool());
    Click(Inspector().BSave);
    EXPECT_TRUE(Inspector().BInvisible->Down());
    EXPECT_TRUE(cod->Visible());

    std::unique_ptr<TSampleDesignForm> reopened = ReopenSampleDesignForm(Data, *Form);
    auto *stored = qobject_cast<TControl *>(reopened->FindComponent(QStringLiteral("ECod")));
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->Visible());
}

TEST_F(ObjInspectorTest, EverySpeedButtonTakesARealClick)
{
    TFrmObjInspector &inspector = Inspector();
    TControl *cod = Replica(QStringLiteral("ECod"));
    Click(cod);
    ASSERT_EQ(inspector.CurrentControl, cod);
    // Each button clicked as the window system delivers a click: press and release on the
    // window under it, through Qt's own test input.
    const auto click = [&](TSpeedButton *button) {
        QWidget *window = static_cast<TWinControl *>(button->Parent())->Handle();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          window->mapFromGlobal(button->ClientToScreen(
                              QPoint(button->Width() / 2, button->Height() / 2))));
        Application->ProcessMessages();
    };
    click(inspector.BMulti);
    EXPECT_TRUE(inspector.BMulti->Down());
    EXPECT_FALSE(DesignSingleSelect);
    ASSERT_EQ(inspector.SelectedList.size(), 1);
    EXPECT_EQ(inspector.SelectedList.first(), cod);
    click(inspector.BSingle);
    EXPECT_TRUE(inspector.BSingle->Down());
    EXPECT_TRUE(DesignSingleSelect);
    EXPECT_EQ(inspector.CurrentControl, cod);
    // The button of the mode already on stays down and changes nothing.
    click(inspector.BSingle);
    EXPECT_TRUE(inspector.BSingle->Down());
    EXPECT_EQ(inspector.CurrentControl, cod);
    click(inspector.BMulti);
    click(inspector.BMulti);
    EXPECT_TRUE(inspector.BMulti->Down());
    EXPECT_EQ(inspector.SelectedList.size(), 1) << "listed once";
    click(inspector.BSingle);
    click(inspector.BInvisible);
    EXPECT_TRUE(inspector.BInvisible->Down());
    EXPECT_EQ(inspector.CurrentControl, cod);
    // Up again, the inspector goes to the inspected control's parent.
    click(inspector.BInvisible);
    EXPECT_FALSE(inspector.BInvisible->Down());
    EXPECT_EQ(inspector.CurrentControl, cod->Parent());
}

TEST_F(ObjInspectorTest, TheDocumentationComesFromTheConfiguredHost)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    SetProgramFolder(program.path());
    const auto restore = qScopeGuard([] { SetProgramFolder(QString()); });
    const QString path = QStringLiteral("/KXQSuite/Documentatie/DESIGN/KXQ%20-%20Machete.pdf");
    {
        TKvxScriptedBoxes boxes;
        boxes.Answer(mrOk);
        Click(Inspector().BDocumentatieControale);
        ASSERT_EQ(boxes.Shown.size(), 1u);
        EXPECT_EQ(boxes.Shown[0].Text, QStringLiteral("Documentatia nu este configurata."));
    }
    struct TCase
    {
        const char *Host;
        const char *Url;
    };
    const TCase cases[] = {
        {"docs.example.ro:8080",
         "http://docs.example.ro:8080/KXQSuite/Documentatie/DESIGN/KXQ%20-%20Machete.pdf"},
        {"evil.ro/x?y", ""},
        {"", ""},
    };
    for (const TCase &c : cases) {
        QFile ini(program.filePath(QStringLiteral("Defaults.Ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Documentatie]\r\nHost=") + c.Host + "\r\n");
        ini.close();
        EXPECT_EQ(DesignDocumentUrl(path), QString::fromLatin1(c.Url)) << c.Host;
    }
}

} // namespace
