/*
 * Turns a view design into tagged text and back. Writing builds one section per kind of fragment,
 * joins them into lines and picks an encoding that can hold the text. Reading evens out the line
 * ends, cuts sections out by their tags and passes joins and columns to decoders that split them
 * at SQL comment markers. A column's caption is stored apart from its expression and found again
 * by alias, so the two sections have to agree on aliases. The decoders append to the lists they
 * are given.
 */
#include "framework/data/ViewDesignFile.h"

#include "framework/data/KvxDBRoutines.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileSearch.h"
#include "platform/rtl/Files.h"

#include <QFile>
#include <QStringDecoder>

namespace ViewDesignFile {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Stands for a line break while sections are taken apart; as an SQL comment it can sit between the
// words of a fragment.
const QString kCr = QStringLiteral("/*cr*/");
// The comment in this marker and the next tells the writer's own separators from a "left join" in
// a sub-select or the comma in "Nvl(a, 0)", which must not split the text.
const QString kJoinMarker = QStringLiteral("/*lj*/ left join");
const QString kColumnMarker = QStringLiteral("/*lc*/,");
const QString kAs = QStringLiteral(" as ");

QString Between(QString &text, const QString &open, const QString &close)
{
    QString part;
    KvxDBRoutines::ExtractBetween(text, open, close, part);
    return part;
}

QString CrToLineBreaks(QString s)
{
    return s.replace(kCr, kCrLf, Qt::CaseInsensitive);
}

QString WithoutCr(QString s)
{
    return s.remove(kCr);
}

// Splits one join, without its marker, into a row. "clients c on c.id = v.id" has no sub-select,
// so the text up to the first blank is the table; in the remaining "c on c.id = v.id" the alias
// "c" ends at " on", and the condition starts 4 characters further on, at "c.id = v.id".
void DecodeJoin(QString x, QList<TDesignJoin> &rows)
{
    if (x.isEmpty())
        return;
    x = KvxDBRoutines::TrimText(x);
    const QString sub =
        CrToLineBreaks(Between(x, QStringLiteral("/*clj*/("), QStringLiteral(")/*clj*/")));
    QString table;
    if (sub.isEmpty()) {
        table = x.left(x.indexOf(u' ') + 1); // nothing when there is no blank
        x.remove(0, table.size());
    }
    x = KvxDBRoutines::TrimText(x);
    const qsizetype on = x.indexOf(QStringLiteral(" on"));
    const QString alias = on < 0 ? QString() : x.left(on);
    x = x.mid(on < 0 ? 3 : on + 4);
    rows.append({KvxDBRoutines::TrimText(WithoutCr(alias)),
                 KvxDBRoutines::TrimText(WithoutCr(table)),
                 KvxDBRoutines::TrimText(CrToLineBreaks(KvxDBRoutines::TrimText(x))),
                 KvxDBRoutines::TrimText(sub)});
}

// Splits one column into expression and alias and looks its caption up in display. "a.name as nm"
// gives "a.name" and "nm"; with "<nm Name nm>" in display, the text between "<nm " and " nm>" is
// the caption, "Name". Without a match the caption stays empty.
void DecodeColumn(QString x, const QString &display, QList<TDesignColumn> &rows)
{
    if (x.isEmpty())
        return;
    x = KvxDBRoutines::TrimText(x);
    // The alias is a plain name: the last " as " ends the expression, which may hold its own
    // (a cast).
    const qsizetype as = x.lastIndexOf(kAs);
    QString expression = as < 0 ? x : x.left(as);
    QString alias = as < 0 ? QString() : x.mid(as + kAs.size());
    QString caption;
    if (!display.isEmpty()) {
        const QString a = KvxDBRoutines::TrimText(alias);
        const QString open = u'<' + a + u' ';
        const QString close = u' ' + a + u'>';
        const qsizetype start = display.indexOf(open);
        if (start >= 0) {
            const qsizetype from = start + open.size();
            const qsizetype end = display.indexOf(close, from);
            if (end >= 0)
                caption = display.mid(from, end - from);
        }
    }
    for (QString *s : {&expression, &alias, &caption})
        if (*s == kCr)
            s->clear();
    if (expression.isEmpty() && alias.isEmpty() && caption.isEmpty())
        return;
    rows.append({KvxDBRoutines::TrimText(CrToLineBreaks(expression)),
                 KvxDBRoutines::TrimText(WithoutCr(alias)),
                 KvxDBRoutines::TrimText(WithoutCr(caption))});
}

// The lone CR after the opening tag is read back as a line end. The blank before the closing tag
// is the last character of the section, which decodeGeneratedSQLJoins leaves out.
QString Section(const QString &tag, const QString &text)
{
    return u'<' + tag + u'\r' + text + u' ' + tag + u'>';
}

} // namespace

QString getStringForSQLJoins(const QList<TDesignJoin> &joins)
{
    QString text;
    for (const TDesignJoin &join : joins) {
        // A half-filled row is left out, as it would give a join that is not valid SQL. With both
        // a table and a sub-select, the table is used.
        if (join.Alias.isEmpty() || join.JoinCond.isEmpty() ||
            (join.TableName.isEmpty() && join.SQL.isEmpty()))
            continue;
        const QString target = !join.TableName.isEmpty() ? join.TableName
                                                         : QStringLiteral("/*clj*/(") + join.SQL +
                                                               QStringLiteral(")/*clj*/");
        text += QStringLiteral(" /*lj*/ left join ") + target + u' ' + join.Alias +
                QStringLiteral(" on ") + join.JoinCond + u' ';
    }
    return text;
}

QString getStringForSuplimCols(const QList<TDesignColumn> &columns)
{
    QString text;
    for (const TDesignColumn &column : columns) {
        // An incomplete column adds an empty item, though its separator is still written once text
        // has begun. DecodeColumn adds no row for such a blank item, so it disappears on reading.
        const QString item = !column.Expression.isEmpty() && !column.Alias.isEmpty()
                                 ? column.Expression + kAs + column.Alias
                                 : QString();
        text += (text.isEmpty() ? QString() : QStringLiteral(" /*lc*/, ")) + item;
    }
    return text;
}

QString getStringForSuplimColsDisplay(const QList<TDesignColumn> &columns)
{
    QString text;
    for (const TDesignColumn &column : columns) {
        const QString alias = KvxDBRoutines::TrimText(column.Alias);
        const QString item = !column.Alias.isEmpty() && !column.Display.isEmpty()
                                 ? u'<' + alias + u' ' + KvxDBRoutines::TrimText(column.Display) +
                                       u' ' + alias + u'>'
                                 : QString();
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + item;
    }
    return text;
}

QString getStringForSuplimColsAlias(const QList<TDesignColumn> &columns)
{
    QStringList aliases;
    for (const TDesignColumn &column : columns)
        if (!column.Alias.isEmpty())
            aliases << column.Alias;
    return aliases.join(QStringLiteral(", "));
}

QString getStringForSuplimFilter(const QString &filter)
{
    return KvxDBRoutines::TrimText(filter);
}

QStringList getStringForDesignFile(const TViewDesign &design)
{
    return {
        Section(QStringLiteral("SuplimJoins"), getStringForSQLJoins(design.Joins)),
        Section(QStringLiteral("SuplimCols"), getStringForSuplimCols(design.Columns)),
        Section(QStringLiteral("SuplimColsDisplay"), getStringForSuplimColsDisplay(design.Columns)),
        Section(QStringLiteral("SuplimColsAlias"), getStringForSuplimColsAlias(design.Columns)),
        Section(QStringLiteral("SuplimFilter"), getStringForSuplimFilter(design.Filters.value(0))),
    };
}

QByteArray EncodeDesignFile(const TViewDesign &design)
{
    const QString text = getStringForDesignFile(design).join(kCrLf) + kCrLf;
    // Counting tells replaced characters from typed ones: a text with one "?" of its own and one
    // character outside the code page encodes to two, so 2 differs from 1 and UTF-8 is used.
    const QByteArray legacy = EncodeLegacyText(text);
    // The code page writes "?" for what it cannot hold.
    if (legacy.count('?') == text.count(u'?'))
        return legacy;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString DecodeDesignFile(const QByteArray &bytes)
{
    return DecodeLegacyText(bytes);
}

QString DesignFileName(const QString &configFolder, const QString &viewName, bool isCustomForm,
                       const QString &company)
{
    QString name = configFolder + viewName + QStringLiteral("_Design");
    if (!isCustomForm)
        name += u'_' + company;
    return name;
}

void writeDesignToFile(const QString &fileName, const TViewDesign &design)
{
    AtomicWriteFile(fileName, EncodeDesignFile(design));
}

bool readDesignText(const QString &text, TViewDesign &design)
{
    // Lines end at CR, LF or CR LF; each is then ended by CR LF again.
    QString t = text;
    // CR LF has to go first; replacing the lone CR before it would turn each CR LF into two line
    // ends.
    t.replace(kCrLf, QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    if (t.isEmpty())
        return false;
    if (!t.endsWith(u'\n'))
        t += u'\n';
    t.replace(QStringLiteral("\n"), kCrLf);

    design.Filters << KvxDBRoutines::TrimText(
        Between(t, QStringLiteral("<SuplimFilter"), QStringLiteral("SuplimFilter>"))
            .replace(kCrLf, QStringLiteral(" ")));
    t.replace(kCrLf, kCr);
    decodeGeneratedSQLJoins(
        Between(t, QStringLiteral("<SuplimJoins"), QStringLiteral("SuplimJoins>")), design.Joins);
    // The SuplimColsAlias section is not read: the aliases come from the columns themselves, and
    // the captions are matched to them.
    const QString display =
        Between(t, QStringLiteral("<SuplimColsDisplay"), QStringLiteral("SuplimColsDisplay>"));
    decodeSuplimCols(Between(t, QStringLiteral("<SuplimCols"), QStringLiteral("SuplimCols>")),
                     display, design.Columns);
    return true;
}

bool readDesignFromFile(const QString &fileName, TViewDesign &design)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    return readDesignText(DecodeDesignFile(file.readAll()), design);
}

void decodeGeneratedSQLJoins(QString joins, QList<TDesignJoin> &rows)
{
    // Each pass removes one join together with its marker, so the following marker moves up to p
    // and the loop ends when none is left.
    while (!joins.isEmpty()) {
        const qsizetype p = joins.indexOf(kJoinMarker);
        if (p < 0)
            return;
        const qsizetype next = joins.indexOf(kJoinMarker, p + 1);
        // Without a next marker the last character (the writer's closing blank) is left out.
        const qsizetype end = next < 0 ? joins.size() - 1 : next;
        // With the marker at the very end of the text, end lies one before from; the length is
        // then held at 0 and DecodeJoin adds nothing.
        const qsizetype from = p + kJoinMarker.size();
        DecodeJoin(joins.mid(from, qMax<qsizetype>(end - from, 0)), rows);
        joins.remove(p, end - p);
    }
}

void decodeSuplimCols(QString columns, const QString &display, QList<TDesignColumn> &rows)
{
    if (columns.isEmpty())
        return;
    for (qsizetype at = columns.indexOf(kColumnMarker); at >= 0;
         at = columns.indexOf(kColumnMarker)) {
        DecodeColumn(columns.left(at), display, rows);
        columns.remove(0, at + kColumnMarker.size());
    }
    // The last column has no marker after it, so it is what remains here.
    DecodeColumn(columns, display, rows);
}

QStringList DesignImportList(const QString &configFolder, const QString &viewName,
                             const QString &company)
{
    // Both sides are compared in upper case, so the company is recognised however the file name is
    // written.
    const QString own = u'_' + company.toUpper();
    QStringList names;
    for (const QString &name : FindFiles(configFolder, viewName + QStringLiteral("_Design_*")))
        if (!name.toUpper().contains(own))
            names << name;
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace ViewDesignFile
