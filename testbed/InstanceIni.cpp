#include "testbed/InstanceIni.h"

#include <QFile>

namespace {

QString ValueKey(const QString &section, const QString &key)
{
    return section.trimmed().toLower() + QLatin1Char('\n') + key.trimmed().toLower();
}

} // namespace

bool TInstanceIni::Load(const QString &fileName)
{
    FValues.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Parse(QString::fromUtf8(file.readAll()));
    return true;
}

void TInstanceIni::Parse(const QString &text)
{
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = ValueKey(section, line.left(equals));
        if (!FValues.contains(key))
            FValues.insert(key, line.mid(equals + 1).trimmed());
    }
}

QString TInstanceIni::ReadString(const QString &section, const QString &key,
                                 const QString &fallback) const
{
    return FValues.value(ValueKey(section, key), fallback);
}

int TInstanceIni::ReadInteger(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    const int value = ReadString(section, key, QString()).toInt(&ok);
    return ok ? value : fallback;
}
