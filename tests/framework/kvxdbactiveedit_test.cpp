/*
 * Tests a data-bound edit and memo by calling their key, click and exit handlers directly and
 * reading back the field, the text and the message boxes. The usual path is to put the table into
 * edit state, set or type a text and call DoExit, which writes the field or refuses the text. The
 * fixture supplies a form, one record and a label, and Add binds a new control to a field by name.
 * Number and date formats and switches such as designer and touch mode are global, so SetUp and
 * TearDown swap or reset them. Dialogs are answered by scripted boxes and runners, whose answers
 * must be queued before the call that opens the dialog.
 */
#include "framework/grid/KvxDBActives.h"

#include "KvxScriptedBoxes.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxHolder.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/DatePicker.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/MonthCalendar.h"
#include "platform/toolkit/Screen.h"
#include "tests/framework/PadKeys.h"
#include "tests/framework/SettingsFolder.h"
#include "tests/support/RecorderLines.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The edit form's side: counts the notices a moved or resized selected control posts.
class SyncForm : public TForm
{
public:
    using TForm::TForm;
    // Public, so a test can set it to zero just before the move it wants to measure.
    int Syncs = 0;

protected:
    // Counts only the notices with both parameters zero, and still passes each message on, so the
    // form behaves as usual.
    void Dispatch(TMessage &message) override
    {
        if (message.Msg == DesignSyncMessage && message.WParam == 0 && message.LParam == 0)
            ++Syncs;
        TForm::Dispatch(message);
    }
};

// A form holding one record of every kind the edit treats apart: text, date, date and time,
// float and amount (NUMERIC(10,2)).
class DBActiveEdit : public ::testing::Test
{
protected:
    // The forms shown keep their settings there, out of the working folder.
    TSettingsFolderScope SettingsFolder;
    // Once for the suite is enough; the test that makes the classes by name depends on it.
    static void SetUpTestSuite() { KvxDBActives::RegisterClasses(); }
    void SetUp() override
    {
        // Saved before the first change, since TearDown puts this copy back. The tests expect
        // texts such as 3,33 and 06.05.2023, whatever the machine's own settings.
        SavedFormat = FormatSettings;
        FormatSettings.DecimalSeparator = u',';
        FormatSettings.ThousandSeparator = u'.';
        FormatSettings.DateSeparator = u'.';
        FormatSettings.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        Form = std::make_unique<SyncForm>(nullptr);
        Form->SetName(QStringLiteral("FrmTest"));
        Form->SetBounds(100, 100, 400, 300);
        Table = new TMemTable(Form.get());
        Table->FieldDefs().Add(QStringLiteral("S"), ftString, 40);
        Table->FieldDefs().Add(QStringLiteral("D"), ftDate);
        Table->FieldDefs().Add(QStringLiteral("DT"), ftDateTime);
        Table->FieldDefs().Add(QStringLiteral("F"), ftFloat);
        Table->FieldDefs().Add(QStringLiteral("N"), ftFMTBcd, 2).Precision = 10;
        // Five digits with two of them after the comma, so 999,99 is the largest amount; the test
        // of refused texts exceeds it with 123456.
        Table->FieldDefs().Add(QStringLiteral("P"), ftFMTBcd, 2).Precision = 5;
        Table->CreateDataSet();
        // The masks go on the field objects, so CreateDataSet has to come first. In a mask a 9 is
        // an optional digit, which lets a partly blank date pass.
        Table->FieldByName(QStringLiteral("D"))->SetEditMask(QStringLiteral("99/99/9999;1;_"));
        Table->FieldByName(QStringLiteral("DT"))
            ->SetEditMask(QStringLiteral("99/99/9999 99:99;1;_"));
        // Tests lean on these values: "vechi", 6 May 2023 and the two sevens. DT and F are left
        // null.
        Table->Append();
        Table->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("vechi"));
        Table->FieldByName(QStringLiteral("D"))->SetAsDateTime(EncodeDate(2023, 5, 6));
        Table->FieldByName(QStringLiteral("N"))->SetAsFloat(7);
        Table->FieldByName(QStringLiteral("P"))->SetAsFloat(7);
        Table->Post();
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
        Label = new TKvxActiveLabel(Form.get());
        Label->SetParent(Form.get());
        Label->SetBounds(10, 10, 80, 16);
        // Recorder lines are expected to give this caption as Suma, without the & and the #.
        Label->SetCaption(QStringLiteral("&Suma#"));
        Label->Font()->SetColor(clRed);
    }
    void TearDown() override
    {
        // The controls go first, while the formats they were used with are still in force. The
        // form owns the table, the source, the label and the controls not yet deleted.
        Form.reset();
        FormatSettings = SavedFormat;
        DesignerActive = false;
        DesignSingleSelect = true;
        TouchMode = false;
        LargeFonts = false;
        ControlFontSize = 9;
        DefaultMonth = 0;
        DefaultYear = 0;
        NoticeFolder.clear();
        g_TraceListener.reset();
    }
    // The name defaults to E plus the field, so ED for D; a second control over the same field
    // needs a name of its own. The form owns the control, though a test may delete it earlier.
    template<class T = TKvxDBActiveEdit>
    T *Add(const QString &field, const QString &name = QString())
    {
        auto *control = new T(Form.get());
        control->SetName(name.isEmpty() ? QStringLiteral("E") + field : name);
        control->SetParent(Form.get());
        control->SetBounds(10, 40, 150, 60);
        control->SetDataSource(Source);
        control->SetDataField(field);
        return control;
    }
    TField *Field(const QString &name) const { return Table->FieldByName(name); }
    // Types characters one by one through the edit's own key handling.
    static void Type(TKvxDBActiveEdit *edit, const QString &text)
    {
        // KeyPress takes the character by reference and may change or clear it, hence the copy in
        // the loop variable.
        for (QChar ch : text)
            edit->KeyPress(ch);
    }

    TFormatSettings SavedFormat;
    std::unique_ptr<SyncForm> Form;
    TMemTable *Table = nullptr;
    TDataSource *Source = nullptr;
    TKvxActiveLabel *Label = nullptr;
};

// Typing 12 with month 3 and year 2024 as defaults gives 12.03.2024. A date and time field gets
// 00:00 as well, so both cases store the same moment.
TEST_F(DBActiveEdit, TypedDaysAreCompletedWithTheDefaultMonthAndYear)
{
    DefaultMonth = 3;
    DefaultYear = 2024;
    struct Case
    {
        const char *Field;
        const char *Shown;
        TDateTime Stored;
    };
    const Case cases[] = {
        {"D", "12.03.2024", EncodeDate(2024, 3, 12)},
        {"DT", "12.03.2024 00:00", EncodeDate(2024, 3, 12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Field);
        auto *edit = Add(QString::fromLatin1(c.Field));
        edit->DefaultMonthYear = true;
        Table->Edit();
        // Field and text both start blank with the caret at 0, so the typed digits can only land
        // in the day.
        Field(edit->DataField())->Clear();
        edit->SetText(QString());
        edit->SetSelStart(0);
        Type(edit, QStringLiteral("12"));
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.Shown));
        EXPECT_EQ(edit->SelStart(), 3) << "the caret stays after the day";
        edit->DoExit();
        EXPECT_EQ(Field(edit->DataField())->AsDateTime(), c.Stored);
        // The edit is gone before the post, so no bound control takes part in it and the next case
        // starts with its own.
        delete edit;
        Table->Post();
    }

    // Without the switch the month and year stay blank.
    auto *plain = Add(QStringLiteral("D"));
    Table->Edit();
    Field(QStringLiteral("D"))->Clear();
    Type(plain, QStringLiteral("12"));
    // The separators come from the mask; two blanks stand for the month and four for the year.
    EXPECT_EQ(plain->Text(), QStringLiteral("12.  .    "));
}

TEST_F(DBActiveEdit, DeletingInADateEdit)
{
    const TDateTime date = EncodeDate(2023, 5, 6);
    auto *edit = Add(QStringLiteral("D"));

    // Only the day of a month-and-year-read-only date may be typed or deleted.
    edit->MonthYearReadOnly = true;
    // Position 3 of 06.05.2023 is the first digit of the month, so the caret stands in the
    // protected part.
    edit->SetSelStart(3);
    for (WORD key : {WORD(VK_DELETE), WORD(VK_BACK)}) {
        // A fresh copy for each key, because KeyDown sets a swallowed key to 0.
        WORD k = key;
        edit->KeyDown(k, {});
        EXPECT_EQ(k, 0);
    }
    QChar typed = u'9';
    // A character is swallowed by turning it into the null character, the counterpart of the 0 for
    // keys.
    edit->KeyPress(typed);
    EXPECT_TRUE(typed.isNull());
    EXPECT_EQ(Field(QStringLiteral("D"))->AsDateTime(), date);
    EXPECT_EQ(edit->Text(), QStringLiteral("06.05.2023"));

    // A read-only edit, or one under the designer, keeps the date of a record being edited.
    Table->Edit();
    edit->MonthYearReadOnly = false;
    // The caret is back on the day, so a refusal from here on comes from the read-only or designer
    // state and not from the month and year rule.
    edit->SetSelStart(0);
    edit->SetReadOnly(true);
    WORD key = VK_BACK;
    edit->KeyDown(key, {});
    EXPECT_EQ(Field(QStringLiteral("D"))->AsDateTime(), date);
    edit->SetReadOnly(false);
    DesignerActive = true;
    key = VK_DELETE;
    edit->KeyDown(key, {});
    EXPECT_EQ(Field(QStringLiteral("D"))->AsDateTime(), date);
    DesignerActive = false;

    // Otherwise Backspace clears the whole date, and the field keeps its mask.
    key = VK_BACK;
    edit->KeyDown(key, {});
    EXPECT_TRUE(Field(QStringLiteral("D"))->IsNull());
    EXPECT_EQ(Field(QStringLiteral("D"))->EditMask(), QStringLiteral("99/99/9999;1;_"));
}

TEST_F(DBActiveEdit, SumsAreWorkedOutOnEnter)
{
    // Results are rounded to this many decimals: 10/3 becomes 3,33.
    CalcDecimals = 2;
    auto *edit = Add(QStringLiteral("F"));
    const struct
    {
        const char *Typed;
        const char *Shown;
    } cases[] = {
        {"2+3", "5"},
        {"10/3", "3,33"},
        {"(2+3", "(2+3"},
        {"2*1,005", "2,01"},
    };
    Table->Edit();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        // Enter and = both work out the sum. The text is set again for each, as the first one has
        // replaced it. An unclosed bracket leaves the text alone, yet the key is swallowed all the
        // same.
        for (const QChar end : {QChar(13), QChar(u'=')}) {
            edit->SetText(QString::fromUtf8(c.Typed));
            QChar key = end;
            edit->KeyPress(key);
            EXPECT_TRUE(key.isNull()) << "the key is swallowed";
            EXPECT_EQ(edit->Text(), QString::fromUtf8(c.Shown));
        }
    }
    // "." is the decimal separator; "*" and "/" pass although no number holds them.
    for (const auto &[typed, becomes] : {std::pair{u'.', u','}, {u'*', u'*'}, {u'/', u'/'}}) {
        QChar key = typed;
        edit->KeyPress(key);
        EXPECT_EQ(key, QChar(becomes));
    }
}

TEST_F(DBActiveEdit, AmountsLeftWithASumStoreItsValueOrNothing)
{
    TKvxScriptedBoxes boxes;
    auto *edit = Add(QStringLiteral("N"));
    struct Case
    {
        const char *Shown;
        double Stored;
        bool Refused;
    };
    // A refused case stores nothing, so its 5 is the value posted by the case 2+3 before it. 10/3
    // is stored as 3.33, since the column has two decimals.
    const Case cases[] = {
        {"10/3", 3.33, false},
        {"2+3", 5, false},
        {"(2+3", 5, true},
        {"1E-5", 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Shown);
        Table->Edit();
        edit->SetText(QString::fromUtf8(c.Shown));
        // Queued before DoExit, because the message is shown and answered inside that call.
        if (c.Refused)
            boxes.Answer(mrOk);
        edit->DoExit();
        EXPECT_DOUBLE_EQ(Field(QStringLiteral("N"))->AsFloat(), c.Stored);
        if (c.Refused) {
            ASSERT_EQ(boxes.Shown.size(), 1u) << "one message";
            EXPECT_TRUE(boxes.Shown[0].Text.contains(QString::fromUtf8(c.Shown)));
            EXPECT_EQ(boxes.Shown[0].Type, mtError);
            EXPECT_EQ(edit->Text(), QString::fromUtf8(c.Shown)) << "the typed text stays";
            // Emptied so that the next refused case can again expect exactly one message.
            boxes.Shown.clear();
            // The user throws the refused sum away.
            Table->Cancel();
        } else {
            // The accepted value is kept, and the next case starts its own edit from it.
            Table->Post();
        }
    }

    // An emptied amount left while editing is null, not 0.
    Table->Edit();
    edit->SetText(QString());
    edit->DoExit();
    EXPECT_TRUE(Field(QStringLiteral("N"))->IsNull());
}

TEST_F(DBActiveEdit, RefusedTextsAreReportedOnceAndTheRecordStays)
{
    TKvxScriptedBoxes boxes;
    struct Case
    {
        const char *Field;
        const char *Shown;
        const char *Message; // empty: dropped without a word
    };
    const Case cases[] = {
        {"D", "31.02.2024", "Data este eronata !!"},
        {"D", "  .  .    ", ""},
        {"P", "123456", "Valoarea depaseste precizia coloanei"},
        {"N", "2+*3", "2+*3"},
    };
    // Three of the four cases are reported, once on leaving and once on the post, which makes 6.
    // The blank date is dropped without raising the event.
    int errors = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " " + c.Shown);
        // Required digits: a blank date fails the mask.
        Field(QStringLiteral("D"))->SetEditMask(QStringLiteral("99/99/0000;1;_"));
        auto *edit = Add(QString::fromLatin1(c.Field));
        edit->OnErrorUpdateData = [&](QObject *, QString &) { ++errors; };
        TField *field = Field(edit->DataField());
        // Read before the edit begins; a refused text must leave the field at exactly this value.
        const QString before = field->AsString();
        Table->Edit();
        edit->SetText(QString::fromUtf8(c.Shown));
        const bool reported = *c.Message != 0;
        if (reported)
            boxes.Answer(mrOk);
        edit->DoExit();
        EXPECT_EQ(field->AsString(), before);
        // Must stop the test on a mismatch, because the lines below read the first box.
        ASSERT_EQ(boxes.Shown.size(), reported ? 1u : 0u);
        if (reported) {
            EXPECT_TRUE(boxes.Shown[0].Text.contains(QString::fromUtf8(c.Message)))
                << qPrintable(boxes.Shown[0].Text);
            EXPECT_EQ(edit->Text(), QString::fromUtf8(c.Shown)) << "the typed text stays";
            // A save asked for while the refused text stands stops, told once more, with the
            // record still being edited.
            boxes.Answer(mrOk);
            EXPECT_THROW(Table->Post(), EAbort);
            EXPECT_EQ(boxes.Shown.size(), 2u);
            EXPECT_EQ(Table->State(), dsEdit);
            EXPECT_EQ(field->AsString(), before);
        }
        boxes.Shown.clear();
        // Frees the record from its refused state, so that the next case can call Edit again.
        Table->Cancel();
        delete edit;
    }
    EXPECT_EQ(errors, 6) << "each refusal, on leaving and on saving";
}

// Follows "nou" through one write: the trace hears it as typed, the first hook still finds "vechi"
// in the field and turns the text into capitals, and the second hook finds "NOU" both in the field
// and in its argument.
TEST_F(DBActiveEdit, TheWriteChainRunsItsHooksAroundTheToolkitsWrite)
{
    auto *edit = Add(QStringLiteral("S"));
    QStringList heard;
    g_TraceListener = std::make_unique<TTraceListener>();
    g_TraceListener->OnTrace = [&](QObject *, const QString &text) { heard << text; };
    edit->OnBeforeUpdateData = [&](QObject *, QString &text) {
        heard << QStringLiteral("before ") + Field(QStringLiteral("S"))->AsString();
        // The text is passed by reference, so what the hook leaves in it is what gets stored.
        text = text.toUpper();
    };
    edit->OnAfterUpdateData = [&](QObject *, QString &text) {
        heard << QStringLiteral("after ") + Field(QStringLiteral("S"))->AsString() +
                     QLatin1Char(' ') + text;
    };
    Table->Edit();
    edit->SetText(QStringLiteral("nou"));
    edit->DoExit();
    EXPECT_EQ(heard, QStringList({QStringLiteral("--S:nou"), QStringLiteral("before vechi"),
                                  QStringLiteral("after NOU NOU")}));

    // A password edit traces stars only.
    heard.clear();
    // Both hooks have to go: the first would store the password in capitals, and each would add a
    // line to a list that must hold just one.
    edit->OnBeforeUpdateData = nullptr;
    edit->OnAfterUpdateData = nullptr;
    edit->SetPasswordChar(u'*');
    edit->SetText(QStringLiteral("parola"));
    edit->DoExit();
    EXPECT_EQ(Field(QStringLiteral("S"))->AsString(), QStringLiteral("parola"));
    ASSERT_EQ(heard.size(), 1);
    // Three stars for the six letters of "parola", so the trace does not give away the length
    // either.
    EXPECT_EQ(heard[0], QStringLiteral("--S:***"));
}

// Covers the rule from both sides: a and z are raised, while ă and the digit pass as typed, and
// SkipCapitalFirst turns the rule off.
TEST_F(DBActiveEdit, TheFirstLetterIsACapital)
{
    auto *edit = Add(QStringLiteral("S"));
    Table->Edit();
    Field(QStringLiteral("S"))->Clear();
    const struct
    {
        QChar Typed;
        bool Skip;
        QChar Becomes;
    } cases[] = {
        {u'a', false, u'A'}, {u'z', false, u'Z'}, {u'a', true, u'a'},
        {u'ă', false, u'ă'}, {u'1', false, u'1'},
    };
    for (const auto &c : cases) {
        edit->SkipCapitalFirst = c.Skip;
        // The rule is for the first character, so each case starts from an empty text.
        edit->SetText(QString());
        QChar key = c.Typed;
        // KeyPress hands the character back through its argument, which is where the capital can
        // be read.
        edit->KeyPress(key);
        EXPECT_EQ(key, c.Becomes) << int(c.Typed.unicode());
    }
    // Not after the first letter, but again over a whole selection.
    edit->SkipCapitalFirst = false;
    edit->SetText(QStringLiteral("An"));
    // The caret stands after "An", so the next letter is not the first one.
    edit->SetSelStart(2);
    QChar key = u'a';
    edit->KeyPress(key);
    EXPECT_EQ(key, QChar(u'a'));
    edit->SelectAll();
    key = u'b';
    edit->KeyPress(key);
    EXPECT_EQ(key, QChar(u'B'));
}

TEST_F(DBActiveEdit, UnderTheDesignerAClickDoesNothingAndTheGripsSize)
{
    auto *edit = Add(QStringLiteral("S"));
    int clicks = 0;
    edit->OnClick = [&](QObject *) { ++clicks; };
    auto runner = std::make_unique<TScriptedModalRunner>();
    // Kept because the runner itself is handed over on the next line; the pointer is good until
    // the guard takes the runner out.
    TScriptedModalRunner *answers = runner.get();
    SetModalRunner(std::move(runner));
    const auto restore = qScopeGuard([] { SetModalRunner(nullptr); });
    // In touch mode a click on an edit of an edited record opens the keyboard. With both switches
    // on, the designer has to win.
    TouchMode = true;
    Table->Edit();
    DesignerActive = true;
    edit->Click();
    EXPECT_EQ(clicks, 0);
    // A dialog opened without a queued answer would be listed here.
    EXPECT_TRUE(answers->Unanswered().isEmpty()) << "no keyboard under the designer";
    QChar key = u'x';
    edit->KeyPress(key);
    EXPECT_TRUE(key.isNull()) << "no typing under the designer";

    // The last pixel inside the control, since positions count from 0. It acts as a grip only
    // after the control is selected.
    const QPoint corner = edit->ClientToScreen(QPoint(edit->Width() - 1, edit->Height() - 1));
    EXPECT_EQ(edit->Perform(WM_NCHITTEST, 0, PointToLParam(corner)), HTCLIENT) << "not selected";
    edit->SetSelectat(true);
    EXPECT_EQ(edit->Perform(WM_NCHITTEST, 0, PointToLParam(corner)), HTBOTTOMRIGHT);
    Form->Show();
    Application->ProcessMessages();
    // The notices are counted on this form, so the test goes on only once it is the active one.
    ASSERT_EQ(Screen->ActiveForm(), Form.get());
    // Forgets whatever showing the form may have posted, so that only the move below counts.
    Form->Syncs = 0;
    edit->SetBounds(20, 50, 160, 30);
    // The notice is posted, not sent, so it arrives only when the messages are processed.
    Application->ProcessMessages();
    EXPECT_GE(Form->Syncs, 1);
    ASSERT_NE(edit->Marks().Handles()[0], nullptr);
    // The grip is centred on the left edge, so it starts half its size before 20.
    EXPECT_EQ(edit->Marks().Handles()[0]->Left(), 20 - SelectionHandleHalf);

    DesignerActive = false;
    answers->Answer(PadKeys::TypeAndClose(QString(), false));
    edit->Click();
    EXPECT_EQ(clicks, 1);
    // The answer queued above has been used up, which happens only when a dialog opens.
    EXPECT_EQ(answers->Pending(), 0u) << "the keyboard opened";
}

// The dark pixels inside a control's window (its frame left out): its text.
int DarkPixels(TWinControl *control)
{
    const QImage image = control->Handle()->grab().toImage();
    int dark = 0;
    // Skips four pixels on every side, so that a dark frame is not counted as text.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    return dark;
}

TEST_F(DBActiveEdit, TheDesignerSeesTheFieldNameInPlaceOfTheValue)
{
    Table->Edit();
    // With a null value the controls have nothing to draw, so dark pixels can later come only from
    // the field name.
    Field(QStringLiteral("S"))->Clear();
    Table->Post();
    auto *edit = Add(QStringLiteral("S"));
    auto *memo = Add<TKvxDBActiveMemo>(QStringLiteral("S"), QStringLiteral("MS"));
    memo->SetBounds(10, 120, 150, 60);
    for (TWinControl *control :
         {static_cast<TWinControl *>(edit), static_cast<TWinControl *>(memo)}) {
        // Black on white, so that text is the only dark thing inside the frame.
        control->SetColor(clWhite);
        control->Font()->SetColor(clBlack);
    }
    Form->Show();
    Application->ProcessMessages();
    EXPECT_EQ(DarkPixels(edit), 0);
    EXPECT_EQ(DarkPixels(memo), 0);
    DesignerActive = true;
    // Grabbing the widget draws it afresh, so no repaint is needed after the switch. The check
    // asks for a few dark pixels and no exact count, as that depends on the font.
    EXPECT_GT(DarkPixels(edit), 5);
    EXPECT_GT(DarkPixels(memo), 5);
    EXPECT_EQ(edit->Text(), QString()) << "the value itself stays";
}

TEST_F(DBActiveEdit, TheLabelLightsWhileTheControlHasTheFocus)
{
    auto *edit = Add(QStringLiteral("S"));
    auto *memo = Add<TKvxDBActiveMemo>(QStringLiteral("S"), QStringLiteral("MS"));
    // Has neither source nor field, so it shows that the lighting of the label does not need them.
    auto *loose = new TKvxDBActiveEdit(Form.get());
    loose->SetParent(Form.get());
    Label->SetColor(clWhite);
    // An opaque white ground keeps the form's own colour out of the search for blue pixels.
    Label->SetTransparent(false);
    // The form stays hidden: real focus changes would enter the controls as well.
    // Text pixels of the label in its lit colour (blue), whatever the smoothing of the font.
    const auto blueInLabel = [&] {
        const QMargins inset = Form->ClientInset();
        // The label's bounds are relative to the client area, while the grab works from the
        // window's corner, hence the shift by the inset.
        const QImage image = Form->Handle()
                                 ->grab(Label->BoundsRect().translated(inset.left(), inset.top()))
                                 .toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.blue() > 150 && pixel.red() < 100 && pixel.green() < 100)
                    return true;
            }
        return false;
    };
    for (TWinControl *control : {static_cast<TWinControl *>(edit), static_cast<TWinControl *>(memo),
                                 static_cast<TWinControl *>(loose)}) {
        SCOPED_TRACE(control->ClassName().toStdString());
        // Set through the properties, because the loop sees the edits and the memo only as a
        // TWinControl.
        control->setProperty("AssocLabel", QVariant::fromValue(Label));
        control->setProperty("LabelColor", QVariant::fromValue<TColor>(clBlue));
        // Giving a control its label also makes the control the one the label points to.
        EXPECT_EQ(Label->FocusControl(), control);
        control->DoEnter();
        EXPECT_TRUE(blueInLabel());
        // An edit without a field gives the label back as well.
        control->DoExit();
        // The label is back in its own red, whose pixels fail the test for blue.
        EXPECT_FALSE(blueInLabel());
        EXPECT_EQ(Label->Font()->Color(), clRed);
    }
    // Under the designer leaving keeps the label lit.
    DesignerActive = true;
    edit->SetAssocLabel(Label);
    edit->DoEnter();
    edit->DoExit();
    EXPECT_EQ(Label->Font()->Color(), clBlue);
}

TEST_F(DBActiveEdit, RecorderLinesOnLeaving)
{
    RecorderLines recorder;
    auto *edit = Add(QStringLiteral("D"));
    auto *memo = Add<TKvxDBActiveMemo>(QStringLiteral("S"));
    // The last part of a recorder line comes from the label's caption here; the memo has no label
    // and uses its hint instead.
    edit->SetAssocLabel(Label);
    memo->SetHint(QStringLiteral("Nota"));
    // The common start of the expected lines, up to the control's name: ED for the edit and ES for
    // the memo.
    const QString opening = RecorderExecuteFormLine(edit);
    // Nothing while the record is only browsed.
    edit->DoExit();
    memo->DoExit();
    EXPECT_TRUE(recorder.Lines().isEmpty());
    Table->Edit();
    // The date is recorded as its digits alone, 06052023, even though the text was not changed.
    edit->DoExit();
    // The quotes inside the text come out doubled in the recorder line, as it is itself quoted.
    memo->SetText(QStringLiteral("o 'nota'"));
    memo->DoExit();
    // Adds two lines at once, the value again and then [Enter], so four lines are expected in all.
    edit->AddWiz(true);
    EXPECT_EQ(recorder.Lines(),
              QStringList({opening + QStringLiteral("ED', '06052023', 'Suma');"),
                           opening + QStringLiteral("ES', 'o ''nota''', 'Nota');"),
                           opening + QStringLiteral("ED', '06052023', 'Suma');"),
                           opening + QStringLiteral("ED', '[Enter]', 'Suma');")}));
}

TEST_F(DBActiveEdit, TheTouchKeyboardWritesTheFieldOfAnEditedRecord)
{
    auto *edit = Add(QStringLiteral("D"));
    auto *memo = Add<TKvxDBActiveMemo>(QStringLiteral("S"));
    // An unusual colour, so that getting it back after the keyboard can be told from a default.
    edit->SetColor(clAqua);
    Form->Show();
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *answers = runner.get();
    SetModalRunner(std::move(runner));
    const auto restore = qScopeGuard([] { SetModalRunner(nullptr); });
    // Filled while the pad is open and compared after the double click has returned.
    TColor during = clNone;
    bool touchDuring = false;
    // The date pad shows the field's month; a click on the 7th and Enter write it.
    auto pickThe7th = [&](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        during = edit->Color();
        touchDuring = TouchMode;
        EXPECT_EQ(pad.Tag(), TFrmAlphaKeys::pkDate);
        // A failed ASSERT leaves only this lambda, not the test around it.
        ASSERT_EQ(pad.DatePad->Date(), EncodeDate(2023, 5, 6));
        const QRect day = pad.DatePad->DayRect(EncodeDate(2023, 5, 7));
        ASSERT_FALSE(day.isEmpty());
        // The days are drawn by a Qt table inside the calendar, so the click goes to that table's
        // viewport, at a screen position worked out from the calendar.
        auto *view = pad.DatePad->Handle()->findChild<QTableView *>();
        QWidget *cells = view->viewport();
        TestMouse::Click(cells, pad.DatePad->Handle()->mapToGlobal(day.center()));
        EXPECT_EQ(pad.XD->Date(), EncodeDate(2023, 5, 7)) << "the picker follows the calendar";
        PadKeys::Press(pad.BOk);
    };
    // A double click opens it for a date even outside touch mode, and only while editing.
    edit->DblClick();
    EXPECT_TRUE(answers->Unanswered().isEmpty());
    Table->Edit();
    answers->Answer(pickThe7th);
    edit->DblClick();
    EXPECT_EQ(answers->Pending(), 0u);
    // Touch mode is on while the pad is open and off again afterwards, even though the double
    // click started outside it.
    EXPECT_TRUE(touchDuring);
    EXPECT_FALSE(TouchMode);
    EXPECT_EQ(during, TouchEditColor);
    EXPECT_EQ(edit->Color(), clAqua);
    EXPECT_EQ(Field(QStringLiteral("D"))->AsDateTime(), EncodeDate(2023, 5, 7));

    // Esc keeps the field; the memo is typed into in the pad's buffer.
    TouchMode = true;
    answers->Answer(PadKeys::TypeAndClose(QString(), false));
    edit->Click();
    EXPECT_EQ(Field(QStringLiteral("D"))->AsDateTime(), EncodeDate(2023, 5, 7));
    TWinControl *aligned = nullptr;
    answers->Answer([&](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        aligned = pad.AlignControl.data();
        // The memo itself is moved into the pad for the time it is open, and must be back on the
        // form once it has closed.
        EXPECT_EQ(memo->Parent(), pad.PBuffer);
        PadKeys::Press(pad.BCancelMic);
    });
    memo->Click();
    EXPECT_EQ(aligned, memo);
    EXPECT_EQ(memo->Parent(), Form.get());
    // The pad was closed by its cancel button, so the record keeps its old text.
    EXPECT_EQ(Field(QStringLiteral("S"))->AsString(), QStringLiteral("vechi"));
    // An edit marked this way opens no keyboard on a click, though touch mode is on and the record
    // is being edited.
    edit->isAlphaEditor = true;
    edit->Click();
    EXPECT_TRUE(answers->Unanswered().isEmpty());
    EXPECT_EQ(answers->Pending(), 0u);
}

TEST_F(DBActiveEdit, TheMemoSendsItsLinesToTheNoticeFolder)
{
    // Day, month and year run together, then hours, minutes and seconds padded to two digits, so 9
    // seconds become 09.
    EXPECT_EQ(KvxNoticeStamp(EncodeDate(2026, 12, 13) + EncodeTime(14, 5, 9, 0)),
              QStringLiteral("13122026_14_05_09"));
    TKvxScriptedBoxes boxes;
    QTemporaryDir dir;
    auto *memo = Add<TKvxDBActiveMemo>(QStringLiteral("S"));
    memo->Lines()->SetText(QStringLiteral("rand 1\r\nrand 2"));
    // Without a folder nothing is asked.
    memo->DblClick();
    EXPECT_TRUE(boxes.Shown.empty());

    NoticeFolder = dir.path() + QLatin1Char('/');
    boxes.Answer(mrNo);
    memo->DblClick();
    // Answering No must leave the folder empty. Hidden files are listed too, so that a leftover
    // temporary file would be seen.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    boxes.Answer(mrYes);
    memo->DblClick();
    // One box for each of the two answered double clicks; the first one, without a folder, asked
    // nothing.
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[1].Text, QStringLiteral("Send to KXQGroup Notice?"));
    EXPECT_EQ(boxes.Shown[1].Type, mtInformation);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1) << "no temporary file is left";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Notice\\d{8}_\\d\\d_\\d\\d_\\d\\d\\.txt$"))
                    .match(files[0])
                    .hasMatch())
        << qPrintable(files[0]);
    QFile file(dir.filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splits at either kind of line end, so the check does not depend on which one the file was
    // written with.
    EXPECT_EQ(QString::fromUtf8(file.readAll())
                  .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts),
              QStringList({QStringLiteral("rand 1"), QStringLiteral("rand 2")}));
}

TEST_F(DBActiveEdit, ClassesAreMadeByNameWithTheirLook)
{
    struct Case
    {
        const char *Class;
        const char *Prefix;
    };
    for (const Case &c :
         {Case{"TKvxDBActiveEdit", "KXQ_DBEdit"}, Case{"TKvxDBActiveMemo", "KXQ_DBMemo"}}) {
        SCOPED_TRACE(c.Class);
        // Made without an owner, so the unique_ptr frees it.
        std::unique_ptr<QObject> made(FindClass(QString::fromLatin1(c.Class)).Create(nullptr));
        ASSERT_NE(made, nullptr);
        // Reaches the part that the edit and the memo have in common, so one loop can check both
        // classes.
        auto *shared = dynamic_cast<TKvxDBActiveShared *>(made.get());
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->Prefix, QString::fromLatin1(c.Prefix));
        EXPECT_FALSE(shared->CustomAdded);
        EXPECT_EQ(made->property("LabelColor").value<TColor>(), clWhite);
        for (const char *name : {"DataSource", "DataField", "AssocLabel", "IsBold", "Selectat",
                                 "Invisible", "ReadOnly", "BevelKind"})
            EXPECT_TRUE(made->property(name).isValid()) << name;
        // Bold means bold only.
        auto *control = static_cast<TWinControl *>(made.get());
        // Italic is set first to show that IsBold replaces the whole style: true leaves bold
        // alone, and false leaves nothing.
        control->Font()->SetStyle(fsItalic);
        made->setProperty("IsBold", true);
        EXPECT_EQ(control->Font()->Style(), TFontStyles(fsBold));
        made->setProperty("IsBold", false);
        EXPECT_EQ(control->Font()->Style(), TFontStyles());
        // The large-font rule after loading.
        LargeFonts = true;
        ControlFontSize = 10;
        control->Font()->SetSize(8);
        // Called by hand in place of reading a form file; it raises the font from 8 to the 10 set
        // above.
        control->Loaded();
        EXPECT_EQ(control->Font()->Size(), 10);
        // Switched off again, so that the second class is made under the same conditions as the
        // first.
        LargeFonts = false;
    }
    auto *edit = Add(QStringLiteral("S"));
    EXPECT_EQ(edit->Height(), 60);
    // A newly made edit is 17 high, while the one from Add has the 60 it was given. The temporary
    // has no owner and is gone at the end of the line.
    EXPECT_EQ(TKvxDBActiveEdit(nullptr).Height(), 17);
    EXPECT_TRUE(edit->property("DefaultMonthYear").isValid());
    EXPECT_TRUE(edit->property("MonthYearReadOnly").isValid());
}

} // namespace
