#pragma once
// The process-wide switches and options that the main window owns but every folder reads: whether
// the program is closing, the automated-test script generation and the per-user options. They
// live here, below all folders, so that reading them does not reach the main window's header.

#include "framework/base/KvxCtrl32Global.h"
#include "platform/rtl/Lists.h"

#include <QString>
#include <array>
#include <memory>

// The application is closing by itself (idle auto-close or the logo's double click): message
// boxes show nothing from then on. The idle auto-close screen sets it.
inline bool g_AppClosing = false;
// Set with g_AppClosing when the application is stopped rather than closed by the user: forms
// then close without asking and without saving their settings.
inline bool g_ForcedClose = false;

// Test-script generation (marker "Generare.dat"), set by the main window of data modules only.
inline bool AutoTestGenerate = false;
// The automated-test script lists, made (sorted, duplicates ignored) when AutoTestMode is set.
inline std::unique_ptr<TStringList> AutoTestScripts;
inline std::unique_ptr<TStringList> AutoTestProcedures;
// Which module of the suite the application is (1 to 8); never written here.
inline int g_SuiteModule = 1;

// The per-user options; none exists in this program.
struct TKvxUserOptions
{
    struct TActionSlot
    {
        QString ActionName;
        int Tag = 0;
    };
    bool Shadows = false;
    int MenuTreeDate = 2;
    int MenuTreeListe = 2;
    TKvxModuleKind SearchFormsKind = mDate;
    std::array<TActionSlot, 10> ActionPlan;
};
inline TKvxUserOptions *g_UserOptions = nullptr;
