// Replays fuzzed form designs onto an offscreen edit form that holds one control of each kind.
// The bytes are read as a handful of design records: Custom, a kind (also outside 0 to 26), a
// tree path, a name and a parent name from small pools that hold the form's own controls and
// containers, missing and malformed names, and the property fields 7 to 29 with their NULL
// bitmap. The records are saved with the design writer, loaded back as the form loads its
// design, and replayed onto a fresh form. Messages return at once (not interactive).
// A refused row is fine; a crash, a hang, a sanitizer report, a lost control of the form, a
// negative size or a control inside itself is a bug.

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxLabels.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/designer/DesignFiles.h"
#include "framework/designer/DesignTool.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/grid/KvxDBActiveChoice.h"
#include "framework/grid/KvxDBActives.h"
#include "framework/grid/KvxDBButtons.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Application.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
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
    }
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
        KvxPanelsInit();
        KvxLabelsInit();
        RegisterKvxActiveInputsClasses();
        RegisterKvxButtonClasses();
        RegisterKvxPlainButtonClasses();
        RegisterKvxCheckBoxClasses();
        RegisterKvxTabCtrl32Classes();
        KvxDBButtons::RegisterClasses();
        KvxDBActives::RegisterClasses();
        RegisterKvxDBActiveChoiceClasses();
        RegisterKvxDBGridClasses();
        KvxDBNavigatorToolBar::Initialize();
        KvxDBLookup::Initialize();
        Application->OnException = [](QObject *, const Exception &) {};
        Data = new TMemTable(nullptr);
        Data->FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
        Data->FieldDefs().Add(QStringLiteral("Den"), ftString, 40);
        Data->FieldDefs().Add(QStringLiteral("Cant"), ftFloat);
        Data->FieldDefs().Add(QStringLiteral("Data"), ftDate);
        Data->CreateDataSet();
        Data->AppendRecord({1, QStringLiteral("unu"), 2.5, QVariant()});
        FileName = Dir.filePath(QStringLiteral("FrmFuzz_All.fds"));
    }
    QApplication *App;
    QTemporaryDir Dir;
    TMemTable *Data;
    QString FileName;
};

TWorld &World()
{
    static TWorld *world = new TWorld;
    return *world;
}

// Names a record may carry: the form's controls and containers in any letter case, names
// that are free, taken twice or not identifiers.
const char *const kNames[] = {"K1",   "K4",   "K8",        "K12",  "K14",     "K20",
                              "K22",  "K24",  "K25",       "k3",   "FrmFuzz", "EdPagina",
                              "Nou1", "Nou2", "NOU1",      "PNou", "TabNou",  "PagNou",
                              "",     "2Rau", "cu spatiu", "Lipsa"};
// Parents: the form, its containers, containers a design adds, and ones that do not exist.
const char *const kParents[] = {"FrmFuzz", "K1",     "K22", "K25",   "PNou",
                                "TabNou",  "PagNou", "",    "Lipsa", "k1"};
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

// Saves the input's records as a design file with the design writer.
void WriteDesign(FuzzedDataProvider &in, const QString &fileName)
{
    auto table = NewDesignTable();
    const int rows = in.ConsumeIntegralInRange<int>(1, 8);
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

// No control of the form is lost, none has a negative size, and no parent chain loops.
void CheckForm(TFuzzForm *form)
{
    for (int i = FirstKind; i <= LastKind; ++i)
        if (!form->Own[size_t(i)])
            std::abort();
    if (!form->Inner)
        std::abort();
    for (int n = 0; n < form->ComponentCount(); ++n) {
        auto *c = qobject_cast<TControl *>(form->Components(n));
        if (!c)
            continue;
        if (c->Width() < 0 || c->Height() < 0)
            std::abort();
        int depth = 0;
        for (TWinControl *p = c->Parent(); p; p = p->Parent())
            if (p == c || ++depth > 1000)
                std::abort();
    }
}

// Until the form replays its own design: the design tool applied row by row, added controls
// made under their parents by name.
void ReplayDesign(TFuzzForm *form)
{
    TMemTable *design = form->DesignTbl.get();
    TDesignTool tool(form, form->ControlsTbl.get(), design, form->OrigDesignTbl.get(), true);
    for (design->First(); !design->Eof(); design->Next()) {
        const bool custom = design->Fields().Fields(dfCustom)->AsInteger() != 0;
        const int tip = design->Fields().Fields(dfTip)->AsInteger();
        const QString name = design->Fields().Fields(dfName)->AsString();
        TControl *X = nullptr;
        bool made = false;
        if (custom) {
            auto *parent = qobject_cast<TWinControl *>(
                form->FindComponent(design->Fields().Fields(dfParentName)->AsString()));
            if (design->Fields().Fields(dfParentName)->AsString() == form->Name())
                parent = form;
            if (parent) {
                X = tool.NewNamedControl(tip, parent, name);
                made = X != nullptr;
            }
        } else if (tip == 0) {
            X = form;
        } else {
            X = qobject_cast<TControl *>(form->FindComponent(name));
        }
        if (!X)
            continue;
        try {
            tool.InitKind(X, tip);
        } catch (const Exception &) {
            if (made)
                delete X;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// The system's font configuration keeps caches it fills as fonts are first asked for; they are
// not this program's to free.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

// The first form loads the system's fonts, whose caches live on: made here, before the inputs
// run, so that the leak check sees only what an input leaves behind.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    World();
    const uint8_t warmUp[] = {1, 1, 1, 0, 2, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y'};
    LLVMFuzzerTestOneInput(warmUp, sizeof warmUp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TWorld &world = World();
    FuzzedDataProvider in(data, size);
    QFile::remove(world.FileName);
    WriteDesign(in, world.FileName);

    std::unique_ptr<TFuzzForm> form(TForm::Create<TFuzzForm>(nullptr));
    form->MainSource->SetDataSet(world.Data);
    form->MainSource->SetName(QStringLiteral("BaseDS"));
    // The first-show set-up fills the form's control lists; the window itself need not be
    // painted.
    form->GetButtons();
    ReadDesignFile(*form->DesignTbl, world.FileName);
    MakeDesignTable(*form->OrigDesignTbl);
    ReplayDesign(form.get());
    CheckForm(form.get());
    form.reset();
    // What the form handed to the event loop to free goes now, as the loop would free it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
