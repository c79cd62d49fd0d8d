# Makes the demo's page: PAGE (page.html) with the programs and the default pictures in
# place of its line "<!-- programs -->", written to OUTPUT. VECTOR_MODULE is the program built
# for WebAssembly's vector instructions, PLAIN_MODULE the one built without them; either may be
# left out. Each is the module script emscripten wrote (<name>.js, the glue) with its
# <name>.wasm beside it. PICTURES (a list, "|" between its files) are the pictures the program
# finds in its working directory at start, put in once for both programs. All go in
# gzip-compressed (GZIP, with -n so that the page is the same from build to build) and in
# base64 (BASE64), as data blocks that the browser keeps as text until the page takes one
# program: it compiles that one's wasm as it is unpacked and turns its glue into code. The
# two builds' glue is the same, and goes in once. The numbers of the page's input kinds
# (INPUT_KINDS, page_kinds.h) and of the message-box kinds (BOX_KINDS, platform/codes.h) go in
# from those headers, in place of "/* input kinds */" and "/* box kinds */"; the table of the
# platform's keys, which the tool PAGE_KEYS (page_keys.cpp) prints, in place of
# "/* platform keys */"; the unpacker for browsers without DecompressionStream (GUNZIP,
# gunzip.js) in place of "/* gunzip */". WORK is a folder for the pieces as they go in.
#   cmake -DPAGE=... [-DVECTOR_MODULE=...] [-DPLAIN_MODULE=...] -DPICTURES=... -DINPUT_KINDS=...
#         -DBOX_KINDS=... -DPAGE_KEYS=... -DGUNZIP=... -DGZIP=... -DBASE64=... -DWORK=...
#         -DOUTPUT=... -P make_page.cmake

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

execute_process(COMMAND ${PAGE_KEYS} OUTPUT_VARIABLE platform_keys RESULT_VARIABLE failed)
if(NOT failed EQUAL 0)
  message(FATAL_ERROR "${PAGE_KEYS} could not print the page's table of keys (${failed})")
endif()
string(STRIP "${platform_keys}" platform_keys)
put_in("/* platform keys */" platform_keys)

file(READ ${GUNZIP} gunzip)
put_in("/* gunzip */" gunzip)

# `file` gzip-compressed, in base64.
function(packed file out)
  execute_process(COMMAND ${GZIP} -n -9 -c ${file} COMMAND ${BASE64} -w 0
                  OUTPUT_VARIABLE code RESULT_VARIABLE failed)
  if(failed OR code STREQUAL "")
    message(FATAL_ERROR "could not compress ${file} for the page (${failed})")
  endif()
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

set(blocks "")
set(entries "")
set(glue_count 0)  # distinct glues so far, each in glue_<number> (a list would split them)
foreach(kind vector plain)
  string(TOUPPER ${kind} name)
  set(module ${${name}_MODULE})
  if(NOT module)
    continue()
  endif()
  file(READ ${module} glue)
  # The glue becomes a function's body that returns the factory.
  string(APPEND glue "\nreturn createFfxDemo;\n")
  set(glue_id "")
  foreach(number RANGE ${glue_count})
    if(number LESS glue_count AND glue_${number} STREQUAL glue)
      set(glue_id ffx-glue-${number})
    endif()
  endforeach()
  if(glue_id STREQUAL "")
    set(glue_id ffx-glue-${glue_count})
    set(glue_${glue_count} "${glue}")
    math(EXPR glue_count "${glue_count} + 1")
    file(WRITE ${WORK}/${glue_id}.js "${glue}")
    packed(${WORK}/${glue_id}.js code)
    string(APPEND blocks
           "<script type=\"application/octet-stream\" id=\"${glue_id}\">${code}</script>\n")
  endif()
  string(REGEX REPLACE "\\.js$" ".wasm" wasm "${module}")
  packed(${wasm} code)
  string(APPEND blocks
         "<script type=\"application/octet-stream\" id=\"ffx-wasm-${kind}\">${code}</script>\n")
  string(APPEND entries "  ${kind}: { glue: \"${glue_id}\", wasm: \"ffx-wasm-${kind}\" },\n")
endforeach()

# The pictures one after the other in one block, which packs them smaller than one each (the
# bands are alike); the page cuts them apart by their sizes.
string(REPLACE "|" ";" pictures "${PICTURES}")
set(joined ${WORK}/ffx-pictures.bin)
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${pictures} OUTPUT_FILE ${joined}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not join the pictures for the page (${failed})")
endif()
set(sizes "")
foreach(picture IN LISTS pictures)
  get_filename_component(name ${picture} NAME)
  file(SIZE ${picture} size)
  string(APPEND sizes "[\"${name}\", ${size}], ")
endforeach()
packed(${joined} code)
string(APPEND blocks
       "<script type=\"application/octet-stream\" id=\"ffx-pictures\">${code}</script>\n")
set(programs "${blocks}<script>\nconst ffxPrograms = {\n${entries}};\n")
string(APPEND programs
       "const ffxPictures = { block: \"ffx-pictures\", files: [${sizes}] };\n</script>")

put_in("<!-- programs -->" programs)
file(WRITE ${OUTPUT} "${page}")
