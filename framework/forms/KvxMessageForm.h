#pragma once

#include "framework/forms/KvxTitleForm.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/StdCtrls.h"
