// Replays fuzzed form designs onto an offscreen edit form that holds one control of each kind.
// The first byte chooses the form (a plain edit form, or the extensions editor whose master
// panel's design moves to the company file) and whether added controls are disabled. The rest
// is read as the records of the general and the company design file: Custom, a kind (also
// outside 0 to 26), a tree path, a name and a parent name from small pools that hold the form's
// own controls and containers, missing and malformed names, and the property fields 7 to 29
// with their NULL bitmap. The files are saved with the design writer, and the form loads and
// replays them as at its first show. Messages return at once (not interactive).
// A refused row is fine; a crash, a hang, a sanitizer report, a lost control of the form, a
// negative size or a control inside itself is a bug.

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/DesignFiles.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/startup/KvxFrameworkModules.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/FrameworkInit.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>

namespace {

constexpr int FirstKind = 1;
constexpr int LastKind = 25;

// The edit form under replay: kinds 1 to 25 named K1 to K25, an edit and a page inside the
// containers, so that parents other than the form are met.
class TFuzzForm : public TKvxDBEditForm
{
public:
    using TKvxDBEditForm::TKvxDBEditForm;

    std::array<QPointer<TControl>, LastKind + 1> Own{};
    QPointer<TControl> Inner;
    QPointer<TControl> Master;
    QPointer<TControl> MasterEdit;

protected:
    void BuildComponents() override
    {
        SetName(QStringLiteral("FrmFuzz"));
        SetBounds(0, 0, 640, 480);
        for (int i = FirstKind; i <= LastKind; ++i) {
            const TComponentClass *cls =
                GetClass(QString::fromLatin1(DesignKindClasses[size_t(i)]));
            auto *c = cls ? qobject_cast<TControl *>(cls->Create(this)) : nullptr;
            if (!c)
                std::abort();
            c->SetName(QStringLiteral("K%1").arg(i));
            c->SetTag(i);
            Own[size_t(i)] = c;
        }
        for (int i = FirstKind; i <= LastKind; ++i) {
            TControl *c = Own[size_t(i)];
            if (i == 25)
                static_cast<TTabSheet *>(c)->SetPageControl(
                    qobject_cast<TPageControl *>(Own[22].data()));
            else
                c->SetParent(i == 4 ? static_cast<TWinControl *>(Own[1].data()) : this);
            c->SetBounds(8 * i, 6 * i, 100, 30);
        }
        auto *inner = new TKvxActiveEdit(this);
        inner->SetName(QStringLiteral("EdPagina"));
        inner->SetParent(static_cast<TWinControl *>(Own[25].data()));
        Inner = inner;
        auto *master = new TKvxPaintedPanel(this);
        master->SetName(QStringLiteral("PMaster"));
        master->SetParent(this);
        master->SetBounds(300, 200, 200, 100);
        Master = master;
        auto *masterEdit = new TKvxActiveEdit(this);
        masterEdit->SetName(QStringLiteral("EdMaster"));
        masterEdit->SetParent(master);
        MasterEdit = masterEdit;
    }
};

// The extensions editor: its master panel's design is kept per company.
class TECfgEditor : public TFuzzForm
{
    Q_OBJECT
public:
    using TFuzzForm::TFuzzForm;
};

struct TWorld
{
    TWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_design_replay";
        static char *argv[] = {name, nullptr};
        App = new QApplication(argc, argv);
        // The program's start-up list registers every class a design may name.
        AddKvxFrameworkModules();
        FrameworkInit();
        Application->OnException = [](QObject *, const Exception &) {};
        Data = new TMemTable(nullptr);
        Data->FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
        Data->FieldDefs().Add(QStringLiteral("Den"), ftString, 40);
        Data->FieldDefs().Add(QStringLiteral("Cant"), ftFloat);
        Data->FieldDefs().Add(QStringLiteral("Data"), ftDate);
        Data->CreateDataSet();
        Data->AppendRecord({1, QStringLiteral("unu"), 2.5, QVariant()});
        AllFile = Dir.filePath(QStringLiteral("FrmFuzz_All.fds"));
        CompanyFile = Dir.filePath(QStringLiteral("FrmFuzz_KX.fds"));
    }
    QApplication *App;
    QTemporaryDir Dir;
    TMemTable *Data;
    QString AllFile;
    QString CompanyFile;
};

TWorld &World()
{
    static TWorld *world = new TWorld;
    return *world;
}

// Names a record may carry: the form's controls and containers in any letter case, names
// that are free, taken twice or not identifiers.
const char *const kNames[] = {"K1",   "K4",   "K8",        "K12",   "K14",     "K20",
                              "K22",  "K24",  "K25",       "k3",    "FrmFuzz", "EdPagina",
                              "Nou1", "Nou2", "NOU1",      "PNou",  "TabNou",  "PagNou",
                              "",     "2Rau", "cu spatiu", "Lipsa", "PMaster", "EdMaster"};
// Parents: the form, its containers, containers a design adds, and ones that do not exist.
const char *const kParents[] = {"FrmFuzz", "K1",      "K22", "K25",     "PNou",
                                "TabNou",  "PagNou",  "",    "Lipsa",   "k1",
                                "PMaster", "PMaster", "K4",  "EdMaster"};
const char *const kTrees[] = {"0", "0.00", "0.01", "0.00.00", "0.01.00", "0.00.00.00", "1", ""};
const char *const kSources[] = {"BaseDS", "baseds", "DcPart", "Custom_25", "Lipsa", ""};
const char *const kDataFields[] = {"Cod", "Den", "Cant", "Data", "Lipsa", ""};

template<size_t N>
QString Pick(FuzzedDataProvider &in, const char *const (&pool)[N])
{
    // Now and then a text of the input's own.
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0)
        return QString::fromUtf8(in.ConsumeRandomLengthString(24));
    return QString::fromLatin1(pool[in.ConsumeIntegralInRange<size_t>(0, N - 1)]);
}

// A kind: mostly 0 to 26, sometimes outside.
int PickKind(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 15)) {
    case 0:
        return in.ConsumeIntegral<int>();
    case 1:
        return in.PickValueInArray({-1, 27, 255, std::numeric_limits<int>::min()});
    default:
        return in.ConsumeIntegralInRange<int>(0, 26);
    }
}

// A line list as stored: lines joined by "@".
QString PickLines(FuzzedDataProvider &in)
{
    QStringList lines;
    const int count = in.ConsumeIntegralInRange<int>(0, 6);
    for (int n = 0; n < count; ++n)
        lines << QString::fromUtf8(in.ConsumeRandomLengthString(8));
    return lines.join(u'@');
}

// The value of property field j, of the field's own type.
QVariant PickValue(FuzzedDataProvider &in, int j)
{
    switch (j) {
    case dfCaption:
        return QString::fromUtf8(in.ConsumeRandomLengthString(40));
    case dfDataSource:
    case dfLookupSource:
        return Pick(in, kSources);
    case dfDataField:
    case dfLookupField:
    case dfLookupDisplay:
        return Pick(in, kDataFields);
    case dfItems:
    case dfValues:
        return PickLines(in);
    default:
        break;
    }
    switch (DesignFieldTable[size_t(j)].DataType) {
    case ftBoolean:
        return in.ConsumeBool();
    case ftByte:
        return int(in.ConsumeIntegral<uint8_t>());
    case ftSmallint:
        // Sizes and places: mostly near the form, sometimes anything, negative ones too.
        return in.ConsumeBool() ? int(in.ConsumeIntegralInRange<int16_t>(-50, 700))
                                : int(in.ConsumeIntegral<int16_t>());
    default:
        return in.ConsumeIntegral<int32_t>();
    }
}

// Saves the input's records as a design file with the design writer; a count of -1 leaves the
// file out.
void WriteDesign(FuzzedDataProvider &in, const QString &fileName)
{
    QFile::remove(fileName);
    const int rows = in.ConsumeIntegralInRange<int>(-1, 6);
    if (rows < 0)
        return;
    auto table = NewDesignTable();
    for (int r = 0; r < rows && in.remaining_bytes() > 0; ++r) {
        const bool custom = in.ConsumeBool();
        const int tip = PickKind(in);
        const QString tree = Pick(in, kTrees);
        const QString name = Pick(in, kNames);
        const QString parent = Pick(in, kParents);
        AppendDesignRecord(*table, custom, tip, tree, name, parent);
        // An added control's record carries every field; others the fuzzed bitmap.
        if (in.ConsumeBool())
            table->Fields().Fields(dfNull)->SetAsInteger(in.ConsumeIntegral<int32_t>());
        const auto present = in.ConsumeIntegral<uint32_t>();
        for (int j = DesignFirstProperty; j <= DesignLastProperty; ++j)
            if (present & (1u << (j - DesignFirstProperty)))
                table->Fields().Fields(j)->SetValue(PickValue(in, j));
        table->Post();
    }
    SaveDesignFile(*table, fileName);
}

// After the replay: no control of the form is lost; no control has a negative size, an
// alignment outside the enumeration or a parent chain that loops; no two components share a
// name; the values kept from before the replay are of real kinds only.
void CheckForm(TFuzzForm *form)
{
    for (int i = FirstKind; i <= LastKind; ++i)
        if (!form->Own[size_t(i)])
            std::abort();
    if (!form->Inner || !form->Master || !form->MasterEdit)
        std::abort();
    QSet<QString> names;
    for (int n = 0; n < form->ComponentCount(); ++n) {
        TComponent *component = form->Components(n);
        const QString name = component->Name().toUpper();
        if (!name.isEmpty() && names.contains(name))
            std::abort();
        names.insert(name);
        auto *c = qobject_cast<TControl *>(component);
        if (!c)
            continue;
        if (c->Width() < 0 || c->Height() < 0 || c->Align() < alNone || c->Align() > alCustom)
            std::abort();
        int depth = 0;
        for (TWinControl *p = c->Parent(); p; p = p->Parent())
            if (p == c || ++depth > 1000)
                std::abort();
    }
    TMemTable &before = *form->OrigDesignTbl;
    for (before.First(); !before.Eof(); before.Next())
        if (!IsDesignKind(before.Fields().Fields(dfTip)->AsInteger()))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// The first form loads the system's fonts, whose caches live on: made here, before the inputs
// run, so that the leak check sees only what an input leaves behind.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    World();
    // The replay knows the extensions editor by its class name.
    if (qstrcmp(TECfgEditor::staticMetaObject.className(), "TECfgEditor") != 0)
        std::abort();
    const uint8_t warmUp[] = {0, 7, 1, 1, 0, 2, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y'};
    LLVMFuzzerTestOneInput(warmUp, sizeof warmUp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TWorld &world = World();
    FuzzedDataProvider in(data, size);
    const auto choice = in.ConsumeIntegral<uint8_t>();
    WriteDesign(in, world.AllFile);
    WriteDesign(in, world.CompanyFile);

    std::unique_ptr<TFuzzForm> form(choice & 1 ? TForm::Create<TECfgEditor>(nullptr)
                                               : TForm::Create<TFuzzForm>(nullptr));
    form->MainSource->SetDataSet(world.Data);
    form->MainSource->SetName(QStringLiteral("BaseDS"));
    form->DisableExtControls = choice & 2;
    // The first-show set-up fills the form's control lists; the window itself need not be
    // painted. The files are named as the first show names them.
    form->GetButtons();
    form->DesignTblNameAll = world.AllFile;
    form->DesignTblName = world.CompanyFile;
    form->LoadDesign();
    CheckForm(form.get());
    form.reset();
    // What the form handed to the event loop to free goes now, as the loop would free it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

#include "design_replay_fuzz.moc"
