#pragma once
// Global routines of the data layer.

#include <QString>

class TDataSet;

namespace KvxDBCtrl32Global {

// The framework runs in an interactive program: without it message boxes show nothing.
inline bool g_Interactive = false;

// Puts the dataset in edit state unless it is already editing or inserting.
void EnsureEditMode(TDataSet *dataSet);

// The PostgreSQL form of package-qualified names: every "pkg_" (any case) becomes "PKG_", and
// the first "." after each package prefix becomes "_", so S.PKG_A.P reads S.PKG_A_P.
// (KvxDBCtrl32GlobalText.cpp, which the fuzz targets compile without the rest.)
QString RewritePackageNames(const QString &text);

// The module's start-up makes the process-wide customizer registry; its shut-down frees it.
// For the framework's start-up list.
void Initialize();
void Finalize();

} // namespace KvxDBCtrl32Global
