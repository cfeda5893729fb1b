// The browse form over views of the fixture's table of 64-bit codes (3, 7, 12, 2^31 + 5,
// 2^32 + 7): the delete rule, the navigator button, the size it shows at, maximise and restore
// inside the main window, the change log's code, the outside document service's settings and
// unreadable settings; as a child of the main window, its buttons' pictures and the stacking of
// its parts, by their pixels.

#include "ControlShot.h"
#include "KvxDBTableFixture.h"
#include "KvxScriptedBoxes.h"
#include "KvxSearchFormFixture.h"
#include "WideCodes.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxSearchFormExt.h"
#include "framework/grid/KvxSearchFormShared.h"
#include "framework/shell/KvxWindows.h"
#include "framework/shell/ModalBrowser.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/WebView.h"
#include "tests/framework/PadKeys.h"
#include "tests/framework/StartupModules.h"

#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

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
        StartModule(QStringLiteral("KvxSearchFormExt"));
        ModalBrowserInit();
        KvxHooks::ShowModalBrowser.Install(ShowModalBrowser);
    }

    void SetUp() override
    {
        KvxDBTablePgTest::SetUp();
        if (IsSkipped())
            return;
        Settings.emplace();
        ASSERT_TRUE(Settings->Dir.isValid());
        SetProgramFolder(Settings->Path());
        Screen->SetMetrics(TScreenMetrics());
        KvxMent32Global::Initialize();
        MakeInfo(nullptr);
        Info->SetTable(DocTable(QStringLiteral("TMP_FACT"), Code32));
    }

    void TearDown() override
    {
        g_DocumentLogHook = nullptr;
        g_NavigatorHook = nullptr;
        delete Form.data();
        Info.reset();
        Module.reset();
        Master.reset();
        Screen->SetMetrics(std::nullopt);
        SetProgramFolder(QString());
        Settings.reset();
        KvxDBTablePgTest::TearDown();
    }

    // The view description, owned by owner (a data module or nothing).
    void MakeInfo(TComponent *owner)
    {
        delete Form.data();
        Info.reset();
        Info = std::make_unique<TKvxDBDataViewInfo>(owner);
        Info->SetName(QStringLiteral("Nbrowse"));
        Info->SetSQLConnection(Connection);
        Info->SetDetailed(true);
        Info->SetViewMode(vmQuery);
        Info->SetEditMode(TKvxDBEditMode(eoAdd | eoView | eoEdit | eoDelete));
    }

    // The description in a data module (its settings are saved) on the session.
    void UseModule()
    {
        Module.reset(TDataModule::Create<TKvxDBModule>(nullptr));
        Module->SetName(QStringLiteral("ModBrowse"));
        Module->SetSQLConnection(Connection);
        MakeInfo(Module.get());
        Info->SetTable(DocTable(QStringLiteral("TMP_FACT"), Code32));
    }

    // The view edits NVIEW64 in a small edit form.
    void EditThroughNview64()
    {
        Master = Nview64Master(Connection);
        Info->Package = QStringLiteral("PKG_NVIEW64");
        Info->SetTable(Master.get());
        Info->SetEditClass<TBrowseEditForm>();
        KvxMent32Global::g_CurrentConnection = Connection;
    }

    // A shown main window and the browse form of sql as its child, with the focus.
    std::unique_ptr<TBrowseTestWnd> ShowAsChild(const QString &sql)
    {
        std::unique_ptr<TBrowseTestWnd> wnd(TForm::Create<TBrowseTestWnd>(nullptr));
        wnd->Show();
        EXPECT_NE(Browse(sql), nullptr);
        if (Form) {
            Form->ShowForm(wnd.get(), 600, 400);
            Form->SetHasFocus(true);
        }
        return wnd;
    }

    qint64 Rows(const QString &where) const
    {
        return Scalar(*Admin, QStringLiteral("SELECT count(*) FROM firma1.nview64 WHERE ") + where)
            .toLongLong();
    }
    QString Name(qint64 code) const
    {
        return Scalar(*Admin, QStringLiteral("SELECT coalesce(max(denumire), '-') FROM "
                                             "firma1.nview64 WHERE cod = ") +
                                  QString::number(code))
            .toString();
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
        QFile file(Settings->FilePath(QStringLiteral("Defaults.Ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    std::optional<TSearchFormSettingsScope> Settings;
    std::unique_ptr<TKvxDBMasterTable> Master;
    std::unique_ptr<TKvxDBModule> Module;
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

    // Unconfigured, the button says so in a short notice and opens nothing; configured, it
    // opens the service's address in the modal browser (whose engine is held back here).
    WriteDefaults(QStringLiteral("[RozudIder]\n"));
    ASSERT_NE(Browse(PlainSQL), nullptr);
    {
        TKvxScriptedBoxes boxes(true);
        boxes.Answer(mrOk);
        Form->RozudIderClick();
        EXPECT_EQ(boxes.Texts(), QStringList{DocumentServiceNotConfigured()});
    }
    WriteDefaults(QStringLiteral("[RozudIder]\nAddress=docs.example.test\nAccessKey=") + key);
    QStringList opened;
    auto runner = std::make_unique<TScriptedModalRunner>();
    runner->Answer([&](TCustomForm &form) {
        auto &browser = dynamic_cast<TBrowserFrm &>(form);
        opened << browser.Caption() + u'|' + browser.URLBuff;
        form.SetModalResult(mrCancel);
    });
    SetModalRunner(std::move(runner));
    TWebView::SetEngineAllowed(false);
    Form->RozudIderClick();
    TWebView::SetEngineAllowed(true);
    SetModalRunner(nullptr);
    EXPECT_EQ(opened, QStringList{QStringLiteral("RozudIder|") + DocumentServiceUrl()});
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

namespace {

const QString FilteredSQL =
    QStringLiteral("SELECT cod, denumire FROM <owner>.nview64 <where_filter> ORDER BY cod");
const QString EmptySQL =
    QStringLiteral("SELECT cod, denumire FROM <owner>.nview64 WHERE cod < 0 ORDER BY cod");

// How many different colours the picture holds.
int ColourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// The control's rectangle in the form's client coordinates.
QRect InForm(TControl *control, TForm *form)
{
    return QRect(form->ScreenToClient(control->ClientToScreen(QPoint(0, 0))),
                 QSize(control->Width(), control->Height()));
}

} // namespace

// On an SQL-filtered view the complex search toggles local filtering and BFilter forces the SQL
// mode, each with its filter-row colour. On another view BFilter disables the filter row.
TEST_F(KvxSearchFormExtTest, TheFilterButtonsSwitchTheFilterRowBetweenItsModes)
{
    using KvxSearchFormShared::LocalFilterColor;
    Info->SetSQLFiltered(true);
    const auto wnd = ShowAsChild(FilteredSQL);
    ASSERT_TRUE(Form);
    EXPECT_FALSE(Form->Grid->UseFilter()) << "an SQL-filtered view starts in SQL mode";
    EXPECT_TRUE(Form->BFilter->Visible());
    EXPECT_EQ(Form->GFilter->Color(), Form->FilterColor);

    Form->BSearch->Click();
    EXPECT_TRUE(Form->Grid->UseFilter());
    EXPECT_TRUE(Form->GFilter->Enabled());
    EXPECT_EQ(Form->GFilter->Color(), LocalFilterColor);
    Form->BSearch->Click();
    EXPECT_FALSE(Form->Grid->UseFilter());
    EXPECT_EQ(Form->GFilter->Color(), Form->FilterColor);
    Form->BSearch->Click();
    Form->BFilter->Click();
    EXPECT_FALSE(Form->Grid->UseFilter()) << "BFilter forces the SQL mode";
    EXPECT_TRUE(Form->GFilter->Enabled());
    EXPECT_EQ(Form->GFilter->Color(), Form->FilterColor);
    EXPECT_EQ(Form->GFilter->FixedColor(), Form->FilterColor);

    delete Form.data();

    // A view that is not SQL-filtered starts with local filtering; BFilter disables the row.
    Info->SetSQLFiltered(false);
    const auto other = ShowAsChild(PlainSQL);
    ASSERT_TRUE(Form);
    EXPECT_TRUE(Form->Grid->UseFilter());
    EXPECT_FALSE(Form->BFilter->Visible());
    EXPECT_EQ(Form->GFilter->Color(), LocalFilterColor);
    EXPECT_EQ(Form->LAll->Caption(), QStringLiteral("Toate inregistrarile disponibile pe SERVER"));
    Form->BFilter->Click();
    EXPECT_FALSE(Form->Grid->UseFilter());
    EXPECT_FALSE(Form->GFilter->Enabled());
    EXPECT_EQ(Form->GFilter->Color(), cl3);
    Form->BSearch->Click();
    EXPECT_TRUE(Form->Grid->UseFilter());
    EXPECT_EQ(Form->GFilter->Color(), LocalFilterColor);
    delete Form.data();
}

// An empty SQL filter reads no rows where the view allows none (without the pop-up of the plain
// search form), and every row where it allows one.
// The filter reopens the view, which the grid sorted on its first column when shown.
TEST_F(KvxSearchFormExtTest, AnEmptyFilterReadsNothingUnlessTheViewAllowsIt)
{
    TKvxScriptedBoxes boxes; // the control texts of the filter line
    Info->SetSQLFiltered(true);
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        Info->FiltruVid = allowed;
        const auto wnd = ShowAsChild(FilteredSQL);
        ASSERT_TRUE(Form);
        EXPECT_NO_THROW(Form->GFilter->OnDblClick(Form->GFilter));
        EXPECT_EQ(GetDataViewProps(LastView)->SQLFilterText(),
                  allowed ? QString() : QStringLiteral("1=0"));
        EXPECT_EQ(View().RecordCount(), allowed ? 5 : 0);
        EXPECT_EQ(Form->LAll->Caption(), allowed ? QStringLiteral("Filtru : 5 linii")
                                                 : QStringLiteral("Filtru : 0 linii"));
        EXPECT_TRUE(TimedMessageForm.isNull());
        EXPECT_EQ(Form->BEdit->Enabled(), allowed);
        delete Form.data();
    }
}

// Enter in the grid opens the current record, or adds one when the view has no rows; a
// double-click left of the grid's cells adds, one on them opens. Other keys do nothing.
TEST_F(KvxSearchFormExtTest, EnterAndDoubleClickOpenTheCurrentRecordOrAddOne)
{
    EditThroughNview64();
    TKvxScriptedBoxes boxes;
    QStringList opened;
    const auto expectEditForm = [&] {
        boxes.Runner->Answer([&](TCustomForm &form) {
            opened << (Master->NetState() == dsNetInsert
                           ? QStringLiteral("add")
                           : QStringLiteral("edit %1").arg(Master->Fields()[0]->AsLargeInt()));
            form.SetModalResult(mrCancel);
        });
    };
    const auto wnd = ShowAsChild(PlainSQL);
    ASSERT_TRUE(Form);
    ASSERT_TRUE(View().Locate(QStringLiteral("cod"), QVariant::fromValue(Code32)));
    Form->Grid->SetFocus();

    expectEditForm();
    QTest::keyClick(Form->Grid->Handle(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("edit %1").arg(Code32)});
    QTest::keyClick(Form->Grid->Handle(), Qt::Key_F9);
    EXPECT_EQ(opened.size(), 1) << "only Enter opens";

    opened.clear();
    ASSERT_TRUE(View().Locate(QStringLiteral("cod"), QVariant::fromValue(qint64(12))));
    expectEditForm();
    Form->DoGridDblClick(QPoint(-4, 10));
    expectEditForm();
    Form->DoGridDblClick(QPoint(20, 10));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("add"), QStringLiteral("edit 12")}));
    delete Form.data();

    opened.clear();
    const auto empty = ShowAsChild(EmptySQL);
    ASSERT_TRUE(Form);
    Form->Grid->SetFocus();
    expectEditForm();
    QTest::keyClick(Form->Grid->Handle(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("add")});
    delete Form.data();
}

// Details saves the record it opened (a code beyond 32 bits), Add a new one under the code the
// server gives, Delete asks and deletes on the server; a row the rule keeps (code 100 or
// less) is not even asked about.
TEST_F(KvxSearchFormExtTest, AddDetailsAndDeleteGoThroughTheEditFormToTheServer)
{
    EditThroughNview64();
    TKvxScriptedBoxes boxes(true);
    const auto wnd = ShowAsChild(PlainSQL);
    ASSERT_TRUE(Form);

    ASSERT_TRUE(View().Locate(QStringLiteral("cod"), QVariant::fromValue(Code32)));
    boxes.Runner->Answer([&](TCustomForm &form) {
        EXPECT_EQ(Master->Fields()[0]->AsLargeInt(), Code32);
        Master->NetEdit();
        Master->FieldByName(QStringLiteral("DENUMIRE"))->SetAsString(QStringLiteral("Schimbat"));
        Master->NetPost();
        form.SetModalResult(mrOk);
    });
    Form->BEdit->Click();
    EXPECT_EQ(Name(Code32), QStringLiteral("Schimbat"));
    EXPECT_EQ(Name(7), QStringLiteral("Sapte"));
    EXPECT_EQ(KvxDBSearchBaseForm::CurrentBrowseForm, Form.data());

    boxes.Runner->Answer([&](TCustomForm &form) {
        EXPECT_EQ(Master->NetState(), dsNetInsert);
        Master->FieldByName(QStringLiteral("DENUMIRE"))->SetAsString(QStringLiteral("Nou"));
        Master->NetPost();
        form.SetModalResult(mrOk);
    });
    Form->BAdaug->Click();
    EXPECT_EQ(Name(8589934593), QStringLiteral("Nou"));
    EXPECT_TRUE(Form->HasFocus());

    ASSERT_TRUE(View().Locate(QStringLiteral("cod"), QVariant::fromValue(Code31)));
    ASSERT_TRUE(Form->BDelete->Enabled());
    boxes.Answer(mrYes);
    Form->BDelete->Click();
    EXPECT_EQ(Rows(QStringLiteral("cod = ") + QString::number(Code31)), 0);
    EXPECT_EQ(Rows(QStringLiteral("true")), 5) << "the one added, less the one deleted";
    EXPECT_FALSE(Master->Active());

    ASSERT_TRUE(View().Locate(QStringLiteral("cod"), QVariant::fromValue(qint64(12))));
    EXPECT_FALSE(Form->BDelete->Enabled()) << "the record change ran the rule";
    Form->BDelete->Click();
    EXPECT_EQ(Rows(QStringLiteral("cod = 12")), 1);
    delete Form.data();
}

// In touch mode the pad's Details opens the current record in the edit form, and the keys typed
// on the pad reach the grid.
TEST_F(KvxSearchFormExtTest, ThePadsDetailsOpensTheCurrentRecord)
{
    EditThroughNview64();
    TKvxScriptedBoxes boxes(true);
    const auto wnd = ShowAsChild(PlainSQL);
    ASSERT_TRUE(Form);
    ASSERT_TRUE(View().Locate(QStringLiteral("cod"), QVariant::fromValue(Code32)));
    Form->Grid->SetFocus();
    TouchMode = true;
    const auto off = qScopeGuard([] { TouchMode = false; });
    qint64 opened = 0;
    boxes.Runner->Answer([&](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        EXPECT_EQ(pad.OutPutControl.data(), Form->Grid.data());
        EXPECT_TRUE(pad.BEdit->Enabled());
        PadKeys::Press(pad.BEdit);
    });
    boxes.Runner->Answer([&](TCustomForm &form) {
        opened = Master->Fields()[0]->AsLargeInt();
        form.SetModalResult(mrCancel);
    });
    Form->BTouchScreen->Click();
    EXPECT_EQ(opened, Code32);
    EXPECT_EQ(boxes.Runner->Pending(), 0u);
    delete Form.data();
}

// After a save through the edit form the browse form's direct view refreshes on the record.
// The refresh reopens the view, which the grid sorted on its first column when shown.
TEST_F(KvxSearchFormExtTest, ADirectViewRefreshesAfterTheSave)
{
    EditThroughNview64();
    TKvxScriptedBoxes boxes(true);
    const auto wnd = ShowAsChild(PlainSQL);
    ASSERT_TRUE(Form);
    ASSERT_TRUE(View().Locate(QStringLiteral("cod"), QVariant::fromValue(Code32)));
    boxes.Runner->Answer([&](TCustomForm &form) {
        Master->NetEdit();
        Master->FieldByName(QStringLiteral("DENUMIRE"))->SetAsString(QStringLiteral("Schimbat"));
        EXPECT_NO_THROW(Master->NetPost());
        form.SetModalResult(mrOk);
    });
    Form->BEdit->Click();
    EXPECT_EQ(Name(Code32), QStringLiteral("Schimbat"));
    EXPECT_EQ(View().FieldByName(QStringLiteral("denumire"))->AsString(),
              QStringLiteral("Schimbat"));
    delete Form.data();
}

// The form's settings are saved on close and read at the next showing.
TEST_F(KvxSearchFormExtTest, TheSettingsComeBackAtTheNextShowing)
{
    UseModule();
    ASSERT_NE(Browse(PlainSQL), nullptr);
    TKvxScriptedBoxes boxes;
    boxes.Runner->Answer([](TCustomForm &form) {
        form.SetHeight(377);
        form.SetModalResult(mrCancel);
    });
    EXPECT_EQ(Form->ShowForm(nullptr, 600, 400), mrCancel);
    TKvxXMLControlReader reader;
    reader.SetFileName(KvxSearchFormShared::SettingsFileName(QStringLiteral("ModBrowse_Nbrowse")));
    QString saved;
    reader.ReadProperty(QStringLiteral("Form@ModBrowse_Nbrowse"), QStringLiteral("Height"), saved);
    EXPECT_EQ(saved, QStringLiteral("377"));

    int height = 0;
    boxes.Runner->Answer([&](TCustomForm &form) {
        height = form.Height();
        form.SetModalResult(mrCancel);
    });
    Form->ShowForm(nullptr, 600, 400);
    EXPECT_EQ(height, 377);
}

// Settings that cannot be read are passed over: the form shows, as a child or modally, in its
// designed size.
TEST_F(KvxSearchFormExtTest, SettingsThatCannotBeReadAreSwallowed)
{
    TFailingSettingsScope failing;
    std::unique_ptr<TBrowseTestWnd> wnd;
    EXPECT_NO_THROW(wnd = ShowAsChild(PlainSQL));
    ASSERT_TRUE(Form);
    EXPECT_GT(TFailingSettingsReader::Reads, 0);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Form->Width(), 600);
    EXPECT_EQ(Form->Height(), 400);
    EXPECT_TRUE(Form->BEdit->Enabled()) << "the buttons were enabled after the failed read";
    delete Form.data();

    TKvxScriptedBoxes boxes;
    ASSERT_NE(Browse(PlainSQL), nullptr);
    boxes.Runner->Answer([](TCustomForm &form) { form.SetModalResult(mrCancel); });
    TModalResult result = mrNone;
    EXPECT_NO_THROW(result = Form->ShowForm(nullptr, 600, 400));
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(Form->Height(), 400);
}

// The browse form as a child of the main window, by its grabbed pixels: the buttons of its title,
// toolbar and filter row show their pictures.
TEST_F(KvxSearchFormExtTest, EveryShownButtonPaintsItsPicture)
{
    const auto wnd = ShowAsChild(OrderSQL);
    ASSERT_TRUE(Form);
    Application->ProcessMessages();
    ASSERT_EQ(Form->Parent(), wnd.get());
    for (TKvxGlassButton *button :
         {Form->BClose.data(), Form->BMAx.data(), Form->BAdaug.data(), Form->BEdit.data(),
          Form->BNav.data(), Form->BLog.data(), Form->BDelete.data(), Form->BSearch.data(),
          Form->BFindText.data(), Form->BFindTextNext.data()}) {
        SCOPED_TRACE(button->Name().toStdString());
        ASSERT_TRUE(button->Showing());
        EXPECT_GE(button->Width(), 16);
        EXPECT_GE(button->Height(), 16);
        // A button without a picture, in the same place and size, shows what the face alone
        // paints: the button's own picture must differ from it in a good share of pixels.
        const QImage picture = Shot(button);
        auto *bare = new TKvxGlassButton(Form);
        bare->SetParent(button->Parent());
        bare->SetBoundsRect(button->BoundsRect());
        bare->SetEnabled(button->Enabled());
        bare->BringToFront();
        const QImage face = Shot(bare);
        delete bare;
        ASSERT_EQ(picture.size(), face.size());
        int differing = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                differing += picture.pixel(x, y) != face.pixel(x, y);
        EXPECT_GT(differing, face.width() * face.height() / 20) << "only its face is painted";
    }
}

// The title, the toolbar, the filter row and the grid lie one under the other across the child
// form, each tall enough to be used.
TEST_F(KvxSearchFormExtTest, TheChildFormStacksTitleToolbarFilterRowAndGrid)
{
    const auto wnd = ShowAsChild(OrderSQL);
    ASSERT_TRUE(Form);
    Application->ProcessMessages();
    const QRect client(0, 0, Form->ClientWidth(), Form->ClientHeight());
    const QRect title = InForm(Form->PTitle, Form);
    const QRect toolbar = InForm(Form->Toolbar, Form);
    const QRect filter = InForm(Form->PFilter, Form);
    const QRect filterRow = InForm(Form->GFilter, Form);
    const QRect grid = InForm(Form->Grid, Form);
    for (const QRect &r : {title, toolbar, filter, grid}) {
        // A pixel of frame either side is the panels' edge, not a misplaced part.
        EXPECT_TRUE(client.adjusted(-1, -1, 1, 1).contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in "
            << client.width() << "x" << client.height();
        EXPECT_GE(r.width(), client.width() - 4);
    }
    EXPECT_GE(title.height(), 20);
    EXPECT_GE(toolbar.height(), 28);
    EXPECT_LE(title.bottom(), toolbar.top());
    EXPECT_LE(toolbar.bottom(), filter.top());
    EXPECT_LE(filter.bottom(), grid.top());
    EXPECT_GE(grid.height(), 200);
    // The filter row holds a whole row of cells under the label line.
    EXPECT_TRUE(filter.contains(filterRow));
    EXPECT_GE(filterRow.height(), Form->GFilter->DefaultRowHeight());

    // The grid paints its rows: the picture of its area is not one plain colour.
    const QImage picture = Shot(Form);
    EXPECT_GT(ColourCount(picture.copy(grid)), 3);
    EXPECT_GT(ColourCount(picture.copy(toolbar)), 8) << "the toolbar shows its buttons";
}

#include "kvxsearchformext_test.moc"
