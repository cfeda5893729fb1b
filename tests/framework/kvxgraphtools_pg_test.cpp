// The action board kept per user group and module on the real server: a save read back through
// the group's function, the export question, and a save the server refuses, which keeps the
// group's old board and reaches the caller.

#include "KvxConnectionFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/shell/KvxGraphTools.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

class TBoardPgWnd : public TKvxMainWnd
{
    Q_OBJECT
public:
    using TKvxMainWnd::TKvxMainWnd;

protected:
    // The name leads to the board's file and the list kind supplies the 1 in the module number
    // checked below, so changing either here moves the board the tests read and write.
    void BuildComponents() override
    {
        SetName(QStringLiteral("KxMainModule1"));
        SetKind(mListe);
        SetBounds(0, 0, 802, 648);
    }
};

class KvxGraphToolsPgTest : public KvxPgConnectionTest
{
protected:
    static void SetUpTestSuite()
    {
        // The image source and the design module are process-wide, so they are set up just where
        // no earlier suite has done it.
        if (!GlobalImageSource)
            InitKvxImageSource();
        if (!DesignObjects[0])
            InitDesignModule();
    }
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        // A skip raised in the base's SetUp ends that function alone; without this return the
        // lines below would go on to open a connection.
        if (IsSkipped())
            return;
        SetProgramFolder(Folder.path());
        Screen->SetMetrics(TScreenMetrics());
        Connection = NewConnection(QStringLiteral("FIRMA1"));
        Connection->Open();
        KvxMent32Global::g_CurrentConnection = Connection.get();
        KvxDBTables::g_CurrentUserID = 7; // group 2 in the fixture
        KvxDBTables::g_CurrentUserGroup = 2;
        SavedProgramType = std::exchange(ProgramType, 2);
        Wnd.reset(TForm::Create<TBoardPgWnd>(nullptr));
    }
    void TearDown() override
    {
        // The board was built on the window and goes before it. The global connection pointer is
        // cleared before the connection it points to is destroyed, so it never dangles.
        Board.reset();
        Wnd.reset();
        KvxMent32Global::g_CurrentConnection = nullptr;
        Connection.reset();
        KvxDBTables::g_CurrentUserID = 0;
        KvxDBTables::g_CurrentUserGroup = 0;
        ProgramType = SavedProgramType;
        Screen->SetMetrics(std::nullopt);
        SetProgramFolder(QString());
        KvxPgConnectionTest::TearDown();
    }
    TABO_Obj &MakeBoard(bool withLoad)
    {
        Board = std::make_unique<TABO_Obj>(Wnd.get(), nullptr, withLoad, false);
        return *Board;
    }
    TKvxGraph *Tile(const QString &text, int left)
    {
        TKvxGraph *tile = Board->AddTileAt(QPoint(left, 10));
        tile->SetText(text);
        return tile;
    }
    QStringList ServerTexts()
    {
        // Reads through the admin connection, not the one the board saves on, so rows of a save
        // still open there would not be seen. Ordering by text keeps the expected lists
        // independent of how the rows are stored.
        TSQLQuery query(nullptr);
        query.SetConnection(Admin.get());
        query.SQL()->SetText(QStringLiteral("SELECT text FROM vurevero.activeboard "
                                            "WHERE codgrup = 2 AND modul = 17 ORDER BY text"));
        query.Open();
        QStringList texts;
        for (; !query.Eof(); query.Next())
            texts << query.Fields()[0]->AsString();
        return texts;
    }

    QTemporaryDir Folder;
    std::unique_ptr<TKvxSQLConnection> Connection;
    std::unique_ptr<TBoardPgWnd> Wnd;
    std::unique_ptr<TABO_Obj> Board;
    int SavedProgramType = 0;
};

} // namespace

TEST_F(KvxGraphToolsPgTest, SaveAndLoadPerGroupAndModule)
{
    TKvxScriptedBoxes boxes;
    TABO_Obj &board = MakeBoard(false);
    // The module: the list kind (1) plus eight times the program type 2.
    EXPECT_EQ(board.ModuleNumber(), 17);
    board.EditLevelDEXECUTE(nullptr);
    TKvxGraph *first = Tile(QStringLiteral("Facturi"), 10);
    first->is3D = true;
    first->SetTag(12);
    Tile(QStringLiteral("Clienti"), 300)->is3D = false;
    // No to the question writes nothing and keeps the count of changes.
    board.Changes = 3;
    // The answer has to be waiting before the call, since the question is asked and answered
    // inside SaveIcons.
    boxes.Answer(mrNo);
    EXPECT_FALSE(board.SaveIcons(aboOracle, board.CfgName(), true));
    EXPECT_EQ(board.Changes, 3);
    EXPECT_TRUE(ServerTexts().isEmpty());
    boxes.Answer(mrYes);
    ASSERT_TRUE(board.SaveIcons(aboOracle, board.CfgName(), true));
    EXPECT_TRUE(boxes.Texts().last().startsWith(QStringLiteral("Export ActiveBoard curent")));
    EXPECT_EQ(ServerTexts(), QStringList({"Clienti", "Facturi"}));
    EXPECT_EQ(board.Changes, 0);
    // A flag that is not set is stored as null.
    EXPECT_EQ(Scalar(*Admin, QStringLiteral("SELECT count(*) FROM vurevero.activeboard "
                                            "WHERE is3d IS NULL AND text = 'Clienti'"))
                  .toInt(),
              1);

    // The database read wins over the file: the file is removed first.
    QFile::remove(board.CfgName());
    // Destroyed first, because assigning the new board over the old one would have both alive on
    // the same window while the new one loads.
    Board.reset();
    TABO_Obj &loaded = MakeBoard(true);
    const auto tiles = loaded.Icons();
    // The tiles come back in the order they were placed, Facturi before Clienti, and not in the
    // sorted order of ServerTexts.
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0]->Text(), QStringLiteral("Facturi"));
    EXPECT_TRUE(tiles[0]->is3D);
    EXPECT_FALSE(tiles[1]->is3D);
    EXPECT_EQ(tiles[1]->Left(), 300);
}

TEST_F(KvxGraphToolsPgTest, RefusedSaveKeepsTheGroupsBoard)
{
    TKvxScriptedBoxes boxes;
    TABO_Obj &board = MakeBoard(false);
    board.EditLevelDEXECUTE(nullptr);
    Tile(QStringLiteral("Vechi"), 10);
    boxes.Answer(mrYes);
    ASSERT_TRUE(board.SaveIcons(aboOracle, board.CfgName(), true));
    Tile(QStringLiteral("Nou"), 100);
    // Nou is placed before the tile the server turns down, so a save that kept its rows up to the
    // failure would leave Nou on the server. The list read afterwards must hold Vechi alone.
    Tile(QStringLiteral("Refuzat"), 200);
    boxes.Answer(mrYes);
    try {
        board.SaveIcons(aboOracle, board.CfgName(), true);
        // Reached just when no exception came, which would mean that the server took the caption.
        ADD_FAILURE() << "the refused caption was saved";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Refuzat")) ||
                    error.Message().contains(QStringLiteral("could not be saved")))
            << error.Message().toStdString();
    }
    EXPECT_EQ(ServerTexts(), QStringList({"Vechi"}));
    // The failed save must also have ended its transaction, or the connection's next statement
    // would still run inside it.
    EXPECT_FALSE(Connection->InTransaction());
}

#include "kvxgraphtools_pg_test.moc"
