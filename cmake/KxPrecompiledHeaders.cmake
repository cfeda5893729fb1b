# Precompiled headers: the Qt, standard and project headers that most files of a layer include,
# parsed once per target instead of once per file. These lists are the only place that names
# them; a header that moves to another folder or layer is moved here too. Each layer's list adds
# to the ones below it.
#
# Off by default: with GCC 12 at -O2 -g a file built on its layer's header took about a tenth
# less compiler time (none for small files), which the headers' own builds (15 to 35 s each,
# 200 to 300 MB per target, stored in the shared compiler cache too) nearly use up.
# A file must still include what it uses: a build without them shows a missing include that a
# precompiled header would hide.

option(KX_PRECOMPILE_HEADERS "Precompile the headers most files include" OFF)

set(KX_PCH_RTL
  <algorithm> <array> <functional> <memory> <mutex> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QPointer> <QString>
  <QStringList> <QVariant>
  platform/rtl/ClassRegistry.h
  platform/rtl/Component.h
  platform/rtl/Exceptions.h
  platform/rtl/Files.h
  platform/rtl/FormatSettings.h
  platform/rtl/Strings.h
  platform/rtl/SysUtils.h)

set(KX_PCH_DB ${KX_PCH_RTL}
  platform/db/DBTypes.h
  platform/db/DataSet.h
  platform/db/Field.h
  platform/db/MemTable.h)

set(KX_PCH_TOOLKIT ${KX_PCH_RTL}
  <QImage> <QPainter> <QWidget>
  platform/toolkit/Application.h
  platform/toolkit/Bitmap.h
  platform/toolkit/Controls.h
  platform/toolkit/ExtCtrlsPanels.h
  platform/toolkit/Forms.h
  platform/toolkit/Messages.h
  platform/toolkit/Screen.h
  platform/toolkit/StdCtrls.h)

set(KX_PCH_DBCONTROLS ${KX_PCH_TOOLKIT} ${KX_PCH_DB})
list(REMOVE_DUPLICATES KX_PCH_DBCONTROLS)

# Framework code reaches windows through the toolkit and includes no Qt Widgets header; its list
# leaves out the toolkit's <QWidget>, so that the header cannot lend one to a framework file.
set(KX_PCH_FRAMEWORK ${KX_PCH_DBCONTROLS})
list(REMOVE_ITEM KX_PCH_FRAMEWORK <QWidget>)
list(APPEND KX_PCH_FRAMEWORK
  framework/base/KvxCtrl32Global.h
  framework/base/KvxHooks.h
  framework/base/MLCtrl32.h
  framework/controls/KvxButtons.h
  framework/controls/KvxColors.h
  framework/data/KvxDBCtrl32Global.h
  framework/data/KvxDBTables.h
  framework/data/KvxHolder.h
  framework/forms/KvxMessageBox.h
  framework/shell/KvxWindows.h)

# A target of fewer files gains less from the header than building it costs.
set(KX_PCH_MIN_SOURCES 6)

# kx_precompile_headers(<target> <layer> [TESTS])
# layer: RTL, DB, TOOLKIT, DBCONTROLS or FRAMEWORK, the highest layer the target builds on.
# TESTS adds GoogleTest's header.
function(kx_precompile_headers target layer)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT KX_PRECOMPILE_HEADERS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS KX_PCH_MIN_SOURCES)
    return()
  endif()
  set(headers ${KX_PCH_${layer}})
  if(NOT headers)
    message(FATAL_ERROR "kx_precompile_headers: no layer ${layer}")
  endif()
  if(ARG_TESTS)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  # The project's headers as the files name them, by their path below the source folder, so
  # that the generated header is the same in every clone and the compiler cache can share it.
  list(TRANSFORM headers REPLACE "^([a-z].*)$" "\"\\1\"")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# The layer a target stands on, from the project libraries it links.
function(kx_layer_of_libraries out)
  set(layer RTL)
  if(ARGN MATCHES "kx_framework|kx_monitor")
    set(layer FRAMEWORK)
  elseif(ARGN MATCHES "kx_dbcontrols" OR
         (ARGN MATCHES "kx_toolkit" AND ARGN MATCHES "kx_db"))
    set(layer DBCONTROLS)
  elseif(ARGN MATCHES "kx_toolkit")
    set(layer TOOLKIT)
  elseif(ARGN MATCHES "kx_db")
    set(layer DB)
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()
