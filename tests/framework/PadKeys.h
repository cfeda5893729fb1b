#pragma once
// The on-screen pads in tests: answers for the scripted modal runner that press the pad's keys
// with the mouse, as a user at a touch screen does.

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/grid/KvxAlphaKeys.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/DatePicker.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/MonthCalendar.h"
#include "tests/support/MouseInput.h"

#include <gtest/gtest.h>

namespace PadKeys {

// The pad a runner's answer was given.
inline TFrmAlphaKeys &Pad(TCustomForm &form)
{
    auto *pad = qobject_cast<TFrmAlphaKeys *>(&form);
    if (!pad)
        throw std::runtime_error("the form shown is not an on-screen pad");
    return *pad;
}

// A press and release in the middle of a key.
inline void Press(TKvxGlassButton *key)
{
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->Showing()) << qPrintable(key->Caption()) << " is not on the screen";
    QWidget *widget = key->Handle();
    TestMouse::Click(widget, widget->mapToGlobal(widget->rect().center()));
    Application->ProcessMessages();
}

// The character key of the alphanumeric or number pad showing `ch` now.
inline TKvxGlassButton *KeyOf(TFrmAlphaKeys &pad, QChar ch)
{
    const QString caption = ch == u'&' ? QStringLiteral("&&") : QString(ch);
    for (int i = 0; i < pad.ComponentCount(); ++i) {
        auto *key = qobject_cast<TKvxGlassButton *>(pad.Components(i));
        if (key && key->Tag() <= 2 && key->Caption() == caption && key->Showing())
            return key;
    }
    return nullptr;
}

// Types text key by key on the pad showing.
inline void Type(TFrmAlphaKeys &pad, const QString &text)
{
    for (QChar ch : text) {
        TKvxGlassButton *key = KeyOf(pad, ch);
        ASSERT_NE(key, nullptr) << "no key shows " << qPrintable(QString(ch));
        Press(key);
    }
}

// An answer that types text and presses the pad's Enter (or, with enter false, Esc).
inline TScriptedModalRunner::TAnswer TypeAndClose(const QString &text, bool enter = true)
{
    return [text, enter](TCustomForm &form) {
        TFrmAlphaKeys &pad = Pad(form);
        Type(pad, text);
        if (enter) {
            Press(pad.EnterKey());
        } else {
            // The Esc key of the pad showing.
            for (TKvxGlassButton *key : {pad.BCancelMic, pad.bcalcely, pad.bCancel, pad.BEscDate})
                if (key->Showing()) {
                    Press(key);
                    break;
                }
        }
    };
}

} // namespace PadKeys
