#pragma once
// Pieces of parse trees for the translator's tests, written as the parser agent writes them,
// and a translator whose tables the tests fill.

#include "framework/data/KvxDBTables.h"
#include "framework/sqltools/OraToPGTools.h"

#include <QStringList>

namespace OraToPGFixture {

// An expression the translator takes as it stands.
inline QString Token(const QString &text, const QString &element = QStringLiteral("expression"))
{
    return QStringLiteral(
               "<%1 expr_type=\"simple_source_token_t\"><unknown_expr>%2</unknown_expr></%1>")
        .arg(element, text.toHtmlEscaped());
}

// A call element (the "functionCall_expr" of an expression); args null means no argument list.
inline QString Call(const QString &name, const QStringList *args,
                    const QString &type = QStringLiteral("unknown_t"), const QString &extra = {})
{
    QString xml = QStringLiteral("<functionCall_expr><functionCall type=\"%1\"><functionName>"
                                 "<full_name>%2</full_name></functionName>")
                      .arg(type, name);
    if (args) {
        xml += QStringLiteral("<generic_function><functionArgs>");
        for (const QString &arg : *args)
            xml += Token(arg);
        xml += QStringLiteral("</functionArgs></generic_function>");
    }
    return xml + extra + QStringLiteral("</functionCall></functionCall_expr>");
}

// An analytic window: PARTITION BY the keys, ORDER BY one key, ROWS from offset rows back to
// the current one.
inline QString Window(const QStringList &partition, const QString &key, const QString &order,
                      const QString &offset)
{
    QString xml = QStringLiteral("<over_clause><partition_by_clause>");
    for (const QString &item : partition)
        xml += Token(item);
    return xml +
           QStringLiteral("</partition_by_clause><order_by_clause><order_by_item "
                          "sort_order=\"%1\">")
               .arg(order) +
           Token(key, QStringLiteral("sort_key")) +
           QStringLiteral("</order_by_item></order_by_clause><windowing_clause unit=\"ROWS\">"
                          "<frame_start bound=\"PRECEDING\">") +
           Token(offset, QStringLiteral("offset_expr")) +
           QStringLiteral("</frame_start><frame_end bound=\"CURRENT ROW\"/></windowing_clause>"
                          "</over_clause>");
}

inline void AddFunction(TOracleToPostGre &t, const QString &schema, const QString &package,
                        const QString &name, int pgParams, const QString &kind,
                        const QString &outParams = {}, const QString &global = {},
                        const QString &tipData = {})
{
    for (TKvxDBMemTable *table : {t.FFunctii.get(), t.FFunctiiSet.get()}) {
        table->Append();
        table->FieldByName(QStringLiteral("NumeSkema"))->SetAsString(schema);
        table->FieldByName(QStringLiteral("NumePacket"))->SetAsString(package);
        table->FieldByName(QStringLiteral("NumeFunctie"))->SetAsString(name);
        table->FieldByName(QStringLiteral("NumeOriginal"))->SetAsString(name);
        table->FieldByName(QStringLiteral("PGParams"))->SetAsInteger(pgParams);
        table->FieldByName(QStringLiteral("TipObiect"))->SetAsString(kind);
        table->FieldByName(QStringLiteral("ExistaInOracle"))->SetAsInteger(global.isEmpty());
        table->FieldByName(QStringLiteral("NumeVarGlobala"))->SetAsString(global);
        table->FieldByName(QStringLiteral("TipData"))->SetAsString(tipData);
        table->FieldByName(QStringLiteral("OutParams"))->SetAsString(outParams);
        table->Post();
    }
}

inline void AddGlobal(TOracleToPostGre &t, const QString &name, const QString &type)
{
    t.FVarGlobale->Append();
    t.FVarGlobale->FieldByName(QStringLiteral("Nume"))->SetAsString(name.toUpper());
    t.FVarGlobale->FieldByName(QStringLiteral("NumeOriginal"))->SetAsString(name);
    t.FVarGlobale->FieldByName(QStringLiteral("TipData"))->SetAsString(type);
    t.FVarGlobale->Post();
}

// The call element translated as an expression, or as a statement of its own.
inline TStringResult TranslateCall(TOracleToPostGre &t, const QString &callXml,
                                   bool isStatement = false)
{
    TXmlDocument doc;
    doc.LoadFromText(callXml);
    QString type, builtIn, aggregate;
    return t.TranslateFunctionCall(doc.Root(), isStatement, type, builtIn, aggregate);
}

// Walks statements given as XML under a root element.
inline void Walk(TOracleToPostGre &t, const QString &statements)
{
    t.FXmlDoc->Xml =
        (QStringLiteral("<sqlscript>") + statements + QStringLiteral("</sqlscript>")).toUtf8();
    t.XmlToPostgres();
}

inline QStringList Lines(const TStrings &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Strings(i);
    return out;
}

} // namespace OraToPGFixture
