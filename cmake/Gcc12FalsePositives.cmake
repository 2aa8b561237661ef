# GCC 12 (Debian 12's 12.2) warns in optimised builds about copies inside std::string's inlined
# code (assign, append, operator+) whose length it bounds above the largest object, and about
# stores of a fixed loop past an array its bound never reaches: its known false positives. One
# such copy is reported as -Wstringop-overflow, -Wstringop-overread, -Warray-bounds or -Wrestrict,
# whichever of them is on, so the four are silenced together, and only for the files they occur in: the same warnings
# anywhere else are still seen, and other compilers and versions keep them everywhere. A file is
# listed only when every such report in it lies inside libstdc++'s headers (inlined from a string
# built or appended there); a report in the project's own lines is mended, not listed.
# Included after the folders that make the targets, which must exist to take a file's options.
if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
        AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13))
  return()
endif()

# hmi_gcc12_quiet(<folder> <file>...): <folder> holds the CMakeLists.txt that makes the files'
# library; the files are given relative to it.
function(hmi_gcc12_quiet folder)
  foreach(file IN LISTS ARGN)
    hmi_gcc12_quiet_source(${PROJECT_SOURCE_DIR}/${folder} ${PROJECT_SOURCE_DIR}/${folder}/${file})
  endforeach()
endfunction()

# hmi_gcc12_quiet_tests(<file>...): files of the test binaries (made in tests/), given relative to
# the project's folder.
function(hmi_gcc12_quiet_tests)
  if(NOT HMI_BUILD_TESTS)
    return()
  endif()
  foreach(file IN LISTS ARGN)
    hmi_gcc12_quiet_source(${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
endfunction()

function(hmi_gcc12_quiet_source directory file)
  set_property(SOURCE ${file} DIRECTORY ${directory}
    APPEND PROPERTY COMPILE_OPTIONS -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds -Wno-restrict)
endfunction()

hmi_gcc12_quiet(communication TagNameTree.cpp)
hmi_gcc12_quiet(controls/keyboards EntryText.cpp TextKeyboardScreens.cpp TypedKeyboardScreen.cpp)
hmi_gcc12_quiet(controls/valuefields ValueLinkBinding.cpp)
hmi_gcc12_quiet(media http/CurlTransfer.cpp)
hmi_gcc12_quiet(objects periphery/RecipeEntryTextSource.cpp)
# Also the byte loop of Decode, which stops at 4 registers (8 bytes).
hmi_gcc12_quiet(platform/lq ModbusLayout.cpp)
hmi_gcc12_quiet(platform/os PathMapping.cpp)
hmi_gcc12_quiet(printing PrinterCE.cpp)
hmi_gcc12_quiet(project ProjectRoot.cpp SysKeyText.cpp)
hmi_gcc12_quiet(recipes RecipeColumns.cpp)
hmi_gcc12_quiet(shell CompilerVersion.cpp RuntimeParameters.cpp)
hmi_gcc12_quiet(specialfunctions UserLogFunctions.cpp)
hmi_gcc12_quiet(tags DisplayableValue.cpp ValueFormatting.cpp)
hmi_gcc12_quiet(trends ArchiveFileName.cpp)
hmi_gcc12_quiet(tools/projectwriter CommunicationDemo.cpp CommunicationWriter.cpp ProjectFolder.cpp)
hmi_gcc12_quiet(userlog UserLogger.cpp)
hmi_gcc12_quiet(utility AtomicFile.cpp DateTime.cpp Path.cpp StorageVolumes.cpp
  StringUtilities.cpp SystemMessageTextTable.cpp XmlConfigReader.cpp)

# The suites: strings built with operator+ or pushed into vectors, and the fuzz target the suites
# replay.
hmi_gcc12_quiet_tests(fuzz/targets/ProjectSections.cpp
  tests/alarms/AlarmWindowTest.cpp
  tests/app/DemoLayoutTest.cpp tests/app/DemoReportPdfProcessTest.cpp tests/app/LockUserDialogStartupTest.cpp
  tests/app/OutsideNamesTest.cpp tests/app/ProjectFileProcessTest.cpp tests/app/UserPopupButtonsStartupTest.cpp
  tests/controls/keyboards/KeyboardChildrenTest.cpp
  tests/media/VideoSoundTest.cpp
  tests/objects/actions/ButtonsKeyboardTest.cpp tests/objects/actions/ButtonsReadersTest.cpp
  tests/objects/core/ScreenObjectCommonTest.cpp
  tests/platform/display/XScreen.cpp
  tests/platform/kit/TextTest.cpp
  tests/scripting/InterpreterTableTest.cpp tests/scripting/ScriptRuntimeTest.cpp tests/scripting/TriggerTest.cpp
  tests/services/SystemMessageListTest.cpp
  tests/specialfunctions/ParameterListFunctionsTest.cpp
  tests/userlog/UserLogTest.cpp
  tests/users/UserManagementTest.cpp
  tests/utility/CharsetConversionTest.cpp tests/utility/KeyTextXmlReaderTest.cpp tests/utility/PathTest.cpp
  tests/utility/StreamFileTest.cpp)
