# Helpers that keep every folder's CMakeLists.txt to a few lines.
# Include paths are relative to the repository root: #include "platform/base/run_loop.h".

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
endfunction()

# project_proto_library(<name> [LINKS <target>...])
# A static library of the wire records in the calling folder: the *.cpp files beside one
# generated unit per *.proto. Every .proto compiles against the repository root, the one proto
# root of the project, so generated files include each other as
# "servicecore/source/QVprotobuf/<family>/X.pb.h", like every other include here.
function(project_proto_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  find_package(Protobuf REQUIRED)
  file(GLOB protos CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.proto)
  set(generated_dir ${PROJECT_BINARY_DIR}/generated)
  file(RELATIVE_PATH rel_dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(generated_sources)
  foreach(proto IN LISTS protos)
    get_filename_component(family ${proto} NAME_WE)
    set(out ${generated_dir}/${rel_dir}/${family}.pb)
    add_custom_command(
      OUTPUT ${out}.cc ${out}.h
      COMMAND protobuf::protoc --cpp_out=${generated_dir} -I ${PROJECT_SOURCE_DIR} ${proto}
      DEPENDS ${proto} protobuf::protoc
      COMMENT "protoc ${rel_dir}/${family}.proto"
      VERBATIM)
    list(APPEND generated_sources ${out}.cc)
  endforeach()
  # Generated code is not ours to keep warning-free. Its files compile as a target of their own,
  # as the option is the whole target's: a file with options of its own would not join a unity
  # batch, and one at a time they take four times as long.
  add_library(${name}_generated OBJECT ${generated_sources})
  target_compile_options(${name}_generated PRIVATE -w)
  target_include_directories(${name}_generated PUBLIC ${PROJECT_SOURCE_DIR} ${generated_dir})
  target_link_libraries(${name}_generated PUBLIC protobuf::libprotobuf-lite)
  project_library(${name} DIRS ${CMAKE_CURRENT_SOURCE_DIR} LINKS ${name}_generated ${ARG_LINKS})
endfunction()

# What every test runs with. Mesa's llvmpipe draws on the calling thread: its own threads would hand
# work over through futexes ThreadSanitizer does not see, and the tests' pictures are small.
set(VELQO_TEST_ENVIRONMENT "LP_NUM_THREADS=0")

# project_tests(<name> DIRS <dir>... [LINKS <target>...] [SHARDS <n>])
# One GoogleTest executable of the *_test.cpp files inside the listed directories. A new test
# file in a listed directory joins it by itself: nothing to register.
# ctest runs the executable whole, as <n> processes (default 1) named <name>.1 ... <name>.<n>
# that each take every n-th test (GoogleTest's own sharding), in parallel. Starting a sanitizer
# binary costs seconds, so a process per test would cost more than the tests; give a binary
# more shards when it takes long. A failure still names its test ("[  FAILED  ] Suite.Test" in
# the output ctest shows); one test alone: GTEST_FILTER='Suite.Test' ctest -R <name>, or the
# binary with --gtest_filter. The tests of a binary share a process in any grouping: each test
# leaves the process as it found it (its fixture's teardown puts shared state back).
function(project_tests name)
  cmake_parse_arguments(ARG "" "SHARDS" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_fixture.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM velqo_test_header)
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  # Until ctest has timed a run, the share of test files tells it which shards to start first,
  # so that the longest do not come last.
  list(LENGTH sources files)
  math(EXPR cost "${files} / ${ARG_SHARDS}")
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${name}.${number} COMMAND ${name})
    # A shard may wait on real sockets for a while on a loaded two-core machine.
    set_tests_properties(${name}.${number} PROPERTIES TIMEOUT 900 COST ${cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index};${VELQO_TEST_ENVIRONMENT}")
  endforeach()
endfunction()

# project_bench(<name> SOURCES <file>... [LINKS <target>...])
# Every benchmark joins the target `benchmarks`, which builds them and nothing else, and is
# listed in bench/benchmarks.txt as "<name> <source>..." so that scripts/bench finds a
# benchmark by its target or its file name.
function(project_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
  list(JOIN ARG_SOURCES " " sources)
  set_property(GLOBAL APPEND PROPERTY VELQO_BENCHMARKS "${name} ${sources}")
  set_property(GLOBAL APPEND PROPERTY VELQO_BENCHMARK_TARGETS ${name})
endfunction()
