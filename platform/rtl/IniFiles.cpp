#include "platform/rtl/IniFiles.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <sys/stat.h>

namespace {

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

// The lines of the bytes, split at CR LF, LF or a lone CR; both encodings keep these bytes.
std::vector<QByteArrayView> SplitByteLines(QByteArrayView bytes)
{
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back(bytes.sliced(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back(bytes.sliced(start));
    return lines;
}

// Whether bytes without a mark are UTF-8: they are when their well-formed multi-byte
// characters outnumber the bytes that fit none, so that a stray byte in a UTF-8 file spoils
// its own line and not every other one. Text in the code page is seldom well-formed UTF-8 by
// chance: a letter of its upper half followed by a sign of it. A file of ASCII alone is the
// code page's, as the settings files of the Windows programs are.
bool LooksUtf8(QByteArrayView bytes)
{
    qsizetype wellFormed = 0;
    qsizetype stray = 0;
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
        if (formed) {
            ++wellFormed;
            i += length;
        } else {
            ++stray;
            ++i;
        }
    }
    return wellFormed > stray;
}

// The line read in the file's encoding; false when its bytes are no text there (text then
// holds a reading good enough to find the key).
bool DecodeLine(QByteArrayView bytes, bool utf8, QString &text)
{
    if (!utf8)
        return DecodeCodePageBytes(bytes, text);
    // A mark inside the file is text of its line (the decoder would drop it).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    text = decoder.decode(bytes);
    if (!decoder.hasError())
        return true;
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
        if (text.isEmpty() && line.Raw.isEmpty())
            continue; // blank lines are written anew between sections
        if (line.Raw.isEmpty() && text.startsWith(u'[') && text.endsWith(u']')) {
            Sections.push_back({Trim(text.mid(1, text.size() - 2)), {}});
            continue;
        }
        std::vector<TLine> &target = Sections.empty() ? Preamble : Sections.back().Lines;
        const qsizetype eq = text.indexOf(u'=');
        const QString key = eq > 0 ? Trim(text.left(eq)) : QString();
        if (!Sections.empty() && !text.startsWith(u';') && !key.isEmpty())
            target.push_back({key, Trim(text.mid(eq + 1)), line.Raw});
        else
            target.push_back({QString(), text, line.Raw});
    }
}

std::vector<TCustomIniFile::TFileLine> TCustomIniFile::TContent::Lines() const
{
    std::vector<TFileLine> out;
    const auto addLine = [&out](const TLine &line) {
        out.push_back({line.Key.isEmpty() ? line.Value : line.Key + u'=' + line.Value, line.Raw});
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
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF")) {
        content.Encoding = TEncoding::Utf8Mark;
        body = body.sliced(3);
    } else if (LooksUtf8(body)) {
        content.Encoding = TEncoding::Utf8;
    }
    const bool utf8 = content.Encoding != TEncoding::CodePage;
    std::vector<TFileLine> lines;
    for (const QByteArrayView bytesOfLine : SplitByteLines(body)) {
        TFileLine line;
        if (!DecodeLine(bytesOfLine, utf8, line.Text))
            line.Raw = bytesOfLine.toByteArray();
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
    QByteArray bytes;
    if (encoding == TEncoding::Utf8Mark)
        bytes = "\xEF\xBB\xBF";
    for (const TFileLine &line : lines) {
        if (!line.Raw.isEmpty())
            bytes += line.Raw;
        else if (encoding == TEncoding::CodePage)
            bytes += EncodeLegacyText(line.Text);
        else
            bytes += line.Text.toUtf8();
        bytes += "\r\n";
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
    if (!line.Raw.isEmpty())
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
        first->Lines.push_back({key, value, {}});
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
