// The stand-ins that some hooks of KvxHooks.h answer with until their parts are built.

#include "framework/base/KvxHooks.h"
#include "framework/forms/KvxMessageBox.h"

namespace KvxHooks {

int ShowInfoVerFormBox(const QString &message, const QString &linkCaption, int kind)
{
    constexpr int warningKind = 2;
    constexpr int ignored = 1;
    constexpr int closed = 2;
    // Neither box offers "do not show again": a refused save whose reason is never shown again,
    // or a warning skipped for good, would let the user miss every later case of it.
    if (kind != warningKind) {
        KvxMessageBox::ShowMultiLangMessage(message, linkCaption, mtError, 0, {mbOK}, mbOK, -1);
        return closed;
    }
    // Only a Yes ignores the warning; a box that is not shown (no interactive session) keeps it.
    const TModalResult answer = KvxMessageBox::ShowMultiLangMessage(
        message, linkCaption, mtConfirmation, 0, {mbYes, mbNo}, mbNo, -1);
    return answer == mrYes ? ignored : closed;
}

} // namespace KvxHooks
