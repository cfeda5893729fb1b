# kx_test_program(<target>)
# Test, benchmark and fuzz programs are linked at fixed addresses. A position-independent program
# of this size spends half of a sanitizer build's start-up relocating itself (0.4 s of 0.9 s for
# the framework's tests), and the tests start programs thousands of times. The programs the
# project ships stay position-independent, for address randomisation.
#
# KX_TEST_CODE_FLAGS (empty unless the configure names some; scripts/test gives -O1) go to these
# programs' own files after the build type's flags. At -O2 the test programs' files were about
# three quarters of the normal build's compile time, a GoogleTest file costing several times a
# framework file; the code under test, built in its libraries, keeps the build type's level.
function(kx_test_program target)
  target_link_options(${target} PRIVATE -no-pie)
  separate_arguments(flags UNIX_COMMAND "${KX_TEST_CODE_FLAGS}")
  target_compile_options(${target} PRIVATE ${flags})
endfunction()

# kx_add_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable per tests/ folder, registered with CTest. Its tests get the CTest
# properties of KX_TEST_OCCUPIES (see kx_window_tests), for what each of them keeps busy.
function(kx_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kx_test_program(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The source and binary folders reach the tests through the shared test main, which sets
  # KX_SOURCE_DIR and KX_BIN_DIR from these when the environment does not name them. Only the
  # main sees the absolute paths, and it is built outside the unity batches: every other file
  # compiles to the same text in any checkout, so another clone finds it in the compiler cache.
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "_test_main\\.cpp$")
      set_property(SOURCE ${source} TARGET_DIRECTORY ${name} APPEND PROPERTY COMPILE_DEFINITIONS
        KX_DEFAULT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KX_DEFAULT_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
      set_property(SOURCE ${source} TARGET_DIRECTORY ${name} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  # The sanitizers watch the tests' own globals (their string literals, mostly, and the test
  # registry) for nothing the tests are there to find. Registering and poisoning globals was
  # about two fifths of a start of the framework's test program under the sanitizers, and more
  # than half of its globals were the test files' own. The code under test keeps its globals
  # watched.
  # For the same reason the test files go without the undefined-behaviour checks, which were
  # about a third of their compile time in that build (a batch of eight framework test files:
  # 34 s with them, 23 s without); the code under test keeps them, in its libraries.
  if(KX_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined)
  endif()
  if(KX_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE --param=asan-globals=0)
  elseif(KX_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE "SHELL:-mllvm -asan-globals=0")
  endif()
  kx_layer_of_libraries(layer ${ARG_LIBS})
  kx_precompile_headers(${name} ${layer} TESTS)
  if(KX_TESTS_BY_SUITE)
    kx_add_suite_tests(${name})
  else()
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 TIMEOUT 300 ${KX_TEST_OCCUPIES})
  endif()
  kx_test_costs_last()
endfunction()

# kx_window_tests()
# Called at the top of a tests/ folder whose every test runs a window system of its own: an X
# server, a window manager, the program it drives and its copy of the test database. One such
# test keeps about one core busy (12 s of processor time in 15 s alone, the X server and the
# xdotool processes included), so each declares two CTest processors: scripts/test runs twice
# as many tests as it has cores, counting on tests that mostly wait, and these do not. A
# `ctest -j N` then runs at most N/2 of them at once, beside tests that fit in what is left;
# the label "window" selects them (`ctest -L window`). Every kx_add_test of the folder after
# the call inherits this.
macro(kx_window_tests)
  set(KX_TEST_OCCUPIES PROCESSORS 2 LABELS window)
endmacro()

# kx_test_costs_last()
# The folder's tests get their costs from tests/test-costs.txt (cmake/KxTestCosts.cmake), read
# when CTest loads them: the script goes after the files that list the folder's tests, so that it
# finds the tests it names. CTest starts the costliest tests first; without the table a fresh
# build folder has no costs of earlier runs, and a test of several minutes that starts last
# keeps the whole run waiting on it.
function(kx_test_costs_last)
  set(script ${CMAKE_SOURCE_DIR}/cmake/KxTestCosts.cmake)
  get_property(files DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(REMOVE_ITEM files ${script})
  list(APPEND files ${script})
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${files})
endfunction()

# kx_add_suite_tests(<target>)
# One CTest test per test suite of the program instead of one per test (KX_TESTS_BY_SUITE, which
# scripts/test sets for the sanitizer pass). Under the sanitizers a start of the framework's test
# program costs about 2 s of processor time (registering the globals, loading, the leak check at
# exit), more than most of its tests; there are 1,281 of them in 271 suites. Every test still runs,
# and the normal pass still runs each in a process of its own, so a test that passes only alone
# or only after others shows in one pass or the other.
function(kx_add_suite_tests target)
  string(REPLACE ";" " " occupies "${KX_TEST_OCCUPIES}")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}>
            -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -DOUTPUT=${tests_file}
            "-DOCCUPIES=${occupies}"
            -P ${CMAKE_SOURCE_DIR}/cmake/KxSuiteTests.cmake
    BYPRODUCTS ${tests_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS [==[${tests_file}]==])\n"
    "  include([==[${tests_file}]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# kx_add_bench(<name> [QT_MAIN] SOURCES ... LIBS ...)
# QT_MAIN: the benchmarks paint, so the shared main makes a QApplication first.
function(kx_add_bench name)
  cmake_parse_arguments(ARG "QT_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_QT_MAIN)
    list(APPEND ARG_SOURCES ${CMAKE_SOURCE_DIR}/bench/support/qt_bench_main.cpp)
    list(APPEND ARG_LIBS Qt6::Widgets)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  kx_test_program(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
