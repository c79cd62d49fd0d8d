# What the packages a person installs are made of, at the version of cmake/version.cmake: the
# files of the Debian package beside the install rules (packaging/), and CPack's Debian
# generator over them; the Windows executable's icon, version record and link time.
# scripts/package runs it and makes the Windows zip and the page with the same version.

set(FFX_COPYRIGHT "2026 the ffxdemo developers")

# The Windows executable as Explorer shows it: the icon of the Linux package (drawn by
# makeicons, committed beside the Windows layer) and a version record, whose four numbers
# are the version's and the commits counted in it.
if(WIN32 AND TARGET ffxdemo)
  set(FFX_WINDOWS_ICON ${PROJECT_SOURCE_DIR}/platform/win32/ffxdemo.ico)
  ffx_version_file(${PROJECT_SOURCE_DIR}/platform/win32/ffxdemo.rc.in ${CMAKE_BINARY_DIR}/ffxdemo.rc
                   VALUES FFX_WINDOWS_ICON FFX_COPYRIGHT)
  target_sources(ffxdemo PRIVATE ${CMAKE_BINARY_DIR}/ffxdemo.rc)
  add_dependencies(ffxdemo ffx_version)
  set_property(SOURCE ${CMAKE_BINARY_DIR}/ffxdemo.rc APPEND
               PROPERTY OBJECT_DEPENDS ${FFX_WINDOWS_ICON})
  # The linker writes SOURCE_DATE_EPOCH as the link time, which is otherwise the clock's.
  if(FFX_REPRODUCIBLE AND NOT FFX_SOURCE_DATE_EPOCH STREQUAL "")
    set_target_properties(ffxdemo PROPERTIES CXX_LINKER_LAUNCHER
                          "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${FFX_SOURCE_DATE_EPOCH}")
  endif()
endif()

# The Debian package is made from a Linux build of the demo on a real screen, with the tools
# that draw its icons.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT TARGET makeicons OR NOT TARGET ffxdemo-record
   OR COMMAND ffx_backend_executable)
  return()
endif()

set(FFX_MAINTAINER "ffxdemo developers <maintainers@ffxdemo.invalid>")
add_subdirectory(packaging)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ffxdemo)
set(CPACK_PACKAGE_VERSION ${FFX_VERSION})
# The version of the last build, not of the last configure.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_version.cmake)
set(CPACK_FFX_VERSION_FILE ${CMAKE_BINARY_DIR}/ffxdemo-version)
set(CPACK_PACKAGE_VENDOR "the ffxdemo developers")
set(CPACK_PACKAGE_CONTACT ${FFX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small full-screen graphics demonstration")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Every folder in the package is rwxr-xr-x, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The screen saver is there for those who run the X framework; the demo needs none of it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
# The long description, below the summary line; CPack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ffxdemo takes the whole screen and shows an endless animation composed in
memory frame by frame from four pictures: a dusk landscape whose black
window is see-through, nine bands of track pictures that cycle every 20
frames, a sine wave of blue pixels, and a smoothing pass that blurs the
wave into a blue haze. Space toggles a frame-rate readout, Escape quits.

Started in a folder that holds a picture named fondo.pcx, it shows that
folder's pictures instead of its own. The package also has ffxdemo-record,
which runs the demo without a screen and saves its frames as PNG files.
With xscreensaver installed, the demo is one of its screen savers too.")
include(CPack)
