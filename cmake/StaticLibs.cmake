# The runtime links Debian's image, font, drawing and crypto libraries as shared objects, so that
# the distribution's security updates (libpng, libjpeg, FreeType, libsodium, ...) reach an
# installed runtime without a rebuild.
#
# HMI_STATIC_SYSTEM_LIBS is for a panel image that is rebuilt together with its libraries: where
# Debian's -dev packages install the static archives they are linked instead, and only what the
# program calls is taken from them. Every shared library a program names is mapped and relocated
# by the loader at each start, whether the start uses it or not, so the static link starts a
# little sooner (bench/README.md has both figures). The X libraries stay shared either way: an
# SDL window loads Xlib itself, and the window's watch shares SDL's display connection, which a
# second, static Xlib could not serve.
option(HMI_STATIC_SYSTEM_LIBS "Link the drawing libraries, libsodium and the C++ library statically where their archives are installed (a panel image rebuilt with its libraries)" OFF)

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
  if(HMI_STATIC_SYSTEM_LIBS)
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
  SHARED PkgConfig::CAIRO PkgConfig::PIXMAN Freetype::Freetype PNG::PNG JPEG::JPEG GIF::GIF ZLIB::ZLIB)
hmi_static_or_shared(hmi_sodium_lib ARCHIVES sodium SHARED PkgConfig::SODIUM)

# With the static link, vrn carries its own copy of the C++ library. The plug-in modules it loads use the shared one;
# their interface passes standard containers and strings, whose layout both copies share, and no
# exception crosses it. Sanitizers need the shared C++ library they intercept.
function(hmi_static_cxx_runtime target)
  if(HMI_STATIC_SYSTEM_LIBS AND NOT HMI_SANITIZE AND NOT HMI_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
