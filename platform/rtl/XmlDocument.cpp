#include "platform/rtl/XmlDocument.h"

#include <QHash>
#include <QStringDecoder>

#include <array>
#include <cstring>

EXmlError::EXmlError(const QString &message, qint64 line, qint64 column)
    : Exception(
          QStringLiteral("XML error at line %1, column %2: %3").arg(line).arg(column).arg(message))
    , FLine(line)
    , FColumn(column)
{}

namespace {

// The text of UTF-8 bytes. A byte-order mark at their start is a character of the document
// there, kept as the decoder would otherwise drop it.
QString Utf8Text(QByteArrayView bytes)
{
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

} // namespace

QString TXmlNode::Attribute(const QString &name) const
{
    for (const auto &[key, value] : FAttributes)
        if (key == name)
            return Utf8Text(value);
    return {};
}

void TXmlNode::AppendText(QString &out) const
{
    // Iterative, so that text of a deep tree costs no deep recursion.
    std::vector<std::pair<const TXmlNode *, size_t>> stack{{this, 0}};
    std::vector<size_t> textAt{0};
    while (!stack.empty()) {
        auto &[node, child] = stack.back();
        size_t &text = textAt.back();
        while (text < node->FTexts.size() && node->FTexts[text].first <= static_cast<int>(child))
            out += Utf8Text(node->FTexts[text++].second);
        if (child < node->FChildren.size()) {
            const TXmlNode *next = node->FChildren[child++];
            stack.emplace_back(next, 0);
            textAt.push_back(0);
            continue;
        }
        while (text < node->FTexts.size())
            out += Utf8Text(node->FTexts[text++].second);
        stack.pop_back();
        textAt.pop_back();
    }
}

QString TXmlNode::Text() const
{
    QString out;
    AppendText(out);
    return out;
}

const TXmlNode *TXmlNode::Child(const QString &name) const
{
    for (const auto &child : FChildren)
        if (child->FName == name)
            return child;
    return nullptr;
}

const TXmlNode *TXmlNode::FirstChild() const
{
    return FChildren.empty() ? nullptr : FChildren.front();
}

const TXmlNode *TXmlNode::NextSibling() const
{
    if (!FParent || FIndex + 1 >= FParent->ChildCount())
        return nullptr;
    return FParent->ChildAt(FIndex + 1);
}

namespace {

// What an ASCII character may be in a name: bit 1 the first character, bit 2 any other.
constexpr std::array<unsigned char, 128> AsciiNameClasses()
{
    std::array<unsigned char, 128> classes{};
    for (int c = 0; c < 128; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        const bool other = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        classes[size_t(c)] = static_cast<unsigned char>((start ? 1 : 0) | (other ? 2 : 0));
    }
    return classes;
}
constexpr std::array<unsigned char, 128> kAsciiNameClasses = AsciiNameClasses();

// One character of the text: its code point and how many bytes it takes.
struct TCodePoint
{
    char32_t Code = 0;
    int Length = 1;
};

// Raised inside the reader at a broken UTF-8 sequence: the text is mended and read again.
struct TBrokenUtf8
{
};

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The character that starts at at, a byte of 0x80 or more; a broken sequence (cut short, too
// long for its value, a surrogate or past U+10FFFF) raises TBrokenUtf8.
TCodePoint DecodeAt(const char *at, const char *end)
{
    const auto lead = static_cast<unsigned char>(*at);
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        throw TBrokenUtf8();
    }
    if (end - at < length)
        throw TBrokenUtf8();
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(at[i]);
        if (!IsContinuation(byte))
            throw TBrokenUtf8();
        code = (code << 6) | (byte & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        throw TBrokenUtf8();
    return {code, length};
}

} // namespace

// One pass over the bytes, building the tree as it goes; the first fault raises.
class TXmlReader
{
public:
    TXmlReader(TXmlDocument &doc, QByteArrayView bytes)
        : FDoc(doc)
        , FBegin(bytes.data())
        , FAt(FBegin)
        , FEnd(FBegin + bytes.size())
    {}

    TXmlNode *Read()
    {
        // The mark is no character of the text: columns count from after it.
        if (Starts("\xEF\xBB\xBF"))
            FBegin = FAt += 3;
        if (Starts("<?xml") && FAt + 5 < FEnd && IsSpace(FAt[5]))
            SkipInstruction(true);
        TXmlNode *root = nullptr;
        TXmlNode *current = nullptr;
        int depth = 0;
        for (;;) {
            if (FAt >= FEnd) {
                if (current)
                    Fail(QStringLiteral("premature end of document"));
                if (!root)
                    Fail(QStringLiteral("no root element"));
                return root;
            }
            if (*FAt != '<') {
                Text(current);
                continue;
            }
            // The character after "<" tells the markup apart; most are tags.
            const char next = FAt + 1 < FEnd ? FAt[1] : '\0';
            if (next == '!' && Starts("<!--")) {
                SkipComment();
            } else if (next == '?') {
                SkipInstruction(false);
            } else if (next == '!' && Starts("<![CDATA[")) {
                if (!current)
                    Fail(QStringLiteral("text outside the root element"));
                CData(current);
            } else if (next == '!') {
                Fail(Starts("<!DOCTYPE") ? QStringLiteral("document type declarations are not read")
                                         : QStringLiteral("markup not understood"));
            } else if (next == '/') {
                if (!current)
                    Fail(QStringLiteral("end tag without a start tag"));
                FAt += 2;
                if (!EndName(FOpenNames.back()))
                    Fail(QStringLiteral("end tag does not match the start tag ") + current->FName);
                SkipSpaces();
                Expect('>');
                current = current->FParent;
                FOpenNames.pop_back();
                --depth;
            } else {
                if (root && !current)
                    Fail(QStringLiteral("extra content at the end of the document"));
                if (++depth > XmlMaxDepth)
                    Fail(QStringLiteral("elements nested deeper than %1").arg(XmlMaxDepth));
                TXmlNode *raw = &FDoc.FNodes.emplace_back();
                const bool empty = StartTag(*raw);
                if (current) {
                    raw->FParent = current;
                    raw->FIndex = current->ChildCount();
                    current->FChildren.push_back(raw);
                } else {
                    root = raw;
                }
                if (empty) {
                    --depth;
                } else {
                    current = raw;
                    FOpenNames.push_back(FStartName);
                }
            }
        }
    }

private:
    // The line, and the column in characters as a decoded text counts them (UTF-16 units).
    [[noreturn]] void Fail(const QString &message) const
    {
        qint64 line = 1;
        const char *lineStart = FBegin;
        for (const char *p = FBegin; p < FAt && p < FEnd; ++p) {
            if (*p == '\n') {
                ++line;
                lineStart = p + 1;
            }
        }
        const char *at = FAt < FEnd ? FAt : FEnd;
        throw EXmlError(message, line,
                        Utf8Text(QByteArrayView(lineStart, at - lineStart)).size() + qint64(1));
    }
    bool Starts(QByteArrayView what) const
    {
        return FEnd - FAt >= what.size() && std::memcmp(FAt, what.data(), size_t(what.size())) == 0;
    }
    static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
    static bool SameBytes(QByteArrayView a, QByteArrayView b)
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
    }
    // Characters past the basic plane were two UTF-16 units, neither of them a letter: they
    // are in no name.
    static bool IsNameStart(char32_t c)
    {
        if (c < 0x80)
            return kAsciiNameClasses[c] & 1;
        return c >= 0xC0 && c < 0x10000 && QChar(char16_t(c)).isLetter();
    }
    static bool IsNameChar(char32_t c)
    {
        if (c < 0x80)
            return kAsciiNameClasses[c] & 2;
        return c < 0x10000 && (IsNameStart(c) || QChar(char16_t(c)).isLetterOrNumber() ||
                               QChar(char16_t(c)).isMark());
    }
    // The character at at (which is before the end).
    TCodePoint CharAt(const char *at) const
    {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x80)
            return {byte, 1};
        return DecodeAt(at, FEnd);
    }
    // Control characters (but tab and line breaks) and the two noncharacters cannot appear.
    void CheckChar(char32_t c) const
    {
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
            Fail(QStringLiteral("a character XML cannot carry"));
    }
    // Checks the character at FAt and answers its length.
    int CheckedLength() const
    {
        const TCodePoint c = CharAt(FAt);
        CheckChar(c.Code);
        return c.Length;
    }
    void SkipSpaces()
    {
        while (FAt < FEnd && IsSpace(*FAt))
            ++FAt;
    }
    void Expect(char c)
    {
        if (FAt >= FEnd || *FAt != c)
            Fail(QStringLiteral("expected \"") + QChar(char16_t(c)) + u'"');
        ++FAt;
    }
    // Runs to the end marker and past it.
    void SkipTo(QByteArrayView marker, const QString &what)
    {
        while (FAt < FEnd) {
            if (Starts(marker)) {
                FAt += marker.size();
                return;
            }
            FAt += CheckedLength();
        }
        Fail(QStringLiteral("unterminated ") + what);
    }
    void SkipComment()
    {
        FAt += 4;
        SkipTo("-->", QStringLiteral("comment"));
    }
    void SkipInstruction(bool declaration)
    {
        FAt += 2;
        const QByteArrayView target = Name();
        if (!declaration && target.size() == 3 && (target[0] | 0x20) == 'x' &&
            (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
            Fail(QStringLiteral("an XML declaration only at the start"));
        SkipTo("?>", QStringLiteral("processing instruction"));
    }
    // Reads the end tag's name, answering whether it is the start tag's: compared in place
    // first, as it nearly always is.
    bool EndName(QByteArrayView start)
    {
        const qsizetype size = start.size();
        if (FEnd - FAt > size && SameBytes(QByteArrayView(FAt, size), start) &&
            !IsNameChar(CharAt(FAt + size).Code)) {
            FAt += size;
            return true;
        }
        return SameBytes(Name(), start);
    }
    QByteArrayView Name()
    {
        const char *start = FAt;
        if (FAt >= FEnd)
            Fail(QStringLiteral("expected a name"));
        TCodePoint c = CharAt(FAt);
        if (!IsNameStart(c.Code))
            Fail(QStringLiteral("expected a name"));
        const char *at = FAt + c.Length;
        while (at < FEnd) {
            c = CharAt(at);
            if (!IsNameChar(c.Code))
                break;
            at += c.Length;
        }
        FAt = at;
        return QByteArrayView(start, at - start);
    }
    // Names repeat through a tree: each is stored once and shared.
    QString Intern(QByteArrayView name)
    {
        // A few recent names by length and ends answer most of the lookups without hashing.
        auto &recent =
            FRecentNames[(size_t(name.size()) * 31 + static_cast<unsigned char>(name.front()) * 7 +
                          static_cast<unsigned char>(name.back())) %
                         FRecentNames.size()];
        if (SameBytes(recent.first, name))
            return recent.second;
        auto it = FNames.constFind(name);
        if (it == FNames.constEnd())
            it = FNames.insert(name, Utf8Text(name));
        recent = {name, it.value()};
        return recent.second;
    }
    // After "&": the character it stands for, appended to out in UTF-8.
    void Reference(QByteArray &out)
    {
        ++FAt;
        const char *start = FAt;
        // At most twelve characters as a decoded text counts them (UTF-16 units).
        for (int units = 0; FAt < FEnd && *FAt != ';' && units < 12;) {
            const TCodePoint c = CharAt(FAt);
            units += c.Code >= 0x10000 ? 2 : 1;
            FAt += c.Length;
        }
        if (FAt >= FEnd || *FAt != ';')
            Fail(QStringLiteral("an unterminated reference"));
        const QByteArrayView name(start, FAt - start);
        ++FAt;
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.startsWith('#')) {
            bool ok = false;
            const uint code = name.startsWith("#x") ? name.sliced(2).toUInt(&ok, 16)
                                                    : name.sliced(1).toUInt(&ok, 10);
            const bool valid =
                ok &&
                (code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                 (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF));
            if (!valid)
                Fail(QStringLiteral("a character reference XML cannot carry"));
            const char32_t c = code;
            out += QString::fromUcs4(&c, 1).toUtf8();
        } else {
            Fail(QStringLiteral("entity '") + Utf8Text(name) + QStringLiteral("' not declared"));
        }
    }
    // <name attribute="value" ...> or .../>; answers whether the element is empty.
    bool StartTag(TXmlNode &node)
    {
        ++FAt;
        FStartName = Name();
        node.FName = Intern(FStartName);
        for (;;) {
            const bool spaced = FAt < FEnd && IsSpace(*FAt);
            SkipSpaces();
            if (FAt >= FEnd)
                Fail(QStringLiteral("premature end of document"));
            if (*FAt == '>') {
                ++FAt;
                return false;
            }
            if (Starts("/>")) {
                FAt += 2;
                return true;
            }
            if (!spaced)
                Fail(QStringLiteral("expected a blank before an attribute"));
            const QString key = Intern(Name());
            for (const auto &attribute : node.FAttributes)
                if (attribute.first == key)
                    Fail(QStringLiteral("attribute ") + key + QStringLiteral(" given twice"));
            SkipSpaces();
            Expect('=');
            SkipSpaces();
            node.FAttributes.emplace_back(key, AttributeValue());
        }
    }
    // Text the document keeps apart, since references changed it.
    QByteArrayView Keep(QByteArray text) { return FDoc.FDecoded.emplace_back(std::move(text)); }
    // Whether the character at FAt may stand in a value as it is: not the quote, markup, a
    // control character or a noncharacter.
    bool PlainInValue(char quote) const
    {
        const char c = *FAt;
        if (static_cast<unsigned char>(c) < 0x80)
            return c != quote && c != '&' && c != '<' && c >= ' ';
        const char32_t code = DecodeAt(FAt, FEnd).Code;
        return code != 0xFFFE && code != 0xFFFF;
    }
    QByteArrayView AttributeValue()
    {
        if (FAt >= FEnd || (*FAt != '"' && *FAt != '\''))
            Fail(QStringLiteral("expected a quoted value"));
        const char quote = *FAt++;
        // Most values are read as they stand.
        const char *start = FAt;
        while (FAt < FEnd && PlainInValue(quote))
            FAt += CharAt(FAt).Length;
        if (FAt < FEnd && *FAt == quote) {
            const QByteArrayView value(start, FAt - start);
            ++FAt;
            return value;
        }
        FAt = start;
        QByteArray value;
        for (;;) {
            if (FAt >= FEnd)
                Fail(QStringLiteral("premature end of document"));
            const char c = *FAt;
            if (c == quote) {
                ++FAt;
                return Keep(std::move(value));
            }
            if (c == '<')
                Fail(QStringLiteral("\"<\" inside a value"));
            if (c == '&') {
                Reference(value);
                continue;
            }
            const int length = CheckedLength();
            // Line breaks and tabs in a value read as blanks, a CR LF pair as one.
            if (c == '\r' && FAt + 1 < FEnd && FAt[1] == '\n')
                ++FAt;
            if (IsSpace(c))
                value += ' ';
            else
                value.append(FAt, length);
            FAt += length;
        }
    }
    // Characters up to the next markup; blank runs between elements are no text.
    void Text(TXmlNode *current)
    {
        const char *start = FAt;
        bool blank = true;
        bool plain = true;
        while (FAt < FEnd && *FAt != '<') {
            const char c = *FAt;
            if (c == '&' || c == '\r') {
                plain = false;
                ++FAt;
            } else if (c == '>' && FAt - start >= 2 && FAt[-1] == ']' && FAt[-2] == ']') {
                Fail(QStringLiteral("\"]]>\" in text"));
            } else {
                FAt += CheckedLength();
            }
            if (!IsSpace(c))
                blank = false;
        }
        if (blank)
            return;
        if (!current) {
            FAt = start;
            Fail(QStringLiteral("text outside the root element"));
        }
        QByteArrayView view;
        if (plain) {
            view = QByteArrayView(start, FAt - start);
        } else {
            QByteArray text;
            const char *end = FAt;
            FAt = start;
            text.reserve(end - start);
            while (FAt < end) {
                if (*FAt == '&') {
                    Reference(text);
                } else if (*FAt == '\r') {
                    text += '\n';
                    if (++FAt < end && *FAt == '\n')
                        ++FAt;
                } else {
                    text += *FAt++;
                }
            }
            view = Keep(std::move(text));
        }
        current->FTexts.emplace_back(current->ChildCount(), view);
    }
    void CData(TXmlNode *current)
    {
        FAt += 9;
        const char *start = FAt;
        SkipTo("]]>", QStringLiteral("CDATA section"));
        if (FAt - 3 > start)
            current->FTexts.emplace_back(current->ChildCount(),
                                         QByteArrayView(start, FAt - 3 - start));
    }

    TXmlDocument &FDoc;
    const char *FBegin;
    const char *FAt;
    const char *FEnd;
    QHash<QByteArrayView, QString> FNames;
    std::array<std::pair<QByteArrayView, QString>, 256> FRecentNames;
    // The names of the open elements as their start tags wrote them, the innermost last.
    std::vector<QByteArrayView> FOpenNames;
    QByteArrayView FStartName;
};

void TXmlDocument::Clear()
{
    FRoot = nullptr;
    FNodes.clear();
    FDecoded.clear();
    FSource.clear();
}

void TXmlDocument::Load(QByteArrayView bytes)
{
    try {
        FRoot = TXmlReader(*this, bytes).Read();
    } catch (...) {
        Clear();
        throw;
    }
}

void TXmlDocument::LoadFromText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    LoadFromUtf8(bytes);
    // The tree's views are into these bytes: the document keeps them (shared, not copied).
    if (FSource.isEmpty())
        FSource = bytes;
}

void TXmlDocument::LoadFromUtf8(QByteArrayView bytes)
{
    Clear();
    try {
        Load(bytes);
    } catch (const TBrokenUtf8 &) {
        // Mended as a decoder reads it, each broken sequence one U+FFFD, and read again.
        FSource = Utf8Text(bytes).toUtf8();
        try {
            Load(FSource);
        } catch (const TBrokenUtf8 &) {
            throw EXmlError(QStringLiteral("a broken UTF-8 sequence"), 1, 1);
        }
    }
}
