# The flags of the files handed out, which the release presets turn on.
#   FFX_HARDENING     the protections distributions build their programs with. Linux: Debian's
#                     own (dpkg-buildflags with every hardening feature: PIE, the strong stack
#                     protector, _FORTIFY_SOURCE, read-only relocations bound at once) and stack
#                     clash and control-flow protection. Windows: the stack protector and the
#                     MinGW linker's dynamic base, NX and high-entropy addresses.
#   FFX_REPRODUCIBLE  no build folder in any file: the compilers write the source folder as ".".
option(FFX_HARDENING "Build with the protections of the released programs" OFF)
option(FFX_REPRODUCIBLE "Write no build folder into any file" OFF)

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# ffx_flags_if_supported(KIND FLAG...): each flag the C++ compiler (KIND COMPILE) or its
# linker (KIND LINK) takes, for every target from here on.
function(ffx_flags_if_supported kind)
  foreach(flag ${ARGN})
    string(MAKE_C_IDENTIFIER "FFX_HAS${flag}" known)
    if(kind STREQUAL COMPILE)
      check_cxx_compiler_flag(${flag} ${known})
      if(${known})
        add_compile_options(${flag})
      endif()
    else()
      check_linker_flag(CXX ${flag} ${known})
      if(${known})
        add_link_options(${flag})
      endif()
    endif()
  endforeach()
endfunction()

if(FFX_REPRODUCIBLE)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
  # A build folder outside the sources gets a name of its own.
  file(RELATIVE_PATH inside ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  if(inside MATCHES "^\\.\\.")
    add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  endif()
endif()

if(FFX_HARDENING AND WIN32)
  # The runtime's libssp gives the stack protector's checks; -static links it in.
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong)
  ffx_flags_if_supported(LINK -Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va)
elseif(FFX_HARDENING AND NOT EMSCRIPTEN)
  find_program(FFX_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT FFX_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "FFX_HARDENING takes Debian's flags from dpkg-buildflags: install "
                        "dpkg-dev, or configure with -DFFX_HARDENING=OFF")
  endif()
  # Debian's flags without their debugging and optimisation levels, which stay the build
  # type's; run in the sources, whose folder their prefix map then writes as ".".
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              "DEB_${kind}_MAINT_STRIP=-g -O2" ${FFX_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE flags
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(FFX_DEBIAN_${kind} UNIX_COMMAND "${flags}")
  endforeach()
  # CMake passes CPPFLAGS to no compiler: they go with each language's own.
  foreach(language C CXX)
    foreach(flag ${FFX_DEBIAN_CPPFLAGS} ${FFX_DEBIAN_${language}FLAGS})
      add_compile_options($<$<COMPILE_LANGUAGE:${language}>:${flag}>)
    endforeach()
  endforeach()
  add_link_options(${FFX_DEBIAN_LDFLAGS})
  # Debian 12's defaults lack these two, which its next release adds.
  ffx_flags_if_supported(COMPILE -fstack-clash-protection -fcf-protection)
endif()
