# Makes the demo's page: PAGE (page.html) with the program's module scripts in place of its
# line "<!-- programs -->", written to OUTPUT. VECTOR_MODULE is the program built for
# WebAssembly's vector instructions, PLAIN_MODULE the one built without them; either may be
# left out. Each module goes in as a function that runs it and returns its factory, so that
# only the one the page takes is ever run. The numbers of the page's input kinds
# (INPUT_KINDS, page_kinds.h) and of the message-box kinds (BOX_KINDS, platform/codes.h) go
# in from those headers, in place of "/* input kinds */" and "/* box kinds */".
#   cmake -DPAGE=... [-DVECTOR_MODULE=...] [-DPLAIN_MODULE=...] -DINPUT_KINDS=...
#         -DBOX_KINDS=... -DOUTPUT=... -P make_page.cmake

# The names of enumeration `name` in `header`, in order, each without `prefix`. The
# enumerators must have no values of their own, so that each one's number is its place.
function(enumerators header name prefix out)
  file(READ ${header} text)
  string(REGEX MATCH "enum (class )?${name}[^{]*{([^}]*)}" found "${text}")
  if(NOT found)
    message(FATAL_ERROR "${header} has no enumeration ${name}")
  endif()
  string(REGEX REPLACE "//[^\n]*" "" body "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "[ \t\n]" "" body "${body}")
  string(REPLACE "," ";" body "${body}")
  set(names)
  foreach(item IN LISTS body)
    if(item STREQUAL "")
      continue()  # after the last comma
    endif()
    if(NOT item MATCHES "^${prefix}([A-Za-z0-9]+)$")
      message(FATAL_ERROR "${header}: ${name}'s \"${item}\" is not a bare name; the page "
                          "numbers the enumerators by their place")
    endif()
    # The page's spelling: the first letter in lower case.
    string(SUBSTRING ${CMAKE_MATCH_1} 0 1 first)
    string(SUBSTRING ${CMAKE_MATCH_1} 1 -1 rest)
    string(TOLOWER ${first} first)
    list(APPEND names ${first}${rest})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Puts the variable `text` in place of `marker` in the page, which must hold it (by name,
# as the program's text holds semicolons that would split it into arguments).
function(put_in marker text)
  string(FIND "${page}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${marker}")
  endif()
  string(REPLACE "${marker}" "${${text}}" page "${page}")
  set(page "${page}" PARENT_SCOPE)
endfunction()

file(READ ${PAGE} page)

enumerators(${INPUT_KINDS} PageInput kPage inputs)
set(numbered)
set(number 0)
foreach(input IN LISTS inputs)
  string(APPEND numbered "${input}: ${number}, ")
  math(EXPR number "${number} + 1")
endforeach()
put_in("/* input kinds */" numbered)
enumerators(${BOX_KINDS} MessageBoxKind "" boxes)
list(JOIN boxes "\", \"" quoted)
set(quoted "\"${quoted}\"")
put_in("/* box kinds */" quoted)

set(marker "<!-- programs -->")
set(programs "<script>\nconst ffxPrograms = {\n")
foreach(kind vector plain)
  string(TOUPPER ${kind} name)
  set(module ${${name}_MODULE})
  if(NOT module)
    continue()
  endif()
  file(READ ${module} text)
  # The page's HTML parser would end the script element at the first "</script".
  string(FIND "${text}" "</script" inside)
  if(NOT inside EQUAL -1)
    message(FATAL_ERROR "${module} holds \"</script\", which cannot stand inside a page")
  endif()
  string(APPEND programs "${kind}: () => {\n${text}\nreturn createFfxDemo;\n},\n")
endforeach()
string(APPEND programs "};\n</script>")

put_in("${marker}" programs)
file(WRITE ${OUTPUT} "${page}")
