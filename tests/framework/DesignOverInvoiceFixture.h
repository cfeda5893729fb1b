#pragma once
// The sample's edit form over the invoice document of the test database (KvxInvoiceTest), named
// "FrmFact", its navigator on the form's main source and its design files in a folder of its
// own, with the document opened on no record; not shown yet.

#include "DesignFormFixture.h"
#include "KvxInvoiceFixture.h"
#include "framework/data/KvxMent32Global.h"

#include <QTemporaryDir>

#include <memory>

class DesignOverInvoiceTest : public KvxInvoiceTest
{
protected:
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }

    void SetUp() override
    {
        KvxInvoiceTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(Folder.isValid());
        KvxMent32Global::g_CurrentConnection = Conn.get();
        Form.reset(TForm::Create<TSampleDesignForm>(nullptr));
        Form->SetName(QStringLiteral("FrmFact"));
        Form->MainSource->SetDataSet(Master.get());
        Form->DesignTblNameAll = Folder.filePath(QStringLiteral("FrmFact_All.fds"));
        Form->DesignTblName = Folder.filePath(QStringLiteral("FrmFact_FIRMA1.fds"));
        Nav = qobject_cast<TKvxDBDefNavigatorToolbar *>(
            Form->FindComponent(QStringLiteral("Navigator1")));
        Nav->SetDataSource(Form->MainSource.data());
        OpenOn(0);
    }
    void TearDown() override
    {
        Form.reset();
        KvxMent32Global::g_CurrentConnection = nullptr;
        KvxInvoiceTest::TearDown();
    }

    QTemporaryDir Folder;
    std::unique_ptr<TSampleDesignForm> Form;
    TKvxDBDefNavigatorToolbar *Nav = nullptr;
};
