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

# Every test of the project is registered by this one helper, in one of two forms:
#   ffx_add_test(NAME SOURCES src... [LIBRARIES lib...] [STATE LAYER|PROGRAM] [TIMEOUT s]
#                [PROPERTIES prop value...])
#     a GoogleTest program NAME, built with the project's main (tests/support/test_main.cpp),
#     each of its tests registered on its own. STATE says what state its tests share in one
#     process: LAYER, the headless back end and the layer, which the main resets before each
#     test; PROGRAM, the program's modules, which cannot be reset, so that the main runs each
#     test in a child process whenever more than one test is selected.
#   ffx_add_test(NAME COMMAND command args... [NEEDS file preset] [TIMEOUT s]
#                [ENVIRONMENT var=value...] [PROPERTIES prop value...])
#     one test that runs a command; with NEEDS it is skipped, saying which preset to build,
#     while `file` (another preset's output) is missing.
# Names start with the area's: the folder's, or that of the folder above a tests/ folder
# (app.WholeRun.X, kit.Pace.Y, null.demo). Tests run in the build tree, with TMPDIR there.
set(FFX_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp)
file(MAKE_DIRECTORY ${FFX_TEST_TMPDIR})
function(ffx_add_test name)
  cmake_parse_arguments(arg "" "STATE;TIMEOUT" "SOURCES;LIBRARIES;COMMAND;NEEDS;ENVIRONMENT;PROPERTIES" ${ARGN})
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(area STREQUAL "tests")
    get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    get_filename_component(area ${area} NAME)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()
  if(arg_COMMAND)
    set(command ${arg_COMMAND})
    if(arg_NEEDS)
      list(GET arg_NEEDS 0 needed)
      list(GET arg_NEEDS 1 preset)
      set(command bash ${PROJECT_SOURCE_DIR}/cmake/run_if_built.sh ${needed} ${preset} ${command})
      list(APPEND arg_PROPERTIES SKIP_RETURN_CODE 77)
    endif()
    add_test(NAME ${area}.${name} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${area}.${name} PROPERTIES TIMEOUT ${arg_TIMEOUT}
                         ENVIRONMENT "TMPDIR=${FFX_TEST_TMPDIR};${arg_ENVIRONMENT}" ${arg_PROPERTIES})
    return()
  endif()

  add_executable(${name} ${arg_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest)
  target_compile_definitions(${name} PRIVATE FFX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             FFX_TEST_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  if(arg_STATE STREQUAL "LAYER")
    target_compile_definitions(${name} PRIVATE FFX_TEST_STATE_LAYER)
    target_link_libraries(${name} PRIVATE ffx_headless)
  elseif(arg_STATE STREQUAL "PROGRAM")
    target_compile_definitions(${name} PRIVATE FFX_TEST_STATE_PROGRAM)
  elseif(arg_STATE)
    message(FATAL_ERROR "ffx_add_test(${name}): STATE is LAYER or PROGRAM, not ${arg_STATE}")
  endif()
  ffx_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} TEST_PREFIX ${area}.
                       DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${arg_TIMEOUT}
                       ENVIRONMENT TMPDIR=${FFX_TEST_TMPDIR} ${arg_PROPERTIES})
endfunction()
