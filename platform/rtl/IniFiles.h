#pragma once
// Ini files: sections of key=value lines, sections and keys matched without regard to case.
//
// TMemIniFile works in memory and writes its file only on UpdateFile; TIniFile persists every
// write at once. A file is read in the encoding it holds and written back in the same one:
// UTF-8 or UTF-16 after a byte-order mark (a mark elsewhere is text of its line), UTF-8 when
// its bytes read as UTF-8 (or mostly do: a line that is no UTF-8 reads in the code page), else the
// legacy code page (Windows-1250, as the settings files of the Windows programs are). Bytes
// that are UTF-8 and Romanian letters of the code page alike ("PĂŞUNEA") count for neither and
// follow the rest of the file; in a code-page file a line that is UTF-8 beyond them reads as
// UTF-8 and is written back as it was. A new file is written in the code page; a text the code
// page cannot hold turns a code-page file into UTF-8 with a mark. Only a regular file is read
// (OpenRegularFile: a pipe or a device is refused naming it). A file larger than
// kMaxIniFileBytes is refused with EFileError naming it, before it is read.
// Lines end in CR LF when written, either ending when read. Lines that are not "[section]" or
// "key=value" (comments starting with ";", stray text) are kept in place when the file is
// written back, but are never read as values. The first of duplicate keys or sections wins.
// A value that cannot be read (bytes that are no text in the file's encoding, a control
// character inside it) is refused: reading it raises EConvertError naming the file, section
// and key, and the line is written back byte for byte. Every file write is an atomic replace.

#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// More than any settings file holds: a larger file is no settings file, and reading it whole
// would cost seconds and a gigabyte.
inline constexpr qint64 kMaxIniFileBytes = 16 * 1024 * 1024;

class TCustomIniFile
{
public:
    explicit TCustomIniFile(const QString &fileName);
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile &) = delete;
    TCustomIniFile &operator=(const TCustomIniFile &) = delete;

    const QString &FileName() const { return FFileName; }

    // Values are trimmed of blanks; a missing key gives the default. An unreadable value
    // raises EConvertError (see above), also through the typed readers below.
    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue);
    // "$" and "0x" prefixes read as hexadecimal; a malformed number gives the default.
    int ReadInteger(const QString &section, const QString &ident, int defaultValue);
    int64_t ReadInt64(const QString &section, const QString &ident, int64_t defaultValue);
    // An integer, non-zero meaning true; a malformed value gives the default.
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue);
    double ReadFloat(const QString &section, const QString &ident, double defaultValue);
    TDateTime ReadDate(const QString &section, const QString &ident, TDateTime defaultValue);
    TDateTime ReadDateTime(const QString &section, const QString &ident, TDateTime defaultValue);
    TDateTime ReadTime(const QString &section, const QString &ident, TDateTime defaultValue);

    // A key, value or section name that would break the line structure (a line break, a key
    // with "=" or starting with "[" or ";", a section name with "]") raises EConvertError and
    // changes nothing.
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int64_t value);
    void WriteBool(const QString &section, const QString &ident, bool value); // "1" or "0"
    void WriteFloat(const QString &section, const QString &ident, double value);
    void WriteDate(const QString &section, const QString &ident, TDateTime value);
    void WriteDateTime(const QString &section, const QString &ident, TDateTime value);
    void WriteTime(const QString &section, const QString &ident, TDateTime value);

    // A section exists when it holds at least one key.
    bool SectionExists(const QString &section);
    bool ValueExists(const QString &section, const QString &ident);
    // The keys of a section, its "key=value" lines, and the names of all sections, in file
    // order; the "key=value" lines raise for an unreadable value, as ReadString does.
    QStringList ReadSection(const QString &section);
    QStringList ReadSectionValues(const QString &section);
    QStringList ReadSections();
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);

    // Writes pending changes to the file (nothing pending for TIniFile).
    virtual void UpdateFile() = 0;

protected:
    struct TLine
    {
        QString Key;   // empty for a kept line that is not a value
        QString Value; // or the kept line's text
        // The line's bytes when they are not in the file's encoding (a UTF-8 line of a
        // code-page file) or no text in it: written back as they were until the line changes.
        QByteArray Raw;
        // The bytes are no text in the file's encoding: the value is refused.
        bool Unreadable = false;
    };
    struct TSection
    {
        QString Name;
        std::vector<TLine> Lines;
    };
    enum class TEncoding { CodePage, Utf8, Utf8Mark, Utf16LEMark, Utf16BEMark };
    struct TFileLine
    {
        QString Text;
        QByteArray Raw;          // see TLine::Raw
        bool Unreadable = false; // see TLine::Unreadable
    };
    struct TContent
    {
        std::vector<TLine> Preamble; // kept lines before the first section
        std::vector<TSection> Sections;
        TEncoding Encoding = TEncoding::CodePage;

        void Parse(const std::vector<TFileLine> &lines);
        std::vector<TFileLine> Lines() const;
    };

    // Gives the content to read; TIniFile first refreshes it from disk.
    virtual TContent &ContentForReading() = 0;
    // Runs a change on the content and persists it as the kind of file does.
    virtual void Change(const std::function<void(TContent &)> &change) = 0;

    static TContent ReadFileContent(const QString &fileName);
    static void WriteFileContent(const QString &fileName, const TContent &content);
    // The value of a line, or EConvertError when it cannot be read.
    QString Readable(const QString &section, const TLine &line) const;

    QString FFileName;
};

class TMemIniFile : public TCustomIniFile
{
public:
    // Reads the file when it exists; a missing file reads as empty.
    explicit TMemIniFile(const QString &fileName);

    void UpdateFile() override;
    void Clear();
    // Replaces the content with these lines, read as a file's lines would be.
    void SetStrings(const QStringList &lines);
    void GetStrings(QStringList &lines) const;
    // Changes the file name; with reload, the content is read again from the new file.
    void Rename(const QString &fileName, bool reload);

protected:
    TContent &ContentForReading() override { return FContent; }
    void Change(const std::function<void(TContent &)> &change) override;

private:
    TContent FContent;
};

class TIniFile : public TCustomIniFile
{
public:
    explicit TIniFile(const QString &fileName);

    void UpdateFile() override {}

protected:
    TContent &ContentForReading() override;
    void Change(const std::function<void(TContent &)> &change) override;

private:
    // The identity of a file's version: an atomic replace changes the inode, an edit in place
    // the modification time or the size.
    struct TFileStamp
    {
        bool Exists = false;
        quint64 Inode = 0;
        qint64 Size = 0;
        qint64 MTimeNs = 0;

        static TFileStamp Of(const QString &fileName);
        bool operator==(const TFileStamp &) const = default;
    };

    // Reads the file again unless it is the version read last time.
    void Refresh();

    TContent FContent;
    bool FLoaded = false;
    TFileStamp FStamp;
};
