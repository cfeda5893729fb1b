#include "platform/rtl/XmlDocument.h"

#include <QXmlStreamReader>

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
            return value;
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
            const TXmlNode *next = node->FChildren[child++].get();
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
            return child.get();
    return nullptr;
}

const TXmlNode *TXmlNode::FirstChild() const
{
    return FChildren.empty() ? nullptr : FChildren.front().get();
}

const TXmlNode *TXmlNode::NextSibling() const
{
    if (!FParent || FIndex + 1 >= FParent->ChildCount())
        return nullptr;
    return FParent->ChildAt(FIndex + 1);
}

void TXmlDocument::LoadFromText(const QString &text)
{
    FRoot.reset();
    QXmlStreamReader reader(text);
    std::unique_ptr<TXmlNode> root;
    TXmlNode *current = nullptr;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > XmlMaxDepth)
                throw EXmlError(QStringLiteral("elements nested deeper than %1").arg(XmlMaxDepth),
                                reader.lineNumber(), reader.columnNumber());
            auto node = std::make_unique<TXmlNode>();
            node->FName = reader.name().toString();
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                node->FAttributes.emplace_back(attribute.qualifiedName().toString(),
                                               attribute.value().toString());
            TXmlNode *raw = node.get();
            if (current) {
                node->FParent = current;
                node->FIndex = current->ChildCount();
                current->FChildren.push_back(std::move(node));
            } else {
                root = std::move(node);
            }
            current = raw;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            current = current ? current->FParent : nullptr;
            break;
        case QXmlStreamReader::Characters:
            if (current && !reader.isWhitespace())
                current->FTexts.emplace_back(current->ChildCount(), reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw EXmlError(reader.errorString(), reader.lineNumber(), reader.columnNumber());
    if (!root)
        throw EXmlError(QStringLiteral("no root element"), reader.lineNumber(),
                        reader.columnNumber());
    FRoot = std::move(root);
}
