#pragma once
// Settings persistence: forms, grids and the message console keep what the user arranged as
// key/property/value triples in one small control settings file per saved object
// (docs/formats/control-settings.md). Callers never open the files themselves: they ask
// TKvxPersistenceConfig for the shared writer or reader of the current persistence path,
// write or read through IKvxWriter/IKvxReader, and release it.
//
// Save: SetPersistencePath(name); GetWriter(); WriteProperty...; Flush(); ReleaseWriter().
// Load: SetPersistencePath(name); GetReader(); ReadProperty...; ReleaseReader().
//
// Main thread only; the shared reader and writer are process-wide and not guarded.

#include <QString>

#include <memory>

class QObject;
class TMemTable;

class IKvxWriter
{
public:
    virtual ~IKvxWriter() = default;
    virtual void WriteProperty(const QString &key, int prop, const QString &value) = 0;
    virtual void WriteProperty(const QString &key, QObject *obj, const QString &prop) = 0;
    virtual void WriteProperty(const QString &key, const QString &prop, const QString &value) = 0;
    virtual void Flush() = 0;
};

class IKvxReader
{
public:
    virtual ~IKvxReader() = default;
    // `value` is the default.
    virtual QString ReadValue(const QString &key, int prop, const QString &value) = 0;
    virtual void ReadProperty(const QString &key, QObject *obj, const QString &prop) = 0;
    virtual void ReadProperty(const QString &key, const QString &prop, QString &value) = 0;
};

// A store kept in a named file.
template<class TBase>
class TKvxFileStore : public TBase
{
public:
    // Stores the name as given.
    virtual void SetFileName(const QString &fileName) { FFileName = fileName; }
    const QString &FileName() const { return FFileName; }

protected:
    QString FFileName;
};

using TKvxFileWriter = TKvxFileStore<IKvxWriter>;
using TKvxFileReader = TKvxFileStore<IKvxReader>;

// The control settings store: the triples in a memory table, looked up through its index
// "Unic" on Key;Property. Keys and property names are upper-cased (a to z only) and cut to
// their field sizes, both when stored and when looked up, so that what was written is found
// again; values are cut to 250 characters. An empty value is never stored.
class TKvxXMLControlWriter : public TKvxFileWriter
{
public:
    TKvxXMLControlWriter();
    ~TKvxXMLControlWriter() override;

    // Opens the file when the name differs from the stored one. A file that cannot be read as
    // a settings table is deleted and the writer starts empty; the next Flush writes it anew.
    void SetFileName(const QString &fileName) override;
    // Integer property codes belong to the translation store: ignored here.
    void WriteProperty(const QString &key, int prop, const QString &value) override;
    // Stores the text form of obj's property named prop.
    void WriteProperty(const QString &key, QObject *obj, const QString &prop) override;
    // An empty value deletes the row.
    void WriteProperty(const QString &key, const QString &prop, const QString &value) override;
    // Replaces the file atomically; errors are raised. Without a file name nothing is written.
    void Flush() override;

private:
    std::unique_ptr<TMemTable> FOutput;
};

class TKvxXMLControlReader : public TKvxFileReader
{
public:
    TKvxXMLControlReader();
    ~TKvxXMLControlReader() override;

    // Loads the file when the name differs from the stored one. A missing file leaves the
    // reader closed; an unreadable one is deleted and the reader stays closed. A closed
    // reader answers every read with an empty value.
    void SetFileName(const QString &fileName) override;
    // Answers the default.
    QString ReadValue(const QString &key, int prop, const QString &value) override;
    // Does nothing: callers read the string form and set the property themselves.
    void ReadProperty(const QString &key, QObject *obj, const QString &prop) override;
    void ReadProperty(const QString &key, const QString &prop, QString &value) override;

private:
    std::unique_ptr<TMemTable> FInput;
};

// Class references: a factory per class, compared by identity.
using TKvxWriterClass = std::unique_ptr<IKvxWriter> (*)();
using TKvxReaderClass = std::unique_ptr<IKvxReader> (*)();

template<class T>
std::unique_ptr<IKvxWriter> KvxWriterClassOf()
{
    return std::make_unique<T>();
}

template<class T>
std::unique_ptr<IKvxReader> KvxReaderClassOf()
{
    return std::make_unique<T>();
}

// What a persistence manager holds: its path and at most one shared writer and reader, made on
// first use from replaceable class factories and given the path. The settings and the
// translation managers each keep one.
struct TKvxPersistenceSlots
{
    TKvxPersistenceSlots(TKvxReaderClass readerClass, TKvxWriterClass writerClass);

    // The shared writer (reader), made when there is none. A class that is no file writer
    // (reader) raises Exception "Unknown persistence class!"; a file that cannot be opened
    // raises too, and then no store is kept.
    IKvxWriter *GetWriter();
    IKvxReader *GetReader();
    // Another class frees the shared writer (reader).
    void SetWriterClass(TKvxWriterClass writerClass);
    void SetReaderClass(TKvxReaderClass readerClass);

    QString Path;
    std::unique_ptr<IKvxReader> Reader;
    std::unique_ptr<IKvxWriter> Writer;
    TKvxReaderClass ReaderClass;
    TKvxWriterClass WriterClass;
};

class TKvxPersistenceConfig
{
public:
    TKvxPersistenceConfig() = delete;

    // Creates the shared writer (reader) of the writer (reader) class on first use and gives it
    // the persistence path. A class that is no file writer (reader) raises Exception
    // "Unknown persistence class!".
    static IKvxWriter *GetWriter();
    static IKvxReader *GetReader();
    // Another path (exact comparison) releases the shared reader and writer, unsaved rows
    // included; the same path keeps them.
    static void SetPersistencePath(const QString &path);
    static QString GetPersistencePath();
    static void SetWriterClass(TKvxWriterClass writerClass);
    static void SetReaderClass(TKvxReaderClass readerClass);
    // Frees the shared writer without saving.
    static void ReleaseWriter();
    static void ReleaseReader();
    // The module's finalisation: frees what it holds and returns to the start-up state (empty
    // path, the settings classes).
    static void Finalize();
};

// The module's start-up (empty path, no reader or writer, the settings classes) and shut-down
// (frees the reader and writer it still holds), for the framework's start-up list.
void KvxPersistentInit();
void KvxPersistentDone();

// What a grid and its columns offer the settings store: WriteObj/ReadObj save and load an
// object's own file, WriteChildObj/ReadChildObj its rows under a parent's key. Implementers are
// owned elsewhere; the interface never frees them.
class IKvxPersistent
{
public:
    virtual void WriteObj(IKvxWriter *writer) = 0;
    virtual void ReadObj(IKvxReader *reader) = 0;
    virtual void WriteChildObj(const QString &parentKey, IKvxWriter *writer) = 0;
    virtual void ReadChildObj(const QString &parentKey, IKvxReader *reader) = 0;

protected:
    ~IKvxPersistent() = default;
};
