# Fails when a file of one framework folder includes a header of another folder along an arrow
# that ALLOWED (allowed.txt beside this script) does not hold, and when an allowed arrow is no
# longer used, so that the list and the overview that names its arrows stay true.
# cmake -DFRAMEWORK_DIR=... -DALLOWED=... -P CheckFrameworkArrows.cmake
cmake_minimum_required(VERSION 3.20)
file(STRINGS ${ALLOWED} allowed_lines REGEX "^[a-z]+ -> [a-z]+$")
set(allowed "")
foreach(line IN LISTS allowed_lines)
  string(REPLACE " " "" arrow "${line}")
  list(APPEND allowed "${arrow}")
endforeach()

file(GLOB_RECURSE sources RELATIVE ${FRAMEWORK_DIR} ${FRAMEWORK_DIR}/*.h ${FRAMEWORK_DIR}/*.cpp)
set(used "")
set(refused "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" from "${source}")
  if(from STREQUAL source)
    continue() # a file directly in framework/ belongs to no folder
  endif()
  file(STRINGS ${FRAMEWORK_DIR}/${source} includes
       REGEX "^[ \t]*#[ \t]*include[ \t]*\"framework/[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"framework/([^/\"]+)/.*" "\\1" to "${line}")
    if(to STREQUAL from)
      continue()
    endif()
    set(arrow "${from}->${to}")
    list(APPEND used "${arrow}")
    if(NOT arrow IN_LIST allowed)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" header "${line}")
      list(APPEND refused "framework/${source} includes ${header} (${from} -> ${to})")
    endif()
  endforeach()
endforeach()

set(unused "")
foreach(arrow IN LISTS allowed)
  if(NOT arrow IN_LIST used)
    string(REPLACE "->" " -> " shown "${arrow}")
    list(APPEND unused "${shown}")
  endif()
endforeach()

set(report "")
if(refused)
  list(JOIN refused "\n  " lines)
  string(APPEND report "Include arrows between framework folders that ${ALLOWED} does not allow "
         "(move the shared piece into framework/base, or add the arrow there and say why in "
         "docs/architecture.md):\n  ${lines}\n")
endif()
if(unused)
  list(JOIN unused "\n  " lines)
  string(APPEND report "Allowed arrows that no include uses any more (remove them from "
         "${ALLOWED} and from docs/architecture.md):\n  ${lines}\n")
endif()
if(report)
  message(FATAL_ERROR "${report}")
endif()
