/*
 * Exercises the lookup button, which shows the text belonging to a code and lets the user choose
 * another code in a search window. One fixture paints it without data and counts the pixels of a
 * grab; the other ties it to an in-memory lines table and a view on PostgreSQL, with a fake form
 * in place of the search window. A test sets the fake's choice with Choosing and then clicks or
 * sends a key; the chosen code goes from the view into the lookup and on into the field. Codes
 * around 2^31 and 2^32 show that none is cut on the way.
 */
#include "framework/grid/KvxDBLookup.h"

#include "ButtonFixtures.h"
#include "KvxDBTableFixture.h"
#include "KvxSearchFormFake.h"
#include "KvxSearchFormFixture.h"
#include "SelColorPicker.h"
#include "WideCodes.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMultiForms.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Forms.h"
#include "tests/support/MouseInput.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// --- Painting and the pointer-over test, without data -------------------------------------------

class KvxDBLookupPaintTest : public ButtonFormTest
{
protected:
    void SetUp() override
    {
        ButtonFormTest::SetUp();
        Lookup = Add<TKvxDBLookup>(240, 41);
        Lookup->SetCaption(QStringLiteral("Partener"));
        Lookup->SetDisplayText(QStringLiteral("Trei"));
        Lookup->Font()->SetColor(clYellow);
        // No form file is loaded here, so Loaded is called by hand, last: it takes the parent's
        // colour and works out the face's colour from it.
        Lookup->Loaded();
    }
    // How many pixels near colour (text is drawn smoothed) inside rect of a grab.
    static int Count(const QImage &shot, const QRect &rect, TColor color, int tolerance = 56)
    {
        // A TColor holds red in its lowest byte and blue in the third, the reverse of a QRgb;
        // ColorToRGB first turns a system colour into such a value.
        const TColor rgb = ColorToRGB(color);
        const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
        int n = 0;
        // Keeps pixel() within the image. An empty rectangle makes the loops run zero times and
        // the count 0.
        const QRect inside = rect.intersected(shot.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                // Each match adds 1. The comparison is strict, so a tolerance of 1 accepts only
                // the exact colour, while 56 takes in part of the smoothed edges of the letters.
                n += qAbs(qRed(p) - r) < tolerance && qAbs(qGreen(p) - g) < tolerance &&
                     qAbs(qBlue(p) - b) < tolerance;
            }
        return n;
    }

    TKvxDBLookup *Lookup = nullptr;
};

TEST_F(KvxDBLookupPaintTest, LoadedTakesTheParentsColourAndDarkensTheFace)
{
    EXPECT_EQ(Lookup->BackColor, clNavy);
    EXPECT_EQ(Lookup->ForcedColor, DarkenColor(clNavy, 20));
    EXPECT_TRUE(Lookup->IsColorButton);
    EXPECT_EQ(Lookup->Height(), 41) << "its own height, set at creation";
    const QImage shot = Shot(Lookup).convertToFormat(QImage::Format_RGB32);
    // More than half of the 9840 pixels must match exactly; the rest is left for caption, text and
    // edges.
    EXPECT_GT(Count(shot, QRect(0, 0, 240, 41), DarkenColor(clNavy, 20), 1), 240 * 41 / 2)
        << "the face is the darkened background";

    // A new colour of the parent reaches the face.
    Form->SetColor(clMaroon);
    // Loaded is not called again: the change of the parent's colour alone must bring the face
    // along.
    EXPECT_EQ(Lookup->ForcedColor, DarkenColor(clMaroon, 20));
}

TEST_F(KvxDBLookupPaintTest, CaptionAndTextGoWhereTheShowOptionsPutThem)
{
    // Caption white, text in the font's colour (yellow); each only inside its own place.
    const struct
    {
        const char *Name;
        TKvxDBLookupShowOptions Options;
        QRect Caption; // empty: no caption drawn
        QRect Text;    // empty: no text drawn
    } cases[] = {
        // All on the button: caption above the middle, text below it.
        {"full", lsoShowCaption | lsoShowText | lsoTextOnButton, QRect(9, 4, 231, 14),
         QRect(9, 22, 231, 15)},
        // The button on top, the text under it (16 pixels kept for it).
        {"text below", lsoShowCaption | lsoShowText, QRect(9, 5, 231, 14), QRect(9, 29, 231, 12)},
        // The text right of the button: width minus TextToRightWidth (100) is 140.
        {"text right", lsoShowCaption | lsoShowText | lsoTextRight, QRect(9, 13, 131, 14),
         QRect(140, 14, 95, 15)},
        {"text only", lsoShowText | lsoTextOnButton, QRect(), QRect(9, 14, 231, 15)},
        {"caption only", lsoShowCaption | lsoTextOnButton, QRect(9, 13, 231, 14), QRect()},
    };
    // Set once for all cases, though it narrows just the one with lsoTextRight; the rectangles of
    // the others still reach the right edge, 9 + 231 = 240.
    Lookup->SetTextToRightWidth(100);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Lookup->SetLookupShowOptions(c.Options);
        const QImage shot = Shot(Lookup).convertToFormat(QImage::Format_RGB32);
        const QRect all(0, 0, 240, 41);
        // Counted over the whole lookup first. When the count inside the part's own rectangle is
        // the same, nothing was drawn outside it; the minimum of 10 keeps 0 == 0 from passing.
        const int white = Count(shot, all, clWhite);
        const int yellow = Count(shot, all, clYellow);
        if (c.Caption.isEmpty()) {
            EXPECT_EQ(white, 0);
        } else {
            EXPECT_GT(white, 10);
            EXPECT_EQ(Count(shot, c.Caption, clWhite), white) << "all of the caption in place";
        }
        if (c.Text.isEmpty()) {
            EXPECT_EQ(yellow, 0);
        } else {
            EXPECT_GT(yellow, 10);
            EXPECT_EQ(Count(shot, c.Text, clYellow), yellow) << "all of the text in place";
        }
    }
}

TEST_F(KvxDBLookupPaintTest, ADisabledLookupDrawsNeitherInWhiteNorInItsFontColour)
{
    Lookup->SetEnabled(false);
    const QImage shot = Shot(Lookup).convertToFormat(QImage::Format_RGB32);
    const QRect all(0, 0, 240, 41);
    EXPECT_EQ(Count(shot, all, clWhite), 0);
    EXPECT_EQ(Count(shot, all, clYellow), 0);
    // The two zeros above would also hold if nothing were drawn, so some pixels in the disabled
    // colour are asked for.
    EXPECT_GT(Count(shot, all, DarkenColor(Lookup->Color(), 3)), 10) << "the disable colour";
}

TEST_F(KvxDBLookupPaintTest, TheRoundedEndsCountOnlyInsideTheirCircles)
{
    ASSERT_NE(GlobalImageSource, nullptr);
    const TBitmap *face = GlobalImageSource->FacesImg()->FacesGetImage(faceLookup);
    ASSERT_NE(face, nullptr);
    // The radius of the rounded ends, a third of the face picture's width. The centre of the left
    // one is (r, h / 2).
    const int r = face->Width() / 3;
    const int h = face->Height();
    ASSERT_GT(r, 4);
    const int w = Lookup->Width();
    // The point on the circle lies r * 7 / 10 from the centre both ways: for r = 10 that is 7 and
    // 7, and 49 + 49 = 98 is just below 100, so it counts. The corner (0, 0) lies outside. Between
    // the ends the top and bottom rows count as well, and on the right so does x = w, one past the
    // last column.
    const struct
    {
        const char *Name;
        QPoint At;
        bool Over;
    } cases[] = {
        {"left end, middle", QPoint(1, h / 2), true},
        {"left end, corner", QPoint(0, 0), false},
        {"left end, below the face", QPoint(r / 2, h + r), false},
        {"left end, on the circle", QPoint(r - r * 7 / 10, h / 2 - r * 7 / 10), true},
        {"between the ends, top", QPoint(w / 2, 0), true},
        {"between the ends, bottom", QPoint(w / 2, 40), true},
        {"right end, middle", QPoint(w - 2, h / 2), true},
        {"right end, corner", QPoint(w - 1, 0), false},
        {"right edge, outside", QPoint(w, h / 2), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Lookup->PointOverLookup(c.At), c.Over);
        // PointOverButton takes screen coordinates, PointOverLookup the lookup's own; both must
        // agree on the same point.
        EXPECT_EQ(Lookup->PointOverButton(Lookup->ClientToScreen(c.At)), c.Over);
    }
}

TEST_F(KvxDBLookupPaintTest, TheStoredShowOptionsLeaveOutTheirDefault)
{
    EXPECT_TRUE(Lookup->LookupShowOptionsStored()) << "all six, as made";
    // These five are the default that is not stored. A new lookup has lsoTextRight as well, six in
    // all, so its options do differ from the default and are stored.
    Lookup->SetLookupShowOptions(lsoShowCaption | lsoShowText | lsoUsePicture | lsoTextOnButton |
                                 lsoDark);
    EXPECT_FALSE(Lookup->LookupShowOptionsStored());
    // Read and written by name.
    EXPECT_TRUE(Lookup->setProperty("LookupShowOptions",
                                    QVariant::fromValue(TKvxDBLookupShowOptions(lsoShowText))));
    EXPECT_EQ(Lookup->LookupShowOptions(), TKvxDBLookupShowOptions(lsoShowText));
    EXPECT_TRUE(Lookup->setProperty("Text", QStringLiteral("Altul")));
    EXPECT_EQ(Lookup->DisplayText(), QStringLiteral("Altul"));
    EXPECT_EQ(Lookup->Caption(), QStringLiteral("Partener")) << "the caption is apart";
}

// --- Over a view on the PostgreSQL fixture ------------------------------------------------------

// The view of nview64 (COD, DENUMIRE, GRUPA) held by a data module, and a shown form with
// lines (ID, COD 64-bit, NARROW 32-bit) whose lookup picks COD from the view.
class KvxDBLookupPgTest : public KvxDBTablePgTest
{
protected:
    static void SetUpTestSuite()
    {
        // Once for the suite, before any lookup is made; TearDownTestSuite undoes the two steps in
        // reverse.
        RegisterKvxColorNames();
        InitKvxImageSource();
    }
    static void TearDownTestSuite()
    {
        DoneKvxImageSource();
        UnregisterKvxColorNames();
    }
    void SetUp() override
    {
        KvxDBTablePgTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be asked for here.
        // TearDown still runs and must cope with the members left null.
        if (IsSkipped())
            return;
        g_UseRights = false;
        // Runs for each fake search form as it is made and hands it the choice and result set at
        // that moment. Search is a QPointer, so it turns null when the form is deleted.
        Searches = std::make_unique<TFakeSearchFormScope>([this](TFakeSearchForm &form) {
            Search = &form;
            form.Choose = Choose;
            form.Result = Result;
        });
        Module.reset(TDataModule::Create<TShowingModule>(nullptr));
        Module->SetSQLConnection(Connection);
        Info = new TKvxDBDataViewInfo(Module.get());
        Info->SetName(QStringLiteral("Nview"));
        Info->SetSQLConnection(Connection);
        Info->SetViewMode(vmTable);
        Info->SetSQLText(QStringLiteral("nview64"));
        DataConnection = std::make_unique<TKvxDBDataConnection>(nullptr);
        DataConnection->SetDataSet(Info->GetView(1));
        View = DataConnection->DataSet();
        Props = DataConnection->Props();

        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 200);
        Lines = new TMemTable(Form.get());
        Lines->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        Lines->FieldDefs().Add(QStringLiteral("COD"), ftLargeint);
        Lines->FieldDefs().Add(QStringLiteral("NARROW"), ftInteger);
        Lines->CreateDataSet();
        Lines->AppendRecord({1, 3, 3});
        Lines->AppendRecord({2, Code32, 12});
        Lines->First();
        LinesSource = new TDataSource(Form.get());
        LinesSource->SetDataSet(Lines);
        Lookup = new TKvxDBLookup(Form.get());
        Lookup->SetParent(Form.get());
        Lookup->SetBounds(10, 10, 240, 41);
        Lookup->SetName(QStringLiteral("LPartener"));
        Lookup->SetDataSource(LinesSource);
        // Lower case here against COD in the table: field names are matched without regard to
        // case.
        Lookup->SetDataField(QStringLiteral("cod"));
        Lookup->SetLookupField(QStringLiteral("cod"));
        Lookup->SetLookupDisplay(QStringLiteral("denumire"));
        Lookup->SetLookupSource(DataConnection.get());
        Lookup->OnChange = [this](QObject *) { Events << QStringLiteral("change"); };
        Lookup->OnComeback = [this](QObject *) { Events << QStringLiteral("comeback"); };
    }
    void TearDown() override
    {
        Searches.reset();
        DesignerActive = false;
        RightClickAnswers = true;
        KvxDBDataModule::g_ObjectsModule = nullptr;
        // The lookup on this form refers to the data connection, so the form goes first.
        Form.reset();
        // The connection frees the view and releases the module once.
        const QPointer<TShowingModule> module = Module.release();
        DataConnection.reset();
        // If the connection's destructor has already freed the module, the QPointer is null and
        // this delete does nothing; otherwise the module is freed here.
        delete module.data();
        g_UseRights = true;
        KvxDBTablePgTest::TearDown();
    }
    TField *Cod() const { return Lines->FieldByName(QStringLiteral("COD")); }
    void Choosing(qint64 code, TModalResult result = mrOk)
    {
        // With character 13 the view is positioned on the code, standing in for a user's choice in
        // the search window.
        Choose = [code](TKvxDBDataViewProps &view) { view.SetToPos(QChar(13), code); };
        Result = result;
        // A fake already made has its own copies and would go on with the old choice, so it is
        // updated as well.
        if (Search) {
            Search->Choose = Choose;
            Search->Result = result;
        }
    }

    std::unique_ptr<TShowingModule> Module;
    TKvxDBDataViewInfo *Info = nullptr;
    std::unique_ptr<TKvxDBDataConnection> DataConnection;
    TDataSet *View = nullptr;
    TKvxDBDataViewProps *Props = nullptr;
    std::unique_ptr<TForm> Form;
    TMemTable *Lines = nullptr;
    TDataSource *LinesSource = nullptr;
    TKvxDBLookup *Lookup = nullptr;
    std::unique_ptr<TFakeSearchFormScope> Searches;
    QPointer<TFakeSearchForm> Search;
    std::function<void(TKvxDBDataViewProps &)> Choose;
    TModalResult Result = mrOk;
    QStringList Events;
};

} // namespace

TEST_F(KvxDBLookupPgTest, TheDisplayTextOfACode)
{
    if (IsSkipped())
        return;
    ASSERT_TRUE(View->Active());
    // Names in the display list are trimmed and matched without case, and the separator is written
    // as given except for "#". A code that is not in the view, 8, is named in a message, while
    // code 0 gives only "?".
    const struct
    {
        const char *Display;
        const char *Separator;
        qint64 Code;
        QString Expected;
    } cases[] = {
        {"denumire", ";", 3, QStringLiteral("Trei")},
        {" denumire ; grupa ", ";", 12, QStringLiteral("Doisprezece;2")},
        // "#" puts the values on lines of their own.
        {"denumire;grupa", "#", 3, QStringLiteral("Trei\r1")},
        {"denumire", ";", Code31, QStringLiteral("Peste 2^31")},
        {"denumire", ";", Code32, QStringLiteral("Peste 2^32")},
        {"denumire", ";", 8, QStringLiteral("Cod inexistent: 8")},
        {"denumire", ";", 0, QStringLiteral("?")},
    };
    int textChanges = 0;
    Lookup->OnTextChange = [&](QObject *) { ++textChanges; };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Display << ' ' << c.Code);
        Lookup->SetSeparator(QLatin1String(c.Separator));
        Lookup->SetLookupDisplay(QLatin1String(c.Display));
        Lookup->SetKeyValue(c.Code);
        EXPECT_EQ(Lookup->KeyValue(), c.Code);
        EXPECT_EQ(Lookup->DisplayText(), c.Expected);
    }
    // Seven cases, two calls each: 7 * 2 = 14. SetSeparator is not among them, and a display list
    // or code equal to the earlier one counts too.
    EXPECT_EQ(textChanges, 14) << "each display list and each code";
    EXPECT_EQ(Lookup->LookupDisplay(), QStringLiteral("DENUMIRE"));

    // Without a data connection the text is left as it is.
    Lookup->SetKeyValue(3);
    TDataSource plain(nullptr);
    Lookup->SetLookupSource(&plain);
    // The view cannot be asked through a plain data source, so the text of code 3 stays although
    // the code is now 12.
    Lookup->SetKeyValue(12);
    EXPECT_EQ(Lookup->DisplayText(), QStringLiteral("Trei"));
    Lookup->SetLookupSource(DataConnection.get());

    // A view decoded on the server without a decode table, and a closed view, show "?".
    Info->SetDecodeFromServerObj(true);
    Lookup->SetKeyValue(3);
    EXPECT_EQ(Lookup->DisplayText(), QStringLiteral("?"));
    Info->SetDecodeFromServerObj(false);
    View->Close();
    EXPECT_EQ(Lookup->DisplayText(), QStringLiteral("?")) << "the lookup link went inactive";
    View->Open();

    // The server's decode package gives the text, whether the view is open or not.
    KvxMent32Global::g_CurrentConnection = Connection;
    // The guard also runs when the test ends early: a kept text cache or connection would reach
    // into later tests.
    const auto forget = qScopeGuard([] {
        KvxDBCtrl32Global::ClearServerTextCache();
        KvxMent32Global::g_CurrentConnection = nullptr;
    });
    Info->SetDecodeFromServerObj(true);
    Info->SetInfoDecodeTable(QStringLiteral("ARTICOLE"));
    Lookup->SetLookupField(QStringLiteral("codarticol"));
    Lookup->SetLookupDisplay(QStringLiteral("denumire;um"));
    // codarticol is not a field of the view, so this text can come only from the server.
    // 5000000000 needs more than 32 bits and has to arrive whole.
    Lookup->SetKeyValue(5000000000);
    EXPECT_EQ(Lookup->DisplayText(), QStringLiteral("Cablu;m"));
    View->Close();
    EXPECT_EQ(Lookup->DisplayText(), QStringLiteral("Cablu;m"));
}

TEST_F(KvxDBLookupPgTest, TheCodeFollowsTheFieldWhole)
{
    if (IsSkipped())
        return;
    EXPECT_EQ(Lookup->KeyValue(), 3);
    EXPECT_EQ(Lookup->DisplayText(), QStringLiteral("Trei"));
    Lines->Next();
    EXPECT_EQ(Lookup->KeyValue(), Code32);
    EXPECT_EQ(Lookup->DisplayText(), QStringLiteral("Peste 2^32"));

    // Escape while the field is edited shows the stored value again.
    Lines->Edit();
    // Changes the lookup's code and not the field; Escape reads the field again and finds the old
    // value there.
    Lookup->SetKeyValue(12);
    QChar key = QChar(VK_ESCAPE);
    Lookup->KeyPress(key);
    EXPECT_EQ(key, QChar(0)) << "the key is dropped";
    EXPECT_EQ(Lookup->KeyValue(), Code32);
    Lines->Cancel();
}

TEST_F(KvxDBLookupPgTest, TheKeyThatOpensTheSearchIsItsInitialSearch)
{
    if (IsSkipped())
        return;
    // Every search is cancelled, so the code stays 3 and each case starts alike.
    Choosing(Code32, mrCancel);
    const struct
    {
        const char *Name;
        WORD Key;
        TShiftState Shift;
        bool Opens;
        QChar Start;
    } cases[] = {
        {"letter", 'A', {}, true, QChar(u'A')},
        {"letter with Shift", 'Q', ssShift, true, QChar(u'Q')},
        {"digit", '7', {}, true, QChar(u'7')},
        {"keypad digit", VK_NUMPAD0 + 5, {}, true, QChar(u'5')},
        {"Enter with any shift state", VK_RETURN, ssCtrl | ssAlt, true, QChar(13)},
        {"letter with Ctrl", 'A', ssCtrl, false, QChar()},
        {"keypad digit with Alt", VK_NUMPAD0 + 1, ssAlt, false, QChar()},
        {"a function key", 0x71, {}, false, QChar()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const qsizetype before = Search ? Search->Starts.size() : 0;
        WORD key = c.Key;
        Lookup->KeyDown(key, c.Shift);
        const qsizetype after = Search ? Search->Starts.size() : 0;
        EXPECT_EQ(after - before, c.Opens ? 1 : 0);
        EXPECT_EQ(key, c.Opens ? WORD(0) : c.Key) << "only the key that searched is used up";
        if (c.Opens && after > before) {
            EXPECT_EQ(Search->Starts.last(), c.Start);
        }
        // The letter or digit serves one search only; afterwards 13 is back, and a key that opened
        // no search leaves it alone.
        EXPECT_EQ(Lookup->InitialSearch(), QChar(13)) << "the next search positions again";
        EXPECT_EQ(Lookup->KeyValue(), 3) << "a cancelled search keeps the code";
    }
}

TEST_F(KvxDBLookupPgTest, AChoiceWritesTheWholeCodeIntoTheField)
{
    if (IsSkipped())
        return;
    auto *stub = new TKvxDBEventStub(Form.get());
    auto *proxy = new TKvxDBEventProxy(Form.get());
    // The lookup is given only the proxy; the stub's handler is reached through it, with the
    // lookup as sender and the field that was written.
    proxy->SetStub(stub);
    Lookup->SetEventProxy(proxy);
    QStringList changedFields;
    stub->OnFieldChanged = [&](QObject *sender, TField *field) {
        EXPECT_EQ(sender, Lookup);
        changedFields << field->FieldName();
    };
    // The lookup's mode is lent to the view for the search alone: the fake sees eoView, and
    // afterwards the view has its own mode again.
    Lookup->SetEditMode(eoView);
    Choosing(Code32);

    Lookup->Click();
    ASSERT_TRUE(Search);
    EXPECT_EQ(Search->SearchInitCode(), 3) << "the search starts on the current code";
    EXPECT_EQ(Search->EditModes, QList<TKvxDBEditMode>{TKvxDBEditMode(eoView)});
    EXPECT_NE(Props->EditMode(), TKvxDBEditMode(eoView)) << "the view's own mode is back";
    EXPECT_EQ(Lookup->ViewResult, mrOk);
    EXPECT_EQ(Lookup->OldCode(), 3);
    // The choice opens an edit and leaves it open; posting is up to the caller.
    EXPECT_EQ(Lines->State(), dsEdit);
    EXPECT_EQ(Cod()->AsLargeInt(), Code32) << "not row 7, which shares the low 32 bits";
    EXPECT_EQ(Lookup->KeyValue(), Code32);
    EXPECT_EQ(Lookup->DisplayText(), QStringLiteral("Peste 2^32"));
    EXPECT_EQ(Events, (QStringList{"change", "comeback"}));
    EXPECT_EQ(changedFields, QStringList{QStringLiteral("COD")});
    Lines->Post();
}

TEST_F(KvxDBLookupPgTest, ACodeTooWideForTheFieldIsRefusedNotCut)
{
    if (IsSkipped())
        return;
    Lookup->SetDataField(QStringLiteral("narrow"));
    // A window that is not shown cannot take the focus, which is checked after the failure.
    Form->Show();
    Choosing(Code32);
    EXPECT_THROW(Lookup->Click(), EDatabaseError);
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("NARROW"))->AsLargeInt(), 3)
        << "neither 7 nor anything else";
    EXPECT_TRUE(Lookup->Focused()) << "the failed write focuses the lookup";
    // The order is change, write, comeback: the write throws in between, so only the first is
    // told.
    EXPECT_EQ(Events, QStringList{QStringLiteral("change")}) << "no comeback after a failure";
    Lines->Cancel();

    // A code that fits goes in.
    Lines->First();
    Events.clear();
    Choosing(12);
    Lookup->Click();
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("NARROW"))->AsInteger(), 12);
    Lines->Cancel();
}

TEST_F(KvxDBLookupPgTest, CancelKeepsTheCode)
{
    if (IsSkipped())
        return;
    // The choice names another code although the result is mrCancel, so a lookup that did not look
    // at the result would take it over.
    Choosing(Code32, mrCancel);
    Lookup->Click();
    ASSERT_TRUE(Search);
    EXPECT_EQ(Lookup->ViewResult, mrCancel);
    EXPECT_EQ(Lookup->KeyValue(), 3);
    EXPECT_EQ(Cod()->AsLargeInt(), 3);
    EXPECT_EQ(Lookup->DisplayText(), QStringLiteral("Trei"));
    EXPECT_TRUE(Events.isEmpty());
    Lines->Cancel();
}

TEST_F(KvxDBLookupPgTest, AnUnchangedChoiceDoesNothingUnlessTheFieldIsNull)
{
    if (IsSkipped())
        return;
    int validations = 0;
    bool allow = true;
    // allow is captured by reference, so the test changes the answer between clicks without a new
    // handler.
    Lookup->OnValidate = [&](QObject *, bool &canPost) {
        ++validations;
        canPost = allow;
    };
    Choosing(3);
    Lookup->Click();
    EXPECT_EQ(validations, 0);
    // Choosing the code already held skips validation and change, but the comeback still comes.
    EXPECT_EQ(Events, QStringList{QStringLiteral("comeback")});
    EXPECT_EQ(Cod()->AsLargeInt(), 3);

    // A refused change keeps the code.
    Events.clear();
    allow = false;
    Choosing(Code32);
    Lookup->Click();
    // The refusal stops the step before the change, so neither code nor field moves and only the
    // comeback is told.
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(Lookup->KeyValue(), 3);
    EXPECT_EQ(Cod()->AsLargeInt(), 3);
    EXPECT_EQ(Events, QStringList{QStringLiteral("comeback")});

    // The same record into a null field is written.
    Events.clear();
    allow = true;
    Cod()->Clear();
    // Code and choice are both 3 again, so only the null field can be the reason for the write.
    Lookup->SetKeyValue(3);
    Choosing(3);
    Lookup->Click();
    EXPECT_EQ(validations, 2);
    EXPECT_FALSE(Cod()->IsNull());
    EXPECT_EQ(Cod()->AsLargeInt(), 3);
    EXPECT_EQ(Events, (QStringList{"change", "comeback"}));
    Lines->Cancel();
}

TEST_F(KvxDBLookupPgTest, NothingHappensWhileTheDesignerIsOpen)
{
    if (IsSkipped())
        return;
    int clicks = 0;
    Lookup->OnClick = [&](QObject *) { ++clicks; };
    DesignerActive = true;
    Choosing(Code32);
    Lookup->Click();
    EXPECT_EQ(clicks, 1) << "the button's own click still runs";
    EXPECT_FALSE(Search);
    EXPECT_EQ(Cod()->AsLargeInt(), 3);
    EXPECT_EQ(Lines->State(), dsBrowse);
}

TEST_F(KvxDBLookupPgTest, GetKeyValueRecordPositionsOrFiltersTheView)
{
    if (IsSkipped())
        return;
    Lookup->SetKeyValue(Code32);
    // Starts from the first record, so the position checked next is not left over from
    // SetKeyValue.
    View->First();
    Lookup->GetKeyValueRecord();
    EXPECT_EQ(View->FieldByName(QStringLiteral("COD"))->AsLargeInt(), Code32);
    EXPECT_TRUE(Props->SQLFilterText().isEmpty());
    // 8 is not in the view, so positioning fails and the view is filtered by the code instead.
    Lookup->SetKeyValue(8);
    Lookup->GetKeyValueRecord();
    EXPECT_EQ(Props->SQLFilterText(), QStringLiteral("COD=8"));
}

TEST_F(KvxDBLookupPgTest, ARightClickOpensTheReferencedRecordThroughItsModule)
{
    if (IsSkipped())
        return;
    Form->Show();
    QWidget *window = Lookup->Handle();
    const auto rightClick = [&] {
        TestMouse::Click(window, window->mapToGlobal(QPoint(120, 20)), Qt::RightButton);
    };
    RightClickAnswers = true;
    rightClick();
    EXPECT_EQ(Module->Shown, QStringList{QStringLiteral("COD=3")});

    // With answers off the right click is the colour button's: the picker opens and keeps the
    // colour the lookup has.
    std::unique_ptr<TPickerSession> picker;
    // Each entry brings about one refusal and takes it back, so that a later case is not refused
    // for an earlier reason.
    const struct
    {
        const char *Name;
        std::function<void()> Change;
        std::function<void()> Undo;
    } refusals[] = {
        {"Tag 999", [&] { Lookup->SetTag(999); }, [&] { Lookup->SetTag(0); }},
        {"answers off",
         [&] {
             picker = std::make_unique<TPickerSession>();
             picker->Pick(Lookup->Color());
         },
         [&] { picker.reset(); }},
        {"code 0", [&] { Lookup->SetKeyValue(0); }, [&] { Lookup->SetKeyValue(3); }},
        {"no text shown", [&] { Lookup->SetLookupShowOptions(lsoShowCaption); },
         [&] { Lookup->SetLookupShowOptions(lsoShowCaption | lsoShowText); }},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.Name);
        Module->Shown.clear();
        r.Change();
        rightClick();
        EXPECT_TRUE(Module->Shown.isEmpty());
        r.Undo();
    }
    Module->Shown.clear();
    rightClick();
    EXPECT_EQ(Module->Shown.size(), 1) << "each refusal undone";
}

TEST_F(KvxDBLookupPgTest, TheEditedModulesOwnRecordAndObjectCodesFollowTheirRules)
{
    if (IsSkipped())
        return;
    // The lines belong to the lookup's own module, which has no browsing master table.
    auto *ownLines = new TMemTable(Module.get());
    ownLines->FieldDefs().Add(QStringLiteral("COD"), ftLargeint);
    ownLines->FieldDefs().Add(QStringLiteral("CODOBIECT"), ftLargeint);
    ownLines->CreateDataSet();
    // Two codes in one row: COD 3 for the module's own record, CODOBIECT above 32 bits for the
    // object module.
    ownLines->AppendRecord({3, Code32});
    LinesSource->SetDataSet(ownLines);
    Form->Show();
    QWidget *window = Lookup->Handle();
    const auto rightClick = [&] {
        TestMouse::Click(window, window->mapToGlobal(QPoint(120, 20)), Qt::RightButton);
    };
    rightClick();
    EXPECT_TRUE(Module->Shown.isEmpty()) << "not while its own record is not browsed";

    // An object code goes to the host's object module, and nowhere without one.
    Lookup->SetDataField(QStringLiteral("CodObiect"));
    rightClick();
    EXPECT_TRUE(Module->Shown.isEmpty());
    const std::unique_ptr<TShowingModule> objects(TDataModule::Create<TShowingModule>(nullptr));
    KvxDBDataModule::g_ObjectsModule = objects.get();
    rightClick();
    EXPECT_EQ(objects->Shown, QStringList{QStringLiteral("CodObiect=%1").arg(Code32)});
    EXPECT_TRUE(Module->Shown.isEmpty());
    // Cleared while objects still exists, as the global does not own it.
    KvxDBDataModule::g_ObjectsModule = nullptr;
    // The source goes back to Lines before ownLines is deleted, so it does not point at a freed
    // table.
    LinesSource->SetDataSet(Lines);
    delete ownLines;
}

namespace {

// The edit form a lookup works on; only its document item and its modal state matter here.
class TLookupEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    // Sets a size and creates nothing; the test puts the lookup on the form itself.
    void BuildComponents() override { SetBounds(0, 0, 400, 200); }
};

} // namespace

// An edit form among several open documents searches on the current document's connection: a
// view description on another connection is given the current one, its view closed and opened
// again for the search. A modal edit form, or one without a document, leaves the view as it is.
TEST_F(KvxDBLookupPgTest, AMultiDocumentFormSearchesOnTheCurrentDocumentsConnection)
{
    if (IsSkipped())
        return;
    // A second connection, different from Connection, so that a switch can be seen in
    // info.SQLConnection().
    TKvxSQLConnection *const document = Session();
    const struct
    {
        const char *Name;
        bool HasDocument;
        bool Modal;
        bool Switches;
    } cases[] = {
        {"a document shown as a child", true, false, true},
        {"a document shown modally", true, true, false},
        {"no document", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // A view of its own, outside a data module (whose connection would be the module's).
        TKvxDBDataViewInfo info(nullptr);
        info.SetName(QStringLiteral("NviewDoc"));
        info.SetSQLConnection(Connection);
        info.SetViewMode(vmTable);
        info.SetSQLText(QStringLiteral("nview64"));
        // GetView then returns a closed view; the test opens it itself before it starts counting
        // closes.
        info.SetGetViewClosed(true);
        // Outside a data module the connection does not free the view: the test does, after
        // the connection has gone.
        const std::unique_ptr<TDataSet> ownedView(info.GetView(7));
        TKvxDBDataConnection source(nullptr);
        source.SetDataSet(ownedView.get());
        TDataSet *const view = source.DataSet();
        ASSERT_NE(view, nullptr);
        view->Open();
        int closes = 0;
        view->AfterClose = [&](TDataSet *) { ++closes; };

        TMultiFormsObj documents(Module.get(), nullptr);
        std::unique_ptr<TMultiFormsItem> item;
        // Declared after item, so the form goes first and its MultiFormItem does not outlive the
        // item.
        std::unique_ptr<TLookupEditForm> edit(TForm::Create<TLookupEditForm>(nullptr));
        if (c.HasDocument) {
            item = std::make_unique<TMultiFormsItem>(&documents);
            documents.NewItem(item.get());
            item->Connection = document;
            edit->MultiFormItem = item.get();
        }
        auto *lookup = new TKvxDBLookup(edit.get());
        lookup->SetParent(edit.get());
        lookup->SetBounds(10, 10, 240, 41);
        lookup->SetDataSource(LinesSource);
        lookup->SetDataField(QStringLiteral("cod"));
        lookup->SetLookupField(QStringLiteral("cod"));
        lookup->SetLookupDisplay(QStringLiteral("denumire"));
        lookup->SetLookupSource(&source);
        Lines->First();
        Choosing(Code32);
        // The same in all three cases: what differs is only whether the form has a document and
        // whether it is modal.
        KvxMent32Global::g_CurrentConnection = document;

        if (c.Modal) {
            TKvxScriptedBoxes boxes;
            // ShowModal returns only once the form closes, so the click has to come from inside
            // the scripted run; the modal result then ends it.
            boxes.Runner->Answer([lookup](TCustomForm &form) {
                lookup->Click();
                form.SetModalResult(mrCancel);
            });
            edit->ShowModal();
        } else {
            lookup->Click();
        }
        KvxMent32Global::g_CurrentConnection = nullptr;

        // The switch lasts beyond the search: the description still has the document's connection.
        // The one close is the view being closed and opened again on it.
        EXPECT_EQ(info.SQLConnection(), c.Switches ? document : Connection);
        EXPECT_EQ(closes, c.Switches ? 1 : 0);
        EXPECT_TRUE(view->Active()) << "open again for the search";
        ASSERT_TRUE(Search);
        EXPECT_EQ(Search->Starts.size(), 1);
        EXPECT_EQ(Cod()->AsLargeInt(), Code32) << "the choice is written either way";
        // The handler writes to closes, which is gone before the view is destroyed, so it must not
        // be called by a last close.
        view->AfterClose = nullptr;
        Lines->Cancel();
        // Makes way for a new fake in the next round, so that Starts has one entry each time.
        delete Search.data();
    }
}

#include "kvxdblookup_test.moc"
