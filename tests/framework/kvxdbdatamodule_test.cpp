// Data modules (sharing, re-creation on another company, module variables per connection,
// their tables and connection) and the multi-document set (slots, colours, switching
// documents, returning to the browse form's own connection).

#include "KvxDBTableFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxSpeedButton.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMultiForms.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "support/ScriptedFileDialogs.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A document module: four module variables, a query and a stored procedure, and a switch that
// makes its building fail.
class TDocModule : public TKvxDBModule
{
    Q_OBJECT
    Q_PROPERTY(qint64 CodDoc READ CodDoc WRITE SetCodDoc)
    Q_PROPERTY(QString Serie READ Serie WRITE SetSerie)
    Q_PROPERTY(bool Blocat READ Blocat WRITE SetBlocat)
    Q_PROPERTY(double DataDoc READ DataDoc WRITE SetDataDoc)
    Q_PROPERTY(qint64 AltCod READ AltCod)
public:
    using TKvxDBModule::TKvxDBModule;

    // The accessors hold no value of their own: each passes an index that must agree with Vars,
    // and the base keeps the value for the connection in use at that moment.
    qint64 CodDoc() const { return GetIntVar(1); }
    void SetCodDoc(qint64 value) { SetIntVar(1, value); }
    QString Serie() const { return GetStrVar(2); }
    void SetSerie(const QString &value) { SetStrVar(2, value); }
    bool Blocat() const { return GetBoolVar(3); }
    void SetBlocat(bool value) { SetBoolVar(3, value); }
    double DataDoc() const { return GetDateVar(4); }
    void SetDataDoc(double value) { SetDateVar(4, value); }
    // A second property over index 1: the first one declared names the variable.
    qint64 AltCod() const { return GetIntVar(1); }

    // Records the source before copying, so a test can tell which module was handed over last.
    // Only CodDoc and Serie are copied; Blocat and DataDoc stay as they were. The argument has to
    // be another TDocModule.
    void SetCurrentModuleVar(TKvxDBModule *aModuleVar) override
    {
        Copies << aModuleVar;
        const auto *other = qobject_cast<TDocModule *>(aModuleVar);
        SetCodDoc(other->CodDoc());
        SetSerie(other->Serie());
    }

    // Static because AllocModule creates the module itself, leaving a test no instance on which to
    // set the switch. It stays on until the fixture's TearDown clears it.
    static inline bool FailBuild = false;
    // Guarded pointers, so an entry turns null when the module it names is destroyed.
    QList<QPointer<TKvxDBModule>> Copies;
    TKvxDBSQLTable *Query = nullptr;
    TKvxDBStoredProc *Proc = nullptr;

protected:
    std::span<const TKvxModuleVarIndex> ModuleVarIndexes() const override { return Vars; }
    void BuildComponents() override
    {
        SetName(QStringLiteral("DocModule"));
        // Throws before the query and the procedure exist, so a failed build leaves both pointers
        // null.
        if (FailBuild)
            throw Exception(QStringLiteral("build failed"));
        Query = new TKvxDBSQLTable(this);
        Query->SetName(QStringLiteral("Query"));
        Proc = new TKvxDBStoredProc(this);
        Proc->SetName(QStringLiteral("Proc"));
    }

private:
    // Index 1 stands twice, for CodDoc and AltCod, and looking up its name must give CodDoc, the
    // earlier entry. An accessor with a new index needs a row here to have a name.
    static constexpr TKvxModuleVarIndex Vars[] = {
        {"CodDoc", 1}, {"Serie", 2}, {"Blocat", 3}, {"DataDoc", 4}, {"AltCod", 1}};
};

// A module whose table opens with it; the table was built on the module's connection.
class TFactModule : public TKvxDBModule
{
    Q_OBJECT
public:
    using TKvxDBModule::TKvxDBModule;
    TKvxDBTable *Fact = nullptr;
    TKvxDBTable *Lines = nullptr;

protected:
    void BuildComponents() override
    {
        // Only Fact is marked to open with the module; Lines is the control case that has to stay
        // closed.
        Fact = MakeTable(QStringLiteral("Fact"), QStringLiteral("TMP_FACT"), true);
        Lines = MakeTable(QStringLiteral("Lines"), QStringLiteral("TMP_FACTLIN"), false);
    }

private:
    TKvxDBTable *MakeTable(const QString &name, const QString &tableName, bool moduleOpen)
    {
        auto *table = new TTestDocTable(this);
        table->SetName(name);
        // The connection is read while the components are being built, so the module must already
        // have it by then. Setting it here also binds the table before it could be opened.
        table->SetConnection(SQLConnection());
        table->SetTableName(tableName);
        table->SetPackageName(QStringLiteral("PKG_FACT"));
        table->SetModuleOpen(moduleOpen);
        return table;
    }
};

// A module made while designed: it must not open its table, which has no connection.
class TDesignedModule : public TFactModule
{
    Q_OBJECT
public:
    explicit TDesignedModule(TComponent *owner)
        : TFactModule(owner)
    {
        // Set in the constructor, so the module already counts as designed when its components are
        // built and its tables would be opened.
        SetDesigning(true);
    }
};

// Makes a connection that carries only a name and an admin and is not opened here, which is enough
// for the sharing tests because they compare schemas and pointers. The caller owns it and must
// keep it alive while a module uses it.
std::unique_ptr<TKvxSQLConnection> Unopened(const QString &name, const QString &admin)
{
    auto connection = std::make_unique<TKvxSQLConnection>(nullptr);
    connection->SetName(name);
    connection->SetAdmin(admin);
    return connection;
}

// One message box as shown.
struct TModuleBox
{
    TMsgDlgType Type;
    QString Caption;
    QString Text;
};

// Answers the framework's message boxes with OK, keeping what they showed, and the platform's
// plain messages through the scripted dialogs.
class MessageBoxes : public TKvxScriptedBoxes
{
public:
    MessageBoxes()
        : TKvxScriptedBoxes(true)
    {
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        // The provider is handed over by the move below, so this borrowed pointer is good only
        // until the destructor takes the provider away again.
        Dialogs = dialogs.get();
        SetDialogProvider(std::move(dialogs));
    }
    ~MessageBoxes() { SetDialogProvider(nullptr); }
    // Queues one OK answer for each expected box. Call it before the code that shows them: a modal
    // box holds up its caller, so nothing after that call could answer it.
    void Expect(int count)
    {
        for (int i = 0; i < count; ++i)
            Runner->Answer([this](TCustomForm &form) {
                // What the box shows is copied out before the modal result closes it, since the
                // form may not outlive its answer. The cast relies on the framework's boxes being
                // TMessageForm.
                auto &box = static_cast<TMessageForm &>(form);
                Shown.push_back({box.Tip, box.Titlu->Caption(), box.CurrentMess});
                form.SetModalResult(mrOk);
            });
    }

    ScriptedFileDialogs *Dialogs = nullptr;
    std::vector<TModuleBox> Shown;
};

class KvxDBModuleTest : public testing::Test
{
protected:
    // Clears the static switch so that a failing build does not leak into the next test, then
    // frees a module left over by the test. Holder may be null here, which delete accepts.
    void TearDown() override
    {
        TDocModule::FailBuild = false;
        delete Holder;
    }
    MessageBoxes Boxes;
    TKvxDBModule *Holder = nullptr;
};

} // namespace

// --- Sharing and re-creation ------------------------------------------------------------------

TEST_F(KvxDBModuleTest, ModulesOfOneSchemaAreSharedUntilTheLastRelease)
{
    // Two connections with different names but one admin: sharing must go by the schema, not by
    // the connection object.
    const auto first = Unopened(QStringLiteral("ConnA"), QStringLiteral("FIRMA1"));
    const auto second = Unopened(QStringLiteral("ConnB"), QStringLiteral("FIRMA1"));
    TKvxDBModule::AllocModule<TDocModule>(Holder, first.get());
    // Tracks the module apart from Holder, so the test can tell a cleared holder from a destroyed
    // module.
    const QPointer<TKvxDBModule> module = Holder;
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->UseCount(), 1);
    EXPECT_EQ(module->LastAdmin, QStringLiteral("FIRMA1"));
    EXPECT_EQ(module->Addr(), &Holder);
    EXPECT_EQ(module->Owner(), static_cast<TComponent *>(Application));
    EXPECT_EQ(module->SQLConnection(), first.get());
    QList<QObject *> allocs;
    // Hooked up after the first allocation, so the list records only the second one and must hold
    // exactly one entry.
    module->OnAlloc = [&allocs](QObject *sender) { allocs << sender; };

    TKvxDBModule::AllocModule<TDocModule>(Holder, second.get());
    EXPECT_EQ(Holder, module.data());
    EXPECT_EQ(module->UseCount(), 2);
    EXPECT_EQ(allocs, QList<QObject *>{module.data()});
    // The shared module moves to the connection of its latest user.
    EXPECT_EQ(module->SQLConnection(), second.get());

    // The count goes from 2 to 1 and the module stays; the next release takes it to 0, which
    // destroys the module and clears Holder. The third call finds a null holder and does nothing.
    TKvxDBModule::ReleaseModule(Holder);
    EXPECT_EQ(Holder, module.data());
    EXPECT_EQ(module->UseCount(), 1);
    TKvxDBModule::ReleaseModule(Holder);
    EXPECT_EQ(Holder, nullptr);
    EXPECT_EQ(module, nullptr);
    TKvxDBModule::ReleaseModule(Holder);
    EXPECT_TRUE(Boxes.Shown.empty());

    // Freed any other way, the module still clears its holder.
    TKvxDBModule::AllocModule<TDocModule>(Holder, first.get());
    delete Holder;
    EXPECT_EQ(Holder, nullptr);
}

TEST_F(KvxDBModuleTest, AnotherSchemaMakesTheModuleAgainAfterTwoBoxes)
{
    const auto firma1 = Unopened(QStringLiteral("ConnA"), QStringLiteral("FIRMA1"));
    const auto firma2 = Unopened(QStringLiteral("ConnB"), QStringLiteral("FIRMA2"));
    TKvxDBModule::AllocModule<TDocModule>(Holder, firma1.get());
    // Raises the use count to 2, so the count of 1 expected later shows that re-creation starts
    // counting anew instead of carrying the old users over.
    TKvxDBModule::AllocModule<TDocModule>(Holder, firma1.get());
    const QPointer<TKvxDBModule> old = Holder;

    Boxes.Expect(2);
    TKvxDBModule::AllocModule<TDocModule>(Holder, firma2.get());
    EXPECT_EQ(old, nullptr);
    ASSERT_NE(Holder, nullptr);
    // The new module has one user, the call that made it, although the old one had two.
    EXPECT_EQ(Holder->UseCount(), 1);
    EXPECT_EQ(Holder->LastAdmin, QStringLiteral("FIRMA2"));
    EXPECT_EQ(Holder->Addr(), &Holder);
    ASSERT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_EQ(Boxes.Shown[0].Type, mtWarning);
    EXPECT_EQ(Boxes.Shown[0].Caption, QStringLiteral("ATENTIE !"));
    EXPECT_TRUE(Boxes.Shown[0].Text.contains(QStringLiteral("Eroare de conexiune la modulul")));
    EXPECT_TRUE(Boxes.Shown[0].Text.contains(QStringLiteral("DocModule")));
    EXPECT_EQ(Boxes.Shown[1].Type, mtInformation);
    EXPECT_EQ(Boxes.Shown[1].Caption, QStringLiteral("DocModule"));
    EXPECT_TRUE(Boxes.Shown[1].Text.startsWith(QStringLiteral("Reconectare reusita...")));
}

TEST_F(KvxDBModuleTest, AFailedRecreationShowsTheErrorBoxAndAbortsSilently)
{
    const auto firma1 = Unopened(QStringLiteral("ConnA"), QStringLiteral("FIRMA1"));
    const auto firma2 = Unopened(QStringLiteral("ConnB"), QStringLiteral("FIRMA2"));
    TKvxDBModule::AllocModule<TDocModule>(Holder, firma1.get());
    // Switched on only after the first module was built, so it is the re-creation that fails.
    TDocModule::FailBuild = true;

    Boxes.Expect(2);
    // The build's own exception does not get out: its story is told in the second box, and the
    // caller receives EAbort. The old module is already gone by then, so Holder has to be null.
    EXPECT_THROW(TKvxDBModule::AllocModule<TDocModule>(Holder, firma2.get()), EAbort);
    EXPECT_EQ(Holder, nullptr);
    ASSERT_EQ(Boxes.Shown.size(), 2u);
    EXPECT_EQ(Boxes.Shown[0].Type, mtWarning);
    EXPECT_EQ(Boxes.Shown[1].Type, mtError);
    EXPECT_EQ(Boxes.Shown[1].Caption, QStringLiteral("DocModule"));
    EXPECT_TRUE(Boxes.Shown[1].Text.startsWith(
        QStringLiteral("Neconcordanta intre firma de lucru si Admin-ul conexiunii.")));
}

// --- Module variables, connection, tables -----------------------------------------------------

TEST_F(KvxDBModuleTest, ModuleVariablesBelongToTheModulesConnection)
{
    const auto first = Unopened(QStringLiteral("ConnA"), QStringLiteral("FIRMA1"));
    const auto second = Unopened(QStringLiteral("ConnB"), QStringLiteral("FIRMA1"));
    // Created with no owner, so the unique_ptr alone frees it. It has no connection yet, and the
    // name lookups below must work without one.
    const std::unique_ptr<TDocModule> module(TDataModule::Create<TDocModule>(nullptr));
    EXPECT_EQ(module->GetPropNameByIndex(1), QStringLiteral("CodDoc"));
    EXPECT_EQ(module->GetPropNameByIndex(4), QStringLiteral("DataDoc"));
    // An index missing from the module's table gives an empty name, not an error.
    EXPECT_EQ(module->GetPropNameByIndex(9), QString());

    // Each row gives a property, its value on either connection and the value expected before
    // anything was written. 5'000'000'001 does not fit in 32 bits, so a narrowed code would show.
    // Blocat is false both on the second connection and by default, so only its first value tells
    // the two apart.
    const struct
    {
        const char *Property;
        QVariant OnFirst, OnSecond, Neutral;
    } vars[] = {
        {"CodDoc", qint64(5'000'000'001), qint64(7), qint64(0)},
        {"Serie", QStringLiteral("FA"), QStringLiteral("FB"), QString()},
        {"Blocat", true, false, false},
        {"DataDoc", 46000.5, 46001.25, 0.0},
    };
    // Both connections have the same admin, so values kept by schema would mix. The test writes on
    // the first, expects neutral values on the second before writing there, then goes back to each
    // and must find its own set untouched.
    module->SetSQLConnection(first.get());
    for (const auto &var : vars)
        module->setProperty(var.Property, var.OnFirst);
    // AltCod shares index 1 with CodDoc and so reads 5'000'000'001 without having been written.
    EXPECT_EQ(module->property("AltCod"), vars[0].OnFirst);

    module->SetSQLConnection(second.get());
    for (const auto &var : vars) {
        EXPECT_EQ(module->property(var.Property), var.Neutral) << var.Property;
        module->setProperty(var.Property, var.OnSecond);
    }
    module->SetSQLConnection(first.get());
    for (const auto &var : vars)
        EXPECT_EQ(module->property(var.Property), var.OnFirst) << var.Property;
    module->SetSQLConnection(second.get());
    for (const auto &var : vars)
        EXPECT_EQ(module->property(var.Property), var.OnSecond) << var.Property;
}

TEST_F(KvxDBModuleTest, TheConnectionGoesToEveryOwnedDatasetAndProcedure)
{
    const auto connection = Unopened(QStringLiteral("ConnA"), QStringLiteral("FIRMA1"));
    const std::unique_ptr<TDocModule> module(TDataModule::Create<TDocModule>(nullptr));
    // Set through the property system, so the variant is built with the base pointer type
    // TSQLConnection * and not the derived one that get() returns.
    module->setProperty("SQLConnection", QVariant::fromValue<TSQLConnection *>(connection.get()));
    EXPECT_EQ(module->SQLConnection(), connection.get());
    EXPECT_EQ(module->Query->Connection(), connection.get());
    EXPECT_EQ(module->Proc->SqlConnection(), connection.get());
    // Taking the connection away must reach the owned components too, or they would keep pointing
    // at a connection the module has left.
    module->SetSQLConnection(nullptr);
    EXPECT_EQ(module->Query->Connection(), nullptr);
    EXPECT_EQ(module->Proc->SqlConnection(), nullptr);
}

TEST_F(KvxDBModuleTest, TheBaseTellsThatItCannotCopyModuleVariables)
{
    const std::unique_ptr<TKvxDBModule> module(TDataModule::Create<TKvxDBModule>(nullptr));
    // The base answers with a plain message and no exception, so a subclass that has module
    // variables to carry over must override this method.
    module->SetCurrentModuleVar(module.get());
    EXPECT_EQ(Boxes.Dialogs->Messages,
              QStringList{QStringLiteral("SetCurrentModuleVar: not overrided!")});
}

TEST_F(KvxDBModuleTest, ADesignedModuleBindsToThePlaceholderAndOpensNothing)
{
    const std::unique_ptr<TDesignedModule> module(TDataModule::Create<TDesignedModule>(nullptr));
    const auto *placeholder = qobject_cast<TNotPersistentSQLConnection *>(module->SQLConnection());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->Name(), QStringLiteral("TMP_SQLConnection"));
    EXPECT_EQ(placeholder->Owner(), module.get());
    // Fact is marked to open with the module, so it is the design flag that keeps it closed here.
    EXPECT_FALSE(module->Fact->Active());
}

TEST_F(KvxDBModuleTest, ResetTblExtensionsEmptiesTheMastersAndItsDetails)
{
    const std::unique_ptr<TKvxDBModule> module(TDataModule::Create<TKvxDBModule>(nullptr));
    module->Reset_TblExtensions(); // no master table: nothing to do
    EXPECT_EQ(module->MasterTable(), nullptr);

    // Made before the master on purpose: MasterTable() must pick by type and not just take the
    // first table the module owns.
    auto *plain = new TTestDocTable(module.get());
    auto *master = new TKvxDBMasterTable(module.get());
    auto *detail = new TKvxDBDetailTable(module.get());
    // This detail is deleted while still registered with the master, so the reset must not reach
    // it any more.
    auto *gone = new TKvxDBDetailTable(nullptr);
    master->AddDetail(detail);
    master->AddDetail(gone);
    delete gone;
    auto *extension = new TTestDocTable(module.get());
    for (TKvxDBTable *table :
         {static_cast<TKvxDBTable *>(master), static_cast<TKvxDBTable *>(plain),
          static_cast<TKvxDBTable *>(detail)}) {
        table->SetTblExtensie(extension);
        table->SetTblExtensieSec(extension);
    }
    EXPECT_EQ(module->MasterTable(), master);
    module->Reset_TblExtensions();
    for (TKvxDBTable *table :
         {static_cast<TKvxDBTable *>(master), static_cast<TKvxDBTable *>(detail)}) {
        EXPECT_EQ(table->TblExtensie(), nullptr);
        EXPECT_EQ(table->TblExtensieSec(), nullptr);
    }
    // The plain table is neither the master nor one of its details, so its extension has to
    // survive the reset.
    EXPECT_EQ(plain->TblExtensie(), extension);
}

TEST_F(KvxDBModuleTest, AnItemOutlivingItsSetForgetsIt)
{
    auto set = std::make_unique<TMultiFormsObj>(nullptr, nullptr);
    TMultiFormsItem item(set.get());
    set->NewItem(&item);
    EXPECT_EQ(item.Index, 0);
    // The set is destroyed while the item still lives. The item's destructor runs at the end of
    // the test, so its Owner must be null by then or it would reach into a freed set.
    set.reset();
    EXPECT_EQ(item.Owner, nullptr);
}

class KvxDBModulePgTest : public KvxDBTablePgTest
{
};

TEST_F(KvxDBModulePgTest, TablesOpenWithTheModuleAndQueriesTakeItsConnection)
{
    // Create2 receives the connection along with the owner, and the tables built inside must
    // already see it, since Fact is expected to be open on return.
    const std::unique_ptr<TFactModule> module(
        TKvxDBModule::Create2<TFactModule>(nullptr, Connection));
    EXPECT_EQ(module->SQLConnection(), Connection);
    EXPECT_TRUE(module->Fact->Active());
    EXPECT_FALSE(module->Lines->Active());

    // One query gets a connection of its own before opening and the other gets none. Opening must
    // fill in the module's connection only where it is missing, so the first stays on Admin. Both
    // stand after the module and are therefore destroyed before it.
    TKvxDBSQLTable own(module.get());
    own.SetConnection(Admin.get());
    TKvxDBSQLTable taken(module.get());
    for (TKvxDBSQLTable *query : {&own, &taken}) {
        query->SQL()->SetText(QStringLiteral("SELECT current_user"));
        query->Open();
    }
    EXPECT_EQ(own.Connection(), Admin.get());
    EXPECT_EQ(taken.Connection(), Connection);

    module->ActivateTables(false);
    EXPECT_FALSE(module->Fact->Active());
}

// --- The multi-document set -------------------------------------------------------------------

namespace {

// An edit form over a one-row dataset whose first field is the document's code.
class TDocEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;
    void MultiFormCaption() override { ++CaptionRefreshes; }
    // Writes the code into the first field of the single row, which BuildComponents has already
    // posted; Edit() needs that row to exist.
    void SetCode(qint64 code)
    {
        Data->Edit();
        Data->Fields()[0]->SetAsLargeInt(code);
        Data->Post();
    }
    int CaptionRefreshes = 0;
    TMemTable *Data = nullptr;

protected:
    void BuildComponents() override
    {
        SetBounds(300, 100, 200, 150);
        SetCaption(QStringLiteral("Factura"));
        SkipSQLParams = true;
        Data = new TMemTable(this);
        Data->FieldDefs().Add(QStringLiteral("CODFACT"), ftLargeint);
        Data->CreateDataSet();
        // An empty row is enough here, as SetCode() fills in the code afterwards.
        Data->Append();
        Data->Post();
        MainSource = new TDataSource(this);
        MainSource->SetDataSet(Data);
    }
};

// A browse form with the slot buttons: one sub-panel per slot, tagged with its number, its
// button first.
class TDocBrowseForm : public TKvxDBSearchBaseForm
{
    Q_OBJECT
public:
    using TKvxDBSearchBaseForm::TKvxDBSearchBaseForm;
    TPanel *PBtn = nullptr;
    void MultiCaption() override {}

protected:
    void BuildComponents() override
    {
        SetBounds(0, 0, 500, 200);
        SkipSQLParams = true;
        PBtn = new TPanel(this);
        PBtn->SetParent(this);
        PBtn->SetBounds(10, 40, 480, 40);
        PBtn->SetColor(clWhite);
        for (int slot = 0; slot < TMultiFormsObj::MaxForms; ++slot) {
            // Created in slot order, so the bar's control at position n is the panel of slot n;
            // SlotPanel() depends on that. Panels are 60 wide: slot 3 spans 180 to 240, and eight
            // of them fill the bar's 480.
            auto *sub = new TPanel(this);
            sub->SetParent(PBtn);
            sub->SetBounds(slot * 60, 0, 60, 40);
            sub->SetTag(slot);
            sub->SetEnabled(false);
            // Without this the panel could show its parent's background instead of the slot's
            // colour, which the pixel checks read.
            sub->SetParentBackground(false);
            auto *button = new TKvxNiceSpeedButton(this);
            button->SetParent(sub);
            // The button covers only the top left corner up to 22, so the pixel at (50, 30)
            // belongs to the bare panel.
            button->SetBounds(2, 2, 20, 20);
            button->SetCaption(QStringLiteral("..."));
            // A speed button stays down only in a group; each slot is a group of its own.
            button->SetGroupIndex(slot + 1);
            button->SetAllowAllUp(true);
        }
    }
};

} // namespace

// Sets up a browse form with its multi-document set on the main connection. ViewModule is the
// module whose variables follow the selected document, while OrigModule holds what the view
// returns to once no document is left. Documents come from OpenDoc(), each on a session of its
// own.
class KvxMultiFormsTest : public KvxDBTablePgTest
{
protected:
    static void SetUpTestSuite()
    {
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
        // Skipping in the base SetUp only returns from that function, so the check is repeated
        // here before anything uses the connection.
        if (IsSkipped())
            return;
        Connection->SetName(QStringLiteral("MainConn"));
        // Selecting a document changes this global, so each test starts it from the main
        // connection.
        KvxMent32Global::g_CurrentConnection = Connection;
        ViewModule.reset(TKvxDBModule::Create2<TDocModule>(nullptr, Connection));
        Info = new TKvxDBDataViewInfo(ViewModule.get());
        // Only a multi-document view returns to its own connection and variables.
        Info->SingleDocument = false;
        ViewProps = std::make_unique<TKvxDBDataViewProps>(nullptr);
        ViewProps->SetInfo(Info);
        Browse.reset(TForm::Create<TDocBrowseForm>(nullptr));
        Browse->SetView(ViewProps.get());
        Browse->Show();
        // The module the set started with keeps the browse form's own variables.
        OrigModule.reset(TKvxDBModule::Create2<TDocModule>(nullptr, Connection));
        // A marker that no test gives to a document, so reading 1 from the view module later
        // proves that the values came from here.
        OrigModule->SetCodDoc(1);
        Browse->MultiFormsObj = std::make_unique<TMultiFormsObj>(OrigModule.get(), Browse.get());
        // A borrowed pointer: the browse form owns the set, and Set is valid only as long as
        // Browse is.
        Set = Browse->MultiFormsObj.get();
        Set->PBtn = Browse->PBtn;
    }

    void TearDown() override
    {
        // The documents go first because their items still refer to the set that Browse owns. The
        // form then goes before the view properties it shows, and the modules follow before the
        // base fixture ends the sessions.
        Docs.clear();
        Browse.reset();
        ViewProps.reset();
        OrigModule.reset();
        ViewModule.reset();
        KvxDBTablePgTest::TearDown();
    }

    // A document on a session of its own: its module, edit form and item, not yet engaged.
    struct TDoc
    {
        // Members are destroyed in reverse order: the item first, then the form and the module it
        // points to. Keep the item last, or it would be left with dangling pointers when its own
        // destructor runs.
        std::unique_ptr<TDocModule> Module;
        std::unique_ptr<TDocEditForm> Form;
        std::unique_ptr<TMultiFormsItem> Item;
    };
    // Builds a document with its own session and puts the same code in the module variable and in
    // the form's row. NewItem() gives the item a slot, but the panel, button and colour come only
    // with EngageCurrent().
    TDoc &OpenDoc(qint64 code)
    {
        TKvxSQLConnection *session = Session();
        // The number is the count of sessions, which includes those the fixture already has: the
        // second document of a test is KvxConn_3, the name the title check expects.
        session->SetName(QStringLiteral("KvxConn_") + QString::number(Sessions.size()));
        auto doc = std::make_unique<TDoc>();
        doc->Module.reset(TKvxDBModule::Create2<TDocModule>(nullptr, session));
        doc->Module->SetCodDoc(code);
        doc->Form.reset(TForm::Create<TDocEditForm>(nullptr));
        doc->Form->SetCode(code);
        doc->Item = std::make_unique<TMultiFormsItem>(Set);
        doc->Item->Connection = session;
        doc->Item->Modul = doc->Module.get();
        doc->Item->EditForm = doc->Form.get();
        doc->Form->MultiFormItem = doc->Item.get();
        Set->NewItem(doc->Item.get());
        // Each TDoc sits on the heap behind a unique_ptr, so references returned earlier stay good
        // when the vector grows.
        Docs.push_back(std::move(doc));
        return *Docs.back();
    }

    TPanel *SlotPanel(int slot) const
    {
        return static_cast<TPanel *>(Browse->PBtn->Controls(slot));
    }
    static TKvxNiceSpeedButton *SlotButton(TPanel *panel)
    {
        return static_cast<TKvxNiceSpeedButton *>(panel->Controls(0));
    }
    static QColor Pixel(TWinControl *control, int x, int y)
    {
        return control->Handle()->grab().toImage().pixelColor(x, y);
    }
    QString RecIdOf(TKvxSQLConnection *session)
    {
        // The second argument makes PostgreSQL return null for a setting that was not made,
        // instead of raising an error. Settings belong to a session, so each document can hold a
        // different value.
        return SessionValue(QStringLiteral("SELECT current_setting('kx.recid_doc_listare', true)"),
                            session)
            .toString();
    }

    std::unique_ptr<TDocModule> ViewModule;
    std::unique_ptr<TDocModule> OrigModule;
    TKvxDBDataViewInfo *Info = nullptr;
    std::unique_ptr<TKvxDBDataViewProps> ViewProps;
    std::unique_ptr<TDocBrowseForm> Browse;
    TMultiFormsObj *Set = nullptr;
    std::vector<std::unique_ptr<TDoc>> Docs;
};

TEST_F(KvxMultiFormsTest, EngagedSlotsShowTheirColours)
{
    const TColor expected[] = {0xD39981, 0xB89754, 0xAF9F70, 0xA4777B,
                               0x8176BC, 0x87AF72, 0x9DC1C7, 0xAEC477};
    for (int slot = 0; slot < TMultiFormsObj::MaxForms; ++slot) {
        // Colours repeat after eight slots: number 11 must give the same 0xA4777B as slot 3.
        EXPECT_EQ(TMultiFormsObj::SlotColor(slot + 8), expected[slot]);
        TDoc &doc = OpenDoc(100 + slot);
        ASSERT_EQ(doc.Item->Index, slot);
        doc.Item->SetCaption(QStringLiteral("Doc ") + QString::number(slot));
        Set->EngageCurrent(doc.Item.get());
        TPanel *panel = SlotPanel(slot);
        EXPECT_EQ(doc.Item->Panel, panel);
        EXPECT_TRUE(panel->Enabled());
        EXPECT_EQ(Pixel(panel, 50, 30), ColorToQColor(expected[slot])) << slot;
        EXPECT_EQ(doc.Item->Button, SlotButton(panel));
        EXPECT_TRUE(doc.Item->Button->Down());
        EXPECT_EQ(doc.Item->Button->Caption(), QStringLiteral("Doc ") + QString::number(slot));
        // Shown so that its background can be grabbed as well; the point (100, 100) lies inside
        // the 200 by 150 form.
        doc.Form->Show();
        EXPECT_EQ(Pixel(doc.Form.get(), 100, 100), ColorToQColor(expected[slot])) << slot;
    }
    // Engaging one document lets the one before go: button up, form hidden.
    EXPECT_FALSE(Docs[6]->Item->Button->Down());
    EXPECT_FALSE(Docs[6]->Form->Visible());

    // A closed document gives its slot back in the bar's colour, disabled, its button blank.
    TPanel *panel = SlotPanel(3);
    // Destroying the item is what closes the document for the set. The panel was looked up
    // beforehand, and the form and module of this document live on.
    Docs[3]->Item.reset();
    EXPECT_EQ(Set->Items[3], nullptr);
    EXPECT_EQ(Set->CurrentItem, nullptr);
    EXPECT_FALSE(panel->Enabled());
    EXPECT_EQ(Pixel(panel, 50, 30), ColorToQColor(clWhite));
    EXPECT_EQ(SlotButton(panel)->Caption(), QStringLiteral("..."));
    EXPECT_FALSE(SlotButton(panel)->Down());
}

TEST_F(KvxMultiFormsTest, TheNinthDocumentIsRefused)
{
    for (int slot = 0; slot < TMultiFormsObj::MaxForms; ++slot) {
        // Asked before each opening, with zero to seven documents held, so the answer must be no
        // and no box may appear; none has been scripted yet.
        EXPECT_FALSE(Set->TooManyForms());
        OpenDoc(slot);
    }
    EXPECT_EQ(Set->ItemsCount(), 8);
    MessageBoxes boxes;
    boxes.Expect(1);
    EXPECT_TRUE(Set->TooManyForms());
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Type, mtWarning);
    EXPECT_EQ(boxes.Shown[0].Caption, QStringLiteral("ATENTIE !"));
    EXPECT_EQ(boxes.Shown[0].Text, QStringLiteral("Maxim 8 documente!"));

    // A freed slot is taken first; with none free the last slot taken is reused, and the
    // document it held, closed later, leaves the newer one in place.
    Docs[2]->Item.reset();
    // Slot 2 is the only free one, so this document takes it and becomes the last to have taken a
    // slot. The next one finds all eight taken and is therefore given slot 2 as well.
    TDoc &third = OpenDoc(20);
    EXPECT_EQ(third.Item->Index, 2);
    TDoc &extra = OpenDoc(21);
    EXPECT_EQ(extra.Item->Index, 2);
    EXPECT_EQ(Set->Items[2], extra.Item.get());
    // The slot now belongs to the newer item, so the older one may clear it only if it still finds
    // itself there.
    third.Item.reset();
    EXPECT_EQ(Set->Items[2], extra.Item.get());
}

TEST_F(KvxMultiFormsTest, SelectingADocumentSwitchesConnectionVariablesAndTitle)
{
    TDoc &first = OpenDoc(11);
    // The code is too large for 32 bits and has to reach both the module variable and the session
    // setting whole.
    TDoc &second = OpenDoc(5'000'000'123);
    second.Module->SetSerie(QStringLiteral("FB"));
    Set->EngageCurrent(first.Item.get());
    Set->EngageCurrent(second.Item.get());
    // Engaging a document marks its slot but does not show its form; that is left to SelectItem()
    // with true.
    EXPECT_FALSE(second.Form->Visible());
    // Moves to the first document beforehand, so that the next call is a real switch between two
    // sessions.
    Set->SelectItem(first.Item.get(), false);

    Set->SelectItem(second.Item.get(), true);
    EXPECT_EQ(Set->CurrentItem, second.Item.get());
    EXPECT_EQ(KvxMent32Global::g_CurrentConnection, second.Item->Connection);
    // The last copy into the view module must come from the selected document; its code and series
    // are then checked one by one.
    EXPECT_EQ(ViewModule->Copies.last(), second.Module.get());
    EXPECT_EQ(ViewModule->CodDoc(), 5'000'000'123);
    EXPECT_EQ(ViewModule->Serie(), QStringLiteral("FB"));
    EXPECT_EQ(RecIdOf(second.Item->Connection), QStringLiteral("5000000123"));
    // Each session keeps the code of its own document, so selecting the second must not overwrite
    // the first one's 11.
    EXPECT_EQ(RecIdOf(first.Item->Connection), QStringLiteral("11"));
    // The connection and module names are added to the title bar only, while the form's own
    // caption stays as it was.
    EXPECT_EQ(second.Form->TitleBar()->Caption(),
              QStringLiteral("Factura  ***Module: KvxConn_3.DocModule"));
    EXPECT_EQ(second.Form->Caption(), QStringLiteral("Factura"));
    EXPECT_GE(second.Form->CaptionRefreshes, 1);
    EXPECT_TRUE(second.Form->Visible());

    // An item without a button changes nothing.
    TMultiFormsItem loose(Set);
    // Given a valid connection on purpose: the item was never engaged and has no button, so the
    // call has to stop before it switches the global connection.
    loose.Connection = first.Item->Connection;
    Set->SelectItem(&loose, true);
    EXPECT_EQ(Set->CurrentItem, second.Item.get());
    EXPECT_EQ(KvxMent32Global::g_CurrentConnection, second.Item->Connection);
}

TEST_F(KvxMultiFormsTest, ClosingTheLastDocumentReturnsToTheBrowseFormsConnection)
{
    TDoc &low = OpenDoc(31);
    TDoc &high = OpenDoc(32);
    Set->EngageCurrent(low.Item.get());
    Set->EngageCurrent(high.Item.get());

    high.Item.reset();
    // The closed document leaves a gap, and SetNextForm() fills it by selecting the remaining one
    // completely: connection, variables and visible form.
    Set->SetNextForm();
    EXPECT_EQ(Set->CurrentItem, low.Item.get());
    EXPECT_EQ(KvxMent32Global::g_CurrentConnection, low.Item->Connection);
    EXPECT_TRUE(low.Form->Visible());
    EXPECT_EQ(ViewModule->CodDoc(), 31);

    low.Item.reset();
    // With no document left it falls back to the main connection and copies from OrigModule, which
    // brings back the code 1 stored in SetUp. This needs the view to be marked as multi-document.
    Set->SetNextForm();
    EXPECT_EQ(KvxMent32Global::g_CurrentConnection, Connection);
    EXPECT_EQ(ViewModule->Copies.last(), OrigModule.get());
    EXPECT_EQ(ViewModule->CodDoc(), 1);
}

#include "kvxdbdatamodule_test.moc"
