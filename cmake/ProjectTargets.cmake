# Helpers that keep every folder's CMakeLists.txt to a few lines.
# Include paths are relative to the repository root: #include "platform/base/run_loop.h".

# Headers that nearly every file includes, parsed once per target instead of once per file.
set(PROJECT_COMMON_HEADERS <nlohmann/json.hpp> <functional> <map> <memory> <mutex> <string>
    <string_view> <vector> <thread> <chrono> <optional>)
function(project_precompile name)
  target_precompile_headers(${name} PRIVATE ${PROJECT_COMMON_HEADERS} ${ARGN})
endfunction()

# project_library(<name> DIRS <dir>... [LINKS <target>...])
# A static library of the *.cpp files directly inside each listed directory.
function(project_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
  project_precompile(${name})
endfunction()

# project_tests(<name> DIRS <dir>... [LINKS <target>...])
# One GoogleTest executable of the *_test.cpp files inside the listed directories,
# registered with ctest test by test.
function(project_tests name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_fixture.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  project_precompile(${name} <gtest/gtest.h> <gmock/gmock.h>)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120)
endfunction()

# project_bench(<name> SOURCES <file>... [LINKS <target>...])
function(project_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
