# Read by cpack: the package takes the version the last build wrote, which names the commit
# it was built from, rather than the one of the last configure.
if(EXISTS "${CPACK_FFX_VERSION_FILE}")
  file(STRINGS "${CPACK_FFX_VERSION_FILE}" built LIMIT_COUNT 1)
  if(built)
    set(CPACK_PACKAGE_VERSION "${built}")
  endif()
endif()
