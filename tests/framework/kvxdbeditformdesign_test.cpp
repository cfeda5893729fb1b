// The edit form's design replay: the two design files of a temporary configuration folder
// loaded and replayed onto an offscreen form, the messages answered through the dialog seam,
// the extensions editor's move of its master panel's design, and a first show with a
// connection to the PostgreSQL test database that replays a stored design.

#include "DesignFormFixture.h"
#include "KvxDBTableFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/designer/DesignTool.h"
#include "framework/forms/KvxPersistent.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Messages.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A control of class T owned by owner on parent, named name, at rect when given.
template<class T>
T *Put(TComponent *owner, TWinControl *parent, const QString &name, const QRect &rect = {})
{
    // The new control belongs to owner, which need not be parent, so callers only borrow the
    // returned pointer.
    auto *c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    // A default QRect is null, and the control then keeps the bounds its constructor gave it.
    if (!rect.isNull())
        c->SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
    return c;
}

// A bare form of 800 by 600. The tests put their controls on it from outside, before the first
// show, because that show is what lists them.
class TReplayForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override { SetBounds(0, 0, 800, 600); }
};

// The extensions editor, known to the replay by its class name, with its master panel.
class TECfgEditor : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override
    {
        SetBounds(0, 0, 800, 600);
        auto *master =
            Put<TKvxPaintedPanel>(this, this, QStringLiteral("PMaster"), QRect(0, 0, 400, 300));
        // The edits sit inside the panel but are owned by the form, so FindComponent on the form
        // finds them by name.
        for (const char *name : {"EdA", "EdB"})
            Put<TKvxActiveEdit>(this, master, QString::fromLatin1(name));
    }
};

// The data of the form: a work table ("TMP_") as the framework's tables name theirs.
class TWorkTable : public TMemTable
{
    Q_OBJECT
    Q_PROPERTY(QString TableName MEMBER TableName)
public:
    using TMemTable::TMemTable;
    // Q_PROPERTY makes the name readable through the meta-object, so code that holds a plain
    // TMemTable can ask for it without knowing this class.
    QString TableName = QStringLiteral("TMP_ARTICOLE");
};

// A design property of a row and its value.
struct TSet
{
    // The column's index in the design table (dfLeft, dfColor and so on), used both to write the
    // value and to mark it as present.
    int Field;
    QVariant Value;
};

// Appends a row; a row of a form's own control carries the bits of the fields given.
void AddRow(TMemTable &design, bool custom, int tip, const QString &tree, const QString &name,
            const QString &parentName, std::initializer_list<TSet> values = {})
{
    AppendDesignRecord(design, custom, tip, tree, name, parentName);
    // AppendDesignRecord leaves the new record open, so the values go in here and Post comes last.
    // The mask starts from what that call stored and gains one mark per value. Fields left
    // unmarked are not applied: a row giving dfLeft 300 and dfTop 200 moves a 100 by 80 panel and
    // leaves its size alone.
    qint32 bits = design.Fields().Fields(dfNull)->AsInteger();
    for (const TSet &set : values) {
        design.Fields().Fields(set.Field)->SetValue(set.Value);
        SetDesignFieldPresent(bits, set.Field);
    }
    design.Fields().Fields(dfNull)->SetAsInteger(bits);
    design.Post();
}

QStringList Column(TMemTable &table, int field)
{
    QStringList values;
    // The walk moves the table's cursor and leaves it at the end, so a caller that needs a certain
    // record has to locate it again afterwards.
    for (table.First(); !table.Eof(); table.Next())
        values << table.Fields().Fields(field)->AsString();
    return values;
}

QByteArray Digest(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened gives an empty array, while an existing empty file gives a
    // 32-byte hash, so the two never compare equal.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

int RowsNamed(TMemTable &table, const QString &name)
{
    // Relies on column 1 holding the control's name in both lists it is used on, ParentsTbl and
    // ControlsTbl. The count compares case-sensitively and, through Column, moves the table's
    // cursor.
    return Column(table, 1).count(name);
}

// Offscreen edit forms over a two-field work table, shown without a connection (so that the
// first show lists their controls and replays nothing), with their design files in a
// temporary configuration folder.
class KvxDBEditFormDesignTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SavedConfigFolder = ConfigFolder;
        SavedFontSize = ControlFontSize;
        // The closing slash is needed because file names are appended to the folder as they are,
        // as in ConfigFolder + "FrmE2E_0_All.fds".
        ConfigFolder = Dir.path() + QLatin1Char('/');
        Data.FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
        Data.FieldDefs().Add(QStringLiteral("Den"), ftString, 40);
        // The table is built from the field definitions, so both have to be added before this
        // call, and the row can only follow it.
        Data.CreateDataSet();
        Data.AppendRecord({1, QStringLiteral("unu")});
    }

    void TearDown() override
    {
        // The form goes first, while the dataset behind its main source and the globals it was
        // shown with are still in place. Data itself is a member and outlives this method.
        Form.reset();
        LargeFonts = false;
        ControlFontSize = SavedFontSize;
        // Removes the throwing provider that the failing-row test installs, which would otherwise
        // reach the tests that run after it.
        KvxDBTables::SetFieldsDictionaryProvider(nullptr);
        TKvxPersistenceConfig::Finalize();
        ConfigFolder = SavedConfigFolder;
    }

    template<class T = TReplayForm>
    T *MakeForm(const QString &name, const std::function<void(T &)> &build = nullptr)
    {
        // The fixture owns the form and the returned pointer is borrowed. A further call frees the
        // form before it, which is how a loop over cases gets a fresh form each time.
        auto *form = TForm::Create<T>(nullptr);
        Form.reset(form);
        form->SetName(name);
        form->MainSource->SetDataSet(&Data);
        form->MainSource->SetName(QStringLiteral("BaseDS"));
        // The callback runs after the form has its data and before Show, so controls made in it
        // are among those the show lists.
        if (build)
            build(*form);
        form->Show();
        // The names are set by hand because the tests call LoadDesign themselves. They follow from
        // the folder and the form's name, so two forms of the same name in one test share their
        // files.
        form->DesignTblNameAll = DesignFileNameAll(ConfigFolder, name);
        form->DesignTblName = DesignFileNameCompany(ConfigFolder, name, QStringLiteral("FIRMA1"));
        return form;
    }

    // A row of an added control as the designer saves it: the control made, captured with
    // its path and removed again.
    void AddCaptured(TMemTable &design, int kind, const QString &name, TWinControl *parent,
                     const QString &tree, const std::function<void(TControl *)> &change = nullptr)
    {
        TControl *c = MakeKindControl(Form.get(), kind, true);
        ASSERT_TRUE(c);
        c->SetParent(parent);
        c->SetName(name);
        // The change comes before InitKind, since the row records the control as it stands at that
        // moment.
        if (change)
            change(c);
        TDesignTool tool(Form.get(), nullptr, nullptr, &design, false);
        tool.ParentTree = tree;
        tool.InitKind(c, kind);
        // Once the control is gone its name is free again, so a control of that name found after
        // LoadDesign was made by the replay.
        delete c;
    }

    // Both save helpers take the file name from the form, so MakeForm has to come before them.
    void SaveAll(TMemTable &design) { SaveDesignFile(design, Form->DesignTblNameAll); }
    void SaveCompany(TMemTable &design) { SaveDesignFile(design, Form->DesignTblName); }

    TControl *Find(const QString &name) const
    {
        // Gives null both for an unknown name and for a component that is not a control. Only
        // components owned by the form are searched, whichever parent they sit on.
        return qobject_cast<TControl *>(Form->FindComponent(name));
    }

    QTemporaryDir Dir;
    QString SavedConfigFolder;
    int SavedFontSize = 0;
    TWorkTable Data{nullptr};
    std::unique_ptr<TKvxDBEditForm> Form;
};

} // namespace

TEST_F(KvxDBEditFormDesignTest, WithoutDesignFilesOnlyTheLargeFontStepApplies)
{
    // The lambda is wrapped in std::function because MakeForm deduces T from this argument, and a
    // bare lambda gives nothing to deduce it from.
    MakeForm(QStringLiteral("FrmGol"), std::function<void(TReplayForm &)>([](TReplayForm &f) {
                 Put<TKvxPaintedPanel>(&f, &f, QStringLiteral("P1"), QRect(10, 20, 100, 50));
                 f.Font()->SetSize(8);
             }));
    // Set only after the show, so the change of the form's font from 8 to 11 can be put down to
    // LoadDesign alone.
    LargeFonts = true;
    ControlFontSize = 11;
    Form->LoadDesign();
    EXPECT_EQ(Find(QStringLiteral("P1"))->BoundsRect(), QRect(10, 20, 100, 50));
    EXPECT_EQ(Form->Font()->Size(), 11);
    EXPECT_FALSE(Form->Customizable);
    // With neither file on disk the three tables are still created with the full design layout,
    // and simply hold no rows.
    for (TMemTable *table :
         {Form->DesignTbl.get(), Form->DesignTblAll.get(), Form->OrigDesignTbl.get()}) {
        EXPECT_TRUE(HasDesignLayout(*table));
        EXPECT_EQ(table->RecordCount(), 0);
    }
}

TEST_F(KvxDBEditFormDesignTest, GeneralAndCompanyRowsReplayMergedInTreeOrder)
{
    MakeForm(QStringLiteral("FrmMix"), std::function<void(TReplayForm &)>([](TReplayForm &f) {
                 Put<TKvxPaintedPanel>(&f, &f, QStringLiteral("P1"), QRect(10, 20, 100, 50));
                 Put<TKvxActiveEdit>(&f, &f, QStringLiteral("E1"), QRect(10, 100, 80, 21));
             }));
    // The general file: the form's own controls moved.
    auto general = NewDesignTable();
    AddRow(*general, false, 4, QStringLiteral("0.02"), QStringLiteral("E1"),
           QStringLiteral("FrmMix"), {{dfLeft, 77}});
    // The name is in lower case and the row comes after that of E1 although its path is smaller.
    // The replay has to match P1 regardless of case and order the rows by path, not by their place
    // in the file.
    AddRow(*general, false, 1, QStringLiteral("0.01"), QStringLiteral("p1"),
           QStringLiteral("FrmMix"), {{dfLeft, 300}, {dfColor, 0x00FF00}});
    SaveAll(*general);
    // The company file: an added panel and an added edit inside it, the edit's row first.
    auto company = NewDesignTable();
    auto *holder = Put<TKvxPaintedPanel>(Form.get(), Form.get(), QStringLiteral("PNou"));
    AddCaptured(*company, 4, QStringLiteral("EdNou"), holder, QStringLiteral("0.03.00"),
                [](TControl *c) { c->SetBounds(5, 6, 70, 21); });
    // The holder gives up the name before the next call makes and captures the real PNou. The edit
    // inside it was already deleted by AddCaptured.
    delete holder;
    AddCaptured(*company, 1, QStringLiteral("PNou"), Form.get(), QStringLiteral("0.03"),
                [](TControl *c) { c->SetBounds(400, 300, 200, 100); });
    SaveCompany(*company);

    Form->LoadDesign();
    // Two rows come from each file. A parent's path is the start of its children's paths, so 0.03
    // sorts before 0.03.00 and the panel exists by the time the edit needs it, although the file
    // has them the other way round.
    EXPECT_EQ(Column(*Form->DesignTbl, dfTree), (QStringList{"0.01", "0.02", "0.03", "0.03.00"}));
    EXPECT_EQ(Find(QStringLiteral("P1"))->Left(), 300);
    EXPECT_EQ(Find(QStringLiteral("P1"))->Color(), TColor(0x00FF00));
    EXPECT_EQ(Find(QStringLiteral("E1"))->Left(), 77);
    TControl *added = Find(QStringLiteral("PNou"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->BoundsRect(), QRect(400, 300, 200, 100));
    // An added control is marked by this help keyword.
    EXPECT_EQ(added->HelpKeyword(), QStringLiteral("New"));
    TControl *inner = Find(QStringLiteral("EdNou"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Parent(), added);
    EXPECT_EQ(inner->BoundsRect(), QRect(5, 6, 70, 21));
    EXPECT_TRUE(Form->Customizable);
    // The values before the replay, one record per control; the added panel listed once as a
    // container and once as a control.
    EXPECT_EQ(Form->OrigDesignTbl->RecordCount(), 4);
    // P1 was built at left 10 and its row moves it to 300, so a stored 10 shows that the record
    // was taken before the row was applied.
    ASSERT_TRUE(LocateDesignRecord(*Form->OrigDesignTbl, QStringLiteral("P1"), 1));
    EXPECT_EQ(Form->OrigDesignTbl->Fields().Fields(dfLeft)->AsInteger(), 10);
    EXPECT_EQ(RowsNamed(*Form->ParentsTbl, QStringLiteral("PNou")), 1);
    EXPECT_EQ(RowsNamed(*Form->ControlsTbl, QStringLiteral("PNou")), 1);
    ASSERT_TRUE(Form->ControlsTbl->Locate(QStringLiteral("ControlName"), QStringLiteral("PNou")));
    EXPECT_EQ(Form->ControlsTbl->FieldByName(QStringLiteral("ParentName"))->AsString(),
              QStringLiteral("FrmMix"));
}

TEST_F(KvxDBEditFormDesignTest, RowsWithoutTheirControlsAreReportedOnlyForAddedOnes)
{
    MakeForm(QStringLiteral("FrmMsg"), std::function<void(TReplayForm &)>([](TReplayForm &f) {
                 Put<TKvxActiveEdit>(&f, &f, QStringLiteral("E1"), QRect(10, 100, 80, 21));
             }));
    auto design = NewDesignTable();
    AddCaptured(*design, 1, QStringLiteral("PFara"), Form.get(), QStringLiteral("0.01"));
    AddCaptured(*design, 4, QStringLiteral("EdFara"), Form.get(), QStringLiteral("0.02"));
    AddCaptured(*design, 12, QStringLiteral("Btn12"), Form.get(), QStringLiteral("0.03"));
    AddCaptured(*design, 4, QStringLiteral("Ciudat"), Form.get(), QStringLiteral("0.04"));
    AddCaptured(*design, 4, QStringLiteral("Rau2"), Form.get(), QStringLiteral("0.05"));
    // AddCaptured writes rows of real controls only, so the damage is done afterwards: a parent
    // that does not exist for two rows, kind 99 for one, and a name starting with a digit for
    // another. Btn12 stays as captured and is still reported, so kind 12 can be captured but is
    // not made by the replay.
    for (design->First(); !design->Eof(); design->Next()) {
        design->Edit();
        // Read once before anything is changed, so the tests below go by the captured name even
        // for the row that is renamed.
        const QString name = design->Fields().Fields(dfName)->AsString();
        if (name == QStringLiteral("PFara") || name == QStringLiteral("EdFara"))
            design->Fields().Fields(dfParentName)->SetAsString(QStringLiteral("Disparut"));
        if (name == QStringLiteral("Ciudat"))
            design->Fields().Fields(dfTip)->SetAsInteger(99);
        if (name == QStringLiteral("Rau2"))
            design->Fields().Fields(dfName)->SetAsString(QStringLiteral("2Rau"));
        design->Post();
    }
    // Rows of the form's own controls: one gone, one of no kind, neither reported.
    AddRow(*design, false, 4, QStringLiteral("0.06"), QStringLiteral("EGone"),
           QStringLiteral("FrmMsg"), {{dfLeft, 5}});
    // This row and the next name a control that exists, so only their kinds, one too high and one
    // negative, keep them from applying. E1 staying at left 10 instead of 5 proves it.
    AddRow(*design, false, 99, QStringLiteral("0.07"), QStringLiteral("E1"),
           QStringLiteral("FrmMsg"), {{dfLeft, 5}});
    AddRow(*design, false, -3, QStringLiteral("0.08"), QStringLiteral("E1"),
           QStringLiteral("FrmMsg"), {{dfLeft, 5}});
    SaveCompany(*design);

    // The scripted boxes have to be in place before LoadDesign, which then gets one queued answer
    // for each of the five expected messages.
    TKvxScriptedBoxes boxes(true);
    for (int n = 0; n < 5; ++n)
        boxes.Answer(mrOk);
    // The messages follow the tree order. PFara and EdFara both name the missing parent Disparut,
    // yet the panel's message names that parent while the edit's names the edit itself.
    Form->LoadDesign();
    // The box shows each "#" as a line break.
    EXPECT_EQ(boxes.Texts().replaceInStrings(QStringLiteral("\r"), QStringLiteral("#")),
              (QStringList{"Parent not found!#[Disparut]", "Control not found!#[EdFara]",
                           "Control not found!#[Btn12]", "Control not found!#[Ciudat]",
                           "Control not found!#[2Rau]"}));
    for (const auto &shown : boxes.Shown) {
        EXPECT_EQ(shown.Caption, QStringLiteral("Interface design"));
        EXPECT_EQ(shown.Type, mtError);
    }
    for (const char *name : {"PFara", "EdFara", "Btn12", "Ciudat"})
        EXPECT_EQ(Form->FindComponent(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(Find(QStringLiteral("E1"))->Left(), 10);
}

TEST_F(KvxDBEditFormDesignTest, DisabledExtensionsLeaveOnlyTheFormsOwnControlsEnabled)
{
    MakeForm(QStringLiteral("FrmDis"), std::function<void(TReplayForm &)>([](TReplayForm &f) {
                 auto *edit = Put<TKvxActiveEdit>(&f, &f, QStringLiteral("E1"));
                 // Starting disabled makes the later check meaningful: the replay has to switch
                 // the form's own control on, not merely leave it as it was.
                 edit->SetEnabled(false);
             }));
    auto design = NewDesignTable();
    AddRow(*design, false, 4, QStringLiteral("0.01"), QStringLiteral("E1"),
           QStringLiteral("FrmDis"), {{dfLeft, 50}});
    AddCaptured(*design, 4, QStringLiteral("EdNou"), Form.get(), QStringLiteral("0.02"));
    SaveAll(*design);
    // Has to be set before LoadDesign, since the replay decides there which controls end up
    // enabled.
    Form->DisableExtControls = true;
    Form->LoadDesign();
    EXPECT_TRUE(Find(QStringLiteral("E1"))->Enabled());
    ASSERT_TRUE(Find(QStringLiteral("EdNou")));
    EXPECT_FALSE(Find(QStringLiteral("EdNou"))->Enabled());
}

TEST_F(KvxDBEditFormDesignTest, AFailingRowFreesOnlyWhatTheReplayMade)
{
    MakeForm(QStringLiteral("FrmErr"), std::function<void(TReplayForm &)>([](TReplayForm &f) {
                 Put<TRefusingPanel>(&f, &f, QStringLiteral("PRefuz"), QRect(10, 10, 100, 50));
                 Put<TKvxActiveEdit>(&f, &f, QStringLiteral("E2"));
                 Put<TKvxActiveEdit>(&f, &f, QStringLiteral("EGone"));
             }));
    // The dictionary the bound edit consults fails.
    KvxDBTables::SetFieldsDictionaryProvider(
        [](bool) -> TMemTable * { throw EDatabaseError(QStringLiteral("no dictionary")); });
    // The rows in order: one for the form's own refusing panel, one for a control deleted before
    // the replay, an added bound edit that fails on the dictionary, and two ordinary ones that
    // must still go through.
    auto design = NewDesignTable();
    AddRow(*design, false, 1, QStringLiteral("0.01"), QStringLiteral("PRefuz"),
           QStringLiteral("FrmErr"), {{dfCaption, QStringLiteral("rau")}, {dfLeft, 99}});
    AddRow(*design, false, 4, QStringLiteral("0.02"), QStringLiteral("EGone"),
           QStringLiteral("FrmErr"), {{dfLeft, 5}});
    AddCaptured(*design, 5, QStringLiteral("EdLegat"), Form.get(), QStringLiteral("0.03"));
    AddCaptured(*design, 4, QStringLiteral("EdBun"), Form.get(), QStringLiteral("0.04"));
    AddRow(*design, false, 4, QStringLiteral("0.05"), QStringLiteral("E2"),
           QStringLiteral("FrmErr"), {{dfLeft, 66}});
    SaveAll(*design);
    // A control listed at the show that is gone before the replay.
    const qint64 goneId = ObjectToId(Find(QStringLiteral("EGone")));
    // The id was taken while the control was alive. From here on it is only a number, used to look
    // for the record the show left in ControlsTbl.
    delete Find(QStringLiteral("EGone"));

    Form->LoadDesign();
    TControl *refusing = Find(QStringLiteral("PRefuz"));
    ASSERT_TRUE(refusing) << "the form's own control stays";
    // What the replay made has to disappear twice, as a component of the form and as a record of
    // ControlsTbl, or the list would point at a freed control.
    EXPECT_EQ(Form->FindComponent(QStringLiteral("EdLegat")), nullptr);
    EXPECT_FALSE(
        Form->ControlsTbl->Locate(QStringLiteral("ControlName"), QStringLiteral("EdLegat")));
    // The replay also drops the record of a control that vanished on its own, looked up by id.
    EXPECT_FALSE(Form->ControlsTbl->Locate(QStringLiteral("Control"), QVariant::fromValue(goneId)));
    // The rows after the failures are replayed.
    EXPECT_TRUE(Find(QStringLiteral("EdBun")));
    EXPECT_EQ(Find(QStringLiteral("E2"))->Left(), 66);
}

TEST_F(KvxDBEditFormDesignTest, AnAddedGridBecomesTheFormsCustomGrid)
{
    TMemTable lines(nullptr);
    lines.FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
    lines.FieldDefs().Add(QStringLiteral("Articol"), ftString, 20);
    lines.FieldDefs().Add(QStringLiteral("Cant"), ftFloat);
    lines.CreateDataSet();
    TDataSource *linesSource = nullptr;
    TWinControl *panelAddDel = nullptr;
    MakeForm(QStringLiteral("FrmGrid"), std::function<void(TReplayForm &)>([&](TReplayForm &f) {
                 Put<TKvxPaintedPanel>(&f, &f, QStringLiteral("PLinii"));
                 auto *other = new TDataSource(&f);
                 other->SetName(QStringLiteral("DSAlta"));
                 linesSource = new TDataSource(&f);
                 linesSource->SetName(QStringLiteral("DSLinii"));
                 linesSource->SetTag(1);
                 linesSource->SetDataSet(&lines);
                 f.DSDesignList->Add(other);
                 // The lines source is second in the list, yet the grid bound to it lands in
                 // CustomGrids[0], so the slot does not follow the position in the list.
                 f.DSDesignList->Add(linesSource);
                 auto *buttons = Put<TKvxPaintedPanel>(&f, &f, QStringLiteral("PAddDel1"));
                 // The button panel starts hidden and directly on the form, so the replay has to
                 // do two things to pass: show it and move it to the parent of the new grid.
                 buttons->SetVisible(false);
                 f.PanelAddDel[0] = buttons;
                 panelAddDel = buttons;
             }));
    auto design = NewDesignTable();
    AddCaptured(*design, 24, QStringLiteral("GridNou"),
                static_cast<TWinControl *>(Find(QStringLiteral("PLinii"))),
                QStringLiteral("0.01.00"), [&](TControl *c) {
                    // Bound before the capture, so the row carries the link to the source. This
                    // grid is then deleted, and the one made by the replay has to find the same
                    // source again from the row.
                    SetPropValue(c, QStringLiteral("DataSource"),
                                 QVariant::fromValue<QObject *>(linesSource));
                });
    SaveCompany(*design);
    Form->LoadDesign();
    auto *grid = qobject_cast<TKvxDBGrid *>(Find(QStringLiteral("GridNou")));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->DataSource(), linesSource);
    EXPECT_EQ(Form->CustomGrids[0], grid);
    EXPECT_EQ(Form->CustomGrids[1], nullptr);
    EXPECT_TRUE(panelAddDel->Visible());
    EXPECT_EQ(panelAddDel->Parent(), Find(QStringLiteral("PLinii")));
    EXPECT_GT(grid->Columns()->Count(), 1) << "the added grid gets its columns";
    // The form's data source points at lines, a local that is destroyed when the test body ends.
    // The fixture would free the form only later, in TearDown, so it has to go here.
    Form.reset();
}

// The extensions editor: the design of its master panel moves from the general file to the
// company file when every such row names a control of the panel and no company file exists.
TEST_F(KvxDBEditFormDesignTest, TheExtensionsEditorMovesItsMasterDesignOnlyToANewCompanyFile)
{
    const struct
    {
        const char *Case;
        QStringList MasterRows; // rows whose ParentName is "PMaster"
        bool CompanyExists;
        bool Moves;
    } cases[] = {
        {"every row found", {"EdA", "edb"}, false, true},
        {"a company design of its own", {"EdA"}, true, false},
        {"a row without its control", {"EdA", "EdLipsa"}, false, false},
        {"no master rows", {}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        auto *form = MakeForm<TECfgEditor>(QStringLiteral("FrmExt"));
        auto general = NewDesignTable();
        int n = 0;
        // The paths lie below the panel's own 0.00 and are padded to two digits: EdA gets 0.00.00
        // and the next row 0.00.01.
        for (const QString &name : c.MasterRows)
            AddRow(*general, false, 4, QStringLiteral("0.00.%1").arg(n++, 2, 10, QChar(u'0')), name,
                   QStringLiteral("PMaster"), {{dfLeft, 33}});
        // The panel's own row names the form as its parent, so it does not count as a master row:
        // in the last case it is the only row and nothing moves. When the design does move, this
        // row goes along, so the first case ends with 2 + 1 = 3 company rows.
        AddRow(*general, false, 1, QStringLiteral("0.00"), QStringLiteral("PMaster"),
               QStringLiteral("FrmExt"), {{dfLeft, 7}});
        SaveAll(*general);
        // All cases use the same form name and thus the same files. Without this the company file
        // written by the first case would still be there for the later ones.
        QFile::remove(form->DesignTblName);
        if (c.CompanyExists) {
            auto own = NewDesignTable();
            AddRow(*own, false, 4, QStringLiteral("0.00.00"), QStringLiteral("EdB"),
                   QStringLiteral("PMaster"), {{dfLeft, 44}});
            SaveCompany(*own);
        }
        // Taken after both files are written and before the replay, so any rewrite that changes a
        // byte shows up, even one that keeps the same rows.
        const QByteArray generalBefore = Digest(form->DesignTblNameAll);
        const QByteArray companyBefore = Digest(form->DesignTblName);

        form->LoadDesign();
        // The result is read back from disk into new tables, because the form's own tables would
        // not show whether the files were really changed.
        auto all = NewDesignTable();
        auto company = NewDesignTable();
        ReadDesignFile(*all, form->DesignTblNameAll);
        const bool hasCompany = ReadDesignFile(*company, form->DesignTblName);
        if (c.Moves) {
            EXPECT_EQ(all->RecordCount(), 0);
            EXPECT_EQ(company->RecordCount(), c.MasterRows.size() + 1);
            EXPECT_EQ(Find(QStringLiteral("EdA"))->Left(), 33) << "the moved design applies";
            EXPECT_EQ(Find(QStringLiteral("PMaster"))->Left(), 7);
        } else {
            EXPECT_EQ(Digest(form->DesignTblNameAll), generalBefore);
            // The replay must not create a company file in the cases where nothing moves.
            EXPECT_EQ(hasCompany, c.CompanyExists);
            if (c.CompanyExists) {
                EXPECT_EQ(Digest(form->DesignTblName), companyBefore);
                EXPECT_EQ(Find(QStringLiteral("EdB"))->Left(), 44);
            }
            // Only the company file is replayed.
            EXPECT_EQ(Find(QStringLiteral("PMaster"))->Left(), 0);
        }
    }
}

TEST_F(KvxDBEditFormDesignTest, TheExtensionsEditorMovesControlsOntoTheirRowsParent)
{
    auto *form = MakeForm<TECfgEditor>(QStringLiteral("FrmExt"),
                                       std::function<void(TECfgEditor &)>([](TECfgEditor &f) {
                                           Put<TKvxPaintedPanel>(&f, &f, QStringLiteral("PSide"));
                                       }));
    auto design = NewDesignTable();
    // EdA was built inside PMaster. Its row names PSide, so the replay has to change its parent as
    // well as its left edge.
    AddRow(*design, false, 4, QStringLiteral("0.01"), QStringLiteral("EdA"),
           QStringLiteral("PSide"), {{dfLeft, 12}});
    // A damaged row: the master panel as an edit inside itself.
    AddRow(*design, false, 4, QStringLiteral("0.02"), QStringLiteral("PMaster"),
           QStringLiteral("PMaster"), {{dfLeft, 12}});
    // Saved as the company file because the extensions editor replays only that one when its
    // design does not move.
    SaveCompany(*design);
    form->LoadDesign();
    EXPECT_EQ(Find(QStringLiteral("EdA"))->Parent(), Find(QStringLiteral("PSide")));
    EXPECT_EQ(Find(QStringLiteral("EdA"))->Left(), 12);
    // A control cannot be its own parent, so the damaged row has to leave the panel on the form.
    // The row before it still applies.
    EXPECT_EQ(Find(QStringLiteral("PMaster"))->Parent(), form);
    EXPECT_TRUE(form->Customizable);
}

// End to end: a first show with a current connection replays the stored general design.
class KvxDBEditFormDesignPgTest : public KvxDBTablePgTest
{
protected:
    void SetUp() override
    {
        KvxDBTablePgTest::SetUp();
        // A skip in the base SetUp only ends that function, so this one has to ask for itself
        // before going on.
        if (IsSkipped())
            return;
        ASSERT_TRUE(Dir.isValid());
        SavedConfigFolder = ConfigFolder;
        ConfigFolder = Dir.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        // The global must not keep pointing at the fixture's connection, so it is cleared before
        // the base class tears down.
        KvxMent32Global::g_CurrentConnection = nullptr;
        TKvxPersistenceConfig::Finalize();
        ConfigFolder = SavedConfigFolder;
        KvxDBTablePgTest::TearDown();
    }

    QTemporaryDir Dir;
    QString SavedConfigFolder;
};

TEST_F(KvxDBEditFormDesignPgTest, AFirstShowReplaysTheStoredDesign)
{
    // This fixture belongs to another suite, whose tests may run without the one above, so it
    // registers the classes itself.
    RegisterDesignKindClasses();
    std::unique_ptr<TReplayForm> form(TForm::Create<TReplayForm>(nullptr));
    form->SetName(QStringLiteral("FrmE2E"));
    form->SetColor(clWhite);
    auto *panel = Put<TKvxPaintedPanel>(form.get(), form.get(), QStringLiteral("PMutat"),
                                        QRect(20, 60, 100, 80));
    // With no outer bevel and a plain colour, the panel's pixels can be compared as exact colours.
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clRed);

    // The general file as the designer writes it: the panel moved and recoloured.
    auto design = NewDesignTable();
    AddRow(*design, false, 1, QStringLiteral("0.00"), QStringLiteral("PMutat"),
           QStringLiteral("FrmE2E"), {{dfLeft, 300}, {dfTop, 200}, {dfColor, int(clBlue)}});
    // The file has to exist before the show and carry the name the show works out for itself,
    // which is checked below: the form's name with "_0" after it.
    SaveDesignFile(*design, DesignFileNameAll(ConfigFolder, QStringLiteral("FrmE2E_0")));

    // Must come before Show: without a current connection the first show would list the controls
    // and replay nothing.
    KvxMent32Global::g_CurrentConnection = Connection;
    form->Show();
    QApplication::processEvents();
    EXPECT_TRUE(form->SkipDesign);
    EXPECT_EQ(form->DesignTblNameAll, ConfigFolder + QStringLiteral("FrmE2E_0_All.fds"));
    EXPECT_EQ(panel->BoundsRect(), QRect(300, 200, 100, 80));
    // Where the form's client point (0, 0) lies in the form's picture.
    const QPoint client = panel->Handle()->mapTo(form->Handle(), QPoint(0, 0)) - QPoint(300, 200);
    const QImage shot = form->Handle()->grab().toImage();
    // The moved panel covers 300 to 400 across and 200 to 280 down, so this is its centre. Adding
    // the client offset turns form coordinates into picture coordinates.
    EXPECT_EQ(shot.pixelColor(client + QPoint(350, 240)), ColorToQColor(clBlue));
    // The centre of the panel's old place, 20 to 120 across and 60 to 140 down. It must be neither
    // the old red, which would mean the form was not repainted there, nor the new blue.
    const QColor old = shot.pixelColor(client + QPoint(70, 100));
    EXPECT_NE(old, ColorToQColor(clRed));
    EXPECT_NE(old, ColorToQColor(clBlue));
    // The replay kept the panel's values before it.
    ASSERT_TRUE(LocateDesignRecord(*form->OrigDesignTbl, QStringLiteral("PMutat"), 1));
    EXPECT_EQ(form->OrigDesignTbl->Fields().Fields(dfLeft)->AsInteger(), 20);
    form.reset();
}

#include "kvxdbeditformdesign_test.moc"
