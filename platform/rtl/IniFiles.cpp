#include "platform/rtl/IniFiles.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace {

enum class TUnits { Bytes, Utf16LE, Utf16BE };

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool HasLineBreak(const QString &s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

void CheckWritable(const QString &section, const QString &ident, const QString &value)
{
    const auto reject = [](const QString &what) {
        throw EConvertError(QStringLiteral("Cannot write %1 to an ini file").arg(what));
    };
    if (section.isEmpty() || HasLineBreak(section) || section.contains(u']'))
        reject(QStringLiteral("section name '%1'").arg(section));
    const QString key = Trim(ident);
    if (key.isEmpty() || HasLineBreak(ident) || ident.contains(u'=') || key.startsWith(u'[') ||
        key.startsWith(u';'))
        reject(QStringLiteral("key '%1'").arg(ident));
    if (HasLineBreak(value))
        reject(QStringLiteral("a line break in the value of key '%1'").arg(ident));
    // Read back, it would be refused.
    if (std::any_of(value.begin(), value.end(),
                    [](QChar c) { return c.unicode() < 32 && c != u'\t'; }))
        reject(QStringLiteral("a control character in the value of key '%1'").arg(ident));
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// The lines of the bytes, split at CR LF, LF or a lone CR: bytes 13 and 10 in the one-byte
// encodings, units 13 and 10 of two bytes in UTF-16 (an odd last byte stays with the last line).
std::vector<QByteArrayView> SplitByteLines(QByteArrayView bytes, TUnits units = TUnits::Bytes)
{
    const qsizetype width = units == TUnits::Bytes ? 1 : 2;
    const auto unit = [&](qsizetype i) -> int {
        const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
        switch (units) {
        case TUnits::Bytes:
            return at(i);
        case TUnits::Utf16LE:
            return at(i) | at(i + 1) << 8;
        case TUnits::Utf16BE:
            return at(i) << 8 | at(i + 1);
        }
        return 0;
    };
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i + width <= bytes.size(); i += width) {
        const int c = unit(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(bytes.sliced(start, i - start));
        if (c == '\r' && i + 2 * width <= bytes.size() && unit(i + width) == '\n')
            i += width;
        start = i + width;
    }
    if (start < bytes.size())
        lines.push_back(bytes.sliced(start));
    return lines;
}

// The bytes of the code page's Romanian letters with diacritics: Â Ă Î Ş Ţ and their small
// letters. Some pairs of them are UTF-8 too ("ĂŞ" reads "ê", "Îş" reads "κ"): a line of such
// pairs alone may be either.
bool IsRomanianCodePageLetter(char byte)
{
    static constexpr std::string_view letters = "\xC2\xE2\xC3\xE3\xCE\xEE\xAA\xBA\xDE\xFE";
    return letters.find(byte) != std::string_view::npos;
}

// What a line's bytes say of their encoding: its well-formed multi-byte UTF-8 characters
// (those that are Romanian letters of the code page too counted apart) and the bytes that fit
// none.
struct TUtf8Evidence
{
    qsizetype WellFormed = 0;
    qsizetype CodePageLetters = 0;
    qsizetype Stray = 0;

    // Well-formed UTF-8 that no code-page text would hold by chance.
    bool IsUtf8() const { return Stray == 0 && WellFormed > 0; }
};

TUtf8Evidence ScanUtf8(QByteArrayView bytes)
{
    TUtf8Evidence evidence;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 0;
        bool formed = length > 0 && i + length <= bytes.size();
        for (int k = 1; formed && k < length; ++k)
            formed = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (formed && length > 1) {
            // The surrogates and the overlong forms of three and four bytes are no UTF-8.
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            formed = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0) &&
                     !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        if (!formed) {
            ++evidence.Stray;
            ++i;
            continue;
        }
        bool letters = true;
        for (int k = 0; letters && k < length; ++k)
            letters = IsRomanianCodePageLetter(bytes[i + k]);
        ++(letters ? evidence.CodePageLetters : evidence.WellFormed);
        i += length;
    }
    return evidence;
}

// Whether bytes without a mark are UTF-8: they are when their well-formed multi-byte
// characters outnumber the bytes that fit none, so that a stray byte in a UTF-8 file spoils
// its own line and not every other one. Text in the code page is seldom well-formed UTF-8 by
// chance: a letter of its upper half followed by a sign of it, or two Romanian letters, which
// count for neither. A file of ASCII alone is the code page's, as the settings files of the
// Windows programs are.
bool LooksUtf8(const std::vector<QByteArrayView> &lines)
{
    qsizetype wellFormed = 0;
    qsizetype stray = 0;
    for (const QByteArrayView line : lines) {
        const TUtf8Evidence evidence = ScanUtf8(line);
        wellFormed += evidence.WellFormed;
        stray += evidence.Stray;
    }
    return wellFormed > stray;
}

// The line read as UTF-8 or UTF-16; false when its bytes are no text there (text then holds a
// reading good enough to find the key).
bool DecodeUnicodeLine(QByteArrayView bytes, QStringConverter::Encoding encoding, QString &text)
{
    // A mark inside the file is text of its line (the decoder would drop it).
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless |
                                         QStringDecoder::Flag::ConvertInitialBom);
    text = decoder.decode(bytes);
    // The UTF-16 decoder passes half a unit and a lone surrogate without a word.
    const bool odd = encoding != QStringConverter::Utf8 && bytes.size() % 2 != 0;
    if (!decoder.hasError() && !odd && text.isValidUtf16())
        return true;
    // The UTF-16 reading finds the key still; a broken UTF-8 one may not.
    if (encoding == QStringConverter::Utf8)
        text = QString::fromLatin1(bytes.data(), bytes.size());
    return false;
}

bool HasInnerControl(const QString &value)
{
    return std::any_of(value.begin(), value.end(),
                       [](QChar c) { return c.unicode() < 32 && c != u'\t'; });
}

} // namespace

void TCustomIniFile::TContent::Parse(const std::vector<TFileLine> &lines)
{
    Preamble.clear();
    Sections.clear();
    for (const TFileLine &line : lines) {
        const QString text = Trim(line.Text);
        if (text.isEmpty() && !line.Unreadable)
            continue; // blank lines are written anew between sections
        if (!line.Unreadable && text.startsWith(u'[') && text.endsWith(u']')) {
            Sections.push_back({Trim(text.mid(1, text.size() - 2)), {}});
            continue;
        }
        std::vector<TLine> &target = Sections.empty() ? Preamble : Sections.back().Lines;
        const qsizetype eq = text.indexOf(u'=');
        const QString key = eq > 0 ? Trim(text.left(eq)) : QString();
        if (!Sections.empty() && !text.startsWith(u';') && !key.isEmpty())
            target.push_back({key, Trim(text.mid(eq + 1)), line.Raw, line.Unreadable});
        else
            target.push_back({QString(), text, line.Raw, line.Unreadable});
    }
}

std::vector<TCustomIniFile::TFileLine> TCustomIniFile::TContent::Lines() const
{
    std::vector<TFileLine> out;
    const auto addLine = [&out](const TLine &line) {
        out.push_back({line.Key.isEmpty() ? line.Value : line.Key + u'=' + line.Value, line.Raw,
                       line.Unreadable});
    };
    std::for_each(Preamble.begin(), Preamble.end(), addLine);
    for (const TSection &section : Sections) {
        out.push_back({u'[' + section.Name + u']', {}});
        std::for_each(section.Lines.begin(), section.Lines.end(), addLine);
        out.push_back({});
    }
    return out;
}

TCustomIniFile::TContent TCustomIniFile::ReadFileContent(const QString &fileName)
{
    TContent content;
    QFile file(fileName);
    if (!file.exists())
        return content;
    OpenRegularFile(file, fileName);
    // A file that tells its size is refused by it; one that does not (a pipe) is read up to one
    // byte past the bound.
    const QByteArray bytes =
        file.size() > kMaxIniFileBytes ? QByteArray() : file.read(kMaxIniFileBytes + 1);
    if (file.size() > kMaxIniFileBytes || bytes.size() > kMaxIniFileBytes)
        throw EFileError(QStringLiteral("Cannot read file \"%1\": it is larger than %2 bytes, "
                                        "more than a settings file holds")
                             .arg(fileName)
                             .arg(kMaxIniFileBytes));
    QByteArrayView body(bytes);
    TUnits units = TUnits::Bytes;
    if (body.startsWith("\xEF\xBB\xBF")) {
        content.Encoding = TEncoding::Utf8Mark;
        body = body.sliced(3);
    } else if (body.startsWith("\xFF\xFE")) {
        content.Encoding = TEncoding::Utf16LEMark;
        units = TUnits::Utf16LE;
        body = body.sliced(2);
    } else if (body.startsWith("\xFE\xFF")) {
        content.Encoding = TEncoding::Utf16BEMark;
        units = TUnits::Utf16BE;
        body = body.sliced(2);
    }
    const std::vector<QByteArrayView> byteLines = SplitByteLines(body, units);
    if (content.Encoding == TEncoding::CodePage && LooksUtf8(byteLines))
        content.Encoding = TEncoding::Utf8;
    std::vector<TFileLine> lines;
    for (const QByteArrayView bytesOfLine : byteLines) {
        TFileLine line;
        bool readable = false;
        switch (content.Encoding) {
        case TEncoding::Utf16LEMark:
            readable = DecodeUnicodeLine(bytesOfLine, QStringConverter::Utf16LE, line.Text);
            break;
        case TEncoding::Utf16BEMark:
            readable = DecodeUnicodeLine(bytesOfLine, QStringConverter::Utf16BE, line.Text);
            break;
        case TEncoding::Utf8:
        case TEncoding::Utf8Mark:
            // A line that is no UTF-8 in a file that is (a line written by a program of the
            // code page) reads in the code page and keeps its bytes.
            readable = DecodeUnicodeLine(bytesOfLine, QStringConverter::Utf8, line.Text);
            if (!readable && DecodeCodePageBytes(bytesOfLine, line.Text)) {
                readable = true;
                line.Raw = bytesOfLine.toByteArray();
            }
            break;
        case TEncoding::CodePage:
            // A line that is UTF-8 beyond doubt, in a file that is not (a line added by an
            // editor of today), reads as UTF-8 and keeps its bytes.
            if (ScanUtf8(bytesOfLine).IsUtf8() &&
                DecodeUnicodeLine(bytesOfLine, QStringConverter::Utf8, line.Text)) {
                readable = true;
                line.Raw = bytesOfLine.toByteArray();
            } else {
                readable = DecodeCodePageBytes(bytesOfLine, line.Text);
            }
            break;
        }
        if (!readable) {
            line.Raw = bytesOfLine.toByteArray();
            line.Unreadable = true;
        }
        lines.push_back(std::move(line));
    }
    content.Parse(lines);
    return content;
}

void TCustomIniFile::WriteFileContent(const QString &fileName, const TContent &content)
{
    const std::vector<TFileLine> lines = content.Lines();
    TEncoding encoding = content.Encoding;
    if (encoding == TEncoding::CodePage &&
        !std::all_of(lines.begin(), lines.end(), [](const TFileLine &line) {
            return !line.Raw.isEmpty() || LegacyCanHold(line.Text);
        }))
        encoding = TEncoding::Utf8Mark;
    std::optional<QStringConverter::Encoding> unicode;
    QByteArray bytes;
    switch (encoding) {
    case TEncoding::CodePage:
        break;
    case TEncoding::Utf8:
        unicode = QStringConverter::Utf8;
        break;
    case TEncoding::Utf8Mark:
        unicode = QStringConverter::Utf8;
        bytes = "\xEF\xBB\xBF";
        break;
    case TEncoding::Utf16LEMark:
        unicode = QStringConverter::Utf16LE;
        bytes = "\xFF\xFE";
        break;
    case TEncoding::Utf16BEMark:
        unicode = QStringConverter::Utf16BE;
        bytes = "\xFE\xFF";
        break;
    }
    const auto encode = [&unicode](const QString &text) {
        if (!unicode)
            return EncodeLegacyText(text);
        QStringEncoder encoder(*unicode, QStringEncoder::Flag::Stateless);
        return QByteArray(encoder.encode(text));
    };
    const QByteArray lineEnd = encode(QStringLiteral("\r\n"));
    for (const TFileLine &line : lines) {
        if (!line.Raw.isEmpty())
            bytes += line.Raw;
        else
            bytes += encode(line.Text);
        bytes += lineEnd;
    }
    // A mark that was text inside the file (two files joined) may come first once the blank
    // lines before it are dropped; a reader would take it for the file's own mark and read the
    // line anew, so a mark of the file's own goes before it and the line stays what it was.
    if (encoding == TEncoding::Utf8 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.prepend("\xEF\xBB\xBF");
    AtomicWriteFile(fileName, bytes);
}

QString TCustomIniFile::Readable(const QString &section, const TLine &line) const
{
    const auto refuse = [&](const QString &why) {
        throw EConvertError(QStringLiteral("%1: [%2] %3: the value cannot be read (%4)")
                                .arg(FFileName, section, line.Key, why));
    };
    if (line.Unreadable)
        refuse(QStringLiteral("its bytes are no text in the file's encoding"));
    if (HasInnerControl(line.Value))
        refuse(QStringLiteral("it holds a control character"));
    return line.Value;
}

TCustomIniFile::TCustomIniFile(const QString &fileName)
    : FFileName(fileName)
{}

QString TCustomIniFile::ReadString(const QString &section, const QString &ident,
                                   const QString &defaultValue)
{
    for (const TSection &s : ContentForReading().Sections) {
        if (!SameName(s.Name, section))
            continue;
        for (const TLine &line : s.Lines) {
            if (!line.Key.isEmpty() && SameName(line.Key, ident))
                return Readable(s.Name, line);
        }
    }
    return defaultValue;
}

int TCustomIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue)
{
    return StrToIntDef(ReadString(section, ident, QString()), defaultValue);
}

int64_t TCustomIniFile::ReadInt64(const QString &section, const QString &ident,
                                  int64_t defaultValue)
{
    return StrToInt64Def(ReadString(section, ident, QString()), defaultValue);
}

bool TCustomIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue)
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(const QString &section, const QString &ident, double defaultValue)
{
    return StrToFloatDef(ReadString(section, ident, QString()), defaultValue);
}

TDateTime TCustomIniFile::ReadDate(const QString &section, const QString &ident,
                                   TDateTime defaultValue)
{
    return StrToDateDef(ReadString(section, ident, QString()), defaultValue);
}

TDateTime TCustomIniFile::ReadDateTime(const QString &section, const QString &ident,
                                       TDateTime defaultValue)
{
    return StrToDateTimeDef(ReadString(section, ident, QString()), defaultValue);
}

TDateTime TCustomIniFile::ReadTime(const QString &section, const QString &ident,
                                   TDateTime defaultValue)
{
    TDateTime value = 0;
    return TryStrToTime(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

void TCustomIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    CheckWritable(section, ident, value);
    const QString key = Trim(ident);
    Change([&](TContent &content) {
        TSection *first = nullptr;
        for (TSection &s : content.Sections) {
            if (!SameName(s.Name, section))
                continue;
            for (TLine &line : s.Lines) {
                if (!line.Key.isEmpty() && SameName(line.Key, key)) {
                    line.Value = value;
                    line.Raw.clear();
                    line.Unreadable = false;
                    return;
                }
            }
            if (!first)
                first = &s;
        }
        if (!first) {
            content.Sections.push_back({section, {}});
            first = &content.Sections.back();
        }
        first->Lines.push_back({key, value, {}, false});
    });
}

void TCustomIniFile::WriteInteger(const QString &section, const QString &ident, int64_t value)
{
    WriteString(section, ident, IntToStr(value));
}

void TCustomIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCustomIniFile::WriteFloat(const QString &section, const QString &ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

void TCustomIniFile::WriteDate(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, DateToStr(value));
}

void TCustomIniFile::WriteDateTime(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, DateTimeToStr(value));
}

void TCustomIniFile::WriteTime(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, TimeToStr(value));
}

bool TCustomIniFile::SectionExists(const QString &section)
{
    return !ReadSection(section).isEmpty();
}

bool TCustomIniFile::ValueExists(const QString &section, const QString &ident)
{
    const QStringList keys = ReadSection(section);
    return std::any_of(keys.begin(), keys.end(),
                       [&ident](const QString &key) { return SameName(key, ident); });
}

QStringList TCustomIniFile::ReadSection(const QString &section)
{
    QStringList keys;
    for (const TSection &s : ContentForReading().Sections) {
        if (!SameName(s.Name, section))
            continue;
        for (const TLine &line : s.Lines)
            if (!line.Key.isEmpty() && !keys.contains(line.Key, Qt::CaseInsensitive))
                keys << line.Key;
    }
    return keys;
}

QStringList TCustomIniFile::ReadSectionValues(const QString &section)
{
    QStringList values;
    QStringList seen;
    for (const TSection &s : ContentForReading().Sections) {
        if (!SameName(s.Name, section))
            continue;
        for (const TLine &line : s.Lines) {
            if (line.Key.isEmpty() || seen.contains(line.Key, Qt::CaseInsensitive))
                continue;
            seen << line.Key;
            values << line.Key + u'=' + Readable(s.Name, line);
        }
    }
    return values;
}

QStringList TCustomIniFile::ReadSections()
{
    QStringList names;
    for (const TSection &s : ContentForReading().Sections) {
        if (!names.contains(s.Name, Qt::CaseInsensitive))
            names << s.Name;
    }
    return names;
}

void TCustomIniFile::EraseSection(const QString &section)
{
    Change([&section](TContent &content) {
        std::erase_if(content.Sections,
                      [&section](const TSection &s) { return SameName(s.Name, section); });
    });
}

void TCustomIniFile::DeleteKey(const QString &section, const QString &ident)
{
    Change([&](TContent &content) {
        for (TSection &s : content.Sections) {
            if (!SameName(s.Name, section))
                continue;
            std::erase_if(s.Lines, [&ident](const TLine &line) {
                return !line.Key.isEmpty() && SameName(line.Key, ident);
            });
        }
    });
}

TMemIniFile::TMemIniFile(const QString &fileName)
    : TCustomIniFile(fileName)
{
    FContent = ReadFileContent(fileName);
}

void TMemIniFile::UpdateFile()
{
    WriteFileContent(FFileName, FContent);
}

void TMemIniFile::Clear()
{
    const TEncoding encoding = FContent.Encoding;
    FContent = TContent();
    FContent.Encoding = encoding;
}

void TMemIniFile::SetStrings(const QStringList &lines)
{
    std::vector<TFileLine> split;
    for (const QString &line : lines)
        for (const QString &piece : SplitLines(line))
            split.push_back({piece, {}});
    FContent.Parse(split);
}

void TMemIniFile::GetStrings(QStringList &lines) const
{
    lines.clear();
    for (const TFileLine &line : FContent.Lines())
        lines << line.Text;
}

void TMemIniFile::Rename(const QString &fileName, bool reload)
{
    if (reload)
        FContent = ReadFileContent(fileName);
    FFileName = fileName;
}

void TMemIniFile::Change(const std::function<void(TContent &)> &change)
{
    change(FContent);
}

TIniFile::TIniFile(const QString &fileName)
    : TCustomIniFile(fileName)
{}

TIniFile::TFileStamp TIniFile::TFileStamp::Of(const QString &fileName)
{
    TFileStamp stamp;
    struct stat st = {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0) {
        stamp.Exists = true;
        stamp.Inode = st.st_ino;
        stamp.Size = st.st_size;
        stamp.MTimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return stamp;
}

void TIniFile::Refresh()
{
    const TFileStamp stamp = TFileStamp::Of(FFileName);
    if (FLoaded && stamp == FStamp)
        return;
    FContent = ReadFileContent(FFileName);
    FStamp = stamp;
    FLoaded = true;
}

TCustomIniFile::TContent &TIniFile::ContentForReading()
{
    try {
        Refresh();
    } catch (const EFileError &) {
        // An unreadable file reads as empty, so every read takes its default; writes still
        // refuse to go ahead (Refresh raises again), since they would replace what could
        // not be read.
        FContent = TContent();
        FLoaded = false;
    }
    return FContent;
}

void TIniFile::Change(const std::function<void(TContent &)> &change)
{
    Refresh();
    TContent changed = FContent;
    change(changed);
    WriteFileContent(FFileName, changed);
    FContent = std::move(changed);
    FStamp = TFileStamp::Of(FFileName);
}
