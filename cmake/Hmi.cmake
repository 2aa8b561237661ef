# Headers that nearly every file of a folder parses: precompiled once per library and test
# binary, since parsing them is most of a compile (HMI_PCH, on by default).
set(HMI_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory>
  <mutex> <optional> <set> <string> <thread> <unordered_map> <utility> <vector>)

# hmi_precompile(<target> LIBRARY|TEST): every library shares one precompiled header, and every
# test binary another that adds GoogleTest and GoogleMock. All of them compile with the same
# flags, so one header is enough; a header per target cost each build about a minute of CPU per
# target. Macros a test binary defines on the command line do not appear in these headers.
function(hmi_precompile target kind)
  if(NOT HMI_PCH)
    return()
  endif()
  set(host hmi_pch_${kind})
  if(NOT TARGET ${host})
    set(headers ${HMI_PCH_HEADERS})
    if(kind STREQUAL "TEST")
      # The suites' folders come with the header too: the compiler's first include is the
      # precompiled one, or the header goes unused.
      list(APPEND headers <gtest/gtest.h> <gmock/gmock.h> ${PROJECT_SOURCE_DIR}/tests/fixtures/BuildFolders.h)
    endif()
    set(cxx_headers)
    foreach(header IN LISTS headers)
      list(APPEND cxx_headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    set(stub ${PROJECT_BINARY_DIR}/${host}.cpp)
    file(WRITE ${stub} "")
    add_library(${host} OBJECT ${stub})
    target_precompile_headers(${host} PRIVATE ${cxx_headers})
    if(kind STREQUAL "TEST")
      target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# hmi_add_library(<target> [DEPS <targets...>])
# Builds the .cpp files of the calling folder (not its sub-folders; list those with SUBDIRS)
# into a static library. A folder without sources yet becomes an interface library, so that
# folders above it can already link it.
function(hmi_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    # A folder without sources yet still builds an empty static library, so that the folders
    # above it can link it already.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${stub} "")
    set(sources ${stub})
  endif()
  add_library(${target} STATIC ${sources})
  hmi_precompile(${target} LIBRARY)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# hmi_add_test(<name> <folder under tests/> [NEEDS_VRN] [THREADS] [SHARDS <n>] [DEPS <targets...>]
#               [SUBDIRS <sub-folders...>])
# One GoogleTest binary per folder, registered with CTest as one test. THREADS labels it
# "threads": the code under test starts threads, so the suite also runs under
# ThreadSanitizer.
function(hmi_add_test name folder)
  cmake_parse_arguments(ARG "NEEDS_VRN;THREADS" "SHARDS" "DEPS;SUBDIRS" ${ARGN})
  set(patterns ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${PROJECT_SOURCE_DIR}/tests/${folder}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    return()
  endif()
  set(target test_${name})
  add_executable(${target} ${sources})
  hmi_precompile(${target} TEST)
  # Test files are compiled in unity batches, so GCC sees a fixture of a file's anonymous
  # namespace as if it came from a header and warns on every TEST_F derived from it.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} hmi_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # The folders reach the suite's files through tests/fixtures/BuildFolders.h and one written
  # file, not through each file's command line: no compile of a test file names the clone's
  # folder, so a compiler cache serves a clone in another folder too.
  set(folders ${CMAKE_CURRENT_BINARY_DIR}/${target}_folders.cpp)
  file(GENERATE OUTPUT ${folders} CONTENT
"// Written by CMake (cmake/Hmi.cmake).
#include \"tests/fixtures/BuildFolders.h\"

namespace HmiBuildFolders {
const char kSource[] = \"${PROJECT_SOURCE_DIR}\";
const char kBinary[] = \"${PROJECT_BINARY_DIR}\";
const char kFixtures[] = \"${PROJECT_SOURCE_DIR}/tests/fixtures\";
const char kVrn[] = \"$<TARGET_FILE:vrn>\";
} // namespace HmiBuildFolders
")
  target_sources(${target} PRIVATE ${folders})
  set_source_files_properties(${folders} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  if(NOT HMI_PCH)
    target_compile_options(${target} PRIVATE "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/fixtures/BuildFolders.h")
  endif()
  if(ARG_NEEDS_VRN)
    # Suites that run the runtime as a process find it here, with the demo project beside it.
    add_dependencies(${target} vrn)
    target_compile_definitions(${target} PRIVATE "HMI_VRN_PATH=(::HmiBuildFolders::kVrn)")
  endif()
  # One CTest test per binary: starting a sanitized binary costs most of a second, which per case
  # was most of the test time; the suites do not depend on running one case per process. A suite
  # of long process tests is cut into SHARDS parts that run side by side and start first, so
  # that it does not end the test run alone on a machine of few cores. Such a part keeps about
  # half a core busy (its steps wait for the runtime's screens), so it takes one of CTest's slots
  # and every other suite two: scripts/test.sh gives CTest two slots per core, and two parts run
  # on each core beside each other while a suite that computes all the time has its core alone.
  set(properties TIMEOUT 900)
  if(ARG_THREADS)
    list(APPEND properties LABELS threads)
    set_property(GLOBAL APPEND PROPERTY HMI_THREADED_TESTS ${target})
  endif()
  if(NOT ARG_SHARDS)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target} PROPERTIES ${properties} PROCESSORS 2)
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR part "${index} + 1")
    set(test ${target}_${part}of${ARG_SHARDS})
    add_test(NAME ${test} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # A part of the process suite on a loaded two-core machine took 731 s of the 900 every other
    # suite gets: its steps wait for the runtime, whose sanitized build is slow there.
    set_tests_properties(${test} PROPERTIES ${properties} TIMEOUT 1800 COST 1000
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# Plug-in modules lie beside vrn, in the build tree as where vrn is copied to; the runtime looks
# for them there (utility/PluginModule.h).
set(HMI_PLUGIN_DIR ${PROJECT_BINARY_DIR}/app)

# hmi_add_plugin(<target> <file name> SOURCES <files...> DEPS <targets...>)
# A module loaded on first use, built from the calling folder's `SOURCES` and linked with `DEPS`
# (the large library it keeps out of every start) and nothing of the runtime's own libraries:
# what it shares with them is headers only, so that no part of the runtime exists twice in the
# process. It exports its entry alone.
function(hmi_add_plugin target file)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  string(REGEX REPLACE "\\.so$" "" name ${file})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${HMI_PLUGIN_DIR} CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
endfunction()

# Programs built with `library` (test suites, benchmarks, fuzzers) find the plug-in modules in
# the build tree through their run path; vrn finds them beside itself and carries none, since a
# run path is searched for every shared library the program loads.
function(hmi_plugin_search_path library)
  target_link_options(${library} INTERFACE
    "$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,vrn>>:-Wl,-rpath,${HMI_PLUGIN_DIR}>")
endfunction()
