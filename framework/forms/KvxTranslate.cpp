/*
 * Keeps translated form texts in one table file per form and language, and a lexicon per language
 * that maps simplified base texts to their translations. Readers and writers work on tables in
 * memory, and a writer's changes reach the disk at Flush. TKvxPersistenceTrad holds one shared
 * reader, writer and path; the path is built from CurrentLanguage when it is set, so it must be
 * set again for each form. GenerateLexicon gathers a lexicon from pairs of base and translated
 * files, and UpdateFormsFromLexicon goes the other way, filling the translated files from it.
 */
#include "framework/forms/KvxTranslate.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/base/MlText.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxProgres.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSearch.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

namespace {

// These names are stored in the files, and LoadTable refuses a table without them, so renaming one
// shuts out the existing files.
const QString ObjField = QStringLiteral("Obj");
const QString PropField = QStringLiteral("Prop");
const QString TradField = QStringLiteral("Trad");
const QString IndexName = QStringLiteral("Unic");
// The order matters: lookups pass {key, code} in this same order.
const QString IndexFields = QStringLiteral("Obj;Prop");
// The field sizes of a table opened for writing, before anything longer comes.
constexpr int OpenKeySize = 500;
constexpr int OpenTextSize = 3000;

bool IsBaseLanguage()
{
    return CurrentLanguage.compare(QStringLiteral("RO"), Qt::CaseInsensitive) == 0;
}

// The lookup index "Unic" over `fields`, `keyField` compared without regard to case, so that a
// key finds its row however it is spelt; changes are not logged.
void UseIndex(TMemTable &table, const QString &fields, const QString &keyField)
{
    // A table that already has an index of this name would clash with the new one, so the old one
    // goes first.
    if (table.IndexDefs().IndexOf(IndexName) >= 0)
        table.DeleteIndex(IndexName);
    table.AddIndex(IndexName, fields, {}, {}, keyField);
    table.SetIndexName(IndexName);
    table.SetCachedUpdates(false);
}

void UseIndex(TMemTable &table)
{
    UseIndex(table, IndexFields, ObjField);
}

// An empty table of the translation fields. A size of 0 is no field size: an empty file
// still gets fields of one character.
std::unique_ptr<TMemTable> NewTable(int keySize, int textSize)
{
    // Fields have to be defined before CreateDataSet, and the index is laid over the finished
    // table.
    auto table = std::make_unique<TMemTable>(nullptr);
    table->FieldDefs().Add(ObjField, ftString, std::max(keySize, 1));
    table->FieldDefs().Add(PropField, ftInteger);
    table->FieldDefs().Add(TradField, ftWideString, std::max(textSize, 1));
    table->CreateDataSet();
    UseIndex(*table);
    return table;
}

// Answers null when no field has the name. The pointer leads into defs and is good only as long as
// they stay unchanged.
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

// A missing field counts as size 0.
int FieldSize(const TMemTable &table, const QString &name)
{
    const TFieldDef *def = FindDef(table.FieldDefs(), name);
    return def ? def->Size : 0;
}

// Loads a table file. One that does not load raises the database layer's error naming the
// file.
std::unique_ptr<TMemTable> LoadAnyTable(const QString &fileName)
{
    auto table = std::make_unique<TMemTable>(nullptr);
    try {
        table->LoadFromFile(fileName);
    } catch (const EDatabaseError &) {
        // Passed on as it is; other exceptions are turned into this type with their message kept,
        // so callers meet one type for a load that failed.
        throw;
    } catch (const Exception &error) {
        throw EDatabaseError(error.Message());
    }
    return table;
}

bool IsTextField(const TFieldDefs &defs, const QString &name)
{
    return HasField(defs, name, {ftString, ftWideString});
}

// Loads a translation file. One that does not load, or a table without the translation
// fields, raises the database layer's error naming the file.
std::unique_ptr<TMemTable> LoadTable(const QString &fileName)
{
    std::unique_ptr<TMemTable> table = LoadAnyTable(fileName);
    const TFieldDefs &defs = table->FieldDefs();
    // Files with a small integer code are accepted as well; a copy made through NewTable then has
    // a full integer.
    if (!IsTextField(defs, ObjField) || !HasField(defs, PropField, {ftSmallint, ftInteger}) ||
        !IsTextField(defs, TradField))
        throw EDatabaseError(QStringLiteral("\"%1\" is no translation file").arg(fileName));
    UseIndex(*table);
    return table;
}

// A row copied out of its table, so it stays good after the cursor moves or the table is replaced.
struct TRow
{
    QString Key;
    int Prop;
    QString Text;
};

// Moves the table's own cursor and leaves it at the end. The visitor must not search or change the
// same table, as that would move the cursor under the loop.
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
    // The values go by position and follow the order of the fields in NewTable.
    table.AppendRecord({row.Key, row.Prop, row.Text});
}

// A copy of the rows in a new table of the given field sizes.
std::unique_ptr<TMemTable> Resized(TMemTable &table, int keySize, int textSize)
{
    // The sizes are not checked against the rows, so the caller must give at least the longest key
    // and text.
    std::unique_ptr<TMemTable> copy = NewTable(keySize, textSize);
    ForEachRow(table, [&copy](const TRow &row) { Append(*copy, row); });
    return copy;
}

// Saves a copy of the rows with fields just wide enough for the longest key and text, and
// answers it; the file is replaced atomically, its folder made when missing.
std::unique_ptr<TMemTable> SaveSized(TMemTable &table, const QString &fileName, int keyLen,
                                     int textLen)
{
    // keyLen and textLen come from the caller and must cover all rows. A table opened at 500 and
    // 3000 whose longest key is 12 and longest text 40 is saved with fields of 12 and 40; a later
    // PutRow widens them again as needed.
    std::unique_ptr<TMemTable> sized = Resized(table, keyLen, textLen);
    // A language nobody wrote before has no folder yet; the save reports one it cannot make.
    ForceDirectories(ExtractFilePath(fileName));
    sized->SaveToFile(fileName);
    return sized;
}

// Replaces the text of the row (key, prop) or appends the row. A field never cuts what it is
// given: a longer key or text widens the table first.
void PutRow(std::unique_ptr<TMemTable> &table, const TRow &row)
{
    // Widening puts a new table in the caller's pointer, so fields or references taken from the
    // old one are dead after this call. With sizes 500 and 3000, a key of 620 gives a copy of 620
    // and 3000.
    const int keySize = FieldSize(*table, ObjField);
    const int textSize = FieldSize(*table, TradField);
    if (row.Key.size() > keySize || row.Text.size() > textSize)
        table = Resized(*table, std::max(keySize, static_cast<int>(row.Key.size())),
                        std::max(textSize, static_cast<int>(row.Text.size())));
    // A hit also places the cursor on the row, which Edit then changes. The stored key keeps its
    // spelling.
    if (table->FindKey({row.Key, row.Prop})) {
        table->Edit();
        table->FieldByName(TradField)->SetAsString(row.Text);
        table->Post();
    } else {
        Append(*table, row);
    }
}

// The whole value has to match: "-" is a placeholder, "A-B" is not.
bool IsPlaceholder(const QString &value)
{
    static const QStringList placeholders = {QString(), QStringLiteral("..."), QStringLiteral("="),
                                             QStringLiteral("%"), QStringLiteral("-")};
    return placeholders.contains(value);
}

} // namespace

// A whole number such as "12" needs no translation, while "12 buc" does. Numbers with decimals
// pass as text here, unlike in TKvxLexicon::Write.
bool IsUntranslatedText(const QString &value)
{
    int number = 0;
    return IsPlaceholder(value) || TryStrToInt(value, number);
}

// --- writer -----------------------------------------------------------------------------------

TKvxXMLControlWriterT::TKvxXMLControlWriterT() = default;
TKvxXMLControlWriterT::~TKvxXMLControlWriterT() = default;

// Opens a file for writing, or starts an empty table when there is none. Naming the same file
// again keeps the table with its unsaved rows; naming another drops them, so Flush comes first.
void TKvxXMLControlWriterT::SetFileName(const QString &fileName)
{
    if (fileName == FFileName)
        return;
    FFileName = fileName;
    // If the load below raises, FOutput stays null, and WriteProperty and Flush then do nothing
    // instead of replacing a file that could not be read.
    FOutput.reset();
    tdKeyLen = 0;
    tdValLen = 0;
    std::unique_ptr<TMemTable> output = NewTable(OpenKeySize, OpenTextSize);
    if (FileExists(fileName)) {
        std::unique_ptr<TMemTable> loaded = LoadTable(fileName);
        ForEachRow(*loaded, [&](const TRow &row) {
            // The true lengths are gathered apart from the field sizes, because Flush narrows the
            // file to them.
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
    // A skipped value leaves the row's earlier text as it was.
    if (!FOutput || IsUntranslatedText(value))
        return;
    tdKeyLen = std::max(tdKeyLen, static_cast<int>(key.size()));
    tdValLen = std::max(tdValLen, static_cast<int>(value.size()));
    PutRow(FOutput, TRow{key, prop, value});
}

// A row needs a numeric property code, which this overload and the next do not receive, so they
// store nothing.
void TKvxXMLControlWriterT::WriteProperty(const QString &, QObject *, const QString &) {}

void TKvxXMLControlWriterT::WriteProperty(const QString &, const QString &, const QString &) {}

void TKvxXMLControlWriterT::Flush()
{
    if (!FOutput || FFileName.isEmpty())
        return;
    // FOutput changes only after the save worked, so a failed save keeps the rows for another try.
    // Writing may go on afterwards.
    FOutput = SaveSized(*FOutput, FFileName, tdKeyLen, tdValLen);
}

// --- reader -----------------------------------------------------------------------------------

TKvxXMLControlReaderT::TKvxXMLControlReaderT() = default;

TKvxXMLControlReaderT::~TKvxXMLControlReaderT()
{
    // Freed here by hand so that the timing line is written after the table is gone.
    FInput.reset();
    TimingStep(QStringLiteral("DESTROY reader "), FFileName);
}

// A missing file leaves FInput null, and ReadValue then answers its defaults. The same name is not
// loaded twice, so a file changed on disk is seen only by a new reader or after another name was
// set.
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
    // A hit leaves the cursor on the row read below; without a file or a row the caller's own text
    // comes back.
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

// Made at first use, so code that runs during static initialisation in other files can already
// call the manager.
TKvxPersistenceSlots &State()
{
    static TKvxPersistenceSlots state = NewTranslationSlots();
    return state;
}

} // namespace

IKvxWriter *TKvxPersistenceTrad::GetWriter()
{
    // The trace line is written only while no writer exists yet, not at each call.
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
    // Fixed at this moment: a later change of CurrentLanguage does not move the path.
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

// TKvxXMLControlWriterT saves nothing when destroyed, so rows not flushed before this call are
// lost.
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
    // Everything goes at once: the reader, the writer, the path and any classes set in place of
    // the defaults.
    State() = NewTranslationSlots();
}

// "FrmA" in language "EN" gives Multilang\EN\FrmA.FDS under the program folder. Names listed from
// a folder already carry the extension and do not get a second one.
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
    // Comes before the MultiLanguageOn test, so the folders are made even when translation is off.
    if (controlTexts)
        EnsureMultilangFolders();
    if (!MultiLanguageOn || !module)
        return false;
    TKvxPersistenceTrad::SetPersistencePath(module->Name());
    // For the control texts, a missing file in another language than the base one starts an update
    // of all forms, which writes a file for each base file it can handle.
    if (controlTexts && !IsBaseLanguage() &&
        !FileExists(TKvxPersistenceTrad::GetPersistencePath()) && !UpdateFormsFromLexicon())
        return true;
    // The update's progress window translates itself through the same store and points it
    // at its own file.
    TKvxPersistenceTrad::SetPersistencePath(module->Name());
    {
        IKvxReader *reader = TKvxPersistenceTrad::GetReader();
        // Drops the shared reader also when a read raises, so the next user starts with a fresh
        // one and not with this module's table.
        const auto release = qScopeGuard([] { TKvxPersistenceTrad::ReleaseReader(); });
        for (int i = 0; i < module->ComponentCount(); ++i) {
            // The text's present value is the fallback, so texts without a row stay as they are.
            if (auto *text = qobject_cast<TmlText *>(module->Components(i)))
                text->SetText(reader->ReadValue(text->Name(), 3, text->Text()));
        }
    }
    // Has to follow the loop, so that the words copied are the translated ones.
    if (controlTexts)
        MLCtrl32->CopyDialogWords();
    return true;
}

bool EnsureMultilangFolders()
{
    // Parents stand before their subfolders. With "RO" as the current language the last two are
    // the same folder, and the second visit just finds it there. The first failure ends the loop.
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

// --- lexicon ----------------------------------------------------------------------------------

TKvxLexicon *CurrentLexicon = nullptr;

namespace {

const QString LexKeyField = QStringLiteral("Key");
const QString LexTextField = QStringLiteral("Text");
constexpr int LexOpenSize = 3000;

int Length(const QString &text)
{
    return static_cast<int>(text.size());
}

std::unique_ptr<TMemTable> NewLexiconTable(int keySize, int textSize)
{
    auto table = std::make_unique<TMemTable>(nullptr);
    table->FieldDefs().Add(LexKeyField, ftString, std::max(keySize, 1));
    table->FieldDefs().Add(LexTextField, ftWideString, std::max(textSize, 1));
    table->CreateDataSet();
    UseIndex(*table, LexKeyField, LexKeyField);
    return table;
}

// Loads a lexicon file: one that does not load, or a table without the lexicon's fields,
// raises the database layer's error naming the file.
std::unique_ptr<TMemTable> LoadLexiconTable(const QString &fileName)
{
    std::unique_ptr<TMemTable> table = LoadAnyTable(fileName);
    const TFieldDefs &defs = table->FieldDefs();
    if (!IsTextField(defs, LexKeyField) || !IsTextField(defs, LexTextField))
        throw EDatabaseError(QStringLiteral("\"%1\" is no lexicon file").arg(fileName));
    UseIndex(*table, LexKeyField, LexKeyField);
    return table;
}

// Moves the cursor as ForEachRow does, so the visitor may write to another lexicon but not to the
// one being walked.
template<class F>
void ForEachEntry(TMemTable &table, F &&visit)
{
    TField *key = table.FieldByName(LexKeyField);
    TField *text = table.FieldByName(LexTextField);
    for (table.First(); !table.Eof(); table.Next())
        visit(key->AsString(), text->AsString());
}

std::unique_ptr<TMemTable> ResizedLexicon(TMemTable &table, int keySize, int textSize)
{
    std::unique_ptr<TMemTable> copy = NewLexiconTable(keySize, textSize);
    ForEachEntry(table, [&copy](const QString &key, const QString &text) {
        copy->AppendRecord({key, text});
    });
    return copy;
}

// Wider than the whole-number test of IsUntranslatedText: values with decimals count too.
bool ReadsAsFloat(const QString &text)
{
    double value = 0;
    return TryStrToFloat(text, value);
}

bool IsBaseLanguageName(const QString &language)
{
    return language.compare(QStringLiteral("RO"), Qt::CaseInsensitive) == 0;
}

// The base-language files a lexicon walk visits, in the folder's order: "*.FDS" in any letter
// case, without hidden names.
QStringList BaseFiles()
{
    // "x" only completes a path; ExtractFilePath cuts it off again and leaves the base folder.
    QStringList files =
        FindFiles(ExtractFilePath(TranslationFilePath(QStringLiteral("RO"), QStringLiteral("x"))),
                  QStringLiteral("*.FDS"));
    files.removeIf([](const QString &name) { return name.startsWith(QLatin1Char('.')); });
    return files;
}

// Lexicons lie in the same folder as the base form files, so both walks use this to pass over
// them. It matches "Lexicon_EN.FDS" and "LexiconLocal_EN.FDS" alike, and also any form file whose
// name begins that way.
bool IsLexiconFile(const QString &name)
{
    return name.toUpper().startsWith(QStringLiteral("LEXICON"));
}

// The lines of a list, as the translator sees them: CR LF, CR or LF end a line.
QStringList ListLines(const QString &text)
{
    // CR LF must be tried first, or each such break would count twice and add an empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// A value list ("code==text" lines) may be translated only in its texts: the line count and,
// on each line holding "==", the code before it must stay. Otherwise the base list maps to
// itself, so that no translation swaps the stored codes.
QString CheckedPickList(const QString &base, const QString &translation)
{
    // For the base line "1==Da", "1==Yes" passes, while "2==Yes" has another code and "10==Yes"
    // has its "==" one place too far right. One bad line rejects the whole list. Lines without
    // "==" in the base are free to change.
    const QStringList baseLines = ListLines(base);
    const QStringList translatedLines = ListLines(translation);
    if (baseLines.size() != translatedLines.size())
        return base;
    for (qsizetype i = 0; i < baseLines.size(); ++i) {
        const qsizetype at = baseLines[i].indexOf(QStringLiteral("=="));
        if (at < 0)
            continue;
        if (translatedLines[i].mid(at, 2) != QStringLiteral("==") ||
            translatedLines[i].left(at) != baseLines[i].left(at))
            return base;
    }
    return translation;
}

// Base texts that are no words to translate.
bool IsSkippedBaseText(const QString &text)
{
    static const QStringList signs = {
        QStringLiteral("-"),  QStringLiteral("!"),  QStringLiteral("'"),  QStringLiteral("?"),
        QStringLiteral("\""), QStringLiteral("#"),  QStringLiteral("%"),  QStringLiteral("%="),
        QStringLiteral("/"),  QStringLiteral("\\"), QStringLiteral("|"),  QStringLiteral("^"),
        QStringLiteral("||"), QStringLiteral("@"),  QStringLiteral("~>"), QStringLiteral(">"),
        QStringLiteral("<"),  QStringLiteral(">>"), QStringLiteral("<<")};
    // The signs have to be the whole text, but the marker counts anywhere in it.
    return text.isEmpty() || text.contains(QStringLiteral("[SHOWRECORD]")) ||
           signs.contains(text) || ReadsAsFloat(text);
}

// Shows the error and does not raise it again, so the caller can carry on with what is left.
void ReportFileError(const QString &fileName, const Exception &error)
{
    const QString text = MLCtrl32 ? Format(MLCtrl32->mlEroareS->Text(), {fileName})
                                  : QStringLiteral("Eroare: %1").arg(fileName);
    KvxMessageBox::ShowMultiLangMessage(text + QStringLiteral("\n") + error.Message(), QString(),
                                        mtError, 0, TMsgDlgButtons{mbOK}, mbOK, 0);
}

// The lexicon of a language as the update uses it: a missing file is an empty one, a damaged
// one is reported and taken as empty.
std::unique_ptr<TKvxLexicon> OpenLexiconForUpdate(const QString &fileName)
{
    try {
        return std::make_unique<TKvxLexicon>(QStringLiteral("RO"), fileName, false, false);
    } catch (const Exception &error) {
        ReportFileError(fileName + QStringLiteral(".FDS"), error);
        // The last argument skips the file altogether, so this second try cannot fail on the same
        // damage.
        return std::make_unique<TKvxLexicon>(QStringLiteral("RO"), fileName, false, true);
    }
}

// Fills the translation file of `name` from its base file: each base row takes the lexicon's
// translation, else the one the translation file holds, else its base text. Rows only the
// translation file holds stay.
void UpdateFormFile(const QString &name, TKvxLexicon &lexicon)
{
    const QString language = CurrentLanguage;
    std::unique_ptr<TMemTable> base = LoadTable(TranslationFilePath(QStringLiteral("RO"), name));
    const QString target = TranslationFilePath(language, name);
    std::unique_ptr<TMemTable> merged =
        FileExists(target) ? LoadTable(target) : NewTable(OpenKeySize, OpenTextSize);
    std::vector<TRow> rows;
    ForEachRow(*base, [&rows](const TRow &row) { rows.push_back(row); });
    int keyLen = 0;
    int textLen = 0;
    // Rows that only the translation file holds are measured too, since the saved fields must be
    // wide enough for them.
    ForEachRow(*merged, [&](const TRow &row) {
        keyLen = std::max(keyLen, Length(row.Key));
        textLen = std::max(textLen, Length(row.Text));
    });
    for (const TRow &row : rows) {
        // Passing the base text as the fallback makes a miss come back unchanged. Take the base
        // "Salvare": a lexicon entry "Save" is written over whatever the file had; without an
        // entry, the file's "Store" stays; with neither, "Salvare" itself is stored.
        const QString found = lexicon.Find(row.Text, row.Text);
        // Without a lexicon entry the file's own translation stays.
        if (found == row.Text && merged->FindKey({row.Key, row.Prop}))
            continue;
        keyLen = std::max(keyLen, Length(row.Key));
        textLen = std::max(textLen, Length(found));
        // PutRow may replace the table behind merged, so nothing taken from it is kept between
        // rounds.
        PutRow(merged, TRow{row.Key, row.Prop, found});
    }
    SaveSized(*merged, target, keyLen, textLen);
}

// Opens the progress window of a lexicon walk over `count` files.
void StartWalk(QObject *sender, const QString &title, const QString &step, int count)
{
    // A null sender is allowed and stays null through the cast. Each way out of the walk has to
    // call EndProgress.
    InitProgress(qobject_cast<TControl *>(sender), nullptr, nullptr, title, true);
    ShowProgress(step, 0, count, QStringLiteral(" "));
}

} // namespace

// Reduces a text to the key it is filed under, so that small differences in spelling share one
// entry: "&Data doc." and "DATA DOC" both become "DATADOC". Only a to z are raised to capitals;
// other letters, such as those with diacritics, stay as they are.
QString NormalizeLexiconKey(const QString &text)
{
    static const QString dropped = QStringLiteral(" .,;[]()-_&*!'?\"#/\\|^@\n\r");
    QString key;
    key.reserve(text.size());
    for (const QChar c : text) {
        if (dropped.contains(c))
            continue;
        // Small and capital letters lie 32 apart in this range.
        key += (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
    }
    // Tested after the clean-up, so spacing and letter case do not hide the prefix. The empty key
    // makes Write skip the text and Find answer its fallback.
    if (key.startsWith(QStringLiteral("SHOWRECORDCODEFIELD=")))
        return QString();
    return key;
}

// lang names the folder and not the language translated into: callers here pass "RO" and put the
// target in fileName, as in "Lexicon_EN". With loadEmpty an existing file is ignored but keeps its
// place on disk until Flush.
TKvxLexicon::TKvxLexicon(const QString &lang, const QString &fileName, bool restructure,
                         bool loadEmpty)
    : Lang(lang)
    , Path(IncludeTrailingPathDelimiter(
          ResolvePath(ProgramFolder(), QStringLiteral("Multilang\\") + lang)))
    , FName(fileName + QStringLiteral(".FDS"))
{
    const QString file =
        ResolvePath(ProgramFolder(), QStringLiteral("Multilang\\%1\\%2").arg(lang, FName));
    if (loadEmpty || !FileExists(file)) {
        LexTbl = NewLexiconTable(KeyLen, ValLen);
        return;
    }
    std::unique_ptr<TMemTable> loaded = LoadLexiconTable(file);
    // The rows are not measured on this path, while Flush(true) takes its field sizes from
    // MaxKeyLen and MaxValLen. A lexicon meant for that call is loaded with restructure.
    if (!restructure) {
        LexTbl = std::move(loaded);
        return;
    }
    ForEachEntry(*loaded, [this](const QString &key, const QString &text) {
        MaxKeyLen = std::max(MaxKeyLen, Length(key));
        MaxValLen = std::max(MaxValLen, Length(text));
    });
    LexTbl = ResizedLexicon(*loaded, std::max(KeyLen, MaxKeyLen), std::max(ValLen, MaxValLen));
}

TKvxLexicon::~TKvxLexicon() = default;

// Adds an entry or replaces the one under the same simplified key, so the last write wins.
// Placeholders and numbers are passed over and leave an earlier entry alone.
void TKvxLexicon::Write(const QString &key, const QString &value)
{
    if (IsPlaceholder(value) || ReadsAsFloat(value))
        return;
    const QString normalized = NormalizeLexiconKey(key);
    if (normalized.isEmpty())
        return;
    MaxKeyLen = std::max(MaxKeyLen, Length(normalized));
    MaxValLen = std::max(MaxValLen, Length(value));
    // A field never cuts what it is given: a longer key or text widens the table first.
    const int keySize = FieldSize(*LexTbl, LexKeyField);
    const int textSize = FieldSize(*LexTbl, LexTextField);
    if (Length(normalized) > keySize || Length(value) > textSize)
        LexTbl = ResizedLexicon(*LexTbl, std::max(keySize, Length(normalized)),
                                std::max(textSize, Length(value)));
    if (LexTbl->FindKey({normalized})) {
        LexTbl->Edit();
        LexTbl->FieldByName(LexTextField)->SetAsString(value);
        LexTbl->Post();
    } else {
        LexTbl->AppendRecord({normalized, value});
    }
}

// value is both the text tested for being translatable and the answer on a miss, so a caller
// cannot tell a miss from an entry equal to it.
QString TKvxLexicon::Find(const QString &key, const QString &value)
{
    if (IsUntranslatedText(value))
        return value;
    const QString normalized = NormalizeLexiconKey(key);
    if (normalized.isEmpty() || !LexTbl->FindKey({normalized}))
        return value;
    return LexTbl->FieldByName(LexTextField)->AsString();
}

void TKvxLexicon::Flush(bool restructure)
{
    const QString file = Path + FName;
    ForceDirectories(Path);
    if (!restructure) {
        LexTbl->SaveToFile(file);
        return;
    }
    // The narrow sizes do not limit later writes, since Write compares with the real field sizes
    // and widens again.
    KeyLen = MaxKeyLen;
    ValLen = MaxValLen;
    std::unique_ptr<TMemTable> sized = ResizedLexicon(*LexTbl, KeyLen, ValLen);
    sized->SaveToFile(file);
    // Replaced only after the save, so a save that raises leaves the entries in memory.
    LexTbl = std::move(sized);
}

// Lends the current language's lexicon table to the callback. The table is freed on return, so the
// callback must not keep it, and changes it makes are not saved here. An error in loading goes to
// the caller before the callback runs.
void WithBaseLexicon(const TKvxLexiconCallback &callback, QObject *form)
{
    if (!callback)
        return;
    const QString file = ResolvePath(
        ProgramFolder(), QStringLiteral("Multilang\\RO\\Lexicon_%1.FDS").arg(CurrentLanguage));
    std::unique_ptr<TMemTable> table = LoadLexiconTable(file);
    callback(form, *table);
}

void GenerateLexicon(QObject *sender)
{
    const QString language = CurrentLanguage;
    if (IsBaseLanguageName(language))
        return;
    const QString question =
        MLCtrl32 ? MLCtrl32->mlRefaciLexiconul->Text() : QStringLiteral("Refaci lexiconul?");
    if (KvxMessageBox::ShowMultiLangMessage(question, QString(), mtWarning, 0,
                                            TMsgDlgButtons{mbYes, mbNo}, mbNo, 0) != mrYes)
        return;
    const QStringList files = BaseFiles();
    StartWalk(sender, QStringLiteral("Generare lexicon"), QStringLiteral("Parcurgere foldere"),
              static_cast<int>(files.size()));
    try {
        // Starts empty, so entries of the earlier lexicon that no file yields any more are gone
        // after Flush.
        TKvxLexicon lexicon(QStringLiteral("RO"), QStringLiteral("Lexicon_") + language, true,
                            true);
        for (const QString &name : files) {
            if (!StepProgress(QStringLiteral(" "))) {
                EndProgress();
                // Leaving before Flush keeps the earlier lexicon file as it was.
                return;
            }
            if (IsLexiconFile(name))
                continue;
            // A counterpart that does not load raises, and the handler below then ends the whole
            // run with nothing saved.
            std::unique_ptr<TMemTable> translated = LoadTable(ResolvePath(
                ProgramFolder(), QStringLiteral("Multilang\\%1\\%2").arg(language, name)));
            std::unique_ptr<TMemTable> base =
                LoadTable(ResolvePath(ProgramFolder(), QStringLiteral("Multilang\\RO\\") + name));
            std::vector<TRow> rows;
            ForEachRow(*base, [&rows](const TRow &row) { rows.push_back(row); });
            for (const TRow &row : rows) {
                if (row.Key.isEmpty() || IsSkippedBaseText(row.Text))
                    continue;
                // By key and code: a caption and a hint under one key are two texts.
                if (!translated->FindKey({row.Key, row.Prop}))
                    continue;
                QString translation = translated->FieldByName(TradField)->AsString();
                if (row.Key.contains(QStringLiteral(".PickList")))
                    translation = CheckedPickList(row.Text, translation);
                // Texts with the same simplified key share one entry: if "Cod" is "Code" in one
                // form and "ID" in a later one, "ID" is kept.
                lexicon.Write(row.Text, translation);
            }
        }
        lexicon.Flush(true);
    } catch (...) {
        EndProgress();
        throw;
    }
    EndProgress();
}

// Answers false only for the base language. True means that the update ran, not that each file was
// written: the user may have stopped it, or files may have been reported as failed.
bool UpdateFormsFromLexicon()
{
    if (IsBaseLanguageName(CurrentLanguage))
        return false;
    const QStringList files = BaseFiles();
    StartWalk(nullptr, QStringLiteral("Multilanguage update..."),
              QStringLiteral("Wait a little bit!"), static_cast<int>(files.size()));
    try {
        const QString language = CurrentLanguage;
        std::unique_ptr<TKvxLexicon> lexicon =
            OpenLexiconForUpdate(QStringLiteral("Lexicon_") + language);
        {
            // The local lexicon's entries win over the generated ones.
            std::unique_ptr<TKvxLexicon> local =
                OpenLexiconForUpdate(QStringLiteral("LexiconLocal_") + language);
            // Write replaces equal keys, so the local entries have to come second. The merged
            // lexicon is never flushed, and the generated file stays as it was. Keys already
            // simplified pass through NormalizeLexiconKey unchanged.
            ForEachEntry(*local->LexTbl, [&lexicon](const QString &key, const QString &text) {
                lexicon->Write(key, text);
            });
        }
        for (const QString &name : files) {
            if (!StepProgress(QStringLiteral(" ")))
                break;
            if (IsLexiconFile(name))
                continue;
            // A damaged form file is reported and passed over, so it does not hold up the others.
            try {
                UpdateFormFile(name, *lexicon);
            } catch (const Exception &error) {
                ReportFileError(name, error);
            }
        }
    } catch (...) {
        EndProgress();
        throw;
    }
    EndProgress();
    return true;
}

void KvxTranslateInit()
{
    // Start-up begins with default classes and no path, whatever used the manager before.
    TKvxPersistenceTrad::Finalize();
}

void KvxTranslateDone()
{
    // Frees the reader and writer now and not at static destruction, when things their destructors
    // use, such as the timing log, may be gone.
    TKvxPersistenceTrad::Finalize();
}
