#pragma once
// The invoice document of the test database's company schema (fixture 040), wired as an edit
// form wires it: the view over FACT whose current row names the document, the master FACT and
// its lines FACTLIN, on a connection to FIRMA1. Admin runs the checks behind their back.

#include "KvxConnectionFixture.h"
#include "framework/data/KvxDBTables.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "platform/db/DataSource.h"

class KvxInvoiceTest : public KvxPgConnectionTest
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

        Master = MakeMaster();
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
    }

    void TearDown() override
    {
        Lines.reset();
        Master.reset();
        MasterSource.reset();
        View.reset();
        Conn.reset();
        KvxPgConnectionTest::TearDown();
    }

    // The master's class; a test that reaches its protected members gives a descendant.
    virtual std::unique_ptr<TKvxDBMasterTable> MakeMaster()
    {
        return std::make_unique<TKvxDBMasterTable>(nullptr);
    }

    // Opens the view and the document (as PKG_FACT) on the view's record with this code (0:
    // none).
    void OpenOn(qint64 code)
    {
        View->Close();
        View->Open();
        if (code) {
            ASSERT_TRUE(View->Locate(QStringLiteral("codfact"), code));
        }
        if (!Master->CurrentView()) {
            Master->SetCurrentView(Props);
            Props->SetTable(Master.get());
        }
        Master->SetPackageName(QStringLiteral("PKG_FACT"));
        if (Master->Active())
            Master->NetRefresh();
        else
            Master->Open();
    }

    void Exec(const QString &sql) const
    {
        TSQLQuery query(nullptr);
        query.SetConnection(Admin.get());
        query.SQL()->SetText(sql);
        query.ExecSQL();
    }
    QVariant Value(const QString &sql) const { return Scalar(*Admin, sql); }
    qint64 Count(const QString &sql) const { return Value(sql).toLongLong(); }

    // A document written behind the tables' back, with one line per quantity.
    void AddDocument(qint64 code, const QString &nrdoc, const QList<int> &quantities)
    {
        Exec(QStringLiteral("INSERT INTO firma1.fact VALUES (%1, 7, '%2', current_date, 0)")
                 .arg(code)
                 .arg(nrdoc));
        int nr = 0;
        for (const int quantity : quantities)
            Exec(QStringLiteral("INSERT INTO firma1.factlin VALUES (nextval('firma1.factlin_seq'), "
                                "%1, %2, 100, %3, 2.5)")
                     .arg(code)
                     .arg(++nr)
                     .arg(quantity));
    }

    void AppendLine(int article, double quantity)
    {
        Lines->Append();
        Lines->FieldByName(QStringLiteral("codarticol"))->SetAsLargeInt(article);
        Lines->FieldByName(QStringLiteral("cantitate"))->SetAsFloat(quantity);
        Lines->FieldByName(QStringLiteral("pret"))->SetAsFloat(10);
        Lines->Post();
    }

    std::unique_ptr<TKvxSQLConnection> Conn;
    std::unique_ptr<TKvxDBSQLTable> View;
    TKvxDBDataViewProps *Props = nullptr;
    std::unique_ptr<TKvxDBMasterTable> Master;
    std::unique_ptr<TDataSource> MasterSource;
    std::unique_ptr<TKvxDBDetailTable> Lines;
};
