// The pure text routines of the data layer's globals, apart from the module's objects.

#include "framework/data/KvxDBCtrl32Global.h"

namespace KvxDBCtrl32Global {

QString RewritePackageNames(const QString &text)
{
    QString source = text;
    source.replace(QStringLiteral("pkg_"), QStringLiteral("PKG_"), Qt::CaseInsensitive);
    static const QString prefix = QStringLiteral("PKG_");
    QString result;
    result.reserve(source.size());
    qsizetype from = 0;
    while (from < source.size()) {
        const qsizetype package = source.indexOf(prefix, from);
        if (package < 0)
            break;
        // The prefix and the name's first character stay as they are.
        const qsizetype nameStart = std::min(package + prefix.size() + 1, source.size());
        const qsizetype point = source.indexOf(u'.', nameStart);
        if (point < 0)
            break;
        result += QStringView(source).mid(from, point - from);
        result += u'_';
        from = point + 1;
    }
    result += QStringView(source).mid(from);
    return result;
}

} // namespace KvxDBCtrl32Global
