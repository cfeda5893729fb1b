#pragma once
// The message that clicks a button control, sent (Perform) or posted (PostMessage): the button
// clicks as its Click does, its form's modal result included.

constexpr unsigned BM_CLICK = 0x00F5;
