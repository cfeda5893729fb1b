#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TMenuItem *NewItem(TComponent *owner, const QString &caption, TMenuItem *parent)
{
    auto *item = new TMenuItem(owner);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

// Chooses the action with the given text in the pop-up menu once it is up.
void ChooseWhenShown(const QString &text, QStringList *seen = nullptr)
{
    QTimer::singleShot(0, qApp, [text, seen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions()) {
            if (seen)
                *seen << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                break;
            }
        }
        menu->close();
    });
}

} // namespace

TEST(Menus, PopupBuiltAtRunTimeShowsItsItemsAndRunsTheChosenOne)
{
    TForm form(nullptr);
    auto *popup = new TPopupMenu(&form);
    QStringList clicks;
    const auto log = [&](QObject *sender) {
        clicks << static_cast<TMenuItem *>(sender)->Caption();
    };
    NewItem(&form, QStringLiteral("&Copiaza"), popup->Items())->OnClick = log;
    NewItem(&form, QStringLiteral("-"), popup->Items());
    TMenuItem *hidden = NewItem(&form, QStringLiteral("Ascuns"), popup->Items());
    hidden->SetVisible(false);
    TMenuItem *late = NewItem(&form, QStringLiteral("Sterge"), popup->Items());
    late->OnClick = log;
    int popups = 0;
    popup->OnPopup = [&](QObject *) { ++popups; };

    QStringList seen;
    ChooseWhenShown(QStringLiteral("Sterge"), &seen);
    popup->Popup(10, 10);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("&Copiaza"), QStringLiteral("-"),
                                 QStringLiteral("Sterge")}));
    EXPECT_EQ(clicks, QStringList{QStringLiteral("Sterge")});

    // Changed between two pop-ups: the next one shows the tree as it is then.
    late->SetCaption(QStringLiteral("Elimina"));
    late->SetEnabled(false);
    ChooseWhenShown(QStringLiteral("Elimina"));
    popup->Popup(10, 10);
    EXPECT_EQ(clicks.size(), 1) << "a disabled item does not run";

    EXPECT_EQ(popup->Items()->Find(QStringLiteral("copiaza")), popup->Items()->Items(0));
    EXPECT_THROW(popup->Items()->Items(4), EListError);
    EXPECT_THROW(popup->Items()->Add(popup->Items()), EComponentError);
}

TEST(Menus, TreeFreesItsItemsAndForgetsFreedOnes)
{
    TForm form(nullptr);
    TMainMenu menu(nullptr);
    TMenuItem *file = NewItem(&form, QStringLiteral("&Fisier"), menu.Items());
    QPointer<TMenuItem> open = NewItem(&form, QStringLiteral("Deschide"), file);
    TMenuItem *save = NewItem(&form, QStringLiteral("Salveaza"), file);
    delete save;
    EXPECT_EQ(file->Count(), 1) << "a freed item leaves its parent";
    file->Delete(0);
    EXPECT_EQ(file->Count(), 0);
    EXPECT_FALSE(open.isNull()) << "Delete takes out without freeing";
    file->Add(open);
    delete file;
    EXPECT_TRUE(open.isNull()) << "an item frees its sub-items";
    EXPECT_EQ(menu.Items()->Count(), 0);
}

TEST(Menus, ItemsFollowTheirActionAndShortCutsRunThem)
{
    TForm form(nullptr);
    TActionList list(nullptr);
    auto *action = new TAction(&form);
    action->SetActionList(&list);
    action->SetCaption(QStringLiteral("Salveaza"));
    action->SetShortCut(ShortCut('S', ssCtrl));
    int executed = 0;
    action->OnExecute = [&](QObject *) { ++executed; };
    bool allowed = true;
    action->OnUpdate = [&](QObject *) { action->SetEnabled(allowed); };

    TMainMenu menu(nullptr);
    TMenuItem *item = NewItem(&form, QStringLiteral("ignored"), menu.Items());
    item->SetAction(action);
    EXPECT_EQ(item->Caption(), QStringLiteral("Salveaza"));
    EXPECT_TRUE(menu.IsShortCut('S', ssCtrl));
    EXPECT_FALSE(menu.IsShortCut('S', {}));
    EXPECT_EQ(executed, 1);

    // Execute asks OnUpdate first; a disabled action does nothing.
    allowed = false;
    item->Click();
    EXPECT_EQ(executed, 1);
    EXPECT_FALSE(item->Enabled());

    // The list may handle execution itself.
    allowed = true;
    list.OnExecute = [](TBasicAction *, bool &handled) { handled = true; };
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(list.ActionCount(), 1);
    delete action;
    EXPECT_EQ(list.ActionCount(), 0);
    EXPECT_EQ(item->Action(), nullptr);
    EXPECT_THROW(list.Actions(0), EListError);
    EXPECT_EQ(ShortCutToText(ShortCut('S', ssCtrl)), QStringLiteral("Ctrl+S"));
}

TEST(Menus, RadioItemsKeepOneCheckedPerGroup)
{
    TForm form(nullptr);
    TPopupMenu popup(nullptr);
    TMenuItem *items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = NewItem(&form, QStringLiteral("R%1").arg(i), popup.Items());
        items[i]->SetRadioItem(true);
        items[i]->SetAutoCheck(true);
        items[i]->SetGroupIndex(i < 2 ? 1 : 2);
    }
    items[0]->Click();
    items[2]->Click();
    items[1]->Click();
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[1]->Checked());
    EXPECT_TRUE(items[2]->Checked()) << "another group";
}

TEST(Menus, OwnerDrawnItemsAreSizedAndDrawnByTheirOwner)
{
    TForm form(nullptr);
    TPopupMenu popup(nullptr);
    TMenuItem *item = NewItem(&form, QStringLiteral("Desenat"), popup.Items());
    item->OnMeasureItem = [](QObject *, TCanvas *, int &width, int &height) {
        width = 150;
        height = 30;
    };
    int drawn = 0;
    item->OnDrawItem = [&](QObject *, TCanvas *canvas, const QRect &rect, bool) {
        ++drawn;
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect(rect);
    };
    QMenu menu;
    popup.Items()->BuildMenu(&menu);
    menu.show();
    const QImage image = menu.grab().toImage();
    EXPECT_GT(drawn, 0);
    ASSERT_EQ(menu.actions().size(), 1);
    const QRect row = menu.actionGeometry(menu.actions().first());
    EXPECT_EQ(row.size(), QSize(150, 30));
    EXPECT_EQ(image.pixelColor(row.center()), QColor(Qt::red));
}
