# kx_test_program(<target>)
# Test, benchmark and fuzz programs are linked at fixed addresses. A position-independent program
# of this size spends half of a sanitizer build's start-up relocating itself (0.4 s of 0.9 s for
# the framework's tests), and the tests start programs thousands of times. The programs the
# project ships stay position-independent, for address randomisation.
function(kx_test_program target)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

# kx_add_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable per tests/ folder, registered with CTest.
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
  kx_layer_of_libraries(layer ${ARG_LIBS})
  kx_precompile_headers(${name} ${layer} TESTS)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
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
