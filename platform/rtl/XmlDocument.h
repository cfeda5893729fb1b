#pragma once
// A read-only XML document: parsed from text into a tree of elements, each with its name,
// attributes, text and children. It is built for walking parse trees that another program
// wrote, so a malformed or truncated text, or nesting deeper than XmlMaxDepth, raises EXmlError
// with the line and column, and nothing of a failed parse is kept. Its own reader: a parse tree
// of a large package runs to megabytes, and a general-purpose stream reader took longer over it
// than the parser that wrote it. A document type declaration is refused (nothing here reads
// one, and its entities could expand without bound); comments and processing instructions are
// skipped, CDATA sections are text. The reader works on the UTF-8 bytes: a parse tree of tens of
// megabytes is read where it lies, without a text of twice its size decoded from it first.

#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

// Elements nested deeper than this are refused: the walks over a tree recurse per level.
inline constexpr int XmlMaxDepth = 512;

class EXmlError : public Exception
{
public:
    EXmlError(const QString &message, qint64 line, qint64 column);
    qint64 Line() const { return FLine; }
    qint64 Column() const { return FColumn; }

private:
    qint64 FLine;
    qint64 FColumn;
};

class TXmlNode
{
public:
    const QString &Name() const { return FName; }
    // The value of the attribute, empty when it is absent.
    QString Attribute(const QString &name) const;
    bool HasAttributes() const { return !FAttributes.empty(); }
    // The text content: every text below the element, in document order.
    QString Text() const;
    // The first direct child element of that name (compared exactly), or null.
    const TXmlNode *Child(const QString &name) const;
    const TXmlNode *FirstChild() const;
    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    const TXmlNode *ChildAt(int index) const { return FChildren[static_cast<size_t>(index)]; }
    // The next element under the same parent, whatever its name, or null.
    const TXmlNode *NextSibling() const;
    const TXmlNode *Parent() const { return FParent; }
    QString ParentName() const { return FParent ? FParent->FName : QString(); }

private:
    friend class TXmlReader;
    void AppendText(QString &out) const;

    QString FName;
    // Values and texts are views of UTF-8 bytes: of the loaded text or the document's storage.
    std::vector<std::pair<QString, QByteArrayView>> FAttributes;
    // Text pieces interleaved with children: a piece at index i comes before child i.
    std::vector<std::pair<int, QByteArrayView>> FTexts;
    std::vector<TXmlNode *> FChildren;
    TXmlNode *FParent = nullptr;
    int FIndex = 0;
};

class TXmlDocument
{
public:
    // Replaces the tree by the one the text holds; raises EXmlError (and keeps no tree) when
    // the text is not a well-formed document. An empty text is no document either.
    void LoadFromText(const QString &text);
    // The same from UTF-8 bytes (a byte-order mark skipped), read in place: the bytes must stay
    // as they are while the tree is used. Broken sequences read as U+FFFD, as a decoder reads
    // them; the document then keeps a mended copy of its own.
    void LoadFromUtf8(QByteArrayView bytes);
    // The root element, null before a successful load.
    const TXmlNode *Root() const { return FRoot; }

    TXmlDocument() = default;
    TXmlDocument(const TXmlDocument &) = delete;
    TXmlDocument &operator=(const TXmlDocument &) = delete;

private:
    friend class TXmlReader;
    void Clear();

    void Load(QByteArrayView bytes);

    // The loaded bytes when the document keeps them itself (a text given as a QString, or
    // mended); most values and texts are views into the loaded bytes, the ones references
    // changed are kept apart. Nodes stay where they were made, so the tree's pointers hold.
    QByteArray FSource;
    std::deque<QByteArray> FDecoded;
    std::deque<TXmlNode> FNodes;
    TXmlNode *FRoot = nullptr;
};
