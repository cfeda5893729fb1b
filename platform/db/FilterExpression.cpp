/*
 * Turns a filter text into a tree of nodes and tests rows against it. Parser reads one token at a
 * time and builds the tree by recursive descent, from OR down to single operands. BindNode then
 * walks the tree to attach fields, convert literals and compile LIKE patterns, and EvaluateNode
 * walks it for a row without changing it. Evaluate relies on Bind having run: an unbound field has
 * index -1 and reads as null. The tree can be bound again, because each literal is kept as written
 * beside its converted form.
 */
#include "platform/db/FilterExpression.h"

#include "platform/db/Field.h"
#include "platform/db/ValueCompare.h"
#include "platform/rtl/Exceptions.h"

#include <QRegularExpression>

#include <algorithm>

// And and Or hold two or more conditions, Not holds one, and Compare, IsNull, Like and In hold
// operands with the tested one first. FieldRef and Literal are the leaves.
struct TFilterExpression::Node
{
    enum Kind { And, Or, Not, Compare, IsNull, Like, In, FieldRef, Literal };
    Kind kind = Literal;
    QString op; // comparison operator
    bool negated = false;
    std::vector<std::unique_ptr<Node>> children;
    QString name;   // field name
    // BindLiteral starts from this on each call. With 'ab*' the value becomes ab, so a second Bind
    // that read the value would no longer see the star.
    QVariant raw;   // literal as written
    QVariant value; // literal converted at bind time
    // Not owned. TypeOf reads the type through it during evaluation, so the field must outlive the
    // binding.
    TField *field = nullptr;
    int fieldIndex = -1;
    bool partial = false; // text literal ending in *
    bool caseInsensitive = false;
    QRegularExpression like;
};

namespace {

using Node = TFilterExpression::Node;

struct Token
{
    enum Kind { End, Name, Text, Number, Symbol } kind = End;
    QString text;
    int position = 0;
};

class Parser
{
public:
    explicit Parser(const QString &text)
        : FText(text)
    {
        Advance();
    }

    // Nothing may follow the condition: in A = 1 B = 2 the chain stops at B, which is reported as
    // unexpected. An empty text fails as well, because ParseOperand finds the end where it needs
    // an operand.
    std::unique_ptr<Node> Parse()
    {
        auto root = ParseOr();
        if (FToken.kind != Token::End)
            Fail(QStringLiteral("unexpected '%1'").arg(FToken.text));
        return root;
    }

private:
    [[noreturn]] void Fail(const QString &what) const
    {
        throw EDatabaseError(QStringLiteral("Filter expression error at position %1: %2")
                                 .arg(FToken.position + 1)
                                 .arg(what));
    }

    bool IsWord(const char *word) const
    {
        // Keywords are Name tokens told apart by their text, so the quoted text 'and' is not taken
        // for one.
        return FToken.kind == Token::Name &&
               FToken.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(const char *symbol) const
    {
        return FToken.kind == Token::Symbol && FToken.text == QLatin1String(symbol);
    }
    void Expect(const char *symbol)
    {
        if (!IsSymbol(symbol))
            Fail(QStringLiteral("'%1' expected").arg(QLatin1String(symbol)));
        Advance();
    }

    // Replaces FToken with the next token and leaves FPos just behind it. At the end of the text
    // the fresh token keeps its default kind, End, and further calls give End again.
    void Advance()
    {
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
        FToken = Token{};
        // Set before the token is read, so an unterminated text is reported at its opening quote.
        FToken.position = static_cast<int>(FPos);
        if (FPos >= FText.size())
            return;
        const QChar c = FText[FPos];
        if (c == u'\'') {
            FToken.kind = Token::Text;
            ++FPos;
            for (;;) {
                if (FPos >= FText.size())
                    Fail(QStringLiteral("unterminated text"));
                if (FText[FPos] == u'\'') {
                    // Two quotes in a row stand for one: 'it''s' gives it's. A single quote ends
                    // the text.
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') {
                        FToken.text += u'\'';
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                FToken.text += FText[FPos++];
            }
        } else if (c == u'[') {
            const qsizetype close = FText.indexOf(u']', FPos);
            if (close < 0)
                Fail(QStringLiteral("']' expected"));
            FToken.kind = Token::Name;
            FToken.text = FText.mid(FPos + 1, close - FPos - 1);
            FPos = close + 1;
        } else if (c.isDigit() ||
                   (c == u'.' && FPos + 1 < FText.size() && FText[FPos + 1].isDigit())) {
            FToken.kind = Token::Number;
            while (FPos < FText.size() && (FText[FPos].isDigit() || FText[FPos] == u'.'))
                FToken.text += FText[FPos++];
        } else if (c.isLetter() || c == u'_') {
            FToken.kind = Token::Name;
            while (FPos < FText.size() && (FText[FPos].isLetterOrNumber() || FText[FPos] == u'_'))
                FToken.text += FText[FPos++];
        } else {
            FToken.kind = Token::Symbol;
            // The pairs are tried first; otherwise <= would be read as < followed by a stray =.
            static const char *const pairs[] = {"<>", "<=", ">=", "!="};
            for (const char *pair : pairs) {
                if (FText.mid(FPos, 2) == QLatin1String(pair)) {
                    FToken.text = QLatin1String(pair);
                    FPos += 2;
                    return;
                }
            }
            if (!QStringLiteral("=<>(),-").contains(c))
                Fail(QStringLiteral("unexpected '%1'").arg(c));
            FToken.text = c;
            ++FPos;
        }
    }

    // A chain of ANDs or ORs is one node with every operand as a child, so that a long
    // generated filter ("Id = 1 OR Id = 2 OR ...") costs no recursion depth to bind, evaluate
    // or free.
    std::unique_ptr<Node> ParseChain(Node::Kind kind, const char *word,
                                     std::unique_ptr<Node> (Parser::*operand)())
    {
        auto first = (this->*operand)();
        if (!IsWord(word))
            return first;
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->children.push_back(std::move(first));
        while (IsWord(word)) {
            Advance();
            node->children.push_back((this->*operand)());
        }
        return node;
    }

    // OR binds loosest, as its operands are whole AND chains: A = 1 OR B = 2 AND C = 3 is read as
    // A = 1 OR (B = 2 AND C = 3).
    std::unique_ptr<Node> ParseOr() { return ParseChain(Node::Or, "OR", &Parser::ParseAnd); }

    std::unique_ptr<Node> ParseAnd() { return ParseChain(Node::And, "AND", &Parser::ParseNot); }

    // Parentheses and NOTs nest by recursion; a bound keeps a hostile text from exhausting the
    // stack.
    void Nest()
    {
        // The caller lowers the depth again after its inner parse. A failure skips that, which
        // does not matter because the exception ends the whole parse.
        if (++FDepth > kMaxNesting)
            Fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxNesting));
    }

    // NOT takes just the next condition: NOT A = 1 AND B = 2 means (NOT A = 1) AND B = 2. The
    // method calls itself, so NOT NOT A = 1 is accepted and uses two levels.
    std::unique_ptr<Node> ParseNot()
    {
        if (!IsWord("NOT"))
            return ParseComparison();
        Nest();
        Advance();
        auto node = std::make_unique<Node>();
        node->kind = Node::Not;
        node->children.push_back(ParseNot());
        --FDepth;
        return node;
    }

    // A parenthesis at this point opens a condition, not a value, so (A) = 1 fails with
    // "comparison expected".
    std::unique_ptr<Node> ParseComparison()
    {
        if (IsSymbol("(")) {
            Nest();
            Advance();
            auto inner = ParseOr();
            Expect(")");
            --FDepth;
            return inner;
        }
        auto left = ParseOperand();
        if (IsWord("IS")) {
            Advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::IsNull;
            if (IsWord("NOT")) {
                node->negated = true;
                Advance();
            }
            if (!IsWord("NULL"))
                Fail(QStringLiteral("NULL expected"));
            Advance();
            node->children.push_back(std::move(left));
            return node;
        }
        bool negated = false;
        // A NOT after the operand belongs to LIKE or IN, as in A NOT IN (1, 2); it sets negated
        // instead of making a Not node.
        if (IsWord("NOT")) {
            negated = true;
            Advance();
        }
        if (IsWord("LIKE") || IsWord("IN")) {
            const bool like = IsWord("LIKE");
            Advance();
            auto node = std::make_unique<Node>();
            node->kind = like ? Node::Like : Node::In;
            node->negated = negated;
            node->children.push_back(std::move(left));
            if (like) {
                node->children.push_back(ParseOperand());
                return node;
            }
            Expect("(");
            node->children.push_back(ParseOperand());
            while (IsSymbol(",")) {
                Advance();
                node->children.push_back(ParseOperand());
            }
            Expect(")");
            return node;
        }
        if (negated)
            Fail(QStringLiteral("LIKE or IN expected"));
        static const char *const operators[] = {"=", "<>", "!=", "<", "<=", ">", ">="};
        for (const char *op : operators) {
            if (IsSymbol(op)) {
                auto node = std::make_unique<Node>();
                node->kind = Node::Compare;
                // Both spellings of not equal are stored as <>, the one EvaluateNode tests for.
                // Its last return stands for >=, so a new operator needs a branch there too.
                node->op = QLatin1String(op) == u"!=" ? QStringLiteral("<>") : QLatin1String(op);
                Advance();
                node->children.push_back(std::move(left));
                node->children.push_back(ParseOperand());
                return node;
            }
        }
        Fail(QStringLiteral("comparison expected"));
    }

    std::unique_ptr<Node> ParseOperand()
    {
        auto node = std::make_unique<Node>();
        bool negative = false;
        if (IsSymbol("-")) {
            negative = true;
            Advance();
        }
        switch (FToken.kind) {
        case Token::Text:
            node->value = FToken.text;
            break;
        case Token::Number: {
            bool ok = false;
            const double number = FToken.text.toDouble(&ok);
            if (!ok)
                Fail(QStringLiteral("bad number '%1'").arg(FToken.text));
            // A whole number too large for 64 bits stays a number (then refused by an integer
            // field) rather than reading as 0.
            bool whole = false;
            // Whole numbers stay 64-bit integers to keep digits that a double would lose:
            // 9007199254740993 would round to 9007199254740992.
            const qlonglong integer = FToken.text.toLongLong(&whole);
            node->value = whole ? QVariant(negative ? -integer : integer)
                                : QVariant(negative ? -number : number);
            break;
        }
        case Token::Name:
            if (IsWord("NULL")) {
                // A comparison with this literal is false for each row, so A = NULL finds nothing;
                // IS NULL is the test for missing values.
                node->value = QVariant();
            } else if (IsWord("TRUE") || IsWord("FALSE")) {
                node->value = IsWord("TRUE");
            } else {
                node->kind = Node::FieldRef;
                node->name = FToken.text;
            }
            break;
        default:
            Fail(FToken.kind == Token::End ? QStringLiteral("operand expected at the end")
                                           : QStringLiteral("unexpected '%1'").arg(FToken.text));
        }
        // Must come before Advance, while FToken is still the operand: -A and -'x' are refused
        // here.
        if (negative && FToken.kind != Token::Number)
            Fail(QStringLiteral("number expected"));
        node->raw = node->value;
        Advance();
        return node;
    }

    static constexpr int kMaxNesting = 200;

    QString FText;
    qsizetype FPos = 0;
    Token FToken;
    int FDepth = 0;
};

// The expression has to match the whole value. Characters other than % and _ are escaped to match
// themselves, so 'A.%' matches A.1 but not AB1.
QRegularExpression LikePattern(const QString &pattern, bool caseInsensitive)
{
    QString regex;
    for (const QChar c : pattern) {
        if (c == u'%')
            regex += QStringLiteral(".*");
        else if (c == u'_')
            regex += u'.';
        else
            regex += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(regex),
                              caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                              : QRegularExpression::NoPatternOption);
}

// Converts a literal to the type of the field it meets.
void BindLiteral(Node &literal, const TField *field, TFilterOptions options)
{
    if (literal.kind != Node::Literal || !field || literal.raw.isNull())
        return;
    literal.partial = false;
    QVariant value = literal.raw;
    if (IsStringType(field->DataType()) && value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        if (text.endsWith(u'*') && !options.testFlag(foNoPartialCompare)) {
            text.chop(1);
            literal.partial = true;
        }
        literal.value = text;
        return;
    }
    if (value.typeId() == QMetaType::Double && field->DataType() != ftFloat)
        value = QString::number(value.toDouble()); // let the field read "1.5" its own way
    literal.value = field->Coerce(value);
}

// Children are bound before their parent, because the parent needs the field found by a child to
// convert the literals beside it.
void BindNode(Node &node, const std::function<TField *(const QString &)> &findField,
              TFilterOptions options)
{
    node.caseInsensitive = options.testFlag(foCaseInsensitive);
    if (node.kind == Node::FieldRef) {
        node.field = findField(node.name);
        // A field without a position in the row is reported as missing too, since evaluation reads
        // values by position.
        if (!node.field || node.field->FieldNo() <= 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(node.name));
        node.fieldIndex = node.field->FieldNo() - 1;
        return;
    }
    for (auto &child : node.children)
        BindNode(*child, findField, options);
    if (node.kind == Node::Compare || node.kind == Node::In) {
        // The last field reference among the operands decides the type: in 5 < A the literal on
        // the left is converted to the type of A.
        const TField *field = nullptr;
        for (auto &child : node.children) {
            if (child->kind == Node::FieldRef)
                field = child->field;
        }
        for (auto &child : node.children)
            BindLiteral(*child, field, options);
    }
    if (node.kind == Node::Like) {
        // The pattern is compiled once here, with the case rule of this Bind, and not again for
        // each row.
        const Node &pattern = *node.children[1];
        node.like = LikePattern(pattern.value.toString(), node.caseInsensitive);
    }
}

const QVariant &ValueOf(const Node &operand, const TRowValues &row)
{
    // The result is a reference, so a position outside the row needs a lasting null to refer to.
    static const QVariant null;
    if (operand.kind != Node::FieldRef)
        return operand.value;
    return operand.fieldIndex >= 0 && operand.fieldIndex < static_cast<int>(row.size())
               ? row[static_cast<size_t>(operand.fieldIndex)]
               : null;
}

// With a field on both sides the left one decides. Without a field, two texts compare as text and
// other pairs as ftFloat.
TFieldType TypeOf(const Node &a, const Node &b)
{
    if (a.field)
        return a.field->DataType();
    if (b.field)
        return b.field->DataType();
    if (a.value.typeId() == QMetaType::QString && b.value.typeId() == QMetaType::QString)
        return ftString;
    return ftFloat;
}

// -2 when the values cannot be compared (a null).
int CompareOperands(const Node &a, const Node &b, const TRowValues &row, bool caseInsensitive)
{
    const QVariant &left = ValueOf(a, row);
    const QVariant &right = ValueOf(b, row);
    if (left.isNull() || right.isNull())
        return -2;
    const TFieldType type = TypeOf(a, b);
    const Node &literal = a.kind == Node::FieldRef ? b : a;
    // A value that starts with the prefix counts as equal, whichever operator asked. For Name <=
    // 'ab*', abc gives 0 and passes, though abc sorts after ab. Without a match the plain
    // comparison decides.
    if (literal.partial) {
        const QString text = (a.kind == Node::FieldRef ? left : right).toString();
        const QString prefix = literal.value.toString();
        const bool match =
            text.startsWith(prefix, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        if (match)
            return 0;
    }
    return CompareFieldValues(left, right, type, caseInsensitive);
}

// The logic has two values: a comparison with null is plainly false, so for a row where A is null
// NOT (A = 1) is true while A <> 1 is false. And and Or stop at the first child that settles the
// answer.
bool EvaluateNode(const Node &node, const TRowValues &row)
{
    switch (node.kind) {
    case Node::And:
        return std::all_of(node.children.begin(), node.children.end(),
                           [&row](const auto &child) { return EvaluateNode(*child, row); });
    case Node::Or:
        return std::any_of(node.children.begin(), node.children.end(),
                           [&row](const auto &child) { return EvaluateNode(*child, row); });
    case Node::Not:
        return !EvaluateNode(*node.children[0], row);
    case Node::IsNull:
        return ValueOf(*node.children[0], row).isNull() != node.negated;
    case Node::Like: {
        const QVariant &value = ValueOf(*node.children[0], row);
        if (value.isNull())
            return false;
        return node.like.match(value.toString()).hasMatch() != node.negated;
    }
    case Node::In: {
        for (size_t i = 1; i < node.children.size(); ++i) {
            if (CompareOperands(*node.children[0], *node.children[i], row, node.caseInsensitive) ==
                0)
                return !node.negated;
        }
        return node.negated;
    }
    case Node::Compare: {
        const int result =
            CompareOperands(*node.children[0], *node.children[1], row, node.caseInsensitive);
        // -2 has to be caught before the operators are tested, or a null would pass as less than.
        if (result == -2)
            return false;
        if (node.op == u"=")
            return result == 0;
        if (node.op == u"<>")
            return result != 0;
        if (node.op == u"<")
            return result < 0;
        if (node.op == u"<=")
            return result <= 0;
        if (node.op == u">")
            return result > 0;
        return result >= 0;
    }
    case Node::FieldRef:
    case Node::Literal:
        return ValueOf(node, row).toBool();
    }
    return false;
}

} // namespace

TFilterExpression::TFilterExpression(const QString &text)
    : FRoot(Parser(text).Parse())
{}

// Defaulted here because deleting FRoot needs the full type of Node, which the header only
// declares.
TFilterExpression::~TFilterExpression() = default;

void TFilterExpression::Bind(const std::function<TField *(const QString &)> &findField,
                             TFilterOptions options)
{
    // An EConvertError is raised again as EDatabaseError, the type that syntax errors and missing
    // fields already use. A failed Bind can leave part of the tree bound to the new fields, so
    // bind again before evaluating.
    try {
        BindNode(*FRoot, findField, options);
    } catch (const EConvertError &error) {
        throw EDatabaseError(QStringLiteral("Filter expression error: %1").arg(error.Message()));
    }
}

bool TFilterExpression::Evaluate(const TRowValues &row) const
{
    return EvaluateNode(*FRoot, row);
}
