// Feeds arbitrary rule texts to the text steps of the configured rules: the user markers, the
// field-marker scan and filling, and the bracket queries. Every scanned marker names a table
// and a field, filling with no values changes nothing, and the bracket queries run at most
// once per "[" of the text and end. A crash, a read past the end, a hang or a broken rule is a
// bug.

#include "framework/data/KvxDBMasterRules.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace KvxDBMasterRules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    (void)FillUserMarkers(text, -1, 7);

    QString start, stop;
    QHash<QString, QString> values;
    for (const TFieldMarker &marker : ScanFieldMarkers(text, start, stop)) {
        if (marker.Table.isEmpty() || marker.Field.isEmpty() || marker.Field.size() > 255 ||
            marker.Table.contains(u'.'))
            std::abort();
        // Values made of the text itself: whatever they hold, they are not filled again.
        values.insert(u'<' + marker.Table + u'.' + marker.Field + u'>', SQLTextLiteral(text));
    }
    if (start != QStringLiteral("<") && start != QStringLiteral("<<"))
        std::abort();
    if (FillFieldMarkers(text, {}) != text)
        std::abort();
    (void)FillFieldMarkers(text, values);

    const qsizetype opens = text.count(u'[');
    qsizetype runs = 0;
    const QString filled = FillBracketQueries(text, [&runs](const QString &query) {
        ++runs;
        return static_cast<qint64>(query.size()) - 3;
    });
    if (runs > opens || (runs == 0 && filled != text))
        std::abort();
    return 0;
}
