// Feeds arbitrary bytes as a grid's layout file to the grid's ReadObj. The first byte chooses
// the form of the rest:
//   odd  - the settings file itself, with a valid checksum appended when bit 1 is set, so that
//          the table loader and its shape check are passed now and then;
//   even - rows stored through the settings writer, so that the column reader gets arbitrary
//          values: each line is a column byte (the grid's three columns or another grid's),
//          a property byte (one of the fifteen layout properties) and the value text.
// A refused file or row is fine; a crash, a hang or a sanitizer report is a bug.

#include "FuzzTableFile.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Forms.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

const char *const kProps[] = {"Index",         "Width",       "SortedWay",  "Visible",
                              "OldVisible",    "IsSecondary", "IsTertiary", "Observatii",
                              "TitluBold",     "TitluLeft",   "ColBold",    "Titlu",
                              "DisplayFormat", "Color",       "TitleColor"};
const char *const kFields[] = {"ID", "Name", "Stare"};

struct TWorld
{
    TWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_grid_layout";
        static char *argv[] = {name, nullptr};
        App = new QApplication(argc, argv);
        RegisterKvxDBGridClasses();
        ConfigFolder = Dir.path() + QLatin1Char('/');
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 640, 420);
        Table = new TMemTable(Form);
        Table->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        Table->FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        Table->FieldDefs().Add(QStringLiteral("Stare"), ftString, 20);
        Table->CreateDataSet();
        for (int i = 1; i <= 3; ++i)
            Table->AppendRecord({i, QStringLiteral("n%1").arg(4 - i), QStringLiteral("s")});
        Source = new TDataSource(Form);
        Source->SetDataSet(Table);
    }
    QApplication *App;
    QTemporaryDir Dir;
    TForm *Form;
    TMemTable *Table;
    TDataSource *Source;
};

TWorld &World()
{
    static TWorld *world = new TWorld;
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// The toolkit's first grid loads the system's fonts, whose caches live on: made here, before the
// inputs run, so that the leak check sees only what an input leaves behind.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    World();
    const uint8_t warmUp[] = {0, 1, 1, '5', '\n', 0, 13, '1', '2'};
    LLVMFuzzerTestOneInput(warmUp, sizeof warmUp);
    LLVMFuzzerTestOneInput(warmUp + 1, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TWorld &world = World();
    const QString fileName = world.Dir.filePath(QStringLiteral("layout"));
    TKvxPersistenceConfig::Finalize();
    QFile::remove(fileName);

    const QByteArray rest(reinterpret_cast<const char *>(data + 1),
                          static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        WriteFuzzTableFile(fileName, rest, data[0] & 2);
    } else {
        TKvxPersistenceConfig::SetPersistencePath(fileName);
        IKvxWriter *writer = TKvxPersistenceConfig::GetWriter();
        for (const QByteArray &line : rest.split('\n')) {
            if (line.size() < 2)
                continue;
            const auto column = static_cast<uint8_t>(line[0]) % 4;
            const QString key = column == 3 ? QStringLiteral("Grid@Other@ID")
                                            : QStringLiteral("Grid@G@") + kFields[column];
            writer->WriteProperty(key, QLatin1String(kProps[static_cast<uint8_t>(line[1]) % 15]),
                                  QString::fromUtf8(line.mid(2)));
        }
        writer->Flush();
        TKvxPersistenceConfig::ReleaseWriter();
    }

    auto *grid = new TKvxDBGrid(world.Form);
    grid->SetName(QStringLiteral("G"));
    grid->SetParent(world.Form);
    grid->SetBounds(0, 0, 600, 300);
    for (const char *field : kFields)
        grid->AddColumn(QLatin1String(field));
    grid->Column(1)->Sortable = true;
    grid->SetDataSource(world.Source);
    TKvxPersistenceConfig::SetPersistencePath(fileName);
    try {
        grid->ReadObj(TKvxPersistenceConfig::GetReader());
    } catch (...) {
        // The store may refuse the file; the grid must not fall over.
    }
    TKvxPersistenceConfig::ReleaseReader();
    // Whatever was read is written back as rows again.
    try {
        grid->WriteObj(TKvxPersistenceConfig::GetWriter());
    } catch (...) {
    }
    TKvxPersistenceConfig::ReleaseWriter();
    delete grid;
    return 0;
}
