# `cmake --install` lays the runtime out as Debian's packages do: the program in bin/, its
# plug-in modules and the restart helper in lib/<triplet>/vrn/, its resources (the demo project)
# in share/vrn/. The installed program finds its modules and resources from its own path
# (platform/os/InstallLayout.h), so the prefix given at install time is the one that counts; the
# configuration and state folders are absolute and follow the prefix the build was configured for
# (CMAKE_INSTALL_PREFIX=/usr gives /etc/vrn and /var/lib/vrn).
include(GNUInstallDirs)

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(hmi_default_moduledir "lib/${CMAKE_LIBRARY_ARCHITECTURE}/vrn")
else()
  set(hmi_default_moduledir "${CMAKE_INSTALL_LIBDIR}/vrn")
endif()
set(HMI_INSTALL_MODULEDIR "${hmi_default_moduledir}" CACHE STRING
  "Folder below the prefix for the runtime's plug-in modules and helper program")
set(HMI_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/vrn" CACHE STRING
  "Folder below the prefix for the runtime's resources")

file(RELATIVE_PATH HMI_MODULES_FROM_BIN "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${HMI_INSTALL_MODULEDIR}")
file(RELATIVE_PATH HMI_DATA_FROM_BIN "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${HMI_INSTALL_DATADIR}")
set(HMI_INSTALL_FULL_CONFDIR "${CMAKE_INSTALL_FULL_SYSCONFDIR}/vrn")
set(HMI_INSTALL_FULL_STATEDIR "${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/vrn")
configure_file(${CMAKE_CURRENT_LIST_DIR}/InstallDirs.h.in
  ${PROJECT_BINARY_DIR}/generated/platform/os/InstallDirs.h @ONLY)

# Called once every target is defined.
function(hmi_install_runtime)
  install(TARGETS vrn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS restartcoordinator RUNTIME DESTINATION ${HMI_INSTALL_MODULEDIR})
  foreach(module IN ITEMS vrn_video vrn_http vrn_printqueue)
    if(TARGET ${module})
      install(TARGETS ${module} LIBRARY DESTINATION ${HMI_INSTALL_MODULEDIR})
    endif()
  endforeach()
  # The resource folder marks the installed layout, so it is made even when empty.
  install(DIRECTORY DESTINATION ${HMI_INSTALL_DATADIR})
  if(TARGET demo_project)
    install(DIRECTORY ${HMI_DEMO_DIR}/ DESTINATION ${HMI_INSTALL_DATADIR}/demo)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vrn)
endfunction()
