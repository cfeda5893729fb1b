// The data-aware radio group and check box over a memory table: values shown and written at
// once, refused and failed writes, odd value lists, leaving with a failed write, the copy
// painting and the action targets.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/grid/KvxDBActiveChoice.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdEdits.h"
#include "toolkit/WaitFor.h"

#include <QApplication>
#include <QScopeGuard>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One form owns a memory table, its data source and the controls a test makes. The single record
// starts as Stare B, Numar 5, Activ true, Suma 5, and the four field types lead the controls
// through different ways of reading and writing a value. Controls reach the record through Source,
// so a change made by Store shows up in them without further calls.
class KvxDBActiveChoice : public testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Table = new TMemTable(Form.get());
        Table->FieldDefs().Add("Stare", ftString, 20);
        Table->FieldDefs().Add("Numar", ftInteger);
        Table->FieldDefs().Add("Activ", ftBoolean);
        TFieldDef &suma = Table->FieldDefs().Add("Suma", ftFMTBcd, 2);
        suma.Precision = 10;
        Table->CreateDataSet();
        Table->AppendRecord({QStringLiteral("B"), 5, true, 5});
        Table->First();
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
    }
    // Destroying the form takes the table, the source and the remaining controls with it; the raw
    // pointers are not to be used after this.
    void TearDown() override { Form.reset(); }

    TField *Field(const char *name) const { return Table->FieldByName(QString::fromLatin1(name)); }
    // Gives a field a value as the stored record, leaving the table browsing.
    void Store(const char *name, const QVariant &value)
    {
        // The write passes through the field's OnValidate, so Store raises while RefuseWrites is
        // in force. Tests clear the handler before storing again.
        Table->Edit();
        Field(name)->SetAsVariant(value);
        Table->Post();
    }
    // An empty values list makes the captions serve as values. Values are added one at a time so
    // that a blank entry keeps its position and the entries stay aligned with the items. The field
    // is bound last, when both lists are complete.
    TKvxDBActiveRadioGroup *MakeGroup(const char *field, const QStringList &items,
                                      const QStringList &values)
    {
        auto *group = new TKvxDBActiveRadioGroup(Form.get());
        group->SetParent(Form.get());
        group->SetBounds(10, 10, 150, 90);
        TStringList list;
        list.SetText(items.join(QLatin1Char('\n')));
        group->SetItems(&list);
        list.Clear();
        for (const QString &value : values)
            list.Add(value);
        group->SetValues(&list);
        group->SetDataSource(Source);
        group->SetDataField(QString::fromLatin1(field));
        return group;
    }
    // Each list holds alternatives separated by semicolons: any of them is recognised when
    // reading, while the first is the one written. By default checked writes Da and also accepts
    // D.
    TKvxDBActiveCheckBox *MakeBox(const char *field,
                                  const QString &checked = QStringLiteral("Da;D"),
                                  const QString &unchecked = QStringLiteral("Nu;N"))
    {
        auto *box = new TKvxDBActiveCheckBox(Form.get());
        box->SetParent(Form.get());
        box->SetBounds(10, 120, 150, 20);
        box->SetValueChecked(checked);
        box->SetValueUnchecked(unchecked);
        box->SetDataSource(Source);
        box->SetDataField(QString::fromLatin1(field));
        return box;
    }
    // Focus tests need an active window, and the window system activates it asynchronously, hence
    // the wait instead of an immediate check.
    void ShowForm()
    {
        Form->Show();
        Form->Handle()->activateWindow();
        ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form->Handle(); }));
    }
    // Every write of the field raises from here on.
    void RefuseWrites(const char *name)
    {
        // The handler sits on the field, not on a control, so it affects every writer of that
        // field until OnValidate is set to null.
        Field(name)->OnValidate = [](TField *) { throw Exception(QStringLiteral("refuzat")); };
    }

    std::unique_ptr<TForm> Form;
    TMemTable *Table = nullptr;
    TDataSource *Source = nullptr;
};

// An action on data sources: it takes any data source with a dataset as its target.
class TDataSourceAction : public TAction
{
public:
    using TAction::TAction;
    // Declining controls is the point: an action offered to a control first must then travel on to
    // the control's data source to find a target.
    bool HandlesTarget(QObject *target) override
    {
        auto *source = qobject_cast<TDataSource *>(target);
        return source && source->DataSet();
    }
    void ExecuteTarget(QObject *target) override { Executed = target; }
    void UpdateTarget(QObject *target) override { Updated = target; }
    // These keep the last target reached, and stay null when the action was never carried out.
    QObject *Executed = nullptr;
    QObject *Updated = nullptr;
};

// An action that acts on the control it is offered.
class TControlAction : public TDataSourceAction
{
public:
    using TDataSourceAction::TDataSourceAction;
    // Changes only which target is accepted; recording the target is inherited.
    bool HandlesTarget(QObject *target) override { return qobject_cast<TControl *>(target); }
};

} // namespace

TEST_F(KvxDBActiveChoice, RadioGroupShowsTheButtonOfTheFieldValue)
{
    struct Case
    {
        const char *Text;
        int Index;
    };
    // Values 10, (empty), 30: the empty entry lets the caption B stand for itself; the
    // comparison is exact.
    const Case cases[] = {{"B", 1}, {"30", 2}, {"10", 0}, {"20", -1}, {"A", -1}, {"b", -1}};
    // The captions are A, B, C. Text 10 selects button 0, 30 button 2, and B button 1 through its
    // caption. A selects nothing, because the value 10 replaces that caption, and b fails on case.
    auto *group = MakeGroup("Stare", {"A", "B", "C"}, {"10", "", "30"});
    QStringList changes;
    // Attached after the group was bound, so the change from nothing to B during binding is not
    // counted.
    group->OnChange = [&](QObject *) { changes << group->Value(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        Store("Stare", QString::fromLatin1(c.Text));
        // Value() keeps the field's text even when no button matches it: 20 is reported as the
        // value while ItemIndex() is -1.
        EXPECT_EQ(group->Value(), QString::fromLatin1(c.Text));
        EXPECT_EQ(group->ItemIndex(), c.Index);
    }
    EXPECT_EQ(changes, QStringList({"30", "10", "20", "A", "b"})) << "B was already shown";

    // A number finds the button whose value is the text 30. A value without a button and an index
    // out of range both give null.
    EXPECT_EQ(group->RadioByValue(30), group->Buttons(2));
    EXPECT_EQ(group->RadioByValue(10), group->Buttons(0));
    EXPECT_EQ(group->RadioByValue(20), nullptr);
    EXPECT_EQ(group->RadioByIndex(0), group->Buttons(0));
    EXPECT_EQ(group->RadioByIndex(-1), nullptr);
    EXPECT_EQ(group->RadioByIndex(3), nullptr);
}

TEST_F(KvxDBActiveChoice, RadioGroupClickWritesAtOnceOrNotAtAll)
{
    auto *group = MakeGroup("Stare", {"A", "B", "C"}, {"10", "", "30"});
    ASSERT_EQ(group->ItemIndex(), 1);
    group->Buttons(2)->Click();
    // The click puts the dataset into edit state and writes the field but does not post, so Cancel
    // below can bring B back.
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Field("Stare")->AsString(), QStringLiteral("30")) << "written before any exit";
    // This button has a blank value, so its caption B is what gets written.
    group->Buttons(1)->Click();
    EXPECT_EQ(Field("Stare")->AsString(), QStringLiteral("B"));
    Table->Cancel();

    // A dataset that may not be edited keeps both the record and the shown choice.
    Source->SetAutoEdit(false);
    // Without automatic editing the click cannot open the record, and the group has to return from
    // button 0 to button 1 to keep matching the field.
    group->Buttons(0)->Click();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(Field("Stare")->AsString(), QStringLiteral("B"));
}

TEST_F(KvxDBActiveChoice, RadioGroupFollowsNewItemsAndValues)
{
    auto *group = MakeGroup("Stare", {"A", "B", "C"}, {});
    ASSERT_EQ(group->ItemIndex(), 1);
    // The value stays B; its button moved.
    TStringList items;
    // The old index must not survive the new list: B was at 1 and is now at 0.
    items.SetText(QStringLiteral("B\nX"));
    group->SetItems(&items);
    EXPECT_EQ(group->ItemIndex(), 0);
    TStringList values;
    // Values take precedence over captions: the second button, captioned X, now carries B, so the
    // choice moves from 0 to 1.
    values.SetText(QStringLiteral("Q\nB"));
    group->SetValues(&values);
    EXPECT_EQ(group->ItemIndex(), 1);
}

TEST_F(KvxDBActiveChoice, RadioGroupTakesTheLargeFontSize)
{
    const int savedSize = ControlFontSize;
    // Both settings are globals shared with other tests; the guard restores them however this test
    // is left.
    const auto restore = qScopeGuard([&] {
        LargeFonts = false;
        ControlFontSize = savedSize;
    });
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large);
        LargeFonts = large;
        ControlFontSize = 10;
        auto *group = MakeGroup("Stare", {"A"}, {});
        // The size has to be set before Loaded(), since that call decides whether to replace it: 8
        // becomes 10 with large fonts and stays 8 without.
        group->Font()->SetSize(8);
        group->Loaded();
        EXPECT_EQ(group->Font()->Size(), large ? 10 : 8);
        delete group;
    }
}

TEST_F(KvxDBActiveChoice, OddValueListsShowNothingAndNeverRaise)
{
    // "==", "!=", a blank entry and text over a number field.
    auto *group = MakeGroup("Numar", {"Unu", "Doi", "Trei", "Patru"}, {"==", "!=", "", "abc"});
    // The field holds 5. The operator-like entries are plain text, the blank one falls back to the
    // caption Trei, and abc is no number, so nothing matches.
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_NO_THROW(Store("Numar", 7));
    EXPECT_NO_THROW(Field("Numar")->DataSet()->Edit());
    EXPECT_NO_THROW(Field("Numar")->Clear());
    EXPECT_EQ(group->Value(), QString());
    // Entries that cannot be read as a number must not count as 0, or this lookup would find a
    // button.
    EXPECT_EQ(group->RadioByValue(0), nullptr);
    // Drops the cleared value; the record holds 7 again for the check box below.
    Table->Cancel();

    auto *box = MakeBox("Numar", QStringLiteral(";"), QString());
    EXPECT_EQ(box->State(), cbGrayed);
    // Null is grayed even though the lists hold blank entries, so a missing value is not taken for
    // an empty text.
    EXPECT_NO_THROW(Store("Numar", QVariant()));
    EXPECT_EQ(box->State(), cbGrayed);
    // Text written into a number field is refused; the box shows the field again.
    auto *texts = MakeBox("Numar", QStringLiteral("Da"), QStringLiteral("Nu"));
    // The field is null, so toggling leads from grayed to checked and tries to write Da into an
    // integer. The error stays inside Toggle(), and the box falls back to grayed.
    EXPECT_NO_THROW(texts->Toggle());
    EXPECT_EQ(texts->State(), cbGrayed);
    EXPECT_TRUE(Field("Numar")->IsNull());
}

TEST_F(KvxDBActiveChoice, CheckBoxStateOfTheField)
{
    struct Case
    {
        const char *Name;
        const char *FieldName;
        QVariant Value;
        TCheckBoxState State;
    };
    // Text is matched against the lists regardless of case. The BCD and boolean fields give a
    // definite state although their values appear in neither list, so they are judged by value: 5
    // and true are checked, 0 and false unchecked. Null is grayed for text and BCD alike.
    const Case cases[] = {
        {"text in the checked list", "Stare", QStringLiteral("d"), cbChecked},
        {"first entry, other case", "Stare", QStringLiteral("DA"), cbChecked},
        {"text in the unchecked list", "Stare", QStringLiteral("n"), cbUnchecked},
        {"text in neither", "Stare", QStringLiteral("x"), cbGrayed},
        {"null text", "Stare", QVariant(), cbGrayed},
        {"bcd 5", "Suma", 5, cbChecked},
        {"bcd 0", "Suma", 0, cbUnchecked},
        {"null bcd", "Suma", QVariant(), cbGrayed},
        {"boolean true", "Activ", true, cbChecked},
        {"boolean false", "Activ", false, cbUnchecked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto *box = MakeBox(c.FieldName);
        // Storing after the box is bound makes the box follow a change of the record, not just
        // read it once at the start.
        Store(c.FieldName, c.Value);
        EXPECT_EQ(box->State(), c.State);
        // FieldCheckState() works the state out from the field, while State() is what the box
        // shows; the two must agree after each store.
        EXPECT_EQ(box->FieldCheckState(), c.State);
        delete box;
    }
    auto *unbound = MakeBox("");
    // Without a field the answer is unchecked, unlike a bound field that is null, which gives
    // grayed.
    EXPECT_EQ(unbound->FieldCheckState(), cbUnchecked);

    // Entries are compared whole: d equals D, but Dad matches neither Da nor D. The trailing
    // semicolon in the third list creates a blank entry, which is what an empty text matches.
    EXPECT_TRUE(TKvxDBActiveCheckBox::MatchesValueList(QStringLiteral("Da;D"), "d"));
    EXPECT_FALSE(TKvxDBActiveCheckBox::MatchesValueList(QStringLiteral("Da;D"), "Dad"));
    EXPECT_TRUE(TKvxDBActiveCheckBox::MatchesValueList(QStringLiteral("Da;"), ""));
    EXPECT_FALSE(TKvxDBActiveCheckBox::MatchesValueList(QStringLiteral("Da"), ""));
}

TEST_F(KvxDBActiveChoice, CheckBoxToggleWritesAtOnce)
{
    // The initial B is in neither list; Nu gives the toggle a known unchecked start.
    Store("Stare", QStringLiteral("Nu"));
    auto *text = MakeBox("Stare");
    text->Toggle();
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Field("Stare")->AsString(), QStringLiteral("Da")) << "the first checked entry";
    Table->Post();

    auto *bcd = MakeBox("Suma");
    ASSERT_EQ(bcd->State(), cbChecked);
    // A BCD field gets a number instead of a list entry: unchecking the box turns 5 into 0.
    bcd->Toggle();
    EXPECT_EQ(Field("Suma")->AsLargeInt(), 0);
    Table->Post();

    // Grayed clears the field.
    auto *grayed = MakeBox("Stare");
    // With grayed allowed, toggling goes from unchecked to grayed instead of straight to checked.
    grayed->SetAllowGrayed(true);
    Store("Stare", QStringLiteral("Nu"));
    grayed->Toggle();
    EXPECT_EQ(grayed->State(), cbGrayed);
    EXPECT_TRUE(Field("Stare")->IsNull());
    Table->Cancel();

    // Refused edit state: nothing changes.
    Source->SetAutoEdit(false);
    // Cancel brought Nu back, so the box starts unchecked and must still be unchecked when the
    // edit is refused.
    grayed->Toggle();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(grayed->State(), cbUnchecked);
}

TEST_F(KvxDBActiveChoice, CheckBoxFailedWriteGivesThePreviousStateBack)
{
    struct Case
    {
        const char *Name;
        const char *Stored;
        bool AllowGrayed;
        TCheckBoxState State;
    };
    // Toggling again would lead from grayed to checked: the previous state comes back instead.
    const Case cases[] = {
        {"checked", "Da", false, cbChecked},
        {"unchecked", "Nu", false, cbUnchecked},
        {"unchecked, grayed allowed", "Nu", true, cbUnchecked},
        {"neither, grayed allowed", "x", true, cbGrayed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The handler of the previous round is still attached and would make the next Store raise.
        Field("Stare")->OnValidate = nullptr;
        Store("Stare", QString::fromLatin1(c.Stored));
        auto *box = MakeBox("Stare");
        // This decides what the failing toggle attempts: from Nu the box tries to write Da when
        // grayed is not allowed, and to clear the field when it is.
        box->SetAllowGrayed(c.AllowGrayed);
        ASSERT_EQ(box->State(), c.State);
        // Must follow Store, which writes the same field and would be refused as well.
        RefuseWrites("Stare");
        EXPECT_NO_THROW(box->Toggle());
        EXPECT_EQ(box->State(), c.State);
        EXPECT_EQ(Field("Stare")->AsString(), QString::fromLatin1(c.Stored));
        // A link still marked as modified would write again when the focus leaves the box, and
        // raise the same error a second time.
        EXPECT_FALSE(box->DataLink()->Modified()) << "nothing left to write on exit";
        // Leaves edit state before the next round, which begins with its own Edit in Store.
        Table->Cancel();
        delete box;
    }
}

TEST_F(KvxDBActiveChoice, FailedWriteOnLeavingKeepsTheFocus)
{
    auto *group = MakeGroup("Stare", {"A", "B", "C"}, {});
    auto *box = MakeBox("Activ");
    auto *edit = new TEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(200, 10, 80, 20);
    ShowForm();
    RefuseWrites("Stare");
    RefuseWrites("Activ");

    group->Buttons(1)->SetFocus();
    Table->Edit();
    // Marks the link as changed although no button was clicked. Leaving the group then writes the
    // field, the handler refuses, and the exception comes out of FocusControl.
    group->DataLink()->Modify();
    EXPECT_ANY_THROW(Form->FocusControl(edit));
    EXPECT_EQ(Form->ActiveControl(), group->Buttons(1)) << "the checked button";

    Table->Cancel();
    // Unbinding the group leaves nothing to write on exit, so the focus can move to the edit and
    // the second part starts from outside the group.
    group->SetDataField(QString());
    Form->FocusControl(edit);
    // None checked: the first button takes the focus back.
    Field("Stare")->OnValidate = nullptr;
    // Z is no caption, so no button is checked. The handler is lifted just for this store and put
    // back before the group is bound again.
    Store("Stare", QStringLiteral("Z"));
    RefuseWrites("Stare");
    group->SetDataField(QStringLiteral("Stare"));
    ASSERT_EQ(group->ItemIndex(), -1);
    // The focus starts on the third button, so finding it on the first afterwards shows that it
    // was moved there and did not simply stay.
    group->Buttons(2)->SetFocus();
    Table->Edit();
    group->DataLink()->Modify();
    EXPECT_ANY_THROW(Form->FocusControl(edit));
    EXPECT_EQ(Form->ActiveControl(), group->Buttons(0));
    Table->Cancel();
    group->SetDataField(QString());
    Form->FocusControl(edit);

    // The check box is a single control, so the focus must come back to the box itself.
    box->SetFocus();
    Table->Edit();
    box->DataLink()->Modify();
    EXPECT_ANY_THROW(Form->FocusControl(edit));
    EXPECT_EQ(Form->ActiveControl(), box);
}

TEST_F(KvxDBActiveChoice, CopyPaintingDrawsTheFieldState)
{
    auto *box = MakeBox("Stare");
    // The box colour has to equal the white that the reference picture is filled with, or the
    // pixels around the mark would differ.
    box->SetColor(clWhite);
    const QRect cell(0, 0, 120, 20);
    // The mark sits at the left edge, centred in height: (20 - 13) / 2 gives a top of 3. Cutting
    // out this square keeps the caption text out of the comparison.
    const QRect mark(0, (cell.height() - 13) / 2, 13, 13);
    const auto paint = [&](const char *stored) {
        Store("Stare", QString::fromLatin1(stored));
        TBitmap picture(cell.width(), cell.height());
        box->PaintCopy(*picture.Canvas(), cell);
        return picture.Image().copy(mark);
    };
    // Draws the expected mark with the shared routine on a fresh bitmap of the same size, so the
    // images can be compared pixel by pixel.
    const auto reference = [&](TCheckBoxState state) {
        TBitmap picture(cell.width(), cell.height());
        picture.Canvas()->Brush()->SetColor(clWhite);
        picture.Canvas()->FillRect(cell);
        DrawCheckMark(*picture.Canvas(), mark, state, true, false);
        return picture.Image().copy(mark);
    };
    const QImage checked = paint("Da");
    const QImage unchecked = paint("Nu");
    // Stored last on purpose for the final check: the box follows the record to x and therefore
    // shows grayed at the end.
    const QImage grayed = paint("x");
    EXPECT_EQ(checked, reference(cbChecked));
    EXPECT_EQ(unchecked, reference(cbUnchecked));
    EXPECT_EQ(grayed, reference(cbGrayed));
    // Guards against a drawing that ignores the state, where both pictures could be equal.
    EXPECT_NE(checked, unchecked);
    EXPECT_EQ(box->State(), cbGrayed) << "painting a copy leaves the box as it is";
}

TEST_F(KvxDBActiveChoice, ActionsGoToTheControlThenItsDataSource)
{
    auto *box = MakeBox("Stare");
    auto *group = MakeGroup("Stare", {"A"}, {});
    for (TControl *control : {static_cast<TControl *>(box), static_cast<TControl *>(group)}) {
        TDataSourceAction onSource(nullptr);
        // The action declines the control, since that is no data source, and is then offered to
        // Source, which it accepts because a dataset is attached.
        EXPECT_TRUE(control->ExecuteAction(&onSource));
        EXPECT_TRUE(control->UpdateAction(&onSource));
        EXPECT_EQ(onSource.Executed, Source);
        EXPECT_EQ(onSource.Updated, Source);

        TControlAction onControl(nullptr);
        EXPECT_TRUE(control->ExecuteAction(&onControl));
        EXPECT_EQ(onControl.Executed, control) << "the control answers first";

        TAction plain(nullptr);
        // A plain action accepts neither the control nor its data source, so the call reports that
        // nobody handled it.
        EXPECT_FALSE(control->ExecuteAction(&plain));
    }
    // With the data source gone there is no second target to offer, and the control itself is
    // still declined.
    box->SetDataSource(nullptr);
    TDataSourceAction unbound(nullptr);
    EXPECT_FALSE(box->ExecuteAction(&unbound));
}
