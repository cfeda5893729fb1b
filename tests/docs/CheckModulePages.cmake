# Fails unless every module of framework/ and platform/ (a .h/.cpp base name in one folder) has a
# row in exactly one page of docs/subsystems, and every module row there names a module that
# exists, so that a newcomer finds each module once and no page lists a module that went.
# A row is a table line that starts with the module's name in backticks: "| `Name` ...".
# cmake -DSOURCE_DIR=... -P CheckModulePages.cmake
cmake_minimum_required(VERSION 3.20)
file(GLOB pages ${SOURCE_DIR}/docs/subsystems/*.md)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/framework/*.h ${SOURCE_DIR}/framework/*.cpp
     ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp)
set(modules "")
foreach(source IN LISTS sources)
  get_filename_component(module "${source}" NAME_WE)
  list(APPEND modules "${module}")
endforeach()
list(REMOVE_DUPLICATES modules)

# every module row of every page, as "page|module"
set(rows "")
set(listed "")
foreach(page IN LISTS pages)
  get_filename_component(page_name "${page}" NAME)
  file(STRINGS ${page} lines REGEX "^\\| `[A-Za-z0-9_]+`")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\\| `([A-Za-z0-9_]+)`.*" "\\1" module "${line}")
    list(APPEND rows "${page_name}|${module}")
    list(APPEND listed "${module}")
  endforeach()
endforeach()

set(problems "")
foreach(module IN LISTS modules)
  set(where "")
  foreach(row IN LISTS rows)
    if(row MATCHES "^(.+)\\|${module}$")
      list(APPEND where "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(LENGTH where count)
  if(count EQUAL 0)
    list(APPEND problems "${module}: in no page of docs/subsystems")
  elseif(count GREATER 1)
    list(JOIN where ", " pages_text)
    list(APPEND problems "${module}: in more than one page (${pages_text})")
  endif()
endforeach()
# rows of the framework and platform pages must name existing modules; the monitor's,
# testbed's and sample's pages list their own folders' modules, which this check also reads
file(GLOB_RECURSE other RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/monitor/*.h ${SOURCE_DIR}/monitor/*.cpp
     ${SOURCE_DIR}/testbed/*.h ${SOURCE_DIR}/testbed/*.cpp)
set(known ${modules})
foreach(source IN LISTS other)
  get_filename_component(module "${source}" NAME_WE)
  list(APPEND known "${module}")
endforeach()
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^(.+)\\|(.+)$" "\\2" module "${row}")
  string(REGEX REPLACE "^(.+)\\|(.+)$" "\\1" page_name "${row}")
  if(NOT module IN_LIST known)
    list(APPEND problems "${page_name} lists ${module}, which no source file has")
  endif()
endforeach()
if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "Subsystem pages and modules disagree:\n  ${report}")
endif()
