/*
 * Keeps settings triples in an indexed memory table and moves them to and from a file. The writer
 * and the reader each load their own table when given a file name, sharing one loader that rejects
 * and deletes a file it cannot use. Writes change the table alone until Flush saves it.
 * TKvxPersistenceSlots creates one writer and one reader on demand from factories, and
 * TKvxPersistenceConfig wraps a single process-wide instance of it. Changing the path, changing a
 * class or releasing a store frees it together with any rows not flushed.
 */
#include "framework/forms/KvxPersistent.h"

#include "framework/data/KvxHolder.h"

#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/PropertyAccess.h"

namespace {

// These sizes define the table's fields, cut the stored text and are checked against every loaded
// file. Changing one makes existing files fail that check, and LoadOrDelete then deletes them.
constexpr int KeySize = 200;
constexpr int PropertySize = 50;
constexpr int ValueSize = 250;
const QString SettingsIndexName = QStringLiteral("Unic");
// Seek passes its values in this field order.
const QString SettingsIndexFields = QStringLiteral("Key;Property");

struct TFieldShape
{
    const char *Name;
    int Size;
};
// NewTable builds the fields from this list and LoadSettingsTable compares a file with it, so
// names, sizes and order must all match.
constexpr TFieldShape Shape[] = {
    {"Key", KeySize}, {"Property", PropertySize}, {"Value", ValueSize}};

// Only a to z: the stored keys must not depend on the locale's idea of letter case.
QString UpperAscii(QString text, int size)
{
    text.truncate(size);
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return text;
}

std::unique_ptr<TMemTable> NewTable()
{
    auto table = std::make_unique<TMemTable>(nullptr);
    for (const TFieldShape &field : Shape)
        table->FieldDefs().Add(QString::fromLatin1(field.Name), ftString, field.Size);
    return table;
}

void UseSettingsIndex(TMemTable &table)
{
    // A loaded table may already have an index of this name, so it is dropped and built again on
    // the expected fields.
    if (table.IndexDefs().IndexOf(SettingsIndexName) >= 0)
        table.DeleteIndex(SettingsIndexName);
    table.AddIndex(SettingsIndexName, SettingsIndexFields);
    table.SetIndexName(SettingsIndexName);
    table.SetCachedUpdates(false);
}

std::unique_ptr<TMemTable> NewOpenTable()
{
    std::unique_ptr<TMemTable> table = NewTable();
    table->CreateDataSet();
    UseSettingsIndex(*table);
    return table;
}

// Loads a settings file; a file of another shape, even a valid table file, raises.
std::unique_ptr<TMemTable> LoadSettingsTable(const QString &fileName)
{
    auto table = std::make_unique<TMemTable>(nullptr);
    table->LoadFromFile(fileName);
    const TFieldDefs &defs = table->FieldDefs();
    // Comparing the counts first keeps Shape[i] in range, since the loop does not run when they
    // differ.
    bool same = defs.Count() == static_cast<int>(std::size(Shape));
    for (int i = 0; same && i < defs.Count(); ++i) {
        same = defs[i].Name == QLatin1String(Shape[i].Name) && defs[i].DataType == ftString &&
               defs[i].Size == Shape[i].Size;
    }
    // LoadOrDelete catches this, so a readable table of another shape is deleted just like a
    // damaged file.
    if (!same)
        throw Exception(QStringLiteral("%1 is no control settings file").arg(fileName));
    UseSettingsIndex(*table);
    return table;
}

// The loaded table, or none when the file is missing or unreadable; an unreadable file is
// deleted (a failure to delete is ignored) so that the next save writes it afresh.
std::unique_ptr<TMemTable> LoadOrDelete(const QString &fileName)
{
    // A missing file is the normal first-use case and is kept apart from a failed load. The reader
    // comes through here too, so opening settings just to read them can delete the file.
    if (!FileExists(fileName))
        return nullptr;
    try {
        return LoadSettingsTable(fileName);
    } catch (const std::exception &) {
        DeleteFile(fileName);
        return nullptr;
    }
}

bool Seek(TMemTable &table, const QString &key, const QString &prop)
{
    // A hit leaves the table on the row found, which the callers then edit, delete or read.
    // "Grid1" and "GRID1" name the same row, as do keys that differ only after their first 200
    // characters.
    return table.FindKey({UpperAscii(key, KeySize), UpperAscii(prop, PropertySize)});
}

} // namespace

TKvxXMLControlWriter::TKvxXMLControlWriter() = default;
TKvxXMLControlWriter::~TKvxXMLControlWriter() = default;

void TKvxXMLControlWriter::SetFileName(const QString &fileName)
{
    if (fileName == FFileName)
        return;
    FFileName = fileName;
    // Rows not flushed under the previous name are lost here.
    FOutput.reset();
    FOutput = LoadOrDelete(fileName);
    if (!FOutput)
        FOutput = NewOpenTable();
}

void TKvxXMLControlWriter::WriteProperty(const QString &, int, const QString &) {}

void TKvxXMLControlWriter::WriteProperty(const QString &key, QObject *obj, const QString &prop)
{
    // Goes on to the string overload, so a property whose text form is empty deletes its row.
    WriteProperty(key, prop, GetPropAsString(obj, prop));
}

void TKvxXMLControlWriter::WriteProperty(const QString &key, const QString &prop,
                                         const QString &value)
{
    if (!FOutput)
        return;
    // A hit is deleted or overwritten and a miss is appended, but a miss with an empty value does
    // nothing. Leaving empty values out loses nothing, because ReadProperty answers empty for an
    // absent row as well.
    if (Seek(*FOutput, key, prop)) {
        if (value.isEmpty()) {
            FOutput->Delete();
        } else {
            FOutput->Edit();
            FOutput->FieldByName(QStringLiteral("Value"))->SetAsString(value);
            FOutput->Post();
        }
    } else if (!value.isEmpty()) {
        FOutput->AppendRecord(
            {UpperAscii(key, KeySize), UpperAscii(prop, PropertySize), value.left(ValueSize)});
    }
}

void TKvxXMLControlWriter::Flush()
{
    // Saves the whole table, so rows loaded from the file and not touched since are written back
    // with the new ones.
    if (FOutput && !FFileName.isEmpty())
        FOutput->SaveToFile(FFileName);
}

TKvxXMLControlReader::TKvxXMLControlReader() = default;
TKvxXMLControlReader::~TKvxXMLControlReader() = default;

void TKvxXMLControlReader::SetFileName(const QString &fileName)
{
    // The same name does not load the file again. To see what a writer has saved since, release
    // the reader and get a new one.
    if (fileName == FFileName)
        return;
    FFileName = fileName;
    StartTiming(QStringLiteral(" Reader: SetFilename ") + fileName);
    FInput.reset();
    FInput = LoadOrDelete(fileName);
}

QString TKvxXMLControlReader::ReadValue(const QString &, int, const QString &value)
{
    return value;
}

void TKvxXMLControlReader::ReadProperty(const QString &, QObject *, const QString &) {}

void TKvxXMLControlReader::ReadProperty(const QString &key, const QString &prop, QString &value)
{
    // Cleared before the lookup, so a default the caller put in value does not survive a miss;
    // test for an empty result instead.
    value.clear();
    if (FInput && Seek(*FInput, key, prop))
        value = FInput->FieldByName(QStringLiteral("Value"))->AsString();
}

namespace {

// Creates one of `make`'s class, checks it is a file store and gives it the path.
template<class TFile, class TBase, class TMake>
std::unique_ptr<TBase> NewFileStore(TMake make, const QString &path)
{
    // The factory returns just the base interface, which has no file name, hence the cast. If the
    // cast or SetFileName raises, store frees the object and the caller's slot stays empty.
    std::unique_ptr<TBase> store = make();
    auto *file = dynamic_cast<TFile *>(store.get());
    if (!file)
        throw Exception(QStringLiteral("Unknown persistence class!"));
    file->SetFileName(path);
    return store;
}

TKvxPersistenceSlots NewSettingsSlots()
{
    return TKvxPersistenceSlots(&KvxReaderClassOf<TKvxXMLControlReader>,
                                &KvxWriterClassOf<TKvxXMLControlWriter>);
}

TKvxPersistenceSlots &SettingsState()
{
    // Built at the first call, so it does not depend on the order in which global objects are
    // initialised.
    static TKvxPersistenceSlots state = NewSettingsSlots();
    return state;
}

} // namespace

TKvxPersistenceSlots::TKvxPersistenceSlots(TKvxReaderClass readerClass, TKvxWriterClass writerClass)
    : ReaderClass(readerClass)
    , WriterClass(writerClass)
{}

IKvxWriter *TKvxPersistenceSlots::GetWriter()
{
    // Path is used at creation only; assigning the field later does not reach a store that already
    // exists.
    if (!Writer)
        Writer = NewFileStore<TKvxFileWriter, IKvxWriter>(WriterClass, Path);
    return Writer.get();
}

IKvxReader *TKvxPersistenceSlots::GetReader()
{
    if (!Reader)
        Reader = NewFileStore<TKvxFileReader, IKvxReader>(ReaderClass, Path);
    return Reader.get();
}

void TKvxPersistenceSlots::SetWriterClass(TKvxWriterClass writerClass)
{
    if (writerClass == WriterClass)
        return;
    // Flush first if the rows matter: the old writer is freed unsaved, and pointers obtained from
    // GetWriter become invalid.
    Writer.reset();
    WriterClass = writerClass;
}

void TKvxPersistenceSlots::SetReaderClass(TKvxReaderClass readerClass)
{
    if (readerClass == ReaderClass)
        return;
    Reader.reset();
    ReaderClass = readerClass;
}

IKvxWriter *TKvxPersistenceConfig::GetWriter()
{
    return SettingsState().GetWriter();
}

IKvxReader *TKvxPersistenceConfig::GetReader()
{
    return SettingsState().GetReader();
}

void TKvxPersistenceConfig::SetPersistencePath(const QString &path)
{
    if (path == SettingsState().Path)
        return;
    // Both stores hold the old file name, so they are dropped and the next GetReader or GetWriter
    // opens the new path.
    ReleaseReader();
    ReleaseWriter();
    SettingsState().Path = path;
}

QString TKvxPersistenceConfig::GetPersistencePath()
{
    return SettingsState().Path;
}

void TKvxPersistenceConfig::SetWriterClass(TKvxWriterClass writerClass)
{
    SettingsState().SetWriterClass(writerClass);
}

void TKvxPersistenceConfig::SetReaderClass(TKvxReaderClass readerClass)
{
    SettingsState().SetReaderClass(readerClass);
}

void TKvxPersistenceConfig::ReleaseWriter()
{
    SettingsState().Writer.reset();
}

void TKvxPersistenceConfig::ReleaseReader()
{
    SettingsState().Reader.reset();
}

void TKvxPersistenceConfig::Finalize()
{
    // The assignment replaces path, stores and both classes together, so classes set by a caller
    // have to be set again afterwards.
    SettingsState() = NewSettingsSlots();
}

void KvxPersistentInit()
{
    // Start-up resets as well as shut-down, so a second start in the same process does not inherit
    // a path or store.
    TKvxPersistenceConfig::Finalize();
}

void KvxPersistentDone()
{
    TKvxPersistenceConfig::Finalize();
}
