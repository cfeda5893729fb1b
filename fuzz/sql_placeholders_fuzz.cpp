// Feeds arbitrary text to the placeholder routines of the data layer: the owner prefix, the
// browse-form expansion, the filter markers, the decode expression, version texts and the
// change journal's literals. A journal literal must read back as the value it was made from,
// also after the direct-command rewriting of either dialect has run over its block. A crash, a
// read past the end or a broken rule is a bug.

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxSQLConnectionText.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace KvxDBCtrl32Global;

namespace {

// The value an SQL expression of quoted texts and CHR() calls joined by "||" stands for;
// `ok` false when the expression is not of that form.
QString ReadLiteral(const QString &literal, bool &ok)
{
    ok = false;
    QString value;
    qsizetype i = 0;
    const qsizetype size = literal.size();
    for (;;) {
        if (i < size && literal[i] == u'\'') {
            ++i;
            for (;;) {
                if (i >= size)
                    return value;
                if (literal[i] == u'\'') {
                    if (i + 1 < size && literal[i + 1] == u'\'') {
                        value += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += literal[i++];
            }
        } else if (QStringView(literal).mid(i).startsWith(u"CHR(")) {
            const qsizetype close = literal.indexOf(u')', i);
            if (close < 0)
                return value;
            value += QChar(literal.mid(i + 4, close - i - 4).toUShort());
            i = close + 1;
        } else {
            return value;
        }
        if (i == size) {
            ok = true;
            return value;
        }
        if (!QStringView(literal).mid(i).startsWith(u"||"))
            return value;
        i += 2;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    const qsizetype half = text.size() / 2;
    const QString left = text.left(half);
    const QString right = text.mid(half);

    (void)ApplyOwnerPrefix(left, right);
    const TExpandedSQL expanded = ExpandSQLText(text, flags & 1, left);
    (void)expanded;
    (void)FillFilterMarkers(right, flags & 2, left);
    (void)DecodeExpression(text, (flags & 4) ? QStringLiteral("#") : QStringLiteral(";"));
    if (VersionText(text).contains(u'.'))
        std::abort();

    const QString literal = JournalLiteral(text);
    bool ok = false;
    if (ReadLiteral(literal, ok) != text || !ok)
        std::abort();
    const bool postgreSQL = flags & 8;
    const QString block =
        QStringLiteral("BEGIN\rInsert into T (a) Values (") + literal + QStringLiteral(");\r END;");
    const QString run = KvxSQLConnectionText::TranslateDirectCommand(block, QStringLiteral("S"),
                                                                     postgreSQL, false, false)
                            .Text;
    if (!run.contains(literal))
        std::abort();
    (void)JournalInsert(QStringLiteral("SysDate"), {left, right, text, left, right}, qint64(flags),
                        left, right);
    return 0;
}
