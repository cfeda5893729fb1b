#pragma once
// The text side of reading a view design file (KvxDBDataViewInfoText.cpp, pure, so the fuzz
// target compiles it alone).
//
// The file holds up to five sections, each between an opening and a closing marker:
// "<SuplimJoins" ... "SuplimJoins>", "<SuplimCols" ... "SuplimCols>", "<SuplimColsDisplay" ...,
// "<SuplimColsAlias" ..., "<SuplimFilter" ... "SuplimFilter>". They are cut in that order, each
// from what the earlier cuts left; an opening marker that is only the start of a longer one
// ("<SuplimCols" of "<SuplimColsDisplay") does not open a section. A section without its
// closing marker takes the rest of the text, and the later sections are looked for in that
// rest. A missing section is empty.

#include <QString>

namespace KvxDBDataViewInfo {

struct TViewDesign
{
    QString SuplimJoins;
    QString SuplimCols;
    QString SuplimColsDisplay;
    QString SuplimColsAlias;
    QString SuplimFilter;
};

// The sections after the clean-up: a leading line break is dropped from the joins, columns,
// display texts and aliases; in the columns, aliases and filter every line break becomes a
// blank and the text is trimmed; non-empty columns and aliases get ", " in front.
// filterOverride, when not empty, is the filter and the file's filter is not read.
TViewDesign CutViewDesign(const QString &text, const QString &filterOverride);

} // namespace KvxDBDataViewInfo
