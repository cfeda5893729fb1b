// The owner-drawn tab controls: the face's recolouring, the metrics, the painted tabs and
// captions, hover, the disabled-tab veto, the recorder line, the tab sheet's designer clicks,
// the menu tab bar and the first show's lists.
#include "DesignerEntries.h"
#include "OpenDesignSurface.h"
#include "SelColorPicker.h"
#include "TranslationEditorLog.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/forms/KvxForms.h"
#include "framework/shell/KvxWindows.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"
#include "tests/support/PublishedWalk.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/RecorderLines.h"

#include <memory>

namespace {

// The alpha byte is forced to opaque because QImage::pixel returns 0xFF there for an RGB32 image;
// without it equal colours could compare as different.
QRgb Rgb(TColor colour)
{
    return ColorToQColor(colour).rgb() | 0xFF000000u;
}

// A face of the usual layout in plain colours: the top four rows outer, then each column's
// body (normal, hot, selected) in a colour of its own.
std::unique_ptr<TBitmap> StripedFace(int width, int height)
{
    auto face = std::make_unique<TBitmap>();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&image);
    // Integer division, so the selected column takes what is left over: a width of 216 gives three
    // columns of 72, a width of 8 gives 2, 2 and 4.
    const int third = width / 3;
    p.fillRect(0, 4, third, height - 4, QColor(0xFF, 0, 0));
    p.fillRect(third, 4, third, height - 4, QColor(0, 0xFF, 0));
    p.fillRect(2 * third, 4, width - 2 * third, height - 4, QColor(0, 0, 0xFF));
    p.end();
    face->AssignImage(image);
    return face;
}

// Gives each test a form of its own and lends it the global face pictures, which are put back
// afterwards. A test normally calls UseFace, then MakeTabs, then drives the control by messages
// and reads pixels from Shot. The form owns the control and its sheets, so the raw pointers kept
// here are valid no longer than the form.
class TabCtrl : public testing::Test
{
protected:
    // The designer's drop, selection, launch and chooser, as its start-up installs them.
    TDesignerEntries Entries;
    static void SetUpTestSuite()
    {
        // The image source must exist before the first SetUp, which reads the face pictures from
        // it. The suite's tear-down undoes these steps in reverse order.
        InitKvxImageSource();
        InitDesignModule();
        RegisterKvxTabCtrl32Classes();
    }
    static void TearDownTestSuite()
    {
        DoneDesignModule();
        DoneKvxImageSource();
    }
    void SetUp() override
    {
        TKvxFacesImageProvider *faces = GlobalImageSource->FacesImg();
        SavedFaces = {faces->FacesImageList[faceTabCtrl], faces->FacesImageList[faceMenuTabCtrl]};
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(10, 10, 500, 300);
        // None of the striped faces has this colour, so a pixel of the parent's colour can be told
        // from one of the face's own.
        Form->SetColor(TColor(0x336699));
    }
    void TearDown() override
    {
        Tabs = nullptr;
        Form.reset();
        TKvxFacesImageProvider *faces = GlobalImageSource->FacesImg();
        faces->FacesImageList[faceTabCtrl] = SavedFaces[0];
        faces->FacesImageList[faceMenuTabCtrl] = SavedFaces[1];
        // These switches are globals that tests here turn on. They are reset even after a failed
        // assertion, so the next test starts with recording, translation and the designer off.
        ScriptRecorderOn = false;
        TranslationMode = false;
        DesignerActive = false;
        DesignSingleSelect = true;
        DesignDropKind = 0;
        DesignForm = nullptr;
    }
    // Every tab control made from now on loads this face.
    void UseFace(TBitmap *face)
    {
        TKvxFacesImageProvider *faces = GlobalImageSource->FacesImg();
        faces->FacesImageList[faceTabCtrl] = face;
        faces->FacesImageList[faceMenuTabCtrl] = face;
    }
    // A 400 x 200 control at (0, 0) with pages named by captions.
    TKvxTabCtrl32 *MakeTabs(const QStringList &captions)
    {
        Tabs = new TKvxTabCtrl32(Form.get());
        Tabs->SetName(QStringLiteral("Tabs"));
        Tabs->SetParent(Form.get());
        Tabs->SetBounds(0, 0, 400, 200);
        for (const QString &caption : captions) {
            auto *sheet = new TKvxTabSheet(Form.get());
            sheet->SetPageControl(Tabs);
            sheet->SetCaption(caption);
            Sheets.push_back(sheet);
        }
        return Tabs;
    }
    QImage Shot(TWinControl *control)
    {
        // The form is shown first so that the control has its final layout when it is grabbed.
        // RGB32 makes the pixels opaque, as qRgb and Rgb() give them.
        Form->Show();
        return control->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    void MoveOver(int tab)
    {
        const QPoint at = Tabs->TabRect(tab).center();
        Tabs->Perform(WM_MOUSEMOVE, 0, PointToLParam(at));
    }
    void ClickTab(int tab)
    {
        const QPoint at = Tabs->TabRect(tab).center();
        // The press carries the left button's flag and the release does not, because Windows
        // reports the buttons still held after the event.
        Tabs->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(at));
        Tabs->Perform(WM_LBUTTONUP, 0, PointToLParam(at));
    }
    void CtrlTab(bool back = false)
    {
        // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with Shift, so the way back needs a
        // key of its own as well as the modifier.
        QKeyEvent event(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        QCoreApplication::sendEvent(Tabs->Handle(), &event);
    }

    // A QPointer turns null if its bitmap is destroyed during the test, so the tear-down cannot
    // put a dangling pointer back into the global list.
    std::array<QPointer<TBitmap>, 2> SavedFaces;
    std::unique_ptr<TForm> Form;
    TKvxTabCtrl32 *Tabs = nullptr;
    std::vector<TKvxTabSheet *> Sheets;
};

} // namespace

TEST(TabFaceKeys, ShadesOfTheInnerColour)
{
    // The first three step from white towards the inner colour, the rest towards the darker
    // 2M - 255 ($ADADAD), the last all the way.
    const TColor expected[] = {0xF4F4F4, 0xEAEAEA, 0xE0E0E0, 0xD1D1D1,
                               0xCBCBCB, 0xC1C1C1, 0xADADAD};
    // The order is that of the replacements, not of the x positions: 68 and 69 come after 71. It
    // matters because a later key reads what the earlier replacements left.
    const int xs[] = {1, 2, 3, 67, 71, 68, 69};
    const auto keys = TabFaceKeys(0xD6D6D6);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].X, xs[i]);
        EXPECT_EQ(keys[i].Colour, expected[i]) << "key x " << xs[i];
    }
    // 0x20 is 32, and 2 * 32 - 255 is below zero, so the result is held at 0 instead of wrapping
    // round.
    EXPECT_EQ(TabFaceKeys(0x202020)[6].Colour, 0) << "the darker colour stops at black";
}

TEST_F(TabCtrl, RecolouringReadsEachKeyAfterThePreviousReplacement)
{
    // The picture's keys all differ: each lands on its own shade.
    MakeTabs({QStringLiteral("Unu")});
    ASSERT_NE(Tabs->Face(), nullptr);
    for (const TTabFaceKey &key : TabFaceKeys(0xD6D6D6))
        EXPECT_EQ(Tabs->Face()->Canvas()->Pixels(key.X, TabFaceKeyRow), key.Colour)
            << "key x " << key.X;

    // Keys of one colour: the first replacement turns them all into its shade, which the next
    // key then reads, and so on down to the last.
    auto face = StripedFace(216, 40);
    // Only the key positions are used here and below; the colours that come with them are ignored.
    // The shades expected are those of 0xD6D6D6, the inner colour a new control starts with.
    for (const TTabFaceKey &key : TabFaceKeys(0))
        face->Canvas()->SetPixels(key.X, TabFaceKeyRow, 0x123456);
    UseFace(face.get());
    auto *same = new TKvxTabCtrl32(Form.get());
    for (const TTabFaceKey &key : TabFaceKeys(0))
        EXPECT_EQ(same->Face()->Canvas()->Pixels(key.X, TabFaceKeyRow), 0xADADAD);
}

TEST_F(TabCtrl, MetricsFollowTheSizesAndThePages)
{
    auto face = StripedFace(216, 40);
    UseFace(face.get());
    struct Case
    {
        const char *Name;
        int TabHSize;
        int Pages;
        int TabHeight;
        int TabWidth;
    };
    // With the face 40 high, 25 is raised to 40 - 12 = 28, while 50 is kept. With no size set the
    // height is 34, 6 less than the face. The width is an equal share of the 400 pixels less 2:
    // 400 / 5 - 2 = 78, 400 / 2 - 2 = 198.
    const Case cases[] = {
        {"default height, five pages", 0, 5, 34, 78},
        {"height at least the face's less 12", 25, 2, 28, 198},
        {"a larger height stands", 50, 4, 50, 98},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // MakeTabs just appends, so without this the colour check below would still go through the
        // sheets of the case before.
        Sheets.clear();
        QStringList captions;
        for (int i = 0; i < c.Pages; ++i)
            captions << QStringLiteral("P%1").arg(i);
        TKvxTabCtrl32 *tabs = MakeTabs(captions);
        tabs->SetTabHSize(c.TabHSize);
        Shot(tabs);
        EXPECT_EQ(tabs->TabHeight(), c.TabHeight);
        EXPECT_EQ(tabs->TabWidth(), c.TabWidth);
        for (TKvxTabSheet *sheet : Sheets)
            EXPECT_EQ(sheet->Color(), tabs->MiddleColor()) << "the pages wear the inner colour";
        // The next case makes another control named Tabs on the same form, and two components of
        // one owner cannot share a name.
        delete tabs;
    }
}

TEST_F(TabCtrl, TabsAreCutFromTheFaceColumnOfTheirState)
{
    // 570 pixels: thirds of 190 and ninths of 63; the selected column starts at x = 380.
    auto face = StripedFace(570, 40);
    UseFace(face.get());
    // The captions are empty so that no text falls on the pixels sampled in the middle of the
    // tabs.
    MakeTabs({QString(), QString(), QString()});
    // With tab 1 hot and tab 2 selected, tab 0 is left normal, so one picture shows all three
    // states.
    MoveOver(1);
    Tabs->SetTabIndex(2);
    const QImage shot = Shot(Tabs);
    EXPECT_EQ(Tabs->MisterColor(), Form->Color()) << "the outer colour is the parent's";
    // Samples five pixels above the tab's lower edge, in the body's colour and well away from the
    // outer rows at the top of the face.
    const auto middleOf = [&](int tab) {
        const QRect r = Tabs->TabRect(tab);
        return shot.pixel(r.center().x(), r.bottom() - 5);
    };
    EXPECT_EQ(middleOf(0), qRgb(0xFF, 0, 0)) << "normal";
    // The hot body holds the inner probe point, so it took the inner colour.
    EXPECT_EQ(middleOf(1), Rgb(Tabs->MiddleColor())) << "hot";
    EXPECT_EQ(middleOf(2), qRgb(0, 0, 0xFF)) << "selected";
    // Every slice of the tab is cut from its column: its right cap too.
    const QRect selected = Tabs->TabRect(2);
    EXPECT_EQ(shot.pixel(selected.right() - 1, selected.bottom() - 5), qRgb(0, 0, 0xFF));
    EXPECT_EQ(shot.pixel(1, 1), Rgb(Form->Color())) << "the band above the tabs";
}

TEST_F(TabCtrl, AFaceTooNarrowToSliceFillsTheTabWithTheOuterColour)
{
    // Eight pixels give a ninth of 0 in whole numbers, so the slices would have no width to copy
    // from.
    auto face = StripedFace(8, 40);
    UseFace(face.get());
    MakeTabs({QStringLiteral("Unu"), QStringLiteral("Doi")});
    const QImage shot = Shot(Tabs);
    const QRect tab = Tabs->TabRect(1);
    EXPECT_EQ(shot.pixel(tab.left() + 2, tab.top() + 2), Rgb(Form->Color()));
}

TEST_F(TabCtrl, WithoutAFacePictureTheToolkitDraws)
{
    UseFace(nullptr);
    MakeTabs({QStringLiteral("Unu"), QStringLiteral("Doi")});
    EXPECT_EQ(Tabs->Face(), nullptr);
    // The height asked for has no effect here: the toolkit's 22 stays, neither 30 nor a value
    // worked out from a face.
    Tabs->SetTabHSize(30);
    EXPECT_EQ(Tabs->TabHeight(), 22) << "no metrics without a face";
    const QImage shot = Shot(Tabs);
    EXPECT_FALSE(shot.isNull());
    ClickTab(1);
    EXPECT_EQ(Tabs->TabIndex(), 1);
}

TEST_F(TabCtrl, CaptionsShowTheAcceleratorUnlessTheTabIsDisabled)
{
    auto face = StripedFace(216, 40);
    // A face of one light colour, so text pixels stand out.
    face->Canvas()->Brush()->SetColor(clWhite);
    face->Canvas()->FillRect(QRect(0, 0, 216, 40));
    UseFace(face.get());
    // The first two captions are the same, so a difference in their colours can come only from the
    // disabled sheet or from the first tab being current.
    MakeTabs({QStringLiteral("&WWW"), QStringLiteral("&WWW"), QStringLiteral("Alt")});
    Tabs->TitleFont()->SetSize(14);
    Tabs->TitleFont()->SetColor(clBlack);
    Sheets[1]->SetTabEnabled(false);
    const QImage shot = Shot(Tabs);
    // Counts exact matches. Smoothed letter edges are blends of two colours and do not count, so
    // the checks ask for more than 10 pixels, which the larger font helps to give, or for none at
    // all.
    const auto count = [&](int tab, TColor colour) {
        const QRect r = Tabs->TabRect(tab);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += shot.pixel(x, y) == Rgb(colour);
        return n;
    };
    EXPECT_GT(count(0, Tabs->ShortcutColor()), 10) << "the accelerator in the shortcut colour";
    EXPECT_GT(count(0, clBlack), 10) << "the rest in the title font's colour";
    EXPECT_EQ(count(1, Tabs->ShortcutColor()), 0);
    EXPECT_GT(count(1, clBtnShadow), 10) << "a disabled caption is all in the shadow colour";
    EXPECT_EQ(count(1, clBlack), 0);
}

TEST_F(TabCtrl, HoverMakesOneTabHotUntilTheMouseLeaves)
{
    auto face = StripedFace(216, 40);
    UseFace(face.get());
    MakeTabs({QString(), QString(), QString()});
    const auto bodyOf = [&](const QImage &shot, int tab) {
        const QRect r = Tabs->TabRect(tab);
        return shot.pixel(r.center().x(), r.bottom() - 5);
    };
    Shot(Tabs);
    MoveOver(1);
    EXPECT_EQ(Tabs->HotTab(), 1);
    MoveOver(2);
    EXPECT_EQ(Tabs->HotTab(), 2);
    QImage shot = Shot(Tabs);
    EXPECT_EQ(bodyOf(shot, 1), qRgb(0xFF, 0, 0)) << "the previous hot tab is normal again";
    // The point that took the inner colour on the 570-pixel face lies in that face's hot column, x
    // 190 to 379. Here the hot column is x 72 to 143, so the point falls outside it and the green
    // is still there.
    EXPECT_EQ(bodyOf(shot, 2), qRgb(0, 0xFF, 0));
    Tabs->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Tabs->HotTab(), -1);
    shot = Shot(Tabs);
    EXPECT_EQ(bodyOf(shot, 2), qRgb(0xFF, 0, 0));
}

TEST_F(TabCtrl, ADisabledTabCannotBecomeCurrentByClickKeyOrCode)
{
    MakeTabs({QStringLiteral("&Unu"), QStringLiteral("&Doi"), QStringLiteral("&Trei"),
              QStringLiteral("&Patru")});
    Sheets[1]->SetTabEnabled(false);
    Form->Show();
    Tabs->SetFocus();
    Form->SetActiveControl(Tabs);

    ClickTab(1);
    EXPECT_EQ(Tabs->TabIndex(), 0) << "a click";
    Tabs->SetTabIndex(1);
    EXPECT_EQ(Tabs->TabIndex(), 0) << "TabIndex in code";
    Tabs->SetActivePageIndex(1);
    EXPECT_EQ(Tabs->ActivePageIndex(), 0) << "ActivePageIndex in code";
    // Asking for no page is refused too, both by the setter and through the published property, so
    // the first page stays current.
    Tabs->SetActivePageIndex(-1);
    SetPropAsString(Tabs, QStringLiteral("ActivePageIndex"), QStringLiteral("-1"));
    EXPECT_EQ(Tabs->ActivePageIndex(), 0) << "no page at all";
    // The lower-case letter stands for the capital in the caption: accelerators ignore case, as
    // the u further down also shows.
    Form->Perform(CM_DIALOGCHAR, u'd');
    EXPECT_EQ(Tabs->TabIndex(), 0) << "its accelerator";
    // The move is refused, not carried on to the next enabled tab: from tab 0 the selection does
    // not skip to tab 2.
    CtrlTab();
    EXPECT_EQ(Tabs->TabIndex(), 0) << "Ctrl+Tab onto it";

    // The tab under the resting mouse has no say: only the one that would become current.
    Tabs->SetTabIndex(2);
    ASSERT_EQ(Tabs->TabIndex(), 2);
    MoveOver(1);
    CtrlTab();
    EXPECT_EQ(Tabs->TabIndex(), 3) << "Ctrl+Tab to the next enabled tab";
    CtrlTab(true);
    EXPECT_EQ(Tabs->TabIndex(), 2) << "Ctrl+Shift+Tab back";
    Form->Perform(CM_DIALOGCHAR, u'u');
    EXPECT_EQ(Tabs->TabIndex(), 0) << "an enabled tab's accelerator";

    Sheets[1]->SetTabEnabled(true);
    ClickTab(1);
    EXPECT_EQ(Tabs->TabIndex(), 1);
}

TEST_F(TabCtrl, RecordsTheSelectedTabWithItsCaptionQuoted)
{
    Form->SetName(QStringLiteral("frmTest"));
    const RecorderLines recorder(false);
    // The second caption has what the recorder must treat: the ampersand and the # are dropped and
    // each quote is doubled, so the line holds 'Pagina ''a 2'''.
    MakeTabs({QStringLiteral("Unu"), QStringLiteral("&Pagina 'a #2'"), QStringLiteral("Trei")});

    Tabs->SetTabIndex(1);
    EXPECT_TRUE(recorder.Lines().isEmpty()) << "recording is off";
    ScriptRecorderOn = true;
    Tabs->SetTabIndex(0);
    ClickTab(1);
    // Recording is still on, but with this flag set the change to tab 2 adds no third line.
    Tabs->FaraAddWiz = true;
    Tabs->SetTabIndex(2);
    EXPECT_EQ(
        recorder.Lines(),
        QStringList({"  ExecuteForm(Aliases.KXQ.frmTest,'Tabs', '0', 'Unu'); //ActivePageIndex",
                     "  ExecuteForm(Aliases.KXQ.frmTest,'Tabs', '1', 'Pagina ''a 2'''); "
                     "//ActivePageIndex"}));
}

TEST_F(TabCtrl, ASheetDropsOnlyWhileADesignerIsOpenOverAForm)
{
    // A drop disarms the armed kind; the surface makes nothing on a form it does not edit.
    MakeTabs({QStringLiteral("Unu")});
    TKvxTabSheet *sheet = Sheets[0];
    // What the band meets is selected; kind 12 shows no mark.
    for (auto [name, rect] : {std::pair{"Inside", QRect(25, 45, 10, 10)},
                              std::pair{"Outside", QRect(60, 70, 10, 10)}}) {
        auto *child = new TPanel(Form.get());
        child->SetName(QString::fromLatin1(name));
        child->SetParent(sheet);
        child->SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
        child->SetTag(12);
    }
    const auto press = [&](QPoint at, WPARAM keys = MK_LBUTTON) {
        sheet->Perform(WM_LBUTTONDOWN, keys, PointToLParam(at));
        sheet->Perform(WM_LBUTTONUP, 0, PointToLParam(at));
    };

    // The conditions are met one at a time: an armed kind alone, then an active designer, then a
    // design form. The kind returns to 0 at the last step, which is how a drop is recognised here.
    DesignDropKind = 3;
    press({10, 10});
    EXPECT_EQ(DesignDropKind, 3) << "a kind left armed, no designer";
    DesignerActive = true;
    press({10, 10});
    EXPECT_EQ(DesignDropKind, 3) << "no design form";
    TOpenDesignSurface open;
    DesignForm = open.Surface.get();
    press({10, 10});
    EXPECT_EQ(DesignDropKind, 0) << "dropped";
    // The double click comes first, then its own press, which does nothing.
    DesignDropKind = 3;
    sheet->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, PointToLParam({10, 10}));
    sheet->Perform(WM_LBUTTONUP, 0, PointToLParam({10, 10}));
    EXPECT_EQ(DesignDropKind, 3) << "the press of a double click";
    // The double click holds back just its own press; the next ordinary one drops again.
    press({10, 10});
    EXPECT_EQ(DesignDropKind, 0);

    // Ctrl+left in multi-select mode hands the dragged rectangle to the designer.
    DesignDropKind = 0;
    DesignSingleSelect = false;
    // The drag goes left and down, so its corners must be put in order: it covers x 20 to 50 and y
    // 40 to 60. Inside, at 25, 45, lies within that; Outside, at 60, 70, does not. The move
    // carries no Ctrl flag, so the key matters only at the press.
    sheet->Perform(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, PointToLParam({50, 40}));
    EXPECT_TRUE(sheet->InSelect());
    sheet->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointToLParam({20, 60}));
    sheet->Perform(WM_LBUTTONUP, 0, PointToLParam({20, 60}));
    EXPECT_FALSE(sheet->InSelect());
    EXPECT_EQ(open.Selected(), QStringList{"Inside"});
}

TEST_F(TabCtrl, TheMenuTabBarWearsItsModuleTheme)
{
    auto face = StripedFace(216, 40);
    UseFace(face.get());
    auto *main = new TKvxMainWnd(nullptr);
    std::unique_ptr<TKvxMainWnd> owner(main);
    // The theme is looked up by the module's kind: kind 0 goes with DesignObjects[0] below, so the
    // two numbers must change together.
    main->SetKind(static_cast<TKvxModuleKind>(0));
    auto *bar = new TKvxMenuTabCtrl32(main);
    EXPECT_EQ(bar->TipTab(), 0);
    EXPECT_EQ(bar->Align(), alTop);
    EXPECT_TRUE(bar->IsMenuTab());
    const TDesignObj *theme = DesignObjects[0];
    ASSERT_NE(bar->Face(), nullptr);
    // ColorToRGB turns a possible system colour into plain RGB, which is what a pixel read from
    // the canvas holds.
    EXPECT_EQ(bar->Face()->Canvas()->Pixels(0, 0), ColorToRGB(theme->StartTabInactivColor));
    EXPECT_EQ(bar->Face()->Canvas()->Pixels(TabFaceInnerX, TabFaceInnerY),
              ColorToRGB(theme->StartTabColor));
    // At x 1 an ordinary tab control would show the first key's shade; here the red of the striped
    // face is still there.
    EXPECT_EQ(bar->Face()->Canvas()->Pixels(1, TabFaceKeyRow), clRed)
        << "its face is not recoloured";
}

TEST_F(TabCtrl, TheRightButtonPicksTheOuterColourOrTranslatesThePage)
{
    TPickerSession picker;
    picker.Pick(0x00C000);
    TTranslationEditorLog editors(picker.Runner);
    MakeTabs({QStringLiteral("Unu")});
    Sheets[0]->SetName(QStringLiteral("tsUnu"));
    Form->SetName(QStringLiteral("frmTabs")); // the translation file's name
    const LPARAM at = PointToLParam({100, 100});
    Tabs->Perform(WM_RBUTTONDOWN, MK_RBUTTON, at);
    Tabs->Perform(WM_RBUTTONUP, 0, at);
    EXPECT_EQ(Tabs->MisterColor(), 0x00C000);
    // Picking the outer colour also sets the inner one, worked out from it and not picked
    // separately.
    EXPECT_EQ(Tabs->MiddleColor(), LightenColor(0x00C000, 20));
    EXPECT_TRUE(editors.Opened.isEmpty());

    TranslationMode = true;
    editors.Expect();
    // The press alone opens the editor, so no release is sent. The expectation has to be in place
    // before it.
    Tabs->Perform(WM_RBUTTONDOWN, MK_RBUTTON, at);
    EXPECT_EQ(editors.Opened, QStringList{"TFrmKvxTrad tsUnu.Caption"})
        << "the active page is translated";
}

TEST_F(TabCtrl, ReadsAndWritesItsPublishedPropertiesByName)
{
    for (const char *name : {"TKvxTabCtrl32", "TKvxTabSheet", "TKvxMenuTabCtrl32"}) {
        SCOPED_TRACE(name);
        // The classes are made by name, which works because the suite's set-up registered them.
        // They get no owner, so the unique_ptr is what destroys them.
        std::unique_ptr<TComponent> made(FindClass(QLatin1String(name)).Create(nullptr));
        ASSERT_NE(made, nullptr);
        QStringList failures;
        published_walk::WalkProperties(made.get(), made.get(), QString(), failures);
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    }
    MakeTabs({QStringLiteral("Unu")});
    SetPropAsString(Tabs, QStringLiteral("MiddleColor"), QStringLiteral("clSilver"));
    EXPECT_EQ(Tabs->MiddleColor(), clSilver);
    SetPropAsString(Tabs, QStringLiteral("Caption"), QStringLiteral("Altul"));
    EXPECT_EQ(Sheets[0]->Caption(), QStringLiteral("Altul")) << "the active page's caption";
}

namespace {

// A form that builds its controls in code, with a page control holding one page, for the lists
// filled on its first show.
class TTabsForm : public TKvxForm
{
public:
    using TKvxForm::TKvxForm;
    TKvxTabCtrl32 *Tabs = nullptr;
    TKvxTabSheet *Sheet = nullptr;

protected:
    void BuildComponents() override
    {
        SetBounds(10, 10, 300, 200);
        Tabs = new TKvxTabCtrl32(this);
        // The names matter: the lists made at the first show are searched by ControlName.
        Tabs->SetName(QStringLiteral("Tabs"));
        Tabs->SetParent(this);
        Sheet = new TKvxTabSheet(this);
        Sheet->SetName(QStringLiteral("Sheet"));
        Sheet->SetPageControl(Tabs);
    }
};

} // namespace

TEST_F(TabCtrl, TheFirstShowFilesTheControlAndItsPage)
{
    std::unique_ptr<TTabsForm> form(TForm::Create<TTabsForm>(nullptr));
    form->SetName(QStringLiteral("FrmTabs"));
    form->Show();
    EXPECT_EQ(form->Taburi->IndexOfObject(form->Tabs), 0);
    QStringList parents;
    for (form->ParentsTbl->First(); !form->ParentsTbl->Eof(); form->ParentsTbl->Next())
        parents << form->ParentsTbl->FieldByName(QStringLiteral("ControlName"))->AsString();
    // Sorted so that the check does not depend on the order in which the controls were filed. The
    // form itself is among the parents.
    parents.sort();
    EXPECT_EQ(parents, QStringList({"FrmTabs", "Sheet", "Tabs"}));
    EXPECT_FALSE(
        form->ControlsTbl->Locate(QStringLiteral("ControlName"), QStringLiteral("Sheet"), {}))
        << "a page is a container, not a control";
}
