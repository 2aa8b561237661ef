# Every shared library a program names is mapped and relocated by the loader at each start,
# whether the start uses it or not: the drawing stack (Cairo and the twelve libraries it and the
# image formats bring) cost the runtime about 1.5 ms of a 12 ms start to its first frame, and the
# C++ library another millisecond. Where Debian's -dev packages install the static archives they
# are linked instead, and only what the program calls is taken from them. The X libraries stay
# shared: an SDL window loads Xlib itself, and the window's watch shares SDL's display
# connection, which a second, static Xlib could not serve. Cairo's own X surfaces are not
# used, so nothing of Cairo pulls them in.
option(HMI_STATIC_LIBS "Link the drawing libraries and libsodium statically where their archives are installed" ON)

# hmi_static_or_shared(<target> ARCHIVES <names...> SHARED <imported targets...>)
# An interface target that carries the shared targets' include directories and compile
# definitions, and links either the named archives (all found) or the shared targets.
function(hmi_static_or_shared target)
  cmake_parse_arguments(ARG "" "" "ARCHIVES;SHARED" ${ARGN})
  add_library(${target} INTERFACE)
  foreach(shared IN LISTS ARG_SHARED)
    target_include_directories(${target} SYSTEM INTERFACE $<TARGET_PROPERTY:${shared},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${shared},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  set(archives)
  if(HMI_STATIC_LIBS)
    foreach(name IN LISTS ARG_ARCHIVES)
      find_library(HMI_ARCHIVE_${name} NAMES lib${name}.a)
      if(NOT HMI_ARCHIVE_${name})
        message(STATUS "${target}: lib${name}.a not installed, linking the shared libraries")
        set(archives)
        break()
      endif()
      list(APPEND archives ${HMI_ARCHIVE_${name}})
    endforeach()
  endif()
  if(archives)
    target_link_libraries(${target} INTERFACE ${archives} m Threads::Threads)
  else()
    target_link_libraries(${target} INTERFACE ${ARG_SHARED})
  endif()
endfunction()

# In the order the archives need each other.
hmi_static_or_shared(hmi_drawing_libs
  ARCHIVES cairo pixman-1 fontconfig expat freetype png16 brotlidec brotlicommon jpeg gif z
  SHARED PkgConfig::CAIRO Freetype::Freetype PNG::PNG JPEG::JPEG GIF::GIF ZLIB::ZLIB)
hmi_static_or_shared(hmi_sodium_lib ARCHIVES sodium SHARED PkgConfig::SODIUM)

# vrn carries its own copy of the C++ library. The plug-in modules it loads use the shared one;
# their interface passes standard containers and strings, whose layout both copies share, and no
# exception crosses it. Sanitizers need the shared C++ library they intercept.
function(hmi_static_cxx_runtime target)
  if(HMI_STATIC_LIBS AND NOT HMI_SANITIZE AND NOT HMI_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
