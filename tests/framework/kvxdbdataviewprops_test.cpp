/*
 * Exercises the properties object behind a data view: how it makes, shows and frees search forms,
 * and how it locates, refreshes and deletes records. The first fixture uses a closed view and test
 * forms supplied through a hook, so it needs no server. The second works on real rows and compares
 * what the view shows with what the server holds. Several settings are global, namely the rights
 * flag, the form hook and the lists of added and edited records, so fixtures and helpers set or
 * reset them around a test. Views are destroyed before the description that made them.
 */
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxGridHooks.h"

#include "KvxDBTableFixture.h"
#include "KvxScriptedBoxes.h"
#include "KvxSearchFormFixture.h"
#include "WideCodes.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

namespace {

using KvxGridHooks::TSearchFormKind;

// Character 13, sent by the Enter key. ShowSearch also leaves it in the caller's key after a
// search has been shown.
constexpr QChar CarriageReturn = QChar(13);

// A search form for the tests: it implements the search forms' interface on a plain form,
// keeps what the view's properties hand it and answers ShowForm with Result (or raises).
class TTestSearchForm : public TForm, public IKvxDBSearchForm
{
public:
    using TForm::TForm;

    TKvxDBDataViewProps *View() const override { return FView; }
    void SetView(TKvxDBDataViewProps *value) override { FView = value; }
    TForm *EditForm() override { return nullptr; }
    // Just the cell drawing handler is kept. The tests call it directly, as if a grid had asked
    // for a cell to be painted.
    void SetDrawEvents(const TKvxDBDrawTreeIconEvent &, const TKvxDBCheckNodeTypeEvent &,
                       const TKvxDBDrawACellEvent &drawACell) override
    {
        DrawACell = drawACell;
    }
    void HideTitle() override { TitleHidden = true; }
    void SetSkipSQLParams(bool value) override { SkipSQLParams = value; }
    int HiddenColl() const override { return FHiddenColl; }
    void SetHiddenColl(int value) override { FHiddenColl = value; }
    QChar SearchStart() const override { return FSearchStart; }
    void SetSearchStart(QChar value) override { FSearchStart = value; }
    qint64 SearchInitCode() const override { return FSearchInitCode; }
    void SetSearchInitCode(qint64 value) override { FSearchInitCode = value; }
    TModalResult ShowForm(TControl *control, int width, int height) override
    {
        // The call is recorded before the failure is raised, so a show that throws is counted as
        // well.
        ++Shown;
        ShownFrom = control;
        ShownSize = {width, height};
        if (FailShow)
            throw Exception(QStringLiteral("show failed"));
        return Result;
    }
    QString GetTextFromGrid() override { return QStringLiteral("Rand"); }
    TKvxDBCustomGrid *SearchGrid() const override { return nullptr; }

    TKvxDBDrawACellEvent DrawACell;
    bool TitleHidden = false;
    bool SkipSQLParams = false;
    bool FailShow = false;
    int Shown = 0;
    TControl *ShownFrom = nullptr;
    QSize ShownSize;
    TModalResult Result = mrOk;

private:
    // A guarded pointer: it turns null if the view's properties are destroyed before the form.
    QPointer<TKvxDBDataViewProps> FView;
    int FHiddenColl = 0;
    QChar FSearchStart;
    qint64 FSearchInitCode = -1;
};

// The extended form's stand-in for the tests: its delete removes the view's current record on
// the server through Delete.
class TTestBrowseForm : public TTestSearchForm, public IKvxDBBrowseForm
{
public:
    using TTestSearchForm::TTestSearchForm;
    void AddCustomizers() override { ++Customized; }
    void EnableButtons() override { ++Enabled; }
    bool DeleteEnabled() const override { return CanDelete; }
    bool DeleteGridRecord() override
    {
        // The code is noted before the callback runs, because the callback may remove the record
        // that CrtRecCod reads. A test can thus tell a delete that reached the form from one that
        // was stopped earlier.
        Deleted << View()->CrtRecCod();
        if (Delete)
            Delete(View()->CrtRecCod());
        return true;
    }

    int Customized = 0;
    int Enabled = 0;
    bool CanDelete = true;
    QList<qint64> Deleted;
    // May be left empty; DeleteGridRecord then records the code and still answers true.
    std::function<void(qint64 code)> Delete;
};

// Installs the search forms' factory for a test: it makes test forms and counts them.
class TSearchFormFactory
{
public:
    TSearchFormFactory()
    {
        // The installed function holds this object's address. The hook must therefore be replaced
        // before the object goes, and the object must stay where it is.
        KvxGridHooks::CreateSearchForm.Install(
            [this](TSearchFormKind kind, TComponent *owner) -> TForm * {
                Kinds << kind;
                // One class serves both kinds: a browse form is also a search form.
                TTestSearchForm *form = TForm::Create<TTestBrowseForm>(owner);
                // The pointer is guarded because the view may free a form on its own. The entry
                // then reads null, while the number of entries still tells how many forms were
                // made.
                Made.push_back(form);
                return form;
            });
    }
    // The hook is replaced first, so that no call can reach an object that is going away. Forms
    // already freed by their view read null here, and deleting null does nothing.
    ~TSearchFormFactory()
    {
        KvxGridHooks::CreateSearchForm.Install(
            [](TSearchFormKind, TComponent *) -> TForm * { return nullptr; });
        for (const QPointer<TTestSearchForm> &form : Made)
            delete form.data();
    }
    // A copy would have a list of its own while the hook still pointed at the first object, and
    // both destructors would delete the same forms.
    TSearchFormFactory(const TSearchFormFactory &) = delete;
    TSearchFormFactory &operator=(const TSearchFormFactory &) = delete;

    // Null when no form was made, and also when the latest one has been freed since.
    TTestSearchForm *Last() const { return Made.empty() ? nullptr : Made.back().data(); }

    QList<TSearchFormKind> Kinds;
    std::vector<QPointer<TTestSearchForm>> Made;
};

// Rights checks pass while the test runs.
struct TNoRights
{
    TNoRights() { g_UseRights = false; }
    // Sets the flag to true whatever it was before, so two of these should not be nested: the
    // inner one would switch the checks back on for the rest of the outer one.
    ~TNoRights() { g_UseRights = true; }
};

// A description of an inert (vmSQL) view kept closed, so that no server is needed.
class KvxDBDataViewPropsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Info = std::make_unique<TKvxDBDataViewInfo>(nullptr);
        Info->SetName(QStringLiteral("Articole"));
        Info->SetCaption(QStringLiteral("Articole"));
        Info->SetWidth(500);
        Info->SetHeight(300);
        // Must come before GetView, which would otherwise try to open the view.
        Info->SetGetViewClosed(true);
        View.reset(Info->GetView(4));
        // Borrowed from the view and not held by the fixture. It may be used as long as View
        // exists.
        Props = GetDataViewProps(View.get());
        ASSERT_NE(Props, nullptr);
    }

    void TearDown() override
    {
        // The view goes first because its properties refer to the description.
        View.reset();
        Info.reset();
    }

    TNoRights Rights;
    TSearchFormFactory Forms;
    std::unique_ptr<TKvxDBDataViewInfo> Info;
    std::unique_ptr<TDataSet> View;
    TKvxDBDataViewProps *Props = nullptr;
};

} // namespace

TEST_F(KvxDBDataViewPropsTest, ShowSearchWithKeyOneOpensWithTheEmptyFilterAllowance)
{
    ASSERT_FALSE(Info->FiltruVid);
    QObject *afterSender = nullptr;
    TDataSet *afterView = nullptr;
    // The callback gets the description as the sender, not the properties object it is set on, and
    // the view as the dataset. Both are compared further down.
    Props->AfterShowSearch = [&](QObject *sender, TDataSet *dataSet) {
        afterSender = sender;
        afterView = dataSet;
    };
    // Set by hand so that the test can see ShowSearch clear it.
    Props->MustResetCache = true;
    TPanel control(nullptr);
    // Key 1 is a request and not typed text. It switches on FiltruVid, and the form is started as
    // though CarriageReturn had been pressed. The key is passed by reference, so the caller sees
    // the change.
    QChar key = QChar(1);

    EXPECT_EQ(Props->ShowSearch(key, &control, 3, Code32), mrOk);
    EXPECT_EQ(key, CarriageReturn);
    EXPECT_TRUE(Info->FiltruVid);
    EXPECT_FALSE(Props->MustResetCache);
    EXPECT_EQ(Props->CurrentAlignControl(), &control);
    ASSERT_EQ(Forms.Kinds, QList<TSearchFormKind>{TSearchFormKind::Search});
    TTestSearchForm *const form = Forms.Last();
    EXPECT_EQ(Props->SearchForm(), form);
    EXPECT_EQ(form->View(), Props);
    EXPECT_EQ(form->SearchStart(), CarriageReturn) << "the form starts as with CarriageReturn";
    EXPECT_EQ(form->HiddenColl(), 3);
    EXPECT_EQ(form->SearchInitCode(), Code32) << "a 64-bit initial code arrives whole";
    EXPECT_EQ(form->ShownFrom, &control);
    // The size comes from the description's Width and Height, set to 500 and 300 in SetUp.
    EXPECT_EQ(form->ShownSize, QSize(500, 300));
    EXPECT_EQ(form->Caption(), QStringLiteral("Articole"));
    // The form's name is "V__" followed by the description's name.
    EXPECT_EQ(form->Name(), QStringLiteral("V__Articole"));
    EXPECT_FALSE(form->TitleHidden);
    EXPECT_EQ(afterSender, Info.get());
    EXPECT_EQ(afterView, View.get());

    // The form stays with the view: a second search shows the same one.
    key = QChar('a');
    EXPECT_EQ(Props->ShowSearch(key, nullptr, 0, -1), mrOk);
    EXPECT_EQ(Forms.Made.size(), 1u);
    EXPECT_EQ(form->Shown, 2);
    // The typed character reaches the form before the key is changed, so the form has 'a' while
    // the caller is left with CarriageReturn.
    EXPECT_EQ(form->SearchStart(), QChar('a'));
    EXPECT_EQ(key, CarriageReturn);
}

TEST_F(KvxDBDataViewPropsTest, TheFormsDrawingEventsReachTheDescription)
{
    QChar key = CarriageReturn;
    Props->ShowSearch(key, nullptr, 0, -1);
    TTestSearchForm *const form = Forms.Last();
    // The form receives a handler although the description has none yet. The handler passes the
    // call on to whatever the description holds at that moment, which is why a later assignment
    // still works.
    ASSERT_TRUE(form->DrawACell);
    bool painted = false;
    form->DrawACell(form, nullptr, QRect(), 0, nullptr, {}, painted);
    EXPECT_FALSE(painted) << "no handler yet: nothing painted";
    // A handler the description gets after the form was made is still called.
    Info->OnDrawACell = [](QObject *, TCanvas *, const QRect &, int dataCol, TColumn *,
                           TGridDrawState, bool &painted) { painted = dataCol == 2; };
    // The column is now 2, the one the new handler paints. The flag was false until here, so true
    // can come from that handler alone.
    form->DrawACell(form, nullptr, QRect(), 2, nullptr, {}, painted);
    EXPECT_TRUE(painted);
}

TEST_F(KvxDBDataViewPropsTest, HelpContextRule)
{
    const int defaultContext = KvxDBDataViewProps::g_DefaultHelpContext;
    EXPECT_EQ(defaultContext, 10197);
    // A positive context given to the call wins, so 33 beats the control's 55. With -1 the form
    // keeps its own 77 if it has one. With 0 the form's 77 is ignored and the control is asked.
    // Whenever the value found is 0 or there is no control, the default is used.
    const struct
    {
        int FormContext;    // the form's before the search
        int Given;          // aHelpContext
        int ControlContext; // -1: no control
        int Expected;
    } cases[] = {
        {0, -1, -1, defaultContext},
        {0, -1, 0, defaultContext},
        {0, -1, 55, 55},
        {0, 33, 55, 33},
        {77, -1, 55, 77},
        {77, 0, 55, 55},
        {77, 0, -1, defaultContext},
    };
    for (const auto &c : cases) {
        // A view of its own for each case: its form is made afresh.
        std::unique_ptr<TDataSet> view(Info->GetView(9));
        TKvxDBDataViewProps *const props = GetDataViewProps(view.get());
        // The form is made ahead of ShowSearch so that its own context can be set first.
        // ShowSearch then uses this form instead of making another.
        props->CreateSearch();
        TForm *const form = props->SearchForm();
        ASSERT_NE(form, nullptr);
        form->setProperty("HelpContext", c.FormContext);
        TPanel control(nullptr);
        control.setProperty("HelpContext", c.ControlContext);
        QChar key = CarriageReturn;
        // A ControlContext of -1 means that no control is passed at all, which differs from a
        // control whose context is 0.
        props->ShowSearch(key, c.ControlContext >= 0 ? &control : nullptr, 0, -1, c.Given);
        EXPECT_EQ(form->property("HelpContext").toInt(), c.Expected)
            << c.FormContext << ' ' << c.Given << ' ' << c.ControlContext;
    }
}

TEST_F(KvxDBDataViewPropsTest, WithoutASearchFormShowSearchAnswersNothing)
{
    // A refused rights check: the refusal is shown, no form is made, the key stays.
    {
        // The fixture has switched the rights checks off, so they are switched on again for this
        // block.
        g_UseRights = true;
        TKvxScriptedBoxes boxes(true);
        boxes.Answer(mrOk);
        // The second answer is for DeleteCode below, which is refused with a box of its own. The
        // counts of shown boxes, 1 and then 2, separate the two refusals.
        boxes.Answer(mrOk);
        QChar key = QChar('x');
        EXPECT_EQ(Props->ShowSearch(key, nullptr, 0, -1), mrNone);
        EXPECT_EQ(boxes.Shown.size(), 1u) << "only the refusal";
        EXPECT_EQ(key, QChar('x'));
        EXPECT_TRUE(Forms.Made.empty());
        EXPECT_EQ(Props->SearchForm(), nullptr);
        EXPECT_FALSE(Props->DeleteCode(7)) << "nor a delete through it";
        EXPECT_EQ(boxes.Shown.size(), 2u);
        // Off again, so that the empty answer in the second half comes from the missing form and
        // not from a refusal.
        g_UseRights = false;
    }
    // No search forms' module installed: nothing to show.
    KvxGridHooks::CreateSearchForm.Install(
        [](TSearchFormKind, TComponent *) -> TForm * { return nullptr; });
    QChar key = QChar(1);
    EXPECT_EQ(Props->ShowSearch(key, nullptr, 0, -1), mrNone);
    EXPECT_EQ(Props->SearchForm(), nullptr);
}

TEST_F(KvxDBDataViewPropsTest, AFailingShowFreesTheFormAndTheNextSearchMakesANewOne)
{
    // Set before CreateSearch, because the title is hidden while the form is being made.
    Info->SetNoTitle(true);
    Props->CreateSearch();
    QPointer<TTestSearchForm> first = Forms.Last();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->TitleHidden);
    first->FailShow = true;
    QChar key = CarriageReturn;
    EXPECT_ANY_THROW(Props->ShowSearch(key, nullptr, 0, -1));
    EXPECT_TRUE(first.isNull()) << "the failed form is freed";
    // The view must forget the failed form as well as free it, or the next search would use a
    // destroyed object.
    EXPECT_EQ(Props->SearchForm(), nullptr);

    EXPECT_EQ(Props->ShowSearch(key, nullptr, 0, -1), mrOk);
    EXPECT_EQ(Forms.Made.size(), 2u);
    EXPECT_EQ(Props->SearchForm(), Forms.Last());

    // Taking the view's allocation back frees its form too.
    Props->SetAllocated(true);
    // The step from true to false is what frees the form. It is set to true first, so that this is
    // a change whatever the state was before.
    Props->SetAllocated(false);
    EXPECT_EQ(Props->SearchForm(), nullptr);
    EXPECT_TRUE(Forms.Made.back().isNull());
}

TEST_F(KvxDBDataViewPropsTest, SearchFormByNameAndBrowseFormForDetailedViews)
{
    // A registered form class named after SearchFormName.
    RegisterClass(&TKvxDBSearchBaseForm::staticMetaObject, [](TComponent *owner) -> TComponent * {
        return new TKvxDBSearchBaseForm(owner);
    });
    // The name is given without the leading T of the class, TKvxDBSearchBaseForm.
    Info->SetSearchFormName(QStringLiteral("KvxDBSearchBaseForm"));
    Props->CreateSearch();
    auto *const named = qobject_cast<TKvxDBSearchBaseForm *>(Props->SearchForm());
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->View(), Props);
    EXPECT_TRUE(Forms.Made.empty()) << "the factory is not asked";
    EXPECT_EQ(named->SearchGrid(), nullptr);
    named->SetHiddenColl(2);
    named->SetSearchInitCode(11);
    EXPECT_EQ(named->HiddenColl(), 2);
    EXPECT_EQ(named->SearchInitCode(), 11);
    // The base leaves showing to the search forms; a failed show frees the form.
    const QPointer<TKvxDBSearchBaseForm> guard(named);
    QChar key = CarriageReturn;
    // The base class has no ShowForm of its own and raises EAbstractError. To the view this is a
    // failed show like any other, so the form is freed.
    EXPECT_THROW(Props->ShowSearch(key, nullptr, 2, 11), EAbstractError);
    EXPECT_TRUE(guard.isNull());

    Info->SetSearchFormName(QString());
    Info->SetDetailed(true);
    // The earlier form is gone after the failed show and the name is now empty, so this call asks
    // the factory. For a detailed description it asks for the Browse kind.
    Props->CreateSearch();
    EXPECT_EQ(Forms.Kinds, QList<TSearchFormKind>{TSearchFormKind::Browse});
    // Back to plain before the next GetView, so that the new view belongs to the caller and may be
    // held by a unique_ptr. A detailed description would keep it in its list.
    Info->SetDetailed(false);

    Info->SetSearchFormName(QStringLiteral("NuExista"));
    std::unique_ptr<TDataSet> other(Info->GetView(5));
    // A name that is not registered is an error. There is no falling back to the factory's
    // ordinary form.
    EXPECT_THROW(GetDataViewProps(other.get())->CreateSearch(), EClassNotFound);
}

TEST_F(KvxDBDataViewPropsTest, FindingTheViewBehindADataset)
{
    EXPECT_EQ(GetDataViewProps(nullptr), nullptr);
    TMemTable plain(nullptr);
    EXPECT_EQ(GetDataViewProps(&plain), nullptr);
    EXPECT_EQ(Props->View(), View.get());
    EXPECT_EQ(Props->Info(), Info.get());
    EXPECT_EQ(Props->ViewMode(), vmSQL);
    EXPECT_EQ(View->Tag(), 4);
    // The interface is reached by a cast from the dataset itself, so it must lead to the same
    // properties object that the lookup function returns.
    EXPECT_EQ(dynamic_cast<IKvxDBGenericDataView *>(View.get())->GetProps(), Props);

    // These views are made directly and have no description. Their properties must still answer:
    // unknown mode, at the beginning, and code 0 as the current record.
    TKvxDBDirectDataView direct(nullptr);
    TKvxDBFilteredDirectDataView filtered(nullptr);
    EXPECT_EQ(GetDataViewProps(&direct), direct.Props());
    EXPECT_EQ(GetDataViewProps(&filtered), filtered.Props());
    EXPECT_EQ(direct.Props()->ViewMode(), vmUnknown) << "no description";
    EXPECT_TRUE(direct.Props()->IsBof());
    EXPECT_EQ(direct.Props()->CrtRecCod(), 0);
}

TEST_F(KvxDBDataViewPropsTest, SetToPosPositionsOnlyWithEnter)
{
    // The code 7 is passed each time, so it is the key alone that makes the difference. Key 1,
    // which opens a search, and key 27, Escape, do not position the view.
    for (const QChar key : {QChar('a'), QChar(1), QChar(27)})
        EXPECT_FALSE(Props->SetToPos(key, 7)) << int(key.unicode());
    // The inert view locates nothing.
    EXPECT_FALSE(Props->SetToPos(CarriageReturn, 7));
}

TEST(KvxDBDataViewPropsLists, ThePositionListsKeepElevenTextsNewestFirst)
{
    TStringList list;
    // Twelve texts are pushed into a list that holds eleven, so exactly one has to fall out. Each
    // new text goes to the front, which leaves "text 2" at index 10 after "text 1" was dropped.
    for (int i = 1; i <= 12; ++i)
        KvxDBDataViewProps::PushPositionText(&list, QStringLiteral("text %1").arg(i));
    ASSERT_EQ(list.Count(), 11);
    EXPECT_EQ(list[0], QStringLiteral("text 12"));
    EXPECT_EQ(list[10], QStringLiteral("text 2")) << "the oldest went";
    // Pushing into a null list must do nothing, so callers need no check of their own.
    KvxDBDataViewProps::PushPositionText(nullptr, QStringLiteral("nowhere"));
}

TEST_F(KvxDBDataViewPropsTest, TheDataConnectionTakesOnlyViewsOfPlainDescriptions)
{
    TKvxDBDataConnection connection(nullptr);
    EXPECT_TRUE(connection.AutoConnect());
    connection.SetDataSet(View.get());
    EXPECT_EQ(connection.DataSet(), View.get());
    EXPECT_EQ(connection.Props(), Props);
    EXPECT_EQ(connection.Module(), nullptr) << "the description has no module";

    TMemTable plain(nullptr);
    connection.SetDataSet(&plain);
    EXPECT_EQ(connection.DataSet(), View.get()) << "a dataset that is no view changes nothing";
    // DataSet and Props part ways here. The refused dataset leaves DataSet at the earlier view,
    // but Props follows the dataset given last and is null because that one is no view.
    EXPECT_EQ(connection.Props(), nullptr);

    TKvxDBDataViewInfo detailed(nullptr);
    detailed.SetDetailed(true);
    detailed.SetGetViewClosed(true);
    // Kept by the detailed description, which frees it, so the test does not.
    TDataSet *const kept = detailed.GetView(1);
    connection.SetDataSet(kept);
    EXPECT_EQ(connection.DataSet(), View.get()) << "nor does a detailed view";
    EXPECT_EQ(connection.Props(), GetDataViewProps(kept));

    // Without a module, releasing frees nothing.
    connection.ReleaseDataConnection();
    EXPECT_EQ(connection.DataSet(), View.get());
    // The detailed description is declared after the connection and so is destroyed before it. The
    // connection is emptied here, while the view it was last given still exists.
    connection.SetDataSet(nullptr);
}

TEST(KvxDBDataViewHooks, DesignerHooksAreNeutralUntilInstalled)
{
    using namespace KvxDBDataView;
    // With nothing installed the provider answers null and the other hooks do nothing, so callers
    // need not test whether a designer is present.
    EXPECT_EQ(CallDataConnectionProvider(3), nullptr);
    CallObjectHook(nullptr);
    CallGridHook(nullptr);
    CallDataSourceHook(nullptr, 1);

    TKvxDBDataConnection provided(nullptr);
    QList<QVariant> seen;
    g_DataConnectionProvider = [&](qint64 number) { return number == 3 ? &provided : nullptr; };
    // Each call adds two entries, the source as an untyped pointer and then the value. One call
    // therefore gives a size of 2, with the value at index 1.
    g_DataSourceHook = [&](TDataSource *source, const QVariant &value) {
        seen << QVariant::fromValue(static_cast<void *>(source)) << value;
    };
    EXPECT_EQ(CallDataConnectionProvider(3), &provided);
    CallDataSourceHook(&provided, 5);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1], QVariant(5));
    // Both hooks are global and refer to local variables of this test, so they are cleared before
    // those variables end.
    g_DataConnectionProvider = nullptr;
    g_DataSourceHook = nullptr;
}

namespace {

// Views on the fixture's table of 64-bit codes (3, 7, 12, 2^31 + 5, 2^32 + 7; 2^32 + 7 has
// the low 32 bits of 7), with the fixture's documents as the master table.
class KvxDBDataViewPropsPgTest : public KvxDBTablePgTest
{
protected:
    void SetUp() override
    {
        KvxDBTablePgTest::SetUp();
        // A skip in the base fixture returns from the base function alone, so it has to be asked
        // about here. The lines below need what the base set up.
        if (IsSkipped())
            return;
        KvxMent32Global::Initialize();
        // These lists are shared by the process. Without clearing them, the counts and the first
        // entries checked later could come from an earlier test.
        KvxMent32Global::g_AddedRecordsList->Clear();
        KvxMent32Global::g_EditedRecordsList->Clear();
        Info = std::make_unique<TKvxDBDataViewInfo>(nullptr);
        Info->SetName(QStringLiteral("Nview"));
        Info->SetSQLConnection(Connection);
        Info->SetSQLFilteredByPKText(NView64ByKeySQL);
        // The master table takes its package from its current view's description.
        Info->Package = QStringLiteral("PKG_FACT");
    }

    void TearDown() override
    {
        // The order matters: the views refer to the description and both use the connection, which
        // the base fixture provides. They go before the base tears down its part.
        Views.clear();
        Info.reset();
        KvxDBTablePgTest::TearDown();
    }

    // A view of the description as it now stands, with identifier ident.
    TKvxDBDataViewProps *NewView(TKvxDBViewMode mode, bool filtered, const QString &sql,
                                 int ident = 1)
    {
        // Mode, filtering and text are read when GetView makes the view, so all three are set
        // before it. This changes the shared description, and views made earlier still refer to
        // it.
        Info->SetViewMode(mode);
        Info->SetSQLFiltered(filtered);
        Info->SetSQLText(sql);
        // The views are kept until TearDown. The vector may move its pointers as it grows but not
        // the datasets, so references taken from Views.back() stay valid.
        Views.emplace_back(Info->GetView(ident));
        return GetDataViewProps(Views.back().get());
    }

    static QList<qint64> Codes(TDataSet &view)
    {
        QList<qint64> codes;
        // Walks the whole view and leaves it at its end. A test that needs a certain current
        // record has to move there again after calling this.
        for (view.First(); !view.Eof(); view.Next())
            codes << view.Fields()[0]->AsLargeInt();
        return codes;
    }

    static QString Name(TDataSet &view)
    {
        return view.FieldByName(QStringLiteral("denumire"))->AsString();
    }

    QString ServerName(qint64 code)
    {
        // Asks the server directly and so does not depend on what a view has loaded. The tests
        // take an empty answer as the sign that the row is gone.
        return ServerValue(
                   QStringLiteral("SELECT denumire FROM firma1.nview64 WHERE cod = %1").arg(code))
            .toString();
    }

    std::unique_ptr<TKvxDBDataViewInfo> Info;
    std::vector<std::unique_ptr<TDataSet>> Views;
};

} // namespace

TEST_F(KvxDBDataViewPropsPgTest, ViewsOpenInTableAndQueryModePlainAndFiltered)
{
    // The rows in the order of their codes, which is also the order the plain views are expected
    // to give.
    const QList<qint64> all{3, 7, 12, Code31, Code32};
    const struct
    {
        TKvxDBViewMode Mode;
        bool Filtered;
        QString SQL;
    } cases[] = {
        {vmTable, false, QStringLiteral("nview64")},
        {vmQuery, false, NView64SQL},
        {vmTable, true, NView64SQL},
        {vmQuery, true, NView64SQL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Mode << ' ' << c.Filtered);
        TKvxDBDataViewProps *const props = NewView(c.Mode, c.Filtered, c.SQL);
        ASSERT_NE(props, nullptr);
        TDataSet &view = *Views.back();
        EXPECT_EQ(props->ViewMode(), c.Mode);
        EXPECT_TRUE(props->Allocated());
        ASSERT_TRUE(view.Active()) << "allocating the view opens it";
        if (!c.Filtered) {
            EXPECT_NE(dynamic_cast<TKvxDBDirectDataView *>(&view), nullptr);
            EXPECT_EQ(Codes(view), all);
            continue;
        }
        ASSERT_NE(dynamic_cast<TKvxDBFilteredDirectDataView *>(&view), nullptr);
        // Opening under the condition 1=0 gives the view its fields without any rows. Rows arrive
        // once a real filter is set.
        EXPECT_EQ(Codes(view), QList<qint64>{}) << "a filtered view starts with 1=0";
        EXPECT_EQ(props->CrtRecCod(), 0);
        props->SetSQLFilterText(QStringLiteral("grupa >= 2"));
        EXPECT_EQ(Codes(view), (QList<qint64>{12, Code31, Code32}));
        // Setting the same filter again must leave it as it is. The text is read back to show that
        // it was not added a second time.
        props->SetSQLFilterText(QStringLiteral("grupa >= 2"));
        EXPECT_EQ(props->SQLFilterText(), QStringLiteral("grupa >= 2"));
    }
}

TEST_F(KvxDBDataViewPropsPgTest, SixtyFourBitCodesAreLocatedRefreshedAndDeleted)
{
    TSearchFormFactory forms;
    TNoRights rights;
    // The documents use the codes of view rows, so that the master table can hold the record the
    // view is on.
    AddDocument(7, QStringLiteral("F7"));
    AddDocument(Code31, QStringLiteral("F31"));
    AddDocument(Code32, QStringLiteral("F32"));
    TTestDocTable *const table = DocTable(QStringLiteral("TMP_FACT"), Code32);
    Info->SetTable(table);
    table->Open();

    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "plain");
        TKvxDBDataViewProps *const props = NewView(vmQuery, filtered, NView64SQL, filtered ? 2 : 1);
        TDataSet &view = *Views.back();
        if (filtered)
            props->SetSQLFilterText(QStringLiteral("grupa >= 1"));
        // The filter "grupa >= 1" lets all five rows through, so both passes can make the same
        // checks on the same records.
        ASSERT_EQ(view.RecordCount(), 5);

        for (const qint64 code : {Code31, Code32}) {
            SCOPED_TRACE(code);
            // Located.
            view.First();
            // Code32 is 2^32 + 7. If the code were cut to 32 bits the view would stop on 7, and
            // CrtRecCod below would show it.
            ASSERT_TRUE(props->SetToPos(CarriageReturn, code));
            EXPECT_EQ(props->CrtRecCod(), code);
            props->SetCrtRecCod(3);
            EXPECT_EQ(props->CrtRecCod(), 3);
            props->SetCrtRecCod(code);
            EXPECT_EQ(props->CrtRecCod(), code);

            // Refreshed after an edit on the server.
            const QString edited = QStringLiteral("Editat %1").arg(code);
            Exec(QStringLiteral("UPDATE firma1.nview64 SET denumire = '%1' WHERE cod = %2")
                     .arg(edited)
                     .arg(code));
            // Moves away from the edited record, so that the refresh has to find it by the code it
            // is given.
            view.First();
            // The master's net state tells RefreshCrtRecord what has happened. dsNetEdit stands
            // for a saved edit, and it is set by hand because the change was made directly on the
            // server.
            table->SetNetState(dsNetEdit);
            props->RefreshCrtRecord(code);
            table->SetNetState(dsNetBrowse);
            EXPECT_EQ(props->CrtRecCod(), code);
            EXPECT_EQ(Name(view), edited);
            // The count must stay at five, because the refreshed row replaces the old one and is
            // not added beside it.
            EXPECT_EQ(view.RecordCount(), 5);
        }
    }

    // Deleted through the extended form, only for the code the master holds.
    TKvxDBDataViewProps *const props = GetDataViewProps(Views.back().get());
    props->CreateSearch();
    // The factory makes a browse form for either kind, so the cast works although the description
    // is a plain one.
    auto *const form = dynamic_cast<TTestBrowseForm *>(props->SearchForm());
    ASSERT_NE(form, nullptr);
    form->Delete = [this](qint64 code) {
        Exec(QStringLiteral("DELETE FROM firma1.nview64 WHERE cod = %1").arg(code));
    };
    props->SetToPos(CarriageReturn, 7);
    // The view stands on 7 but the master holds 2^32 + 7. Comparing the low 32 bits would find
    // them equal and delete the wrong row, so the whole codes have to differ here.
    EXPECT_FALSE(props->DeleteCode(7)) << "the master holds 2^32 + 7, not 7";
    EXPECT_TRUE(form->Deleted.isEmpty());
    for (const qint64 code : {Code32, Code31}) {
        // The master reads the document of the view's current record.
        ASSERT_TRUE(props->SetToPos(CarriageReturn, code));
        // Closing and opening makes the master read the document of the record the view has just
        // moved to. Without it the codes would differ and DeleteCode would refuse.
        table->Close();
        table->Open();
        ASSERT_EQ(table->Fields()[0]->AsLargeInt(), code);
        EXPECT_TRUE(props->DeleteCode(code)) << code;
        EXPECT_EQ(form->Deleted.last(), code);
        EXPECT_TRUE(ServerName(code).isEmpty()) << code;
    }
    EXPECT_EQ(form->Customized, 3);
    EXPECT_EQ(ServerName(7), QStringLiteral("Sapte")) << "row 7 never touched";
    // Five rows at the start less the two deleted ones, Code32 and Code31.
    EXPECT_EQ(ServerValue(QStringLiteral("SELECT count(*) FROM firma1.nview64")).toInt(), 3);
}

TEST_F(KvxDBDataViewPropsPgTest, RefreshAfterAnAddOrAnEditKeepsThePositionTexts)
{
    TSearchFormFactory forms;
    TNoRights rights;
    AddDocument(40, QStringLiteral("F40"));
    TTestDocTable *const table = DocTable(QStringLiteral("TMP_FACT"), 40);
    Info->SetTable(table);
    table->Open();

    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "plain");
        TKvxDBDataViewProps *const props = NewView(vmQuery, filtered, NView64SQL, 6);
        TDataSet &view = *Views.back();
        if (filtered)
            props->SetSQLFilterText(QStringLiteral("grupa = 1"));
        // The form is made because the position text begins with the row text that the form
        // supplies.
        props->CreateSearch();
        // The first pass has already put 40 on the server, so the second needs a code of its own.
        const qint64 added = filtered ? 41 : 40;

        // Added on the server while the master inserts: the view shows it and is on it.
        Exec(QStringLiteral("INSERT INTO firma1.nview64 VALUES (%1, 'Nou', 1)").arg(added));
        // dsNetInsert makes the refresh treat the code as a new record, so the text goes to the
        // list of added records. After dsNetEdit below it goes to the list of edited ones.
        table->SetNetState(dsNetInsert);
        props->RefreshCrtRecord(added);
        EXPECT_EQ(props->View()->Fields()[0]->AsLargeInt(), added);
        EXPECT_EQ(Name(view), QStringLiteral("Nou"));
        EXPECT_EQ(KvxMent32Global::g_AddedRecordsList->Strings(0),
                  QStringLiteral("Rand\u00BB%1/6\u00AB").arg(added));

        // Edited.
        Exec(QStringLiteral("UPDATE firma1.nview64 SET denumire = 'Vechi' WHERE cod = %1")
                 .arg(added));
        table->SetNetState(dsNetEdit);
        view.First();
        props->RefreshCrtRecord(added);
        EXPECT_EQ(Name(view), QStringLiteral("Vechi"));
        EXPECT_EQ(KvxMent32Global::g_EditedRecordsList->Strings(0),
                  QStringLiteral("Rand\u00BB%1/6\u00AB").arg(added));

        // Browsing: no text, and a plain view keeps its record number.
        table->SetNetState(dsNetBrowse);
        view.First();
        view.Next();
        // The second record is chosen so that a refresh which went back to the first one would be
        // noticed.
        const int recNo = view.RecNo();
        props->RefreshCrtRecord(added);
        if (!filtered) {
            EXPECT_EQ(view.RecNo(), recNo);
        }
    }
    // One text for each pass of the loop. The refreshes made while browsing added none, or the
    // counts would be higher.
    EXPECT_EQ(KvxMent32Global::g_AddedRecordsList->Count(), 2);
    EXPECT_EQ(KvxMent32Global::g_EditedRecordsList->Count(), 2);
}

TEST_F(KvxDBDataViewPropsPgTest, AFilteredViewWithoutByKeyTextIsReadAgainUnderItsFilter)
{
    TNoRights rights;
    AddDocument(12, QStringLiteral("F12"));
    TTestDocTable *const table = DocTable(QStringLiteral("TMP_FACT"), 12);
    Info->SetTable(table);
    table->Open();
    // SetUp gave the description a text for reading one record by its key. Without it a refresh
    // cannot fetch a single row and has to run the filtered statement again.
    Info->SQLFilteredByPK()->Clear();
    TKvxDBDataViewProps *const props = NewView(vmQuery, true, NView64SQL, 3);
    TDataSet &view = *Views.back();
    props->SetSQLFilterText(QStringLiteral("grupa >= 2"));
    ASSERT_EQ(Codes(view), (QList<qint64>{12, Code31, Code32}));

    // Sorted by the grid on the loaded rows, by code downwards.
    auto &rows = dynamic_cast<TMemTable &>(view);
    // The index sorts the rows held in memory and is not part of the SQL. Reading the rows again
    // must therefore keep it or put it back, which the descending lists below check.
    rows.AddIndex(QStringLiteral("COD__IdxD"), QStringLiteral("cod"), ixDescending);
    rows.SetIndexName(QStringLiteral("COD__IdxD"));

    // Saved from an edit: the view shows the saved values, is on the record and keeps its
    // filter and its order.
    Exec(QStringLiteral("UPDATE firma1.nview64 SET denumire = 'Salvat' WHERE cod = 12"));
    view.First();
    table->SetNetState(dsNetEdit);
    props->RefreshCrtRecord(12);
    table->SetNetState(dsNetBrowse);
    EXPECT_EQ(props->CrtRecCod(), 12);
    EXPECT_EQ(Name(view), QStringLiteral("Salvat"));
    // The same three rows as before in descending order, so both the filter and the index outlived
    // the reading.
    EXPECT_EQ(Codes(view), (QList<qint64>{Code32, Code31, 12}));

    // Added: a record the filter takes is shown and current; one it refuses stays out.
    Exec(QStringLiteral("INSERT INTO firma1.nview64 VALUES (50, 'Nou', 2), (51, 'Afara', 1)"));
    table->SetNetState(dsNetInsert);
    props->RefreshCrtRecord(50, true);
    // Row 50 has group 2 and passes "grupa >= 2", so the view moves to it. Row 51 has group 1 and
    // is refused.
    EXPECT_EQ(view.Fields()[0]->AsLargeInt(), 50);
    EXPECT_EQ(Name(view), QStringLiteral("Nou"));
    props->RefreshCrtRecord(51, true);
    table->SetNetState(dsNetBrowse);
    // Row 50 stands between Code31 and 12, where the descending order puts it, and not at the end
    // as a row that was simply appended.
    EXPECT_EQ(Codes(view), (QList<qint64>{Code32, Code31, 50, 12}));
}

TEST_F(KvxDBDataViewPropsPgTest, APlainViewReadAgainKeepsTheGridsOrder)
{
    TNoRights rights;
    AddDocument(7, QStringLiteral("F7"));
    TTestDocTable *const table = DocTable(QStringLiteral("TMP_FACT"), 7);
    Info->SetTable(table);
    table->Open();
    TKvxDBDataViewProps *const props = NewView(vmQuery, false, NView64SQL, 4);
    TDataSet &view = *Views.back();
    auto &rows = dynamic_cast<TMemTable &>(view);
    rows.AddIndex(QStringLiteral("COD__IdxD"), QStringLiteral("cod"), ixDescending);
    rows.SetIndexName(QStringLiteral("COD__IdxD"));
    // All five codes from the highest to the lowest, the reverse of the order the statement gives.
    const QList<qint64> sorted{Code32, Code31, 12, 7, 3};
    ASSERT_EQ(Codes(view), sorted);

    // Saved from an edit: on the record, with its values, in the grid's order.
    Exec(QStringLiteral("UPDATE firma1.nview64 SET denumire = 'Salvat' WHERE cod = 7"));
    view.First();
    table->SetNetState(dsNetEdit);
    props->RefreshCrtRecord(7);
    table->SetNetState(dsNetBrowse);
    EXPECT_EQ(props->CrtRecCod(), 7);
    EXPECT_EQ(Name(view), QStringLiteral("Salvat"));
    EXPECT_EQ(Codes(view), sorted);

    // Read again while browsing: back on the same row of the same order.
    view.First();
    view.Next();
    // With -1 no record is named, so the view has to come back to the one it was on. That is the
    // second row, Code31, in the descending order.
    props->RefreshCrtRecord(-1);
    EXPECT_EQ(props->CrtRecCod(), Code31);
    EXPECT_EQ(Codes(view), sorted);
}

// A new record saved while the view cannot show it (its filter refuses it, or the view reads no
// record by its key): the table stays on the saved record, so that an edit, a cancel and a
// delete act on that record alone and never on the view's current one; moving the view goes
// back to the view's rows.
TEST_F(KvxDBDataViewPropsPgTest, ASavedRecordTheViewCannotShowStaysTheTablesRecord)
{
    TNoRights rights;
    const auto master = Nview64Master(Connection);
    Info->Package = QStringLiteral("PKG_NVIEW64");
    Info->SetTable(master.get());
    // With no text for reading by key, the view has no way to fetch the saved record on its own,
    // which is the situation the cases need.
    Info->SQLFilteredByPK()->Clear();
    const struct
    {
        const char *Case;
        bool Filtered;
        QString Text; // the filter of a filtered view, the SQL of a plain one
        QList<qint64> Rows;
    } cases[] = {
        {"filtered on the server", true, QStringLiteral("cod = 7"), {7}},
        {"filtered to no rows", true, QStringLiteral("cod < 0"), {}},
        {"a plain view of one row",
         false,
         QStringLiteral("SELECT cod, denumire, grupa FROM firma1.nview64 WHERE cod = 7"),
         {7}},
    };
    // Raised before each use, so the three views get the identifiers 11, 12 and 13.
    int ident = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TKvxDBDataViewProps *const props =
            NewView(vmQuery, c.Filtered, c.Filtered ? NView64SQL : c.Text, ++ident);
        TDataSet &view = *Views.back();
        if (c.Filtered)
            props->SetSQLFilterText(c.Text);
        ASSERT_EQ(Codes(view), c.Rows);
        // Ties the table to this view, so that it follows the view's current record until a save
        // leads it elsewhere.
        master->SetCurrentView(props);
        // The code expected from the view itself: 7 where it has that row, and 0 where it is
        // empty.
        const qint64 viewCode = c.Rows.isEmpty() ? 0 : 7;
        const auto setName = [&](const QString &name) {
            master->FieldByName(QStringLiteral("denumire"))->SetAsString(name);
        };

        master->NetAppend();
        setName(QStringLiteral("Nou"));
        master->NetPost();
        const qint64 saved = master->LastRecId();
        // A code from the range for new rows cannot be one of the fixture's codes, so the checks
        // on 7 and on the saved record speak of different rows.
        ASSERT_GE(saved, FirstNewNView64Code);
        EXPECT_EQ(ServerName(saved), QStringLiteral("Nou"));
        EXPECT_EQ(master->Fields()[0]->AsLargeInt(), saved);
        // Table and view now stand on different records: the table on the saved one, the view
        // still on 7 or on nothing.
        EXPECT_EQ(master->MasterRecord(), saved);
        EXPECT_EQ(props->CrtRecCod(), viewCode) << "the view keeps its own rows";

        // Edited, cancelled, edited and saved: the lock and the save are the saved record's.
        master->NetEdit();
        // The lock shows which record the edit took. It has to be on the saved record and not on
        // 7, the view's current row.
        EXPECT_EQ(HeldLocks(saved), 1);
        EXPECT_EQ(HeldLocks(7), 0);
        setName(QStringLiteral("Renuntat"));
        master->NetCancel();
        // Cancelling returns to the values of the saved record, not to those of the view's row,
        // and gives the lock back.
        EXPECT_EQ(Name(*master), QStringLiteral("Nou"));
        EXPECT_EQ(HeldLocks(saved), 0);
        master->NetEdit();
        setName(QStringLiteral("Schimbat"));
        master->NetPost();
        EXPECT_EQ(ServerName(saved), QStringLiteral("Schimbat"));
        EXPECT_EQ(master->Fields()[0]->AsLargeInt(), saved);
        EXPECT_EQ(HeldLocks(saved), 0);

        // Deleted: the saved record alone; the view's rows stay.
        master->NetDelete();
        EXPECT_TRUE(ServerName(saved).isEmpty());
        // Row 7 is the view's current record in two of the cases. Its name is read from the server
        // to show that the delete did not fall on it.
        EXPECT_EQ(ServerName(7), QStringLiteral("Sapte"));
        EXPECT_EQ(Codes(view), c.Rows);

        // Saved again, then moved: back on the view's rows.
        master->NetAppend();
        setName(QStringLiteral("Altul"));
        master->NetPost();
        EXPECT_EQ(master->Fields()[0]->AsLargeInt(), master->LastRecId());
        // The first move ends the stay on the saved record. From here MasterRecord answers with
        // the view's code again, or 0 for the empty view.
        master->NetFirst();
        EXPECT_EQ(master->MasterRecord(), viewCode);
        EXPECT_EQ(master->RecordCount(), c.Rows.size());
        // An empty view leaves no record to read a field from, so the check is made where row 7
        // exists.
        if (viewCode != 0) {
            EXPECT_EQ(master->Fields()[0]->AsLargeInt(), 7);
        }
        // Leaving the saved record takes it out of the table's sight but not off the server.
        EXPECT_EQ(ServerName(master->LastRecId()), QStringLiteral("Altul"));
        // Closed before the next case gives the table another view.
        master->Close();
    }
    EXPECT_EQ(ServerName(7), QStringLiteral("Sapte"));
    // The master table is a local and ends before TearDown runs. The views and the description
    // that refer to it are dropped here, while it still exists.
    Views.clear();
    Info.reset();
}
