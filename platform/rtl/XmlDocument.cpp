#include "platform/rtl/XmlDocument.h"

#include <QHash>
#include <QStringView>

#include <array>
#include <cstring>

EXmlError::EXmlError(const QString &message, qint64 line, qint64 column)
    : Exception(
          QStringLiteral("XML error at line %1, column %2: %3").arg(line).arg(column).arg(message))
    , FLine(line)
    , FColumn(column)
{}

QString TXmlNode::Attribute(const QString &name) const
{
    for (const auto &[key, value] : FAttributes)
        if (key == name)
            return value.toString();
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
            out += node->FTexts[text++].second;
        if (child < node->FChildren.size()) {
            const TXmlNode *next = node->FChildren[child++];
            stack.emplace_back(next, 0);
            textAt.push_back(0);
            continue;
        }
        while (text < node->FTexts.size())
            out += node->FTexts[text++].second;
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

} // namespace

// One pass over the text, building the tree as it goes; the first fault raises.
class TXmlReader
{
public:
    explicit TXmlReader(TXmlDocument &doc)
        : FDoc(doc)
        , FBegin(doc.FSource.constData())
        , FAt(FBegin)
        , FEnd(FBegin + doc.FSource.size())
    {}

    TXmlNode *Read()
    {
        if (FAt < FEnd && *FAt == QChar(0xFEFF))
            ++FAt;
        if (Starts(u"<?xml") && FAt + 5 < FEnd && IsSpace(FAt[5]))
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
            if (*FAt != u'<') {
                Text(current);
                continue;
            }
            // The character after "<" tells the markup apart; most are tags.
            const char16_t next = FAt + 1 < FEnd ? FAt[1].unicode() : u'\0';
            if (next == u'!' && Starts(u"<!--")) {
                SkipComment();
            } else if (next == u'?') {
                SkipInstruction(false);
            } else if (next == u'!' && Starts(u"<![CDATA[")) {
                if (!current)
                    Fail(QStringLiteral("text outside the root element"));
                CData(current);
            } else if (next == u'!') {
                Fail(Starts(u"<!DOCTYPE")
                         ? QStringLiteral("document type declarations are not read")
                         : QStringLiteral("markup not understood"));
            } else if (next == u'/') {
                if (!current)
                    Fail(QStringLiteral("end tag without a start tag"));
                FAt += 2;
                if (!EndName(current->FName))
                    Fail(QStringLiteral("end tag does not match the start tag ") + current->FName);
                SkipSpaces();
                Expect(u'>');
                current = current->FParent;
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
                if (empty)
                    --depth;
                else
                    current = raw;
            }
        }
    }

private:
    [[noreturn]] void Fail(const QString &message) const
    {
        qint64 line = 1;
        const QChar *lineStart = FBegin;
        for (const QChar *p = FBegin; p < FAt && p < FEnd; ++p) {
            if (*p == u'\n') {
                ++line;
                lineStart = p + 1;
            }
        }
        throw EXmlError(message, line, (FAt - lineStart) + 1);
    }
    bool Starts(QStringView what) const
    {
        return FEnd - FAt >= what.size() && QStringView(FAt, what.size()) == what;
    }
    static bool IsSpace(QChar c) { return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'; }
    // Compared in place: the end tag of every element is checked against its start.
    static bool SameText(QStringView a, QStringView b)
    {
        return a.size() == b.size() &&
               std::memcmp(a.data(), b.data(), size_t(a.size()) * sizeof(QChar)) == 0;
    }
    static bool IsNameStart(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 0x80)
            return kAsciiNameClasses[u] & 1;
        return u >= 0xC0 && c.isLetter();
    }
    static bool IsNameChar(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 0x80)
            return kAsciiNameClasses[u] & 2;
        return IsNameStart(c) || c.isLetterOrNumber() || c.isMark();
    }
    // Control characters (but tab and line breaks) and the two noncharacters cannot appear.
    void CheckChar(QChar c) const
    {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            Fail(QStringLiteral("a character XML cannot carry"));
    }
    void SkipSpaces()
    {
        while (FAt < FEnd && IsSpace(*FAt))
            ++FAt;
    }
    void Expect(char16_t c)
    {
        if (FAt >= FEnd || *FAt != c)
            Fail(QStringLiteral("expected \"") + QChar(c) + u'"');
        ++FAt;
    }
    // Runs to the end marker and past it.
    void SkipTo(QStringView marker, const QString &what)
    {
        for (; FAt < FEnd; ++FAt) {
            if (Starts(marker)) {
                FAt += marker.size();
                return;
            }
            CheckChar(*FAt);
        }
        Fail(QStringLiteral("unterminated ") + what);
    }
    void SkipComment()
    {
        FAt += 4;
        SkipTo(u"-->", QStringLiteral("comment"));
    }
    void SkipInstruction(bool declaration)
    {
        FAt += 2;
        const QStringView target = Name();
        if (!declaration && target.compare(u"xml", Qt::CaseInsensitive) == 0)
            Fail(QStringLiteral("an XML declaration only at the start"));
        SkipTo(u"?>", QStringLiteral("processing instruction"));
    }
    // Reads the end tag's name, answering whether it is the start tag's: compared in place
    // first, as it nearly always is.
    bool EndName(const QString &start)
    {
        const qsizetype size = start.size();
        if (FEnd - FAt > size && SameText(QStringView(FAt, size), start) &&
            !IsNameChar(FAt[size])) {
            FAt += size;
            return true;
        }
        return SameText(Name(), start);
    }
    QStringView Name()
    {
        const QChar *start = FAt;
        if (FAt >= FEnd || !IsNameStart(*FAt))
            Fail(QStringLiteral("expected a name"));
        const QChar *at = FAt + 1;
        while (at < FEnd && IsNameChar(*at))
            ++at;
        FAt = at;
        return QStringView(start, at - start);
    }
    // Names repeat through a tree: each is stored once and shared.
    QString Intern(QStringView name)
    {
        // A few recent names by length and ends answer most of the lookups without hashing.
        QString &recent = FRecentNames[(size_t(name.size()) * 31 + name.front().unicode() * 7 +
                                        name.back().unicode()) %
                                       FRecentNames.size()];
        if (SameText(recent, name))
            return recent;
        auto it = FNames.constFind(name);
        if (it == FNames.constEnd())
            it = FNames.insert(name, name.toString());
        recent = it.value();
        return recent;
    }
    // After "&": the character it stands for, appended to out.
    void Reference(QString &out)
    {
        ++FAt;
        const QChar *start = FAt;
        while (FAt < FEnd && *FAt != u';' && FAt - start < 12)
            ++FAt;
        if (FAt >= FEnd || *FAt != u';')
            Fail(QStringLiteral("an unterminated reference"));
        const QStringView name(start, FAt - start);
        ++FAt;
        if (name == u"lt")
            out += u'<';
        else if (name == u"gt")
            out += u'>';
        else if (name == u"amp")
            out += u'&';
        else if (name == u"quot")
            out += u'"';
        else if (name == u"apos")
            out += u'\'';
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code =
                name.startsWith(u"#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            const bool valid =
                ok &&
                (code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                 (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF));
            if (!valid)
                Fail(QStringLiteral("a character reference XML cannot carry"));
            const char32_t c = code;
            out += QStringView(QString::fromUcs4(&c, 1));
        } else {
            Fail(QStringLiteral("entity '") + name.toString() + QStringLiteral("' not declared"));
        }
    }
    // <name attribute="value" ...> or .../>; answers whether the element is empty.
    bool StartTag(TXmlNode &node)
    {
        ++FAt;
        node.FName = Intern(Name());
        for (;;) {
            const bool spaced = FAt < FEnd && IsSpace(*FAt);
            SkipSpaces();
            if (FAt >= FEnd)
                Fail(QStringLiteral("premature end of document"));
            if (*FAt == u'>') {
                ++FAt;
                return false;
            }
            if (Starts(u"/>")) {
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
            Expect(u'=');
            SkipSpaces();
            node.FAttributes.emplace_back(key, AttributeValue());
        }
    }
    // Text the document keeps apart, since references changed it.
    QStringView Keep(QString text) { return FDoc.FDecoded.emplace_back(std::move(text)); }
    QStringView AttributeValue()
    {
        if (FAt >= FEnd || (*FAt != u'"' && *FAt != u'\''))
            Fail(QStringLiteral("expected a quoted value"));
        const QChar quote = *FAt++;
        // Most values are read as they stand.
        const QChar *start = FAt;
        while (FAt < FEnd && *FAt != quote && *FAt != u'&' && *FAt != u'<' && *FAt >= u' ' &&
               *FAt != QChar(0xFFFE) && *FAt != QChar(0xFFFF))
            ++FAt;
        if (FAt < FEnd && *FAt == quote) {
            const QStringView value(start, FAt - start);
            ++FAt;
            return value;
        }
        FAt = start;
        QString value;
        for (;;) {
            if (FAt >= FEnd)
                Fail(QStringLiteral("premature end of document"));
            const QChar c = *FAt;
            if (c == quote) {
                ++FAt;
                return Keep(std::move(value));
            }
            if (c == u'<')
                Fail(QStringLiteral("\"<\" inside a value"));
            if (c == u'&') {
                Reference(value);
                continue;
            }
            CheckChar(c);
            // Line breaks and tabs in a value read as blanks, a CR LF pair as one.
            if (c == u'\r' && FAt + 1 < FEnd && FAt[1] == u'\n')
                ++FAt;
            value += IsSpace(c) ? QChar(u' ') : c;
            ++FAt;
        }
    }
    // Characters up to the next markup; blank runs between elements are no text.
    void Text(TXmlNode *current)
    {
        const QChar *start = FAt;
        bool blank = true;
        bool plain = true;
        for (; FAt < FEnd && *FAt != u'<'; ++FAt) {
            const QChar c = *FAt;
            if (c == u'&' || c == u'\r')
                plain = false;
            else if (c == u'>' && FAt - start >= 2 && FAt[-1] == u']' && FAt[-2] == u']')
                Fail(QStringLiteral("\"]]>\" in text"));
            else
                CheckChar(c);
            if (!IsSpace(c))
                blank = false;
        }
        if (blank)
            return;
        if (!current) {
            FAt = start;
            Fail(QStringLiteral("text outside the root element"));
        }
        QStringView view;
        if (plain) {
            view = QStringView(start, FAt - start);
        } else {
            QString text;
            const QChar *end = FAt;
            FAt = start;
            text.reserve(end - start);
            while (FAt < end) {
                if (*FAt == u'&') {
                    Reference(text);
                } else if (*FAt == u'\r') {
                    text += u'\n';
                    if (++FAt < end && *FAt == u'\n')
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
        const QChar *start = FAt;
        SkipTo(u"]]>", QStringLiteral("CDATA section"));
        if (FAt - 3 > start)
            current->FTexts.emplace_back(current->ChildCount(),
                                         QStringView(start, FAt - 3 - start));
    }

    TXmlDocument &FDoc;
    const QChar *FBegin;
    const QChar *FAt;
    const QChar *FEnd;
    QHash<QStringView, QString> FNames;
    std::array<QString, 256> FRecentNames;
};

void TXmlDocument::Clear()
{
    FRoot = nullptr;
    FNodes.clear();
    FDecoded.clear();
    FSource.clear();
}

void TXmlDocument::LoadFromText(const QString &text)
{
    Clear();
    FSource = text;
    try {
        FRoot = TXmlReader(*this).Read();
    } catch (...) {
        Clear();
        throw;
    }
}
