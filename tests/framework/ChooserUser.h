#pragma once
// The designer's chooser as a user meets it: clicks on a line's box, on "Toate" and on its
// buttons go through the mouse, and a scripted answer for the modal runner records what the
// chooser offered and ticks or unticks lines before pressing OK or cancel.

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/designer/ChooseFrm.h"
#include "platform/toolkit/CheckLst.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"
#include "tests/support/MouseInput.h"

#include <gtest/gtest.h>

inline void UserClick(TWinControl *control)
{
    TestMouse::Click(control->Handle(),
                     control->ClientToScreen(QPoint(control->Width() / 2, control->Height() / 2)));
}

// Clicks the box of line i of list, scrolling it into view first as the user would.
inline void ClickListBox(TCheckListBox *list, int i)
{
    list->MakeVisible(i);
    const QRect line = list->ItemRect(i);
    TestMouse::Click(
        list->Handle(),
        list->ClientToScreen(QPoint(line.left() + 4 + list->CheckBoxPadding(), line.center().y())));
}

inline void ClickLineBox(TChooseFrm &chooser, int i)
{
    ClickListBox(chooser.Optiuni, i);
}

class TChooserUser
{
public:
    // The lines, by their first word, whose tick the user flips; then OK, or cancel.
    QStringList Flip;
    bool Ok = true;

    // Per show: the caption, the lines offered, "Toate" ticked, the chooser centred.
    QStringList Captions;
    QStringList Offered;
    QList<bool> ToateTicked;
    QList<bool> Centred;

    TScriptedModalRunner::TAnswer Turn()
    {
        return [this](TCustomForm &form) {
            auto *chooser = qobject_cast<TChooseFrm *>(&form);
            ASSERT_NE(chooser, nullptr) << "the form shown is not the chooser";
            Captions << chooser->Caption();
            Offered.clear();
            for (int i = 0; i < chooser->Count(); ++i)
                Offered << chooser->Denumirea(i);
            ToateTicked << chooser->xToate->Checked();
            Centred << (chooser->Left() == (Screen->Width() - chooser->Width()) / 2 &&
                        chooser->Top() == (Screen->Height() - chooser->Height()) / 2);
            for (int i = 0; i < chooser->Count(); ++i)
                if (Flip.contains(chooser->Denumirea(i).section(QLatin1Char(' '), 0, 0)))
                    ClickLineBox(*chooser, i);
            UserClick(Ok ? static_cast<TWinControl *>(chooser->KvxTouchButton3)
                         : static_cast<TWinControl *>(chooser->KvxTouchButton2));
        };
    }
};
