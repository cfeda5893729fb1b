// The themed action menus: the module kind handed down the owners, the colours of every part
// and state by pixel, and the right press of translation mode, all driven by real mouse events.

#include "ControlShot.h"
#include "TranslationEditorLog.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/shell/KvxActionMainMenu.h"
#include "framework/shell/KvxWindows.h"
#include "platform/toolkit/Forms.h"
#include "support/MouseInput.h"

#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

QPoint Centre(const TControl *control)
{
    return control->ClientToScreen(QPoint(control->Width() / 2, control->Height() / 2));
}

void Press(TControl *control, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *widget = control->Parent()->Handle();
    TestMouse::Click(widget, Centre(control), button);
}

void Hover(TControl *control)
{
    TestMouse::Send(control->Parent()->Handle(), QEvent::MouseMove, Centre(control), Qt::NoButton);
}

// The colours of a control's pixels on its windowed parent's picture.
QSet<QRgb> ColoursOf(TControl *control, const QRect &part = {})
{
    TWinControl *parent = control->Parent();
    const QImage image = parent->Handle()->grab().toImage();
    const QPoint origin = control->ClientOrigin() - parent->Handle()->mapToGlobal(QPoint(0, 0));
    const QRect area = part.isNull() ? QRect(0, 0, control->Width(), control->Height()) : part;
    QSet<QRgb> found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            found.insert(image.pixel(origin + QPoint(x, y)) & 0xFFFFFF);
    return found;
}

QRgb PixelOf(TControl *control, const QPoint &p)
{
    const QSet<QRgb> one = ColoursOf(control, QRect(p, QSize(1, 1)));
    return *one.begin();
}

class KvxActionMainMenuTest : public testing::Test
{
protected:
    // The suite starts what the themes need and stops only what it started, so that later
    // suites find the modules as they were.
    static void SetUpTestSuite()
    {
        startedTexts = !MLCtrl32;
        if (startedTexts)
            MLCtrl32Init();
        startedImages = !GlobalImageSource;
        if (startedImages)
            InitKvxImageSource();
        startedDesign = !DesignObjects[0];
        if (startedDesign)
            InitDesignModule();
    }
    static void TearDownTestSuite()
    {
        if (startedDesign)
            DoneDesignModule();
        if (startedImages)
            DoneKvxImageSource();
        if (startedTexts)
            MLCtrl32Done();
    }
    static inline bool startedTexts = false;
    static inline bool startedImages = false;
    static inline bool startedDesign = false;
    void SetUp() override
    {
        // Colours that tell every part apart.
        for (TKvxModuleKind kind : {mDate, mListe}) {
            TDesignObj *d = DesignObjects[kind];
            saved.push_back({d->MainMenuFontColor, d->MainMenuSelFontColor, d->SubMenuColor,
                             d->SubMenuFontColor, d->SubMenuSelColor, d->SubMenuSelFontColor});
            d->MainMenuFontColor = kind == mDate ? 0x102030 : 0x112233;
            d->MainMenuSelFontColor = kind == mDate ? 0x00D0FF : 0x00C0EE;
            d->SubMenuColor = kind == mDate ? 0xE0E0E0 : 0xD0D0D0;
            d->SubMenuFontColor = kind == mDate ? 0x400000 : 0x300000;
            d->SubMenuSelColor = kind == mDate ? 0x7F3000 : 0x6F2000;
            d->SubMenuSelFontColor = kind == mDate ? 0xFFFFFF : 0xF0F0F0;
        }
    }
    void TearDown() override
    {
        TranslationMode = false;
        int i = 0;
        for (TKvxModuleKind kind : {mDate, mListe}) {
            TDesignObj *d = DesignObjects[kind];
            d->MainMenuFontColor = saved[i].main;
            d->MainMenuSelFontColor = saved[i].mainSel;
            d->SubMenuColor = saved[i].sub;
            d->SubMenuFontColor = saved[i].subFont;
            d->SubMenuSelColor = saved[i].subSel;
            d->SubMenuSelFontColor = saved[i].subSelFont;
            ++i;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A bar on form with "&Fisier" (Deschide, -, Salveaza (disabled), Bifat (checked)) and
    // "&Ajutor" (Despre).
    TKvxActionMainMenuBar *MakeBar(TForm *form)
    {
        auto *manager = new TActionManager(form);
        auto *bar = new TKvxActionMainMenuBar(form);
        bar->SetParent(form);
        TActionBarItem *barItem = manager->AddActionBar(bar);
        const auto action = [&](const QString &caption) {
            auto *a = new TAction(form);
            a->SetCaption(caption);
            a->SetActionList(manager);
            a->OnExecute = [this, caption](QObject *) { ran << caption; };
            return a;
        };
        TActionClientItem *file = barItem->Items()->Add();
        file->SetCaption(QStringLiteral("&Fisier"));
        file->Items()->Add()->SetAction(action(QStringLiteral("&Deschide")));
        file->Items()->Add()->SetCaption(QStringLiteral("-"));
        TAction *save = action(QStringLiteral("&Salveaza"));
        save->SetEnabled(false);
        file->Items()->Add()->SetAction(save);
        TAction *checked = action(QStringLiteral("&Bifat"));
        checked->SetChecked(true);
        file->Items()->Add()->SetAction(checked);
        TActionClientItem *help = barItem->Items()->Add();
        help->SetCaption(QStringLiteral("&Ajutor"));
        help->Items()->Add()->SetAction(action(QStringLiteral("&Despre")));
        return bar;
    }

    struct Colours
    {
        TColor main, mainSel, sub, subFont, subSel, subSelFont;
    };
    std::vector<Colours> saved;
    QStringList ran;
};

} // namespace

TEST_F(KvxActionMainMenuTest, KindPassesDownTheOwnersAndAPlainFormGivesDate)
{
    TForm plain(nullptr);
    plain.SetBounds(0, 0, 300, 200);
    TKvxActionMainMenuBar *bar = MakeBar(&plain);
    plain.Show();
    EXPECT_EQ(bar->Kind(), mDate);
    EXPECT_EQ(bar->Color(), 0x727272);
    auto *button = qobject_cast<TKvxCustomMenuButton *>(bar->ActionControls(0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Kind(), mDate);
    EXPECT_EQ(button->MenuTrackingColor(), clMenuTracking);
    Press(button);
    auto *popup = qobject_cast<TKvxCustomActionPopupMenu *>(bar->ChildPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Kind(), mDate);
    auto *item = qobject_cast<TKvxMenuItem *>(popup->ActionControls(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Kind(), mDate);
    bar->CloseMenu();

    std::unique_ptr<TKvxMainWnd> wnd(TForm::Create<TKvxMainWnd>(nullptr));
    wnd->SetKind(mListe);
    TKvxActionMainMenuBar *listBar = MakeBar(wnd.get());
    wnd->Show();
    EXPECT_EQ(listBar->Kind(), mListe);
    EXPECT_EQ(qobject_cast<TKvxCustomMenuButton *>(listBar->ActionControls(1))->Kind(), mListe);
    Press(listBar->ActionControls(1));
    auto *listPopup = qobject_cast<TKvxCustomActionPopupMenu *>(listBar->ChildPopup());
    ASSERT_NE(listPopup, nullptr);
    EXPECT_EQ(listPopup->Kind(), mListe);
    EXPECT_EQ(listPopup->Color(), DesignObjects[mListe]->SubMenuColor);
    EXPECT_EQ(qobject_cast<TKvxMenuItem *>(listPopup->ActionControls(0))->Kind(), mListe);
    listBar->CloseMenu();

    // Parts made outside the chain take mDate.
    TKvxMenuItem loose(&plain);
    EXPECT_EQ(loose.Kind(), mDate);
    TKvxCustomMenuButton looseButton(wnd.get());
    EXPECT_EQ(looseButton.Kind(), mDate);
}

TEST_F(KvxActionMainMenuTest, ColoursPerItemStateByPixel)
{
    const TDesignObj &d = *DesignObjects[mDate];
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    TKvxActionMainMenuBar *bar = MakeBar(&form);
    form.Show();

    // A hot button: text in the selected font colour, the frame one line at x = 1.
    auto *button = qobject_cast<TKvxCustomMenuButton *>(bar->ActionControls(0));
    const QSet<QRgb> idle = ColoursOf(button);
    EXPECT_FALSE(idle.contains(RgbOf(d.MainMenuSelFontColor)));
    EXPECT_FALSE(idle.contains(RgbOf(d.MainMenuFontColor))) << "no frame while idle";
    Hover(button);
    EXPECT_TRUE(ColoursOf(button).contains(RgbOf(d.MainMenuSelFontColor)));
    EXPECT_EQ(ColoursOf(button, QRect(1, 0, 1, button->Height())),
              QSet<QRgb>{RgbOf(d.MainMenuFontColor)});
    EXPECT_NE(PixelOf(button, QPoint(0, 2)), RgbOf(d.MainMenuFontColor));
    EXPECT_NE(PixelOf(button, QPoint(2, 2)), RgbOf(d.MainMenuFontColor));

    Press(button);
    TCustomActionPopupMenu *popup = bar->ChildPopup();
    ASSERT_NE(popup, nullptr);
    TCustomActionControl *open = popup->ActionControls(0);
    TCustomActionControl *separator = popup->ActionControls(1);
    TCustomActionControl *disabled = popup->ActionControls(2);
    auto *checked = qobject_cast<TKvxMenuItem *>(popup->ActionControls(3));
    Hover(open);
    ASSERT_TRUE(open->Selected());

    // The pop-up's frame ring inside its edge is the selected colour.
    const QImage frame = popup->Handle()->grab().toImage();
    EXPECT_EQ(frame.pixel(1, 1) & 0xFFFFFF, RgbOf(d.SubMenuSelColor));

    // Selected: its face in the selected colour with grey lines above and below, one pixel
    // narrower on the right; the text in the selected font colour.
    const int w = open->Width();
    const int h = open->Height();
    EXPECT_EQ(PixelOf(open, QPoint(w / 2, 0)), RgbOf(0x808080));
    EXPECT_EQ(PixelOf(open, QPoint(w / 2, h - 1)), RgbOf(0x808080));
    EXPECT_EQ(PixelOf(open, QPoint(w - 10, h / 2)), RgbOf(d.SubMenuSelColor));
    EXPECT_NE(PixelOf(open, QPoint(w - 1, 0)), RgbOf(0x808080)) << "one pixel narrower";
    EXPECT_TRUE(ColoursOf(open).contains(RgbOf(d.SubMenuSelFontColor)));

    // Unselected and enabled: the menu's colour and font colour.
    Hover(checked);
    const QSet<QRgb> plain = ColoursOf(open);
    EXPECT_TRUE(plain.contains(RgbOf(d.SubMenuColor)));
    EXPECT_TRUE(plain.contains(RgbOf(d.SubMenuFontColor)));
    EXPECT_FALSE(plain.contains(RgbOf(d.SubMenuSelColor)));

    // Disabled and unselected: the text (and its shadow) in the menu's own colour.
    EXPECT_EQ(ColoursOf(disabled), QSet<QRgb>{RgbOf(d.SubMenuColor)});

    // The separator: one line in the emphasised menu colour across the middle, from x = 1.
    const TColor sep = EmphasizeColor(d.SubMenuColor, 10, 2);
    EXPECT_EQ(checked->SepColor(), sep);
    const int middle = separator->Height() / 2;
    EXPECT_EQ(ColoursOf(separator, QRect(1, middle, separator->Width() - 1, 1)),
              QSet<QRgb>{RgbOf(sep)});
    EXPECT_EQ(PixelOf(separator, QPoint(0, middle)), RgbOf(d.SubMenuColor));
    EXPECT_EQ(PixelOf(separator, QPoint(5, middle - 1)), RgbOf(d.SubMenuColor));

    // Checked and selected: the glyph square filled in the selected colour with the chevron in
    // the main menu's selected font colour, and the 4 x 4 mark in the menu colour 10 pixels
    // from the right.
    const int ch = checked->Height();
    const int cw = checked->Width();
    const QSet<QRgb> glyph = ColoursOf(checked, QRect(1, 1, 19, ch - 2));
    EXPECT_TRUE(glyph.contains(RgbOf(d.MainMenuSelFontColor)));
    EXPECT_TRUE(glyph.contains(RgbOf(d.SubMenuSelColor)));
    const QRect mark(cw - 16, ch / 2 - 3, 7, 6);
    EXPECT_TRUE(ColoursOf(checked, mark).contains(RgbOf(d.SubMenuColor)));
    // Checked, unselected: the mark in the selected colour, no chevron.
    Hover(open);
    EXPECT_TRUE(ColoursOf(checked, mark).contains(RgbOf(d.SubMenuSelColor)));
    EXPECT_FALSE(
        ColoursOf(checked, QRect(1, 1, 19, ch - 2)).contains(RgbOf(d.MainMenuSelFontColor)));

    // The colour map the items leave on their pop-up.
    EXPECT_EQ(popup->ColorMap()->DisabledFontColor(), sep);
    EXPECT_EQ(popup->ColorMap()->DisabledShadowColor(), d.SubMenuColor);
    bar->CloseMenu();
}

TEST_F(KvxActionMainMenuTest, ARightPressInTranslationModeTranslatesTheBar)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    TKvxActionMainMenuBar *bar = MakeBar(&form);
    form.Show();
    // A bar outside a main window has no menu tree to translate in: the press opens nothing.
    TTranslationEditorLog editors;

    Press(bar->ActionControls(0), Qt::RightButton);
    EXPECT_EQ(bar->ChildPopup(), nullptr);

    TranslationMode = true;
    Press(bar->ActionControls(0), Qt::RightButton);
    EXPECT_TRUE(editors.Opened.isEmpty());
    EXPECT_EQ(bar->ChildPopup(), nullptr) << "instead of the normal handling";
    Press(bar->ActionControls(0));
    EXPECT_NE(bar->ChildPopup(), nullptr) << "the left button still opens the menu";
    Press(bar->ChildPopup()->ActionControls(0));
    EXPECT_EQ(ran, QStringList{QStringLiteral("&Deschide")});
}
