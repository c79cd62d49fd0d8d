# Programs the tests run, found once for every test folder.
#
# The Python the tests use must have the imaging and websocket modules (Debian's
# python3-pil and python3-websocket); another Python that comes first on PATH (a user's own
# installation, say) usually lacks them, so every python3 on PATH is asked in turn.
function(ffx_python_has_test_modules result candidate)
  execute_process(COMMAND ${candidate} -c "import PIL.Image, websocket"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

find_program(FFX_TEST_PYTHON NAMES python3 VALIDATOR ffx_python_has_test_modules
             DOC "Python 3 with the PIL and websocket modules, for the tests")
if(FFX_TEST_PYTHON)
  set(Python3_EXECUTABLE ${FFX_TEST_PYTHON})
endif()
find_package(Python3 COMPONENTS Interpreter)

find_program(FFX_CONVERT NAMES convert-im6.q16 convert DOC "The image converter the reader's cross-checks call")
find_program(FFX_XVFB_RUN xvfb-run DOC "Runs a test on a virtual X screen of its own")
find_program(FFX_CHROMIUM chromium DOC "The browser of the page's tests")
find_program(FFX_FIREFOX NAMES firefox-esr firefox DOC "The second browser of the page's tests")
find_program(FFX_NODE node DOC "Runs the program's tests built for WebAssembly")

# Runs a test on a screen of its own: xvfb-run with the Xvfb arguments given, starting its
# search for a free display at `display` so that tests running side by side do not try the
# same numbers.
function(ffx_screen_command out display server_args)
  set(${out} ${FFX_XVFB_RUN} --auto-servernum --server-num=${display}
             "--server-args=${server_args}" PARENT_SCOPE)
endfunction()

# A GoogleTest executable and its tests, each test run in its own process:
#   ffx_add_gtest(TARGET SOURCES src... [LIBRARIES lib...] [PREFIX prefix] [TIMEOUT s])
function(ffx_add_gtest target)
  cmake_parse_arguments(arg "" "PREFIX;TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${arg_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gtest_main)
  ffx_warnings(${target})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()
  gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       TEST_PREFIX "${arg_PREFIX}" DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${arg_TIMEOUT})
endfunction()
