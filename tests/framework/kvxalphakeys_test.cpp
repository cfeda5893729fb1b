/*
 * Drives the on-screen keypads end to end: each test lets a pad open, works it from inside and
 * then checks what reached the edit, the string or the dataset field. Answers are queued on a
 * scripted modal runner before the call that opens the pad, since that call returns only once the
 * pad has closed. The pads come from caches and are shared by all the tests, and TouchMode,
 * ConfigFolder and the current connection are globals. Whatever a test changes on them must
 * therefore be put back, partly by the fixtures and partly by the test itself.
 */
#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBAlphaKeys.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/DatePicker.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/MonthCalendar.h"
#include "tests/framework/PadKeys.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a shown form with one edit and a fresh runner, with the settings folder pointed
// at a temporary directory.
class AlphaKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pads keep their size and place in the settings folder: the test's own.
        SavedConfigFolder = ConfigFolder;
        // QTemporaryDir::path() ends without a separator, so the slash is added here.
        ConfigFolder = Settings.path() + u'/';
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 400, 200);
        Edit = new TKvxActiveEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(10, 10, 150, 21);
        Form->Show();
        // The raw pointer is taken before the move: ownership goes to SetModalRunner, and the
        // tests still need Runner to queue answers.
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    // The order matters: the runner is questioned first, because replacing it with null ends the
    // use of the raw pointer, and the folder goes back last, after the form is gone.
    void TearDown() override
    {
        // A pad or dialog that opened without a queued answer is reported here by name, so an
        // unexpected one fails the test.
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << qPrintable(Runner->Unanswered().join(QLatin1Char('|')));
        // The opposite check: an answer left in the queue means that an expected pad never opened.
        EXPECT_EQ(Runner->Pending(), 0u);
        SetModalRunner(nullptr);
        // Tests may leave touch mode on, as the date and time test does; the global must not carry
        // over into the next one.
        TouchMode = false;
        Form.reset();
        ConfigFolder = SavedConfigFolder;
    }
    QTemporaryDir Settings;
    QString SavedConfigFolder;
    std::unique_ptr<TForm> Form;
    TKvxActiveEdit *Edit = nullptr;
    TScriptedModalRunner *Runner = nullptr;
};

// A memory table with one record being edited, one field of each kind the pads tell apart.
class DBAlphaKeysTest : public AlphaKeysTest
{
protected:
    void SetUp() override
    {
        // The base part comes first because the table, the source and the edit below are all
        // created on its Form.
        AlphaKeysTest::SetUp();
        Table = new TMemTable(Form.get());
        Table->FieldDefs().Add(QStringLiteral("S"), ftString, 20);
        Table->FieldDefs().Add(QStringLiteral("Small"), ftSmallint);
        Table->FieldDefs().Add(QStringLiteral("I"), ftInteger);
        Table->FieldDefs().Add(QStringLiteral("F"), ftFloat);
        Table->FieldDefs().Add(QStringLiteral("D"), ftDate);
        Table->FieldDefs().Add(QStringLiteral("TS"), ftTimeStamp);
        // The field definitions must be complete before this call, which creates the dataset from
        // them.
        Table->CreateDataSet();
        // Only S and TS get values; the other fields stay unset until a test fills them.
        Table->Append();
        Table->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("ab"));
        Table->FieldByName(QStringLiteral("TS"))
            ->SetAsDateTime(EncodeDate(2024, 3, 10) + EncodeTime(7, 0, 0, 0));
        Table->Post();
        // The record is posted and then reopened, so every test starts in edit state. Without this
        // ExecuteDB would show no pad and return 0, as the end of TheFieldsTypeChoosesThePad
        // checks.
        Table->Edit();
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
        DBEdit = new TKvxDBActiveEdit(Form.get());
        DBEdit->SetParent(Form.get());
        DBEdit->SetBounds(10, 40, 150, 21);
        DBEdit->SetDataSource(Source);
    }
    // Opens the dataset pad for one field and returns its modal result. The text is a local copy
    // that is dropped on return, so tests read the outcome from Field(). cereOra asks for the time
    // along with the date.
    int Pad(const QString &field, bool cereOra = false, TNotifyEvent onSelect = nullptr)
    {
        // Binding the edit comes first, so that the text read from it next is that of the
        // requested field.
        DBEdit->SetDataField(field);
        QString text = DBEdit->Text();
        return TFrmDBAlphaKeys::ExecuteDB(false, -1, DBEdit, nullptr, Source, field, text, nullptr,
                                          cereOra, QString(), onSelect);
    }
    TField *Field(const QString &name) { return Table->FieldByName(name); }

    TMemTable *Table = nullptr;
    TDataSource *Source = nullptr;
    TKvxDBActiveEdit *DBEdit = nullptr;
};

} // namespace

// Checks the geometry by relations between keys rather than by fixed positions, so that Gap and
// Margin can change while the rows stay aligned. Only the key sizes are fixed numbers, and they
// belong to the panel sizes set here.
TEST_F(AlphaKeysTest, TheKeysAreLaidOutByTheirPadsSize)
{
    TFrmAlphaKeys *pad = KvxAlphaKeys::CachedPad(KvxAlphaKeys::cAlpha);
    EXPECT_EQ(pad, KvxAlphaKeys::CachedPad(KvxAlphaKeys::cAlpha)) << "made once";
    EXPECT_EQ(pad->SaveName, QStringLiteral("FrmAlphaKeys"));
    EXPECT_EQ(KvxAlphaKeys::CachedPad(KvxAlphaKeys::cSearch)->Tag(), TFrmAlphaKeys::pkNumber);
    const int g = TFrmAlphaKeys::Gap;
    // The pad is shared, so its kind is set again rather than assumed from whoever used it before.
    pad->SetTag(TFrmAlphaKeys::pkAlpha);
    // While the panel is client-aligned its size follows the form; alignment is switched off so
    // that the exact bounds below hold.
    pad->PAlphaPad->SetAlign(alNone);
    pad->PAlphaPad->SetBounds(0, 0, 767, 581);
    pad->LayOut();
    const TKvxGlassButton *one = pad->DigitRow[0];
    EXPECT_EQ(one->Width(), 46);
    EXPECT_EQ(one->Height(), 111);
    EXPECT_EQ(pad->Bdel->Left(), TFrmAlphaKeys::Margin + g);
    EXPECT_EQ(one->Left(), pad->Bdel->Left() + 46 + g);
    // The second row is indented by a quarter of a key and an extra gap: 46 / 4 is 11 in whole
    // pixels, then two gaps from the left edge of the first digit.
    EXPECT_EQ(pad->QRow[0]->Left(), one->Left() + 46 / 4 + g + g);
    // Enter spans two rows, so it is two key heights plus the gap between them.
    EXPECT_EQ(pad->benter->Height(), 2 * 111 + g);
    EXPECT_EQ(pad->benter->Left() + pad->benter->Width(),
              pad->BCancelMic->Left() + pad->BCancelMic->Width());
    EXPECT_EQ(pad->bTab->Left() + pad->bTab->Width(), pad->QRow[0]->Left() - g);
    EXPECT_EQ(pad->BCaps->Left() + pad->BCaps->Width(), pad->ARow[0]->Left() - g);
    EXPECT_EQ(pad->bhome->Left() + pad->bhome->Width(), pad->benter->Left() + pad->benter->Width());
    EXPECT_EQ(pad->bspace->Left(), pad->ZRow[0]->Left());
    EXPECT_EQ(pad->bspace->Left() + pad->bspace->Width(),
              pad->bcomma->Left() + pad->bcomma->Width());
    EXPECT_EQ(pad->bend->Left(), pad->bhome->Left());
    // The bottom row is the fifth: four keys of 111 above it make 444, plus a gap above each of
    // the five rows.
    EXPECT_EQ(pad->bend->Top(), 5 * g + 4 * 111);
    // The same size again lays nothing out: a key moved by hand stays.
    pad->DigitRow[0]->SetLeft(1);
    pad->LayOut();
    EXPECT_EQ(pad->DigitRow[0]->Left(), 1);
    // Puts back the alignment, since later users get this same cached pad.
    pad->PAlphaPad->SetAlign(alClient);

    TFrmAlphaKeys *numbers = KvxAlphaKeys::CachedPad(KvxAlphaKeys::cNumber);
    numbers->SetTag(TFrmAlphaKeys::pkNumber);
    numbers->PNumPad->SetAlign(alNone);
    numbers->PNumPad->SetBounds(0, 0, 350, 400);
    numbers->LayOut();
    EXPECT_EQ(numbers->NumKeys[7]->Width(), 79);
    EXPECT_EQ(numbers->NumKeys[7]->Height(), 94);
    EXPECT_EQ(numbers->bentery->Height(), 2 * 94 + g);
    // Zero sits in the fourth row: three keys of 94 make 282, plus four gaps.
    EXPECT_EQ(numbers->NumKeys[0]->Top(), 4 * g + 3 * 94);
    numbers->PNumPad->SetAlign(alClient);
}

// Runs each press sequence on a pad bound directly to Edit, so the typed text is read from the
// edit and not from the string argument. Shift is the key held in bTab.
TEST_F(AlphaKeysTest, CapsAndShiftChangeTheKeysAndShiftLastsOneKey)
{
    struct TCase
    {
        const char *name;
        // "Caps", "Shift" or the caption of the key pressed.
        std::vector<const char *> presses;
        QString typed;
        bool capsAfter;
    };
    // Shift pressed while Caps is on cancels it: the second case types a small a and ends with
    // Caps off. In the last case Shift has to be pressed again before the quote, because the B has
    // used it up.
    const TCase cases[] = {
        {"shift then the 1 key", {"Shift", "!"}, QStringLiteral("!"), false},
        {"caps then shift then a", {"Caps", "Shift", "a"}, QStringLiteral("a"), false},
        {"caps stays", {"Caps", "Q", "W"}, QStringLiteral("QW"), true},
        {"shift 7 is an ampersand", {"Shift", "&"}, QStringLiteral("&"), false},
        {"shift on a letter and a quote",
         {"Shift", "B", "Shift", "\""},
         QStringLiteral("B\""),
         false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        Edit->SetText(QString());
        bool capsAfter = false;
        QString digitCaption;
        // The answer runs inside Execute below, so capturing the loop's locals by reference is
        // sound: they outlive the call.
        Runner->Answer([&](TCustomForm &form) {
            TFrmAlphaKeys &pad = PadKeys::Pad(form);
            for (const char *press : c.presses) {
                const QString name = QLatin1String(press);
                if (name == QLatin1String("Caps"))
                    PadKeys::Press(pad.BCaps);
                else if (name == QLatin1String("Shift"))
                    PadKeys::Press(pad.bTab);
                else
                    PadKeys::Type(pad, name);
            }
            // Caps and the digit caption are read before the clean-up below, which would otherwise
            // turn Caps off and hide the state under test.
            capsAfter = pad.CapsOn();
            digitCaption = pad.DigitRow[0]->Caption();
            // The same pad serves the next case, so it is handed back with Caps off.
            if (pad.CapsOn())
                PadKeys::Press(pad.BCaps);
            PadKeys::Press(pad.benter);
        });
        QString unused;
        TFrmAlphaKeys::Execute(QString(), false, false, Edit, nullptr, unused, nullptr, QString(),
                               false);
        EXPECT_EQ(Edit->Text(), c.typed);
        EXPECT_EQ(capsAfter, c.capsAfter);
        // With Caps still on the first digit key keeps showing its shifted sign; after a one-key
        // Shift it is back to 1.
        EXPECT_EQ(digitCaption, c.capsAfter ? QStringLiteral("!") : QStringLiteral("1"));
    }
}

// With no control passed, the pad edits a carrier of its own, and the string argument is both the
// starting text and the result. From "ab", c gives "abc", bbk takes it back to "ab" and d gives
// "abd", which Enter returns.
TEST_F(AlphaKeysTest, ACarrierReturnsTheTextOnOkAndKeepsItOnEsc)
{
    TouchMode = false;
    QString text = QStringLiteral("ab");
    Runner->Answer([](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        EXPECT_TRUE(pad.Clona);
        EXPECT_TRUE(pad.AlignControl->Visible()) << "the carrier shows in the buffer";
        PadKeys::Type(pad, QStringLiteral("c"));
        PadKeys::Press(pad.bbk);
        PadKeys::Type(pad, QStringLiteral("d"));
        PadKeys::Press(pad.benter);
    });
    EXPECT_EQ(TFrmAlphaKeys::Execute(QStringLiteral("Nume"), false, false, nullptr, nullptr, text,
                                     nullptr, QString(), false),
              mrOk);
    EXPECT_EQ(text, QStringLiteral("abd"));
    // The x typed here must be lost: closing with Esc leaves the caller's string as it was.
    Runner->Answer(PadKeys::TypeAndClose(QStringLiteral("x"), false));
    EXPECT_EQ(TFrmAlphaKeys::Execute(QString(), false, false, nullptr, nullptr, text, nullptr,
                                     QString(), false),
              mrCancel);
    EXPECT_EQ(text, QStringLiteral("abd"));
    // The number pad's Del writes 0 into the carrier.
    Runner->Answer([](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        PadKeys::Press(pad.bdelx);
        PadKeys::Press(pad.bentery);
    });
    EXPECT_EQ(TFrmAlphaKeys::Execute(QString(), false, true, nullptr, nullptr, text, nullptr,
                                     QString(), false),
              mrOk);
    EXPECT_EQ(text, QStringLiteral("0"));
    EXPECT_FALSE(TouchMode);
}

// The search bar on its own: the navigation keys, Enter and Esc only, the pad six Esc heights
// and 20 pixels wide, and the six keys sharing the bar.
TEST_F(AlphaKeysTest, TheSearchBarAloneIsSixKeysWide)
{
    // The hidden controls are tested with Showing() and the six keys share what is left after 20
    // pixels: a client width of 320 would give each (320 - 20) / 6 = 50.
    Runner->Answer([](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        EXPECT_EQ(pad.Width(), pad.bCancel->Height() * 6 + 20);
        for (TControl *hidden : std::initializer_list<TControl *>{
                 pad.BFiltru, pad.BGrila, pad.BSort, pad.BAdaug, pad.BEdit, pad.PAlphaPad,
                 pad.PNumPad, pad.PDatePick, pad.PBuffer})
            EXPECT_FALSE(hidden->Showing()) << qPrintable(hidden->Name());
        const int w = (pad.PButt->ClientWidth() - 20) / 6;
        for (TKvxGlassButton *key :
             {pad.bleftX, pad.bdownx, pad.bupx, pad.BRightX, pad.benterx, pad.bCancel}) {
            EXPECT_TRUE(key->Showing()) << qPrintable(key->Name());
            EXPECT_EQ(key->Width(), w) << qPrintable(key->Name());
        }
        EXPECT_LE(pad.benterx->Left() + w, pad.bCancel->Left()) << "Esc stays clear of Enter";
        PadKeys::Press(pad.bCancel);
    });
    // This particular text is what asks for the search bar by itself; the other arguments are
    // those of a plain call.
    QString text = AlphaKeysSearchText;
    EXPECT_EQ(TFrmAlphaKeys::Execute(QString(), false, false, nullptr, nullptr, text, nullptr,
                                     QString(), false),
              mrCancel);
}

// A pad that raises while it shows puts TouchMode back as the caller had it and lets the error
// reach the caller, for the plain pads and the dataset pads alike.
TEST_F(DBAlphaKeysTest, TouchModeComesBackAfterAnError)
{
    // One call for each family of pads. No answer is queued for either, because the pad raises
    // while showing and never gets to be answered.
    const std::function<int()> calls[] = {
        [] {
            QString text = QStringLiteral("x");
            return TFrmAlphaKeys::Execute(QString(), false, false, nullptr, nullptr, text, nullptr,
                                          QString(), false);
        },
        [this] { return Pad(QStringLiteral("S")); },
    };
    // The handler flips TouchMode before throwing, so the value can only be right afterwards if
    // the call restores it on the error path too.
    for (TFrmAlphaKeys *pad :
         {static_cast<TFrmAlphaKeys *>(KvxAlphaKeys::CachedPad(KvxAlphaKeys::cAlpha)),
          static_cast<TFrmAlphaKeys *>(KvxDBAlphaKeys::CachedPad(KvxDBAlphaKeys::cAlpha))})
        pad->OnShow = [](QObject *) {
            TouchMode = !TouchMode;
            throw std::runtime_error("the pad could not show");
        };
    // The cached pads outlive this test; a handler left on them would make every later showing
    // throw.
    const auto quiet = qScopeGuard([] {
        KvxAlphaKeys::CachedPad(KvxAlphaKeys::cAlpha)->OnShow = nullptr;
        KvxDBAlphaKeys::CachedPad(KvxDBAlphaKeys::cAlpha)->OnShow = nullptr;
    });
    // Both starting values are tried, so a call that simply forced TouchMode to one fixed value
    // would fail for the other.
    for (const bool touch : {false, true})
        for (const auto &call : calls) {
            TouchMode = touch;
            EXPECT_THROW(call(), std::runtime_error);
            EXPECT_EQ(TouchMode, touch);
        }
}

// Calls the step handlers directly on the cached date pad, without showing it, so no runner answer
// is needed.
TEST_F(AlphaKeysTest, TheStepperLimits)
{
    TFrmAlphaKeys *pad = KvxAlphaKeys::CachedPad(KvxAlphaKeys::cDate);
    struct TCase
    {
        const char *name;
        void (TFrmAlphaKeys::*step)(QObject *);
        bool minute;
        int from;
        int to;
    };
    // Minutes move by whole quarters and stop at 0 and 45. 31 lies in quarter 2, so one step down
    // gives quarter 1, which is 15 and not 30; 50 lies in quarter 3, the last, so a step up gives
    // 45. Hours run from 0 to 24 inclusive.
    const TCase cases[] = {
        {"minute up from 50", &TFrmAlphaKeys::BCMClick, true, 50, 45},
        {"minute up from 7", &TFrmAlphaKeys::BCMClick, true, 7, 15},
        {"minute down from 7", &TFrmAlphaKeys::BSMClick, true, 7, 0},
        {"minute down from 31", &TFrmAlphaKeys::BSMClick, true, 31, 15},
        {"hour up from 24", &TFrmAlphaKeys::BCOClick, false, 24, 24},
        {"hour down from 0", &TFrmAlphaKeys::BSOClick, false, 0, 0},
        {"hour up from 7", &TFrmAlphaKeys::BCOClick, false, 7, 8},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        (c.minute ? pad->Minut : pad->Ora) = c.from;
        (pad->*c.step)(nullptr);
        EXPECT_EQ(c.minute ? pad->Minut : pad->Ora, c.to);
        EXPECT_EQ((c.minute ? pad->PMinx : pad->POrax)->Caption(), QString::number(c.to));
    }
}

TEST_F(DBAlphaKeysTest, TheFieldsTypeChoosesThePad)
{
    // The small integer gets the letter pad, unlike the ordinary integer.
    const std::pair<const char *, int> cases[] = {
        {"S", TFrmAlphaKeys::pkAlpha},  {"Small", TFrmAlphaKeys::pkAlpha},
        {"I", TFrmAlphaKeys::pkNumber}, {"F", TFrmAlphaKeys::pkNumber},
        {"D", TFrmAlphaKeys::pkDate},
    };
    for (const auto &[field, kind] : cases) {
        SCOPED_TRACE(field);
        int shown = -1;
        Runner->Answer([&shown](TCustomForm &form) {
            TFrmAlphaKeys &pad = PadKeys::Pad(form);
            shown = pad.Tag();
            EXPECT_TRUE(pad.Clona);
            PadKeys::TypeAndClose(QString(), false)(form);
        });
        EXPECT_EQ(Pad(QLatin1String(field)), mrCancel);
        EXPECT_EQ(shown, kind);
    }
    EXPECT_EQ(KvxDBAlphaKeys::CachedPad(KvxDBAlphaKeys::cNumber)->SaveName,
              QStringLiteral("FrmNumPad"));
    // A record that is not being edited shows nothing.
    Table->Post();
    // Post has ended the edit state, so the call returns 0 at once; no answer is queued, and
    // TearDown would report a pad that opened anyway.
    EXPECT_EQ(Pad(QStringLiteral("S")), 0);
}

TEST_F(DBAlphaKeysTest, ADateWithItsTimeFromThePickersOrTheSteppers)
{
    // Outside touch mode the pickers give the day and the time.
    Runner->Answer([](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        EXPECT_FALSE(pad.PTime->Visible());
        EXPECT_TRUE(pad.XT->Enabled());
        EXPECT_EQ(pad.XD->Date(), EncodeDate(2024, 3, 10));
        pad.XD->SetDate(EncodeDate(2024, 3, 12));
        EXPECT_EQ(pad.DatePad->Date(), EncodeDate(2024, 3, 12)) << "the calendar follows";
        // The pickers hold the day and the time apart; OK joins them into the one field value.
        pad.XT->SetTime(EncodeTime(9, 30, 0, 0));
        PadKeys::Press(pad.BOk);
    });
    EXPECT_EQ(Pad(QStringLiteral("TS"), true), mrOk);
    // Date-times count in days, so 1e-6 allows for rounding of less than a tenth of a second.
    EXPECT_NEAR(Field(QStringLiteral("TS"))->AsDateTime(),
                EncodeDate(2024, 3, 12) + EncodeTime(9, 30, 0, 0), 1e-6);

    // In touch mode the steppers: Esc on the hour's number pad keeps 7; hour 24 is the next
    // day's midnight.
    Field(QStringLiteral("TS"))->SetAsDateTime(EncodeDate(2024, 3, 10) + EncodeTime(7, 0, 0, 0));
    // Set only now, because the first half depends on the pickers being used instead of the
    // steppers.
    TouchMode = true;
    // Three answers are queued and used in the order in which pads open: this date pad, then the
    // number pad of the first click on the hour, then that of the second. The nested pads open
    // while this answer is still running.
    Runner->Answer([](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        EXPECT_TRUE(pad.PTime->Visible());
        EXPECT_EQ(pad.Ora, 7);
        QWidget *hour = pad.POrax->Handle();
        TestMouse::Click(hour, hour->mapToGlobal(hour->rect().center()));
        EXPECT_EQ(pad.Ora, 7) << "a cancelled hour pad keeps the hour";
        TestMouse::Click(hour, hour->mapToGlobal(hour->rect().center()));
        EXPECT_EQ(pad.Ora, 24);
        PadKeys::Press(pad.BOk);
    });
    Runner->Answer(PadKeys::TypeAndClose(QStringLiteral("9"), false));
    Runner->Answer([](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        // Del first sets the number to 0, so the digits typed next give 24 instead of being added
        // after the old hour.
        PadKeys::Press(pad.bdelx);
        PadKeys::Type(pad, QStringLiteral("24"));
        PadKeys::Press(pad.bentery);
    });
    EXPECT_EQ(Pad(QStringLiteral("TS"), true), mrOk);
    EXPECT_TRUE(TouchMode);
    // Day 10 with hour 24 is 10 + 24/24, which is the 11th at midnight.
    EXPECT_NEAR(Field(QStringLiteral("TS"))->AsDateTime(), EncodeDate(2024, 3, 11), 1e-6);
}

// With MonthYearReadOnly set on the edit, the pad offers only days of the connection's working
// month. 2024 is a leap year, so February runs to the 29th.
TEST_F(DBAlphaKeysTest, TheWorkingMonthBoundsTheDatePad)
{
    auto connection = std::make_unique<TKvxSQLConnection>(nullptr);
    connection->VS.AnLucru = 2024;
    connection->VS.LunaLucru = 2;
    KvxMent32Global::g_CurrentConnection = connection.get();
    // Declared after the connection, so it runs before the connection is destroyed and the global
    // never points at a dead object.
    const auto restore = qScopeGuard([] { KvxMent32Global::g_CurrentConnection = nullptr; });
    // The titled form reads its dialog parameters through a current connection; this one has
    // no server behind it.
    KvxDBAlphaKeys::CachedPad(KvxDBAlphaKeys::cDate)->SkipSQLParams = true;
    DBEdit->MonthYearReadOnly = true;
    // The starting date lies inside the working month, so the bounds do not conflict with it.
    Field(QStringLiteral("D"))->SetAsDateTime(EncodeDate(2024, 2, 20));
    Runner->Answer([](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        EXPECT_EQ(pad.DatePad->MinDate(), EncodeDate(2024, 2, 1));
        EXPECT_EQ(pad.DatePad->MaxDate(), EncodeDate(2024, 2, 29));
        EXPECT_EQ(pad.XD->MaxDate(), EncodeDate(2024, 2, 29));
        pad.XD->SetDate(EncodeDate(2024, 2, 21));
        PadKeys::Press(pad.BOk);
    });
    EXPECT_EQ(Pad(QStringLiteral("D")), mrOk);
    EXPECT_EQ(Field(QStringLiteral("D"))->AsDateTime(), EncodeDate(2024, 2, 21));
}

// Covers two things: a handler from an earlier call must not survive into the next one, and the
// search must highlight the control that receives the keys, then give both controls their colours
// back.
TEST_F(DBAlphaKeysTest, ASearchSendsTheKeysWhereTheBarPointsAndForgetsAnOldHandler)
{
    auto *filter = new TKvxActiveEdit(Form.get());
    filter->SetParent(Form.get());
    filter->SetBounds(10, 70, 150, 21);
    // The two controls get different colours, so restoring one with the colour of the other would
    // show.
    filter->SetColor(clWhite);
    Edit->SetColor(clYellow);
    // A call without a data source whose handler belongs to a form that then goes.
    {
        // The handler below keeps a raw pointer to this form and a reference to the counter, both
        // of which end with the block. If a later call still ran it, it would touch destroyed
        // objects.
        auto gone = std::make_unique<TForm>(nullptr);
        int calls = 0;
        Runner->Answer([](TCustomForm &form) {
            TFrmAlphaKeys &pad = PadKeys::Pad(form);
            EXPECT_TRUE(pad.OnSelectItem != nullptr);
            PadKeys::Press(pad.BCancelMic);
        });
        QString none;
        TFrmDBAlphaKeys::ExecuteDB(false, 0, nullptr, nullptr, nullptr, QString(), none, nullptr,
                                   false, QString(), [&calls, form = gone.get()](QObject *) {
                                       ++calls;
                                       form->SetCaption(QString());
                                   });
        // Closing by BCancelMic selects nothing, so the handler was installed but not run.
        EXPECT_EQ(calls, 0);
    }
    // The search over the edit (as its grid) and its filter, the filter highlighted first;
    // Enter on the grid closes with OK and calls no handler left from the call before.
    QString letters = QStringLiteral("D");
    Runner->Answer([&](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        EXPECT_TRUE(pad.PButt->Visible());
        EXPECT_TRUE(pad.BEdit->Enabled());
        EXPECT_FALSE(pad.BAdaug->Enabled());
        EXPECT_EQ(filter->Color(), AlphaKeysHighlight);
        EXPECT_EQ(Edit->Color(), clYellow);
        // Moves the target from the filter to the edit: the highlight follows, and the filter gets
        // its white back at once, not only on closing.
        PadKeys::Press(pad.BGrila);
        EXPECT_EQ(pad.OutPutControl.data(), Edit);
        EXPECT_EQ(Edit->Color(), AlphaKeysHighlight);
        EXPECT_EQ(filter->Color(), clWhite);
        PadKeys::Press(pad.benter);
    });
    // The 1 makes the filter the first target; the null handler must replace the one from the
    // earlier call.
    EXPECT_EQ(TFrmDBAlphaKeys::ExecuteDB(false, 1, Edit, filter, nullptr, QString(), letters,
                                         nullptr, false, QString(), nullptr),
              mrOk);
    EXPECT_EQ(Edit->Color(), clYellow);
    EXPECT_EQ(filter->Color(), clWhite);
    // BEdit closes the pad with a result of its own, which lets the caller tell a request for
    // details from OK or Esc.
    Runner->Answer([](TCustomForm &form) { PadKeys::Press(PadKeys::Pad(form).BEdit); });
    EXPECT_EQ(TFrmDBAlphaKeys::ExecuteDB(false, 0, Edit, filter, nullptr, QString(), letters,
                                         nullptr, false, QString(), nullptr),
              AlphaKeysDetailsResult);
}
