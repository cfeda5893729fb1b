// The grid's column sets behind the selector column and the fitting of its columns, as tables
// of widths and of sets shown, on an offscreen grid; columns dragged across the selector are
// moved by the grid itself.

#include "KvxDBGridFixture.h"

#include <vector>

namespace {

class TSetsGrid : public TKvxDBGrid
{
public:
    using TCustomGrid::MoveColumn;
    using TKvxDBGrid::TKvxDBGrid;
};

// One column: its field name, width and kind: 'p' principal, 'S' the selector, 's' secondary,
// 't' tertiary; dynamic: takes part in the width sharing.
struct TCol
{
    const char *Name;
    int Width;
    char Kind = 'p';
    bool Dynamic = true;
};

class KvxDBGridColumnSetsTest : public KvxDBGridTest
{
protected:
    // The base fixture's form is reused, its own grid hidden, and a second grid put on it. Tests
    // with tables of cases call TearDown and SetUp between rows, so this has to work more than
    // once, and Sets then points to the newest grid.
    void SetUp() override
    {
        KvxDBGridTest::SetUp();
        Form->SetBounds(0, 0, 900, 400);
        Grid->SetVisible(false);
        Sets = new TSetsGrid(Form.get());
        Sets->SetParent(Form.get());
        Sets->SetBounds(0, 0, 800, 300);
    }

    // The columns, counted into their sets as after loading; every column shown by choice.
    void Build(const std::vector<TCol> &cols)
    {
        for (const TCol &col : cols) {
            TKvxDBColumn *column = Sets->AddColumn(QString::fromLatin1(col.Name));
            column->SetWidth(col.Width);
            column->SetIsSelector(col.Kind == 'S');
            column->SetIsSecondary(col.Kind == 's');
            column->SetIsTertiary(col.Kind == 't');
            column->SetDynamicWidth(col.Dynamic);
            column->OldVisible = true;
        }
        // Comes after the last column, because the sets are counted and the selector is shaped
        // from the flags given above.
        Sets->InitForLoaded();
    }
    TKvxDBColumn *Col(const char *name) const
    {
        return Sets->GetColumnByFieldName(QString::fromLatin1(name));
    }
    // Sizes the grid so that spare pixels are left beside the shown columns.
    void LeaveSpare(int spare)
    {
        // The used width is the fixed part plus each visible column with its grid line; a negative
        // spare makes the grid too narrow by that much. Call it after Build, since it measures the
        // columns as they stand.
        int used = Sets->FixDim();
        for (int i = 0; i < Sets->Columns()->Count(); ++i)
            if (Sets->Column(i)->Visible())
                used += Sets->Column(i)->Width() + Sets->ColLineWidth;
        Sets->SetWidth(used + spare);
    }
    std::vector<int> Widths() const
    {
        // Hidden columns are included, so an expected list needs one width for every column.
        std::vector<int> widths;
        for (int i = 0; i < Sets->Columns()->Count(); ++i)
            widths.push_back(Sets->Column(i)->Width());
        return widths;
    }
    QString Shown() const
    {
        QString names;
        for (int i = 0; i < Sets->Columns()->Count(); ++i)
            if (Sets->Column(i)->Visible())
                names += Sets->Column(i)->FieldName() + QLatin1Char(' ');
        return names.trimmed();
    }
    QString Hint() const
    {
        return Sets->Column(Sets->SeparatorColumn())->Title()->ButtonProps()->Hint();
    }

    TSetsGrid *Sets = nullptr;
};

} // namespace

TEST_F(KvxDBGridColumnSetsTest, FittingSharesTheRoomHalvesToEven)
{
    struct TCase
    {
        const char *What;
        std::vector<int> Start;
        int Spare;
        std::vector<int> Expected;
    };
    // Trace of 5 spare pixels over three columns: 5/3 rounds to 2, which hands out 6, and the one
    // too many is taken back from the first, giving 51, 52, 52. Trace of -30 over 100, 30, 25:
    // only the first can give up 10 and stay above 20; the other 20 pixels go one by one in turns,
    // first down to 85, 25, 20, then from the two wider ones to 82, 23, 20.
    const TCase cases[] = {
        {"2 candidates, 5 spare: share 2, rest 1", {50, 50}, 5, {53, 52}},
        {"3 candidates, 5 spare: share 2, rest -1", {50, 50, 50}, 5, {51, 52, 52}},
        {"2.5 rounds to 2 when shrinking too", {50, 50}, -5, {47, 48}},
        {"a column narrower than 20 is widened to 20 out of the room", {10, 50}, 0, {20, 40}},
        {"the first pass takes no column to 20 or less; the rest comes in turns from those wider "
         "than 20",
         {100, 30, 25},
         -30,
         {82, 23, 20}},
        {"too little room: no column below 20, the rest stays with the scroll bar",
         {30, 30},
         -100,
         {20, 20}},
        {"spare pixels nobody may take go to the last column", {20, 20, 20}, 1, {20, 20, 21}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh form and grid for each row, as widths and sets would carry over; the test
        // framework's own TearDown then ends the last row.
        TearDown();
        SetUp();
        std::vector<TCol> cols;
        static const char *const names[] = {"A", "B", "C"};
        for (size_t i = 0; i < c.Start.size(); ++i)
            cols.push_back({names[i], c.Start[i]});
        Build(cols);
        LeaveSpare(c.Spare);
        Sets->ExpandToGridWidth();
        EXPECT_EQ(Widths(), c.Expected);
    }
}

TEST_F(KvxDBGridColumnSetsTest, FittingLeavesFixedColumnsAndCanBeSwitchedOff)
{
    Build({{"A", 50, 'p', false}, {"B", 50}, {"C", 50}});
    LeaveSpare(10);
    // Each of the two switches is tried alone: CutExpand is cleared before the working mode is
    // set, so the second check cannot pass because of the first.
    Sets->CutExpand = true;
    Sets->ExpandToGridWidth();
    EXPECT_EQ(Widths(), (std::vector<int>{50, 50, 50}));
    Sets->CutExpand = false;
    Sets->SetGridWorkingMods(gwmAutoResizeOnColChange);
    Sets->ExpandToGridWidth();
    EXPECT_EQ(Widths(), (std::vector<int>{50, 50, 50}));
    Sets->SetGridWorkingMods({});
    // With both switches off, the 10 spare pixels are split between B and C, 5 each; A stays at
    // 50.
    Sets->ExpandToGridWidth();
    EXPECT_EQ(Widths(), (std::vector<int>{50, 55, 55})) << "only DynamicWidth columns share";
    EXPECT_EQ(Sets->SeparatorMode, smsNone);
}

TEST_F(KvxDBGridColumnSetsTest, FittingSharesOnlyAmongTheSetShown)
{
    Build({{"A", 40, 'p', false}, {"Sel", 30, 'S'}, {"P", 50}, {"S", 50, 's'}});
    ASSERT_EQ(Sets->SeparatorMode, smsPrincipale);
    EXPECT_EQ(Col("Sel")->Width(), 14) << "the selector is 14 px wide";
    // Only the principal set is visible, so S is left out of the sum and P alone receives the 8
    // pixels: 50 becomes 58.
    LeaveSpare(8);
    Sets->ExpandToGridWidth();
    EXPECT_EQ(Widths(), (std::vector<int>{40, 14, 58, 50}));
    EXPECT_FALSE(Col("S")->Visible());
}

TEST_F(KvxDBGridColumnSetsTest, SelectorButtonCyclesTheSetsByTheirCounts)
{
    struct TCase
    {
        const char *What;
        std::vector<TCol> Cols;
        // The columns shown after the reset and after each click, with the next click's hint.
        std::vector<std::pair<const char *, const char *>> Steps;
    };
    // A click goes from principal to secondary to tertiary and back, skipping a set that has no
    // columns. Columns in front of the selector, such as A, stay visible throughout. The first
    // step of a row is the state after the reset, before any click.
    const TCase cases[] = {
        {"all three sets",
         {{"A", 40, 'p', false}, {"Sel", 14, 'S'}, {"P", 60}, {"S", 60, 's'}, {"T", 60, 't'}},
         {{"A Sel P", "Coloane#SECUNDARE#<F3>"},
          {"A Sel S", "Coloane#TERTIARE#<F3>"},
          {"A Sel T", "Coloane#PRINCIPALE#<F3>"},
          {"A Sel P", "Coloane#SECUNDARE#<F3>"}}},
        {"principal and secondary",
         {{"Sel", 14, 'S'}, {"P", 60}, {"S", 60, 's'}},
         {{"Sel P", "Coloane#SECUNDARE#<F3>"},
          {"Sel S", "Coloane#PRINCIPALE#<F3>"},
          {"Sel P", "Coloane#SECUNDARE#<F3>"}}},
        {"principal and tertiary",
         {{"Sel", 14, 'S'}, {"P", 60}, {"T", 60, 't'}},
         {{"Sel P", "Coloane#TERTIARE#<F3>"},
          {"Sel T", "Coloane#PRINCIPALE#<F3>"},
          {"Sel P", "Coloane#TERTIARE#<F3>"}}},
        // The hint names the principal set even where a click shows the same set again.
        {"only secondary columns: the secondary set again",
         {{"A", 40, 'p', false}, {"Sel", 14, 'S'}, {"S1", 60, 's'}, {"S2", 60, 's'}},
         {{"A Sel S1 S2", "Coloane#PRINCIPALE#<F3>"}, {"A Sel S1 S2", "Coloane#PRINCIPALE#<F3>"}}},
        {"secondary and tertiary",
         {{"Sel", 14, 'S'}, {"S", 60, 's'}, {"T", 60, 't'}},
         {{"Sel S", "Coloane#TERTIARE#<F3>"},
          {"Sel T", "Coloane#SECUNDARE#<F3>"},
          {"Sel S", "Coloane#TERTIARE#<F3>"}}},
        {"only tertiary",
         {{"Sel", 14, 'S'}, {"T", 60, 't'}},
         {{"Sel T", "Coloane#PRINCIPALE#<F3>"}, {"Sel T", "Coloane#PRINCIPALE#<F3>"}}},
        {"only principal", {{"Sel", 14, 'S'}, {"P", 60}}, {{"Sel P", ""}, {"Sel P", ""}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        TearDown();
        SetUp();
        Build(c.Cols);
        Sets->ResetVisibleColls();
        for (size_t step = 0; step < c.Steps.size(); ++step) {
            SCOPED_TRACE(step);
            if (step > 0) {
                TKvxDBColumn *selector = Sets->Column(Sets->SeparatorColumn());
                ASSERT_TRUE(selector->OnTitleButtonClick);
                selector->OnTitleButtonClick(nullptr);
            }
            EXPECT_EQ(Shown(), QString::fromLatin1(c.Steps[step].first));
            // An empty hint in a row means there is no other set to switch to, as with principal
            // columns alone.
            if (QString::fromLatin1(c.Steps[step].second).isEmpty())
                EXPECT_TRUE(Hint().isEmpty()) << Hint().toStdString();
            else
                EXPECT_EQ(Hint(), QString::fromLatin1(c.Steps[step].second));
        }
    }
}

TEST_F(KvxDBGridColumnSetsTest, SwitchingSetsSharesTheRoomAndKeepsFiveAtLeast)
{
    Build({{"Sel", 14, 'S'}, {"P", 300}, {"S1", 50, 's'}, {"S2", 50, 's'}});
    Sets->ResetVisibleColls();
    // Gives the hidden columns the width they return with; the switch restores it before it shares
    // out the room.
    Col("S1")->InvisibleWidth = 50;
    Col("S2")->InvisibleWidth = 50;
    // Room for the secondary columns plus 5 pixels.
    Sets->SetWidth(Sets->FixDim() + 14 + 50 + 50 + 3 * Sets->ColLineWidth + 5);
    // The 5 pixels left over are shared as 2 each, with the odd one going to the first column,
    // hence 53 and 52.
    Sets->ShowHideSecundaryColls();
    EXPECT_EQ(Shown(), QStringLiteral("Sel S1 S2"));
    EXPECT_EQ(Col("S1")->Width(), 53);
    EXPECT_EQ(Col("S2")->Width(), 52);
    EXPECT_EQ(Col("P")->InvisibleWidth, 300) << "a hidden column remembers its width";

    // Back to principal with far too little room: the sweep ends, no column below 5.
    Sets->SetWidth(Sets->FixDim() + 20);
    // P would return at 300 pixels, but the selector alone takes 14 of the 20. Switching sets
    // stops at 5 pixels a column, not at the 20 kept by ExpandToGridWidth.
    Sets->ShowHideSecundaryColls();
    EXPECT_EQ(Shown(), QStringLiteral("Sel P"));
    EXPECT_EQ(Col("P")->Width(), 5);
    for (int w : Widths())
        EXPECT_GE(w, 5);

    // The secondary columns come back at their remembered widths before sharing.
    Sets->SetWidth(Sets->FixDim() + 14 + 53 + 52 + 3 * Sets->ColLineWidth);
    Sets->ShowHideSecundaryColls();
    EXPECT_EQ(Col("S1")->Width(), 53);
    EXPECT_EQ(Col("S2")->Width(), 52);

    Sets->HideSecondaryColls();
    EXPECT_EQ(Sets->SeparatorMode, smsPrincipale);
    EXPECT_EQ(Shown(), QStringLiteral("Sel P"));
}

TEST_F(KvxDBGridColumnSetsTest, ColumnsDraggedAcrossTheSelector)
{
    struct TCase
    {
        const char *What;
        // The set shown during the drag decides the flags: a column brought from the front to
        // behind the selector joins that set.
        TSeparatorModeStyle Mode;
        int From, To; // column indexes
        int Selector;
        const char *Order;
        bool Secondary, Tertiary, Dynamic; // of the moved column
    };
    // Start: A B Sel P1 P2, the selector at 2; A and B in front of it, not dynamic.
    const TCase cases[] = {
        {"in front, staying in front", smsPrincipale, 0, 1, 2, "B A Sel P1 P2", false, false,
         false},
        {"onto the selector's place: into the sets", smsPrincipale, 0, 2, 1, "B Sel A P1 P2", false,
         false, true},
        {"into the secondary set shown", smsSecundare, 1, 4, 1, "A Sel P1 P2 B", true, false, true},
        {"into the tertiary set shown", smsTertiare, 1, 3, 1, "A Sel P1 B P2", false, true, true},
        {"behind, staying behind", smsPrincipale, 4, 3, 2, "A B Sel P2 P1", false, false, true},
        {"onto the selector's place: out of the sets", smsPrincipale, 3, 2, 3, "A B P1 Sel P2",
         false, false, false},
        {"to the front", smsSecundare, 4, 0, 3, "P2 A B Sel P1", false, false, false},
        {"the selector itself moves the boundary", smsPrincipale, 2, 0, 0, "Sel A B P1 P2", false,
         false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        TearDown();
        SetUp();
        // None of the columns starts as secondary or tertiary, so a flag found afterwards was set
        // by the move.
        Build({{"A", 40, 'p', false},
               {"B", 40, 'p', false},
               {"Sel", 14, 'S'},
               {"P1", 60},
               {"P2", 60}});
        // Connects the grid's own CfgColumnMoved to the event, so the move is followed by the
        // handling under test.
        Sets->OnColumnMoved = [this](QObject *sender, int from, int to) {
            Sets->CfgColumnMoved(sender, from, to);
        };
        Sets->SeparatorMode = c.Mode;
        // MoveColumn counts the indicator column as well, while the rows of the table do not. With
        // an offset of 1, moving A from 0 to 2 becomes 1 to 3, and the order is B Sel A P1 P2 with
        // the selector at 1.
        const int offset = Sets->IndicatorOffset();
        Sets->MoveColumn(c.From + offset, c.To + offset);
        QString order;
        for (int i = 0; i < Sets->Columns()->Count(); ++i)
            order += Sets->Column(i)->FieldName() + QLatin1Char(' ');
        EXPECT_EQ(order.trimmed(), QString::fromLatin1(c.Order));
        EXPECT_EQ(Sets->SeparatorColumn(), c.Selector);
        EXPECT_TRUE(Sets->Column(c.Selector)->IsSelector());
        EXPECT_FALSE(Sets->Column(c.Selector)->DynamicWidth());
        // When the selector itself was dragged, there is no moved data column, and the last three
        // values of the row are left unchecked.
        if (c.From != 2) {
            const TKvxDBColumn *moved = Sets->Column(c.To);
            EXPECT_EQ(moved->IsSecondary(), c.Secondary);
            EXPECT_EQ(moved->IsTertiary(), c.Tertiary);
            EXPECT_EQ(moved->DynamicWidth(), c.Dynamic);
        }
    }
}

TEST_F(KvxDBGridColumnSetsTest, SelectorShowsOnlyWhileThereIsRoomExceptAtIndexZero)
{
    Build({{"A", 200, 'p', false}, {"Sel", 14, 'S'}, {"P", 60}});
    // A alone is wider than these 100 pixels, so no room is left for the selector behind it.
    Sets->SetWidth(Sets->FixDim() + 100);
    Sets->ShowHideSeparatorCol();
    EXPECT_FALSE(Col("Sel")->Visible());
    Sets->ShowHideSeparatorCol();
    EXPECT_FALSE(Col("Sel")->Visible()) << "the answer does not flip with the selector's state";
    // Room for A, the selector and their two grid lines with 1 pixel over. P is not counted, so
    // the selector shows even where P does not fit.
    Sets->SetWidth(Sets->FixDim() + 200 + 14 + 2 * Sets->ColLineWidth + 1);
    Sets->ShowHideSeparatorCol();
    EXPECT_TRUE(Col("Sel")->Visible());

    TearDown();
    SetUp();
    Build({{"Sel", 14, 'S'}, {"P", 60}});
    ASSERT_EQ(Sets->SeparatorColumn(), 0);
    Sets->SetWidth(5);
    // At index 0 the selector is left as it is, shown or hidden, even with 5 pixels of width.
    for (bool visible : {true, false}) {
        Col("Sel")->SetVisible(visible);
        Sets->ShowHideSeparatorCol();
        EXPECT_EQ(Col("Sel")->Visible(), visible);
    }
}

TEST_F(KvxDBGridColumnSetsTest, SelectorColumnIsANarrowButton)
{
    // The 80 pixels given here are replaced: the selector is forced to 14 and excluded from width
    // sharing, though TCol asks for a dynamic width by default.
    Build({{"A", 40, 'p', false}, {"Sel", 80, 'S'}, {"P", 60}});
    TKvxDBColumn *sel = Col("Sel");
    EXPECT_EQ(Sets->SeparatorColumn(), 1);
    EXPECT_EQ(sel->Width(), 14);
    // The remembered width has to match as well, or hiding and showing the column could bring back
    // the 80 pixels.
    EXPECT_EQ(sel->InvisibleWidth, 14);
    EXPECT_TRUE(sel->ReadOnly());
    EXPECT_FALSE(sel->DynamicWidth());
    EXPECT_TRUE(sel->Title()->Caption().isEmpty());
    const TKvxDBColumnTitleCtrlProps *props = sel->Title()->ButtonProps();
    EXPECT_TRUE(props->Active());
    EXPECT_EQ(props->CtrlType(), ctctButton);
    EXPECT_EQ(props->Width(), 14);
    EXPECT_EQ(props->Height(), 10);
    EXPECT_TRUE(props->ShowHint());
    EXPECT_TRUE(props->Font()->Style().testFlag(fsBold));

    // Another column becomes the selector: the grid's index follows, the old one keeps its
    // run-time look.
    Col("P")->SetIsSelector(true);
    Sets->SetSeparatorColumn(2);
    EXPECT_EQ(Col("P")->Width(), 14);
    EXPECT_FALSE(Col("P")->DynamicWidth());

    // Without a selector nothing of it happens.
    TearDown();
    SetUp();
    Build({{"A", 40}, {"B", 60}});
    Sets->ShowHideSecundaryColls();
    Sets->InitSelector();
    EXPECT_EQ(Sets->SeparatorMode, smsNone);
    EXPECT_EQ(Shown(), QStringLiteral("A B"));
    EXPECT_EQ(Widths(), (std::vector<int>{40, 60}));
}

TEST_F(KvxDBGridColumnSetsTest, ResetAfterTheSelectorWasRemovedShowsTheChosenColumns)
{
    Build({{"A", 40}, {"Sel", 14, 'S'}, {"S", 60, 's'}});
    // The flag is cleared after the sets were counted, so the reset has to find out for itself
    // that the selector is gone.
    Col("Sel")->SetIsSelector(false);
    Sets->ResetVisibleColls();
    EXPECT_EQ(Sets->SeparatorMode, smsNone);
    EXPECT_EQ(Sets->SeparatorColumn(), -1);
    // S is secondary, yet shown: with no selector the reset follows OldVisible, which Build set
    // for each column.
    EXPECT_EQ(Shown(), QStringLiteral("A Sel S"));
}

TEST_F(KvxDBGridColumnSetsTest, ReorderByStoredPositionKeepsTheSelectorIndex)
{
    Build({{"A", 40, 'p', false}, {"Sel", 14, 'S'}, {"P", 60}, {"Q", 60}});
    // The target position of each column in its present order: A goes to 2, Sel to 0, P to 3 and Q
    // to 1, which gives Sel Q A P and moves the selector index from 1 to 0.
    const int positions[] = {2, 0, 3, 1};
    for (int i = 0; i < 4; ++i)
        Sets->Column(i)->InternalIndex = positions[i];
    Sets->ReorderColumns();
    QString order;
    for (int i = 0; i < Sets->Columns()->Count(); ++i)
        order += Sets->Column(i)->FieldName() + QLatin1Char(' ');
    EXPECT_EQ(order.trimmed(), QStringLiteral("Sel Q A P"));
    EXPECT_EQ(Sets->SeparatorColumn(), 0);

    // A position nobody has leaves the others in place.
    for (int i = 0; i < 4; ++i)
        Sets->Column(i)->InternalIndex = 7;
    Sets->ReorderColumns();
    EXPECT_EQ(Sets->Column(0)->FieldName(), QStringLiteral("Sel"));
}

TEST_F(KvxDBGridColumnSetsTest, ShowAndHideByNameOrIndex)
{
    Build({{"ID", 40}, {"Name", 60}, {"Cod", 60}});
    // The name is matched without regard to case. Hiding clears OldVisible too, so the column no
    // longer counts as one shown by choice.
    Sets->AscundeColoana(QStringLiteral("name"));
    TKvxDBColumn *name = Col("Name");
    EXPECT_FALSE(name->Visible());
    EXPECT_FALSE(name->OldVisible);
    EXPECT_FALSE(name->CanSelect()) << "the column editor no longer lists it";
    Sets->ArataColoana(QStringLiteral("NAME"));
    EXPECT_TRUE(name->Visible() && name->OldVisible && name->CanSelect());

    // An unknown name and the indexes just outside 0 to 2 change nothing.
    Sets->ShowHideColoana(QStringLiteral("nobody"), false);
    for (int index : {-1, 3})
        Sets->AscundeColoanaIdx(index);
    EXPECT_EQ(Shown(), QStringLiteral("ID Name Cod"));

    Sets->AscundeColoanaIdx(2);
    EXPECT_FALSE(Col("Cod")->Visible() || Col("Cod")->OldVisible || Col("Cod")->CanSelect());
    Sets->ArataColoanaIdx(2);
    EXPECT_TRUE(Col("Cod")->Visible() && Col("Cod")->CanSelect());
}

TEST_F(KvxDBGridColumnSetsTest, ClickingTheSelectorButtonShowsTheNextSet)
{
    // The people grid: ID in front of the selector, Name and Stare principal, Cod secondary.
    Sets->SetVisible(false);
    Grid->SetVisible(true);
    TKvxDBColumn *selector = Grid->AddColumn(QString());
    selector->SetIsSelector(true);
    selector->SetIndex(1);
    Grid->AddColumn(QStringLiteral("Cod"))->SetIsSecondary(true);
    for (int i = 0; i < Grid->Columns()->Count(); ++i)
        Grid->Column(i)->OldVisible = true;
    Grid->InitForLoaded();
    Open(3);
    Grid->ResetVisibleColls();
    // The bar after each name makes the selector visible in the result: its field name is empty,
    // so "ID||Name|" has it between ID and Name.
    auto shown = [this] {
        QString names;
        for (int i = 0; i < Grid->Columns()->Count(); ++i)
            if (Grid->Column(i)->Visible())
                names += Grid->Column(i)->FieldName() + QLatin1Char('|');
        return names;
    };
    EXPECT_EQ(shown(), QStringLiteral("ID||Name|Stare|"));
    QCoreApplication::processEvents();

    // The control is made again when its hint changes: it is looked up before every click.
    auto click = [selector] {
        // Lets a control replaced by the previous click be created and shown before it is looked
        // up.
        QCoreApplication::processEvents();
        TKvxDBColumnTitleCtrl *ctrl = selector->Title()->Ctrl();
        auto *windowed = ctrl ? qobject_cast<TWinControl *>(ctrl->Control()) : nullptr;
        // An empty text fails the comparison of the hint, so an absent or hidden button ends as a
        // failed check, not a crash.
        if (!windowed || !windowed->Handle()->isVisible())
            return QString();
        QWidget *button = windowed->Handle();
        // Read before the click, since the click changes the hint and the control behind this
        // pointer is then replaced.
        const QString hint = windowed->Hint();
        const QPoint centre = button->mapToGlobal(button->rect().center());
        TestMouse::Send(button, QEvent::MouseButtonPress, centre);
        // The release follows at the same global point with no button held any more, which makes
        // the pair a click.
        TestMouse::Send(button, QEvent::MouseButtonRelease, centre, Qt::NoButton);
        return hint;
    };
    // The focus starts on the grid, so the last check shows that it is there again after the
    // buttons were clicked.
    Grid->SetFocus();
    EXPECT_EQ(click(), QStringLiteral("Coloane#SECUNDARE#<F3>"));
    EXPECT_EQ(shown(), QStringLiteral("ID||Cod|"));
    EXPECT_EQ(click(), QStringLiteral("Coloane#PRINCIPALE#<F3>"));
    EXPECT_EQ(shown(), QStringLiteral("ID||Name|Stare|"));
    EXPECT_TRUE(Grid->Focused()) << "the grid takes the focus after switching";
}
