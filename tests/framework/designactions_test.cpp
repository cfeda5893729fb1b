// The form actions the design surface edits, on the PostgreSQL server: read for the edited
// form's document type when the surface shows, stored with the design's save in one
// transaction.

#include "DesignFormFixture.h"
#include "DesignOverInvoiceFixture.h"
#include "DesignerEntries.h"
#include "KvxConnectionFixture.h"
#include "KvxInvoiceFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/ObjInspector.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// The surface is not made in SetUp: OpenSurface creates it, so a test can first set the form's tag
// or the navigator's data source, from which the document type is taken.
class DesignActionsTest : public KvxPgConnectionTest
{
protected:
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }

    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        // GoogleTest runs TearDown even after a skipped SetUp. The pointers are then still null,
        // and resetting them does nothing.
        if (IsSkipped())
            return;
        ASSERT_TRUE(Folder.isValid());
        Connection = NewConnection(QStringLiteral("FIRMA1"));
        // A raw pointer to a connection this fixture owns. TearDown sets it to null before the
        // connection is destroyed.
        KvxMent32Global::g_CurrentConnection = Connection.get();
        Form = MakeSampleDesignForm(Data, Folder);
        // The invoice's document type comes with the navigator's data source.
        DocSource = new TKvxDBDataSource(Form.get());
        DocSource->TipDocDS = 1500;
        Navigator()->SetDataSource(DocSource);
        Form->Show();
        DesignerActive = true;
    }
    void TearDown() override
    {
        // The order matters. The global DesignForm points into Surface, and Surface was
        // initialised with Form, so the pointer goes first, then the surface, then the form. The
        // connection goes last because the form and the surface work over it.
        DesignForm = nullptr;
        Surface.reset();
        Form.reset();
        DesignerActive = false;
        KvxMent32Global::g_CurrentConnection = nullptr;
        Connection.reset();
        KvxPgConnectionTest::TearDown();
    }

    TKvxDBDefNavigatorToolbar *Navigator() const
    {
        // The cast gives null when the form has no Navigator1 or it is of another class. Callers
        // use the result without a check.
        return qobject_cast<TKvxDBDefNavigatorToolbar *>(
            Form->FindComponent(QStringLiteral("Navigator1")));
    }
    // Both flags and InitDesign come before Show, because the actions are read when the surface
    // shows and the flags take part in choosing the document type. The result refers to the object
    // held by Surface and ends with it.
    TDesignForm &OpenSurface(bool extensionsEditor = false, bool posForm = false)
    {
        Surface.reset(TForm::Create<TDesignForm>(Form.get()));
        Surface->IsEditorExtensii = extensionsEditor;
        Surface->IsTVPosXFrm = posForm;
        Surface->InitDesign(Form.get());
        DesignForm = Surface.get();
        Surface->Show();
        return *Surface;
    }
    // Valid only after OpenSurface, as it goes through Surface.
    TKvxDBSQLTable &Actions() const { return *Surface->TblActions; }
    // A new action row, as the inspector's actions grid adds one.
    void AddAction(int tipSql, const QString &sql)
    {
        // Only the SQL type and the text are set here. The key, the document type and Tip are left
        // to the table's own handling, which the first test checks.
        Actions().Append();
        Actions().FieldByName(QStringLiteral("TipSQL"))->SetAsInteger(tipSql);
        Actions().FieldByName(QStringLiteral("SQLite"))->SetAsString(sql);
        Actions().Post();
    }
    // "key:tipsql:sql" of the stored actions of a type, by key.
    QStringList Stored(int tipDoc = 1500) const
    {
        // In PostgreSQL a null operand makes the whole concatenation null, and string_agg skips
        // nulls, so without coalesce a row with a null text would vanish from the list. The rows
        // are joined with '|', so the SQL texts used in these tests must not contain that
        // character.
        const QString rows =
            Scalar(*Admin, QStringLiteral("SELECT string_agg(codcfgactions::text || ':' || "
                                          "tipsql || ':' || coalesce(sqlite, '<null>'), '|' "
                                          "ORDER BY codcfgactions) FROM vurevero.cfgactions "
                                          "WHERE tipdoc = %1")
                               .arg(tipDoc))
                .toString();
        // No rows give a null aggregate and so an empty text. Splitting that would return one
        // empty entry instead of an empty list.
        return rows.isEmpty() ? QStringList() : rows.split(QLatin1Char('|'));
    }
    // The keys of the rows being edited, in ascending order.
    QList<qint64> Keys() const
    {
        // Walking the table moves its cursor to the end, so a test that needs a certain row must
        // position itself again afterwards. The sort makes the result independent of the table's
        // own order.
        QList<qint64> keys;
        for (Actions().First(); !Actions().Eof(); Actions().Next())
            keys << Actions().Fields().Fields(0)->AsLargeInt();
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    QTemporaryDir Folder;
    std::unique_ptr<TKvxSQLConnection> Connection;
    TMemTable Data{nullptr};
    std::unique_ptr<TSampleDesignForm> Form;
    TKvxDBDataSource *DocSource = nullptr;
    std::unique_ptr<TDesignForm> Surface;
};

// U+FEFF is not white space to Unicode, so an ordinary trim stops at it. The test mixes it with
// blanks for that reason.
const QChar kSqlByteOrderMark(0xFEFF);

TEST_F(DesignActionsTest, ActionsRoundTripWithTheDesignAndNewKeysKeepCountingDown)
{
    OpenSurface();
    const QStringList before = Stored();
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(Surface->TipDoc, 1500);
    EXPECT_EQ(Keys(), (QList<qint64>{1, 2, 3}));

    // For SQL type 1 the blanks, tab, mark and line break around the text go, leaving "SELECT 1".
    // For type 2 the text keeps its outer blanks, but one made of nothing except blanks and marks
    // is stored as empty, not as null.
    AddAction(1, QStringLiteral(" \tSELECT 1 ") + kSqlByteOrderMark + QStringLiteral(" \r\n"));
    AddAction(2, QStringLiteral(" ") + kSqlByteOrderMark + QStringLiteral(" ") + kSqlByteOrderMark +
                     QStringLiteral(" "));
    AddAction(2, QStringLiteral("  SELECT 2  "));
    // Unsaved rows take the keys -1, -2, -3 in the order they are added, so they cannot meet a
    // stored positive key.
    EXPECT_EQ(Keys(), (QList<qint64>{-3, -2, -1, 1, 2, 3}));
    Actions().Last();
    // AddAction sets neither of these two fields, so the values come from the surface's handling
    // of a new row.
    EXPECT_EQ(Actions().Fields().Fields(1)->AsInteger(), 1500);
    EXPECT_EQ(Actions().FieldByName(QStringLiteral("Tip"))->AsInteger(), 1);

    // The inspector's save: the design files and the actions.
    Surface->Inspector()->BSave->Click();
    EXPECT_TRUE(Surface->Inspector()->Salvat);
    EXPECT_TRUE(QFile::exists(Form->DesignTblNameAll));
    EXPECT_FALSE(Connection->InTransaction());
    // The server's keys follow the order of adding: -1 becomes 1001, -2 becomes 1002 and -3
    // becomes 1003.
    const QStringList added{QStringLiteral("1001:1:SELECT 1"), QStringLiteral("1002:2:"),
                            QStringLiteral("1003:2:  SELECT 2  ")};
    EXPECT_EQ(Stored(), before + added);
    // Read again from the server; the next new key goes on from the last one.
    EXPECT_EQ(Keys(), (QList<qint64>{1, 2, 3, 1001, 1002, 1003}));
    AddAction(1, QStringLiteral("SELECT 4"));
    // The reload left no negative key in the table, yet the count goes on to -4, so it is not
    // derived from the rows present.
    EXPECT_EQ(Actions().Fields().Fields(0)->AsLargeInt(), -4);
}

TEST_F(DesignActionsTest, ARefusedRowStoresNothingAndKeepsTheChangesToCorrect)
{
    OpenSurface();
    const QStringList before = Stored();
    AddAction(1, QStringLiteral("SELECT 1"));
    // SQL type 7 is the value that gets refused. It stands between two good rows, so one row has
    // already been applied when the save fails.
    AddAction(7, QStringLiteral("SELECT 7"));
    AddAction(2, QStringLiteral("SELECT 2"));
    TControl *edit = qobject_cast<TControl *>(Surface->FindComponent(QStringLiteral("ECod")));
    ASSERT_NE(edit, nullptr);
    // Moving a control gives the design a change of its own, so the save has more than actions to
    // write.
    edit->SetLeft(edit->Left() + 12);
    QFile all(Form->DesignTblNameAll);
    ASSERT_TRUE(all.open(QIODevice::WriteOnly));
    // A known content in the design file shows whether the failed save touched it.
    all.write("old");
    all.close();

    // The handler is called directly, so that its exception arrives here.
    EXPECT_THROW(Surface->Inspector()->BSaveClick(nullptr), Exception);
    EXPECT_FALSE(Surface->Inspector()->Salvat);
    EXPECT_FALSE(Connection->InTransaction());
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Scalar(*Connection, QStringLiteral("SELECT count(*) FROM tmp_cfgactions")).toInt(), 3)
        << "the row applied before the refused one is rolled back";
    ASSERT_TRUE(all.open(QIODevice::ReadOnly));
    EXPECT_EQ(all.readAll(), QByteArray("old")) << "no design without its actions";
    all.close();
    // The keys are still the negative ones, so the three rows remain new and a second save can
    // send them.
    EXPECT_EQ(Keys(), (QList<qint64>{-3, -2, -1, 1, 2, 3}));

    // Key -2 is the second row added, the refused one.
    ASSERT_TRUE(Actions().Locate(QStringLiteral("CODCFGACTIONS"), -2, {}));
    Actions().Edit();
    Actions().FieldByName(QStringLiteral("TipSQL"))->SetAsInteger(2);
    Actions().Post();
    Surface->Inspector()->BSaveClick(nullptr);
    EXPECT_TRUE(Surface->Inspector()->Salvat);
    EXPECT_EQ(Stored().size(), 6);
    // The corrected row gets 1002, the same number it would have had without the refused attempt.
    EXPECT_TRUE(Stored().contains(QStringLiteral("1002:2:SELECT 7")))
        << qPrintable(Stored().join(u' '));
    ASSERT_TRUE(all.open(QIODevice::ReadOnly));
    EXPECT_NE(all.readAll(), QByteArray("old"));
}

TEST_F(DesignActionsTest, TheDocumentTypeDecidesWhichActionsAreReadAndWhetherTheyAreSaved)
{
    // The one stored row of document type 0. It gives the last case its single row and must be
    // unchanged after that case's save.
    ASSERT_TRUE(Admin->ExecSQL(QStringLiteral(
                    "INSERT INTO vurevero.cfgactions VALUES (50, 0, 1, 1, 5, 'SELECT 0', '')")) ==
                1);
    struct TCase
    {
        const char *What;
        qint64 Tag;
        bool ExtensionsEditor;
        bool PosForm;
        bool DocSource; // the navigator's data source carries type 1500
        qint64 TipDoc;
        int Rows; // -1: not read
    };
    // Together the cases fix the precedence. A nonzero tag wins over the point of sale flag and
    // the navigator (150000, not 900 or 1500), the flag wins over the navigator (900), and with
    // none of them the type is 0. In the extensions editor the type is still set, but the table
    // stays closed.
    const TCase cases[] = {
        {"the form's own type", 1500 * 100, false, true, true, 150000, 0},
        {"the extensions editor's", 7, true, false, true, 7, -1},
        {"the point of sale's", 0, false, true, true, 900, 0},
        {"the navigator's", 0, false, false, true, 1500, 3},
        {"none", 0, false, false, false, 0, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        Form->SetTag(c.Tag);
        Navigator()->SetDataSource(c.DocSource ? DocSource : nullptr);
        OpenSurface(c.ExtensionsEditor, c.PosForm);
        EXPECT_EQ(Surface->TipDoc, c.TipDoc);
        EXPECT_EQ(Actions().Active(), c.Rows >= 0);
        if (c.Rows >= 0) {
            EXPECT_EQ(Actions().RecordCount(), c.Rows);
        }
        if (c.TipDoc == 0) {
            // Type 0 is read, never stored.
            AddAction(1, QStringLiteral("SELECT 1"));
            Surface->BSaveClick(nullptr);
            EXPECT_EQ(Stored(0), QStringList{QStringLiteral("50:1:SELECT 0")});
        }
        // The global pointer is cleared before its surface is destroyed, and the next case starts
        // with a new surface that works out the type again.
        DesignForm = nullptr;
        Surface.reset();
    }
}

// The designer over an invoice being added, as its edit form opens it.
class DesignOverNewInvoiceTest : public DesignOverInvoiceTest
{
protected:
    // The designer's drop, selection, launch and chooser, as its start-up installs them.
    TDesignerEntries Entries;
    void SetUp() override
    {
        DesignOverInvoiceTest::SetUp();
        if (IsSkipped())
            return;
        // The invoice is already in insert state when the form shows, as the test needs a new
        // record with unsaved data.
        Master->NetAppend();
        Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(QStringLiteral("F-1"));
        Form->Show();
    }
};

TEST_F(DesignOverNewInvoiceTest, ClosedWithoutASaveTheNewRecordStaysAndItsCancelAsks)
{
    TKvxScriptedBoxes boxes(true);
    // The answer is queued before the designer opens. It runs on the shown surface and closes it
    // without saving.
    boxes.Runner->Answer([](TCustomForm &surface) { surface.Close(); });
    Form->SwitchHideMode();
    Application->ProcessMessages();
    ASSERT_EQ(Master->NetState(), dsNetInsert);
    // Were this flag left set, the cancel below would drop the record without asking.
    EXPECT_FALSE(Master->SkipCancelMess);
    boxes.Answer(mrNo);
    Nav->BtnRenunt()->Click();
    // An assertion, since the next line reads the first box. Answering No must leave the record in
    // insert state.
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(boxes.Shown[0].Text.contains(QStringLiteral("Renunti la modificarile facute")))
        << qPrintable(boxes.Shown[0].Text);
    EXPECT_EQ(Master->NetState(), dsNetInsert);
}

} // namespace
