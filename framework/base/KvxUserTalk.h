#pragma once
// The one way code below the forms speaks to the user: data and parsing code show an error, ask
// a question or pass on notices here, never through a window of their own. Until the message
// box is installed in the talk's slot a neutral talk answers: it shows nothing, answers
// every question with mrNone (as the message box does while the program is not interactive),
// writes each text to the log and keeps it for the caller to read back. Batch runs and tests of
// the data layer work with it and need no form. Main thread only.

#include "platform/rtl/Seams.h"
#include "platform/toolkit/Dialogs.h"

#include <QList>
#include <QString>

// A text to show once the operation that found it has ended (a parser's warning, say).
struct TKvxNotice
{
    QString Text;
    QString Caption;
    TMsgDlgType Type = mtWarning;

    bool operator==(const TKvxNotice &) const = default;
};
using TKvxNotices = QList<TKvxNotice>;

class TKvxUserTalk
{
public:
    virtual ~TKvxUserTalk() = default;
    // Shows text under caption (the type's title when empty) with the buttons asked for and
    // answers the modal result of the one pressed. helpCtx >= 0 offers "do not ask again": such
    // an answer is kept under the text's key and given without asking until the program ends.
    virtual TModalResult Ask(const QString &text, const QString &caption, TMsgDlgType type,
                             TMsgDlgButtons buttons, TMsgDlgBtn defaultButton, int helpCtx) = 0;
    // The same, closing by itself after a moment when nobody answers.
    virtual TModalResult AskAutoClose(const QString &text, const QString &caption, TMsgDlgType type,
                                      TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                      int helpCtx) = 0;
};

// The talk of batch runs and tests: nothing shown, every text logged and kept in Heard.
class TKvxNeutralTalk : public TKvxUserTalk
{
public:
    TModalResult Ask(const QString &text, const QString &caption, TMsgDlgType type,
                     TMsgDlgButtons buttons, TMsgDlgBtn defaultButton, int helpCtx) override;
    TModalResult AskAutoClose(const QString &text, const QString &caption, TMsgDlgType type,
                              TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                              int helpCtx) override;

    // The texts asked or shown, oldest first (the newest thousand).
    TKvxNotices Heard;
};

namespace KvxUserTalk {

// The neutral talk that answers while none is installed.
TKvxNeutralTalk &Neutral();
// The talk's slot in base's registry of seams (KvxHooks.h): the message box is installed there at
// the forms' start (its start-up entry "KvxUserTalk::Talk") and taken back at their shut-down.
// Main thread only.
inline TFaceSlot<TKvxUserTalk> Talk{"KvxUserTalk::Talk", &Neutral()};
// The talk in use: the installed one, else the neutral one.
inline TKvxUserTalk &Current()
{
    return *Talk.Current();
}

inline TModalResult Ask(const QString &text, const QString &caption, TMsgDlgType type,
                        TMsgDlgButtons buttons, TMsgDlgBtn defaultButton, int helpCtx)
{
    return Current().Ask(text, caption, type, buttons, defaultButton, helpCtx);
}
// A box with one OK button.
inline void Show(const QString &text, const QString &caption, TMsgDlgType type)
{
    Current().Ask(text, caption, type, {mbOK}, mbOK, 0);
}
inline void ShowError(const QString &text, const QString &caption = QString())
{
    Show(text, caption, mtError);
}
// Shows the notices an operation handed back, in their order.
void ShowNotices(const TKvxNotices &notices);

} // namespace KvxUserTalk
