#pragma once
// The steps of a form's end that come before its destruction, as messages every form takes
// (Perform): descendants add their own work in their WndProc and pass the message on.

#include "platform/toolkit/Messages.h"

// Sent to every form by Application->Terminate before the message loops quit, while windows
// can still ask the user: a form ends the work its release would end. The base has none.
constexpr unsigned CM_APPLICATIONENDING = CM_BASE + 200;
// The step before destruction, once: OnDestroy with the form whole, then the forms and data
// modules it owns take the same step and its components are freed. The release, an owner's
// teardown and the application's teardown send it; a destructor runs no handler.
constexpr unsigned CM_TEARDOWN = CM_BASE + 201;

class TComponent;

// Sends CM_TEARDOWN to every form owner owns, last made first, then takes the data modules it
// owns through their step before destruction (the forms may still use them in theirs).
void TearDownOwned(TComponent *owner);
