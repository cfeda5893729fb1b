// Feeds macro files to the recorder's loader on an offscreen edit form that holds one control
// of each step kind. Bit 0 of the first byte chooses the mode: raw bytes taken as the file
// (bit 1 appends a valid checksum, so that the table parser behind it is reached), or steps
// written through the real step table writer: control names from a pool of the form's own,
// navigator and missing names in any letter case, kinds also outside 0 to 9, labels and values
// of any length. A load answers true or false; a crash, a hang, a sanitizer report, an
// exception out of the loader or a step bound to a control of another name is a bug.

#include "FuzzTableFile.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/designer/KvxAccel.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/grid/KvxDBActiveChoice.h"
#include "framework/grid/KvxDBActiveEdit.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "framework/startup/KvxFrameworkModules.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/FrameworkInit.h"
#include "platform/toolkit/StdLists.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

class TFuzzMacroForm : public TKvxDBEditForm
{
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override
    {
        SetName(QStringLiteral("FrmMacroFuzz"));
        SetBounds(0, 0, 640, 480);
        Add<TKvxDBActiveEdit>("Edit");
        Add<TKvxDBActiveMemo>("Memo");
        Add<TComboBox>("Combo");
        Add<TKvxDBActiveCheckBox>("Check");
        Add<TKvxRadioGroup>("Group");
        Add<TKvxDBLookup>("Lookup");
        Add<TKvxTabCtrl32>("Tabs");
        Add<TKvxDBGrid>("Grid");
        Add<TButton>("Button");
        auto *navigator = new TKvxDBDefNavigatorToolbar(this);
        navigator->SetName(QStringLiteral("Navigator"));
        navigator->SetParent(this);
    }

private:
    template<class T>
    void Add(const char *name)
    {
        auto *control = new T(this);
        control->SetName(QLatin1String(name));
        control->SetParent(this);
    }
};

const char *const kNames[] = {"Edit",      "memo",      "Combo",   "Check",  "Group",
                              "Lookup",    "Tabs",      "Grid",    "Button", "BtnAdd",
                              "btniesire", "Navigator", "Missing", "",       "FrmMacroFuzz"};

struct TWorld
{
    TWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_macro_file";
        static char *argv[] = {name, nullptr};
        App = new QApplication(argc, argv);
        AddKvxFrameworkModules();
        FrameworkInit();
        Application->OnException = [](QObject *, const Exception &) {};
        Form = TForm::Create<TFuzzMacroForm>(nullptr);
        Form->SkipDesignSaveOnClose = true;
        Recorder = std::make_unique<TAccellObj>(Form);
        Recorder->TablePath = Dir.path() + QStringLiteral("/");
        Recorder->TableName = QStringLiteral("Default");
        File = Recorder->TablePath + QStringLiteral("Default.FDS");
    }
    QApplication *App;
    QTemporaryDir Dir;
    TFuzzMacroForm *Form;
    std::unique_ptr<TAccellObj> Recorder;
    QString File;
};

TWorld &World()
{
    static TWorld *world = new TWorld;
    return *world;
}

QString Text(FuzzedDataProvider &in, size_t most)
{
    return QString::fromUtf8(QByteArray::fromStdString(in.ConsumeRandomLengthString(most)));
}

void WriteSteps(FuzzedDataProvider &in, const QString &file)
{
    TMemTable table(nullptr);
    KvxAccel::MakeStepTable(table, in.ConsumeBool());
    const int rows = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < rows && in.remaining_bytes() > 0; ++i) {
        const QString name =
            in.ConsumeBool() ? QLatin1String(in.PickValueInArray(kNames)) : Text(in, 120);
        table.Append();
        table.FieldByName(QStringLiteral("Order"))->SetAsInteger(in.ConsumeIntegral<int>());
        table.FieldByName(QStringLiteral("Name"))->SetAsString(KvxAccel::CutText(name, 100));
        table.FieldByName(QStringLiteral("Type"))->SetAsInteger(in.ConsumeIntegralInRange(-2, 12));
        table.FieldByName(QStringLiteral("Label"))
            ->SetAsString(KvxAccel::CutText(Text(in, 80), KvxAccel::LabelSize));
        table.FieldByName(QStringLiteral("Value"))
            ->SetAsString(KvxAccel::CutText(Text(in, 140), KvxAccel::ValueSize));
        table.FieldByName(QStringLiteral("IsDefault"))
            ->SetAsInteger(in.ConsumeIntegralInRange(-1, 2));
        table.FieldByName(QStringLiteral("IsModify"))
            ->SetAsInteger(in.ConsumeIntegralInRange(-1, 2));
        table.Post();
    }
    table.SaveToFile(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TWorld &world = World();
    if (data[0] & 1) {
        WriteFuzzTableFile(
            world.File,
            QByteArray(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1)),
            (data[0] & 2) != 0);
    } else {
        FuzzedDataProvider in(data + 1, size - 1);
        WriteSteps(in, world.File);
    }
    bool loaded = false;
    try {
        loaded = world.Recorder->Load();
    } catch (...) {
        std::abort();
    }
    if (!loaded && !world.Recorder->AccelColl.empty())
        std::abort();
    for (const auto &step : world.Recorder->AccelColl) {
        if (!step)
            std::abort();
        if (step->Ctrl && step->Ctrl->Name().compare(step->CtrlName, Qt::CaseInsensitive) != 0)
            std::abort();
        if (step->CtrlType != recNone && !step->Ctrl)
            std::abort();
    }
    return 0;
}
