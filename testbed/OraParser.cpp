#include "testbed/OraParser.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace OraParser {

namespace {

// --- The tree and its XML ----------------------------------------------------------------------

struct XNode;
using XPtr = std::unique_ptr<XNode>;

struct XNode
{
    QString Name;
    std::vector<std::pair<QString, QString>> Attrs;
    QString Text;
    std::vector<XPtr> Kids;

    XNode *Add(XPtr kid)
    {
        Kids.push_back(std::move(kid));
        return Kids.back().get();
    }
    XNode *Add(const QString &name, const QString &text = {})
    {
        auto kid = std::make_unique<XNode>();
        kid->Name = name;
        kid->Text = text;
        return Add(std::move(kid));
    }
    XNode *Attr(const QString &key, const QString &value)
    {
        Attrs.emplace_back(key, value);
        return this;
    }
};

XPtr Make(const QString &name)
{
    auto node = std::make_unique<XNode>();
    node->Name = name;
    return node;
}

// The node under a new name: an expression takes the name of its role.
XPtr As(XPtr node, const QString &name)
{
    node->Name = name;
    return node;
}

// A name in its "full_name" under the given element.
XPtr NameElement(const QString &element, const QString &name)
{
    XPtr node = Make(element);
    node->Add(QStringLiteral("full_name"), name);
    return node;
}

// The text as toHtmlEscaped gives it, appended in place.
void AppendEscaped(const QString &text, QString &out)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
}

qsizetype EscapedSize(const QString &text)
{
    qsizetype size = text.size();
    for (const QChar c : text)
        size += c == u'<' || c == u'>' ? 3 : c == u'&' ? 4 : c == u'"' ? 5 : 0;
    return size;
}

// The length of what Write appends for the node, so that the reply is made in one piece.
qsizetype WrittenSize(const XNode &node)
{
    qsizetype size = 1 + node.Name.size();
    for (const auto &[key, value] : node.Attrs)
        size += 1 + key.size() + 2 + EscapedSize(value) + 1;
    if (node.Kids.empty() && node.Text.isEmpty())
        return size + 3;
    size += 1 + EscapedSize(node.Text) + (node.Kids.empty() ? 0 : 1);
    for (const XPtr &kid : node.Kids)
        size += WrittenSize(*kid);
    return size + 2 + node.Name.size() + 2;
}

// One element a line, without indentation: the reply of a large package stays small.
void Write(const XNode &node, QString &out)
{
    out += u'<';
    out += node.Name;
    for (const auto &[key, value] : node.Attrs) {
        out += u' ';
        out += key;
        out += QLatin1String("=\"");
        AppendEscaped(value, out);
        out += u'"';
    }
    if (node.Kids.empty() && node.Text.isEmpty()) {
        out += QLatin1String("/>\n");
        return;
    }
    out += u'>';
    AppendEscaped(node.Text, out);
    if (!node.Kids.empty()) {
        out += u'\n';
        for (const XPtr &kid : node.Kids)
            Write(*kid, out);
    }
    out += QLatin1String("</");
    out += node.Name;
    out += QLatin1String(">\n");
}

// --- Tokens ------------------------------------------------------------------------------------

enum class TKind { End, Word, Quoted, Number, String, Symbol };

struct TToken
{
    TKind Kind = TKind::End;
    QString Text;
    QString Upper;
    int Line = 1;
    int Column = 1;
};

struct TParseError
{
    int Line;
    int Column;
    QString Expected;
};

class TLexer
{
public:
    explicit TLexer(const QString &text)
        : FText(text)
    {}

    std::vector<TToken> Tokens()
    {
        std::vector<TToken> tokens;
        // Code averages a token every few characters: room for most texts from the start.
        tokens.reserve(size_t(FText.size() / 4) + 1);
        for (;;) {
            SkipBlanks();
            TToken token;
            token.Line = FLine;
            token.Column = FColumn;
            if (FAt >= FText.size()) {
                tokens.push_back(token);
                return tokens;
            }
            const QChar c = FText.at(FAt);
            const qsizetype start = FAt;
            const bool national = (c == u'n' || c == u'N') && (Peek(1) == u'\'' || IsQQuoteAt(1));
            if (IsQQuoteAt(national ? 1 : 0)) {
                // The tree carries the string in its plain form, which both sides read.
                if (national)
                    Step();
                token.Kind = TKind::String;
                token.Text = AlternativeQuoted(token);
                token.Upper = token.Text;
                tokens.push_back(token);
                continue;
            }
            if (national || c == u'\'') {
                if (national)
                    Step();
                PlainQuoted(token);
                token.Kind = TKind::String;
            } else if (c.isLetter() || c == u'_' || c == u'$' || c == u'#') {
                while (FAt < FText.size() && IsWordChar(FText.at(FAt)))
                    Step();
                token.Kind = TKind::Word;
            } else if (c.isDigit() || (c == u'.' && Peek(1).isDigit())) {
                while (FAt < FText.size() &&
                       (FText.at(FAt).isDigit() || (FText.at(FAt) == u'.' && Peek(1) != u'.')))
                    Step();
                if (FAt < FText.size() && (FText.at(FAt) == u'e' || FText.at(FAt) == u'E') &&
                    (Peek(1).isDigit() ||
                     ((Peek(1) == u'+' || Peek(1) == u'-') && Peek(2).isDigit()))) {
                    Step();
                    Step();
                    while (FAt < FText.size() && FText.at(FAt).isDigit())
                        Step();
                }
                token.Kind = TKind::Number;
            } else if (c == u'"') {
                Step();
                while (FAt < FText.size() && FText.at(FAt) != u'"')
                    Step();
                if (FAt >= FText.size())
                    throw TParseError{token.Line, token.Column,
                                      QStringLiteral("the end of a quoted name")};
                Step();
                token.Kind = TKind::Quoted;
            } else {
                static const char *const pairs[] = {
                    ":=", "||", "<=", ">=", "<>", "!=", "^=", "=>", "..", "<<", ">>", "**"};
                token.Kind = TKind::Symbol;
                bool matched = false;
                for (const char *pair : pairs) {
                    if (FText.mid(FAt, 2) == QLatin1String(pair)) {
                        Step();
                        Step();
                        matched = true;
                        break;
                    }
                }
                if (!matched) {
                    if (!QStringLiteral("()+-*/,;.%=<>@:[]").contains(c))
                        throw TParseError{token.Line, token.Column,
                                          QStringLiteral("a word, a number or an operator")};
                    Step();
                }
            }
            token.Text = FText.mid(start, FAt - start);
            token.Upper = token.Kind == TKind::Word ? token.Text.toUpper() : token.Text;
            tokens.push_back(token);
        }
    }

private:
    // 'text' with '' inside for a quote.
    void PlainQuoted(const TToken &token)
    {
        Step();
        for (;;) {
            if (FAt >= FText.size())
                throw TParseError{token.Line, token.Column, QStringLiteral("the end of a string")};
            if (FText.at(FAt) == u'\'') {
                Step();
                if (FAt < FText.size() && FText.at(FAt) == u'\'') {
                    Step();
                    continue;
                }
                return;
            }
            Step();
        }
    }
    bool IsQQuoteAt(int ahead) const
    {
        const QChar q = Peek(ahead);
        return (q == u'q' || q == u'Q') && Peek(ahead + 1) == u'\'';
    }
    // q'<d>text<d>': the text runs to the closing delimiter before a quote, where [, {, ( and <
    // close with their partners and any other character with itself. Answers the plain form.
    QString AlternativeQuoted(const TToken &token)
    {
        Step();
        Step();
        if (FAt >= FText.size() || FText.at(FAt).isSpace())
            throw TParseError{token.Line, token.Column, QStringLiteral("a quote delimiter")};
        const QChar open = FText.at(FAt);
        const QChar close = open == u'['   ? u']'
                            : open == u'{' ? u'}'
                            : open == u'(' ? u')'
                            : open == u'<' ? u'>'
                                           : open;
        Step();
        const qsizetype from = FAt;
        while (FAt < FText.size() && !(FText.at(FAt) == close && Peek(1) == u'\''))
            Step();
        if (FAt >= FText.size())
            throw TParseError{token.Line, token.Column, QStringLiteral("the end of a string")};
        QString text = FText.mid(from, FAt - from);
        Step();
        Step();
        return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    static bool IsWordChar(QChar c)
    {
        return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
    }
    QChar Peek(int ahead) const
    {
        return FAt + ahead < FText.size() ? FText.at(FAt + ahead) : QChar();
    }
    void Step()
    {
        if (FText.at(FAt) == u'\n') {
            ++FLine;
            FColumn = 1;
        } else {
            ++FColumn;
        }
        ++FAt;
    }
    void SkipBlanks()
    {
        while (FAt < FText.size()) {
            const QChar c = FText.at(FAt);
            if (c.isSpace() || c == QChar(0xFEFF)) {
                Step();
            } else if (c == u'-' && Peek(1) == u'-') {
                while (FAt < FText.size() && FText.at(FAt) != u'\n')
                    Step();
            } else if (c == u'/' && Peek(1) == u'*') {
                const int line = FLine, column = FColumn;
                Step();
                Step();
                while (FAt < FText.size() && !(FText.at(FAt) == u'*' && Peek(1) == u'/'))
                    Step();
                if (FAt >= FText.size())
                    throw TParseError{line, column, QStringLiteral("the end of a comment")};
                Step();
                Step();
            } else if (c == u'/' && FColumn == 1 && LineIsSlashOnly()) {
                // A lone "/" ends a unit in a script.
                Step();
            } else {
                return;
            }
        }
    }
    bool LineIsSlashOnly() const
    {
        for (qsizetype i = FAt + 1; i < FText.size() && FText.at(i) != u'\n'; ++i)
            if (!FText.at(i).isSpace())
                return false;
        return true;
    }

    const QString &FText;
    qsizetype FAt = 0;
    int FLine = 1;
    int FColumn = 1;
};

// Words that end an expression or a name where they stand.
bool IsReserved(const QString &upper)
{
    static const QStringList words = {
        "SELECT",    "FROM",      "WHERE",   "GROUP",   "HAVING",   "ORDER", "UNION",  "MINUS",
        "INTERSECT", "INTO",      "AND",     "OR",      "NOT",      "IS",    "IN",     "LIKE",
        "BETWEEN",   "THEN",      "ELSE",    "ELSIF",   "END",      "WHEN",  "LOOP",   "BEGIN",
        "EXCEPTION", "USING",     "ON",      "JOIN",    "LEFT",     "RIGHT", "INNER",  "FULL",
        "CROSS",     "SET",       "VALUES",  "CONNECT", "START",    "FOR",   "AS",     "IS",
        "BULK",      "RETURNING", "DECLARE", "OUTER",   "WITH",     "KEEP",  "ESCAPE", "CASE",
        "DEFAULT",   "NOCOPY",    "BY",      "RETURN",  "DISTINCT", "ALL"};
    return words.contains(upper);
}

// Joins tokens as they read: a blank only between two words.
QString JoinTokens(const std::vector<TToken> &tokens, size_t from, size_t to)
{
    QString out;
    for (size_t i = from; i < to; ++i) {
        const TToken &t = tokens[i];
        if (i > from) {
            const TToken &p = tokens[i - 1];
            const bool wordLike = t.Kind != TKind::Symbol && p.Kind != TKind::Symbol;
            if (wordLike || (t.Text == u"," ? false : p.Text == u","))
                out += u' ';
        }
        out += t.Text;
    }
    return out;
}

// --- The parser --------------------------------------------------------------------------------

constexpr int kMaxNesting = 90;

class TParser
{
public:
    explicit TParser(std::vector<TToken> tokens)
        : FTokens(std::move(tokens))
    {}

    XPtr Script()
    {
        XPtr root = Make(QStringLiteral("sqlscript"));
        while (!AtEnd()) {
            if (Accept(QStringLiteral(";")))
                continue;
            root->Add(TopStatement());
        }
        return root;
    }

private:
    // Token access.
    const TToken &Cur() const { return FTokens[FPos]; }
    const TToken &Ahead(size_t n) const { return FTokens[std::min(FPos + n, FTokens.size() - 1)]; }
    bool AtEnd() const { return Cur().Kind == TKind::End; }
    bool Is(const QString &upper) const
    {
        return (Cur().Kind == TKind::Word || Cur().Kind == TKind::Symbol) && Cur().Upper == upper;
    }
    bool IsAhead(size_t n, const QString &upper) const
    {
        const TToken &t = Ahead(n);
        return (t.Kind == TKind::Word || t.Kind == TKind::Symbol) && t.Upper == upper;
    }
    bool Accept(const QString &upper)
    {
        if (!Is(upper))
            return false;
        ++FPos;
        return true;
    }
    [[noreturn]] void Fail(const QString &expected) const
    {
        throw TParseError{Cur().Line, Cur().Column, expected};
    }
    void Expect(const QString &upper)
    {
        if (!Accept(upper))
            Fail(QStringLiteral("\"") + upper + u'"');
    }
    bool IsNameToken() const
    {
        return Cur().Kind == TKind::Quoted ||
               (Cur().Kind == TKind::Word && !IsReserved(Cur().Upper));
    }
    QString Identifier()
    {
        if (Cur().Kind != TKind::Quoted && Cur().Kind != TKind::Word)
            Fail(QStringLiteral("a name"));
        return FTokens[FPos++].Text;
    }
    // A dotted name as written (a.b.c), with a database link kept.
    QString QualifiedName()
    {
        QString name = Identifier();
        while (Is(QStringLiteral(".")) &&
               (Ahead(1).Kind == TKind::Word || Ahead(1).Kind == TKind::Quoted)) {
            ++FPos;
            name += u'.' + Identifier();
        }
        if (Accept(QStringLiteral("@")))
            name += u'@' + QualifiedName();
        return name;
    }

    class TDepth
    {
    public:
        explicit TDepth(TParser &parser)
            : FParser(parser)
        {
            if (++FParser.FDepth > kMaxNesting)
                FParser.Fail(QStringLiteral("less nesting"));
        }
        ~TDepth() { --FParser.FDepth; }

    private:
        TParser &FParser;
    };

    // Names inside SQL statements are columns; in PL/SQL the translator decides.
    class TQueryScope
    {
    public:
        explicit TQueryScope(bool &flag)
            : FFlag(flag)
            , FOld(flag)
        {
            FFlag = true;
        }
        ~TQueryScope() { FFlag = FOld; }

    private:
        bool &FFlag;
        bool FOld;
    };

    static XPtr Statement(const QString &type)
    {
        XPtr node = Make(QStringLiteral("statement"));
        node->Attr(QStringLiteral("type"), type);
        return node;
    }

    // A type as written: tokens up to what ends it.
    QString DataType()
    {
        const size_t from = FPos;
        int depth = 0;
        while (!AtEnd()) {
            if (depth == 0 &&
                (Is(QStringLiteral(":=")) || Is(QStringLiteral(";")) || Is(QStringLiteral(",")) ||
                 Is(QStringLiteral(")")) || Is(QStringLiteral("DEFAULT")) ||
                 Is(QStringLiteral("IS")) || Is(QStringLiteral("AS")) ||
                 Is(QStringLiteral("INDEX")) || IsRoutineOption() ||
                 (Is(QStringLiteral("NOT")) && IsAhead(1, QStringLiteral("NULL")))))
                break;
            if (Is(QStringLiteral("(")))
                ++depth;
            if (Is(QStringLiteral(")")))
                --depth;
            ++FPos;
        }
        if (FPos == from)
            Fail(QStringLiteral("a type"));
        return JoinTokens(FTokens, from, FPos);
    }
    XPtr DataTypeElement(const QString &name = QStringLiteral("datatype"))
    {
        XPtr node = Make(name);
        node->Add(QStringLiteral("value"), DataType());
        return node;
    }

    // A word after a function's return type that is no part of it.
    bool IsRoutineOption() const
    {
        return Is(QStringLiteral("DETERMINISTIC")) || Is(QStringLiteral("PIPELINED")) ||
               Is(QStringLiteral("RESULT_CACHE")) || Is(QStringLiteral("PARALLEL_ENABLE"));
    }

    // --- Top level ---

    // Every statement carries the line it starts on, so that what the translator reports about
    // it can be found in the source.
    XPtr AtLine(XPtr statement, int line)
    {
        if (statement && GetAttr(*statement, QStringLiteral("line")).isEmpty())
            statement->Attr(QStringLiteral("line"), QString::number(line));
        return statement;
    }

    XPtr TopStatement()
    {
        const int line = Cur().Line;
        return AtLine(TopStatementAt(), line);
    }

    XPtr TopStatementAt()
    {
        const size_t start = FPos;
        if (Accept(QStringLiteral("CREATE"))) {
            if (Accept(QStringLiteral("OR")))
                Expect(QStringLiteral("REPLACE"));
            Accept(QStringLiteral("EDITIONABLE")) || Accept(QStringLiteral("NONEDITIONABLE"));
            Accept(QStringLiteral("FORCE"));
            if (Is(QStringLiteral("PACKAGE")))
                return Package();
            if (Is(QStringLiteral("FUNCTION")))
                return Routine(true, true);
            if (Is(QStringLiteral("PROCEDURE")))
                return Routine(false, true);
            if (Is(QStringLiteral("VIEW")))
                return View();
            if (Is(QStringLiteral("TABLE")) || Is(QStringLiteral("GLOBAL")))
                return Table();
            FPos = start;
            Fail(QStringLiteral("PACKAGE, FUNCTION, PROCEDURE, VIEW or TABLE"));
        }
        if (Is(QStringLiteral("PACKAGE")))
            return Package();
        if (Is(QStringLiteral("FUNCTION")))
            return Routine(true, true);
        if (Is(QStringLiteral("PROCEDURE")))
            return Routine(false, true);
        if (Is(QStringLiteral("DECLARE")) || Is(QStringLiteral("BEGIN")) ||
            Is(QStringLiteral("<<")))
            return Block();
        return BodyStatement();
    }

    XPtr Package()
    {
        Expect(QStringLiteral("PACKAGE"));
        const bool body = Accept(QStringLiteral("BODY"));
        XPtr statement = Statement(QStringLiteral("sstplsql_createpackage"));
        XNode *package = statement->Add(body ? QStringLiteral("create_package_body_statement")
                                             : QStringLiteral("create_package_statement"));
        const QString name = QualifiedName();
        package->Add(NameElement(QStringLiteral("package_name"), name));
        while (Accept(QStringLiteral("AUTHID")))
            Identifier();
        if (!Accept(QStringLiteral("IS")))
            Expect(QStringLiteral("AS"));
        XNode *section = package->Add(QStringLiteral("declare_section"));
        DeclarationsInto(section, true);
        if (Accept(QStringLiteral("BEGIN")))
            StatementsInto(package->Add(QStringLiteral("body_statement_list")), true);
        EndOf();
        return statement;
    }

    // END [name] ;
    void EndOf()
    {
        Expect(QStringLiteral("END"));
        if (IsNameToken())
            QualifiedName();
        Expect(QStringLiteral(";"));
    }

    XPtr Routine(bool function, bool standalone)
    {
        FPos += 1; // FUNCTION or PROCEDURE
        const QString name = QualifiedName();
        XPtr params;
        if (Is(QStringLiteral("("))) {
            params = Make(QStringLiteral("parameter_declaration_list"));
            ++FPos;
            do
                params->Add(Parameter());
            while (Accept(QStringLiteral(",")));
            Expect(QStringLiteral(")"));
        }
        XPtr returns;
        if (function) {
            Expect(QStringLiteral("RETURN"));
            returns = DataTypeElement(QStringLiteral("return_datatype"));
            // Hints that change no result; a pipelined function returns the rows it pipes,
            // which no rule reads, so it is refused.
            while (Accept(QStringLiteral("DETERMINISTIC")) ||
                   Accept(QStringLiteral("RESULT_CACHE")) ||
                   Accept(QStringLiteral("PARALLEL_ENABLE"))) {
            }
            if (Is(QStringLiteral("PIPELINED")))
                Fail(QStringLiteral("IS or AS (a pipelined function is not read)"));
        }
        const bool hasBody = Is(QStringLiteral("IS")) || Is(QStringLiteral("AS"));
        const QString kind = function ? QStringLiteral("function") : QStringLiteral("procedure");
        XPtr element = Make(kind + (hasBody ? QStringLiteral("_specification_statement")
                                            : QStringLiteral("_declare_statement")));
        element->Add(NameElement(kind + QStringLiteral("_name"), name));
        if (params)
            element->Add(std::move(params));
        if (returns)
            element->Add(std::move(returns));
        if (hasBody) {
            ++FPos;
            XPtr declarations = Make(QStringLiteral("declaration_section"));
            DeclarationsInto(declarations.get(), false);
            if (!declarations->Kids.empty())
                element->Add(std::move(declarations));
            Expect(QStringLiteral("BEGIN"));
            StatementsInto(element->Add(QStringLiteral("body_statement_list")), true);
            if (Accept(QStringLiteral("EXCEPTION")))
                element->Add(ExceptionHandlers());
            EndOf();
        } else {
            Expect(QStringLiteral(";"));
        }
        XPtr statement = Statement(function ? QStringLiteral("sstplsql_createfunction")
                                            : QStringLiteral("sstplsql_createprocedure"));
        if (standalone) {
            statement->Add(QStringLiteral("create_") + kind + QStringLiteral("_statement"))
                ->Add(std::move(element));
        } else {
            statement->Add(std::move(element));
        }
        return statement;
    }

    XPtr Parameter()
    {
        XPtr parameter = Make(QStringLiteral("parameter_declaration"));
        parameter->Add(NameElement(QStringLiteral("name"), Identifier()));
        QString mode;
        if (Accept(QStringLiteral("IN")))
            mode = QStringLiteral("IN");
        if (Accept(QStringLiteral("OUT")))
            mode = mode.isEmpty() ? QStringLiteral("OUT") : QStringLiteral("IN OUT");
        Accept(QStringLiteral("NOCOPY"));
        if (!mode.isEmpty())
            parameter->Add(QStringLiteral("mode"), mode);
        parameter->Add(DataTypeElement());
        if (Accept(QStringLiteral(":=")) || Accept(QStringLiteral("DEFAULT")))
            parameter->Add(As(Expression(), QStringLiteral("default_value")));
        return parameter;
    }

    XPtr View()
    {
        Expect(QStringLiteral("VIEW"));
        XPtr statement = Statement(QStringLiteral("sstcreateview"));
        XNode *view = statement->Add(QStringLiteral("create_view_statement"));
        view->Add(NameElement(QStringLiteral("view_name"), QualifiedName()));
        if (Accept(QStringLiteral("("))) {
            // The view's own column names, which replace the query's.
            XNode *columns = view->Add(QStringLiteral("column_list"));
            do
                columns->Add(NameElement(QStringLiteral("objectName"), Identifier()));
            while (Accept(QStringLiteral(",")));
            Expect(QStringLiteral(")"));
        }
        Expect(QStringLiteral("AS"));
        view->Add(SelectStatement());
        Accept(QStringLiteral(";"));
        return statement;
    }

    // CREATE TABLE: each column with its type, which tell the translator what names a
    // statement's tables hold and how their values compare. What follows a column's type and the
    // table's constraints are kept as written; storage clauses after the list are not read.
    XPtr Table()
    {
        if (Accept(QStringLiteral("GLOBAL")))
            Expect(QStringLiteral("TEMPORARY"));
        Expect(QStringLiteral("TABLE"));
        XPtr statement = Statement(QStringLiteral("sstcreatetable"));
        XNode *table = statement->Add(QStringLiteral("create_table_statement"));
        table->Add(NameElement(QStringLiteral("table_name"), QualifiedName()));
        Expect(QStringLiteral("("));
        do {
            const bool constraint = Is(QStringLiteral("CONSTRAINT")) ||
                                    Is(QStringLiteral("PRIMARY")) || Is(QStringLiteral("UNIQUE")) ||
                                    Is(QStringLiteral("FOREIGN")) || Is(QStringLiteral("CHECK"));
            XNode *item = table->Add(constraint ? QStringLiteral("table_constraint")
                                                : QStringLiteral("column_definition"));
            if (!constraint) {
                item->Add(NameElement(QStringLiteral("column_name"), Identifier()));
                item->Add(QStringLiteral("datatype"))->Add(QStringLiteral("value"), ColumnType());
            }
            const size_t from = FPos;
            SkipToListEnd();
            if (FPos > from)
                item->Add(QStringLiteral("rest"), JoinTokens(FTokens, from, FPos));
        } while (Accept(QStringLiteral(",")));
        Expect(QStringLiteral(")"));
        while (!AtEnd() && !Is(QStringLiteral(";")))
            ++FPos;
        return statement;
    }

    // A column's type: the tokens up to its first constraint, default or the list's end.
    QString ColumnType()
    {
        static const QSet<QString> ends = {
            QStringLiteral(","),         QStringLiteral(")"),          QStringLiteral("DEFAULT"),
            QStringLiteral("NOT"),       QStringLiteral("NULL"),       QStringLiteral("PRIMARY"),
            QStringLiteral("UNIQUE"),    QStringLiteral("CONSTRAINT"), QStringLiteral("REFERENCES"),
            QStringLiteral("CHECK"),     QStringLiteral("ENABLE"),     QStringLiteral("DISABLE"),
            QStringLiteral("GENERATED"), QStringLiteral("COLLATE"),    QStringLiteral("VISIBLE"),
            QStringLiteral("INVISIBLE")};
        const size_t from = FPos;
        int depth = 0;
        while (!AtEnd() && (depth > 0 || !ends.contains(Cur().Upper) ||
                            Cur().Kind == TKind::Quoted || Cur().Kind == TKind::String)) {
            if (Is(QStringLiteral("(")))
                ++depth;
            else if (Is(QStringLiteral(")")))
                --depth;
            ++FPos;
        }
        if (FPos == from)
            Fail(QStringLiteral("a type"));
        return JoinTokens(FTokens, from, FPos);
    }

    // Up to, not over, the "," or ")" that ends an item of a parenthesised list.
    void SkipToListEnd()
    {
        int depth = 0;
        while (!AtEnd() && (depth > 0 || (!Is(QStringLiteral(",")) && !Is(QStringLiteral(")"))))) {
            if (Is(QStringLiteral("(")))
                ++depth;
            else if (Is(QStringLiteral(")")))
                --depth;
            ++FPos;
        }
    }

    // --- Declarations ---

    bool AtDeclarationEnd() const
    {
        return AtEnd() || Is(QStringLiteral("BEGIN")) || Is(QStringLiteral("END"));
    }

    void DeclarationsInto(XNode *section, bool inPackage)
    {
        while (!AtDeclarationEnd()) {
            if (Accept(QStringLiteral(";")))
                continue;
            section->Add(Declaration(inPackage));
        }
    }

    XPtr Declaration(bool inPackage)
    {
        const int line = Cur().Line;
        return AtLine(DeclarationAt(inPackage), line);
    }

    XPtr DeclarationAt(bool inPackage)
    {
        Q_UNUSED(inPackage);
        TDepth depth(*this);
        if (Is(QStringLiteral("FUNCTION")))
            return Routine(true, false);
        if (Is(QStringLiteral("PROCEDURE")))
            return Routine(false, false);
        if (Accept(QStringLiteral("PRAGMA"))) {
            SkipTo(QStringLiteral(";"));
            return Statement(QStringLiteral("sstplsql_pragma"));
        }
        if (Accept(QStringLiteral("CURSOR"))) {
            XPtr statement = Statement(QStringLiteral("sst_cursordecl"));
            XNode *cursor = statement->Add(QStringLiteral("cursor_declaration_statement"));
            cursor->Add(NameElement(QStringLiteral("cursor_name"), Identifier()));
            if (Accept(QStringLiteral("("))) {
                XNode *list = cursor->Add(QStringLiteral("parameter_declaration_list"));
                do
                    list->Add(Parameter());
                while (Accept(QStringLiteral(",")));
                Expect(QStringLiteral(")"));
            }
            if (Accept(QStringLiteral("RETURN")))
                DataType();
            Expect(QStringLiteral("IS"));
            cursor->Add(SelectStatement());
            Expect(QStringLiteral(";"));
            return statement;
        }
        if (Accept(QStringLiteral("TYPE")) || Accept(QStringLiteral("SUBTYPE"))) {
            const QString name = Identifier();
            Expect(QStringLiteral("IS"));
            if (Accept(QStringLiteral("TABLE"))) {
                Expect(QStringLiteral("OF"));
                XPtr statement = Statement(QStringLiteral("sstplsql_tabletypedef"));
                XNode *table = statement->Add(QStringLiteral("declare_nested_table_type"));
                table->Add(QStringLiteral("full_name"), name);
                table->Add(DataTypeElement(QStringLiteral("element_type")));
                if (Accept(QStringLiteral("INDEX"))) {
                    Expect(QStringLiteral("BY"));
                    DataType();
                }
                Expect(QStringLiteral(";"));
                return statement;
            }
            SkipTo(QStringLiteral(";"));
            return Statement(QStringLiteral("sstplsql_typedecl"));
        }
        const QString name = Identifier();
        if (Accept(QStringLiteral("EXCEPTION"))) {
            Expect(QStringLiteral(";"));
            XPtr statement = Statement(QStringLiteral("sstplsql_exceptiondecl"));
            statement->Add(NameElement(QStringLiteral("exception_name"), name));
            return statement;
        }
        const bool constant = Accept(QStringLiteral("CONSTANT"));
        const QString kind = constant ? QStringLiteral("constant") : QStringLiteral("variable");
        XPtr statement = Statement(QStringLiteral("sstplsql_vardecl"));
        XNode *decl = statement->Add(kind + QStringLiteral("_declaration_statement"));
        decl->Add(NameElement(kind + QStringLiteral("_name"), name));
        decl->Add(DataTypeElement());
        if (Accept(QStringLiteral("NOT"))) {
            Expect(QStringLiteral("NULL"));
            decl->Attr(QStringLiteral("not_null"), QStringLiteral("TRUE"));
        }
        if (Accept(QStringLiteral(":=")) || Accept(QStringLiteral("DEFAULT")))
            decl->Add(As(Expression(), QStringLiteral("default_value")));
        Expect(QStringLiteral(";"));
        return statement;
    }

    void SkipTo(const QString &symbol)
    {
        int depth = 0;
        while (!AtEnd()) {
            if (depth == 0 && Is(symbol)) {
                ++FPos;
                return;
            }
            if (Is(QStringLiteral("(")))
                ++depth;
            else if (Is(QStringLiteral(")")))
                --depth;
            ++FPos;
        }
        Fail(QStringLiteral("\"") + symbol + u'"');
    }

    // --- Statements ---

    bool AtListEnd() const
    {
        return AtEnd() || Is(QStringLiteral("END")) || Is(QStringLiteral("ELSE")) ||
               Is(QStringLiteral("ELSIF")) || Is(QStringLiteral("EXCEPTION")) ||
               Is(QStringLiteral("WHEN"));
    }

    void StatementsInto(XNode *list, bool requireOne)
    {
        if (requireOne && AtListEnd())
            Fail(QStringLiteral("a statement"));
        while (!AtListEnd()) {
            if (Accept(QStringLiteral(";")))
                continue;
            list->Add(BodyStatement());
        }
    }

    XPtr ExceptionHandlers()
    {
        XPtr clause = Make(QStringLiteral("exception_clause"));
        while (Is(QStringLiteral("WHEN"))) {
            // A handler's own line, which what is reported inside it names.
            XNode *handler = clause->Add(QStringLiteral("exception_handler"));
            handler->Attr(QStringLiteral("line"), QString::number(Cur().Line));
            ++FPos;
            XNode *names = handler->Add(QStringLiteral("exception_name_list"));
            do
                names->Add(NameElement(QStringLiteral("objectName"), QualifiedName()));
            while (Accept(QStringLiteral("OR")));
            Expect(QStringLiteral("THEN"));
            StatementsInto(handler->Add(QStringLiteral("statement_list")), true);
        }
        if (clause->Kids.empty())
            Fail(QStringLiteral("WHEN"));
        return clause;
    }

    XPtr Block()
    {
        TDepth depth(*this);
        QString label;
        while (Accept(QStringLiteral("<<"))) {
            label = Identifier();
            Expect(QStringLiteral(">>"));
        }
        XPtr statement = Statement(QStringLiteral("sst_block_with_label"));
        XNode *block = statement->Add(QStringLiteral("plsql_block_statement"));
        // Names qualified by the label read the block's own declarations.
        if (!label.isEmpty())
            block->Attr(QStringLiteral("label"), label);
        if (Accept(QStringLiteral("DECLARE")))
            DeclarationsInto(block->Add(QStringLiteral("declare_section")), false);
        Expect(QStringLiteral("BEGIN"));
        StatementsInto(block->Add(QStringLiteral("body_statement_list")), true);
        if (Accept(QStringLiteral("EXCEPTION")))
            block->Add(ExceptionHandlers());
        EndOf();
        return statement;
    }

    XPtr BodyStatement()
    {
        const int line = Cur().Line;
        return AtLine(BodyStatementAt(), line);
    }

    XPtr BodyStatementAt()
    {
        TDepth depth(*this);
        if (Is(QStringLiteral("<<")) || Is(QStringLiteral("DECLARE")) ||
            Is(QStringLiteral("BEGIN")))
            return Block();
        const QString word = Cur().Kind == TKind::Word ? Cur().Upper : QString();
        if (word == u"NULL" && IsAhead(1, QStringLiteral(";")))
            return Simple(QStringLiteral("sst_nullstmt"));
        if (word == u"COMMIT" || word == u"ROLLBACK" || word == u"SAVEPOINT") {
            SkipTo(QStringLiteral(";"));
            return Statement(QStringLiteral("sst_") + word.toLower() + QStringLiteral("stmt"));
        }
        if (word == u"IF")
            return If();
        if (word == u"LOOP" || word == u"WHILE" || word == u"FOR")
            return Loop();
        if (word == u"EXIT" || word == u"CONTINUE")
            return Exit(word == u"EXIT");
        if (word == u"RETURN") {
            ++FPos;
            XPtr statement = Statement(QStringLiteral("sst_returnstmt"));
            XNode *ret = statement->Add(QStringLiteral("return_statement"));
            if (!Is(QStringLiteral(";")))
                ret->Add(Expression());
            Expect(QStringLiteral(";"));
            return statement;
        }
        if (word == u"RAISE") {
            ++FPos;
            XPtr statement = Statement(QStringLiteral("sstl_raisestmt"));
            XNode *raise = statement->Add(QStringLiteral("raise_statement"));
            if (!Is(QStringLiteral(";")))
                raise->Add(NameElement(QStringLiteral("exception_name"), QualifiedName()));
            Expect(QStringLiteral(";"));
            return statement;
        }
        if (word == u"OPEN")
            return Open();
        if (word == u"FETCH")
            return Fetch();
        if (word == u"CLOSE") {
            ++FPos;
            XPtr statement = Statement(QStringLiteral("sst_closestmt"));
            statement->Add(QStringLiteral("close_statement"))
                ->Add(NameElement(QStringLiteral("cursor_name"), QualifiedName()));
            Expect(QStringLiteral(";"));
            return statement;
        }
        if (word == u"EXECUTE" && IsAhead(1, QStringLiteral("IMMEDIATE")))
            return ExecuteImmediate();
        if (word == u"CASE")
            return CaseStatement();
        if (word == u"FORALL")
            return ForAll();
        if (word == u"SELECT" || word == u"WITH" || Is(QStringLiteral("("))) {
            XPtr statement = Statement(QStringLiteral("sstselect"));
            statement->Add(SelectStatement());
            Expect(QStringLiteral(";"));
            return statement;
        }
        if (word == u"INSERT")
            return Insert();
        if (word == u"UPDATE")
            return Update();
        if (word == u"DELETE")
            return Delete();
        if (word == u"MERGE" && IsAhead(1, QStringLiteral("INTO")))
            return Merge();
        if (!IsNameToken())
            Fail(QStringLiteral("a statement"));
        // An assignment or a call: a name first.
        const size_t start = FPos;
        XPtr target = Primary();
        if (Accept(QStringLiteral(":="))) {
            XPtr statement = Statement(QStringLiteral("sst_assignstmt"));
            XNode *assignment = statement->Add(QStringLiteral("assignment_statement"));
            assignment->Add(As(std::move(target), QStringLiteral("left")));
            assignment->Add(As(Expression(), QStringLiteral("right")));
            Expect(QStringLiteral(";"));
            return statement;
        }
        const QString type = GetAttr(*target, QStringLiteral("expr_type"));
        if (type != u"function_t" && type != u"simple_object_name_t") {
            FPos = start;
            Fail(QStringLiteral("a call or an assignment"));
        }
        Expect(QStringLiteral(";"));
        XPtr statement = Statement(QStringLiteral("sstplsql_procbasicstmt"));
        statement->Add(QStringLiteral("plsql_basic_statement"))->Add(std::move(target));
        return statement;
    }

    static QString GetAttr(const XNode &node, const QString &key)
    {
        for (const auto &[k, v] : node.Attrs)
            if (k == key)
                return v;
        return {};
    }

    XPtr Simple(const QString &type)
    {
        ++FPos;
        Expect(QStringLiteral(";"));
        return Statement(type);
    }

    XPtr If()
    {
        Expect(QStringLiteral("IF"));
        XPtr statement = Statement(QStringLiteral("sst_ifstmt"));
        XNode *ifNode = statement->Add(QStringLiteral("if_statement"));
        ifNode->Add(As(Condition(), QStringLiteral("condition")));
        Expect(QStringLiteral("THEN"));
        StatementsInto(ifNode->Add(QStringLiteral("then_statement_list")), true);
        if (Is(QStringLiteral("ELSIF"))) {
            XNode *list = ifNode->Add(QStringLiteral("elsif_clause_list"));
            while (Accept(QStringLiteral("ELSIF"))) {
                ConditionThen(list->Add(QStringLiteral("elsif_clause")),
                              QStringLiteral("condition"), QStringLiteral("statement_list"));
            }
        }
        if (Accept(QStringLiteral("ELSE")))
            StatementsInto(ifNode->Add(QStringLiteral("else_statement_list")), true);
        ExpectEnd(QStringLiteral("IF"));
        return statement;
    }

    // A condition, THEN and the statements it guards, under the given names.
    void ConditionThen(XNode *clause, const QString &conditionName, const QString &listName)
    {
        clause->Add(As(Condition(), conditionName));
        Expect(QStringLiteral("THEN"));
        StatementsInto(clause->Add(listName), true);
    }

    void ExpectEnd(const QString &word)
    {
        Expect(QStringLiteral("END"));
        Expect(word);
        Expect(QStringLiteral(";"));
    }

    void LoopBody(XNode *owner)
    {
        Expect(QStringLiteral("LOOP"));
        StatementsInto(owner->Add(QStringLiteral("loop")), true);
        Expect(QStringLiteral("END"));
        Expect(QStringLiteral("LOOP"));
        if (IsNameToken())
            Identifier();
        Expect(QStringLiteral(";"));
    }

    XPtr Loop()
    {
        XPtr statement = Statement(QStringLiteral("sst_loopstmt"));
        if (Accept(QStringLiteral("WHILE"))) {
            XNode *loop = statement->Add(QStringLiteral("while_statement"));
            loop->Add(As(Condition(), QStringLiteral("condition")));
            LoopBody(loop);
            return statement;
        }
        if (Accept(QStringLiteral("FOR"))) {
            const QString record = Identifier();
            Expect(QStringLiteral("IN"));
            const bool query = Is(QStringLiteral("(")) && (IsAhead(1, QStringLiteral("SELECT")) ||
                                                           IsAhead(1, QStringLiteral("WITH")));
            if (Is(QStringLiteral("REVERSE")) || !(query || IsCursorName())) {
                // A numeric FOR loop, a statement type of its own.
                XPtr numeric = Statement(QStringLiteral("sst_forloopstmt"));
                XNode *loop = numeric->Add(QStringLiteral("for_loop_statement"));
                loop->Add(NameElement(QStringLiteral("index_name"), record));
                if (Accept(QStringLiteral("REVERSE")))
                    loop->Attr(QStringLiteral("reverse"), QStringLiteral("TRUE"));
                loop->Add(As(Expression(), QStringLiteral("lower_bound")));
                Expect(QStringLiteral(".."));
                loop->Add(As(Expression(), QStringLiteral("upper_bound")));
                LoopBody(loop);
                return numeric;
            }
            XNode *loop = statement->Add(QStringLiteral("cursor_for_loop_statement"));
            loop->Add(NameElement(QStringLiteral("record"), record));
            if (Accept(QStringLiteral("("))) {
                // The query itself, as the loop reads it.
                XPtr query = Parenthesised(QueryExpression());
                Expect(QStringLiteral(")"));
                loop->Add(As(std::move(query), QStringLiteral("select_statement")));
            } else {
                loop->Add(NameElement(QStringLiteral("cursor_name"), QualifiedName()));
                if (Is(QStringLiteral("(")))
                    loop->Add(ArgumentList());
            }
            LoopBody(loop);
            return statement;
        }
        LoopBody(statement->Add(QStringLiteral("loop_statement")));
        return statement;
    }

    // After FOR r IN: a cursor name (not followed by ".." as a range is).
    bool IsCursorName() const
    {
        if (Cur().Kind != TKind::Word && Cur().Kind != TKind::Quoted)
            return false;
        size_t n = 1;
        while (IsAhead(n, QStringLiteral(".")))
            n += 2;
        return IsAhead(n, QStringLiteral("LOOP")) || IsAhead(n, QStringLiteral("("));
    }

    XPtr Exit(bool exit)
    {
        ++FPos;
        XPtr statement =
            Statement(exit ? QStringLiteral("sst_exitstmt") : QStringLiteral("sst_continuestmt"));
        XNode *node = statement->Add(exit ? QStringLiteral("exit_statement")
                                          : QStringLiteral("continue_statement"));
        // Loops carry no labels here, so a label would leave another loop than written.
        if (IsNameToken())
            Fail(QStringLiteral("WHEN or \";\" (a loop label is not read)"));
        if (Accept(QStringLiteral("WHEN")))
            node->Add(As(Condition(), QStringLiteral("condition")));
        Expect(QStringLiteral(";"));
        return statement;
    }

    XPtr Open()
    {
        Expect(QStringLiteral("OPEN"));
        const QString name = QualifiedName();
        if (Accept(QStringLiteral("FOR"))) {
            XPtr statement = Statement(QStringLiteral("sst_openforstmt"));
            XNode *open = statement->Add(QStringLiteral("open_for_statement"));
            open->Add(NameElement(QStringLiteral("variable_name"), name));
            if (Is(QStringLiteral("SELECT")) || Is(QStringLiteral("WITH")) ||
                Is(QStringLiteral("(")))
                open->Add(SelectStatement());
            else
                open->Add(QStringLiteral("dynamic_string"))->Add(Expression());
            if (Accept(QStringLiteral("USING")))
                open->Add(UsingList());
            Expect(QStringLiteral(";"));
            return statement;
        }
        XPtr statement = Statement(QStringLiteral("sst_openstmt"));
        XNode *open = statement->Add(QStringLiteral("open_statement"));
        open->Add(NameElement(QStringLiteral("cursor_name"), name));
        if (Is(QStringLiteral("(")))
            open->Add(ArgumentList());
        Expect(QStringLiteral(";"));
        return statement;
    }

    // The bind arguments of dynamic SQL; an OUT one is marked, as no rule reads it back.
    XPtr UsingList()
    {
        XPtr list = Make(QStringLiteral("using_list"));
        do {
            Accept(QStringLiteral("IN"));
            const bool out = Accept(QStringLiteral("OUT"));
            XNode *argument = list->Add(Expression());
            if (out)
                argument->Attr(QStringLiteral("mode"), QStringLiteral("OUT"));
        } while (Accept(QStringLiteral(",")));
        return list;
    }

    // [BULK COLLECT] INTO targets; the bulk form is marked on the list.
    XPtr IntoTargets(bool bulk = false)
    {
        XPtr list = Make(QStringLiteral("into_list"));
        if (bulk)
            list->Attr(QStringLiteral("bulk_collect"), QStringLiteral("TRUE"));
        do
            list->Add(Primary());
        while (Accept(QStringLiteral(",")));
        return list;
    }

    bool AcceptBulkCollect()
    {
        if (!Accept(QStringLiteral("BULK")))
            return false;
        Expect(QStringLiteral("COLLECT"));
        return true;
    }

    XPtr Fetch()
    {
        Expect(QStringLiteral("FETCH"));
        XPtr statement = Statement(QStringLiteral("sst_fetchstmt"));
        XNode *fetch = statement->Add(QStringLiteral("fetch_statement"));
        fetch->Add(NameElement(QStringLiteral("cursor_name"), QualifiedName()));
        const bool bulk = AcceptBulkCollect();
        Expect(QStringLiteral("INTO"));
        fetch->Add(IntoTargets(bulk));
        if (Accept(QStringLiteral("LIMIT")))
            fetch->Add(QStringLiteral("limit_clause"))->Add(Expression());
        Expect(QStringLiteral(";"));
        return statement;
    }

    XPtr ExecuteImmediate()
    {
        FPos += 2;
        XPtr statement = Statement(QStringLiteral("sstplsql_execimmestmt"));
        XNode *exec = statement->Add(QStringLiteral("execute_immediate_statement"));
        exec->Add(QStringLiteral("dynamic_string"))->Add(Expression());
        const bool bulk = AcceptBulkCollect();
        if (bulk && !Is(QStringLiteral("INTO")))
            Fail(QStringLiteral("\"INTO\""));
        if (Accept(QStringLiteral("INTO"))) {
            XPtr targets = IntoTargets();
            XNode *into = exec->Add(QStringLiteral("into_list"));
            if (bulk)
                into->Attr(QStringLiteral("bulk_collect"), QStringLiteral("TRUE"));
            XNode *list = into->Add(QStringLiteral("expression_list"));
            for (XPtr &target : targets->Kids)
                list->Add(std::move(target));
        }
        if (Accept(QStringLiteral("USING")))
            exec->Add(UsingList());
        Expect(QStringLiteral(";"));
        return statement;
    }

    XPtr CaseStatement()
    {
        Expect(QStringLiteral("CASE"));
        XPtr statement = Statement(QStringLiteral("sst_casestmt"));
        XNode *caseNode = statement->Add(QStringLiteral("case_expr"));
        if (!Is(QStringLiteral("WHEN")))
            caseNode->Add(As(Expression(), QStringLiteral("input_expression")));
        while (Accept(QStringLiteral("WHEN"))) {
            ConditionThen(caseNode->Add(QStringLiteral("when_then_clause")),
                          QStringLiteral("search_expression"),
                          QStringLiteral("else_statement_list"));
        }
        if (Accept(QStringLiteral("ELSE")))
            StatementsInto(caseNode->Add(QStringLiteral("statement_list")), true);
        ExpectEnd(QStringLiteral("CASE"));
        return statement;
    }

    XPtr ForAll()
    {
        Expect(QStringLiteral("FORALL"));
        XPtr statement = Statement(QStringLiteral("sstplsql_forallstmt"));
        XNode *forall = statement->Add(QStringLiteral("forall_statement"));
        forall->Add(NameElement(QStringLiteral("index_name"), Identifier()));
        Expect(QStringLiteral("IN"));
        XNode *bounds = forall->Add(QStringLiteral("bounds_clause"));
        bounds->Add(As(Expression(), QStringLiteral("lower_bound")));
        Expect(QStringLiteral(".."));
        bounds->Add(As(Expression(), QStringLiteral("upper_bound")));
        forall->Add(BodyStatement());
        return statement;
    }

    // --- DML ---

    XPtr TargetTable()
    {
        XPtr target = Make(QStringLiteral("target_table"));
        if (Is(QStringLiteral("("))) {
            ++FPos;
            XPtr query = Make(QStringLiteral("query_table_reference"));
            query->Add(Parenthesised(QueryExpression()));
            Expect(QStringLiteral(")"));
            if (IsNameToken())
                query->Add(AliasClause(false));
            target->Add(std::move(query));
            return target;
        }
        target->Add(NamedTable());
        return target;
    }

    XPtr NamedTable()
    {
        XPtr named = Make(QStringLiteral("named_table_reference"));
        named->Add(NameElement(QStringLiteral("table_name"), QualifiedName()));
        if (Is(QStringLiteral("AS")) || IsNameToken()) {
            const bool withAs = Accept(QStringLiteral("AS"));
            named->Add(AliasClause(withAs));
        }
        return named;
    }

    XPtr AliasClause(bool withAs)
    {
        XPtr alias = Make(QStringLiteral("alias_clause"));
        if (withAs)
            alias->Attr(QStringLiteral("with_as"), QStringLiteral("TRUE"));
        alias->Add(NameElement(QStringLiteral("object_name"), Identifier()));
        return alias;
    }

    XPtr Insert()
    {
        Expect(QStringLiteral("INSERT"));
        TQueryScope scope(FInQuery);
        Expect(QStringLiteral("INTO"));
        XPtr statement = Statement(QStringLiteral("sstinsert"));
        XNode *insert = statement->Add(QStringLiteral("insert_statement"));
        insert->Add(TargetTable());
        if (Is(QStringLiteral("(")) && !IsAhead(1, QStringLiteral("SELECT")) &&
            !IsAhead(1, QStringLiteral("WITH"))) {
            ++FPos;
            XNode *columns = insert->Add(QStringLiteral("column_list"));
            do
                columns->Add(NameElement(QStringLiteral("objectName"), QualifiedName()));
            while (Accept(QStringLiteral(",")));
            Expect(QStringLiteral(")"));
        }
        if (Accept(QStringLiteral("VALUES"))) {
            Expect(QStringLiteral("("));
            XNode *row =
                insert->Add(QStringLiteral("insert_values"))->Add(QStringLiteral("row_values"));
            do
                row->Add(Expression());
            while (Accept(QStringLiteral(",")));
            Expect(QStringLiteral(")"));
        } else {
            insert->Add(As(InsertQuery(), QStringLiteral("insert_query")));
        }
        Returning(insert);
        Expect(QStringLiteral(";"));
        return statement;
    }

    // The query of an INSERT, bracketed or not; its WITH list, when it has one, is the query's
    // first element, so that the query alone holds what fills the columns.
    XPtr InsertQuery()
    {
        const bool bracketed = Is(QStringLiteral("(")) && IsAhead(1, QStringLiteral("WITH"));
        if (bracketed)
            ++FPos;
        XPtr with = Is(QStringLiteral("WITH")) ? WithList() : nullptr;
        XPtr query = QueryExpression();
        if (bracketed) {
            Expect(QStringLiteral(")"));
            Parenthesised(*query);
        }
        if (with)
            query->Kids.insert(query->Kids.begin(), std::move(with));
        return query;
    }

    // RETURNING expressions [BULK COLLECT] INTO targets.
    void Returning(XNode *owner)
    {
        if (Accept(QStringLiteral("RETURNING")) || Accept(QStringLiteral("RETURN"))) {
            XNode *returning = owner->Add(QStringLiteral("returning_clause"));
            XNode *values = returning->Add(QStringLiteral("expression_list"));
            do
                values->Add(Expression());
            while (Accept(QStringLiteral(",")));
            const bool bulk = AcceptBulkCollect();
            Expect(QStringLiteral("INTO"));
            returning->Add(IntoTargets(bulk));
        }
    }

    XPtr Update()
    {
        Expect(QStringLiteral("UPDATE"));
        TQueryScope scope(FInQuery);
        XPtr statement = Statement(QStringLiteral("sstupdate"));
        XNode *update = statement->Add(QStringLiteral("update_statement"));
        update->Add(TargetTable());
        Expect(QStringLiteral("SET"));
        do
            update->Add(As(Assignment(), QStringLiteral("set_clause")));
        while (Accept(QStringLiteral(",")));
        Where(update);
        Returning(update);
        Expect(QStringLiteral(";"));
        return statement;
    }

    // column = value, as an expression of its own.
    XPtr Assignment()
    {
        XPtr set = Make(QStringLiteral("expression"));
        set->Attr(QStringLiteral("expr_type"), QStringLiteral("assignment_t"));
        XNode *assignment = set->Add(QStringLiteral("assignment_expr"));
        assignment->Add(As(NameExpression(QualifiedName(), QStringLiteral("column")),
                           QStringLiteral("first_expr")));
        Expect(QStringLiteral("="));
        assignment->Add(As(Expression(), QStringLiteral("second_expr")));
        return set;
    }

    XPtr Delete()
    {
        Expect(QStringLiteral("DELETE"));
        TQueryScope scope(FInQuery);
        Accept(QStringLiteral("FROM"));
        XPtr statement = Statement(QStringLiteral("sstdelete"));
        XNode *del = statement->Add(QStringLiteral("delete_statement"));
        del->Add(TargetTable());
        Where(del);
        Returning(del);
        Expect(QStringLiteral(";"));
        return statement;
    }

    XPtr Merge()
    {
        FPos += 2; // MERGE INTO
        TQueryScope scope(FInQuery);
        XPtr statement = Statement(QStringLiteral("sstmerge"));
        XNode *merge = statement->Add(QStringLiteral("merge_statement"));
        merge->Add(QStringLiteral("target_table"))->Add(NamedTable());
        Expect(QStringLiteral("USING"));
        XNode *source = merge->Add(QStringLiteral("source_table"));
        if (Accept(QStringLiteral("("))) {
            XNode *query = source->Add(QStringLiteral("query_table_reference"));
            AdoptQuery(query);
            Expect(QStringLiteral(")"));
            if (Is(QStringLiteral("AS")) || IsNameToken()) {
                const bool withAs = Accept(QStringLiteral("AS"));
                query->Add(AliasClause(withAs));
            }
        } else {
            source->Add(NamedTable());
        }
        Expect(QStringLiteral("ON"));
        Expect(QStringLiteral("("));
        merge->Add(As(Condition(), QStringLiteral("search_condition")));
        Expect(QStringLiteral(")"));
        while (Accept(QStringLiteral("WHEN"))) {
            XNode *action = merge->Add(QStringLiteral("merge_action"));
            if (Accept(QStringLiteral("MATCHED")))
                MergeUpdate(action->Add(QStringLiteral("merge_update_action")));
            else
                MergeInsert(action->Add(QStringLiteral("merge_insert_action")));
        }
        if (merge->Kids.back()->Name != u"merge_action")
            Fail(QStringLiteral("\"WHEN\""));
        Expect(QStringLiteral(";"));
        return statement;
    }

    // THEN UPDATE SET c = v, ... [WHERE condition] [DELETE WHERE condition]
    void MergeUpdate(XNode *update)
    {
        Expect(QStringLiteral("THEN"));
        Expect(QStringLiteral("UPDATE"));
        Expect(QStringLiteral("SET"));
        do
            update->Add(As(Assignment(), QStringLiteral("assignment_set_clause")));
        while (Accept(QStringLiteral(",")));
        Where(update);
        if (Is(QStringLiteral("DELETE")) && IsAhead(1, QStringLiteral("WHERE"))) {
            FPos += 2;
            update->Add(QStringLiteral("delete_where_clause"))
                ->Add(As(Condition(), QStringLiteral("condition")));
        }
    }

    // NOT MATCHED THEN INSERT [(columns)] VALUES (values) [WHERE condition]
    void MergeInsert(XNode *insert)
    {
        Expect(QStringLiteral("NOT"));
        Expect(QStringLiteral("MATCHED"));
        Expect(QStringLiteral("THEN"));
        Expect(QStringLiteral("INSERT"));
        if (Accept(QStringLiteral("("))) {
            XNode *columns = insert->Add(QStringLiteral("column_list_reference"));
            do
                columns->Add(NameElement(QStringLiteral("objectName"), QualifiedName()));
            while (Accept(QStringLiteral(",")));
            Expect(QStringLiteral(")"));
        }
        Expect(QStringLiteral("VALUES"));
        Expect(QStringLiteral("("));
        XNode *row = insert->Add(QStringLiteral("row_values"));
        do
            row->Add(Expression());
        while (Accept(QStringLiteral(",")));
        Expect(QStringLiteral(")"));
        Where(insert);
    }

    void Where(XNode *owner)
    {
        if (Accept(QStringLiteral("WHERE"))) {
            if (Accept(QStringLiteral("CURRENT"))) {
                Expect(QStringLiteral("OF"));
                owner->Add(QStringLiteral("where_clause"))
                    ->Add(NameElement(QStringLiteral("current_of"), QualifiedName()));
                return;
            }
            owner->Add(QStringLiteral("where_clause"))
                ->Add(As(Condition(), QStringLiteral("condition")));
        }
    }

    // --- Queries ---

    XPtr SelectStatement()
    {
        XPtr select = Make(QStringLiteral("select_statement"));
        if (Is(QStringLiteral("WITH")))
            select->Add(WithList());
        select->Add(QueryExpression());
        return select;
    }

    XPtr WithList()
    {
        Expect(QStringLiteral("WITH"));
        XPtr list = Make(QStringLiteral("cte_list"));
        do {
            XNode *cte = list->Add(QStringLiteral("cte"));
            cte->Add(NameElement(QStringLiteral("expression_name"), Identifier()));
            Expect(QStringLiteral("AS"));
            Expect(QStringLiteral("("));
            XPtr body = SelectStatement();
            // A WITH body is a parenthesised query.
            body->Kids.back()->Attr(QStringLiteral("is_parenthesis"), QStringLiteral("TRUE"));
            cte->Add(std::move(body));
            Expect(QStringLiteral(")"));
        } while (Accept(QStringLiteral(",")));
        return list;
    }

    XPtr QueryExpression()
    {
        TDepth depth(*this);
        XPtr left = QueryTerm();
        while (Is(QStringLiteral("UNION")) || Is(QStringLiteral("MINUS")) ||
               Is(QStringLiteral("INTERSECT"))) {
            const QString op = Cur().Upper;
            ++FPos;
            const bool all = Accept(QStringLiteral("ALL"));
            XPtr right = QueryTerm();
            XPtr combined = Make(QStringLiteral("query_expression"));
            XNode *binary = combined->Add(QStringLiteral("binary_query_expression"));
            binary->Attr(QStringLiteral("set_operator"), op);
            if (all)
                binary->Attr(QStringLiteral("is_all"), QStringLiteral("TRUE"));
            binary->Add(As(std::move(left), QStringLiteral("first_query_expression")));
            binary->Add(As(std::move(right), QStringLiteral("second_query_expression")));
            left = std::move(combined);
        }
        if (Accept(QStringLiteral("ORDER"))) {
            Expect(QStringLiteral("BY"));
            XNode *block = QueryBlockOf(*left);
            XNode *order = (block ? block : left.get())->Add(QStringLiteral("order_by_clause"));
            OrderItems(order);
        }
        if (Accept(QStringLiteral("FOR"))) {
            Expect(QStringLiteral("UPDATE"));
            XNode *block = QueryBlockOf(*left);
            XNode *lock = (block ? block : left.get())->Add(QStringLiteral("for_update_clause"));
            if (Accept(QStringLiteral("OF"))) {
                do
                    QualifiedName();
                while (Accept(QStringLiteral(",")));
            }
            Accept(QStringLiteral("NOWAIT"));
            if (Accept(QStringLiteral("WAIT")))
                ++FPos;
            if (Accept(QStringLiteral("SKIP"))) {
                Expect(QStringLiteral("LOCKED"));
                lock->Attr(QStringLiteral("skip_locked"), QStringLiteral("TRUE"));
            }
        }
        return left;
    }

    static XNode *QueryBlockOf(XNode &query)
    {
        for (XPtr &kid : query.Kids)
            if (kid->Name == u"query_specification")
                return kid.get();
        return nullptr;
    }

    void OrderItems(XNode *order)
    {
        do {
            XNode *item = order->Add(QStringLiteral("order_by_item"));
            item->Add(As(Expression(), QStringLiteral("sort_key")));
            QString direction = QStringLiteral("none");
            if (Accept(QStringLiteral("ASC")))
                direction = QStringLiteral("ASC");
            else if (Accept(QStringLiteral("DESC")))
                direction = QStringLiteral("DESC");
            item->Attrs.insert(item->Attrs.begin(), {QStringLiteral("sort_order"), direction});
            if (Accept(QStringLiteral("NULLS"))) {
                if (!Accept(QStringLiteral("FIRST")))
                    Expect(QStringLiteral("LAST"));
                item->Attr(QStringLiteral("nulls"), FTokens[FPos - 1].Upper);
            }
        } while (Accept(QStringLiteral(",")));
    }

    XPtr QueryTerm()
    {
        if (Accept(QStringLiteral("("))) {
            XPtr inner = QueryExpression();
            Expect(QStringLiteral(")"));
            inner->Attr(QStringLiteral("is_parenthesis"), QStringLiteral("TRUE"));
            return inner;
        }
        XPtr query = Make(QStringLiteral("query_expression"));
        query->Add(QueryBlock());
        return query;
    }

    XPtr QueryBlock()
    {
        Expect(QStringLiteral("SELECT"));
        TQueryScope scope(FInQuery);
        XPtr spec = Make(QStringLiteral("query_specification"));
        if (Accept(QStringLiteral("DISTINCT")) || Accept(QStringLiteral("UNIQUE")))
            spec->Add(QStringLiteral("distinct_clause"));
        else
            Accept(QStringLiteral("ALL"));
        do {
            XNode *column = spec->Add(QStringLiteral("result_column"));
            if (Is(QStringLiteral("*"))) {
                ++FPos;
                column->Add(Token(QStringLiteral("*")));
                continue;
            }
            column->Add(Expression());
            if (Is(QStringLiteral("AS")) || IsNameToken()) {
                const bool withAs = Accept(QStringLiteral("AS"));
                column->Add(AliasClause(withAs));
            }
        } while (Accept(QStringLiteral(",")));
        const bool bulk = AcceptBulkCollect();
        if (bulk && !Is(QStringLiteral("INTO")))
            Fail(QStringLiteral("\"INTO\""));
        if (Accept(QStringLiteral("INTO")))
            spec->Add(IntoTargets(bulk));
        if (Accept(QStringLiteral("FROM"))) {
            XNode *from = spec->Add(QStringLiteral("from_clause"));
            do
                from->Add(TableReference());
            while (Accept(QStringLiteral(",")));
        }
        Where(spec.get());
        if (Is(QStringLiteral("START")) || Is(QStringLiteral("CONNECT"))) {
            XNode *hierarchy = spec->Add(QStringLiteral("hierarchial_clause"));
            for (int i = 0; i < 2; ++i) {
                if (Accept(QStringLiteral("START"))) {
                    Expect(QStringLiteral("WITH"));
                    hierarchy->Add(QStringLiteral("start_with_clause"))->Add(Condition());
                } else if (Accept(QStringLiteral("CONNECT"))) {
                    Expect(QStringLiteral("BY"));
                    Accept(QStringLiteral("NOCYCLE"));
                    hierarchy->Add(QStringLiteral("connect_by_clause"))->Add(Condition());
                }
            }
        }
        if (Accept(QStringLiteral("GROUP"))) {
            Expect(QStringLiteral("BY"));
            XNode *group = spec->Add(QStringLiteral("group_by_clause"));
            do {
                XNode *element = group->Add(QStringLiteral("grouping_element"));
                if (Accept(QStringLiteral("ROLLUP"))) {
                    Expect(QStringLiteral("("));
                    XNode *rollup = element->Add(QStringLiteral("rollup_list"));
                    do
                        rollup->Add(Expression());
                    while (Accept(QStringLiteral(",")));
                    Expect(QStringLiteral(")"));
                } else {
                    element->Add(As(Expression(), QStringLiteral("grouping_expression")));
                }
            } while (Accept(QStringLiteral(",")));
        }
        if (Accept(QStringLiteral("HAVING")))
            spec->Add(As(Condition(), QStringLiteral("having_clause")));
        return spec;
    }

    XPtr TableReference()
    {
        XPtr left = TablePrimary();
        for (;;) {
            QString type;
            if (Accept(QStringLiteral("JOIN"))) {
                type = QStringLiteral("inner");
            } else if (Is(QStringLiteral("INNER")) && IsAhead(1, QStringLiteral("JOIN"))) {
                FPos += 2;
                type = QStringLiteral("inner");
            } else if ((Is(QStringLiteral("LEFT")) || Is(QStringLiteral("RIGHT")) ||
                        Is(QStringLiteral("FULL"))) &&
                       (IsAhead(1, QStringLiteral("JOIN")) ||
                        IsAhead(1, QStringLiteral("OUTER")))) {
                type = Cur().Upper;
                ++FPos;
                if (Accept(QStringLiteral("OUTER")))
                    type += QStringLiteral("OUTER");
                Expect(QStringLiteral("JOIN"));
            } else if (Is(QStringLiteral("CROSS")) && IsAhead(1, QStringLiteral("JOIN"))) {
                FPos += 2;
                type = QStringLiteral("cross");
            } else {
                return left;
            }
            XPtr right = TablePrimary();
            XPtr joined = Make(QStringLiteral("table_reference"));
            joined->Attr(QStringLiteral("type"), QStringLiteral("join"));
            XNode *join = joined->Add(QStringLiteral("joined_table"));
            join->Attr(QStringLiteral("type"), type);
            join->Add(As(std::move(left), QStringLiteral("first_table_reference")));
            join->Add(As(std::move(right), QStringLiteral("second_table_reference")));
            if (Accept(QStringLiteral("ON")))
                join->Add(As(Condition(), QStringLiteral("join_condition")));
            left = std::move(joined);
        }
    }

    XPtr TablePrimary()
    {
        TDepth depth(*this);
        XPtr reference = Make(QStringLiteral("table_reference"));
        if (Accept(QStringLiteral("("))) {
            reference->Attr(QStringLiteral("type"), QStringLiteral("subquery"));
            XNode *query = reference->Add(QStringLiteral("query_table_reference"));
            AdoptQuery(query);
            Expect(QStringLiteral(")"));
            if (Is(QStringLiteral("AS")) || IsNameToken()) {
                const bool withAs = Accept(QStringLiteral("AS"));
                query->Add(AliasClause(withAs));
            }
            return reference;
        }
        reference->Attr(QStringLiteral("type"), QStringLiteral("objectname"));
        reference->Add(NamedTable());
        return reference;
    }

    // --- Expressions, lowest precedence first ---

    XPtr Condition() { return Or(); }
    XPtr Expression() { return Or(); }

    static XPtr Binary(const QString &exprType, const QString &element, const QString &op,
                       XPtr first, XPtr second)
    {
        XPtr node = Make(QStringLiteral("expression"));
        node->Attr(QStringLiteral("expr_type"), exprType);
        XNode *binary = node->Add(element);
        if (!op.isEmpty())
            binary->Attr(QStringLiteral("operator"), op);
        if (first)
            binary->Add(As(std::move(first), QStringLiteral("first_expr")));
        if (second)
            binary->Add(As(std::move(second), QStringLiteral("second_expr")));
        return node;
    }

    XPtr Or()
    {
        TDepth depth(*this);
        XPtr left = And();
        while (Accept(QStringLiteral("OR")))
            left = Binary(QStringLiteral("logical_or_t"), QStringLiteral("binary_expr"),
                          QStringLiteral("OR"), std::move(left), And());
        return left;
    }

    XPtr And()
    {
        XPtr left = Not();
        while (Accept(QStringLiteral("AND")))
            left = Binary(QStringLiteral("logical_and_t"), QStringLiteral("binary_expr"),
                          QStringLiteral("AND"), std::move(left), Not());
        return left;
    }

    XPtr Not()
    {
        if (Accept(QStringLiteral("NOT"))) {
            TDepth depth(*this);
            return Binary(QStringLiteral("logical_not_t"), QStringLiteral("not_expr"), {}, nullptr,
                          Not());
        }
        return Comparison();
    }

    XPtr Comparison()
    {
        if (Accept(QStringLiteral("EXISTS"))) {
            Expect(QStringLiteral("("));
            XPtr node = Make(QStringLiteral("expression"));
            node->Attr(QStringLiteral("expr_type"), QStringLiteral("exists_t"));
            XNode *exists = node->Add(QStringLiteral("exists_expr"));
            AdoptQuery(exists);
            Expect(QStringLiteral(")"));
            return node;
        }
        XPtr left = Concatenation();
        static const QStringList ops = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        if (Cur().Kind == TKind::Symbol && ops.contains(Cur().Text)) {
            const QString op = Cur().Text;
            ++FPos;
            XPtr node =
                Binary(QStringLiteral("simple_comparison_t"), QStringLiteral("comparison_expr"), {},
                       std::move(left), Concatenation());
            node->Kids[0]->Attrs.insert(node->Kids[0]->Attrs.begin(), {QStringLiteral("type"), op});
            return node;
        }
        if (Accept(QStringLiteral("IS"))) {
            const bool negated = Accept(QStringLiteral("NOT"));
            Expect(QStringLiteral("NULL"));
            XPtr node = Binary(QStringLiteral("null_t"), QStringLiteral("null_expr"), {},
                               std::move(left), nullptr);
            if (negated)
                node->Kids[0]->Attr(QStringLiteral("not"), QStringLiteral("TRUE"));
            return node;
        }
        const bool negated = Is(QStringLiteral("NOT")) && (IsAhead(1, QStringLiteral("LIKE")) ||
                                                           IsAhead(1, QStringLiteral("BETWEEN")) ||
                                                           IsAhead(1, QStringLiteral("IN")));
        if (negated)
            ++FPos;
        XPtr node;
        if (Accept(QStringLiteral("LIKE"))) {
            node = Binary(QStringLiteral("pattern_matching_t"), QStringLiteral("like_expr"), {},
                          std::move(left), Concatenation());
            if (Accept(QStringLiteral("ESCAPE")))
                node->Kids[0]->Add(As(Concatenation(), QStringLiteral("third_expr")));
        } else if (Accept(QStringLiteral("BETWEEN"))) {
            XPtr low = Concatenation();
            Expect(QStringLiteral("AND"));
            node = Binary(QStringLiteral("between_t"), QStringLiteral("between_expr"), {},
                          std::move(left), std::move(low));
            node->Kids[0]->Add(As(Concatenation(), QStringLiteral("third_expr")));
        } else if (Accept(QStringLiteral("IN"))) {
            node = Binary(QStringLiteral("in_t"), QStringLiteral("in_expr"), {}, std::move(left),
                          InList());
        } else {
            if (negated)
                Fail(QStringLiteral("LIKE, BETWEEN or IN"));
            return left;
        }
        if (negated)
            node->Kids[0]->Attr(QStringLiteral("not"), QStringLiteral("TRUE"));
        return node;
    }

    XPtr InList()
    {
        Expect(QStringLiteral("("));
        XPtr node = Make(QStringLiteral("expression"));
        if (Is(QStringLiteral("SELECT")) || Is(QStringLiteral("WITH"))) {
            node->Attr(QStringLiteral("expr_type"), QStringLiteral("subquery_t"));
            XNode *sub = node->Add(QStringLiteral("subquery_expr"));
            AdoptQuery(sub);
        } else {
            node->Attr(QStringLiteral("expr_type"), QStringLiteral("list_t"));
            XNode *list =
                node->Add(QStringLiteral("list_expr"))->Add(QStringLiteral("expression_list"));
            do
                list->Add(Expression());
            while (Accept(QStringLiteral(",")));
        }
        Expect(QStringLiteral(")"));
        return node;
    }

    // Puts the elements of a select statement (its WITH list and query) under owner. Every
    // caller reads it between parentheses, which the query keeps.
    void AdoptQuery(XNode *owner)
    {
        const XPtr select = SelectStatement();
        Parenthesised(*select->Kids.back());
        for (XPtr &kid : select->Kids)
            owner->Add(std::move(kid));
    }

    // Marks a query read between parentheses (once: an already bracketed one stays so).
    static XNode &Parenthesised(XNode &query)
    {
        if (GetAttr(query, QStringLiteral("is_parenthesis")).isEmpty())
            query.Attr(QStringLiteral("is_parenthesis"), QStringLiteral("TRUE"));
        return query;
    }
    static XPtr Parenthesised(XPtr query)
    {
        Parenthesised(*query);
        return query;
    }

    XPtr Concatenation()
    {
        TDepth depth(*this);
        XPtr left = Multiplication();
        for (;;) {
            QString type;
            if (Is(QStringLiteral("||")))
                type = QStringLiteral("concatenate_t");
            else if (Is(QStringLiteral("+")))
                type = QStringLiteral("arithmetic_plus_t");
            else if (Is(QStringLiteral("-")))
                type = QStringLiteral("arithmetic_minus_t");
            else
                return left;
            const QString op = Cur().Text;
            ++FPos;
            left =
                Binary(type, QStringLiteral("binary_expr"), op, std::move(left), Multiplication());
        }
    }

    XPtr Multiplication()
    {
        XPtr left = Unary();
        for (;;) {
            QString type;
            if (Is(QStringLiteral("*")))
                type = QStringLiteral("arithmetic_times_t");
            else if (Is(QStringLiteral("/")))
                type = QStringLiteral("arithmetic_divide_t");
            else if (Is(QStringLiteral("MOD")) && !IsAhead(1, QStringLiteral("(")))
                type = QStringLiteral("arithmetic_modulo_t");
            else
                return left;
            const QString op = Cur().Text;
            ++FPos;
            left = Binary(type, QStringLiteral("binary_expr"), op, std::move(left), Unary());
        }
    }

    XPtr Unary()
    {
        QString type;
        if (Is(QStringLiteral("-")))
            type = QStringLiteral("unary_minus_t");
        else if (Is(QStringLiteral("+")))
            type = QStringLiteral("unary_plus_t");
        else if (Is(QStringLiteral("PRIOR")))
            type = QStringLiteral("unary_prior_t");
        if (type.isEmpty())
            return Primary();
        ++FPos;
        TDepth depth(*this);
        return Binary(type, QStringLiteral("unary_expr"), {}, nullptr, Unary());
    }

    static XPtr Token(const QString &text)
    {
        XPtr node = Make(QStringLiteral("expression"));
        node->Attr(QStringLiteral("expr_type"), QStringLiteral("simple_source_token_t"));
        node->Add(QStringLiteral("unknown_expr"), text);
        return node;
    }

    static XPtr Constant(const QString &text)
    {
        XPtr node = Make(QStringLiteral("expression"));
        node->Attr(QStringLiteral("expr_type"), QStringLiteral("simple_constant_t"));
        node->Add(QStringLiteral("constant_expr"))
            ->Add(QStringLiteral("literal"))
            ->Add(QStringLiteral("value"), text);
        return node;
    }

    static XPtr NameExpression(const QString &name, const QString &objectType)
    {
        XPtr node = Make(QStringLiteral("expression"));
        node->Attr(QStringLiteral("expr_type"), QStringLiteral("simple_object_name_t"));
        XNode *object =
            node->Add(QStringLiteral("column_referenced_expr"))->Add(QStringLiteral("objectName"));
        object->Attr(QStringLiteral("object_type"), objectType);
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot >= 0)
            object->Add(QStringLiteral("part_name"), name.mid(dot + 1));
        object->Add(QStringLiteral("full_name"), name);
        return node;
    }

    // The arguments of a call; an aggregate's DISTINCT or ALL before the first one goes to
    // quantifier when the caller takes it.
    XPtr ArgumentList(QString *quantifier = nullptr)
    {
        Expect(QStringLiteral("("));
        XPtr args = Make(QStringLiteral("functionArgs"));
        if (quantifier) {
            if (Accept(QStringLiteral("DISTINCT")) || Accept(QStringLiteral("UNIQUE")))
                *quantifier = QStringLiteral("DISTINCT");
            else if (Accept(QStringLiteral("ALL")))
                *quantifier = QStringLiteral("ALL");
        }
        if (!Is(QStringLiteral(")"))) {
            do {
                if (Cur().Kind == TKind::Word && IsAhead(1, QStringLiteral("=>"))) {
                    // A named argument is passed as written.
                    const QString name = Identifier();
                    ++FPos;
                    XPtr value = Expression();
                    XPtr named = Token(name + QStringLiteral(" => ") + PlainText(*value));
                    args->Add(std::move(named));
                    continue;
                }
                args->Add(Is(QStringLiteral("*")) ? (++FPos, Token(QStringLiteral("*")))
                                                  : Expression());
            } while (Accept(QStringLiteral(",")));
        }
        Expect(QStringLiteral(")"));
        return args;
    }

    // The texts of the leaves, for a named argument.
    static QString PlainText(const XNode &node)
    {
        QString out = node.Text;
        for (const XPtr &kid : node.Kids)
            out += PlainText(*kid);
        return out;
    }

    XPtr Call(const QString &name, const QString &type)
    {
        XPtr node = Make(QStringLiteral("expression"));
        node->Attr(QStringLiteral("expr_type"), QStringLiteral("function_t"));
        XNode *call =
            node->Add(QStringLiteral("functionCall_expr"))->Add(QStringLiteral("functionCall"));
        call->Attr(QStringLiteral("type"), type);
        call->Add(NameElement(QStringLiteral("functionName"), name));
        return node;
    }

    // DATE 'YYYY-MM-DD' and TIMESTAMP 'YYYY-MM-DD HH24:MI:SS[.FF]' are Oracle's shorthand for
    // TO_DATE and TO_TIMESTAMP of the text in that one format: given as those calls, they need
    // no form of their own downstream. A text of another shape (a zone, a time in a DATE) is
    // refused here rather than read some other way.
    XPtr MomentLiteral(bool date)
    {
        ++FPos;
        const TToken &literal = Cur();
        static const QRegularExpression dateText(QStringLiteral("^'\\d{4}-\\d{1,2}-\\d{1,2}'$"));
        static const QRegularExpression timestampText(QStringLiteral(
            "^'\\d{4}-\\d{1,2}-\\d{1,2}( \\d{1,2}:\\d{1,2}(:\\d{1,2}(\\.\\d{1,9})?)?)?'$"));
        if (!(date ? dateText : timestampText).match(literal.Text).hasMatch())
            Fail(date ? QStringLiteral("a date 'YYYY-MM-DD'")
                      : QStringLiteral("a timestamp 'YYYY-MM-DD HH24:MI:SS' without a zone"));
        QString format = QStringLiteral("YYYY-MM-DD");
        const qsizetype colons = literal.Text.count(u':');
        if (colons > 0)
            format += colons == 1 ? QStringLiteral(" HH24:MI") : QStringLiteral(" HH24:MI:SS");
        if (literal.Text.contains(u'.'))
            format += QStringLiteral(".FF");
        ++FPos;
        XPtr node = Call(date ? QStringLiteral("TO_DATE") : QStringLiteral("TO_TIMESTAMP"),
                         QStringLiteral("unknown_t"));
        XNode *args = node->Kids[0]
                          ->Kids[0]
                          ->Add(QStringLiteral("generic_function"))
                          ->Add(QStringLiteral("functionArgs"));
        args->Add(Constant(literal.Text));
        args->Add(Constant(u'\'' + format + u'\''));
        return node;
    }

    XPtr Primary()
    {
        TDepth depth(*this);
        const TToken &t = Cur();
        if (t.Kind == TKind::Number || t.Kind == TKind::String) {
            ++FPos;
            return Constant(t.Text);
        }
        if (Accept(QStringLiteral("("))) {
            XPtr node = Make(QStringLiteral("expression"));
            if (Is(QStringLiteral("SELECT")) || Is(QStringLiteral("WITH"))) {
                node->Attr(QStringLiteral("expr_type"), QStringLiteral("subquery_t"));
                XNode *sub = node->Add(QStringLiteral("subquery_expr"));
                AdoptQuery(sub);
            } else {
                node->Attr(QStringLiteral("expr_type"), QStringLiteral("parenthesis_t"));
                XPtr inner = Expression();
                if (Is(QStringLiteral(","))) {
                    // A row of values: a list.
                    XPtr list = Make(QStringLiteral("expression"));
                    list->Attr(QStringLiteral("expr_type"), QStringLiteral("list_t"));
                    XNode *items = list->Add(QStringLiteral("list_expr"))
                                       ->Add(QStringLiteral("expression_list"));
                    items->Add(std::move(inner));
                    while (Accept(QStringLiteral(",")))
                        items->Add(Expression());
                    Expect(QStringLiteral(")"));
                    return list;
                }
                node->Add(QStringLiteral("parenthesis_expr"))
                    ->Add(As(std::move(inner), QStringLiteral("first_expr")));
            }
            Expect(QStringLiteral(")"));
            return node;
        }
        if (Is(QStringLiteral("CASE")))
            return CaseExpression();
        if (Is(QStringLiteral("NULL")) || Is(QStringLiteral("TRUE")) ||
            Is(QStringLiteral("FALSE"))) {
            ++FPos;
            return Constant(t.Upper);
        }
        if (t.Kind == TKind::Symbol && t.Text == u":" && Ahead(1).Kind == TKind::Word) {
            // A bind variable.
            ++FPos;
            return NameExpression(u':' + Identifier(), QStringLiteral("unknown"));
        }
        if (t.Kind != TKind::Word && t.Kind != TKind::Quoted)
            Fail(QStringLiteral("an expression"));
        if (t.Kind == TKind::Word && IsReserved(t.Upper) && t.Upper != u"DEFAULT")
            Fail(QStringLiteral("an expression"));
        const QString upper = t.Upper;
        if ((upper == u"DATE" || upper == u"TIMESTAMP") && Ahead(1).Kind == TKind::String)
            return MomentLiteral(upper == u"DATE");
        if ((upper == u"TRIM" || upper == u"EXTRACT" || upper == u"CAST") &&
            IsAhead(1, QStringLiteral("(")))
            return SpecialForm(upper);
        QString name = QualifiedName();
        // Attributes of cursors and sequences read as part of the name.
        if (Is(QStringLiteral("%")) && Ahead(1).Kind == TKind::Word) {
            ++FPos;
            name += u'%' + Identifier();
        }
        // An old-style outer join marks the column it follows.
        if (Is(QStringLiteral("(")) && IsAhead(1, QStringLiteral("+")) &&
            IsAhead(2, QStringLiteral(")"))) {
            FPos += 3;
            XPtr node = NameExpression(name, QStringLiteral("column"));
            node->Kids[0]->Kids[0]->Attr(QStringLiteral("outer_join"), QStringLiteral("TRUE"));
            return node;
        }
        if (Is(QStringLiteral("("))) {
            XPtr node = Call(name, QStringLiteral("unknown_t"));
            XNode *call = node->Kids[0]->Kids[0].get();
            QString quantifier;
            call->Add(QStringLiteral("generic_function"))->Add(ArgumentList(&quantifier));
            if (!quantifier.isEmpty())
                call->Attr(QStringLiteral("aggregateType"), quantifier);
            // An ordered aggregate (LISTAGG): WITHIN GROUP (ORDER BY ...).
            if (Accept(QStringLiteral("WITHIN"))) {
                Expect(QStringLiteral("GROUP"));
                Expect(QStringLiteral("("));
                Expect(QStringLiteral("ORDER"));
                Expect(QStringLiteral("BY"));
                OrderItems(call->Add(QStringLiteral("within_group"))
                               ->Add(QStringLiteral("order_by_clause")));
                Expect(QStringLiteral(")"));
            }
            if (Accept(QStringLiteral("KEEP")))
                KeepDenseRank(call);
            if (Accept(QStringLiteral("OVER")))
                AnalyticClause(call->Add(QStringLiteral("over_clause")));
            // A field of a call's result (a collection's element, t(i).f) has no place in the
            // tree: refused rather than read as the call alone.
            if (Is(QStringLiteral(".")))
                Fail(QStringLiteral("no field after a call"));
            return node;
        }
        return NameExpression(name,
                              FInQuery ? QStringLiteral("column") : QStringLiteral("unknown"));
    }

    void KeepDenseRank(XNode *call)
    {
        Expect(QStringLiteral("("));
        Expect(QStringLiteral("DENSE_RANK"));
        XNode *keep = call->Add(QStringLiteral("keep_dense_rank"));
        if (Accept(QStringLiteral("LAST")))
            keep->Attr(QStringLiteral("last"), QStringLiteral("TRUE"));
        else {
            Expect(QStringLiteral("FIRST"));
            keep->Attr(QStringLiteral("first"), QStringLiteral("TRUE"));
        }
        Expect(QStringLiteral("ORDER"));
        Expect(QStringLiteral("BY"));
        OrderItems(keep->Add(QStringLiteral("order_by_clause")));
        Expect(QStringLiteral(")"));
    }

    // ( [PARTITION BY e, ...] [ORDER BY items [ROWS|RANGE frame]] )
    void AnalyticClause(XNode *over)
    {
        Expect(QStringLiteral("("));
        if (Accept(QStringLiteral("PARTITION"))) {
            Expect(QStringLiteral("BY"));
            XNode *partition = over->Add(QStringLiteral("partition_by_clause"));
            do
                partition->Add(Expression());
            while (Accept(QStringLiteral(",")));
        }
        if (Accept(QStringLiteral("ORDER"))) {
            Expect(QStringLiteral("BY"));
            OrderItems(over->Add(QStringLiteral("order_by_clause")));
            if (Is(QStringLiteral("ROWS")) || Is(QStringLiteral("RANGE"))) {
                XNode *window = over->Add(QStringLiteral("windowing_clause"));
                window->Attr(QStringLiteral("unit"), FTokens[FPos++].Upper);
                if (Accept(QStringLiteral("BETWEEN"))) {
                    window->Add(FrameBound(QStringLiteral("frame_start")));
                    Expect(QStringLiteral("AND"));
                    window->Add(FrameBound(QStringLiteral("frame_end")));
                } else {
                    window->Add(FrameBound(QStringLiteral("frame_start")));
                }
            }
        }
        Expect(QStringLiteral(")"));
    }

    // UNBOUNDED PRECEDING | UNBOUNDED FOLLOWING | CURRENT ROW | offset PRECEDING | offset FOLLOWING
    XPtr FrameBound(const QString &name)
    {
        XPtr bound = Make(name);
        QString kind;
        if (Accept(QStringLiteral("UNBOUNDED"))) {
            kind = QStringLiteral("UNBOUNDED ");
        } else if (Accept(QStringLiteral("CURRENT"))) {
            Expect(QStringLiteral("ROW"));
            bound->Attr(QStringLiteral("bound"), QStringLiteral("CURRENT ROW"));
            return bound;
        } else {
            bound->Add(As(Concatenation(), QStringLiteral("offset_expr")));
        }
        if (Accept(QStringLiteral("PRECEDING"))) {
            kind += QStringLiteral("PRECEDING");
        } else {
            Expect(QStringLiteral("FOLLOWING"));
            kind += QStringLiteral("FOLLOWING");
        }
        bound->Attr(QStringLiteral("bound"), kind);
        return bound;
    }

    XPtr SpecialForm(const QString &upper)
    {
        ++FPos;
        Expect(QStringLiteral("("));
        XPtr node;
        if (upper == u"TRIM") {
            node = Call(QStringLiteral("TRIM"), QStringLiteral("trim_t"));
            XNode *trim = node->Kids[0]->Kids[0]->Add(QStringLiteral("trim_function"));
            // TRIM([LEADING|TRAILING|BOTH] [character] FROM source) keeps which side and what
            // it trims.
            if (Is(QStringLiteral("LEADING")) || Is(QStringLiteral("TRAILING")) ||
                Is(QStringLiteral("BOTH")))
                trim->Attr(QStringLiteral("trim_spec"), FTokens[FPos++].Upper);
            XPtr first = Is(QStringLiteral("FROM")) ? nullptr : Expression();
            if (Accept(QStringLiteral("FROM"))) {
                if (first)
                    trim->Add(As(std::move(first), QStringLiteral("trim_character")));
                first = Expression();
            } else if (!GetAttr(*trim, QStringLiteral("trim_spec")).isEmpty()) {
                Fail(QStringLiteral("\"FROM\""));
            }
            trim->Add(As(std::move(first), QStringLiteral("source_expr")));
        } else if (upper == u"EXTRACT") {
            node = Call(QStringLiteral("EXTRACT"), QStringLiteral("extract_t"));
            XNode *extract = node->Kids[0]->Kids[0]->Add(QStringLiteral("extract_function"));
            extract->Add(QStringLiteral("time"), Identifier().toUpper());
            Expect(QStringLiteral("FROM"));
            extract->Add(Expression());
        } else {
            node = Call(QStringLiteral("CAST"), QStringLiteral("cast_t"));
            XNode *cast = node->Kids[0]->Kids[0]->Add(QStringLiteral("cast_function"));
            cast->Add(Expression());
            Expect(QStringLiteral("AS"));
            cast->Add(DataTypeElement());
        }
        Expect(QStringLiteral(")"));
        return node;
    }

    XPtr CaseExpression()
    {
        Expect(QStringLiteral("CASE"));
        XPtr node = Make(QStringLiteral("expression"));
        node->Attr(QStringLiteral("expr_type"), QStringLiteral("case_t"));
        XNode *caseNode = node->Add(QStringLiteral("case_expr"));
        if (!Is(QStringLiteral("WHEN")))
            caseNode->Add(As(Expression(), QStringLiteral("input_expression")));
        while (Accept(QStringLiteral("WHEN"))) {
            XNode *clause = caseNode->Add(QStringLiteral("when_then_clause"));
            clause->Add(As(Condition(), QStringLiteral("search_expression")));
            Expect(QStringLiteral("THEN"));
            clause->Add(As(Expression(), QStringLiteral("result_expression")));
        }
        if (caseNode->Kids.empty() || caseNode->Kids.back()->Name != u"when_then_clause")
            Fail(QStringLiteral("WHEN"));
        if (Accept(QStringLiteral("ELSE")))
            caseNode->Add(As(Expression(), QStringLiteral("else_expression")));
        Expect(QStringLiteral("END"));
        return node;
    }

    std::vector<TToken> FTokens;
    size_t FPos = 0;
    int FDepth = 0;
    bool FInQuery = false;
};

// XML 1.0 carries no control characters but tab and line breaks, and no noncharacters or lone
// surrogates, so a text with any of them cannot go into the tree.
void CheckCharacters(const QString &source)
{
    int line = 1, column = 1;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const char16_t c = source.at(i).unicode();
        bool bad =
            (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
        if (QChar::isHighSurrogate(c)) {
            bad = i + 1 >= source.size() || !QChar::isLowSurrogate(source.at(i + 1).unicode());
            if (!bad)
                ++i;
        } else if (QChar::isLowSurrogate(c)) {
            bad = true;
        }
        if (bad)
            throw TParseError{line, column, QStringLiteral("a character that XML can carry")};
        if (c == u'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

} // namespace

QString ParseToXml(const QString &source)
{
    try {
        CheckCharacters(source);
        TParser parser(TLexer(source).Tokens());
        const XPtr root = parser.Script();
        QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        out.reserve(out.size() + WrittenSize(*root));
        Write(*root, out);
        return out;
    } catch (const TParseError &error) {
        return QStringLiteral("ERROR: line %1, column %2: expected %3\n")
            .arg(error.Line)
            .arg(error.Column)
            .arg(error.Expected);
    }
}

} // namespace OraParser
