// The edit form's line import on the server's invoice document: lines into the detail and its
// extension table, the first row's other fields into the head (straight, through a bound
// lookup, or into the head's extension table), rows that match no line field, and the import
// offered by a designed lookup's come-back.

#include "KvxDBTableFixture.h"
#include "KvxInvoiceFixture.h"
#include "KvxRulesFixture.h"
#include "KvxScriptedBoxes.h"
#include "KvxSearchFormFake.h"
#include "KvxSearchFormFixture.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBLookup.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Forms.h"
#include "tests/framework/StartupModules.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

class TImportForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;
    int LinesImported = 0;
    void Design_AfterLinieImportata() override { ++LinesImported; }

protected:
    void BuildComponents() override { SetBounds(10, 10, 400, 300); }
};

// An extension table over a work table of the test's session: its rows are what its query
// reads, no package refreshes them.
class TExtensionTable : public TTestDocTable
{
public:
    using TTestDocTable::TTestDocTable;
    void NetRefresh() override {}
};

class KvxDBEditFormImportTest : public KvxInvoiceTest
{
protected:
    void SetUp() override
    {
        KvxInvoiceTest::SetUp();
        if (IsSkipped())
            return;
        // The import writes a field through its bound lookup by the lookup picker's hook.
        StartModule(QStringLiteral("KvxDBLookup"));
        Master->MainDetail = Lines.get();
        Master->TipDocTbl = 1500;
        KvxMent32Global::g_CurrentConnection = Conn.get();

        Exec(QStringLiteral("INSERT INTO firma1.fact VALUES (901, 7, 'F901', current_date, 0)"));
        OpenOn(901);

        // The extension tables: one row each in the session's own work tables.
        Conn->ExecDirect(QStringLiteral("CREATE TEMP TABLE tmp_factlinx (lot varchar(20))"));
        Conn->ExecDirect(QStringLiteral("INSERT INTO tmp_factlinx VALUES ('vechi')"));
        Conn->ExecDirect(QStringLiteral("CREATE TEMP TABLE tmp_factx (observatii varchar(40))"));
        Conn->ExecDirect(QStringLiteral("INSERT INTO tmp_factx VALUES ('vechi')"));
        LineExt = OpenExtension(QStringLiteral("TMP_FACTLINX"));
        HeadExt = OpenExtension(QStringLiteral("TMP_FACTX"));
        Lines->SetTblExtensie(LineExt.get());
        Master->SetTblExtensie(HeadExt.get());

        Form.reset(TForm::Create<TImportForm>(nullptr));
        Form->MainSource->SetDataSet(Master.get());
        Master->NetEdit();
        HeadExt->Edit();
    }

    // The head's partner lookup as a form designs it: bound to the form's main data source
    // and codpart, searching the partners; its search form is a fake that picks Chosen and
    // answers SearchResult.
    void AddPartnerLookup()
    {
        g_UseRights = false;
        Searches = std::make_unique<TFakeSearchFormScope>([this](TFakeSearchForm &form) {
            form.Choose = [this](TKvxDBDataViewProps &view) { view.SetToPos(QChar(13), Chosen); };
            form.Result = SearchResult;
        });
        PartModule.reset(TDataModule::Create<TShowingModule>(nullptr));
        PartModule->SetSQLConnection(Conn.get());
        auto *info = new TKvxDBDataViewInfo(PartModule.get());
        info->SetName(QStringLiteral("Parteneri"));
        info->SetSQLConnection(Conn.get());
        info->SetViewMode(vmTable);
        info->SetSQLText(
            QStringLiteral("SELECT codpart, denpart FROM firma1.parteneri ORDER BY codpart"));
        PartConnection = std::make_unique<TKvxDBDataConnection>(nullptr);
        PartConnection->SetDataSet(info->GetView(1));
        if (!PartConnection->DataSet()->Active())
            PartConnection->DataSet()->Open();
        Lookup = new TKvxDBLookup(Form.get());
        Lookup->SetParent(Form.get());
        Lookup->SetBounds(10, 10, 200, 41);
        Lookup->SetDataSource(Form->MainSource.data());
        Lookup->SetDataField(QStringLiteral("codpart"));
        Lookup->SetLookupField(QStringLiteral("codpart"));
        Lookup->SetLookupDisplay(QStringLiteral("denpart"));
        Lookup->SetLookupSource(PartConnection.get());
        Lookup->OnClick = [this](QObject *) { ++UserClicks; };
    }

    void TearDown() override
    {
        KvxMent32Global::g_CurrentConnection = nullptr;
        Searches.reset();
        g_UseRights = true;
        Form.reset();
        // The connection frees the view and releases the module once.
        const QPointer<TShowingModule> module = PartModule.release();
        PartConnection.reset();
        delete module.data();
        // The lines go before the extension table they point at.
        Lines.reset();
        LineExt.reset();
        HeadExt.reset();
        KvxInvoiceTest::TearDown();
    }

    std::unique_ptr<TKvxDBTable> OpenExtension(const QString &name)
    {
        auto table = std::make_unique<TExtensionTable>(nullptr);
        table->SetConnection(Conn.get());
        table->SetTableName(name);
        table->Open();
        return table;
    }

    // An import table: field names with their types, then the rows.
    static std::unique_ptr<TMemTable> Info(const QList<std::pair<QString, TFieldType>> &fields,
                                           const QList<QVariantList> &rows)
    {
        auto table = std::make_unique<TMemTable>(nullptr);
        for (const auto &[name, type] : fields)
            table->FieldDefs().Add(name, type, type == ftString ? 40 : 0);
        table->CreateDataSet();
        for (const QVariantList &row : rows)
            table->AppendRecord(row);
        return table;
    }

    QList<QVariantList> LineValues()
    {
        if (Lines->State() == dsInsert)
            Lines->Post();
        QList<QVariantList> values;
        for (Lines->First(); !Lines->Eof(); Lines->Next())
            values << QVariantList{Lines->FieldByName(QStringLiteral("codarticol"))->AsLargeInt(),
                                   Lines->FieldByName(QStringLiteral("cantitate"))->AsFloat()};
        return values;
    }

    QString Head(const char *field) const { return Master->FieldByName(field)->AsString(); }

    std::unique_ptr<TKvxDBTable> LineExt;
    std::unique_ptr<TKvxDBTable> HeadExt;
    std::unique_ptr<TImportForm> Form;
    std::unique_ptr<TFakeSearchFormScope> Searches;
    std::unique_ptr<TShowingModule> PartModule;
    std::unique_ptr<TKvxDBDataConnection> PartConnection;
    TKvxDBLookup *Lookup = nullptr;
    qint64 Chosen = 0;
    TModalResult SearchResult = mrCancel;
    int UserClicks = 0;
};

} // namespace

TEST_F(KvxDBEditFormImportTest, LinesGoToTheDetailAndTheFirstRowFeedsTheHead)
{
    AddPartnerLookup();
    const auto info = Info({{"codarticol", ftLargeint},
                            {"cantitate", ftFloat},
                            {"lot", ftString},
                            {"codpart", ftLargeint},
                            {"nrdoc", ftString},
                            {"observatii", ftString},
                            {"nimic", ftString}},
                           {{11, 2.5, "L1", 555, "IMP-1", "din import", "x"},
                            {12, 4.0, "L2", 556, "IMP-2", "al doilea", "y"}});
    Form->ExecuteImport(info.get());
    EXPECT_EQ(Form->LinesImported, 2);
    EXPECT_EQ(LineValues(), (QList<QVariantList>{{11, 2.5}, {12, 4.0}}));
    EXPECT_EQ(LineExt->FieldByName(QStringLiteral("lot"))->AsString(), QStringLiteral("L2"));
    // The head: written straight where no lookup is bound, through the lookup whose search
    // was cancelled (the head's partner put back), and into the head's extension; only the
    // first row counts.
    EXPECT_EQ(Head("nrdoc"), QStringLiteral("IMP-1"));
    EXPECT_EQ(UserClicks, 1) << "the user's handler once, not again by the search's click";
    ASSERT_TRUE(Searches->Last);
    EXPECT_EQ(Searches->Last->SearchInitCode(), 555) << "the search starts on the imported code";
    EXPECT_EQ(Lookup->KeyValue(), 7);
    Master->UpdateRecord();
    EXPECT_EQ(Head("codpart"), QStringLiteral("7"));
    ASSERT_TRUE(Lookup->OnClick) << "the handler is back";
    EXPECT_EQ(HeadExt->FieldByName(QStringLiteral("observatii"))->AsString(),
              QStringLiteral("din import"));
}

TEST_F(KvxDBEditFormImportTest, RowsMatchingNoLineFieldAddNoLine)
{
    AddPartnerLookup();
    SearchResult = mrOk;
    Chosen = 12;
    const int before = static_cast<int>(LineValues().size());
    const auto info = Info({{"nrdoc", ftString}, {"codpart", ftLargeint}, {"nimic", ftString}},
                           {{"ANTET", 556, "a"}, {"ALT", 557, "b"}});
    Form->ExecuteImport(info.get());
    EXPECT_EQ(Form->LinesImported, 0);
    EXPECT_EQ(static_cast<int>(LineValues().size()), before);
    EXPECT_EQ(Head("nrdoc"), QStringLiteral("ANTET"));
    // The search confirmed: its pick is the head's partner.
    ASSERT_TRUE(Searches->Last);
    EXPECT_EQ(Searches->Last->SearchInitCode(), 556);
    EXPECT_EQ(Head("codpart"), QStringLiteral("12"));
    EXPECT_EQ(UserClicks, 1);

    // An empty or closed table imports nothing.
    const auto empty = Info({{"codarticol", ftLargeint}}, {});
    Form->ExecuteImport(empty.get());
    empty->Close();
    Form->ExecuteImport(empty.get());
    EXPECT_EQ(Form->LinesImported, 0);
}

TEST_F(KvxDBEditFormImportTest, LookupComebackAsksThenImportsTheActionsRows)
{
    // A line-import action of the invoice, run on the server; the row goes however the test
    // ends.
    Exec(QStringLiteral("INSERT INTO vurevero.cfgactions VALUES (40, 1500, 2, 4, 42, "
                        "'SELECT 21 AS codarticol, 1.5 AS cantitate', 'Articole comandate')"));
    const auto removeAction = qScopeGuard([this] {
        Exec(QStringLiteral("DELETE FROM vurevero.cfgactions WHERE codcfgactions = 40"));
    });
    TKvxRulesDictionaries dictionaries(Admin.get());
    dictionaries.Install();
    const qsizetype before = LineValues().size();

    TKvxScriptedBoxes boxes(true);
    boxes.Answer(mrNo);
    boxes.Answer(mrYes);
    TComponent lookup(nullptr);
    lookup.setProperty("Text", QStringLiteral("Comenzi"));
    // Action 0 and an action the document type does not have ask nothing.
    for (const int action : {0, 43}) {
        lookup.setProperty("ImageIndex", action);
        Form->Design_LookupComeback(&lookup);
    }
    EXPECT_TRUE(boxes.Shown.empty());
    lookup.setProperty("ImageIndex", 42);
    Form->Design_LookupComeback(&lookup);
    EXPECT_EQ(Form->LinesImported, 0) << "answered No";
    Form->Design_LookupComeback(&lookup);
    EXPECT_EQ(Form->LinesImported, 1);
    const QList<QVariantList> lines = LineValues();
    EXPECT_EQ(lines.size(), before + 1);
    EXPECT_TRUE(lines.contains(QVariantList{21, 1.5}));

    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[1].Caption, QStringLiteral("Articole comandate"));
    EXPECT_EQ(boxes.Shown[1].Type, mtWarning);
    // The box turns "#" into a line break.
    const QString &text = boxes.Shown[1].Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Import linii Comenzi pe acest document.")))
        << qPrintable(text);
    EXPECT_TRUE(text.endsWith(QStringLiteral("Continui?"))) << qPrintable(text);
}

#include "kvxdbeditformimport_test.moc"
