#pragma once
// Form translation files: the texts of a form, data module or message module in a language
// other than the base one ("RO"), one file per name and language in
// "Multilang/<language>/<name>.FDS" beside the program (docs/formats/translation-file.md).
// A file maps a key (usually a component's name) and a property code to the translated text.
//
// The store has the settings store's shape (KvxPersistent.h) with its own manager:
// Read:  SetPersistencePath(name); GetReader(); ReadValue(key, code, current text) ...;
//        ReleaseReader().
// Write: SetPersistencePath(name); GetWriter(); WriteProperty(key, code, text) ...; Flush();
//        ReleaseWriter().
// Unlike the settings manager, setting another path releases nothing: every caller releases
// what it took before it sets another path.
//
// Main thread only; the shared reader and writer are process-wide and not guarded.

#include "framework/forms/KvxPersistent.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;
class TComponent;
class TMemTable;

// The translation writer. The file's rows are kept in a table whose "Obj" and "Trad" fields
// are wide enough for anything written (500 and 3000 characters while open, more when a longer
// key or text comes); a flush writes the fields at the sizes of the longest key and text met
// since the file was opened.
class TKvxXMLControlWriterT : public TKvxFileWriter
{
public:
    TKvxXMLControlWriterT();
    ~TKvxXMLControlWriterT() override;

    // When the name differs from the stored one: stores it and opens the file, loading the rows
    // of an existing one. A file that is no translation file raises EDatabaseError naming it;
    // the writer then stores nothing, so the damaged file is not replaced by a partial one.
    void SetFileName(const QString &fileName) override;
    // Ignores an empty value, "...", "=", "%", "-" and whole numbers (32-bit, decimal or
    // hexadecimal with "$" or "0x"); otherwise replaces the text of the row (key, prop), the key
    // compared without regard to case, or appends the row. A row is never deleted.
    void WriteProperty(const QString &key, int prop, const QString &value) override;
    // Named properties belong to the settings store: ignored here.
    void WriteProperty(const QString &key, QObject *obj, const QString &prop) override;
    void WriteProperty(const QString &key, const QString &prop, const QString &value) override;
    // Replaces the file atomically, making its folder when missing; errors are raised. Without
    // a file nothing is written.
    void Flush() override;

private:
    std::unique_ptr<TMemTable> FOutput;
    int tdKeyLen = 0;
    int tdValLen = 0;
};

// The translation reader. A missing file leaves it closed; a closed reader answers every key
// with the default it is given.
class TKvxXMLControlReaderT : public TKvxFileReader
{
public:
    TKvxXMLControlReaderT();
    ~TKvxXMLControlReaderT() override;

    // When the name differs from the stored one: stores it and loads the file when it exists.
    // A file that is no translation file raises EDatabaseError naming it and the reader stays
    // closed.
    void SetFileName(const QString &fileName) override;
    // The stored text of (key, prop), the key compared without regard to case, even when it is
    // empty; `value` when there is no such row.
    QString ReadValue(const QString &key, int prop, const QString &value) override;
    // Named properties belong to the settings store: nothing is read.
    void ReadProperty(const QString &key, QObject *obj, const QString &prop) override;
    void ReadProperty(const QString &key, const QString &prop, QString &value) override;

private:
    std::unique_ptr<TMemTable> FInput;
};

class TKvxPersistenceTrad
{
public:
    TKvxPersistenceTrad() = delete;

    // The shared writer (reader) of the writer (reader) class, made on first use and given the
    // current path; a class that is no file writer (reader) raises Exception "Unknown
    // persistence class!". A file that cannot be opened raises and no store is kept.
    static IKvxWriter *GetWriter();
    static IKvxReader *GetReader();
    // Points the store at the translation file of `name` in CurrentLanguage. Releases nothing.
    static void SetPersistencePath(const QString &name);
    static QString GetPersistencePath();
    static void SetWriterClass(TKvxWriterClass writerClass);
    static void SetReaderClass(TKvxReaderClass readerClass);
    // Frees the shared writer without saving.
    static void ReleaseWriter();
    static void ReleaseReader();
    // Frees what it holds and returns to the start-up state (empty path, the translation
    // classes).
    static void Finalize();
};

// The translation file of `name` in `language`: the program folder's
// "Multilang\<language>\<name>", with ".FDS" added unless the name contains it (letter case
// counts), each existing folder spelt as on disk.
QString TranslationFilePath(const QString &language, const QString &name);

// Replaces the texts of a message module by their translations in CurrentLanguage; answers
// true when MultiLanguageOn is on. For MLCtrl32 the "Multilang" folders are ensured first and
// the dialog words are copied again afterwards. A damaged translation file raises.
bool TranslateMessageModule(TComponent *module);

// Texts no translation is kept for: nothing, "...", "=", "%", "-" and whole 32-bit numbers.
bool IsUntranslatedText(const QString &value);

// Makes "Multilang", "Multilang/RO" and the CurrentLanguage folder beside the program when they
// are missing; answers false, after telling the user which one, when one cannot be made.
bool EnsureMultilangFolders();

// --- lexicon ----------------------------------------------------------------------------------
// A dictionary from a base-language text to its translation in one language, kept as
// "Multilang/RO/Lexicon_<language>.FDS" (docs/formats/lexicon-file.md). Texts are matched by
// their normalised key, so that letter case, blanks and punctuation do not keep a translation
// from being reused.

// The key of a text: without blanks, line breaks and the punctuation . , ; [ ] ( ) - _ & * ! '
// ? " # / \ | ^ @, letters a to z upper-cased; empty when it begins with
// "SHOWRECORDCODEFIELD=" (a record-lookup list, no text).
QString NormalizeLexiconKey(const QString &text);

// One lexicon file in memory, for one generation or update, or for the editors to add to.
class TKvxLexicon
{
public:
    // Loads "<program>/Multilang/<lang>/<fileName>.FDS". With loadEmpty, or without the file,
    // the table starts empty; with restructure the rows are copied into a new table while the
    // longest key and text are counted, so that a restructuring Flush can size the fields. A
    // file that is no lexicon raises EDatabaseError naming it.
    TKvxLexicon(const QString &lang, const QString &fileName, bool restructure, bool loadEmpty);
    ~TKvxLexicon();
    TKvxLexicon(const TKvxLexicon &) = delete;
    TKvxLexicon &operator=(const TKvxLexicon &) = delete;

    // Stores value as the translation of key's text, replacing an older one. Ignores an empty
    // value, "...", "=", "%", "-", a value that reads as a number in the user's format (decimal
    // comma too) and a key that normalises to nothing.
    void Write(const QString &key, const QString &value);
    // The translation of key's text, or value when there is none, when key normalises to
    // nothing, or when value is empty, a placeholder or a whole 32-bit number. Decimal numbers
    // are looked up: only whole ones are never translated.
    QString Find(const QString &key, const QString &value);
    // Saves the table atomically. With restructure the fields are first sized to the longest
    // key and text held (1 when there is none).
    void Flush(bool restructure);

    int KeyLen = 3000;
    int ValLen = 3000;
    int MaxKeyLen = 0;
    int MaxValLen = 0;
    QString Lang;
    QString Path;
    QString FName;
    std::unique_ptr<TMemTable> LexTbl;
};

// The lexicon the editors add the texts the translator changed to; nothing in the program sets
// it (not owned).
extern TKvxLexicon *CurrentLexicon;

// Loads the lexicon of CurrentLanguage (keys normalised, index "Unic" current) and hands it to
// callback with form; nothing without a callback. A missing or damaged file raises the database
// layer's error to the caller.
using TKvxLexiconCallback = std::function<void(QObject *form, TMemTable &lexicon)>;
void WithBaseLexicon(const TKvxLexiconCallback &callback, QObject *form);

// After the user confirms, rebuilds the lexicon of CurrentLanguage from the pairs of base and
// translation files, showing the walk in the progress window (sender's control, when it is one,
// owns it). Cancelling writes nothing. A base file without its translation file stops the
// generation with the database layer's error and the old lexicon stays. Nothing for "RO".
void GenerateLexicon(QObject *sender);

// Brings the translation files of CurrentLanguage up to date: every text of a base file gets
// the lexicon's translation (the local lexicon's first), or the one its file already holds.
// Rows only the translation file holds are kept; a file that cannot be read is reported and
// left as it was. Answers false for "RO" (nothing done), true otherwise, also when cancelled.
bool UpdateFormsFromLexicon();

// The module's start-up (empty path, no reader or writer, the translation classes) and
// shut-down (frees the reader and writer it still holds), for the framework's start-up list.
void KvxTranslateInit();
void KvxTranslateDone();
