#include "framework/forms/KvxMessageForm.h"

#include <gtest/gtest.h>
