// Feeds raw bytes as a board file to the action board of an offscreen main window. Half of
// the inputs get a valid checksum appended, so that the table reader and the board's own
// reading of the rows (its layout, the copy by position, huge and negative values) are
// reached. A load never raises; after it the board is locked and every tile lies in its list,
// on the window, and paints.

#include "FuzzTableFile.h"
#include "framework/shell/KvxGraphTools.h"
#include "framework/shell/KvxWindows.h"
#include "framework/startup/KvxFrameworkModules.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/FrameworkInit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <cstdlib>

namespace {

struct TWorld
{
    TWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_action_board";
        static char *argv[] = {name, nullptr};
        App = new QApplication(argc, argv);
        AddKvxFrameworkModules();
        FrameworkInit();
        Application->OnException = [](QObject *, const Exception &) {};
        SetProgramFolder(Dir.path());
        Wnd = TForm::Create<TKvxMainWnd>(nullptr);
        Wnd->SetBounds(0, 0, 640, 480);
        Board = new TABO_Obj(Wnd, nullptr, false, true);
        File = Dir.filePath(QStringLiteral("board.ABO"));
    }
    QApplication *App;
    QTemporaryDir Dir;
    TKvxMainWnd *Wnd;
    TABO_Obj *Board;
    QString File;
};

TWorld &World()
{
    static TWorld *world = new TWorld;
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TWorld &world = World();
    WriteFuzzTableFile(
        world.File,
        QByteArray(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1)),
        (data[0] & 1) != 0);
    world.Board->LoadIcons(aboLocal, world.File, (data[0] & 2) == 0);
    if (world.Board->EditLevel() != -1)
        std::abort();
    int selected = 0;
    for (TKvxGraph *tile : world.Board->Icons()) {
        if (tile->Parent() != world.Wnd)
            std::abort();
        selected += tile->Selectat();
    }
    if (selected != world.Board->SelectedCount())
        std::abort();
    world.Wnd->Handle()->grab();
    world.Board->ClearIcons();
    return 0;
}
