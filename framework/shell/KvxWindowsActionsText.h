#pragma once
// The text rules of the main window's shell actions, apart from any window or file: captions of
// the PostgreSQL check list, the split of a check-list line, and the change-log block.

#include <QString>
#include <vector>

namespace KvxWindowsActionsText {

// The caption without its first "&" (a second one stays: "&&" shows one "&").
QString WithoutFirstAmpersand(const QString &caption);

// An action's caption while the check list is on: cut at its first "...", a caption holding
// "?." (one that carries a mark already) loses its first four characters, and `mark` goes in
// front, so running it again leaves the caption as it was.
QString PendingCaption(const QString &caption, const QString &mark);

// One line of the check list: the text before the first "[", the key up to the first "]"
// after it, and the text after that "]", blanks kept. A line without both brackets names no
// action.
struct TCheckListLine
{
    bool NamesAction = false;
    QString Prefix;
    QString Key;
    QString Suffix;
};
TCheckListLine SplitCheckListLine(const QString &line);
// The list module kind names actions by tag: the key as a decimal number; false for any other
// text, which names no action.
bool CheckListTag(const QString &key, int &tag);
// A listed action's caption: its current caption without the mark's length at its front,
// between the line's prefix and suffix.
QString ListedCaption(const TCheckListLine &line, const QString &caption, qsizetype markLength);

// One pending field change, the host's six fields by position.
struct TChangeLogRow
{
    QString User;
    QString Table;
    QString Field;
    QString OldValue;
    QString NewValue;
    QString Explanation;
};
// The statement of one change: the user as a number (NULL when the field holds none), the
// master code -1, every text quoted with its "'" doubled, each line ended by a carriage return.
QString ChangeLogInsert(const TChangeLogRow &row);
// The whole block: "BEGIN", the statements in the order given, "Commit; END;".
QString ChangeLogBlock(const std::vector<TChangeLogRow> &rows);

} // namespace KvxWindowsActionsText
