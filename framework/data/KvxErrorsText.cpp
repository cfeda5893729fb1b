#include "framework/data/KvxErrorsText.h"

#include <QRegularExpression>
#include <QStringList>

namespace KvxErrorsText {

namespace {

const QString ReferencesSentence =
    QStringLiteral("Exista referinte in baza de date la aceasta inregistrare !");

void RemoveFirst(QString &text, const QString &part)
{
    if (const qsizetype at = text.indexOf(part); at >= 0)
        text.remove(at, part.size());
}

// The server's application errors carry their text between bars: "|" + one filler character
// + the message + "|" + whatever follows.
QString ApplicationErrorText(const QString &stripped, const QString &numbered)
{
    const qsizetype firstBar = stripped.indexOf(u'|');
    if (firstBar < 0)
        return numbered;
    QString text = stripped.mid(firstBar + 2);
    if (const qsizetype nextBar = text.indexOf(u'|'); nextBar >= 0)
        text.truncate(nextBar);
    return text;
}

// The constraint's name in a PostgreSQL refusal: from after the double quote that opens
// "fk_" up to the double quote followed by the words on table.
QString PgConstraintName(const QString &msg)
{
    const qsizetype open = msg.indexOf(QStringLiteral("\"fk_"));
    if (open < 0)
        return {};
    const qsizetype close = msg.indexOf(QStringLiteral("\" on table"), open + 1);
    if (close < 0)
        return {};
    return msg.mid(open + 1, close - open - 1);
}

// A line of PostgreSQL's report after its primary message: a field name and a colon with two
// blanks ("DETAIL:  ", "CONTEXT:  ", in the server's language), or "LINE n: " under a statement.
bool IsPgReportField(QStringView line)
{
    static const QRegularExpression field(QStringLiteral("^\\S+:  |^\\S+ \\d+: "));
    return field.match(line).hasMatch();
}

// The server's own words for a refusal a constraint names, in the framework's sentences.
QString PgConstraintSentence(const QString &sqlState, const QString &constraint)
{
    if (constraint.isEmpty())
        return {};
    QString sentence;
    if (sqlState == QLatin1String("23505"))
        sentence = QStringLiteral("Exista deja o inregistrare cu aceasta valoare !");
    else if (sqlState == QLatin1String("23514"))
        sentence = QStringLiteral("Valoarea nu respecta o regula a bazei de date !");
    else
        return {};
    return sentence + QStringLiteral("\r(") + constraint.toUpper() + u')';
}

} // namespace

QString PgPrimaryMessage(const QString &msg)
{
    const QStringList lines = msg.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.isEmpty() || !IsPgReportField(lines.first()))
        return msg;
    QStringList primary{lines.first().section(QStringLiteral(":  "), 1)};
    for (qsizetype i = 1; i < lines.size() && !IsPgReportField(lines[i]); ++i)
        primary << lines[i];
    return primary.join(u'\r').trimmed();
}

TServerError FormatServerError(const QString &message, bool savingRecord)
{
    TServerError error;
    error.Stripped = message;
    RemoveFirst(error.Stripped, QStringLiteral("[FireDAC]"));
    RemoveFirst(error.Stripped, QStringLiteral("[Phys]"));
    RemoveFirst(error.Stripped, QStringLiteral("[Ora] "));
    error.Text = error.Stripped;
    if (!error.Stripped.startsWith(QLatin1String("ORA-"), Qt::CaseInsensitive))
        return error;

    const QString rest = error.Stripped.mid(4);
    const qsizetype colon = rest.indexOf(u':');
    int code = -1;
    QString text = rest;
    if (colon >= 0) {
        bool ok = false;
        code = rest.left(colon).toInt(&ok);
        if (!ok)
            code = -1;
        text = rest.mid(colon + 1);
    }
    error.Text =
        QStringLiteral("Oracle Error: ") + QString::number(code) + QStringLiteral(" - ") + text;
    if (code == 54)
        error.Text =
            savingRecord
                ? QStringLiteral("Aceasta salvare incearca sa actualizeze unele "
                                 "documente care acum sunt blocate pentru editare")
                : QStringLiteral("Aceasta inregistrare este blocata si nu poate fi editata ");
    else if (code == 20999)
        error.Text = ApplicationErrorText(error.Stripped, error.Text);
    return error;
}

QString TimeOutText(const QString &msg, const QString &sqlState)
{
    static const QString lockPhrase =
        QStringLiteral("Inregistrarea este editata de un alt utilizator");
    if (sqlState == u"55P03")
        return msg.startsWith(lockPhrase) ? msg : lockPhrase;
    if (sqlState == u"57014")
        return QStringLiteral("Serverul nu a raspuns in timpul stabilit, iar operatia a fost "
                              "oprita.#Ce nu s-a salvat a ramas in forma: incercati din nou.");
    return {};
}

QString CommitUnknownText()
{
    return QStringLiteral("Legatura cu serverul s-a pierdut dupa ce salvarea a fost trimisa: "
                          "serverul poate sa o fi pastrat.#Valorile tastate au ramas in forma. "
                          "Salvati din nou cand serverul raspunde: salvarea afla intai daca "
                          "serverul a pastrat-o si nu scrie o a doua copie.");
}

QString LockCommitUnknownText()
{
    return QStringLiteral("Legatura cu serverul s-a pierdut in timp ce inregistrarea era blocata "
                          "pentru editare: serverul poate sa fi pastrat blocarea.#Nu s-a salvat "
                          "nimic din ce ati tastat; valorile au ramas in forma. Incercati din nou "
                          "cand serverul raspunde: blocarea este luata din nou.");
}

bool IsServerUnreachableState(const QString &sqlState)
{
    return sqlState.startsWith(QStringLiteral("08")) || sqlState == u"57P01" ||
           sqlState == u"57P02" || sqlState == u"57P03";
}

int OracleErrorCode(const QString &msg)
{
    const QString rest = msg.mid(13);
    const qsizetype dash = rest.indexOf(u'-');
    if (dash < 0)
        return 0;
    bool ok = false;
    const int code = rest.left(dash).trimmed().toInt(&ok);
    return ok ? code : 0;
}

QString TranslateDBError(const QString &msg, bool postgreSQL, const QString &sqlState,
                         const QString &constraint)
{
    if (postgreSQL) {
        QString name;
        if (!sqlState.isEmpty()) {
            const QString timeOut = TimeOutText(msg, sqlState);
            if (!timeOut.isEmpty())
                return timeOut;
            if (const QString sentence = PgConstraintSentence(sqlState, constraint);
                !sentence.isEmpty())
                return sentence;
            if (sqlState != QLatin1String("23503"))
                return PgPrimaryMessage(msg);
            if (constraint.startsWith(QLatin1String("fk_")))
                name = constraint;
        } else {
            if (!msg.toUpper().contains(QLatin1String("ERROR")) ||
                !msg.toLower().contains(QLatin1String("update or delete")))
                return PgPrimaryMessage(msg);
            name = PgConstraintName(msg);
        }
        QString result = ReferencesSentence;
        if (!name.isEmpty())
            result += QStringLiteral("\r(") + name.toUpper() + u')';
        return result;
    }

    if (!msg.toUpper().startsWith(QLatin1String("ORACLE ERROR:")))
        return msg;
    switch (OracleErrorCode(msg)) {
    case 2292: {
        QString result = ReferencesSentence;
        const qsizetype open = msg.indexOf(u'(');
        const qsizetype close = open < 0 ? -1 : msg.indexOf(u')', open + 1);
        if (close >= 0)
            result += u'\r' + msg.mid(open, close - open + 1);
        return result;
    }
    case 60:
        return QStringLiteral("A aparut un conflict cu o alta tranzactie la salvarea "
                              "documentului.\rIncearca din nou");
    case 20200:
        return QStringLiteral("Exista voucher generat! Nu se poate sterge documentul.");
    default:
        return msg;
    }
}

} // namespace KvxErrorsText
