// Feeds arbitrary texts to the cutting and clean-up of a view design file, with and without a
// filter that overrides the file's. The columns, aliases and filter come out on one line
// without outer blanks, the columns and aliases start with ", " when not empty, no section
// holds more text than the file, and the override is taken as given. The text as a fragment of
// the view's select, in either dialect: when it passes, the reader ends it at its top level (a
// parenthesis closed or a separator after it is refused) and it passes in parentheses too; the
// check of a fragment in its place refuses at least what the balance check refuses. Whether the
// server reads a fragment as the check does is the real-server test's (framework_tests,
// KvxViewDesignPgTest). A crash, a read past the end, a hang or a broken rule is a bug.

#include "framework/grid/KvxDBDataViewInfoFragment.h"
#include "framework/grid/KvxDBDataViewInfoText.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace KvxDBDataViewInfo;

namespace {

void CheckOneLine(const QString &s, bool listed)
{
    if (s.contains(u'\r') || s.contains(u'\n'))
        std::abort();
    QString body = s;
    if (listed && !s.isEmpty()) {
        if (!s.startsWith(QLatin1String(", ")))
            std::abort();
        body = s.mid(2);
    }
    if (!body.isEmpty() && (body.front().unicode() <= 32 || body.back().unicode() <= 32))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const TViewDesign read = CutViewDesign(text, QString());
    for (const QString *section : {&read.SuplimJoins, &read.SuplimCols, &read.SuplimColsDisplay,
                                   &read.SuplimColsAlias, &read.SuplimFilter})
        if (section->size() > text.size() + 2)
            std::abort();
    CheckOneLine(read.SuplimCols, true);
    CheckOneLine(read.SuplimColsAlias, true);
    CheckOneLine(read.SuplimFilter, false);

    // The text itself as the overriding filter: the file's filter is not read.
    const TViewDesign overridden = CutViewDesign(text, QStringLiteral("A = 1"));
    if (overridden.SuplimFilter != QStringLiteral("A = 1") ||
        overridden.SuplimCols != read.SuplimCols || overridden.SuplimJoins != read.SuplimJoins)
        std::abort();
    for (const bool pg : {false, true}) {
        for (const TFragmentPlace place :
             {TFragmentPlace::Columns, TFragmentPlace::Joins, TFragmentPlace::Filter})
            if (!FragmentFault(text, pg, place == TFragmentPlace::Filter).isEmpty() &&
                DesignFragmentFault(text, pg, place).isEmpty())
                std::abort();
        if (!FragmentFault(text, pg, false).isEmpty())
            continue;
        if (FragmentFault(text + u')', pg, false).isEmpty() ||
            FragmentFault(text + u';', pg, false).isEmpty() ||
            !FragmentFault(u'(' + text + u')', pg, false).isEmpty())
            std::abort();
    }
    return 0;
}
