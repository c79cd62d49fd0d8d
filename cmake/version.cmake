# The version that the program says (--version) and the packages carry: the project's own,
# and where the sources are a git clone what `git describe` says of the commit. On the tag
# v<version> itself it is the version alone; past it, or where there is no such tag,
# "+<commits>.g<hash>" follows (commits since the tag, or in all), so that later commits
# give larger Debian versions; ".dirty" marks uncommitted changes.
set(FFX_VERSION ${PROJECT_VERSION})
# Commits since the tag (or in all), the version record's last number; 0 outside a clone.
set(FFX_VERSION_COMMITS 0)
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
      set(FFX_VERSION_COMMITS ${commits})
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

