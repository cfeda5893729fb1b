// Pads, dialogs and the board's selection on a real display: the mouse and keys go through the X
// server, and the window manager and the window system decide where the focus is.
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxMiscCtrl.h"
#include "framework/controls/KvxPanels.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/FindText.h"
#include "framework/grid/KvxAlphaKeys.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxEditMiniFilter.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/grid/SelColor.h"
#include "framework/shell/KvxGraphTools.h"
#include "framework/shell/KvxWindows.h"
#include "framework/shell/PozaFrm.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "support/XDoTool.h"
#include "tests/framework/StartupModules.h"
#include "tests/framework/x11/AtRest.h"
#include "toolkit/WaitFor.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A form holding one edit, and a runner that answers the modal windows the test opens.
class SmallWindowsX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MLCtrl32Init();
        StartModule(QStringLiteral("KvxAlphaKeys"));
        // The pads keep their size and place in the settings folder: the test's own.
        SavedConfigFolder = ConfigFolder;
        ConfigFolder = Settings.path() + u'/';
        Form.reset(TForm::Create<TForm>(nullptr));
        Form->SetBounds(120, 100, 420, 220);
        Edit = new TKvxActiveEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(20, 20, 160, 24);
        Form->Show();
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    void TearDown() override
    {
        EXPECT_EQ(Runner->Pending(), 0u);
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << Runner->Unanswered().join(u' ').toStdString();
        SetModalRunner(nullptr);
        Form.reset();
        StopModule(QStringLiteral("KvxAlphaKeys"));
        ConfigFolder = SavedConfigFolder;
        MLCtrl32Done();
    }

    QTemporaryDir Settings;
    QString SavedConfigFolder;
    std::unique_ptr<TForm> Form;
    TKvxActiveEdit *Edit = nullptr;
    TScriptedModalRunner *Runner = nullptr;
};

// Keys pressed with the mouse type into the edit that shows the value: the first replaces the
// whole value, since a key takes no focus from the edit. Escape on the keyboard closes the pad.
TEST_F(SmallWindowsX11, TheNumberPadReplacesTheValueAndEscapeClosesIt)
{
    Edit->SetText(QStringLiteral("42"));
    Runner->Answer([&](TCustomForm &shown) {
        auto &pad = dynamic_cast<TFrmAlphaKeys &>(shown);
        ASSERT_TRUE(WaitFor([&] { return Edit->Focused(); })) << "the edit did not get the focus";
        ASSERT_TRUE(WaitUntilAtRest(pad.NumKeys[7]));
        for (TKvxGlassButton *key : {pad.NumKeys[7], pad.bpctx, pad.NumKeys[5]})
            XDoTool::ClickAt(CentreOf(key));
        const QString typed = QStringLiteral("7") + FormatSettings.DecimalSeparator + u'5';
        EXPECT_TRUE(WaitFor([&] { return Edit->Text() == typed; }, 10000))
            << Edit->Text().toStdString();
        EXPECT_TRUE(Edit->Focused());
        XDoTool::ClickAt(CentreOf(pad.bentery));
        ASSERT_TRUE(WaitFor([&] { return pad.ModalResult() != mrNone; }, 10000));
    });
    QString text;
    EXPECT_EQ(TFrmAlphaKeys::Execute(QStringLiteral("Suma"), false, true, Edit, nullptr, text,
                                     nullptr, QString(), false),
              mrOk);
    EXPECT_EQ(Edit->Text(), QStringLiteral("7") + FormatSettings.DecimalSeparator + u'5');

    Runner->Answer([&](TCustomForm &shown) {
        ASSERT_TRUE(WaitFor([&] { return Edit->Focused(); }));
        XDoTool::Keys({QStringLiteral("Escape")});
        ASSERT_TRUE(WaitFor([&] { return shown.ModalResult() != mrNone; }, 10000))
            << "Escape did not close the pad";
    });
    EXPECT_EQ(TFrmAlphaKeys::Execute(QStringLiteral("Suma"), false, true, Edit, nullptr, text,
                                     nullptr, QString(), false),
              mrCancel);
}

// The search bar reads "<", "V", "^", ">", "Enter", the filler and "Esc" from left to right on
// the screen; Escape on the keyboard closes it.
TEST_F(SmallWindowsX11, TheSearchBarKeysStandInTheirOrder)
{
    Runner->Answer([&](TCustomForm &shown) {
        auto &pad = dynamic_cast<TFrmAlphaKeys &>(shown);
        // Escape goes to the window the window manager made active.
        ASSERT_TRUE(WaitFor([&] { return pad.Handle()->isActiveWindow(); }));
        ASSERT_NE(pad.pFiller, nullptr);
        const std::vector<TControl *> order = {pad.bleftX,  pad.bdownx,  pad.bupx,   pad.BRightX,
                                               pad.benterx, pad.pFiller, pad.bCancel};
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_LT(order[i - 1]->ClientToScreen(QPoint(0, 0)).x(),
                      order[i]->ClientToScreen(QPoint(0, 0)).x())
                << order[i - 1]->Name().toStdString() << " is not left of "
                << order[i]->Name().toStdString();
        XDoTool::Keys({QStringLiteral("Escape")});
        ASSERT_TRUE(WaitFor([&] { return shown.ModalResult() != mrNone; }, 10000))
            << "Escape did not close the search bar";
    });
    QString search = AlphaKeysSearchText;
    EXPECT_EQ(TFrmAlphaKeys::Execute(QStringLiteral("Cauta"), false, false, Edit, nullptr, search,
                                     nullptr, QString(), false),
              mrCancel);
}

// The column filter editor takes the keys as it opens, without a click: a typed value and Enter
// write the filter, Escape leaves the cell as it was.
TEST_F(SmallWindowsX11, TheFilterEditorTakesTheKeysAsItOpens)
{
    auto *row = new TKvxStringGrid(Form.get());
    row->SetParent(Form.get());
    row->SetBounds(10, 60, 380, 30);
    row->SetColCount(3);
    row->SetRowCount(1);
    row->SetFixedRows(0);
    row->SetFixedCols(0);
    row->SetCol(1);
    const struct
    {
        const char *Typed;
        const char *Key;
        const char *Cell;
    } cases[] = {{"100", "Return", "=100"}, {"5", "Escape", "=100"}};
    for (const auto &c : cases) {
        Runner->Answer([&](TCustomForm &shown) {
            auto &dialog = dynamic_cast<TEditMiniFilterForm &>(shown);
            ASSERT_TRUE(WaitFor([&] { return dialog.EEgal->Focused(); }))
                << "the first edit did not get the focus";
            XDoTool::Type(QLatin1String(c.Typed));
            ASSERT_TRUE(
                WaitFor([&] { return dialog.EEgal->Text() == QLatin1String(c.Typed); }, 10000));
            XDoTool::Keys({QLatin1String(c.Key)});
            ASSERT_TRUE(WaitFor([&] { return dialog.ModalResult() != mrNone; }, 10000))
                << c.Key << " did not end the dialog";
        });
        ShowMiniFilter(row, QStringLiteral("Suma"), 1);
        EXPECT_EQ(row->Cells(1, 0), QLatin1String(c.Cell)) << c.Key;
    }
}

// The list dialog's find box (F4) takes the keys as it opens, without a click: the typed text
// stands in the box, Enter finds the row, and the list chooses it after Escape closed the box.
TEST_F(SmallWindowsX11, TheListDialogsFindBoxTakesTheKeysAsItOpens)
{
    StartModule(QStringLiteral("FindText"));
    const auto stop = qScopeGuard([] { StopModule(QStringLiteral("FindText")); });
    TKvxListDlg list(nullptr);
    for (const char *text : {"Alfa", "Beta", "Gama"})
        list.Add(QString::fromLatin1(text), nullptr);
    bool found = false;
    Runner->Answer([&](TCustomForm &shown) {
        auto &dialog = dynamic_cast<TKvxListDialogFrm &>(shown);
        ASSERT_TRUE(WaitFor([&] { return dialog.Grid->Focused(); })) << "the list has no keys";
        XDoTool::Keys({QStringLiteral("F4")});
        ASSERT_TRUE(WaitFor([&] { return found; }, 30000)) << "the find box did not do its part";
        ASSERT_TRUE(WaitFor([&] { return dialog.Grid->Focused(); })) << "the list got no keys back";
        XDoTool::Keys({QStringLiteral("Return")});
        ASSERT_TRUE(WaitFor([&] { return dialog.ModalResult() != mrNone; }, 10000));
    });
    Runner->Answer([&](TCustomForm &shown) {
        auto &find = dynamic_cast<TFrmFindText &>(shown);
        ASSERT_TRUE(WaitFor([&] { return find.Handle()->isActiveWindow(); }));
        XDoTool::Type(QStringLiteral("gam"));
        ASSERT_TRUE(WaitFor(
            [&] { return find.Combo->Text().compare(u"gam", Qt::CaseInsensitive) == 0; }, 10000))
            << "typed into the find box: \"" << find.Combo->Text().toStdString() << '"';
        XDoTool::Keys({QStringLiteral("Return")});
        EXPECT_TRUE(
            WaitFor([&] { return find.SearchSGrid() && find.SearchSGrid()->Row() == 2; }, 10000));
        XDoTool::Keys({QStringLiteral("Escape")});
        ASSERT_TRUE(WaitFor([&] { return find.ModalResult() != mrNone; }, 10000));
        found = true;
    });
    EXPECT_EQ(list.Execute(nullptr), 2) << "the row found is the one chosen";
}

// In touch mode the list dialog opens with its search bar, which has the keyboard: the letters
// typed search the list and Enter chooses the row found.
TEST_F(SmallWindowsX11, TheListDialogsSearchBarTakesTheKeysInTouchMode)
{
    TKvxListDlg list(nullptr);
    for (const char *text : {"Alfa", "Beta", "Gama"})
        list.Add(QString::fromLatin1(text), nullptr);
    TouchMode = true;
    const auto offTouch = qScopeGuard([] { TouchMode = false; });
    TKvxListDialogFrm *dialog = nullptr;
    bool barDone = false;
    // The list lets its posted click open the bar, and waits for the bar's answer.
    Runner->Answer([&](TCustomForm &shown) {
        dialog = dynamic_cast<TKvxListDialogFrm *>(&shown);
        EXPECT_TRUE(WaitFor([&] { return barDone; }, 30000)) << "the bar did not open";
    });
    Runner->Answer([&](TCustomForm &shown) {
        ASSERT_TRUE(WaitFor([&] { return shown.Handle()->isActiveWindow(); }));
        ASSERT_NE(dialog, nullptr);
        XDoTool::Type(QStringLiteral("Gam"));
        EXPECT_TRUE(WaitFor([&] { return dialog->Grid->Row() == 2; }, 10000))
            << "the typed letters did not search the list";
        XDoTool::Keys({QStringLiteral("Return")});
        EXPECT_TRUE(WaitFor([&] { return shown.ModalResult() != mrNone; }, 10000))
            << "Enter did not end the bar";
        barDone = true;
    });
    EXPECT_EQ(list.Execute(nullptr), 2);
}

class TBandWnd : public TKvxMainWnd
{
public:
    using TKvxMainWnd::TKvxMainWnd;

protected:
    void BuildComponents() override
    {
        SetKind(mService);
        SetBounds(60, 60, 640, 480);
    }
};

// A band drawn from lower right to upper left selects what it encloses, as one drawn the other
// way does.
TEST_F(SmallWindowsX11, TheBoardBandSelectsWhicheverWayItIsDrawn)
{
    std::unique_ptr<TBandWnd> wnd(TForm::Create<TBandWnd>(nullptr));
    wnd->Show();
    ASSERT_TRUE(WaitFor([&] { return wnd->Handle()->isActiveWindow(); }));
    TABO_Obj board(wnd.get(), nullptr, false, true);
    wnd->ABO_Obj = &board;
    TKvxGraph *inside = board.AddTileAt(QPoint(150, 150));
    inside->SetBounds(150, 150, 60, 40);
    TKvxGraph *outside = board.AddTileAt(QPoint(400, 300));
    outside->SetBounds(400, 300, 60, 40);
    board.EditLevelDEXECUTE(nullptr);

    const QPoint lowerRight = wnd->ClientToScreen(QPoint(260, 240));
    const QPoint upperLeft = wnd->ClientToScreen(QPoint(120, 120));
    for (const auto &[from, to] : {std::pair{lowerRight, upperLeft}, {upperLeft, lowerRight}}) {
        board.SelectItems(0, 0, 0, 0);
        XDoTool::DragFromTo(from, to);
        EXPECT_TRUE(WaitFor([&] { return inside->Selectat(); }, 10000));
        EXPECT_FALSE(outside->Selectat());
        EXPECT_EQ(wnd->FResizeCursor, nullptr);
    }
    wnd->ABO_Obj = nullptr;
}

class TDateWnd : public TKvxMainWnd
{
public:
    using TKvxMainWnd::TKvxMainWnd;

protected:
    void BuildComponents() override { SetKind(mDate); }
};

// The word mark right of the month arrows shows whole or not at all: in a window too narrow for
// it before the module switch nothing of it peeks round the switch, a wide window shows it.
TEST_F(SmallWindowsX11, TheWordMarkShowsWholeOrNotBesideTheModuleSwitch)
{
    const bool hadSource = GlobalImageSource != nullptr;
    InitKvxImageSource();
    for (const auto &[width, shown] : {std::pair{900, false}, {1400, true}}) {
        std::unique_ptr<TDateWnd> wnd(TForm::Create<TDateWnd>(nullptr));
        wnd->Constraints()->MaxWidth = 0;
        wnd->SetBounds(0, 0, width, 300);
        wnd->Show();
        ASSERT_TRUE(WaitFor([&] { return wnd->Handle()->isVisible(); }));
        const QPoint origin(wnd->Left(), wnd->Top());
        const QRect bar = wnd->GetItemBoundRect(ibrTitleBar).translated(-origin);
        const QRect arrow = wnd->GetItemBoundRect(ibrLunaNext).translated(-origin);
        const QRect box = wnd->FModulCB->PlaceIn(width);
        // The switch's own two boxes: the current module's left of its bounding rectangle.
        const QRect moduleSwitch = box.adjusted(-box.width() - 1, -1, 1, 1);
        const QImage seen = wnd->Handle()->grab().toImage();
        const QRgb ground = seen.pixel(arrow.right() + 2, bar.top() + bar.height() / 2);
        int marks = 0;
        // Inside the bar's top and bottom lines.
        for (int y = bar.top() + 2; y < bar.bottom() - 4; ++y)
            for (int x = arrow.right() + 4; x <= moduleSwitch.right(); ++x)
                if (!moduleSwitch.contains(x, y) && seen.pixel(x, y) != ground)
                    ++marks;
        EXPECT_EQ(marks > 0, shown) << width << " px: " << marks << " marked pixels";
    }
    if (!hadSource)
        DoneKvxImageSource();
}

// The colour picker's top row reads the edit button, the value panel and the pick button from
// the left, the current colour and close at the right.
TEST_F(SmallWindowsX11, TheColourPickerRowStandsInItsOrder)
{
    std::unique_ptr<TESelColor> picker(TForm::Create<TESelColor>(nullptr));
    const std::vector<TControl *> order = {picker->BEdit, picker->Panel1, picker->BPick,
                                           picker->BColor, picker->BClose};
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->Left(), order[i]->Left()) << order[i]->Name().toStdString();
}

// Zooming out with Ctrl and the wheel shrinks the shown picture's area with the picture, so no
// scroll range is left over half-empty content; a photograph and a drawing alike.
TEST_F(SmallWindowsX11, ThePictureViewerAreaFollowsTheZoom)
{
    QImage picture(3000, 2000, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString photograph = Settings.filePath(QStringLiteral("mare.jpg"));
    ASSERT_TRUE(picture.save(photograph));
    const QString drawing = Settings.filePath(QStringLiteral("mare.svg"));
    {
        QFile file(drawing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3000\" height=\"2000\">"
                   "<rect width=\"3000\" height=\"2000\" fill=\"darkgreen\"/></svg>");
    }
    for (const QString &file : {photograph, drawing}) {
        SCOPED_TRACE(file.toStdString());
        Runner->Answer([&](TCustomForm &shown) {
            auto &viewer = dynamic_cast<TFrmPoza &>(shown);
            ASSERT_TRUE(WaitFor([&] { return viewer.Handle()->isVisible(); }));
            const int before = viewer.Poza->Width();
            EXPECT_EQ(before, viewer.Poza->Picture()->Width());
            XDoTool::Run(XDoTool::MoveTo(CentreOf(viewer.ScrollArea)) +
                         QStringList{QStringLiteral("keydown"), QStringLiteral("ctrl"),
                                     QStringLiteral("click"), QStringLiteral("5"),
                                     QStringLiteral("keyup"), QStringLiteral("ctrl")});
            EXPECT_TRUE(WaitFor([&] { return viewer.Poza->Picture()->Width() < before; }, 10000));
            EXPECT_EQ(viewer.Poza->Width(), viewer.Poza->Picture()->Width());
            EXPECT_EQ(viewer.Poza->Height(), viewer.Poza->Picture()->Height());
            const QImage pixels = viewer.Poza->Picture()->Graphic()->ToImage();
            EXPECT_EQ(pixels.width(), viewer.Poza->Width());
            EXPECT_GT(QColor(pixels.pixel(pixels.width() / 2, pixels.height() / 2)).green(), 80);
            viewer.SetModalResult(mrOk);
        });
        ShowPictureViewer(file, QString(), QStringLiteral("Poza"), nullptr, nullptr);
    }
}

// A forged progressive JPEG of a few hundred bytes that declares 10000 x 10000 pixels opens an
// empty viewer whose panel says, in the interface's language and whole on the screen, which
// picture was not loaded and why.
TEST_F(SmallWindowsX11, ThePictureViewerSaysWhyAPictureWasNotLoaded)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPEG");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(small));
    }
    const qsizetype frame = data.indexOf(QByteArray("\xFF\xC2", 2));
    ASSERT_GT(frame, 0);
    qToBigEndian<quint16>(10000, data.data() + frame + 5);
    qToBigEndian<quint16>(10000, data.data() + frame + 7);
    const QString forged = Settings.filePath(QStringLiteral("fals.jpg"));
    {
        QFile file(forged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    Runner->Answer([&](TCustomForm &shown) {
        auto &viewer = dynamic_cast<TFrmPoza &>(shown);
        ASSERT_TRUE(WaitFor([&] { return viewer.Handle()->isVisible(); }));
        EXPECT_EQ(viewer.Poza->Picture()->Graphic(), nullptr);
        const QString said = viewer.PanelMsg->Caption();
        EXPECT_EQ(said.toStdString(),
                  QStringLiteral("Imaginea %1 nu a fost incarcata: declara 10000 x 10000 pixeli in "
                                 "numai %2 octeti: este deteriorata")
                      .arg(forged)
                      .arg(data.size())
                      .toStdString());
        // As the window manager placed it: the sentence fits in the panel, on the screen.
        TBitmap measure(1, 1);
        measure.Canvas()->Font()->Assign(viewer.PanelMsg->Font());
        EXPECT_LE(measure.Canvas()->TextWidth(said), viewer.PanelMsg->Width());
        const QRect onScreen(viewer.PanelMsg->ClientToScreen(QPoint(0, 0)),
                             QSize(viewer.PanelMsg->Width(), viewer.PanelMsg->Height()));
        EXPECT_TRUE(QRect(0, 0, Screen->Width(), Screen->Height()).contains(onScreen))
            << onScreen.x() << "," << onScreen.y() << " " << onScreen.width();
        viewer.SetModalResult(mrOk);
    });
    ShowPictureViewer(forged, QString(), QStringLiteral("Poza"), nullptr, nullptr);
}

// Alt and a letter press the form's button with that mark also from a field that refuses the
// letter, as a number field or a list searching by letters does.
TEST_F(SmallWindowsX11, AltAndALetterReachTheFormFromAFieldThatRefusesLetters)
{
    Edit->OnKeyPress = [](QObject *, QChar &key) {
        if (key.isLetter())
            key = QChar();
    };
    auto *modific = new TButton(Form.get());
    modific->SetParent(Form.get());
    modific->SetBounds(20, 120, 100, 28);
    modific->SetCaption(QStringLiteral("&Modific"));
    int clicks = 0;
    modific->OnClick = [&clicks](QObject *) { ++clicks; };
    XDoTool::ClickAt(CentreOf(Edit));
    ASSERT_TRUE(WaitFor([&] { return Edit->Focused(); }));
    XDoTool::Keys({QStringLiteral("alt+m")});
    EXPECT_TRUE(WaitFor([&] { return clicks == 1; }, 10000));
    EXPECT_TRUE(Edit->Focused());
}

// The timed stop sign shows the sign and what lies under the notice around it: the pictures' key
// colour (magenta) shows nowhere, neither inside the ellipse nor round the sign. The notice stands
// beside the form, on the bare screen.
TEST_F(SmallWindowsX11, TheTimedStopSignShowsNoKeyColour)
{
    const bool hadSource = GlobalImageSource != nullptr;
    InitKvxImageSource();
    const QRect area(Form->ClientToScreen(QPoint(Form->Width() + 40, 40)), QSize(160, 90));
    ShowTimedMessage(50, nullptr, area.topLeft(), area.width(), area.height(), faceStopMark);
    const QPointer<TKvxTimeMessageForm> notice = TimedMessageForm;
    ASSERT_TRUE(notice);
    int red = 0;
    int key = 0;
    const auto look = [&] {
        const QImage seen = QGuiApplication::primaryScreen()
                                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                .toImage();
        red = key = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) {
                const QColor c = seen.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                    ++red;
                if (c.red() > 180 && c.blue() > 180 && c.green() < 140)
                    ++key;
            }
        return red > 100;
    };
    EXPECT_TRUE(WaitFor(look, 10000)) << "the sign did not show";
    EXPECT_EQ(key, 0) << "pixels of the key colour show";
    delete notice.data();
    if (!hadSource)
        DoneKvxImageSource();
}

} // namespace
