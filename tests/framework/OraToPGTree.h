#pragma once
// Expressions and queries of the parse tree written by hand for the translator's tests. An
// expression is made under the placeholder element ROLE and takes its role (first_expr,
// condition, ...) when it is placed.

#include <QString>
#include <QStringList>

namespace OraToPGTree {

inline QString As(const QString &role, const QString &xml)
{
    QString out = xml;
    out.replace(0, 5, u'<' + role);
    out.chop(7);
    return out + QStringLiteral("</") + role + u'>';
}

inline QString Expr(const QString &type, const QString &inner)
{
    return QStringLiteral("<ROLE expr_type=\"%1\">").arg(type) + inner + QStringLiteral("</ROLE>");
}

inline QString Name(const QString &name, const QString &objectType = QStringLiteral("column"))
{
    const QString part = name.section(u'.', -1);
    return Expr(QStringLiteral("simple_object_name_t"),
                QStringLiteral("<column_referenced_expr><objectName object_type=\"%1\"><part_name>"
                               "%2</part_name><full_name>%3</full_name></objectName>"
                               "</column_referenced_expr>")
                    .arg(objectType, part, name));
}

inline QString Const(const QString &value)
{
    return Expr(
        QStringLiteral("simple_constant_t"),
        QStringLiteral("<constant_expr><literal><value>%1</value></literal></constant_expr>")
            .arg(value.toHtmlEscaped()));
}

// A two-operand element: type, its child element, the operator and the operands.
inline QString Binary(const QString &type, const QString &child, const QString &op,
                      const QString &first, const QString &second, const QString &attributes = {})
{
    QString inner = u'<' + child;
    if (!op.isEmpty())
        inner += QStringLiteral(" operator=\"%1\"").arg(op.toHtmlEscaped());
    inner += attributes + u'>';
    if (!first.isEmpty())
        inner += As(QStringLiteral("first_expr"), first);
    if (!second.isEmpty())
        inner += As(QStringLiteral("second_expr"), second);
    return Expr(type, inner + QStringLiteral("</") + child + u'>');
}

inline QString Concat(const QString &a, const QString &b)
{
    return Binary(QStringLiteral("concatenate_t"), QStringLiteral("binary_expr"),
                  QStringLiteral("||"), a, b);
}

inline QString And(const QString &a, const QString &b)
{
    return Binary(QStringLiteral("logical_and_t"), QStringLiteral("binary_expr"),
                  QStringLiteral("AND"), a, b);
}

inline QString Compare(const QString &op, const QString &a, const QString &b)
{
    return Expr(QStringLiteral("simple_comparison_t"),
                QStringLiteral("<comparison_expr type=\"%1\">").arg(op.toHtmlEscaped()) +
                    As(QStringLiteral("first_expr"), a) + As(QStringLiteral("second_expr"), b) +
                    QStringLiteral("</comparison_expr>"));
}

inline QString List(const QStringList &items)
{
    QString inner = QStringLiteral("<list_expr><expression_list>");
    for (const QString &item : items)
        inner += As(QStringLiteral("expression"), item);
    return Expr(QStringLiteral("list_t"), inner + QStringLiteral("</expression_list></list_expr>"));
}

// A query block's elements around a query_expression, as a select statement holds it.
inline QString Query(const QString &block, bool parenthesised = false)
{
    return QStringLiteral("<query_expression%1><query_specification>")
               .arg(parenthesised ? QStringLiteral(" is_parenthesis=\"TRUE\"") : QString()) +
           block + QStringLiteral("</query_specification></query_expression>");
}

inline QString Column(const QString &expression, const QString &alias = {})
{
    QString xml = QStringLiteral("<result_column>") + As(QStringLiteral("expression"), expression);
    if (!alias.isEmpty())
        xml += QStringLiteral("<alias_clause><object_name><full_name>%1</full_name></object_name>"
                              "</alias_clause>")
                   .arg(alias);
    return xml + QStringLiteral("</result_column>");
}

inline QString Table(const QString &name)
{
    return QStringLiteral("<table_reference type=\"objectname\"><named_table_reference>"
                          "<table_name><full_name>%1</full_name></table_name>"
                          "</named_table_reference></table_reference>")
        .arg(name);
}

inline QString From(const QString &items)
{
    return QStringLiteral("<from_clause>") + items + QStringLiteral("</from_clause>");
}

inline QString Where(const QString &condition)
{
    return QStringLiteral("<where_clause>") + As(QStringLiteral("condition"), condition) +
           QStringLiteral("</where_clause>");
}

inline QString OrderBy(const QString &key, const QString &order = QStringLiteral("none"))
{
    return QStringLiteral("<order_by_clause><order_by_item sort_order=\"%1\">").arg(order) +
           As(QStringLiteral("sort_key"), Name(key)) +
           QStringLiteral("</order_by_item></order_by_clause>");
}

inline QString IntoList(const QStringList &names)
{
    QString xml = QStringLiteral("<into_list>");
    for (const QString &name : names)
        xml += As(QStringLiteral("expression"), Name(name, QStringLiteral("unknown")));
    return xml + QStringLiteral("</into_list>");
}

} // namespace OraToPGTree
