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
  # Generated code is not ours to keep warning-free.
  set_source_files_properties(${generated_sources} PROPERTIES COMPILE_OPTIONS "-w")
  project_library(${name} DIRS ${CMAKE_CURRENT_SOURCE_DIR} LINKS protobuf::libprotobuf-lite ${ARG_LINKS})
  target_sources(${name} PRIVATE ${generated_sources})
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
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120)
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
