#include "framework/forms/KvxTranslate.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/MLCtrl32.h"
#include "framework/base/MlText.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxMessageBox.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/SysUtils.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

const QString ObjField = QStringLiteral("Obj");
const QString PropField = QStringLiteral("Prop");
const QString TradField = QStringLiteral("Trad");
const QString IndexName = QStringLiteral("Unic");
const QString IndexFields = QStringLiteral("Obj;Prop");
// The field sizes of a table opened for writing, before anything longer comes.
constexpr int OpenKeySize = 500;
constexpr int OpenTextSize = 3000;

bool IsBaseLanguage()
{
    return CurrentLanguage.compare(QStringLiteral("RO"), Qt::CaseInsensitive) == 0;
}

// "Obj" compares without regard to case, so a key finds its row however it is spelt.
void UseIndex(TMemTable &table)
{
    if (table.IndexDefs().IndexOf(IndexName) >= 0)
        table.DeleteIndex(IndexName);
    table.AddIndex(IndexName, IndexFields, {}, {}, ObjField);
    table.SetIndexName(IndexName);
    table.SetCachedUpdates(false);
}

// An empty table of the translation fields. A size of 0 is no field size: an empty file
// still gets fields of one character.
std::unique_ptr<TMemTable> NewTable(int keySize, int textSize)
{
    auto table = std::make_unique<TMemTable>(nullptr);
    table->FieldDefs().Add(ObjField, ftString, std::max(keySize, 1));
    table->FieldDefs().Add(PropField, ftInteger);
    table->FieldDefs().Add(TradField, ftWideString, std::max(textSize, 1));
    table->CreateDataSet();
    UseIndex(*table);
    return table;
}

const TFieldDef *FindDef(const TFieldDefs &defs, const QString &name)
{
    for (int i = 0; i < defs.Count(); ++i) {
        if (defs[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return &defs[i];
    }
    return nullptr;
}

bool HasField(const TFieldDefs &defs, const QString &name, std::initializer_list<TFieldType> types)
{
    const TFieldDef *def = FindDef(defs, name);
    return def && std::find(types.begin(), types.end(), def->DataType) != types.end();
}

int FieldSize(const TMemTable &table, const QString &name)
{
    const TFieldDef *def = FindDef(table.FieldDefs(), name);
    return def ? def->Size : 0;
}

// Loads a translation file. One that does not load, or a table without the translation
// fields, raises the database layer's error naming the file.
std::unique_ptr<TMemTable> LoadTable(const QString &fileName)
{
    auto table = std::make_unique<TMemTable>(nullptr);
    try {
        table->LoadFromFile(fileName);
    } catch (const EDatabaseError &) {
        throw;
    } catch (const Exception &error) {
        throw EDatabaseError(error.Message());
    }
    const TFieldDefs &defs = table->FieldDefs();
    if (!HasField(defs, ObjField, {ftString, ftWideString}) ||
        !HasField(defs, PropField, {ftSmallint, ftInteger}) ||
        !HasField(defs, TradField, {ftString, ftWideString}))
        throw EDatabaseError(QStringLiteral("\"%1\" is no translation file").arg(fileName));
    UseIndex(*table);
    return table;
}

struct TRow
{
    QString Key;
    int Prop;
    QString Text;
};

template<class F>
void ForEachRow(TMemTable &table, F &&visit)
{
    TField *key = table.FieldByName(ObjField);
    TField *prop = table.FieldByName(PropField);
    TField *text = table.FieldByName(TradField);
    for (table.First(); !table.Eof(); table.Next())
        visit(TRow{key->AsString(), prop->AsInteger(), text->AsString()});
}

void Append(TMemTable &table, const TRow &row)
{
    table.AppendRecord({row.Key, row.Prop, row.Text});
}

// A copy of the rows in a new table of the given field sizes.
std::unique_ptr<TMemTable> Resized(TMemTable &table, int keySize, int textSize)
{
    std::unique_ptr<TMemTable> copy = NewTable(keySize, textSize);
    ForEachRow(table, [&copy](const TRow &row) { Append(*copy, row); });
    return copy;
}

// Texts that are no translation: nothing, placeholders and numbers.
bool IsIgnoredValue(const QString &value)
{
    static const QStringList placeholders = {QString(), QStringLiteral("..."), QStringLiteral("="),
                                             QStringLiteral("%"), QStringLiteral("-")};
    int number = 0;
    return placeholders.contains(value) || TryStrToInt(value, number);
}

} // namespace

// --- writer -----------------------------------------------------------------------------------

TKvxXMLControlWriterT::TKvxXMLControlWriterT() = default;
TKvxXMLControlWriterT::~TKvxXMLControlWriterT() = default;

void TKvxXMLControlWriterT::SetFileName(const QString &fileName)
{
    if (fileName == FFileName)
        return;
    FFileName = fileName;
    FOutput.reset();
    tdKeyLen = 0;
    tdValLen = 0;
    std::unique_ptr<TMemTable> output = NewTable(OpenKeySize, OpenTextSize);
    if (FileExists(fileName)) {
        std::unique_ptr<TMemTable> loaded = LoadTable(fileName);
        ForEachRow(*loaded, [&](const TRow &row) {
            tdKeyLen = std::max(tdKeyLen, static_cast<int>(row.Key.size()));
            tdValLen = std::max(tdValLen, static_cast<int>(row.Text.size()));
        });
        output =
            Resized(*loaded, std::max(OpenKeySize, tdKeyLen), std::max(OpenTextSize, tdValLen));
    }
    FOutput = std::move(output);
}

void TKvxXMLControlWriterT::WriteProperty(const QString &key, int prop, const QString &value)
{
    if (!FOutput || IsIgnoredValue(value))
        return;
    tdKeyLen = std::max(tdKeyLen, static_cast<int>(key.size()));
    tdValLen = std::max(tdValLen, static_cast<int>(value.size()));
    // A field never cuts what it is given: a longer key or text widens the table first.
    const int keySize = FieldSize(*FOutput, ObjField);
    const int textSize = FieldSize(*FOutput, TradField);
    if (key.size() > keySize || value.size() > textSize)
        FOutput = Resized(*FOutput, std::max(keySize, static_cast<int>(key.size())),
                          std::max(textSize, static_cast<int>(value.size())));
    if (FOutput->FindKey({key, prop})) {
        FOutput->Edit();
        FOutput->FieldByName(TradField)->SetAsString(value);
        FOutput->Post();
    } else {
        Append(*FOutput, TRow{key, prop, value});
    }
}

void TKvxXMLControlWriterT::WriteProperty(const QString &, QObject *, const QString &) {}

void TKvxXMLControlWriterT::WriteProperty(const QString &, const QString &, const QString &) {}

void TKvxXMLControlWriterT::Flush()
{
    if (!FOutput || FFileName.isEmpty())
        return;
    std::unique_ptr<TMemTable> sized = Resized(*FOutput, tdKeyLen, tdValLen);
    // A language nobody wrote before has no folder yet; the save reports one it cannot make.
    ForceDirectories(ExtractFilePath(FFileName));
    sized->SaveToFile(FFileName);
    FOutput = std::move(sized);
}

// --- reader -----------------------------------------------------------------------------------

TKvxXMLControlReaderT::TKvxXMLControlReaderT() = default;

TKvxXMLControlReaderT::~TKvxXMLControlReaderT()
{
    FInput.reset();
    TimingStep(QStringLiteral("DESTROY reader "), FFileName);
}

void TKvxXMLControlReaderT::SetFileName(const QString &fileName)
{
    if (fileName == FFileName)
        return;
    FFileName = fileName;
    StartTiming(QStringLiteral(" Reader: SetFilename ") + fileName);
    FInput.reset();
    if (FileExists(fileName))
        FInput = LoadTable(fileName);
}

QString TKvxXMLControlReaderT::ReadValue(const QString &key, int prop, const QString &value)
{
    if (!FInput || !FInput->FindKey({key, prop}))
        return value;
    return FInput->FieldByName(TradField)->AsString();
}

void TKvxXMLControlReaderT::ReadProperty(const QString &, QObject *, const QString &) {}

void TKvxXMLControlReaderT::ReadProperty(const QString &, const QString &, QString &) {}

// --- manager ----------------------------------------------------------------------------------

namespace {

TKvxPersistenceSlots NewTranslationSlots()
{
    return TKvxPersistenceSlots(&KvxReaderClassOf<TKvxXMLControlReaderT>,
                                &KvxWriterClassOf<TKvxXMLControlWriterT>);
}

TKvxPersistenceSlots &State()
{
    static TKvxPersistenceSlots state = NewTranslationSlots();
    return state;
}

} // namespace

IKvxWriter *TKvxPersistenceTrad::GetWriter()
{
    if (!State().Writer)
        TraceMessage(QStringLiteral(" TKvxPersistenceTrad.GetWriter "), QString());
    return State().GetWriter();
}

IKvxReader *TKvxPersistenceTrad::GetReader()
{
    if (!State().Reader)
        TraceMessage(QStringLiteral(" TKvxPersistenceTrad.GetReader "), QString());
    return State().GetReader();
}

void TKvxPersistenceTrad::SetPersistencePath(const QString &name)
{
    State().Path = TranslationFilePath(CurrentLanguage, name);
}

QString TKvxPersistenceTrad::GetPersistencePath()
{
    return State().Path;
}

void TKvxPersistenceTrad::SetWriterClass(TKvxWriterClass writerClass)
{
    State().SetWriterClass(writerClass);
}

void TKvxPersistenceTrad::SetReaderClass(TKvxReaderClass readerClass)
{
    State().SetReaderClass(readerClass);
}

void TKvxPersistenceTrad::ReleaseWriter()
{
    State().Writer.reset();
}

void TKvxPersistenceTrad::ReleaseReader()
{
    State().Reader.reset();
}

void TKvxPersistenceTrad::Finalize()
{
    State() = NewTranslationSlots();
}

QString TranslationFilePath(const QString &language, const QString &name)
{
    QString fileName = name;
    if (!fileName.contains(QStringLiteral(".FDS")))
        fileName += QStringLiteral(".FDS");
    return ResolvePath(ProgramFolder(),
                       QStringLiteral("Multilang\\%1\\%2").arg(language, fileName));
}

// --- message modules --------------------------------------------------------------------------

bool TranslateMessageModule(TComponent *module)
{
    const bool controlTexts = module && module == MLCtrl32;
    if (controlTexts)
        EnsureMultilangFolders();
    if (!MultiLanguageOn || !module)
        return false;
    TKvxPersistenceTrad::SetPersistencePath(module->Name());
    if (controlTexts && !IsBaseLanguage() &&
        !FileExists(TKvxPersistenceTrad::GetPersistencePath()) &&
        !KvxHooks::UpdateFormsFromLexicon())
        return true;
    {
        IKvxReader *reader = TKvxPersistenceTrad::GetReader();
        const auto release = qScopeGuard([] { TKvxPersistenceTrad::ReleaseReader(); });
        for (int i = 0; i < module->ComponentCount(); ++i) {
            if (auto *text = qobject_cast<TmlText *>(module->Components(i)))
                text->SetText(reader->ReadValue(text->Name(), 3, text->Text()));
        }
    }
    if (controlTexts)
        MLCtrl32->CopyDialogWords();
    return true;
}

bool EnsureMultilangFolders()
{
    for (const QString &folder : {QStringLiteral("Multilang"), QStringLiteral("Multilang\\RO"),
                                  QStringLiteral("Multilang\\") + CurrentLanguage}) {
        const QString path = ResolvePath(ProgramFolder(), folder);
        if (DirectoryExists(path) || ForceDirectories(path))
            continue;
        QString shown = path;
        shown.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        // Without the control texts (a program that never started them) the folder alone.
        const QString text =
            MLCtrl32 ? Format(MLCtrl32->mlNuPotCreaDirectorulS->Text(), {shown}) : shown;
        KvxMessageBox::ShowMultiLangMessage(text, QString(), mtInformation, 0, TMsgDlgButtons{mbOK},
                                            mbOK, 0);
        return false;
    }
    return true;
}

void KvxTranslateInit()
{
    TKvxPersistenceTrad::Finalize();
}

void KvxTranslateDone()
{
    TKvxPersistenceTrad::Finalize();
}
