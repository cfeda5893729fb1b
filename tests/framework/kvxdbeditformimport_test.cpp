// The edit form's line import on the server's invoice document: lines into the detail and its
// extension table, the first row's other fields into the head (straight, through a bound
// lookup, or into the head's extension table), rows that match no line field, and the import
// offered by a designed lookup's come-back.

#include "KvxDBTableFixture.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxDBEditFormHooks.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/MLCtrl32.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Forms.h"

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

// A fake lookup bound to a head field: records what the import asks of it and answers its
// search with a chosen modal result.
class TFakeLookup : public IKvxImportLookup
{
public:
    struct TLog
    {
        QStringList Calls;
        qint64 Key = 77;
        int Result = mrCancel;
        bool Source = true;
    };
    explicit TFakeLookup(TLog &log)
        : FLog(log)
    {}
    bool HasOnClick() const override { return true; }
    void CallOnClick() override { FLog.Calls << "OnClick"; }
    bool HasLookupSource() const override { return FLog.Source; }
    qint64 OldCode() const override { return 77; }
    void SetKeyValue(qint64 value) override
    {
        FLog.Calls << QStringLiteral("key %1").arg(value);
        FLog.Key = value;
    }
    void ClickWithoutHandler() override { FLog.Calls << "search"; }
    int ViewResult() const override { return FLog.Result; }

private:
    TLog &FLog;
};

class KvxDBEditFormImportTest : public KvxPgConnectionTest
{
protected:
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        if (IsSkipped())
            return;
        Conn = NewConnection(QStringLiteral("FIRMA1"));
        View = std::make_unique<TKvxDBSQLTable>(nullptr);
        View->SetConnection(Conn.get());
        View->SQL()->SetText(QStringLiteral("SELECT codfact FROM firma1.fact ORDER BY codfact"));
        Props = new TKvxDBDataViewProps(View.get());
        Master = std::make_unique<TKvxDBMasterTable>(nullptr);
        Master->SetName(QStringLiteral("Fact"));
        Master->SetConnection(Conn.get());
        Master->SetTableName(QStringLiteral("TMP_FACT"));
        MasterSource = std::make_unique<TDataSource>(nullptr);
        MasterSource->SetDataSet(Master.get());
        Lines = std::make_unique<TKvxDBDetailTable>(nullptr);
        Lines->SetName(QStringLiteral("FactLin"));
        Lines->SetTableName(QStringLiteral("TMP_FACTLIN"));
        Lines->UpdateOptions().KeyFields = QStringLiteral("CODFACTLIN");
        Lines->SetMasterSource(MasterSource.get());
        Lines->SetMasterFields(QStringLiteral("CODFACT"));
        Lines->SetIndexFieldNames(QStringLiteral("CODFACT"));
        Lines->SetMasterTable(Master.get());
        Master->MainDetail = Lines.get();

        Exec(QStringLiteral("INSERT INTO firma1.fact VALUES (901, 7, 'F901', current_date, 0)"));
        View->Open();
        ASSERT_TRUE(View->Locate(QStringLiteral("codfact"), 901));
        Master->SetCurrentView(Props);
        Props->SetTable(Master.get());
        Master->SetPackageName(QStringLiteral("PKG_FACT"));
        Master->Open();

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

    void TearDown() override
    {
        KvxDBEditFormHooks::FindImportLookup = nullptr;
        KvxDBEditFormHooks::CursorFromDesignSQL = nullptr;
        SetModalRunner(nullptr);
        Form.reset();
        Lines.reset();
        LineExt.reset();
        HeadExt.reset();
        Master.reset();
        MasterSource.reset();
        View.reset();
        Conn.reset();
        KvxPgConnectionTest::TearDown();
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

    void Exec(const QString &sql) const
    {
        TSQLQuery query(nullptr);
        query.SetConnection(Admin.get());
        query.SQL()->SetText(sql);
        query.ExecSQL();
    }

    QString Head(const char *field) const { return Master->FieldByName(field)->AsString(); }

    std::unique_ptr<TKvxSQLConnection> Conn;
    std::unique_ptr<TKvxDBSQLTable> View;
    TKvxDBDataViewProps *Props = nullptr;
    std::unique_ptr<TKvxDBMasterTable> Master;
    std::unique_ptr<TDataSource> MasterSource;
    std::unique_ptr<TKvxDBDetailTable> Lines;
    std::unique_ptr<TKvxDBTable> LineExt;
    std::unique_ptr<TKvxDBTable> HeadExt;
    std::unique_ptr<TImportForm> Form;
};

} // namespace

TEST_F(KvxDBEditFormImportTest, LinesGoToTheDetailAndTheFirstRowFeedsTheHead)
{
    TFakeLookup::TLog partner;
    KvxDBEditFormHooks::FindImportLookup =
        [&](TKvxDBEditForm *form, const QString &field) -> std::unique_ptr<IKvxImportLookup> {
        EXPECT_EQ(form, Form.get());
        if (field == QStringLiteral("CODPART"))
            return std::make_unique<TFakeLookup>(partner);
        return nullptr;
    };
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
    // The head: written straight where no lookup is bound, through the lookup whose pick was
    // cancelled (its key put back), and into the head's extension; only the first row counts.
    EXPECT_EQ(Head("nrdoc"), QStringLiteral("IMP-1"));
    EXPECT_EQ(partner.Calls, (QStringList{"OnClick", "key 555", "search", "key 77"}));
    EXPECT_EQ(Head("codpart"), QStringLiteral("7"));
    EXPECT_EQ(HeadExt->FieldByName(QStringLiteral("observatii"))->AsString(),
              QStringLiteral("din import"));
}

TEST_F(KvxDBEditFormImportTest, RowsMatchingNoLineFieldAddNoLine)
{
    TFakeLookup::TLog partner;
    partner.Result = mrOk;
    KvxDBEditFormHooks::FindImportLookup =
        [&](TKvxDBEditForm *, const QString &field) -> std::unique_ptr<IKvxImportLookup> {
        return field == QStringLiteral("CODPART") ? std::make_unique<TFakeLookup>(partner)
                                                  : nullptr;
    };
    const int before = static_cast<int>(LineValues().size());
    const auto info = Info({{"nrdoc", ftString}, {"codpart", ftLargeint}, {"nimic", ftString}},
                           {{"ANTET", 556, "a"}, {"ALT", 557, "b"}});
    Form->ExecuteImport(info.get());
    EXPECT_EQ(Form->LinesImported, 0);
    EXPECT_EQ(static_cast<int>(LineValues().size()), before);
    EXPECT_EQ(Head("nrdoc"), QStringLiteral("ANTET"));
    EXPECT_EQ(partner.Calls, (QStringList{"OnClick", "key 556", "search"}));

    // An empty or closed table imports nothing.
    const auto empty = Info({{"codarticol", ftLargeint}}, {});
    Form->ExecuteImport(empty.get());
    empty->Close();
    Form->ExecuteImport(empty.get());
    EXPECT_EQ(Form->LinesImported, 0);
}

TEST_F(KvxDBEditFormImportTest, LookupComebackAsksThenImportsTheActionsRows)
{
    std::vector<int> actions;
    KvxDBEditFormHooks::CursorFromDesignSQL = [&](TKvxDBMasterTable *master, int action,
                                                  QString &message) {
        EXPECT_EQ(master, Master.get());
        actions.push_back(action);
        message = QStringLiteral("Articole comandate");
        return Info({{"codarticol", ftLargeint}, {"cantitate", ftFloat}}, {{21, 1.0}});
    };
    KvxDBCtrl32Global::g_Interactive = true;
    KvxMessageBoxInit();
    MLCtrl32Init();
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *script = runner.get();
    SetModalRunner(std::move(runner));
    QStringList asked;
    for (const TModalResult answer : {mrNo, mrYes})
        script->Answer([&asked, answer](TCustomForm &form) {
            auto &box = static_cast<TMessageForm &>(form);
            asked = QStringList{box.Titlu->Caption(), box.CurrentMess};
            EXPECT_EQ(box.Tip, mtWarning);
            form.SetModalResult(answer);
        });
    TComponent lookup(nullptr);
    lookup.setProperty("Text", QStringLiteral("Comenzi"));
    lookup.setProperty("ImageIndex", 0);
    Form->Design_LookupComeback(&lookup);
    EXPECT_TRUE(actions.empty()) << "action 0 runs nothing";
    lookup.setProperty("ImageIndex", 42);
    Form->Design_LookupComeback(&lookup);
    EXPECT_EQ(Form->LinesImported, 0) << "answered No";
    Form->Design_LookupComeback(&lookup);
    EXPECT_EQ(actions, (std::vector<int>{42, 42}));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("Articole comandate"));
    // The box turns "#" into a line break.
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("Import linii Comenzi pe acest document.")))
        << qPrintable(asked[1]);
    EXPECT_TRUE(asked[1].endsWith(QStringLiteral("Continui?"))) << qPrintable(asked[1]);
    EXPECT_EQ(Form->LinesImported, 1);
    EXPECT_EQ(script->Pending(), 0u);
    MLCtrl32Done();
    KvxMessageBoxDone();
    KvxDBCtrl32Global::g_Interactive = false;
}

#include "kvxdbeditformimport_test.moc"
