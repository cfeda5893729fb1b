/*
 * Exercises the controls that live in column titles, from their properties through creation and
 * painting to clicks. A test sets the title's ButtonProps and activates them, which makes the
 * control; Draw then hands it the cell rectangle, and the real control is moved or hidden only
 * once the event loop runs. Tests that check geometry or visibility therefore show the form and
 * call Settle between painting and looking. The remaining tests cover names, tags, captions and
 * the enabled state, which can be read without a paint.
 */
#include "KvxColumnsGrid.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "platform/toolkit/Forms.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class KvxDBColumnTitles : public KvxTableFixture
{
protected:
    // The image source is set up once for the whole suite and released after its last test, not
    // once per test.
    static void SetUpTestSuite() { InitKvxImageSource(); }
    static void TearDownTestSuite() { DoneKvxImageSource(); }
    void SetUp() override
    {
        KvxTableFixture::SetUp();
        Grid = new TestColumnsGrid(Form.get());
        // The name matters: it becomes part of the names given to the title controls, as in
        // Ctrl_Grid_Name.
        Grid->SetName(QStringLiteral("Grid"));
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 380, 180);
        Grid->SetDataSource(Source);
        Column = Grid->AddColumn(QStringLiteral("Name"));
    }
    void TearDown() override
    {
        UnattendedMode = false;
        KvxTableFixture::TearDown();
    }
    // Activates the column title's control with the given alignment and size.
    TKvxDBColumnTitleCtrl *ActiveCtrl(TKvxDBColumn *column, TAlign align = alRight,
                                      TKvxDBColumnTitleCtrlType type = ctctButton)
    {
        TKvxDBColumnTitleCtrlProps *props = column->Title()->ButtonProps();
        // Type and alignment are set while the properties are still inactive, so activation makes
        // the right kind of control at once. The result can be null, for example in unattended
        // mode, hence the ASSERT_NE in many callers.
        props->SetCtrlType(type);
        props->SetAlign(align);
        props->SetActive(true);
        return column->Title()->Ctrl();
    }
    // Runs the events already queued, which is when placement or hiding deferred by a paint takes
    // effect.
    static void Settle() { QCoreApplication::processEvents(); }

    TestColumnsGrid *Grid = nullptr;
    TKvxDBColumn *Column = nullptr;
};

TEST_F(KvxDBColumnTitles, InactivePropertiesNeverMakeAControl)
{
    TKvxDBColumnTitle *title = Column->Title();
    EXPECT_EQ(title->Font()->Height(), -11);
    // Neither changed properties nor an explicit rebuild may create a control while Active is
    // false.
    title->ButtonProps()->SetWidth(20);
    title->ButtonProps()->SetCaption(QStringLiteral("x"));
    title->RebuildTitleCtrl();
    EXPECT_FALSE(title->HasCtrl());

    UnattendedMode = true;
    // In unattended mode the activation itself is refused: Active reads back false, so no later
    // rebuild finds anything to create.
    title->ButtonProps()->SetActive(true);
    EXPECT_FALSE(title->ButtonProps()->Active());
    EXPECT_FALSE(title->HasCtrl());
}

TEST_F(KvxDBColumnTitles, AlignRectTable)
{
    TKvxDBColumnTitleCtrl *ctrl = ActiveCtrl(Column);
    ASSERT_NE(ctrl, nullptr);
    Column->SetWidth(200);
    // QRect's corner points are inclusive, so this cell is 100 pixels wide and 20 high.
    const QRect cell(QPoint(0, 0), QPoint(99, 19));
    // With Width 10, alRight starts at 99 - 10 + 1 = 90, while alLeft ends at 0 + 10 = 10 and so
    // spans 11 pixels. alNone and alCustom ignore the cell's edges and run from (3, 2) to (3 + 10,
    // 2 + 6) = (13, 8).
    struct Case
    {
        TAlign Align;
        QRect Expected;
    };
    // Left 3, Top 2, Width 10, Height 6.
    const Case cases[] = {
        {alTop, QRect(QPoint(3, 0), QPoint(99, 5))},
        {alBottom, QRect(QPoint(3, 14), QPoint(99, 19))},
        {alLeft, QRect(QPoint(0, 0), QPoint(10, 19))},
        {alRight, QRect(QPoint(90, 0), QPoint(99, 19))},
        {alNone, QRect(QPoint(3, 2), QPoint(13, 8))},
        {alCustom, QRect(QPoint(3, 2), QPoint(13, 8))},
    };
    TKvxDBColumnTitleCtrlProps *props = ctrl->CtrlProps();
    props->SetLeft(3);
    props->SetTop(2);
    props->SetWidth(10);
    props->SetHeight(6);
    // One Draw supplies the cell for the whole table; AlignRect works from the remembered
    // rectangle, so changing the alignment needs no further paint.
    ctrl->Draw(cell);
    for (const Case &c : cases) {
        props->SetAlign(c.Align);
        EXPECT_EQ(ctrl->AlignRect(), c.Expected) << int(c.Align);
    }
    // alClient takes the cell, less 8 pixels for a column with a remark.
    props->SetAlign(alClient);
    // Measured before the remark is set, so the check rests on the difference of 8 and not on an
    // absolute width.
    const int plain = ctrl->AlignRect().width();
    Column->SetObservatii(QStringLiteral("nota"));
    EXPECT_EQ(ctrl->AlignRect().width(), plain - 8);
}

// The control is placed after the paint that gave it its cell, never during it.
TEST_F(KvxDBColumnTitles, GeometryFollowsThePaint)
{
    Form->Show();
    TKvxDBColumnTitleCtrl *ctrl = ActiveCtrl(Column);
    ASSERT_NE(ctrl, nullptr);
    // Lets the work queued by activation finish first, so that the bounds taken next are stable
    // and any later move comes from the Draw below.
    Settle();
    const QRect before = ctrl->Control()->BoundsRect();
    ctrl->Draw(QRect(QPoint(0, 0), QPoint(99, 17)));
    // Draw only records the cell: ParentRect changes at once, the control's bounds do not.
    EXPECT_EQ(ctrl->Control()->BoundsRect(), before);
    EXPECT_EQ(ctrl->ParentRect(), QRect(QPoint(0, 0), QPoint(99, 17)));
    Settle();
    // The cell spans 0 to 99 and 0 to 17, so a right-aligned control 10 wide starts at 90 and is
    // 18 high.
    EXPECT_EQ(ctrl->Control()->BoundsRect(), QRect(90, 0, 10, 18));
    EXPECT_TRUE(ctrl->Control()->Visible());

    Column->SetVisible(false);
    // Called outside a paint, so the control of a hidden column disappears at once, without
    // waiting for Settle.
    ctrl->UpdateTitleControl();
    EXPECT_FALSE(ctrl->Control()->Visible());
}

// A control whose title control no longer wants it skips its paint and hides after it.
TEST_F(KvxDBColumnTitles, HidingWaitsForThePaintToEnd)
{
    Form->Show();
    TKvxDBColumnTitleCtrl *ctrl = ActiveCtrl(Column, alRight, ctctCheckbox);
    ctrl->Draw(QRect(QPoint(0, 0), QPoint(99, 17)));
    Settle();
    ASSERT_TRUE(ctrl->Control()->Visible());
    // This clears the wish to be shown on the title control; the real control still reports
    // visible through the repaint and hides only when the queued events run.
    ctrl->SetVisible(false);
    ctrl->Control()->Repaint();
    EXPECT_TRUE(ctrl->Control()->Visible());
    Settle();
    EXPECT_FALSE(ctrl->Control()->Visible());
}

TEST_F(KvxDBColumnTitles, ClickRelayAndDisabledControls)
{
    TKvxDBColumnTitleCtrl *ctrl = ActiveCtrl(Column);
    ASSERT_NE(ctrl, nullptr);
    QObject *clicked = nullptr;
    int clicks = 0;
    Column->OnTitleButtonClick = [&](QObject *sender) {
        clicked = sender;
        ++clicks;
    };
    auto *button = qobject_cast<TKvxDBColumnTitleButton *>(ctrl->Control());
    ASSERT_NE(button, nullptr);
    // A click while the dataset's controls are disabled is dropped, not postponed: after
    // EnableControls the next click brings the count to 1, not 2.
    Table->DisableControls();
    button->Click();
    EXPECT_EQ(clicks, 0);
    Table->EnableControls();
    button->Click();
    EXPECT_EQ(clicks, 1);
    // The handler's sender is the button itself, not the column or its title.
    EXPECT_EQ(clicked, button);
}

TEST_F(KvxDBColumnTitles, CheckboxStateSurvivesARebuild)
{
    TKvxDBColumnTitleCtrl *ctrl = ActiveCtrl(Column, alRight, ctctCheckbox);
    ASSERT_NE(ctrl, nullptr);
    auto *box = qobject_cast<TKvxDBColumnTitleCheckbox *>(ctrl->Control());
    ASSERT_NE(box, nullptr);
    // Toggling writes the state back to the properties, and a rebuild applies them to the control
    // again. Without the write-back the rebuild would clear the tick.
    box->Toggle();
    EXPECT_TRUE(ctrl->CtrlProps()->Checked());
    EXPECT_TRUE(Column->Title()->ButtonProps()->Checked());
    Column->Title()->RebuildTitleCtrl();
    // box is read again after the rebuild, so the rebuild has to keep the existing control and not
    // replace it.
    EXPECT_TRUE(box->Checked());
}

TEST_F(KvxDBColumnTitles, ButtonTags)
{
    auto tagOf = [](TKvxDBColumnTitleCtrl *ctrl) { return ctrl->Control()->Tag(); };
    TKvxDBColumnTitleCtrl *plain = ActiveCtrl(Column);
    EXPECT_EQ(tagOf(plain), -9999);
    // The kind counts from the next update on.
    Column->Title()->ButtonProps()->SetKind(mkYes);
    // SetKind alone does not promise a new tag; the rebuild applies it to the same control, whose
    // tag goes from -9999 to -9900.
    Column->Title()->RebuildTitleCtrl();
    EXPECT_EQ(tagOf(plain), -9900);

    TKvxDBColumn *autoComplete = Grid->AddColumn(QStringLiteral("Name"));
    // The column's role is set before activation because the tag is read straight after the
    // control is made, with no rebuild in between.
    autoComplete->SetIsAutoComplete(true);
    EXPECT_EQ(tagOf(ActiveCtrl(autoComplete)), -9990);

    TKvxDBColumn *selector = Grid->AddColumn(QString());
    // A selector column needs no field. Its button carries tag 0 and has coloured, centred glyph
    // drawing switched on.
    selector->SetIsSelector(true);
    TKvxDBColumnTitleCtrl *ctrl = ActiveCtrl(selector);
    EXPECT_EQ(tagOf(ctrl), 0);
    auto *button = static_cast<TKvxDBColumnTitleButton *>(ctrl->Control());
    EXPECT_TRUE(button->Glyph_UseColor());
    EXPECT_TRUE(button->Centered());
}

// Two columns on one field, a field whose name holds "#" and an unbound column all get a
// named, working control.
TEST_F(KvxDBColumnTitles, ControlNamesAreValidAndUnique)
{
    // The repeated "Name" forces a clash, "COD#" holds a character not allowed in an identifier,
    // and the empty field name leaves nothing to append.
    TKvxDBColumn *columns[] = {Column, Grid->AddColumn(QStringLiteral("Name")),
                               Grid->AddColumn(QStringLiteral("COD#")), Grid->AddColumn(QString())};
    QStringList names;
    int clicks = 0;
    for (TKvxDBColumn *column : columns) {
        column->OnTitleButtonClick = [&](QObject *) { ++clicks; };
        TKvxDBColumnTitleCtrl *ctrl = ActiveCtrl(column);
        ASSERT_NE(ctrl, nullptr);
        ASSERT_NE(ctrl->Control(), nullptr);
        EXPECT_TRUE(IsValidIdent(ctrl->Name())) << ctrl->Name().toStdString();
        EXPECT_TRUE(IsValidIdent(ctrl->Control()->Name())) << ctrl->Control()->Name().toStdString();
        // Finding the control by name through the grid shows that the grid owns it and that the
        // name leads to this control and not to its namesake.
        EXPECT_EQ(Grid->FindComponent(ctrl->Name()), ctrl);
        names << ctrl->Name();
        static_cast<TKvxDBColumnTitleButton *>(ctrl->Control())->Click();
    }
    EXPECT_EQ(clicks, 4);
    // The pattern is "Ctrl_", the grid's name, "_" and the field: a second "Name" gets the suffix
    // _2, the "#" turns into "_", and an empty field leaves "Ctrl_Grid_".
    EXPECT_EQ(names,
              (QStringList{"Ctrl_Grid_Name", "Ctrl_Grid_Name_2", "Ctrl_Grid_COD_", "Ctrl_Grid_"}));
}

TEST_F(KvxDBColumnTitles, PatchCaption)
{
    TKvxDBColumnTitle *title = Column->Title();
    // The steps add sources in rising priority: the field's display label, then OriginalFieldName,
    // which here restores the casing "Name", then a caption set on the title. A column whose field
    // does not exist falls back to its field name.
    Table->FieldByName(QStringLiteral("Name"))->SetDisplayLabel(QStringLiteral("NAME"));
    EXPECT_EQ(title->PatchCaption(), QStringLiteral("NAME"));
    Column->OriginalFieldName = QStringLiteral("Name");
    EXPECT_EQ(title->PatchCaption(), QStringLiteral("Name"));
    title->SetCaption(QStringLiteral("Nume"));
    EXPECT_EQ(title->PatchCaption(), QStringLiteral("Nume"));
    TKvxDBColumn *unbound = Grid->AddColumn(QStringLiteral("Absent"));
    EXPECT_EQ(unbound->Title()->PatchCaption(), QStringLiteral("Absent"));
}

TEST_F(KvxDBColumnTitles, ControlEnabledOnlyWhereTheColumnIsWritable)
{
    // Read-only is set before activation, so the control must already be disabled when it is made.
    Column->SetReadOnly(true);
    TKvxDBColumnTitleCtrl *ctrl = ActiveCtrl(Column);
    EXPECT_FALSE(ctrl->Control()->Enabled());
    // A later change of the properties keeps it so.
    Column->Title()->ButtonProps()->SetCaption(QStringLiteral("x"));
    EXPECT_FALSE(ctrl->CtrlProps()->Enabled());
    EXPECT_FALSE(ctrl->Control()->Enabled());
    TKvxDBColumn *kept = Grid->AddColumn(QStringLiteral("Name"));
    kept->SetReadOnly(true);
    // This flag exempts the button from the column's read-only state, and it too is set before the
    // control is created.
    kept->ButtonNotReadOnly = true;
    EXPECT_TRUE(ActiveCtrl(kept)->Control()->Enabled());
}

} // namespace
