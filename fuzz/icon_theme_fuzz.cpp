// Feeds arbitrary bytes to the icon theme as its index.theme, as an installed theme could hold
// them, and looks icons up at several sizes. Opening either works or raises the theme error;
// a crash, a hang (inherited themes naming each other) or undefined behaviour is a bug.

#include "platform/toolkit/IconTheme.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dataHome;
    static const bool once = [] {
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        QDir().mkpath(dataHome.path() + QStringLiteral("/icons/KxFuzz/16x16/actions"));
        QFile icon(dataHome.path() + QStringLiteral("/icons/KxFuzz/16x16/actions/kx-a.png"));
        return icon.open(QIODevice::WriteOnly);
    }();
    if (!once)
        std::abort();
    QFile index(dataHome.path() + QStringLiteral("/icons/KxFuzz/index.theme"));
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    index.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    index.close();
    try {
        TIconTheme theme(QStringLiteral("KxFuzz"));
        for (int iconSize : {1, 16, 32, 65536, 1 << 30})
            theme.FindIconFile(QStringLiteral("kx-a"), iconSize);
    } catch (const EIconThemeError &) {
    }
    return 0;
}
