// The main window's client area: the background checked by pixel (gradient, plain colour and
// face pictures by size), the slice kept for the transparent panels, the size and place
// messages, and the board selection drawn with the mouse on a real board.

#include "KvxMainWndFixture.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/shell/KvxGraphTools.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Screen.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class TClientTestWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;
    static inline TKvxModuleKind NextKind = mRestaurant;
    static inline QSize NextClient{400, 255};

protected:
    void BuildComponents() override
    {
        SetKind(NextKind);
        // The client area lies inside a one-pixel frame and below the 46-pixel bar.
        SetBounds(100, 80, NextClient.width() + 2, NextClient.height() + 48);
    }
};

// A face picture filled with Fill, marked at (0, 0) and with its edge pixel (1, height - 1).
std::unique_ptr<TBitmap> Face(int width, int height)
{
    auto face = std::make_unique<TBitmap>(width, height);
    if (width == 0 || height == 0)
        return face;
    face->Canvas()->Brush()->SetColor(RGB(0, 0, 200));
    face->Canvas()->FillRect(QRect(0, 0, width, height));
    face->Canvas()->SetPixels(0, 0, RGB(255, 0, 255));
    face->Canvas()->SetPixels(1, height - 1, RGB(0, 200, 0));
    return face;
}

constexpr TColor kClientFill = RGB(0, 0, 200);
constexpr TColor kMark = RGB(255, 0, 255);
constexpr TColor kEdge = RGB(0, 200, 0);

class KvxWindowsClientTest : public KvxMainWndFixture
{
protected:
    void SetUp() override
    {
        KvxMainWndFixture::SetUp();
        TDesignObj *design = DesignObjects[mRestaurant];
        SavedColors = {design->StartBkColor, design->EndBkColor};
        SavedFaces = GlobalImageSource->FacesImg()->FacesImageList;
    }
    void TearDown() override
    {
        DesignObjects[mRestaurant]->StartBkColor = SavedColors.first;
        DesignObjects[mRestaurant]->EndBkColor = SavedColors.second;
        GlobalImageSource->FacesImg()->FacesImageList = SavedFaces;
        KvxMainWndFixture::TearDown();
    }
    std::unique_ptr<TClientTestWnd> Make(TKvxModuleKind kind, QSize client)
    {
        TClientTestWnd::NextKind = kind;
        TClientTestWnd::NextClient = client;
        auto wnd = std::unique_ptr<TClientTestWnd>(TForm::Create<TClientTestWnd>(nullptr));
        wnd->Show();
        QApplication::processEvents();
        return wnd;
    }
    // The client area's picture.
    static QImage Client(TKvxMainWnd &wnd)
    {
        const QImage whole = wnd.Handle()->grab().toImage();
        return whole.copy(QRect(QPoint(1, 47), QSize(wnd.ClientWidth(), wnd.ClientHeight())));
    }
    static TColor At(const QImage &image, int x, int y)
    {
        return QColorToColor(image.pixelColor(x, y));
    }
    void UseFace(TKvxFacesKindType kind, TBitmap *face)
    {
        GlobalImageSource->FacesImg()->FacesImageList[kind] = face;
    }
    std::pair<TColor, TColor> SavedColors;
    decltype(TKvxFacesImageProvider::FacesImageList) SavedFaces;
};

} // namespace

TEST_F(KvxWindowsClientTest, GradientStepsOnePerRowOnWindowAndSlice)
{
    DesignObjects[mRestaurant]->StartBkColor = RGB(0, 0, 0);
    DesignObjects[mRestaurant]->EndBkColor = RGB(255, 0, 0);
    auto wnd = Make(mRestaurant, QSize(400, 255));
    const QImage client = Client(*wnd);
    ASSERT_EQ(client.height(), 255);
    ASSERT_EQ(wnd->MainSlice->Width(), 60);
    ASSERT_EQ(wnd->MainSlice->Height(), 255);
    // A new colour opens its band one row late: rows 0 and 1 are black, then one step a row.
    for (int y = 0; y < 255; ++y) {
        const TColor expected = RGB(std::max(0, y - 1), 0, 0);
        ASSERT_EQ(At(client, 200, y), expected) << y;
        ASSERT_EQ(At(client, 0, y), expected) << y;
        ASSERT_EQ(wnd->MainSlice->Canvas()->Pixels(30, y), expected) << y;
    }
}

TEST_F(KvxWindowsClientTest, EqualColoursFillWindowAndSlice)
{
    DesignObjects[mRestaurant]->StartBkColor = RGB(10, 120, 130);
    DesignObjects[mRestaurant]->EndBkColor = RGB(10, 120, 130);
    auto wnd = Make(mRestaurant, QSize(300, 200));
    const QImage client = Client(*wnd);
    for (const QPoint p : {QPoint(0, 0), QPoint(299, 199), QPoint(150, 100)})
        EXPECT_EQ(At(client, p.x(), p.y()), RGB(10, 120, 130)) << p.x() << "," << p.y();
    EXPECT_EQ(wnd->MainSlice->Canvas()->Pixels(59, 199), RGB(10, 120, 130));
}

TEST_F(KvxWindowsClientTest, FacePicturesBySize)
{
    // A 10 x 10 picture stands for the colour of its pixel (1, 9).
    auto tiny = Face(10, 10);
    UseFace(faceMain, tiny.get());
    {
        auto wnd = Make(mDate, QSize(300, 200));
        const QImage client = Client(*wnd);
        for (const QPoint p : {QPoint(0, 0), QPoint(299, 199), QPoint(5, 5)})
            EXPECT_EQ(At(client, p.x(), p.y()), kEdge) << p.x() << "," << p.y();
    }

    // 1024 x 300: centred across and repeated downwards, the sides in the edge colour.
    auto wide = Face(1024, 300);
    UseFace(faceService, wide.get());
    {
        auto wnd = Make(mService, QSize(1200, 700));
        const QImage client = Client(*wnd);
        EXPECT_TRUE(wnd->TileBmp);
        for (const int y : {0, 300, 600})
            EXPECT_EQ(At(client, 88, y), kMark) << y;
        EXPECT_EQ(At(client, 88 + 1023, 10), kClientFill);
        EXPECT_EQ(At(client, 87, 10), kEdge);
        EXPECT_EQ(At(client, 88 + 1024, 10), kEdge);
    }

    // 1024 x 700: drawn once, centred both ways.
    auto tall = Face(1024, 700);
    UseFace(faceService, tall.get());
    {
        auto wnd = Make(mService, QSize(1200, 800));
        const QImage client = Client(*wnd);
        EXPECT_FALSE(wnd->TileBmp);
        EXPECT_EQ(At(client, 88, 50), kMark);
        EXPECT_EQ(At(client, 88, 49), kEdge);
        EXPECT_EQ(At(client, 88, 750), kEdge);
        EXPECT_EQ(At(client, 300, 749), kClientFill);
    }

    // Narrower than 800: tiled from the corner when low, one row with the edge colour below
    // when at least 600 high.
    auto tile = Face(100, 60);
    UseFace(faceService, tile.get());
    {
        auto wnd = Make(mService, QSize(250, 130));
        const QImage client = Client(*wnd);
        for (const QPoint p : {QPoint(0, 0), QPoint(100, 60), QPoint(200, 120)})
            EXPECT_EQ(At(client, p.x(), p.y()), kMark) << p.x() << "," << p.y();
    }
    auto column = Face(100, 600);
    UseFace(faceService, column.get());
    {
        auto wnd = Make(mService, QSize(250, 650));
        const QImage client = Client(*wnd);
        EXPECT_EQ(At(client, 200, 0), kMark);
        EXPECT_EQ(At(client, 200, 599), kClientFill);
        EXPECT_EQ(At(client, 10, 620), kEdge);
    }
}

TEST_F(KvxWindowsClientTest, EmptyOrSmallFaceFallsBackToTheGradient)
{
    const TDesignObj *design = DesignObjects[mService];
    for (const QSize size : {QSize(0, 0), QSize(25, 20)}) {
        auto face = Face(size.width(), size.height());
        UseFace(faceService, face.get());
        auto wnd = Make(mService, QSize(200, 100));
        const QImage client = Client(*wnd);
        EXPECT_EQ(At(client, 100, 0), ColorToRGB(design->StartBkColor)) << size.width();
    }
}

TEST_F(KvxWindowsClientTest, SizeAndPlaceMessages)
{
    UseFace(faceService, nullptr);
    auto wnd = Make(mService, QSize(400, 300));
    wnd->SetBounds(100, 80, 602, 448);
    EXPECT_EQ(wnd->MaxRightChild(), 600);
    EXPECT_EQ(wnd->MaxBottomChild(), 400);

    // Pushed above the screen's top, the window comes back maximised.
    wnd->SetTop(-20);
    EXPECT_EQ(wnd->WindowState(), wsMaximized);

    // A second list window takes the main form along, to the place it goes to.
    auto main = Make(mDate, QSize(300, 200));
    auto liste = Make(mListe, QSize(300, 200));
    Application->SetMainForm(main.get());
    ASSERT_TRUE(liste->Active());
    liste->SetBounds(150, 120, 500, 400);
    EXPECT_EQ(main->BoundsRect(), QRect(150, 120, 500, 400));
    // Inactive, it moves alone.
    main->Hide();
    main->Show();
    QApplication::processEvents();
    ASSERT_FALSE(liste->Active());
    liste->SetBounds(10, 10, 500, 400);
    EXPECT_EQ(main->BoundsRect(), QRect(150, 120, 500, 400));
    Application->SetMainForm(nullptr);
}

TEST_F(KvxWindowsClientTest, BoardSelectionByMouse)
{
    UseFace(faceService, nullptr);
    auto wnd = Make(mService, QSize(400, 300));

    // Without a board nothing starts.
    wnd->DoMouseDown(mbLeft, {}, 10, 10);
    EXPECT_FALSE(wnd->FInSelect);
    wnd->DoMouseUp(mbLeft, {}, 10, 10);

    TABO_Obj board(wnd.get(), nullptr, false, true);
    wnd->ABO_Obj = &board;
    TKvxGraph *inside = board.AddTileAt(QPoint(50, 50));
    inside->SetBounds(50, 50, 40, 40);
    TKvxGraph *outside = board.AddTileAt(QPoint(200, 200));
    outside->SetBounds(200, 200, 40, 40);
    // A locked board starts no band.
    wnd->DoMouseDown(mbLeft, {}, 20, 30);
    EXPECT_FALSE(wnd->FInSelect);
    wnd->DoMouseUp(mbLeft, {}, 20, 30);
    board.EditLevelDEXECUTE(nullptr);
    // The right button never starts a selection.
    wnd->DoMouseDown(mbRight, {}, 10, 10);
    EXPECT_EQ(wnd->FResizeCursor, nullptr);
    wnd->DoMouseUp(mbRight, {}, 10, 10);

    wnd->DoMouseDown(mbLeft, {}, 20, 30);
    ASSERT_TRUE(wnd->FInSelect);
    auto *band = qobject_cast<TKvxResizeCursor *>(wnd->FResizeCursor.data());
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->BoundsRect(), QRect(20, 30, 1, 1));
    wnd->Perform(WM_MOUSEMOVE, 0, PointToLParam(QPoint(120, 100)));
    EXPECT_EQ(band->BoundsRect(), QRect(20, 30, 100, 70));
    wnd->DoMouseUp(mbLeft, {}, 120, 100);
    EXPECT_EQ(wnd->FResizeCursor, nullptr);
    EXPECT_FALSE(wnd->FInSelect);
    EXPECT_TRUE(inside->Selectat());
    EXPECT_FALSE(outside->Selectat());
    EXPECT_EQ(board.SelectedCount(), 1);
    wnd->ABO_Obj = nullptr;
}

#include "kvxwindowsclient_test.moc"
