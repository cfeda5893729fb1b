// The tables the translator knows, from the CREATE TABLE statements of the sources it is given:
// their columns decide what a name inside SQL is (Oracle takes a column of the statement's
// tables before a local, a parameter, a package global or a routine of the same name) and how a
// CHAR column compares and joins text.

#include "framework/sqltools/OraToPGTools.h"

namespace {

bool IsCharType(const QString &oracleType)
{
    return !oracleType.isEmpty() && MapOracleType(oracleType).startsWith(u"char(");
}

} // namespace

void TOracleToPostGre::RecordTable(TXmlElement aNode)
{
    const TXmlNode *table = ChildOf(aNode, QStringLiteral("create_table_statement"));
    const QString name =
        ChildText(table, QStringLiteral("table_name"), QStringLiteral("full_name")).toUpper();
    if (name.isEmpty())
        return;
    QList<std::pair<QString, QString>> columns;
    for (const TXmlNode *column = ChildOf(table, QStringLiteral("column_definition")); column;
         column = column->NextSibling())
        if (column->Name() == u"column_definition")
            columns.append(
                {ChildText(column, QStringLiteral("column_name"), QStringLiteral("full_name"))
                     .remove(u'"')
                     .toUpper(),
                 ChildText(column, QStringLiteral("datatype"), QStringLiteral("value"))});
    // A schema's table is named without its schema too, as statements name it.
    FTables.insert(name, columns);
    FTables.insert(name.section(u'.', -1), columns);
}

void TOracleToPostGre::RecordTables()
{
    FXmlDoc->Document.LoadFromUtf8(FXmlDoc->Text());
    for (const TXmlNode *node = ChildOf(FXmlDoc->Document.Root(), QStringLiteral("statement"));
         node; node = node->NextSibling())
        if (GetNodeAttribute(node, QStringLiteral("type")) == u"sstcreatetable")
            RecordTable(node);
}

void TOracleToPostGre::PerformCreateTable(TXmlElement aNode)
{
    RecordTable(aNode);
    const TXmlNode *table = ChildOf(aNode, QStringLiteral("create_table_statement"));
    QStringList ora, pg;
    for (const TXmlNode *item = table ? table->FirstChild() : nullptr; item;
         item = item->NextSibling()) {
        const QString rest = ChildText(item, QStringLiteral("rest"));
        if (item->Name() == u"table_constraint") {
            ora << rest;
            pg << rest;
        } else if (item->Name() == u"column_definition") {
            const QString column =
                ChildText(item, QStringLiteral("column_name"), QStringLiteral("full_name"));
            const QString type =
                ChildText(item, QStringLiteral("datatype"), QStringLiteral("value"));
            // What follows the type (a default, NOT NULL, a key) reads alike in both dialects or
            // is refused by the server.
            ora << (column + u' ' + type + u' ' + rest).trimmed();
            pg << (column + u' ' + MapOracleType(type) + u' ' + rest).trimmed();
        }
    }
    const QString head =
        QStringLiteral("CREATE TABLE ") +
        ChildText(table, QStringLiteral("table_name"), QStringLiteral("full_name")) +
        QStringLiteral(" (");
    AddLines(head + ora.join(QStringLiteral(", ")) + QStringLiteral(");"),
             head + pg.join(QStringLiteral(", ")) + QStringLiteral(");"));
}

QStringList TableNamesOf(TXmlElement fromItem)
{
    QStringList names;
    const QString type = GetNodeAttribute(fromItem, QStringLiteral("type"));
    if (type == u"join") {
        const TXmlNode *joined = ChildOf(fromItem, QStringLiteral("joined_table"));
        names << TableNamesOf(ChildOf(joined, QStringLiteral("first_table_reference")))
              << TableNamesOf(ChildOf(joined, QStringLiteral("second_table_reference")));
    } else if (type == u"objectname") {
        names << ChildText(ChildOf(fromItem, QStringLiteral("named_table_reference")),
                           QStringLiteral("table_name"), QStringLiteral("full_name"))
                     .trimmed()
                     .remove(u'"')
                     .toUpper();
    } else {
        // A sub-query's columns are its select list's, which no table names: not known.
        names << QString();
    }
    return names;
}

TOracleToPostGre::TColumnLookup TOracleToPostGre::LookupColumn(const QString &name,
                                                               QString &type) const
{
    type.clear();
    const QString upper = name.trimmed().remove(u'"').toUpper();
    bool unknown = false;
    for (qsizetype s = FSqlScopes.size() - 1; s >= 0; --s)
        for (const QString &table : FSqlScopes[s]) {
            if (table == u"DUAL")
                continue;
            const auto found = FTables.constFind(table);
            if (found == FTables.cend()) {
                unknown = true;
                continue;
            }
            for (const auto &[column, columnType] : *found)
                if (column == upper) {
                    type = columnType;
                    return TColumnLookup::Column;
                }
        }
    return unknown ? TColumnLookup::Unknown : TColumnLookup::NotColumn;
}

bool TOracleToPostGre::HasColumn(const QString &table, const QString &column) const
{
    const auto found = FTables.constFind(table);
    if (found == FTables.cend())
        return false;
    for (const auto &[name, type] : *found)
        if (name == column)
            return true;
    return false;
}

bool TOracleToPostGre::IsCharOperand(TXmlElement aNode)
{
    const QString exprType = GetNodeAttribute(aNode, QStringLiteral("expr_type"));
    if (exprType == u"parenthesis_t")
        return IsCharOperand(ChildOf(ChildOf(aNode, QStringLiteral("parenthesis_expr")),
                                     QStringLiteral("first_expr")));
    if (exprType != u"simple_object_name_t")
        return false;
    const QString name = ChildText(ChildOf(aNode, QStringLiteral("column_referenced_expr")),
                                   QStringLiteral("objectName"), QStringLiteral("full_name"))
                             .trimmed();
    return IsCharType(NameType(name));
}

QString TOracleToPostGre::NameType(const QString &name)
{
    // Inside SQL a column of the statement's tables comes first; a qualified name is looked up
    // by its column alone.
    QString type;
    if (!FSqlScopes.isEmpty() &&
        LookupColumn(name.section(u'.', -1), type) == TColumnLookup::Column)
        return type;
    return DeclaredType(name);
}

QString TOracleToPostGre::DeclaredType(const QString &name)
{
    QString type = FRoutineLocalTypes.value(name.trimmed().toUpper());
    QString package;
    if (type.isEmpty())
        FindPackageGlobal(name, type, package);
    // A field of a record of a table's %ROWTYPE has the column's type.
    if (type.isEmpty() && name.count(u'.') == 1) {
        const QString record =
            FRoutineLocalTypes.value(name.section(u'.', 0, 0).trimmed().toUpper());
        if (const qsizetype at = record.indexOf(QStringLiteral("%ROWTYPE"), 0, Qt::CaseInsensitive);
            at > 0)
            type = ColumnType(record.left(at), name.section(u'.', 1));
    }
    // %TYPE takes the type of the column, or of the local or global, it names.
    for (int depth = 0; depth < 8; ++depth) {
        const qsizetype at = type.indexOf(QStringLiteral("%TYPE"), 0, Qt::CaseInsensitive);
        if (at <= 0)
            break;
        const QString anchor = type.left(at).trimmed();
        type = anchor.contains(u'.')
                   ? ColumnType(anchor.section(u'.', -2, -2), anchor.section(u'.', -1))
                   : QString();
        if (type.isEmpty()) {
            type = FRoutineLocalTypes.value(anchor.toUpper());
            if (type.isEmpty())
                FindPackageGlobal(anchor, type, package);
        }
    }
    return type;
}

QString TOracleToPostGre::ColumnType(const QString &table, const QString &column) const
{
    const QString upper = column.trimmed().remove(u'"').toUpper();
    for (const auto &[name, type] : FTables.value(table.trimmed().remove(u'"').toUpper()))
        if (name == upper)
            return type;
    return {};
}

void TOracleToPostGre::WarnNameNotKnown(const QString &name, const QString &what)
{
    WarnNotTranslated(name + QStringLiteral(": coloana sau ") + what +
                      QStringLiteral(" (coloanele tabelei necunoscute)"));
}
