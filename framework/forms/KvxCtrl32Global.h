#pragma once
// The framework's shared enumerations and switches that every subsystem reads.

// The kind of application module a main window serves; it selects the window's theme.
enum TKvxModuleKind { mDate, mListe, mDocument, mService, mRetail, mRestaurant };
