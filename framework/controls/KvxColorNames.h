#pragma once
// The framework's own named colours ($00BBGGRR), used by form descriptions and themes.

#include "platform/toolkit/Graphics.h"

constexpr TColor clMenuTracking = 0x003686FE;
constexpr TColor cl3 = 0x00CFCFCF;
