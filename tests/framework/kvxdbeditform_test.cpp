// The data-bound edit form: its naming, settings written by a real close and read by another
// form, placement, the pseudo-maximise, the main data source's events, activation, and the
// calculator bar of a sizable form driven by clicks.

#include "KvxDBTableFixture.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxSpeedButton.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMultiForms.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/SmarComp.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/shell/KvxWindows.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/Screen.h"
#include "tests/framework/SettingsFolder.h"
#include "tests/support/MouseInput.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An edit form with its own build step: a place and size, sizeable or not.
class TTestEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::NameForm;
    using TKvxDBEditForm::TKvxDBEditForm;
    static inline QRect NextBounds{50, 40, 400, 300};
    static inline bool NextSizeable = true;
    static inline std::function<void(TTestEditForm &)> NextBuild;

protected:
    void BuildComponents() override
    {
        SetBounds(NextBounds.x(), NextBounds.y(), NextBounds.width(), NextBounds.height());
        SetDynamicWidth(NextSizeable);
        SetBorderStyle(NextSizeable ? bsSizeable : bsDialog);
        if (NextBuild)
            NextBuild(*this);
    }
};

// The application's main form for the placement rules.
class TMainStandIn : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

class TEditFormMainWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;

protected:
    void BuildComponents() override { SetBounds(100, 80, 1000, 600); }
};

// The set's search form, recording the edit forms that told it they closed. It keeps the
// message from the base, which would free the document (tested with the search form base).
class TRecordingSearchForm : public TKvxDBSearchBaseForm
{
    Q_OBJECT
public:
    using TKvxDBSearchBaseForm::TKvxDBSearchBaseForm;
    QList<QObject *> Closed;
    void WndProc(TMessage &message) override
    {
        if (message.Msg == KM_EDITFORMCLOSED) {
            Closed << ObjectFromId(message.WParam);
            return;
        }
        TKvxDBSearchBaseForm::WndProc(message);
    }

protected:
    void BuildComponents() override
    {
        SetBounds(0, 0, 300, 200);
        SkipSQLParams = true;
    }
};

std::unique_ptr<TTestEditForm> MakeForm(const QString &name, qint64 tag = 0,
                                        TComponent *owner = nullptr)
{
    std::unique_ptr<TTestEditForm> form(TForm::Create<TTestEditForm>(owner));
    form->SetName(name);
    form->SetTag(tag);
    return form;
}

// A temporary configuration folder, fixed screen metrics and a main form of our choosing.
class KvxDBEditFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ConfigFolder = Dir.path() + QLatin1Char('/');
        Screen->SetMetrics(TScreenMetrics{});
        PreviousMain = Application->MainForm();
        TTestEditForm::NextBounds = {50, 40, 400, 300};
        TTestEditForm::NextSizeable = true;
        TTestEditForm::NextBuild = nullptr;
    }
    void TearDown() override
    {
        Application->SetMainForm(PreviousMain);
        MainForm.reset();
        Screen->SetMetrics(std::nullopt);
        ConfigFolder.clear();
        TKvxPersistenceConfig::Finalize();
        SetModalRunner(nullptr);
    }

    // No main form when left is nullopt.
    void SetMainForm(std::optional<int> left, int width = 1000)
    {
        MainForm.reset();
        if (!left) {
            Application->SetMainForm(nullptr);
            return;
        }
        MainForm.reset(TForm::Create<TMainStandIn>(nullptr));
        MainForm->SetBounds(*left, 0, width, 800);
        Application->SetMainForm(MainForm.get());
    }

    // Stored settings of a save name, as the settings store keeps them.
    void Store(const QString &saveName, const QList<std::pair<QString, QString>> &values)
    {
        TKvxXMLControlWriter writer;
        writer.SetFileName(ConfigFolder + saveName);
        for (const auto &[prop, value] : values)
            writer.WriteProperty(QStringLiteral("Form@") + saveName, prop, value);
        writer.Flush();
    }

    QString Stored(const QString &saveName, const QString &prop)
    {
        TKvxXMLControlReader reader;
        reader.SetFileName(ConfigFolder + saveName);
        QString value;
        reader.ReadProperty(QStringLiteral("Form@") + saveName, prop, value);
        return value;
    }

    QTemporaryDir Dir;
    QPointer<TCustomForm> PreviousMain;
    std::unique_ptr<TMainStandIn> MainForm;
};

} // namespace

TEST_F(KvxDBEditFormTest, NamingTable)
{
    const struct
    {
        QString Name;
        qint64 Tag;
        QString Preset;
        QString SelfName;
        QString SaveName;
    } cases[] = {
        {"FrmArticole", 0, "", "FrmArticole", "FrmArticole_0"},
        {"FrmArticole", 505, "", "FrmArticole", "FrmArticole_0"},
        {"FrmArticole", 500, "", "FrmArticole", "FrmArticole_0"},
        {"FrmArticole", 506, "", "FrmArticole", "FrmArticole_0"},
        {"FrmArticole", 507, "", "FrmArticole", "FrmArticole_507"},
        {"FrmArticole", 499, "", "FrmArticole", "FrmArticole_499"},
        {"FrmArticole", 3, "", "FrmArticole", "FrmArticole_3"},
        {"FrmDoc_Fact_2", 1001, "", "FrmDoc", "FrmDoc_1001"},
        {"_Interior_X", 0, "", "Interior_X", "Interior_X_0"},
        {"FrmDoc_Fact", -999999, "", "FrmDoc", "FrmDoc_-999999"},
        {"FrmDoc_Fact", 7, "Propriu", "FrmDoc", "Propriu"},
    };
    for (const auto &c : cases) {
        auto form = MakeForm(c.Name, c.Tag);
        form->SaveName = c.Preset;
        form->NameForm();
        EXPECT_EQ(form->SelfName, c.SelfName) << qPrintable(c.Name);
        EXPECT_EQ(form->SaveName, c.SaveName) << qPrintable(c.Name) << " " << c.Tag;
        EXPECT_EQ(form->KeySaveName, QStringLiteral("Form@") + c.SaveName);
    }
}

TEST_F(KvxDBEditFormTest, SettingsWrittenByACloseAreReadByTheNextForm)
{
    SetMainForm(0, 1920);
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *script = runner.get();
    SetModalRunner(std::move(runner));

    // A modal sizeable form stores its place, size and a changed colour.
    auto first = MakeForm(QStringLiteral("FrmSetari"));
    script->Answer([&](TCustomForm &form) {
        form.SetBounds(300, 210, 640, 480);
        form.SetColor(0x123456);
        form.SetModalResult(mrOk);
    });
    first->ShowModal();
    EXPECT_EQ(Stored("FrmSetari_0", "Width"), QStringLiteral("640"));
    EXPECT_EQ(Stored("FrmSetari_0", "Top"), QStringLiteral("210"));
    EXPECT_EQ(Stored("FrmSetari_0", "Left"), QStringLiteral("300"));
    EXPECT_EQ(Stored("FrmSetari_0", "Color"), QString::number(0x123456));
    first.reset();

    auto second = MakeForm(QStringLiteral("FrmSetari"));
    second->Show();
    EXPECT_EQ(second->BoundsRect(), QRect(300, 210, 640, 480));
    EXPECT_EQ(second->Color(), TColor(0x123456));
    EXPECT_TRUE(second->FixedPosition);
    EXPECT_EQ(second->SavedWidth, 640);
    EXPECT_EQ(second->LoadedCount, 7) << "width and height twice, top, left, colour";

    // Shown beside others, the form stores only its size; the colour stored earlier stays.
    second->SetBounds(10, 20, 500, 350);
    second->SetColor(0x654321);
    second->Close();
    EXPECT_EQ(Stored("FrmSetari_0", "Width"), QStringLiteral("500"));
    EXPECT_EQ(Stored("FrmSetari_0", "Height"), QStringLiteral("350"));
    EXPECT_EQ(Stored("FrmSetari_0", "Left"), QStringLiteral("300"));
    EXPECT_EQ(Stored("FrmSetari_0", "Color"), QString::number(0x123456));

    // A colour equal to the one the form had before reading is not written.
    auto third = MakeForm(QStringLiteral("FrmCuloare"));
    script->Answer([](TCustomForm &form) { form.SetModalResult(mrOk); });
    third->ShowModal();
    EXPECT_EQ(Stored("FrmCuloare_0", "Color"), QString());
    EXPECT_EQ(Stored("FrmCuloare_0", "Width"), QStringLiteral("400"));
    EXPECT_EQ(script->Pending(), 0u);
}

TEST_F(KvxDBEditFormTest, PlacementTable)
{
    const struct
    {
        const char *What;
        std::optional<int> MainLeft;
        qint64 Tag;
        QList<std::pair<QString, QString>> Stored;
        QPoint Place;
    } cases[] = {
        // No stored place: centred on the main form, 120 pixels down at 96 dpi.
        {"missing, main at 0", 0, 0, {}, {300, 120}},
        {"missing, main at 300", 300, 0, {}, {600, 120}},
        {"missing, main at -1920", -1920, 0, {}, {-1620, 120}},
        {"missing, no main form", std::nullopt, 0, {}, {50, 120}},
        {"stored, no main form", std::nullopt, 0, {{"Top", "10"}, {"Left", "-30"}}, {-30, 10}},
        // A stored place inside the main form's span is kept.
        {"stored, main at 300", 300, 0, {{"Top", "200"}, {"Left", "500"}}, {500, 200}},
        // A place stored on another layout comes back beside the main form.
        {"stored right of the screen", 0, 0, {{"Top", "10"}, {"Left", "2100"}}, {180, 10}},
        {"stored left, main at 0", 0, 0, {{"Top", "10"}, {"Left", "-50"}}, {600, 10}},
        {"stored, main at -1920", -1920, 0, {{"Top", "10"}, {"Left", "100"}}, {-1920, 10}},
        // Kept on the screen and within the main form's right edge.
        {"stored too low", 0, 0, {{"Top", "900"}, {"Left", "100"}}, {100, 780}},
        // Tag 991 reads nothing: the stored place is passed over.
        {"Tag 991", 300, 991, {{"Top", "200"}, {"Left", "500"}}, {600, 120}},
        // A setting that is not a number ends the read; the form is placed as if none.
        {"not a number", 300, 0, {{"Width", "lat"}, {"Top", "200"}, {"Left", "500"}}, {600, 120}},
    };
    for (const auto &c : cases) {
        SetMainForm(c.MainLeft, 1000);
        const QString saveName = QStringLiteral("FrmLoc_%1").arg(c.Tag);
        QFile::remove(ConfigFolder + saveName);
        TKvxPersistenceConfig::Finalize();
        if (!c.Stored.isEmpty())
            Store(saveName, c.Stored);
        auto form = MakeForm(QStringLiteral("FrmLoc"), c.Tag);
        form->Show();
        EXPECT_EQ(form->BoundsRect().topLeft(), c.Place) << c.What;
        EXPECT_EQ(form->Width(), 400) << c.What;
        EXPECT_TRUE(form->Visible()) << c.What;
        EXPECT_EQ(form->Constraints()->MinWidth, 400) << c.What;
        form->SkipDesignSaveOnClose = true;
        form->Close();
    }
}

TEST_F(KvxDBEditFormTest, PseudoMaximiseUnderTheMainWindowAndItsExactRestore)
{
    std::unique_ptr<TEditFormMainWnd> main(TForm::Create<TEditFormMainWnd>(nullptr));
    // Owned by the main window.
    TTestEditForm *edit = MakeForm(QStringLiteral("FrmMax"), 0, main.get()).release();
    edit->SetBounds(70, 90, 420, 310);
    edit->Perform(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_EQ(edit->BoundsRect(), QRect(0, 80 + 45, 1920, 600 - 45 - 22));
    edit->Perform(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_EQ(edit->BoundsRect(), QRect(70, 90, 420, 310));

    // Without the main window the whole screen height; a fixed-width form stays as it is.
    TTestEditForm::NextSizeable = false;
    auto fixed = MakeForm(QStringLiteral("FrmFix"));
    fixed->Perform(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_EQ(fixed->BoundsRect(), QRect(50, 40, 400, 300));
    TTestEditForm::NextSizeable = true;
    auto loose = MakeForm(QStringLiteral("FrmLiber"));
    loose->Perform(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_EQ(loose->BoundsRect(), QRect(0, 0, 1920, 1080));
}

TEST_F(KvxDBEditFormTest, BaseDSEventsAreTheForms)
{
    QStringList calls;
    TTestEditForm::NextBuild = [&](TTestEditForm &form) {
        form.SetOnDataChange([&](QObject *, TField *) { calls << "data"; });
        form.SetOnStateChange([&](QObject *) { calls << "state"; });
    };
    auto form = MakeForm(QStringLiteral("FrmEv"));
    auto *source = qobject_cast<TKvxDBLocalNotPersistentDataSource *>(form->MainSource.data());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Name(), QStringLiteral("BaseDS"));
    EXPECT_FALSE(source->AutoEdit());
    EXPECT_EQ(form->EventProxy()->Name(), QStringLiteral("TMP_EventProxy"));
    EXPECT_TRUE(source->GetOnDataChange());
    EXPECT_FALSE(source->GetOnUpdateData());

    // Handlers given to the form after creation drive the source; the source's setter
    // writes both.
    form->SetOnUpdateData([&](QObject *) { calls << "update"; });
    EXPECT_TRUE(source->GetOnUpdateData());
    source->SetOnRecordChanged([&](QObject *) { calls << "record"; });
    ASSERT_TRUE(form->OnRecordChanged());
    form->OnRecordChanged()(nullptr);

    TMemTable table(nullptr);
    table.FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
    table.CreateDataSet();
    source->SetDataSet(&table);
    source->SetAutoEdit(true);
    table.Append();
    table.FieldByName(QStringLiteral("Cod"))->SetAsInteger(5);
    table.Post();
    EXPECT_TRUE(calls.contains(QStringLiteral("data")));
    EXPECT_TRUE(calls.contains(QStringLiteral("state")));
    EXPECT_EQ(calls.first(), QStringLiteral("record"));
    source->SetDataSet(nullptr);

    // A source of that class owned by something else keeps its own events.
    TKvxDBLocalNotPersistentDataSource loose(nullptr);
    loose.SetOnStateChange([](QObject *) {});
    EXPECT_TRUE(loose.GetOnStateChange());
}

// The multi-document set selects documents on their own sessions of the test database.
class KvxDBEditFormSetTest : public KvxDBTablePgTest
{
protected:
    // The forms shown keep their settings there, out of the working folder.
    TSettingsFolderScope SettingsFolder;
    void TearDown() override
    {
        KvxMent32Global::g_CurrentConnection = nullptr;
        KvxDBTablePgTest::TearDown();
    }
};

TEST_F(KvxDBEditFormSetTest, OnlyAPlainActivationSelectsTheDocumentAndACloseTellsTheSearchForm)
{
    std::unique_ptr<TRecordingSearchForm> search(TForm::Create<TRecordingSearchForm>(nullptr));
    auto set = std::make_unique<TMultiFormsObj>(nullptr, search.get());
    auto item = std::make_unique<TMultiFormsItem>(set.get());
    item->Button = new TKvxNiceSpeedButton(search.get());
    item->Connection = Session();
    auto form = MakeForm(QStringLiteral("FrmDoc"));
    item->EditForm = form.get();
    form->MultiFormItem = item.get();

    form->Perform(WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(set->CurrentItem, nullptr) << "a click activation selects nothing";
    form->SkipActivate = true;
    form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(set->CurrentItem, nullptr);
    form->SkipActivate = false;
    form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(set->CurrentItem, item.get());

    // Closing, the form tells the set's search form (by its registry id).
    form->Show();
    form->Close();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(search->Closed, QList<QObject *>{form.get()});

    // Outside a set nothing is told.
    form->MultiFormItem = nullptr;
    form->Show();
    form->Close();
    QApplication::processEvents();
    EXPECT_EQ(search->Closed.size(), 1);
    item.reset();
    set.reset();
}

#include "kvxdbeditform_test.moc"

// A sizable edit form carries its calculator bar folded; a click on the bar's grip unfolds it,
// and the numbers double-clicked in the form's grid are summed there.
TEST_F(KvxDBEditFormTest, CalculatorBarSumsTheNumbersDoubleClickedInTheFormsGrid)
{
    RegisterKvxColorNames();
    InitKvxImageSource();
    TKvxDBGrid *grid = nullptr;
    TMemTable *sums = nullptr;
    TTestEditForm::NextBounds = {50, 40, 500, 300};
    TTestEditForm::NextBuild = [&grid, &sums](TTestEditForm &form) {
        sums = new TMemTable(&form);
        sums->FieldDefs().Add(QStringLiteral("A"), ftFloat);
        sums->FieldDefs().Add(QStringLiteral("B"), ftFloat);
        sums->CreateDataSet();
        sums->AppendRecord({1.5, 100.0});
        sums->AppendRecord({2.5, 25.0});
        sums->First();
        auto *source = new TDataSource(&form);
        source->SetDataSet(sums);
        grid = new TKvxDBGrid(&form);
        grid->SetParent(&form);
        grid->SetAlign(alClient);
        for (const char *name : {"A", "B"})
            grid->AddColumn(QString::fromLatin1(name))->SetWidth(120);
        grid->SetDataSource(source);
        grid->EditForm = &form;
    };
    const auto form = MakeForm(QStringLiteral("FrmSume"));
    TFrmSmartComp *const bar = form->SComp;
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->CompPanel, nullptr) << "the bar is built with its components";
    EXPECT_EQ(bar->CompPanel->Parent(), form.get());
    EXPECT_FALSE(bar->Shown()) << "folded at start";
    form->Show();
    QApplication::processEvents();

    QWidget *const viewport = grid->Handle()->findChild<QWidget *>("qt_scrollarea_viewport");
    ASSERT_NE(viewport, nullptr);
    const auto doubleClick = [&](int col, int row) {
        TestMouse::DoubleClick(viewport, viewport->mapToGlobal(grid->CellRect(col, row).center()));
    };
    // Folded, the bar takes nothing: the cell is only copied.
    doubleClick(2, 1);
    EXPECT_EQ(bar->SComp->Text(), TFrmSmartComp::Placeholder);
    EXPECT_EQ(Clipboard()->AsText(), sums->FieldByName(QStringLiteral("B"))->DisplayText());

    QTest::mouseClick(bar->CompPanel->Button()->Handle(), Qt::LeftButton);
    ASSERT_TRUE(bar->Shown());
    doubleClick(2, 1);
    doubleClick(2, 2);
    EXPECT_EQ(bar->SComp->Text(), QStringLiteral("100+25"));
    EXPECT_EQ(bar->SmartResult->Caption(), QStringLiteral("125"));
    // The first data column is only copied.
    doubleClick(1, 1);
    EXPECT_EQ(bar->SComp->Text(), QStringLiteral("100+25"));
    EXPECT_EQ(Clipboard()->AsText(), sums->FieldByName(QStringLiteral("A"))->DisplayText());

    // A form of fixed size has no bar, and its numbers go nowhere.
    TTestEditForm::NextSizeable = false;
    TTestEditForm::NextBuild = nullptr;
    const auto fixed = MakeForm(QStringLiteral("FrmFix"));
    EXPECT_EQ(fixed->SComp, nullptr);
    fixed->AddOperand(3);
    DoneKvxImageSource();
    UnregisterKvxColorNames();
}
