#include "framework/forms/KvxMessageForm.h"
