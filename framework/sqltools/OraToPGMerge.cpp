// MERGE: PostgreSQL gets a FOR loop over the source rows whose body updates the target and,
// when no row was updated, inserts one. The Oracle side re-renders the MERGE.

#include "framework/sqltools/OraToPGTools.h"

#include <utility>

namespace {

// The alias's name alone, without the AS that the clause may carry.
QString AliasName(const QString &aliasText)
{
    QString name = aliasText.trimmed();
    if (name.startsWith(QStringLiteral("AS "), Qt::CaseInsensitive))
        name = name.mid(3).trimmed();
    return name;
}

} // namespace

TStringResult TOracleToPostGre::AnalizaMerge(TXmlElement aNode)
{
    const TXmlNode *target = ChildOf(aNode, QStringLiteral("target_table"));
    const TXmlNode *source = ChildOf(aNode, QStringLiteral("source_table"));
    const TXmlNode *search = ChildOf(aNode, QStringLiteral("search_condition"));
    if (!target || !source || !search)
        return {};

    TStringResult T;
    QString aliasTarget;
    if (const TXmlNode *named = target->Child(QStringLiteral("named_table_reference")))
        T = GetTableReference(named, aliasTarget);

    TStringResult S;
    QString aliasSource;
    if (const TXmlNode *named = source->Child(QStringLiteral("named_table_reference"))) {
        S = GetTableReference(named, aliasSource);
        // Without an alias the table's own name qualifies the source's columns.
        if (aliasSource.isEmpty())
            aliasSource =
                ChildText(named, QStringLiteral("table_name"), QStringLiteral("full_name"));
        S.PG = QStringLiteral("( SELECT * FROM ") + S.PG + u')';
    } else if (const TXmlNode *query = source->Child(QStringLiteral("query_table_reference"))) {
        S = AnalizaSelect(query);
        if (const TXmlNode *alias = query->Child(QStringLiteral("alias_clause"))) {
            const TStringResult aliasText = GetAliasClause(alias);
            S.Ora += aliasText.Ora;
            aliasSource = AliasName(aliasText.PG);
        }
    }
    // The loop needs a record name even for a source written without one.
    if (aliasSource.isEmpty())
        aliasSource = NextGeneratedAlias();

    // The condition and the actions read the columns of the target and of the source (a
    // sub-query's are not known here), as a query's do.
    const QString targetName = ChildText(target->Child(QStringLiteral("named_table_reference")),
                                         QStringLiteral("table_name"), QStringLiteral("full_name"));
    const auto scopeName = [](const QString &table) {
        return table.trimmed().remove(u'"').toUpper();
    };
    const QString sourceName =
        scopeName(ChildText(source->Child(QStringLiteral("named_table_reference")),
                            QStringLiteral("table_name"), QStringLiteral("full_name")));
    const TSqlScope scope(FSqlScopes, {scopeName(targetName), sourceName});
    TFlagScope merge(FMerge, {scopeName(targetName), sourceName, aliasSource});

    const TStringResult C = GetCondition(search);

    TStringResult I;
    TStringResult U;
    // The actions' values go into the target's columns.
    TFlagScope setTable(FSetTable, targetName);
    for (int i = 0; i < aNode->ChildCount(); ++i) {
        const TXmlNode *action = aNode->ChildAt(i);
        if (action->Name() != u"merge_action")
            continue;
        if (const TXmlNode *insert = action->Child(QStringLiteral("merge_insert_action")))
            I = GetMergeInsert(insert, aliasTarget);
        if (const TXmlNode *update = action->Child(QStringLiteral("merge_update_action")))
            U = GetMergeUpdate(update, aliasTarget);
        // The loop updates and inserts unconditionally: an action's own condition and the
        // deletion after an update are not part of it.
        for (const auto &[element, words] :
             {std::pair{u"merge_update_action", u"WHEN MATCHED THEN UPDATE ... WHERE"},
              std::pair{u"merge_insert_action", u"WHEN NOT MATCHED THEN INSERT ... WHERE"}})
            if (ChildOf(action->Child(QString::fromUtf16(element)), QStringLiteral("where_clause")))
                WarnNotTranslated(QStringLiteral("MERGE ") + QString::fromUtf16(words));
        if (ChildOf(action->Child(QStringLiteral("merge_update_action")),
                    QStringLiteral("delete_where_clause")))
            WarnNotTranslated(QStringLiteral("MERGE ... DELETE WHERE"));
    }
    // Without an update action every source row would be inserted, matched or not.
    if (U.PG.isEmpty() && !I.PG.isEmpty())
        WarnNotTranslated(QStringLiteral("MERGE ... WHEN NOT MATCHED THEN INSERT"));

    FOraOutput->Add(QStringLiteral("MERGE INTO ") + T.Ora);
    FOraOutput->Add(QStringLiteral("USING ") + S.Ora);
    FOraOutput->Add(QStringLiteral("ON ( ") + C.Ora + QStringLiteral(" )"));
    FOraOutput->Add(I.Ora);
    FOraOutput->Add(U.Ora);

    if (FCursoareLoop && FCursoareLoop->IndexOf(aliasSource.toUpper()) < 0)
        FCursoareLoop->Add(aliasSource.toUpper());

    const auto strip = [](const QString &text, const QString &words) {
        return QString(text).remove(words, Qt::CaseInsensitive);
    };
    const QString insertWords = QStringLiteral("WHEN NOT MATCHED THEN INSERT");
    // Where the routine reads SQL%ROWCOUNT, the loop counts the rows it updates and inserts,
    // as Oracle counts a MERGE's rows, in a block of its own (no handler, no subtransaction).
    const bool counted = FRowCountRead && !FCurrentFunctionName.isEmpty();
    if (counted)
        FPGOutput->Add(QStringLiteral("DECLARE kxq_merged integer := 0; kxq_rows integer; BEGIN"));
    FPGOutput->Add(QStringLiteral("FOR ") + aliasSource + QStringLiteral(" IN ") + S.PG +
                   QStringLiteral(" LOOP"));
    const QString countRows = QStringLiteral(
        "GET DIAGNOSTICS kxq_rows = ROW_COUNT; kxq_merged := kxq_merged + kxq_rows;");
    if (!U.PG.isEmpty()) {
        FPGOutput->Add(QStringLiteral("UPDATE  ") + T.PG);
        FPGOutput->Add(strip(U.PG, QStringLiteral("WHEN MATCHED THEN UPDATE")));
        FPGOutput->Add(QStringLiteral("WHERE"));
        FPGOutput->Add(C.PG + u';');
        if (!I.PG.isEmpty()) {
            FPGOutput->Add(QStringLiteral("IF NOT FOUND THEN  "));
            FPGOutput->Add(QStringLiteral("  INSERT INTO ") + AddAliasAs(T.PG, aliasTarget));
            FPGOutput->Add(strip(I.PG, insertWords) + u';');
            FPGOutput->Add(QStringLiteral("END IF;  "));
        }
        if (counted)
            FPGOutput->Add(countRows);
    } else if (!I.PG.isEmpty()) {
        FPGOutput->Add(QStringLiteral("  INSERT INTO ") + T.PG);
        FPGOutput->Add(strip(I.PG, insertWords) + u';');
    }
    FPGOutput->Add(QStringLiteral("END LOOP;"));
    if (counted)
        FPGOutput->Add(QStringLiteral("kxq_rowcount := kxq_merged; END;"));
    return {};
}

TStringResult TOracleToPostGre::GetMergeInsert(TXmlElement aNode, const QString &aliasTarget)
{
    QStringList oraColumns, pgColumns;
    for (const TXmlNode *column = ChildOf(aNode->Child(QStringLiteral("column_list_reference")),
                                          QStringLiteral("objectName"));
         column; column = column->NextSibling()) {
        const QString name = ChildText(column, QStringLiteral("full_name"));
        if (name.isEmpty())
            continue;
        oraColumns << name;
        pgColumns << (aliasTarget.isEmpty() ? name
                                            : ReplaceFirst(name, aliasTarget + u'.', QString()));
    }
    QStringList oraValues, pgValues;
    for (const TXmlNode *value =
             ChildOf(aNode->Child(QStringLiteral("row_values")), QStringLiteral("expression"));
         value; value = value->NextSibling()) {
        TStringResult text = GetInfoExpresie(value, false);
        text.PG = ColumnValue(FSetTable, pgColumns.value(oraValues.size()), value, text.PG);
        if (const TXmlNode *alias = value->Child(QStringLiteral("alias_clause")))
            text.Append(GetAliasClause(alias));
        if (text.Ora.isEmpty())
            continue;
        oraValues << text.Ora;
        pgValues << text.PG;
    }
    const auto side = [](const QStringList &columns, const QStringList &values) {
        return QStringLiteral("WHEN NOT MATCHED THEN INSERT (") +
               columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               values.join(QStringLiteral(", ")) + QStringLiteral(") ");
    };
    return {side(oraColumns, oraValues), side(pgColumns, pgValues)};
}

TStringResult TOracleToPostGre::GetMergeUpdate(TXmlElement aNode, const QString &aliasTarget)
{
    TStringResult result;
    result.Append(QStringLiteral("WHEN MATCHED THEN UPDATE SET "));
    // Every assignment of the action, wherever it stands among the action's children.
    int position = 0;
    for (int i = 0; i < aNode->ChildCount(); ++i) {
        const TXmlNode *clause = aNode->ChildAt(i);
        if (clause->Name() != u"assignment_set_clause")
            continue;
        if (position++ > 0)
            result.Append(QStringLiteral(", "));
        const TStringResult assignment = GetInfoExpresie(clause, false);
        result.Ora += assignment.Ora;
        result.PG += StripAliasFromSet(assignment.PG, aliasTarget);
    }
    return result;
}
