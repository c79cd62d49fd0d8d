# The version that the program says (--version) and the packages carry: the project's own,
# and where the sources are a git clone what `git describe` says of the commit. On the tag
# v<version> itself it is the version alone; past it, or where there is no such tag,
# "+<commits>.g<hash>" follows (commits since the tag, or in all), so that later commits
# give larger Debian versions; ".dirty" marks uncommitted changes. Included by
# cmake/version.cmake at configure time and by cmake/version_files.cmake at every build.
#
# ffx_describe_version(source_dir project_version git): sets in the caller's scope
#   FFX_VERSION, FFX_VERSION_COMMITS (commits since the tag, or in all; 0 outside a clone),
#   FFX_VERSION_NUMBERS (the four numbers of the Windows version record), FFX_VERSION_DATE and
#   FFX_VERSION_TIME (the commit's, else today's or SOURCE_DATE_EPOCH's), and
#   FFX_SOURCE_DATE_EPOCH (SOURCE_DATE_EPOCH where set, else the commit's time, else empty).
macro(ffx_describe_version source_dir project_version git)
  set(FFX_VERSION ${project_version})
  set(FFX_VERSION_COMMITS 0)
  set(FFX_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  string(TIMESTAMP FFX_VERSION_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP FFX_VERSION_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
  unset(_ffx_hash)
  set(_ffx_dirty "")
  set(_ffx_commits "")
  if(NOT "${git}" STREQUAL "" AND EXISTS ${source_dir}/.git)
    execute_process(COMMAND ${git} describe --tags --long --always --dirty --abbrev=7
                            --match v${project_version}
                    WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE _ffx_described
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _ffx_failed ERROR_QUIET)
    execute_process(COMMAND ${git} rev-list --count HEAD
                    WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE _ffx_commits
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${git} log -1 --format=%cs%n%cD%n%ct
                    WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE _ffx_dates
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT _ffx_failed)
      if(_ffx_described MATCHES "^v${project_version}-([0-9]+)-(g[0-9a-f]+)(-dirty)?$")
        set(_ffx_commits ${CMAKE_MATCH_1})
        set(FFX_VERSION_COMMITS ${_ffx_commits})
        set(_ffx_hash ${CMAKE_MATCH_2})
        set(_ffx_dirty "${CMAKE_MATCH_3}")
      elseif(_ffx_described MATCHES "^([0-9a-f]+)(-dirty)?$")
        set(_ffx_hash g${CMAKE_MATCH_1})
        set(_ffx_dirty "${CMAKE_MATCH_2}")
      endif()
      if(DEFINED _ffx_hash AND (_ffx_dirty OR NOT _ffx_commits STREQUAL "0"))
        string(APPEND FFX_VERSION "+${_ffx_commits}.${_ffx_hash}")
        if(_ffx_dirty)
          string(APPEND FFX_VERSION ".dirty")
        endif()
      endif()
    endif()
    if(_ffx_dates MATCHES "^([0-9-]+)\n(.+)\n([0-9]+)$")
      set(FFX_VERSION_DATE ${CMAKE_MATCH_1})
      set(FFX_VERSION_TIME ${CMAKE_MATCH_2})
      if(FFX_SOURCE_DATE_EPOCH STREQUAL "")
        set(FFX_SOURCE_DATE_EPOCH ${CMAKE_MATCH_3})
      endif()
    endif()
  endif()
  string(REPLACE "." ";" _ffx_numbers "${project_version}.0.0")
  list(GET _ffx_numbers 0 _ffx_major)
  list(GET _ffx_numbers 1 _ffx_minor)
  list(GET _ffx_numbers 2 _ffx_patch)
  set(FFX_VERSION_NUMBERS "${_ffx_major},${_ffx_minor},${_ffx_patch},${FFX_VERSION_COMMITS}")
endmacro()
