# GCC 12 (Debian 12's 12.2) warns in optimised builds about copies inside std::string's inlined
# code (assign, append, operator+) whose length it bounds above the largest object, and about
# stores of two fixed loops past arrays their bounds never reach: its known false positives of
# -Wstringop-overflow, -Warray-bounds and -Wrestrict. They are silenced only for the files they
# occur in, so that the same warning anywhere else is still seen; other compilers and versions
# keep them everywhere.
if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
        AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13))
  return()
endif()

# hmi_gcc12_quiet(<folder> <warning> <file>...): <folder> holds the CMakeLists.txt that makes the
# files' library; the files are given relative to it.
function(hmi_gcc12_quiet folder warning)
  foreach(file IN LISTS ARGN)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/${folder}/${file} DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}
      APPEND PROPERTY COMPILE_OPTIONS -Wno-${warning})
  endforeach()
endfunction()

hmi_gcc12_quiet(communication stringop-overflow TagNameTree.cpp)
hmi_gcc12_quiet(controls/keyboards stringop-overflow EntryText.cpp TextKeyboardScreens.cpp TypedKeyboardScreen.cpp)
hmi_gcc12_quiet(controls/valuefields stringop-overflow ValueLinkBinding.cpp)
hmi_gcc12_quiet(media restrict http/CurlTransfer.cpp)
hmi_gcc12_quiet(objects stringop-overflow periphery/RecipeEntryTextSource.cpp)
# Also the byte loop of Decode, which stops at 4 registers (8 bytes).
hmi_gcc12_quiet(platform/lq stringop-overflow ModbusLayout.cpp)
hmi_gcc12_quiet(platform/os stringop-overflow PathMapping.cpp)
hmi_gcc12_quiet(project stringop-overflow ProjectRoot.cpp SysKeyText.cpp)
hmi_gcc12_quiet(shell stringop-overflow CompilerVersion.cpp)
hmi_gcc12_quiet(shell array-bounds RuntimeParameters.cpp)
hmi_gcc12_quiet(specialfunctions stringop-overflow UserLogFunctions.cpp)
hmi_gcc12_quiet(tags stringop-overflow DisplayableValue.cpp ValueFormatting.cpp)
hmi_gcc12_quiet(tools/projectwriter stringop-overflow CommunicationDemo.cpp CommunicationWriter.cpp ProjectFolder.cpp)
hmi_gcc12_quiet(userlog stringop-overflow UserLogger.cpp)
hmi_gcc12_quiet(utility stringop-overflow AtomicFile.cpp DateTime.cpp Path.cpp StorageVolumes.cpp
  StringUtilities.cpp SystemMessageTextTable.cpp XmlConfigReader.cpp)
