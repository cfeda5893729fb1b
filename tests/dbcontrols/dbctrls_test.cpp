/*
 * Puts the data-aware controls through what a user does and compares what they show with what the
 * table holds. Cases() describes five kinds of control by the same few functions, so that one test
 * can drive them all through reading, changing, cancelling, refusing and posting. The other tests
 * cover what is special to one control: the check box's value lists, the edit's two texts, and the
 * navigator's buttons, questions and hints. They all start on the first of three records with the
 * form shown.
 */
#include "DBControlsFixture.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/dbcontrols/DBNavigator.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Hints.h"

#include <QComboBox>
#include <QCursor>

namespace {

// One data-aware control over one field: how it is made, what it shows, and a change a user
// makes through its window, with the field text that change writes.
struct ControlCase
{
    const char *name;
    QString field;
    std::function<TWinControl *(TComponent *owner, TDataSource *source)> make;
    // Returns a string for every kind, such as the number of a check box's state, so one loop can
    // compare them all.
    std::function<QString(TWinControl *)> shown;
    std::function<void(TWinControl *)> change;
    // Holds for a change made on the first record, where the loop leaves the table.
    QString written;
};

// The functions in Cases() stand outside the fixture and cannot call its protected Key, so they
// send their keys through this.
void Press(QWidget *target, int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// The owner also becomes the parent, so it must be a TWinControl; the cast is not checked.
template<class Control>
Control *Bound(TComponent *owner, TDataSource *source, const QString &field)
{
    auto *control = new Control(owner);
    control->SetParent(static_cast<TWinControl *>(owner));
    control->SetBounds(10, 10, 200, 60);
    control->SetDataSource(source);
    control->SetDataField(field);
    return control;
}

// The order matters: index 0 is the first record's value, and the changes below pick index 1 to
// get "Oprit".
const QStringList States{QStringLiteral("Pornit"), QStringLiteral("Oprit")};

std::vector<ControlCase> Cases()
{
    return {
        {"edit", "Name", [](TComponent *o, TDataSource *s) { return Bound<TDBEdit>(o, s, "Name"); },
         [](TWinControl *c) { return c->Text(); },
         [](TWinControl *c) {
             c->SetFocus();
             // Moves the caret behind "Name 1", so that the typed letter gives "Name 1x".
             Press(c->Handle(), Qt::Key_End);
             Press(c->Handle(), Qt::Key_X, "x");
         },
         "Name 1x"},
        {"memo", "Note", [](TComponent *o, TDataSource *s) { return Bound<TDBMemo>(o, s, "Note"); },
         [](TWinControl *c) { return c->Text(); },
         [](TWinControl *c) {
             c->SetFocus();
             // The focus is looked up for each key, since the first may move it to another widget.
             // Both keys are sent as Key_O and differ only in their text; they enter before "Nota
             // 1".
             for (const char *ch : {"o", "k"})
                 Press(QApplication::focusWidget(), Qt::Key_O, ch);
         },
         "okNota 1"},
        {"combo box", "Stare",
         [](TComponent *o, TDataSource *s) {
             auto *combo = Bound<TDBComboBox>(o, s, "Stare");
             combo->SetStyle(csDropDownList);
             combo->Items()->SetText(States.join(QLatin1Char('\n')));
             // The items arrive after the control was bound, so the link is reset to match the
             // field's value against the filled list.
             combo->DataLink()->Reset();
             return combo;
         },
         [](TWinControl *c) { return c->Text(); },
         [](TWinControl *c) { static_cast<QComboBox *>(c->Handle())->setCurrentIndex(1); },
         "Oprit"},
        {"check box", "Activ",
         [](TComponent *o, TDataSource *s) { return Bound<TDBCheckBox>(o, s, "Activ"); },
         [](TWinControl *c) { return QString::number(static_cast<TDBCheckBox *>(c)->State()); },
         [](TWinControl *c) {
             c->SetFocus();
             Press(c->Handle(), Qt::Key_Space, " ");
         },
         "False"},
        {"radio group", "Stare",
         [](TComponent *o, TDataSource *s) {
             auto *group = Bound<TDBRadioGroup>(o, s, "Stare");
             group->Items()->SetText(States.join(QLatin1Char('\n')));
             // As with the combo box, the field must be read again once there are buttons to
             // choose from.
             group->DataLink()->Reset();
             return group;
         },
         [](TWinControl *c) {
             return QString::number(static_cast<TDBRadioGroup *>(c)->ItemIndex());
         },
         [](TWinControl *c) { static_cast<TDBRadioGroup *>(c)->Buttons(1)->Click(); }, "Oprit"},
    };
}

class DBCtrlsTest : public DBControlsFixture
{
protected:
    void SetUp() override
    {
        DBControlsFixture::SetUp();
        AddPeople(3);
        ShowForm();
    }
    QString FieldText(const QString &name) const { return Table->FieldByName(name)->Text(); }
};

TEST_F(DBCtrlsTest, ReadWriteCancelAndReadOnly)
{
    for (const ControlCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        // The case before posted its change to the first record; fresh rows give every case the
        // same start.
        Table->EmptyDataSet();
        AddPeople(3);
        TWinControl *control = c.make(Form.get(), Source);
        const QString first = c.shown(control);
        Table->Next();
        // Neighbouring records differ in every field, so an unchanged display would mean that the
        // control did not follow the move.
        EXPECT_NE(c.shown(control), first) << "reads the new record";
        Table->First();
        EXPECT_EQ(c.shown(control), first);

        c.change(control);
        EXPECT_EQ(Table->State(), dsEdit) << "the change put the record into edit state";
        Table->Cancel();
        EXPECT_EQ(c.shown(control), first) << "cancel shows the field again";

        // The same change is now tried twice where it must be refused, first by the data source
        // and then by the control's own link. Each time the dataset must stay in browse state and
        // the control must show the old value again.
        Source->SetAutoEdit(false);
        c.change(control);
        EXPECT_EQ(Table->State(), dsBrowse) << "no auto edit: refused";
        EXPECT_EQ(c.shown(control), first);
        Source->SetAutoEdit(true);
        // The link is reached through another base class of the control, which a TWinControl
        // pointer can get to only by dynamic_cast.
        TFieldDataLink *link = dynamic_cast<TFieldDataControl *>(control)->DataLink();
        link->SetReadOnly(true);
        c.change(control);
        EXPECT_EQ(Table->State(), dsBrowse) << "read-only control: refused";
        EXPECT_EQ(c.shown(control), first);
        link->SetReadOnly(false);

        // With both restrictions lifted the change must work again, which shows that the refusals
        // left nothing behind.
        c.change(control);
        Table->Post();
        EXPECT_EQ(FieldText(c.field), c.written) << "written on post";
        // Removed before the next case, which puts its control at the same place on the same data
        // source.
        delete control;
    }
}

TEST_F(DBCtrlsTest, CheckBoxIsGrayedOnNullAndWritesItsValuesToTextFields)
{
    auto *box = Bound<TDBCheckBox>(Form.get(), Source, "Stare");
    // A list of values separated by semicolons; the record's "Pornit" matches its first entry.
    box->SetValueChecked(QStringLiteral("pornit;da"));
    box->SetValueUnchecked(QStringLiteral("Oprit"));
    EXPECT_EQ(box->State(), cbChecked) << "matched without regard to case";
    Table->Edit();
    Table->FieldByName("Stare")->Clear();
    EXPECT_EQ(box->State(), cbGrayed);
    Table->FieldByName("Stare")->SetAsString("altceva");
    EXPECT_EQ(box->State(), cbGrayed) << "neither list";
    Table->Cancel();
    box->SetFocus();
    // The box is checked again after the cancel, so the blank unchecks it and the unchecked value
    // is written to the field.
    Press(box->Handle(), Qt::Key_Space, " ");
    Table->Post();
    EXPECT_EQ(FieldText("Stare"), QStringLiteral("Oprit"));
}

TEST_F(DBCtrlsTest, EditShowsDisplayTextAndEditsTheFieldText)
{
    TField *id = Table->FieldByName("ID");
    // Gives the field two texts, "#1" for display and "1" for editing, so the checks below can
    // tell which one the control uses. Taking the focus switches the edit from the first to the
    // second.
    id->OnGetText = [](TField *f, QString &text, bool display) {
        text = display ? QStringLiteral("#%1").arg(f->AsInteger()) : f->AsString();
    };
    auto *edit = Bound<TDBEdit>(Form.get(), Source, "ID");
    EXPECT_EQ(edit->Text(), QStringLiteral("#1"));
    edit->SetFocus();
    EXPECT_EQ(edit->Text(), QStringLiteral("1"));
    Press(edit->Handle(), Qt::Key_A, "a");
    EXPECT_EQ(Table->State(), dsBrowse) << "a letter is no digit of an integer field";
    auto *text = new TDBText(Form.get());
    text->SetParent(Form.get());
    text->SetDataSource(Source);
    text->SetDataField("ID");
    Table->Next();
    EXPECT_EQ(text->Caption(), QStringLiteral("#2"));
}

TEST_F(DBCtrlsTest, NavigatorButtonsFollowTheDatasetState)
{
    auto *nav = new TDBNavigator(Form.get());
    nav->SetParent(Form.get());
    nav->SetBounds(0, 200, 300, 25);
    // One digit per button in the order of the enumeration, so a mismatch shows at once which
    // button is wrong.
    const auto enabled = [nav] {
        QString s;
        for (int b = 0; b < NavigateBtnCount; ++b)
            s += nav->ButtonEnabled(static_cast<TNavigateBtn>(b)) ? QLatin1Char('1')
                                                                  : QLatin1Char('0');
        return s;
    };
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        const char *buttons; // first prior next last insert delete edit post cancel refresh
    };
    // The cases build on each other: each arrange step starts from the state the one before left,
    // so they cannot be reordered or run alone. "editing", for example, works on the last record,
    // which is why first and prior are still enabled there.
    const Case cases[] = {
        {"no data source", [] {}, "0000000000"},
        {"first record", [&] { nav->SetDataSource(Source); }, "0011111001"},
        {"middle", [&] { Table->Next(); }, "1111111001"},
        {"last", [&] { Table->Last(); }, "1100111001"},
        {"editing", [&] { Table->Edit(); }, "1100110111"},
        {"read-only dataset",
         [&] {
             Table->Cancel();
             Table->SetReadOnly(true);
             Table->Refresh(); // a refresh leaves the ends unknown
         },
         "1111000001"},
        {"empty",
         [&] {
             // Read-only is lifted first, so the empty dataset offers insert and edit as well as
             // refresh.
             Table->SetReadOnly(false);
             Table->EmptyDataSet();
         },
         "0000101001"},
    };
    for (const Case &c : cases) {
        c.arrange();
        EXPECT_EQ(enabled(), QString::fromLatin1(c.buttons)) << c.name;
    }
}

TEST_F(DBCtrlsTest, NavigatorClicksActAndDeleteAsksFirst)
{
    auto *nav = new TDBNavigator(Form.get());
    nav->SetParent(Form.get());
    nav->SetBounds(0, 200, 300, 25);
    nav->SetDataSource(Source);
    Click(nav->Handle(), nav->ButtonRect(nbNext).center());
    EXPECT_EQ(Table->RecNo(), 2);
    Click(nav->Handle(), nav->ButtonRect(nbLast).center());
    EXPECT_EQ(Table->RecNo(), 3);
    // The first deletion is refused and leaves three records; the second is confirmed and leaves
    // two.
    Dialogs->Answers = {mrCancel, mrOk};
    nav->BtnClick(nbDelete);
    EXPECT_EQ(Table->RecordCount(), 3);
    nav->BtnClick(nbDelete);
    EXPECT_EQ(Table->RecordCount(), 2);
    nav->BtnClick(nbInsert);
    EXPECT_EQ(Table->State(), dsInsert);
    nav->BtnClick(nbCancel);
    EXPECT_EQ(Table->State(), dsBrowse);
}

TEST_F(DBCtrlsTest, NavigatorButtonsHaveTheirOwnHints)
{
    ShowForm();
    auto *nav = new TDBNavigator(Form.get());
    nav->SetParent(Form.get());
    nav->SetBounds(0, 200, 300, 25);
    nav->SetShowHint(true);
    const auto hintOver = [nav](TNavigateBtn button) {
        // Asks for the hint directly, so the test need not wait for the pause that comes before a
        // hint.
        ShowControlHint(nav, nav->ClientToScreen(nav->ButtonRect(button).center()));
        const THintWindow *window = ActiveHintWindow();
        return window ? window->ShownHint() : QStringLiteral("(none)");
    };
    EXPECT_EQ(hintOver(nbFirst), QStringLiteral("First record"));
    EXPECT_EQ(hintOver(nbPost), QStringLiteral("Post edit"));
    EXPECT_EQ(hintOver(nbRefresh), QStringLiteral("Refresh data"));

    auto hints = std::make_unique<TStringList>();
    // Lines go to the buttons in order: the first is empty, the second belongs to nbPrior, and the
    // others have none.
    hints->SetText(QStringLiteral("\nInapoi#<Alt P>"));
    nav->SetHints(hints.get());
    EXPECT_EQ(hintOver(nbPrior), QStringLiteral("Inapoi#<Alt P>")) << "a given line replaces";
    EXPECT_EQ(hintOver(nbFirst), QStringLiteral("First record")) << "an empty line keeps";
    EXPECT_EQ(hintOver(nbLast), QStringLiteral("Last record")) << "a missing line keeps";

    // The hint stands for its button: moving onto the next one takes it away.
    QCursor::setPos(nav->ClientToScreen(nav->ButtonRect(nbPrior).center()));
    hintOver(nbPrior);
    const QPoint next = nav->ButtonRect(nbNext).center();
    QCursor::setPos(nav->ClientToScreen(next));
    // Makes sure the platform really moved the cursor, since the check below depends on where it
    // is.
    ASSERT_EQ(QCursor::pos(), nav->ClientToScreen(next));
    QMouseEvent move(QEvent::MouseMove, QPointF(next), QPointF(nav->ClientToScreen(next)),
                     Qt::NoButton, Qt::NoButton, {});
    // An hour's pause keeps the next button's hint from appearing during the check, so a missing
    // window means that the old hint was taken away.
    Application->SetHintPause(60 * 60 * 1000);
    QApplication::sendEvent(nav->Handle(), &move);
    EXPECT_EQ(ActiveHintWindow(), nullptr);
    // Application outlives this test, so the long pause must not stay set for the ones that
    // follow.
    Application->SetHintPause(500);
    CancelHint();
}

} // namespace
