/*
 * Stands in for the message box while none is installed: each question is logged, kept and
 * answered at once, while ShowNotices speaks through whichever talk is current.
 */
#include "framework/base/KvxUserTalk.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcUserTalk, "kx.usertalk")

// The neutral talk keeps the newest texts only: a long batch run must not grow without end.
constexpr qsizetype HeardKept = 1000;

} // namespace

TModalResult TKvxNeutralTalk::Ask(const QString &text, const QString &caption, TMsgDlgType type,
                                  TMsgDlgButtons, TMsgDlgBtn, int)
{
    qCInfo(lcUserTalk).noquote() << caption << text;
    // Dropping the oldest before adding keeps the list at 1000: text 1001 pushes out the first.
    if (Heard.size() >= HeardKept)
        Heard.removeFirst();
    Heard.push_back({text, caption, type});
    return mrNone;
}

TModalResult TKvxNeutralTalk::AskAutoClose(const QString &text, const QString &caption,
                                           TMsgDlgType type, TMsgDlgButtons buttons,
                                           TMsgDlgBtn defaultButton, int helpCtx)
{
    return Ask(text, caption, type, buttons, defaultButton, helpCtx);
}

TKvxNeutralTalk &KvxUserTalk::Neutral()
{
    // Built on the first call, so the Talk slot can take its address during static initialisation,
    // whatever the order of the source files.
    static TKvxNeutralTalk neutral;
    return neutral;
}

void KvxUserTalk::ShowNotices(const TKvxNotices &notices)
{
    for (const TKvxNotice &notice : notices)
        Show(notice.Text, notice.Caption, notice.Type);
}
