// The browse form as a child of the main window, by its grabbed pixels: the buttons of its title,
// toolbar and filter row show their pictures, and the title, the toolbar, the filter row and the
// grid lie one under the other across the form, each tall enough to be used.

#include "KvxDBTableFixture.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxCtrl32Global.h"
#include "framework/forms/MLCtrl32.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxSearchFormExt.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Screen.h"

#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <optional>

namespace {

// Rows with document codes: the navigator button shows too.
const QString OrderSQL =
    QStringLiteral("SELECT cod AS codcomanda, denumire FROM <owner>.nview64 ORDER BY cod");

class TPaintTestWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;

protected:
    void BuildComponents() override { SetBounds(0, 0, 1000, 700); }
};

QImage Shot(TWinControl *control)
{
    control->Repaint();
    return control->Handle()->grab().toImage();
}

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

class KvxSearchFormExtPaintTest : public KvxDBTablePgTest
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
        g_UseRights = false;
        Info = std::make_unique<TKvxDBDataViewInfo>(nullptr);
        Info->SetName(QStringLiteral("Npaint"));
        Info->SetSQLConnection(Connection);
        Info->SetDetailed(true);
        Info->SetViewMode(vmQuery);
        Info->SetEditMode(TKvxDBEditMode(eoAdd | eoView | eoEdit | eoDelete));
        Info->SetTable(DocTable(QStringLiteral("TMP_FACT"), 1));
        Info->SetSQLText(OrderSQL);
        Wnd.reset(TForm::Create<TPaintTestWnd>(nullptr));
        Wnd->Show();
        TKvxDBDataViewProps *const props = GetDataViewProps(Info->GetView(1));
        props->CreateSearch();
        Form = qobject_cast<TKvxSFormExt *>(props->SearchForm());
        ASSERT_NE(Form, nullptr);
        Form->ShowForm(Wnd.get(), 700, 420);
        Application->ProcessMessages();
    }

    void TearDown() override
    {
        g_UseRights = true;
        delete Form.data();
        Wnd.reset();
        Info.reset();
        Screen->SetMetrics(std::nullopt);
        SetProgramFolder(QString());
        ConfigFolder = SavedConfigFolder;
        KvxDBTablePgTest::TearDown();
    }

    QTemporaryDir Folder;
    QString SavedConfigFolder;
    std::unique_ptr<TKvxDBDataViewInfo> Info;
    std::unique_ptr<TPaintTestWnd> Wnd;
    QPointer<TKvxSFormExt> Form;
};

} // namespace

TEST_F(KvxSearchFormExtPaintTest, EveryShownButtonPaintsItsPicture)
{
    ASSERT_EQ(Form->Parent(), Wnd.get());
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

TEST_F(KvxSearchFormExtPaintTest, TheChildFormStacksTitleToolbarFilterRowAndGrid)
{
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

#include "kvxsearchformextpaint_test.moc"
