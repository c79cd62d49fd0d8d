# Run at every build (cmake -P, by the target ffx_version): describes the sources' commit as
# it is now, and writes each file made from the version again from its template. A file whose
# text is the same is left as it was, so that nothing that depends on it is built again.
#   -DFFX_SOURCE_DIR=... -DFFX_PROJECT_VERSION=... -DFFX_GIT=... -DFFX_VERSION_LIST=<file>
# The list file names, for each generated file, its template, the file, and a file of the
# other values its template takes (set at configure time).
include(${CMAKE_CURRENT_LIST_DIR}/version_describe.cmake)
ffx_describe_version(${FFX_SOURCE_DIR} ${FFX_PROJECT_VERSION} "${FFX_GIT}")
include(${FFX_VERSION_LIST})
foreach(entry IN LISTS FFX_VERSION_FILES)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 template)
  list(GET parts 1 output)
  list(GET parts 2 values)
  include(${values})
  configure_file(${template} ${output} @ONLY)
endforeach()
