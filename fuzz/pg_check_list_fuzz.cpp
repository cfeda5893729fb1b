// Feeds arbitrary check-list files to the line recogniser. The input's first line is the
// action's key (or, after a NUL, a user name), the rest the list's lines. The line found must be
// the first non-empty one holding the bracketed key; every line gets exactly one state; the
// line forms of the four states are read back as what they were written for; a lock file's
// holder is its first line. The main window's reading of the list splits every line back into
// prefix, key and suffix, and its pending captions carry the mark once; the change-log
// statement of the head's fields (split at NUL) reads back to those fields. A crash, a read past
// the end or a broken rule is a bug.

#include "framework/forms/KvxCtrl32GlobalPGText.h"
#include "framework/shell/KvxWindowsActionsText.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

using namespace KvxPGCheckText;

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckFind(const QStringList &lines, const QString &key, const QString &doneMark)
{
    const TPGActionLine found = FindPGActionLine(lines, key, doneMark);
    const QString marked = QLatin1Char('[') + key + QLatin1Char(']');
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size() && first < 0; ++i)
        if (!lines[i].isEmpty() && lines[i].contains(marked))
            first = i;
    Require(found.Index == first);
    Require((found.State == TPGActionState::None) == (first < 0));
    if (first >= 0)
        Require(found.Line == lines[first]);
}

// The four line forms come back as the states they stand for, when the key and the user are
// plain enough not to hold the marks themselves.
void CheckForms(const QString &key, const QString &rawUser, const QString &doneMark)
{
    const QString user = rawUser.trimmed();
    const auto plain = [&doneMark](const QString &text) {
        return !text.contains(u'[') && !text.contains(u']') && !text.contains(u'.') &&
               !text.contains(doneMark);
    };
    if (!plain(key) || !plain(user) || doneMark.isEmpty() || !doneMark.startsWith(u'.') ||
        doneMark.contains(u'['))
        return;
    const TPGActionLine programming = RecognisePGActionLine(ProgrammingLine(user, key), doneMark);
    if (!user.isEmpty()) {
        Require(programming.State == TPGActionState::Programming);
        Require(programming.User == user);
    }
    Require(RecognisePGActionLine(ReadyLine(key), doneMark).State == TPGActionState::Ready);
    const QString testing = TestingLine(key, user);
    if (!testing.contains(doneMark)) {
        const TPGActionLine tested = RecognisePGActionLine(testing, doneMark);
        Require(tested.State == TPGActionState::Testing);
        Require(tested.User == user);
    }
    Require(RecognisePGActionLine(DoneLine(key, doneMark), doneMark).State == TPGActionState::Done);
}

void CheckMainWindowLine(const QString &line)
{
    using namespace KvxWindowsActionsText;
    const TCheckListLine split = SplitCheckListLine(line);
    if (!split.NamesAction) {
        const qsizetype open = line.indexOf(u'[');
        Require(open < 0 || line.indexOf(u']', open) < 0);
        return;
    }
    Require(split.Prefix + u'[' + split.Key + u']' + split.Suffix == line);
    Require(!split.Prefix.contains(u'[') && !split.Key.contains(u']'));
    int tag = 0;
    if (CheckListTag(split.Key, tag))
        Require(QString::number(tag) == split.Key || split.Key.startsWith(u'-') ||
                split.Key.startsWith(u'0'));
    const QString mark = QStringLiteral("???.");
    const QString pending = PendingCaption(line, mark);
    Require(pending.startsWith(mark));
    // A second run keeps the caption, unless what follows the mark starts with a point that
    // the mark's own point makes into "...".
    if (!pending.mid(mark.size()).startsWith(u'.'))
        Require(PendingCaption(pending, mark) == pending);
}

// The statement's quoted values, read as SQL reads them.
QStringList QuotedValues(const QString &statement)
{
    QStringList values;
    qsizetype i = statement.indexOf(QStringLiteral(",-1,"));
    Require(i > 0);
    i += 4;
    while (i < statement.size() && statement[i] == u'\'') {
        QString value;
        ++i;
        for (;; ++i) {
            Require(i < statement.size());
            if (statement[i] != u'\'')
                value += statement[i];
            else if (i + 1 < statement.size() && statement[i + 1] == u'\'')
                value += statement[++i];
            else
                break;
        }
        values << value;
        ++i;
        if (i < statement.size() && statement[i] == u',')
            ++i;
    }
    return values;
}

void CheckChangeLog(const QString &head)
{
    using namespace KvxWindowsActionsText;
    QStringList fields = head.split(QChar(0));
    while (fields.size() < 6)
        fields << QString();
    const TChangeLogRow row{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    const QString statement = ChangeLogInsert(row);
    Require(QuotedValues(statement) == fields.mid(1, 5));
    Require(statement.endsWith(QStringLiteral(");\r")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    const QString head = lines.takeFirst();
    const QString key = head.section(QChar(0), 0, 0);
    const QString user = head.section(QChar(0), 1);

    for (const QString &doneMark : {QStringLiteral("...Done"), QString(), user}) {
        CheckFind(lines, key, doneMark);
        for (const QString &line : lines) {
            const TPGActionLine recognised = RecognisePGActionLine(line, doneMark);
            Require(recognised.State != TPGActionState::None);
            Require(recognised.User.isEmpty() || recognised.State == TPGActionState::Programming ||
                    recognised.State == TPGActionState::Testing);
        }
        CheckForms(key, user, doneMark);
    }
    for (const QString &line : lines)
        CheckMainWindowLine(line);
    CheckMainWindowLine(head);
    CheckChangeLog(head);
    const QString name = PGActionDisplayName(head);
    Require(name.size() <= head.size());
    Require(!name.contains(u']'));
    const QString holder = LockHolderOf(bytes);
    Require(!holder.contains(u'\r') && !holder.contains(u'\n'));
    Require(holder == QString::fromUtf8(
                          bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n')))
                          .section(u'\r', 0, 0));
    return 0;
}
