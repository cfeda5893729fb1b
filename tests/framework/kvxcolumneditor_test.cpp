// The column editor over a shown grid, answered through the scripted modal runner: the
// numbering it gives the columns when it opens, its lists, the detail controls on one or many
// columns, dragging lines by the mouse, and what OK writes back per list.

#include "KvxDBGridFixture.h"
#include "KvxScriptedBoxes.h"
#include "SelColorPicker.h"

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/grid/KvxColumnEditor.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/DragDrop.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#include <functional>
#include <vector>

using ColumnEditorRules::ShowNumbering;
using ColumnEditorRules::TColumnTraits;

// Numbers run through the groups base, selector, principal, secondary and tertiary, with visible
// columns before hidden ones inside a group. A result of -1 means the column is given no new
// index.
TEST(ColumnEditorRules, ShowNumberingByGroups)
{
    // v visible by choice, h hidden, x cannot take the cursor; s/t secondary/tertiary.
    const auto traits = [](const char *spec) {
        // A column takes two characters: the first sets visibility and cursor access, the second
        // the set. "." means neither secondary nor tertiary, and "S" merely marks the selector for
        // the reader, as the separator index is passed apart.
        std::vector<TColumnTraits> columns;
        for (const char *c = spec; *c; c += 2) {
            TColumnTraits t;
            t.OldVisible = c[0] != 'h';
            t.CanSelect = c[0] != 'x';
            t.IsSecondary = c[1] == 's';
            t.IsTertiary = c[1] == 't';
            columns.push_back(t);
        }
        return columns;
    };
    struct TCase
    {
        const char *What;
        const char *Spec;
        int Sep;
        std::vector<int> Expected;
    };
    // In the long case the base columns 1 and 0 get 0 and 1, and the selector stays at 2.
    // Principal column 5 gets 3, secondary 6 (visible) and 3 (hidden) get 4 and 5, tertiary 4 and
    // 7 get 6 and 7. In the gap case index 1 stays unused, since the selector keeps 2.
    const TCase cases[] = {
        {"no selector: visible, then hidden", "v.h.v.h.", -1, {0, 2, 1, 3}},
        {"a column that cannot take the cursor keeps its index", "v.x.h.", -1, {0, -1, 1}},
        {"with a selector: base groups, the selector at its index, then the sets",
         "h.v.S.hsvtv.vsht",
         2,
         {1, 0, 2, 5, 6, 3, 4, 7}},
        {"a skipped base column leaves a gap before the selector", "x.v.S.v.", 2, {-1, 0, 2, 3}},
        {"an empty grid", "", -1, {}},
        {"only the selector", "S.", 0, {0}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ShowNumbering(traits(c.Spec), c.Sep), c.Expected);
    }
    EXPECT_EQ(ColumnEditorRules::ItemText(QStringLiteral("DATA emiterii")),
              QStringLiteral("Data emiterii"));
    EXPECT_EQ(ColumnEditorRules::ItemText(QString()), QString());
}

namespace {

class KvxColumnEditorTest : public KvxDBGridTest
{
protected:
    void SetUp() override
    {
        KvxDBGridTest::SetUp();
        // The table is closed before its field definitions grow, then created again so that the
        // new fields exist for the columns built on them.
        Table->Close();
        Table->FieldDefs().Add(QStringLiteral("Pret"), ftFloat);
        Table->FieldDefs().Add(QStringLiteral("Sel"), ftString, 1);
        Table->CreateDataSet();
        Table->FieldByName(QStringLiteral("Pret"))->SetDisplayFormat(QStringLiteral("0.00"));
        for (int i = 0; i < Grid->Columns()->Count(); ++i)
            Grid->Column(i)->OldVisible = true;
    }

    // The fixture's columns (ID, Name, Stare) and Pret, with a selector Sel before Stare and
    // Pret when withSelector, Stare secondary.
    void Build(bool withSelector)
    {
        // Added last, so the order is ID, Name, Stare, Pret. Sel is then also appended and moved
        // to index 2, which leaves ID and Name before it as the base columns.
        Grid->AddColumn(QStringLiteral("Pret"))->OldVisible = true;
        if (withSelector) {
            TKvxDBColumn *sel = Grid->AddColumn(QStringLiteral("Sel"));
            sel->SetIsSelector(true);
            sel->OldVisible = true;
            sel->SetIndex(2);
            Col("Stare")->SetIsSecondary(true);
        }
        for (int i = 0; i < Grid->Columns()->Count(); ++i) {
            // Upper-case captions make the conversion visible: the lists are expected to show "Id"
            // for "ID".
            Grid->Column(i)->Title()->SetCaption(Grid->Column(i)->FieldName().toUpper());
            // As reading a layout does: the switches become unset and their setters act.
            Grid->Column(i)->ResetLayoutSwitches();
        }
        Grid->InitForLoaded();
        Open(2);
    }
    TKvxDBColumn *Col(const char *name) const
    {
        return Grid->GetColumnByFieldName(QString::fromLatin1(name));
    }
    QString Order() const
    {
        QStringList names;
        for (int i = 0; i < Grid->Columns()->Count(); ++i)
            names << Grid->Column(i)->FieldName();
        return names.join(QLatin1Char(' '));
    }
    static QString Lines(const TCheckListBox *list)
    {
        QStringList lines;
        for (int i = 0; i < list->Count(); ++i)
            lines << (list->Checked(i) ? QStringLiteral("+") : QStringLiteral("-")) +
                         list->Items()->Strings(i);
        return lines.join(QLatin1Char(' '));
    }
    // Runs the editor, answering it with answer (which closes it or leaves it to Cancel).
    void RunEditor(const std::function<void(TFrmSelCol &)> &answer, bool viewMode = false)
    {
        // Lives for the whole modal run; the answer must be queued before the editor is shown,
        // because the call returns after the form has closed.
        TKvxScriptedBoxes boxes;
        boxes.Runner->Answer([&](TCustomForm &form) {
            // Relies on the column editor being the form that runs; another modal form at this
            // point would make the cast invalid.
            auto &editor = static_cast<TFrmSelCol &>(form);
            answer(editor);
            // An answer that sets no result is turned into Cancel, which keeps the modal run from
            // being left without one.
            if (editor.ModalResult() == mrNone)
                editor.SetModalResult(mrCancel);
        });
        ShowColumnEditor(Grid, viewMode);
        // A queued answer left over would mean the editor never opened and the checks inside the
        // answer never ran.
        EXPECT_EQ(boxes.Runner->Pending(), 0u);
    }
    // The click handler is called directly after the index is set, since that handler brings the
    // detail controls to the new line.
    static void Select(TFrmSelCol &editor, TCheckListBox *list, int index)
    {
        list->SetItemIndex(index);
        editor.BazaClick(list);
    }
};

} // namespace

// Before the editor opens the order is ID, Name, Sel, Stare, Pret. Columns before the selector
// fill the base list; those after it go to the principal list unless marked secondary or tertiary.
TEST_F(KvxColumnEditorTest, OpensNumberedListsAndOkWritesTheSets)
{
    Build(true);
    Col("Name")->OldVisible = false;
    ASSERT_EQ(Grid->SeparatorColumn(), 2);
    RunEditor([&](TFrmSelCol &editor) {
        EXPECT_EQ(editor.LName->Caption(), Grid->SaveName);
        EXPECT_FALSE(editor.Slim);
        EXPECT_EQ(Lines(editor.Baza), QStringLiteral("+Id -Name"));
        EXPECT_EQ(Lines(editor.Principale), QStringLiteral("+Pret"));
        EXPECT_EQ(Lines(editor.Secundare), QStringLiteral("+Stare"));
        EXPECT_EQ(editor.Tertiare->Count(), 0);
        // Pret moves from the principal to the secondary list, before Stare; Name is shown.
        TStrings *from = editor.Principale->Items();
        // The line's object travels with its text, and both are read before the line is deleted
        // from the old list.
        editor.Secundare->Items()->InsertObject(0, from->Strings(0), from->Objects(0));
        editor.Secundare->SetChecked(0, true);
        from->Delete(0);
        editor.Baza->SetChecked(1, true);
        editor.btOK->Click();
    });
    EXPECT_EQ(Order(), QStringLiteral("ID Name Sel Pret Stare"));
    EXPECT_EQ(Grid->SeparatorColumn(), 2);
    EXPECT_TRUE(Col("Pret")->IsSecondary());
    EXPECT_TRUE(Col("Name")->OldVisible);
    EXPECT_FALSE(Col("ID")->DynamicWidth()) << "base columns do not share the room";
    EXPECT_TRUE(Col("Pret")->DynamicWidth());
    EXPECT_EQ(Col("Sel")->InternalIndex, 2);

    // Cancel keeps the detail changes but no list change.
    RunEditor([&](TFrmSelCol &editor) {
        Select(editor, editor.Baza, 0);
        editor.eTit->SetText(QStringLiteral("Cod intern"));
        editor.eTitExit(editor.eTit);
        editor.Baza->SetChecked(0, false);
    });
    EXPECT_EQ(Col("ID")->Titlu(), QStringLiteral("Cod intern"));
    EXPECT_TRUE(Col("ID")->OldVisible);
}

// With no selector there are no sets to choose between: the editor shrinks to its base list, and
// after OK all listed columns share the room and none is secondary.
TEST_F(KvxColumnEditorTest, WithoutSelectorOnlyTheBaseListAndEveryColumnShares)
{
    Build(false);
    Col("Stare")->SetCanSelect(false);
    RunEditor([&](TFrmSelCol &editor) {
        EXPECT_TRUE(editor.Slim);
        EXPECT_FALSE(editor.PPrincipale->Visible());
        EXPECT_EQ(editor.Width(), editor.PBaza->Width() + editor.WSuplim);
        EXPECT_EQ(Lines(editor.Baza), QStringLiteral("+Id +Name +Pret"))
            << "a column that cannot take the cursor is not listed";
        editor.btOK->Click();
    });
    for (const char *name : {"ID", "Name", "Pret"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Col(name)->DynamicWidth());
        EXPECT_FALSE(Col(name)->IsSecondary());
    }
}

// Detail changes reach the selected lines, or the shown column when none is selected. The switches
// have three states: negative is unset and shows grayed, 0 is unchecked, 1 is checked.
TEST_F(KvxColumnEditorTest, DetailsActOnSelectedLinesOrTheShownColumn)
{
    Build(false);
    Col("Name")->SetColBold(-1);
    RunEditor([&](TFrmSelCol &editor) {
        TCheckListBox *list = editor.Baza;
        // Nothing current: "?" and nothing changes.
        list->SetItemIndex(-1);
        editor.BazaClick(list);
        EXPECT_EQ(editor.LColoana->Caption(), QStringLiteral("?"));
        EXPECT_EQ(editor.ObsCol, nullptr);

        Select(editor, list, 1);
        EXPECT_EQ(editor.LColoana->Caption(), QStringLiteral("NAME"));
        EXPECT_EQ(editor.CBold->State(), cbGrayed) << "an unset switch shows grayed";
        EXPECT_EQ(editor.TBold->State(), cbGrayed);
        // None selected: only the shown column.
        editor.CBold->SetState(cbChecked);
        EXPECT_EQ(Col("Name")->ColBold(), 1);
        EXPECT_LT(Col("ID")->ColBold(), 0);
        // Two selected: both (the list: Id, Name, Stare, Pret).
        list->SetSelected(0, true);
        list->SetSelected(3, true);
        editor.TBold->SetState(cbUnchecked);
        EXPECT_EQ(Col("ID")->TitluBold(), 0);
        EXPECT_EQ(Col("Pret")->TitluBold(), 0);
        EXPECT_LT(Col("Name")->TitluBold(), 0);
        editor.TLeft->SetState(cbChecked);
        EXPECT_EQ(Col("Pret")->TitluLeft(), 1);
        // Unlike the bold switches, this one has no unset result: graying it stores 0.
        editor.TLeft->SetState(cbGrayed);
        EXPECT_EQ(Col("ID")->TitluLeft(), 0) << "a grayed left title is no left title";
        {
            // The picker's answer has to be queued on the running modal runner before the click,
            // because the click opens the picker and waits for it.
            TPickerSession picker(&static_cast<TScriptedModalRunner &>(ModalRunner()));
            picker.Pick(clYellow);
            editor.CColor->Click();
        }
        EXPECT_EQ(Col("ID")->Color(), clYellow);
        EXPECT_EQ(Col("Pret")->Color(), clYellow);
        EXPECT_EQ(Col("ID")->ZebraColor, 0);

        // The remark goes to the shown column only, cut to 250 characters; a float field
        // shows its own display format.
        Select(editor, list, 3);
        EXPECT_EQ(editor.eFormat->Text(), QStringLiteral("0.00"));
        // 300 characters go in, 250 are kept. The text is stored when the box is left, so the exit
        // handler is called by hand.
        editor.MObs->SetText(QString(300, QLatin1Char('r')));
        editor.MObsExit(editor.MObs);
        editor.SetModalResult(mrOk);
    });
    EXPECT_EQ(Col("Pret")->Observatii().size(), 250);
    EXPECT_TRUE(Col("ID")->Observatii().isEmpty());
}

TEST_F(KvxColumnEditorTest, ViewModeHidesColoursAndLeftTitle)
{
    Build(true);
    RunEditor(
        [&](TFrmSelCol &editor) {
            EXPECT_FALSE(editor.PColors->Visible());
            EXPECT_FALSE(editor.TLeft->Visible());
            EXPECT_TRUE(editor.CBold->Visible());
        },
        true);
    // A second run in normal mode shows that the hidden panel does not carry over from the earlier
    // view-mode run.
    RunEditor([&](TFrmSelCol &editor) { EXPECT_TRUE(editor.PColors->Visible()); });
}

// A drop on a line inserts before that line, a drop below the last line appends, and a drop
// outside the lists is ignored. The check mark has to move with its line in each case.
TEST_F(KvxColumnEditorTest, DraggingLinesByTheMouseKeepsTheirCheckMarks)
{
    Build(true);
    Col("Name")->OldVisible = false;
    RunEditor([&](TFrmSelCol &editor) {
        // Drags are given in screen coordinates, since they can start in one control and end in
        // another.
        const auto lineCenter = [](TCheckListBox *list, int index) {
            return list->ClientToScreen(list->ItemRect(index).center());
        };
        QWidget *baza = editor.Baza->Handle();
        // Within a list: Name (unchecked) moves before Id.
        TestMouse::Drag(baza, lineCenter(editor.Baza, 1), lineCenter(editor.Baza, 0));
        EXPECT_EQ(Lines(editor.Baza), QStringLiteral("-Name +Id"));
        // Between lists: Id goes below the end of the principal list, checked as it was.
        const QPoint belowEnd = editor.Principale->ClientToScreen(
            editor.Principale->ItemRect(editor.Principale->Count() - 1).center() +
            QPoint(0, 2 * editor.Principale->ItemHeight()));
        TestMouse::Drag(baza, lineCenter(editor.Baza, 1), belowEnd);
        EXPECT_FALSE(Dragging());
        EXPECT_EQ(Lines(editor.Baza), QStringLiteral("-Name"));
        EXPECT_EQ(Lines(editor.Principale), QStringLiteral("+Pret +Id"));
        // Name, unchecked, dropped on the principal list's first line goes before Pret.
        TestMouse::Drag(baza, lineCenter(editor.Baza, 0), lineCenter(editor.Principale, 0));
        EXPECT_EQ(Lines(editor.Baza), QString());
        EXPECT_EQ(Lines(editor.Principale), QStringLiteral("-Name +Pret +Id"));
        // Back by the mouse, and a drop outside any list changes nothing.
        TestMouse::Drag(editor.Principale->Handle(), lineCenter(editor.Principale, 0),
                        editor.Baza->ClientToScreen({20, 5}));
        TestMouse::Drag(baza, lineCenter(editor.Baza, 0), editor.btOK->ClientToScreen({5, 5}));
        EXPECT_FALSE(Dragging());
        EXPECT_EQ(Lines(editor.Baza), QStringLiteral("-Name"));
        EXPECT_EQ(Lines(editor.Principale), QStringLiteral("+Pret +Id"));
        editor.btOK->Click();
    });
    // ID moved from the base list to the principal one, so OK turns on its sharing of the room;
    // the final order follows the lists as the drags left them.
    EXPECT_TRUE(Col("ID")->DynamicWidth()) << "a principal column shares the room";
    EXPECT_EQ(Order(), QStringLiteral("Name Sel Pret ID Stare"));
}
