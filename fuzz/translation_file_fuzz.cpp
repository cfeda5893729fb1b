// Feeds form translation files to the translation store and to a sample form that translates
// itself from them. The first byte chooses the form of the rest:
//   odd  - the file itself, with a valid checksum appended when bit 1 is set, so that the table
//          loader and the field check behind it are passed now and then (raw bytes rarely get
//          past the checksum);
//   even - rows stored through the real writer: lines of a key byte (one of the sample form's
//          keys, in any letter case, or the line's text as key), a code byte and the text
//          (byte 1 stands for CR LF). Every text read back must be one that was written with
//          that code, whole.
// The sample form (a button, a combo, a radio group and a grid with pick lists) then translates
// itself. A refused file is fine; a crash, a hang, a cut text or a sanitizer report is a bug.

#include "FuzzTableFile.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/dbcontrols/DBGridColumns.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

const char *const kKeys[] = {
    "FrmF",         "Btn",          "Combo.PickList",  "Combo",           "Grup",
    "btn",          "Grid.Title.A", "Grid.PickList.A", "GRID.PICKLIST.B", "frmf",
    "Grid.Button.A"};
constexpr int kKeyCount = static_cast<int>(std::size(kKeys));

class TSampleForm : public TKvxForm
{
public:
    using TKvxForm::TKvxForm;

    // Puts the designed texts back, so that every input translates the same form.
    void ResetTexts()
    {
        SetCaption(QStringLiteral("Mostra"));
        Button->SetCaption(QStringLiteral("Accepta"));
        Button->SetHint(QStringLiteral("Accepta datele"));
        Combo->Items()->SetText(QStringLiteral("unu\r\ndoi"));
        Group->Items()->SetText(QStringLiteral("da\r\nnu"));
        for (int i = 0; i < Grid->Columns()->Count(); ++i) {
            TColumn *column = Grid->Columns()->Items(i);
            column->Title()->SetCaption(column->FieldName());
            column->PickList()->SetText(QStringLiteral("activ\r\ninactiv"));
        }
    }

protected:
    void BuildComponents() override
    {
        SetName(QStringLiteral("FrmF"));
        Button = new TButton(this);
        Button->SetName(QStringLiteral("Btn"));
        Button->SetParent(this);
        Combo = new TComboBox(this);
        Combo->SetName(QStringLiteral("Combo"));
        Combo->SetParent(this);
        Group = new TKvxRadioGroup(this);
        Group->SetName(QStringLiteral("Grup"));
        Group->SetParent(this);
        Grid = new TKvxDBGrid(this);
        Grid->SetName(QStringLiteral("Grid"));
        Grid->SetParent(this);
        for (const char *field : {"A", "B"})
            Grid->Columns()->Add()->SetFieldName(QLatin1String(field));
    }

private:
    TButton *Button = nullptr;
    TComboBox *Combo = nullptr;
    TKvxRadioGroup *Group = nullptr;
    TKvxDBGrid *Grid = nullptr;
};

struct TWorld
{
    TWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_translation_file";
        static char *argv[] = {name, nullptr};
        App = new QApplication(argc, argv);
        RegisterKvxDBGridClasses();
        SetProgramFolder(Dir.path() + QLatin1Char('/'));
        QDir().mkpath(Dir.filePath(QStringLiteral("Multilang/EN")));
        MultiLanguageOn = true;
        CurrentLanguage = QStringLiteral("EN");
        // A refused file is reported through the application; nothing to show here.
        Application->OnException = [](QObject *, const Exception &) {};
        Form = TForm::Create<TSampleForm>(nullptr);
    }
    QApplication *App;
    QTemporaryDir Dir;
    TSampleForm *Form;
};

TWorld &World()
{
    static TWorld *world = new TWorld;
    return *world;
}

// The rows of the structured form: the keys and codes written, and the texts under each code
// (keys are matched by the store's own rule for letter case, so texts are kept per code).
struct TWritten
{
    QList<std::pair<QString, int>> Rows;
    std::map<int, QStringList> Texts;
};

TWritten WriteRows(const QByteArray &rest)
{
    TWritten written;
    TKvxPersistenceTrad::SetPersistencePath(QStringLiteral("FrmF"));
    IKvxWriter *writer = TKvxPersistenceTrad::GetWriter();
    for (const QByteArray &line : rest.split('\n')) {
        if (line.size() < 2)
            continue;
        QString text = QString::fromUtf8(line.mid(2));
        text.replace(QChar(1), QStringLiteral("\r\n"));
        const int choice = static_cast<uint8_t>(line[0]) % (kKeyCount + 1);
        const QString key = choice < kKeyCount ? QLatin1String(kKeys[choice]) : text;
        const int code = static_cast<uint8_t>(line[1]) % 4;
        writer->WriteProperty(key, code, text);
        written.Rows.append({key, code});
        written.Texts[code] << text;
    }
    writer->Flush();
    TKvxPersistenceTrad::ReleaseWriter();
    return written;
}

// Every text read back is one that was written under its key and code, whole.
void CheckReadBack(const TWritten &written)
{
    IKvxReader *reader = TKvxPersistenceTrad::GetReader();
    const QString missing = QStringLiteral("\x02missing");
    for (const auto &[key, code] : written.Rows) {
        const QString text = reader->ReadValue(key, code, missing);
        if (text != missing && !written.Texts.at(code).contains(text))
            std::abort();
    }
    TKvxPersistenceTrad::ReleaseReader();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// The toolkit's first grid loads the system's fonts, whose caches live on: made here, before the
// inputs run, so that the leak check sees only what an input leaves behind.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    World();
    const uint8_t warmUp[] = {0, 1, 1, 'x', '\n', 4, 3, '#', '6', '5'};
    LLVMFuzzerTestOneInput(warmUp, sizeof warmUp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    World();
    TKvxPersistenceTrad::Finalize();
    const QString fileName = TranslationFilePath(CurrentLanguage, QStringLiteral("FrmF"));
    QFile::remove(fileName);

    const QByteArray rest(reinterpret_cast<const char *>(data + 1),
                          static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        WriteFuzzTableFile(fileName, rest, data[0] & 2);
        // The writer takes the file's rows over and writes them back.
        try {
            TKvxPersistenceTrad::SetPersistencePath(QStringLiteral("FrmF"));
            IKvxWriter *writer = TKvxPersistenceTrad::GetWriter();
            writer->WriteProperty(QStringLiteral("Btn"), 1, QStringLiteral("Accept"));
            writer->Flush();
        } catch (const Exception &) {
            // A refused file: the writer stores nothing.
        }
        TKvxPersistenceTrad::ReleaseWriter();
    } else {
        CheckReadBack(WriteRows(rest));
    }

    TSampleForm *form = World().Form;
    form->ResetTexts();
    form->Retranslate();
    return 0;
}
