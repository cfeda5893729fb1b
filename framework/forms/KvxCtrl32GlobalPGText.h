#pragma once
// The text rules of the PostgreSQL check list and of lock files, apart from any file or window:
// which line belongs to an action, what state that line shows and who made it, the forms of
// the lines an action moves through, and the holder named in a lock file's bytes.
//
// A check-list line holds an action's key in brackets and shows one of four states:
//   user + ".[" + key + "]"          taken for programming by user
//   "[" + key + "]"                  programmed, ready for testing
//   "[" + key + "]..." + user        taken for testing by user
//   "[" + key + "]" + done mark      finished by QA

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace KvxPGCheckText {

enum class TPGActionState { None, Programming, Ready, Testing, Done };

struct TPGActionLine
{
    // The line's index in the list; -1 (with state None) when the action has none.
    int Index = -1;
    QString Line;
    TPGActionState State = TPGActionState::None;
    // The programmer (Programming) or the tester (Testing); empty for the other states.
    QString User;
};

// The state a line shows, read from the positions of its marks: text before the first "["
// names a programmer (the trimmed text before ".[", or before "[" when there is no ".[");
// else the done mark after the first character means finished; else "..." names the tester
// (the trimmed text after the first "..."); else the action is ready.
TPGActionLine RecognisePGActionLine(const QString &line, const QString &doneMark);
// The first non-empty line that contains "[" + key + "]", recognised; State None when there is
// none.
TPGActionLine FindPGActionLine(const QStringList &lines, const QString &key,
                               const QString &doneMark);

// The line forms of the four states.
QString ProgrammingLine(const QString &user, const QString &key);
QString ReadyLine(const QString &key);
QString TestingLine(const QString &key, const QString &user);
QString DoneLine(const QString &key, const QString &doneMark);

// An action's name in messages: its caption without everything up to and including the first
// "[" and without everything from the next "]" on.
QString PGActionDisplayName(const QString &caption);
// The check list's name in folder (a Windows-style path; a separator is added when it has
// none at its end): "PGActions", "LST" for the list module kind, ".txt".
QString PGActionsFileName(const QString &folder, bool listKind);

// The holder a lock file names: its first line (up to CR or LF), as UTF-8.
QString LockHolderOf(const QByteArray &bytes);

} // namespace KvxPGCheckText
