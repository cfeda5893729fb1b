#include "framework/data/KvxDBRoutines.h"
#include "framework/data/ProcTimeContor.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"

#include <QFileInfo>

namespace KvxDBRoutines {

QString GetSQLCurrentTime()
{
    return g_IsPostgreSQL ? QStringLiteral("CURRENT_TIMESTAMP") : QStringLiteral("SysDate");
}

QString GetSQLAddressCall(const QString &args, const QString &schema)
{
    if (g_IsPostgreSQL)
        return QStringLiteral("(Select GetAdresa.KXQ_Result from  ") + schema +
               QStringLiteral(".GetAdresa (Null,") + args + QStringLiteral("))");
    return schema + QStringLiteral(".GetAdresa (") + args + u')';
}

QString GetSQLVarcharCast()
{
    return g_IsPostgreSQL ? QStringLiteral("::varchar") : QString();
}

QString GetSQLToTimestamp()
{
    return g_IsPostgreSQL ? QStringLiteral("TO_TIMESTAMP") : QStringLiteral("TO_DATE");
}

void ExtractBetween(QString &text, const QString &startDelim, const QString &endDelim,
                    QString &part)
{
    part.clear();
    if (startDelim.isEmpty()) {
        const qsizetype end = endDelim.isEmpty() ? -1 : text.indexOf(endDelim);
        if (end < 0)
            return;
        part = text.left(end);
        text.remove(0, end + endDelim.size());
        return;
    }
    const qsizetype start = text.indexOf(startDelim);
    if (start < 0)
        return;
    if (endDelim.isEmpty()) {
        part = text.mid(start + startDelim.size());
        text.truncate(start);
        return;
    }
    const QString before = text.left(start);
    const QString rest = text.mid(start + startDelim.size());
    const qsizetype end = rest.indexOf(endDelim);
    if (end < 0) {
        part = rest;
        text = rest;
        return;
    }
    part = rest.left(end);
    text = before + rest.mid(end + endDelim.size());
}

QString PadLeftNumber(int value, int width, QChar padChar)
{
    QString text = QString::number(value);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), padChar));
    return text;
}

QString RemoveChar(QChar ch, const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c != ch)
            result += c;
    }
    return result;
}

void ReopenDataSet(TDataSet *dataSet)
{
    const int recNo = dataSet->RecNo();
    dataSet->Close();
    dataSet->Open();
    dataSet->SetRecNo(recNo);
}

namespace {
bool MarkerExists(const char *name)
{
    return QFileInfo::exists(ResolvePath(ProgramFolder(), QString::fromLatin1(name)));
}
} // namespace

void InitMarkerFiles()
{
    g_OldCommitUpdate = MarkerExists("OldCommitUpdate.dat");
    g_FastApplyUpdates = !MarkerExists("SkipFastApplyUpdates.dat");
    g_TestNetPost = MarkerExists("TestNetPost.dat");
}

void DoneMarkerFiles() {}

void StartProcTiming(const QString &name)
{
    if (g_ProcTimer)
        StartProcAnaliza(g_ProcTimer.get(), name);
}

void StopProcTiming(const QString &name)
{
    if (g_ProcTimer)
        StopProcAnaliza(g_ProcTimer.get(), name);
}

} // namespace KvxDBRoutines
