# Fails when a source file under SOURCE_DIR includes a Qt Widgets header: framework code reaches
# windows only through the toolkit. The Widgets headers are those of WIDGETS_DIR (the QtWidgets
# include folder), so the check follows the installed Qt.
# cmake -DSOURCE_DIR=... -DWIDGETS_DIR=... -P CheckNoWidgets.cmake
cmake_minimum_required(VERSION 3.20)
file(GLOB widget_headers RELATIVE ${WIDGETS_DIR} ${WIDGETS_DIR}/Q*)
file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" header "${line}")
    string(REGEX REPLACE "^QtWidgets/" "" bare "${header}")
    if(header MATCHES "^QtWidgets/" OR bare IN_LIST widget_headers)
      list(APPEND found "${source}: ${header}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "Qt Widgets headers in framework code:\n${report}")
endif()
