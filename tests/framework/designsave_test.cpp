// Saving a design from the surface over an edit form built like the sample's: the records
// written to the two design files of a temporary folder, read back as the form reads them.

#include "DesignFormFixture.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/ObjInspector.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DesignSaveTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterDesignKindClasses(); }

    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Form = MakeSampleDesignForm(Data, Folder);
        Form->Show();
        DesignerActive = true;
    }
    void TearDown() override
    {
        DesignForm = nullptr;
        Surface.reset();
        Form.reset();
        DesignerActive = false;
    }

    // The surface over the form, shown: the starting state is captured.
    TDesignForm &OpenSurface(bool extensionsEditor = false)
    {
        Surface.reset(TForm::Create<TDesignForm>(Form.get()));
        Surface->IsEditorExtensii = extensionsEditor;
        Surface->InitDesign(Form.get());
        DesignForm = Surface.get();
        Surface->Show();
        return *Surface;
    }
    TControl *Replica(const char *name) const
    {
        return qobject_cast<TControl *>(Surface->FindComponent(QString::fromLatin1(name)));
    }
    void MoveBy(const char *name, int dx, int dy) const
    {
        TControl *c = Replica(name);
        ASSERT_NE(c, nullptr) << name;
        c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
    // The records of a design file: name, bitmap.
    static QList<QPair<QString, int>> Records(const QString &file)
    {
        TMemTable table(nullptr);
        LoadDesignFile(table, file);
        QList<QPair<QString, int>> rows;
        for (table.First(); !table.Eof(); table.Next())
            rows.append({table.Fields().Fields(dfName)->AsString(),
                         table.Fields().Fields(dfNull)->AsInteger()});
        return rows;
    }
    // A stored design relabels the label "LCod" to "Client"; the form replays it.
    void RelabelByStoredDesign()
    {
        TMemTable stored(nullptr);
        MakeDesignTable(stored);
        AppendDesignRecord(stored, false, 2, QStringLiteral("0.01.00"), QStringLiteral("LCod"),
                           QStringLiteral("PMain"));
        stored.Fields().Fields(dfNull)->SetAsInteger(DesignFieldBit(dfCaption));
        stored.Fields().Fields(dfCaption)->SetAsString(QStringLiteral("Client"));
        stored.Fields().Fields(dfVisible)->SetAsBoolean(true);
        stored.Post();
        SaveDesignFile(stored, Form->DesignTblNameAll);
        Form->LoadDesign();
        ASSERT_EQ(
            GetPropValue(Form->FindComponent(QStringLiteral("LCod")), QStringLiteral("Caption"))
                .toString(),
            QStringLiteral("Client"));
    }
    static QString FieldOf(const QString &file, const QString &name, int field)
    {
        TMemTable table(nullptr);
        LoadDesignFile(table, file);
        for (table.First(); !table.Eof(); table.Next())
            if (table.Fields().Fields(dfName)->AsString() == name)
                return table.Fields().Fields(field)->AsString();
        return QStringLiteral("<none>");
    }

    QTemporaryDir Folder;
    TMemTable Data{nullptr};
    std::unique_ptr<TSampleDesignForm> Form;
    std::unique_ptr<TDesignForm> Surface;
};

const int kMoved = DesignFieldBit(dfLeft) | DesignFieldBit(dfTop);

TEST_F(DesignSaveTest, AnUnchangedFormDeletesTheCompanyFileAndWritesAnEmptyGeneralOne)
{
    QFile stale(Form->DesignTblName);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();
    OpenSurface().Inspector()->BSaveClick(nullptr);
    EXPECT_FALSE(QFile::exists(Form->DesignTblName));
    EXPECT_TRUE(Records(Form->DesignTblNameAll).isEmpty());
    // The surface reports the save when it closes.
    EXPECT_FALSE(Surface->Modificat);
    Surface->Close();
    EXPECT_TRUE(Surface->Modificat);
}

TEST_F(DesignSaveTest, AMovedControlKeepsTheBitsOfItsMoveAndOfTheStoredDesign)
{
    ASSERT_NO_FATAL_FAILURE(RelabelByStoredDesign());
    OpenSurface();
    MoveBy("LCod", 30, 5);
    MoveBy("ECod", 6, 12);
    Surface->BSaveClick(nullptr);
    const auto expected = QList<QPair<QString, int>>{
        {QStringLiteral("LCod"), kMoved | DesignFieldBit(dfCaption)},
        {QStringLiteral("ECod"), kMoved},
    };
    EXPECT_EQ(Records(Form->DesignTblNameAll), expected);
    EXPECT_TRUE(Records(Form->DesignTblName).isEmpty()) << "written, without added controls";

    // Relabelled back to the form's own caption: the stored design's change is still one.
    SetPropValue(Replica("LCod"), QStringLiteral("Caption"), QStringLiteral("Cod client"));
    MoveBy("ECod", -6, -12);
    Surface->BSaveClick(nullptr);
    EXPECT_EQ(
        Records(Form->DesignTblNameAll),
        (QList<QPair<QString, int>>{{QStringLiteral("LCod"), kMoved | DesignFieldBit(dfCaption)}}));
    EXPECT_EQ(FieldOf(Form->DesignTblNameAll, QStringLiteral("LCod"), dfCaption),
              QStringLiteral("Cod client"));
}

// Closing asks to save when the replica differs from what it was at the show, or at the last
// save: a stored design the show merged into the starting state is no difference by itself.
TEST_F(DesignSaveTest, ClosingComparesWithTheShowUntilTheFirstSaveThenWithThatSave)
{
    ASSERT_NO_FATAL_FAILURE(RelabelByStoredDesign());
    OpenSurface();
    EXPECT_FALSE(Surface->DesignUnsaved()) << "as shown, the stored design in it";
    MoveBy("ECod", 6, 0);
    EXPECT_TRUE(Surface->DesignUnsaved());
    MoveBy("ECod", -6, 0);
    EXPECT_FALSE(Surface->DesignUnsaved()) << "moved back to where it showed";
    SetPropValue(Replica("LCod"), QStringLiteral("Caption"), QStringLiteral("Cod client"));
    EXPECT_TRUE(Surface->DesignUnsaved()) << "relabelled to the form's own caption";

    Surface->BSaveClick(nullptr);
    EXPECT_FALSE(Surface->DesignUnsaved());
    SetPropValue(Replica("LCod"), QStringLiteral("Caption"), QStringLiteral("Client"));
    EXPECT_TRUE(Surface->DesignUnsaved())
        << "the caption it showed with is a change since the save";
}

TEST_F(DesignSaveTest, TheExtensionsEditorKeepsEveryRecordInTheCompanyFile)
{
    OpenSurface(true);
    MoveBy("EdA", 4, 4);
    Surface->BSaveClick(nullptr);
    EXPECT_EQ(Records(Form->DesignTblName),
              (QList<QPair<QString, int>>{{QStringLiteral("EdA"), kMoved}}));
    // The path runs through the tab control's place on the surface, its page and the edit's
    // place on the page.
    int tabsAt = -1;
    for (int i = 0; i < Surface->ControlCount(); ++i)
        if (Surface->Controls(i) == Replica("Tabs"))
            tabsAt = i;
    EXPECT_EQ(FieldOf(Form->DesignTblName, QStringLiteral("EdA"), dfTree),
              QStringLiteral("0.%1.00.00").arg(tabsAt, 2, 10, QLatin1Char('0')));
    EXPECT_TRUE(Records(Form->DesignTblNameAll).isEmpty());
}

TEST_F(DesignSaveTest, AFileThatCannotBeWrittenIsReportedAndTheOldOnesStayWhole)
{
    OpenSurface();
    MoveBy("ECod", 8, 0);
    Surface->BSaveClick(nullptr);
    QFile all(Form->DesignTblNameAll);
    ASSERT_TRUE(all.open(QIODevice::ReadOnly));
    const QByteArray before = all.readAll();
    all.close();

    // A folder where the company file goes: the save raises before the general file.
    ASSERT_TRUE(QFile::remove(Form->DesignTblName));
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("FrmSample_FIRMA1.fds")));
    MoveBy("EDen", 8, 0);
    EXPECT_THROW(Surface->BSaveClick(nullptr), Exception);
    ASSERT_TRUE(all.open(QIODevice::ReadOnly));
    EXPECT_EQ(all.readAll(), before);
}

} // namespace
