# Fails where the page PAGE is larger than CEILING bytes, the size the README promises.
#   cmake -DPAGE=ffxdemo.html -DCEILING=bytes -P page_size_test.cmake
if(NOT EXISTS "${PAGE}")
  message(FATAL_ERROR "no page at ${PAGE}: build the web preset first")
endif()
file(SIZE "${PAGE}" size)
if(size GREATER CEILING)
  message(FATAL_ERROR "${PAGE} is ${size} bytes, over its ceiling of ${CEILING}")
endif()
message(STATUS "${PAGE}: ${size} bytes, within ${CEILING}")
