#pragma once
// A memo or rich edit of 280 x 150 on a 300 x 200 form, for the tests that look at the editor.

#include "platform/toolkit/Forms.h"

#include <QPlainTextEdit>

template<class Editor>
struct EditorForm
{
    TForm form{nullptr};
    Editor edit{&form};

    EditorForm()
    {
        form.SetBounds(0, 0, 300, 200);
        edit.SetParent(&form);
        edit.SetBounds(0, 0, 280, 150);
    }
    QPlainTextEdit *Widget() { return qobject_cast<QPlainTextEdit *>(edit.Handle()); }
};
