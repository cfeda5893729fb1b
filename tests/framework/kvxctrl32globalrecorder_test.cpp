/*
 * Checks the text that script recording makes of controls, keys and clicks: alias and object
 * paths, ExecuteForm lines, lines naming an object, and key marks. The fixture builds two small
 * control trees anew for each test, and the tests compare the strings derived from them character
 * by character. Two pieces of shared state steer the results: the global ScriptRecorderOn lets key
 * and character text through, and a live RecorderLines object makes form names and object lines
 * available and gathers recorded lines. Tests that set ScriptRecorderOn put it back to false
 * themselves, because it outlives the test.
 */
#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxButtons.h"
#include "framework/grid/KvxDBColumnTitles.h"

#include "platform/rtl/Strings.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/support/RecorderLines.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A small tree: the form frmTest owns a panel and, on the panel, a button; a second form
// inner lies inside the main form ServiceMainForm and holds an edit.
class RecorderTree : public testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName(QStringLiteral("frmTest"));
        Panel = new TPanel(Form.get());
        Panel->SetName(QStringLiteral("pnlSus"));
        Panel->SetParent(Form.get());
        // The button is owned by the form but lies on the panel, so a walk along owners skips
        // pnlSus while a walk along parents meets it.
        Button = new TButton(Form.get());
        Button->SetName(QStringLiteral("btnOk"));
        Button->SetParent(Panel);

        Main = std::make_unique<TForm>(nullptr);
        Main->SetName(QStringLiteral("ServiceMainForm"));
        Inner = new TForm(Main.get());
        Inner->SetName(QStringLiteral("inner"));
        Inner->SetParent(Main.get());
        // The edit belongs to the inner form, which makes inner, not ServiceMainForm, the form
        // that RecorderFormName reports for it.
        Edit = new TEdit(Inner);
        Edit->SetName(QStringLiteral("edCod"));
        Edit->SetParent(Inner);
    }

    // Only the two root forms are held by smart pointers; the raw pointers refer to components
    // their forms own and must not be deleted here.
    std::unique_ptr<TForm> Form;
    TPanel *Panel = nullptr;
    TButton *Button = nullptr;
    std::unique_ptr<TForm> Main;
    TForm *Inner = nullptr;
    TEdit *Edit = nullptr;
};

} // namespace

TEST_F(RecorderTree, FormsAndPathsFollowOwnersAndParents)
{
    EXPECT_EQ(FormOfControl(Button), Form.get()) << "the owner when it is a form";
    // Owned by something else, the topmost parent decides.
    TButton loose(nullptr);
    loose.SetParent(Panel);
    EXPECT_EQ(FormOfControl(&loose), Form.get());
    // Without owner and parent there is no form to find. This also takes the stack button off the
    // panel before it goes out of scope.
    loose.SetParent(nullptr);
    EXPECT_EQ(FormOfControl(&loose), nullptr);

    // The alias path names what surrounds a control, never the control itself: the form gives the
    // bare prefix, the panel gives its form. The prefix differs by depth too: inner, directly in
    // ServiceMainForm, gets KvxService, while the edit one level further down gets KXQ.
    EXPECT_EQ(RecorderAliasPath(Form.get()), u"Aliases.KXQ");
    EXPECT_EQ(RecorderAliasPath(Panel), u"Aliases.KXQ.frmTest");
    EXPECT_EQ(RecorderAliasPath(Inner), u"Aliases.KvxService.ServiceMainForm");
    EXPECT_EQ(RecorderAliasPath(Edit), u"Aliases.KXQ.ServiceMainForm.inner");

    // The object path runs along the parents down to the control, so pnlSus appears. For the edit
    // it starts with KvxService although its alias path starts with KXQ.
    EXPECT_EQ(RecorderObjectPath(Button), u"Aliases.KXQ.frmTest.pnlSus.btnOk");
    EXPECT_EQ(RecorderObjectPath(Edit), u"Aliases.KvxService.ServiceMainForm.inner.edCod");

    // The line stops right after an opening quote; the control name, the event and its argument
    // are appended to it, as the button click test shows.
    EXPECT_EQ(RecorderExecuteFormLine(Button), u"  ExecuteForm(Aliases.KXQ.frmTest,'");
    EXPECT_EQ(RecorderExecuteFormLine(Edit), u"  ExecuteForm(Aliases.KXQ.ServiceMainForm.inner,'");
}

TEST_F(RecorderTree, AColumnTitleButtonSpeaksForTheFormThreeOwnersUp)
{
    // The owners are counted from the button: title, grid, form. Plain components serve as title
    // and grid, so their classes play no part in the result.
    auto *grid = new TComponent(Form.get());
    auto *title = new TComponent(grid);
    auto *button = new TKvxDBColumnTitleButton(title);
    button->SetName(QStringLiteral("tb"));
    button->SetParent(Panel);
    EXPECT_EQ(RecorderExecuteFormLine(button), u"  ExecuteForm(Aliases.KXQ.frmTest,'");
}

TEST_F(RecorderTree, TheFormNameAndObjectLinesNeedAMemo)
{
    TStringList list;
    // While no RecorderLines exists, the form name is empty and even a list passed in explicitly
    // stays empty.
    EXPECT_EQ(RecorderFormName(Button), u"");
    RecorderObjectLine(Button, &list, false);
    EXPECT_EQ(list.Count(), 0);

    const RecorderLines recorder(false);
    EXPECT_EQ(RecorderFormName(Button), u"frmTest");
    EXPECT_EQ(RecorderFormName(Edit), u"inner");

    RecorderObjectLine(Button, &list, false);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0),
              u"      'BTNOK' :\t Obj := Aliases.KXQ.frmTest.pnlSus.btnOk;   // TButton");
    EXPECT_TRUE(recorder.Lines().isEmpty()) << "a given list takes the line";

    // With true the line becomes a Log.Message call with the name in its own case; with false it
    // is a branch label with the name in capitals. No list is given, so both go to the recorder.
    RecorderObjectLine(Button, nullptr, true);
    RecorderObjectLine(Edit, nullptr, false);
    // A control without a name yields no line, which is why three calls leave two lines.
    Button->SetName(QString());
    RecorderObjectLine(Button, nullptr, false);
    EXPECT_EQ(recorder.Lines(),
              (QStringList{QStringLiteral("Log.Message('***  btnOk Obj := "
                                          "Aliases.KXQ.frmTest.pnlSus.btnOk;   // TButton***  ');"),
                           QStringLiteral("      'EDCOD' :\t Obj := "
                                          "Aliases.KvxService.ServiceMainForm.inner.edCod;   // "
                                          "TEdit")}));
}

TEST(RecorderText, KeysAndCharactersWithTheirShiftMarks)
{
    // Marks come before the key in the fixed order ~ for Alt, ! for Shift, ^ for Ctrl. A key
    // without a text of its own adds its marks at most: F11 alone gives nothing, Alt+A gives just
    // ~.
    const struct
    {
        WORD Key;
        TShiftState Shift;
        const char16_t *Text;
    } keys[] = {
        {VK_RETURN, {}, u"[Enter]"},
        {VK_BACK, {}, u"[BS]"},
        {VK_CAPITAL, {}, u"[Caps]"},
        {VK_NEXT, {}, u"[PageDown]"},
        {VK_DELETE, {}, u"[Del]"},
        {VK_F1, {}, u"[F1]"},
        {VK_F10, {}, u"[F10]"},
        {VK_F11, {}, u""},
        {VK_F5, ssCtrl | ssShift, u"!^[F5]"},
        {'A', ssAlt, u"~"},
        {VK_DOWN, ssCtrl | ssShift | ssAlt, u"~!^[Down]"},
    };
    for (const auto &k : keys) {
        // Starting from x shows that the text is appended to and not replaced.
        QString text = QStringLiteral("x");
        KeyToRecorderText(k.Key, k.Shift, text);
        EXPECT_EQ(text, u"x") << "off, nothing is added";
        ScriptRecorderOn = true;
        KeyToRecorderText(k.Key, k.Shift, text);
        ScriptRecorderOn = false;
        EXPECT_EQ(text, QStringLiteral("x") + QString::fromUtf16(k.Text)) << k.Key;
    }

    QString text;
    ScriptRecorderOn = true;
    // Step by step: a gives a, the shifted quote gives !', z with Ctrl and Alt gives ~^z, and q
    // adds nothing because recording is off by then. The quote stays single here, unlike in a
    // button caption.
    CharToRecorderText(u'a', {}, text);
    CharToRecorderText(u'\'', ssShift, text);
    CharToRecorderText(u'z', ssCtrl | ssAlt, text);
    ScriptRecorderOn = false;
    CharToRecorderText(u'q', {}, text);
    EXPECT_EQ(text, u"a!'~^z");
}

TEST_F(RecorderTree, AButtonLineDoublesTheQuotesOfItsCaption)
{
    const RecorderLines recorder;
    // Two changes happen to the caption: the mnemonic & is dropped, and the apostrophe is doubled
    // so that it does not end the quoted script string early.
    RecordButtonClick(Button, QStringLiteral("&Nu-i d'acord"));
    EXPECT_EQ(recorder.Lines(),
              QStringList{QStringLiteral(
                  "  ExecuteForm(Aliases.KXQ.frmTest,'btnOk', 'Click', 'Nu-i d''acord');")});
}
