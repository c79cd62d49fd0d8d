# The version, at configure time for what CMake itself needs (CPack, the link time of a
# reproducible build), and at every build for the files that say it: the program's
# --version, the Windows version record, the manual pages, the package's documents, so that
# they name the commit they were built from even where the tree was not configured again
# after a commit. A build without git, or outside a clone, says the project's version.
include(${CMAKE_CURRENT_LIST_DIR}/version_describe.cmake)
find_package(Git QUIET)
set(FFX_GIT "")
if(GIT_FOUND)
  set(FFX_GIT ${GIT_EXECUTABLE})
endif()
ffx_describe_version(${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} "${FFX_GIT}")

set(FFX_VERSION_LIST ${CMAKE_BINARY_DIR}/version/files.cmake)
file(WRITE ${FFX_VERSION_LIST} "")
set_property(GLOBAL PROPERTY FFX_VERSION_OUTPUTS "")

# ffx_version_file(template output [VALUES var...]): output made from template (@VAR@) with
# the version's values and the VALUES given, now and again at every build where it changes.
function(ffx_version_file template output)
  cmake_parse_arguments(arg "" "" "VALUES" ${ARGN})
  configure_file(${template} ${output} @ONLY)
  get_filename_component(name ${output} NAME)
  string(MD5 key ${output})
  set(values ${CMAKE_BINARY_DIR}/version/${name}-${key}.cmake)
  set(text "")
  foreach(var IN LISTS arg_VALUES)
    string(APPEND text "set(${var} [==[${${var}}]==])\n")
  endforeach()
  file(WRITE ${values} "${text}")
  file(APPEND ${FFX_VERSION_LIST} "list(APPEND FFX_VERSION_FILES [==[${template}|${output}|${values}]==])\n")
  set_property(GLOBAL APPEND PROPERTY FFX_VERSION_OUTPUTS ${output})
endfunction()

# The build-time step, once every file is known (called at the end of the top CMakeLists).
# It runs at every build: git's state (a commit, a checkout, an edit that makes the tree
# dirty) is read by git itself, and only the files whose text changes are rewritten.
function(ffx_version_target)
  get_property(outputs GLOBAL PROPERTY FFX_VERSION_OUTPUTS)
  add_custom_target(ffx_version ALL
                    COMMAND ${CMAKE_COMMAND} -DFFX_SOURCE_DIR=${PROJECT_SOURCE_DIR}
                            -DFFX_PROJECT_VERSION=${PROJECT_VERSION} -DFFX_GIT=${FFX_GIT}
                            -DFFX_VERSION_LIST=${FFX_VERSION_LIST}
                            -P ${PROJECT_SOURCE_DIR}/cmake/version_files.cmake
                    BYPRODUCTS ${outputs}
                    COMMENT "Checking the version the files say"
                    VERBATIM)
endfunction()

# For scripts/package, which names the zip and the page after it; and for every program
# that says its version.
ffx_version_file(${CMAKE_CURRENT_LIST_DIR}/ffxdemo-version.in ${CMAKE_BINARY_DIR}/ffxdemo-version)
set(FFX_VERSION_HEADER_DIR ${CMAKE_BINARY_DIR}/version/include)
ffx_version_file(${CMAKE_CURRENT_LIST_DIR}/ffx_version.h.in ${FFX_VERSION_HEADER_DIR}/ffx_version.h)

# ffx_use_version(target): target includes ffx_version.h, written before it builds.
function(ffx_use_version target)
  target_include_directories(${target} PRIVATE ${FFX_VERSION_HEADER_DIR})
  add_dependencies(${target} ffx_version)
endfunction()
