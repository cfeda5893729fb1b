#include "framework/grid/KvxDBDataViewInfoText.h"

#include "framework/data/KvxDBRoutines.h"

#include <array>

namespace KvxDBDataViewInfo {

namespace {

const QString kJoins = QStringLiteral("SuplimJoins");
const QString kCols = QStringLiteral("SuplimCols");
const QString kColsDisplay = QStringLiteral("SuplimColsDisplay");
const QString kColsAlias = QStringLiteral("SuplimColsAlias");
const QString kFilter = QStringLiteral("SuplimFilter");

// The first opening marker of the section name in text that does not begin a longer marker.
qsizetype FindOpening(const QString &text, const QString &name)
{
    const std::array<const QString *, 2> longer{&kColsDisplay, &kColsAlias};
    const QString marker = u'<' + name;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(marker, from);
        if (at < 0)
            return -1;
        bool taken = false;
        for (const QString *other : longer)
            if (other->size() > name.size() && other->startsWith(name) &&
                QStringView(text).mid(at + 1).startsWith(*other))
                taken = true;
        if (!taken)
            return at;
        from = at + 1;
    }
}

// Cuts the section out of text, which keeps what lies around it (or, when the section is not
// closed, the rest after the opening marker, which is also the section).
QString CutSection(QString &text, const QString &name)
{
    const qsizetype start = FindOpening(text, name);
    if (start < 0)
        return {};
    const qsizetype bodyStart = start + 1 + name.size();
    const qsizetype end = text.indexOf(name + u'>', bodyStart);
    if (end < 0) {
        text = text.mid(bodyStart);
        return text;
    }
    QString part = text.mid(bodyStart, end - bodyStart);
    text.remove(start, end + name.size() + 1 - start);
    return part;
}

void DropLeadingLineBreak(QString &s)
{
    if (s.startsWith(QLatin1String("\r\n")))
        s.remove(0, 2);
    else if (s.startsWith(u'\n'))
        s.remove(0, 1);
}

// Line breaks as blanks, then without leading and trailing characters of code 32 or below.
QString OneLine(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return KvxDBRoutines::TrimText(s);
}

} // namespace

TViewDesign CutViewDesign(const QString &text, const QString &filterOverride)
{
    QString rest = text;
    TViewDesign d;
    d.SuplimJoins = CutSection(rest, kJoins);
    d.SuplimCols = CutSection(rest, kCols);
    d.SuplimColsDisplay = CutSection(rest, kColsDisplay);
    d.SuplimColsAlias = CutSection(rest, kColsAlias);
    d.SuplimFilter = filterOverride.isEmpty() ? CutSection(rest, kFilter) : filterOverride;

    DropLeadingLineBreak(d.SuplimJoins);
    DropLeadingLineBreak(d.SuplimCols);
    DropLeadingLineBreak(d.SuplimColsDisplay);
    DropLeadingLineBreak(d.SuplimColsAlias);
    d.SuplimCols = OneLine(d.SuplimCols);
    d.SuplimColsAlias = OneLine(d.SuplimColsAlias);
    d.SuplimFilter = OneLine(d.SuplimFilter);
    if (!d.SuplimCols.isEmpty())
        d.SuplimCols.prepend(QLatin1String(", "));
    if (!d.SuplimColsAlias.isEmpty())
        d.SuplimColsAlias.prepend(QLatin1String(", "));
    return d;
}

} // namespace KvxDBDataViewInfo
