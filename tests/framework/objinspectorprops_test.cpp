// The object inspector's property grid over the design surface of a sample-like edit form: the
// items each selection shows, the editors a click in a value cell opens (answered as a user
// answers them), and what the edited values do to the replicas.

#include "DesignFormFixture.h"
#include "FieldDictionaryFixture.h"
#include "KvxConnectionFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/EditMemo.h"
#include "framework/designer/ObjInspector.h"
#include "framework/designer/ObjInspectorProps.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxListDlg.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/PickListPopup.h"
#include "platform/toolkit/PropertyGrid.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/support/MouseInput.h"
#include "toolkit/WaitFor.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// The event goes out with sendEvent, so it is handled before this returns. A modal box opened by
// the click therefore runs and closes inside the call, which is why its answers must be queued
// beforehand.
void SendMouse(QWidget *widget, QEvent::Type type, QPoint local,
               Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    // A release reports no button held any more, as Qt does for a real mouse, while a press
    // reports the left one. The global position is worked out from the local one so that both name
    // the same point.
    QMouseEvent event(type, QPointF(local), widget->mapToGlobal(QPointF(local)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, keys);
    QCoreApplication::sendEvent(widget, &event);
}

void ClickAt(QWidget *widget, QPoint local, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    SendMouse(widget, QEvent::MouseButtonPress, local, keys);
    SendMouse(widget, QEvent::MouseButtonRelease, local, keys);
}

// Clicks the middle of the control, e.g. x 60 for one 120 wide. The cast is unchecked, so c must
// be a non-null windowed control.
void ClickReplica(TControl *c, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    ClickAt(static_cast<TWinControl *>(c)->Handle(), QPoint(c->Width() / 2, c->Height() / 2), keys);
}

// A list property's lines, without the break after the last one.
QStringList Lines(TControl *c, const char *name)
{
    // "7\r\n8\r\n" splits into "7", "8" and an empty string, and the last is dropped. An empty
    // property splits into one empty string and so ends as an empty list.
    QStringList lines = GetPropAsString(c, QString::fromLatin1(name)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Answers the next pick list with the row named pick.
void AnswerList(TKvxScriptedBoxes &boxes, const QString &pick)
{
    // The answer runs later, when the list opens, so pick is captured by value and the caller may
    // pass a temporary. Call this before the click that opens the list.
    boxes.Runner->Answer([pick](TCustomForm &form) {
        auto *list = dynamic_cast<TKvxListDialogFrm *>(&form);
        ASSERT_NE(list, nullptr);
        // The loop does not stop at a match, so of two rows with the same text the last is taken.
        // With no match the row stays where the list opened, and that one is chosen.
        for (int i = 0; i < list->Dlg->Count(); ++i)
            if (list->Dlg->GetItem(i)->Display == pick)
                list->Grid->SetRow(i);
        list->ChooseCurrentRow();
    });
}

// The first control of class T inside parent, at any depth.
template<class T>
T *FindIn(TWinControl *parent)
{
    // Each child is tested before its own children, and those before the next sibling, so "first"
    // means first in depth-first order. The result is null when no control of the class is found.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl *c = parent->Controls(i);
        if (auto *found = qobject_cast<T *>(c))
            return found;
        if (auto *inner = qobject_cast<TWinControl *>(c))
            if (T *found = FindIn<T>(inner))
                return found;
    }
    return nullptr;
}

// The design surface over a sample-like edit form, shown with its inspector, and the user's
// ways into the inspector's property grid.
class TInspectorSurface
{
protected:
    // Builds the edited form before the surface, because the surface is created from it and
    // InitDesign reads it. Controls the tests expect as replicas, such as BOwn and RGOwn, have to
    // be put on the form before that call.
    void Open()
    {
        EXPECT_TRUE(Folder.isValid());
        Form = MakeSampleDesignForm(Data, Folder);
        Data.AppendRecord({1, QStringLiteral("unu")});
        auto *panel = static_cast<TWinControl *>(Form->FindComponent(QStringLiteral("PMain")));
        Form->Put<TKvxDBGlassButton>(Form.get(), "BOwn", QRect(450, 290, 110, 40))
            ->SetCaption(QStringLiteral("Propriu"));
        Form->Put<TKvxRadioGroup>(panel, "RGOwn", QRect(230, 100, 150, 90));
        // A control of the form without a replica: its name is taken all the same.
        Form->Put<TKvxActiveEdit>(panel, "xHidden", QRect(10, 175, 60, 21))->SetVisible(false);
        Form->Show();
        DesignerActive = true;
        Surface.reset(TForm::Create<TDesignForm>(Form.get()));
        Surface->InitDesign(Form.get());
        Surface->Show();
        // This global is a plain pointer to an object that Surface owns, so Close clears it before
        // the surface is destroyed.
        DesignForm = Surface.get();
        Application->ProcessMessages();
    }
    // Takes down what Open built in the reverse order, the surface before the form it was made
    // from. It also puts back the globals that tests change: multi-selection turns
    // DesignSingleSelect off and Drop arms DesignDropKind, and either would carry over into the
    // next test.
    void Close()
    {
        DesignForm = nullptr;
        Surface.reset();
        Form.reset();
        DesignerActive = false;
        DesignSingleSelect = true;
        DesignDropKind = 0;
    }

    TFrmObjInspector &Inspector() const { return *Surface->Inspector(); }
    TPropertyGrid &Grid() const { return *Inspector().ObjectInspector; }
    // Finds the control on the surface, not the one of the same name on the edited form. The
    // result is null when the surface has no such control, as with xHidden.
    TControl *Replica(const char *name) const
    {
        return qobject_cast<TControl *>(Surface->FindComponent(QString::fromLatin1(name)));
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < Grid().ItemCount(); ++i)
            captions << Grid().Items(i)->Caption();
        return captions;
    }
    // Returns the first item with this caption, or null when the present selection does not offer
    // it. Ask again after each change of selection rather than keep the pointer.
    TPropertyItem *Item(const QString &caption) const
    {
        for (int i = 0; i < Grid().ItemCount(); ++i)
            if (Grid().Items(i)->Caption() == caption)
                return Grid().Items(i);
        return nullptr;
    }
    QString Value(const char *caption) const
    {
        TPropertyItem *item = Item(QString::fromLatin1(caption));
        return item ? item->AsString() : QStringLiteral("<none>");
    }
    // Qt gives the inner widget of a scroll area this object name, and mouse events of the area
    // arrive there. Clicks are sent to it rather than to the outer widget.
    QWidget *GridViewport() const
    {
        return Grid().Handle()->findChild<QWidget *>("qt_scrollarea_viewport");
    }
    // A click x pixels into the value cell of the item captioned caption.
    void ClickValue(const char *caption, int x)
    {
        TPropertyItem *item = Item(QString::fromLatin1(caption));
        // A failed ASSERT leaves only this helper, not the test that called it. The test goes on,
        // and its later expectations then fail as well.
        ASSERT_NE(item, nullptr) << caption;
        const int row = Grid().RowOfItem(item);
        // A row cut off at the grid's foot is scrolled into sight, as a user would.
        const QRect shown = Grid().CellRect(1, row);
        // An empty rectangle means the row is not in view at all; a bottom at or past the client
        // height means it is cut off.
        if (shown.isEmpty() || shown.bottom() >= Grid().ClientHeight())
            Grid().SetTopRow(row);
        // The rectangle is read again because scrolling may have moved the row, and the one
        // measured before would lead to the wrong place.
        const QRect cell = Grid().CellRect(1, row);
        ASSERT_FALSE(cell.isEmpty()) << caption;
        ClickAt(GridViewport(), QPoint(cell.left() + x, cell.center().y()));
    }
    // Drops a control of kind at a point of the surface, as the palette arms it.
    TControl *Drop(int kind, QPoint at)
    {
        // Components made by the click are taken to come after the ones counted here, so only
        // indexes from before upwards are searched.
        const int before = Surface->ComponentCount();
        // The kind must be set before the click, since the click is what makes the surface place
        // the control.
        DesignDropKind = kind;
        ClickAt(Surface->Handle(), at);
        EXPECT_GT(Surface->ComponentCount(), before);
        // More than one component may be new, so the search also wants a TControl whose Tag equals
        // the kind dropped. The result is null when none fits, and most callers assert on that.
        for (int i = Surface->ComponentCount() - 1; i >= before; --i) {
            auto *made = qobject_cast<TControl *>(Surface->Components(i));
            if (made && made->Tag() == kind)
                return made;
        }
        return nullptr;
    }
    // Answers the next text or number box with text and OK.
    static void AnswerInput(TKvxScriptedBoxes &boxes, const QString &text, QString *shown = nullptr)
    {
        // The text and the pointer are copied into the answer, but the string shown points to must
        // still exist when the box opens. It is filled before the new text goes in, so it holds
        // the value the box proposed.
        boxes.Runner->Answer([text, shown](TCustomForm &form) {
            auto *edit = FindIn<TKvxActiveEdit>(&form);
            ASSERT_NE(edit, nullptr);
            if (shown)
                *shown = edit->Text();
            edit->SetText(text);
            // OK is found as the form's default button rather than by name, so the same answer
            // suits different boxes.
            for (int i = 0; i < form.ComponentCount(); ++i)
                if (auto *b = qobject_cast<TButton *>(form.Components(i)); b && b->Default())
                    b->Click();
        });
    }

    // Answers the next text or number box as a user does: keys typed to the widget that has
    // the keyboard focus, then Enter. The box's window is made active first, as the window
    // manager does with a new window.
    static void TypeInput(TKvxScriptedBoxes &boxes, const QString &keys)
    {
        boxes.Runner->Answer([keys](TCustomForm &form) {
            auto *edit = FindIn<TKvxActiveEdit>(&form);
            ASSERT_NE(edit, nullptr);
            form.Handle()->activateWindow();
            // Focus arrives through the event loop after activation, so it has to be waited for.
            // The check also proves that the box itself put the keyboard in its edit, as nothing
            // here sets the focus there.
            ASSERT_TRUE(WaitFor([edit] { return QApplication::focusWidget() == edit->Handle(); }))
                << "the box's edit has no keyboard";
            QWidget *focused = QApplication::focusWidget();
            // Nothing is cleared before typing. The old text disappears only if the box opened
            // with it selected: 200 typed over a selected 100 gives 200, otherwise digits of both
            // would remain.
            QTest::keyClicks(focused, keys);
            QTest::keyClick(focused, Qt::Key_Return);
        });
    }

    // Members are destroyed from the last to the first, so the surface goes before the form, and
    // the form before the data and the folder it was made with. Keep this order when adding
    // members.
    QTemporaryDir Folder;
    TMemTable Data{nullptr};
    std::unique_ptr<TSampleDesignForm> Form;
    std::unique_ptr<TDesignForm> Surface;
};

class ObjInspectorPropsTest : public testing::Test, protected TInspectorSurface
{
protected:
    // Runs once for the suite, before the first Open, so the design classes are registered by the
    // time a surface is built.
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }
};

TEST_F(ObjInspectorPropsTest, TheItemsFollowTheKindTheAddedStateAndTheSelection)
{
    const QStringList upToTipBulina{
        "Name",  "Caption",        "Left",     "Top",    "Width", "Height",   "Visible",
        "Align", "CaptionVisible", "Centered", "IsBold", "Kind",  "TipBulina"};
    // The drop also selects the new control, as the captions are read with no further click. An
    // added control shows the common items plus three of its own.
    Drop(10, QPoint(600, 420));
    EXPECT_EQ(Captions(), upToTipBulina + QStringList({"InvertDSState", "DataSource", "ActionID"}));
    ClickReplica(Replica("BOwn"));
    ASSERT_EQ(Inspector().CurrentControl, Replica("BOwn"));
    EXPECT_EQ(Captions(), upToTipBulina) << "a control of the form's own design";
    EXPECT_EQ(Value("Caption"), QStringLiteral("Propriu"));
    EXPECT_EQ(Value("Left"), QStringLiteral("450"));

    // Several controls show what all their kinds allow, with the first one's values.
    Replica("ECod")->SetColor(0x123456);
    ClickReplica(Replica("ECod"));
    // From here a plain click adds to the selection instead of replacing it, so RGOwn joins ECod
    // without the Ctrl key.
    Inspector().SwitchToMultiSelect();
    ClickReplica(Replica("RGOwn"));
    ASSERT_FALSE(DesignSingleSelect);
    ASSERT_EQ(Inspector().SelectedList.size(), 2);
    // Name, Caption and Kind are gone because not every selected control allows them together. The
    // values come from ECod, selected first: Left 100, and the colour as a decimal number, 1193046
    // for 0x123456.
    EXPECT_EQ(Captions(), (QStringList{"Left", "Top", "Width", "Height", "Visible", "Color",
                                       "ParentColor", "Align", "IsBold"}));
    EXPECT_EQ(Value("Left"), QStringLiteral("100"));
    EXPECT_EQ(Value("Color"), QString::number(0x123456));
}

TEST_F(ObjInspectorPropsTest, AClickTenPixelsIntoAValueOpensItsBoxTwentyPixelsDoNothing)
{
    TKvxScriptedBoxes boxes;
    TControl *edit = Replica("ECod");
    ClickReplica(edit);
    // The x offset matters for this item: 20 pixels into the cell opens nothing, while 10 pixels
    // opens the number box further down.
    ClickValue("Left", 20);
    EXPECT_EQ(boxes.Runner->Pending(), 0u);
    EXPECT_FALSE(Inspector().BMartor->Visible());

    // 10001 is refused and asked again; 55 is taken.
    QString shown;
    QStringList errors;
    // Three answers are queued in the order the boxes appear: the number box, the message that
    // refuses 10001, and the number box again. The single click on Left uses up all three before
    // it returns.
    AnswerInput(boxes, QStringLiteral("10001"), &shown);
    boxes.Runner->Answer([&errors](TCustomForm &form) {
        const auto *box = qobject_cast<TMessageForm *>(&form);
        errors << (box ? box->CurrentMess : form.ClassName());
        form.SetModalResult(mrOk);
    });
    AnswerInput(boxes, QStringLiteral("55"));
    ClickValue("Left", 10);
    EXPECT_EQ(boxes.Runner->Pending(), 0u);
    EXPECT_EQ(shown, QStringLiteral("100"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(edit->Left(), 55);
    EXPECT_EQ(Value("Left"), QStringLiteral("55"));
    EXPECT_FALSE(Inspector().BMartor->Visible()) << "the anchor hides again";

    // A cancelled box changes nothing.
    boxes.Runner->AnswerWith(mrCancel);
    ClickValue("Width", 10);
    EXPECT_EQ(edit->Width(), 120);
    EXPECT_FALSE(Inspector().BMartor->Visible());
}

TEST_F(ObjInspectorPropsTest, ANumberTypedIntoAValueBoxReplacesTheOldOne)
{
    TKvxScriptedBoxes boxes;
    TControl *edit = Replica("ECod");
    ClickReplica(edit);
    ASSERT_EQ(edit->Left(), 100);
    TypeInput(boxes, QStringLiteral("200"));
    ClickValue("Left", 10);
    EXPECT_EQ(boxes.Runner->Pending(), 0u);
    EXPECT_EQ(edit->Left(), 200);

    // After a refusal the box shows the refused number again, selected as well.
    TypeInput(boxes, QStringLiteral("10001"));
    // This answer also records the message in boxes.Shown, which is read below to check its text.
    // The two typed answers around it leave no entry there.
    boxes.Answer(mrOk);
    TypeInput(boxes, QStringLiteral("55"));
    ClickValue("Top", 10);
    EXPECT_EQ(boxes.Runner->Pending(), 0u);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, QStringLiteral("Valoare eronata  !"));
    EXPECT_EQ(edit->Top(), 55);

    // A text box likewise: the typed caption replaces the old one.
    TControl *panel = Drop(1, QPoint(600, 420));
    ASSERT_NE(panel, nullptr);
    TypeInput(boxes, QStringLiteral("Nou"));
    ClickValue("Caption", 8);
    EXPECT_EQ(boxes.Runner->Pending(), 0u);
    EXPECT_EQ(GetControlCaption(panel), QStringLiteral("Nou"));
}

TEST_F(ObjInspectorPropsTest, ANewNameTakesTheXAndIsUniqueOnTheSurfaceAndTheEditedForm)
{
    TKvxScriptedBoxes boxes;
    TControl *panel = Drop(1, QPoint(600, 420));
    ASSERT_NE(panel, nullptr);
    // The caption is made equal to the name first, so that the test can see it follow when the
    // name changes.
    SetPropAsString(panel, QStringLiteral("Caption"), panel->Name());
    // Returns the name the control really got, which may differ from the typed one. Total gains
    // the x and becomes xTotal, while xPanel1 starts with x already and stays as typed.
    const auto rename = [&](const QString &typed) {
        AnswerInput(boxes, typed);
        ClickValue("Name", 8);
        EXPECT_EQ(boxes.Runner->Pending(), 0u) << qPrintable(typed);
        return panel->Name();
    };
    EXPECT_EQ(rename(QStringLiteral("Total")), QStringLiteral("xTotal"));
    EXPECT_EQ(GetControlCaption(panel), QStringLiteral("xTotal")) << "the caption follows";
    // The row in ControlsTbl has to be renamed together with the control, or the surface's table
    // would still list the old name.
    EXPECT_TRUE(
        Surface->ControlsTbl->Locate(QStringLiteral("ControlName"), QStringLiteral("xTotal"), {}));
    EXPECT_EQ(Value("Name"), QStringLiteral("xTotal"));
    EXPECT_EQ(rename(QStringLiteral("xPanel1")), QStringLiteral("xPanel1"));
    // The control itself holds the name it is given again.
    EXPECT_EQ(rename(QStringLiteral("xPanel1")), QStringLiteral("xPanel11"));
    // Taken by a control of the edited form that has no replica.
    ASSERT_EQ(Replica("xHidden"), nullptr);
    EXPECT_EQ(rename(QStringLiteral("xHidden")), QStringLiteral("xHidden1"));
    // A name another replica holds is ignored.
    EXPECT_EQ(rename(QStringLiteral("ECod")), QStringLiteral("xHidden1"));

    // A name the toolkit refuses raises its error and changes nothing.
    AnswerInput(boxes, QStringLiteral("x y"));
    boxes.Answer(mrOk);
    ClickValue("Name", 8);
    EXPECT_EQ(panel->Name(), QStringLiteral("xHidden1"));
    EXPECT_TRUE(Surface->ControlsTbl->Locate(QStringLiteral("ControlName"),
                                             QStringLiteral("xHidden1"), {}));
    EXPECT_EQ(GetControlCaption(panel), QStringLiteral("xHidden1"));
    EXPECT_EQ(Value("Name"), QStringLiteral("xHidden1"));
    EXPECT_FALSE(Inspector().BMartor->Visible());

    // A control of the form's own design keeps its name.
    ClickReplica(Replica("ECod"));
    ClickValue("Name", 8);
    EXPECT_EQ(Replica("ECod")->Name(), QStringLiteral("ECod"));
}

TEST_F(ObjInspectorPropsTest, IsBoldTogglesOnEverySelectedControl)
{
    TControl *first = Replica("ECod");
    TControl *second = Replica("EDen");
    ClickReplica(first);
    // The Ctrl key adds the second control to the selection, where a plain click would replace the
    // first.
    ClickReplica(second, Qt::ControlModifier);
    ASSERT_EQ(Inspector().SelectedList.size(), 2);
    EXPECT_EQ(Value("IsBold"), QStringLiteral("No"));
    // Two rounds check both directions, No to Yes and back, each time on the grid's value and on
    // both controls.
    for (bool bold : {true, false}) {
        ClickValue("IsBold", 8);
        EXPECT_EQ(Value("IsBold"), bold ? QStringLiteral("Yes") : QStringLiteral("No"));
        EXPECT_EQ(first->property("IsBold").toBool(), bold);
        EXPECT_EQ(second->property("IsBold").toBool(), bold);
    }
}

TEST_F(ObjInspectorPropsTest, AYesNoItemIsToggledByTheGridAndTheSurfaceApplies)
{
    TControl *edit = Replica("ECod");
    ClickReplica(edit);
    ASSERT_EQ(Value("ParentColor"), QStringLiteral("No"));
    ClickValue("ParentColor", 8);
    EXPECT_TRUE(edit->property("ParentColor").toBool());
    EXPECT_EQ(edit->HelpContext(), 14);

    // With the hidden controls shown, Visible is not offered.
    Inspector().BInvisible->SetDown(true);
    Inspector().BInvisible->Click();
    // The items are read after a fresh click, once with the button down and once with it up, so
    // that the list is the one built under that state.
    ClickReplica(Replica("EDen"));
    EXPECT_FALSE(Captions().contains(QStringLiteral("Visible")));
    Inspector().BInvisible->SetDown(false);
    Inspector().BInvisible->Click();
    ClickReplica(Replica("ECod"));
    EXPECT_TRUE(Captions().contains(QStringLiteral("Visible")));
}

TEST_F(ObjInspectorPropsTest, ACancelledColourPickerAppliesTheOldColourAndDropsParentColor)
{
    TKvxScriptedBoxes boxes;
    TControl *edit = Replica("ECod");
    edit->SetColor(0x00C0C0C0);
    ClickReplica(edit);
    // ParentColor is switched on first, so that its return to No after the cancelled picker can be
    // seen.
    ClickValue("ParentColor", 8);
    ASSERT_EQ(Value("ParentColor"), QStringLiteral("Yes"));
    boxes.Runner->AnswerWith(mrCancel);
    ClickValue("Color", 8);
    EXPECT_EQ(boxes.Runner->Pending(), 0u);
    EXPECT_EQ(Value("ParentColor"), QStringLiteral("No"));
    // The old colour counts as applied although the picker was cancelled: HelpContext holds the
    // very value set at the start of the test.
    EXPECT_EQ(edit->HelpContext(), 0x00C0C0C0);
    EXPECT_FALSE(edit->property("ParentColor").toBool());
}

TEST_F(ObjInspectorPropsTest, SagLeftChosenInTheKindListSetsTheKindAndRedrawsTheFace)
{
    // The faces come from the shared pictures, as the application has them.
    const bool startedImages = !GlobalImageSource;
    if (startedImages)
        InitKvxImageSource();
    const auto images = qScopeGuard([startedImages] {
        if (startedImages)
            DoneKvxImageSource();
    });
    auto *button = qobject_cast<TKvxGlassButton *>(Replica("BOwn"));
    ASSERT_NE(button, nullptr);
    button->SetCaptionVisible(false);
    button->SetKind(mkEdit1);
    Application->ProcessMessages();
    const QImage before = button->Handle()->grab().toImage();
    ClickReplica(button);
    // The Kind cell is clicked 30 pixels in and opens a drop-down list instead of a modal box, so
    // the click returns with the list still open and no answer is queued.
    ClickValue("Kind", 30);
    TPickListPopup *list = Grid().DropDownList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), KvxButtonKindCount);
    // The list opens on the present kind. Its rows show the spaced names, such as Sag Left, while
    // the grid's value keeps the full mkSagLeft.
    EXPECT_EQ(list->item(list->currentRow())->text(), QStringLiteral("Edit1"));
    const QList<QListWidgetItem *> sag =
        list->findItems(QStringLiteral("Sag Left"), Qt::MatchExactly);
    ASSERT_EQ(sag.size(), 1);
    // Moving to the row only marks it; the Enter key sent next is what takes the choice and closes
    // the matter.
    list->setCurrentItem(sag.first());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    EXPECT_EQ(button->Kind(), mkSagLeft);
    EXPECT_EQ(Value("Kind"), QStringLiteral("mkSagLeft"));
    Application->ProcessMessages();
    EXPECT_NE(button->Handle()->grab().toImage(), before) << "the face shows the new kind";
}

TEST(KindDisplayNameTest, LeadingSmallLettersGoAndInnerCapitalsAreSpaced)
{
    // Leading small letters go, so mkbToate gives Toate, but a name made only of them stays whole.
    // A space goes before an inner capital, except one that ends the name: mkSAFT gives S A FT,
    // and mkAB gives AB.
    const std::pair<const char *, const char *> cases[] = {
        {"mkSagLeft", "Sag Left"},
        {"mkEdit1", "Edit1"},
        {"mkbToate", "Toate"},
        {"mkPlusVerde", "Plus Verde"},
        {"mkOK", "OK"},
        {"mkSAFT", "S A FT"},
        {"mk", "mk"},
        {"", ""},
        {"Exit", "Exit"},
        {"mkAB", "AB"},
    };
    for (const auto &[name, shown] : cases)
        EXPECT_EQ(KindDisplayName(QString::fromLatin1(name)), QString::fromLatin1(shown)) << name;
}

TEST(LookupCodeOfNameTest, TheNumberAfterTheSourcePrefixIsSixtyFourBit)
{
    // 4294967303 is 2 to the power 32 plus 7, so a 32-bit number would cut it down to 7. The
    // prefix is matched in any case, and a name without an underscore or without a number after it
    // gives 0.
    const std::pair<const char *, qint64> cases[] = {
        {"DCCUST_4294967303", 4294967303LL},
        {"dccust_12", 12},
        {"DCDOC_101", 101},
        {"DcDoc_7", 7},
        {"DCCUST_", 0},
        {"DCCUST_x1", 0},
        {"DcPart", 0},
    };
    for (const auto &[name, code] : cases)
        EXPECT_EQ(LookupCodeOfName(QString::fromLatin1(name)), code) << name;
}

TEST_F(ObjInspectorPropsTest, AGripDragShowsTheNewPlaceInTheGrid)
{
    TControl *edit = Replica("ECod");
    ClickReplica(edit);
    QWidget *widget = static_cast<TWinControl *>(edit)->Handle();
    const QPoint start = widget->mapToGlobal(QPoint(edit->Width() / 2, edit->Height() / 2));
    // The drag starts in the middle of the control, away from its edges, and moves it by 30 and
    // 12: Left goes from 100 to 130 and Top from 10 to 22.
    TestMouse::Drag(widget, start, start + QPoint(30, 12));
    Application->ProcessMessages();
    EXPECT_EQ(edit->Left(), 130);
    EXPECT_EQ(Value("Left"), QStringLiteral("130"));
    EXPECT_EQ(Value("Top"), QString::number(edit->Top()));
    EXPECT_EQ(edit->Top(), 22);
}

TEST_F(ObjInspectorPropsTest, ARadioGroupsItemsGoThroughTheEditorWholeAndGetValues)
{
    TKvxScriptedBoxes boxes;
    TControl *group = Drop(15, QPoint(600, 300));
    ASSERT_NE(group, nullptr);
    // The values are emptied first, so the numbers 1 to 40 found later can only come from applying
    // the edited items.
    SetPropAsString(group, QStringLiteral("Values"), QString());
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("Elementul numarul %1 al grupului").arg(i);
    // The editor gets the lines typed and is confirmed.
    boxes.Runner->Answer([&](TCustomForm &form) {
        auto &editor = static_cast<TEditMemo &>(form);
        editor.Memo->SetText(lines.join(QStringLiteral("\r\n")));
        form.SetModalResult(mrOk);
    });
    ClickValue("Items", 8);
    EXPECT_EQ(boxes.Runner->Pending(), 0u);
    // The grid shows a list on one line with @ between the entries, while the control's property
    // keeps real line breaks.
    EXPECT_EQ(Value("Items"), lines.join(QLatin1Char('@')));
    EXPECT_EQ(Lines(group, "Items"), lines);
    const QStringList values = Lines(group, "Values");
    ASSERT_EQ(values.size(), 40);
    EXPECT_EQ(values.first(), QStringLiteral("1"));
    EXPECT_EQ(values.last(), QStringLiteral("40"));

    // The editor opened again shows them whole; cancelled, the buffer is applied as it was.
    QString shown;
    boxes.Runner->Answer([&](TCustomForm &form) {
        shown = static_cast<TEditMemo &>(form).Memo->Text();
        form.SetModalResult(mrCancel);
    });
    ClickValue("Items", 8);
    // The memo may end with a line break and may use either kind of break, so both are evened out
    // before comparing. Cancelling leaves all 40 lines on the control.
    EXPECT_EQ(shown.trimmed().split(QRegularExpression(QStringLiteral("\r?\n"))), lines);
    EXPECT_EQ(Lines(group, "Items"), lines);
}

TEST_F(ObjInspectorPropsTest, LookupSourceFiveProposesItsKeyAndDisplayFields)
{
    TKvxScriptedBoxes boxes;
    auto *agenda = new TKvxDBDataConnection(Form.get());
    agenda->SetName(QStringLiteral("DcAgenda"));
    // The provider is a global that holds a pointer to this connection. It answers only for number
    // 5, and it is reset after the click so that it does not outlive the form's objects.
    KvxDBDataView::g_DataConnectionProvider = [agenda](qint64 n) -> TKvxDBDataConnection * {
        return n == 5 ? agenda : nullptr;
    };
    TControl *lookup = Drop(3, QPoint(600, 300));
    ASSERT_NE(lookup, nullptr);
    AnswerList(boxes, QStringLiteral("DcAgenda"));
    ClickValue("LookupSource", 8);
    KvxDBDataView::g_DataConnectionProvider = nullptr;
    EXPECT_EQ(boxes.Runner->Pending(), 0u);
    EXPECT_EQ(Value("LookupSource"), QStringLiteral("DcAgenda"));
    // Choosing the source alone fills these two items; no answer is queued for them. The grid
    // keeps the mixed case, while the control stores capitals, as checked below.
    EXPECT_EQ(Value("LookupField"), QStringLiteral("CodAgenda"));
    EXPECT_EQ(Value("LookupDisplay"), QStringLiteral("DenSediu;IDSediu"));
    EXPECT_EQ(GetObjectProp(lookup, QStringLiteral("LookupSource")), agenda);
    // The lookup keeps its column names in capitals.
    EXPECT_EQ(GetPropAsString(lookup, QStringLiteral("LookupField")), QStringLiteral("CODAGENDA"));
    EXPECT_EQ(GetPropAsString(lookup, QStringLiteral("LookupDisplay")),
              QStringLiteral("DENSEDIU;IDSEDIU"));
    EXPECT_EQ(Inspector().BMartor->Tag(), 5);
}

TEST_F(ObjInspectorPropsTest, AFieldsPredefinedValuesBecomeARadioGroupsItemsAndValues)
{
    TKvxScriptedBoxes boxes;
    TestDictionaryProvider dictionary;
    // An entry with == carries its own value before the sign and its text after it, so 1==Da gives
    // the item Da with the value 1. Entries without the sign, as for TIP below, are numbered from
    // 0.
    dictionary.AddField(QStringLiteral("DOC"), QStringLiteral("STARE"), QStringLiteral("N"), 2,
                        {QStringLiteral("1==Da"), QStringLiteral("2==Nu")});
    dictionary.AddField(QStringLiteral("DOC"), QStringLiteral("TIP"), QStringLiteral("C"), 2,
                        {QStringLiteral("Da"), QStringLiteral("Nu")});
    TMemTable docs(nullptr);
    for (const char *name : {"Cod", "Stare", "Tip"})
        docs.FieldDefs().Add(QString::fromLatin1(name), ftInteger);
    docs.CreateDataSet();
    auto *source = new TKvxDBDataSource(Form.get());
    source->SetName(QStringLiteral("DsDoc"));
    // The table name links the source to the dictionary entries added under DOC. The fields are
    // found although the data set spells them Stare and Tip and the dictionary uses capitals.
    source->SetNumeTablaMaster(QStringLiteral("DOC"));
    source->SetDataSet(&docs);
    Form->DSDesignList->Add(source);

    TControl *group = Drop(15, QPoint(600, 300));
    ASSERT_NE(group, nullptr);
    // The form's only design source is taken without a list.
    ClickValue("DataSource", 8);
    EXPECT_EQ(GetObjectProp(group, QStringLiteral("DataSource")), source);
    EXPECT_EQ(Value("DataSource"), QStringLiteral("DsDoc"));
    struct TCase
    {
        const char *Field;
        const char *Items;
        const char *Values;
    };
    // Both fields give the same items but different values, and the second pass runs on the group
    // already filled by the first, so it also proves that old values are replaced.
    const TCase cases[] = {{"Stare", "Da,Nu", "1,2"}, {"Tip", "Da,Nu", "0,1"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Field);
        AnswerList(boxes, QString::fromLatin1(c.Field));
        ClickValue("DataField", 8);
        EXPECT_EQ(boxes.Runner->Pending(), 0u);
        EXPECT_EQ(GetPropAsString(group, QStringLiteral("DataField")),
                  QString::fromLatin1(c.Field));
        EXPECT_EQ(Lines(group, "Items").join(u','), QString::fromLatin1(c.Items));
        EXPECT_EQ(Lines(group, "Values").join(u','), QString::fromLatin1(c.Values));
        EXPECT_EQ(Value("DataField"), QString::fromLatin1(c.Field));
    }
}

TEST_F(ObjInspectorPropsTest, ValuesThatAreNoNumberLeaveTheLookupAsItWas)
{
    TKvxScriptedBoxes boxes;
    // The lookup is dropped first so that the group, dropped last, is the one selected. The
    // Ctrl-click then adds the lookup behind it, and the group stays first in the list.
    TControl *lookup = Drop(3, QPoint(600, 420));
    TControl *group = Drop(15, QPoint(600, 300));
    ASSERT_TRUE(group && lookup);
    // A known number is set as a mark. The two lines typed into Values suit the group but are not
    // one number, so the lookup must still hold 12 afterwards.
    SetPropValue(lookup, QStringLiteral("ImageIndex"), 12);
    ClickReplica(lookup, Qt::ControlModifier);
    ASSERT_FALSE(DesignSingleSelect);
    ASSERT_EQ(Inspector().SelectedList.size(), 2);
    ASSERT_EQ(Inspector().SelectedList.first(), group);
    boxes.Runner->Answer([](TCustomForm &form) {
        static_cast<TEditMemo &>(form).Memo->SetText(QStringLiteral("7\r\n8"));
        form.SetModalResult(mrOk);
    });
    ClickValue("Values", 8);
    EXPECT_EQ(boxes.Runner->Pending(), 0u);
    EXPECT_EQ(Lines(group, "Values"), (QStringList{"7", "8"}));
    EXPECT_EQ(GetPropValue(lookup, QStringLiteral("ImageIndex")).toInt(), 12);
    EXPECT_FALSE(Inspector().BMartor->Visible());
}

// The lookup pickers over the server's forms of the user's own.
class ObjInspectorLookupPgTest : public KvxPgConnectionTest, protected TInspectorSurface
{
protected:
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        // A skip in the base fixture does not leave this method by itself, so without the return
        // the connection would be set up anyway. After a skip Surface stays null, which TearDown
        // checks for.
        if (IsSkipped())
            return;
        Connection = NewConnection(QStringLiteral("FIRMA1"));
        Connection->VS.g_FirmaCurenta = 1;
        // The current connection is set before Open, so that it is in place for everything the
        // form and the surface do while being built.
        KvxMent32Global::g_CurrentConnection = Connection.get();
        Open();
    }
    void TearDown() override
    {
        // The form and the surface are closed while the connection still exists. The global
        // pointer is then cleared before the connection it refers to is destroyed.
        if (Surface)
            Close();
        KvxMent32Global::g_CurrentConnection = nullptr;
        Connection.reset();
        KvxPgConnectionTest::TearDown();
    }
    std::unique_ptr<TKvxSQLConnection> Connection;
};

TEST_F(ObjInspectorLookupPgTest, AFormSourcePastThirtyTwoBitsOffersThatFormsColumns)
{
    TKvxScriptedBoxes boxes;
    auto *own = new TKvxDBDataConnection(Form.get());
    own->SetName(QStringLiteral("DCCUST_4294967303"));
    TControl *lookup = Drop(3, QPoint(600, 420));
    ASSERT_NE(lookup, nullptr);
    // The property is set directly on the control, past the inspector. That is why the control is
    // selected anew below before the grid's value is read.
    SetPropValue(lookup, QStringLiteral("LookupSource"), QVariant::fromValue<QObject *>(own));
    SetPropAsString(lookup, QStringLiteral("LookupField"), QStringLiteral("CODCLIENT"));
    // Inspected again, the control shows its source.
    ClickReplica(Replica("ECod"));
    ClickReplica(lookup);
    ASSERT_EQ(Value("LookupSource"), QStringLiteral("DCCUST_4294967303"));

    QStringList offered;
    QString preselected;
    boxes.Runner->Answer([&](TCustomForm &form) {
        auto *list = dynamic_cast<TKvxListDialogFrm *>(&form);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->Dlg->Count(); ++i)
            offered << list->Dlg->GetItem(i)->Display;
        // The row is read before anything is chosen, so it shows what the list itself marked. A
        // row outside the list gives an empty string, which fails the comparison instead of
        // reading past the end.
        const int row = list->Grid->Row();
        preselected = row >= 0 && row < offered.size() ? offered[row] : QString();
        list->ChooseCurrentRow();
    });
    ClickValue("LookupField", 8);
    EXPECT_EQ(boxes.Runner->Pending(), 0u);
    // The tag must carry the whole number, 2 to the power 32 plus 7. Cut to 32 bits it would be 7
    // and name another form, whose columns would then be offered.
    EXPECT_EQ(Inspector().BMartor->Tag(), (qint64(1) << 32) + 7);
    EXPECT_EQ(offered, (QStringList{"codclient", "denclient", "oras"}));
    // The control stores CODCLIENT while the list offers codclient, so the present field is found
    // without regard to case. After the choice the grid shows the list's spelling and the control
    // still keeps capitals.
    EXPECT_EQ(preselected, QStringLiteral("codclient"));
    EXPECT_EQ(GetPropAsString(lookup, QStringLiteral("LookupField")), QStringLiteral("CODCLIENT"));
    EXPECT_EQ(Value("LookupField"), QStringLiteral("codclient"));
}

} // namespace
