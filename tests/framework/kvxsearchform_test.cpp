// The plain search form over views of the PostgreSQL test database (fixture 067: 150 rows with
// codes from 2^32 + 1), shown modally through the scripted runner: the empty SQL filter, the
// all-records start, select all, the information panel's delayed refresh on the manual timer
// clock, the reset of the settings, and the placing of the form on fixed screen metrics. The
// supplementary columns' texts are read without a grid.

#include "framework/grid/KvxSearchForm.h"
#include "tests/framework/StartupModules.h"

#include "KvxSearchFormFixture.h"
#include "KvxSignedInUser.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxColumnEditor.h"
#include "framework/grid/KvxDBColumns.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxSearchColumns.h"
#include "framework/grid/KvxSearchFormShared.h"
#include "framework/shell/KvxWindows.h"
#include "framework/sqltools/FrmViewCols.h"
#include "framework/sqltools/SQLEditor.h"
#include "framework/sqltools/SQLTools.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlQuery.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"
#include "tests/framework/PadKeys.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kFirstCode = 4294967297; // 2^32 + 1

// A view's edit form: only that it opens on the record matters here.
class TSFormEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override { SetBounds(0, 0, 320, 200); }
};

// --- Supplementary columns: the texts alone -------------------------------------------------

TEST(KvxSearchColumnsTest, SplitsEachItemAtItsLastAsAndTakesCaptionsFromTheDisplayList)
{
    using KvxSearchColumns::ParseSuplimColumns;
    const auto columns =
        ParseSuplimColumns(QStringLiteral("\r\n  cast(x as numeric) as TOTAL/*lc*/, y as NR\r\n"),
                           QStringLiteral("<TOTAL Suma totala TOTAL>"));
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].Alias, QStringLiteral("TOTAL"));
    EXPECT_EQ(columns[0].Caption, QStringLiteral("Suma totala"));
    // No display entry: the alias is the caption.
    EXPECT_EQ(columns[1].Alias, QStringLiteral("NR"));
    EXPECT_EQ(columns[1].Caption, QStringLiteral("NR"));
    EXPECT_EQ(KvxSearchColumns::ColumnTitle(QStringLiteral("SUMA Totala")),
              QStringLiteral("Suma totala"));
}

TEST(KvxSearchColumnsTest, AnItemWithoutAnAliasStopsTheItemsAfterIt)
{
    const auto columns = KvxSearchColumns::ParseSuplimColumns(
        QStringLiteral("a as A1/*lc*/,b/*lc*/,c as C1"), QString());
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].Alias, QStringLiteral("A1"));
    EXPECT_TRUE(KvxSearchColumns::ParseSuplimColumns(QStringLiteral("  \r\n "), QString()).empty());
    // A display list without the closing mark leaves the alias as caption and the list whole.
    QString display = QStringLiteral("<X Fara sfarsit");
    EXPECT_EQ(KvxSearchColumns::ColumnDisplayCaption(display, QStringLiteral("X")),
              QStringLiteral("X"));
    EXPECT_EQ(display, QStringLiteral("<X Fara sfarsit"));
}

// --- The form on the test server --------------------------------------------------------------

class KvxSearchFormPgTest : public KvxSearchFormPgFixture
{
protected:
    void SetUp() override
    {
        KvxSearchFormPgFixture::SetUp();
        if (IsSkipped())
            return;
        StartModule(QStringLiteral("SQLTools"));
        Module->SetName(QStringLiteral("DMSForm"));
    }
    void TearDown() override
    {
        Form.reset();
        OwnedView.reset();
        SetManualTimerClock(false);
        Screen->SetMetrics(std::nullopt);
        KvxSearchFormPgFixture::TearDown();
    }

    // A view of the 150 rows; SQL-filtered views open with no rows.
    void MakeView(bool sqlFiltered,
                  const QString &sql =
                      QStringLiteral("SELECT * FROM firma1.sform150 <where_filter> ORDER BY cod"),
                  const std::function<void()> &configure = {})
    {
        Info = new TKvxDBDataViewInfo(Module.get());
        Info->SetName(QStringLiteral("Randuri"));
        Info->SetCaption(QStringLiteral("Randuri"));
        Info->SetViewMode(vmQuery);
        Info->SetSQLFiltered(sqlFiltered);
        // A filtered view is opened by the form, with no rows until it is filtered.
        Info->SetGetViewClosed(sqlFiltered);
        Info->SetSQLText(sql);
        // Without a table the view offers no edit operation.
        Info->SetEditMode(TKvxDBEditMode());
        Info->AddColumn(QStringLiteral("COD"), QStringLiteral("Cod"), 90);
        Info->AddColumn(QStringLiteral("DENUMIRE"), QStringLiteral("Denumire"), 160);
        if (configure)
            configure();
        OwnedView.reset(Info->GetView(1));
        ASSERT_NE(OwnedView, nullptr);
        Props = GetDataViewProps(OwnedView.get());
        ASSERT_NE(Props, nullptr);
        Form.reset(TForm::Create<TKvxSForm>(nullptr));
        Form->SetView(Props);
    }

    static void ClickMenu(TKvxSForm &form, const QString &caption)
    {
        for (int i = 0; i < form.PopupMenu1->Items()->Count(); ++i)
            if (form.PopupMenu1->Items()->Items(i)->Caption() == caption)
                form.PopupMenu1->Items()->Items(i)->Click();
    }

    TDataSet *Rows() const { return OwnedView.get(); }
    int RowCount() const { return Rows()->Active() ? Rows()->RecordCount() : 0; }

    // Shows the form; check runs while it is up, then it closes with Cancel.
    TModalResult ShowAnd(std::function<void(TKvxSForm &)> check, TControl *control = nullptr)
    {
        Boxes->Runner->Answer([check](TCustomForm &form) {
            auto &search = static_cast<TKvxSForm &>(form);
            check(search);
            if (form.ModalResult() == mrNone)
                form.SetModalResult(mrCancel);
        });
        return Form->ShowForm(control, 600, 400);
    }

    TKvxDBDataViewInfo *Info = nullptr;
    std::unique_ptr<TDataSet> OwnedView;
    TKvxDBDataViewProps *Props = nullptr;
    std::unique_ptr<TKvxSForm> Form;
};

// In multi-document mode Details hands the set's handler the current record's code read through
// the view's table, and Add gives back the code the handler made: both beyond 32 bits.
TEST_F(KvxSearchFormPgTest, EditMultiAndAddMultiCarry64BitCodes)
{
    const auto master = Nview64Master(Conn.get());
    MakeView(false, QStringLiteral("SELECT * FROM firma1.nview64 ORDER BY cod"), [&] {
        Info->Package = QStringLiteral("PKG_NVIEW64");
        Info->SetTable(master.get());
        Info->SingleDocument = false;
    });
    QList<qint64> handed;
    QList<qint64> types;
    Form->On_EDIT_MULTI = [&](QObject *, qint64 &code, qint64 type) {
        handed << code;
        types << type;
        if (code == 0)
            code = 8589934593; // 2^33 + 1, as a new document would get
        return true;
    };
    ShowAnd([&](TKvxSForm &form) {
        ASSERT_NE(form.MultiFormsObj, nullptr);
        EXPECT_TRUE(form.Toolbar->Visible());
        ASSERT_TRUE(Rows()->Locate(QStringLiteral("COD"), QVariant::fromValue(qint64(4294967303))));
        form.EditMulti(0);
        EXPECT_EQ(form.AddMulti(0), 8589934593);
    });
    EXPECT_EQ(handed, (QList<qint64>{4294967303, 0}));
    EXPECT_EQ(types, (QList<qint64>{1, 1})) << "the module's Tag, which the view set";
    Form.reset();
    OwnedView.reset();
}

// An empty filter row on a view that needs a condition reads nothing: "1=0", no rows, the
// count says so and the notice shows at the filter button. Allowed, the same row reads all.
TEST_F(KvxSearchFormPgTest, AnEmptyFilterWithoutFiltruVidShowsNoRowsAndTheNotice)
{
    MakeView(true);
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        Info->FiltruVid = allowed;
        ShowAnd([&](TKvxSForm &form) {
            EXPECT_TRUE(form.BFilter->Visible());
            EXPECT_FALSE(form.Grid->UseFilter());
            form.GFilter->OnDblClick(form.GFilter);
            if (allowed) {
                EXPECT_EQ(Props->SQLFilterText(), QString());
                EXPECT_EQ(RowCount(), 150);
                EXPECT_EQ(form.LAll->Caption(), QStringLiteral("Filtru : 150 linii"));
            } else {
                EXPECT_EQ(Props->SQLFilterText(), QStringLiteral("1=0"));
                EXPECT_EQ(RowCount(), 0);
                EXPECT_EQ(form.LAll->Caption(), QStringLiteral("Filtru : 0 linii"));
                ASSERT_TRUE(TimedMessageForm);
                const QPoint corner = form.BFilter->ClientOrigin() +
                                      QPoint(form.BFilter->Width() + 1, form.BFilter->Height() + 1);
                EXPECT_EQ(TimedMessageForm->BoundsRect().topLeft(), corner);
                delete TimedMessageForm.data();
            }
        });
    }
}

// A view read whole is narrowed by the grid itself after the form wrote its filter line: the
// line counts the rows the grid shows and names the condition that left them.
TEST_F(KvxSearchFormPgTest, TheFilterLineCountsTheRowsTheGridsOwnFilterLeaves)
{
    MakeView(false);
    ShowAnd([&](TKvxSForm &form) {
        ASSERT_EQ(RowCount(), 150);
        TKvxDBColumn *const name = form.Grid->GetColumnByFieldName(QStringLiteral("DENUMIRE"));
        ASSERT_NE(name, nullptr);
        form.GFilter->SetCells(form.Grid->GFilterStartCol() + 1 + name->Index(), 0,
                               QStringLiteral("rand 14"));
        form.Grid->DoFiltrate();
        EXPECT_EQ(RowCount(), 11);
        EXPECT_TRUE(form.LAll->Caption().startsWith(QStringLiteral("Filtru : 11 linii")))
            << qPrintable(form.LAll->Caption());
        EXPECT_TRUE(form.LAll->Caption().contains(QStringLiteral("RAND 14")))
            << qPrintable(form.LAll->Caption());
    });
}

// In touch mode the form opens the letter pad as it shows: the keys typed on it reach the
// filter row or the grid, wherever the bar points, and the pad's Details opens the record.
TEST_F(KvxSearchFormPgTest, TouchModeTypesThroughThePadIntoTheFilterRowAndTheGrid)
{
    MakeView(false);
    TouchMode = true;
    const auto off = qScopeGuard([] { TouchMode = false; });
    ShowAnd([&](TKvxSForm &form) {
        Boxes->Runner->Answer([&](TCustomForm &shown) {
            TFrmAlphaKeys &pad = PadKeys::Pad(shown);
            PadKeys::Press(pad.BFiltru);
            PadKeys::Type(pad, QStringLiteral("rand"));
            const int col = form.GFilter->Col();
            EXPECT_EQ(form.GFilter->InplaceEditor() ? form.GFilter->InplaceEditor()->Text()
                                                    : form.GFilter->Cells(col, 0),
                      QStringLiteral("rand"));
            PadKeys::Press(pad.BGrila);
            PadKeys::Type(pad, QStringLiteral("4"));
            EXPECT_EQ(form.Grid->SearchText(), QStringLiteral("4"));
            PadKeys::Press(pad.bCancel);
        });
        Application->ProcessMessages();
    });
}

// In touch mode the pad's Details opens the current record, a code beyond 32 bits, in the view's
// edit form.
TEST_F(KvxSearchFormPgTest, ThePadsDetailsOpensTheCurrentRecordInTheEditForm)
{
    constexpr qint64 code = 4294967303; // 2^32 + 7
    const auto master = Nview64Master(Conn.get());
    MakeView(false, QStringLiteral("SELECT * FROM firma1.nview64 ORDER BY cod"), [&] {
        Info->Package = QStringLiteral("PKG_NVIEW64");
        Info->SetTable(master.get());
        Info->SetEditMode(TKvxDBEditMode(eoView | eoEdit));
        Info->SetEditClass<TSFormEditForm>();
    });
    TouchMode = true;
    const auto off = qScopeGuard([] { TouchMode = false; });
    qint64 opened = 0;
    ShowAnd([&](TKvxSForm &) {
        Boxes->Runner->Answer([&](TCustomForm &shown) {
            TFrmAlphaKeys &pad = PadKeys::Pad(shown);
            ASSERT_TRUE(Rows()->Locate(QStringLiteral("COD"), QVariant::fromValue(code)));
            EXPECT_TRUE(pad.BEdit->Enabled());
            PadKeys::Press(pad.BEdit);
        });
        Boxes->Runner->Answer([&](TCustomForm &shown) {
            EXPECT_NE(qobject_cast<TSFormEditForm *>(&shown), nullptr);
            opened = master->Fields()[0]->AsLargeInt();
            shown.SetModalResult(mrCancel);
        });
        Application->ProcessMessages();
    });
    EXPECT_EQ(Boxes->Runner->Pending(), 0u);
    EXPECT_EQ(opened, code);
    Form.reset();
    OwnedView.reset();
}

// Add chooses the new record only when the view holds it: a view whose SQL leaves the record
// out stays open on its own row, which is never chosen in the new record's place.
TEST_F(KvxSearchFormPgTest, AddChoosesTheNewRecordOnlyWhenTheViewHoldsIt)
{
    const struct
    {
        const char *Case;
        QString SQL;
        TModalResult Result;
    } cases[] = {
        {"the view holds it", QStringLiteral("SELECT * FROM firma1.nview64 ORDER BY cod"), mrOk},
        {"the view leaves it out",
         QStringLiteral("SELECT * FROM firma1.nview64 WHERE cod = 7 ORDER BY cod"), mrCancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        const auto master = Nview64Master(Conn.get());
        MakeView(false, c.SQL, [&] {
            Info->Package = QStringLiteral("PKG_NVIEW64");
            Info->SetTable(master.get());
            Info->SetEditMode(TKvxDBEditMode(eoAdd | eoView | eoEdit));
            Info->SetEditClass<TSFormEditForm>();
        });
        qint64 added = 0;
        const TModalResult result = ShowAnd([&](TKvxSForm &form) {
            Boxes->Runner->Answer([&](TCustomForm &shown) {
                master->FieldByName(QStringLiteral("DENUMIRE"))
                    ->SetAsString(QStringLiteral("Adaugat"));
                master->NetPost();
                added = master->LastRecId();
                shown.SetModalResult(mrOk);
            });
            form.BAdaug->OnClick(form.BAdaug);
        });
        EXPECT_EQ(Boxes->Runner->Pending(), 0u);
        EXPECT_EQ(result, c.Result);
        ASSERT_GT(added, 7);
        EXPECT_EQ(Rows()->Fields()[0]->AsLargeInt(), c.Result == mrOk ? added : 7);
        Form.reset();
        OwnedView.reset();
        delete Info;
        Info = nullptr;
    }
}

// After an SQL filtering the first column is the sorted one, keeping its direction; another
// column's marker goes, since the rows were read again in the view's order.
TEST_F(KvxSearchFormPgTest, AnSqlFilteringMakesTheFirstColumnTheSortedOne)
{
    MakeView(true);
    Info->FiltruVid = true;
    ShowAnd([&](TKvxSForm &form) {
        TKvxDBColumn *const first = form.Grid->Column(0);
        TKvxDBColumn *const second = form.Grid->Column(1);
        first->Sortable = true;
        second->Sortable = true;
        form.Grid->SetSortedColumn(first);
        form.Grid->SetSortedColumn(first);
        ASSERT_EQ(first->SortedWay(), 2);
        form.GFilter->OnDblClick(form.GFilter);
        EXPECT_EQ(RowCount(), 150);
        EXPECT_EQ(form.Grid->SortedColumn(), first);
        EXPECT_EQ(first->SortedWay(), 2);

        form.Grid->SetSortedColumn(second);
        ASSERT_EQ(second->SortedWay(), 1);
        form.GFilter->OnDblClick(form.GFilter);
        EXPECT_EQ(form.Grid->SortedColumn(), first);
        EXPECT_EQ(second->SortedWay(), 0);
    });
}

// The form gives a view's decimal numbers their format once, as it shows; every later read
// makes the view's fields anew (a filter, the refresh button) or keeps them (a refresh), and in
// each case the grid goes on showing the number in that format.
TEST_F(KvxSearchFormPgTest, ADecimalKeepsItsFormatInTheGridWhenTheViewIsReadAgain)
{
    MakeView(
        true,
        QStringLiteral("SELECT cod, denumire, cantitate * 1001 AS cantitate "
                       "FROM firma1.sform150 <where_filter> ORDER BY cod"),
        [&] { Info->AddColumn(QStringLiteral("CANTITATE"), QStringLiteral("Cantitate"), 90); });
    const auto number = [](const char *thousands, const char *rest) {
        return QLatin1String(thousands) + FormatSettings.ThousandSeparator + QLatin1String(rest) +
               FormatSettings.DecimalSeparator + u'5';
    };
    ShowAnd([&](TKvxSForm &form) {
        TKvxDBColumn *const name = form.Grid->GetColumnByFieldName(QStringLiteral("DENUMIRE"));
        TKvxDBColumn *const amount = form.Grid->GetColumnByFieldName(QStringLiteral("CANTITATE"));
        ASSERT_TRUE(name && amount);
        const auto filter = [&](const QString &text) {
            form.GFilter->SetCells(form.Grid->GFilterStartCol() + 1 + name->Index(), 0, text);
            form.Grid->DoFiltrate();
        };
        const struct
        {
            const char *Step;
            std::function<void()> Read;
            QString Shown; // the first row's amount: rand 1 is 1 501,5 and rand 3 is 4 504,5
        } steps[] = {
            {"a filter", [&] { filter(QStringLiteral("rand 1")); }, number("1", "501")},
            {"the refresh button", [&] { form.Grid->DoRefreshButtonClick(); }, number("1", "501")},
            {"a refresh", [&] { Rows()->Refresh(); }, number("1", "501")},
            {"a new filter", [&] { filter(QStringLiteral("rand 3")); }, number("4", "504")},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.Step);
            step.Read();
            ASSERT_GT(RowCount(), 0);
            Rows()->First();
            EXPECT_EQ(amount->Field(), Rows()->FieldByName(QStringLiteral("CANTITATE")))
                << "the column holds the view's field of the last read";
            EXPECT_EQ(form.Grid->DataCellText(amount), step.Shown);
        }
    });
}

// ForteazaToate on a view with no rows at the first showing applies the filter at once.
TEST_F(KvxSearchFormPgTest, ForteazaToateReadsAllRowsAtTheFirstShowing)
{
    MakeView(true);
    Info->FiltruVid = true;
    Info->ForteazaToate = true;
    ShowAnd([&](TKvxSForm &form) {
        EXPECT_EQ(RowCount(), 150);
        EXPECT_EQ(form.LAll->Caption(), QStringLiteral("Filtru : 150 linii"));
    });
}

// The grid gains a read-only column per supplementary column it lacks, formatted by its field;
// the second column has no display entry and is titled by its alias.
TEST_F(KvxSearchFormPgTest, SupplementaryColumnsAreAddedWithTheirFieldsFormats)
{
    MakeView(false, QStringLiteral("SELECT cod, denumire, cantitate AS cant, bucati AS buc, "
                                   "data AS zi FROM firma1.sform150 ORDER BY cod"));
    Info->SuplimCols = QStringLiteral("s.cantitate as CANT/*lc*/,s.bucati as BUC/*lc*/,"
                                      "cast(s.data as date) as ZI/*lc*/,s.denumire");
    Info->SuplimColsDisplay = QStringLiteral("<CANT CANTITATE tOTALA CANT> <ZI Data ZI>");
    // As if read from the view design file.
    Info->ConfigLoaded = true;
    Info->SetPersistanceEnabled(true);
    ShowAnd([&](TKvxSForm &form) {
        struct TExpected
        {
            const char *Field;
            const char *Title;
            TAlignment Alignment;
            int DataType;
            const char *Format;
        };
        const TExpected expected[] = {
            {"CANT", "Cantitate totala", taRightJustify, 1, "#,##0.###"},
            {"BUC", "Buc", taRightJustify, 1, "###0"},
            {"ZI", "Data", taLeftJustify, 2, ""},
        };
        for (const TExpected &e : expected) {
            SCOPED_TRACE(e.Field);
            TKvxDBColumn *column = form.Grid->GetColumnByFieldName(QLatin1String(e.Field));
            ASSERT_NE(column, nullptr);
            EXPECT_EQ(column->Title()->Caption(), QLatin1String(e.Title));
            EXPECT_EQ(column->Alignment(), e.Alignment);
            EXPECT_EQ(column->DataType, e.DataType);
            EXPECT_EQ(column->DisplayFormat(), QLatin1String(e.Format));
            EXPECT_TRUE(column->ReadOnly());
        }
        EXPECT_EQ(Rows()->FieldByName(QStringLiteral("ZI"))->EditMask(),
                  QStringLiteral("99.99.9999"));
        EXPECT_EQ(form.Grid->Columns()->Count(), 5) << "the item without alias adds nothing";
    });
}

// Select all chooses every row with a positive code (64-bit), asking once up to 100 rows and a
// second time above; the second question counts the data set's rows.
TEST_F(KvxSearchFormPgTest, SelectAllAsksTwiceAbove100RowsAndChoosesEveryCode)
{
    struct TCase
    {
        QString Sql;
        int Rows;
        int Questions;
    };
    const TCase cases[] = {
        {QStringLiteral("SELECT * FROM firma1.sform150 ORDER BY cod"), 150, 2},
        {QStringLiteral("SELECT * FROM firma1.sform150 WHERE cod <= 4294967396 ORDER BY cod"), 100,
         1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Rows);
        Form.reset();
        OwnedView.reset();
        delete Info;
        MakeView(false, c.Sql);
        Info->setProperty("UseSelectAll", true);
        Props->SetMultiSelect(true);
        QList<qint64> chosen;
        Props->OnChoose = [&](QChar &, TDataSet *dataSet, bool &) {
            chosen << dataSet->Fields()[0]->AsLargeInt();
        };
        Boxes->Shown.clear();
        TModalResult result = mrNone;
        ShowAnd([&](TKvxSForm &form) {
            EXPECT_TRUE(form.BSelectAll->Visible());
            for (int i = 0; i < c.Questions; ++i)
                Boxes->Answer(mrYes);
            form.SelectAll();
            result = form.ModalResult();
        });
        ASSERT_EQ(Boxes->Shown.size(), size_t(c.Questions));
        EXPECT_EQ(Boxes->Shown[0].Caption,
                  QStringLiteral("Inregistrari: ") + QString::number(c.Rows));
        if (c.Questions == 2) {
            EXPECT_EQ(Boxes->Shown[1].Text,
                      QStringLiteral("Sunt 150 inregistrari. Sigur ai nevoie de toate ?"));
        }
        ASSERT_EQ(chosen.size(), c.Rows);
        EXPECT_EQ(chosen.front(), kFirstCode);
        EXPECT_EQ(chosen.back(), kFirstCode + c.Rows - 1);
        EXPECT_EQ(result, mrCancel) << "the form closes once all are chosen";
        EXPECT_FALSE(Info->InSelectAll);
    }
}

// With rows selected, select all locates each selected code (beyond 32 bits) and chooses it; a
// No to the first question chooses nothing.
TEST_F(KvxSearchFormPgTest, SelectAllChoosesTheSelectedCodes)
{
    MakeView(false);
    Info->setProperty("UseSelectAll", true);
    Props->SetMultiSelect(true);
    QList<qint64> chosen;
    Props->OnChoose = [&](QChar &, TDataSet *dataSet, bool &) {
        chosen << dataSet->Fields()[0]->AsLargeInt();
    };
    ShowAnd([&](TKvxSForm &form) {
        form.Grid->SetMultiSelectField(0);
        for (const qint64 code : {kFirstCode + 40, kFirstCode + 2}) {
            ASSERT_TRUE(Rows()->Locate(QStringLiteral("COD"), QVariant::fromValue(code)));
            form.Grid->AddRowSelected(form.Grid->DataSource());
        }
        Boxes->Answer(mrNo);
        form.SelectAll();
        EXPECT_TRUE(chosen.isEmpty());
        Boxes->Answer(mrYes);
        form.SelectAll();
    });
    EXPECT_EQ(chosen, (QList<qint64>{kFirstCode + 40, kFirstCode + 2}));
    EXPECT_EQ(Boxes->Shown.back().Caption, QStringLiteral("Inregistrari: 2"));
}

// Scrolling through rows with the panel open calls OnInfo once, 250 to 750 ms after the last
// move.
TEST_F(KvxSearchFormPgTest, TheInformationPanelRefreshesOnceTheRowsStandStill)
{
    SetManualTimerClock(true);
    MakeView(false);
    Info->setProperty("UseInfo", true);
    qint64 now = 0;
    QList<qint64> calls;
    Info->OnInfo = [&](TDataSet *, TCustomRichEdit *, TDateTime, bool, bool, bool, bool, int, int) {
        calls << now;
    };
    ShowAnd([&](TKvxSForm &form) {
        form.SpeedB->Click();
        ASSERT_TRUE(form.PInfo->Visible());
        ASSERT_EQ(calls.size(), 1) << "opening the panel fills it at once";
        calls.clear();
        auto advance = [&](qint64 ms) {
            for (qint64 i = 0; i < ms; i += 10) {
                AdvanceTimerClock(10);
                now += 10;
            }
        };
        for (int i = 0; i < 8; ++i) {
            Rows()->Next();
            advance(120);
        }
        const qint64 lastMove = now - 120;
        advance(2000);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_GE(calls[0] - lastMove, 250);
        EXPECT_LE(calls[0] - lastMove, 750);
    });
}

// Reset configurari closes the form and deletes its settings file, so the designed size comes
// back at the next showing.
// The extra-columns button opens the designer over the form's view; OK with a design closes
// the form and the view's search form, built again with the new columns, opens in its place.
TEST_F(KvxSearchFormPgTest, ExtraColumnsButtonOpensTheDesigner)
{
    MakeView(false);
    TPlainSearchFormsScope plainSearchForms;
    for (const TModalResult answer : {mrCancel, mrOk}) {
        QString viewName;
        TForm *const before = Props->SearchForm();
        TCustomForm *reopened = nullptr;
        ShowAnd([&](TKvxSForm &form) {
            Boxes->Runner->Answer([&](TCustomForm &dialog) {
                auto *designer = qobject_cast<TFrmViewCols *>(&dialog);
                ASSERT_NE(designer, nullptr);
                viewName = designer->FViewName;
                dialog.SetModalResult(answer);
            });
            if (answer == mrOk)
                Boxes->Runner->Answer([&](TCustomForm &again) {
                    reopened = &again;
                    again.SetModalResult(mrCancel);
                });
            form.btnColoaneSuplimentareView->Click();
            EXPECT_EQ(viewName, form.SaveName);
        });
        EXPECT_FALSE(g_ReopenSearch);
        if (answer == mrOk) {
            ASSERT_TRUE(qobject_cast<TKvxSForm *>(reopened));
            EXPECT_NE(reopened, before);
            EXPECT_EQ(Props->SearchForm(), reopened);
        } else {
            EXPECT_EQ(Props->SearchForm(), before);
        }
    }
    SQLEditor::g_NoSQLProposal = false; // set for good by the designer
}

TEST_F(KvxSearchFormPgTest, ResetConfigurationDeletesTheSettingsFile)
{
    MakeView(false);
    const QString file = Settings->FilePath(QStringLiteral("DMSForm_Randuri"));
    ShowAnd([&](TKvxSForm &form) { form.SetWidth(700); });
    ASSERT_TRUE(QFile::exists(file));
    ShowAnd([&](TKvxSForm &form) {
        EXPECT_EQ(form.Width(), 700) << "the size was read back";
        ClickMenu(form, QStringLiteral("Reset configurari"));
    });
    EXPECT_FALSE(QFile::exists(file));
    ShowAnd([&](TKvxSForm &form) { EXPECT_EQ(form.Width(), 600); });
}

// "Vizibilitate coloane" opens the column editor in view mode (no colours) and the form writes
// its settings file as soon as the editor closes, while it is still up; the next showing reads
// the hidden column back.
TEST_F(KvxSearchFormPgTest, ColumnVisibilityEditsInViewModeAndSavesTheSettings)
{
    MakeView(false);
    const QString file = Settings->FilePath(QStringLiteral("DMSForm_Randuri"));
    const auto denumire = [](TKvxSForm &form) {
        return form.Grid->GetColumnByFieldName(QStringLiteral("DENUMIRE"));
    };
    ShowAnd([&](TKvxSForm &form) {
        ASSERT_FALSE(QFile::exists(file));
        ASSERT_TRUE(denumire(form)->Visible());
        bool viewMode = false;
        Boxes->Runner->Answer([&](TCustomForm &dialog) {
            auto *shown = qobject_cast<TFrmSelCol *>(&dialog);
            ASSERT_NE(shown, nullptr) << dialog.metaObject()->className();
            TFrmSelCol &editor = *shown;
            viewMode = !editor.PColors->Visible();
            const int line = editor.Baza->Items()->IndexOf(QStringLiteral("Denumire"));
            ASSERT_GE(line, 0);
            editor.Baza->SetChecked(line, false);
            editor.btOK->Click();
        });
        ClickMenu(form, QStringLiteral("Vizibilitate coloane"));
        EXPECT_TRUE(viewMode);
        EXPECT_FALSE(denumire(form)->Visible());
        EXPECT_TRUE(QFile::exists(file)) << "saved when the editor closed";
    });
    ShowAnd([&](TKvxSForm &form) { EXPECT_FALSE(denumire(form)->Visible()); });
}

// The price history and the column editor run for a user who holds their option rights; for
// one who does not, the refusal is shown and nothing runs.
TEST_F(KvxSearchFormPgTest, OptionRightsGateThePriceHistoryAndTheColumnEditor)
{
    int priceHistory = 0;
    MakeView(false, QStringLiteral("SELECT * FROM firma1.sform150 <where_filter> ORDER BY cod"),
             [&] { Info->OnShowPretIntrare = [&](TDataSet *) { ++priceHistory; }; });
    const auto signOut = qScopeGuard([] {
        ClearRightsTable();
        KvxDBTables::g_CurrentUserID = 0;
    });
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "granted" : "refused");
        SignInWithRights({{QStringLiteral("ISTORICPRETURI"), granted ? 1 : 0},
                          {QStringLiteral("CONFIGVIEW"), granted ? 1 : 0}});
        priceHistory = 0;
        QStringList opened;
        Boxes->Shown.clear();
        ShowAnd([&](TKvxSForm &form) {
            if (granted) {
                Boxes->Runner->Answer([&](TCustomForm &dialog) {
                    opened << QString::fromLatin1(dialog.metaObject()->className());
                    dialog.SetModalResult(mrCancel);
                });
            } else {
                Boxes->Answer(mrOk);
                Boxes->Answer(mrOk);
            }
            form.BPU->Click();
            ClickMenu(form, QStringLiteral("Vizibilitate coloane"));
        });
        EXPECT_EQ(priceHistory, granted ? 1 : 0);
        EXPECT_EQ(opened, granted ? QStringList{QStringLiteral("TFrmSelCol")} : QStringList());
        EXPECT_EQ(Boxes->Shown.size(), granted ? 0u : 2u);
        for (const auto &shown : Boxes->Shown)
            EXPECT_TRUE(shown.Text.contains(QStringLiteral("ACCES INTERZIS")));
    }
}

// Delete asks first; on Yes the view's table deletes the current record on the server (a code
// beyond 32 bits). A delete the server refuses shows its message and reaches the caller; the
// table is closed in every case.
TEST_F(KvxSearchFormPgTest, DeleteAsksAndDeletesTheCurrentRecordThroughTheViewsTable)
{
    // Row 12 is referenced elsewhere: the server refuses to delete it.
    Exec(QStringLiteral("CREATE TABLE firma1.keeps12 (cod bigint REFERENCES firma1.nview64 (cod))"),
         Admin.get());
    Exec(QStringLiteral("INSERT INTO firma1.keeps12 VALUES (12)"), Admin.get());
    const auto master = Nview64Master(Conn.get());
    MakeView(false, QStringLiteral("SELECT * FROM firma1.nview64 ORDER BY cod"), [&] {
        Info->Package = QStringLiteral("PKG_NVIEW64");
        Info->SetTable(master.get());
        Info->SetEditMode(TKvxDBEditMode(eoView | eoDelete));
    });
    const auto rows = [&](qint64 code) {
        return Scalar(*Admin, QStringLiteral("SELECT count(*) FROM firma1.nview64 WHERE cod = ") +
                                  QString::number(code))
            .toInt();
    };
    constexpr qint64 code32 = 4294967303;
    ShowAnd([&](TKvxSForm &form) {
        ASSERT_TRUE(form.BDelete->Enabled());
        ASSERT_TRUE(Rows()->Locate(QStringLiteral("COD"), QVariant::fromValue(code32)));
        Boxes->Answer(mrNo);
        form.BDelete->Click();
        EXPECT_EQ(rows(code32), 1) << "No deletes nothing";
        const int shown = Rows()->RecordCount();
        Boxes->Answer(mrYes);
        form.BDelete->Click();
        EXPECT_EQ(rows(code32), 0);
        EXPECT_EQ(rows(7), 1) << "not the row sharing its low 32 bits";
        // The summary counts the rows left.
        EXPECT_EQ(Rows()->RecordCount(), shown - 1);
        EXPECT_TRUE(form.LAll->Caption().contains(KvxSearchFormShared::CountText(shown - 1)))
            << qPrintable(form.LAll->Caption());
        EXPECT_FALSE(master->Active());

        ASSERT_TRUE(Rows()->Locate(QStringLiteral("COD"), QVariant::fromValue(qint64(12))));
        Boxes->Answer(mrYes);
        Boxes->Answer(mrOk);
        EXPECT_ANY_THROW(form.BDelete->Click());
        EXPECT_EQ(rows(12), 1);
        EXPECT_FALSE(master->Active()) << "closed after a failure too";
    });
    ASSERT_EQ(Boxes->Shown.size(), 4u);
    for (const size_t question : {0u, 1u, 2u}) {
        EXPECT_TRUE(Boxes->Shown[question].Text.contains(QStringLiteral("Stergi inregistrarea")))
            << qPrintable(Boxes->Shown[question].Text);
    }
    EXPECT_TRUE(Boxes->Shown[3].Text.contains(QStringLiteral("Inregistrarea nu poate fi stearsa")))
        << qPrintable(Boxes->Shown[3].Text);
    Form.reset();
    OwnedView.reset();
}

// Settings that cannot be read stop the showing: the failure reaches the caller and no form is
// shown.
TEST_F(KvxSearchFormPgTest, UnreadableSettingsReachTheCaller)
{
    MakeView(false);
    TFailingSettingsScope failing;
    EXPECT_THROW(Form->ShowForm(nullptr, 600, 400), EFileError);
    EXPECT_GT(TFailingSettingsReader::Reads, 0);
    EXPECT_FALSE(Form->Visible());
}

// While the application closes, the showing ends by hiding everything the user could start
// something with.
TEST_F(KvxSearchFormPgTest, AClosingApplicationBlocksTheControls)
{
    MakeView(false);
    g_AppClosing = true;
    const auto reopen = qScopeGuard([] { g_AppClosing = false; });
    ShowAnd([&](TKvxSForm &form) {
        const std::initializer_list<TControl *> blocked{
            form.PFilter, form.BEdit,  form.BAdaug, form.SpeedB,
            form.EkivB,   form.BObj,   form.BPU,    form.BarhivaDoc,
            form.PGrid,   form.PDocs,  form.BEdit1, form.BAdaug1,
            form.BDelete, form.Panel3, form.Panel6, form.SiglaBlack100L};
        for (TControl *control : blocked)
            EXPECT_FALSE(control->Visible()) << qPrintable(control->Name());
        EXPECT_TRUE(form.BClose->Visible()) << "the way out stays";
    });
}

// --- Placing on fixed screen metrics ----------------------------------------------------------

class KvxSearchFormPlaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Screen->SetMetrics(TScreenMetrics{1024, 768, QRect(0, 0, 1024, 740), 96});
        Host.reset(TForm::Create<TForm>(nullptr));
        Host->SetBounds(0, 0, 1024, 768);
        Anchor = new TPanel(Host.get());
        Anchor->SetParent(Host.get());
        Form.reset(TForm::Create<TKvxSForm>(nullptr));
        Form->SetView(&Props);
    }
    void TearDown() override
    {
        Form.reset();
        Host.reset();
        Screen->SetMetrics(std::nullopt);
    }

    QRect Place(const QRect &anchor, const QSize &size, TControl *control)
    {
        Anchor->SetBounds(anchor.x(), anchor.y(), anchor.width(), anchor.height());
        Form->SetBounds(10, 20, size.width(), size.height());
        Form->AlignControl = control;
        Form->AlignKeepPosition = false;
        Form->PositionForm();
        return Form->BoundsRect();
    }

    std::unique_ptr<TForm> Host;
    TPanel *Anchor = nullptr;
    TKvxDBDataViewProps Props{nullptr};
    std::unique_ptr<TKvxSForm> Form;
};

TEST_F(KvxSearchFormPlaceTest, PlacesTheFormAtItsControlWithinTheScreen)
{
    const QPoint origin = Host->ClientOrigin();
    struct TCase
    {
        const char *Name;
        QRect Anchor;
        QSize Size;
        QRect Expected; // relative to the host's client origin where a control is used
    };
    // Bottom limit 768 - 28 = 740, right limit 1024 - 5 = 1019.
    const TCase cases[] = {
        {"below the control", QRect(100, 100, 80, 20), QSize(300, 200), QRect(100, 120, 300, 200)},
        {"above when below has no room", QRect(100, 600, 80, 20), QSize(300, 200),
         QRect(100, 400, 300, 200)},
        {"right-aligned when the right has no room", QRect(900, 100, 80, 20), QSize(300, 200),
         QRect(680, 120, 300, 200)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QRect placed = Place(c.Anchor, c.Size, Anchor);
        EXPECT_EQ(placed, c.Expected.translated(origin));
    }
    // Neither above nor below: the larger space, cut to it.
    const QRect tall = Place(QRect(100, 300, 80, 20), QSize(300, 700), Anchor);
    const int y = origin.y() + 300;
    if (y >= 740 - (y + 20))
        EXPECT_EQ(tall, QRect(origin.x() + 100, 0, 300, y));
    else
        EXPECT_EQ(tall, QRect(origin.x() + 100, y + 20, 300, 740 - (y + 20)));
}

TEST_F(KvxSearchFormPlaceTest, WithoutAControlTheFormIsCentredUnlessItKeepsItsPlace)
{
    EXPECT_EQ(Place(QRect(), QSize(400, 300), nullptr), QRect(312, 234, 400, 300));
    Form->FixedPosition = true;
    EXPECT_EQ(Place(QRect(), QSize(400, 300), nullptr), QRect(10, 20, 400, 300));
    Form->FixedPosition = false;
    Anchor->SetBounds(100, 100, 80, 20);
    Form->SetBounds(10, 20, 400, 300);
    Form->AlignControl = nullptr;
    Form->AlignKeepPosition = true;
    Form->PositionForm();
    EXPECT_EQ(Form->BoundsRect(), QRect(10, 20, 400, 300)) << "the marker keeps the place";
    // A control but no view: nothing changes.
    Form->SetView(nullptr);
    EXPECT_EQ(Place(QRect(100, 100, 80, 20), QSize(400, 300), Anchor), QRect(10, 20, 400, 300));
}

// The form takes its colours from the theme of the search forms' module kind.
TEST_F(KvxSearchFormPlaceTest, ApplyDesignTakesTheSearchFormsTheme)
{
    if (!DesignObjects[0])
        InitDesignModule();
    TDesignObj *const theme = DesignObjects[mListe];
    ASSERT_NE(theme, nullptr);
    struct TSaved
    {
        TColor View, Grid, Selection, TitleFont;
        QString FontName;
        int FontSize, FontBold;
    } const saved{theme->ViewColor,       theme->ViewGColor,     theme->ViewSelColor,
                  theme->VTitleFontColor, theme->VTitleFontName, theme->VTitleFontSIZE,
                  theme->VTitleFontBold};
    TKvxUserOptions options;
    options.SearchFormsKind = mListe;
    g_UserOptions = &options;
    const auto restore = qScopeGuard([&] {
        theme->ViewColor = saved.View;
        theme->ViewGColor = saved.Grid;
        theme->ViewSelColor = saved.Selection;
        theme->VTitleFontColor = saved.TitleFont;
        theme->VTitleFontName = saved.FontName;
        theme->VTitleFontSIZE = saved.FontSize;
        theme->VTitleFontBold = saved.FontBold;
        g_UserOptions = nullptr;
    });
    theme->ViewColor = 0x604020;
    theme->ViewGColor = 0x305070;
    theme->ViewSelColor = 0x10A0F0;
    theme->VTitleFontColor = 0x00FFFF;
    theme->VTitleFontName = QStringLiteral("DejaVu Serif");
    theme->VTitleFontSIZE = 13;
    theme->VTitleFontBold = 1;

    std::unique_ptr<TKvxSForm> form(TForm::Create<TKvxSForm>(nullptr));
    const TColor speed = LightenColor(0x604020, 40);
    const TColor filter = LightenColor(speed, 20);
    const struct
    {
        const char *Name;
        TColor Actual;
        TColor Expected;
    } colours[] = {
        {"form", form->Color(), 0x604020},
        {"PTitle", form->PTitle->Color(), 0x604020},
        {"PSys", form->PSys->Color(), 0x604020},
        {"PSpeedBtn", form->PSpeedBtn->Color(), speed},
        {"PFindText", form->PFindText->Color(), speed},
        {"FilterColor", form->FilterColor, filter},
        {"GFilter", form->GFilter->Color(), filter},
        {"PFilter", form->PFilter->Color(), filter},
        {"PDate", form->PDate->Color(), filter},
        {"grid", form->Grid->Color(), 0x305070},
        {"grid fixed", form->Grid->FixedColor(), LightenColor(0x305070, 40)},
        {"grid selection", form->Grid->SelColor, 0x10A0F0},
        {"title start", form->TitleBar()->StartColor(), 0x604020},
        {"title end", form->TitleBar()->EndColor(), 0x604020},
        {"title text", form->TitleBar()->TitleColor(), 0x00FFFF},
        {"title font", form->TitleBar()->Font()->Color(), 0x00FFFF},
    };
    for (const auto &c : colours)
        EXPECT_EQ(c.Actual, c.Expected) << c.Name;
    EXPECT_NE(speed, TColor(0x604020));
    EXPECT_EQ(form->TitleBar()->Font()->Name(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(form->TitleBar()->Font()->Size(), 13);
    EXPECT_TRUE(form->TitleBar()->Font()->Style() & fsBold);
}

} // namespace

// The filter line speaks the active label's markup: the column and its sign in colour 9, the
// sign blinking, the condition bold in colour 11, and no code drawn as text.
TEST(KvxSearchFormLineTest, TheFilterLineDrawsItsMarkup)
{
    std::unique_ptr<TKvxSForm> form(TForm::Create<TKvxSForm>(nullptr));
    ASSERT_TRUE(form->LAll->IsFormated());
    form->LAll->SetCaption(QStringLiteral("Filtru : o linie $5@9 Cod~=~@11 $1 'contine 4003"));
    const TKvx_MultiLine *layout = form->LAll->Layout();
    ASSERT_NE(layout, nullptr);
    QString drawn;
    const TKvx_Word *column = nullptr;
    const TKvx_Word *sign = nullptr;
    const TKvx_Word *condition = nullptr;
    for (int r = 0; r < layout->Count(); ++r) {
        for (int w = 0; w < layout->GetRow(r)->Count(); ++w) {
            const TKvx_Word *word = layout->GetRow(r)->GetWord(w);
            drawn += word->Word;
            if (word->Word.trimmed() == u"Cod")
                column = word;
            else if (word->Word == u"=")
                sign = word;
            else if (word->Word.contains(QStringLiteral("'contine 4003")))
                condition = word;
        }
    }
    EXPECT_EQ(drawn.simplified(), QStringLiteral("Filtru : o linie Cod= 'contine 4003"));
    ASSERT_TRUE(column && sign && condition) << qPrintable(drawn);
    const TColor nine = KvxColorIdents[9].Value;
    const TColor eleven = KvxColorIdents[11].Value;
    EXPECT_EQ(column->Font()->Color(), nine);
    EXPECT_FALSE(column->IsBlinking);
    EXPECT_EQ(sign->Font()->Color(), nine);
    EXPECT_TRUE(sign->IsBlinking);
    EXPECT_EQ(condition->Font()->Color(), eleven);
    EXPECT_TRUE(condition->Font()->Style() & fsBold);
    EXPECT_FALSE(condition->IsBlinking);
}

#include "kvxsearchform_test.moc"
