#pragma once
// TKvxActiveCheckBox: the framework's check box placed on forms.

#include "platform/toolkit/StdCtrls.h"

class TKvxActiveCheckBox : public TCheckBox
{
    Q_OBJECT
public:
    using TCheckBox::TCheckBox;
};
