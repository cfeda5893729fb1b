#pragma once
// The steps of a form's end, as messages every form takes (Perform): descendants add their own
// work in their WndProc and pass the message on.

#include "platform/toolkit/Messages.h"

// Sent to every form by Application->Terminate before the message loops quit, while windows
// can still ask the user: a form ends the work its release would end. The base has none.
constexpr unsigned CM_APPLICATIONENDING = CM_BASE + 200;
