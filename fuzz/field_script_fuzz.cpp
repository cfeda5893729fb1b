// Feeds arbitrary dictionary scripts and values to the placeholder filling of the data
// source's SQL-on-change scripts. The filling must end, must write a text value only between
// its own quotes with every inner quote doubled, and must fill the code placeholder with a
// number or not at all. A crash, a hang or a broken rule is a bug.

#include "framework/data/KvxDBDataSourceText.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace KvxDBDataSourceText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    // The first line is the script, the rest the value every field of the record holds.
    const qsizetype cut = text.indexOf(u'\n');
    QString script = cut < 0 ? text : text.left(cut);
    const QString value = cut < 0 ? QString() : text.mid(cut + 1);

    const QString before = script;
    if (FillFieldCode(script, value)) {
        // Only a number went in, so no placeholder is left.
        if (script.contains(QStringLiteral("<FIELD>"), Qt::CaseInsensitive))
            std::abort();
    } else if (script != before) {
        std::abort();
    }

    // Fields named by one letter exist; the rest do not.
    const QString literal = (flags & 1) ? TextLiteral(value) : NumberLiteral(value, flags & 2);
    const QString filled =
        FillFieldPlaceholders(script, [&](const QString &name) -> std::optional<QString> {
            if (name.size() != 1)
                return std::nullopt;
            return literal;
        });
    (void)filled;

    // A text literal reads back as the value: quoted, every inner quote doubled.
    const QString quoted = TextLiteral(value);
    if (quoted.size() < 2 || !quoted.startsWith(u'\'') || !quoted.endsWith(u'\''))
        std::abort();
    const QString inner = quoted.mid(1, quoted.size() - 2);
    if (QString(inner).replace(QStringLiteral("''"), QStringLiteral("'")) != value ||
        inner.count(u'\'') != 2 * value.count(u'\''))
        std::abort();
    (void)DateLiteral(QStringLiteral("TO_DATE"), value, flags & 4);
    return 0;
}
