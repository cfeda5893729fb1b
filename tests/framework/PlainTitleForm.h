#pragma once
// A title form with nothing on it but its own bounds, for tests of what every title form does.

#include "framework/forms/KvxTitleForm.h"

class TPlainTitleForm : public TKvxTitleForm
{
public:
    using TKvxTitleForm::TKvxTitleForm;

protected:
    void BuildComponents() override { SetBounds(50, 40, 200, 120); }
};
