# The runtime as an installed package, for games built outside this tree:
# - cmake --install puts in place the two static libraries (libkestrum_runtime.a with
#   libkestrum_platform.a below it), the headers a game reaches from kestrum.h (under
#   include/kestrum), the CMake package (find_package(Kestrum) gives kestrum::runtime), the
#   pkg-config file kestrum.pc, the runtime's font, the command reference, and the tools for
#   authors: kestrum-new (a new game project from the template), kestrum-media-archive and
#   kestrum-model-tool.
# - cpack -G DEB makes a Debian package of the same, its dependencies declared.
# A library that kestrum_runtime or kestrum_platform starts to link must be added to the
# package's find_dependency list (KestrumConfig.cmake.in), to kestrum.pc's Requires and to the
# Debian dependencies below; the installed-example test fails until it is.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Installing (and cpack) takes what the build made and builds nothing more: the installed
# targets are built with everything else, and a package test never rebuilds the test programs
# that run beside it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(KESTRUM_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/kestrum)
set(KESTRUM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrum)

# --- The libraries and their headers ---------------------------------------------------------
# Inside the tree the headers are found in runtime/; installed, under include/kestrum.
foreach(library kestrum_runtime kestrum_platform)
  set_property(TARGET ${library} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
    "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/runtime>"
    "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kestrum>")
endforeach()
target_compile_features(kestrum_runtime PUBLIC cxx_std_20)
set_property(TARGET kestrum_runtime PROPERTY EXPORT_NAME runtime)
set_property(TARGET kestrum_platform PROPERTY EXPORT_NAME platform)

# The public headers: kestrum.h and everything it includes, followed include by include, so the
# list stays right when a header starts to include another.
set(public_headers "")
set(pending kestrum.h)
while(pending)
  list(POP_FRONT pending header)
  if(header IN_LIST public_headers)
    continue()
  endif()
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/runtime/${header})
    message(FATAL_ERROR "kestrum.h reaches ${header}, which is not in runtime/")
  endif()
  list(APPEND public_headers ${header})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/runtime/${header})
  file(STRINGS ${PROJECT_SOURCE_DIR}/runtime/${header} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    list(APPEND pending ${included})
  endforeach()
endwhile()
foreach(header IN LISTS public_headers)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES runtime/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrum/${folder})
endforeach()

install(TARGETS kestrum_runtime kestrum_platform EXPORT KestrumTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT KestrumTargets NAMESPACE kestrum:: DESTINATION ${KESTRUM_INSTALL_CMAKEDIR})

# --- The CMake package and the pkg-config file ----------------------------------------------
configure_package_config_file(cmake/KestrumConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KestrumConfig.cmake
  INSTALL_DESTINATION ${KESTRUM_INSTALL_CMAKEDIR}
  PATH_VARS KESTRUM_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KestrumConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KestrumConfig.cmake
  ${PROJECT_BINARY_DIR}/KestrumConfigVersion.cmake cmake/KestrumReplayTest.cmake
  DESTINATION ${KESTRUM_INSTALL_CMAKEDIR})

# The prefix is found from the file's own place, so the package works wherever it is unpacked.
file(RELATIVE_PATH KESTRUM_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" KESTRUM_PC_PREFIX "${KESTRUM_PC_PREFIX}")
configure_file(cmake/kestrum.pc.in ${PROJECT_BINARY_DIR}/kestrum.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kestrum.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# --- The font, the reference, the tools ------------------------------------------------------
install(FILES game/smalfont.bmp DESTINATION ${KESTRUM_INSTALL_DATADIR})
install(FILES docs/commands.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrum)
install(PROGRAMS tools/kestrum-new/kestrum-new DESTINATION ${CMAKE_INSTALL_BINDIR})
# The example game is kestrum-new's template (a build folder made inside it stays behind).
install(DIRECTORY examples/minimal_game/ DESTINATION ${KESTRUM_INSTALL_DATADIR}/template
  REGEX "/build[^/]*$" EXCLUDE)
install(PROGRAMS $<TARGET_FILE:media_archive> DESTINATION ${CMAKE_INSTALL_BINDIR}
  RENAME kestrum-media-archive)
install(PROGRAMS $<TARGET_FILE:model_tool> DESTINATION ${CMAKE_INSTALL_BINDIR}
  RENAME kestrum-model-tool)

# --- The Debian package ----------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrum)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestrum")
set(CPACK_PACKAGE_CONTACT "Kestrum developers <kestrum@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Runtime for games written in the Kestrum BASIC dialect")
set(CPACK_PACKAGE_DESCRIPTION
  "The runtime that a Kestrum game is compiled against: window and frame loop, 2D and 3D\n"
  "drawing, input with recording and replay, sound, files, networking and path finding.\n"
  "Static libraries, headers, a CMake package and a pkg-config file, the tools kestrum-new,\n"
  "kestrum-media-archive and kestrum-model-tool, and the command reference.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# What a game needs to be linked (the -dev packages of every library the runtime links, and
# pkg-config, which finds LZO for the CMake package); the tools' own shared libraries are found
# by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-dev (>= 2.26), libgl-dev, libx11-dev, libpng-dev, \
zlib1g-dev, liblzo2-dev, libmpv-dev, pkg-config")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++ (>= 4:12), cmake (>= 3.25), libgl1-mesa-dri, xvfb, xdotool")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
