// The titled framework window: its bar and frame, dragging and maximising, customizers and
// the dialog's SQL steps on show and close.

#include "PlainTitleForm.h"
#include "framework/controls/KvxLabels.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/forms/KvxTitleForm.h"
#include "framework/grid/KvxListDlg.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "testbed/FakeSqlDriver.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Stands for a form that brings its own title bar, in contrast to TPlainTitleForm, which gets one
// made for it. Bar is a plain pointer to a component the form owns, so it is valid only while the
// form lives.
class TBarTitleForm : public TKvxTitleForm
{
public:
    using TKvxTitleForm::TKvxTitleForm;
    TKvxTitleBar *Bar = nullptr;

protected:
    // Runs during TForm::Create, which is why Bar is already set when Make returns. A class that
    // does not override it cannot be created, as a later test checks.
    void BuildComponents() override
    {
        SetBounds(50, 40, 200, 120);
        // The constructor argument makes the form the owner, which frees the bar. SetParent below
        // is a separate step that puts the bar inside the window.
        Bar = new TKvxTitleBar(this);
        Bar->SetName(QStringLiteral("MyBar"));
        Bar->SetParent(this);
        // The bar is 14 pixels narrower than the 200 pixel form and ends at x = 185. The hit test
        // cases depend on these numbers.
        Bar->SetBounds(0, 0, 186, 24);
        // Set here so that a test can tell whether the creation steps that follow BuildComponents
        // leave the value alone.
        SetTransparentMode(true);
    }
};

// Creates through the factory so that BuildComponents runs: a virtual call made from a base
// constructor would not reach the override. No owner is passed, so the unique_ptr is what frees
// the form.
template<class T>
std::unique_ptr<T> Make()
{
    return std::unique_ptr<T>(TForm::Create<T>(nullptr));
}

// Ignores the object it is given and counts the calls, so a test can tell a single application
// from a double one.
class CountingCustomizer : public TKvxCustomizer
{
public:
    int Count = 0;
    void Customize(QObject *) override { ++Count; }
};

} // namespace

TEST(KvxTitleFormTest, BarIsCreatedWhenMissingAndKeptWhenThere)
{
    auto plain = Make<TPlainTitleForm>();
    ASSERT_NE(plain->TitleBar(), nullptr);
    EXPECT_EQ(plain->TitleBar()->Name(), QStringLiteral("KvxTitleBar1"));
    EXPECT_EQ(plain->TitleBar()->TitleColor(), TColor(0xFFFFFF));
    // Another test of this program may have registered the formatted label already.
    if (!GetClass(QStringLiteral("TKvxFmtLabel"))) {
        EXPECT_EQ(plain->LabelInfo(), nullptr) << "the formatted label is not registered";
    }

    auto withBar = Make<TBarTitleForm>();
    EXPECT_EQ(withBar->TitleBar(), withBar->Bar);
    // The absence of the default name shows that the form adopted the existing bar rather than
    // adding a second one beside it.
    EXPECT_EQ(withBar->FindComponent(QStringLiteral("KvxTitleBar1")), nullptr);
    EXPECT_TRUE(withBar->TransparentMode()) << "not reset after the build step";

    // Caption and visibility are set on the form and read back from the bar, which shows that the
    // form passes both on.
    withBar->SetCaption(QStringLiteral("Titlu"));
    EXPECT_EQ(withBar->Bar->Caption(), QStringLiteral("Titlu"));
    withBar->SetVisibleTitleBar(false);
    EXPECT_FALSE(withBar->Bar->Visible());
}

TEST(KvxTitleFormTest, AClassWithoutBuildStepCannotBeMade)
{
    // Caught by hand rather than with a throw assertion because the message has to carry the class
    // name. FAIL returns from the test, so the handler is not entered when nothing was thrown.
    try {
        Make<TKvxTitleForm>();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Resource TKvxTitleForm not found"));
    }
}

TEST(KvxTitleFormTest, HitTestOverTheBarDragsExceptInTouchMode)
{
    auto form = Make<TBarTitleForm>();
    form->Show();
    // WM_NCHITTEST carries screen coordinates, so the points are built from the bar's screen
    // origin, taken once the form is shown.
    const QPoint origin = form->Bar->ClientToScreen(QPoint(0, 0));
    // The bar is 186 wide and its rectangle is shifted by 4, so x from 4 to 189 counts as caption:
    // 10 and 188 hit, though 188 lies past the bar's own edge, and 2 misses. In height, 40 is
    // below the 24 pixel bar. Tag 990 keeps dragging available in touch mode.
    const struct
    {
        QPoint At;
        bool Touch;
        qint64 Tag;
        bool Caption;
    } cases[] = {
        {origin + QPoint(10, 5), false, 0, true},
        {origin + QPoint(2, 5), false, 0, false}, // the bar's rectangle is shifted 4 right
        {origin + QPoint(188, 5), false, 0, true},
        {origin + QPoint(10, 5), true, 0, false},
        {origin + QPoint(10, 5), true, 990, true},
        {origin + QPoint(10, 40), false, 0, false},
    };
    for (const auto &c : cases) {
        TouchMode = c.Touch;
        form->SetTag(c.Tag);
        const LRESULT hit = form->Perform(WM_NCHITTEST, 0, PointToLParam(c.At));
        // Comparing the two truth values lets a non-caption case pass with any other hit code.
        EXPECT_EQ(hit == HTCAPTION, c.Caption)
            << c.At.x() - origin.x() << "," << c.At.y() - origin.y() << " touch " << c.Touch;
    }
    // The flag is global, so it is put back for the tests that follow. The loop uses expectations
    // that do not return early, so this line is reached after a failed case too.
    TouchMode = false;
}

// The information label is made with charset 1 and keeps to the right end of the title: each
// hit test puts it at top 1, 30 pixels (at 96 per inch) before the right edge.
TEST(KvxTitleFormTest, HitTestKeepsTheInformationLabelAtTheRightEnd)
{
    // Makes the formatted label class available before the form is created, because the form makes
    // its information label during creation. Nothing here takes the registration back, hence the
    // guard in the first test.
    KvxLabelsInit();
    auto form = Make<TPlainTitleForm>();
    TLabel *label = form->LabelInfo();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Font()->Charset(), 1);
    form->Show();
    label->SetCaption(QStringLiteral("[1234]"));
    // Two widths are tried so that a label left at its earlier position would fail the second
    // pass.
    for (const int width : {300, 520}) {
        form->SetWidth(width);
        // The message is sent for its side effect of placing the label; the returned hit code is
        // ignored.
        form->Perform(WM_NCHITTEST, 0, PointToLParam(form->ClientToScreen(QPoint(5, 60))));
        // At 96 pixels per inch the gap is 30, at 144 it is 45. With a gap of 30, a label 40 wide
        // in a form 300 wide must start at 230.
        const int gap = static_cast<int>(std::lround(form->PixelsPerInch() * 30.0 / 96.0));
        EXPECT_EQ(label->Top(), 1);
        EXPECT_TRUE(label->AutoSize());
        EXPECT_EQ(label->Left(), form->Width() - label->Width() - gap) << width;
    }
}

TEST(KvxTitleFormTest, DoubleClickMaximisesToTheMainFormAndRestores)
{
    auto mainForm = Make<TPlainTitleForm>();
    mainForm->SetBounds(0, 0, 640, 480);
    // The application now holds a plain pointer to this form. It must be cleared before the
    // unique_ptr frees the form at the end of the test.
    Application->SetMainForm(mainForm.get());
    mainForm->Show();
    auto form = Make<TBarTitleForm>();
    form->Show();

    TMinMaxInfo info;
    // The address of info travels in the LPARAM and the form fills the structure in place. The
    // maximum size expected is that of the 640 by 480 main form, not of the screen.
    form->Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize, QPoint(30, 10));
    EXPECT_EQ(info.ptMaxPosition, QPoint(0, 0));
    EXPECT_EQ(info.ptMaxSize, QPoint(640, 480));

    EXPECT_EQ(form->Perform(WM_NCLBUTTONDBLCLK, HTCAPTION), 0);
    // Lets pending window events be handled before the state is read; the same is done after the
    // restore.
    QApplication::processEvents();
    EXPECT_EQ(form->WindowState(), wsMaximized);
    form->Perform(WM_NCLBUTTONDBLCLK, HTCAPTION);
    QApplication::processEvents();
    EXPECT_EQ(form->WindowState(), wsNormal);
    Application->SetMainForm(nullptr);
}

TEST(KvxTitleFormTest, EnablingGreysTheBarAndAppliesTheCustomizers)
{
    auto form = Make<TBarTitleForm>();
    form->Show();
    CountingCustomizer a, b, c;
    form->AddCustomizer(&a);
    // The duplicate and the nil must both be ignored, so five calls leave three entries.
    form->AddCustomizer(&a);
    form->AddCustomizer(nullptr);
    form->AddCustomizer(&b);
    form->AddCustomizer(&c);
    EXPECT_EQ(form->CustomizerCount(), 3) << "no twice, no nil";

    // Disabling and enabling each apply the list once, which gives 2. Had a been stored twice, its
    // count would be 4.
    form->SetEnabled(false);
    form->SetEnabled(true);
    EXPECT_EQ(a.Count, 2);
    EXPECT_EQ(c.Count, 2);

    form->RemoveCustomizer(&a);
    // The list a, b, c becomes c, b, so indexes do not survive a removal. Index 2 is then past the
    // end and answers nullptr.
    EXPECT_EQ(form->GetCustomizer(0), &c) << "the last takes the removed one's place";
    EXPECT_EQ(form->GetCustomizer(2), nullptr);
    // The customizers are locals declared after the form and are destroyed before it, so the list
    // is emptied while they still exist.
    form->RemoveAll(false);
    EXPECT_EQ(form->CustomizerCount(), 0);
}

TEST(KvxTitleFormTest, SqlStepsOnShowAndClose)
{
    QStringList trace;
    g_TraceListener = std::make_unique<TTraceListener>();
    // The listener is global but writes into the local trace by reference, so it is reset at the
    // end of the test.
    g_TraceListener->OnTrace = [&](QObject *, const QString &text) { trace << text; };
    auto script = std::make_shared<TFakeSqlScript>();
    RegisterFakeSqlDriver(script);
    // Supplies one row for the dialog lookup. It is called again before each show that is expected
    // to look something up.
    const auto answerLookup = [&] {
        TFakeSqlAnswer answer;
        answer.Match = QStringLiteral("FROM VUREVERO.SQLDIALOG");
        answer.Columns = {{QStringLiteral("SQLPARAMS"), ftWideString, 100}};
        answer.Rows = {{QVariant(QStringLiteral("script"))}};
        script->Answer(answer);
    };

    // Without a connection nothing is looked up, traced or run.
    auto form = Make<TBarTitleForm>();
    // Name, tag and key prefix together form the lookup key: P. plus FrmDlg plus 7 gives
    // P.FrmDlg7.
    form->SetName(QStringLiteral("FrmDlg"));
    form->SetTag(7);
    form->SQLParamsKey = QStringLiteral("P.");
    form->Show();
    form->Close();
    EXPECT_TRUE(script->Calls.empty());
    EXPECT_TRUE(trace.isEmpty());

    TKvxSQLConnection connection(nullptr);
    connection.SetDriverName(QStringLiteral("FakeOra"));
    connection.SetName(QStringLiteral("Conn"));
    // The parameter script belongs to a session: a session's start clears it.
    connection.SetConnected(true);
    // This is the script the show must save and the close must run again.
    connection.CurrentSQLParams = QStringLiteral("session");
    KvxMent32Global::g_CurrentConnection = &connection;
    answerLookup();
    form->Show();
    const QStringList lookups = script->Texts(TFakeSqlCall::Execute);
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_TRUE(lookups[0].endsWith(QStringLiteral("WHERE X.Dialog = 'P.FrmDlg7'")));
    // The looked-up script is not sent bare: it is wrapped in a begin and end block, with exactly
    // these line breaks.
    EXPECT_EQ(script->Texts(TFakeSqlCall::Direct), QStringList({"begin \rscript\r\nend;"}));
    // The session's script is saved at the show, because the dialog's own script then takes its
    // place.
    EXPECT_EQ(form->SQLParamsExit, QStringLiteral("session"));
    // Compares order as well as text: the key is traced first, then the script that was loaded,
    // then the one saved for the close.
    EXPECT_EQ(trace, QStringList({QString(50, u'_'), QString(50, u'*'), "@ SQLParamsKey: P.FrmDlg7",
                                  QString(23, u'-'), "----Conn.SQLParams: ", "script",
                                  "-----------------------", "@ SQLParamsExit = session",
                                  QString(49, u'=')}));
    form->Close();
    EXPECT_EQ(script->Texts(TFakeSqlCall::Direct).last(),
              QStringLiteral("begin \rsession\r\nend;"));

    answerLookup();
    form->Show();
    // The key must be built afresh from the prefix; appending name and tag to the previous result
    // would give a different ending.
    EXPECT_TRUE(script->Texts(TFakeSqlCall::Execute).last().endsWith("'P.FrmDlg7'"))
        << "the same key again";
    form->Close();
    EXPECT_EQ(connection.CurrentSQLParams, QStringLiteral("session"))
        << "the script current before the show";

    connection.SetKX_Proiect(QStringLiteral("P"));
    connection.SetKX_Termen(1.5);
    connection.SetKX_Pers(9);
    // Clears the three values on the current connection: the text becomes empty and the numbers
    // zero.
    form->SetCommonInfo();
    EXPECT_EQ(connection.KX_Proiect(), QString());
    EXPECT_EQ(connection.KX_Termen(), 0);
    EXPECT_EQ(connection.KX_Pers(), 0);

    // Forgets the earlier calls, so that the emptiness checked below speaks for this last show and
    // close alone.
    script->Calls.clear();
    form->SkipSQLParams = true;
    form->Show();
    form->Close();
    EXPECT_TRUE(script->Calls.empty());

    // The connection is a local and is destroyed before the form, so the global pointer to it is
    // cleared first.
    KvxMent32Global::g_CurrentConnection = nullptr;
    g_TraceListener.reset();
}

TEST(KvxTitleFormTest, FrameRingsUnlessExcluded)
{
    auto form = Make<TBarTitleForm>();
    form->SetColor(0x00FF00);
    form->Show();
    // Row 60 lies below the bar, so the left and right edges show the frame itself. The form is
    // 200 by 120, which makes 199 and 119 the last column and row; x = 3 is already the green
    // fill.
    const QImage image = form->Handle()->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 60), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(image.pixelColor(3, 60), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(199, 60), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(image.pixelColor(100, 119), QColor(0x40, 0x40, 0x40));

    // Tag 1234 takes the form out of the ring drawing. The repaint is requested because the window
    // has already been painted with its frame.
    form->SetTag(1234);
    form->Repaint();
    const QImage excluded = form->Handle()->grab().toImage();
    EXPECT_NE(excluded.pixelColor(0, 60), QColor(0x40, 0x40, 0x40));
}

TEST(KvxTitleFormTest, MessageBoxAndListDialogAreTitledWindows)
{
    std::unique_ptr<TMessageForm> box(TForm::Create<TMessageForm>(nullptr));
    std::unique_ptr<TKvxListDialogFrm> list(TForm::Create<TKvxListDialogFrm>(nullptr));
    ASSERT_NE(box->TitleBar(), nullptr);
    // The message box does have a bar, but one of no height, so it takes no room.
    EXPECT_EQ(box->TitleBar()->Height(), 0);
    ASSERT_NE(list->TitleBar(), nullptr);
    EXPECT_EQ(list->TitleBar()->Parent(), list->PTit) << "the list's bar is its move panel's";
    // The element type is spelled out because the two pointers have different types and must both
    // convert to the common base.
    for (TKvxTitleForm *form : std::initializer_list<TKvxTitleForm *>{box.get(), list.get()}) {
        form->SetBounds(0, 0, 200, 120);
        form->Show();
    }
    const QColor ring(0x40, 0x40, 0x40);
    EXPECT_NE(box->Handle()->grab().toImage().pixelColor(0, 60), ring) << "no rings by its name";
    EXPECT_EQ(list->Handle()->grab().toImage().pixelColor(0, 60), ring);
}
