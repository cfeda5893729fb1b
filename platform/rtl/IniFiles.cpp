#include "platform/rtl/IniFiles.h"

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

} // namespace

void TCustomIniFile::TContent::Parse(const QStringList &lines)
{
    Preamble.clear();
    Sections.clear();
    for (const QString &line : lines) {
        const QString text = Trim(line);
        if (text.isEmpty())
            continue; // blank lines are written anew between sections
        if (text.startsWith(u'[') && text.endsWith(u']')) {
            Sections.push_back({Trim(text.mid(1, text.size() - 2)), {}});
            continue;
        }
        std::vector<TLine> &target = Sections.empty() ? Preamble : Sections.back().Lines;
        const qsizetype eq = text.indexOf(u'=');
        const QString key = eq > 0 ? Trim(text.left(eq)) : QString();
        if (!Sections.empty() && !text.startsWith(u';') && !key.isEmpty())
            target.push_back({key, Trim(text.mid(eq + 1))});
        else
            target.push_back({QString(), text});
    }
}

QStringList TCustomIniFile::TContent::Lines() const
{
    QStringList out;
    const auto addLine = [&out](const TLine &line) {
        out << (line.Key.isEmpty() ? line.Value : line.Key + u'=' + line.Value);
    };
    std::for_each(Preamble.begin(), Preamble.end(), addLine);
    for (const TSection &section : Sections) {
        out << u'[' + section.Name + u']';
        std::for_each(section.Lines.begin(), section.Lines.end(), addLine);
        out << QString();
    }
    return out;
}

QStringList TCustomIniFile::ReadFileLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The file's own mark is gone; any further one is text (the decoder would drop it too).
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return SplitLines(text);
}

void TCustomIniFile::WriteFileLines(const QString &fileName, const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // A mark that was text inside the file (two files joined) may come first once the blank
    // lines before it are dropped; a reader would take it for the file's own mark and read the
    // line anew, so a mark of the file's own goes before it and the line stays what it was.
    if (text.startsWith(QChar(0xFEFF)))
        text.prepend(QChar(0xFEFF));
    AtomicWriteFile(fileName, text.toUtf8());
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
                return line.Value;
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
        first->Lines.push_back({key, value});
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
    for (const QString &line : ReadSectionValues(section))
        keys << line.left(line.indexOf(u'='));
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
            values << line.Key + u'=' + line.Value;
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
    FContent.Parse(ReadFileLines(fileName));
}

void TMemIniFile::UpdateFile()
{
    WriteFileLines(FFileName, FContent.Lines());
}

void TMemIniFile::Clear()
{
    FContent = TContent();
}

void TMemIniFile::SetStrings(const QStringList &lines)
{
    QStringList split;
    for (const QString &line : lines)
        split << SplitLines(line);
    FContent.Parse(split);
}

void TMemIniFile::GetStrings(QStringList &lines) const
{
    lines = FContent.Lines();
}

void TMemIniFile::Rename(const QString &fileName, bool reload)
{
    if (reload)
        FContent.Parse(ReadFileLines(fileName));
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
    TContent fresh;
    fresh.Parse(ReadFileLines(FFileName));
    FContent = std::move(fresh);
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
    WriteFileLines(FFileName, changed.Lines());
    FContent = std::move(changed);
    FStamp = TFileStamp::Of(FFileName);
}
