// The record navigator over the server's invoice document: button states by position, rights,
// options and a blocked record; the event sequences of its operations (cancel of an append, of
// an edit, a refused cancel, delete while inserting, events switched off, the application
// closing, the automated tests' "Gata!"); closing modal and non-modal forms; the default
// navigator's buttons and layout; 64-bit codes through the edit check and the multi-document
// refresh; the customizers and the edit form's hooks.

#include "KvxInvoiceFixture.h"
#include "KvxScriptedBoxes.h"
#include "WideCodes.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMultiForms.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/CheckedCast.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Screen.h"

#include <QMetaEnum>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Outside the anonymous namespace: the messaging form is known by its class name.
class TNavEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;
    // Counts how often OnClose fired, so a test can tell a form that was really closed from one
    // that merely changed state.
    int Closes = 0;

protected:
    void BuildComponents() override
    {
        // The width of 500 matters to the arrangement test, which expects the navigator's left
        // edge at 500 - 152 - 10 = 338.
        SetBounds(0, 0, 500, 300);
        SkipSQLParams = true;
        // The handler leaves the close action as it came in, so counting does not change how the
        // form closes.
        OnClose = [this](QObject *, TCloseAction &) { ++Closes; };
    }
};

// A messaging form: its class name begins with "TFrmMesaje".
class TFrmMesajeNav : public TNavEditForm
{
    Q_OBJECT
public:
    using TNavEditForm::TNavEditForm;
};

namespace {

// The full set of rights, which SetUp gives the view. The states test narrows it case by case and
// then puts it back.
const TKvxDBEditMode AllRights = eoAdd | eoAddChild | eoView | eoEdit | eoDelete;

// The browse form of a multi-document set, recording what the navigator asks of it.
class TRecordingBrowseForm : public TKvxDBSearchBaseForm, public IKvxDBBrowseForm
{
    Q_OBJECT
public:
    using TKvxDBSearchBaseForm::TKvxDBSearchBaseForm;
    // The two counters separate the navigator's outcomes: a finished save enables the browse
    // form's buttons, while an operation during application closing blocks its controls.
    int Blocked = 0;
    int ButtonsEnabled = 0;
    void BlockControls() override { ++Blocked; }
    void AddCustomizers() override {}
    void EnableButtons() override { ++ButtonsEnabled; }
    bool DeleteEnabled() const override { return false; }
    bool DeleteGridRecord() override { return false; }

protected:
    void BuildComponents() override { SkipSQLParams = true; }
};

// The view's properties, recording the refreshes it is asked for.
class TRecordingProps : public TKvxDBDataViewProps
{
    Q_OBJECT
public:
    using TKvxDBDataViewProps::TKvxDBDataViewProps;
    QList<std::pair<qint64, bool>> Refreshed;
    void RefreshCrtRecord(qint64 code, bool forceAppend) override
    {
        // The base class is not called, so nothing is read from the database and the test sees
        // just the code and flag it was asked for.
        Refreshed << std::make_pair(code, forceAppend);
    }
};

// The manager creates instances from the registered class, so a test holds no pointer to them. The
// results are therefore kept in statics, which outlive each instance and must be reset before use.
class TCountingCustomizer : public TKvxCustomizer
{
    Q_OBJECT
public:
    static inline int Made = 0;
    static inline int Freed = 0;
    static inline QObject *Last = nullptr;
    TCountingCustomizer() { ++Made; }
    ~TCountingCustomizer() override { ++Freed; }
    void Customize(QObject *sender) override { Last = sender; }
};

// Turns an operation into its enumerator name through Qt's meta-object data, so the event lists
// can be compared as readable text such as "B:nopEdit".
QString OpName(TKvxDBNavigatorOperation op)
{
    return QString::fromLatin1(QMetaEnum::fromType<TKvxDBNavigatorOperation>().valueToKey(op));
}

// Puts a shown edit form with a default navigator on the invoice master. Clicks on its buttons
// write to Events through the two operation handlers, message boxes are answered from a queue, and
// NrDoc shows what reached the server.
class KvxNavigatorTest : public KvxInvoiceTest
{
protected:
    void SetUp() override
    {
        KvxInvoiceTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be checked again before
        // the connection and the tables are used.
        if (IsSkipped())
            return;
        ASSERT_TRUE(Settings.isValid());
        // Kept before it is replaced, because ConfigFolder is global and TearDown has to put it
        // back for the tests that follow.
        SavedConfigFolder = ConfigFolder;
        ConfigFolder = Settings.path() + u'/';
        Boxes = std::make_unique<TKvxScriptedBoxes>();
        Info = std::make_unique<TKvxDBDataViewInfo>(nullptr);
        Info->SetSQLConnection(Conn.get());
        Info->SetTable(Master.get());
        Info->SetEditMode(AllRights);
        Props->SetInfo(Info.get());
        View->SetConnection(Conn.get());
        // Comes last, since the form's source is attached to Master and the form is shown at once.
        MakeForm<TNavEditForm>();
    }

    // googletest also calls this after a skipped or failed SetUp, hence the checks for Boxes,
    // Props and a saved folder that may not have been set.
    void TearDown() override
    {
        // The form goes first, while the box runner, the view information and the tables it refers
        // to still exist.
        Form.reset();
        if (Boxes) {
            // An answer left in the queue means an expected box did not appear, which the test
            // body alone could miss.
            EXPECT_EQ(Boxes->Runner->Pending(), 0u) << "a scripted box was never shown";
        }
        Boxes.reset();
        // Props outlives Info here, so its pointer is cleared before Info is freed.
        if (Props)
            Props->SetInfo(nullptr);
        Info.reset();
        // Both flags are global and some tests leave them set; without this the next test would
        // start in a closing or automated application.
        g_AppClosing = false;
        AutoTestMode = false;
        if (!SavedConfigFolder.isNull())
            ConfigFolder = SavedConfigFolder;
        TKvxPersistenceConfig::Finalize();
        KvxInvoiceTest::TearDown();
    }

    // A shown, non-modal edit form with the default navigator on the master's source.
    template<class F>
    void MakeForm()
    {
        // The old form is destroyed before the new one is created. With the second reset alone,
        // both would exist for a moment on the same Master.
        Form.reset();
        Form.reset(TForm::Create<F>(nullptr));
        Form->SetName(QStringLiteral("FrmFactNav"));
        // The form's own main source (which it frees) on the document.
        Source = Form->MainSource;
        Source->SetDataSet(Master.get());
        // The form owns the navigator, so Nav is a guarded pointer that turns null when the form
        // or a test deletes it.
        Nav = new TKvxDBDefNavigatorToolbar(Form.get());
        Nav->SetParent(Form.get());
        Nav->SetDataSource(Source);
        // Both handlers append to the same list, so Events gives the exact order, nested
        // operations included. The owner check proves that the navigator passes itself to the
        // handler.
        Nav->SetBeforeOperation([this](QObject *owner, TKvxDBNavigatorOperation op) {
            EXPECT_EQ(owner, Nav.data());
            Events << QStringLiteral("B:") + OpName(op);
        });
        Nav->SetAfterOperation([this](QObject *, TKvxDBNavigatorOperation op) {
            Events << QStringLiteral("A:") + OpName(op);
        });
        Form->Show();
    }

    void Click(TKvxGlassButton *button) { button->Click(); }
    // Reads the server's table by SQL instead of Master's field, so an edit not yet saved does not
    // show here.
    QString NrDoc(qint64 code) const
    {
        return Value(QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = %1").arg(code))
            .toString();
    }
    // Writes straight to the server, so Master sees the row after its next OpenOn or refresh. The
    // number is pasted between quotes and must not contain an apostrophe.
    void AddDocument(qint64 code, const QString &nrdoc)
    {
        Exec(QStringLiteral("INSERT INTO firma1.fact VALUES (%1, 7, '%2', current_date, 0)")
                 .arg(code)
                 .arg(nrdoc));
    }
    // Changes the field in Master alone; the table must already be in edit or insert, and the
    // server keeps the old number until a save.
    void SetNrDoc(const QString &value)
    {
        Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(value);
    }
    // Answers the next box with result.
    void Answer(TModalResult result) { Boxes->Answer(result); }

    QTemporaryDir Settings;
    QString SavedConfigFolder;
    std::unique_ptr<TKvxScriptedBoxes> Boxes;
    std::unique_ptr<TKvxDBDataViewInfo> Info;
    std::unique_ptr<TNavEditForm> Form;
    QPointer<TKvxDBDefNavigatorToolbar> Nav;
    QPointer<TDataSource> Source;
    QStringList Events;
};

// --- Button states ----------------------------------------------------------------------------

// A navigator with a button of every kind it drives, for the states the default one has no
// button for.
class KvxNavigatorStatesTest : public KvxNavigatorTest
{
protected:
    void SetUp() override
    {
        KvxNavigatorTest::SetUp();
        if (IsSkipped())
            return;
        // A second navigator on the same form and source as Nav, so both must follow the same
        // table, whichever of them was clicked.
        Full = new TKvxDBNavigatorToolbar(Form.get());
        Full->SetParent(Form.get());
        for (const TKvxButtonKind kind : Kinds) {
            auto *button = new TKvxNiceButton(Full, kind);
            button->SetParent(Full);
        }
        Full->SetDataSource(Source);
    }

    // The enabled state of each kind, as "First Prev Next Last Add Delete Edit Plus" flags.
    QString States() const
    {
        // Builds one character per kind in the order of Kinds. For example "11001111" is the last
        // record: First and Prev on, Next and Last off, the four editing buttons on.
        QString out;
        for (const TKvxButtonKind kind : Kinds)
            if (kind != mkCancel && kind != mkClose && kind != mkSave)
                out += Full->ButtonEnabled(kind) ? u'1' : u'0';
        return out;
    }

    // The order fixes the place of each flag in States, so moving an entry changes every expected
    // string.
    static constexpr TKvxButtonKind Kinds[] = {mkFirst, mkPrev, mkNext, mkLast,   mkAdd,  mkDelete,
                                               mkEdit,  mkPlus, mkSave, mkCancel, mkClose};
    QPointer<TKvxDBNavigatorToolbar> Full;
};

TEST_F(KvxNavigatorStatesTest, PositionRightsOptionsAndABlockedRecord)
{
    // Empty: at the beginning and the end at once.
    OpenOn(0);
    EXPECT_TRUE(Full->Enabled());
    // With no record, Delete is off and the four movement buttons too, while Add, Edit and Plus
    // stay on.
    EXPECT_EQ(States(), QStringLiteral("00001011")) << "empty";

    AddDocument(1, QStringLiteral("F-1"));
    AddDocument(2, QStringLiteral("F-2"));
    AddDocument(3, QStringLiteral("F-3"));
    // Despite their names, the options switch a group on: with noInsert alone Add and Plus work
    // but Prev, Next and Edit do not. First, Last and Delete do not depend on them. Without
    // eoView, as in the fifth case, Prev and Next go off while First and Last stay on.
    const struct
    {
        qint64 Code;
        TKvxDBEditMode Rights;
        TKvxDBNavigateOptions Options;
        const char *States;
    } cases[] = {
        {1, AllRights, noEdit | noNavigate | noInsert, "00111111"},
        {2, AllRights, noEdit | noNavigate | noInsert, "11111111"},
        {3, AllRights, noEdit | noNavigate | noInsert, "11001111"},
        {2, eoView, noEdit | noNavigate | noInsert, "11110000"},
        {2, eoEdit | eoDelete, noEdit | noNavigate | noInsert, "10010110"},
        {2, AllRights, noInsert, "10011101"},
        {2, AllRights, noNavigate, "11110100"},
    };
    for (const auto &c : cases) {
        Info->SetEditMode(c.Rights);
        OpenOn(c.Code);
        Full->SetNavigateOptions(c.Options);
        // A dataset change is sent by hand, so the states are read after the navigator has been
        // told of a change with the rights, record and options of this case in place.
        Source->DataEvent(deDataSetChange, 0);
        EXPECT_EQ(States(), QLatin1String(c.States))
            << c.Code << " " << int(c.Rights) << " " << int(c.Options);
    }

    // "Blocat" 1 keeps Edit off although rights and options allow it; 0 does not.
    Info->SetEditMode(AllRights);
    OpenOn(2);
    TSQLQuery alter(nullptr);
    alter.SetConnection(Conn.get());
    // The column is added with a default of 1, so a row written without naming it comes out
    // blocked.
    alter.SQL()->SetText(
        QStringLiteral("ALTER TABLE tmp_fact ADD COLUMN blocat integer DEFAULT 1"));
    alter.ExecSQL();
    // The table is closed and opened again so that its fields include the new column; the
    // assertion below confirms it.
    Master->Close();
    OpenOn(2);
    ASSERT_NE(Master->FindField(QStringLiteral("Blocat")), nullptr);
    Full->SetNavigateOptions(noEdit | noNavigate | noInsert);
    EXPECT_FALSE(Full->ButtonEnabled(mkEdit));
    EXPECT_TRUE(Full->ButtonEnabled(mkPlus));
    alter.SQL()->SetText(QStringLiteral("ALTER TABLE tmp_fact ALTER COLUMN blocat SET DEFAULT 0"));
    alter.ExecSQL();
    // A new default does not alter rows already stored, so the record has to be fetched again
    // before it carries a 0.
    Master->NetRefresh();
    Full->SetNavigateOptions(noEdit | noNavigate | noInsert);
    EXPECT_TRUE(Full->ButtonEnabled(mkEdit));
}

TEST_F(KvxNavigatorStatesTest, LayoutFollowsEditingAndTheDatasetMustBeAMasterTable)
{
    AddDocument(1, QStringLiteral("F-1"));
    OpenOn(1);
    // Close and Edit show while browsing, Save and Cancel while editing. They can swap because
    // each pair shares one rectangle, as the arrangement test checks.
    EXPECT_TRUE(Nav->BtnIesire()->Visible());
    EXPECT_TRUE(Nav->BtnEdit()->Visible());
    EXPECT_FALSE(Nav->BtnSave()->Visible());
    EXPECT_FALSE(Nav->BtnRenunt()->Visible());
    EXPECT_TRUE(Nav->BtnRenunt()->Cancel()) << "the cancel button answers Esc";

    Click(Nav->BtnEdit());
    EXPECT_EQ(Master->NetState(), dsNetEdit);
    EXPECT_FALSE(Nav->BtnIesire()->Visible());
    EXPECT_FALSE(Nav->BtnEdit()->Visible());
    EXPECT_TRUE(Nav->BtnSave()->Visible());
    EXPECT_TRUE(Nav->BtnSave()->Enabled());
    EXPECT_TRUE(Nav->BtnRenunt()->Visible());
    EXPECT_FALSE(Nav->eMesagerie);
    // Edit was clicked on the other navigator, yet this one switches off too: the state comes from
    // the shared table.
    EXPECT_FALSE(Full->ButtonEnabled(mkEdit));
    // Cancels on the table itself, without the navigator, to show that the layout follows the
    // table's state and not the click.
    Master->NetCancel();
    EXPECT_TRUE(Nav->BtnIesire()->Visible());

    // Any other dataset is refused by a checked cast.
    TDataSource other(nullptr);
    other.SetDataSet(View.get());
    // Declared after the source it is tried on, so it is destroyed before it. A null source, set
    // last, is accepted.
    TKvxDBNavigatorToolbar foreign(nullptr);
    EXPECT_THROW(foreign.SetDataSource(&other), EInvalidCast);
    foreign.SetDataSource(nullptr);
}

// --- Event sequences --------------------------------------------------------------------------

TEST_F(KvxNavigatorTest, CancelOfAnAppendClosesTheFormAndIsReportedAsCancelAppend)
{
    OpenOn(0);
    Click(Nav->BtnAdd());
    ASSERT_EQ(Master->NetState(), dsNetInsert);
    SetNrDoc(QStringLiteral("NOU"));
    // The answer is queued before the click because the box runs modally inside it.
    Answer(mrYes); // abandon the changes
    Click(Nav->BtnRenunt());
    // The two ends of the operation differ: it starts as nopCancel and is reported as
    // nopCancelAppend, since the record was new.
    EXPECT_EQ(Events,
              QStringList({"B:nopAppend", "A:nopAppend", "B:nopCancel", "A:nopCancelAppend"}));
    EXPECT_FALSE(Nav->CancelAborted);
    EXPECT_TRUE(Nav->WasCloseForm);
    EXPECT_EQ(Form->Closes, 1);
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(KvxNavigatorTest, CancelOfAnEditStaysOpenAndARefusedCancelIsStillReported)
{
    AddDocument(1, QStringLiteral("F-1"));
    OpenOn(1);
    Click(Nav->BtnEdit());
    SetNrDoc(QStringLiteral("X"));
    Answer(mrNo); // keep the changes
    Click(Nav->BtnRenunt());
    EXPECT_TRUE(Nav->CancelAborted);
    EXPECT_EQ(Master->NetState(), dsNetEdit);
    Answer(mrYes);
    Click(Nav->BtnRenunt());
    EXPECT_FALSE(Nav->CancelAborted);
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    // The first Cancel pair belongs to the refused attempt. An after-event alone does not prove a
    // cancel; CancelAborted tells the two apart.
    EXPECT_EQ(Events, QStringList({"B:nopEdit", "A:nopEdit", "B:nopCancel", "A:nopCancel",
                                   "B:nopCancel", "A:nopCancel"}));
    EXPECT_EQ(Form->Closes, 0);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(NrDoc(1), QStringLiteral("F-1"));
}

TEST_F(KvxNavigatorTest, DeleteWhileInsertingRunsAFullCancelFirst)
{
    AddDocument(1, QStringLiteral("F-1"));
    OpenOn(1);
    // A plain Append on the table, not the navigator's Add, so no append events come first and
    // State is checked instead of NetState.
    Master->Append();
    ASSERT_EQ(Master->State(), dsInsert);
    // Suppresses the question about abandoning changes, so no answer is queued for it.
    Master->SkipCancelMess = true;
    Nav->DoOperation(nopDelete);
    // The cancel is nested inside the delete. It is reported as nopCancel, not nopCancelAppend,
    // and unlike a click on Cancel it leaves the form open.
    EXPECT_EQ(Events, QStringList({"B:nopDelete", "B:nopCancel", "A:nopCancel", "A:nopDelete"}));
    EXPECT_EQ(Form->Closes, 0);
    EXPECT_EQ(NrDoc(1), QStringLiteral("F-1")) << "the record is not deleted";
    Master->Cancel();
}

TEST_F(KvxNavigatorTest, SkippedEventsStillRunTheOperationsAndSaveWritesTheRecord)
{
    AddDocument(1, QStringLiteral("F-1"));
    AddDocument(2, QStringLiteral("F-2"));
    OpenOn(1);
    Nav->SkipAfterBeforOp = true;
    Click(Nav->BtnNext());
    EXPECT_EQ(Master->FieldByName(QStringLiteral("codfact"))->AsLargeInt(), 2);
    Click(Nav->BtnEdit());
    SetNrDoc(QStringLiteral("F-2b"));
    int keepAlive = 0;
    // Counts the keep-alive calls; one save must make exactly one.
    Nav->KX_ForceKeepAlive = [&] { ++keepAlive; };
    Click(Nav->BtnSave());
    EXPECT_EQ(keepAlive, 1);
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_EQ(NrDoc(2), QStringLiteral("F-2b"));
    Click(Nav->BtnPrev());
    EXPECT_EQ(Master->FieldByName(QStringLiteral("codfact"))->AsLargeInt(), 1);
    EXPECT_TRUE(Events.isEmpty()) << qPrintable(Events.join(u' '));
}

TEST_F(KvxNavigatorTest, WhileTheApplicationClosesOnlyCloseAndAMessagingSaveAct)
{
    AddDocument(1, QStringLiteral("F-1"));
    AddDocument(2, QStringLiteral("F-2"));
    OpenOn(1);
    Click(Nav->BtnEdit());
    Master->NetCancel();
    Events.clear();
    g_AppClosing = true;
    Master->NetRefresh(); // a state change applies the closing state
    EXPECT_TRUE(Nav->Enabled());
    EXPECT_TRUE(Nav->BtnIesire()->Enabled());
    EXPECT_FALSE(Nav->BtnEdit()->Enabled());

    for (TKvxGlassButton *button : {Nav->BtnNext(), Nav->BtnPrev(), Nav->BtnAdd(), Nav->BtnEdit()})
        Click(button);
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_EQ(Master->FieldByName(QStringLiteral("codfact"))->AsLargeInt(), 1);
    EXPECT_TRUE(Events.isEmpty()) << qPrintable(Events.join(u' '));

    // Save is refused on an edit form: the table stays in edit.
    g_AppClosing = false;
    Click(Nav->BtnEdit());
    SetNrDoc(QStringLiteral("F-1b"));
    g_AppClosing = true;
    Click(Nav->BtnSave());
    EXPECT_FALSE(Nav->BtnSave()->Enabled());
    EXPECT_EQ(Master->NetState(), dsNetEdit);
    EXPECT_EQ(NrDoc(1), QStringLiteral("F-1"));
    // Leaves the edit without a question; no answer is queued here.
    Nav->ForceCancel();
    EXPECT_EQ(Master->NetState(), dsNetBrowse);

    // A messaging form saves.
    g_AppClosing = false;
    Events.clear();
    // Replaces the form and its navigator. The class name beginning with "TFrmMesaje" is what
    // makes eMesagerie true.
    MakeForm<TFrmMesajeNav>();
    OpenOn(1);
    Click(Nav->BtnEdit());
    EXPECT_TRUE(Nav->eMesagerie);
    SetNrDoc(QStringLiteral("MESAJ"));
    g_AppClosing = true;
    Click(Nav->BtnSave());
    EXPECT_EQ(NrDoc(1), QStringLiteral("MESAJ"));
    EXPECT_EQ(Events, QStringList({"B:nopEdit", "A:nopEdit", "B:nopPost", "A:nopPost"}));
}

TEST_F(KvxNavigatorTest, AutoTestModeEndsEachOperationWithGataAndNeverAsksACancel)
{
    AddDocument(1, QStringLiteral("F-1"));
    OpenOn(1);
    AutoTestMode = true;
    Answer(mrOk);
    Click(Nav->BtnEdit());
    SetNrDoc(QStringLiteral("X"));
    // One answer for the "Gata!" box is enough although the number was changed, because the
    // question about losing the edit is left out.
    Answer(mrOk);
    Click(Nav->BtnRenunt());
    EXPECT_EQ(Boxes->Texts(), QStringList({"Gata!", "Gata!"}));
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_EQ(Events, QStringList({"B:nopEdit", "A:nopEdit", "B:nopCancel", "A:nopCancel"}));
}

TEST_F(KvxNavigatorTest, ARefusedSaveRaisesWithTheCursorRestoredAndNoAfterOperation)
{
    AddDocument(1, QStringLiteral("F-1"));
    OpenOn(1);
    Click(Nav->BtnEdit());
    SetNrDoc(QStringLiteral("EROARE")); // the server refuses this number
    Events.clear();
    // The server's error must come through to the caller, and the after-event is then missing:
    // Events ends at "B:nopPost".
    EXPECT_ANY_THROW(Nav->ClickMe(mkSave));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(Events, QStringList({"B:nopPost"}));
    EXPECT_EQ(NrDoc(1), QStringLiteral("F-1"));
    Nav->ForceCancel();
}

// --- Closing ----------------------------------------------------------------------------------

TEST_F(KvxNavigatorTest, CloseActsOncePerOperationOnANonModalForm)
{
    AddDocument(1, QStringLiteral("F-1"));
    AddDocument(2, QStringLiteral("F-2"));
    OpenOn(1);
    Click(Nav->BtnIesire());
    EXPECT_EQ(Form->Closes, 1);
    EXPECT_FALSE(Form->Visible());
    Form->Show();
    Click(Nav->BtnIesire());
    EXPECT_EQ(Form->Closes, 1) << "a second close waits for the next operation";
    Master->OpenDetails(); // closed with the form
    // Any operation in between allows closing again. Here it is Next, so the count goes 1, 1, 2
    // over the three clicks on Close.
    Click(Nav->BtnNext());
    Click(Nav->BtnIesire());
    EXPECT_EQ(Form->Closes, 2);
}

TEST_F(KvxNavigatorTest, CloseOnAModalFormIsLeftToTheButtonsModalResult)
{
    AddDocument(1, QStringLiteral("F-1"));
    OpenOn(1);
    // MakeForm has already shown the form non-modally, so it is hidden before being shown as
    // modal.
    Form->Hide();
    // Runs inside ShowModal, once the form is up; the button's own mrCancel then ends the loop,
    // and the navigator does not close the form itself.
    Boxes->Runner->Answer([this](TCustomForm &) { Click(Nav->BtnIesire()); });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
    EXPECT_FALSE(Nav->WasCloseForm);
    EXPECT_EQ(Form->Closes, 1);
}

TEST_F(KvxNavigatorTest, EditOfARecordGoneBehindTheBackWarnsClosesAndReportsNothing)
{
    AddDocument(BigCode, QStringLiteral("MARE"));
    OpenOn(BigCode);
    // Removes the row on the server while Master still holds its copy, so the edit finds nothing
    // to work on.
    Exec(QStringLiteral("DELETE FROM firma1.fact WHERE codfact = %1").arg(BigCode));
    Answer(mrOk);
    Click(Nav->BtnEdit());
    EXPECT_EQ(Boxes->Texts(),
              QStringList({"Inregistrarea curenta nu este disponibila pentru editare"}));
    EXPECT_EQ(Events, QStringList({"B:nopEdit"}));
    EXPECT_EQ(Form->Closes, 1);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// --- 64-bit codes and the multi-document set -------------------------------------------------

TEST_F(KvxNavigatorTest, CodesPastThirtyTwoBitsPassTheEditCheckAndReachTheBrowseView)
{
    AddDocument(5, QStringLiteral("MIC"));
    AddDocument(BigCode, QStringLiteral("MARE"));
    // The browse view that opened the document, recording its refreshes.
    TKvxDBSQLTable browseView(nullptr);
    // Created with browseView as its owner, which is declared first and therefore outlives the
    // browse form using these properties.
    auto *browseProps = new TRecordingProps(&browseView);
    std::unique_ptr<TRecordingBrowseForm> browse(TForm::Create<TRecordingBrowseForm>(nullptr));
    browse->SetView(browseProps);
    TMultiFormsObj set(nullptr, browse.get());
    auto item = std::make_unique<TMultiFormsItem>(&set);
    Form->MultiFormItem = item.get();
    // Used as a scope guard: a shared_ptr runs its deleter even for a null pointer. Declared after
    // item, it clears the form's raw pointer before item is destroyed, also when an assertion
    // returns early.
    const std::shared_ptr<void> leaveSet(nullptr,
                                         [this](void *) { Form->MultiFormItem = nullptr; });

    OpenOn(BigCode);
    Click(Nav->BtnEdit());
    ASSERT_EQ(Master->NetState(), dsNetEdit) << "the whole code is compared after the refresh";
    SetNrDoc(QStringLiteral("MARE-2"));
    Click(Nav->BtnSave());
    EXPECT_EQ(NrDoc(BigCode), QStringLiteral("MARE-2"));
    EXPECT_EQ(NrDoc(5), QStringLiteral("MIC"));
    // A fatal check, because the next line reads the first element.
    ASSERT_EQ(browseProps->Refreshed.size(), 1);
    // The full 64-bit code must arrive, and false because the record was edited, not added.
    EXPECT_EQ(browseProps->Refreshed[0], std::make_pair(BigCode, false));
    EXPECT_EQ(browse->ButtonsEnabled, 1);
    EXPECT_EQ(browse->Blocked, 0);

    // While the application closes, an operation blocks the browse form and refreshes nothing.
    g_AppClosing = true;
    Click(Nav->BtnRenunt());
    EXPECT_GE(browse->Blocked, 1);
    EXPECT_EQ(browseProps->Refreshed.size(), 1);
}

// --- Default navigator, customizers and hooks --------------------------------------------------

TEST_F(KvxNavigatorTest, DefaultNavigatorButtonsAndArrangement)
{
    EXPECT_EQ(Nav->Name(), QStringLiteral("Toolbar"));
    EXPECT_EQ(Nav->Width(), 152);
    EXPECT_EQ(Nav->Height(), 66);
    EXPECT_EQ(Nav->Left(), 500 - 152 - 10);
    EXPECT_EQ(Nav->Top(), 25);
    // Close alone carries a modal result, which is what ends a modal form. The button named "BAdd"
    // is of kind mkPlus, not mkAdd.
    const struct
    {
        TKvxGlassButton *Button;
        const char *Name;
        TKvxButtonKind Kind;
        TModalResult Result;
        const char *Caption;
    } buttons[] = {
        {Nav->BtnSave(), "BSave", mkSave, mrNone, "Salve&z"},
        {Nav->BtnEdit(), "BEdit", mkEdit, mrNone, "&Modific"},
        {Nav->BtnIesire(), "BClose", mkClose, mrCancel, "I&esire"},
        {Nav->BtnRenunt(), "BCancel", mkCancel, mrNone, "&Renunt"},
        {Nav->BtnPrev(), "BPrev", mkPrev, mrNone, "&p"},
        {Nav->BtnAdd(), "BAdd", mkPlus, mrNone, "&a"},
        {Nav->BtnNext(), "BNext", mkNext, mrNone, "&u"},
    };
    for (const auto &b : buttons) {
        ASSERT_NE(b.Button, nullptr) << b.Name;
        EXPECT_EQ(Nav->FindComponent(QLatin1String(b.Name)), b.Button) << b.Name;
        EXPECT_EQ(b.Button->Kind(), b.Kind) << b.Name;
        EXPECT_EQ(b.Button->ModalResult(), b.Result) << b.Name;
        EXPECT_EQ(b.Button->Caption(), QLatin1String(b.Caption)) << b.Name;
        EXPECT_TRUE(b.Button->FaraAddWiz) << b.Name;
        EXPECT_EQ(Nav->ButtonAt(b.Kind), b.Button) << b.Name;
    }
    EXPECT_EQ(Nav->BtnAdd()->Hint(), QStringLiteral("Adauga#<Alt A>"));
    EXPECT_FALSE(Nav->BtnAdd()->CaptionVisible());

    InitKvxImageSource();
    // The button height comes from the face image, so the expected positions are computed from it
    // instead of being fixed.
    const int h = GlobalImageSource->FacesImg()->FacesGetImage(faceButton)->Height();
    ASSERT_GT(h, 0);
    Nav->SetHeight(80);
    // Two rows of height h with a gap of 3 are centred in 80. If h were 25, top would be (80 - 3 -
    // 50) / 2 = 13 and the second row would start at 13 + 25 + 3 = 41.
    const int top = (80 - 3 - 2 * h) / 2;
    EXPECT_EQ(Nav->BtnIesire()->BoundsRect(), QRect(4, top, 90, h));
    EXPECT_EQ(Nav->BtnSave()->BoundsRect(), QRect(4, top, 90, h));
    EXPECT_EQ(Nav->BtnEdit()->BoundsRect(), QRect(4, top + h + 3, 90, h));
    EXPECT_EQ(Nav->BtnRenunt()->BoundsRect(), QRect(4, top + h + 3, 90, h));
    EXPECT_EQ(Nav->BtnAdd()->BoundsRect(), QRect(99, (80 - 19) / 2, 21, 19));
    EXPECT_EQ(Nav->BtnPrev()->BoundsRect(), QRect(99, top, 21, 19));
    // The bottom edge lines up with that of the lower row: with h at 25 it starts at 47 and ends
    // at 66, as does the row from 41.
    EXPECT_EQ(Nav->BtnNext()->BoundsRect(), QRect(99, top + h + 3 + h - 19, 21, 19));
    EXPECT_TRUE(Nav->BtnNext()->Centered());
    EXPECT_EQ(Nav->BtnSave()->AutoDisabledForm(), nullptr);
    DoneKvxImageSource();
}

TEST_F(KvxNavigatorTest, RegisteredCustomizersAreMadePerNavigatorRunAndFreed)
{
    KvxCustomizers::CreateGlobalCustomizersManager();
    KvxCustomizers::GlobalCustomizersManager()->RegisterCustomizer(
        &TKvxDBDefNavigatorToolbar::staticMetaObject, CustomizerClassOf<TCountingCustomizer>());
    // Reset after the registration; the fixture's own navigator was made before it and is not
    // counted.
    TCountingCustomizer::Made = TCountingCustomizer::Freed = 0;
    TCountingCustomizer::Last = nullptr;
    {
        // The inner block destroys both navigators before the Freed count is checked.
        TKvxDBDefNavigatorToolbar navigator(nullptr);
        TKvxDBNavigatorToolbar plain(nullptr);
        EXPECT_EQ(TCountingCustomizer::Made, 1) << "only the registered class gets them";
        ASSERT_NE(navigator.GetCustomizer(0), nullptr);
        // An index outside the list gives null, both past the end and below zero.
        EXPECT_EQ(navigator.GetCustomizer(1), nullptr);
        EXPECT_EQ(navigator.GetCustomizer(-1), nullptr);
        navigator.RunCustomizers();
        EXPECT_EQ(TCountingCustomizer::Last, &navigator);
    }
    EXPECT_EQ(TCountingCustomizer::Freed, 1);
    KvxCustomizers::FreeGlobalCustomizersManager();
}

TEST_F(KvxNavigatorTest, EditFormHooksAskTheFirstDefaultNavigator)
{
    // Run before the form is asked anything, since the answers below come from the navigator
    // module. Finalize at the end is its counterpart.
    KvxDBNavigatorToolBar::Initialize();
    EXPECT_NE(GetClass(QStringLiteral("TKvxDBDefNavigatorToolbar")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TKvxDBNavigatorToolbar")), nullptr);
    Nav->BtnAdd()->SetEnabled(false);
    EXPECT_FALSE(Form->HasBtnAdd());
    Nav->BtnAdd()->SetEnabled(true);
    EXPECT_TRUE(Form->HasBtnAdd());
    // Close is switched off first, so that finding it enabled afterwards can only come from the
    // form's call.
    Nav->BtnIesire()->SetEnabled(false);
    g_AppClosing = true;
    Form->EnableBtnIesire();
    EXPECT_TRUE(Nav->BtnIesire()->Enabled());
    // Deleting the navigator directly clears Nav and leaves the form without one, the case in
    // which HasBtnAdd falls back to true.
    delete Nav.data();
    EXPECT_TRUE(Form->HasBtnAdd()) << "no navigator: adding is allowed";
    KvxDBNavigatorToolBar::Finalize();
}

} // namespace

#include "kvxdbnavigatortoolbar_test.moc"
