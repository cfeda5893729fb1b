// Feeds arbitrary bytes as a menu tree's ini file to the state reader over a small menu. The
// reader must answer a positive width and leave selected nothing or a node of the stored text,
// or refuse a value it cannot read; the state it leaves, written and read again into a fresh
// tree, must come back the same. Anything else, a crash or a sanitizer report is a bug.

#include "framework/shell/KvxTreeHolderIni.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/toolkit/Forms.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

struct TWorld
{
    TWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_menu_tree_ini";
        static char *argv[] = {name, nullptr};
        App = new QApplication(argc, argv);
        Form = new TForm(nullptr);
    }
    QApplication *App;
    QTemporaryDir Dir;
    TForm *Form;
};

TWorld &World()
{
    static TWorld *world = new TWorld;
    return *world;
}

// Groups and leaves whose texts a fuzzer finds easily, a repeated one among them.
void Fill(TTreeView &tree)
{
    TTreeNodes &items = *tree.Items();
    TTreeNode *a = items.Add(nullptr, QStringLiteral("A"));
    TTreeNode *b = items.AddChild(a, QStringLiteral("B"));
    items.AddChild(b, QStringLiteral("C"));
    items.AddChild(a, QStringLiteral("C"));
    TTreeNode *d = items.Add(nullptr, QStringLiteral("D"));
    items.AddChild(d, QStringLiteral("E"));
}

QString State(TTreeView &tree)
{
    QString state;
    TTreeNodes &items = *tree.Items();
    for (int i = 0; i < items.Count(); ++i)
        state += items[i]->Expanded() ? QLatin1Char('+') : QLatin1Char('-');
    return state + QString::number(tree.Selected() ? tree.Selected()->AbsoluteIndex() : -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    World();
    const uint8_t warmUp[] = "[MenuTree]\nWidth=5\n";
    LLVMFuzzerTestOneInput(warmUp, sizeof warmUp - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TWorld &world = World();
    const QString fileName = world.Dir.filePath(QStringLiteral("KXQMenuDate_1.ini"));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size))
            std::abort();
    }
    TTreeView tree(world.Form);
    Fill(tree);
    TMemIniFile ini(fileName);
    int width = 0;
    try {
        width = LoadMenuTreeState(ini, tree);
    } catch (const EConvertError &) {
        // A value the file holds but that cannot be read is refused, never guessed.
        return 0;
    }
    if (width <= 0)
        std::abort();
    const QString selected =
        ini.ReadString(QStringLiteral("MenuTree"), QStringLiteral("Selected"), QString());
    if (tree.Selected() && tree.Selected()->Text() != selected)
        std::abort();

    const QString copyName = world.Dir.filePath(QStringLiteral("copy.ini"));
    QFile::remove(copyName);
    TMemIniFile copy(copyName);
    SaveMenuTreeState(copy, tree, width);
    copy.UpdateFile();
    TTreeView again(world.Form);
    Fill(again);
    TMemIniFile reread(copyName);
    if (LoadMenuTreeState(reread, again) != width || State(again) != State(tree))
        std::abort();
    return 0;
}
