#pragma once
// The modal forms that are up, for the application's input filter that brings them back above
// a window the user pressed while they block it.

#include <vector>

class TCustomForm;

// The modal forms that are up and shown, the one shown first first.
std::vector<TCustomForm *> ShownModalForms();
