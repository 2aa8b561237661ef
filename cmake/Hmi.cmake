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
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# hmi_add_test(<name> <folder under tests/> [NEEDS_VRN] [SERIAL] [DEPS <targets...>])
# One GoogleTest binary per folder; each test case is registered with CTest.
function(hmi_add_test name folder)
  cmake_parse_arguments(ARG "NEEDS_VRN;SERIAL" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${name})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} hmi_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    HMI_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HMI_BINARY_DIR="${PROJECT_BINARY_DIR}"
    HMI_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  if(ARG_NEEDS_VRN)
    # Suites that run the runtime as a process find it here, with the demo project beside it.
    add_dependencies(${target} vrn)
    target_compile_definitions(${target} PRIVATE HMI_VRN_PATH="$<TARGET_FILE:vrn>")
  endif()
  set(properties TIMEOUT 120)
  if(ARG_SERIAL)
    # Suites whose processes reach every runtime of this user ("-quit") run alone.
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${properties})
endfunction()
