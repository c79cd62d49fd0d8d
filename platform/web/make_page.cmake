# Makes the demo's page: PAGE (page.html) with the program's module scripts in place of its
# line "<!-- programs -->", written to OUTPUT. VECTOR_MODULE is the program built for
# WebAssembly's vector instructions, PLAIN_MODULE the one built without them; either may be
# left out. Each module goes in as a function that runs it and returns its factory, so that
# only the one the page takes is ever run.
#   cmake -DPAGE=... [-DVECTOR_MODULE=...] [-DPLAIN_MODULE=...] -DOUTPUT=... -P make_page.cmake
set(marker "<!-- programs -->")
file(READ ${PAGE} page)
string(FIND "${page}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no line ${marker}")
endif()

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

string(REPLACE "${marker}" "${programs}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
