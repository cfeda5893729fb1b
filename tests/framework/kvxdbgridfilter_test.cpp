// The grid's filter row: DoFiltrate on a memory table offscreen (the dataset's own filter, the
// owner taking over, record filters of others, failures), setting cells from code, and the
// filter row's keys typed through its cell editor.

#include "KvxDBGridFixture.h"
#include "KvxScriptedBoxes.h"

#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBFilterMath.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxEditMiniFilter.h"
#include "framework/grid/KvxSearchForm.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/Screen.h"
#include "tests/framework/StartupModules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <limits>

namespace {

class KvxDBGridFilterTest : public KvxDBGridTest
{
protected:
    void SetUp() override
    {
        KvxDBGridTest::SetUp();
        Grid->Column(0)->DataType = 1; // ID: numbers
        FilterRow = new TKvxStringGrid(Form.get());
        FilterRow->SetName(QStringLiteral("FilterRow"));
        FilterRow->SetParent(Form.get());
        FilterRow->SetBounds(0, 310, 600, 28);
        FilterRow->SetFixedRows(0);
        FilterRow->SetRowCount(1);
        FilterRow->SetOptions(FilterRow->Options() | goEditing | goAlwaysShowEditor);
        Grid->OnCreateFiltered = [this](const QString &where) { Created << where; };
    }
    // Opens the table with count people and attaches the filter row.
    void OpenFiltered(int count)
    {
        Open(count);
        Grid->SetUseFilter(true);
        Grid->SetFilterGrid(FilterRow);
    }
    QStringList Names()
    {
        QStringList names;
        Table->DisableControls();
        for (Table->First(); !Table->Eof(); Table->Next())
            names << Table->FieldByName(QStringLiteral("Name"))->AsString();
        Table->EnableControls();
        return names;
    }

    TKvxStringGrid *FilterRow = nullptr;
    QStringList Created;
};

TEST_F(KvxDBGridFilterTest, DoFiltrateOffscreenKeepsTheDatasetsOwnFilteredFlag)
{
    Table->SetFilter(QStringLiteral("ID > 2"));
    Table->SetFiltered(true);
    OpenFiltered(6);
    ASSERT_EQ(Table->RecordCount(), 4);

    // An empty filter row installs nothing; CalcelAllFilters neither.
    Grid->DoFiltrate();
    EXPECT_TRUE(Table->Filtered());
    EXPECT_EQ(Table->RecordCount(), 4);
    EXPECT_FALSE(static_cast<bool>(Table->OnFilterRecord()));
    EXPECT_EQ(Grid->FilterList(), nullptr);
    Grid->CalcelAllFilters();
    EXPECT_TRUE(Table->Filtered());
    EXPECT_EQ(Table->RecordCount(), 4);
    EXPECT_EQ(Created, QStringList({QString(), QString()}));
    EXPECT_FALSE(Table->ControlsDisabled());
}

TEST_F(KvxDBGridFilterTest, DoFiltrateOffscreenFiltersLocallyUntilCalcelAllFilters)
{
    OpenFiltered(8);
    FilterRow->SetCells(2, 0, QStringLiteral("ana"));
    Grid->DoFiltrate();
    EXPECT_EQ(Names(), QStringList({QStringLiteral("Ana"), QStringLiteral("Ana")}));
    ASSERT_NE(Grid->FilterList(), nullptr);
    EXPECT_EQ(Grid->FilterList()->Count(), 1);
    EXPECT_EQ(Grid->FilterList()->Strings(0), QStringLiteral("ANA"));
    EXPECT_EQ(Grid->FilterList()->Objects(0), Grid->Column(1));
    EXPECT_TRUE(Grid->IsFieldInFilterList(QStringLiteral("name")));
    EXPECT_FALSE(Grid->IsFieldInFilterList(QStringLiteral("ID")));
    EXPECT_TRUE(Grid->OwnsRecordFilter(Table));
    ASSERT_EQ(Created.size(), 1);
    EXPECT_TRUE(Created[0].startsWith(QLatin1Char('('))) << qPrintable(Created[0]);
    EXPECT_TRUE(Created[0].contains(QStringLiteral("Name"))) << qPrintable(Created[0]);
    EXPECT_FALSE(Grid->FilterCaption.isEmpty());

    // A second cell joined by ";" is "or" in the condition, but locally the cells are always
    // joined by AND, and a cell beginning with ";" accepts every record.
    FilterRow->SetCells(1, 0, QStringLiteral("<5"));
    FilterRow->SetCells(2, 0, QStringLiteral(";dan"));
    Grid->DoFiltrate();
    EXPECT_TRUE(Created.last().contains(QStringLiteral(")or("))) << qPrintable(Created.last());
    EXPECT_EQ(Table->RecordCount(), 4);

    // The flag stays as DoFiltrate found it; only the grid's record filter goes.
    Grid->CalcelAllFilters();
    EXPECT_EQ(Table->RecordCount(), 8);
    EXPECT_FALSE(static_cast<bool>(Table->OnFilterRecord()));
    EXPECT_EQ(Grid->FilterList(), nullptr);
    EXPECT_TRUE(FilterRow->Cells(1, 0).isEmpty() && FilterRow->Cells(2, 0).isEmpty());
    EXPECT_TRUE(Created.last().isEmpty());
}

// The grid's record filter reads a memory table's rows straight from their stored values; it
// keeps the rows that judging each row through its field keeps, nulls, letters beyond ASCII,
// whole-number and date fields, and values that are no number included.
class KvxDBGridFilterReadsTest : public KvxGridOnFormTest<TTestKvxDBGrid>
{
protected:
    QString RowText() const
    {
        QStringList values;
        for (int i = 0; i < Table->FieldCount(); ++i)
            values << Table->Fields()[i]->AsString();
        return values.join(QLatin1Char('|'));
    }
};

TEST_F(KvxDBGridFilterReadsTest, StoredValuesKeepWhatTheFieldsKeep)
{
    const TFieldType types[] = {ftString, ftFloat, ftInteger, ftDateTime, ftFloat};
    for (int i = 0; i < 5; ++i)
        Table->FieldDefs().Add(QStringLiteral("F%1").arg(i), types[i], 20);
    Table->CreateDataSet();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double day = EncodeDate(2024, 2, 10);
    struct Row
    {
        const char *Text;
        double Number;
        int Whole;
        double When;
    };
    // A number of 0 stands for a null in the number, whole and date columns; the last column
    // holds the numbers again, read as dates, those that are no number included.
    const Row rows[] = {
        {"Lapte dulce", 150, 150, day + 0.5}, {"PÂINE albă", 0, 0, 0},
        {nullptr, 499.75, 7, day - 30},       {"ţară lapte", nan, -3, day + 1},
        {"paine", 1e300, 320, day + 400},     {"", -2, 100, day},
    };
    for (const Row &row : rows) {
        Table->Append();
        if (row.Text)
            Table->Fields()[0]->SetAsString(QString::fromUtf8(row.Text));
        if (row.Number != 0) {
            Table->Fields()[1]->SetAsFloat(row.Number);
            Table->Fields()[4]->SetAsFloat(row.Number);
        }
        if (row.Whole != 0)
            Table->Fields()[2]->SetAsInteger(row.Whole);
        if (row.When != 0)
            Table->Fields()[3]->SetAsFloat(row.When);
        Table->Post();
    }
    const int kinds[] = {0, 1, 1, 2, 2};
    for (int i = 0; i < 5; ++i)
        Grid->AddColumn(QStringLiteral("F%1").arg(i))->DataType = kinds[i];
    Grid->SetDataSource(Source);
    auto *filterRow = new TKvxStringGrid(Form.get());
    filterRow->SetParent(Form.get());
    filterRow->SetFixedRows(0);
    filterRow->SetRowCount(1);
    Grid->SetUseFilter(true);
    Grid->SetFilterGrid(filterRow);

    struct Cell
    {
        int Column;
        const char *Text;
    };
    const Cell cells[] = {
        {0, "LAPTE"},   {0, "Â"},           {0, "ÂINE;ŢARĂ"}, {0, "PAINE/"},    {0, "=PAINE"},
        {1, "100/500"}, {1, "<>150"},       {1, "<0"},        {2, ">99"},       {2, "=7"},
        {3, "2.2024"},  {3, "<>10.2.2024"}, {4, "2.2024"},    {4, "1.1.1900/"},
    };
    for (const Cell &cell : cells) {
        SCOPED_TRACE(cell.Text);
        const QString text = QString::fromUtf8(cell.Text);
        Grid->CalcelAllFilters();
        const KvxDBFilterMath::TLocalFilter byField(text.toUpper(), kinds[cell.Column], nullptr);
        QStringList expected;
        for (Table->First(); !Table->Eof(); Table->Next())
            if (byField.Accepts(*Table->Fields()[cell.Column]))
                expected << RowText();
        filterRow->SetCells(cell.Column + 1, 0, text);
        Grid->DoFiltrate();
        QStringList kept;
        for (Table->First(); !Table->Eof(); Table->Next())
            kept << RowText();
        EXPECT_EQ(kept, expected);
        filterRow->SetCells(cell.Column + 1, 0, QString());
    }
}

TEST_F(KvxDBGridFilterTest, DoFiltrateOffscreenLeavesTheFilteringToTheOwner)
{
    OpenFiltered(8);
    bool asked = false;
    Grid->OnDoFiltrare = [&](bool &sqlFiltering) {
        asked = true;
        EXPECT_FALSE(sqlFiltering);
        sqlFiltering = true;
    };
    FilterRow->SetCells(2, 0, QStringLiteral("ANA"));
    Grid->DoFiltrate();
    EXPECT_TRUE(asked);
    EXPECT_EQ(Created, QStringList({QString()}));
    EXPECT_EQ(Table->RecordCount(), 8);
    EXPECT_FALSE(static_cast<bool>(Table->OnFilterRecord()));
    EXPECT_EQ(Grid->FilterList(), nullptr);
}

TEST_F(KvxDBGridFilterTest, DoFiltrateOffscreenLeavesOtherRecordFiltersAlone)
{
    // An owner's handler on the dataset survives an empty filter row ...
    int asked = 0;
    Table->SetOnFilterRecord([&asked](TDataSet *dataSet, bool &accept) {
        ++asked;
        accept = dataSet->FieldByName(QStringLiteral("ID"))->AsInteger() % 2 == 0;
    });
    Table->SetFiltered(true);
    OpenFiltered(8);
    ASSERT_EQ(Table->RecordCount(), 4);
    Grid->DoFiltrate();
    ASSERT_TRUE(static_cast<bool>(Table->OnFilterRecord()));
    EXPECT_EQ(Table->RecordCount(), 4);
    EXPECT_FALSE(Grid->OwnsRecordFilter(Table));

    // ... and so does a second grid's local filter on the same dataset.
    Table->SetFiltered(false);
    Table->SetOnFilterRecord({});
    auto *second = new TKvxDBGrid(Form.get());
    second->SetParent(Form.get());
    second->SetBounds(0, 340, 600, 60);
    second->AddColumn(QStringLiteral("Name"));
    second->SetDataSource(Source);
    second->SkipFocus = true;
    auto *secondRow = new TKvxStringGrid(Form.get());
    secondRow->SetParent(Form.get());
    secondRow->SetFixedRows(0);
    secondRow->SetRowCount(1);
    second->SetFilterGrid(secondRow);
    secondRow->SetCells(1, 0, QStringLiteral("CRIS"));
    second->DoFiltrate();
    ASSERT_EQ(Names(), QStringList({QStringLiteral("Cris"), QStringLiteral("Cris")}));
    Grid->DoFiltrate();
    EXPECT_TRUE(second->OwnsRecordFilter(Table));
    EXPECT_EQ(Table->RecordCount(), 2);
    // The first grid's destruction does not take it either.
    delete Grid;
    Grid = nullptr;
    EXPECT_TRUE(second->OwnsRecordFilter(Table));
}

TEST_F(KvxDBGridFilterTest, DoFiltrateOffscreenPutsTheFlagBackWhenSwitchingFails)
{
    Table->SetFilter(QStringLiteral("ID > 1"));
    Table->SetFiltered(true);
    OpenFiltered(4);
    Table->Edit();
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Eva"));
    Table->BeforePost = [](TDataSet *) { throw Exception(QStringLiteral("refused")); };
    EXPECT_THROW(Grid->DoFiltrate(), Exception);
    EXPECT_TRUE(Table->Filtered());
    EXPECT_FALSE(Table->ControlsDisabled());
    Table->BeforePost = {};
    Table->Cancel();
    EXPECT_EQ(Table->RecordCount(), 3);
}

TEST_F(KvxDBGridFilterTest, DoFiltrateOffscreenShowsTheLanguagesMessages)
{
    KvxDBCtrl32Global::g_Interactive = true;
    StartModule(QStringLiteral("KvxMessageBox"));
    MLCtrl32Init();
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *scripted = runner.get();
    SetModalRunner(std::move(runner));
    QStringList boxes;
    scripted->Answer([&boxes](TCustomForm &form) {
        auto &box = static_cast<TMessageForm &>(form);
        boxes << box.Titlu->Caption() + QLatin1Char('|') + box.CurrentMess;
        box.SetModalResult(mrOk);
    });
    OpenFiltered(8);
    // A number range whose upper bound is below its lower one: the message, and locally every
    // record stays.
    FilterRow->SetCells(1, 0, QStringLiteral("5/3"));
    Grid->DoFiltrate();
    EXPECT_EQ(boxes, QStringList({QStringLiteral("ID|Eroare in conditie!")}));
    EXPECT_EQ(scripted->Pending(), 0u);
    EXPECT_EQ(Table->RecordCount(), 8);
    SetModalRunner(nullptr);
    MLCtrl32Done();
    StopModule(QStringLiteral("KvxMessageBox"));
    KvxDBCtrl32Global::g_Interactive = false;
}

TEST_F(KvxDBGridFilterTest, SetFilterByFieldNameOnlyOnAFilteredShownColumn)
{
    // ID is the selector column of a grid showing column sets, Name is not filtered, Stare is
    // hidden: none of them takes the text.
    Grid->Column(1)->IsFiltered = false;
    Grid->Column(2)->SetVisible(false);
    OpenFiltered(8);
    Grid->SeparatorMode = smsPrincipale;
    Grid->SetSeparatorColumn(0);
    FilterRow->SetCells(1, 0, QStringLiteral("X"));
    for (const char *field : {"ID", "NAME", "Stare"}) {
        Grid->SetFilterByFieldName(QString::fromLatin1(field), QStringLiteral("ANA"), false);
        EXPECT_EQ(FilterRow->Cells(1, 0), QStringLiteral("X")) << field;
        EXPECT_EQ(FilterRow->Cells(2, 0), QString()) << field;
        EXPECT_TRUE(Created.isEmpty()) << field;
        EXPECT_EQ(Table->RecordCount(), 8) << field;
    }

    // A filtered column takes it, becomes current and filters alone.
    Grid->SeparatorMode = smsNone;
    Grid->Column(1)->IsFiltered = true;
    Grid->SetFilterByFieldName(QStringLiteral("name"), QStringLiteral("ANA"), false);
    EXPECT_EQ(FilterRow->Cells(1, 0), QString());
    EXPECT_EQ(FilterRow->Cells(2, 0), QStringLiteral("ANA"));
    EXPECT_EQ(FilterRow->Col(), 2);
    EXPECT_EQ(Table->RecordCount(), 2);
    // With noAction the other cells stay and nothing is filtered.
    FilterRow->SetCells(1, 0, QStringLiteral(">1"));
    Grid->SetFilterByFieldName(QStringLiteral("Name"), QStringLiteral("DAN"), true);
    EXPECT_EQ(FilterRow->Cells(1, 0), QStringLiteral(">1"));
    EXPECT_EQ(FilterRow->Cells(2, 0), QStringLiteral("DAN"));
    EXPECT_EQ(Names(), QStringList({QStringLiteral("Ana"), QStringLiteral("Ana")}));
}

TEST_F(KvxDBGridFilterTest, FilterRowFollowsTheVisibleColumns)
{
    Grid->Column(1)->SetVisible(false);
    Grid->Column(2)->SetWidth(90);
    OpenFiltered(2);
    EXPECT_EQ(FilterRow->ColCount(), 3) << "the fixed column and two visible columns";
    EXPECT_EQ(FilterRow->ColWidths(1), 120);
    EXPECT_EQ(FilterRow->ColWidths(2), 90);
    EXPECT_EQ(FilterRow->Col(), 1);
    EXPECT_EQ(FilterRow->PopupMenu(), Grid->FilterPopup());
    EXPECT_FALSE(FilterRow->DefaultDrawing());

    Grid->SetColFilterValue(QStringLiteral("STARE"), QStringLiteral("PORNIT"));
    EXPECT_EQ(FilterRow->Cells(2, 0), QStringLiteral("PORNIT"));

    // The cells are filled with the filter row's colour and show their text.
    FilterRow->SetColor(0x00FFFF);
    FilterRow->Repaint();
    const QImage image =
        FilterRow->Handle()->findChild<QWidget *>("qt_scrollarea_viewport")->grab().toImage();
    const QRect cell = FilterRow->CellRect(2, 0);
    EXPECT_EQ(image.pixelColor(cell.right() - 2, cell.center().y()), QColor(Qt::yellow));
    int dark = 0;
    for (int x = cell.left() + 2; x < cell.left() + 40; ++x)
        for (int y = cell.top() + 2; y < cell.bottom(); ++y)
            dark += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(dark, 5) << "the text shows";
    FilterRow->SetCol(2);
    EXPECT_EQ(Grid->GetColumnFromFilter(), Grid->IndicatorOffset() + 2);
    Grid->Column(2)->Sortable = true;
    Grid->MakeSortColumnFromFilter();
    EXPECT_EQ(Grid->SortedColumn(), Grid->Column(2));
}

// Each filter cell stands exactly over its column as the grid draws it, though the row starts
// 40 px left of the grid: at first, after a column is widened, after the grid scrolls sideways
// (a column scrolled out leaves a cell of no width and the row itself does not scroll), after
// a column hides, and when a cell whose column is out of view is chosen the grid brings it in.
TEST_F(KvxDBGridFilterTest, FilterCellsStandOverTheColumnsAsDrawn)
{
    Grid->SetBounds(40, 0, 300, 300);
    TKvxDBColumn *cod = Grid->AddColumn(QStringLiteral("Cod"));
    cod->SetWidth(70);
    OpenFiltered(4);
    Application->ProcessMessages();
    const auto check = [&](const char *step) {
        const int gridLeft = Grid->ClientOrigin().x();
        const int rowLeft = FilterRow->ClientOrigin().x();
        int filterCol = FilterRow->FixedCols() - 1;
        int shown = 0;
        for (int i = 0; i < Grid->Columns()->Count(); ++i) {
            if (!Grid->Column(i)->Visible())
                continue;
            const int raw = Grid->IndicatorOffset() + i;
            const QRect drawn = Grid->CellRect(raw, 0);
            const QRect cell = FilterRow->CellRect(++filterCol, 0);
            if (raw >= Grid->FixedCols() && raw < Grid->LeftCol()) {
                EXPECT_EQ(cell.width(), 0) << step << ": column " << i << " is scrolled out";
            } else if (!drawn.isEmpty()) {
                ++shown;
                EXPECT_EQ(rowLeft + cell.left(), gridLeft + drawn.left()) << step << ", " << i;
                EXPECT_EQ(cell.width(), drawn.width()) << step << ", column " << i;
            }
        }
        EXPECT_GE(shown, 2) << step;
        EXPECT_EQ(FilterRow->LeftCol(), FilterRow->FixedCols()) << step;
    };
    check("at first");

    Grid->Column(1)->SetWidth(150);
    check("widened");

    Grid->SetLeftCol(Grid->IndicatorOffset() + 2);
    check("scrolled");

    Grid->Column(1)->SetVisible(false);
    Grid->ResizeFilterColumns();
    check("hidden");

    // The first column's cell, of no width now, becomes current: the grid scrolls back to it.
    FilterRow->SetCol(2);
    FilterRow->SetCol(1);
    EXPECT_EQ(Grid->LeftCol(), Grid->IndicatorOffset());
    check("chosen");
    EXPECT_GT(FilterRow->CellRect(1, 0).width(), 0);
}

// --- keys ------------------------------------------------------------------------------------

class KvxDBGridFilterKeysTest : public KvxDBGridFilterTest
{
protected:
    void SetUp() override
    {
        KvxDBGridFilterTest::SetUp();
        Grid->Column(2)->DataType = 2; // Stare: dates
        OpenFiltered(8);
        Application->ProcessMessages();
    }
    QLineEdit *Line()
    {
        if (!FilterRow->EditorMode() || !FilterRow->InplaceEditor() ||
            !FilterRow->InplaceEditor()->Visible())
            FilterRow->SetEditorMode(true);
        TInplaceEdit *editor = FilterRow->InplaceEditor();
        return editor ? qobject_cast<QLineEdit *>(editor->Handle()) : nullptr;
    }
    void Key(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = {})
    {
        QLineEdit *line = Line();
        ASSERT_NE(line, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(line, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(line, &release);
    }
    void Type(const QString &text)
    {
        for (QChar ch : text)
            Key(0, QString(ch));
    }
    // Types text into the empty cell of filter column col.
    QString Typed(int col, const QString &text)
    {
        FilterRow->SetCells(col, 0, QString());
        FilterRow->SetCol(col);
        Type(text);
        return FilterRow->Cells(col, 0);
    }
};

TEST_F(KvxDBGridFilterKeysTest, FilterRowKeysFollowTheColumnKind)
{
    const QString decimal = FormatSettings.DecimalSeparator;
    struct TCase
    {
        int Col;
        const char *Typed;
        QString Kept;
    };
    const TCase cases[] = {
        {2, "ab%c~1;", QStringLiteral("abc1;")},
        {1, "<1x2.5", QStringLiteral("<12") + decimal + QStringLiteral("5")},
        {1, "1/9;a", QStringLiteral("1/9;")},
        {3, "5.3x.2024", QStringLiteral("5.3.2024")},
        {3, "ab!", QStringLiteral("!")},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Typed(c.Col, QString::fromLatin1(c.Typed)), c.Kept) << c.Typed;

    // A column that is not filtered, or of no filter kind, takes nothing.
    Grid->Column(1)->IsFiltered = false;
    EXPECT_EQ(Typed(2, QStringLiteral("ab1")), QString());
    Grid->Column(1)->IsFiltered = true;
    Grid->Column(1)->DataType = 7;
    EXPECT_EQ(Typed(2, QStringLiteral("ab1")), QString());
}

TEST_F(KvxDBGridFilterKeysTest, FilterRowKeysTakeEqualsOnlyFirstOrAfterAMark)
{
    struct TCase
    {
        const char *Before; // the cell's text, the caret at its end
        bool Taken;
    };
    const TCase cases[] = {{"", true},   {"<", true},   {"!", true},  {">", true},
                           {"5", false}, {"<5", false}, {"!<", false}};
    for (const TCase &c : cases) {
        FilterRow->SetCol(1);
        FilterRow->SetCells(1, 0, QString::fromLatin1(c.Before));
        FilterRow->SetEditorMode(false);
        QLineEdit *line = Line();
        ASSERT_NE(line, nullptr);
        line->setCursorPosition(static_cast<int>(line->text().size()));
        Type(QStringLiteral("="));
        EXPECT_EQ(FilterRow->Cells(1, 0),
                  QString::fromLatin1(c.Before) + (c.Taken ? QStringLiteral("=") : QString()))
            << c.Before;
    }
    // At index 0 it is taken whatever follows.
    FilterRow->SetCells(1, 0, QStringLiteral("5"));
    FilterRow->SetEditorMode(false);
    Line()->setCursorPosition(0);
    Type(QStringLiteral("="));
    EXPECT_EQ(FilterRow->Cells(1, 0), QStringLiteral("=5"));
}

TEST_F(KvxDBGridFilterKeysTest, FilterRowKeysEnterDownAltF1)
{
    // Enter filters: first the bar-code handler, then the owner's local filter when it has one.
    QStringList calls;
    FilterRow->SetCol(2);
    Type(QStringLiteral("cris"));
    Key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Table->RecordCount(), 2);
    FilterRow->OnProcessCodBare = [&calls](QObject *) { calls << QStringLiteral("cod"); };
    Grid->OnApplyLocalFilter = [&calls](QObject *) { calls << QStringLiteral("apply"); };
    FilterRow->SetCells(2, 0, QString());
    Key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(calls, QStringList({QStringLiteral("cod"), QStringLiteral("apply")}));
    EXPECT_EQ(Table->RecordCount(), 2) << "the owner's local filter replaced DoFiltrate";

    // Down gives the focus to the data grid.
    FilterRow->SetFocus();
    Key(Qt::Key_Down);
    EXPECT_TRUE(Grid->Focused());

    // Alt+F1 opens the column filter editor with the column's title and kind.
    QString title;
    int kind = -1;
    {
        TKvxScriptedBoxes boxes;
        boxes.Runner->Answer([&](TCustomForm &form) {
            auto &editor = static_cast<TEditMiniFilterForm &>(form);
            title = editor.PDisplayName->Caption();
            kind = editor.DataType;
            form.SetModalResult(mrCancel);
        });
        FilterRow->SetFocus();
        FilterRow->SetCol(3);
        Key(Qt::Key_F1, {}, Qt::AltModifier);
        EXPECT_EQ(boxes.Runner->Pending(), 0u);
    }
    EXPECT_EQ(title, QStringLiteral("  ") + Grid->Column(2)->Title()->Caption());
    EXPECT_EQ(kind, 2);
}

TEST_F(KvxDBGridFilterKeysTest, FilterRowKeysEscapeAndF3GoToTheActiveForm)
{
    Form->SetFocus();
    Application->ProcessMessages();
    ASSERT_EQ(Screen->ActiveForm(), Form.get());
    const auto posted = [](TControl *control, WORD key, unsigned msg = WM_KEYDOWN) {
        TMessage message;
        const bool found = PeekMessage(message, control, msg, msg, PM_REMOVE);
        return found && message.WParam == key;
    };
    FilterRow->SetCol(2);
    // Escape is the form's dialog key (its cancel button), not a key for its focused control,
    // which is this cell's editor.
    Key(Qt::Key_Escape, QString(QChar(27)));
    EXPECT_TRUE(posted(Form.get(), VK_ESCAPE, CM_DIALOGKEY));
    Key(Qt::Key_F3);
    EXPECT_TRUE(posted(Form.get(), VK_F3));
    TMessage focus;
    EXPECT_TRUE(PeekMessage(focus, FilterRow, WM_SETFOCUS, WM_SETFOCUS, PM_REMOVE));

    // A search form with its info panel showing keeps F3 to itself; hidden, it gets it.
    std::unique_ptr<TKvxSForm> search(TForm::Create<TKvxSForm>(nullptr));
    search->SetBounds(0, 0, 640, 420);
    auto *info = qobject_cast<TControl *>(search->FindComponent(QStringLiteral("PInfo")));
    ASSERT_TRUE(info);
    FilterRow->SetParent(search.get());
    search->Show();
    search->SetFocus();
    Application->ProcessMessages();
    ASSERT_EQ(Screen->ActiveForm(), search.get());
    info->SetVisible(true);
    FilterRow->SetFocus();
    Key(Qt::Key_F3);
    EXPECT_FALSE(posted(search.get(), VK_F3));
    info->SetVisible(false);
    Key(Qt::Key_F3);
    EXPECT_TRUE(posted(search.get(), VK_F3));
    FilterRow->SetParent(Form.get());
}

} // namespace
