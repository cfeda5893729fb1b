// The design surface over an edit form built like the sample's: the replica of its controls,
// and a user selecting replicas with the mouse.

#include "framework/designer/DesignForm.h"

#include "DesignFormFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/base/MLCtrl32.h"
#include "framework/designer/ObjInspector.h"
#include "platform/db/MemTable.h"
#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class DesignFormTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }

    void SetUp() override
    {
        Data.FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
        Data.FieldDefs().Add(QStringLiteral("Den"), ftString, 40);
        Data.CreateDataSet();
        Data.AppendRecord({1, QStringLiteral("unu")});
        Form.reset(TForm::Create<TSampleDesignForm>(nullptr));
        Form->SetName(QStringLiteral("FrmSample"));
        Form->MainSource->SetDataSet(&Data);
        Form->Show();
    }
    void TearDown() override
    {
        Surface.reset();
        Form.reset();
    }

    TDesignForm &OpenSurface()
    {
        Surface.reset(TForm::Create<TDesignForm>(Form.get()));
        Surface->InitDesign(Form.get());
        return *Surface;
    }
    TControl *Replica(const char *name) const
    {
        return qobject_cast<TControl *>(Surface->FindComponent(QString::fromLatin1(name)));
    }

    TMemTable Data{nullptr};
    std::unique_ptr<TSampleDesignForm> Form;
    std::unique_ptr<TDesignForm> Surface;
};

TEST_F(DesignFormTest, TheReplicaHasOneControlPerDesignableControl)
{
    TDesignForm &surface = OpenSurface();
    EXPECT_EQ(surface.Name(), Form->Name());
    EXPECT_EQ(surface.BoundsRect(), Form->BoundsRect());

    struct TRow
    {
        const char *Name;
        const char *Class;
        int Kind;
        const char *Parent;
    };
    // The data-aware touch button takes its base class's row.
    const TRow rows[] = {
        {"Navigator1", "TKvxPaintedPanel", 23, "FrmSample"},
        {"PMain", "TKvxPaintedPanel", 1, "FrmSample"},
        {"LCod", "TKvxActiveMemo", 2, "PMain"},
        {"ECod", "TKvxDBActiveEdit", 5, "PMain"},
        {"EDen", "TKvxDBActiveEdit", 5, "PMain"},
        {"LkClient", "TKvxDBLookup", 3, "PMain"},
        {"BAction", "TKvxTouchButton", 7, "PMain"},
        {"Grid1", "TKvxDBGrid", 24, "FrmSample"},
        {"Tabs", "TKvxTabCtrl32", 22, "FrmSample"},
        {"PageA", "TKvxTabSheet", 25, "Tabs"},
        {"EdA", "TKvxActiveEdit", 4, "PageA"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        TControl *replica = Replica(row.Name);
        ASSERT_NE(replica, nullptr);
        EXPECT_EQ(QString::fromLatin1(replica->metaObject()->className()),
                  QString::fromLatin1(row.Class));
        EXPECT_EQ(replica->Tag(), row.Kind);
        ASSERT_NE(replica->Parent(), nullptr);
        EXPECT_EQ(replica->Parent()->Name(), QString::fromLatin1(row.Parent));
        auto *source = qobject_cast<TControl *>(Form->FindComponent(replica->Name()));
        ASSERT_NE(source, nullptr);
        EXPECT_NE(source, replica);
        if (row.Kind != 25) {
            EXPECT_EQ(replica->BoundsRect(), source->BoundsRect());
        }
    }
    // Hidden at load, on a hidden tab, or the grid's own configuration button: no replica.
    for (const char *name : {"EHidden", "PageB", "EdB"})
        EXPECT_EQ(Replica(name), nullptr) << name;
    for (int i = 0; i < surface.ComponentCount(); ++i)
        if (auto *button = qobject_cast<TKvxTouchButton *>(surface.Components(i))) {
            EXPECT_NE(button->Kind(), mkSagRight) << qPrintable(button->Name());
        }
    EXPECT_EQ(qobject_cast<TPageControl *>(Replica("Tabs"))->PageCount(), 1);

    auto *nav = static_cast<TKvxPaintedPanel *>(Replica("Navigator1"));
    EXPECT_EQ(nav->Caption(), QStringLiteral("Navigator"));
    EXPECT_EQ(nav->Original, Form->FindComponent(QStringLiteral("Navigator1")));
    EXPECT_EQ(surface.Navigator.data(), Form->FindComponent(QStringLiteral("Navigator1")));
    EXPECT_EQ(Replica("PMain")->Color(), TColor(0x00C0FFC0));

    // A label is a read-only, borderless memo with the label's text, colour and font.
    auto *memo = static_cast<TKvxActiveMemo *>(Replica("LCod"));
    EXPECT_EQ(memo->Caption(), QStringLiteral("Cod client"));
    EXPECT_TRUE(memo->ReadOnly());
    EXPECT_EQ(memo->BorderStyle(), bsNone);
    EXPECT_EQ(memo->Color(), TColor(0x000080FF));
    EXPECT_EQ(memo->Font()->Color(), TColor(0x00FF0000));

    auto *edit = static_cast<TKvxDBActiveEdit *>(Replica("ECod"));
    EXPECT_EQ(edit->DataField(), QStringLiteral("Cod"));
    EXPECT_EQ(edit->DataSource(), Form->MainSource.data());
    EXPECT_EQ(static_cast<TKvxTouchButton *>(Replica("BAction"))->Caption(),
              QStringLiteral("Actiune"));
}

// Mouse events with keys held, as Qt delivers them to the control's window.
void SendMouse(TWinControl *c, QEvent::Type type, QPoint client, Qt::MouseButton button,
               Qt::KeyboardModifiers keys)
{
    QWidget *widget = c->Handle();
    const QPoint global = c->ClientToScreen(client);
    QMouseEvent event(type, widget->mapFromGlobal(QPointF(global)), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      keys);
    QCoreApplication::sendEvent(widget, &event);
}

void ClickOn(TControl *c, Qt::KeyboardModifiers keys = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton)
{
    auto *windowed = static_cast<TWinControl *>(c);
    const QPoint centre(c->Width() / 2, c->Height() / 2);
    SendMouse(windowed, QEvent::MouseButtonPress, centre, button, keys);
    SendMouse(windowed, QEvent::MouseButtonRelease, centre, button, keys);
}

// The surface shown beside the form as the designer shows it, without its modal loop.
class DesignSurfaceTest : public DesignFormTest
{
protected:
    void SetUp() override
    {
        DesignFormTest::SetUp();
        DesignerActive = true;
        TDesignForm &surface = OpenSurface();
        surface.Show();
        DesignForm = &surface;
    }
    void TearDown() override
    {
        DesignForm = nullptr;
        DesignFormTest::TearDown();
        DesignerActive = false;
        DesignSingleSelect = true;
    }
    TFrmObjInspector &Inspector() const { return *Surface->Inspector(); }
    // The replicas showing their selection mark.
    QStringList Marked() const
    {
        QStringList names;
        for (int i = 0; i < Surface->ComponentCount(); ++i) {
            auto *c = qobject_cast<TControl *>(Surface->Components(i));
            if (c && c->property("Selectat").toBool())
                names << c->Name();
        }
        names.sort();
        return names;
    }
    QStringList Listed() const
    {
        QStringList names;
        for (const QPointer<TControl> &c : Inspector().SelectedList)
            names << (c ? c->Name() : QString());
        return names;
    }
};

TEST_F(DesignSurfaceTest, ClicksSelectInSingleAndMultiSelect)
{
    ASSERT_EQ(Inspector().CurrentControl.data(), Surface.get());
    struct TStep
    {
        const char *Name;
        Qt::KeyboardModifiers Keys;
        const char *Current;
        QStringList Listed;
        QStringList Marked;
    };
    const TStep steps[] = {
        {"ECod", Qt::NoModifier, "ECod", {}, {"ECod"}},
        {"ECod", Qt::NoModifier, "ECod", {}, {"ECod"}}, // the same replica again
        {"EDen", Qt::NoModifier, "EDen", {}, {"EDen"}},
        // Ctrl switches to multi select, keeping the current replica in the list.
        {"ECod", Qt::ControlModifier, "ECod", {"EDen", "ECod"}, {"ECod", "EDen"}},
        {"EDen", Qt::ShiftModifier, "ECod", {"ECod"}, {"ECod"}},
        // Removing the last one selects the container.
        {"ECod", Qt::ControlModifier, "PMain", {"PMain"}, {"PMain"}},
        // Another parent starts a new selection.
        {"BAction", Qt::ControlModifier, "BAction", {"BAction"}, {"BAction"}},
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Name);
        ClickOn(Replica(step.Name), step.Keys);
        ASSERT_NE(Inspector().CurrentControl, nullptr);
        EXPECT_EQ(Inspector().CurrentControl->Name(), QString::fromLatin1(step.Current));
        EXPECT_EQ(Listed(), step.Listed);
        EXPECT_EQ(Marked(), step.Marked);
    }
    EXPECT_FALSE(DesignSingleSelect);
    EXPECT_EQ(Inspector().Clasa->Text(), QStringLiteral("TKvxTouchButton"));
}

TEST_F(DesignSurfaceTest, BandsSelectWhatTheyMeetWhicheverWayTheyAreDragged)
{
    Inspector().SwitchToMultiSelect();
    const QPoint corners[][2] = {{{420, 250}, {460, 300}}, {{460, 300}, {420, 250}}};
    for (const auto &band : corners) {
        SendMouse(Surface.get(), QEvent::MouseButtonPress, band[0], Qt::LeftButton,
                  Qt::ControlModifier);
        ASSERT_NE(Surface->ResizeCursor(), nullptr);
        SendMouse(Surface.get(), QEvent::MouseMove, band[1], Qt::LeftButton, Qt::ControlModifier);
        SendMouse(Surface.get(), QEvent::MouseButtonRelease, band[1], Qt::LeftButton,
                  Qt::NoModifier);
        EXPECT_EQ(Surface->ResizeCursor(), nullptr);
        EXPECT_EQ(Listed(), QStringList({"PMain", "Grid1", "Tabs"}));
        EXPECT_EQ(Marked(), QStringList({"Grid1", "PMain", "Tabs"}));
    }
}

TEST_F(DesignSurfaceTest, ARightClickOpensTheMenuAndOverboardSelectsNothingBelow)
{
    TKvxScriptedBoxes boxes(true);
    ClickOn(Replica("BAction"));
    QStringList listedAtMenu;
    QString currentAtMenu;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        currentAtMenu = Inspector().CurrentControl->Name();
        listedAtMenu = Listed();
        for (QAction *action : menu->actions())
            if (action->text() == QStringLiteral("Select Overboard"))
                menu->setActiveAction(action);
        boxes.Answer(mrOk);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    ClickOn(Replica("EDen"), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(currentAtMenu, QStringLiteral("BAction")) << "the right click selects nothing";
    EXPECT_TRUE(listedAtMenu.isEmpty());
    // The container of the current control is the panel of five replicas, all within its height.
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(boxes.Shown[0].Text.contains(QStringLiteral("Selectate in PMain:")) &&
                boxes.Shown[0].Text.contains(QStringLiteral("0 din 5")))
        << qPrintable(boxes.Shown[0].Text);
    EXPECT_FALSE(DesignSingleSelect);
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_TRUE(Marked().isEmpty());
}

TEST_F(DesignFormTest, TheDesignerOpensOverANewRecordOnly)
{
    TKvxScriptedBoxes boxes(true);
    Form->DesignTblName = QStringLiteral("FrmSample_FIRMA1.fds");
    ASSERT_TRUE(Form->HasBtnAdd());
    // Browsing: refused.
    boxes.Answer(mrOk);
    Form->SwitchHideMode();
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(
        boxes.Shown[0].Text.contains(QStringLiteral("Forma trebuie sa fie in stare de INSERT!")))
        << qPrintable(boxes.Shown[0].Text);
    EXPECT_FALSE(DesignerActive);

    // A new record: the surface covers the form; a second launch meanwhile does nothing.
    Data.Insert();
    bool replicated = false;
    boxes.Runner->Answer([&](TCustomForm &shown) {
        replicated = shown.FindComponent(QStringLiteral("ECod")) != nullptr;
        Form->SwitchHideMode();
        shown.Close();
    });
    Form->SwitchHideMode();
    EXPECT_TRUE(replicated);
    EXPECT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(DesignForm.isNull());
    Data.Cancel();
}

} // namespace
