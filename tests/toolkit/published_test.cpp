#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/IdentRegistry.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/ColorNames.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"
#include "platform/toolkit/ToolkitClasses.h"
#include "tests/support/PublishedWalk.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class Published : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterToolkitClasses();
        Form.reset(TForm::Create<TForm>(nullptr));
        Panel = new TPanel(Form.get());
        Panel->SetName(QStringLiteral("Panel1"));
        Panel->SetParent(Form.get());
        Menu = new TPopupMenu(Form.get());
        Menu->SetName(QStringLiteral("pmPanel"));
    }

    std::unique_ptr<TForm> Form;
    TPanel *Panel = nullptr;
    TPopupMenu *Menu = nullptr;
};

// Names for a test: clRed gets a second name that a later mapping gives it.
bool AlarmToColor(const QString &ident, int &value)
{
    if (ident.compare(QLatin1String("clAlarm"), Qt::CaseInsensitive) != 0)
        return false;
    value = clRed;
    return true;
}

bool ColorToAlarm(int value, QString &ident)
{
    if (value != clRed)
        return false;
    ident = QStringLiteral("clAlarm");
    return true;
}

} // namespace

TEST(PublishedSurface, EveryRegisteredClassReadsAndWritesItsPropertiesAsText)
{
    RegisterToolkitClasses();
    int classes = 0;
    const QStringList failures = published_walk::WalkRegisteredClasses(classes);
    EXPECT_GE(classes, 30);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Published, IdentifiersAndTextForms)
{
    const struct
    {
        const char *path;
        const char *written;
        const char *reads;
    } cases[] = {
        {"Color", "clBtnFace", "clBtnFace"},
        {"Color", "CLWEBNAVY", "clNavy"}, // one value, several names: the first one reads
        {"Color", "clWebTomato", "clWebTomato"},
        {"Color", "$00123456", "1193046"}, // no name: a number
        {"Color", "$FF000005", "clWindow"},
        {"Font.Color", "clRed", "clRed"},
        {"Cursor", "crHourGlass", "crHourGlass"},
        {"Cursor", "-11", "crHourGlass"},
        {"Align", "alClient", "alClient"},
        {"Anchors", "akLeft,akBottom", "akLeft,akBottom"},
        {"Anchors", "[akTop|akRight]", "akTop,akRight"},
        {"Anchors", "", ""},
        {"Font.Size", "12", "12"},
        {"Font.Style", "fsBold,fsItalic", "fsBold,fsItalic"},
        {"BevelInner", "bvLowered", "bvLowered"},
        {"BorderStyle", "bsSingle", "bsSingle"},
        {"Visible", "false", "False"},
        {"PopupMenu", "pmPanel", "pmPanel"},
        {"PopupMenu", "", ""},
        {"Margins.Left", "$10", "16"},
        {"Constraints.MinWidth", "40", "40"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 := %2").arg(c.path, c.written).toStdString());
        SetPropAsString(Panel, QString::fromLatin1(c.path), QString::fromLatin1(c.written));
        EXPECT_EQ(GetPropAsString(Panel, QString::fromLatin1(c.path)),
                  QString::fromLatin1(c.reads));
    }
    EXPECT_EQ(Panel->Align(), alClient);
    EXPECT_EQ(Panel->Font()->Size(), 12);
    EXPECT_EQ(Panel->Font()->Style(), fsBold | fsItalic);
    EXPECT_EQ(Panel->Anchors(), TAnchors());
    EXPECT_EQ(Panel->Margins()->Left(), 16);

    SetPropAsString(Form.get(), QStringLiteral("position"), QStringLiteral("poScreenCenter"));
    SetPropAsString(Form.get(), QStringLiteral("BorderStyle"), QStringLiteral("bsDialog"));
    EXPECT_EQ(Form->Position(), poScreenCenter);
    EXPECT_EQ(Form->BorderStyle(), bsDialog);

    auto *combo = new TComboBox(Form.get());
    SetPropAsString(combo, QStringLiteral("Items"), QStringLiteral("unu\r\ndoi\r\n"));
    EXPECT_EQ(combo->Items()->Count(), 2);
    EXPECT_EQ(GetPropAsString(combo, QStringLiteral("Items")), QStringLiteral("unu\r\ndoi\r\n"));
}

TEST_F(Published, ALaterColourMappingIsAskedFirstUntilItIsUnregistered)
{
    const QString type = QString::fromLatin1(kColorType);
    Panel->SetColor(clRed);
    EXPECT_EQ(GetPropAsString(Panel, QStringLiteral("Color")), QStringLiteral("clRed"));

    RegisterIntegerConsts(type, AlarmToColor, ColorToAlarm);
    EXPECT_EQ(GetPropAsString(Panel, QStringLiteral("Color")), QStringLiteral("clAlarm"));
    SetPropAsString(Panel, QStringLiteral("Color"), QStringLiteral("clBlue"));
    EXPECT_EQ(Panel->Color(), clBlue)
        << "names the later mapping lacks still come from the earlier";
    SetPropAsString(Panel, QStringLiteral("Color"), QStringLiteral("clalarm"));
    EXPECT_EQ(Panel->Color(), clRed);

    UnregisterIntegerConsts(type, AlarmToColor, ColorToAlarm);
    EXPECT_EQ(GetPropAsString(Panel, QStringLiteral("Color")), QStringLiteral("clRed"));
    EXPECT_THROW(SetPropAsString(Panel, QStringLiteral("Color"), QStringLiteral("clAlarm")),
                 EPropertyError);
}

TEST_F(Published, BadInputNamesClassPropertyAndValueAndChangesNothing)
{
    auto *label = new TLabel(Form.get());
    label->SetName(QStringLiteral("lblNote"));
    Panel->SetAlign(alTop);
    Panel->SetColor(clWindow);
    const struct
    {
        const char *path;
        const char *value;
        const char *message;
    } cases[] = {
        {"Align", "alMiddle", "Invalid value 'alMiddle' for property Align of TPanel"},
        {"Color", "clNoSuchColour", "Invalid value 'clNoSuchColour' for property Color of TPanel"},
        {"Anchors", "akLeft,akNowhere",
         "Invalid value 'akLeft,akNowhere' for property Anchors of TPanel"},
        {"Width", "wide", "Invalid value 'wide' for property Width of TPanel"},
        {"Visible", "maybe", "Invalid value 'maybe' for property Visible of TPanel"},
        {"PopupMenu", "lblNote",
         "Invalid value 'lblNote' for property PopupMenu of TPanel: lblNote is not a popup menu"},
        {"PopupMenu", "pmNowhere", "Invalid value 'pmNowhere' for property PopupMenu of TPanel"},
        {"Margins", "x", "Property Margins of TPanel is read-only: cannot set it to 'x'"},
        {"Font.Size", "big", "Invalid value 'big' for property Font.Size of TPanel"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        try {
            SetPropAsString(Panel, QString::fromLatin1(c.path), QString::fromLatin1(c.value));
            ADD_FAILURE() << "no error";
        } catch (const EPropertyError &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
    EXPECT_EQ(Panel->Align(), alTop);
    EXPECT_EQ(Panel->Color(), clWindow);
    EXPECT_EQ(Panel->Anchors(), akLeft | akTop);
    EXPECT_EQ(Panel->PopupMenu(), nullptr);
    EXPECT_THROW(FindClass(QStringLiteral("TNoSuchControl")), EClassNotFound);
}

TEST(PublishedSurface, ClassNamesAndAncestry)
{
    RegisterToolkitClasses();
    std::unique_ptr<TComponent> panel(FindClass(QStringLiteral("tpanel")).Create(nullptr));
    EXPECT_EQ(panel->ClassName(), QStringLiteral("TPanel"));
    for (const char *ancestor :
         {"TPanel", "TCustomPanel", "twincontrol", "TControl", "TComponent", "TPersistent"})
        EXPECT_TRUE(panel->InheritsFrom(QString::fromLatin1(ancestor))) << ancestor;
    EXPECT_FALSE(panel->InheritsFrom(QStringLiteral("TLabel")));
    EXPECT_FALSE(panel->InheritsFrom(QStringLiteral("QObject2")));
}

TEST(PublishedSurface, ColourTextRoutines)
{
    EXPECT_EQ(ColorToString(clBtnFace), QStringLiteral("clBtnFace"));
    EXPECT_EQ(ColorToString(clSilver), QStringLiteral("clSilver")) << "before clLtGray";
    EXPECT_EQ(ColorToString(0x00123456), QStringLiteral("$00123456"));
    EXPECT_EQ(StringToColor(QStringLiteral("clwebsnow")), clWebSnow);
    EXPECT_EQ(clWebSnow, 0xFAFAFF);
    EXPECT_EQ(StringToColor(QStringLiteral("$0000FF")), clRed);
    EXPECT_EQ(ColorIdents().size(), 183u);
    EXPECT_THROW(StringToColor(QStringLiteral("clNothing")), EConvertError);

    // The system colours come first, by their index: $FF000000 to $FF00001E without $FF000019
    // (active border 10 before inactive border 11, as the platform numbers them).
    QList<int> system;
    for (const TIdentMapEntry &entry : ColorIdents().first(30))
        system << (entry.Value & 0xFF);
    QList<int> expected;
    for (int index = 0; index <= 30; ++index)
        if (index != 25)
            expected << index;
    EXPECT_EQ(system, expected);
    EXPECT_EQ(ColorToString(clSystemColor | 10), QStringLiteral("clActiveBorder"));
    EXPECT_EQ(ColorToRGB(clActiveBorder), RGB(180, 180, 180));
    EXPECT_EQ(ColorToRGB(clInactiveBorder), RGB(244, 247, 252));
}
