# What the packages a person installs are made of: the version, the files of the Debian
# package beside the install rules (packaging/), and CPack's Debian generator over them; the
# Windows executable's icon, version record and link time. scripts/package runs it and makes
# the Windows zip and the page with the same version.

# The version: the project's own, and where the sources are a git clone what `git describe`
# says of the commit. On the tag v<version> itself it is the version alone; past it, or where
# there is no such tag, "+<commits>.g<hash>" follows (commits since the tag, or in all), so
# that later commits give larger Debian versions; ".dirty" marks uncommitted changes.
set(FFX_VERSION ${PROJECT_VERSION})
set(commits 0)
# The time the files are of, in seconds since 1970: SOURCE_DATE_EPOCH where it is set, else
# the commit's where there is one (empty when neither is).
set(FFX_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
# The date the files say they are of: the commit's where there is one, else today's (or
# SOURCE_DATE_EPOCH's).
string(TIMESTAMP FFX_VERSION_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP FFX_VERSION_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --long --always --dirty --abbrev=7
                          --match v${PROJECT_VERSION}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE described
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE commits
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cs%n%cD%n%ct
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE dates
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed)
    if(described MATCHES "^v${PROJECT_VERSION}-([0-9]+)-(g[0-9a-f]+)(-dirty)?$")
      set(commits ${CMAKE_MATCH_1})
      set(hash ${CMAKE_MATCH_2})
      set(dirty "${CMAKE_MATCH_3}")
    elseif(described MATCHES "^([0-9a-f]+)(-dirty)?$")
      set(hash g${CMAKE_MATCH_1})
      set(dirty "${CMAKE_MATCH_2}")
    endif()
    if(DEFINED hash AND (dirty OR NOT commits STREQUAL "0"))
      string(APPEND FFX_VERSION "+${commits}.${hash}")
      if(dirty)
        string(APPEND FFX_VERSION ".dirty")
      endif()
    endif()
  endif()
  if(dates MATCHES "^([0-9-]+)\n(.+)\n([0-9]+)$")
    set(FFX_VERSION_DATE ${CMAKE_MATCH_1})
    set(FFX_VERSION_TIME ${CMAKE_MATCH_2})
    if(FFX_SOURCE_DATE_EPOCH STREQUAL "")
      set(FFX_SOURCE_DATE_EPOCH ${CMAKE_MATCH_3})
    endif()
  endif()
endif()
# For scripts/package, which names the zip and the page after it.
file(WRITE ${CMAKE_BINARY_DIR}/ffxdemo-version "${FFX_VERSION}\n")
set(FFX_COPYRIGHT "2026 the ffxdemo developers")

# The Windows executable as Explorer shows it: the icon of the Linux package (drawn by
# makeicons, committed beside the Windows layer) and a version record, whose four numbers
# are the version's and the commits counted in it.
if(WIN32 AND TARGET ffxdemo)
  set(FFX_WINDOWS_ICON ${PROJECT_SOURCE_DIR}/platform/win32/ffxdemo.ico)
  set(patch 0)
  if(PROJECT_VERSION_PATCH)
    set(patch ${PROJECT_VERSION_PATCH})
  endif()
  set(FFX_VERSION_NUMBERS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${patch},${commits}")
  configure_file(${PROJECT_SOURCE_DIR}/platform/win32/ffxdemo.rc.in ${CMAKE_BINARY_DIR}/ffxdemo.rc
                 @ONLY)
  target_sources(ffxdemo PRIVATE ${CMAKE_BINARY_DIR}/ffxdemo.rc)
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
# The long description, below the summary line; CPack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ffxdemo takes the whole screen and shows an endless animation composed in
memory frame by frame from four pictures: a dusk landscape whose black
window is see-through, nine bands of track pictures that cycle every 20
frames, a sine wave of blue pixels, and a smoothing pass that blurs the
wave into a blue haze. Space toggles a frame-rate readout, Escape quits.

Started in a folder that holds a picture named fondo.pcx, it shows that
folder's pictures instead of its own. The package also has ffxdemo-record,
which runs the demo without a screen and saves its frames as PNG files.")
include(CPack)
