// The control factory: capture and replay of design records over an offscreen edit form with
// one control of each kind, and the controls a design adds.

#include "DesignFormFixture.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxLabels.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/data/DesignFiles.h"
#include "framework/data/KvxDBTables.h"
#include "framework/designer/ControlProps.h"
#include "framework/designer/DesignTool.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/grid/KvxDBActiveChoice.h"
#include "framework/grid/KvxDBActiveCombo.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBActives.h"
#include "framework/grid/KvxDBButtons.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

namespace {

class TDesignTestForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override { SetBounds(0, 0, 800, 600); }
};

// A dataset that names its server table, as the framework's tables do.
class TNamedTable : public TMemTable
{
    Q_OBJECT
    Q_PROPERTY(QString TableName MEMBER TableName)
public:
    using TMemTable::TMemTable;
    QString TableName;
};

std::unique_ptr<TMemTable> MakeDesignTable()
{
    return NewDesignTable();
}

std::unique_ptr<TMemTable> MakeControlsTable()
{
    auto table = std::make_unique<TMemTable>(nullptr);
    TFieldDefs &defs = table->FieldDefs();
    defs.Add(QStringLiteral("Control"), ftLargeint);
    defs.Add(QStringLiteral("ControlName"), ftString, 100);
    defs.Add(QStringLiteral("Custom"), ftByte);
    defs.Add(QStringLiteral("Visible"), ftByte);
    defs.Add(QStringLiteral("Parent"), ftLargeint);
    defs.Add(QStringLiteral("ParentName"), ftString, 100);
    table->CreateDataSet();
    table->AddIndex(QStringLiteral("ControlName"), QStringLiteral("ControlName"));
    table->AddIndex(QStringLiteral("Control"), QStringLiteral("Control"));
    table->SetIndexName(QStringLiteral("ControlName"));
    return table;
}

// An offscreen edit form over a four-field dataset, its main data source "BaseDS".
class DesignToolTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }

    void SetUp() override
    {
        Form.reset(TForm::Create<TDesignTestForm>(nullptr));
        Form->SetName(QStringLiteral("FrmDesign"));
        Data = std::make_unique<TMemTable>(nullptr);
        Data->FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
        Data->FieldDefs().Add(QStringLiteral("Den"), ftString, 40);
        Data->FieldDefs().Add(QStringLiteral("Cant"), ftFloat);
        Data->FieldDefs().Add(QStringLiteral("Data"), ftDate);
        Data->CreateDataSet();
        Data->AppendRecord({1, QStringLiteral("unu"), 2.5, QVariant()});
        Form->MainSource->SetDataSet(Data.get());
        Form->MainSource->SetName(QStringLiteral("BaseDS"));
        Form->Show();
    }

    void TearDown() override
    {
        Form.reset();
        Data.reset();
    }

    // The control of kind i on the form, as the form's own (Custom 0) or added (HelpKeyword
    // "New") control.
    TControl *Make(int i, bool added) { return MakeKindControl(Form.get(), i, added); }

    // Captures X of kind i into a new design table positioned on its record.
    std::unique_ptr<TMemTable> Capture(TControl *X, int i)
    {
        auto table = MakeDesignTable();
        TDesignTool tool(Form.get(), nullptr, nullptr, table.get(), false);
        EXPECT_TRUE(tool.InitKind(X, i));
        table->First();
        return table;
    }

    // Replays the current record of design onto X; the capture of the values before.
    std::unique_ptr<TMemTable> Replay(TControl *X, int i, TMemTable *design)
    {
        auto orig = MakeDesignTable();
        TDesignTool tool(Form.get(), Controls.get(), design, orig.get(), true);
        tool.InitKind(X, i);
        orig->First();
        return orig;
    }

    static QVariantList DesignValues(TMemTable *table)
    {
        QVariantList values;
        for (int j = 7; j <= 29; ++j)
            values << table->Fields().Fields(j)->AsString();
        return values;
    }

    std::unique_ptr<TDesignTestForm> Form;
    std::unique_ptr<TMemTable> Data;
    std::unique_ptr<TMemTable> Controls = MakeControlsTable();
};

// Changes every handled property of X to another value.
void ChangeHandled(TControl *X, int i)
{
    const std::uint32_t handled = DesignHandledFields(i);
    for (int j = 7; j <= 29; ++j) {
        if (!(handled & (1u << j)))
            continue;
        const QString name = DesignPropertyName(i, j);
        if (!IsPublishedProp(X, name))
            continue;
        const QMetaProperty prop = *FindProperty(X->metaObject(), name);
        const QVariant value = prop.read(X);
        if (prop.isEnumType()) {
            const int next = value.toInt() == 0 ? 1 : 0;
            QVariant v(next);
            v.convert(prop.metaType());
            prop.write(X, v);
        } else if (prop.metaType().id() == QMetaType::Bool) {
            prop.write(X, !value.toBool());
        } else if (prop.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
            if (auto *strings = qobject_cast<TStrings *>(value.value<QObject *>()))
                strings->Add(QStringLiteral("Z"));
            else
                prop.write(X, QVariant(prop.metaType(), nullptr));
        } else if (j == 22) {
            prop.write(X, i == 3 ? QStringLiteral("Cant") : QStringLiteral("Cod")); // another field
        } else if (prop.metaType().id() == QMetaType::QString) {
            prop.write(X, value.toString() + QStringLiteral("Z"));
        } else {
            prop.write(X, value.toInt() + 3);
        }
    }
}

} // namespace

TEST_F(DesignToolTest, EveryKindReplaysItsCaptureExactly)
{
    for (int i = 1; i <= 25; ++i) {
        SCOPED_TRACE(i);
        TControl *X = Make(i, true);
        ASSERT_TRUE(X) << "kind " << i << " has no registered class";
        auto first = Capture(X, i);
        ASSERT_EQ(first->RecordCount(), 1);
        EXPECT_EQ(first->FieldByName(QStringLiteral("Custom"))->AsInteger(), 1);
        EXPECT_EQ(first->FieldByName(QStringLiteral("Tip"))->AsInteger(), i);
        EXPECT_EQ(first->FieldByName(QStringLiteral("NULL"))->AsInteger(), 0x1FFFFFFF);
        ChangeHandled(X, i);
        Replay(X, i, first.get());
        auto second = Capture(X, i);
        EXPECT_EQ(DesignValues(second.get()), DesignValues(first.get()));
        delete X;
    }
}

TEST_F(DesignToolTest, AFieldOutsideTheKindsSetIsIgnoredWhateverItsBit)
{
    const struct
    {
        int Kind;
        int Field;
        QVariant Stored;
        const char *Property;
    } cases[] = {
        {22, 15, false, "Visible"},          // the tab control handles no Visible
        {16, 16, 5, "Align"},                // the check box has no Align
        {24, 15, false, "Visible"},          // nor the grid
        {12, 16, 1, "Align"},                // nor the data-bound nice button
        {4, 7, QStringLiteral("X"), "Text"}, // the edit has no caption field
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Kind);
        TControl *X = Make(c.Kind, false);
        ASSERT_TRUE(X);
        const QVariant before = GetPropValue(X, QString::fromLatin1(c.Property));
        auto design = Capture(X, c.Kind);
        design->Edit();
        design->Fields().Fields(c.Field)->SetValue(c.Stored);
        design->Fields().Fields(4)->SetAsInteger(0x1FFFFFFF);
        design->Post();
        auto orig = Replay(X, c.Kind, design.get());
        EXPECT_EQ(GetPropValue(X, QString::fromLatin1(c.Property)), before);
        EXPECT_EQ(orig->Fields().Fields(4)->AsInteger() & (1 << (c.Field - 5)), 0);
        delete X;
    }
}

TEST_F(DesignToolTest, ALeftOnlyRecordMovesAFormControlAndCapturesOnlyBit12)
{
    TControl *X = Make(1, false);
    X->SetColor(0x123456);
    auto design = Capture(X, 1);
    design->Edit();
    design->FieldByName(QStringLiteral("NULL"))->SetAsInteger(1 << 12);
    design->FieldByName(QStringLiteral("Left"))->SetAsInteger(77);
    design->FieldByName(QStringLiteral("Color"))->SetAsInteger(0xFF);
    design->Post();
    auto orig = Replay(X, 1, design.get());
    EXPECT_EQ(X->Left(), 77);
    EXPECT_EQ(X->Color(), 0x123456);
    EXPECT_EQ(orig->FieldByName(QStringLiteral("NULL"))->AsInteger(), 1 << 12);
    EXPECT_EQ(orig->FieldByName(QStringLiteral("Left"))->AsInteger(), 20);
    // The control list learnt the control and its stored visibility.
    Controls->SetIndexName(QStringLiteral("ControlName"));
    EXPECT_TRUE(Controls->Locate(QStringLiteral("ControlName"), QStringLiteral("K1"), {}));
}

TEST_F(DesignToolTest, BadStoredValuesApplyNothingOrClamp)
{
    TControl *panel = Make(1, true);
    auto design = Capture(panel, 1);
    design->Edit();
    design->FieldByName(QStringLiteral("Align"))->SetAsInteger(9);
    design->FieldByName(QStringLiteral("Width"))->SetAsInteger(-40);
    design->FieldByName(QStringLiteral("Height"))->SetAsInteger(-1);
    design->Post();
    Replay(panel, 1, design.get());
    EXPECT_EQ(panel->Align(), alNone);
    EXPECT_EQ(panel->Width(), 0);
    EXPECT_EQ(panel->Height(), 0);

    auto *button = static_cast<TKvxNiceButton *>(Make(8, true));
    const TKvxButtonKind kind = button->Kind();
    auto buttonDesign = Capture(button, 8);
    buttonDesign->Edit();
    buttonDesign->FieldByName(QStringLiteral("Kind"))->SetAsInteger(30000);
    buttonDesign->Post();
    Replay(button, 8, buttonDesign.get());
    EXPECT_EQ(button->Kind(), kind);

    TDesignTool tool(Form.get(), nullptr, nullptr, nullptr, true);
    EXPECT_FALSE(tool.InitKind(panel, 26));
    EXPECT_FALSE(tool.InitKind(panel, -1));
    EXPECT_FALSE(tool.InitKind(panel, 27));
}

TEST_F(DesignToolTest, ARefusingSetterLeavesNoHalfRecord)
{
    auto *panel = new TRefusingPanel(Form.get());
    panel->SetName(QStringLiteral("PRefuz"));
    panel->SetParent(Form.get());
    auto design = Capture(panel, 1);
    design->Edit();
    design->FieldByName(QStringLiteral("Caption"))->SetAsString(QStringLiteral("rau"));
    design->FieldByName(QStringLiteral("NULL"))->SetAsInteger(DesignAllFieldsPresent);
    design->Post();
    auto orig = MakeDesignTable();
    TDesignTool tool(Form.get(), Controls.get(), design.get(), orig.get(), true);
    EXPECT_THROW(tool.InitKind(panel, 1), EPropertyError);
    EXPECT_EQ(orig->State(), dsBrowse);
    EXPECT_EQ(orig->RecordCount(), 0);
    // The next record is handled as usual.
    design->Edit();
    design->FieldByName(QStringLiteral("Caption"))->SetAsString(QStringLiteral("bun"));
    design->Post();
    tool.InitKind(panel, 1);
    EXPECT_EQ(panel->Text(), QStringLiteral("bun"));
    EXPECT_EQ(orig->RecordCount(), 1);
}

TEST_F(DesignToolTest, ACaptureInBulkWritesWhatOneRecordAtATimeWrites)
{
    // Two names the Name field cuts to one text: the second is looked up among the records
    // built so far, which a bulk capture must bring in first.
    std::vector<std::pair<TControl *, int>> longNamed;
    const QString longName(120, u'N');
    for (const QChar last : {u'1', u'2'}) {
        TControl *panel = Make(1, false);
        panel->SetName(longName + last);
        longNamed.emplace_back(panel, 1);
    }
    // A place the Left field cannot hold, between two controls that go in.
    TControl *far = Make(4, false);
    far->SetName(QStringLiteral("Departe"));
    far->SetLeft(40000);
    std::vector<std::pair<TControl *, int>> controls;
    for (int i = 1; i <= 25; ++i)
        controls.emplace_back(Make(i, i % 2 == 0), i);
    controls.insert(controls.begin() + 10, {far, 4});
    controls.insert(controls.end(), longNamed.begin(), longNamed.end());

    const auto capture = [&](bool bulk) {
        auto table = MakeDesignTable();
        TDesignTool tool(Form.get(), nullptr, nullptr, table.get(), false);
        if (bulk)
            tool.BeginBulkCapture();
        // Paths from the last to the first: the index puts the rows in the other order.
        int refused = 0;
        for (size_t n = 0; n < controls.size(); ++n) {
            tool.ParentTree = DesignTreePath(QStringLiteral("0"), int(controls.size() - n));
            try {
                tool.InitKind(controls[n].first, controls[n].second);
            } catch (const EDatabaseError &) {
                ++refused;
            }
        }
        if (bulk)
            tool.EndBulkCapture();
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(table->State(), dsBrowse);
        return table;
    };
    // One line a record, its fields apart by "|".
    const auto rows = [](TMemTable &table) {
        QStringList rows;
        for (table.First(); !table.Eof(); table.Next()) {
            QStringList values;
            for (int j = 0; j < DesignFieldCount; ++j) {
                const TField *field = table.Fields().Fields(j);
                values << (field->IsNull() ? QStringLiteral("<null>") : field->AsString());
            }
            rows << values.join(u'|');
        }
        return rows.join(u'\n').toStdString();
    };
    auto oneByOne = capture(false);
    auto bulk = capture(true);
    EXPECT_EQ(oneByOne->RecordCount(), 27);
    EXPECT_EQ(rows(*bulk), rows(*oneByOne));
}

TEST_F(DesignToolTest, ItemsTravelWithAtSigns)
{
    TControl *radio = Make(14, true);
    auto design = Capture(radio, 14);
    EXPECT_EQ(design->FieldByName(QStringLiteral("Items"))->AsString(), QStringLiteral("A@B@C"));
    // Forty items come back whole.
    QStringList forty;
    for (int n = 1; n <= 40; ++n)
        forty << QStringLiteral("Optiunea %1").arg(n);
    design->Edit();
    design->FieldByName(QStringLiteral("Items"))->SetAsString(forty.join(u'@'));
    design->Post();
    Replay(radio, 14, design.get());
    EXPECT_EQ(Capture(radio, 14)->FieldByName(QStringLiteral("Items"))->AsString(),
              forty.join(u'@'));
    design->Edit();
    design->FieldByName(QStringLiteral("Items"))->SetAsString(QStringLiteral("unu@doi@trei"));
    design->Post();
    Replay(radio, 14, design.get());
    EXPECT_EQ(static_cast<TKvxRadioGroup *>(radio)->Items()->Count(), 3);
    EXPECT_EQ(static_cast<TKvxRadioGroup *>(radio)->Items()->Strings(2), QStringLiteral("trei"));
}

TEST_F(DesignToolTest, RadioValuesOneToN)
{
    auto *radio = static_cast<TKvxDBActiveRadioGroup *>(Make(15, true));
    auto design = Capture(radio, 15);
    design->Edit();
    design->FieldByName(QStringLiteral("Values"))->SetAsString(QString());
    design->Post();
    Replay(radio, 15, design.get());
    EXPECT_EQ(radio->Values()->Text(), QStringLiteral("1\r\n2\r\n3\r\n"));
}

TEST_F(DesignToolTest, InvertedGlassButtonFollowsTheDatasetState)
{
    const struct
    {
        bool Invert;
        bool Editing;
        bool Enabled;
    } cases[] = {
        {true, false, true}, {false, false, false}, {false, true, true}, {true, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Invert << c.Editing);
        TControl *X = Make(10, true);
        auto design = Capture(X, 10);
        design->Edit();
        design->FieldByName(QStringLiteral("InvertDSState"))->SetAsBoolean(c.Invert);
        design->Post();
        if (c.Editing)
            Data->Edit();
        Replay(X, 10, design.get());
        EXPECT_EQ(X->Enabled(), c.Enabled);
        if (c.Editing)
            Data->Cancel();
        delete X;
    }
}

TEST_F(DesignToolTest, AddressBookColumnsAndLookupSources)
{
    EXPECT_EQ(TDesignTool::AddressBookColumns(QStringLiteral("CodAgenda"),
                                              QStringLiteral("DenSediu;Adresa;Localitate")),
              QStringLiteral("OBS;OBS;IDSEDIU"));
    EXPECT_EQ(TDesignTool::AddressBookColumns(QStringLiteral("CodPart"),
                                              QStringLiteral("DenSediu;Adresa;Localitate")),
              QStringLiteral("DenSediu;Adresa;Localitate"));

    QList<int> asked;
    KvxDBDataView::g_DataConnectionProvider = [&](qint64 n) -> TKvxDBDataConnection * {
        asked << n;
        return nullptr;
    };
    auto dest = MakeDesignTable();
    dest->Append();
    TDesignTool tool(Form.get(), nullptr, nullptr, dest.get(), false);
    tool.LookupDatasource(23, QStringLiteral("DCPART"));
    EXPECT_EQ(dest->Fields().Fields(23)->AsString(), QStringLiteral("DcPart"));
    tool.LookupDatasource(23, QStringLiteral("Custom_25"));
    tool.LookupDatasource(23, QStringLiteral("Altceva"));
    KvxDBDataView::g_DataConnectionProvider = nullptr;
    EXPECT_EQ(asked, (QList<int>{2, 25}));
    dest->Cancel();
}

TEST_F(DesignToolTest, ParentOfANewControl)
{
    TDesignTool tool(Form.get(), nullptr, nullptr, nullptr, false);
    auto *tabs = new TKvxTabCtrl32(Form.get());
    tabs->SetParent(Form.get());
    auto *page = new TKvxTabSheet(Form.get());
    page->SetPageControl(tabs);
    tabs->SetActivePage(page);
    auto *panel = new TKvxPaintedPanel(Form.get());
    panel->SetParent(page);
    auto *toolbar = new TKvxPaintedPanel(Form.get());
    toolbar->SetParent(panel);
    toolbar->SetTag(23);
    auto *edit = new TKvxActiveEdit(Form.get());
    edit->SetParent(panel);
    EXPECT_EQ(tool.GetParentCtrl(tabs), page);
    EXPECT_EQ(tool.GetParentCtrl(panel), panel);
    EXPECT_EQ(tool.GetParentCtrl(toolbar), panel);
    EXPECT_EQ(tool.GetParentCtrl(edit), panel);
    EXPECT_EQ(tool.GetParentCtrl(page), page);
    EXPECT_EQ(tool.GetParentCtrl(Form.get()), Form.get());

    TControl *added = tool.NewTKvxActiveEdit(tabs);
    EXPECT_EQ(added->Parent(), page);
    EXPECT_EQ(added->HelpKeyword(), QStringLiteral("New"));
    EXPECT_EQ(added->Tag(), 4);
}

TEST_F(DesignToolTest, NamesOfNewControls)
{
    QList<QObject *> announced;
    TDesignTool tool(Form.get(), nullptr, nullptr, nullptr, false);
    tool.DesignFrmAddNewControl = [&](QObject *c) { announced << c; };
    TControl *first = tool.NewTKvxPaintedPanel(Form.get());
    TControl *second = tool.NewTKvxPaintedPanel(Form.get());
    EXPECT_EQ(first->Name(), QStringLiteral("KXQ_Panel"));
    EXPECT_EQ(second->Name(), QStringLiteral("KXQ_Panel1"));
    EXPECT_EQ(first->Caption(), first->Name());
    EXPECT_EQ(announced, (QList<QObject *>{first, second}));

    for (const char *name : {"KXQ_Label7", "KXQ_LabelX"}) {
        auto *c = new TKvxActiveLabel(Form.get());
        c->SetName(QString::fromLatin1(name));
    }
    EXPECT_EQ(tool.NewLabel(Form.get())->Name(), QStringLiteral("KXQ_Label"));
    EXPECT_EQ(tool.NewLabel(Form.get())->Name(), QStringLiteral("KXQ_Label8"));
    // The designer's label is a borderless memo of kind 2.
    EXPECT_EQ(tool.NewLabel(Form.get())->Tag(), 2);

    // A name taken on the other form is not given either.
    std::unique_ptr<TDesignTestForm> other(TForm::Create<TDesignTestForm>(nullptr));
    (new TKvxPaintedPanel(other.get()))->SetName(QStringLiteral("KXQ_Panel5"));
    EXPECT_EQ(tool.UniqueName(QStringLiteral("KXQ_Panel")), QStringLiteral("KXQ_Panel2"));
    EXPECT_EQ(tool.UniqueName(QStringLiteral("KXQ_Panel"), other.get()),
              QStringLiteral("KXQ_Panel6"));
    EXPECT_EQ(tool.UniqueName(QStringLiteral("KXQ_Nou"), other.get()), QStringLiteral("KXQ_Nou"));
}

// The glyph buttons the designer adds, plain and data-bound alike: kind, name as text, glyph
// on the left with the automatic margin and spacing, caption shown, state uninverted.
TEST_F(DesignToolTest, NewGlyphButtonsStartAlike)
{
    QList<QObject *> announced;
    TDesignTool tool(Form.get(), nullptr, nullptr, nullptr, false);
    tool.DesignFrmAddNewControl = [&](QObject *c) { announced << c; };
    const struct
    {
        int Kind;
        const char *Class;
    } kinds[] = {{9, "TKvxButton"}, {13, "TKvxDBButton"}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.Class);
        TControl *c = tool.NewKind(k.Kind, Form.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(ClassNameOf(c), QString::fromLatin1(k.Class));
        EXPECT_EQ(c->Tag(), k.Kind);
        EXPECT_EQ(c->Owner(), Form.get());
        EXPECT_FALSE(c->Name().isEmpty());
        EXPECT_EQ(GetPropAsString(c, QStringLiteral("Caption")), c->Name());
        EXPECT_EQ(GetPropAsString(c, QStringLiteral("Margin")), QStringLiteral("-1"));
        EXPECT_EQ(GetPropAsString(c, QStringLiteral("Spacing")), QStringLiteral("-1"));
        EXPECT_EQ(GetEnumProp(c, QStringLiteral("ButtonLayout")), QStringLiteral("blGlyphLeft"));
        EXPECT_EQ(GetPropAsString(c, QStringLiteral("CaptionVisible")), QStringLiteral("True"));
        if (IsPublishedProp(c->metaObject(), QStringLiteral("InvertDSState"))) {
            EXPECT_EQ(GetPropAsString(c, QStringLiteral("InvertDSState")), QStringLiteral("False"));
        }
        EXPECT_EQ(announced.last(), c);
    }
    EXPECT_EQ(announced.size(), 2);
}

TEST_F(DesignToolTest, NewTabSheetFollowsTheVisibleTabs)
{
    TDesignTool tool(Form.get(), nullptr, nullptr, nullptr, false);
    const struct
    {
        QList<bool> Visible;
        int Expected;
    } cases[] = {
        {{true, false, true}, 2},
        {{true, true, false}, 2},
        {{false, false, true}, 1},
        {{}, 0},
    };
    for (const auto &c : cases) {
        auto *tabs = new TKvxTabCtrl32(Form.get());
        tabs->SetParent(Form.get());
        for (bool visible : c.Visible) {
            auto *page = new TKvxTabSheet(Form.get());
            page->SetPageControl(tabs);
            page->SetTabVisible(visible);
        }
        TControl *sheet = tool.NewTKvxTabSheet(tabs);
        EXPECT_EQ(static_cast<TTabSheet *>(sheet)->PageIndex(), c.Expected);
        EXPECT_EQ(tabs->ActivePage(), sheet);
        EXPECT_EQ(sheet->Tag(), 25);
        EXPECT_TRUE(sheet->Name().startsWith(QStringLiteral("KXQ_TabSheet")));
        for (int n = 0; n < c.Expected; ++n)
            EXPECT_TRUE(tabs->Pages(n)->TabVisible());
        for (int n = c.Expected + 1; n < tabs->PageCount(); ++n)
            EXPECT_FALSE(tabs->Pages(n)->TabVisible());
    }
}

TEST_F(DesignToolTest, ReplayRefusesABadNameForAnAddedControl)
{
    TDesignTool tool(Form.get(), nullptr, nullptr, nullptr, true);
    EXPECT_TRUE(tool.NewNamedControl(4, Form.get(), QStringLiteral("EdNou")));
    for (const char *name : {"EdNou", "2Bad", "", "edNOU"})
        EXPECT_EQ(tool.NewNamedControl(4, Form.get(), QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(tool.NewNamedControl(26, Form.get(), QStringLiteral("Bara")), nullptr);
}

TEST_F(DesignToolTest, TwoAddedTopAlignedPanelsKeepTheirOrder)
{
    // Captured in the order A above B, then replayed onto panels made in the other order.
    TDesignTool maker(Form.get(), nullptr, nullptr, nullptr, true);
    auto design = MakeDesignTable();
    {
        TDesignTool capture(Form.get(), nullptr, nullptr, design.get(), false);
        TControl *a = maker.NewTKvxPaintedPanel(Form.get());
        TControl *b = maker.NewTKvxPaintedPanel(Form.get());
        a->SetName(QStringLiteral("PA"));
        b->SetName(QStringLiteral("PB"));
        a->SetAlign(alTop);
        // Aligned controls take their turn from where they stand.
        b->SetTop(300);
        b->SetAlign(alTop);
        ASSERT_LT(a->Top(), b->Top());
        capture.ParentTree = QStringLiteral("0.00");
        capture.InitTKvxPaintedPanel(a);
        capture.ParentTree = QStringLiteral("0.01");
        capture.InitTKvxPaintedPanel(b);
        delete a;
        delete b;
    }
    TControl *b = maker.NewNamedControl(1, Form.get(), QStringLiteral("PB"));
    TControl *a = maker.NewNamedControl(1, Form.get(), QStringLiteral("PA"));
    auto orig = MakeDesignTable();
    TDesignTool replay(Form.get(), Controls.get(), design.get(), orig.get(), true);
    for (design->First(); !design->Eof(); design->Next()) {
        TControl *X = design->FieldByName(QStringLiteral("Name"))->AsString() == u"PA" ? a : b;
        replay.InitTKvxPaintedPanel(X);
    }
    EXPECT_LT(a->Top(), b->Top());
}

TEST_F(DesignToolTest, OnlyAWorkTableMarksItsFieldsUsed)
{
    // The host's field dictionary: table, field, ... decimals (10), read-only marks (18, 20),
    // used mark (19).
    TMemTable dictionary(nullptr);
    for (int c = 0; c < 23; ++c)
        dictionary.FieldDefs().Add(QStringLiteral("C%1").arg(c), c < 2 ? ftString : ftInteger,
                                   c < 2 ? 30 : 0);
    dictionary.CreateDataSet();
    dictionary.AddIndex(QStringLiteral("TBL_FLD"), QStringLiteral("C0;C1"));
    dictionary.SetIndexName(QStringLiteral("TBL_FLD"));
    const auto row = [&](const QString &field, int decimals, int readOnly) {
        QVariantList values{QStringLiteral("ARTICOLE"), field};
        for (int c = 2; c < 23; ++c)
            values << (c == 10 ? decimals : c == 18 ? readOnly : 0);
        dictionary.AppendRecord(values);
    };
    row(QStringLiteral("DEN"), 0, 1);
    row(QStringLiteral("CANT"), 3, 0);
    KvxDBTables::SetFieldsDictionaryProvider([&](bool) { return &dictionary; });

    TNamedTable data(nullptr);
    data.FieldDefs().Add(QStringLiteral("Den"), ftString, 20);
    data.CreateDataSet();
    TDataSource source(nullptr);
    source.SetDataSet(&data);
    const struct
    {
        QString Table;
        QString Field;
        bool ReadOnly;
        int Used;
        int Decimals;
    } cases[] = {
        {"TMP_ARTICOLE", "Den", true, 1, 0},
        {"tmp_articole", "cant", false, 1, 3},
        {"ARTICOLE", "Den", false, 0, -1},
        {"TMP_ARTICOLE", "Pret", false, 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.Table + u' ' + c.Field));
        for (dictionary.First(); !dictionary.Eof(); dictionary.Next()) {
            dictionary.Edit();
            dictionary.Fields().Fields(19)->SetAsInteger(0);
            dictionary.Post();
        }
        data.TableName = c.Table;
        TDesignTool tool(Form.get(), nullptr, nullptr, nullptr, true);
        tool.ZECIMALE = -1;
        EXPECT_EQ(tool.SetUsedField(&source, c.Field), c.ReadOnly);
        EXPECT_EQ(tool.ZECIMALE, c.Decimals);
        int used = 0;
        for (dictionary.First(); !dictionary.Eof(); dictionary.Next())
            used += dictionary.Fields().Fields(19)->AsInteger();
        EXPECT_EQ(used, c.Used);
    }

    // An added bound edit over the work table's read-only field replays read-only.
    data.TableName = QStringLiteral("TMP_ARTICOLE");
    Form->MainSource->SetDataSet(&data);
    auto *edit = static_cast<TKvxDBActiveEdit *>(Make(5, true));
    auto design = Capture(edit, 5);
    Replay(edit, 5, design.get());
    EXPECT_TRUE(edit->ReadOnly());
    KvxDBTables::SetFieldsDictionaryProvider(nullptr);
    Form->MainSource->SetDataSet(Data.get());
}

TEST_F(DesignToolTest, AnAddedGridGetsItsColumnsFromTheDataset)
{
    TMemTable five(nullptr);
    five.FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
    five.FieldDefs().Add(QStringLiteral("Den"), ftString, 20);
    five.FieldDefs().Add(QStringLiteral("Cant"), ftFloat);
    five.FieldDefs().Add(QStringLiteral("Data"), ftDate);
    five.FieldDefs().Add(QStringLiteral("Nr"), ftInteger);
    five.CreateDataSet();
    TDataSource source(nullptr);
    source.SetDataSet(&five);

    TDesignTool tool(Form.get(), nullptr, nullptr, nullptr, true);
    auto *grid = static_cast<TKvxDBGrid *>(tool.NewTKvxDBGrid(Form.get()));
    grid->SetDataSource(&source);
    tool.CreateGridColums(grid);
    QStringList names;
    for (int n = 0; n < grid->Columns()->Count(); ++n)
        names << grid->Column(n)->FieldName();
    EXPECT_EQ(names, (QStringList{"Autonumbering", "Cant", "Data", "Nr", "Selectie"}));
    EXPECT_EQ(grid->SeparatorColumn(), 4);
    EXPECT_EQ(grid->SeparatorMode, smsPrincipale);
    EXPECT_EQ(five.FieldByName(QStringLiteral("Data"))->EditMask(), QStringLiteral("99.99.9999"));
    EXPECT_EQ(five.FieldByName(QStringLiteral("Nr"))->DisplayFormat(), QStringLiteral("###0"));

    const QChar saved = FormatSettings.DecimalSeparator;
    for (const QChar separator : {QChar(u','), QChar(u'.')}) {
        FormatSettings.DecimalSeparator = separator;
        auto *again = static_cast<TKvxDBGrid *>(tool.NewTKvxDBGrid(Form.get()));
        again->SetDataSource(&source);
        tool.CreateGridColums(again);
        TField *cant = five.FieldByName(QStringLiteral("Cant"));
        for (const QChar ok : {separator, QChar(u'7'), QChar(u'-'), QChar(u'+')})
            EXPECT_TRUE(cant->IsValidChar(ok)) << int(ok.unicode());
        for (const QChar bad : {QChar(u'a'), QChar(u'E'), QChar(u' ')})
            EXPECT_FALSE(cant->IsValidChar(bad)) << int(bad.unicode());
    }
    FormatSettings.DecimalSeparator = saved;

    // Without a dataset only the numbering column.
    auto *bare = static_cast<TKvxDBGrid *>(tool.NewTKvxDBGrid(Form.get()));
    tool.CreateGridColums(bare);
    EXPECT_EQ(bare->Columns()->Count(), 1);
}

TEST_F(DesignToolTest, AnAddedLookupReplaysItsOptionsAndHooks)
{
    const struct
    {
        int Height;
        QString LookupField;
        qint64 SourceTag;
        bool HooksSet;
        bool Click;
        bool Comeback;
    } cases[] = {
        {25, "CodObiect", 0, true, false, false}, {42, "CodPers", 0, true, true, false},
        {42, "codagenda", 0, true, true, false},  {42, "CodPart", 0, true, true, true},
        {42, "Cod", 150, true, true, false},      {42, "CodPart", 0, false, false, false},
    };
    TKvxDBDataConnection connection(nullptr);
    connection.SetName(QStringLiteral("DcPart"));
    KvxDBDataView::g_DataConnectionProvider = [&](qint64 n) {
        return n == 2 ? &connection : nullptr;
    };
    TDesignTool maker(Form.get(), nullptr, nullptr, nullptr, true);
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.LookupField));
        KvxDBLookup::g_LookupClickHook = nullptr;
        KvxDBLookup::g_LookupComebackHook = nullptr;
        if (c.HooksSet) {
            KvxDBLookup::g_LookupClickHook = [](QObject *) {};
            KvxDBLookup::g_LookupComebackHook = [](QObject *) {};
        }
        auto *lookup = static_cast<TKvxDBLookup *>(maker.NewTKvxDBLookup(Form.get()));
        lookup->SetBounds(10, 10, 120, c.Height);
        connection.SetTag(c.SourceTag);
        lookup->SetLookupSource(&connection);
        lookup->SetLookupField(c.LookupField);
        auto design = Capture(lookup, 3);
        EXPECT_EQ(design->FieldByName(QStringLiteral("LookupSource"))->AsString(),
                  QStringLiteral("DcPart"));
        lookup->SetLookupSource(nullptr);
        lookup->OnClick = [](QObject *) {};
        lookup->OnComeback = nullptr;
        Replay(lookup, 3, design.get());
        EXPECT_EQ(lookup->LookupSource(), &connection);
        if (c.Height < 30) {
            EXPECT_EQ(lookup->TextToRightWidth(), 110);
            EXPECT_EQ(lookup->LookupShowOptions(),
                      TKvxDBLookupShowOptions(lsoShowCaption | lsoShowText | lsoTextRight));
        } else {
            EXPECT_EQ(bool(lookup->OnClick), c.Click);
            EXPECT_EQ(bool(lookup->OnComeback), c.Comeback);
        }
    }
    KvxDBLookup::g_LookupClickHook = nullptr;
    KvxDBLookup::g_LookupComebackHook = nullptr;
    KvxDBDataView::g_DataConnectionProvider = nullptr;
}

// The designer reads and writes TControl's own properties through the control's getters and
// setters: each must give and take what the meta-object does.
TEST(ControlPropsTest, ReadAndWriteWhatTheMetaObjectReadsAndWrites)
{
    TKvxPaintedPanel source(nullptr), viaSetters(nullptr), viaMeta(nullptr);
    source.SetBounds(7, 9, 120, 40);
    source.SetVisible(false);
    source.SetColor(0x123456);
    source.SetAlignWithMargins(true);
    source.SetCaption(QStringLiteral("Antet"));
    source.SetAlign(alTop);
    source.Font()->SetHeight(-15);
    int direct = 0;
    const QMetaObject *meta = source.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!ControlProps::AccessOf(property))
            continue;
        ++direct;
        const QVariant value = ReadProperty(&source, property);
        EXPECT_EQ(value.metaType(), property.metaType()) << property.name();
        EXPECT_EQ(value, property.read(&source)) << property.name();
        if (property.metaType().flags() & QMetaType::PointerToQObject)
            continue;
        EXPECT_TRUE(WriteProperty(&viaSetters, property, value)) << property.name();
        property.write(&viaMeta, value);
        EXPECT_EQ(property.read(&viaSetters), property.read(&viaMeta)) << property.name();
        EXPECT_EQ(property.read(&viaSetters), value) << property.name();
    }
    EXPECT_GE(direct, 10);
}

#include "designtool_test.moc"
// The fixture's refusing panel.
#include "moc_DesignFormFixture.cpp"
