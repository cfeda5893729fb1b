// The data view description without a server: its published surface, building in code,
// assignment and loading, the views it makes and keeps, the edit class through the class
// registry, the record operations' early answers, and the view design file.

#include "framework/grid/KvxDBDataViewInfo.h"

#include "KvxScriptedBoxes.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfoFragment.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchTable.h"
#include "platform/db/Params.h"
#include "platform/db/SqlConnection.h"
#include "platform/rtl/PropertyAccess.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace KvxDBDataViewInfo;

// An edit form class for the registry tests.
class TViewInfoTestEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    // Bounds are all this form needs. The registry test looks at the class and the owner of what
    // is made, not at any controls on it.
    void BuildComponents() override { SetBounds(0, 0, 300, 200); }
};

// A component that is no edit form.
class TViewInfoNotAForm : public TComponent
{
    Q_OBJECT
public:
    // Q_INVOKABLE puts the constructor into the meta-object, so an instance can be made from the
    // class description alone, with the owner as the one argument.
    Q_INVOKABLE explicit TViewInfoNotAForm(TComponent *owner)
        : TComponent(owner)
    {}
};

} // namespace

// Defaults are read through the typed accessors first. Afterwards values go in by property name
// and come out through the accessors, so a published name tied to the wrong member would show up
// as a difference.
TEST(KvxDBDataViewInfoTest, PublishedByNameWithItsDefaults)
{
    TKvxDBDataViewInfo info(nullptr);
    EXPECT_TRUE(info.SingleDocument);
    EXPECT_FALSE(info.SkipSQLParams);
    EXPECT_FALSE(info.ConfigLoaded);
    EXPECT_EQ(info.ViewMode(), vmSQL);
    EXPECT_EQ(info.Table(), nullptr);
    ASSERT_NE(info.ViewConfig(), nullptr);
    EXPECT_EQ(info.ViewConfig()->Name(), QStringLiteral("SearchTableConfiguration"));
    // The description owns its configuration object, so the test has nothing to free besides the
    // description itself.
    EXPECT_EQ(info.ViewConfig()->Owner(), &info);
    ASSERT_NE(info.EventStub(), nullptr);
    EXPECT_EQ(info.EventStub()->Name(), QStringLiteral("EventStub"));

    // Enumerations and flags by name; sub-objects as object properties.
    SetEnumProp(&info, QStringLiteral("ViewMode"), QStringLiteral("vmQuery"));
    EXPECT_EQ(info.ViewMode(), vmQuery);
    // A set of flags travels as its names joined by commas, without spaces or brackets. The text
    // read back below must equal the text written, so the order of the names matters too.
    SetPropAsString(&info, QStringLiteral("EditMode"), QStringLiteral("eoAdd,eoDelete"));
    EXPECT_EQ(info.EditMode(), TKvxDBEditMode(eoAdd | eoDelete));
    EXPECT_EQ(GetPropAsString(&info, QStringLiteral("EditMode")), QStringLiteral("eoAdd,eoDelete"));
    SetPropAsString(&info, QStringLiteral("Caption"), QStringLiteral("Articole"));
    SetPropAsString(&info, QStringLiteral("FiltruVid"), QStringLiteral("True"));
    EXPECT_EQ(info.Caption(), QStringLiteral("Articole"));
    EXPECT_TRUE(info.FiltruVid);
    EXPECT_EQ(GetObjectProp(&info, QStringLiteral("Columns")), info.Columns());
    EXPECT_EQ(GetObjectProp(&info, QStringLiteral("SQL")), info.SQL());
    EXPECT_EQ(GetObjectProp(&info, QStringLiteral("ViewConfig")), info.ViewConfig());
    // These names are checked for being published, not for their values. EXPECT rather than ASSERT
    // lets one run report each missing name, and the name is streamed so that the failure says
    // which one it was.
    for (const char *name : {"NoTitle",
                             "Width",
                             "Height",
                             "IndexName",
                             "SearchFormName",
                             "EditOnDblClick",
                             "Detailed",
                             "EditClass",
                             "Package",
                             "Table",
                             "SQLConnection",
                             "SQLFiltered",
                             "SQLFilteredByPK",
                             "GetViewClosed",
                             "InfoDecodeTable",
                             "InfoDecodePackage",
                             "PermissionName",
                             "ProtectName",
                             "UseDate",
                             "UseInfo",
                             "UseEkiv",
                             "UseSelectAll",
                             "UseObj",
                             "UseArhivaDoc",
                             "EventStub",
                             "PersistanceEnabled",
                             "DecodeFromServerObj"})
        EXPECT_TRUE(IsPublishedProp(&info, QString::fromLatin1(name))) << name;
}

// One description is filled by code and copied with Assign, then two fresh ones go through Loaded.
// No view is made here, so the SQL texts are handled purely as text.
TEST(KvxDBDataViewInfoTest, BuiltInCodeAssignedAndLoaded)
{
    TKvxDBDataViewInfo info(nullptr);
    TKvxDBColumn *column = info.AddColumn(QStringLiteral("DENUMIRE"), QStringLiteral("Nume"), 120);
    EXPECT_EQ(info.Columns()->Count(), 1);
    EXPECT_EQ(column->FieldName(), QStringLiteral("DENUMIRE"));
    EXPECT_EQ(column->Title()->Caption(), QStringLiteral("Nume"));
    EXPECT_EQ(column->Width(), 120);
    // The <owner> and <pk_code> marks stay in the text as written. The copy is later compared with
    // the same unresolved text.
    info.SetSQLText(QStringLiteral("select * from <owner>.ARTICOLE"));
    info.SetSQLFilteredByPKText(
        QStringLiteral("select * from <owner>.ARTICOLE where COD=<pk_code>"));
    info.SetPermissionName(QStringLiteral("ARTICOLE"));
    info.SetDetailed(true);
    info.SuplimJoins = QStringLiteral("join X");
    info.SuplimCols = QStringLiteral(", X.A"); // not among the copied texts
    // The class is given as a type here, so no registration is needed. The name-based way, which
    // goes through the registry, has its own test below.
    info.SetEditClass<TViewInfoTestEditForm>();

    TKvxDBDataViewInfo copy(nullptr);
    copy.Assign(&info);
    EXPECT_EQ(copy.Columns()->Count(), 1);
    EXPECT_EQ(copy.SQL()->Text(), info.SQL()->Text());
    EXPECT_EQ(copy.SQLFilteredByPK()->Text(), info.SQLFilteredByPK()->Text());
    EXPECT_EQ(copy.PermissionName(), QStringLiteral("ARTICOLE"));
    EXPECT_TRUE(copy.Detailed());
    EXPECT_EQ(copy.EditClass(), info.EditClass());
    EXPECT_EQ(copy.SuplimJoins, QStringLiteral("join X"));
    // SuplimJoins is carried over by Assign and SuplimCols is not. The source had ", X.A" in it,
    // so an empty text here shows that it was left out and not just that there was nothing to
    // copy.
    EXPECT_TRUE(copy.SuplimCols.isEmpty());
    // Index belongs to the single description and must not travel with Assign, or two descriptions
    // would answer to the same one.
    EXPECT_NE(copy.Index, info.Index);

    // Loading: a view that is not detailed never opens on allocation; the decode table is
    // upper-cased.
    for (const bool detailed : {false, true}) {
        // GetViewClosed is never set by the test, so its value comes from the description itself:
        // after Loaded it is true when Detailed is false, and false when Detailed is true.
        TKvxDBDataViewInfo loaded(nullptr);
        loaded.SetDetailed(detailed);
        loaded.SetInfoDecodeTable(QStringLiteral("nArticole"));
        loaded.Loaded();
        EXPECT_EQ(loaded.GetViewClosed(), !detailed);
        EXPECT_EQ(loaded.InfoDecodeTable(), QStringLiteral("NARTICOLE"));
    }
}

TEST(KvxDBDataViewInfoTest, EditClassThroughTheClassRegistry)
{
    // Both classes have to be registered before the names are set. The second is there so that a
    // name can be found in the registry and still be refused.
    RegisterEditFormClass<TViewInfoTestEditForm>();
    RegisterClass<TViewInfoNotAForm>();
    TKvxDBDataViewInfo info(nullptr);
    // The name is written in lower case on purpose. The lookup ignores case, and EditClassName
    // then answers with the spelling of the class itself.
    SetPropAsString(&info, QStringLiteral("EditClass"), QStringLiteral("tviewinfotesteditform"));
    ASSERT_NE(info.EditClass(), nullptr);
    EXPECT_EQ(info.EditClassName(), QStringLiteral("TViewInfoTestEditForm"));

    // Made by the registry, the form comes out built, owned by the owner given.
    TComponent owner(nullptr);
    // The form has two holders, its owner and this pointer. It is destroyed below while the owner
    // still lives, so that it can leave the owner's list instead of being freed a second time by
    // it.
    std::unique_ptr<TComponent> made(info.EditClass()->Create(&owner));
    EXPECT_TRUE(qobject_cast<TViewInfoTestEditForm *>(made.get()));
    EXPECT_EQ(made->Owner(), &owner);
    made.reset();

    EXPECT_THROW(info.SetEditClassName(QStringLiteral("TNoSuchForm")), EClassNotFound);
    // This class is registered, yet it is no edit form, and it gives the same error as an unknown
    // name. A failed assignment leaves the earlier class in place, as the next line checks.
    EXPECT_THROW(info.SetEditClassName(QStringLiteral("TViewInfoNotAForm")), EClassNotFound);
    EXPECT_EQ(info.EditClassName(), QStringLiteral("TViewInfoTestEditForm")) << "kept";
    // An empty name is not looked up. It clears the class without an error.
    info.SetEditClassName(QString());
    EXPECT_EQ(info.EditClass(), nullptr);
}

TEST(KvxDBDataViewInfoTest, RecordOperationsWithoutTableOrCodeChangeNothing)
{
    TComponent owner(nullptr);
    // The owner's Tag serves as a witness: allocating a view writes the view's identifier there.
    // The value 5 differs from the 3 asked for below, so a write made before the error would be
    // noticed.
    owner.SetTag(5);
    // The owner frees the description, which is why it is held by a bare pointer.
    auto *info = new TKvxDBDataViewInfo(&owner);
    // Code 0 (and, for deleting, below 1) does nothing, not even ask for the table.
    EXPECT_NO_THROW(info->EditOneRecord(0, 3, nullptr, 0, 0, false, false, nullptr));
    EXPECT_NO_THROW(info->DeleteOneRecord(0, 0));
    EXPECT_NO_THROW(info->DeleteOneRecord(0, -4));
    // A view without a table: the Part's message, nothing changed.
    for (const auto &operation : std::vector<std::function<void()>>{
             [&] { info->EditOneRecord(0, 3, nullptr, 0, 9, false, false, nullptr); },
             [&] { (void)info->AddOneRecord(0, 3, nullptr, false, nullptr); },
             [&] { info->DeleteOneRecord(0, 9); },
             [&] {
                 // In eoView mode GetView needs the master table as well, while the tests that
                 // leave the mode alone get their views without one. This operation comes last
                 // because the mode stays set on the shared description.
                 info->SetEditMode(eoView);
                 (void)info->GetView(3);
             }}) {
        // The message is compared and not just the type, so the exception is caught by hand.
        // ADD_FAILURE covers the case where the operation returns normally.
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Master table not set!"));
        }
        EXPECT_EQ(owner.Tag(), 5);
    }
}

// --- Views ---------------------------------------------------------------------------------------

TEST(KvxDBDataViewInfoTest, PlainViewsAreNewEachTimeAndCarryTheirDescription)
{
    TComponent owner(nullptr);
    auto *info = new TKvxDBDataViewInfo(&owner);
    // A closed description makes its view without opening it, and that is what lets these tests
    // run with no server.
    info->SetGetViewClosed(true);
    info->SetSQLText(QStringLiteral("select COD, DEN from T"));

    // A plain view belongs to the caller, so each goes into a unique_ptr. Both are declared after
    // the owner and are therefore destroyed before the description they refer to.
    std::unique_ptr<TDataSet> first(info->GetView(4));
    std::unique_ptr<TDataSet> second(info->GetView(4));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(info->FindView(4), nullptr) << "a plain view keeps no list";
    auto *view = qobject_cast<TKvxDBDataView *>(first.get());
    ASSERT_NE(view, nullptr) << "vmSQL makes the inert search table";
    EXPECT_EQ(view->SQLProps()->Text(), info->SQL()->Text());
    EXPECT_EQ(view->Tag(), 4);
    // The identifier is written both to the view's Tag and to the Tag of the description's owner.
    // Each GetView overwrites the latter, so it holds the identifier of the view made last.
    EXPECT_EQ(owner.Tag(), 4);
    EXPECT_EQ(GetDataViewProps(view)->Info(), info);
    EXPECT_FALSE(view->Active());

    // With an unknown mode there is no class to make, and the answer is null instead of an error.
    // Callers have to check for it.
    info->SetViewMode(vmUnknown);
    EXPECT_EQ(info->GetView(4), nullptr);
}

// In table mode a bare table name becomes a full select, so "firma1.NVIEW64" turns into "SELECT *
// FROM firma1.NVIEW64". A filtered table view that already has a select keeps it, and query mode
// leaves the text as it is.
TEST(KvxDBDataViewInfoTest, DirectViewsNormaliseTheirTextAndForwardParameterBinding)
{
    TKvxDBDataViewInfo info(nullptr);
    info.SetGetViewClosed(true);
    const struct
    {
        TKvxDBViewMode Mode;
        bool Filtered;
        const char *Text, *Result;
    } cases[] = {
        {vmTable, false, "firma1.NVIEW64", "SELECT * FROM firma1.NVIEW64"},
        {vmTable, true, "select cod from firma1.NVIEW64", "select cod from firma1.NVIEW64"},
        {vmQuery, false, "firma1.NVIEW64", "firma1.NVIEW64"},
    };
    for (const auto &c : cases) {
        info.SetViewMode(c.Mode);
        info.SetSQLFiltered(c.Filtered);
        info.SetSQLText(QString::fromLatin1(c.Text));
        std::unique_ptr<TDataSet> view(info.GetView(1));
        EXPECT_EQ(qobject_cast<TKvxDBFilteredDirectDataView *>(view.get()) != nullptr, c.Filtered);
        // This must hold in each case, because the filtered view class can be used as a direct
        // search table too. The line above is what tells the two apart.
        EXPECT_NE(qobject_cast<TKvxDBDirectSearchTable *>(view.get()), nullptr);
        // The result is read from the description, not from the view: GetView rewrites the
        // description's own SQL. The text is trimmed because a string list ends its text with a
        // line break.
        EXPECT_EQ(info.SQL()->Text().trimmed(), QString::fromLatin1(c.Result)) << c.Text;

        // The binding reaches the description's handler as it is when the view binds.
        QObject *boundSender = nullptr;
        // The handler is set after the view was made, so the view must look it up at the moment of
        // binding and not keep the one it was created with.
        info.OnBindParams = [&](QObject *sender, TParams &) { boundSender = sender; };
        TParams params;
        // The view's binding event is called by hand, since a closed view does not bind by itself.
        // The cast is allowed because table and query modes make datasets derived from
        // TKvxDBSQLTable.
        static_cast<TKvxDBSQLTable *>(view.get())->OnBindParams(view.get(), params);
        EXPECT_EQ(boundSender, view.get());
        // The handler holds a reference to boundSender, which ends with this pass of the loop. It
        // is cleared so that the description does not keep a reference to a dead variable.
        info.OnBindParams = nullptr;
    }
}

TEST(KvxDBDataViewInfoTest, DetailedViewsAreKeptOnePerIdentifier)
{
    // Declared before the description, the connection outlives it and the views it keeps.
    TSQLConnection connection(nullptr);
    TKvxDBDataViewInfo info(nullptr);
    info.SetDetailed(true);
    info.SetGetViewClosed(true);
    // For a detailed description the list holds the views, so the test takes bare pointers. Asking
    // again for identifier 1 gives the same dataset, while identifier 2 gets one of its own.
    TDataSet *one = info.GetView(1);
    EXPECT_EQ(info.GetView(1), one);
    TDataSet *two = info.GetView(2);
    EXPECT_NE(two, one);
    EXPECT_EQ(info.FindView(2), two);

    // A new connection reaches every dataset of the list.
    info.SetSQLConnection(&connection);
    EXPECT_EQ(info.SQLConnection(), &connection);
    for (TDataSet *view : {one, two})
        EXPECT_EQ(static_cast<TKvxDBSQLTable *>(view)->Connection(), &connection);

    // Taken out: no longer found, not freed (the caller has it now).
    QPointer<TDataSet> guardOne = one;
    info.RemoveView(1);
    EXPECT_EQ(info.FindView(1), nullptr);
    ASSERT_TRUE(guardOne);
    delete one;

    // Released: freed.
    QPointer<TDataSet> guardTwo = two;
    // ReleaseView takes the view out of the list and frees it, whereas RemoveView above only takes
    // it out. After RemoveView a caller has to delete the view, and after ReleaseView it must not.
    info.ReleaseView(2);
    EXPECT_FALSE(guardTwo);
    EXPECT_EQ(info.FindView(2), nullptr);
}

// The module owns the description, but the description is deleted first here. Its kept views must
// go with it without any of them giving back a use of the module that was never taken.
TEST(KvxDBDataViewInfoTest, DestroyingFreesDetailedViewsWithoutReleasingTheModule)
{
    // Held by nobody: a release through a view would free it.
    std::unique_ptr<TKvxDBModule> module(TDataModule::Create<TKvxDBModule>(nullptr));
    QPointer<TKvxDBModule> guard = module.get();
    auto *info = new TKvxDBDataViewInfo(module.get());
    info->SetDetailed(true);
    info->SetGetViewClosed(true);
    QPointer<TDataSet> first = info->GetView(1);
    QPointer<TDataSet> second = info->GetView(2);
    ASSERT_TRUE(first && second);

    delete info;
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    // ASSERT is needed because the next line reads through the module, which must still exist for
    // that.
    ASSERT_TRUE(guard) << "the module was released through a view";
    // The count stays at zero, so making and freeing the two views neither took nor gave back a
    // use.
    EXPECT_EQ(module->UseCount(), 0);
}

// --- The view design file ------------------------------------------------------------------------

TEST(KvxDBDataViewInfoTest, DesignFileCutting)
{
    // A section runs from "<Name" to "Name>". Line breaks inside a column list become spaces and a
    // leading comma is added, so "P.A,\r\nP.B" gives ", P.A, P.B". The joins keep their closing
    // line break, the display names stay as they are and the filter is trimmed.
    const struct
    {
        const char *Name;
        QString Text;
        // A filter given from outside the file. When it is not empty it replaces the file's own,
        // trimmed in the same way: "G = 2\r\n" gives "G = 2", and the X=1 of the file is dropped.
        QString Override;
        // The members stand in the order joins, columns, display names, aliases, filter.
        TViewDesign Expected;
    } cases[] = {
        {"all five, as the designer writes them",
         "<SuplimJoins\r\nLEFT JOIN P ON P.C=T.C\r\nSuplimJoins>\r\n<SuplimCols\r\nP.A,\r\nP.B"
         "SuplimCols>\r\n<SuplimColsDisplay\r\nA;BSuplimColsDisplay>\r\n<SuplimColsAlias\r\n"
         "A1,\r\nB1SuplimColsAlias>\r\n<SuplimFilter\r\n  P.A > 1\r\nSuplimFilter>\r\n",
         QString(),
         {"LEFT JOIN P ON P.C=T.C\r\n", ", P.A, P.B", "A;B", ", A1, B1", "P.A > 1"}},
        {"the override wins over the file's filter",
         "<SuplimCols\r\nP.ASuplimCols><SuplimFilter\r\nX=1SuplimFilter>",
         "G = 2\r\n",
         {"", ", P.A", "", "", "G = 2"}},
        {"the columns' marker inside a longer one opens nothing",
         "<SuplimColsDisplay\r\nA;BSuplimColsDisplay><SuplimColsAlias\r\nA1SuplimColsAlias>",
         QString(),
         {"", "", "A;B", ", A1", ""}},
        {"a section without its closing marker takes the rest",
         "<SuplimCols\r\nP.A, P.B <SuplimFilter X=1",
         QString(),
         {"", ", P.A, P.B <SuplimFilter X=1", "", "", "X=1"}},
        {"empty", QString(), QString(), {}},
        {"a foreign file",
         QStringLiteral("\x7f"
                        "ELF\x02\x01\x01 >SuplimCols< <Suplim"),
         QString(),
         {}},
    };
    // Each section is looked for in the whole text on its own. That is why the columns without a
    // closing marker swallow "<SuplimFilter X=1" while the filter still finds its X=1 in the same
    // characters.
    for (const auto &c : cases) {
        const TViewDesign got = CutViewDesign(c.Text, c.Override);
        EXPECT_EQ(got.SuplimJoins, c.Expected.SuplimJoins) << c.Name;
        EXPECT_EQ(got.SuplimCols, c.Expected.SuplimCols) << c.Name;
        EXPECT_EQ(got.SuplimColsDisplay, c.Expected.SuplimColsDisplay) << c.Name;
        EXPECT_EQ(got.SuplimColsAlias, c.Expected.SuplimColsAlias) << c.Name;
        EXPECT_EQ(got.SuplimFilter, c.Expected.SuplimFilter) << c.Name;
    }

    // A huge section is taken whole.
    const QString huge(4 * 1024 * 1024, u'x');
    // The section is 4 * 1024 * 1024 = 4194304 characters long, and the size is compared instead
    // of the text so that a failure does not print it all. Here the markers have no line break
    // next to them.
    EXPECT_EQ(CutViewDesign(QStringLiteral("<SuplimJoins") + huge + QStringLiteral("SuplimJoins>"),
                            QString())
                  .SuplimJoins.size(),
              huge.size());
}

namespace {

// A configuration folder of its own, with the current company's short name unset.
class KvxViewDesignFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        // ConfigFolder is shared by the whole process. The old value is kept and put back in
        // TearDown, so that later tests do not look into a deleted temporary folder.
        SavedFolder = ConfigFolder;
        // File names are appended directly to the folder, so the closing slash has to be part of
        // it.
        ConfigFolder = Folder.path() + u'/';
        Info.SaveName = QStringLiteral("VArticole");
        Info.SetIsCustomForm(true);
    }
    void TearDown() override
    {
        ConfigFolder = SavedFolder;
        // The load clears this flag itself, but a test that stops before the load would leave it
        // set for the tests that follow.
        KvxSQLConnection::SafeMode = false;
    }
    // Opening for writing only truncates the file, so a second call replaces the contents. The
    // file is closed when the function returns, which puts the bytes on disk before a test loads
    // them.
    void Write(const QByteArray &bytes)
    {
        QFile file(Info.DesignFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir Folder;
    QString SavedFolder;
    TKvxDBDataViewInfo Info{nullptr};
};

} // namespace

TEST_F(KvxViewDesignFileTest, NamedAfterTheViewAndTheCompany)
{
    EXPECT_EQ(Info.DesignFileName(), ConfigFolder + QStringLiteral("VArticole_Design"));
    Info.SetIsCustomForm(false);
    // A view that is not a custom form gets an underscore and the company's short name at the end.
    // The short name is unset in this fixture, so the name stops at the underscore.
    EXPECT_EQ(Info.DesignFileName(), ConfigFolder + QStringLiteral("VArticole_Design_"));
}

// The load goes through three stages on one description: no file yet, a file that is read, and a
// changed file that is left alone. ConfigLoaded is what separates the first stage from the last.
TEST_F(KvxViewDesignFileTest, AMissingFileIsLookedForAgain)
{
    // A leftover from an earlier state. The load must clear it even when there is no file, or old
    // columns would go into the next statement.
    Info.SuplimCols = QStringLiteral("old");
    Info.SuplimFilterCFGTABLES1 = QStringLiteral("G = 2");
    Info.LoadSQLConfig();
    // A missing file does not count as loaded, so the next call looks again and finds the file
    // written below.
    EXPECT_FALSE(Info.ConfigLoaded);
    EXPECT_TRUE(Info.SuplimCols.isEmpty());
    EXPECT_EQ(Info.SuplimFilter, QStringLiteral("G = 2"));

    // UTF-8 with its byte-order mark, as the designer may write it.
    Write("\xEF\xBB\xBF<SuplimCols\r\nP.\xC8\x98"
          "ARPE\r\nSuplimCols><SuplimFilter X=1SuplimFilter>");
    Info.LoadSQLConfig();
    EXPECT_TRUE(Info.ConfigLoaded);
    // The bytes C8 98 are the UTF-8 form of the one character U+0218. The byte-order mark is
    // skipped, and the line break before the closing marker does not end up in the columns.
    EXPECT_EQ(Info.SuplimCols, QStringLiteral(", P.\u0218ARPE"));
    EXPECT_EQ(Info.SuplimFilter, QStringLiteral("G = 2")) << "the override stays";

    // Read once: a changed file is not read again.
    Write("<SuplimCols\r\nP.BSuplimCols>");
    Info.LoadSQLConfig();
    EXPECT_EQ(Info.SuplimCols, QStringLiteral(", P.\u0218ARPE"));
}

TEST_F(KvxViewDesignFileTest, SafeModeWarnsAndReadsNothing)
{
    Write("<SuplimCols\r\nP.ASuplimCols>");
    TKvxScriptedBoxes boxes(true);
    // The answer is put in place before the load, because the box appears inside LoadSQLConfig and
    // nobody is there to press a button.
    boxes.Answer(mrOk);
    KvxSQLConnection::SafeMode = true;
    Info.LoadSQLConfig();
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text,
              QStringLiteral("View-ul va fi deschis in SafeMODE, fara coloane suplimentare."));
    EXPECT_EQ(boxes.Shown[0].Caption, QStringLiteral("Atentie"));
    // Safe mode covers one load. The flag is cleared once the warning has been shown, so the next
    // description reads its file as usual.
    EXPECT_FALSE(KvxSQLConnection::SafeMode);
    // The description counts as loaded although nothing was read. A later call therefore does not
    // bring the extra columns back into a view that was opened without them.
    EXPECT_TRUE(Info.ConfigLoaded);
    EXPECT_TRUE(Info.SuplimCols.isEmpty());
}

TEST_F(KvxViewDesignFileTest, EmptyAndTruncatedFiles)
{
    Write(QByteArray());
    Info.LoadSQLConfig();
    // An empty file is still a file, so it counts as loaded, unlike the missing one in the test
    // above.
    EXPECT_TRUE(Info.ConfigLoaded);
    EXPECT_TRUE(Info.SuplimCols.isEmpty() && Info.SuplimJoins.isEmpty());

    // A second description is needed, since Info is already loaded and would not read the new
    // contents.
    TKvxDBDataViewInfo other(nullptr);
    other.SaveName = Info.SaveName;
    other.SetIsCustomForm(true);
    Write("<SuplimJoins\r\nLEFT JOIN P ON P.C=T.C\r\nSuplimJoins>\r\n<SuplimCols\r\nP.A,\r\nP.");
    other.LoadSQLConfig();
    EXPECT_EQ(other.SuplimJoins, QStringLiteral("LEFT JOIN P ON P.C=T.C\r\n"));
    // The file stops in the middle of the column list, and the rest of the text is taken up to its
    // end: "P.A,\r\nP." becomes ", P.A, P.". The cutting does not judge whether a column name is
    // complete.
    EXPECT_EQ(other.SuplimCols, QStringLiteral(", P.A, P."));
}

// A fragment of a design file stays one piece of one statement, as each dialect reads it.
TEST(KvxViewDesignFragment, OnlyBalancedFragmentsWithoutSeparatorsPass)
{
    // Equal numbers of brackets are not enough: "1=1) OR (1=1" has one of each, but its first
    // bracket closes something the fragment did not open. The depth may not fall below zero at any
    // point, nor be above zero at the end.
    const struct
    {
        const char *Text;
        // True reads the text by PostgreSQL's rules, false by Oracle's. The same text may pass in
        // one and fail in the other, as the nested comment and the q'[...]' rows show.
        bool Pg;
        // Tells whether a line break follows the fragment in the statement. "V.PRET > 10 --
        // ieftine" passes with true, because the break ends the comment, and fails with false,
        // because the comment would run on into the text after it.
        bool EndsLine;
        const char *Fault; // empty: it passes
    } cases[] = {
        {"", true, false, ""},
        {"NVL(A.X, 0) /*lc*/, 'a;b' || \"c)\" || $$x;)$$ || $t$ ' $t$", true, false, ""},
        {"A.X -- a comment\r\n, B.Y", true, false, ""},
        {"V.PRET > 10 -- ieftine", true, true, ""},
        {"V.PRET > 10 -- ieftine", true, false, "comentariu neinchis"},
        {"1=1) OR (1=1", true, true, "o paranteza inchisa fara sa fi fost deschisa"},
        {"(1=1", false, true, "paranteze neinchise"},
        {"1=1; DELETE FROM DOC", true, true, "un separator de instructiuni (;)"},
        {"'it''s'; X", false, true, "un separator de instructiuni (;)"},
        {"'open", true, true, "ghilimele neinchise"},
        {"\"open", false, true, "ghilimele neinchise"},
        {"/* open", true, true, "comentariu neinchis"},
        // PostgreSQL nests comments; Oracle's reading differs, so it refuses one inside another.
        {"/* /* */ ) OR (1=1 */", true, true, ""},
        {"/* /* */ ) OR (1=1 */", false, true, "comentariu neinchis"},
        {"/* /* */ */ ) OR (1=1", true, true, "o paranteza inchisa fara sa fi fost deschisa"},
        {"/*/*/ 1", false, true, "comentariu neinchis"},
        // PostgreSQL reads E'\'' as one quote inside the text; Oracle has no such text.
        {"E'\\' ) OR (1=1 --'", true, true, ""},
        {"E'\\' ' ) OR (1=1 --'", true, true, "o paranteza inchisa fara sa fi fost deschisa"},
        {"$a$'$a$) OR (1=1 --'", true, true, "o paranteza inchisa fara sa fi fost deschisa"},
        {"$a$ never closed", true, true, "ghilimele neinchise"},
        {"A$B$ + $1", true, true, ""},
        {"A#$b$'$b$) OR (1=1 --'", true, true, "o paranteza inchisa fara sa fi fost deschisa"},
        {"1$b$'$b$) OR (1=1 --'", true, true, "o paranteza inchisa fara sa fi fost deschisa"},
        // Characters beyond ASCII go on PostgreSQL's names and dollar tags.
        {"$€$ ' $€$ ) OR (1=1 --'", true, true, "o paranteza inchisa fara sa fi fost deschisa"},
        {"€$a$ '$a$ ) OR (1=1 --'", true, true, ""},
        // A text continued across a line break keeps the E'' kind of the first.
        {"E'a'\n'\\' || ' ) OR (1=1 --'", true, true,
         "o paranteza inchisa fara sa fi fost deschisa"},
        {"E'a' -- c\n'\\' ) OR (1=1 --'", true, true, ""},
        {"E'a'\v\n'x'", true, true, "un tab vertical intre doua texte"},
        {"U&'\\' || U&\"\\0041\" || B'1' || X'1F' || N'x'", true, true, ""},
        {"1_0$a$ '$a$ ) OR (1=1 --'", true, true, "o paranteza inchisa fara sa fi fost deschisa"},
        {"A]", true, true, "o paranteza inchisa fara sa fi fost deschisa"},
        // Oracle's q'[...]' takes everything to its closing bracket and quote.
        {"q'[ ' ) ]'", false, true, ""},
        {"q'[ ' ]' ) OR (1=1", false, true, "o paranteza inchisa fara sa fi fost deschisa"},
        {"nq'{ ; }'", false, true, ""},
        {"q'[ open", false, true, "ghilimele neinchise"},
    };
    // Quotes decide what the brackets mean. In "$a$'$a$) OR (1=1 --'" the first quote lies inside
    // a dollar-quoted text, so the bracket after it is real and is refused. In "E'\' ) OR (1=1
    // --'" the escaped quote keeps the text open to the end, and no bracket counts.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(KvxDBDataViewInfo::FragmentFault(QString::fromUtf8(c.Text), c.Pg, c.EndsLine),
                  QString::fromUtf8(c.Fault));
    }
    // The client library ends the statement at a NUL.
    EXPECT_EQ(KvxDBDataViewInfo::FragmentFault(
                  QStringLiteral("1=1") + QChar(0) + QStringLiteral(") OR (1=1"), true, true),
              QStringLiteral("un caracter nul"));
}

// A fragment that balances may still not add rows or read other tables past the select list.
TEST(KvxViewDesignFragment, WhatABalancedFragmentMayNotDoInItsPlace)
{
    using KvxDBDataViewInfo::TFragmentPlace;
    // The words are refused at bracket depth zero only. "(select max(a) from t union select 1)"
    // and "extract(year from d)" pass because theirs are inside brackets, and "1 as from" passes
    // because the word is an alias there.
    const struct
    {
        const char *Text;
        bool Pg;
        // The place changes what is refused. In these rows FROM outside brackets is a fault among
        // the columns, where it would begin the table list too early.
        TFragmentPlace Place;
        const char *Fault; // empty: it passes
    } cases[] = {
        {", 1 as X UNION ALL SELECT 9, 'x', 1", true, TFragmentPlace::Columns,
         "UNION in afara parantezelor"},
        {", (select max(a) from t union select 1) as M, extract(year from d) as an", true,
         TFragmentPlace::Columns, ""},
        {", S.PAROLA as P from SECRETE S cross join", true, TFragmentPlace::Columns,
         "FROM in afara parantezelor"},
        {", 1 as from, 2 as \"union\"", true, TFragmentPlace::Columns, ""},
        {"left join T X on true intersect select 1", true, TFragmentPlace::Joins,
         "INTERSECT in afara parantezelor"},
        {"left join T X on X.A = V.A minus select 1 from dual", false, TFragmentPlace::Joins,
         "MINUS in afara parantezelor"},
        {"V.A = 1 or V.B in (select 1 except select 2)", true, TFragmentPlace::Filter, ""},
        // What a fragment calls is the server catalogue's to judge (an allowlist, on the
        // server): the text's reading leaves it be.
        {"pg_terminate_backend(1) or true", true, TFragmentPlace::Filter, ""},
        {"'pg_sleep(1)' = V.A and \"PG_SLEEP\" = 1 and pg_sleep_x = 2 -- pg_notify(", true,
         TFragmentPlace::Filter, ""},
        {"1=1) OR (1=1", true, TFragmentPlace::Filter,
         "o paranteza inchisa fara sa fi fost deschisa"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        // The last row gives the same message as FragmentFault does, so this check covers the
        // balance of the fragment as well as the words in it.
        EXPECT_EQ(KvxDBDataViewInfo::DesignFragmentFault(QString::fromUtf8(c.Text), c.Pg, c.Place),
                  QString::fromUtf8(c.Fault));
    }
}

TEST_F(KvxViewDesignFileTest, AFragmentThatBreaksOutIsRefusedWithTheFileName)
{
    // The message joins the fault with the part of the file it was found in. The trailing "--" is
    // refused in the joins because other text of the statement follows them on the same line.
    const struct
    {
        const char *Name;
        QByteArray File;
        const char *Fault;
    } cases[] = {
        {"filter past the view's condition", "<SuplimFilter\r1=1) OR (1=1 SuplimFilter>\r\n",
         "o paranteza inchisa fara sa fi fost deschisa in filtrul"},
        {"a second statement after a column",
         "<SuplimCols\rX.A as A; DELETE FROM DOC SuplimCols>\r\n",
         "un separator de instructiuni (;) in coloanele suplimentare"},
        {"a join whose comment swallows the rest",
         "<SuplimJoins\r /*lj*/ left join P X on X.C = V.C -- SuplimJoins>\r\n",
         "comentariu neinchis in legaturile"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Write(c.File);
        // A fresh description for each case, as one that has loaded does not read its file again.
        // Its name settings repeat those of Info, so both lead to the file that Write has just
        // replaced.
        TKvxDBDataViewInfo info(nullptr);
        info.SaveName = Info.SaveName;
        info.SetIsCustomForm(true);
        TKvxScriptedBoxes boxes(true);
        boxes.Answer(mrOk);
        info.LoadSQLConfig();
        ASSERT_EQ(boxes.Shown.size(), 1u);
        EXPECT_TRUE(boxes.Shown[0].Text.contains(Info.DesignFileName()));
        EXPECT_TRUE(boxes.Shown[0].Text.contains(QString::fromUtf8(c.Fault)))
            << boxes.Shown[0].Text.toStdString();
        // A refused file counts as loaded, so the user is told once and not at each later call.
        // The refused text is not kept in any of the three members checked below.
        EXPECT_TRUE(info.ConfigLoaded);
        EXPECT_TRUE(info.SuplimCols.isEmpty() && info.SuplimJoins.isEmpty() &&
                    info.SuplimFilter.isEmpty());
    }
}

#include "kvxdbdataviewinfo_test.moc"
