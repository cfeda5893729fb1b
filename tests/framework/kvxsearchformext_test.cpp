// The browse form over views of the fixture's table of 64-bit codes (3, 7, 12, 2^31 + 5,
// 2^32 + 7): the delete rule, the navigator button, the size it shows at, maximise and restore
// inside the main window, the change log's code, the outside document service's settings and
// unreadable settings.

#include "KvxDBTableFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxCtrl32Global.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/MLCtrl32.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxSearchFormExt.h"
#include "framework/grid/KvxSearchFormShared.h"
#include "framework/shell/KvxWindows.h"
#include "platform/db/Field.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Screen.h"

#include <QFile>
#include <QTemporaryDir>
#include <optional>

namespace {

const qint64 Code31 = (qint64(1) << 31) + 5;
const qint64 Code32 = (qint64(1) << 32) + 7;
constexpr QChar Enter = QChar(13);

// The rows with CannotBeDeleted: only 2^32 + 7 is marked.
const QString MarkedSQL = QStringLiteral(
    "SELECT cod, denumire, CASE WHEN cod = 4294967303 THEN 1 ELSE 0 END AS \"CannotBeDeleted\" "
    "FROM <owner>.nview64 ORDER BY cod");
const QString PlainSQL = QStringLiteral("SELECT cod, denumire FROM <owner>.nview64 ORDER BY cod");
const QString OrderSQL =
    QStringLiteral("SELECT cod AS codcomanda, denumire FROM <owner>.nview64 ORDER BY cod");

class TBrowseTestWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;

protected:
    void BuildComponents() override { SetBounds(0, 0, 1000, 700); }
};

// The view's edit form: only its size matters here.
class TBrowseEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override { SetBounds(0, 0, 320, 200); }
};

class KvxSearchFormExtTest : public KvxDBTablePgTest
{
protected:
    static void SetUpTestSuite()
    {
        if (!MLCtrl32)
            MLCtrl32Init();
        if (!GlobalImageSource)
            InitKvxImageSource();
        if (!DesignObjects[0])
            InitDesignModule();
        KvxSearchFormExtInit();
    }

    void SetUp() override
    {
        KvxDBTablePgTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(Folder.isValid());
        SetProgramFolder(Folder.path());
        SavedConfigFolder = ConfigFolder;
        ConfigFolder = Folder.path() + u'/';
        Screen->SetMetrics(TScreenMetrics());
        KvxMent32Global::Initialize();
        // The views here carry no permission names: the rights stay out of the way.
        g_UseRights = false;
        Info = std::make_unique<TKvxDBDataViewInfo>(nullptr);
        Info->SetName(QStringLiteral("Nbrowse"));
        Info->SetSQLConnection(Connection);
        Info->SetDetailed(true);
        Info->SetViewMode(vmQuery);
        Info->SetEditMode(TKvxDBEditMode(eoAdd | eoView | eoEdit | eoDelete));
        Info->SetTable(DocTable(QStringLiteral("TMP_FACT"), Code32));
    }

    void TearDown() override
    {
        g_DocumentLogHook = nullptr;
        g_UseRights = true;
        delete Form.data();
        Info.reset();
        Screen->SetMetrics(std::nullopt);
        SetProgramFolder(QString());
        ConfigFolder = SavedConfigFolder;
        KvxDBTablePgTest::TearDown();
    }

    // The browse form of a view of sql, made by the view's search-form factory.
    TKvxSFormExt *Browse(const QString &sql)
    {
        delete Form.data();
        Info->SetSQLText(sql);
        // A detailed description keeps its view datasets.
        LastView = Info->GetView(++Ident);
        TKvxDBDataViewProps *const props = GetDataViewProps(LastView);
        props->CreateSearch();
        Form = qobject_cast<TKvxSFormExt *>(props->SearchForm());
        return Form;
    }

    TDataSet &View() { return *LastView; }

    void WriteDefaults(const QString &text)
    {
        QFile file(Folder.filePath(QStringLiteral("Defaults.Ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QTemporaryDir Folder;
    QString SavedConfigFolder;
    std::unique_ptr<TKvxDBDataViewInfo> Info;
    TDataSet *LastView = nullptr;
    int Ident = 0;
    QPointer<TKvxSFormExt> Form;
};

} // namespace

TEST(KvxSearchFormExtRules, DeleteRuleAndNavigatorFields)
{
    using namespace KvxSearchFormExt;
    const struct
    {
        qint64 Code;
        const char *Package;
        bool HasMark;
        int Mark;
        bool Deletable;
    } rows[] = {
        {50, "PKG_FACT", false, 0, false},      {100, "PKG_FACT", false, 0, false},
        {101, "PKG_FACT", false, 0, true},      {50, "PKG_CHELTAVANS", false, 0, true},
        {50, "pkg_cheltavans", false, 0, true}, {101, "PKG_FACT", true, 1, false},
        {50, "PKG_CHELTAVANS", true, 1, false}, {101, "PKG_FACT", true, 0, true},
        {Code32, "", false, 0, true},
    };
    for (const auto &r : rows)
        EXPECT_EQ(RowDeletable(r.Code, QString::fromLatin1(r.Package), r.HasMark, r.Mark),
                  r.Deletable)
            << r.Code << ' ' << r.Package << ' ' << r.HasMark << r.Mark;

    EXPECT_TRUE(IsNavigatorField(QStringLiteral("CODCOMANDA")));
    EXPECT_TRUE(IsNavigatorField(QStringLiteral("CODPACHETE")));
    EXPECT_FALSE(IsNavigatorField(QStringLiteral("COD")));
    EXPECT_FALSE(IsNavigatorField(QStringLiteral("codcomanda")))
        << "the field name comes upper-cased";
}

TEST_F(KvxSearchFormExtTest, TheDeleteButtonFollowsTheRuleOnTheCurrentRow)
{
    for (const char *package : {"PKG_FACT", "PKG_CHELTAVANS"}) {
        SCOPED_TRACE(package);
        Info->Package = QString::fromLatin1(package);
        ASSERT_NE(Browse(MarkedSQL), nullptr);
        const bool cheltavans = Info->Package == QStringLiteral("PKG_CHELTAVANS");
        const struct
        {
            qint64 Code;
            bool Deletable;
        } rows[] = {{3, cheltavans}, {12, cheltavans}, {Code31, true}, {Code32, false}};
        for (const auto &r : rows) {
            ASSERT_TRUE(View().Locate(QStringLiteral("cod"), QVariant::fromValue(r.Code)));
            Form->EnableButtons();
            EXPECT_EQ(Form->BDelete->Enabled(), r.Deletable) << r.Code;
            EXPECT_EQ(Form->DeleteEnabled(), r.Deletable) << r.Code;
            EXPECT_TRUE(Form->BEdit->Enabled());
            EXPECT_TRUE(Form->BAdaug->Enabled());
        }
        delete Form.data();
    }

    // Without the delete right nothing is deletable.
    Info->Package = QStringLiteral("PKG_FACT");
    Info->SetEditMode(TKvxDBEditMode(eoAdd | eoView));
    ASSERT_NE(Browse(MarkedSQL), nullptr);
    ASSERT_TRUE(View().Locate(QStringLiteral("cod"), QVariant::fromValue(Code31)));
    Form->EnableButtons();
    EXPECT_FALSE(Form->BDelete->Enabled());
}

TEST_F(KvxSearchFormExtTest, OnlyDocumentCodeViewsShowTheNavigator)
{
    ASSERT_NE(Browse(PlainSQL), nullptr);
    Form->EnableButtons();
    EXPECT_EQ(Form->FldZero, QStringLiteral("COD"));
    EXPECT_FALSE(Form->BNav->Visible());

    ASSERT_NE(Browse(OrderSQL), nullptr);
    Form->EnableButtons();
    EXPECT_EQ(Form->FldZero, QStringLiteral("CODCOMANDA"));
    EXPECT_TRUE(Form->BNav->Visible());
    EXPECT_TRUE(Form->BNav->Enabled());
    EXPECT_TRUE(Form->MNavigator->Visible());
}

TEST_F(KvxSearchFormExtTest, AChildOfTheMainWindowMaximisesIntoItsChildrenAreaAndRestores)
{
    std::unique_ptr<TBrowseTestWnd> wnd(TForm::Create<TBrowseTestWnd>(nullptr));
    wnd->Show();
    ASSERT_NE(Browse(PlainSQL), nullptr);
    EXPECT_EQ(Form->ShowForm(wnd.get(), 300, 250), mrNone);
    EXPECT_EQ(Form->Width(), 450) << "never narrower than 450";
    EXPECT_EQ(Form->Parent(), wnd.get());
    EXPECT_EQ(wnd->GetChild(0), Form.data());
    EXPECT_FALSE(Form->FModalShow);
    EXPECT_TRUE(Form->Visible());

    const QRect before = Form->BoundsRect();
    const QRect r = wnd->ChildrenRect();
    const QRect area(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top());
    Form->BMAx->Click();
    EXPECT_EQ(Form->BoundsRect(), area);
    EXPECT_TRUE(Form->property("FMaximized").toBool());
    EXPECT_FALSE(Form->BMAx->Visible());
    EXPECT_TRUE(Form->BMin->Visible());
    EXPECT_EQ(Form->MinMaxInfo().ptMaxSize, QPoint(area.width(), area.height()));
    Form->BMin->Click();
    EXPECT_EQ(Form->BoundsRect(), before) << "another size comes back as it was";
    EXPECT_FALSE(Form->FMaximized);

    // A form already at the maximised size would not change: it comes back 100 pixels smaller.
    Form->SetBounds(area.left(), area.top(), area.width(), area.height());
    Form->BMAx->Click();
    Form->BMin->Click();
    EXPECT_EQ(Form->Width(), area.width() - 100);
    EXPECT_EQ(Form->Height(), area.height() - 100);

    // Closing a child frees it and takes it off the list.
    Form->BClose->Click();
    Application->ProcessMessages();
    EXPECT_TRUE(Form.isNull());
    EXPECT_EQ(wnd->GetChild(0), nullptr);
}

TEST_F(KvxSearchFormExtTest, TheChangeLogGetsTheWhole64BitCode)
{
    std::unique_ptr<TBrowseTestWnd> wnd(TForm::Create<TBrowseTestWnd>(nullptr));
    wnd->Show();
    ASSERT_NE(Browse(PlainSQL), nullptr);
    Form->ShowForm(wnd.get(), 600, 400);
    QList<qint64> codes;
    QString table;
    g_DocumentLogHook = [&](TKvxDBModule *, const QString &tableName, qint64 code, qint64 code2) {
        codes << code;
        table = tableName;
        EXPECT_EQ(code2, 0);
    };
    for (const qint64 code : {Code31, Code32}) {
        ASSERT_TRUE(View().Locate(QStringLiteral("cod"), QVariant::fromValue(code)));
        Form->SetHasFocus(true);
        Form->LogClick();
    }
    EXPECT_EQ(codes, (QList<qint64>{Code31, Code32}));
    delete Form.data();
}

TEST_F(KvxSearchFormExtTest, TheDocumentServiceComesOnlyFromTheDefaultsFile)
{
    using namespace KvxSearchFormExt;
    const QString key = QStringLiteral("0123456789abcdef0123456789ABCDEF01234567");
    EXPECT_TRUE(DocumentServiceUrl().isEmpty()) << "no file";

    const struct
    {
        QString Text;
        bool Configured;
    } cases[] = {
        {QStringLiteral("[RozudIder]\nAddress=docs.example.test\nAccessKey=") + key, true},
        {QStringLiteral("[RozudIder]\nAddress=docs.example.test\n"), false},
        {QStringLiteral("[RozudIder]\nAccessKey=") + key, false},
        {QStringLiteral("[RozudIder]\nAddress=docs.example.test\nAccessKey=123"), false},
        {QStringLiteral("[RozudIder]\nAddress=evil.test/x?y=1#\nAccessKey=") + key, false},
        {QStringLiteral("[Other]\nAddress=docs.example.test\nAccessKey=") + key, false},
    };
    for (const auto &c : cases) {
        WriteDefaults(c.Text);
        const QString url = DocumentServiceUrl();
        EXPECT_EQ(!url.isEmpty(), c.Configured) << qPrintable(c.Text);
        if (c.Configured) {
            EXPECT_EQ(url,
                      QStringLiteral("https://docs.example.test/files?filters=%7B%7D&accessKey=") +
                          key);
        }
    }

    // Unconfigured, the button says so in a short notice and opens nothing.
    WriteDefaults(QStringLiteral("[RozudIder]\n"));
    QStringList opened;
    ShowModalBrowserHook = [&](const QString &, const QString &url) { opened << url; };
    ASSERT_NE(Browse(PlainSQL), nullptr);
    {
        TKvxScriptedBoxes boxes(true);
        boxes.Answer(mrOk);
        Form->RozudIderClick();
        EXPECT_EQ(boxes.Texts(), QStringList{DocumentServiceNotConfigured()});
    }
    EXPECT_TRUE(opened.isEmpty());
    WriteDefaults(QStringLiteral("[RozudIder]\nAddress=docs.example.test\nAccessKey=") + key);
    Form->RozudIderClick();
    EXPECT_EQ(opened.size(), 1);
    ShowModalBrowserHook = [](const QString &, const QString &) {};
}

TEST_F(KvxSearchFormExtTest, TheEditFormIsPlacedByTheScreenWidth)
{
    Info->SetEditClass<TBrowseEditForm>();
    ASSERT_NE(Browse(PlainSQL), nullptr);
    TForm *const edit = Form->EditForm();
    ASSERT_NE(edit, nullptr);
    const struct
    {
        int ScreenWidth;
        QPoint FormAt;
        // Beside the form's paper strip, unless another place is given.
        std::optional<QPoint> Expected;
    } cases[] = {
        {1920, {100, 100}, std::nullopt},
        {1920, {1800, 100}, std::nullopt}, // crosses the right edge
        {1920, {100, 1000}, std::nullopt}, // comes within 35 pixels of the bottom
        {1024, {100, 100}, QPoint((1024 - 320) / 2, (1080 - 212) / 2)},
        {1000, {100, 100}, QPoint((1000 - 320) / 2, (1080 - 212) / 2)},
        {999, {100, 100}, QPoint(0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ScreenWidth);
        TScreenMetrics metrics;
        metrics.Width = c.ScreenWidth;
        Screen->SetMetrics(metrics);
        Form->SetBounds(c.FormAt.x(), c.FormAt.y(), 600, 400);
        Form->TitleBar()->SetGrayed(false);
        Form->SetEditPos();
        QPoint expected;
        if (c.Expected) {
            expected = *c.Expected;
        } else {
            expected = Form->ClientToScreen(QPoint(Form->PLeft->Width(), 0));
            expected.setX(std::min(expected.x(), c.ScreenWidth - 320));
            expected.setY(std::min(expected.y(), 1080 - 200 - 35));
        }
        EXPECT_EQ(edit->BoundsRect().topLeft(), expected);
        EXPECT_EQ(Form->TitleBar()->Grayed(), !c.Expected) << "greyed only beside the form";
    }
}

TEST_F(KvxSearchFormExtTest, UnreadableSettingsLeaveTheDesignedLayout)
{
    Info->SetPersistanceEnabled(true);
    ASSERT_NE(Browse(PlainSQL), nullptr);
    QFile file(
        KvxSearchFormShared::SettingsFileName(KvxSearchFormShared::FormSaveName(Info.get())));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a settings file \x01\x02\x03");
    file.close();

    // Shown modally across the screen: the form opens and closes as usual.
    TKvxScriptedBoxes boxes;
    boxes.Runner->Answer([](TCustomForm &form) {
        auto &browse = static_cast<TKvxSFormExt &>(form);
        EXPECT_TRUE(browse.FModalShow);
        EXPECT_EQ(browse.Width(), Screen->Width());
        EXPECT_EQ(browse.BoundsRect().topLeft(), QPoint(0, 0));
        form.SetModalResult(mrCancel);
    });
    TModalResult result = mrNone;
    EXPECT_NO_THROW(result = Form->ShowForm(nullptr, 300, 400));
    EXPECT_EQ(result, mrCancel);
    ASSERT_FALSE(Form.isNull()) << "a modal browse form is kept";
    EXPECT_EQ(Form->Height(), 400);
}

#include "kvxsearchformext_test.moc"
